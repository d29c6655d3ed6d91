#pragma once

#include "data/Sql.h"

#include <QList>

namespace qwn {

// The statements of the till's batch picker, without widgets. Only approved drugs' batches with
// stock are offered, from the warehouses of cabinetFilter (the till's keys; none for every
// warehouse).
namespace BatchPick {

// One search type's condition (from pickerSearchCondition): "Top 1000", ordered by name and
// validity when asked (the opening cascade and the search button; not while typing).
Sql searchSql(const Sql &condition, const QList<int> &cabinetFilter, bool ordered);
// Every batch with stock, no row limit (the search button with an empty box).
Sql allBatchesSql(const QList<int> &cabinetFilter);

} // namespace BatchPick

} // namespace qwn
