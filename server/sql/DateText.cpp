/*
 * Reads a date-time text into Parts, writes Parts back as the stored text, and converts between
 * that text and a day number counted from 1900-01-01. parse() reads a leading number of up to
 * eight digits and chooses a form by what follows it: a colon means a time alone, eight digits
 * mean yyyyMMdd, four digits and a separator mean year, month and day, and then a time may follow.
 * normalize() and toDayNumber() both go through parse(), and fromDayNumber() writes its result
 * through format().
 */
#include "server/sql/DateText.h"

#include <QDate>

#include <cmath>

namespace qwn {

namespace {

// Reads up to maxDigits digits at pos; false when there is none.
bool readNumber(QStringView s, qsizetype &pos, int maxDigits, int &value)
{
    const qsizetype start = pos;
    value = 0;
    // Stops at the first non-digit or after maxDigits digits, so "12345" read with maxDigits 2
    // yields 12 and leaves pos at the "3".
    while (pos < s.size() && pos - start < maxDigits && s[pos].isDigit()) {
        value = value * 10 + s[pos].digitValue();
        ++pos;
    }
    return pos > start;
}

bool readTime(QStringView s, qsizetype &pos, DateText::Parts &p)
{
    if (!readNumber(s, pos, 2, p.hour) || pos >= s.size() || s[pos] != u':')
        return false;
    ++pos;
    if (!readNumber(s, pos, 2, p.minute))
        return false;
    if (pos < s.size() && s[pos] == u':') {
        ++pos;
        if (!readNumber(s, pos, 2, p.second))
            return false;
        if (pos < s.size() && s[pos] == u'.') { // fractions of a second are not kept
            ++pos;
            int ignored;
            if (!readNumber(s, pos, 9, ignored))
                return false;
        }
    }
    while (pos < s.size() && s[pos] == u' ')
        ++pos;
    // The bounds check makes sure two characters remain before either marker is compared.
    if (pos + 1 < s.size() && (s.mid(pos, 2).compare(u"AM", Qt::CaseInsensitive) == 0
                               || s.mid(pos, 2).compare(u"PM", Qt::CaseInsensitive) == 0)) {
        const bool pm = s[pos].toUpper() == u'P';
        if (p.hour < 1 || p.hour > 12)
            return false;
        // 12 AM becomes 0 and 12 PM stays 12, while 1 PM becomes 13; an hour of 0 or 13 with a
        // marker is refused above.
        p.hour = (p.hour % 12) + (pm ? 12 : 0);
        pos += 2;
    }
    // A missing seconds part keeps the default of 0, so this check passes for "10:20".
    return p.hour < 24 && p.minute < 60 && p.second < 60;
}

} // namespace

std::optional<DateText::Parts> DateText::parse(QStringView text)
{
    const QStringView s = text.trimmed();
    Parts p;
    if (s.isEmpty())
        return p;
    qsizetype pos = 0;
    int first;
    if (!readNumber(s, pos, 8, first))
        return std::nullopt;
    if (pos < s.size() && s[pos] == u':') { // a time alone
        // Starts again at 0 so that readTime() reads the hour itself; a leading number of three or
        // more digits then fails its two-digit limit.
        pos = 0;
        if (!readTime(s, pos, p) || pos != s.size())
            return std::nullopt;
        return p;
    }
    if (pos == 8) {
        // For example, 20240503 gives year 2024, month 5 and day 3.
        p.year = first / 10000;
        p.month = first / 100 % 100;
        p.day = first % 100;
    } else if (pos == 4 && pos < s.size() && (s[pos] == u'-' || s[pos] == u'/' || s[pos] == u'.')) {
        const QChar separator = s[pos];
        p.year = first;
        ++pos;
        if (!readNumber(s, pos, 2, p.month) || pos >= s.size() || s[pos] != separator)
            return std::nullopt;
        ++pos;
        if (!readNumber(s, pos, 2, p.day))
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // QDate::isValid refuses days such as February 30, and years before 1753 are refused too.
    if (p.year < 1753 || !QDate::isValid(p.year, p.month, p.day))
        return std::nullopt;
    if (pos < s.size()) {
        if (s[pos] != u' ' && s[pos] != u'T')
            return std::nullopt;
        // A run of spaces and "T"s between the date and the time is accepted.
        while (pos < s.size() && (s[pos] == u' ' || s[pos] == u'T'))
            ++pos;
        if (!readTime(s, pos, p) || pos != s.size())
            return std::nullopt;
    }
    return p;
}

QString DateText::format(int year, int month, int day, int hour, int minute, int second)
{
    char buffer[32];
    int n;
    if (hour == 0 && minute == 0 && second == 0)
        n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    else
        n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return QString::fromLatin1(buffer, n);
}

std::optional<QString> DateText::normalize(QStringView text)
{
    const std::optional<Parts> p = parse(text);
    if (!p)
        return std::nullopt;
    return format(p->year, p->month, p->day, p->hour, p->minute, p->second);
}

static const qint64 kDay1900 = QDate(1900, 1, 1).toJulianDay();

std::optional<double> DateText::toDayNumber(QStringView text)
{
    const std::optional<Parts> p = parse(text);
    if (!p)
        return std::nullopt;
    const double days = double(QDate(p->year, p->month, p->day).toJulianDay() - kDay1900);
    // Noon adds 43200 / 86400 = 0.5 to the whole days.
    return days + (p->hour * 3600 + p->minute * 60 + p->second) / 86400.0;
}

QString DateText::fromDayNumber(double days)
{
    double whole = std::floor(days);
    qint64 seconds = std::llround((days - whole) * 86400.0);
    // Rounding a fraction that lies just below a whole day can give 86400 seconds, which is
    // carried into the next day.
    if (seconds >= 86400) {
        whole += 1;
        seconds -= 86400;
    }
    const QDate date = QDate::fromJulianDay(kDay1900 + qint64(whole));
    return format(date.year(), date.month(), date.day(), int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
}

} // namespace qwn
