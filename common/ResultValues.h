#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace qwn {

class ResultSet;

// Values read back from a result, and a day as it is written on screen and in stored rows.

// A day as "yyyy-MM-dd", without quotes: the form dates take inside a literal and on screen.
QString dayText(const QDate &day);

// The text of a result's cell with the blanks around it dropped, a number as a box shows it
// (FieldValue::boxText: a plain decimal, as a bill's cell reads it back); empty for a NULL.
QString resultText(const ResultSet &rows, int row, const QString &column);
QString resultText(const ResultSet &rows, int row, const char *column);

// The day of a result's date-time cell as "yyyy-MM-dd"; a cell that holds no date-time gives its
// text with the blanks around it dropped.
QString resultDayText(const ResultSet &rows, int row, const QString &column);
QString resultDayText(const ResultSet &rows, int row, const char *column);

// The number in a result's cell; 0 for a NULL or a text that is no number.
double resultNumber(const ResultSet &rows, int row, const QString &column);
double resultNumber(const ResultSet &rows, int row, const char *column);

} // namespace qwn
