#pragma once

namespace qwn {

// What the till's button bar asks of the till: the actions its buttons start.
class TillBarHost
{
public:
    // The cash panel shown, or the bill posted where the cash is typed.
    virtual void checkOut() = 0;
    virtual void removeBillLine() = 0;
    virtual void dropBill() = 0;
    virtual void holdBill() = 0;
    virtual void takeHeldBill() = 0;
    virtual void handOver() = 0;
    // The bill's prescription registered; the checkout follows a saved one.
    virtual void registerPrescription() = 0;
    // The herbal doses of the bill asked for.
    virtual void askDoses() = 0;
    virtual void kickDrawerByHand() = 0;
    // The split-pack sale's tab.
    virtual void showSplitSale() = 0;

protected:
    ~TillBarHost() = default;
};

} // namespace qwn
