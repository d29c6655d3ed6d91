#include "server/sql/TsqlLiteralForms.h"

#include "server/sql/DateText.h"
#include "textorder/TextOrder.h"

#include <array>
#include <atomic>
#include <cmath>
#include <vector>

namespace qwn {

std::optional<QString> dateLiteral(const QString &value)
{
    const std::optional<QString> date = DateText::normalize(value);
    if (!date)
        return std::nullopt;
    return QLatin1Char('\'') + *date + QLatin1Char('\'');
}

std::optional<QString> numberLiteral(const QString &value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("0");
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    for (QChar c : trimmed) {
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return std::nullopt;
    }
    return trimmed;
}

namespace {

// The 16-bit characters beyond ASCII that LIKE matches only as themselves: none other folds
// together with them (LIKE folds every character's case, the column's order only ASCII's). A
// character and its case fold lie in one plane of Unicode.
class CaselessCharacters
{
public:
    CaselessCharacters() : m_cased(0x10000)
    {
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            const char32_t folded = QChar::toCaseFolded(c);
            if (folded != c && folded < 0x10000) {
                m_cased[c] = true;
                m_cased[folded] = true;
            }
        }
    }
    bool caseless(char16_t c) const { return !m_cased[c]; }

private:
    std::vector<bool> m_cased;
};

// The character that follows c (beyond ASCII) in the column's order: the lowest of a higher
// weight, or nothing when none is higher. Each is looked for once, through every weight.
std::optional<char16_t> nextInOrder(char16_t c)
{
    constexpr quint32 kUnknown = 0;
    constexpr quint32 kNone = 0x10000;
    static std::array<std::atomic<quint32>, 0x10000> known{};
    quint32 next = known[c].load(std::memory_order_relaxed);
    if (next == kUnknown) {
        const quint32 *weights = TextOrder::weights();
        next = kNone;
        for (char32_t d = 0x80; d < 0x10000; ++d) {
            if (!QChar::isSurrogate(d) && weights[d] > weights[c] && (next == kNone || weights[d] < weights[next]))
                next = d;
        }
        known[c].store(next, std::memory_order_relaxed);
    }
    return next == kNone ? std::nullopt : std::optional<char16_t>(char16_t(next));
}

} // namespace

// A prefix without wildcards whose characters LIKE matches as the column's order compares them:
// ASCII, whose letters the order folds to capitals as LIKE folds them, and characters beyond it
// that have no case (Chinese among them), which both take only as themselves. The prefix (its
// ASCII letters in capitals) and the same with its last character one higher in the column's
// order bound every text it begins. A set of one character ("[%]", "[_]", "[[]", the form a typed
// search text's wildcards take) is that character; a set of more, a range or a negation gives
// none, as a wildcard does, and so does a character with case beyond ASCII (é, which LIKE also
// finds as É) or beyond the 16-bit characters. A backquote is left out, as one higher it would
// be a letter that folds below it.
std::optional<PrefixRange> prefixRange(const QString &pattern)
{
    if (pattern.size() < 2 || !pattern.endsWith(u'%'))
        return std::nullopt;
    const QStringView prefix = QStringView(pattern).chopped(1);
    QString low;
    low.reserve(prefix.size());
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        QChar c = prefix[i];
        if (c == u'[') {
            // LIKE's set ends at the first "]" after its "[": "[]]" is an empty set, "[^]" a negated one.
            if (i + 2 >= prefix.size() || prefix[i + 2] != u']' || prefix[i + 1] == u']' || prefix[i + 1] == u'^')
                return std::nullopt;
            c = prefix[i + 1];
            i += 2;
        } else if (c == u'%' || c == u'_') {
            return std::nullopt;
        }
        if (c.unicode() < 0x80) {
            if (!(c.unicode() >= 0x20 && c.unicode() < 0x7e && c != u'`'))
                return std::nullopt;
            low += c.toUpper();
            continue;
        }
        static const CaselessCharacters caseless;
        if (c.isSurrogate() || !caseless.caseless(c.unicode()))
            return std::nullopt;
        low += c;
    }
    QString high = low;
    const char16_t last = high.back().unicode();
    if (last < 0x80) {
        high.back() = QChar(last + 1);
    } else {
        const std::optional<char16_t> next = nextInOrder(last);
        if (!next)
            return std::nullopt;
        high.back() = QChar(*next);
    }
    const auto quoted = [](QString text) -> QString { return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); };
    return PrefixRange{quoted(low), quoted(high)};
}

} // namespace qwn
