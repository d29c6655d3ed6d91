#include "statistics/SplitPackSales.h"

#include "statistics/SalesStatisticsRules.h"

namespace qwn {

namespace {

using Rules = SalesStatisticsRules;

QString bounds(const QDateTime &start, const QDateTime &end)
{
    return QStringLiteral(" FROM ViewPartSaleDetail Where SaleTime>='") + Rules::timeText(start)
           + QStringLiteral("' and SaleTime<='") + Rules::timeText(end) + QLatin1Char('\'');
}

QString categoryConditions(const SplitPackInput &input)
{
    return Rules::equalsCondition(QStringLiteral("DrugType"), input.category)
           + Rules::equalsCondition(QStringLiteral("DrugType1"), input.category2)
           + Rules::equalsCondition(QStringLiteral("DrugKind"), input.kind);
}

} // namespace

QString SplitPackSales::summaryStatement(const SplitPackInput &input, bool ignoreTimeOfDay)
{
    const QDateTime start = ignoreTimeOfDay ? Rules::dayStart(input.start.date()) : input.start;
    const QDateTime end = ignoreTimeOfDay ? QDateTime(input.end.date(), QTime(23, 59, 59)) : input.end;
    // The price of grouped lines is their average: a sum of unit prices means nothing.
    return QStringLiteral("SELECT DrugNo,DrugName, Part_ID, PY_Code, SUM(SaleAmount) AS SaleAmount,AVG(OutPrice) as OutPrice,"
                          "SUM(Money) AS Money, SUM(Gain) AS Gain, PartSpec, PartUnit, Manufacturer, DrugType,"
                          "DrugType1, DrugKind, MedicamentType, DrugUnit,PasselNO,Name")
           + bounds(start, end) + Rules::pinyinCondition(input.likePrefix, input.pinyin)
           + Rules::startsWithCondition(QStringLiteral("DrugNo"), input.drugNo)
           + Rules::startsWithCondition(QStringLiteral("DrugName"), input.drugName) + categoryConditions(input)
           + Rules::equalsCondition(QStringLiteral("Oper_ID"), input.oper)
           + QStringLiteral(" GROUP BY DrugNo,DrugName, Part_ID, PY_Code, PartSpec, PartUnit, Manufacturer, DrugType,"
                            " DrugType1, DrugKind, MedicamentType, DrugUnit,PasselNO,Name");
}

QString SplitPackSales::linesStatement(const SplitPackInput &input)
{
    return QStringLiteral("Select *") + bounds(Rules::dayStart(input.start.date()), QDateTime(input.end.date(), QTime(23, 59, 59)))
           + Rules::pinyinCondition(input.likePrefix, input.pinyin)
           + Rules::startsWithCondition(QStringLiteral("DrugName"), input.drugName) + categoryConditions(input);
}

} // namespace qwn
