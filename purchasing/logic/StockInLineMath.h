#pragma once

#include "purchasing/StockInPosting.h"

namespace qwn {

// What the bill grid computes on a stock-in line as the user types, without widgets.
namespace StockInLineMath {

// The computed cells after a key in the quantity (10), price (11) or tax-inclusive price (14)
// column; each step runs only when its operands read as numbers and leaves its cell otherwise.
void recalculate(StockInLine &line, int column);

// After the production (7) or validity (8) date of a line changed from the text before to the
// one the line holds: the other date made from the new one with the shelf life in months of the
// line's drug ("0" counts as one month). The other date is made while it is empty, or is the
// date the window made on this line from this source (line.madeDate), or, on a line without
// such a memory (a draft, a stored bill), still holds what before makes with that shelf life; a
// date that differs is the user's and stays. A date the user types over the one the window made
// from the other is the user's correction of it: its source stays, so both dates of a package can
// be typed one after the other. A made date goes when its source is no date any more. Nothing
// changes while the date stays the same one (a cell passed through) or no shelf life is known
// (shelfLife empty: no drug on the line). line.madeDate tells what the window made afterwards.
void followDate(StockInLine &line, int column, const QString &before, const QString &shelfLife);

// After the line's drug changed to one with shelfLife: the date the window made with the old
// drug's shelf life, while the line still holds it and its source, is made again with the new one.
void followDrug(StockInLine &line, const QString &shelfLife);

// The prices of a line just filled from a picker with the price p: 11, 12, 14 and 15 from p and
// the line's quantity and rate, or "0" when p is 0.
void applyPickedPrice(StockInLine &line, double price);

// Number formats of the computed cells.
QString amountText(double value); // "0.0000"
QString priceText(double value);  // "0.00000000"

} // namespace StockInLineMath

} // namespace qwn
