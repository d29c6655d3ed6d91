#include "tests/support/ServerProcess.h"
#include "data/SocketConnection.h"

#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace qwn::test {

ServerProcess::~ServerProcess()
{
    stop();
}

void ServerProcess::connect(SocketConnection &client) const
{
    client.setServer(QStringLiteral("127.0.0.1"), m_port);
    client.open();
}

bool ServerProcess::start(const QString &dataFolder, QString *output, const QStringList &options)
{
    // The server ends with the test, however the test ends (stopped, crashed, killed or gone
    // without stopping it): the kernel kills it once the thread that started it has ended, and a
    // server whose test had ended before it could ask for that ends at once.
    const pid_t test = ::getpid();
    m_process.setChildProcessModifier([test, setUp = m_childSetUp] {
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != test)
            ::_exit(127);
        if (setUp)
            setUp();
    });
    m_process.setProgram(m_program);
    m_process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dataFolder} + options);
    m_process.start();
    QByteArray seen;
    static const QRegularExpression listening(QStringLiteral("listening on [^:]+:(\\d+)"));
    while (m_process.waitForReadyRead(kLeewayMs) || m_process.bytesAvailable() > 0) {
        seen += m_process.readAllStandardOutput();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(seen));
        if (match.hasMatch()) {
            m_port = quint16(match.captured(1).toUInt());
            return true;
        }
        if (m_process.state() == QProcess::NotRunning)
            break;
    }
    m_process.waitForFinished(kLeewayMs);
    if (output)
        *output = QString::fromUtf8(seen + m_process.readAllStandardOutput() + m_process.readAllStandardError());
    return false;
}

void ServerProcess::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kLeewayMs);
    }
}

} // namespace qwn::test
