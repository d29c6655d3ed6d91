#pragma once

#include "purchasing/PurchaseListPrint.h"

namespace qwn {

class ClientDataSet;
struct WindowContext;

inline constexpr auto kOutStockListTemplate = "药品出库清单.frf";
inline constexpr auto kOutStockListOnePageTemplate = "药品出库清单(单页).frf";

// The bill list of a posted out-stock bill, printed as the purchase list is: the lines of
// viewStockOutInfoNote, titled "采购退货清单" for a CT number and "其它出库清单" otherwise, the
// poster's user ID as 制单人. The caller adds the two totals.
PurchaseListInput outStockListInput(ClientDataSet &lines, const WindowContext &context);

} // namespace qwn
