#pragma once

#include "data/Sql.h"

#include <QString>

namespace qwn {

// The drug the purchase plan's picker took, as its row showed it, with the planned quantity.
struct PlannedDrug
{
    int drugId = 0;
    QString drugNo;
    QString drugName;
    QString drugSpec;
    QString drugUnit;
    QString manufacturer;
    double retailPrice = 0;
    QString taxRate; // shlv as stored
    double quantity = 0;
};

// The statements and the suggestion of the purchase plan's drug picker, without widgets.
namespace PlanPick {

// One search type's drugs (from pickerSearchCondition), at most 200.
Sql searchSql(const Sql &condition);
// The search button with an empty box: the first 200 drugs by name.
Sql firstDrugsSql();
// The drugs numbered under a category's auto code, no row limit.
Sql categorySql(const QString &classCode);

// The quantity the picker proposes: up to the upper limit from the drug's stock (a never-bought
// drug, stock -1, counts as 0), cut to a whole number; 0 when nothing is missing.
int suggestedQuantity(double upperLevel, double stock);

} // namespace PlanPick

} // namespace qwn
