#pragma once

struct sqlite3_context;
struct sqlite3_value;

// SQL Server's date functions, as SQLite calls them.
namespace qwn::sqlfn {

enum class DatePart { Year, Quarter, Month, DayOfYear, Day, Week, Weekday, Hour, Minute, Second, Unknown };

void toDateTime(sqlite3_context *ctx, int, sqlite3_value **argv);
// DateDiff(part, a, b): the number of part boundaries crossed from a to b, as SQL Server counts.
void dateDiff(sqlite3_context *ctx, int argc, sqlite3_value **argv);
void getDate(sqlite3_context *ctx, int, sqlite3_value **);
void dbName(sqlite3_context *ctx, int, sqlite3_value **);
// DatePart(part, d), and Year/Month/Day(d) through it (the part given as user data).
void datePart(sqlite3_context *ctx, int argc, sqlite3_value **argv);
// DateName(part, d): as a Chinese-language server names them (month as a number, 星期一 ...).
void dateName(sqlite3_context *ctx, int argc, sqlite3_value **argv);
// DateAdd(part, n, d): n is cut to a whole number; months keep the day where the month has it.
void dateAdd(sqlite3_context *ctx, int argc, sqlite3_value **argv);

} // namespace qwn::sqlfn
