#pragma once

#include "data/FieldValue.h"

#include <QString>
#include <QVariant>

namespace qwn {

// The text of a field value in a column's display format, as the windows write them:
// number formats of "0", "#", "," and "." with literal text around them ("0.00", "#,##0.00",
// "0.##", "¥0.00"); date formats of yyyy, yy, mm, m, dd, d, hh, h, nn (minutes), n, ss, s, where
// mm right after an hour means minutes, and quoted literals ("yyyy-mm-dd", "yyyy-mm-dd hh:nn").
// Numbers round by the money rule: a half away from zero on the decimal value (2.675 gives "2.68",
// 1.005 "1.01").
class DisplayFormat
{
public:
    // Null gives an empty text; a value the format does not fit (a text under a number format)
    // gives the value's own text; an empty format gives the field's text, a number as a plain
    // decimal (FieldValue::boxText).
    static QString apply(const QString &format, const QVariant &value, FieldKind kind);

    static bool isNumberFormat(const QString &format);
    // The format as a spreadsheet's number or date format, so that a sheet shows a number or date
    // cell as the grid shows it: literal texts quoted, minutes ("nn") as the sheet writes them
    // ("mm"). Empty for an empty format.
    static QString sheetFormat(const QString &format);
    static QString formatNumber(const QString &format, double value);
    // The number as the format shows it, rounded to the format's decimals.
    static double shownNumber(const QString &format, double value);
    static QString formatDateTime(const QString &format, const QDate &date, const QTime &time);
};

} // namespace qwn
