/*
 * Implements the SQLite functions that give SQL Server's arithmetic, rounding, conversions and key
 * functions, and lists every function the engine registers. Each implementation reads SQLite's
 * argument array through the sqlfn helpers and sets one result, or an error worded as SQL Server
 * words it. kFunctions ties each SQL name and argument count to its implementation. registerAll
 * walks that table on each connection and picks each function's user data, and names walks it to
 * give the distinct names. The date and text functions in the table come from the included date
 * and text modules.
 */
#include "server/sql/SqlFunctions.h"

#include "server/sql/DateText.h"
#include "server/sql/SqlFunctionValues.h"
#include "server/sql/TsqlDateFunctions.h"
#include "server/sql/TsqlTextFunctions.h"
#include "textorder/TextOrder.h"

#include <QUuid>

#include <sqlite3.h>

#include <cmath>
#include <iterator>
#include <optional>

namespace qwn {

namespace sqlfn {

namespace {

// ---- numbers ---------------------------------------------------------------------------------

// 10 to the power of digits. Round runs once a row for each money column of a long list: the
// usual digits are read from a table (the same exact values) instead of the general power function.
double tenTo(int digits)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // Digits 0 to 15 are read from the table. Negative or larger digits fall to pow, so tenTo(-2)
    // is 0.01.
    if (digits >= 0 && digits < int(std::size(kPowers)))
        return kPowers[digits];
    return std::pow(10.0, digits);
}

// Round(x, n[, truncate]): a third argument other than 0 cuts instead of rounding.
void roundTsql(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // A NULL in any argument, the digits or truncate flag included, makes the result NULL.
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const int digits = sqlite3_value_int(argv[1]);
    const bool truncate = argc == 3 && sqlite3_value_int(argv[2]) != 0;
    // An integer keeps its type. With digits 0 or more there is nothing to round, so it comes back
    // as it is.
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER) {
        const qint64 x = sqlite3_value_int64(argv[0]);
        if (digits >= 0)
            return sqlite3_result_int64(ctx, x);
        // Round(1250, -2): p is 100 and cut is 1200. The remainder of 50 is not under half of p,
        // so the result is 1300. For -1250, division toward zero gives cut -1200 and the result
        // -1300, so halves go away from zero.
        const qint64 p = qint64(tenTo(-digits));
        const qint64 cut = x / p * p;
        if (truncate || std::abs(x - cut) * 2 < p)
            return sqlite3_result_int64(ctx, cut);
        return sqlite3_result_int64(ctx, cut + (x < 0 ? -p : p));
    }
    // A float, or a text read as one, is scaled by 10^digits, rounded or cut there, and scaled
    // back.
    const double x = sqlite3_value_double(argv[0]);
    const double p = tenTo(digits);
    double scaled = x * p;
    // 2.675 is 2.67499999... in binary; SQL Server rounds the decimal value the user sees.
    scaled += std::copysign(std::abs(scaled) * 1e-13, scaled);
    // With truncation, Round(-2.5, 0, 1) is -2, since trunc cuts toward zero and the nudge is far
    // too small to reach the next whole number.
    const double result = (truncate ? std::trunc(scaled) : std::round(scaled)) / p;
    sqlite3_result_double(ctx, result);
}

void floorTsql(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // Floor of an integer keeps it an integer; only a float becomes a double floor.
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    sqlite3_result_double(ctx, std::floor(sqlite3_value_double(argv[0])));
}

// The value written into a number column: an empty text is 0, a text that is no number fails.
void toNumber(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_TEXT: {
        const QString text = textOf(argv[0]);
        bool integral = false;
        const std::optional<double> value = parseNumber(text, &integral);
        if (!value)
            return resultError(ctx, QStringLiteral("error converting data type varchar to numeric: '%1'").arg(text));
        // "12" gives the integer 12, an empty text gives the integer 0, and "1.5" or "1e3" gives a
        // double.
        if (integral)
            return sqlite3_result_int64(ctx, qint64(*value));
        return sqlite3_result_double(ctx, *value);
    }
    default:
        // Integers, floats, NULL and blobs pass through unchanged.
        return sqlite3_result_value(ctx, argv[0]);
    }
}

