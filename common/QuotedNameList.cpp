#include "common/QuotedNameList.h"

namespace qwn {

QString joinQuotedNames(const QStringList &names)
{
    QStringList quoted;
    quoted.reserve(names.size());
    for (const QString &name : names)
        quoted.append(QLatin1Char('\'') + name + QLatin1Char('\''));
    return quoted.join(QLatin1Char(','));
}

QStringList splitQuotedNames(const QString &stored)
{
    // A name runs from a quote at the start of an item to the quote before the next "','" or
    // the end, so a name holding a comma or a quote of its own comes back whole.
    const QString text = stored.trimmed();
    if (text.isEmpty())
        return {};
    QString inner = text;
    if (inner.startsWith(QLatin1Char('\'')))
        inner.remove(0, 1);
    if (inner.endsWith(QLatin1Char('\'')))
        inner.chop(1);
    QStringList names;
    for (const QString &name : inner.split(QStringLiteral("','")))
        names.append(name.trimmed());
    return names;
}

} // namespace qwn
