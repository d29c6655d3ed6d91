#include "server/TcpServer.h"
#include "server/ClientConnection.h"

#include <QTcpSocket>
#include <QThread>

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

void TcpServer::incomingConnection(qintptr descriptor)
{
    reapFinished();
    if (m_live.load() >= kMaxConnections) {
        QTcpSocket refused;
        refused.setSocketDescriptor(descriptor);
        refused.abort();
        return;
    }
    auto stopping = m_stopping;
    ++m_live;
    QThread *thread = QThread::create([this, descriptor, stopping] {
        serveClient(m_server, descriptor, stopping);
        --m_live;
    });
    {
        QMutexLocker lock(&m_mutex);
        m_threads.append(thread);
    }
    thread->start();
}

} // namespace qwn
