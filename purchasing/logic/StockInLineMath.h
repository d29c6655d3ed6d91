#pragma once

#include "purchasing/StockInPosting.h"

#include <optional>

namespace qwn {

// What the bill grid computes on a stock-in line as the user types, without widgets.
namespace StockInLineMath {

// The computed cells after a key in the quantity (10), price (11) or tax-inclusive price (14)
// column; each step runs only when its operands read as numbers and leaves its cell otherwise.
void recalculate(StockInLine &line, int column);

// After a key in the production (7) or validity (8) column: fills the other date from the drug's
// shelf life in months ("0" counts as one month) while that other cell is empty. shelfLife empty:
// no drug looked up for the line, nothing is filled.
void fillDates(StockInLine &line, int column, const QString &shelfLife);

// The prices of a line just filled from a picker with the price p: 11, 12, 14 and 15 from p and
// the line's quantity and rate, or "0" when p is 0.
void applyPickedPrice(StockInLine &line, double price);

// Number formats of the computed cells.
QString amountText(double value); // "0.0000"
QString priceText(double value);  // "0.00000000"

} // namespace StockInLineMath

} // namespace qwn
