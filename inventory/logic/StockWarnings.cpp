/*
 * Builds the SQL text for the stock warning checks as Sql values, so the window only has to run
 * them. perDrugStock and threshold give the per-drug totals below a level, which lowStockSql sorts
 * and purchaseCheckSql joins to the cheapest purchase rows and their suppliers. overStockSql calls
 * a stored procedure. nearExpirySql picks one of four select and grouping shapes from the two
 * ignore flags and adds the typed filters as quoted literals.
 */
#include "inventory/StockWarnings.h"


namespace qwn {

namespace {

// Wrapping the grouped query in an outer SELECT * lets the WHERE from threshold name the
// InstockTotal sum as a plain column. withRate adds shlv to both the select list and the GROUP BY,
// so purchaseCheckSql can scale the price by it.
Sql perDrugStock(bool withRate)
{
    const Sql rate = withRate ? Sql(",shlv") : Sql();
    return Sql("SELECT * FROM (SELECT DrugNo,Drug_ID, DrugName, DrugUnit, SUM(InstockTotal) AS InstockTotal,MedicamentType,"
               "LowLevel, DrugSpec, Manufacturer")
           + rate + Sql(" FROM (select * from viewStock where DisUse=0)ViewStock GROUP BY DrugNo,Drug_ID, LowLevel, DrugName, DrugSpec, "
                        "Manufacturer, DrugUnit,MedicamentType")
           + rate + Sql(") Stock");
}

// A customLevel of 0 or less falls back to each drug's own LowLevel. For example, 5 gives
// "InstockTotal<5 and InstockTotal>=0". Negative totals never match either form.
Sql threshold(int customLevel)
{
    return customLevel > 0 ? Sql(" Where InstockTotal<") + Sql::integer(customLevel) + Sql(" and InstockTotal>=0 ")
                           : Sql(" Where InstockTotal<LowLevel and InstockTotal>=0 ");
}

// Blank or "全部" means the box sets no filter.
bool chosen(const QString &box)
{
    const QString text = box.trimmed();
    return !text.isEmpty() && text != QStringLiteral("全部");
}

} // namespace

Sql StockWarnings::lowStockSql(int customLevel, const QString &drugNo)
{
    Sql sql = perDrugStock(false) + threshold(customLevel);
    // Appended with "and" because threshold has already opened the WHERE clause.
    if (!drugNo.trimmed().isEmpty())
        sql += Sql(" and DrugNO like") + Sql::likeTypedStart(drugNo.trimmed());
    return sql + Sql(" order by DrugName");
}

Sql StockWarnings::purchaseCheckSql(int customLevel)
{
    // The price is raised by shlv percent: an Inprice of 10 with shlv 15 gives 10*115*0.01 = 11.5.
    // BBB keeps only the stock rows whose price equals the drug's minimum, so suppliers tied at
    // that price give one line each. DISTINCT drops exact repeats. The LEFT OUTER JOIN keeps low
    // drugs that have no such row, with Name and InPrice null.
    return Sql("select DISTINCT AAA.DrugNo,AAA.Drug_ID,AAA.DrugName,AAA.DrugUnit,AAA.InstockTotal,AAA.LowLevel,AAA.DrugSpec,"
               "AAA.Manufacturer,BBB.Name,round(BBB.Inprice*(100+AAA.shlv)*0.01,4) as InPrice  from (")
           + perDrugStock(true) + threshold(customLevel)
           + Sql(" ) AAA LEFT OUTER JOIN (SELECT a.Stock_ID, a.Drug_ID, a.InPrice, SupplyerInfo_2.Name FROM dbo.Stock a INNER JOIN "
                 "(select * from dbo.SupplyerInfo where DisUse=0) SupplyerInfo_2  ON a.Supplyer_ID = SupplyerInfo_2.Supplyer_ID "
                 "INNER JOIN (SELECT Drug_Id, MIN(inprice) AS inprice FROM stock GROUP BY drug_id) b ON a.InPrice = b.inprice AND "
                 "a.Drug_ID = b.Drug_Id) BBB ON AAA.Drug_ID=BBB.Drug_ID");
}

Sql StockWarnings::overStockSql(int days, const QDate &today)
{
    return Sql("Exec NoOutStockinfo ") + Sql::integer(days) + Sql(",") + Sql::day(today);
}

Sql StockWarnings::nearExpirySql(const ExpiryFilter &filter)
{
    // By days, expired batches have a negative difference and so also match. With days 30, a batch
    // valid for 10 more days gives 10<30 and is listed.
    const Sql period = filter.byDays
                           ? Sql("DateDiff(day,") + Sql::day(filter.today) + Sql(",ValidTime)<") + Sql::integer(filter.days)
                           : Sql("ValidTime>=") + Sql::day(filter.from) + Sql(" and ValidTime<=") + Sql::day(filter.to);
    Sql select;
    Sql grouping;
    // With neither flag set, raw ViewStock rows are returned ungrouped. Ignoring the warehouse
    // drops CabinetName but keeps the entry time, production date and supplier. Ignoring the other
    // details keeps CabinetName. Ignoring both keeps only batch, validity and maker.
    if (!filter.ignoreWarehouse && !filter.ignoreOther) {
        select = "Select * from ViewStock Where ";
    } else if (filter.ignoreWarehouse && !filter.ignoreOther) {
        select = "Select DrugNo,DrugName,DrugSpec,PasselNO,InStocktime,sum(InstockTotal) as InstockTotal,ManufacturerTime,ValidTime,"
                 "ValidDay,Manufacturer,Supplyer from ViewStock Where ";
        grouping = " Group by DrugNo,DrugName,DrugSpec,PasselNO,InStocktime,ManufacturerTime,ValidTime,ValidDay,Manufacturer,Supplyer ";
    } else if (!filter.ignoreWarehouse) {
        select = "Select DrugNo,DrugName,DrugSpec,PasselNO,sum(InstockTotal) as InstockTotal,CabinetName,ValidTime,Manufacturer from "
                 "ViewStock Where ";
        grouping = " Group by DrugNo,DrugName,DrugSpec,PasselNO,CabinetName,ValidTime,Manufacturer ";
    } else {
        select = "Select DrugNo,DrugName,DrugSpec,PasselNO,sum(InstockTotal) as InstockTotal,ValidTime,Manufacturer from ViewStock Where ";
        grouping = " Group by DrugNo,DrugName,DrugSpec,PasselNO,ValidTime,Manufacturer ";
    }
    // Empty batches are left out. The grouping goes last, after every WHERE condition.
    Sql sql = select + period + Sql(" and InStockTotal>0");
    if (!filter.invoiceNo.trimmed().isEmpty())
        sql += Sql(" and InVoiceNo<>") + Sql::text(filter.invoiceNo.trimmed());
    if (chosen(filter.drugType))
        sql += Sql(" and DrugType=") + Sql::text(filter.drugType.trimmed());
    if (chosen(filter.drugKind))
        sql += Sql(" and DrugKind=") + Sql::text(filter.drugKind.trimmed());
    if (!filter.drugNo.trimmed().isEmpty())
        sql += Sql(" and DrugNO like") + Sql::likeTypedStart(filter.drugNo.trimmed());
    return sql + grouping;
}

} // namespace qwn
