#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace qwn {
class SocketConnection;
}

namespace qwn::test {

// The real qwn6100-server program, started on a free loopback port for one test.
class ServerProcess
{
public:
    ~ServerProcess();
    // Starts the server on dataFolder, with further options of the program when given; returns
    // false (with the server's output) when it fails.
    bool start(const QString &dataFolder, QString *output = nullptr, const QStringList &options = {});
    // Another build of the server program than the one built with the tests (a benchmark weighing
    // two builds against each other).
    void setProgram(const QString &program) { m_program = program; }
    void stop();
    quint16 port() const { return m_port; }
    // Points client at this server over loopback and opens the connection.
    void connect(SocketConnection &client) const;
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QString m_program = QStringLiteral(QWN6100_SERVER_EXE);
    quint16 m_port = 0;
};

} // namespace qwn::test
