#pragma once

#include <QString>

namespace qwn {
class SocketConnection;
}

namespace qwn::test {

// The database login a fresh installation carries (Databaseset.ini beside the program).
inline const QString kDatabaseLoginName = QStringLiteral("sa");
inline const QString kDatabaseLoginPassword = QStringLiteral("qwn6100");

// Lays the installed database login into a server's data folder (the server takes it over from
// the program folder only when it starts; this is for folders made by hand).
void installDatabaseLogin(const QString &dataFolder);

// Logs the connection on with the installed database login; a refusal fails the whole test run,
// since nothing after it could work.
void logOnDatabaseLogin(SocketConnection &connection);

} // namespace qwn::test
