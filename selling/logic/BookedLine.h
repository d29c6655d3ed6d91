#pragma once

#include "data/Sql.h"

namespace qwn {

// A bill line's figures as the bill books them when the line is made, each to the cent by the
// money rule: the amount before the line's discount (its quantity at the price it is sold at), its
// amount due after the discount, and the discount between them. A bill's 合计 and 应付 are the
// sums of its lines' figures, so its lines always add up to them, whatever their cents. Every
// statement that reads sale lines back works a line's figures out with the SQL forms below, the
// same expression, so the till, the stored bill, the views, the statistics and the handover meet
// on the same cent.
struct BookedLine
{
    double before = 0;
    double discount = 0;
    double due = 0;

    // A line of quantity × price at a discount given in percent (90 = 10 % off). A negative
    // quantity (a line taken back) books the same figures negated.
    static BookedLine of(double quantity, double price, double discountPercent);
    // The line at the ordinary price (零售价) instead of the price it is sold at, to the cent as the
    // sales view books it (GeneralUserMoney): what the receipt's 已优惠 measures the bill against.
    static double ordinaryAmount(double quantity, double ordinaryPrice);

    // The same over a line's columns OutPrice, SaleAmount and Discount, each name after prefix
    // (a table's alias and a dot, or nothing).
    static Sql beforeExpression(const Sql &prefix = Sql());
    static Sql dueExpression(const Sql &prefix = Sql());
};

} // namespace qwn
