#pragma once

#include "server/StoredProcedures.h"

namespace qwn {

// sp_SeasonCheck '<yyyy-mm-01>': the quarterly table of the seasonal quality inspections over the
// twelve months from the given first day. One row per inspected drug (by DrugNameSpec) with its
// name and packing (A_DrugName, A_DrugSpec) and, for each quarter A to D (months 0-2, 3-5, 6-8,
// 9-11), the batch number, manufacturer and quality of the drug's latest inspection in that
// quarter (by month, then the row written last); empty texts for a quarter without one.
// Anything but the first day of a month fails the call with a message naming the procedure.
SqlEngine::Outcome seasonCheckTable(const StoredProcedures::Call &call);

} // namespace qwn
