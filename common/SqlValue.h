#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace qwn {

class ResultSet;

// Values written into SQL text and read back from a result. Every text goes through the one
// quoting routine, sqlTextLiteral() (TextRoutines.h); the functions here only shape the value
// around it, each in one way.

// The text as an SQL literal with the blanks around it dropped first, as a typed box is written.
QString trimmedTextLiteral(const QString &text);

// A day as "yyyy-MM-dd", without quotes: the form dates take inside a literal and on screen.
QString dayText(const QDate &day);

// A day as an SQL literal: 'yyyy-MM-dd'.
QString dateLiteral(const QDate &day);

// A moment as an SQL literal: 'yyyy-MM-dd hh:mm:ss', or the day alone at exactly midnight.
QString dateTimeLiteral(const QDateTime &moment);

// A day already written as text (a typed date after normalisation) as an SQL literal; NULL when
// the text is empty, since an empty text is no date.
QString dateLiteralOrNull(const QString &day);
// A day as an SQL literal; NULL when it is no valid date.
QString dateLiteralOrNull(const QDate &day);

// A key as it is written into SQL text: the number, or NULL when there is none (0 or below).
QString keyOrNull(int key);

// A number as it is written into SQL text, unquoted: the general number form ("12.5", "0.3").
QString numberLiteral(double value);

// A LIKE pattern for texts that start with start: likePrefix + start + "%", as a literal. The
// typed text goes in as typed, so a "%" or "_" in it keeps its LIKE meaning, and so does the
// workstation's LIKE prefix (a wildcard such as "%" that lets a pinyin code match anywhere).
QString likeStartLiteral(const QString &start, const QString &likePrefix = QString());

// A LIKE pattern for texts that hold part anywhere: "%" + part + "%", as a literal.
QString likeContainsLiteral(const QString &part);

// The text of a result's cell with the blanks around it dropped; empty for a NULL.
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
