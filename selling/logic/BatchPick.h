#pragma once

#include "data/Sql.h"
#include "selling/RetailTill.h"

#include <QString>

namespace qwn {

// The statements of the till's batch picker, without widgets. Only approved drugs' batches with
// stock are offered; cabinetFilter is "0" for every warehouse, else the till's own condition
// body built from warehouse keys ("1 or Cabinet_id=2").
namespace BatchPick {

// One search type's condition (from pickerSearchCondition): "Top 1000", ordered by name and
// validity when asked (the opening cascade and the search button; not while typing).
Sql searchSql(const Sql &condition, const QString &cabinetFilter, bool ordered);
// Every batch with stock, no row limit (the search button with an empty box).
Sql allBatchesSql(const QString &cabinetFilter);

} // namespace BatchPick

} // namespace qwn
