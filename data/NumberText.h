#pragma once

#include <QString>

namespace qwn {

// The general number text of a value, as amounts are shown and written into SQL text: the
// shortest decimal form with at most 15 significant digits and no thousands separator
// (0.1 + 0.2 gives "0.3"). Values of 1E15 and above, or below 0.0001, take the exponent form
// ("1E20", "1.5E-7").
QString generalNumberText(double value);

} // namespace qwn
