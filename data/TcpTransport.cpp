#include "data/TcpTransport.h"
#include "data/DataError.h"
#include "platform/os/LargePages.h"

#include <QtEndian>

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
        return decodeResponse(readFrame());
    } catch (const WireError &e) {
        m_broken = true;
        m_socket.abort();
        throw DataError(QStringLiteral("the application server sent a malformed answer: %1").arg(e.message()));
    }
}

// Reads one frame straight into a body of its announced size: a whole result set can be large,
// and growing a buffer as bytes arrive copies it several times over.
QByteArray TcpTransport::readFrame()
{
    char header[kFrameHeaderSize];
    readExactly(header, kFrameHeaderSize);
    const quint32 length = checkedBodyLength(header, kMaxResponseBody);
    QByteArray body(qsizetype(length), Qt::Uninitialized);
    adviseLargePages(body.data(), body.size());
    readExactly(body.data(), length);
    return body;
}

void TcpTransport::readExactly(char *target, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(-1)) {
            m_broken = true;
            throw DataError(QStringLiteral("the connection to the application server is lost: %1").arg(m_socket.errorString()));
        }
        const qint64 n = m_socket.read(target + done, size - done);
        if (n < 0) {
            m_broken = true;
            throw DataError(QStringLiteral("the connection to the application server is lost: %1").arg(m_socket.errorString()));
        }
        done += n;
    }
}

} // namespace qwn
