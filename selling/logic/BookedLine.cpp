#include "selling/BookedLine.h"

#include "money/Money.h"

namespace qwn {

// The products are taken in the order the SQL forms take them, so that both give the same binary
// value to round.
BookedLine BookedLine::of(double quantity, double price, double discountPercent)
{
    BookedLine line;
    line.before = money::cents(price * quantity);
    line.due = money::cents(price * quantity * discountPercent / 100);
    line.discount = money::cents(line.before - line.due);
    return line;
}

double BookedLine::ordinaryAmount(double quantity, double ordinaryPrice)
{
    return money::cents(ordinaryPrice * quantity);
}

Sql BookedLine::beforeExpression(const Sql &prefix)
{
    return Sql("Round(") + prefix + "OutPrice * " + prefix + "SaleAmount, 2)";
}

Sql BookedLine::dueExpression(const Sql &prefix)
{
    return Sql("Round(") + prefix + "OutPrice * " + prefix + "SaleAmount * " + prefix + "Discount / 100, 2)";
}

} // namespace qwn
