/*
 * Converts report values between QVariant, numbers and printed text for the expression operators
 * and formatted fields. toNumber() and toText() handle unformatted values. formatNumber() checks a
 * pattern with isValidNumberPattern() and leaves rounding and grouping to money::text.
 * formatDate() first turns a date or date text into a QDateTime and falls back to toText().
 */
#include "platform/report/ReportValue.h"

#include "data/NumberText.h"
#include "money/Money.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace qwn::ReportValue {

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

double toNumber(const QVariant &value, bool *ok)
{
    if (ok)
        *ok = true;
    if (value.isNull())
        return 0;
    if (isNumber(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    // Types not handled above, dates among them, are read through their text form.
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return 0;
    bool converted = false;
    const double number = text.toDouble(&converted);
    if (ok)
        *ok = converted;
    return converted ? number : 0;
}

QString toText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(value.toDouble()) ? generalNumberText(value.toDouble()) : QString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        if (dateTime.time() == QTime(0, 0))
            return dateTime.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    default:
        return value.toString();
    }
}

bool isValidNumberPattern(const QString &pattern)
{
    // Exactly one 0 may stand before the optional point: "0", "#,##0.00" and "##0.0" pass, while
    // "00", "0." and "#.00" fail.
    static const QRegularExpression shape(QStringLiteral("^[#,]*0(\\.0+)?$"));
    return shape.match(pattern).hasMatch();
}

bool formatNumber(double value, const QString &pattern, QString *out)
{
    if (!isValidNumberPattern(pattern))
        return false;
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    // The decimals are the characters after the point: in "#,##0.00" the point is at index 5 of 8,
    // giving 2.
    const int decimals = point < 0 ? 0 : int(pattern.size() - point - 1);
    // The money rule, so that a printed amount is the cent the till showed: a half away from zero
    // on the decimal value (1.005 prints 1.01), whatever the binary value makes of it.
    *out = money::text(value, decimals, pattern.contains(QLatin1Char(',')));
    return true;
}

QString formatDate(const QVariant &value, const QString &pattern)
{
    QDateTime dateTime;
    if (value.typeId() == QMetaType::QDate)
        dateTime = QDateTime(value.toDate(), QTime(0, 0));
    else if (value.typeId() == QMetaType::QDateTime)
        dateTime = value.toDateTime();
    else if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        // The forms are tried longest first; "2024-5-3" matches only the last, and a date-only
        // match gives midnight.
        for (const QString &form : {QStringLiteral("yyyy-MM-dd hh:mm:ss"), QStringLiteral("yyyy-MM-dd hh:mm"),
                                    QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-M-d")}) {
            dateTime = QDateTime::fromString(text, form);
            if (dateTime.isValid())
                break;
        }
    }
    if (!dateTime.isValid())
        return toText(value);
    return dateTime.toString(pattern);
}

} // namespace qwn::ReportValue
