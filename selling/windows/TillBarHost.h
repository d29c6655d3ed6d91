#pragma once

namespace qwn {

// What the till's button bar asks of the till: the actions its buttons start on the bill's lines,
// the cash and the tabs.
class TillBarHost
{
public:
    // The cash panel shown, or the bill posted where the cash is typed.
    virtual void checkOut() = 0;
    virtual void removeBillLine() = 0;
    virtual void dropBill() = 0;
    virtual void kickDrawerByHand() = 0;
    // The split-pack sale's tab.
    virtual void showSplitSale() = 0;

protected:
    ~TillBarHost() = default;
};

} // namespace qwn
