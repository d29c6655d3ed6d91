#pragma once

#include "tests/support/Leeway.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace qwn {
class SocketConnection;
}

namespace qwn::test {

// The real qwn6100-server program, started on a free loopback port for one test. It lives no
// longer than the thread that started it (the test's own), whichever way that ends.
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
    // What the server's process does besides before the program runs (in the new process, so
    // only what is safe there), at every later start().
    void setChildSetUp(std::function<void()> setUp) { m_childSetUp = std::move(setUp); }
    void stop();
    quint16 port() const { return m_port; }
    // Points client at this server over loopback and opens the connection.
    void connect(SocketConnection &client) const;
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QString m_program = QStringLiteral(QWN6100_SERVER_EXE);
    std::function<void()> m_childSetUp;
    quint16 m_port = 0;
};

} // namespace qwn::test
