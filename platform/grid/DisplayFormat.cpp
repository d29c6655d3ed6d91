/*
 * Turns field values into the text a grid column shows under its format string, and rewrites that
 * format for a spreadsheet. formatNumber splits the first ';' section into a prefix, a digit body
 * and a suffix. The body sets the minimum and maximum digits and a thousands flag, and these are
 * filled from the money-rounded decimal of the absolute value. formatDateTime walks the format in
 * runs of one letter, and afterHour decides whether m means month or minute. apply picks one of
 * the two by isNumberFormat and falls back to the value's plain text when the value does not
 * parse.
 */
#include "platform/grid/DisplayFormat.h"

#include "money/Money.h"

#include <cmath>

namespace qwn {

namespace {

// A '0' adds to the digits that are always shown; a '#' only allows a digit, and in the fraction
// it raises the maximum.
bool isPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

} // namespace

// A format without any placeholder is treated as a date format by apply and sheetFormat.
bool DisplayFormat::isNumberFormat(const QString &format)
{
    return format.contains(QLatin1Char('0')) || format.contains(QLatin1Char('#'));
}

QString DisplayFormat::formatNumber(const QString &format, double value)
{
    // Only the first ';' section counts, so a negative or zero section is never used; the minus
    // sign is added in front instead.
    const QString section = format.section(QLatin1Char(';'), 0, 0);
    qsizetype first = -1;
    qsizetype last = -1;
    // The first and last placeholders bound the number: "¥#,##0.00元" gives first 1 and last 8,
    // body "#,##0.00", prefix "¥" and suffix "元".
    for (qsizetype i = 0; i < section.size(); ++i) {
        if (isPlaceholder(section.at(i))) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // With no placeholder, the section is returned as fixed text, whatever the value.
    if (first < 0)
        return section;
    // A point right after the last placeholder ("0.") still belongs to the number.
    qsizetype numberEnd = last + 1;
    QString body = section.mid(first, numberEnd - first);
    // The search starts at first, so a point in the prefix is never taken as the decimal point.
    const qsizetype point = section.indexOf(QLatin1Char('.'), first);
    if (point > last) {
        numberEnd = point + 1;
        body = section.mid(first, numberEnd - first);
    }
    const QString prefix = section.left(first);
    const QString suffix = section.mid(numberEnd);

    const qsizetype bodyPoint = body.indexOf(QLatin1Char('.'));
    const QString integerPattern = bodyPoint < 0 ? body : body.left(bodyPoint);
    const QString fractionPattern = bodyPoint < 0 ? QString() : body.mid(bodyPoint + 1);
    // A comma anywhere in the integer pattern turns on grouping by threes; where it stands does
    // not matter.
    const bool thousands = integerPattern.contains(QLatin1Char(','));
    // "#,##0.00" gives minInteger 1, minFraction 2, maxFraction 2; "0.##" gives 1, 0, 2.
    const int minInteger = int(integerPattern.count(QLatin1Char('0')));
    const int minFraction = int(fractionPattern.count(QLatin1Char('0')));
    const int maxFraction = minFraction + int(fractionPattern.count(QLatin1Char('#')));

    // Rounded by the money rule, so that a cell, a footer and a print show the cent the till shows.
    const QByteArray digits = money::text(std::fabs(value), maxFraction).toLatin1();
    const qsizetype digitsPoint = digits.indexOf('.');
    QByteArray integerDigits = digitsPoint < 0 ? digits : digits.left(digitsPoint);
    QByteArray fractionDigits = digitsPoint < 0 ? QByteArray() : digits.mid(digitsPoint + 1);
    // Leading zeros are dropped so that minInteger alone decides: under "#.00" a value below one
    // shows no integer digit, under "0.00" it shows one zero.
    while (integerDigits.startsWith('0'))
        integerDigits.remove(0, 1);
    // Trailing zeros are cut back to minFraction: under "0.##", 2.50 shows "2.5" and 3.00 shows
    // "3", with no point, because fractionDigits is then empty.
    while (fractionDigits.size() > minFraction && fractionDigits.endsWith('0'))
        fractionDigits.chop(1);
    if (integerDigits.size() < minInteger)
        integerDigits.prepend(QByteArray(minInteger - integerDigits.size(), '0'));
    QString integerText = QString::fromLatin1(integerDigits);
    if (thousands) {
        // Commas go in from the right every three digits: "1234567" becomes "1234,567" and then
        // "1,234,567"; i > 0 keeps a comma off the front.
        for (qsizetype i = integerText.size() - 3; i > 0; i -= 3)
            integerText.insert(i, QLatin1Char(','));
    }
    QString number = integerText;
    if (!fractionDigits.isEmpty())
        number += QLatin1Char('.') + QString::fromLatin1(fractionDigits);
    // An empty digit run counts as all zero, so a value that rounds to nothing shown, such as
    // -0.001 under "0.00", gets no minus sign.
    const auto allZero = [](const QByteArray &d) { return d.count('0') == d.size(); };
    const bool zero = allZero(integerDigits) && allZero(fractionDigits);
    const QString sign = value < 0 && !zero ? QStringLiteral("-") : QString();
    // The sign comes before the prefix: -5 under "¥0.00" gives "-¥5.00".
    return sign + prefix + number + suffix;
}

double DisplayFormat::shownNumber(const QString &format, double value)
{
    const QString section = format.section(QLatin1Char(';'), 0, 0);
    qsizetype first = 0;
    while (first < section.size() && !isPlaceholder(section.at(first)))
        ++first;
    // Decimals are the placeholders right after the first point at or after the first placeholder:
    // "#,##0.00" and "0.##" both give 2, and "0." gives 0.
    int decimals = 0;
    const qsizetype point = section.indexOf(QLatin1Char('.'), first);
    for (qsizetype i = point + 1; point >= 0 && i < section.size() && isPlaceholder(section.at(i)); ++i)
        ++decimals;
    return money::rounded(value, decimals);
}

QString DisplayFormat::formatDateTime(const QString &format, const QDate &date, const QTime &time)
{
    QString out;
    bool afterHour = false;
    const auto run = [&format](qsizetype i) {
        qsizetype n = 1;
        // A run is the letter repeated, ignoring case, so "YYyy" is one run of four.
        while (i + n < format.size() && format.at(i + n).toLower() == format.at(i).toLower())
            ++n;
        return n;
    };
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i).toLower();
        // Text between matching quotes is copied as it stands; an unclosed quote takes the rest of
        // the format.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = format.indexOf(format.at(i), i + 1);
            const qsizetype stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const qsizetype n = run(i);
        if (c == QLatin1Char('y')) {
            // Three or more y give the full year; one or two give the last two digits.
            out += n >= 3 ? QString::number(date.year()) : two(date.year() % 100);
            afterHour = false;
        } else if (c == QLatin1Char('m') && !afterHour) {
            out += n >= 2 ? two(date.month()) : QString::number(date.month());
        } else if (c == QLatin1Char('m') || c == QLatin1Char('n')) {
            out += n >= 2 ? two(time.minute()) : QString::number(time.minute());
            afterHour = false;
        } else if (c == QLatin1Char('d')) {
            out += n >= 2 ? two(date.day()) : QString::number(date.day());
            afterHour = false;
        } else if (c == QLatin1Char('h')) {
            out += n >= 2 ? two(time.hour()) : QString::number(time.hour());
            afterHour = true;
        } else if (c == QLatin1Char('s')) {
            out += n >= 2 ? two(time.second()) : QString::number(time.second());
            afterHour = false;
        } else {
            // Any other character is copied with its whole run, e.g. "--".
            out += format.mid(i, n);
        }
        i += n;
    }
    return out;
}

