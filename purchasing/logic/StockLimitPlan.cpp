#include "purchasing/StockLimitPlan.h"

#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "masterdata/PickerSearch.h"

#include <QStringList>

namespace qwn {

namespace {

const QString kCommand = QStringLiteral("CommandQry");

QString workTable(StockLimitPlan::List list)
{
    return list == StockLimitPlan::List::Over ? QStringLiteral("UpperLevel") : QStringLiteral("LowLevel");
}

QString view(StockLimitPlan::List list)
{
    return list == StockLimitPlan::List::Over ? QStringLiteral("viewULLevel") : QStringLiteral("viewLLLevel");
}

QString listCondition(StockLimitPlan::List list)
{
    return list == StockLimitPlan::List::Over ? QStringLiteral(" DERIVEDTBL where InstockTotal>UpperLevel and Need<0 ")
                                              : QStringLiteral(" DERIVEDTBL where InstockTotal<LowLevel and Need>0 ");
}

} // namespace

QString StockLimitPlan::listSql(List list)
{
    return QStringLiteral("Select * from(select Drug_ID,DrugNo,DrugName,DrugSpec,Manufacturer,sum(InstockTotal) as InstockTotal,"
                          "UpperLevel,LowLevel,(UpperLevel-sum(InstockTotal)) as Need,InputCount ")
        + QStringLiteral(" from ") + view(list)
        + QStringLiteral(" group by Drug_ID,DrugNo,DrugName,DrugSpec,Manufacturer,UpperLevel,LowLevel,InputCount)")
        + listCondition(list);
}

QString StockLimitPlan::searchSql(List list, int type, const QString &text, const QString &likePrefix)
{
    return QStringLiteral("Select * from(select Drug_ID,DrugNo,DrugName,PY_Code,Item_Code,DrugSpec,Manufacturer,sum(InstockTotal) as "
                          "InstockTotal,UpperLevel,LowLevel,(UpperLevel-sum(InstockTotal)) as Need,InputCount ")
        + QStringLiteral(" from ") + view(list) + QStringLiteral(" Where ")
        + pickerSearchCondition(type, text.trimmed(), likePrefix)
        + QStringLiteral(" group by Drug_ID,DrugNo,DrugName,PY_Code,Item_Code,DrugSpec,Manufacturer,UpperLevel,LowLevel,InputCount)")
        + listCondition(list);
}

void StockLimitPlan::rebuild(List list)
{
    const QString table = workTable(list);
    m_connection.executeInTransaction(
        kCommand,
        {QStringLiteral("TrunCate Table ") + table,
         QStringLiteral("Insert Into ") + table
             + QStringLiteral("(Drug_ID, LowLevel, UpperLevel) select Drug_ID, LowLevel, UpperLevel from (SELECT Drug_ID, LowLevel, "
                              "UpperLevel  FROM (SELECT dbo.DrugInfo.Drug_ID, dbo.DrugInfo.LowLevel, dbo.DrugInfo.UpperLevel, "
                              "dbo.Stock.InStocktotal FROM dbo.DrugInfo RIGHT OUTER JOIN dbo.Stock ON dbo.DrugInfo.Drug_ID = "
                              "dbo.Stock.Drug_ID) DERIVEDTBL GROUP BY Drug_ID, LowLevel, UpperLevel) DERIVEDTBL")});
}

StockLimitPlan::Typed StockLimitPlan::confirm(List list, int drugId, const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return Typed::Empty;
    double quantity = 0;
    if (!readNumberText(typed, &quantity))
        return Typed::NotANumber;
    QString sql = QStringLiteral("update ") + workTable(list) + QStringLiteral(" set InputCount=") + generalNumberText(quantity);
    if (list == List::Short)
        sql += quantity > 0 ? QStringLiteral(",flag=1") : QStringLiteral(",flag=0");
    m_connection.execute(kCommand, sql + QStringLiteral(" where Drug_ID=") + QString::number(drugId));
    return Typed::Written;
}

void StockLimitPlan::autoConfirm()
{
    m_connection.executeInTransaction(
        kCommand,
        {QStringLiteral("update LowLevel set LowLevel.InputCount=ABC.Need,LowLevel.flag=1 from (select Drug_ID,DrugNo,DrugName,DrugSpec,"
                        "Manufacturer,sum(InstockTotal) as InstockTotal,UpperLevel,LowLevel,(UpperLevel-sum(InstockTotal)) as Need,"
                        "InputCount  from viewLLLevel group by Drug_ID,DrugNo,DrugName,DrugSpec,Manufacturer,UpperLevel,LowLevel,"
                        "InputCount) as ABC where ABC.InStockTotal<ABC.LowLevel and  LowLevel.Drug_Id=ABC.Drug_ID ")});
}

void StockLimitPlan::generatePlan()
{
    m_connection.executeInTransaction(
        kCommand, {QStringLiteral("Truncate Table UpperLowLevel"),
                   QStringLiteral("Insert Into UpperLowLevel(Drug_ID, Need) select Drug_ID, InputCount from LowLevel where flag=1 and "
                                  "InputCount>0")});
}

QString StockLimitPlan::planListSql(bool lowestPrice, int months, const QDate &serverDate)
{
    if (!lowestPrice) {
        return QStringLiteral(
            "SELECT dbo.UpperLowLevel.Drug_ID, dbo.UpperLowLevel.Need,dbo.UpperLowLevel.SaleAmount, dbo.DrugInfo.DrugNo, "
            "dbo.DrugInfo.lastjj AS inprice, dbo.DrugInfo.DrugName, dbo.DrugInfo.DrugSpec, dbo.DrugInfo.DrugUnit,dbo.DrugInfo.shlv, "
            "dbo.DrugInfo.RetailMoney, dbo.DrugInfo.Manufacturer,dbo.SupplyerInfo.Name AS name FROM dbo.SupplyerInfo RIGHT OUTER "
            "JOIN dbo.DrugInfo ON dbo.SupplyerInfo.Supplyer_ID = dbo.DrugInfo.supplyer_ID RIGHT OUTER JOIN dbo.UpperLowLevel LEFT "
            "OUTER JOIN (SELECT Drug_id, MIN(inprice) AS inprice FROM stock GROUP BY drug_id) Stock ON dbo.UpperLowLevel.Drug_ID = "
            "Stock.Drug_id ON dbo.DrugInfo.Drug_ID = dbo.UpperLowLevel.Drug_ID GROUP BY dbo.UpperLowLevel.Drug_ID, "
            "dbo.UpperLowLevel.Need, dbo.UpperLowLevel.SaleAmount, dbo.DrugInfo.DrugNo, dbo.DrugInfo.lastjj, "
            "dbo.DrugInfo.supplyer_ID, dbo.DrugInfo.DrugName, dbo.DrugInfo.DrugSpec, dbo.DrugInfo.DrugUnit, dbo.DrugInfo.shlv, "
            "dbo.DrugInfo.RetailMoney,dbo.DrugInfo.Manufacturer, dbo.SupplyerInfo.Name");
    }
    const QString price = months > 0 ? QStringLiteral("Round(BBB.InPrice*(100+AAA.Shlv)*0.01,4) as Inprice")
                                     : QStringLiteral("BBB.InPrice*(100+AAA.Shlv)*0.01 as InPrice");
    QString sql = QStringLiteral("SELECT DISTINCT  AAA.Drug_ID, AAA.Need,AAA.SaleAmount, AAA.DrugName, AAA.DrugSpec,AAA.Manufacturer, "
                                 "AAA.DrugUnit, AAA.ShlV,AAA.RetailMoney,AAA.Drug_ID AS Drug_ID, ")
        + price
        + QStringLiteral(
            ", BBB.Name,AAA.DrugNo  FROM (SELECT dbo.UpperLowLevel.Drug_ID, dbo.UpperLowLevel.Need,dbo.UpperLowLevel.SaleAmount, "
            "dbo.DrugInfo.DrugNo,dbo.DrugInfo.DrugName, dbo.DrugInfo.DrugSpec, dbo.DrugInfo.Manufacturer, "
            "dbo.DrugInfo.DrugUnit,dbo.DrugInfo.Shlv,dbo.DrugInfo.RetailMoney FROM dbo.DrugInfo RIGHT OUTER JOIN dbo.UpperLowLevel ON "
            "dbo.DrugInfo.Drug_ID = dbo.UpperLowLevel.Drug_ID) AAA LEFT OUTER JOIN (SELECT TOP 100 PERCENT a.instocktime, a.Drug_ID, "
            "a.InPrice, dbo.SupplyerInfo.Name FROM dbo.StockInfo a INNER JOIN  dbo.SupplyerInfo ON  a.Supplyer_ID = "
            "dbo.SupplyerInfo.Supplyer_ID INNER JOIN (SELECT Drug_Id, MIN(inprice) AS inprice FROM stockInfo GROUP BY drug_id) b ON "
            "a.InPrice = b.inprice AND a.Drug_ID = b.Drug_Id");
    if (months > 0) {
        sql += QStringLiteral(" where a.instocktime>'") + serverDate.addMonths(-months).toString(QStringLiteral("yyyy-MM-dd"))
            + QStringLiteral("' ORDER BY a.Drug_ID ) BBB ON AAA.Drug_ID = BBB.Drug_ID");
    } else {
        sql += QStringLiteral(" ORDER BY a.Drug_ID) BBB ON AAA.Drug_ID = BBB.Drug_ID");
    }
    return sql;
}

bool StockLimitPlan::planHas(int drugId)
{
    return m_connection.query(kCommand, QStringLiteral("select Drug_ID from UpperLowLevel where Drug_id=") + QString::number(drugId))
               .rowCount()
        > 0;
}

void StockLimitPlan::addToPlan(int drugId, double need)
{
    m_connection.execute(kCommand, QStringLiteral("insert into UpperLowLevel (Drug_id,Need) values (") + QString::number(drugId)
                                       + QLatin1Char(',') + generalNumberText(need) + QLatin1Char(')'));
}

void StockLimitPlan::deleteFromPlan(int drugId)
{
    m_connection.execute(kCommand, QStringLiteral("delete UpperLowLevel where Drug_id=") + QString::number(drugId));
}

StockLimitPlan::Typed StockLimitPlan::setPlanNeed(int drugId, const QString &typed, double *need)
{
    if (typed.trimmed().isEmpty())
        return Typed::Empty;
    double quantity = 0;
    if (!readNumberText(typed, &quantity))
        return Typed::NotANumber;
    m_connection.execute(kCommand, QStringLiteral("Update UpperLowLevel set Need=") + generalNumberText(quantity)
                                       + QStringLiteral(" where Drug_id=") + QString::number(drugId));
    if (need)
        *need = quantity;
    return Typed::Written;
}

void StockLimitPlan::clearPlan()
{
    m_connection.execute(kCommand, QStringLiteral("Truncate Table UpperLowLevel"));
}

} // namespace qwn
