/*
 * Wraps readNumberText as an optional: the amount, or nullopt when parsing fails.
 */
#include "common/MoneyValue.h"

#include "data/NumberText.h"

namespace qwn::money {

std::optional<double> read(const QString &typed)
{
    double value = 0;
    if (!readNumberText(typed, &value))
        return std::nullopt;
    return value;
}

} // namespace qwn::money
