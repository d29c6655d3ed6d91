#pragma once

#include <QProcess>
#include <QString>

namespace qwn {
class SocketConnection;
}

namespace qwn::test {

// The real qwn6100-server program, started on a free loopback port for one test.
class ServerProcess
{
public:
    ~ServerProcess();
    // Starts the server on dataFolder; returns false (with the server's output) when it fails.
    bool start(const QString &dataFolder, QString *output = nullptr);
    void stop();
    quint16 port() const { return m_port; }
    // Points client at this server over loopback and opens the connection.
    void connect(SocketConnection &client) const;
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace qwn::test
