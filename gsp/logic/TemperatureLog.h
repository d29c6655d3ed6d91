#pragma once

#include <QDate>
#include <QString>

#include <array>
#include <optional>

namespace qwn {

class SocketConnection;
class Sql;

// The storage ranges of a warehouse as its boxes show them: low and high temperature, low and
// high humidity.
struct WarehouseRanges
{
    std::array<QString, 4> texts{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
};

// One storeroom record: a day and warehouse, the morning and afternoon readings, the measures
// taken and the recorders. Readings are numbers parsed from their boxes.
struct RoomRecord
{
    enum Reading { AmTemperature, AmHumidity, AmStepTemperature, AmStepHumidity,
                   PmTemperature, PmHumidity, PmStepTemperature, PmStepHumidity, ReadingCount };
    QDate day;
    QString cabinet;
    std::array<double, ReadingCount> readings{};
    QString amStep, amUserName, pmStep, pmUserName;
};

// One outdoor record: a day, the morning and afternoon readings, the day's highest and lowest
// temperature, a remark and who saved it.
struct OutdoorRecord
{
    enum Reading { AmTemperature, AmHumidity, PmTemperature, PmHumidity, HighTemperature, LowTemperature, ReadingCount };
    QDate day;
    std::array<double, ReadingCount> readings{};
    QString memo;
    QString userName;
};

// The texts of a stored record as its boxes show them (readings in the record's order, then the
// texts); none when the day has no row.
struct StoredRoomTexts
{
    std::array<QString, RoomRecord::ReadingCount> readings;
    QString amStep, amUserName, pmStep, pmUserName;
};
struct StoredOutdoorTexts
{
    std::array<QString, OutdoorRecord::ReadingCount> readings;
    QString memo;
};

// The statements of the temperature and humidity log. Warehouse names and typed texts go into
// SQL quoted; readings are written in the general number form.
class TemperatureLog
{
public:
    explicit TemperatureLog(SocketConnection &connection) : m_connection(connection) {}

    // The warehouse's four ranges; "0" each when no warehouse has that name.
    WarehouseRanges ranges(const QString &cabinet);
    std::optional<StoredRoomTexts> roomDay(const QDate &day, const QString &cabinet);
    std::optional<StoredOutdoorTexts> outdoorDay(const QDate &day);

    // Updates the day's row when one exists (exists true), else inserts it; throws DataError.
    void saveRoom(const RoomRecord &record, bool exists);
    void saveOutdoor(const OutdoorRecord &record, bool exists);

    // The month lists: the month of firstDay, up to the first day of the next month.
    static Sql roomMonthStatement(const QDate &firstDay, const QString &cabinet);
    static Sql outdoorMonthStatement(const QDate &firstDay);

    // Whether a reading lies within a range, both ends included.
    static bool inRange(double reading, double low, double high) { return low <= reading && reading <= high; }

private:
    SocketConnection &m_connection;
};

} // namespace qwn
