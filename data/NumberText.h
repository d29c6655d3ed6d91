#pragma once

#include <QString>

namespace qwn {

// The general number text of a value, as amounts are shown and written into SQL text: the
// shortest decimal form with at most 15 significant digits and no thousands separator
// (0.1 + 0.2 gives "0.3"). Values of 1E15 and above, or below 0.0001, take the exponent form
// ("1E20", "1.5E-7").
QString generalNumberText(double value);

// The finest place a box shows a stored figure that is no amount of money (a price, a quantity, a
// rate): a unit price is kept to eight decimals, and what lies below is a rest of binary arithmetic.
constexpr int kFinestBoxDecimals = 8;

// The text a box shows for a stored number, which readPlainNumberText reads back: generalNumberText's
// 15 significant digits rounded half away from zero to at most `decimals` places and written as a
// plain decimal without trailing zeros, never in the exponent form and never as "-0"
// (-3.552713678800501e-15 gives "0", 1E-5 "0.00001", 1E20 "100000000000000000000"). A money box
// passes 2. Infinity and NaN keep generalNumberText's words, which no box reads.
QString plainNumberText(double value, int decimals = kFinestBoxDecimals);

// Reads a number typed into a box, the one rule for every number box: blanks around it are
// ignored; then an optional sign, digits with at most one decimal point (".5" and "5." count),
// and an optional exponent ("1e3", "2.5E-2"). Thousands separators, letters, "inf", "nan",
// hexadecimal and an empty text are refused, and so is a number too large for a double. On
// success the value is stored and true returned; otherwise value is left as it was.
bool readNumberText(QStringView text, double *value);

// What a price, amount or quantity box may hold beside zero and positive values.
enum class NumberSign {
    Any,         // also below zero: a balance, a difference
    NotNegative, // zero or more: a price, a rate, a limit
    Positive,    // above zero: a quantity a bill takes
};

// Reads a price, amount or quantity typed into a box: readNumberText's rule without the exponent
// form ("1e5" is refused: a spreadsheet's rounding of a long number, never typed money) and with
// the sign the box allows. On success the value is stored and true returned; otherwise value is
// left as it was.
bool readPlainNumberText(QStringView text, double *value, NumberSign sign);

} // namespace qwn
