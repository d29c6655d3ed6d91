/*
 * Builds the SQL text for the cashier business window from one filled-in filter. It produces four
 * statements: per-bill totals, the unpaid till lines, the negative-quantity posted lines without a
 * return code, and the lines of one bill. Each statement opens with a date range and a Where
 * clause, and the rule fragments are chained straight after it.
 */
#include "statistics/CashierBusinessQuery.h"


namespace qwn {

namespace {

using Rules = SalesStatisticsRules;

// The view's sale day runs from the start date to the end date, both included.
Sql postedPeriod(const CashierBusinessInput &input)
{
    return " from viewSaleRetail Where SaleTime>=" + Sql::day(input.start) + " and SaleTime<=" + Sql::day(input.end);
}

} // namespace

// Shared by the bill totals and cancelled-line queries, so both apply the same drug filter. Bar
// code, number, both types and kind must match exactly; the name only has to match by its start.
Sql CashierBusinessQuery::drugConditions(const CashierBusinessInput &input)
{
    return Rules::pinyinCondition(input.likePrefix, input.pinyin) + Rules::equalsCondition("Item_Code", input.barCode)
           + Rules::equalsCondition("DrugNo", input.drugNo) + Rules::startsWithCondition("DrugName", input.drugName)
           + Rules::equalsCondition("DrugType", input.category) + Rules::equalsCondition("DrugType1", input.category2)
           + Rules::equalsCondition("DrugKind", input.kind);
}

// A typed card or a typed customer name each select lines by the one resolved customer number.
// With both blank, no member clause is added.
Sql CashierBusinessQuery::memberConditions(const CashierBusinessInput &input)
{
    Sql text;
    if (!input.card.trimmed().isEmpty())
        text += Rules::customerCondition(input.customerNumber);
    if (!input.customerName.trimmed().isEmpty())
        text += Rules::customerCondition(input.customerNumber);
    return text;
}

Sql CashierBusinessQuery::billsStatement(const CashierBusinessInput &input)
{
    return "Select Sale_id,sum(TotalMoney) as TotalMoney" + postedPeriod(input) + drugConditions(input)
           + Rules::equalsCondition("Sale_ID", input.saleId) + Rules::equalsCondition("Oper_ID", input.oper)
           + memberConditions(input) + Rules::numberCondition("PayCode", input.payCode)
           + Rules::writeOffCondition(input.writeOff, Rules::FormA) + Rules::hiddenInvoiceCondition(input.userInvoiceNo)
           + " Group by Sale_id";
}

Sql CashierBusinessQuery::abandonedStatement(const CashierBusinessInput &input)
{
    return "Select * from ViewSaleTemp Where SaleTime>=" + Sql::day(input.start) + " and SaleTime<"
           + Sql::day(input.end.addDays(1)) + Rules::startsWithCondition("DrugName", input.drugName)
           + Rules::equalsCondition("Oper_ID", input.oper) + memberConditions(input);
}

Sql CashierBusinessQuery::cancelledStatement(const CashierBusinessInput &input)
{
    return "Select *" + postedPeriod(input) + drugConditions(input) + Rules::equalsCondition("Oper_ID", input.oper)
           + memberConditions(input) + " and saleAmount<0 and (RT is Null)";
}

// The bill number is trimmed before it is inserted as text, so spaces typed around it do not stop
// the match.
Sql CashierBusinessQuery::billLinesStatement(const QString &saleId)
{
    return Sql("Select * from viewSaleRetail Where Sale_ID=") + Sql::text(saleId.trimmed());
}

} // namespace qwn
