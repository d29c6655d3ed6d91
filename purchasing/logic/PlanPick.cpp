#include "purchasing/PlanPick.h"

#include "common/SqlValue.h"
#include "common/TextRoutines.h"

#include <cmath>

namespace qwn::PlanPick {

QString searchSql(const QString &condition)
{
    return QStringLiteral("Select Top 200 * from viewDrugCaiGou Where ") + condition;
}

QString firstDrugsSql()
{
    return QStringLiteral("select top 200 * from viewDrugCaiGou order by DrugName");
}

QString categorySql(const QString &classCode)
{
    return QStringLiteral("Select * from viewDrugCaiGou Where DrugNo like ") + likeStartLiteral(classCode.trimmed());
}

int suggestedQuantity(double upperLevel, double stock)
{
    const double missing = std::trunc(upperLevel - (stock == -1 ? 0 : stock));
    return missing > 0 && missing < 2147483647.0 ? int(missing) : 0;
}

} // namespace qwn::PlanPick
