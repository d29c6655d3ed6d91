#include "server/sql/SqlFunctions.h"
#include "server/sql/DateText.h"

#include <QDate>
#include <QDateTime>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <cmath>

namespace qwn {

namespace {

QString textOf(sqlite3_value *v)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return QString::fromUtf8(text, sqlite3_value_bytes(v));
}

void resultText(sqlite3_context *ctx, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context *ctx, const QString &message)
{
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
}

bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    }
    return false;
}

// A text SQL Server reads as a number; an empty text is 0.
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
    if (*integral && std::abs(value) > 9e15)
        *integral = false;
    return value;
}

// ---- collation: case and trailing blanks ignored -------------------------------------------

int trimmedLength(int n, const void *p)
{
    const auto *s = static_cast<const unsigned char *>(p);
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return n;
}

int compareTsql(void *, int n1, const void *p1, int n2, const void *p2)
{
    n1 = trimmedLength(n1, p1);
    n2 = trimmedLength(n2, p2);
    const auto *a = static_cast<const unsigned char *>(p1);
    const auto *b = static_cast<const unsigned char *>(p2);
    const int n = qMin(n1, n2);
    for (int i = 0; i < n; ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z')
            y += 'a' - 'A';
        if (x != y)
            return x < y ? -1 : 1;
    }
    return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
}

// ---- LIKE as SQL Server reads it: % _ [set] [^set], case and trailing blanks ignored ----------

using CodePoints = QVarLengthArray<char32_t, 128>;

CodePoints foldedCodePoints(sqlite3_value *v)
{
    CodePoints out;
    const auto *s = sqlite3_value_text(v);
    const int n = trimmedLength(sqlite3_value_bytes(v), s);
    for (int i = 0; i < n;) {
        char32_t c = s[i];
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        if (extra)
            c &= (0x3F >> extra);
        ++i;
        for (; extra > 0 && i < n; --extra, ++i)
            c = (c << 6) | (s[i] & 0x3F);
        out.append(c < 0x80 ? ((c >= 'A' && c <= 'Z') ? c + 32 : c) : QChar::toCaseFolded(c));
    }
    return out;
}

bool likeMatch(const CodePoints &p, qsizetype pi, const CodePoints &s, qsizetype si, char32_t escape)
{
    while (pi < p.size()) {
        const char32_t c = p[pi];
        if (c == escape) {
            if (pi + 1 >= p.size() || si >= s.size() || s[si] != p[pi + 1])
                return false;
            pi += 2;
            ++si;
            continue;
        }
        if (c == U'%') {
            while (pi < p.size() && p[pi] == U'%')
                ++pi;
            if (pi == p.size())
                return true;
            for (qsizetype k = si; k <= s.size(); ++k) {
                if (likeMatch(p, pi, s, k, escape))
                    return true;
            }
            return false;
        }
        if (si >= s.size())
            return false;
        if (c == U'_') {
            ++pi;
            ++si;
            continue;
        }
        if (c == U'[') {
            qsizetype end = pi + 1;
            while (end < p.size() && p[end] != U']')
                ++end;
            if (end < p.size()) {
                qsizetype k = pi + 1;
                const bool negate = k < end && p[k] == U'^';
                if (negate)
                    ++k;
                bool found = false;
                for (; k < end; ++k) {
                    if (k + 2 < end && p[k + 1] == U'-') {
                        found = found || (s[si] >= p[k] && s[si] <= p[k + 2]);
                        k += 2;
                    } else {
                        found = found || s[si] == p[k];
                    }
                }
                if (found == negate)
                    return false;
                pi = end + 1;
                ++si;
                continue;
            }
        }
        if (c != s[si])
            return false;
        ++pi;
        ++si;
    }
    return si == s.size();
}

void like(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    char32_t escape = 0xFFFFFFFF;
    if (argc == 3) {
        const CodePoints e = foldedCodePoints(argv[2]);
        if (e.size() != 1)
            return resultError(ctx, QStringLiteral("the escape of LIKE must be one character"));
        escape = e.front();
    }
    const CodePoints pattern = foldedCodePoints(argv[0]);
    const CodePoints value = foldedCodePoints(argv[1]);
    sqlite3_result_int(ctx, likeMatch(pattern, 0, value, 0, escape));
}

