#pragma once

#include "server/StoredProcedures.h"

namespace qwn {

// The period sheets of the stock-take window, computed on the session's connection.
//
// sp_StockCheck '<yyyy-mm-01>': one row per batch with stock on hand or sold in that month.
// SaleAmount is the batch's sale quantity from the first day of the month up to, not including,
// the first day of the next; InstockTotal its quantity on hand. Columns DrugName, SaleAmount,
// InstockTotal, DrugSpec, DrugType, DrugKind, MedicamentType, DrugUnit, Supplyer, InStocktime,
// ManufacturerTime, PasselNO, Manufacturer.
SqlEngine::Outcome stockCheckMonthTable(const StoredProcedures::Call &call);

// sp_StockCheck2 '<start>','<end>': one row per drug and warehouse with stock on hand or sales in
// the period: SaleAmount the sale quantity of that warehouse's batches with a sale time from start
// up to, not including, end; InstockTotal the quantity on hand there. Columns DrugNo, DrugName,
// DrugType, DrugKind, SaleAmount, InstockTotal, DrugSpec, CabinetName, Manufacturer. Start and end
// are dates or dates with times of day.
SqlEngine::Outcome stockCheckPeriodTable(const StoredProcedures::Call &call);

// sp_StockCheck2B: as sp_StockCheck2, summed over all warehouses (CabinetName empty).
SqlEngine::Outcome stockCheckPeriodAllTable(const StoredProcedures::Call &call);

} // namespace qwn
