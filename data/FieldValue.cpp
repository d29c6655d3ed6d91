/*
 * Converts between the variants a result set stores and the values callers ask for, and parses the
 * plain number and date texts those conversions accept. Readers (the to functions) treat null and
 * blank text as zero, false or an invalid date-time, and throw a DataError in engine words for
 * anything else they cannot read. Writers (the from functions) choose how a column kind stores a
 * value: an integer column may keep a fraction as a double, and a date column keeps normalized
 * text.
 */
#include "data/FieldValue.h"
#include "data/DataError.h"
#include "data/NumberText.h"

#include <cmath>

namespace qwn {

namespace {

// Returns the error rather than throwing it, so callers write throw notA(...). For example,
// notA("integer", "abc") gives "'abc' is not a valid integer" with no statement; Field adds the
// field name.
DataError notA(const QString &what, const QVariant &value)
{
    return DataError(QStringLiteral("'%1' is not a valid %2").arg(value.toString(), what), QString(), DataError::Words::Engine);
}


// A float read as a whole number rounds half to even, so that halves do not all drift upwards.
bool roundToInteger(double value, qint64 *result)
{
    // nearbyint follows the current rounding mode, which by default rounds to nearest with ties to
    // even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    const double rounded = std::nearbyint(value);
    // The ±9.2e18 bound keeps the cast inside qint64's range of about ±9.22e18. Infinities and NaN
    // fail the isfinite test.
    if (!std::isfinite(rounded) || rounded >= 9.2e18 || rounded <= -9.2e18)
        return false;
    *result = qint64(rounded);
    return true;
}

// Reads minDigits to maxDigits ASCII digits at *pos and moves *pos past them. It stops at a
// non-digit or at maxDigits, so "12345" with a maximum of 4 gives 1234 and leaves the 5. Fewer
// than minDigits gives -1, although *pos has still moved.
int readDigits(QStringView s, qsizetype *pos, int minDigits, int maxDigits)
{
    int value = 0;
    int count = 0;
    while (*pos < s.size() && count < maxDigits && s[*pos].unicode() >= u'0' && s[*pos].unicode() <= u'9') {
        value = value * 10 + (s[*pos].unicode() - u'0');
        ++*pos;
        ++count;
    }
    return count >= minDigits ? value : -1;
}

} // namespace

// Bool counts as a number because flags are stored as 1/0, so a flag compares and converts like
// the integer it stands for.
bool isNumberType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool isIntegerType(int typeId)
{
    return typeId == QMetaType::Int || typeId == QMetaType::UInt || typeId == QMetaType::LongLong
        || typeId == QMetaType::ULongLong || typeId == QMetaType::Bool;
}

// Matches substrings of the lowercased declared type, and the first test that hits wins:
// "nvarchar(50)" gives Text, "bigint" and "bit" give Integer, "decimal(10,2)" gives Float and
// "varbinary" gives Blob. A type none of the tests recognises is read as Text.
FieldKind FieldValue::kindOfDeclaredType(const QString &declaredType)
{
    const QString t = declaredType.toLower();
    if (t.contains(QLatin1String("date")) || t.contains(QLatin1String("time")))
        return FieldKind::DateTime;
    if (t.contains(QLatin1String("char")) || t.contains(QLatin1String("text")) || t.contains(QLatin1String("clob")))
        return FieldKind::Text;
    if (t.contains(QLatin1String("int")) || t.contains(QLatin1String("bit")))
        return FieldKind::Integer;
    if (t.contains(QLatin1String("real")) || t.contains(QLatin1String("floa")) || t.contains(QLatin1String("doub"))
        || t.contains(QLatin1String("money")) || t.contains(QLatin1String("numeric")) || t.contains(QLatin1String("decimal")))
        return FieldKind::Float;
    if (t.contains(QLatin1String("blob")) || t.contains(QLatin1String("binary")) || t.contains(QLatin1String("image")))
        return FieldKind::Blob;
    return FieldKind::Text;
}

// Classifies a value by its runtime type, for a column without a declared type. Bool counts as
// Integer, a QDate as DateTime, and anything unrecognised as Text.
FieldKind FieldValue::kindOfValue(const QVariant &value)
{
    const int type = value.typeId();
    if (isIntegerType(type))
        return FieldKind::Integer;
    if (type == QMetaType::Double || type == QMetaType::Float)
        return FieldKind::Float;
    if (type == QMetaType::QByteArray)
        return FieldKind::Blob;
    if (type == QMetaType::QDateTime || type == QMetaType::QDate)
        return FieldKind::DateTime;
    return FieldKind::Text;
}

// Gives the text of a stored value by its runtime type. kind matters only for a stored string in a
// date column.
QString FieldValue::toText(const QVariant &value, FieldKind kind)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::Bool:
        // Flags are written as the digits they are stored as, not as "true"/"false".
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return generalNumberText(value.toDouble());
    case QMetaType::QString: {
        const QString &text = *static_cast<const QString *>(value.constData());
        // A date column's text is parsed and written again in normalized form, so one stored with
        // slashes or one-digit parts comes back dash-separated and zero-padded. A text that does
        // not parse is returned as stored.
        if (kind == FieldKind::DateTime) {
            QDate date;
            QTime time;
            if (parseDateTime(text, &date, &time))
                return dateTimeText(date, time);
        }
        return text;
    }
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QDate:
        // A bare date is midnight, which dateTimeText writes as the date alone.
        return dateTimeText(value.toDate(), QTime(0, 0));
    case QMetaType::QByteArray:
        // Blob bytes are read as UTF-8.
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

// Only doubles and floats take the box formatting. Integers, texts and dates go through toText
// unchanged.
QString FieldValue::boxText(const QVariant &value, FieldKind kind, int decimals)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return plainNumberText(value.toDouble(), decimals);
    return toText(value, kind);
}

