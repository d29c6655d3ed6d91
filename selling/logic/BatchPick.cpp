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

} // namespace BatchPick

} // namespace qwn
