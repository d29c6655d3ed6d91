/*
 * Moves values between SQLite and QString for the engine's functions, sets their text and error
 * results, refuses texts too long to build, and reads a text as a number the way SQL Server reads
 * one.
 */
#include "server/sql/SqlFunctionValues.h"

#include <sqlite3.h>

#include <cmath>

namespace qwn::sqlfn {

QString textOf(sqlite3_value *v)
{
    // The text is asked for before its byte count, so the count is of the UTF-8 form just
    // produced.
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return QString::fromUtf8(text, sqlite3_value_bytes(v));
}

void resultText(sqlite3_context *ctx, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is freed when this returns.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context *ctx, const QString &message)
{
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
}

bool tooLong(sqlite3_context *ctx, qint64 characters)
{
    // A limit of -1 only reads the connection's limit and leaves it unchanged.
    if (characters <= sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1))
        return false;
    sqlite3_result_error_toobig(ctx);
    return true;
}

bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    }
    return false;
}

std::optional<double> parseNumber(const QString &text, bool *integral)
{
    const QString trimmed = text.trimmed();
    *integral = true;
    if (trimmed.isEmpty())
        return 0.0;
    for (QChar c : trimmed) {
        if (c == u'.' || c == u'e' || c == u'E')
            *integral = false;
        else if (!(c.isDigit() || c == u'-' || c == u'+'))
            return std::nullopt;
    }
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // Above 9e15 a double no longer holds every whole number, so callers take it as a double, not
    // a qint64.
    if (*integral && std::abs(value) > 9e15)
        *integral = false;
    return value;
}

} // namespace qwn::sqlfn
