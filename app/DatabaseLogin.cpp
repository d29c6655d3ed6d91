/*
 * Trims both fields and passes them to the connection's database login check.
 */
#include "app/DatabaseLogin.h"
#include "data/SocketConnection.h"

namespace qwn {

bool checkDatabaseLogin(SocketConnection &connection, const QString &userName, const QString &password)
{
    return connection.databaseLogin(userName.trimmed(), password.trimmed());
}

} // namespace qwn
