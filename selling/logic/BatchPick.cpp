#include "selling/BatchPick.h"


namespace qwn {

namespace BatchPick {

namespace {

const QString kOrder = QStringLiteral(" Order by DrugName,ValidTime");

// The picker's base class takes its statements as text, and the search condition comes as text.
QString cabinetCondition(const QString &cabinetFilter)
{
    return RetailTill::cabinetCondition(cabinetFilter).text();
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

} // namespace BatchPick

} // namespace qwn
