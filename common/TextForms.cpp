/*
 * Shapes texts on the way in and out: replacing parts of a text, padding numbers with zeros,
 * checking and normalising typed dates, and writing a date-time for logs. normalizeDateText
 * accepts the strict dashed form or bare digits and returns text ready for SQL. isCalendarDateText
 * is a looser yes-or-no check that also allows slashes, dots and 年 月 日 markers.
 */
#include "common/TextForms.h"

#include <QRegularExpression>

namespace qwn {

QString replaceAllText(const QString &text, const QString &oldText, const QString &newText)
{
    // An empty oldText would match at every position, so the text is returned unchanged instead.
    if (oldText.isEmpty())
        return text;
    QString result = text;
    return result.replace(oldText, newText, Qt::CaseSensitive);
}

QString zeroPad(qint64 number, int width)
{
    // Negating as quint64 gives the magnitude even for the smallest qint64, which has no positive
    // qint64 counterpart. For example, zeroPad(-5, 3) gives -05.
    const QString digits = QString::number(number < 0 ? -quint64(number) : quint64(number));
    const QString sign = number < 0 ? QStringLiteral("-") : QString();
    const qsizetype missing = width - (sign.size() + digits.size());
    // Only one or two missing digits are filled: zeroPad(7, 3) gives 007, but zeroPad(7, 5) gives
    // 7 unchanged.
    if (missing == 1 || missing == 2)
        return sign + QString(missing, QLatin1Char('0')) + digits;
    return sign + digits;
}

namespace {

bool allDigits(const QString &text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return !text.isEmpty();
}

} // namespace

QString normalizeDateText(const QString &text)
{
    const QString trimmed = text.trimmed();

    // The short-date form the workstation is set to: year-month-day with "-".
    static const QRegularExpression shortDate(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const QRegularExpressionMatch match = shortDate.match(trimmed);
    if (match.hasMatch()) {
        // A valid match is returned as typed, single-digit month and day included; an impossible
        // day gives an empty text.
        if (QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()).isValid())
            return trimmed;
        return QString();
    }

    if (!allDigits(trimmed))
        return QString();
    if (trimmed.size() == 8) {
        const QString year = trimmed.mid(0, 4), month = trimmed.mid(4, 2), day = trimmed.mid(6, 2);
        if (QDate(year.toInt(), month.toInt(), day.toInt()).isValid())
            return year + QLatin1Char('-') + month + QLatin1Char('-') + day;
    } else if (trimmed.size() == 6) {
        const QString year = trimmed.mid(0, 4), month = trimmed.mid(4, 2);
        // Six digits name a month. The day is checked as 1 and written as -1, unpadded, after the
        // two-digit month.
        if (QDate(year.toInt(), month.toInt(), 1).isValid())
            return year + QLatin1Char('-') + month + QStringLiteral("-1");
    }
    return QString();
}

bool isCalendarDateText(const QString &text, bool monthEnough)
{
    static const QRegularExpression separated(
        QStringLiteral("^(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})(?:\\s*[-/.]\\s*(\\d{1,2})|\\s*月\\s*(?:(\\d{1,2})\\s*日?)?)?$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})?$"));
    const QString trimmed = text.trimmed();
    QRegularExpressionMatch match = separated.match(trimmed);
    QString day;
    if (match.hasMatch()) {
        day = match.captured(3).isEmpty() ? match.captured(4) : match.captured(3);
    } else {
        match = digits.match(trimmed);
        if (!match.hasMatch())
            return false;
        day = match.captured(3);
    }
    if (day.isEmpty() && !monthEnough)
        return false;
    return QDate(match.captured(1).toInt(), match.captured(2).toInt(), day.isEmpty() ? 1 : day.toInt()).isValid();
}

QString momentText(const QDateTime &dateTime)
{
    if (dateTime.time() == QTime(0, 0))
        return dateTime.toString(QStringLiteral("yyyy-MM-dd"));
    return dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace qwn
