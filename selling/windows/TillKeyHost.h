#pragma once

namespace qwn {

// What the sale tab's keys ask of the till: its actions on the bill's lines and the cash. The entry
// boxes and the stock list, the card box, and held bills and the handover are parts of their own
// (TillItemEntry, TillMemberCard, TillBillCommands), which the keys reach directly.
class TillKeyHost
{
public:
    // The drawer opened by hand, where the workstation allows it.
    virtual void kickDrawerByHand() = 0;
    virtual void removeBillLine() = 0;
    virtual void dropBill() = 0;
    virtual void moveBillLine(int delta) = 0;
    virtual void showCashPanel() = 0;
    // Enter in the cash box: the cash checked, then the checkout.
    virtual void cashConfirmed() = 0;
    // Escape: the cash panel and the stock list put away.
    virtual void closeLookUp() = 0;

protected:
    ~TillKeyHost() = default;
};

} // namespace qwn
