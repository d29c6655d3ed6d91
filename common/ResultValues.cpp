/*
 * Reads cells of a ResultSet as trimmed text, day text or numbers, and writes a QDate as
 * yyyy-MM-dd. Each char* overload converts the column name from UTF-8 and forwards to the QString
 * overload, so each reading rule is written once.
 */
#include "common/ResultValues.h"

#include "data/FieldValue.h"
#include "wire/ResultSet.h"

namespace qwn {

namespace {

const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

QString dayText(const QDate &day)
{
    return day.toString(kDayFormat);
}

QString resultText(const ResultSet &rows, int row, const QString &column)
{
    // Trimming comes after boxText, so blanks carried by the stored value are dropped as well.
    return FieldValue::boxText(rows.value(row, column), FieldKind::Text).trimmed();
}

QString resultText(const ResultSet &rows, int row, const char *column)
{
    return resultText(rows, row, QString::fromUtf8(column));
}

QString resultDayText(const ResultSet &rows, int row, const QString &column)
{
    const QVariant value = rows.value(row, column);
    const QDateTime time = value.toDateTime();
    // A date-time cell loses its time of day. A cell QVariant cannot turn into a date-time comes
    // back as its trimmed text rather than as an empty text.
    return time.isValid() ? dayText(time.date()) : value.toString().trimmed();
}

QString resultDayText(const ResultSet &rows, int row, const char *column)
{
    return resultDayText(rows, row, QString::fromUtf8(column));
}

double resultNumber(const ResultSet &rows, int row, const QString &column)
{
    return rows.value(row, column).toDouble();
}

double resultNumber(const ResultSet &rows, int row, const char *column)
{
    return resultNumber(rows, row, QString::fromUtf8(column));
}

} // namespace qwn
