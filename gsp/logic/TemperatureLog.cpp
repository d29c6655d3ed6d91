#include "gsp/TemperatureLog.h"

#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("CommandQry");

QString cell(const ResultSet &rows, const char *column)
{
    return rows.value(0, QString::fromLatin1(column)).toString().trimmed();
}

// A stored reading as its box shows it: the general number form, so 25 reads "25" and not "25.0".
QString readingCell(const ResultSet &rows, const char *column)
{
    const QVariant value = rows.value(0, QString::fromLatin1(column));
    if (value.isNull())
        return QString();
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    return isNumber ? generalNumberText(number) : value.toString().trimmed();
}

} // namespace

WarehouseRanges TemperatureLog::ranges(const QString &cabinet)
{
    const ResultSet rows = m_connection.query(kProvider, QStringLiteral("Select * from Cabinet Where Name=") + trimmedTextLiteral(cabinet));
    WarehouseRanges ranges;
    if (rows.rowCount() == 0)
        return ranges;
    int i = 0;
    for (const char *column : {"LowTemperature", "HighTemperature", "LowHumidity", "HighHumidity"})
        ranges.texts[size_t(i++)] = readingCell(rows, column);
    return ranges;
}

std::optional<StoredRoomTexts> TemperatureLog::roomDay(const QDate &day, const QString &cabinet)
{
    const ResultSet rows = m_connection.query(kProvider, QStringLiteral("Select * from RoomTemperature Where ADate='") + dayText(day)
                                                             + QStringLiteral("' and Cabinet=") + trimmedTextLiteral(cabinet));
    if (rows.rowCount() == 0)
        return std::nullopt;
    StoredRoomTexts texts;
    int i = 0;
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
    const ResultSet rows = m_connection.query(kProvider, QStringLiteral("Select * from OutDoorsTemperature Where ADate='") + dayText(day)
                                                             + QLatin1Char('\''));
    if (rows.rowCount() == 0)
        return std::nullopt;
    StoredOutdoorTexts texts;
    int i = 0;
    for (const char *column : {"AMTemperature", "AMHumidity", "PMTemperature", "PMHumidity", "HighTemperature", "LowTemperature"})
        texts.readings[size_t(i++)] = readingCell(rows, column);
    texts.memo = cell(rows, "Memo");
    return texts;
}

void TemperatureLog::saveRoom(const RoomRecord &record, bool exists)
{
    const auto number = [&record](RoomRecord::Reading reading) { return generalNumberText(record.readings[size_t(reading)]); };
    QString sql;
    if (exists) {
        sql = QStringLiteral("Update RoomTemperature set Cabinet=") + trimmedTextLiteral(record.cabinet)
            + QStringLiteral(",AmTemperature=") + number(RoomRecord::AmTemperature)
            + QStringLiteral(",AmHumidity=") + number(RoomRecord::AmHumidity)
            + QStringLiteral(",AmStep=") + trimmedTextLiteral(record.amStep)
            + QStringLiteral(",AmStepTemperature=") + number(RoomRecord::AmStepTemperature)
            + QStringLiteral(",AmStepHumidity=") + number(RoomRecord::AmStepHumidity)
            + QStringLiteral(",AMUserName=") + trimmedTextLiteral(record.amUserName)
            + QStringLiteral(",PmTemperature=") + number(RoomRecord::PmTemperature)
            + QStringLiteral(",PmHumidity=") + number(RoomRecord::PmHumidity)
            + QStringLiteral(",PMStep=") + trimmedTextLiteral(record.pmStep)
            + QStringLiteral(",PmStepTemperature=") + number(RoomRecord::PmStepTemperature)
            + QStringLiteral(",PmStepHumidity=") + number(RoomRecord::PmStepHumidity)
            + QStringLiteral(",PMUserName=") + trimmedTextLiteral(record.pmUserName)
            + QStringLiteral(" where ADate='") + dayText(record.day) + QStringLiteral("' and Cabinet=") + trimmedTextLiteral(record.cabinet);
    } else {
        sql = QStringLiteral("insert into RoomTemperature (ADate,Cabinet,AmTemperature,AmHumidity,AmStep,AmStepTemperature,"
                             "AmStepHumidity,AMUserName,PmTemperature,PmHumidity,PMStep,PmStepTemperature,PmStepHumidity,PMUserName) Values('")
            + dayText(record.day) + QStringLiteral("',") + trimmedTextLiteral(record.cabinet)
            + QLatin1Char(',') + number(RoomRecord::AmTemperature) + QLatin1Char(',') + number(RoomRecord::AmHumidity)
            + QLatin1Char(',') + trimmedTextLiteral(record.amStep)
            + QLatin1Char(',') + number(RoomRecord::AmStepTemperature) + QLatin1Char(',') + number(RoomRecord::AmStepHumidity)
            + QLatin1Char(',') + trimmedTextLiteral(record.amUserName)
            + QLatin1Char(',') + number(RoomRecord::PmTemperature) + QLatin1Char(',') + number(RoomRecord::PmHumidity)
            + QLatin1Char(',') + trimmedTextLiteral(record.pmStep)
            + QLatin1Char(',') + number(RoomRecord::PmStepTemperature) + QLatin1Char(',') + number(RoomRecord::PmStepHumidity)
            + QLatin1Char(',') + trimmedTextLiteral(record.pmUserName) + QLatin1Char(')');
    }
    m_connection.execute(kProvider, sql);
}

