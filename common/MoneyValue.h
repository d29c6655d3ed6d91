#pragma once

#include <QString>

#include <optional>

namespace qwn::money {

// The amount as a number in SQL text: the SQL-value module's number literal ("5.8", "-1.3", "64.2").
QString sqlText(double value);

// A typed amount: the one rule of every number box (blanks around ignored, no separators, no
// letters); nullopt when the text is no number.
std::optional<double> read(const QString &typed);

} // namespace qwn::money
