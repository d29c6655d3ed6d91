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
    // The summary per drug, split unit, batch number and supplier; with the time-of-day option
    // on, whole days.
    static Sql summaryStatement(const SplitPackInput &input, bool ignoreTimeOfDay);
    // The lines of whole days (the drug number and operator boxes are not on that tab).
    static Sql linesStatement(const SplitPackInput &input);
};

} // namespace qwn
