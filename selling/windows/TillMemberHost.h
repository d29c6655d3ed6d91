#pragma once

namespace qwn {

// What the till's member card asks of the till: the customer the card chose applied to the open
// bill (its discount, its lines' prices, the totals and the customer display).
class TillMemberHost
{
public:
    // member: the customer box names a member, not the walk-in customer.
    virtual void customerApplied(bool member) = 0;

protected:
    ~TillMemberHost() = default;
};

} // namespace qwn