qint64 FieldValue::toInteger(const QVariant &value)
{
    const int type = value.typeId();
    // Null reads as 0, like blank text below.
    if (type == QMetaType::UnknownType)
        return 0;
    if (isIntegerType(type))
        return value.toLongLong();
    qint64 result = 0;
    if (type == QMetaType::Double || type == QMetaType::Float) {
        if (!roundToInteger(value.toDouble(), &result))
            throw notA(QStringLiteral("integer"), value);
        return result;
    }
    if (type == QMetaType::QString) {
        const QString &text = *static_cast<const QString *>(value.constData());
        if (text.trimmed().isEmpty())
            return 0;
        // The exact integer parse comes first, so a text such as "9007199254740993", which a
        // double cannot hold exactly, keeps every digit. Only then is the text read as a number
        // and rounded: "2.5" gives 2 and "1e3" gives 1000.
        if (parseInteger(text, &result))
            return result;
        double number = 0;
        if (parseNumber(text, &number) && roundToInteger(number, &result))
            return result;
    }
    throw notA(QStringLiteral("integer"), value);
}

double FieldValue::toFloat(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::UnknownType)
        return 0;
    // isNumberType includes Bool, so a flag reads as 1.0 or 0.0.
    if (isNumberType(type))
        return value.toDouble();
    if (type == QMetaType::QString) {
        const QString &text = *static_cast<const QString *>(value.constData());
        if (text.trimmed().isEmpty())
            return 0;
        double number = 0;
        if (parseNumber(text, &number))
            return number;
    }
    throw notA(QStringLiteral("number"), value);
}

QDateTime FieldValue::toDateTime(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QDateTime();
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        // A bare date becomes the start of that day in local time.
        return value.toDate().startOfDay();
    case QMetaType::QString: {
        const QString &text = *static_cast<const QString *>(value.constData());
        if (text.trimmed().isEmpty())
            return QDateTime();
        QDate date;
        QTime time;
        if (parseDateTime(text, &date, &time))
            return QDateTime(date, time);
        // A text that is not a date leaves the switch and reaches the throw below.
        break;
    }
    default:
        break;
    }
    throw notA(QStringLiteral("date"), value);
}

bool FieldValue::toBoolean(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::UnknownType)
        return false;
    if (isNumberType(type))
        return value.toDouble() != 0;
    if (type == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return false;
        double number = 0;
        // Any number decides by being non-zero: "0.0" is false and "-1" is true. Only "true" and
        // "false" are accepted as words, in any case, so "yes" throws.
        if (parseNumber(text, &number))
            return number != 0;
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    throw notA(QStringLiteral("Boolean"), value);
}

