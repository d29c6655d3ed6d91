#pragma once

#include <QDateTime>
#include <QString>

namespace qwn {

// The forms texts take on their way in and out: a typed date made usable, a date-time as logs show
// it, a number padded with zeros, a part of a text replaced.

// Every occurrence of oldText replaced by newText, letter case counting.
QString replaceAllText(const QString &text, const QString &oldText, const QString &newText);

// The decimal text of number with "0" put before it when it is one digit short of width, "00"
// when two short; otherwise unchanged. A minus sign stays in front of the zeros.
QString zeroPad(qint64 number, int width);

// A typed date made usable in SQL: "2004-3-5" as typed; eight digits yyyymmdd as "yyyy-mm-dd";
// six digits yyyymm as "yyyy-mm-1"; an empty text for anything else or an impossible date.
QString normalizeDateText(const QString &text);

// Whether a date typed into a free text box (a staff member's 出生年月) names a day of the
// calendar: year, month and day separated by "-", "/", "." or 年 月 日 ("1985-6-15", "1985年6月15日"),
// or as eight digits; with monthEnough also the year and month alone ("1985-06", "1985年6月",
// six digits). An empty text names none.
bool isCalendarDateText(const QString &text, bool monthEnough);

// A date-time as log memos and labels show it: "yyyy-MM-dd hh:mm:ss", or the date alone at exactly
// midnight (the form Sql::moment quotes).
QString momentText(const QDateTime &dateTime);

} // namespace qwn
