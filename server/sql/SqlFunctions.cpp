#include "server/sql/SqlFunctions.h"
#include "server/sql/DateText.h"
#include "textorder/TextOrder.h"

#include <QDate>
#include <QDateTime>
#include <QUuid>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <optional>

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

// The steps of a function that may loop long over its input: every so many it asks the
// connection's stop check (the statement's time limit, a client that has gone), which SQLite's
// progress handler cannot do while one call runs.
class Steps
{
public:
    explicit Steps(sqlite3_context *ctx) : m_check(static_cast<const SqlFunctions::StopCheck *>(sqlite3_user_data(ctx))) {}
    bool stop()
    {
        if ((++m_count & 0xFFFF) != 0 || !m_check)
            return false;
        return m_check->stop(m_check->data) != 0;
    }

private:
    const SqlFunctions::StopCheck *m_check;
    quint32 m_count = 0;
};

// A text of n characters would pass the connection's longest text (n counts at least one byte
// each): refused before it is built.
bool tooLong(sqlite3_context *ctx, qint64 characters)
{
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

// ---- collation: the Chinese order, case and trailing blanks ignored -------------------------

int trimmedLength(int n, const void *p)
{
    const auto *s = static_cast<const unsigned char *>(p);
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return n;
}

inline unsigned char foldAscii(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
}

// The UTF-8 character at p (n bytes left) as UTF-16 weights in the client's text order, so that
// the server orders exactly as a client dataset sorts.
quint64 characterWeight(const quint32 *weights, const unsigned char *p, int n)
{
    char32_t c = p[0];
    if (c < 0x80)
        return quint64(foldAscii(p[0])) << 32;
    const int extra = c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    c &= (0x3F >> extra);
    for (int k = 1; k <= extra && k < n; ++k)
        c = (c << 6) | (p[k] & 0x3F);
    if (c < 0x10000)
        return quint64(weights[c]) << 32;
    const char16_t high = char16_t(0xD800 + ((c - 0x10000) >> 10));
    const char16_t low = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    return quint64(weights[high]) << 32 | weights[low];
}

// Equal bytes are skipped without decoding; only the first difference is weighed.
int compareTsql(void *table, int n1, const void *p1, int n2, const void *p2)
{
    n1 = trimmedLength(n1, p1);
    n2 = trimmedLength(n2, p2);
    const auto *a = static_cast<const unsigned char *>(p1);
    const auto *b = static_cast<const unsigned char *>(p2);
    const int n = qMin(n1, n2);
    int i = 0;
    for (; i < n; ++i) {
        const unsigned char x = a[i], y = b[i];
        if (x == y)
            continue;
        if (x < 0x80 && y < 0x80) {
            const unsigned char fx = foldAscii(x), fy = foldAscii(y);
            if (fx == fy)
                continue;
            return fx < fy ? -1 : 1;
        }
        break;
    }
    if (i == n)
        return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
    // The bytes before i are equal, so both characters start at the same place.
    int start = i;
    while (start > 0 && (a[start] & 0xC0) == 0x80)
        --start;
    const auto *weights = static_cast<const quint32 *>(table);
    const quint64 wa = characterWeight(weights, a + start, n1 - start);
    const quint64 wb = characterWeight(weights, b + start, n2 - start);
    if (wa != wb)
        return wa < wb ? -1 : 1;
    return a[i] < b[i] ? -1 : 1; // two characters of one weight: still never equal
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

// One element of a LIKE pattern: % (any run of characters), _ (one character), a set [...] or
// [^...] (its members between from and to of the pattern), or a character.
struct LikeToken
{
    enum Kind : quint8 { Any, One, Set, Char } kind;
    bool negate = false;
    char32_t c = 0;
    qsizetype from = 0, to = 0;
};

// The pattern read once into its elements; nullopt when it can match nothing (an escape
// character at its end).
std::optional<QVarLengthArray<LikeToken, 64>> likeTokens(const CodePoints &p, char32_t escape)
{
    QVarLengthArray<LikeToken, 64> tokens;
    for (qsizetype pi = 0; pi < p.size(); ++pi) {
        const char32_t c = p[pi];
        if (c == escape) {
            if (++pi == p.size())
                return std::nullopt;
            tokens.append({LikeToken::Char, false, p[pi]});
        } else if (c == U'%') {
            if (tokens.isEmpty() || tokens.back().kind != LikeToken::Any)
                tokens.append({LikeToken::Any});
        } else if (c == U'_') {
            tokens.append({LikeToken::One});
        } else if (c == U'[' && std::find(p.begin() + pi + 1, p.end(), U']') != p.end()) {
            const qsizetype end = std::find(p.begin() + pi + 1, p.end(), U']') - p.begin();
            const bool negate = pi + 1 < end && p[pi + 1] == U'^';
            tokens.append({LikeToken::Set, negate, 0, pi + 1 + (negate ? 1 : 0), end});
            pi = end;
        } else {
            tokens.append({LikeToken::Char, false, c});
        }
    }
    return tokens;
}

bool likeOne(const LikeToken &token, const CodePoints &p, char32_t c)
{
    switch (token.kind) {
    case LikeToken::One:
        return true;
    case LikeToken::Char:
        return token.c == c;
    case LikeToken::Set: {
        bool found = false;
        for (qsizetype k = token.from; k < token.to && !found; ++k) {
            if (k + 2 < token.to && p[k + 1] == U'-') {
                found = c >= p[k] && c <= p[k + 2];
                k += 2;
            } else {
                found = c == p[k];
            }
        }
        return found != token.negate;
    }
    case LikeToken::Any:
        break;
    }
    return false;
}

// Every element but % takes exactly one character, so on a mismatch only the last % need take
// one character more: no recursion, no memory beyond the pattern, and at most the text's length
// times the pattern's steps. Nullopt when the stop check ended it.
std::optional<bool> likeMatch(const CodePoints &p, const CodePoints &s, char32_t escape, Steps &steps)
{
    const std::optional<QVarLengthArray<LikeToken, 64>> compiled = likeTokens(p, escape);
    if (!compiled)
        return false;
    const QVarLengthArray<LikeToken, 64> &tokens = *compiled;
    qsizetype t = 0, si = 0;
    qsizetype afterAny = -1, anyFrom = 0; // the last % seen and where its run of characters starts
    while (si < s.size()) {
        if (steps.stop())
            return std::nullopt;
        if (t < tokens.size() && tokens[t].kind == LikeToken::Any) {
            afterAny = ++t;
            anyFrom = si;
        } else if (t < tokens.size() && likeOne(tokens[t], p, s[si])) {
            ++t;
            ++si;
        } else if (afterAny >= 0) {
            t = afterAny;
            si = ++anyFrom;
        } else {
            return false;
        }
    }
    while (t < tokens.size() && tokens[t].kind == LikeToken::Any)
        ++t;
    return t == tokens.size();
}

void like(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    // SQLite's own limit on patterns, which reaches only its built-in LIKE.
    const int longest = sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
    if (sqlite3_value_bytes(argv[0]) > longest)
        return resultError(ctx, QStringLiteral("LIKE 的匹配模式过长\nLIKE or GLOB pattern too complex: longer than %1 bytes").arg(longest));
    char32_t escape = 0xFFFFFFFF;
    if (argc == 3) {
        const CodePoints e = foldedCodePoints(argv[2]);
        if (e.size() != 1)
            return resultError(ctx, QStringLiteral("the escape of LIKE must be one character"));
        escape = e.front();
    }
    const CodePoints pattern = foldedCodePoints(argv[0]);
    const CodePoints value = foldedCodePoints(argv[1]);
    Steps steps(ctx);
    const std::optional<bool> matched = likeMatch(pattern, value, escape, steps);
    if (!matched)
        return sqlite3_result_error_code(ctx, SQLITE_INTERRUPT);
    sqlite3_result_int(ctx, *matched);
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

// Right(text, n): the last n characters.
void rightText(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return resultError(ctx, QStringLiteral("invalid length parameter passed to the right function"));
    resultText(ctx, textOf(argv[0]).right(n));
}

// Len(text): characters without the trailing blanks.
void lenText(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    QString text = textOf(argv[0]);
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == u' ')
        --n;
    sqlite3_result_int64(ctx, n);
}

// CharIndex(find, text[, start]): the 1-based place of find in text, 0 when absent; the text
// collation's case rule holds. At most the text's length times find's steps, and stopped with
// the statement.
void charIndex(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const QString find = textOf(argv[0]).toCaseFolded();
    const QString text = textOf(argv[1]).toCaseFolded();
    const qint64 from = argc == 3 ? qMax<qint64>(1, sqlite3_value_int64(argv[2])) : 1;
    if (find.isEmpty())
        return sqlite3_result_int64(ctx, 0);
    Steps steps(ctx);
    for (qsizetype at = from - 1; at + find.size() <= text.size(); ++at) {
        qsizetype k = 0;
        for (; k < find.size() && text.at(at + k) == find.at(k); ++k) {
            if (steps.stop())
                return sqlite3_result_error_code(ctx, SQLITE_INTERRUPT);
        }
        if (k == find.size())
            return sqlite3_result_int64(ctx, at + 1);
        if (steps.stop())
            return sqlite3_result_error_code(ctx, SQLITE_INTERRUPT);
    }
    sqlite3_result_int64(ctx, 0);
}

// Substring(text, start, length): positions before 1 count against the length.
void substringText(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const qint64 start = sqlite3_value_int64(argv[1]);
    const qint64 length = sqlite3_value_int64(argv[2]);
    if (length < 0)
        return resultError(ctx, QStringLiteral("invalid length parameter passed to the substring function"));
    const QString text = textOf(argv[0]);
    const qint64 end = start + length; // exclusive, 1-based
    const qint64 from = qMax<qint64>(start, 1);
    if (end <= from || from > text.size())
        return resultText(ctx, QString());
    resultText(ctx, text.mid(from - 1, end - from));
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
        return sqlite3_result_int64(ctx, qint64(std::trunc(sqlite3_value_double(argv[0]))));
    default: {
        const QString text = textOf(argv[0]);
        bool integral = false;
        const std::optional<double> value = parseNumber(text, &integral);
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
    const double p = std::pow(10.0, sqlite3_value_int(argv[1]));
    double scaled = value * p;
    scaled += std::copysign(std::abs(scaled) * 1e-13, scaled);
    sqlite3_result_double(ctx, std::round(scaled) / p);
}

// A date as Convert(varchar, date, style) writes it; nothing for a style not on the list.
std::optional<QString> dateInStyle(const DateText::Parts &d, int style)
{
    const QString y = QString::number(d.year).rightJustified(4, u'0');
    const QString m = QString::number(d.month).rightJustified(2, u'0');
    const QString dd = QString::number(d.day).rightJustified(2, u'0');
    switch (style) {
    case 120:
    case 20:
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
    return QString::number(x, 'g', std::abs(x) >= 1e15 ? 6 : 15);
}

// Convert(varchar(n) | char(n), x[, style]): texts cut to n characters (char pads to n); a date
// with a style is written in that style. Arguments: value, length (-1: 30), pad, style (-1).
void toText(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const qint64 length = sqlite3_value_int64(argv[1]) < 0 ? 30 : sqlite3_value_int64(argv[1]);
    const bool pad = sqlite3_value_int(argv[2]) != 0;
    const int style = sqlite3_value_int(argv[3]);
    QString text;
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
    text.truncate(length);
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
    if (ta == SQLITE_TEXT && tb == SQLITE_TEXT)
        return resultText(ctx, textOf(argv[0]) + textOf(argv[1]));
    if (ta == SQLITE_BLOB || tb == SQLITE_BLOB)
        return resultError(ctx, QStringLiteral("the operands of + cannot be added"));
    double values[2];
    bool integral[2] = {true, true};
    std::optional<QString> date;
    for (int k = 0; k < 2; ++k) {
        sqlite3_value *v = argv[k];
        if (sqlite3_value_type(v) == SQLITE_TEXT) {
            const QString text = textOf(v);
            const std::optional<double> number = parseNumber(text, &integral[k]);
            if (number) {
                values[k] = *number;
                continue;
            }
            if (const std::optional<double> days = DateText::toDayNumber(text); days && !date) {
                date = text;
                values[k] = *days;
                integral[k] = false;
                continue;
            }
            return resultError(ctx, QStringLiteral("conversion failed when converting the varchar value '%1' to a number").arg(text));
        }
        integral[k] = sqlite3_value_type(v) == SQLITE_INTEGER;
        values[k] = sqlite3_value_double(v);
    }
    if (date)
        return resultText(ctx, DateText::fromDayNumber(values[0] + values[1]));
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
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT)
        day = DateText::toDayNumber(textOf(argv[0]));
    else
        day = sqlite3_value_double(argv[0]);
    if (!day)
        return resultError(ctx, QStringLiteral("conversion failed when converting date and/or time from character string '%1'")
                                    .arg(textOf(argv[0])));
    bool integral = false;
    const std::optional<double> days = sqlite3_value_type(argv[1]) == SQLITE_TEXT ? parseNumber(textOf(argv[1]), &integral)
                                                                                  : sqlite3_value_double(argv[1]);
    if (!days)
        return resultError(ctx, QStringLiteral("error converting data type varchar to numeric: '%1'").arg(textOf(argv[1])));
    resultText(ctx, DateText::fromDayNumber(*day + *days));
}

// ---- date parts --------------------------------------------------------------------------------

enum class DatePart { Year, Quarter, Month, DayOfYear, Day, Week, Weekday, Hour, Minute, Second, Unknown };

DatePart datePartOf(const QString &word)
{
    static const std::pair<const char *, DatePart> names[] = {
        {"year", DatePart::Year},       {"yy", DatePart::Year},       {"yyyy", DatePart::Year},
        {"quarter", DatePart::Quarter}, {"qq", DatePart::Quarter},    {"q", DatePart::Quarter},
        {"month", DatePart::Month},     {"mm", DatePart::Month},      {"m", DatePart::Month},
        {"dayofyear", DatePart::DayOfYear}, {"dy", DatePart::DayOfYear}, {"y", DatePart::DayOfYear},
        {"day", DatePart::Day},         {"dd", DatePart::Day},        {"d", DatePart::Day},
        {"week", DatePart::Week},       {"wk", DatePart::Week},       {"ww", DatePart::Week},
        {"weekday", DatePart::Weekday}, {"dw", DatePart::Weekday},    {"w", DatePart::Weekday},
        {"hour", DatePart::Hour},       {"hh", DatePart::Hour},       {"minute", DatePart::Minute},
        {"mi", DatePart::Minute},       {"n", DatePart::Minute},      {"second", DatePart::Second},
        {"ss", DatePart::Second},       {"s", DatePart::Second},
    };
    for (const auto &[name, part] : names) {
        if (word.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0)
            return part;
    }
    return DatePart::Unknown;
}

std::optional<QDateTime> dateTimeOf(sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    const QString text = type == SQLITE_TEXT ? textOf(v) : DateText::fromDayNumber(sqlite3_value_double(v));
    const std::optional<DateText::Parts> p = DateText::parse(text);
    if (!p)
        return std::nullopt;
    return QDateTime(QDate(p->year, p->month, p->day), QTime(p->hour, p->minute, p->second));
}

// 1 for Sunday to 7 for Saturday: the week starts on Sunday.
int weekdayOf(const QDate &d)
{
    return d.dayOfWeek() % 7 + 1;
}

std::optional<qint64> partValue(DatePart part, const QDateTime &at)
{
    const QDate d = at.date();
    const QTime t = at.time();
    switch (part) {
    case DatePart::Year: return d.year();
    case DatePart::Quarter: return (d.month() - 1) / 3 + 1;
    case DatePart::Month: return d.month();
    case DatePart::DayOfYear: return d.dayOfYear();
    case DatePart::Day: return d.day();
    case DatePart::Week: return (d.dayOfYear() + weekdayOf(QDate(d.year(), 1, 1)) - 2) / 7 + 1;
    case DatePart::Weekday: return weekdayOf(d);
    case DatePart::Hour: return t.hour();
    case DatePart::Minute: return t.minute();
    case DatePart::Second: return t.second();
    case DatePart::Unknown: break;
    }
    return std::nullopt;
}

void resultDate(sqlite3_context *ctx, const QDateTime &at)
{
    const QDate d = at.date();
    const QTime t = at.time();
    resultText(ctx, DateText::format(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()));
}

// DatePart(part, d), and Year/Month/Day(d) through it (the part given as user data).
void datePart(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const auto *fixed = static_cast<const DatePart *>(sqlite3_user_data(ctx));
    const DatePart part = fixed ? *fixed : datePartOf(textOf(argv[0]));
    const std::optional<QDateTime> at = dateTimeOf(argv[argc - 1]);
    if (!at)
        return resultError(ctx, QStringLiteral("conversion failed when converting date and/or time from character string '%1'")
                                    .arg(textOf(argv[argc - 1])));
    const std::optional<qint64> value = partValue(part, *at);
    if (!value)
        return resultError(ctx, QStringLiteral("'%1' is not a recognized datepart option").arg(textOf(argv[0])));
    sqlite3_result_int64(ctx, *value);
}

// DateName(part, d): as a Chinese-language server names them (month as a number, 星期一 ...).
void dateName(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const DatePart part = datePartOf(textOf(argv[0]));
    const std::optional<QDateTime> at = dateTimeOf(argv[1]);
    if (!at)
        return resultError(ctx, QStringLiteral("conversion failed when converting date and/or time from character string '%1'")
                                    .arg(textOf(argv[1])));
    static const char16_t *const weekdays[] = {u"星期日", u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六"};
    if (part == DatePart::Weekday)
        return resultText(ctx, QString::fromUtf16(weekdays[weekdayOf(at->date()) - 1]));
    const std::optional<qint64> value = partValue(part, *at);
    if (!value)
        return resultError(ctx, QStringLiteral("'%1' is not a recognized datename option").arg(textOf(argv[0])));
    if (part == DatePart::Month)
        return resultText(ctx, QString::number(*value).rightJustified(2, u'0'));
    resultText(ctx, QString::number(*value));
}

// DateAdd(part, n, d): n is cut to a whole number; months keep the day where the month has it.
void dateAdd(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const DatePart part = datePartOf(textOf(argv[0]));
    const qint64 n = qint64(std::trunc(sqlite3_value_double(argv[1])));
    const std::optional<QDateTime> at = dateTimeOf(argv[2]);
    if (!at)
        return resultError(ctx, QStringLiteral("conversion failed when converting date and/or time from character string '%1'")
                                    .arg(textOf(argv[2])));
    switch (part) {
    case DatePart::Year: return resultDate(ctx, at->addYears(int(n)));
    case DatePart::Quarter: return resultDate(ctx, at->addMonths(int(n * 3)));
    case DatePart::Month: return resultDate(ctx, at->addMonths(int(n)));
    case DatePart::DayOfYear:
    case DatePart::Day:
    case DatePart::Weekday: return resultDate(ctx, at->addDays(n));
    case DatePart::Week: return resultDate(ctx, at->addDays(n * 7));
    case DatePart::Hour: return resultDate(ctx, at->addSecs(n * 3600));
    case DatePart::Minute: return resultDate(ctx, at->addSecs(n * 60));
    case DatePart::Second: return resultDate(ctx, at->addSecs(n));
    case DatePart::Unknown: break;
    }
    resultError(ctx, QStringLiteral("'%1' is not a recognized dateadd option").arg(textOf(argv[0])));
}

// ---- numbers and keys ----------------------------------------------------------------------------

void ceilingTsql(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    sqlite3_result_double(ctx, std::ceil(sqlite3_value_double(argv[0])));
}

void powerTsql(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const double result = std::pow(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1]));
    if (!std::isfinite(result))
        return resultError(ctx, QStringLiteral("an invalid floating point operation occurred"));
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER && std::abs(result) < 9e15)
        return sqlite3_result_int64(ctx, qint64(std::trunc(result)));
    sqlite3_result_double(ctx, result);
}

void signTsql(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const double x = sqlite3_value_double(argv[0]);
    sqlite3_result_int(ctx, x > 0 ? 1 : x < 0 ? -1 : 0);
}

void newId(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

// Ident_Current('t'): the last identity value handed out for the table, by any session.
void identCurrent(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    QString name = textOf(argv[0]);
    name.remove(u'[').remove(u']');
    name = name.section(u'.', -1);
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT seq FROM sqlite_sequence WHERE name = ?1 COLLATE NOCASE", -1, &stmt, nullptr) != SQLITE_OK)
        return sqlite3_result_null(ctx); // no table has handed out an identity yet
    const QByteArray utf8 = name.toUtf8();
    sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(stmt) == SQLITE_ROW)
        sqlite3_result_int64(ctx, sqlite3_column_int64(stmt, 0));
    else
        sqlite3_result_null(ctx);
    sqlite3_finalize(stmt);
}

using Function = void (*)(sqlite3_context *, int, sqlite3_value **);

struct Registration
{
    const char *name;
    int arguments;
    bool deterministic;
    Function function;
    const void *userData = nullptr;
};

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

QStringList SqlFunctions::names()
{
    QStringList out;
    for (const Registration &r : kFunctions) {
        const QString name = QString::fromLatin1(r.name);
        if (!out.contains(name))
            out.append(name);
    }
    return out;
}

void SqlFunctions::registerAll(sqlite3 *db, const QString *databaseName, const StopCheck *stop)
{
    sqlite3_create_collation(db, "TSQL", SQLITE_UTF8, const_cast<quint32 *>(TextOrder::weights()), compareTsql);
    for (const Registration &r : kFunctions) {
        void *data = r.function == dbName ? const_cast<QString *>(databaseName) : const_cast<void *>(r.userData);
        if (r.function == like || r.function == charIndex)
            data = const_cast<StopCheck *>(stop);
        sqlite3_create_function(db, r.name, r.arguments, SQLITE_UTF8 | (r.deterministic ? SQLITE_DETERMINISTIC : 0), data,
                                r.function, nullptr, nullptr);
    }
}

} // namespace qwn
