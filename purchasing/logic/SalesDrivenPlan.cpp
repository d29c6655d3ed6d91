/*
 * Drives the sales-based purchase plan through the RetailInGoods work table. salesBase joins the
 * sales between two dates to drug data, confirmed quantities and stock. rebuild refills the work
 * table with the drugs that statement and the filters yield, and listSql summarises the same base
 * per drug with stock, sales share and need. confirm and autoConfirm write quantities and flags
 * into the work table, and generatePlan copies the flagged positive quantities into UpperLowLevel.
 * confirm and autoConfirm only update existing rows, so rebuild has to run first.
 */
#include "purchasing/SalesDrivenPlan.h"

#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "masterdata/PickerSearchType.h"

namespace qwn {

namespace {

const QString kCommand = QStringLiteral("CommandQry");
const QString kAll = QStringLiteral("全部");

// Empty or 全部 boxes add nothing. Whichever condition comes first opens the Where clause, so a box
// works whether or not a search came before it.
void addBoxCondition(Sql &filter, const Sql &column, const QString &value)
{
    const QString text = value.trimmed();
    if (text.isEmpty() || text == kAll)
        return;
    filter += (filter.isEmpty() ? Sql(" Where ") : Sql(" and ")) + column + "=" + Sql::text(text);
}

// The conditions of the filters: the search first, the boxes joined to it.
Sql filterConditions(const SalesPlanFilter &filter)
{
    Sql sql;
    const QString search = filter.searchText.trimmed();
    // A search, when present, comes first and opens the where clause itself; pickerSearchCondition
    // builds its form from the search type.
    if (!search.isEmpty())
        sql = Sql(" where ") + pickerSearchCondition(filter.searchType, search, filter.likePrefix);
    addBoxCondition(sql, "DrugKind", filter.kind);
    addBoxCondition(sql, "DrugType", filter.type1);
    addBoxCondition(sql, "DrugType1", filter.type2);
    addBoxCondition(sql, "CabinetName", filter.warehouse);
    return sql;
}

} // namespace

// The month's sales lead the join and the confirmed quantities are looked up per drug: with the
// work list on the left of a right join, SQLite walks every sold drug once per listed drug, which
// after a rebuild of a busy year never finishes.
Sql SalesDrivenPlan::salesBase(const QDate &from, const QDate &to, bool perWarehouse)
{
    const Sql head = perWarehouse ? Sql("SELECT AAA.*, stock.instocktotal AS instocktotal, stock.CabinetName AS CabinetName from( ")
                                  : Sql("SELECT AAA.*, stock.instocktotal AS instocktotal from( ");
    // Only batches with InstockTotal>=0 count toward stock. Per warehouse, stock is also grouped
    // by CabinetName, so a drug yields one row per warehouse and the warehouse box can filter on
    // it.
    const Sql stock = perWarehouse ? Sql(" (SELECT drug_id,CabinetName, SUM(instocktotal) AS instocktotal FROM stock where InstockTotal>=0 "
                                         " GROUP BY Drug_id,CabinetName) stock ON AAA.Drug_ID = stock.drug_id")
                                   : Sql(" (SELECT drug_id, SUM(instocktotal) AS instocktotal FROM stock where InstockTotal>=0 "
                                         " GROUP BY Drug_id) stock ON AAA.Drug_ID = stock.drug_id");
    return head
        + "SELECT dbo.DrugInfo.DrugNo, dbo.DrugInfo.DrugName, dbo.DrugInfo.DrugSpec,dbo.DrugInfo.DrugUnit, "
          "dbo.DrugInfo.Manufacturer,dbo.DrugInfo.DrugKind,dbo.DrugInfo.DrugType,dbo.DrugInfo.DrugType1,  "
          "dbo.DrugInfo.PY_Code, dbo.DrugInfo.Item_Code, ISNULL(SaleDetail.saleAmount, 0) AS SaleAmount,  "
          "SaleDetail.Drug_ID, dbo.RetailInGoods.InputCount FROM     (SELECT "
          "SUM(SaleAmount) AS saleAmount, Drug_ID    FROM dbo.SaleDetail    WHERE saletime > "
        + Sql::day(from) + " and saletime<" + Sql::day(to.addDays(1))
        + "    GROUP BY Drug_ID) SaleDetail LEFT OUTER JOIN dbo.RetailInGoods ON dbo.RetailInGoods.Drug_ID = "
          "SaleDetail.Drug_ID LEFT OUTER JOIN "
          "dbo.DrugInfo ON SaleDetail.Drug_ID = dbo.DrugInfo.Drug_ID )AAA LEFT OUTER JOIN"
        + stock;
}

bool SalesDrivenPlan::perWarehouse(const SalesPlanFilter &filter)
{
    const QString warehouse = filter.warehouse.trimmed();
    return !warehouse.isEmpty() && warehouse != kAll;
}

Sql SalesDrivenPlan::listSql(const Sql &base, const SalesPlanFilter &filter, bool threshold, double minimumSales)
{
    // wcl is sales over sales plus stock, rounded to three decimals and multiplied by 100, and
    // Need is sales minus stock. For example, 30 sold with 70 in stock gives wcl 30 and Need -40.
    // The row test keeps sales plus stock positive in every summed row.
    Sql sql = Sql("Select * from(select Drug_ID,DrugNo,DrugName,DrugSpec,DrugUnit,Manufacturer,sum(InstockTotal) as "
                  "InstockTotal,round(sum(saleAmount)/sum(saleAmount+instockTotal),3)*100 as wcl,sum(saleAmount) as "
                  "saleAmount,sum((saleAmount-instockTotal)) as Need,InputCount  from (")
        + base + filterConditions(filter)
        + ") viewRetailInGoods where saleAmount>-instockTotal group by Drug_ID,DrugNo,DrugName,DrugSpec,DrugUnit,"
          "Manufacturer,InputCount ) DERIVEDTBL ";
    if (threshold)
        sql += Sql(" where SaleAmount>") + Sql::number(minimumSales);
    return sql;
}

void SalesDrivenPlan::rebuild(const Sql &base, const SalesPlanFilter &filter)
{
    // The truncate and the refill go to executeInTransaction together. Grouping by Drug_ID inserts
    // each drug once even when per-warehouse rows repeat it. Earlier quantities and flags are
    // lost.
    m_connection.executeInTransaction(kCommand, {Sql("TrunCate Table RetailInGoods"),
                                                 Sql("Insert Into RetailInGoods(Drug_ID) select Drug_ID from (SELECT Drug_ID from (") + base
                                                     + filterConditions(filter) + ") viewRetailInGoods group by Drug_ID ) DERIVEDTBL"});
}

SalesDrivenPlan::Typed SalesDrivenPlan::confirm(int drugId, const QString &typed, double saleAmount)
{
    // Empty input writes nothing. Any sign is accepted, but only a positive quantity sets flag 1,
    // so zero or a negative number keeps the drug out of the plan.
    if (typed.trimmed().isEmpty())
        return Typed::Empty;
    double quantity = 0;
    if (!readPlainNumberText(typed, &quantity, NumberSign::Any))
        return Typed::NotANumber;
    m_connection.execute(kCommand, Sql("update RetailInGoods set InputCount=") + Sql::number(quantity)
                                       + (quantity > 0 ? Sql(",flag=1,SaleAmount=") : Sql(",flag=0,SaleAmount=")) + Sql::number(saleAmount)
                                       + " where Drug_ID=" + Sql::key(drugId));
    return Typed::Written;
}

void SalesDrivenPlan::autoConfirm(const Sql &list)
{
    // Every flag is cleared first. Then each drug in the list gets its Need as the quantity and
    // flag 1; a drug whose Need is not above zero is flagged, but generatePlan skips it.
    m_connection.executeInTransaction(
        kCommand, {Sql("update RetailInGoods set RetailInGoods.flag=0"),
                   Sql("update RetailInGoods set RetailInGoods.InputCount=ABC.Need,RetailInGoods.flag=1,"
                       "RetailInGoods.SaleAmount=ABC.SaleAmount from (")
                       + list + ") as ABC where  RetailInGoods.Drug_Id=ABC.Drug_ID "});
}

void SalesDrivenPlan::generatePlan()
{
    // UpperLowLevel is emptied first, then only flagged rows with a positive quantity reach it.
    m_connection.executeInTransaction(
        kCommand, {Sql("Truncate Table UpperLowLevel"),
                   Sql("Insert Into UpperLowLevel(Drug_ID, Need,SaleAmount) select Drug_ID, InputCount,saleAmount from "
                       "RetailInGoods where flag=1 and InputCount>0")});
}

} // namespace qwn
