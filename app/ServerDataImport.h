#pragma once

#include "wire/ResultSet.h"

#include <QString>

#include <functional>

namespace qwn {

class SocketConnection;

// The copy of a server's account set over a local one at start-up, through the client's two
// connections: the source server hands out a backup of the set in chunks, the local server takes
// them into a copy it verifies, and only then restores the target from it. Neither side names a
// file of the other, and both need the database login. Failures of a connection or a server
// throw DataError with the server's words.
class ServerDataImport
{
public:
    ServerDataImport(SocketConnection &source, SocketConnection &local) : m_source(source), m_local(local) {}

    // The account sets of a server's catalogue (AccountName, DataBaseName), as the chooser lists them.
    static ResultSet accountSets(SocketConnection &connection);
    // Makes a set the connection's current one, before its administrator is checked there.
    static void useSet(SocketConnection &connection, const QString &database);

    // The database login, given to both servers; false when either refuses it.
    bool logOn(const QString &name, const QString &password);
    // Relays the source set into a verified copy on the local server; betweenChunks runs after
    // every chunk (the window repaints there). The local set is not touched.
    void copy(const QString &sourceDb, const QString &targetDb, const std::function<void()> &betweenChunks = {});
    // Ends every other session of the target set on the local server.
    void endTargetSessions(const QString &targetDb);
    // Replaces the target set by the verified copy.
    void restore(const QString &targetDb);

private:
    SocketConnection &m_source;
    SocketConnection &m_local;
};

} // namespace qwn
