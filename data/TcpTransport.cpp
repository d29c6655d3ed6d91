#include "data/TcpTransport.h"
#include "data/DataError.h"
#include "os/LargePages.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <poll.h>
#include <sys/socket.h>

namespace qwn {

namespace {
// An answer from this size on is read into the block kept for large answers (m_largeBody).
constexpr quint32 kLargeBody = 1024 * 1024;
// What the first read of an answer takes at most: its header and a small answer whole.
constexpr int kStartBytes = 16 * 1024;

} // namespace

TcpTransport::TcpTransport(const QString &host, quint16 port)
{
    m_socket.connectToHost(host, port);
    if (!m_socket.waitForConnected(kConnectTimeoutMs)) {
        const QString reason = m_socket.errorString();
        m_socket.abort();
        throw DataError(QStringLiteral("cannot connect to the application server at %1:%2: %3").arg(host).arg(port).arg(reason), QString(),
                        DataError::Words::Engine);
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
    m_largeBody = QByteArray();
    m_ahead = QByteArray();
    if (m_socket.state() != QAbstractSocket::UnconnectedState) {
        m_socket.disconnectFromHost();
        if (m_socket.state() != QAbstractSocket::UnconnectedState)
            m_socket.waitForDisconnected(1000);
    }
}

Response TcpTransport::send(const Request &request, const RowsAhead &rowsAhead)
{
    // A lost connection is not re-opened: every later call fails.
    if (!isOpen())
        throw DataError(QStringLiteral("the connection to the application server is lost"), QString(), DataError::Words::Engine);
    writeExactly(frameBody(encodeRequest(request)));
    try {
        Response response = decodeResponse(readFrame());
        // Rows sent ahead are handed over as they come; the answer is read to its end whatever
        // the caller does with them, so the connection stays in step.
        std::exception_ptr failed;
        while (response.ahead) {
            if (rowsAhead && !failed) {
                try {
                    rowsAhead(std::move(response.rows));
                } catch (...) {
                    failed = std::current_exception();
                }
            }
            response = decodeResponse(readFrame());
        }
        if (failed)
            std::rethrow_exception(failed);
        return response;
    } catch (const WireError &e) {
        m_broken = true;
        m_socket.abort();
        throw DataError(QStringLiteral("the application server sent a malformed answer: %1").arg(e.message()), QString(),
                        DataError::Words::Engine);
    }
}

void TcpTransport::fail(const QString &reason)
{
    m_broken = true;
    throw DataError(QStringLiteral("the connection to the application server is lost") + reason, QString(), DataError::Words::Engine);
}

// Waits until the socket can be read (in) or written (out); the call waits for the server as
// long as it takes, as it always has.
void TcpTransport::waitFor(short events)
{
    pollfd p{int(m_socket.socketDescriptor()), events, 0};
    while (::poll(&p, 1, -1) < 0) {
        if (errno != EINTR)
            fail(QStringLiteral(": %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
}

// Written on the descriptor itself: the socket object would first copy the request into a
// buffer of its own and wait for the descriptor before writing it.
void TcpTransport::writeExactly(const QByteArray &bytes)
{
    const int fd = int(m_socket.socketDescriptor());
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n > 0)
            done += n;
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            waitFor(POLLOUT);
        else if (n < 0 && errno != EINTR)
            fail(QStringLiteral(": %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
}

// Reads one frame straight into a body of its announced size: a whole result set can be large,
// and growing a buffer as bytes arrive copies it several times over. The frame's header is read
// together with as much of the body as has come, so a small answer (a key lookup's) takes one
// read.
QByteArray TcpTransport::readFrame()
{
    char start[kStartBytes];
    const qint64 got = readSome(start, kFrameHeaderSize, sizeof start, true);
    const quint32 length = checkedBodyLength(start, kMaxResponseBody);
    QByteArray body;
    char *target = nullptr;
    if (length >= kLargeBody) {
        target = largeBody(body, length);
    } else {
        // The block of the last large answer stays for the next one: a long list opened again is
        // often asked for after a small answer (its first screen, a count, a look-up).
        body.resize(qsizetype(length));
        target = body.data();
    }
    const qint64 came = std::min<qint64>(got - kFrameHeaderSize, length);
    std::memcpy(target, start + kFrameHeaderSize, size_t(came));
    // Bytes past the frame are the next one's start; the server sends one answer a request, so
    // this is only for safety.
    m_ahead.append(start + kFrameHeaderSize + came, got - kFrameHeaderSize - came);
    readSome(target + came, length - came, length - came, false);
    return body;
}

// The block of the last large answer when no result holds it any more and it fits this answer
// without being far larger; otherwise a new block, given back once its results are gone. Returns
// where the body is to be written: the block is shared with m_largeBody, so writing through the
// body itself would copy it.
char *TcpTransport::largeBody(QByteArray &body, quint32 length)
{
    const bool reusable = m_largeBody.isDetached() && m_largeBody.capacity() >= qsizetype(length)
        && m_largeBody.capacity() / 2 <= qsizetype(length);
    if (reusable) {
        body = std::move(m_largeBody);
        body.resize(qsizetype(length));
    } else {
        // In small pages: on a virtual machine that hands freed memory back to its host, a huge
        // page is mostly one the host gives again and clears first. The first open of a list of
        // 170 MB took 450-530 ms more in huge pages, 90 ms in small ones. The room up to a whole
        // mapping lets the same list, a little longer, be read into this block again.
        m_largeBody = QByteArray();
        body.reserve(largePageRoom(length));
        body.resize(qsizetype(length));
    }
    char *target = body.data();
    m_largeBody = body;
    return target;
}

// Reads at least `least` and at most `most` bytes into target, and returns how many. What the
// socket object or the last frame's read has left comes first; the rest is read from the
// descriptor straight into the target. A large result would otherwise pass through the socket's
// own buffer, each part allocated, faulted in and copied once more on its way. waitFirst: the
// bytes are probably still on their way (an answer's start), so a read that would find nothing is
// spared; the rest of an answer has usually arrived with its start, so it is read before any wait.
qint64 TcpTransport::readSome(char *target, qint64 least, qint64 most, bool waitFirst)
{
    qint64 done = std::min<qint64>(m_ahead.size(), most);
    if (done > 0) {
        std::memcpy(target, m_ahead.constData(), size_t(done));
        m_ahead.remove(0, done);
    }
    if (done < most && m_socket.bytesAvailable() > 0)
        done += std::max<qint64>(0, m_socket.read(target + done, most - done));
    const int fd = int(m_socket.socketDescriptor());
    // The thread sleeps in the kernel until the answer comes: looking for it in a loop would take
    // processor time from the server that is making it, on a machine as busy as a shop's.
    bool wait = waitFirst && done < least;
    while (done < least) {
        if (wait)
            waitFor(POLLIN);
        const ssize_t n = ::recv(fd, target + done, size_t(most - done), 0);
        wait = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        if (n > 0)
            done += n;
        else if (n == 0)
            fail(QStringLiteral(": the server closed it"));
        else if (!wait && errno != EINTR)
            fail(QStringLiteral(": %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    return done;
}

} // namespace qwn
