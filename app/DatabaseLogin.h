#pragma once

#include <QString>

namespace qwn {

// The database login an operator types again before creating, backing up or restoring an account
// set: Databaseset.ini beside the program, section Login, UserName as typed and PassWord as a
// password hash (never the password itself). A missing file refuses everyone.
bool checkDatabaseLogin(const QString &userName, const QString &password);

} // namespace qwn
