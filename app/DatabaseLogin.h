#pragma once

#include <QString>

namespace qwn {

class SocketConnection;

// The database login an operator types again before creating, backing up or restoring an account
// set, and once for the account-set management. The server checks it against the login it keeps
// in its data folder (Databaseset.ini there, the password as a hash); once accepted, the
// connection may run those commands. Connection failures throw DataError.
bool checkDatabaseLogin(SocketConnection &connection, const QString &userName, const QString &password);

} // namespace qwn
