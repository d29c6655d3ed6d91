/*
 * Builds the statements that total purchases, stock and sales per value-added tax rate (shlv).
 * Each statement starts with a fixed select list, then adds its period or base condition, then
 * appends the filter conditions with a leading "and", and ends with GROUP BY shlv. The sales
 * statement wraps its grouped body in an outer select that adds the margin; the reconciliation
 * statement uses the same body over another view, without the extra columns.
 */
#include "statistics/TaxRateStatistics.h"


namespace qwn {

namespace {

using Rules = SalesStatisticsRules;

Sql period(const Sql &column, const QDate &start, const QDate &end)
{
    // Opens the Where clause with an inclusive day range, so every condition appended after it
    // starts with " and ".
    return " Where (" + column + ">=" + Sql::day(start) + " and " + column + "<=" + Sql::day(end) + ")";
}

// A box left on 全部 adds nothing; an empty category box (no category defined) still compares,
// and so selects nothing.
Sql categoryCondition(const Sql &column, const QString &text)
{
    const QString value = text.trimmed();
    if (value == QStringLiteral("全部"))
        return {};
    return " and " + column + "=" + Sql::text(value);
}

Sql categories(const QString &category, const QString &category2, const QString &kind)
{
    // The conditions are added in a fixed order: first category, then second category, then kind.
    return categoryCondition("DrugType", category) + categoryCondition("DrugType1", category2) + categoryCondition("DrugKind", kind);
}

Sql salesBody(const Sql &view, bool withoutTax, const TaxRateSalesInput &input)
{
    // withoutTax adds the TotalMoney0 sum. CB and CB2 are the cost figures computed as TotalMoney
    // minus Gain and TotalMoney minus Gain2.
    return "SELECT shlv,Round(Sum(SaleAmount),2) as SaleAmount," + (withoutTax ? Sql("ROUND(SUM(TotalMoney0),2) AS TotalMoney0, ") : Sql())
           + "ROUND(SUM(TotalMoney),2) AS TotalMoney,"
             "ROUND(SUM(gain2),2) AS Gain2,ROUND(SUM(gain),2) AS Gain,ROUND(Sum(TotalMoney-gain),2) as CB,"
             "ROUND(Sum(TotalMoney-gain2),2) as CB2 FROM "
           + view + " " + period("saleTime", input.start, input.end) + Rules::equalsCondition("UserID", input.oper)
           + Rules::numberCondition("PayCode", input.payCode) + Rules::writeOffCondition(input.writeOff, Rules::FormB);
}

} // namespace

Sql TaxRateStatistics::purchaseStatement(const TaxRatePurchaseInput &input)
{
    Sql sql = "SELECT shlv,Round(Sum(InstockTotal),2) as InstockTotal, ROUND(SUM(InstockMoney),2) AS Cost,"
              "Round(sum(ShlvMoney),2) as shlvcost,"
              "ROUND(SUM(Gain),2) AS Gain,ROUND(SUM(hshGain),2) AS Gain2 FROM ViewStockNote "
              + period("InStocktime", input.start, input.end) + Rules::startsWithCondition("DrugNo", input.drugNo)
              + categories(input.category, input.category2, input.kind);
    // Lines::All adds no sign condition; purchases keep only positive quantities and returns only
    // negative ones.
    if (input.lines == TaxRatePurchaseInput::Lines::Purchases)
        sql += " and instocktotal>0 ";
    else if (input.lines == TaxRatePurchaseInput::Lines::Returns)
        sql += " and Instocktotal<0 ";
    return sql + Rules::hiddenInvoiceCondition(input.invoiceNo) + " GROUP BY shlv";
}

Sql TaxRateStatistics::stockStatement(const TaxRateStockInput &input)
{
    // Only batches with stock above zero are counted. shlvcost adds the tax rate to the cost, so a
    // cost of 100 at rate 13 gives 113, and Gain2 is Moeny minus that figure.
    const Sql sql = "SELECT shlv,Round(Sum(InstockTotal),2) as InstockTotal, ROUND(SUM(Cost),2) AS Cost,"
                    "Round(sum(cost*(100+shlv)*0.01),2) as shlvcost,"
                    "ROUND(SUM(gain),2) AS Gain,ROUND(SUM(Moeny-cost*(100+shlv)*0.01),2) AS Gain2 FROM ViewStockTotal_OK "
                    " where InstockTotal > 0 "
                    + Rules::startsWithCondition("DrugNo", input.drugNo) + categories(input.category, input.category2, input.kind)
                    + Rules::equalsCondition("CabinetName", input.cabinet);
    return sql + Rules::hiddenInvoiceCondition(input.invoiceNo) + " GROUP BY shlv";
}

Sql TaxRateStatistics::salesStatement(const TaxRateSalesInput &input)
{
    Sql inner = salesBody("ViewshlvGain", true, input);
    // 非医保药品 keeps lines with SaleOnce=8 and 医保药品 lines whose SaleOnce is null; 全部 or any other
    // text adds no condition.
    if (input.insurance == QStringLiteral("非医保药品"))
        inner += " and SaleOnce=8";
    else if (input.insurance == QStringLiteral("医保药品"))
        inner += " and SaleOnce is Null";
    inner += Rules::startsWithCondition("DrugNo", input.drugNo) + Rules::hiddenInvoiceCondition(input.invoiceNo) + " GROUP BY shlv";
    // The tiny addend keeps the division defined at a zero total, which then yields a margin of 0.
    // Gain2 of 25 on TotalMoney of 100 gives 0.25, then 25 after multiplying by 100.
    return "select *,Round(ABC.Gain2 /(ABC.TotalMoney+0.00000001),4)*100 as mll from (" + inner + ")ABC";
}

Sql TaxRateStatistics::reconciliationStatement(const TaxRateSalesInput &input)
{
    return salesBody("ViewshlvGain2", false, input) + " GROUP BY shlv";
}

} // namespace qwn
