#include "money/Money.h"

#include <cmath>

namespace qwn::money {

double cents(double value)
{
    double scaled = value * 100;
    // A product or sum that should end in a half cent lies a few units of the last place beside it.
    scaled += std::copysign(std::abs(scaled) * 1e-13, scaled);
    const double rounded = std::round(scaled);
    return rounded == 0 ? 0.0 : rounded / 100;
}

QString text(double value)
{
    return fixedText(cents(value), 2);
}

QString lineText(double value)
{
    return fixedText(value, 4);
}

double lineSum(double value)
{
    return std::round(value * 10000.0) / 10000.0;
}

QString finePriceText(double value)
{
    return fixedText(value, 8);
}

QString fixedText(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

double change(double cash, double due)
{
    return cents(cash - due);
}

double onAccount(double cash, double due)
{
    return cash < due ? cents(due - cash) : 0.0;
}

double discounted(double amount, double percent)
{
    return amount * percent * 0.01;
}

} // namespace qwn::money
