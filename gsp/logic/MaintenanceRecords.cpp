/*
 * Lists maintenance records from viewYHRecord under a filter, and corrects, deletes or clears rows
 * of yhRecord by AutoID. statement() collects one condition per filter in a ConditionList and
 * selects the columns named by fields(). clear() reuses the text of the last list statement as a
 * subquery, so it deletes exactly the rows that query would list.
 */
#include "gsp/MaintenanceRecords.h"

#include "common/TextForms.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "data/Sql.h"
#include "statistics/ConditionList.h"
#include "statistics/SalesStatisticsRules.h"
#include "statistics/StockValuationQuery.h"

namespace qwn {

namespace {

using Rules = SalesStatisticsRules;

const QString kProvider = QStringLiteral("CommandQry");

} // namespace

QStringList MaintenanceRecords::fields()
{
    // The select lists exactly these columns in this order, and it includes AutoID, which clear
    // depends on.
    return {QStringLiteral("yhrq"),        QStringLiteral("DrugNo"),   QStringLiteral("DrugName"),
            QStringLiteral("DrugSpec"),    QStringLiteral("Manufacturer"), QStringLiteral("PassNo"),
            QStringLiteral("DrugUnit"),    QStringLiteral("CabinetName"), QStringLiteral("sl"),
            QStringLiteral("shlv"),        QStringLiteral("ManufacturerTime"), QStringLiteral("ValidTime"),
            QStringLiteral("PasselNO"),    QStringLiteral("wgbz"),     QStringLiteral("zl"),
            QStringLiteral("yhfs"),        QStringLiteral("cljg"),     QStringLiteral("yhy"),
            QStringLiteral("ReMark"),      QStringLiteral("stock_id"), QStringLiteral("AutoID")};
}

Sql MaintenanceRecords::statement(const MaintenanceRecordFilter &filter)
{
    ConditionList list;
    // Both ends of the date range are inclusive.
    list.add("(yhrq>=" + Sql::day(filter.from) + " and yhrq<=" + Sql::day(filter.to) + ")");
    list.add(Rules::pinyinMatch(filter.likePrefix, filter.pinyinCode));
    const QString barCode = filter.barCode.trimmed();
    // The bar code is matched exactly, and only when it is not blank after trimming.
    if (!barCode.isEmpty())
        list.add("Item_Code=" + Sql::text(barCode));
    list.add(Rules::startsWith("DrugNo", filter.drugNo));
    list.add(Rules::startsWith("DrugName", filter.drugName));
    list.add(Rules::equals("DrugType", filter.drugType));
    list.add(Rules::equals("DrugType1", filter.drugType1));
    list.add(Rules::equals("DrugKind", filter.drugKind));
    list.add(StockValuationQuery::importCondition(filter.imported));
    list.add(Rules::equals("CabinetName", filter.cabinet));
    list.add(Rules::equals("QuYu", filter.zone));
    list.add(StockValuationQuery::insuranceCondition(filter.insurance));
    list.add(Rules::equals("YHFS", filter.maintenanceWay));
    list.add(Rules::prescriptionClass(filter.prescriptionClass));
    return "SELECT " + StockValuationQuery::columnList(fields()) + "  FROM viewYHRecord" + list.where();
}

QString MaintenanceRecords::typedDayText(const QString &typed)
{
    // Text that parses under yyyy-M-d comes back with a two-digit month and day; anything else
    // gives an empty string.
    const QString normal = normalizeDateText(typed.trimmed());
    const QDate day = QDate::fromString(normal, QStringLiteral("yyyy-M-d"));
    return day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

void MaintenanceRecords::correct(qint64 autoId, const MaintenanceRecordFields &fields)
{
    const QString day = typedDayText(fields.date);
    // An invalid date throws before any statement is sent, and the message quotes the trimmed
    // text.
    if (day.isEmpty())
        throw DataError(QStringLiteral("'") + fields.date.trimmed() + QStringLiteral("' 不是有效的日期"));
    // Every written value is trimmed and quoted the same way.
    const auto value = [](const QString &text) { return Sql::trimmedText(text); };
    m_connection.execute(kProvider, Sql("update yhRecord set yhrq=") + value(day) + ",wgbz=" + value(fields.appearance) + ",zl="
                                        + value(fields.quality) + ",yhfs=" + value(fields.way) + ",cljg=" + value(fields.result)
                                        + ",yhy=" + value(fields.maintainer) + ",remark=" + value(fields.remark) + " where autoid="
                                        + Sql::key(autoId));
}

void MaintenanceRecords::remove(qint64 autoId)
{
    m_connection.execute(kProvider, Sql("Delete from yhRecord Where AutoID=") + Sql::key(autoId));
}

void MaintenanceRecords::clear(const Sql &lastQuery)
{
    // An empty last query deletes nothing.
    if (lastQuery.isEmpty())
        return;
    // The last query is wrapped as a derived table named ABC, so it must select an AutoID column;
    // statement() output does.
    m_connection.execute(kProvider, "Delete from yhRecord Where AutoID in (select AutoID from (" + lastQuery + ")ABC)");
}

} // namespace qwn
