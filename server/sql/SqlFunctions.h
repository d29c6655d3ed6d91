#pragma once

#include <QString>

struct sqlite3;

namespace qwn {

// The functions and the collation that give SQLite SQL Server's behaviour, registered on every
// connection the engine opens: the collation TSQL (case and trailing blanks ignored), LIKE in
// SQL Server's form, round with truncation, floor, datediff, getdate, db_name, and the
// conversions the translation calls (qwn_datetime, qwn_float, qwn_number, qwn_divisor,
// qwn_left).
class SqlFunctions
{
public:
    // databaseName is read whenever Db_Name() runs; it must outlive the connection.
    static void registerAll(sqlite3 *db, const QString *databaseName);
    // True for a function of that name among those registerAll adds (names without regard to case).
    static bool isRegistered(const char *name);
};

} // namespace qwn
