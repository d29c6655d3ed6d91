#include "server/ClientConnection.h"
#include "server/AppServer.h"
#include "server/FrameWriter.h"
#include "server/Session.h"
#include "server/sql/AnswerBuffers.h"
#include "wire/Frame.h"
#include "wire/Message.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <new>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace qwn {

namespace {

// What one connection reads ahead of the request it is reading, so a connection holds at most
// one request body (kMaxRequestBody) and this much.
constexpr size_t kReadAhead = 256 * 1024;
// The longest request a connection may send before it has logged on: the login windows' requests
// are far shorter. A longer one is dropped as it arrives, unread, and refused.
constexpr quint32 kRequestBeforeLogon = 16 * 1024;
// How long an answer may wait for a client that takes none of it before the connection is given
// up.
constexpr std::chrono::milliseconds kStalledLimit{30000};
// What the system keeps of an answer on its way, per connection (it counts twice this).
constexpr qint64 kSendBuffer = 512 * 1024;
// How long a refusal waits for its client.
constexpr std::chrono::milliseconds kRefusalWait{1000};

// A client given up is reset: what it has not taken of its answer is dropped instead of going on
// after the connection has gone, held by the system meanwhile.
void dropUnsent(int descriptor)
{
    const linger now{1, 0};
    ::setsockopt(descriptor, SOL_SOCKET, SO_LINGER, &now, sizeof now);
}

// True once the peer closed or reset the connection; reads nothing.
bool peerHasGone(qintptr descriptor)
{
    pollfd p{int(descriptor), POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// The buffers of a sent answer serve the columns in the same places of the next answers.
void giveBackBuffers(Response &response)
{
    if (!response.hasRows || !AnswerBuffers::keeping())
        return;
    ResultSet rows = std::move(response.rows);
    std::vector<QByteArray> buffers;
    buffers.reserve(rows.columnData().size() * 3);
    for (const ValueColumn &c : rows.columnData())
        buffers.insert(buffers.end(), {c.typeBuffer(), c.slotBuffer(), c.byteBuffer()});
    rows = ResultSet(); // the copies are the buffers' only holders now
    for (size_t i = 0; i < buffers.size(); ++i)
        AnswerBuffers::giveBack(int(i / 3), AnswerBuffers::Kind(i % 3), std::move(buffers[i]));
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

Response longRequestRefused(quint32 length)
{
    return Response::failure(QStringLiteral("登录前的请求过长，已拒绝\na request before a logon is at most %1 bytes; this one "
                                            "had %2")
                                 .arg(kRequestBeforeLogon)
                                 .arg(length));
}

// One connection's session, what its server is told of it, and the answers on their way.
struct Served
{
    Session &session;
    const ServerSettings &limits;
    const ConnectionPlace &place;
    FrameWriter writer;
    // Set once an answer could not go out: the statement running for it stops, as for a client
    // that has gone, and the connection closes.
    std::shared_ptr<std::atomic<bool>> givenUp = std::make_shared<std::atomic<bool>>(false);
    bool hasLoggedOn = false;
};

// Rows sent ahead of a statement that still runs go out while the session's transaction may be
// open, and nothing can end it before the statement does: the writer waits for the client no longer
// than the transaction's limits allow, and what it has not written by then goes with the answer.
void writeAhead(Served &served, const Response &ahead)
{
    if (served.givenUp->load())
        return;
    served.writer.add(encodedAnswer(ahead));
    const auto deadline = std::min(FrameWriter::Clock::now() + served.limits.answerLimit,
                                   served.session.transactionDeadline(served.limits));
    if (served.writer.flush(deadline, kStalledLimit) == FrameWriter::Outcome::Failed)
        served.givenUp->store(true);
}

// The answer, after whatever of rows ahead is still queued: within the answers' time limit, and
// with the session's transaction ended at its limits meanwhile, however slowly the client reads.
bool writeAnswer(Served &served, const Response &response)
{
    served.writer.add(encodedAnswer(response));
    if (served.givenUp->load())
        return false;
    const bool written = served.writer.flush(FrameWriter::Clock::now() + served.limits.answerLimit, kStalledLimit, [&served] {
        served.session.endOverdueTransaction(served.limits);
        return !served.hasLoggedOn && served.place.takenForAnother();
    }) == FrameWriter::Outcome::Written;
    if (!written)
        served.givenUp->store(true);
    return written;
}

// Answers every complete request in the buffer; false when the connection is to be closed.
bool answerBuffered(QTcpSocket &socket, FrameReader &reader, Served &served)
{
    Session &session = served.session;
    while (std::optional<QByteArray> body = reader.takeFrame()) {
        bool refusedHello = false;
        Response response;
        if (const quint32 dropped = reader.droppedBody()) {
            response = longRequestRefused(dropped);
        } else {
            const Request request = decodeRequest(*body);
            session.endOverdueTransaction(served.limits);
            response = session.handle(request, [&served](const Response &ahead) { writeAhead(served, ahead); });
            refusedHello = request.kind == Request::Kind::Hello && !session.greeted();
        }
        const bool written = writeAnswer(served, response);
        session.answerDelivered();
        giveBackBuffers(response);
        if (!written)
            return false;
        // A client that names the wrong server gets its answer, then the door.
        if (refusedHello) {
            socket.disconnectFromHost();
            return false;
        }
    }
    return true;
}

// A connection that never finishes its hello, has not logged on in its time whatever it sent, gave
// its place before logon to a newer one, or sits idle inside an open transaction, is closed (the
// transaction rolled back) so that it holds nothing others wait for.
bool overstayed(const ServerSettings &limits, const Served &served, const QElapsedTimer &connected)
{
    Session &session = served.session;
    if (!session.greeted())
        return expired(connected, limits.helloLimit) || served.place.takenForAnother();
    if (!served.hasLoggedOn)
        return expired(connected, limits.idleBeforeLogonLimit) || served.place.takenForAnother();
    // A transaction past its limits is rolled back and the session ended; its client is told why
    // at its next request.
    session.endOverdueTransaction(limits);
    return false;
}

// A client of another release is told why in the words of its own version, where that version
// reads our answers, and then shown the door.
void refuseOtherVersion(QTcpSocket &socket, const ProtocolVersionError &e)
{
    if (e.peerVersion() >= kOldestAnswerVersion && e.peerVersion() < kProtocolVersion) {
        FrameWriter writer(int(socket.socketDescriptor()));
        writer.add(encodeResponseParts(Response::failure(e.message())), e.peerVersion());
        writer.flush(FrameWriter::Clock::now() + kRefusalWait, kRefusalWait);
    }
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
}

} // namespace

void refuseClient(qintptr descriptor, const QString &message)
{
    const int fd = int(descriptor);
    FrameWriter writer(fd);
    writer.add(encodeResponseParts(Response::failure(message)));
    writer.flush(FrameWriter::Clock::now() + kRefusalWait, kRefusalWait);
    ::shutdown(fd, SHUT_WR);
}

namespace {

// Refuses the client on the connection's own thread, which waits a little for the client to read
// the refusal and go.
void refuseAndClose(qintptr descriptor, const QString &message)
{
    refuseClient(descriptor, message);
    const int fd = int(descriptor);
    char discard[4096];
    pollfd p{fd, POLLIN, 0};
    for (int waits = 0; waits < 20 && ::poll(&p, 1, 100) >= 0;) {
        const ssize_t n = ::recv(fd, discard, sizeof discard, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            break;
        if (n < 0)
            ++waits;
    }
    ::close(fd);
}

} // namespace

void serveClient(AppServer &server, qintptr descriptor, const std::shared_ptr<std::atomic<bool>> &stopping,
                 const ConnectionPlace &place)
{
    std::shared_ptr<Session> session;
    try {
        session = server.createSession();
    } catch (const std::exception &e) {
        const QString why = server.withoutFolders(QString::fromUtf8(e.what()));
        server.log(QStringLiteral("a session could not be started: %1").arg(why));
        refuseAndClose(descriptor, QStringLiteral("服务器暂时无法开始新的会话，请稍后再试\n%1").arg(why));
        return;
    }
    QTcpSocket socket;
    if (!socket.setSocketDescriptor(descriptor))
        return;
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    // What of an answer waits in the system for the client is bounded: left to grow, a socket's
    // buffer takes up to 4 MB of the machine's memory beside the answer (as much again while
    // the answer is written), counted nowhere.
    const int sendBuffer = int(kSendBuffer);
    ::setsockopt(int(descriptor), SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    Served served{*session, server.settings(), place, FrameWriter(int(descriptor))};
    FrameReader reader(kMaxRequestBody);
    reader.setKeptBody(kRequestBeforeLogon);
    // A stranger whose place went to a newer connection stops waiting for its logon's turn and
    // stops its statement, as if it had gone; its logon is told which limit took its place.
    session->setClientGoneCheck(
        [descriptor, &served] {
            return served.givenUp->load() || (!served.hasLoggedOn && served.place.takenForAnother()) || peerHasGone(descriptor);
        },
        [&served] { return served.hasLoggedOn ? QString() : served.place.takenRefusal(); });
    session->setPeerAddress(place.peerAddress);
    // The connection leaves the pool before logon as soon as a logon is proved, before its answer.
    session->setLogonGate([&served, &reader](const QString &user) {
        std::optional<QString> refusal = served.place.logOn ? served.place.logOn(user) : std::nullopt;
        if (!refusal && !served.hasLoggedOn) {
            served.hasLoggedOn = true;
            reader.setKeptBody(kMaxRequestBody);
        }
        return refusal;
    });
    QElapsedTimer connected;
    connected.start();
    // Requests are read from the descriptor itself: the socket object would ask the kernel how
    // much has arrived before every read and copy it through a buffer of its own. The thread
    // sleeps in the read until a request comes, waking every 250 ms to look at its limits and at
    // the server stopping: a wait for the descriptor before each read would be one more system
    // call per request. Answers are written without waiting (the writer waits with limits).
    const int fd = int(descriptor);
    const timeval wake{0, 250 * 1000};
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0
        || ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wake, sizeof wake) != 0) {
        socket.abort(); // a read that never wakes could not look at the limits or the stop
        return;
    }
    const std::unique_ptr<char[]> incoming(new char[kReadAhead]);
    while (!stopping->load()) {
        if (overstayed(server.settings(), served, connected)) {
            socket.abort();
            return;
        }
        const ssize_t n = ::recv(fd, incoming.get(), kReadAhead, 0);
        if (n == 0)
            return; // the client has gone
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            return;
        }
        reader.append(QByteArray(incoming.get(), qsizetype(n)));
        try {
            if (!answerBuffered(socket, reader, served)) {
                if (served.givenUp->load())
                    dropUnsent(fd);
                return;
            }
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
