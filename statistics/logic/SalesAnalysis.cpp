/*
 * Builds the sales analysis statements. The day table reads raw sale lines joined to their batch,
 * drug and supplier when a supplier or maker box holds text; otherwise it reads ViewSaleRetail
 * under the divisor, write-off and hidden-invoice rules. The category table always reads the view.
 * The measure helpers map the chart's measure index to the day table's field and its titles.
 */
#include "statistics/SalesAnalysis.h"

#include "selling/BookedLine.h"

namespace qwn {

namespace {

using Rules = SalesStatisticsRules;

const QString kAll = QStringLiteral("全部");

// Both bounds are whole days and both are inclusive.
Sql period(const Sql &column, const QDate &start, const QDate &end)
{
    return " Where (" + column + ">=" + Sql::day(start) + " and " + column + "<=" + Sql::day(end) + ")";
}

// The sale lines with their batch's drug and supplier, cut to the day, for one supplier's or
// maker's sales; lines without a stock-in record count with empty drug fields.
Sql saleLines()
{
    // ROUND with a non-zero third argument truncates, so the float form of SaleTime loses its
    // fraction of a day: a sale at 15:30 lands on its day's midnight, and grouping by SaleTime
    // gives one row per day. The gain is the discounted sale amount less the purchase cost of the
    // quantity.
    return "CONVERT(DateTime, ROUND(CONVERT(float, SaleDetail.SaleTime), 0, 1)) AS SaleTime,"
           " ROUND(SaleDetail.SaleAmount, 2) AS SaleAmount, "
           + BookedLine::dueExpression("SaleDetail.")
           + " AS TotalMoney,"
             " ROUND(SaleDetail.OutPrice * SaleDetail.SaleAmount * SaleDetail.Discount / 100 - SaleDetail.InPrice * SaleDetail.SaleAmount, 2) AS gain,"
             " DrugInfo.DrugNo, DrugInfo.DrugName, DrugInfo.PY_Code, DrugInfo.DrugType, DrugInfo.DrugType1, DrugInfo.DrugKind,"
             " DrugInfo.Manufacturer, SaleDetail.Customer_ID, SaleDetail.Oper_ID, Stockinfo.Supplyer_ID"
             " FROM DrugInfo INNER JOIN"
             " Stockinfo ON DrugInfo.Drug_ID = Stockinfo.Drug_ID RIGHT OUTER JOIN"
             " SaleDetail ON"
             " Stockinfo.Stock_ID = SaleDetail.Stock_ID LEFT OUTER JOIN"
             " UserInfo ON SaleDetail.Oper_ID = UserInfo.UserID LEFT OUTER JOIN"
             " SupplyerInfo ON Stockinfo.Supplyer_ID = SupplyerInfo.Supplyer_ID";
}

// The drug boxes get the alias a. A named member, one that is not 全部, 会员 or 非会员, adds the customer
// condition, and a typed card adds it as well, both with the same resolved number.
Sql filterConditions(const SalesAnalysisInput &input, const Sql &a)
{
    Sql sql = Rules::pinyinCondition(input.likePrefix, input.pinyin, a) + Rules::startsWithCondition("DrugNo", input.drugNo, a)
              + Rules::startsWithCondition("DrugName", input.drugName, a) + Rules::equalsCondition("DrugType", input.category, a)
              + Rules::equalsCondition("DrugType1", input.category2, a) + Rules::equalsCondition("DrugKind", input.kind, a)
              + Rules::equalsCondition("Oper_ID", input.oper, a);
    const QString member = input.memberClass.trimmed();
    sql += Rules::memberClassCondition(member, a);
    if (!member.isEmpty() && member != kAll && member != QStringLiteral("会员") && member != QStringLiteral("非会员"))
        sql += Rules::customerCondition(input.customerNumber, a);
    if (!input.card.trimmed().isEmpty())
        sql += Rules::customerCondition(input.customerNumber, a);
    return sql;
}

} // namespace

bool SalesAnalysis::readsSaleLines(const SalesAnalysisInput &input)
{
    return !input.name.trimmed().isEmpty();
}

Sql SalesAnalysis::dayStatement(const SalesAnalysisInput &input)
{
    // The sale lines sit in a derived table whose columns carry no prefix, so the filters here use
    // an empty alias.
    if (readsSaleLines(input)) {
        Sql sql = "SELECT SaleTime,SUM(SaleAmount) AS SaleAmount,"
                  "ROUND(SUM(TotalMoney),2) AS TotalMoney, ROUND(SUM(gain),2) AS Gain FROM (select "
                  + saleLines() + ") abc " + period("saleTime", input.start, input.end) + filterConditions(input, Sql());
        const QString name = input.name.trimmed();
        // 全部 leaves every supplier or maker in. A supplier is matched by its key, and an empty key
        // becomes "x", which numberCondition turns into " and 1=0" so that no line is listed. A
        // maker is matched by the typed name itself.
        if (name != kAll) {
            sql += input.nameKind == SalesAnalysisInput::NameKind::Supplier
                       ? Rules::numberCondition("Supplyer_ID", input.supplierId.isEmpty() ? QStringLiteral("x") : input.supplierId)
                       : " and Manufacturer=" + Sql::text(name);
        }
        return sql + " GROUP BY SaleTime Order by SaleTime";
    }
    // The view branch divides each line by the divisor before summing. With n = 2, the quantity is
    // Floor(SUM(A.SaleAmount/2)) and the amount is ROUND(SUM(A.TotalMoney/2),2), and
    // divisorRowCondition drops every line of fewer than 2 units.
    const Sql a = "A.";
    const int n = input.divisor;
    const Sql sql = "SELECT A.SaleTime," + Rules::measureList(n, QList<QPair<Sql, Sql>>{{"TotalMoney", "TotalMoney"}, {"gain", "Gain"}}, false, a)
                    + " FROM ViewSaleRetail As A" + period("A.saleTime", input.start, input.end) + filterConditions(input, a)
                    + Rules::divisorRowCondition(n, a) + Rules::writeOffCondition(input.writeOff, Rules::FormB)
                    + Rules::hiddenInvoiceCondition(input.invoiceNo, a);
    return sql + " GROUP BY A.SaleTime order by A.SaleTime";
}

Sql SalesAnalysis::categoryStatement(const CategoryTotalsInput &input)
{
    // By category, the profit comes from gain2; by kind, it comes from gain. CB is the total less
    // that profit. Kind is aliased as DrugType so that both forms return the same column names.
    const bool byCategory = input.by == CategoryTotalsInput::By::Category;
    const Sql profit = byCategory ? Sql("gain2") : Sql("gain");
    const Sql sql = "SELECT " + (byCategory ? Sql("DrugType") : Sql("DrugKind as DrugType"))
                    + ",Round(Sum(SaleAmount),2) as SaleAmount, ROUND(SUM(TotalMoney),2) AS TotalMoney,"
                      "ROUND(SUM("
                    + profit + "),2) AS Gain,ROUND(Sum(TotalMoney-" + profit + "),2) as CB FROM ViewSaleRetail "
                    + period("saleTime", input.start, input.end) + Rules::equalsCondition("UserID", input.oper)
                    + Rules::numberCondition("PayCode", input.payCode) + Rules::writeOffCondition(input.writeOff, Rules::FormB)
                    + Rules::hiddenInvoiceCondition(input.invoiceNo);
    return sql + (byCategory ? Sql(" GROUP BY DrugType") : Sql(" GROUP BY DrugKind"));
}

QString SalesAnalysis::measureField(int measure)
{
    // Measure 0 is the quantity and 2 is the profit; 1 and any other value give the amount.
    return measure == 0 ? QStringLiteral("SaleAmount") : measure == 2 ? QStringLiteral("Gain") : QStringLiteral("TotalMoney");
}

QString SalesAnalysis::measureAxisTitle(int measure)
{
    return measure == 0 ? QStringLiteral("销售数量") : measure == 2 ? QStringLiteral("销售利润") : QStringLiteral("销售金额");
}

QString SalesAnalysis::measureChartTitle(int measure)
{
    return measure == 0 ? QStringLiteral("药品销售数量情况分析")
                        : measure == 2 ? QStringLiteral("药品销售利润情况分析") : QStringLiteral("药品销售金额情况分析");
}

} // namespace qwn
