/*
 * Builds the commission and rebate statement: one row per drug from ViewSaleRetail, with the
 * quantity summed and the cost, amount, commission (tc) and rebate (fl) each summed and rounded to
 * two places. period supplies the Where clause first, so each hand-written condition after it
 * starts with " and ".
 */
#include "statistics/CommissionStatistics.h"


namespace qwn {

namespace {

using Rules = SalesStatisticsRules;

// Whole days on the sale-day column while the time of day is ignored, else the full sale time.
Sql period(const CommissionInput &input)
{
    // With the time of day ignored, only dates on saleTime are compared, so both end days count
    // whole. Otherwise ST is compared to the exact moments, so an end of 18:00 drops that
    // evening's sales.
    if (input.ignoreTimeOfDay)
        return " Where (A.saleTime>=" + Sql::day(input.start.date()) + " and A.saleTime<=" + Sql::day(input.end.date()) + ")";
    return " Where (A.ST>=" + Sql::moment(input.start) + " and A.ST<=" + Sql::moment(input.end) + ")";
}

} // namespace

Sql CommissionStatistics::statement(const CommissionInput &input)
{
    const Sql a = "A.";
    Sql sql = "SELECT A.DrugNo,A.PY_Code, A.DrugName, A.DrugSpec, A.Manufacturer,"
              "SUM(A.SaleAmount) AS SaleAmount,ROUND(SUM(A.inTotalMoney),2) AS inTotalMoney,"
              "ROUND(SUM(A.TotalMoney),2) AS TotalMoney, ROUND(SUM(A.DeDuctMoney),2) AS tc,"
              "ROUND(SUM(A.ReturnMoney),2) AS fl FROM ViewSaleRetail As A"
              + period(input);
    sql += Rules::pinyinCondition(input.likePrefix, input.pinyin, a) + Rules::equalsCondition("Item_Code", input.barCode)
           + Rules::startsWithCondition("DrugNo", input.drugNo, a) + Rules::startsWithCondition("DrugName", input.drugName, a)
           + Rules::equalsCondition("DrugType", input.category, a) + Rules::equalsCondition("DrugType1", input.category2, a)
           + Rules::equalsCondition("DrugKind", input.kind, a) + Rules::equalsCondition("Oper_ID", input.oper, a)
           + Rules::numberCondition("PayCode", input.payCode, a);
    // The customer filter applies only while a name is typed, and it then matches by
    // customerNumber, the resolved member, not by the name.
    if (!input.customerName.trimmed().isEmpty())
        sql += Rules::customerCondition(input.customerNumber, a);
    if (input.inPriceAboveZero)
        sql += " and A.Inprice>0";
    const QString name = input.name.trimmed();
    // 全部 in the box means every supplier or maker, as a blank box does. nameKind picks whether the
    // name filters A.Name or A.Manufacturer.
    if (!name.isEmpty() && name != QStringLiteral("全部"))
        sql += (input.nameKind == CommissionInput::NameKind::Supplier ? Sql(" and A.Name=") : Sql(" and A.Manufacturer="))
               + Sql::text(name);
    return sql + " GROUP BY A.PY_Code, A.DrugName, A.DrugSpec, A.Manufacturer,A.DrugNo";
}

} // namespace qwn
