#pragma once

#include <QString>

namespace qwn {

class SocketConnection;

// The backup/restore page of the login window: the chosen account set written to a backup file
// on the server, or replaced from one, with the statements recorded in DataWork.ini.
class AccountSetBackup
{
public:
    explicit AccountSetBackup(SocketConnection &connection) : m_connection(connection) {}

    // Throws DataError.
    void backup(const QString &databaseName, const QString &file);
    // Throws DataError. A restore that fails after the database went offline brings it back
    // online first; the error then says so.
    void restore(const QString &databaseName, const QString &file);

private:
    SocketConnection &m_connection;
};

} // namespace qwn
