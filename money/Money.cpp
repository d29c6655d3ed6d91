#include "money/Money.h"

#include <QLocale>

#include <cmath>

namespace qwn::money {

double rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    double scaled = value * scale;
    // Past 2^52 a double holds no fraction to round, and the nudge below would change the figure.
    if (!(std::abs(scaled) < 0x1p52))
        return value;
    // A product or sum that should end in a half lies a few units of the last place beside it.
    scaled += std::copysign(std::abs(scaled) * 1e-13, scaled);
    const double whole = std::round(scaled);
    return whole == 0 ? 0.0 : whole / scale;
}

double cents(double value)
{
    return rounded(value, 2);
}

QString text(double value)
{
    return text(value, 2);
}

QString text(double value, int decimals, bool grouped)
{
    QLocale locale = QLocale::c();
    locale.setNumberOptions(grouped ? QLocale::NumberOptions() : QLocale::OmitGroupSeparator);
    return locale.toString(rounded(value, decimals), 'f', decimals);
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

} // namespace qwn::money