// ---- numbers ---------------------------------------------------------------------------------

// Round(x, n[, truncate]): a third argument other than 0 cuts instead of rounding.
void roundTsql(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const int digits = sqlite3_value_int(argv[1]);
    const bool truncate = argc == 3 && sqlite3_value_int(argv[2]) != 0;
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER) {
        const qint64 x = sqlite3_value_int64(argv[0]);
        if (digits >= 0)
            return sqlite3_result_int64(ctx, x);
        const qint64 p = qint64(std::pow(10.0, -digits));
        const qint64 cut = x / p * p;
        if (truncate || std::abs(x - cut) * 2 < p)
            return sqlite3_result_int64(ctx, cut);
        return sqlite3_result_int64(ctx, cut + (x < 0 ? -p : p));
    }
    const double x = sqlite3_value_double(argv[0]);
    const double p = std::pow(10.0, digits);
    double scaled = x * p;
    // 2.675 is 2.67499999... in binary; SQL Server rounds the decimal value the user sees.
    scaled += std::copysign(std::abs(scaled) * 1e-13, scaled);
    const double result = (truncate ? std::trunc(scaled) : std::round(scaled)) / p;
    sqlite3_result_double(ctx, result);
}

void floorTsql(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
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
        if (integral)
            return sqlite3_result_int64(ctx, qint64(*value));
        return sqlite3_result_double(ctx, *value);
    }
    default:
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
        if (const std::optional<double> value = parseNumber(text, &integral))
            return sqlite3_result_double(ctx, *value);
        if (const std::optional<double> days = DateText::toDayNumber(text))
            return sqlite3_result_double(ctx, *days);
        return resultError(ctx, QStringLiteral("error converting data type varchar to float: '%1'").arg(text));
    }
    default:
        return sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
    }
}

void divisor(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_numeric_type(argv[0]);
    if ((type == SQLITE_INTEGER || type == SQLITE_FLOAT) && sqlite3_value_double(argv[0]) == 0.0)
        return resultError(ctx, QStringLiteral("Divide by zero error encountered."));
    sqlite3_result_value(ctx, argv[0]);
}

// ---- dates -----------------------------------------------------------------------------------

void toDateTime(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return resultText(ctx, DateText::fromDayNumber(sqlite3_value_double(argv[0])));
    default: {
        const QString text = textOf(argv[0]);
        if (const std::optional<QString> date = DateText::normalize(text))
            return resultText(ctx, *date);
        return resultError(ctx, QStringLiteral("conversion failed when converting date and/or time from character string '%1'").arg(text));
    }
    }
}

struct Moment
{
    qint64 day = 0; // days since 1900-01-01
    qint64 second = 0;
    int year = 1900, month = 1;
};

std::optional<Moment> momentOf(sqlite3_value *v)
{
    Moment m;
    if (sqlite3_value_type(v) == SQLITE_INTEGER || sqlite3_value_type(v) == SQLITE_FLOAT) {
        const double days = sqlite3_value_double(v);
        m.day = qint64(std::floor(days));
        m.second = std::llround((days - std::floor(days)) * 86400.0);
        const QDate date = QDate(1900, 1, 1).addDays(m.day);
        m.year = date.year();
        m.month = date.month();
        return m;
    }
    const std::optional<DateText::Parts> p = DateText::parse(textOf(v));
    if (!p)
        return std::nullopt;
    m.day = QDate(p->year, p->month, p->day).toJulianDay() - QDate(1900, 1, 1).toJulianDay();
    m.second = p->hour * 3600 + p->minute * 60 + p->second;
    m.year = p->year;
    m.month = p->month;
    return m;
}

