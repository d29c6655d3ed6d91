#pragma once

#include "purchasing/StockInPosting.h"

#include <optional>

namespace qwn {

// What the bill grid computes on a stock-in line as the user types, without widgets.
namespace StockInLineMath {

// The computed cells after a key in the quantity (10), price (11) or tax-inclusive price (14)
// column; each step runs only when its operands read as numbers and leaves its cell otherwise.
void recalculate(StockInLine &line, int column);

// After the production (7) or validity (8) date of a line is taken: the other date made from it
// with the drug's shelf life in months ("0" counts as one month), while that other cell is empty
// or still holds the date made before (madeBefore): a date the user typed there stays, one made
// from an earlier text follows the new one. When nothing can be made (shelfLife empty: no drug
// looked up; a text that is no date), a date made before goes, for what it came from is gone.
// Returns the date made, or nothing.
std::optional<QString> fillDates(StockInLine &line, int column, const QString &shelfLife,
                                 const QString &madeBefore = QString());

// The prices of a line just filled from a picker with the price p: 11, 12, 14 and 15 from p and
// the line's quantity and rate, or "0" when p is 0.
void applyPickedPrice(StockInLine &line, double price);

// Number formats of the computed cells.
QString amountText(double value); // "0.0000"
QString priceText(double value);  // "0.00000000"

} // namespace StockInLineMath

} // namespace qwn
