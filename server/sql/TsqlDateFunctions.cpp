/*
 * Implements SQLite scalar functions that reproduce SQL Server's date behaviour: conversion to
 * datetime, DATEDIFF, GETDATE, DB_NAME, DATEPART (and single-part forms driven by user data),
 * DATENAME and DATEADD. A numeric argument is a count of days, and a text argument is parsed
 * through DateText. Results are returned as DateText-formatted text or as integers; failures
 * become errors worded like SQL Server's. The functions that read arguments check for NULL first
 * and return NULL.
 */
#include "server/sql/TsqlDateFunctions.h"

#include "server/sql/DateText.h"
#include "server/sql/SqlFunctionValues.h"

#include <QDate>
#include <QDateTime>

#include <sqlite3.h>

#include <cmath>
#include <optional>

namespace qwn::sqlfn {

namespace {

// ---- dates -----------------------------------------------------------------------------------

} // namespace

void toDateTime(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Any type other than NULL or a number is read as text and normalized; text that cannot be
    // read fails the way SQL Server reports a bad date string.
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        // Integers and floats are both read as double, so a fraction of a day carries the time.
        return resultText(ctx, DateText::fromDayNumber(sqlite3_value_double(argv[0])));
    default: {
        const QString text = textOf(argv[0]);
        if (const std::optional<QString> date = DateText::normalize(text))
            return resultText(ctx, *date);
        return resultError(ctx, QStringLiteral("conversion failed when converting date and/or time from character string '%1'").arg(text));
    }
    }
}

namespace {

// A point in time split into whole days and seconds into the day, with the year and month kept for
// the calendar-based DATEDIFF parts.
struct Moment
{
    qint64 day = 0; // days since 1900-01-01
    qint64 second = 0;
    int year = 1900, month = 1;
};

std::optional<Moment> momentOf(sqlite3_value *v)
{
    Moment m;
    if (sqlite3_value_type(v) == SQLITE_INTEGER || sqlite3_value_type(v) == SQLITE_FLOAT) {
        const double days = sqlite3_value_double(v);
        // floor keeps the time of day non-negative: -0.25 gives day -1 and second 64800 (18:00).
        m.day = qint64(std::floor(days));
        // Rounded to the nearest second.
        m.second = std::llround((days - std::floor(days)) * 86400.0);
        const QDate date = QDate(1900, 1, 1).addDays(m.day);
        m.year = date.year();
        m.month = date.month();
        return m;
    }
    // Anything other than a number is parsed as text; callers have already excluded NULL.
    const std::optional<DateText::Parts> p = DateText::parse(textOf(v));
    if (!p)
        return std::nullopt;
    // Difference of Julian days, so 1900-01-02 gives day 1.
    m.day = QDate(p->year, p->month, p->day).toJulianDay() - QDate(1900, 1, 1).toJulianDay();
    m.second = p->hour * 3600 + p->minute * 60 + p->second;
    m.year = p->year;
    m.month = p->month;
    return m;
}

} // namespace

// DateDiff(part, a, b): the number of part boundaries crossed from a to b, as SQL Server counts.
void dateDiff(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const QString part = textOf(argv[0]).toLower();
    const std::optional<Moment> a = momentOf(argv[1]);
    const std::optional<Moment> b = momentOf(argv[2]);
    if (!a || !b)
        return resultError(ctx, QStringLiteral("conversion failed when converting date and/or time from character string"));
    auto is = [&](std::initializer_list<const char *> names) {
        for (const char *n : names) {
            if (part == QLatin1StringView(n))
                return true;
        }
        return false;
    };
    qint64 result;
    // Counts boundaries crossed, not time elapsed: from 2023-12-31 to 2024-01-01, the year, month
    // and day differences are each 1.
    if (is({"year", "yy", "yyyy"}))
        result = b->year - a->year;
    else if (is({"quarter", "qq", "q"}))
        result = (b->year * 4 + (b->month - 1) / 3) - (a->year * 4 + (a->month - 1) / 3);
    else if (is({"month", "mm", "m"}))
        result = (b->year * 12 + b->month) - (a->year * 12 + a->month);
    else if (is({"day", "dd", "d", "dayofyear", "dy", "y"}))
        result = b->day - a->day;
    else if (is({"week", "wk", "ww"})) // weeks start on Sunday; 1900-01-01 was a Monday
        result = (b->day + 1 >= 0 ? (b->day + 1) / 7 : (b->day - 5) / 7) - (a->day + 1 >= 0 ? (a->day + 1) / 7 : (a->day - 5) / 7);
    else if (is({"hour", "hh"}))
        result = (b->day * 24 + b->second / 3600) - (a->day * 24 + a->second / 3600);
    else if (is({"minute", "mi", "n"}))
        result = (b->day * 1440 + b->second / 60) - (a->day * 1440 + a->second / 60);
    else if (is({"second", "ss", "s"}))
        result = (b->day * 86400 + b->second) - (a->day * 86400 + a->second);
    else
        return resultError(ctx, QStringLiteral("'%1' is not a recognized datediff option").arg(part));
    sqlite3_result_int64(ctx, result);
}

