#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

namespace qwn {

// The functions and the collation that give SQLite SQL Server's behaviour, registered on every
// connection the engine opens from one table: the collation TSQL (the Chinese order of the
// client's sort, case and trailing blanks ignored), LIKE in SQL Server's form, SQL Server's
// functions under their own names, and the conversions the translation calls (qwn_...).
class SqlFunctions
{
public:
    // databaseName is read whenever Db_Name() runs; it must outlive the connection.
    static void registerAll(sqlite3 *db, const QString *databaseName);
    // The names of the functions registerAll adds, for the list of what client SQL may call.
    static QStringList names();
};

} // namespace qwn
