#pragma once

#include <QString>
#include <QVariant>

namespace qwn {

// How report values become printed text, and the conversions the expression operators need.
namespace ReportValue {

bool isNumber(const QVariant &value);
// The value as a number: numbers as they are, texts that read as a number, null as 0.
// Sets *ok to false for anything else.
double toNumber(const QVariant &value, bool *ok = nullptr);
// The printed text of a value without a format: numbers by their general number text (as the
// grids show them; nothing for a value that is no finite number), dates as
// "yyyy-MM-dd" (with " hh:mm:ss" when the time is not midnight), Booleans as True/False.
QString toText(const QVariant &value);
// A number by a pattern such as "0", "0.00" or "#,##0.00": the decimals are the zeros after the
// point, a comma anywhere asks for thousands separators; rounded by the money rule. Returns false
// when the pattern is not one of these.
bool formatNumber(double value, const QString &pattern, QString *out);
bool isValidNumberPattern(const QString &pattern);
// A date or a date text ("2024-05-03", "2024-05-03 10:20:00") by a Qt date-time pattern; values
// that are no date are returned by toText().
QString formatDate(const QVariant &value, const QString &pattern);

} // namespace ReportValue

} // namespace qwn
