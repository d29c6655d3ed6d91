#include "server/ClientConnection.h"
#include "server/AppServer.h"
#include "server/Session.h"
#include "wire/Frame.h"
#include "wire/Message.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#include <algorithm>
#include <new>
#include <poll.h>

namespace qwn {

namespace {

// What one connection buffers beyond the request it is reading: the socket reads no more than
// this ahead, so a connection holds at most one request body (kMaxRequestBody) and this much.
constexpr qint64 kReadAhead = 256 * 1024;

// Parts smaller than this are gathered into one write with their neighbours.
constexpr qsizetype kGatherBelow = 64 * 1024;

// Large parts of the body go out as they are: writing a whole QByteArray lets the socket keep it
// instead of copying a result of many megabytes into its buffer. The header and the small parts
// around them are gathered first: the socket writes each buffer it holds with a call of its own,
// and a lookup's answer of a few dozen small parts would otherwise cost as many calls and packets.
bool writeFrame(QTcpSocket &socket, const QList<QByteArray> &parts, quint16 version = kProtocolVersion)
{
    qsizetype size = 0;
    for (const QByteArray &part : parts)
        size += part.size();
    if (size > qsizetype(kMaxResponseBody))
        return writeFrame(socket, encodeResponseParts(Response::failure(QStringLiteral("the result is too large to send"))));
    QByteArray gathered = frameHeader(quint32(size), version);
    gathered.reserve(std::min(size, kGatherBelow) + kFrameHeaderSize);
    const auto writeGathered = [&] {
        const bool written = gathered.isEmpty() || socket.write(gathered) == gathered.size();
        gathered = QByteArray();
        return written;
    };
    for (const QByteArray &part : parts) {
        if (part.size() < kGatherBelow) {
            gathered += part;
            continue;
        }
        if (!writeGathered() || socket.write(part) != part.size())
            return false;
    }
    if (!writeGathered())
        return false;
    // Written at once: waiting for the socket first costs a poll of its own on every answer,
    // and an answer of a lookup always fits the socket's buffer.
    socket.flush();
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(30000))
            return false;
    }
    return true;
}

// True once the peer closed or reset the connection; reads nothing.
bool peerHasGone(qintptr descriptor)
{
    pollfd p{int(descriptor), POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

QList<QByteArray> encodedAnswer(const Response &response)
{
    try {
        return encodeResponseParts(response);
    } catch (const std::bad_alloc &) {
        return encodeResponseParts(Response::failure(QStringLiteral("the server ran out of memory for this answer")));
    }
}

bool expired(const QElapsedTimer &timer, std::chrono::seconds limit)
{
    return timer.elapsed() >= qint64(limit.count()) * 1000;
}

// Answers every complete request in the buffer; false when the connection is to be closed.
bool answerBuffered(QTcpSocket &socket, FrameReader &reader, Session &session, QElapsedTimer &idle)
{
    while (std::optional<QByteArray> body = reader.takeFrame()) {
        const Request request = decodeRequest(*body);
        const Response response = session.handle(request);
        if (!writeFrame(socket, encodedAnswer(response)))
            return false;
        idle.restart();
        // A client that names the wrong server gets its answer, then the door.
        if (request.kind == Request::Kind::Hello && !session.greeted()) {
            socket.disconnectFromHost();
            return false;
        }
    }
    return true;
}

// A connection that never finishes its hello, or sits idle inside an open transaction, is closed
// (the transaction rolled back) so that it holds nothing others wait for.
bool overstayed(const ServerSettings &limits, Session &session, const QElapsedTimer &connected, const QElapsedTimer &idle)
{
    if (!session.greeted())
        return expired(connected, limits.helloLimit);
    return expired(idle, limits.idleTransactionLimit)
        && session.endIfInTransaction(QStringLiteral("idle for %1 s inside a transaction, which was rolled back")
                                          .arg(limits.idleTransactionLimit.count()));
}

// A client of another release is told why in the words of its own version, where that version
// reads our answers, and then shown the door.
void refuseOtherVersion(QTcpSocket &socket, const ProtocolVersionError &e)
{
    if (e.peerVersion() >= kOldestAnswerVersion && e.peerVersion() < kProtocolVersion)
        writeFrame(socket, encodeResponseParts(Response::failure(e.message())), e.peerVersion());
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
}

} // namespace

void serveClient(AppServer &server, qintptr descriptor, const std::shared_ptr<std::atomic<bool>> &stopping)
{
    QTcpSocket socket;
    if (!socket.setSocketDescriptor(descriptor))
        return;
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    socket.setReadBufferSize(kReadAhead);
    std::shared_ptr<Session> session = server.createSession();
    session->setClientGoneCheck([descriptor] { return peerHasGone(descriptor); });
    FrameReader reader(kMaxRequestBody);
    QElapsedTimer connected;
    connected.start();
    QElapsedTimer idle = connected;
    while (!stopping->load() && socket.state() == QAbstractSocket::ConnectedState) {
        if (overstayed(server.settings(), *session, connected, idle)) {
            socket.abort();
            return;
        }
        // Bytes already read are served first; only an empty buffer waits for more.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(250))
            continue;
        // Only what has arrived: asking for the whole read-ahead would allocate (and map) that
        // much for every small request.
        reader.append(socket.read(std::min(socket.bytesAvailable(), kReadAhead)));
        try {
            if (!answerBuffered(socket, reader, *session, idle))
                return;
        } catch (const ProtocolVersionError &e) {
            refuseOtherVersion(socket, e);
            return;
        } catch (const WireError &) {
            // A broken frame ends this client's session only.
            socket.abort();
            return;
        }
    }
}

} // namespace qwn
