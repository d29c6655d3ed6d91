#include "server/sql/TsqlLiteralForms.h"

#include "server/sql/DateText.h"

#include <cmath>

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

// A prefix of plain ASCII without wildcards, whose letters the column's order folds to capitals:
// the prefix in capitals and the same with its last character one higher bound every text it
// begins. A set of one character ("[%]", "[_]", "[[]", the form a typed search text's wildcards
// take) is that character; a set of more, a range or a negation gives none, as a wildcard does.
// A backquote is left out, as one higher it would be a letter that folds below it.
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
        if (!(c.unicode() >= 0x20 && c.unicode() < 0x7e && c != u'`'))
            return std::nullopt;
        low += c.toUpper();
    }
    QString high = low;
    high.back() = QChar(high.back().unicode() + 1);
    const auto quoted = [](QString text) -> QString { return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); };
    return PrefixRange{quoted(low), quoted(high)};
}

} // namespace qwn
