#pragma once

#include "data/Sql.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace qwn {

class SocketConnection;

// The filters of the maintenance record list: a range of maintenance dates, always applied, and
// the drug filters of the stock lists.
struct MaintenanceRecordFilter
{
    QDate from, to;
    QString likePrefix;
    QString pinyinCode, barCode, drugNo, drugName;
    QString drugType, drugType1, drugKind; // "全部" filters nothing
    int imported = 0;          // 0 全部, 1 进口药, 2 非进口药
    QString cabinet, zone;
    int insurance = 0;         // 0 全部, 1 非医保药品, 2 医保药品
    QString maintenanceWay;    // the record's own text; "全部" or empty filters nothing
    int prescriptionClass = 0; // 0 none chosen, 1 单轨制处方, 2 双轨制处方
};

// What a correction writes: the seven fields a user may change, as typed.
struct MaintenanceRecordFields
{
    QString date; // yyyy-MM-dd
    QString appearance, quality, way, result, maintainer, remark;
};

// The maintenance records (yhRecord through viewYHRecord): the list, the correction of one
// record, the deletion of one and the clearing of every record the last query selects.
class MaintenanceRecords
{
public:
    explicit MaintenanceRecords(SocketConnection &connection) : m_connection(connection) {}

    // The list's columns, in the order they are selected and shown.
    static QStringList fields();
    static Sql statement(const MaintenanceRecordFilter &filter);
    // A date as a correction takes it: yyyy-MM-dd (also with one-digit month and day, or eight
    // digits); empty when it is no date.
    static QString typedDayText(const QString &typed);

    // Writes all seven fields of the record; throws DataError, also for a date that is none.
    void correct(qint64 autoId, const MaintenanceRecordFields &fields);
    void remove(qint64 autoId);
    // Deletes the records that match the last query when the statement runs; nothing without one.
    void clear(const Sql &lastQuery);

private:
    SocketConnection &m_connection;
};

} // namespace qwn
