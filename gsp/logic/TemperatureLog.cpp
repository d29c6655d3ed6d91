/*
 * Reads and writes the daily temperature and humidity log: storeroom rows in RoomTemperature keyed
 * by day and Cabinet, outdoor rows in OutDoorsTemperature keyed by day, and each warehouse's
 * limits from Cabinet. Reads return texts ready for the boxes; a day without a row gives nullopt,
 * which the caller can turn into the exists flag that chooses update or insert when saving. The
 * month statements select a half-open date range for the lists.
 */
#include "gsp/TemperatureLog.h"

#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/Sql.h"

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("CommandQry");

// Reads the first row only; the day and cabinet lookups expect at most one.
QString cell(const ResultSet &rows, const char *column)
{
    return rows.value(0, QString::fromLatin1(column)).toString().trimmed();
}

// A stored reading as its box shows it: a plain decimal, so 25 reads "25" and not "25.0".
QString readingCell(const ResultSet &rows, const char *column)
{
    const QVariant value = rows.value(0, QString::fromLatin1(column));
    // A null column shows as an empty box rather than "0".
    if (value.isNull())
        return QString();
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    // A value that does not convert to a number is shown as its trimmed text.
    return isNumber ? plainNumberText(number) : value.toString().trimmed();
}

} // namespace

WarehouseRanges TemperatureLog::ranges(const QString &cabinet)
{
    const ResultSet rows = m_connection.query(kProvider, Sql("Select * from Cabinet Where Name=") + Sql::trimmedText(cabinet));
    WarehouseRanges ranges;
    // When no warehouse has the name, the struct's default "0" texts stay in place.
    if (rows.rowCount() == 0)
        return ranges;
    int i = 0;
    // The column order fills texts as low temperature, high temperature, low humidity, high
    // humidity.
    for (const char *column : {"LowTemperature", "HighTemperature", "LowHumidity", "HighHumidity"})
        ranges.texts[size_t(i++)] = readingCell(rows, column);
    return ranges;
}

std::optional<StoredRoomTexts> TemperatureLog::roomDay(const QDate &day, const QString &cabinet)
{
    const ResultSet rows = m_connection.query(kProvider, Sql("Select * from RoomTemperature Where ADate=") + Sql::day(day) + " and Cabinet="
                                                             + Sql::trimmedText(cabinet));
    if (rows.rowCount() == 0)
        return std::nullopt;
    StoredRoomTexts texts;
    int i = 0;
    // The column order matches the RoomRecord::Reading enum, so readings can be indexed by that
    // enum.
    for (const char *column : {"AmTemperature", "AmHumidity", "AmStepTemperature", "AmStepHumidity", "PmTemperature",
                               "PmHumidity", "PmStepTemperature", "PmStepHumidity"})
        texts.readings[size_t(i++)] = readingCell(rows, column);
    texts.amStep = cell(rows, "AmStep");
    texts.amUserName = cell(rows, "AMUserName");
    texts.pmStep = cell(rows, "PMStep");
    texts.pmUserName = cell(rows, "PMUserName");
    return texts;
}

std::optional<StoredOutdoorTexts> TemperatureLog::outdoorDay(const QDate &day)
{
    const ResultSet rows = m_connection.query(kProvider, Sql("Select * from OutDoorsTemperature Where ADate=") + Sql::day(day));
    if (rows.rowCount() == 0)
        return std::nullopt;
    StoredOutdoorTexts texts;
    int i = 0;
    // The column order matches OutdoorRecord::Reading, from AmTemperature through LowTemperature.
    for (const char *column : {"AMTemperature", "AMHumidity", "PMTemperature", "PMHumidity", "HighTemperature", "LowTemperature"})
        texts.readings[size_t(i++)] = readingCell(rows, column);
    texts.memo = cell(rows, "Memo");
    return texts;
}

