#pragma once

namespace qwn {

// What the till's bill commands ask of the till: its lists and totals after the bill changed, and
// the checkout that follows a saved prescription.
class TillBillHost
{
public:
    // The look-up lists emptied and the current tab's list read again.
    virtual void reloadLists() = 0;
    virtual void recalcTotals() = 0;
    virtual void checkOut() = 0;

protected:
    ~TillBillHost() = default;
};

} // namespace qwn