void getDate(sqlite3_context *ctx, int, sqlite3_value **)
{
    // Uses local time, to whole seconds.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    resultText(ctx, DateText::format(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()));
}

void dbName(sqlite3_context *ctx, int, sqlite3_value **)
{
    // The user data must be the QString the function was registered with, and it must outlive the
    // calls.
    resultText(ctx, *static_cast<const QString *>(sqlite3_user_data(ctx)));
}

namespace {

// ---- date parts --------------------------------------------------------------------------------

DatePart datePartOf(const QString &word)
{
    // Compared without regard to case. "y" means the day of the year and "w" the weekday; any
    // other word gives Unknown, which callers report as an error.
    static const std::pair<const char *, DatePart> names[] = {
        {"year", DatePart::Year},       {"yy", DatePart::Year},       {"yyyy", DatePart::Year},
        {"quarter", DatePart::Quarter}, {"qq", DatePart::Quarter},    {"q", DatePart::Quarter},
        {"month", DatePart::Month},     {"mm", DatePart::Month},      {"m", DatePart::Month},
        {"dayofyear", DatePart::DayOfYear}, {"dy", DatePart::DayOfYear}, {"y", DatePart::DayOfYear},
        {"day", DatePart::Day},         {"dd", DatePart::Day},        {"d", DatePart::Day},
        {"week", DatePart::Week},       {"wk", DatePart::Week},       {"ww", DatePart::Week},
        {"weekday", DatePart::Weekday}, {"dw", DatePart::Weekday},    {"w", DatePart::Weekday},
        {"hour", DatePart::Hour},       {"hh", DatePart::Hour},       {"minute", DatePart::Minute},
        {"mi", DatePart::Minute},       {"n", DatePart::Minute},      {"second", DatePart::Second},
        {"ss", DatePart::Second},       {"s", DatePart::Second},
    };
    for (const auto &[name, part] : names) {
        if (word.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0)
            return part;
    }
    return DatePart::Unknown;
}

std::optional<QDateTime> dateTimeOf(sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    // A number is first turned into DateText's text, so both kinds of value go through one parser.
    const QString text = type == SQLITE_TEXT ? textOf(v) : DateText::fromDayNumber(sqlite3_value_double(v));
    const std::optional<DateText::Parts> p = DateText::parse(text);
    if (!p)
        return std::nullopt;
    return QDateTime(QDate(p->year, p->month, p->day), QTime(p->hour, p->minute, p->second));
}

// 1 for Sunday to 7 for Saturday: the week starts on Sunday.
int weekdayOf(const QDate &d)
{
    // Qt numbers Monday 1 to Sunday 7; % 7 makes Sunday 0, which yields Sunday 1 to Saturday 7.
    return d.dayOfWeek() % 7 + 1;
}

std::optional<qint64> partValue(DatePart part, const QDateTime &at)
{
    const QDate d = at.date();
    const QTime t = at.time();
    switch (part) {
    case DatePart::Year: return d.year();
    case DatePart::Quarter: return (d.month() - 1) / 3 + 1;
    case DatePart::Month: return d.month();
    case DatePart::DayOfYear: return d.dayOfYear();
    case DatePart::Day: return d.day();
    // Counts January 1's week as week 1, with each Sunday starting a new week. 2023-01-01 was a
    // Sunday (weekday 1): January 1 gives (1+1-2)/7+1 = 1, and January 8 gives (8+1-2)/7+1 = 2.
    case DatePart::Week: return (d.dayOfYear() + weekdayOf(QDate(d.year(), 1, 1)) - 2) / 7 + 1;
    case DatePart::Weekday: return weekdayOf(d);
    case DatePart::Hour: return t.hour();
    case DatePart::Minute: return t.minute();
    case DatePart::Second: return t.second();
    case DatePart::Unknown: break;
    }
    return std::nullopt;
}

void resultDate(sqlite3_context *ctx, const QDateTime &at)
{
    const QDate d = at.date();
    const QTime t = at.time();
    resultText(ctx, DateText::format(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()));
}

} // namespace

