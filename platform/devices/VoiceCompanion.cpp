/*
 * Talks to the voice companion over a named local socket, opening a fresh connection for each call
 * and dropping it after, so no connection outlives a call. A message goes as one newline-ended
 * text line: the message's number, or "close".
 */
#include "platform/devices/VoiceCompanion.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>

namespace qwn {

namespace {

bool sendLine(const QByteArray &line, const QString &serverName)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(500))
        return false;
    socket.write(line + '\n');
    // True only when the line is handed over within 500 ms; any reply from the companion is never
    // read.
    const bool written = socket.waitForBytesWritten(500);
    socket.disconnectFromServer();
    return written;
}

} // namespace

bool findVoiceWindow(const QString &serverName)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(1000))
        return false;
    socket.disconnectFromServer();
    return true;
}

bool startVoiceCompanion(const QString &program, const QStringList &arguments)
{
    if (!QFileInfo(program).isExecutable())
        return false;
    return QProcess::startDetached(program, arguments);
}

bool sendVoiceMessage(VoiceMessage message, const QString &serverName)
{
    return sendLine(QByteArray::number(int(message)), serverName);
}

bool closeVoiceCompanion(const QString &serverName)
{
    return sendLine(QByteArrayLiteral("close"), serverName);
}

} // namespace qwn
