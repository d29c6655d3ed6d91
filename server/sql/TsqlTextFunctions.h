#pragma once

struct sqlite3_context;
struct sqlite3_value;

// The collation TSQL (the Chinese order of the client's sort, case and trailing blanks ignored),
// LIKE in SQL Server's form and SQL Server's text functions, as SQLite calls them.
namespace qwn::sqlfn {

// Equal bytes are skipped without decoding; only the first difference is weighed.
int compareTsql(void *table, int n1, const void *p1, int n2, const void *p2);
void like(sqlite3_context *ctx, int argc, sqlite3_value **argv);
// Left(text, n): the first n characters (not bytes).
void leftText(sqlite3_context *ctx, int argc, sqlite3_value **argv);
// Right(text, n): the last n characters.
void rightText(sqlite3_context *ctx, int argc, sqlite3_value **argv);
// Len(text): characters without the trailing blanks.
void lenText(sqlite3_context *ctx, int, sqlite3_value **argv);
// CharIndex(find, text[, start]): the 1-based place of find in text, 0 when absent; the text
// collation's case rule holds. At most the text's length times find's steps, and stopped with
// the statement.
void charIndex(sqlite3_context *ctx, int argc, sqlite3_value **argv);
// Substring(text, start, length): positions before 1 count against the length.
void substringText(sqlite3_context *ctx, int argc, sqlite3_value **argv);

} // namespace qwn::sqlfn
