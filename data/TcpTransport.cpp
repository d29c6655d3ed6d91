#include "TcpTransport.h"
#include "DataError.h"

namespace qwn {

TcpTransport::TcpTransport(const QString &host, quint16 port)
{
    m_socket.connectToHost(host, port);
    if (!m_socket.waitForConnected(kConnectTimeoutMs)) {
        const QString reason = m_socket.errorString();
        m_socket.abort();
        throw DataError(QStringLiteral("cannot connect to the application server at %1:%2: %3").arg(host).arg(port).arg(reason));
    }
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

TcpTransport::~TcpTransport()
{
    close();
}

bool TcpTransport::isOpen() const
{
    return !m_broken && m_socket.state() == QAbstractSocket::ConnectedState;
}

void TcpTransport::close()
{
    if (m_socket.state() != QAbstractSocket::UnconnectedState) {
        m_socket.disconnectFromHost();
        if (m_socket.state() != QAbstractSocket::UnconnectedState)
            m_socket.waitForDisconnected(1000);
    }
}

Response TcpTransport::send(const Request &request)
{
    // A lost connection is not re-opened: every later call fails.
    if (!isOpen())
        throw DataError(QStringLiteral("the connection to the application server is lost"));
    const QByteArray frame = frameBody(encodeRequest(request));
    if (m_socket.write(frame) != frame.size()) {
        m_broken = true;
        throw DataError(QStringLiteral("the connection to the application server is lost"));
    }
    while (m_socket.bytesToWrite() > 0) {
        if (!m_socket.waitForBytesWritten(30000)) {
            m_broken = true;
            throw DataError(QStringLiteral("the connection to the application server is lost"));
        }
    }
    try {
        for (;;) {
            if (std::optional<QByteArray> body = m_reader.takeFrame())
                return decodeResponse(*body);
            if (!m_socket.waitForReadyRead(-1)) {
                m_broken = true;
                throw DataError(QStringLiteral("the connection to the application server is lost: %1").arg(m_socket.errorString()));
            }
            m_reader.append(m_socket.readAll());
        }
    } catch (const WireError &e) {
        m_broken = true;
        m_socket.abort();
        throw DataError(QStringLiteral("the application server sent a malformed answer: %1").arg(e.message()));
    }
}

} // namespace qwn