// DatePart(part, d), and Year/Month/Day(d) through it (the part given as user data).
void datePart(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    // When the function is registered with a DatePart as user data, the part is fixed and only the
    // date is passed. Otherwise the part is read from the first argument. The date is always the
    // last argument.
    const auto *fixed = static_cast<const DatePart *>(sqlite3_user_data(ctx));
    const DatePart part = fixed ? *fixed : datePartOf(textOf(argv[0]));
    const std::optional<QDateTime> at = dateTimeOf(argv[argc - 1]);
    if (!at)
        return resultError(ctx, QStringLiteral("conversion failed when converting date and/or time from character string '%1'")
                                    .arg(textOf(argv[argc - 1])));
    const std::optional<qint64> value = partValue(part, *at);
    if (!value)
        return resultError(ctx, QStringLiteral("'%1' is not a recognized datepart option").arg(textOf(argv[0])));
    sqlite3_result_int64(ctx, *value);
}

// DateName(part, d): as a Chinese-language server names them (month as a number, 星期一 ...).
void dateName(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const DatePart part = datePartOf(textOf(argv[0]));
    const std::optional<QDateTime> at = dateTimeOf(argv[1]);
    if (!at)
        return resultError(ctx, QStringLiteral("conversion failed when converting date and/or time from character string '%1'")
                                    .arg(textOf(argv[1])));
    // Indexed by weekdayOf minus one, starting from Sunday.
    static const char16_t *const weekdays[] = {u"星期日", u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六"};
    if (part == DatePart::Weekday)
        return resultText(ctx, QString::fromUtf16(weekdays[weekdayOf(at->date()) - 1]));
    const std::optional<qint64> value = partValue(part, *at);
    if (!value)
        return resultError(ctx, QStringLiteral("'%1' is not a recognized datename option").arg(textOf(argv[0])));
    // Months are padded to two digits, so March gives "03"; other parts are plain numbers.
    if (part == DatePart::Month)
        return resultText(ctx, QString::number(*value).rightJustified(2, u'0'));
    resultText(ctx, QString::number(*value));
}

// DateAdd(part, n, d): n is cut to a whole number; months keep the day where the month has it.
void dateAdd(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const DatePart part = datePartOf(textOf(argv[0]));
    // Truncated toward zero: 2.9 adds 2, and -2.9 adds -2.
    const qint64 n = qint64(std::trunc(sqlite3_value_double(argv[1])));
    const std::optional<QDateTime> at = dateTimeOf(argv[2]);
    if (!at)
        return resultError(ctx, QStringLiteral("conversion failed when converting date and/or time from character string '%1'")
                                    .arg(textOf(argv[2])));
    switch (part) {
    // QDateTime's addYears and addMonths clamp to the last day of a shorter month, so January 31
    // plus one month is the last day of February.
    case DatePart::Year: return resultDate(ctx, at->addYears(int(n)));
    case DatePart::Quarter: return resultDate(ctx, at->addMonths(int(n * 3)));
    case DatePart::Month: return resultDate(ctx, at->addMonths(int(n)));
    // The day of the year and the weekday both add days, the same as a plain day.
    case DatePart::DayOfYear:
    case DatePart::Day:
    case DatePart::Weekday: return resultDate(ctx, at->addDays(n));
    case DatePart::Week: return resultDate(ctx, at->addDays(n * 7));
    case DatePart::Hour: return resultDate(ctx, at->addSecs(n * 3600));
    case DatePart::Minute: return resultDate(ctx, at->addSecs(n * 60));
    case DatePart::Second: return resultDate(ctx, at->addSecs(n));
    case DatePart::Unknown: break;
    }
    resultError(ctx, QStringLiteral("'%1' is not a recognized dateadd option").arg(textOf(argv[0])));
}



} // namespace qwn::sqlfn
