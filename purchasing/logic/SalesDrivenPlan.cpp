#include "purchasing/SalesDrivenPlan.h"

#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "masterdata/PickerSearch.h"

namespace qwn {

namespace {

const QString kCommand = QStringLiteral("CommandQry");
const QString kAll = QStringLiteral("全部");

void addBoxCondition(QString &filter, const QString &column, const QString &value)
{
    const QString text = value.trimmed();
    if (text.isEmpty() || text == kAll)
        return;
    filter += (filter.isEmpty() ? QStringLiteral(" Where ") : QStringLiteral(" and ")) + column + QLatin1Char('=')
        + sqlTextLiteral(text);
}

} // namespace

// The month's sales lead the join and the confirmed quantities are looked up per drug: with the
// work list on the left of a right join, SQLite walks every sold drug once per listed drug, which
// after a rebuild of a busy year never finishes.
QString SalesDrivenPlan::salesBase(const QDate &from, const QDate &to, bool perWarehouse)
{
    const QString head = perWarehouse
        ? QStringLiteral("SELECT AAA.*, stock.instocktotal AS instocktotal, stock.CabinetName AS CabinetName from( ")
        : QStringLiteral("SELECT AAA.*, stock.instocktotal AS instocktotal from( ");
    const QString stock = perWarehouse
        ? QStringLiteral(" (SELECT drug_id,CabinetName, SUM(instocktotal) AS instocktotal FROM stock where InstockTotal>=0 "
                         " GROUP BY Drug_id,CabinetName) stock ON AAA.Drug_ID = stock.drug_id")
        : QStringLiteral(" (SELECT drug_id, SUM(instocktotal) AS instocktotal FROM stock where InstockTotal>=0 "
                         " GROUP BY Drug_id) stock ON AAA.Drug_ID = stock.drug_id");
    return head
        + QStringLiteral("SELECT dbo.DrugInfo.DrugNo, dbo.DrugInfo.DrugName, dbo.DrugInfo.DrugSpec,dbo.DrugInfo.DrugUnit, "
                         "dbo.DrugInfo.Manufacturer,dbo.DrugInfo.DrugKind,dbo.DrugInfo.DrugType,dbo.DrugInfo.DrugType1,  "
                         "dbo.DrugInfo.PY_Code, dbo.DrugInfo.Item_Code, ISNULL(SaleDetail.saleAmount, 0) AS SaleAmount,  "
                         "SaleDetail.Drug_ID, dbo.RetailInGoods.InputCount FROM     (SELECT "
                         "SUM(SaleAmount) AS saleAmount, Drug_ID    FROM dbo.SaleDetail    WHERE saletime > '")
        + dayText(from) + QStringLiteral("' and saletime<'") + dayText(to.addDays(1))
        + QStringLiteral("'    GROUP BY Drug_ID) SaleDetail LEFT OUTER JOIN dbo.RetailInGoods ON dbo.RetailInGoods.Drug_ID = "
                         "SaleDetail.Drug_ID LEFT OUTER JOIN "
                         "dbo.DrugInfo ON SaleDetail.Drug_ID = dbo.DrugInfo.Drug_ID )AAA LEFT OUTER JOIN")
        + stock;
}

QString SalesDrivenPlan::filterText(const SalesPlanFilter &filter)
{
    QString text;
    const QString search = filter.searchText.trimmed();
    if (!search.isEmpty())
        text = QStringLiteral(" where ") + pickerSearchCondition(filter.searchType, search, filter.likePrefix);
    addBoxCondition(text, QStringLiteral("DrugKind"), filter.kind);
    addBoxCondition(text, QStringLiteral("DrugType"), filter.type1);
    addBoxCondition(text, QStringLiteral("DrugType1"), filter.type2);
    addBoxCondition(text, QStringLiteral("CabinetName"), filter.warehouse);
    return text;
}

bool SalesDrivenPlan::perWarehouse(const SalesPlanFilter &filter)
{
    const QString warehouse = filter.warehouse.trimmed();
    return !warehouse.isEmpty() && warehouse != kAll;
}

QString SalesDrivenPlan::listSql(const QString &base, const SalesPlanFilter &filter, bool threshold, double minimumSales)
{
    QString sql = QStringLiteral("Select * from(select Drug_ID,DrugNo,DrugName,DrugSpec,DrugUnit,Manufacturer,sum(InstockTotal) as "
                                 "InstockTotal,round(sum(saleAmount)/sum(saleAmount+instockTotal),3)*100 as wcl,sum(saleAmount) as "
                                 "saleAmount,sum((saleAmount-instockTotal)) as Need,InputCount  from (")
        + base + filterText(filter)
        + QStringLiteral(") viewRetailInGoods where saleAmount>-instockTotal group by Drug_ID,DrugNo,DrugName,DrugSpec,DrugUnit,"
                         "Manufacturer,InputCount ) DERIVEDTBL ");
    if (threshold)
        sql += QStringLiteral(" where SaleAmount>") + generalNumberText(minimumSales);
    return sql;
}

void SalesDrivenPlan::rebuild(const QString &base, const SalesPlanFilter &filter)
{
    m_connection.executeInTransaction(kCommand,
                                      {QStringLiteral("TrunCate Table RetailInGoods"),
                                       QStringLiteral("Insert Into RetailInGoods(Drug_ID) select Drug_ID from (SELECT Drug_ID from (")
                                           + base + filterText(filter)
                                           + QStringLiteral(") viewRetailInGoods group by Drug_ID ) DERIVEDTBL")});
}

SalesDrivenPlan::Typed SalesDrivenPlan::confirm(int drugId, const QString &typed, double saleAmount)
{
    if (typed.trimmed().isEmpty())
        return Typed::Empty;
    double quantity = 0;
    if (!readNumberText(typed, &quantity))
        return Typed::NotANumber;
    m_connection.execute(kCommand, QStringLiteral("update RetailInGoods set InputCount=") + generalNumberText(quantity)
                                       + (quantity > 0 ? QStringLiteral(",flag=1,SaleAmount=") : QStringLiteral(",flag=0,SaleAmount="))
                                       + generalNumberText(saleAmount) + QStringLiteral(" where Drug_ID=") + QString::number(drugId));
    return Typed::Written;
}

void SalesDrivenPlan::autoConfirm(const QString &list)
{
    m_connection.executeInTransaction(
        kCommand, {QStringLiteral("update RetailInGoods set RetailInGoods.flag=0"),
                   QStringLiteral("update RetailInGoods set RetailInGoods.InputCount=ABC.Need,RetailInGoods.flag=1,"
                                  "RetailInGoods.SaleAmount=ABC.SaleAmount from (")
                       + list + QStringLiteral(") as ABC where  RetailInGoods.Drug_Id=ABC.Drug_ID ")});
}

void SalesDrivenPlan::generatePlan()
{
    m_connection.executeInTransaction(
        kCommand, {QStringLiteral("Truncate Table UpperLowLevel"),
                   QStringLiteral("Insert Into UpperLowLevel(Drug_ID, Need,SaleAmount) select Drug_ID, InputCount,saleAmount from "
                                  "RetailInGoods where flag=1 and InputCount>0")});
}

} // namespace qwn
