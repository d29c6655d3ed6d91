/*
 * Builds the batch picker's stock queries, each limited to approved batches with stock and
 * followed by the till's cabinet condition.
 */
#include "selling/BatchPick.h"

#include "selling/RetailTill.h"

namespace qwn {

namespace BatchPick {

namespace {

const Sql kOrder(" Order by DrugName,ValidTime");

} // namespace

Sql searchSql(const Sql &condition, const QList<int> &cabinetFilter, bool ordered)
{
    // The caller's condition follows the trailing "and ", so it must be a whole predicate of its
    // own.
    return Sql("Select Top 1000 * from viewStock Where InStockTotal>0 and IsChecked='1' and ") + condition
        + RetailTill::cabinetCondition(cabinetFilter) + (ordered ? kOrder : Sql());
}

Sql allBatchesSql(const QList<int> &cabinetFilter)
{
    return Sql("select * from ViewStock where InStockTotal>0 and IsChecked='1'") + RetailTill::cabinetCondition(cabinetFilter) + kOrder;
}

} // namespace BatchPick

} // namespace qwn