// Convert(float, x): a date-time gives SQL Server's day number, so that the day-truncation
// form Convert(datetime, Round(Convert(float, d), 0, 1)) gives the day.
void toFloat(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_TEXT: {
        const QString text = textOf(argv[0]);
        bool integral = false;
        // A text is first read as a number. Only a text that is no number is tried as a date and
        // gives its day number.
        if (const std::optional<double> value = parseNumber(text, &integral))
            return sqlite3_result_double(ctx, *value);
        if (const std::optional<double> days = DateText::toDayNumber(text))
            return sqlite3_result_double(ctx, *days);
        return resultError(ctx, QStringLiteral("error converting data type varchar to float: '%1'").arg(text));
    }
    default:
        // An integer or a float becomes a double as SQLite converts it.
        return sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
    }
}

void divisor(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_numeric_type(argv[0]);
    // sqlite3_value_numeric_type also reads a text such as '0' as a number, so that fails as well.
    // NULL and any other text pass through as the divisor.
    if ((type == SQLITE_INTEGER || type == SQLITE_FLOAT) && sqlite3_value_double(argv[0]) == 0.0)
        return resultError(ctx, QStringLiteral("Divide by zero error encountered."));
    sqlite3_result_value(ctx, argv[0]);
}

// ---- conversions -----------------------------------------------------------------------------

// Convert(int, x): numbers are cut toward zero; a text must hold a whole number.
void toInt(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    case SQLITE_FLOAT:
        // A float is cut toward zero: 2.9 gives 2 and -2.9 gives -2.
        return sqlite3_result_int64(ctx, qint64(std::trunc(sqlite3_value_double(argv[0]))));
    default: {
        const QString text = textOf(argv[0]);
        bool integral = false;
        const std::optional<double> value = parseNumber(text, &integral);
        // A decimal point or an exponent marks the text not integral, so '12.0' is refused even
        // though its value is whole.
        if (!value || !integral)
            return resultError(ctx, QStringLiteral("conversion failed when converting the varchar value '%1' to data type int").arg(text));
        return sqlite3_result_int64(ctx, qint64(*value));
    }
    }
}

// Convert(decimal(p, s), x) and money: the value rounded to its scale.
void toDecimal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    double value;
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        bool integral = false;
        const std::optional<double> parsed = parseNumber(textOf(argv[0]), &integral);
        if (!parsed)
            return resultError(ctx, QStringLiteral("error converting data type varchar to numeric: '%1'").arg(textOf(argv[0])));
        value = *parsed;
    } else {
        value = sqlite3_value_double(argv[0]);
    }
    // The second argument is the scale, with the same nudge as Round. Convert(decimal(10, 2),
    // '1.005') scales to 100.4999..., is nudged past 100.5, and gives 1.01. An integer argument
    // comes back as a double.
    const double p = tenTo(sqlite3_value_int(argv[1]));
    double scaled = value * p;
    scaled += std::copysign(std::abs(scaled) * 1e-13, scaled);
    sqlite3_result_double(ctx, std::round(scaled) / p);
}

// A date as Convert(varchar, date, style) writes it; nothing for a style not on the list.
std::optional<QString> dateInStyle(const DateText::Parts &d, int style)
{
    // Parts are zero-padded, so year 5 is written "0005" and month 3 "03".
    const QString y = QString::number(d.year).rightJustified(4, u'0');
    const QString m = QString::number(d.month).rightJustified(2, u'0');
    const QString dd = QString::number(d.day).rightJustified(2, u'0');
    switch (style) {
    case 120:
    case 20:
        // Styles 120 and 20 write a date and a time; the others write only the date.
        return y + u'-' + m + u'-' + dd + u' ' + QString::asprintf("%02d:%02d:%02d", d.hour, d.minute, d.second);
    case 23:
        return y + u'-' + m + u'-' + dd;
    case 112:
        return y + m + dd;
    case 102:
        return y + u'.' + m + u'.' + dd;
    case 111:
        return y + u'/' + m + u'/' + dd;
    default:
        return std::nullopt;
    }
}

