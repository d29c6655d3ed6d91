/*
 * Detects the voice companion by trying to connect to its local socket for up to one second.
 */
#include "common/VoiceCompanion.h"

#include <QLocalSocket>

namespace qwn {

bool findVoiceWindow(const QString &serverName)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(1000))
        return false;
    socket.disconnectFromServer();
    return true;
}

} // namespace qwn