QVariant FieldValue::fromText(const QString &text, FieldKind kind)
{
    switch (kind) {
    case FieldKind::Text:
        return text;
    case FieldKind::Blob:
        // Blob columns keep text as UTF-8 bytes.
        return text.toUtf8();
    case FieldKind::Integer:
    case FieldKind::Float: {
        // Blank text stores null in number and date columns, whereas a Text column keeps it as an
        // empty string.
        if (text.trimmed().isEmpty())
            return QVariant();
        qint64 integer = 0;
        // An Integer column tries the exact integer parse first, then goes through fromFloat. So
        // "12.0" stores qint64 12 and "12.5" stays the double 12.5. A Float column skips the
        // integer parse, so "12" stores 12.0.
        if (kind == FieldKind::Integer && parseInteger(text, &integer))
            return integer;
        double number = 0;
        if (parseNumber(text, &number))
            return fromFloat(number, kind);
        throw notA(QStringLiteral("number"), text);
    }
    case FieldKind::DateTime: {
        if (text.trimmed().isEmpty())
            return QVariant();
        QDate date;
        QTime time;
        // Dates are stored as normalized text, not as a QDateTime, so they read back in the form
        // the header describes.
        if (parseDateTime(text, &date, &time))
            return dateTimeText(date, time);
        throw notA(QStringLiteral("date"), text);
    }
    }
    return text;
}

QVariant FieldValue::fromInteger(qint64 value, FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer:
        return value;
    case FieldKind::Float:
        return double(value);
    case FieldKind::Text:
        return QString::number(value);
    case FieldKind::Blob:
        // A Blob gets the decimal digits as bytes.
        return QByteArray::number(value);
    case FieldKind::DateTime:
        // A number cannot stand for a date, so a DateTime column throws, for example "'5' is not a
        // valid date".
        break;
    }
    throw notA(QStringLiteral("date"), value);
}

QVariant FieldValue::fromFloat(double value, FieldKind kind)
{
    switch (kind) {
    case FieldKind::Float:
        return value;
    case FieldKind::Integer: {
        // As the database does: a whole number stays an integer, a fraction stays a float.
        qint64 integer = 0;
        // The value must be whole and inside qint64's range to become an integer. So 3.0 gives 3,
        // 3.5 stays 3.5, and 1e19 stays a double because roundToInteger refuses it.
        if (std::trunc(value) == value && roundToInteger(value, &integer))
            return integer;
        return value;
    }
    case FieldKind::Text:
        return generalNumberText(value);
    case FieldKind::Blob:
        return generalNumberText(value).toUtf8();
    case FieldKind::DateTime:
        break;
    }
    throw notA(QStringLiteral("date"), value);
}

QVariant FieldValue::fromDateTime(const QDateTime &value, FieldKind kind)
{
    // An invalid date-time stores null for every kind, so clearing a date never throws.
    if (!value.isValid())
        return QVariant();
    switch (kind) {
    case FieldKind::DateTime:
    case FieldKind::Text:
        // DateTime and Text columns store the same normalized text.
        return dateTimeText(value);
    case FieldKind::Blob:
        return dateTimeText(value).toUtf8();
    case FieldKind::Integer:
    case FieldKind::Float:
        break;
    }
    throw notA(QStringLiteral("number"), dateTimeText(value));
}

QVariant FieldValue::fromBoolean(bool value, FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer:
        // Flags are written as 1/0 in the column's own type.
        return qint64(value ? 1 : 0);
    case FieldKind::Float:
        return value ? 1.0 : 0.0;
    case FieldKind::Text:
        return value ? QStringLiteral("1") : QStringLiteral("0");
    case FieldKind::Blob:
        return QByteArray(value ? "1" : "0");
    case FieldKind::DateTime:
        break;
    }
    throw notA(QStringLiteral("date"), value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Dispatches on the value's runtime type, not on the column kind, so a QString "5" goes through
// fromText and the double 5.0 through fromFloat.
QVariant FieldValue::fromVariant(const QVariant &value, FieldKind kind)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QVariant();
    case QMetaType::Bool:
        return fromBoolean(value.toBool(), kind);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return fromInteger(value.toLongLong(), kind);
    case QMetaType::Double:
    case QMetaType::Float:
        return fromFloat(value.toDouble(), kind);
    case QMetaType::QDateTime:
        return fromDateTime(value.toDateTime(), kind);
    case QMetaType::QDate:
        return fromDateTime(value.toDate().startOfDay(), kind);
    case QMetaType::QByteArray:
        // Bytes stay as they are only for a Blob column. For any other kind they are decoded as
        // UTF-8 and read like typed text.
        return kind == FieldKind::Blob ? value : fromText(QString::fromUtf8(value.toByteArray()), kind);
    default:
        return fromText(value.toString(), kind);
    }
}