void TemperatureLog::saveOutdoor(const OutdoorRecord &record, bool exists)
{
    const auto number = [&record](OutdoorRecord::Reading reading) { return generalNumberText(record.readings[size_t(reading)]); };
    QString sql;
    if (exists) {
        sql = QStringLiteral("Update OutDoorsTemperature Set AMTemperature=") + number(OutdoorRecord::AmTemperature)
            + QStringLiteral(",AMHumidity=") + number(OutdoorRecord::AmHumidity)
            + QStringLiteral(",PMTemperature=") + number(OutdoorRecord::PmTemperature)
            + QStringLiteral(",PMHumidity=") + number(OutdoorRecord::PmHumidity)
            + QStringLiteral(",HighTemperature=") + number(OutdoorRecord::HighTemperature)
            + QStringLiteral(",LowTemperature=") + number(OutdoorRecord::LowTemperature)
            + QStringLiteral(",Memo=") + trimmedTextLiteral(record.memo)
            + QStringLiteral(",UserName=") + trimmedTextLiteral(record.userName)
            + QStringLiteral(" Where Adate='") + dayText(record.day) + QLatin1Char('\'');
    } else {
        sql = QStringLiteral("insert into OutDoorsTemperature (ADate,AMTemperature,AMHumidity,"
                             "PMTemperature,PMHumidity,HighTemperature,LowTemperature,Memo,UserName) Values ('")
            + dayText(record.day) + QLatin1Char('\'');
        for (int reading = 0; reading < OutdoorRecord::ReadingCount; ++reading)
            sql += QLatin1Char(',') + generalNumberText(record.readings[size_t(reading)]);
        sql += QLatin1Char(',') + trimmedTextLiteral(record.memo) + QLatin1Char(',') + trimmedTextLiteral(record.userName) + QLatin1Char(')');
    }
    m_connection.execute(kProvider, sql);
}

QString TemperatureLog::roomMonthStatement(const QDate &firstDay, const QString &cabinet)
{
    return QStringLiteral("Select * from RoomTemperature where Adate>='") + dayText(firstDay) + QStringLiteral("' and ADate<'")
         + dayText(firstDay.addMonths(1)) + QStringLiteral("' and Cabinet=") + trimmedTextLiteral(cabinet);
}

QString TemperatureLog::outdoorMonthStatement(const QDate &firstDay)
{
    return QStringLiteral("Select * from OutDoorSTemperature where Adate>='") + dayText(firstDay) + QStringLiteral("' and ADate<'")
         + dayText(firstDay.addMonths(1)) + QLatin1Char('\'');
}

} // namespace qwn
