#include "tests/support/ServerProcess.h"
#include "data/SocketConnection.h"

#include <QRegularExpression>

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
    m_process.setProgram(m_program);
    m_process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dataFolder} + options);
    m_process.start();
    QByteArray seen;
    static const QRegularExpression listening(QStringLiteral("listening on [^:]+:(\\d+)"));
    while (m_process.waitForReadyRead(60000) || m_process.bytesAvailable() > 0) {
        seen += m_process.readAllStandardOutput();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(seen));
        if (match.hasMatch()) {
            m_port = quint16(match.captured(1).toUInt());
            return true;
        }
        if (m_process.state() == QProcess::NotRunning)
            break;
    }
    m_process.waitForFinished(60000);
    if (output)
        *output = QString::fromUtf8(seen + m_process.readAllStandardOutput() + m_process.readAllStandardError());
    return false;
}

void ServerProcess::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(60000);
    }
}

} // namespace qwn::test