QString DisplayFormat::sheetFormat(const QString &format)
{
    QString out;
    QString literal;
    // Gathered literal text goes out in double quotes just before the next format character, so
    // "0.00元" becomes 0.00"元".
    const auto flush = [&] {
        if (!literal.isEmpty())
            out += QLatin1Char('"') + literal + QLatin1Char('"');
        literal.clear();
    };
    const bool number = isNumberFormat(format);
    const QString section = number ? format.section(QLatin1Char(';'), 0, 0) : format;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        const QChar lower = c.toLower();
        // Quotes mark literals only in date formats; in a number format a double quote is dropped
        // by the last branch and a single quote is kept as literal text.
        if (!number && (c == QLatin1Char('"') || c == QLatin1Char('\''))) {
            const qsizetype end = section.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? section.size() : end;
            literal += section.mid(i + 1, stop - i - 1);
            i = stop;
        } else if (number ? (isPlaceholder(c) || c == QLatin1Char('.') || c == QLatin1Char(','))
                          : QStringLiteral("ymdhs").contains(lower)) {
            flush();
            out += lower;
        } else if (!number && lower == QLatin1Char('n')) {
            flush();
            // Minutes written as n become m, so "yyyy-mm-dd hh:nn" becomes "yyyy-mm-dd hh:mm".
            out += QLatin1Char('m');
        } else if (!number && QStringLiteral("-/: ").contains(c)) {
            flush();
            out += c;
        } else if (c != QLatin1Char('"')) {
            literal += c;
        }
    }
    // Flushes a literal left at the end of the format.
    flush();
    return out;
}

QString DisplayFormat::apply(const QString &format, const QVariant &value, FieldKind kind)
{
    if (!value.isValid() || value.isNull())
        return QString();
    const QString plain = FieldValue::boxText(value, kind);
    if (format.isEmpty())
        return plain;
    // A numeric value is used directly; any other value must parse from its text, or its plain
    // text is shown.
    if (isNumberFormat(format)) {
        double number = 0;
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong
            || value.typeId() == QMetaType::Int) {
            number = value.toDouble();
        } else if (!FieldValue::parseNumber(plain.trimmed(), &number)) {
            return plain;
        }
        return formatNumber(format, number);
    }
    QDate date;
    QTime time;
    if (!FieldValue::parseDateTime(plain, &date, &time))
        return plain;
    return formatDateTime(format, date, time);
}

} // namespace qwn