bool FieldValue::parseDateTime(QStringView text, QDate *date, QTime *time)
{
    const QStringView s = text.trimmed();
    qsizetype pos = 0;
    // The year must be exactly four digits, while month and day take one or two.
    const int year = readDigits(s, &pos, 4, 4);
    if (year < 0 || pos >= s.size() || (s[pos] != u'-' && s[pos] != u'/'))
        return false;
    const QChar separator = s[pos++];
    const int month = readDigits(s, &pos, 1, 2);
    // The second separator must repeat the first, so "yyyy-M/d" is refused.
    if (month < 0 || pos >= s.size() || s[pos] != separator)
        return false;
    ++pos;
    const int day = readDigits(s, &pos, 1, 2);
    if (day < 0)
        return false;
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (pos < s.size()) {
        if (s[pos] != u' ' && s[pos] != u'T')
            return false;
        // Any run of spaces and 'T's may part the date from the time. Once a time starts, hour and
        // minute are required, while seconds and the fraction are optional.
        while (pos < s.size() && (s[pos] == u' ' || s[pos] == u'T'))
            ++pos;
        hour = readDigits(s, &pos, 1, 2);
        if (hour < 0 || pos >= s.size() || s[pos] != u':')
            return false;
        ++pos;
        minute = readDigits(s, &pos, 1, 2);
        if (minute < 0)
            return false;
        if (pos < s.size() && s[pos] == u':') {
            ++pos;
            second = readDigits(s, &pos, 1, 2);
            if (second < 0)
                return false;
            if (pos < s.size() && s[pos] == u'.') {
                ++pos;
                const qsizetype start = pos;
                const int fraction = readDigits(s, &pos, 1, 3);
                if (fraction < 0)
                    return false;
                // The fraction is scaled by its digit count: ".4" is 400 ms, ".45" is 450 ms and
                // ".456" is 456 ms. Digits past the third are skipped, so ".4567" is truncated to
                // 456 ms.
                msec = fraction * (pos - start == 1 ? 100 : pos - start == 2 ? 10 : 1);
                while (pos < s.size() && s[pos].isDigit())
                    ++pos;
            }
        }
        // Anything left after the time, such as a zone suffix, refuses the whole text.
        if (pos != s.size())
            return false;
    }
    const QDate d(year, month, day);
    const QTime t(hour, minute, second, msec);
    // QDate and QTime reject out-of-range parts that the digit reader let through, such as month
    // 13, day 31 of a 30-day month, or hour 24.
    if (!d.isValid() || !t.isValid())
        return false;
    *date = d;
    *time = t;
    return true;
}

QString FieldValue::dateTimeText(const QDate &date, const QTime &time)
{
    const QString day = date.toString(Qt::ISODate);
    // Only a time of exactly midnight is dropped. Otherwise Qt's ISO form writes the time as
    // HH:mm:ss, without milliseconds.
    if (time.msecsSinceStartOfDay() == 0)
        return day;
    return day + QLatin1Char(' ') + time.toString(Qt::ISODate);
}

QString FieldValue::dateTimeText(const QDateTime &value)
{
    if (!value.isValid())
        return QString();
    return dateTimeText(value.date(), value.time());
}

bool FieldValue::dateTimeKey(QStringView text, qint64 *key)
{
    QDate date;
    QTime time;
    if (!parseDateTime(text, &date, &time))
        return false;
    *key = date.toJulianDay() * 86400000 + time.msecsSinceStartOfDay();
    return true;
}

bool FieldValue::parseNumber(QStringView text, double *value)
{
    const QStringView s = text.trimmed();
    // Only plain decimal numbers: no "inf", "nan" or hexadecimal.
    bool digit = false;
    // Accepts only digits, '.', signs and 'e'/'E', which rules out "inf", "nan", "0x10" and "1,5".
    // At least one digit must appear, so "-" alone is refused.
    for (const QChar c : s) {
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            digit = true;
        else if (c != u'.' && c != u'-' && c != u'+' && c != u'e' && c != u'E')
            return false;
    }
    if (!digit)
        return false;
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok)
        return false;
    *value = v;
    return true;
}

bool FieldValue::parseInteger(QStringView text, qint64 *value)
{
    bool ok = false;
    // Base 10 on the trimmed text. A fraction such as "12.0" or a value outside qint64 fails here
    // and is left to parseNumber.
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return false;
    *value = v;
    return true;
}

} // namespace qwn
