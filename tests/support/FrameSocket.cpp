/*
 * A blocking socket to a loopback port, whose receive timeout bounds every recv, so a silent
 * server fails a read instead of hanging it. send frames the encoded request. read takes the
 * header, gets the body length under the response limit, and reads the body in 64 KiB chunks,
 * optionally paced. It decodes the body only when it is at most 1 MiB long. readBeginning reads
 * the header plus one body byte.
 */
#include "tests/support/FrameSocket.h"
#include "wire/Frame.h"

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace qwn::test {

namespace {

// Answers longer than this are not kept, only read.
constexpr quint32 kKeptAnswer = 1024 * 1024;

} // namespace

FrameSocket::FrameSocket(quint16 port, qint64 readWaitMs) : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
{
    // For example, 2500 ms becomes 2 s and 500000 µs.
    const timeval wait{time_t(readWaitMs / 1000), suseconds_t(readWaitMs % 1000 * 1000)};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    const int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed connect is only recorded; callers check connected().
    m_connected = ::connect(m_fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0;
}

FrameSocket::~FrameSocket()
{
    ::close(m_fd);
}

void FrameSocket::send(const Request &request)
{
    const QByteArray frame = frameBody(encodeRequest(request));
    for (qsizetype sent = 0; sent < frame.size();) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE. On an
        // error send simply returns, and the failure shows in the next read.
        const ssize_t n = ::send(m_fd, frame.constData() + sent, size_t(frame.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}

bool FrameSocket::readExactly(char *into, size_t size)
{
    for (size_t got = 0; got < size;) {
        const ssize_t n = ::recv(m_fd, into + got, size - got, 0);
        // Zero means the peer closed and a negative value includes the timeout; both give false.
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    return true;
}

Response FrameSocket::read(double bytesPerSecond)
{
    char header[kFrameHeaderSize];
    if (!readExactly(header, sizeof header))
        return Response::failure(QStringLiteral("the connection was closed"));
    const quint32 length = checkedBodyLength(header, kMaxResponseBody);
    QByteArray kept;
    std::vector<char> chunk(64 * 1024);
    QElapsedTimer clock;
    clock.start();
    for (quint32 done = 0; done < length;) {
        const size_t n = std::min<size_t>(chunk.size(), length - done);
        if (!readExactly(chunk.data(), n))
            return Response::failure(QStringLiteral("the connection was closed inside an answer"));
        // A long answer keeps only its first chunk, so kept.at(0) below is the body's first byte.
        if (length <= kKeptAnswer || kept.isEmpty())
            kept.append(chunk.data(), qsizetype(n));
        done += quint32(n);
        if (bytesPerSecond > 0) {
            // With 131072 bytes done at 65536 bytes per second, due is 2000 ms; if 500 ms have
            // passed, the loop sleeps 1500 ms.
            const qint64 due = qint64(double(done) / bytesPerSecond * 1000);
            if (due > clock.elapsed())
                std::this_thread::sleep_for(std::chrono::milliseconds(due - clock.elapsed()));
        }
    }
    if (length <= kKeptAnswer)
        return decodeResponse(kept);
    Response came; // a long answer: only whether it came
    came.ok = kept.at(0) != 0;
    return came;
}

Response FrameSocket::readBeginning()
{
    char head[kFrameHeaderSize + 1];
    if (!readExactly(head, sizeof head))
        return Response::failure(QStringLiteral("the connection was closed"));
    // A nonzero first body byte means rows follow. The rest of that answer stays unread on the
    // socket.
    if (head[kFrameHeaderSize] != 0)
        return Response(); // rows come
    const quint32 length = checkedBodyLength(head, kMaxResponseBody);
    QByteArray body(qsizetype(length), Qt::Uninitialized);
    // The byte already taken with the header becomes the body's first byte.
    body[0] = head[kFrameHeaderSize];
    if (!readExactly(body.data() + 1, length - 1))
        return Response::failure(QStringLiteral("the connection was closed inside an answer"));
    return decodeResponse(body);
}

} // namespace qwn::test
