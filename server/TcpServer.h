#pragma once

#include "server/ConnectionSlots.h"

#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QTcpServer>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>

class QThread;

namespace qwn {

class AppServer;

// Accepts client connections and serves each on a thread of its own, so that one client waiting
// on a lock never holds up the others.
class TcpServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit TcpServer(AppServer &server, QObject *parent = nullptr);
    ~TcpServer() override;

    bool start(const QHostAddress &address, quint16 port, QString *error);
    void stop();
    int liveConnections() const { return m_slots.live(); }

    // Starts a connection's thread; false when it could not be started. Replaced only to show how
    // the server meets a system that cannot start another thread.
    using ThreadStarter = std::function<bool(QThread &)>;
    void setThreadStarter(ThreadStarter starter) { m_startThread = std::move(starter); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void reapFinished();
    bool serveOnThread(qintptr descriptor, const ConnectionSlots::Ticket &place);
    void refuse(qintptr descriptor, const QString &message);
    void closeRefused(bool all);

    AppServer &m_server;
    ConnectionSlots m_slots;
    ThreadStarter m_startThread;
    std::shared_ptr<std::atomic<bool>> m_stopping;
    QMutex m_mutex;
    QList<QThread *> m_threads;
    // Refused connections, closed once their clients have had a while to read why.
    struct Refused
    {
        qintptr descriptor;
        std::chrono::steady_clock::time_point at;
    };
    std::deque<Refused> m_refused;
};

} // namespace qwn
