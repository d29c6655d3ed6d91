#pragma once

#include "selling/RetailTill.h"

#include <QString>

class QKeyEvent;

namespace qwn {

// What the sale tab's keys ask of the till: its actions on the bill, the stock list and the cash.
class TillKeyHost
{
public:
    // The drawer opened by hand, where the workstation allows it.
    virtual void kickDrawerByHand() = 0;
    // The stock list's current batch into the entry boxes; 0 when it was taken.
    virtual int takeStockRow() = 0;
    // The entry boxes' line on the bill; true when it was added.
    virtual bool addCheckedLine() = 0;
    virtual void removeBillLine() = 0;
    virtual void dropBill() = 0;
    virtual void holdBill() = 0;
    virtual void takeHeldBill() = 0;
    virtual void handOver() = 0;
    virtual void lookUp(StockLookUp kind, const QString &text) = 0;
    virtual void barCodeEntered() = 0;
    virtual void moveStockRow(int delta) = 0;
    virtual void moveBillLine(int delta) = 0;
    virtual void cardKey(QKeyEvent *event) = 0;
    virtual void showCashPanel() = 0;
    // Enter in the cash box: the cash checked, then the checkout.
    virtual void cashConfirmed() = 0;
    // Escape: the cash panel and the stock list put away.
    virtual void closeLookUp() = 0;

protected:
    ~TillKeyHost() = default;
};

} // namespace qwn
