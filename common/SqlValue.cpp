/*
 * Builds SQL literal text from texts, dates, keys, numbers and LIKE patterns, with every quoted
 * value passing through sqlTextLiteral. It also reads result cells back as trimmed text, day text
 * or numbers; here a cell's text is the variant's own string form.
 */
#include "common/SqlValue.h"

#include "common/TextRoutines.h"
#include "data/NumberText.h"
#include "wire/ResultSet.h"

namespace qwn {

namespace {

const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

QString trimmedTextLiteral(const QString &text)
{
    return sqlTextLiteral(text.trimmed());
}

QString dayText(const QDate &day)
{
    return day.toString(kDayFormat);
}

QString dateLiteral(const QDate &day)
{
    return sqlTextLiteral(dayText(day));
}

QString dateTimeLiteral(const QDateTime &moment)
{
    return sqlTextLiteral(momentText(moment));
}

QString dateLiteralOrNull(const QString &day)
{
    // Only an empty text becomes NULL; a text of blanks or an impossible date is quoted as given.
    return day.isEmpty() ? QStringLiteral("NULL") : sqlTextLiteral(day);
}

QString dateLiteralOrNull(const QDate &day)
{
    return day.isValid() ? dateLiteral(day) : QStringLiteral("NULL");
}

QString keyOrNull(int key)
{
    // Zero and negatives both mean no key: keyOrNull(0) and keyOrNull(-3) give NULL, keyOrNull(17)
    // gives 17.
    return key > 0 ? QString::number(key) : QStringLiteral("NULL");
}

QString numberLiteral(double value)
{
    return generalNumberText(value);
}

QString likeStartLiteral(const QString &start, const QString &likePrefix)
{
    // The start text is not escaped. With prefix '%' and start 'a_b', the literal holds %a_b%, and
    // '_' still matches any one character.
    return sqlTextLiteral(likePrefix + start + QLatin1Char('%'));
}

QString likeContainsLiteral(const QString &part)
{
    return sqlTextLiteral(QLatin1Char('%') + part + QLatin1Char('%'));
}

QString resultText(const ResultSet &rows, int row, const QString &column)
{
    return rows.value(row, column).toString().trimmed();
}

QString resultText(const ResultSet &rows, int row, const char *column)
{
    return resultText(rows, row, QString::fromUtf8(column));
}

QString resultDayText(const ResultSet &rows, int row, const QString &column)
{
    const QVariant value = rows.value(row, column);
    const QDateTime time = value.toDateTime();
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
