#pragma once

#include <QString>

namespace qwn {

// Amounts are doubles, as the database stores them. This is the one place that rounds them to
// cents, writes them for the screen and the paper, and works out change and discounts, so every
// till, bill, statistic, grid and print gives the same figure for the same sale. It sees nothing
// above it; writing an amount into SQL is data/Sql.h's, reading one from a box
// data/NumberText.h's (readPlainNumberText).
namespace money {

// Rounded to the cent, a half cent away from zero on the decimal value the user sees: 1.125 and
// 7.925 (7.92499... in binary) give 1.13 and 7.93, -1.125 gives -1.13. Never -0.
double cents(double value);

// Rounded to `decimals` places by the same rule, for a figure shown finer or coarser than the cent
// (a receipt's prices at its decimals setting, a print's number format).
double rounded(double value, int decimals);

// The amount to the cent as the windows and prints show it ("0.00").
QString text(double value);
// The value rounded by the rule and written with exactly `decimals` decimals; with thousands
// separators ("1,234.50") when grouped.
QString text(double value, int decimals, bool grouped = false);
// A bill line's amount and price as its grid keeps them: four decimals ("0.0000"), and a unit
// price kept finer, to eight.
QString lineText(double value);
// A sum of bill lines kept to the four decimals of their grid, as the loss and overflow bill keeps
// its totals (the binary value rounded, without the cent rule's nudge).
double lineSum(double value);
QString finePriceText(double value);
// Fixed decimals without the money rule, for a figure that is no amount (a quantity, points).
QString fixedText(double value, int decimals);

// What goes back to the customer: cash less the amount due, to the cent. Negative when the cash
// falls short (the rest goes on account).
double change(double cash, double due);
// What a member leaves on account when the cash falls short of the amount due, to the cent
// (0 when it does not).
double onAccount(double cash, double due);

} // namespace money

} // namespace qwn
