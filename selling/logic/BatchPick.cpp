#include "selling/BatchPick.h"


namespace qwn {

namespace BatchPick {

namespace {

const QString kOrder = QStringLiteral(" Order by DrugName,ValidTime");

QString cabinetCondition(const QString &cabinetFilter)
{
    if (cabinetFilter.isEmpty() || cabinetFilter == QLatin1String("0"))
        return QString();
    return QStringLiteral(" and ( Cabinet_ID=") + cabinetFilter + QStringLiteral(")");
}

} // namespace

QString searchSql(const QString &condition, const QString &cabinetFilter, bool ordered)
{
    return QStringLiteral("Select Top 1000 * from viewStock Where InStockTotal>0 and IsChecked='1' and ") + condition
        + cabinetCondition(cabinetFilter) + (ordered ? kOrder : QString());
}

QString allBatchesSql(const QString &cabinetFilter)
{
    return QStringLiteral("select * from ViewStock where InStockTotal>0 and IsChecked='1'") + cabinetCondition(cabinetFilter) + kOrder;
}

void storePicked(const StockRow &row)
{
    gPickedDrugID = row.drugId;
    gPickedStockID = row.stockId;
    gPickedInPrice = row.inPrice;
    gPickedManufacturer = row.manufacturer;
    gPickedDrugSpec = row.drugSpec;
    gPickedBatchNo = row.passelNo;
    gPickedDrugNo = row.drugNo;
    gPickedDrugUnit = row.drugUnit;
    gPickedQuantity = row.inStockTotal;
    gPickedTradePrice = row.tradePrice;
    gPickedTradePrice2 = row.tradePrice2;
    gPickedRetailPrice = row.retailMoney;
    gPickedDrugName = row.drugName;
    gPickedExtra = row.cabinetName;
    gPickedChangeSale = row.changeSale;
    gPickedNoDiscount = row.notZk;
    gPickedSpecialPrice = row.isTj;
}

StockRow pickedRow()
{
    StockRow row;
    row.drugId = gPickedDrugID;
    row.stockId = gPickedStockID;
    row.inPrice = gPickedInPrice;
    row.manufacturer = gPickedManufacturer;
    row.drugSpec = gPickedDrugSpec;
    row.passelNo = gPickedBatchNo;
    row.drugNo = gPickedDrugNo;
    row.drugUnit = gPickedDrugUnit;
    row.inStockTotal = gPickedQuantity;
    row.tradePrice = gPickedTradePrice;
    row.tradePrice2 = gPickedTradePrice2;
    row.retailMoney = gPickedRetailPrice;
    row.drugName = gPickedDrugName;
    row.cabinetName = gPickedExtra;
    row.changeSale = gPickedChangeSale;
    row.notZk = gPickedNoDiscount;
    row.isTj = gPickedSpecialPrice;
    return row;
}

} // namespace BatchPick

} // namespace qwn