QString numberText(sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return QString::number(sqlite3_value_int64(v));
    const double x = sqlite3_value_double(v);
    // Below 1e15 a double is written with 15 significant digits, so 0.1 stays "0.1" and not its
    // binary tail. From 1e15 on it gets 6 digits, so 1e15 is written "1e+15".
    return QString::number(x, 'g', std::abs(x) >= 1e15 ? 6 : 15);
}

// Convert(varchar(n) | char(n), x[, style]): texts cut to n characters (char pads to n); a date
// with a style is written in that style. Arguments: value, length (-1: 30), pad, style (-1).
void toText(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // A negative length, as the translation passes for no length, means 30 characters.
    const qint64 length = sqlite3_value_int64(argv[1]) < 0 ? 30 : sqlite3_value_int64(argv[1]);
    const bool pad = sqlite3_value_int(argv[2]) != 0;
    const int style = sqlite3_value_int(argv[3]);
    QString text;
    // A style asks for date text. A text is parsed as a date; a number is first turned into date
    // text from its day number and then parsed.
    if (style >= 0) {
        std::optional<DateText::Parts> parts;
        if (type == SQLITE_TEXT)
            parts = DateText::parse(textOf(argv[0]));
        else if (const std::optional<DateText::Parts> p = DateText::parse(DateText::fromDayNumber(sqlite3_value_double(argv[0]))))
            parts = p;
        if (!parts)
            return resultError(ctx, QStringLiteral("conversion failed when converting date and/or time from character string '%1'")
                                        .arg(textOf(argv[0])));
        const std::optional<QString> styled = dateInStyle(*parts, style);
        if (!styled)
            return resultError(ctx, QStringLiteral("%1 is not a valid style number when converting from datetime to a character string")
                                        .arg(style));
        text = *styled;
    } else if (type == SQLITE_TEXT) {
        text = textOf(argv[0]);
    } else {
        text = numberText(argv[0]);
    }
    // Truncation runs before padding, so varchar(3) of 'abcdef' is 'abc', while char(5) of 'ab'
    // becomes 'ab' and three blanks.
    text.truncate(length);
    // The connection's length limit is checked before leftJustified builds the padded text.
    // tooLong has already set the error, so this only returns.
    if (pad && text.size() < length && tooLong(ctx, length))
        return;
    if (pad && text.size() < length)
        text = text.leftJustified(length, u' ');
    resultText(ctx, text);
}

// a + b when the kinds are known only now: texts concatenate, anything with a number adds (a
// text is read as a number then, as SQL Server converts it), a date text plus a number moves
// the date by days.
void addValues(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const int ta = sqlite3_value_type(argv[0]);
    const int tb = sqlite3_value_type(argv[1]);
    // Two texts concatenate even when both read as numbers, so '1' + '2' is '12'.
    if (ta == SQLITE_TEXT && tb == SQLITE_TEXT)
        return resultText(ctx, textOf(argv[0]) + textOf(argv[1]));
    if (ta == SQLITE_BLOB || tb == SQLITE_BLOB)
        return resultError(ctx, QStringLiteral("the operands of + cannot be added"));
    double values[2];
    bool integral[2] = {true, true};
    std::optional<QString> date;
    // Each operand becomes a double, and for each one the code notes whether it is integral. A
    // text is read first as a number, then as a date.
    for (int k = 0; k < 2; ++k) {
        sqlite3_value *v = argv[k];
        if (sqlite3_value_type(v) == SQLITE_TEXT) {
            const QString text = textOf(v);
            const std::optional<double> number = parseNumber(text, &integral[k]);
            if (number) {
                values[k] = *number;
                continue;
            }
            // Only the first date text is taken. A second one fails the !date test and falls to
            // the conversion error below.
            if (const std::optional<double> days = DateText::toDayNumber(text); days && !date) {
                date = text;
                values[k] = *days;
                integral[k] = false;
                continue;
            }
            return resultError(ctx, QStringLiteral("conversion failed when converting the varchar value '%1' to a number").arg(text));
        }
        // A non-text operand is integral only when SQLite stores it as an integer.
        integral[k] = sqlite3_value_type(v) == SQLITE_INTEGER;
        values[k] = sqlite3_value_double(v);
    }
    // A date operand makes the result a date text moved by the other operand in days, fractions as
    // parts of a day.
    if (date)
        return resultText(ctx, DateText::fromDayNumber(values[0] + values[1]));
    // 2 + '3' gives the integer 5, but 2 + '3.5' gives 5.5 and 2 + 3.0 gives the double 5.
    if (integral[0] && integral[1])
        return sqlite3_result_int64(ctx, qint64(values[0]) + qint64(values[1]));
    sqlite3_result_double(ctx, values[0] + values[1]);
}

