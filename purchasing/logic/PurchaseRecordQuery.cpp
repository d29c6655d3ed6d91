#include "purchasing/PurchaseRecordQuery.h"

#include "common/SqlValue.h"
#include "common/TextRoutines.h"

namespace qwn::PurchaseRecordQuery {

namespace {

const QString kAll = QStringLiteral("全部");

// The batches on hand with the columns of the posted lines, for deleting what a batch left
// behind in every warehouse. The derived table has no order of its own (the list's ordering
// clause orders it), so the server merges it into the filtering query instead of reading every
// batch first.
const QString kCurrentBatches = QStringLiteral(
    "Select * from (SELECT Stock.Stock_ID, Stock.InStock_ID, Stock.Drug_ID, Stock.Supplyer_ID, Stock.InStocktime,"
    " Stock.ManufacturerTime, Stock.PasselNO, Stock.ValidTime, ROUND(Stock.InStocktotal, 4) AS InStocktotal,"
    " ROUND(Stock.InPrice, 4) AS InPrice, ROUND(Stock.InStockMoney, 4) AS InstockMoney,"
    " ROUND(Stock.InStockMoney*(isNull(druginfo.shlv,0)+100)*0.01, 4) AS ShlvMoney, Stock.InStockNO, Stock.InvoiceNo,"
    " ROUND(DrugInfo.RetailMoney, 4) AS RetailMoney, Stock.CabinetName, Stock.Quality, DrugInfo.DrugName, DrugInfo.DrugSpec,"
    " DrugInfo.Manufacturer, DrugInfo.DrugType, DrugInfo.DrugType1, DrugInfo.DrugType2, DrugInfo.DrugKind,"
    " DrugInfo.MedicamentType, DrugInfo.DrugUnit, DrugInfo.shlv, DrugInfo.PY_Code, DrugInfo.Item_Code, SupplyerInfo.Name,"
    " DrugInfo.PassNo, DrugInfo.RegisterNo, Stock.CheckDate, Stock.CheckName, DrugInfo.AllowNo, DrugInfo.DrugNation,"
    " Stock.Oper_ID, UserInfo.UserName, Stock.DoWay, Stock.ProducingArea, DrugInfo.DrugNo,DrugInfo.gspys,"
    " ROUND((ISNULL(dbo.DrugInfo.shlv, 0) + 100) * dbo.Stock.InPrice*0.01,4) AS hshj"
    " FROM Stock LEFT OUTER JOIN UserInfo ON Stock.Oper_ID = UserInfo.UserID LEFT OUTER JOIN"
    " SupplyerInfo ON Stock.Supplyer_ID = SupplyerInfo.Supplyer_ID LEFT OUTER JOIN"
    " DrugInfo ON Stock.Drug_ID = DrugInfo.Drug_ID) abc");

} // namespace

QStringList kindItems()
{
    return {kAll, QStringLiteral("采购入库"), QStringLiteral("采购退货"), QStringLiteral("采购退补"), QStringLiteral("其它入库")};
}

QStringList orderItems()
{
    return {QStringLiteral("入库次序"), QStringLiteral("入库时间"), QStringLiteral("编号"), QStringLiteral("通用名")};
}

QStringList nationItems()
{
    return {kAll, QStringLiteral("进口药"), QStringLiteral("非进口药")};
}

QStringList gspTypeItems()
{
    return {kAll, QStringLiteral("普通药品"), QStringLiteral("医疗器械"), QStringLiteral("进口药品"), QStringLiteral("中 药 材")};
}

PurchaseLineKind kindOf(const QString &billNumber)
{
    const QString prefix = billNumber.trimmed().left(2).toUpper();
    if (prefix == QLatin1String("CR"))
        return PurchaseLineKind::Purchase;
    if (prefix == QLatin1String("CT"))
        return PurchaseLineKind::Return;
    if (prefix == QLatin1String("TB"))
        return PurchaseLineKind::MakeUp;
    if (prefix == QLatin1String("QR"))
        return PurchaseLineKind::OtherStockIn;
    return PurchaseLineKind::Other;
}

QColor colourOf(PurchaseLineKind kind)
{
    switch (kind) {
    case PurchaseLineKind::Return:
        return QColor(Qt::red);
    case PurchaseLineKind::MakeUp:
        return QColor(0x80, 0x00, 0x80);
    case PurchaseLineKind::OtherStockIn:
        return QColor(Qt::blue);
    case PurchaseLineKind::Purchase:
    case PurchaseLineKind::Other:
        break;
    }
    return {};
}

QString listSql(const PurchaseRecordFilter &f)
{
    QString sql = f.currentBatches ? kCurrentBatches : QStringLiteral("Select * from ViewStockNote as abc ");
    sql += QStringLiteral("  where InStockTime>=") + dateLiteral(f.start) + QStringLiteral(" and InStockTime<=")
        + dateLiteral(f.end);
    sql += QStringLiteral(" and Upper(PY_Code) like ") + likeStartLiteral(f.pinyin.trimmed().toUpper(), f.likePrefix.trimmed());
    if (!f.drugName.trimmed().isEmpty())
        sql += QStringLiteral(" and DrugName like ") + likeStartLiteral(f.drugName.trimmed());
    if (!f.drugNo.trimmed().isEmpty())
        sql += QStringLiteral(" and DrugNo like ") + likeStartLiteral(f.drugNo.trimmed());
    if (!f.supplier.trimmed().isEmpty())
        sql += QStringLiteral(" and Name=") + sqlTextLiteral(f.supplier.trimmed());
    if (f.drugType != kAll)
        sql += QStringLiteral(" and DrugType=") + sqlTextLiteral(f.drugType);
    if (f.drugKind != kAll)
        sql += QStringLiteral(" and DrugKind=") + sqlTextLiteral(f.drugKind);
    if (f.nation == 1 || f.nation == 2)
        sql += QStringLiteral(" and DrugNation=") + sqlTextLiteral(f.nation == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    if (!f.freeCondition.trimmed().isEmpty())
        sql += QStringLiteral(" and ") + f.freeCondition;
    if (!f.hiddenInvoice.isEmpty())
        sql += QStringLiteral(" and InVoiceNo<>") + sqlTextLiteral(f.hiddenInvoice);
    const QString cabinet = f.cabinet.trimmed();
    if (!cabinet.isEmpty() && cabinet != kAll)
        sql += QStringLiteral(" and CabinetName=") + sqlTextLiteral(cabinet);
    if (!f.operatorId.trimmed().isEmpty())
        sql += QStringLiteral(" and Oper_ID=") + sqlTextLiteral(f.operatorId.trimmed());
    static const QStringList kindPatterns{QString(), QStringLiteral("CR%"), QStringLiteral("CT%"), QStringLiteral("TB%"),
                                          QStringLiteral("QR%")};
    if (f.kind >= 1 && f.kind <= 4)
        sql += QStringLiteral(" and InStock_ID like ") + sqlTextLiteral(kindPatterns.at(f.kind));
    if (f.gspType > 0)
        sql += QStringLiteral(" and gspys=") + sqlTextLiteral(QString::number(f.gspType - 1));
    return sql;
}

QString orderClause(int order)
{
    switch (order) {
    case 0:
        return QStringLiteral(" Order by Stock_ID");
    case 1:
        return QStringLiteral(" Order by InStockTime");
    case 2:
        return QStringLiteral(" Order by DrugNo");
    default:
        return QStringLiteral(" Order by DrugName");
    }
}

QString taxInclusiveTotalSql(const QString &listSql)
{
    return QStringLiteral("select Sum(Instocktotal*hshj) as InstockMoney from (") + listSql + QStringLiteral(")ABC");
}

QString retailTotalSql(const QString &listSql)
{
    return QStringLiteral("select Sum(Instocktotal*RetailMoney) as OutMoney from (") + listSql + QStringLiteral(")ABC");
}

} // namespace qwn::PurchaseRecordQuery
