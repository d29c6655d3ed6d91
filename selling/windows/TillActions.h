#pragma once

namespace qwn {

// What the till's parts ask of the till window itself: its bill lists, its cash panel and its
// tabs. Everything about the bill goes through the bill's document (TillBill) and the devices
// through TillDevices.
class TillActions
{
public:
    // The cash panel shown, or the bill posted where the cash is typed.
    virtual void checkOut() = 0;
    // The current line of the bill list shown removed, after its question.
    virtual void removeBillLine() = 0;
    // The bill abandoned, after its question.
    virtual void dropBill() = 0;
    virtual void moveBillLine(int delta) = 0;
    // The cash panel shown, its cash box focused.
    virtual void showCashPanel() = 0;
    // Enter in the cash box: the cash checked, then the checkout.
    virtual void cashConfirmed() = 0;
    // Escape: the cash panel and the stock list put away.
    virtual void closeLookUp() = 0;
    virtual void showSplitSale() = 0;
    // The sale tab again, its bar-code box focused.
    virtual void backToSale() = 0;

protected:
    ~TillActions() = default;
};

} // namespace qwn
