#include "server/TcpServer.h"
#include "server/AppServer.h"
#include "server/ClientConnection.h"
#include "server/sql/AnswerBuffers.h"
#include "os/LargePages.h"

#include <QThread>

#include <new>
#include <sys/socket.h>
#include <unistd.h>

namespace qwn {

TcpServer::TcpServer(AppServer &server, QObject *parent)
    : QTcpServer(parent), m_server(server),
      m_slots(server.settings(), [&server](const QString &address) { return server.logonThrottle().knowsAddress(address); }),
      m_stopping(std::make_shared<std::atomic<bool>>(false))
{
    m_startThread = [](QThread &thread) {
        thread.start();
        // A thread that could not be created is neither running nor finished.
        return thread.isRunning() || thread.isFinished();
    };
}

TcpServer::~TcpServer()
{
    stop();
}

bool TcpServer::start(const QHostAddress &address, quint16 port, QString *error)
{
    m_stopping->store(false);
    // Only a server reached over the network sees addresses to know.
    m_server.logonThrottle().keepKnownAddresses(m_server.dataFolder(), [&server = m_server](const QString &line) { server.log(line); });
    // Answers sent over a connection come back to the server, and their buffers serve the next
    // ones: a quarter of the answers' memory may wait in them.
    AnswerBuffers::keep((m_server.settings().answerMegabytes << 20) / 4);
    giveFreedBlocksBack();
    if (!listen(address, port)) {
        *error = QStringLiteral("cannot listen on %1:%2: %3").arg(address.toString()).arg(port).arg(errorString());
        return false;
    }
    return true;
}

void TcpServer::stop()
{
    close();
    closeRefused(true);
    m_stopping->store(true);
    QList<QThread *> threads;
    {
        QMutexLocker lock(&m_mutex);
        threads.swap(m_threads);
    }
    for (QThread *t : threads) {
        t->wait();
        delete t;
    }
}

void TcpServer::reapFinished()
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_threads.begin(); it != m_threads.end();) {
        if ((*it)->isFinished()) {
            delete *it;
            it = m_threads.erase(it);
        } else {
            ++it;
        }
    }
}

namespace {

// The peer's address as the server keys a connection by it, in the pool of connections and, handed
// on to its session, for wrong and right passwords: an IPv4 peer reached over IPv6 as that IPv4
// address, so that one computer is one key however it came.
ConnectionSlots::Peer peerOf(qintptr descriptor)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr *>(&peer), &length) != 0)
        return {QStringLiteral("?")};
    QHostAddress address(reinterpret_cast<const sockaddr *>(&peer));
    bool isIPv4 = false;
    const quint32 v4 = address.toIPv4Address(&isIPv4);
    if (isIPv4)
        address = QHostAddress(v4);
    return {address.toString()};
}

} // namespace

void TcpServer::refuse(qintptr descriptor, const QString &message)
{
    refuseClient(descriptor, message);
    m_refused.push_back({descriptor, std::chrono::steady_clock::now()});
}

void TcpServer::closeRefused(bool all)
{
    // A flood of refused connections holds no more than this many descriptors.
    constexpr size_t kMostHeld = 256;
    const auto old = std::chrono::steady_clock::now() - std::chrono::seconds(2);
    while (!m_refused.empty() && (all || m_refused.size() > kMostHeld || m_refused.front().at < old)) {
        ::close(int(m_refused.front().descriptor));
        m_refused.pop_front();
    }
}

void TcpServer::incomingConnection(qintptr descriptor)
{
    reapFinished();
    closeRefused(false);
    const ConnectionSlots::Peer peer = peerOf(descriptor);
    QString refusal;
    const ConnectionSlots::Ticket place = m_slots.admit(peer, &refusal);
    if (!place) {
        refuse(descriptor, refusal);
        return;
    }
    if (serveOnThread(descriptor, place))
        return;
    // The slot is given back and the client told; the server goes on accepting.
    m_slots.release(place);
    m_server.log(QStringLiteral("no thread could be started for a connection from %1; it was refused").arg(peer.address));
    refuse(descriptor, QStringLiteral("服务器暂时无法接受新的连接，请稍后再试\nthe server could not start a thread for "
                                      "this connection (out of memory or threads)"));
}

bool TcpServer::serveOnThread(qintptr descriptor, const ConnectionSlots::Ticket &place)
{
    try {
        auto stopping = m_stopping;
        std::unique_ptr<QThread> thread(QThread::create([this, descriptor, stopping, place] {
            const ConnectionPlace told{[this, &place](const QString &user) { return m_slots.logOn(place, user); },
                                       [&place] { return place->takenForAnother(); },
                                       [this, &place] { return m_slots.takenRefusal(place); }, place->peer().address};
            try {
                serveClient(m_server, descriptor, stopping, told);
            } catch (...) {
                // Whatever befalls one connection, the server goes on serving the others.
            }
            m_slots.release(place);
        }));
        QThread *started = thread.get();
        {
            QMutexLocker lock(&m_mutex);
            m_threads.append(started);
        }
        thread.release();
        if (m_startThread(*started))
            return true;
        QMutexLocker lock(&m_mutex);
        m_threads.removeOne(started);
        delete started;
        return false;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

} // namespace qwn
