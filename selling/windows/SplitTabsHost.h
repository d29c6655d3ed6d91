#pragma once

#include <QColor>
#include <QString>

namespace qwn {

class ClientDataSet;
struct TillEntrySettings;

// What the till's split-pack tabs ask of the till they stand in: its open bill, its lists and
// totals, the customer display and the settings of the sale tab.
class SplitTabsHost
{
public:
    // The sale tab again, its bar-code box focused.
    virtual void backToSale() = 0;
    // The bill's current line removed, as the sale tab's key does it.
    virtual void removeBillLine() = 0;
    // The look-up lists emptied and the current tab's list read again.
    virtual void reloadLists() = 0;
    virtual void recalcTotals() = 0;
    virtual void display(char kind, const QString &value) = 0;
    // Whether the sale tab shows the stock quantity; the quantity refusal names it only then.
    virtual bool stockColumnShown() const = 0;
    virtual int customerId() const = 0;
    virtual const TillEntrySettings &entrySettings() const = 0;
    // A row near its expiry in red (no colour otherwise).
    virtual QColor warnColour(const ClientDataSet *rows, int row) const = 0;

protected:
    ~SplitTabsHost() = default;
};

} // namespace qwn
