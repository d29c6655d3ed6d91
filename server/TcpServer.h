#pragma once

#include <QHostAddress>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QTcpServer>

#include <atomic>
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
    int liveConnections() const { return m_live.load(); }

    static constexpr int kMaxConnections = 256;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void reapFinished();
    // Counts a new connection from its peer's address; false when that address has its
    // share already (loopback has no cap).
    bool admit(const QString &peer);
    void release(const QString &peer);

    AppServer &m_server;
    std::shared_ptr<std::atomic<bool>> m_stopping;
    std::atomic<int> m_live{0};
    QMutex m_mutex;
    QList<QThread *> m_threads;
    QHash<QString, int> m_perAddress;
};

} // namespace qwn
