/*
 * Builds the over-stock and short-stock lists of drugs, records the quantities the user confirms
 * on them, and turns confirmed short-stock quantities into a purchase plan. Each list has a work
 * table (UpperLevel or LowLevel) that rebuild refills and that listSql and searchSql read through
 * its view, summing a drug's stock and computing Need as upper level minus stock. confirm and
 * autoConfirm write InputCount and, on the short list, a flag; generatePlan copies flagged
 * positive counts into UpperLowLevel, which the plan functions then list and edit. generatePlan
 * and clearPlan empty the plan first, so entries added by hand go with it.
 */
#include "purchasing/StockLimitPlan.h"

#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "masterdata/PickerSearchType.h"

namespace qwn {

namespace {

const QString kCommand = QStringLiteral("CommandQry");

// Over uses UpperLevel, any other list LowLevel; view and listCondition choose the same way.
Sql workTable(StockLimitPlan::List list)
{
    return list == StockLimitPlan::List::Over ? Sql("UpperLevel") : Sql("LowLevel");
}

Sql view(StockLimitPlan::List list)
{
    return list == StockLimitPlan::List::Over ? Sql("viewULLevel") : Sql("viewLLLevel");
}

Sql listCondition(StockLimitPlan::List list)
{
    // Need is upper level minus summed stock: upper 100, low 20 and stock 15 give Need 85 and a
    // place on the short list; stock 120 gives Need -20 and the over list; stock 50 is on neither.
    return list == StockLimitPlan::List::Over ? Sql(" DERIVEDTBL where InstockTotal>UpperLevel and Need<0 ")
                                              : Sql(" DERIVEDTBL where InstockTotal<LowLevel and Need>0 ");
}

} // namespace

Sql StockLimitPlan::listSql(List list)
{
    return Sql("Select * from(select Drug_ID,DrugNo,DrugName,DrugSpec,Manufacturer,sum(InstockTotal) as InstockTotal,"
               "UpperLevel,LowLevel,(UpperLevel-sum(InstockTotal)) as Need,InputCount ")
        + " from " + view(list) + " group by Drug_ID,DrugNo,DrugName,DrugSpec,Manufacturer,UpperLevel,LowLevel,InputCount)"
        + listCondition(list);
}

Sql StockLimitPlan::searchSql(List list, int type, const QString &text, const QString &likePrefix)
{
    // Same grouping as listSql with the PY_Code and Item_Code columns added, filtered by the
    // picker condition on the trimmed text before grouping.
    return Sql("Select * from(select Drug_ID,DrugNo,DrugName,PY_Code,Item_Code,DrugSpec,Manufacturer,sum(InstockTotal) as "
               "InstockTotal,UpperLevel,LowLevel,(UpperLevel-sum(InstockTotal)) as Need,InputCount ")
        + " from " + view(list) + " Where " + pickerSearchCondition(type, text.trimmed(), likePrefix)
        + " group by Drug_ID,DrugNo,DrugName,PY_Code,Item_Code,DrugSpec,Manufacturer,UpperLevel,LowLevel,InputCount)"
        + listCondition(list);
}

void StockLimitPlan::rebuild(List list)
{
    const Sql table = workTable(list);
    // Truncate and refill run together; the refill writes only Drug_ID and the two levels, one row
    // per drug and level pair, from rows of Stock joined to the dictionary.
    m_connection.executeInTransaction(
        kCommand,
        {Sql("TrunCate Table ") + table,
         Sql("Insert Into ") + table
             + "(Drug_ID, LowLevel, UpperLevel) select Drug_ID, LowLevel, UpperLevel from (SELECT Drug_ID, LowLevel, "
               "UpperLevel  FROM (SELECT dbo.DrugInfo.Drug_ID, dbo.DrugInfo.LowLevel, dbo.DrugInfo.UpperLevel, "
               "dbo.Stock.InStocktotal FROM dbo.DrugInfo RIGHT OUTER JOIN dbo.Stock ON dbo.DrugInfo.Drug_ID = "
               "dbo.Stock.Drug_ID) DERIVEDTBL GROUP BY Drug_ID, LowLevel, UpperLevel) DERIVEDTBL"});
}

StockLimitPlan::Typed StockLimitPlan::confirm(List list, int drugId, const QString &typed)
{
    // An empty text writes nothing, and neither does a text that reads as no number.
    if (typed.trimmed().isEmpty())
        return Typed::Empty;
    double quantity = 0;
    if (!readPlainNumberText(typed, &quantity, NumberSign::Any))
        return Typed::NotANumber;
    Sql sql = Sql("update ") + workTable(list) + " set InputCount=" + Sql::number(quantity);
    // On the short list a positive count marks the drug for the plan and zero or less unmarks it;
    // the over list sets no flag.
    if (list == List::Short)
        sql += quantity > 0 ? Sql(",flag=1") : Sql(",flag=0");
    m_connection.execute(kCommand, sql + " where Drug_ID=" + Sql::key(drugId));
    return Typed::Written;
}

void StockLimitPlan::autoConfirm()
{
    // Sets every drug under its low level to its computed Need and marks it, replacing whatever
    // was typed before.
    m_connection.executeInTransaction(
        kCommand,
        {Sql("update LowLevel set LowLevel.InputCount=ABC.Need,LowLevel.flag=1 from (select Drug_ID,DrugNo,DrugName,DrugSpec,"
             "Manufacturer,sum(InstockTotal) as InstockTotal,UpperLevel,LowLevel,(UpperLevel-sum(InstockTotal)) as Need,"
             "InputCount  from viewLLLevel group by Drug_ID,DrugNo,DrugName,DrugSpec,Manufacturer,UpperLevel,LowLevel,"
             "InputCount) as ABC where ABC.InStockTotal<ABC.LowLevel and  LowLevel.Drug_Id=ABC.Drug_ID ")});
}

void StockLimitPlan::generatePlan()
{
    // The plan is rebuilt from marked short-list drugs with a count above 0, the count becoming
    // the plan's Need; earlier plan rows are dropped.
    m_connection.executeInTransaction(
        kCommand, {Sql("Truncate Table UpperLowLevel"),
                   Sql("Insert Into UpperLowLevel(Drug_ID, Need) select Drug_ID, InputCount from LowLevel where flag=1 and "
                       "InputCount>0")});
}

Sql StockLimitPlan::planListSql(bool lowestPrice, int months, const QDate &serverDate)
{
    if (!lowestPrice) {
        // Without lowestPrice, price and supplier come from the dictionary's lastjj and
        // supplyer_ID, which posting a stock-in sets.
        return "SELECT dbo.UpperLowLevel.Drug_ID, dbo.UpperLowLevel.Need,dbo.UpperLowLevel.SaleAmount, dbo.DrugInfo.DrugNo, "
               "dbo.DrugInfo.lastjj AS inprice, dbo.DrugInfo.DrugName, dbo.DrugInfo.DrugSpec, dbo.DrugInfo.DrugUnit,dbo.DrugInfo.shlv, "
               "dbo.DrugInfo.RetailMoney, dbo.DrugInfo.Manufacturer,dbo.SupplyerInfo.Name AS name FROM dbo.SupplyerInfo RIGHT OUTER "
               "JOIN dbo.DrugInfo ON dbo.SupplyerInfo.Supplyer_ID = dbo.DrugInfo.supplyer_ID RIGHT OUTER JOIN dbo.UpperLowLevel LEFT "
               "OUTER JOIN (SELECT Drug_id, MIN(inprice) AS inprice FROM stock GROUP BY drug_id) Stock ON dbo.UpperLowLevel.Drug_ID = "
               "Stock.Drug_id ON dbo.DrugInfo.Drug_ID = dbo.UpperLowLevel.Drug_ID GROUP BY dbo.UpperLowLevel.Drug_ID, "
               "dbo.UpperLowLevel.Need, dbo.UpperLowLevel.SaleAmount, dbo.DrugInfo.DrugNo, dbo.DrugInfo.lastjj, "
               "dbo.DrugInfo.supplyer_ID, dbo.DrugInfo.DrugName, dbo.DrugInfo.DrugSpec, dbo.DrugInfo.DrugUnit, dbo.DrugInfo.shlv, "
               "dbo.DrugInfo.RetailMoney,dbo.DrugInfo.Manufacturer, dbo.SupplyerInfo.Name";
    }
    // Lowest stored purchase price with tax: InPrice 10 at Shlv 13 gives 11.3; with a month limit
    // the price is rounded to 4 places.
    const Sql price = months > 0 ? Sql("Round(BBB.InPrice*(100+AAA.Shlv)*0.01,4) as Inprice") : Sql("BBB.InPrice*(100+AAA.Shlv)*0.01 as InPrice");
    Sql sql = Sql("SELECT DISTINCT  AAA.Drug_ID, AAA.Need,AAA.SaleAmount, AAA.DrugName, AAA.DrugSpec,AAA.Manufacturer, "
                  "AAA.DrugUnit, AAA.ShlV,AAA.RetailMoney,AAA.Drug_ID AS Drug_ID, ")
        + price
        + ", BBB.Name,AAA.DrugNo  FROM (SELECT dbo.UpperLowLevel.Drug_ID, dbo.UpperLowLevel.Need,dbo.UpperLowLevel.SaleAmount, "
          "dbo.DrugInfo.DrugNo,dbo.DrugInfo.DrugName, dbo.DrugInfo.DrugSpec, dbo.DrugInfo.Manufacturer, "
          "dbo.DrugInfo.DrugUnit,dbo.DrugInfo.Shlv,dbo.DrugInfo.RetailMoney FROM dbo.DrugInfo RIGHT OUTER JOIN dbo.UpperLowLevel ON "
          "dbo.DrugInfo.Drug_ID = dbo.UpperLowLevel.Drug_ID) AAA LEFT OUTER JOIN (SELECT TOP 100 PERCENT a.instocktime, a.Drug_ID, "
          "a.InPrice, dbo.SupplyerInfo.Name FROM dbo.StockInfo a INNER JOIN  dbo.SupplyerInfo ON  a.Supplyer_ID = "
          "dbo.SupplyerInfo.Supplyer_ID INNER JOIN (SELECT Drug_Id, MIN(inprice) AS inprice FROM stockInfo GROUP BY drug_id) b ON "
          "a.InPrice = b.inprice AND a.Drug_ID = b.Drug_Id";
    // months 3 keeps only purchase rows after the server date less three months; 0 or less sets no
    // time limit.
    if (months > 0)
        sql += Sql(" where a.instocktime>") + Sql::day(serverDate.addMonths(-months)) + " ORDER BY a.Drug_ID ) BBB ON AAA.Drug_ID = BBB.Drug_ID";
    else
        sql += " ORDER BY a.Drug_ID) BBB ON AAA.Drug_ID = BBB.Drug_ID";
    return sql;
}

bool StockLimitPlan::planHas(int drugId)
{
    // True when the plan already holds a row for the drug.
    return m_connection.query(kCommand, Sql("select Drug_ID from UpperLowLevel where Drug_id=") + Sql::key(drugId)).rowCount() > 0;
}

void StockLimitPlan::addToPlan(int drugId, double need)
{
    m_connection.execute(kCommand, Sql("insert into UpperLowLevel (Drug_id,Need) values (") + Sql::key(drugId) + "," + Sql::number(need) + ")");
}

void StockLimitPlan::deleteFromPlan(int drugId)
{
    m_connection.execute(kCommand, Sql("delete UpperLowLevel where Drug_id=") + Sql::key(drugId));
}

StockLimitPlan::Typed StockLimitPlan::setPlanNeed(int drugId, const QString &typed, double *need)
{
    if (typed.trimmed().isEmpty())
        return Typed::Empty;
    double quantity = 0;
    if (!readPlainNumberText(typed, &quantity, NumberSign::Any))
        return Typed::NotANumber;
    m_connection.execute(kCommand, Sql("Update UpperLowLevel set Need=") + Sql::number(quantity) + " where Drug_id=" + Sql::key(drugId));
    // need is optional and is set only when the count was written.
    if (need)
        *need = quantity;
    return Typed::Written;
}

void StockLimitPlan::clearPlan()
{
    m_connection.execute(kCommand, "Truncate Table UpperLowLevel");
}

} // namespace qwn