// date + days (a fraction is part of a day), as SQL Server adds a number to a date-time.
void addDays(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    std::optional<double> day;
    // A text date is turned into its day number; a number is taken as a day number already.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT)
        day = DateText::toDayNumber(textOf(argv[0]));
    else
        day = sqlite3_value_double(argv[0]);
    if (!day)
        return resultError(ctx, QStringLiteral("conversion failed when converting date and/or time from character string '%1'")
                                    .arg(textOf(argv[0])));
    bool integral = false;
    // A text count of days must read as a number, where an empty text counts as 0. Any other type
    // is read as a double.
    const std::optional<double> days = sqlite3_value_type(argv[1]) == SQLITE_TEXT ? parseNumber(textOf(argv[1]), &integral)
                                                                                  : sqlite3_value_double(argv[1]);
    if (!days)
        return resultError(ctx, QStringLiteral("error converting data type varchar to numeric: '%1'").arg(textOf(argv[1])));
    // The result is always a date text, never a number.
    resultText(ctx, DateText::fromDayNumber(*day + *days));
}

// ---- numbers and keys ----------------------------------------------------------------------------

void ceilingTsql(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // As in floor, an integer stays an integer and only a float is raised to the next whole
    // number.
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    sqlite3_result_double(ctx, std::ceil(sqlite3_value_double(argv[0])));
}

void powerTsql(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const double result = std::pow(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1]));
    // A result that is not finite becomes an error instead of infinity or NaN. Power(0, -1) and
    // Power(-8, 0.5) both end here.
    if (!std::isfinite(result))
        return resultError(ctx, QStringLiteral("an invalid floating point operation occurred"));
    // An integer base gives a whole result, cut toward zero: Power(2, 10) is 1024 and Power(2, -1)
    // is 0, while Power(2.0, -1) is 0.5.
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER && std::abs(result) < 9e15)
        return sqlite3_result_int64(ctx, qint64(std::trunc(result)));
    sqlite3_result_double(ctx, result);
}

void signTsql(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // A text is read as a number through SQLite's own conversion. The result is always the integer
    // -1, 0 or 1.
    const double x = sqlite3_value_double(argv[0]);
    sqlite3_result_int(ctx, x > 0 ? 1 : x < 0 ? -1 : 0);
}

