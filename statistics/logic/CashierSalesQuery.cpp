/*
 * Builds the SQL text for the cashier sales statistics. It produces a per-drug summary, a capped
 * list of single sale lines, and split-pack summaries and lines with a caller-chosen sort.
 * summaryStatement picks the summary form: by supplier or maker, it queries an inline join of
 * SaleDetail, Stock, DrugInfo, UserInfo and SupplyerInfo; otherwise it queries the sale-line
 * source. The anonymous-namespace helpers turn parts of the filter into Where fragments and take
 * an alias prefix, so the same rules serve both the A.-aliased source and the unaliased derived
 * table. The split-pack statements reuse the input with simpler conditions and a whole-day range.
 */
#include "statistics/CashierSalesQuery.h"

#include "selling/BookedLine.h"

#include <QRegularExpression>

namespace qwn {

namespace {

using Rules = SalesStatisticsRules;

// With the time-of-day option on the day column between the two dates, else the full times.
Sql summaryBounds(const SalesSummaryInput &input, const Sql &alias)
{
    // With the option on, the day column is compared with the two dates and the times typed are
    // dropped. Otherwise ST, the exact sale time, is bounded by both moments; for 3 May 14:00 to 5
    // May 09:00, a sale at 5 May 10:00 is then left out.
    if (input.ignoreTimeOfDay)
        return " Where (" + alias + "saleTime>=" + Sql::day(input.start.date()) + " and " + alias
               + "saleTime<=" + Sql::day(input.end.date()) + ")";
    return " Where (" + alias + "ST>=" + Sql::moment(input.start) + " and " + alias + "ST<=" + Sql::moment(input.end) + ")";
}

Sql memberConditions(const SalesSummaryInput &input, const Sql &alias)
{
    // The member class is passed on as given. The customer clause is added only when a name was
    // typed, and it uses the number resolved from that name.
    Sql text = Rules::memberClassCondition(input.memberClass, alias);
    if (!input.customerName.trimmed().isEmpty())
        text += Rules::customerCondition(input.customerNumber, alias);
    return text;
}

Sql cardCondition(const SalesSummaryInput &input, const Sql &alias)
{
    // A typed card also narrows the lines by the resolved customer number; an empty or blank card
    // adds nothing.
    return input.card.trimmed().isEmpty() ? Sql() : Rules::customerCondition(input.customerNumber, alias);
}

// The alias defaults to empty, so the derived-table and split-pack callers can leave it out.
Sql categoryConditions(const QString &category, const QString &category2, const QString &kind, const Sql &alias = Sql())
{
    return Rules::equalsCondition("DrugType", category, alias) + Rules::equalsCondition("DrugType1", category2, alias)
           + Rules::equalsCondition("DrugKind", kind, alias);
}

// The split-pack re-queries: a pinyin code as typed (no look-up prefix), the name exactly.
Sql requeryConditions(const SplitPackInput &input)
{
    Sql text;
    // The typed code is upper-cased and compared with Upper(PY_Code), so letter case does not
    // matter; blank input adds no clause.
    const QString pinyin = input.pinyin.trimmed();
    if (!pinyin.isEmpty())
        text += " and Upper(PY_Code) like " + Sql::likeTypedStart(pinyin.toUpper());
    return text + Rules::equalsCondition("DrugName", input.drugName)
           + categoryConditions(input.category, input.category2, input.kind);
}

Sql wholeDays(const SplitPackInput &input)
{
    // The end bound is the day after the end date, taken with a strict less-than, so lines stamped
    // at any time on the end date are included.
    return " FROM ViewPartSaleDetail Where SaleTime>=" + Sql::day(input.start.date()) + " and SaleTime<"
           + Sql::day(input.end.date().addDays(1));
}

} // namespace

Sql CashierSalesQuery::summaryStatement(const SalesSummaryInput &input, Qt::SortOrder nameOrder)
{
    return SalesSummaryQuery::bySupplierOrMaker(input) ? supplierSummary(input, nameOrder) : viewSummary(input, nameOrder);
}

Sql CashierSalesQuery::viewSummary(const SalesSummaryInput &input, Qt::SortOrder nameOrder)
{
    // Every column and condition here carries the A. prefix of the aliased sale-line source.
    const Sql a = "A.";
    const int divisor = Rules::divisor(input.salesDivisor);
    // The second measure follows the mode: gain for profit, DeDuctMoney for commission,
    // ReturnMoney for rebate. Whichever is used, it is labelled Gain.
    Sql gainSource = "gain";
    if (input.mode == SalesSummaryInput::Mode::Commission)
        gainSource = "DeDuctMoney";
    else if (input.mode == SalesSummaryInput::Mode::Rebate)
        gainSource = "ReturnMoney";
    const QList<QPair<Sql, Sql>> measures = {{"TotalMoney", "TotalMoney"}, {gainSource, "Gain"}};
    Sql sql = "SELECT A.DrugNo,A.PY_Code, A.DrugName, A.DrugSpec, A.Manufacturer," + Rules::measureList(divisor, measures, false, a)
              + " FROM " + SalesSummaryQuery::saleLines(!input.userInvoiceNo.isEmpty()) + " As A" + summaryBounds(input, a);
    sql += Rules::pinyinCondition(input.likePrefix, input.pinyin, a) + Rules::equalsCondition("Item_Code", input.barCode, a)
           + Rules::startsWithCondition("DrugNo", input.drugNo, a) + Rules::startsWithCondition("DrugName", input.drugName, a)
           + categoryConditions(input.category, input.category2, input.kind, a)
           + Rules::equalsCondition("Oper_ID", input.oper, a) + Rules::numberCondition("PayCode", input.payCode, a)
           + memberConditions(input, a) + cardCondition(input, a);
    // Commission and rebate summaries keep only lines whose amount is above zero, so drugs that
    // earned none drop out of the list.
    if (input.mode == SalesSummaryInput::Mode::Commission)
        sql += " and A.DeDuctMoney>0";
    else if (input.mode == SalesSummaryInput::Mode::Rebate)
        sql += " and A.ReturnMoney>0";
    sql += Rules::divisorRowCondition(divisor, a) + Rules::writeOffCondition(input.writeOff, Rules::FormA, a)
           + Rules::hiddenInvoiceCondition(input.userInvoiceNo, a);
    return sql + SalesSummaryQuery::groupedByName({"A.DrugName", "A.PY_Code", "A.DrugSpec", "A.Manufacturer", "A.DrugNo"}, nameOrder);
}

Sql CashierSalesQuery::supplierSummary(const SalesSummaryInput &input, Qt::SortOrder nameOrder)
{
    // The gain is computed per line before grouping. In profit mode it is the discounted sale
    // value less cost: OutPrice 10, SaleAmount 3, Discount 90 and InPrice 6 give 27 - 18 = 9. In
    // commission and rebate modes it is the batch amount, zero when null, times the quantity.
    Sql gain;
    switch (input.mode) {
    case SalesSummaryInput::Mode::Profit:
        gain = " ROUND(SaleDetail.OutPrice * SaleDetail.SaleAmount * SaleDetail.Discount"
               " / 100 - SaleDetail.InPrice * SaleDetail.SaleAmount, 2) AS gain,";
        break;
    case SalesSummaryInput::Mode::Commission:
        gain = " ROUND(ISNULL(" + Rules::batchValue("DeDuctMoney") + ",0)*SaleDetail.SaleAmount, 2) AS gain,";
        break;
    case SalesSummaryInput::Mode::Rebate:
        gain = " ROUND(ISNULL(" + Rules::batchValue("ReturnMoney") + ",0)*SaleDetail.SaleAmount, 2) AS gain,";
        break;
    }
    // SaleDetail is the right side of an outer join, so a sale line with no matching stock row is
    // still counted, with null drug and supplier fields. The derived table exposes both the
    // day-truncated SaleTime and the exact ST that summaryBounds chooses between.
    Sql sql = "SELECT DrugNo,PY_Code, DrugName, DrugSpec, Manufacturer,Name,Supplyer_ID,SUM(SaleAmount) AS SaleAmount,"
              "ROUND(SUM(TotalMoney),2) AS TotalMoney, ROUND(SUM(gain),2) AS Gain FROM (select "
              " SaleDetail.Stock_ID, CONVERT(DateTime, ROUND(CONVERT(float,"
              " SaleDetail.SaleTime), 0, 1)) AS SaleTime,DrugInfo.DrugNo,DrugInfo.DrugName,"
              " SaleDetail.SaleTime as ST, DrugInfo.DrugSpec, DrugInfo.DrugType, DrugInfo.DrugType1, DrugInfo.DrugKind,"
              " DrugInfo.MedicamentType, DrugInfo.DrugUnit, UserInfo.UserName, UserInfo.UserID, SaleDetail.Sale_ID,"
              " ROUND(SaleDetail.SaleAmount, 2) AS SaleAmount, ROUND(SaleDetail.InPrice, 2) AS InPrice,"
              " ROUND(SaleDetail.OutPrice, 2) AS OutPrice, SaleDetail.Discount, "
              + BookedLine::dueExpression("SaleDetail.") + " AS TotalMoney," + gain
              + " SaleDetail.SaleOnce, SaleDetail.Customer_ID, SaleDetail.Oper_ID,"
                " DrugInfo.Manufacturer, DrugInfo.PY_Code, Stock.InStocktime,"
                " Stock.ManufacturerTime, Stock.ValidTime, DrugInfo.SecondName,"
                " SaleDetail.AutoIndex, SupplyerInfo.Name, Stock.PasselNO,Stock.Supplyer_ID,"
                " Stock.InVoiceNo,SaleDetail.Rt,SaleDetail.PayCode"
                " FROM DrugInfo INNER JOIN"
                " Stock ON DrugInfo.Drug_ID = Stock.Drug_ID RIGHT OUTER JOIN"
                " SaleDetail ON"
                " Stock.Stock_ID = SaleDetail.Stock_ID LEFT OUTER JOIN"
                " UserInfo ON SaleDetail.Oper_ID = UserInfo.UserID LEFT OUTER JOIN"
                " SupplyerInfo ON Stock.Supplyer_ID = SupplyerInfo.Supplyer_ID) abc "
              + summaryBounds(input, Sql());
    // These conditions carry no alias because they apply to the derived table abc, whose column
    // names are already flat.
    sql += Rules::pinyinCondition(input.likePrefix, input.pinyin) + Rules::startsWithCondition("DrugNo", input.drugNo)
           + Rules::startsWithCondition("DrugName", input.drugName)
           + categoryConditions(input.category, input.category2, input.kind) + Rules::equalsCondition("Oper_ID", input.oper)
           + memberConditions(input, Sql()) + Rules::numberCondition("PayCode", input.payCode) + cardCondition(input, Sql());
    // A supplier added after the window opened has no key in its pairs: the empty key matches no line.
    if (input.nameKind == SalesSummaryInput::NameKind::Supplier)
        sql += " and Supplyer_ID=" + Sql::text(input.supplierId);
    else
        sql += " and Manufacturer=" + Sql::text(input.name.trimmed());
    sql += Rules::writeOffCondition(input.writeOff, Rules::FormA) + Rules::hiddenInvoiceCondition(input.userInvoiceNo);
    // The supplier name and id are part of the grouping, so one drug bought from two suppliers
    // yields two rows.
    return sql
           + SalesSummaryQuery::groupedByName({"DrugName", "PY_Code", "DrugSpec", "Manufacturer", "Name", "Supplyer_ID", "DrugNo"},
                                              nameOrder);
}

// The top clause caps the result at kLineLimit rows, and no order is given. Drug number must match
// exactly here, whereas the summary only matches its start.
Sql CashierSalesQuery::lineStatement(const SaleLineInput &input)
{
    Sql sql = "Select top " + Sql::integer(kLineLimit) + " * from viewSaleRetail Where SaleTime>=" + Sql::day(input.start)
              + " and SaleTime<=" + Sql::day(input.end);
    sql += Rules::pinyinCondition(input.likePrefix, input.pinyin) + Rules::equalsCondition("Item_Code", input.barCode)
           + Rules::equalsCondition("DrugNo", input.drugNo) + Rules::startsWithCondition("DrugName", input.drugName)
           + categoryConditions(input.category, input.category2, input.kind) + Rules::equalsCondition("Oper_ID", input.oper);
    if (!input.card.trimmed().isEmpty())
        sql += Rules::customerCondition(input.customerNumber);
    if (!input.customerName.trimmed().isEmpty())
        sql += Rules::customerCondition(input.customerNumber);
    return sql + Rules::writeOffCondition(input.writeOff, Rules::FormA) + Rules::hiddenInvoiceCondition(input.userInvoiceNo);
}

Sql CashierSalesQuery::orderBy(const QString &field, bool descending)
{
    // Only a plain identifier is accepted as the sort column: letters, digits and underscores, not
    // starting with a digit. Anything else, such as "Money desc", yields an empty clause, and the
    // rows come back unsorted.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plainName.match(field).hasMatch())
        return {};
    return " order by " + Sql::name(field) + (descending ? Sql(" Desc") : Sql());
}

Sql CashierSalesQuery::orderedSplitSummary(const SplitPackInput &input, const QString &field, bool descending)
{
    // Rows are grouped per part and also by outprice, so a part sold at two prices gives two rows.
    // AVG(OutPrice) is therefore just that row's price.
    return "SELECT PartName, Part_ID, PY_Code, SUM(SaleAmount) AS SaleAmount,AVG(OutPrice) AS OutPrice, SUM(Money)"
           "AS Money, SUM(Gain) AS Gain, PartSpec, PartUnit, Manufacturer, DrugType,"
           "DrugType1, DrugKind, MedicamentType, DrugUnit"
           + wholeDays(input) + requeryConditions(input) + Rules::equalsCondition("Oper_ID", input.oper)
           + " GROUP BY PartName, Part_ID, PY_Code, PartSpec, PartUnit, Manufacturer, DrugType,"
             " DrugType1, DrugKind, MedicamentType, DrugUnit,outprice"
           + orderBy(field, descending);
}

Sql CashierSalesQuery::orderedSplitLines(const SplitPackInput &input, const QString &field, bool descending)
{
    // Uses the same day range and re-query conditions as the split summary but returns the raw
    // lines ungrouped.
    return "Select *" + wholeDays(input) + requeryConditions(input) + orderBy(field, descending);
}

} // namespace qwn
