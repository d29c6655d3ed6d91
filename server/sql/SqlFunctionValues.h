#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

struct sqlite3_context;
struct sqlite3_value;

// Reading the arguments and giving the results of the engine's SQL functions.
namespace qwn::sqlfn {

QString textOf(sqlite3_value *v);
void resultText(sqlite3_context *ctx, const QString &text);
void resultError(sqlite3_context *ctx, const QString &message);
// A text of n characters would pass the connection's longest text (n counts at least one byte
// each): refused before it is built.
bool tooLong(sqlite3_context *ctx, qint64 characters);
bool anyNull(int argc, sqlite3_value **argv);
// A text SQL Server reads as a number; an empty text is 0.
std::optional<double> parseNumber(const QString &text, bool *integral);

} // namespace qwn::sqlfn
