#pragma once

#include "data/Sql.h"

namespace qwn {

// The statements by which a posting adds to a member's running balances, Customer.Consume and
// Receive (a negative amount lowers them). Each balance is kept to the cent, as bills are booked:
// the sum is rounded in the statement itself, so that tills posting at once each add to what the
// other left, and sales of 10.1 and 20.2 and their return leave 0, not a rest such as -3.55E-15
// that a box then shows in exponent form. An empty balance takes the amount as if it held 0.
class MemberBalances
{
public:
    static Sql addToConsume(int customerId, double amount);
    static Sql addToReceive(int customerId, double amount);
};

} // namespace qwn
