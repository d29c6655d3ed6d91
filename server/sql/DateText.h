#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace qwn {

// The one stored form of a date-time: "yyyy-MM-dd" at midnight, else "yyyy-MM-dd hh:mm:ss", so
// that dates sort and compare as texts. Reads the forms SQL Server reads: year first with "-",
// "/" or "." between the parts and one or two digits for month and day ("2004-3-5",
// "2024/05/03 10:20"), eight digits ("20240503"), or a time alone (on 1900-01-01).
class DateText
{
public:
    // The stored form of text, or nothing when text is no date. An empty text is 1900-01-01,
    // as SQL Server reads it.
    static std::optional<QString> normalize(QStringView text);

    // SQL Server's day number: days since 1900-01-01, the time of day as the fraction.
    static std::optional<double> toDayNumber(QStringView text);
    static QString fromDayNumber(double days);

    static QString format(int year, int month, int day, int hour, int minute, int second);

    struct Parts
    {
        int year = 1900, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    };
    static std::optional<Parts> parse(QStringView text);
};

} // namespace qwn
