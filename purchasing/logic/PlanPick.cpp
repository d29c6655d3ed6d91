/*
 * Builds the drug picker's queries on viewDrugCaiGou and computes the quantity it proposes.
 */
#include "purchasing/PlanPick.h"

#include <cmath>

namespace qwn::PlanPick {

Sql searchSql(const Sql &condition)
{
    return Sql("Select Top 200 * from viewDrugCaiGou Where ") + condition;
}

Sql firstDrugsSql()
{
    return "select top 200 * from viewDrugCaiGou order by DrugName";
}

Sql categorySql(const QString &classCode)
{
    return Sql("Select * from viewDrugCaiGou Where DrugNo like ") + Sql::likeStart(classCode.trimmed());
}

int suggestedQuantity(double upperLevel, double stock)
{
    // Upper 50 with stock -1 proposes 50; upper 50 with stock 47.6 gives trunc(2.4), so 2. A
    // result of 0 or less, or one too large for int, gives 0.
    const double missing = std::trunc(upperLevel - (stock == -1 ? 0 : stock));
    return missing > 0 && missing < 2147483647.0 ? int(missing) : 0;
}

} // namespace qwn::PlanPick
