#pragma once

#include "data/NumberText.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace qwn {

// What a column holds, from its declared type (or, for an expression, from its first value).
enum class FieldKind { Text, Integer, Float, DateTime, Blob };

// The reading and writing rules of field values. Null reads as "", 0, false and an invalid
// date-time. Flags are integers 1/0 and read as the texts "1"/"0". Dates are stored as text
// "yyyy-MM-dd" (midnight) or "yyyy-MM-dd hh:mm:ss" and read back in that form. A text that is not
// what is asked for (a number, a date) throws DataError.
class FieldValue
{
public:
    static FieldKind kindOfDeclaredType(const QString &declaredType);
    static FieldKind kindOfValue(const QVariant &value);

    static QString toText(const QVariant &value, FieldKind kind);
    // The text a box, a grid cell or a label shows for a stored value: a number as plainNumberText
    // writes it to at most `decimals` places (never the exponent form toText keeps for SQL text),
    // anything else as toText.
    static QString boxText(const QVariant &value, FieldKind kind, int decimals = kFinestBoxDecimals);
    static qint64 toInteger(const QVariant &value);
    static double toFloat(const QVariant &value);
    static QDateTime toDateTime(const QVariant &value);
    static bool toBoolean(const QVariant &value);

    // The value to store for a column of that kind; throws DataError when it does not fit.
    static QVariant fromText(const QString &text, FieldKind kind);
    static QVariant fromInteger(qint64 value, FieldKind kind);
    static QVariant fromFloat(double value, FieldKind kind);
    static QVariant fromDateTime(const QDateTime &value, FieldKind kind);
    static QVariant fromBoolean(bool value, FieldKind kind);
    static QVariant fromVariant(const QVariant &value, FieldKind kind);

    // Dates: "yyyy-M-d" or "yyyy/M/d", optionally followed by " h:m[:s[.zzz]]" (or "T").
    static bool parseDateTime(QStringView text, QDate *date, QTime *time);
    static QString dateTimeText(const QDate &date, const QTime &time);
    static QString dateTimeText(const QDateTime &value);
    // A number of milliseconds that orders date-times; false when the text is not a date.
    static bool dateTimeKey(QStringView text, qint64 *key);

    // A trimmed text as a number ("" is not one); false when it is not one.
    static bool parseNumber(QStringView text, double *value);
    static bool parseInteger(QStringView text, qint64 *value);
};

// Whether a stored value's type is a number (Booleans count, as flags are stored as 1/0), and
// whether it is a whole number.
bool isNumberType(int typeId);
bool isIntegerType(int typeId);

} // namespace qwn
