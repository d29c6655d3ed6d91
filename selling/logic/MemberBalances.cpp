#include "selling/MemberBalances.h"

namespace qwn {

// The server's Round is SQL Server's: half a cent away from zero on the decimal value, the money
// rule of the bills. The amount stands in parentheses, so that a negative one never meets the sign
// before it as "--", which would begin a comment. A balance stored empty (NULL, as older member
// imports left blank cells) counts as 0: NULL plus the bill would stay NULL and lose the bill.
Sql MemberBalances::addToConsume(int customerId, double amount)
{
    return Sql("Update Customer Set Consume=Round(IsNull(Consume,0)+(") + Sql::number(amount) + "),2) Where Customer_ID=" + Sql::key(customerId);
}

Sql MemberBalances::addToReceive(int customerId, double amount)
{
    return Sql("Update Customer Set Receive=Round(IsNull(Receive,0)+(") + Sql::number(amount) + "),2) Where Customer_ID=" + Sql::key(customerId);
}

} // namespace qwn