void newId(sqlite3_context *ctx, int, sqlite3_value **)
{
    // The key is written in upper case without braces, as 36 characters with hyphens.
    resultText(ctx, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

// Ident_Current('t'): the last identity value handed out for the table, by any session.
void identCurrent(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // Brackets and any schema or database prefix are dropped, so '[dbo].[Orders]' looks up
    // 'Orders'.
    QString name = textOf(argv[0]);
    name.remove(u'[').remove(u']');
    name = name.section(u'.', -1);
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt *stmt = nullptr;
    // sqlite_sequence holds a row only for each AUTOINCREMENT table that has handed out a value.
    // The name is matched without regard to case.
    if (sqlite3_prepare_v2(db, "SELECT seq FROM sqlite_sequence WHERE name = ?1 COLLATE NOCASE", -1, &stmt, nullptr) != SQLITE_OK)
        return sqlite3_result_null(ctx); // no table has handed out an identity yet
    const QByteArray utf8 = name.toUtf8();
    sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    // A table with no row in sqlite_sequence gives NULL.
    if (sqlite3_step(stmt) == SQLITE_ROW)
        sqlite3_result_int64(ctx, sqlite3_column_int64(stmt, 0));
    else
        sqlite3_result_null(ctx);
    // The statement is finalized on both paths that reach here; a failed prepare has nothing to
    // finalize.
    sqlite3_finalize(stmt);
}

using Function = void (*)(sqlite3_context *, int, sqlite3_value **);

// One row of the function table: the SQL name, the argument count SQLite matches calls by, whether
// equal arguments always give equal results, the implementation, and its user data.
struct Registration
{
    const char *name;
    int arguments;
    bool deterministic;
    Function function;
    // This is null for most rows. registerAll replaces it for Db_Name, LIKE and CharIndex.
    const void *userData = nullptr;
};

// These constants have static storage, so their addresses, passed as user data, stay valid for as
// long as any connection lives.
constexpr DatePart kYear = DatePart::Year;
constexpr DatePart kMonth = DatePart::Month;
constexpr DatePart kDay = DatePart::Day;

// Every function the engine adds to SQLite. The translation calls the qwn_ ones; the others
// carry SQL Server's names, so a statement calls them as written.
const Registration kFunctions[] = {
    {"like", 2, true, like},
    {"like", 3, true, like},
    {"round", 2, true, roundTsql},
    {"round", 3, true, roundTsql},
    {"floor", 1, true, floorTsql},
    {"ceiling", 1, true, ceilingTsql},
    {"power", 2, true, powerTsql},
    {"sign", 1, true, signTsql},
    {"datediff", 3, true, dateDiff},
    {"dateadd", 3, true, dateAdd},
    {"datepart", 2, true, datePart},
    {"datename", 2, true, dateName},
    {"year", 1, true, datePart, &kYear},
    {"month", 1, true, datePart, &kMonth},
    {"day", 1, true, datePart, &kDay},
    {"getdate", 0, false, getDate},
    {"db_name", 0, false, dbName},
    {"newid", 0, false, newId},
    {"ident_current", 1, false, identCurrent},
    {"len", 1, true, lenText},
    {"charindex", 2, true, charIndex},
    {"charindex", 3, true, charIndex},
    {"substring", 3, true, substringText},
    {"qwn_left", 2, true, leftText},
    {"qwn_right", 2, true, rightText},
    {"qwn_datetime", 1, true, toDateTime},
    {"qwn_float", 1, true, toFloat},
    {"qwn_int", 1, true, toInt},
    {"qwn_decimal", 2, true, toDecimal},
    {"qwn_text", 4, true, toText},
    {"qwn_number", 1, true, toNumber},
    {"qwn_divisor", 1, true, divisor},
    {"qwn_add", 2, true, addValues},
    {"qwn_adddays", 2, true, addDays},
};

} // namespace

} // namespace sqlfn

// Names come out in the table's order, each one once.
QStringList SqlFunctions::names()
{
    using namespace sqlfn;
    QStringList out;
    for (const Registration &r : kFunctions) {
        const QString name = QString::fromLatin1(r.name);
        // LIKE, Round and CharIndex are registered under two argument counts each, but are listed
        // once.
        if (!out.contains(name))
            out.append(name);
    }
    return out;
}

void SqlFunctions::registerAll(sqlite3 *db, const QString *databaseName, const StopCheck *stop)
{
    using namespace sqlfn;
    // The collation gets the text order's weight table as its user data, for compareTsql to
    // compare with.
    sqlite3_create_collation(db, "TSQL", SQLITE_UTF8, const_cast<quint32 *>(TextOrder::weights()), compareTsql);
    for (const Registration &r : kFunctions) {
        // Db_Name gets the caller's database name; every other row starts with its own user data.
        void *data = r.function == dbName ? const_cast<QString *>(databaseName) : const_cast<void *>(r.userData);
        // LIKE and CharIndex loop over their input. They get the stop check, which Steps reads
        // back through sqlite3_user_data, and null here means nothing stops them.
        if (r.function == like || r.function == charIndex)
            data = const_cast<StopCheck *>(stop);
        // SQLITE_DETERMINISTIC is set only where the table says so. GetDate, Db_Name, NewId and
        // Ident_Current are left without it, since their result can change between calls with the
        // same arguments.
        sqlite3_create_function(db, r.name, r.arguments, SQLITE_UTF8 | (r.deterministic ? SQLITE_DETERMINISTIC : 0), data,
                                r.function, nullptr, nullptr);
    }
}

} // namespace qwn
