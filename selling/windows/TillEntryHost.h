#pragma once

#include <QString>

namespace qwn {

// What the till's item entry asks of the till: its lists and totals after a line was added, the
// cash panel, the bill's lines, the customer and the customer display.
class TillEntryHost
{
public:
    // The look-up lists emptied and the current tab's list read again.
    virtual void reloadLists() = 0;
    virtual void recalcTotals() = 0;
    // The cash panel shown, its cash box focused.
    virtual void showCashPanel() = 0;
    virtual void moveBillLine(int delta) = 0;
    virtual void display(char kind, const QString &value) = 0;
    virtual int customerId() const = 0;
    // Whether the sale tab is the current one.
    virtual bool saleTabShown() const = 0;
    // A line is being added: the idle voice counts from now.
    virtual void lineEntering() = 0;

protected:
    ~TillEntryHost() = default;
};

} // namespace qwn