// DateDiff(part, a, b): the number of part boundaries crossed from a to b, as SQL Server counts.
void dateDiff(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const QString part = textOf(argv[0]).toLower();
    const std::optional<Moment> a = momentOf(argv[1]);
    const std::optional<Moment> b = momentOf(argv[2]);
    if (!a || !b)
        return resultError(ctx, QStringLiteral("conversion failed when converting date and/or time from character string"));
    auto is = [&](std::initializer_list<const char *> names) {
        for (const char *n : names) {
            if (part == QLatin1StringView(n))
                return true;
        }
        return false;
    };
    qint64 result;
    if (is({"year", "yy", "yyyy"}))
        result = b->year - a->year;
    else if (is({"quarter", "qq", "q"}))
        result = (b->year * 4 + (b->month - 1) / 3) - (a->year * 4 + (a->month - 1) / 3);
    else if (is({"month", "mm", "m"}))
        result = (b->year * 12 + b->month) - (a->year * 12 + a->month);
    else if (is({"day", "dd", "d", "dayofyear", "dy", "y"}))
        result = b->day - a->day;
    else if (is({"week", "wk", "ww"})) // weeks start on Sunday; 1900-01-01 was a Monday
        result = (b->day + 1 >= 0 ? (b->day + 1) / 7 : (b->day - 5) / 7) - (a->day + 1 >= 0 ? (a->day + 1) / 7 : (a->day - 5) / 7);
    else if (is({"hour", "hh"}))
        result = (b->day * 24 + b->second / 3600) - (a->day * 24 + a->second / 3600);
    else if (is({"minute", "mi", "n"}))
        result = (b->day * 1440 + b->second / 60) - (a->day * 1440 + a->second / 60);
    else if (is({"second", "ss", "s"}))
        result = (b->day * 86400 + b->second) - (a->day * 86400 + a->second);
    else
        return resultError(ctx, QStringLiteral("'%1' is not a recognized datediff option").arg(part));
    sqlite3_result_int64(ctx, result);
}

void getDate(sqlite3_context *ctx, int, sqlite3_value **)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    resultText(ctx, DateText::format(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()));
}

void dbName(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, *static_cast<const QString *>(sqlite3_user_data(ctx)));
}

// ---- texts -----------------------------------------------------------------------------------

// Left(text, n): the first n characters (not bytes).
void leftText(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return resultError(ctx, QStringLiteral("invalid length parameter passed to the left function"));
    resultText(ctx, textOf(argv[0]).left(n));
}

// Every function the server adds to SQLite, in one table: registration and the client SQL's
// allow-list both read it.
struct Registration
{
    const char *name;
    int arguments;
    bool deterministic;
    void (*function)(sqlite3_context *, int, sqlite3_value **);
    bool takesDatabaseName = false;
};

const Registration kFunctions[] = {
    {"like", 2, true, like},
    {"like", 3, true, like},
    {"round", 2, true, roundTsql},
    {"round", 3, true, roundTsql},
    {"floor", 1, true, floorTsql},
    {"datediff", 3, true, dateDiff},
    {"getdate", 0, false, getDate},
    {"db_name", 0, false, dbName, true},
    {"qwn_datetime", 1, true, toDateTime},
    {"qwn_float", 1, true, toFloat},
    {"qwn_number", 1, true, toNumber},
    {"qwn_divisor", 1, true, divisor},
    {"qwn_left", 2, true, leftText},
};

} // namespace

void SqlFunctions::registerAll(sqlite3 *db, const QString *databaseName)
{
    sqlite3_create_collation(db, "TSQL", SQLITE_UTF8, nullptr, compareTsql);
    for (const Registration &f : kFunctions) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        void *data = f.takesDatabaseName ? const_cast<QString *>(databaseName) : nullptr;
        sqlite3_create_function(db, f.name, f.arguments, flags, data, f.function, nullptr, nullptr);
    }
}

bool SqlFunctions::isRegistered(const char *name)
{
    for (const Registration &f : kFunctions) {
        if (sqlite3_stricmp(f.name, name) == 0)
            return true;
    }
    return false;
}

} // namespace qwn
