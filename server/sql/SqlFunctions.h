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
    // What a function that loops over its input asks now and then: nonzero ends the statement
    // there, as SQLite's progress handler ends it between steps.
    struct StopCheck
    {
        int (*stop)(void *data);
        void *data;
    };
    // databaseName is read whenever Db_Name() runs, stop by the functions that loop; both must
    // outlive the connection (stop may be null: nothing stops them but their end).
    static void registerAll(sqlite3 *db, const QString *databaseName, const StopCheck *stop = nullptr);
    // The names of the functions registerAll adds, for the list of what client SQL may call.
    static QStringList names();
};

} // namespace qwn
