#include "server/TcpServer.h"
#include "server/AppServer.h"
#include "server/ClientConnection.h"

#include <QTcpSocket>
#include <QThread>

#include <sys/socket.h>

namespace qwn {

TcpServer::TcpServer(AppServer &server, QObject *parent)
    : QTcpServer(parent), m_server(server), m_stopping(std::make_shared<std::atomic<bool>>(false))
{
}

TcpServer::~TcpServer()
{
    stop();
}

bool TcpServer::start(const QHostAddress &address, quint16 port, QString *error)
{
    m_stopping->store(false);
    if (!listen(address, port)) {
        *error = QStringLiteral("cannot listen on %1:%2: %3").arg(address.toString()).arg(port).arg(errorString());
        return false;
    }
    return true;
}

void TcpServer::stop()
{
    close();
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

// The peer's address as a key: an IPv4 peer reached over IPv6 counts as that IPv4 address; empty for
// loopback, which has no cap.
QString peerKey(qintptr descriptor)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr *>(&peer), &length) != 0)
        return QStringLiteral("?");
    QHostAddress address(reinterpret_cast<const sockaddr *>(&peer));
    bool isIPv4 = false;
    const quint32 v4 = address.toIPv4Address(&isIPv4);
    if (isIPv4)
        address = QHostAddress(v4);
    return address.isLoopback() ? QString() : address.toString();
}

} // namespace

bool TcpServer::admit(const QString &peer)
{
    if (peer.isEmpty())
        return true;
    QMutexLocker lock(&m_mutex);
    int &count = m_perAddress[peer];
    if (count >= m_server.settings().connectionsPerAddress)
        return false;
    ++count;
    return true;
}

void TcpServer::release(const QString &peer)
{
    if (peer.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    if (--m_perAddress[peer] <= 0)
        m_perAddress.remove(peer);
}

void TcpServer::incomingConnection(qintptr descriptor)
{
    reapFinished();
    const QString peer = peerKey(descriptor);
    if (m_live.load() >= kMaxConnections || !admit(peer)) {
        QTcpSocket refused;
        refused.setSocketDescriptor(descriptor);
        refused.abort();
        return;
    }
    auto stopping = m_stopping;
    ++m_live;
    QThread *thread = QThread::create([this, descriptor, stopping, peer] {
        try {
            serveClient(m_server, descriptor, stopping);
        } catch (...) {
            // Whatever befalls one connection, the server goes on serving the others.
        }
        release(peer);
        --m_live;
    });
    {
        QMutexLocker lock(&m_mutex);
        m_threads.append(thread);
    }
    thread->start();
}

} // namespace qwn