void TemperatureLog::saveRoom(const RoomRecord &record, bool exists)
{
    const auto number = [&record](RoomRecord::Reading reading) { return Sql::number(record.readings[size_t(reading)]); };
    const auto text = [](const QString &value) { return Sql::trimmedText(value); };
    Sql sql;
    if (exists) {
        // The update is keyed by day and cabinet. Each reading goes through Sql::number and each
        // text is trimmed.
        sql = Sql("Update RoomTemperature set Cabinet=") + text(record.cabinet) + ",AmTemperature=" + number(RoomRecord::AmTemperature)
            + ",AmHumidity=" + number(RoomRecord::AmHumidity) + ",AmStep=" + text(record.amStep)
            + ",AmStepTemperature=" + number(RoomRecord::AmStepTemperature) + ",AmStepHumidity=" + number(RoomRecord::AmStepHumidity)
            + ",AMUserName=" + text(record.amUserName) + ",PmTemperature=" + number(RoomRecord::PmTemperature)
            + ",PmHumidity=" + number(RoomRecord::PmHumidity) + ",PMStep=" + text(record.pmStep)
            + ",PmStepTemperature=" + number(RoomRecord::PmStepTemperature) + ",PmStepHumidity=" + number(RoomRecord::PmStepHumidity)
            + ",PMUserName=" + text(record.pmUserName) + " where ADate=" + Sql::day(record.day) + " and Cabinet=" + text(record.cabinet);
    } else {
        // The values follow the column list one to one; adding a column means adding its value at
        // the same position.
        sql = Sql("insert into RoomTemperature (ADate,Cabinet,AmTemperature,AmHumidity,AmStep,AmStepTemperature,"
                  "AmStepHumidity,AMUserName,PmTemperature,PmHumidity,PMStep,PmStepTemperature,PmStepHumidity,PMUserName) Values(")
            + Sql::day(record.day) + "," + text(record.cabinet) + "," + number(RoomRecord::AmTemperature) + ","
            + number(RoomRecord::AmHumidity) + "," + text(record.amStep) + "," + number(RoomRecord::AmStepTemperature) + ","
            + number(RoomRecord::AmStepHumidity) + "," + text(record.amUserName) + "," + number(RoomRecord::PmTemperature) + ","
            + number(RoomRecord::PmHumidity) + "," + text(record.pmStep) + "," + number(RoomRecord::PmStepTemperature) + ","
            + number(RoomRecord::PmStepHumidity) + "," + text(record.pmUserName) + ")";
    }
    m_connection.execute(kProvider, sql);
}

void TemperatureLog::saveOutdoor(const OutdoorRecord &record, bool exists)
{
    const auto number = [&record](OutdoorRecord::Reading reading) { return Sql::number(record.readings[size_t(reading)]); };
    Sql sql;
    if (exists) {
        // Keyed by day alone, since each outdoor day has a single row. UserName is rewritten with
        // the saver's name.
        sql = Sql("Update OutDoorsTemperature Set AMTemperature=") + number(OutdoorRecord::AmTemperature)
            + ",AMHumidity=" + number(OutdoorRecord::AmHumidity) + ",PMTemperature=" + number(OutdoorRecord::PmTemperature)
            + ",PMHumidity=" + number(OutdoorRecord::PmHumidity) + ",HighTemperature=" + number(OutdoorRecord::HighTemperature)
            + ",LowTemperature=" + number(OutdoorRecord::LowTemperature) + ",Memo=" + Sql::trimmedText(record.memo)
            + ",UserName=" + Sql::trimmedText(record.userName) + " Where Adate=" + Sql::day(record.day);
    } else {
        sql = Sql("insert into OutDoorsTemperature (ADate,AMTemperature,AMHumidity,"
                  "PMTemperature,PMHumidity,HighTemperature,LowTemperature,Memo,UserName) Values (")
            + Sql::day(record.day);
        // The values are appended in enum order, which must match the column list from
        // AMTemperature to LowTemperature; reordering the enum would put readings in the wrong
        // columns.
        for (int reading = 0; reading < OutdoorRecord::ReadingCount; ++reading)
            sql += Sql(",") + number(OutdoorRecord::Reading(reading));
        sql += Sql(",") + Sql::trimmedText(record.memo) + "," + Sql::trimmedText(record.userName) + ")";
    }
    m_connection.execute(kProvider, sql);
}

Sql TemperatureLog::roomMonthStatement(const QDate &firstDay, const QString &cabinet)
{
    // Half-open range: firstDay 2026-02-01 gives ADate >= 2026-02-01 and < 2026-03-01, which
    // covers the 28 or 29 February days.
    return Sql("Select * from RoomTemperature where Adate>=") + Sql::day(firstDay) + " and ADate<" + Sql::day(firstDay.addMonths(1))
         + " and Cabinet=" + Sql::trimmedText(cabinet);
}

Sql TemperatureLog::outdoorMonthStatement(const QDate &firstDay)
{
    // Same range as the storeroom list, without a cabinet condition.
    return Sql("Select * from OutDoorSTemperature where Adate>=") + Sql::day(firstDay) + " and ADate<" + Sql::day(firstDay.addMonths(1));
}

} // namespace qwn
