#include "inventory/StockWarnings.h"

#include "common/SqlValue.h"
#include "common/TextRoutines.h"

namespace qwn {

namespace {

QString perDrugStock(bool withRate)
{
    const QLatin1String rate(withRate ? ",shlv" : "");
    return QStringLiteral("SELECT * FROM (SELECT DrugNo,Drug_ID, DrugName, DrugUnit, SUM(InstockTotal) AS InstockTotal,MedicamentType,"
                          "LowLevel, DrugSpec, Manufacturer")
           + rate + QStringLiteral(" FROM (select * from viewStock where DisUse=0)ViewStock GROUP BY DrugNo,Drug_ID, LowLevel, DrugName, DrugSpec, "
                                   "Manufacturer, DrugUnit,MedicamentType")
           + rate + QStringLiteral(") Stock");
}

QString threshold(int customLevel)
{
    return customLevel > 0 ? QStringLiteral(" Where InstockTotal<") + QString::number(customLevel) + QStringLiteral(" and InstockTotal>=0 ")
                           : QStringLiteral(" Where InstockTotal<LowLevel and InstockTotal>=0 ");
}

bool chosen(const QString &box)
{
    const QString text = box.trimmed();
    return !text.isEmpty() && text != QStringLiteral("全部");
}

} // namespace

QString StockWarnings::lowStockSql(int customLevel, const QString &drugNo)
{
    QString sql = perDrugStock(false) + threshold(customLevel);
    if (!drugNo.trimmed().isEmpty())
        sql += QStringLiteral(" and DrugNO like") + likeStartLiteral(drugNo.trimmed());
    return sql + QStringLiteral(" order by DrugName");
}

QString StockWarnings::purchaseCheckSql(int customLevel)
{
    return QStringLiteral("select DISTINCT AAA.DrugNo,AAA.Drug_ID,AAA.DrugName,AAA.DrugUnit,AAA.InstockTotal,AAA.LowLevel,AAA.DrugSpec,"
                          "AAA.Manufacturer,BBB.Name,round(BBB.Inprice*(100+AAA.shlv)*0.01,4) as InPrice  from (")
           + perDrugStock(true) + threshold(customLevel)
           + QStringLiteral(" ) AAA LEFT OUTER JOIN (SELECT a.Stock_ID, a.Drug_ID, a.InPrice, SupplyerInfo_2.Name FROM dbo.Stock a INNER JOIN "
                            "(select * from dbo.SupplyerInfo where DisUse=0) SupplyerInfo_2  ON a.Supplyer_ID = SupplyerInfo_2.Supplyer_ID "
                            "INNER JOIN (SELECT Drug_Id, MIN(inprice) AS inprice FROM stock GROUP BY drug_id) b ON a.InPrice = b.inprice AND "
                            "a.Drug_ID = b.Drug_Id) BBB ON AAA.Drug_ID=BBB.Drug_ID");
}

QString StockWarnings::overStockSql(int days, const QDate &today)
{
    return QStringLiteral("Exec NoOutStockinfo ") + QString::number(days) + QLatin1Char(',') + dateLiteral(today);
}

QString StockWarnings::nearExpirySql(const ExpiryFilter &filter)
{
    const QString period = filter.byDays
                               ? QStringLiteral("DateDiff(day,") + dateLiteral(filter.today) + QStringLiteral(",ValidTime)<")
                                     + QString::number(filter.days)
                               : QStringLiteral("ValidTime>=") + dateLiteral(filter.from) + QStringLiteral(" and ValidTime<=")
                                     + dateLiteral(filter.to);
    QString select;
    QString grouping;
    if (!filter.ignoreWarehouse && !filter.ignoreOther) {
        select = QStringLiteral("Select * from ViewStock Where ");
    } else if (filter.ignoreWarehouse && !filter.ignoreOther) {
        select = QStringLiteral("Select DrugNo,DrugName,DrugSpec,PasselNO,InStocktime,sum(InstockTotal) as InstockTotal,ManufacturerTime,ValidTime,"
                                "ValidDay,Manufacturer,Supplyer from ViewStock Where ");
        grouping = QStringLiteral(" Group by DrugNo,DrugName,DrugSpec,PasselNO,InStocktime,ManufacturerTime,ValidTime,ValidDay,Manufacturer,Supplyer ");
    } else if (!filter.ignoreWarehouse) {
        select = QStringLiteral("Select DrugNo,DrugName,DrugSpec,PasselNO,sum(InstockTotal) as InstockTotal,CabinetName,ValidTime,Manufacturer from "
                                "ViewStock Where ");
        grouping = QStringLiteral(" Group by DrugNo,DrugName,DrugSpec,PasselNO,CabinetName,ValidTime,Manufacturer ");
    } else {
        select = QStringLiteral("Select DrugNo,DrugName,DrugSpec,PasselNO,sum(InstockTotal) as InstockTotal,ValidTime,Manufacturer from ViewStock Where ");
        grouping = QStringLiteral(" Group by DrugNo,DrugName,DrugSpec,PasselNO,ValidTime,Manufacturer ");
    }
    QString sql = select + period + QStringLiteral(" and InStockTotal>0");
    if (!filter.invoiceNo.trimmed().isEmpty())
        sql += QStringLiteral(" and InVoiceNo<>") + sqlTextLiteral(filter.invoiceNo.trimmed());
    if (chosen(filter.drugType))
        sql += QStringLiteral(" and DrugType=") + sqlTextLiteral(filter.drugType.trimmed());
    if (chosen(filter.drugKind))
        sql += QStringLiteral(" and DrugKind=") + sqlTextLiteral(filter.drugKind.trimmed());
    if (!filter.drugNo.trimmed().isEmpty())
        sql += QStringLiteral(" and DrugNO like") + likeStartLiteral(filter.drugNo.trimmed());
    return sql + grouping;
}

} // namespace qwn
