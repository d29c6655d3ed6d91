/*
 * Builds the purchase-record window's SQL and its choice lists. list assembles a select over
 * either the ViewStockNote view or the batches on hand, adding one condition for each filled
 * filter. ordering supplies the order clause separately, and the two total builders wrap a list
 * statement as a derived table to sum it. kindOf reads a bill number's prefix, and colourOf maps
 * that kind to a row colour. The choice lists' positions are the integers held by the filter's
 * kind, gspType and order fields.
 */
#include "purchasing/PurchaseRecordQuery.h"

namespace qwn::PurchaseRecordQuery {

namespace {

const QString kAll = QStringLiteral("全部");

// The batches on hand with the columns of the posted lines, for deleting what a batch left
// behind in every warehouse. The derived table has no order of its own (the list's ordering
// clause orders it), so the server merges it into the filtering query instead of reading every
// batch first.
const Sql kCurrentBatches(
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

// The prefix is trimmed and upper-cased, so " cr001" counts as a purchase. A number shorter than
// two letters, or with any other prefix, falls to Other.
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
        // Make-up lines are drawn in purple, RGB 128,0,128.
        return QColor(0x80, 0x00, 0x80);
    case PurchaseLineKind::OtherStockIn:
        return QColor(Qt::blue);
    case PurchaseLineKind::Purchase:
    case PurchaseLineKind::Other:
        break;
    }
    return {};
}

Sql list(const PurchaseRecordFilter &f)
{
    // Both sources are aliased abc, and the conditions below name the same columns on either one.
    Sql sql = f.currentBatches ? kCurrentBatches : Sql("Select * from ViewStockNote as abc ");
    // The date range is added unconditionally and is inclusive at both ends.
    sql += Sql("  where InStockTime>=") + Sql::day(f.start) + " and InStockTime<=" + Sql::day(f.end);
    // Unlike the other text filters, the pinyin condition is added even when the pinyin box is
    // empty.
    sql += Sql(" and Upper(PY_Code) like ") + Sql::likeTypedStart(f.pinyin.trimmed().toUpper(), f.likePrefix.trimmed());
    if (!f.drugName.trimmed().isEmpty())
        sql += Sql(" and DrugName like ") + Sql::likeTypedStart(f.drugName.trimmed());
    if (!f.drugNo.trimmed().isEmpty())
        sql += Sql(" and DrugNo like ") + Sql::likeTypedStart(f.drugNo.trimmed());
    if (!f.supplier.trimmed().isEmpty())
        sql += Sql(" and Name=") + Sql::trimmedText(f.supplier);
    if (f.drugType != kAll)
        sql += Sql(" and DrugType=") + Sql::text(f.drugType);
    if (f.drugKind != kAll)
        sql += Sql(" and DrugKind=") + Sql::text(f.drugKind);
    // Nation 1 tests DrugNation '1' and nation 2 tests '0'; 0 or any other value adds nothing.
    if (f.nation == 1 || f.nation == 2)
        sql += Sql(" and DrugNation=") + Sql::text(f.nation == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    if (!f.freeCondition.trimmed().isEmpty())
        sql += " and " + Sql::typedCondition(f.freeCondition);
    // hiddenInvoice is compared untrimmed, and rows carrying that invoice number are left out.
    if (!f.hiddenInvoice.isEmpty())
        sql += Sql(" and InVoiceNo<>") + Sql::text(f.hiddenInvoice);
    const QString cabinet = f.cabinet.trimmed();
    if (!cabinet.isEmpty() && cabinet != kAll)
        sql += Sql(" and CabinetName=") + Sql::text(cabinet);
    if (!f.operatorId.trimmed().isEmpty())
        sql += Sql(" and Oper_ID=") + Sql::trimmedText(f.operatorId);
    // Index 0 is empty so the positions match kindItems(). Kind 1 selects CR%, 2 CT%, 3 TB% and 4
    // QR%; any other kind adds nothing.
    static const QStringList kindPatterns{QString(), QStringLiteral("CR%"), QStringLiteral("CT%"), QStringLiteral("TB%"),
                                          QStringLiteral("QR%")};
    if (f.kind >= 1 && f.kind <= 4)
        sql += Sql(" and InStock_ID like ") + Sql::likePattern(kindPatterns.at(f.kind));
    // gspys is a text column: the type's number goes in quoted.
    if (f.gspType > 0)
        sql += Sql(" and gspys=") + Sql::text(QString::number(f.gspType - 1));
    return sql;
}

Sql ordering(int order)
{
    // Positions follow orderItems(), and any value other than 0 to 2 orders by DrugName.
    switch (order) {
    case 0:
        return " Order by Stock_ID";
    case 1:
        return " Order by InStockTime";
    case 2:
        return " Order by DrugNo";
    default:
        return " Order by DrugName";
    }
}

Sql taxInclusiveTotalSql(const Sql &list)
{
    // The statement passed in must be list()'s result without its ordering, since it becomes a
    // derived table here. The sum totals quantity times tax price over every listed row.
    return Sql("select Sum(Instocktotal*hshj) as InstockMoney from (") + list + ")ABC";
}

Sql retailTotalSql(const Sql &list)
{
    // Totals quantity times RetailMoney over the same rows.
    return Sql("select Sum(Instocktotal*RetailMoney) as OutMoney from (") + list + ")ABC";
}

} // namespace qwn::PurchaseRecordQuery
