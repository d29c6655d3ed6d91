#include "server/sql/TsqlTextFunctions.h"

#include "server/sql/SqlFunctionSteps.h"
#include "server/sql/SqlFunctionValues.h"

#include <QVarLengthArray>

#include <sqlite3.h>

#include <optional>

namespace qwn::sqlfn {

namespace {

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

} // namespace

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

namespace {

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

} // namespace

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

namespace {

// ---- texts -----------------------------------------------------------------------------------

} // namespace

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



} // namespace qwn::sqlfn
