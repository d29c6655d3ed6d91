/*
 * Builds the stock valuation statements over ViewStockTotal_OK and the split-pack stock statement
 * over ViewPartTotalinfo, and deletes a split-pack stock row. conditions gathers each filter box's
 * condition into a ConditionList, whose where() gives the WHERE clause. The local helpers return
 * an empty Sql where a box asks for nothing. statement then picks a grouped shape or a plain
 * column list.
 */
#include "statistics/StockValuationQuery.h"

#include "data/SocketConnection.h"
#include "statistics/ConditionList.h"
#include "statistics/SalesStatisticsRules.h"

namespace qwn {

namespace {

using Rules = SalesStatisticsRules;

Sql dateRangeCondition(const StockFilter &filter)
{
    // With the range off, this returns an empty Sql. Otherwise both day bounds are inclusive, on
    // the column the date kind selects: stock-in time or valid time.
    if (!filter.dateRange)
        return {};
    const Sql column = filter.dateKind == StockFilter::DateKind::StockIn ? Sql("InStocktime") : Sql("ValidTime");
    return "(" + column + ">=" + Sql::day(filter.from) + " and " + column + "<=" + Sql::day(filter.to) + ")";
}

Sql commissionCondition(StockFilter::Commission commission)
{
    // Any, or a value the switch does not name, adds no condition.
    switch (commission) {
    case StockFilter::Commission::Commission:
        return "DeDuctMoney>0";
    case StockFilter::Commission::Rebate:
        return "ReturnMoney>0";
    case StockFilter::Commission::Any:
        break;
    }
    return {};
}

Sql maintenanceWayCondition(int way)
{
    // Ways 1 to 3 map to stored codes 0 to 2, so way 2 gives YHFS='1'; 0, negatives and anything
    // above 3 add nothing.
    if (way <= 0 || way > 3)
        return {};
    return "YHFS=" + Sql::text(QString::number(way - 1));
}

Sql nameCondition(const StockFilter &filter)
{
    const QString name = filter.name.trimmed();
    if (name.isEmpty())
        return {};
    if (filter.nameKind == StockFilter::NameKind::Maker)
        return "Manufacturer like " + Sql::likeTypedContains(name);
    // A supplier is matched by supplierId, not by the typed name, while a maker matches any
    // Manufacturer containing the name.
    return "Supplyer_ID=" + Sql::text(filter.supplierId);
}

} // namespace

QStringList StockValuationQuery::normalFields()
{
    // The default columns of the Normal shape; columnList trims and lists them.
    return {QStringLiteral("DrugNo"),      QStringLiteral("DrugName"),       QStringLiteral("DrugSpec"),
            QStringLiteral("CabinetName"), QStringLiteral("InstockTotal"),   QStringLiteral("InPrice"),
            QStringLiteral("shlv"),        QStringLiteral("hshj"),           QStringLiteral("RetailMoney"),
            QStringLiteral("InStocktime"), QStringLiteral("ManufacturerTime"), QStringLiteral("DrugKind"),
            QStringLiteral("PasselNO"),    QStringLiteral("DrugUnit"),       QStringLiteral("ValidTime"),
            QStringLiteral("Cost"),        QStringLiteral("Moeny"),          QStringLiteral("Gain"),
            QStringLiteral("Quality"),     QStringLiteral("DrugType"),       QStringLiteral("MedicamentType"),
            QStringLiteral("Manufacturer"), QStringLiteral("ProducingArea"), QStringLiteral("Supplyer"),
            QStringLiteral("ybflag"),      QStringLiteral("zfbl")};
}

Sql StockValuationQuery::conditions(const StockFilter &filter)
{
    ConditionList list;
    list.add(Rules::pinyinMatch(filter.likePrefix, filter.pinyinCode));
    const QString barCode = filter.barCode.trimmed();
    if (!barCode.isEmpty())
        list.add("Item_Code=" + Sql::text(barCode));
    list.add(dateRangeCondition(filter));
    list.add(commissionCondition(filter.commission));
    list.add(Rules::startsWith("DrugNo", filter.drugNo));
    list.add(Rules::startsWith("DrugName", filter.drugName));
    list.add(Rules::equals("DrugType", filter.drugType));
    list.add(Rules::equals("DrugType1", filter.drugType1));
    list.add(Rules::equals("DrugKind", filter.drugKind));
    list.add(importCondition(filter.imported));
    list.add(Rules::equals("CabinetName", filter.cabinet));
    list.add(Rules::equals("QuYu", filter.zone));
    // The advanced box's typed text becomes a condition through Sql::typedCondition.
    list.add(Sql::typedCondition(filter.advanced));
    list.add(Rules::invoiceNotHidden(filter.userInvoiceNo));
    list.add(insuranceCondition(filter.insurance));
    list.add(maintenanceWayCondition(filter.maintenanceWay));
    list.add(Rules::prescriptionClass(filter.prescriptionClass));
    list.add(nameCondition(filter));
    return list.where();
}

Sql StockValuationQuery::importCondition(int imported)
{
    // 1 and 2 select DrugNation '1' and '0'; any other value, including 0, adds nothing.
    if (imported == 1)
        return "DrugNation='1'";
    if (imported == 2)
        return "DrugNation='0'";
    return {};
}

Sql StockValuationQuery::insuranceCondition(int insurance)
{
    // 1 keeps rows not flagged '1', nulls included, so unflagged drugs count as outside insurance.
    if (insurance == 1)
        return "(ybflag<>'1' or ybflag is null)";
    if (insurance == 2)
        return "ybflag='1'";
    return {};
}

Sql StockValuationQuery::statement(Shape shape, const StockFilter &filter, const QStringList &fields)
{
    switch (shape) {
    case Shape::Maintenance:
        // Maintenance sums stock per batch number and valid time, with no price columns.
        return "SELECT DrugNo,DrugName,DrugSpec,Sum(InstockTotal) as InstockTotal,PasselNO,DrugUnit,ValidTime,Quality,"
               "DrugType,MedicamentType,Manufacturer,ProducingArea FROM ViewStockTotal_OK"
               + conditions(filter)
               + " Group by DrugNo,DrugName,DrugSpec,PasselNO,DrugUnit,ValidTime,Quality,DrugType,MedicamentType,"
                 "Manufacturer,ProducingArea ";
    case Shape::BatchFree:
        // BatchFree drops the batch columns, so batches of one drug at one InPrice and RetailMoney
        // merge into one row with summed stock, Cost and Gain.
        return "SELECT DrugNo,DrugName,DrugSpec,Sum(InstockTotal) as InstockTotal,InPrice,RetailMoney,Sum(Cost) as Cost,"
               "Sum(Gain) as Gain,Manufacturer FROM ViewStockTotal_OK"
               + conditions(filter) + " Group by DrugNo,DrugName,DrugSpec,InPrice,RetailMoney,Manufacturer ";
    case Shape::Normal:
    case Shape::None:
        break;
    }
    // Normal and None select the given fields without grouping.
    return "SELECT " + columnList(fields) + "  FROM ViewStockTotal_OK" + conditions(filter);
}

Sql StockValuationQuery::columnList(const QStringList &fields)
{
    QStringList trimmed;
    for (const QString &field : fields)
        trimmed << field.trimmed();
    return Sql::names(trimmed);
}

Sql StockValuationQuery::splitPackStatement(const SplitPackFilter &filter)
{
    ConditionList list;
    list.add(Rules::startsWith("PartName", filter.partName));
    list.add(Rules::equals("DrugType", filter.drugType));
    list.add(Rules::equals("DrugType1", filter.drugType1));
    list.add(Rules::equals("DrugKind", filter.drugKind));
    list.add(Rules::pinyinMatch(filter.likePrefix, filter.pinyinCode));
    list.add(Rules::startsWith("DrugNo", filter.drugNo));
    return "SELECT *  FROM ViewPartTotalinfo" + list.where();
}

void StockValuationQuery::deleteSplitPack(SocketConnection &connection, qint64 autoIndex)
{
    // Runs through the CommandQry data set; the row is found by its AutoIndex key.
    connection.execute(QStringLiteral("CommandQry"), Sql("delete PartStockInfo where AutoIndex=") + Sql::key(autoIndex));
}

} // namespace qwn
