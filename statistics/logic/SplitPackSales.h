#pragma once

#include "statistics/SalesStatisticsRules.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace qwn {

// The boxes of the two split-pack tabs. None of the write-off, insurance, hidden-invoice or
// divisor rules applies to split-pack lines.
struct SplitPackInput : DrugFilter
{
    QDateTime start;
    QDateTime end;
};

class SplitPackSales
{
public:
    // What a summary row is named by: the drug's generic name (DrugName), or the split unit's own
    // name (PartName) as the cashier's window shows it.
    enum class NamedBy { Drug, SplitUnit };
    // The summary per drug, split unit, batch number and supplier, its price the average of the
    // lines'; with the time-of-day option on, whole days.
    static Sql summaryStatement(const SplitPackInput &input, bool ignoreTimeOfDay, NamedBy namedBy = NamedBy::Drug);
    // The lines of whole days (the drug number and operator boxes are not on that tab).
    static Sql linesStatement(const SplitPackInput &input);
};

} // namespace qwn
