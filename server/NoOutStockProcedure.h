#pragma once

#include "server/StoredProcedures.h"

namespace qwn {

// NoOutStockinfo <days>,'<yyyy-mm-dd>': the batches with stock on hand, stocked in at least days
// days before the date, that nothing took out in the days days up to the date: no sale line, no
// split-pack sale from an opened pack of the batch, no out-stock line, no loss line and no
// transfer from it. Columns DrugNo, DrugName, InStocktime, ValidDay (days from stock-in to the
// date), ManufacturerTime, PasselNO, InstockTotal, ValidTime, CabinetName, DrugSpec, Manufacturer,
// Supplyer. A day count that is no whole number or a date that is none fails the call with a
// message naming the procedure.
SqlEngine::Outcome noOutStockTable(const StoredProcedures::Call &call);

} // namespace qwn
