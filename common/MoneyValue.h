#pragma once

#include <QString>

#include <optional>

namespace qwn::money {

// A typed amount: the one rule of every number box (blanks around ignored, no separators, no
// letters); nullopt when the text is no number.
std::optional<double> read(const QString &typed);

} // namespace qwn::money
