/*
 * Builds the split-pack statements over ViewPartSaleDetail. bounds gives the FROM clause with
 * sale-time limits, and both statements append the drug filter conditions after it. The summary
 * groups by every selected column except the sums and the average.
 */
#include "statistics/SplitPackSales.h"

#include "statistics/SalesStatisticsRules.h"

namespace qwn {

namespace {

using Rules = SalesStatisticsRules;

Sql bounds(const QDateTime &start, const QDateTime &end)
{
    // Both limits are inclusive, so a line at exactly the end moment counts.
    return " FROM ViewPartSaleDetail Where SaleTime>=" + Sql::moment(start) + " and SaleTime<=" + Sql::moment(end);
}

Sql categoryConditions(const SplitPackInput &input)
{
    return Rules::equalsCondition("DrugType", input.category) + Rules::equalsCondition("DrugType1", input.category2)
           + Rules::equalsCondition("DrugKind", input.kind);
}

} // namespace

Sql SplitPackSales::summaryStatement(const SplitPackInput &input, bool ignoreTimeOfDay, NamedBy namedBy)
{
    const QDateTime start = ignoreTimeOfDay ? Rules::dayStart(input.start.date()) : input.start;
    // With the option on, a start at 09:30 and an end at 14:00 become the start date's dayStart
    // and 23:59:59 on the end date.
    const QDateTime end = ignoreTimeOfDay ? QDateTime(input.end.date(), QTime(23, 59, 59)) : input.end;
    // The chosen name column is both selected and grouped, so with PartName the same drug forms
    // separate rows per split unit name.
    const Sql name = namedBy == NamedBy::SplitUnit ? Sql("PartName") : Sql("DrugName");
    // The price of grouped lines is their average: a sum of unit prices means nothing.
    return "SELECT DrugNo," + name + ", Part_ID, PY_Code, SUM(SaleAmount) AS SaleAmount,AVG(OutPrice) as OutPrice,"
           "SUM(Money) AS Money, SUM(Gain) AS Gain, PartSpec, PartUnit, Manufacturer, DrugType,"
           "DrugType1, DrugKind, MedicamentType, DrugUnit,PasselNO,Name"
           + bounds(start, end) + Rules::pinyinCondition(input.likePrefix, input.pinyin)
           + Rules::startsWithCondition("DrugNo", input.drugNo) + Rules::startsWithCondition("DrugName", input.drugName)
           + categoryConditions(input) + Rules::equalsCondition("Oper_ID", input.oper) + " GROUP BY DrugNo," + name
           + ", Part_ID, PY_Code, PartSpec, PartUnit, Manufacturer, DrugType,"
             " DrugType1, DrugKind, MedicamentType, DrugUnit,PasselNO,Name";
}

Sql SplitPackSales::linesStatement(const SplitPackInput &input)
{
    // Whole days are used here whatever the time-of-day option; only the pinyin, name and category
    // conditions apply.
    return "Select *" + bounds(Rules::dayStart(input.start.date()), QDateTime(input.end.date(), QTime(23, 59, 59)))
           + Rules::pinyinCondition(input.likePrefix, input.pinyin) + Rules::startsWithCondition("DrugName", input.drugName)
           + categoryConditions(input);
}

} // namespace qwn
