/*
 * Builds the SQL for the per-drug sales summary, plus the text around its grid and print.
 * statement chooses one of two shapes by bySupplierOrMaker. With no supplier or maker chosen,
 * viewStatement groups the derived table that saleLines builds under the alias A. With one chosen,
 * baseTableStatement groups the rows that baseLines reads from SaleDetail, Stock, DrugInfo,
 * UserInfo and SupplyerInfo, so each drug splits per supplier. Both shapes end with groupedByName,
 * so rows arrive already ordered by the generic name, and the column-title helpers make the same
 * choice as statement.
 */
#include "statistics/SalesSummaryQuery.h"

#include "selling/BookedLine.h"

namespace qwn {

namespace {

using Rules = SalesStatisticsRules;

// The name box's entry that stands for every supplier or maker; it is compared after trimming and
// treated like a blank box.
const QString kAll = QStringLiteral("全部");

// One line of the base tables with the measures the view computes, for the supplier summary.
Sql baseLines(SalesSummaryInput::Mode mode)
{
    // Each mode fills gain with a different measure; for Profit, OutPrice 10, SaleAmount 3,
    // Discount 90 and InPrice 6 give 10*3*90/100 - 6*3 = 9.
    Sql gain;
    switch (mode) {
    case SalesSummaryInput::Mode::Profit:
        gain = " ROUND(SaleDetail.OutPrice * SaleDetail.SaleAmount * SaleDetail.Discount"
               " / 100 - SaleDetail.InPrice * SaleDetail.SaleAmount, 2) AS gain,";
        break;
    case SalesSummaryInput::Mode::Commission:
        gain = " ROUND(ISNULL(DrugInfo.DeDuctMoney,0)*SaleDetail.SaleAmount, 2) AS gain,";
        break;
    case SalesSummaryInput::Mode::Rebate:
        gain = " ROUND(ISNULL(" + Rules::batchValue("ReturnMoney") + ",0)*SaleDetail.SaleAmount, 2) AS gain,";
        break;
    }
    // The text starts at the column list without SELECT, which baseTableStatement supplies. The
    // RIGHT OUTER JOIN keeps every sale line, even one whose batch or drug is not found; its drug
    // and batch columns are then null. gain2 subtracts the cost with the tax rate shlv added: with
    // shlv 13 the cost above becomes hshj = 18*1.13 = 20.34, and gain2 = 27 - 20.34 = 6.66.
    return Sql("SaleDetail.Stock_ID, SaleDetail.SaleTime, SaleDetail.SaleTime as ST, DrugInfo.DrugNo, DrugInfo.DrugName,"
               " DrugInfo.QuYu, DrugInfo.DrugSpec, DrugInfo.DrugType, DrugInfo.DrugType1, DrugInfo.DrugKind,"
               " DrugInfo.MedicamentType, DrugInfo.DrugUnit, UserInfo.UserName, UserInfo.UserID, SaleDetail.Sale_ID,"
               " ROUND(SaleDetail.SaleAmount, 2) AS SaleAmount, ROUND(SaleDetail.InPrice, 2) AS InPrice,"
               " ROUND(SaleDetail.OutPrice, 2) AS OutPrice, SaleDetail.Discount,"
               " ROUND(SaleDetail.InPrice * SaleDetail.SaleAmount, 4) AS inTotalMoney, ")
           + BookedLine::dueExpression("SaleDetail.") + " AS TotalMoney,"
               " ROUND(SaleDetail.InPrice * SaleDetail.SaleAmount * (100 + ISNULL(DrugInfo.shlv, 0)) * 0.01, 4) AS hshj,"
               " ROUND(SaleDetail.OutPrice * SaleDetail.SaleAmount * SaleDetail.Discount * 0.01"
               " - SaleDetail.InPrice * SaleDetail.SaleAmount * (100 + ISNULL(DrugInfo.shlv, 0)) * 0.01, 2) AS gain2,"
           + gain
           + " SaleDetail.SaleOnce, SaleDetail.Customer_ID, SaleDetail.Oper_ID,"
                            " DrugInfo.Manufacturer, DrugInfo.PY_Code, Stock.InStocktime,"
                            " Stock.ManufacturerTime, Stock.ValidTime, DrugInfo.SecondName,"
                            " SaleDetail.AutoIndex, SupplyerInfo.Name, Stock.PasselNO,Stock.Supplyer_ID,"
                            " Stock.InVoiceNo,SaleDetail.Rt,SaleDetail.PayCode, DrugInfo.ShelfNumber"
                            " FROM DrugInfo INNER JOIN"
                            " Stock ON DrugInfo.Drug_ID = Stock.Drug_ID RIGHT OUTER JOIN"
                            " SaleDetail ON"
                            " Stock.Stock_ID = SaleDetail.Stock_ID LEFT OUTER JOIN"
                            " UserInfo ON SaleDetail.Oper_ID = UserInfo.UserID LEFT OUTER JOIN"
                            " SupplyerInfo ON Stock.Supplyer_ID = SupplyerInfo.Supplyer_ID";
}

// Whole days bound the sale time itself, from the first day's start to the last day's end: the
// day column, the sale time's first ten characters, keeps no line these bounds drop (a text's
// beginning sorts no later than the text), and costs a call for every line read.
Sql saleTimeBounds(const SalesSummaryInput &input, const Sql &alias)
{
    if (!input.ignoreTimeOfDay)
        return Rules::timeBounds(input.start, input.end, false, alias);
    // With ignoreTimeOfDay set, a start and an end chosen mid-afternoon widen to dayStart of the
    // start's date and dayEnd of the end's date, so each chosen day is read whole.
    return Rules::timeBounds(Rules::dayStart(input.start.date()), Rules::dayEnd(input.end.date()), false, alias);
}

// The member class condition always comes first; a typed customer name or card each adds the
// condition on the customer number the input already carries.
Sql customerConditions(const SalesSummaryInput &input, const Sql &alias)
{
    Sql text = Rules::memberClassCondition(input.memberClass, alias);
    if (!input.customerName.trimmed().isEmpty())
        text += Rules::customerCondition(input.customerNumber, alias);
    if (!input.card.trimmed().isEmpty())
        text += Rules::customerCondition(input.customerNumber, alias);
    return text;
}

} // namespace

bool SalesSummaryQuery::bySupplierOrMaker(const SalesSummaryInput &input)
{
    // Trimming first means a box holding only spaces, or a padded 全部, counts as no choice, and the
    // summary stays over the view.
    const QString name = input.name.trimmed();
    return !name.isEmpty() && name != kAll;
}

Sql SalesSummaryQuery::statement(const SalesSummaryInput &input, Qt::SortOrder nameOrder)
{
    // Only the base tables carry each batch's Supplyer_ID and the supplier's Name, so a supplier
    // or maker choice needs them; otherwise the lighter derived table of saleLines is read.
    return bySupplierOrMaker(input) ? baseTableStatement(input, nameOrder) : viewStatement(input, nameOrder);
}

Sql SalesSummaryQuery::groupedByName(const QList<Sql> &columns, Qt::SortOrder nameOrder)
{
    // columns must not be empty. Only the ORDER BY copy gets DESC, on its first column;
    // {"A.DrugName", "A.PY_Code"} descending gives " GROUP BY A.DrugName,A.PY_Code ORDER BY
    // A.DrugName DESC,A.PY_Code".
    QList<Sql> ordered = columns;
    if (nameOrder == Qt::DescendingOrder)
        ordered.first() += " DESC";
    return " GROUP BY " + Sql::join(columns, ",") + " ORDER BY " + Sql::join(ordered, ",");
}

// The sales view joins each line's batch, supplier, customer and operator as well, and SQLite
// looks each of them up for every line of a grouped query even where it reads nothing of them: a
// month's summary spent a third of its time there.
Sql SalesSummaryQuery::saleLines(bool withBatch)
{
    // SaleTime is cut here to its first ten characters, while ST keeps the full time. DrugInfo is
    // LEFT JOINed, so a line whose drug is missing still counts, with null drug columns.
    // DeDuctMoney and ReturnMoney are the drug's per-unit amounts times SaleAmount, left unrounded
    // for the sums.
    Sql sql = Sql(
        "(SELECT SD.SaleTime AS ST, Left(SD.SaleTime, 10) AS SaleTime, SD.DrugName, SD.Oper_ID, SD.PayCode,"
        " SD.Customer_ID, SD.Rt AS RT, SD.SaleOnce, D.DrugNo, D.PY_Code, D.Item_Code, D.DrugSpec, D.Manufacturer,"
        " D.DrugType, D.DrugType1, D.DrugKind, D.QuYu, D.ShelfNumber, Round(SD.SaleAmount, 2) AS SaleAmount, Round(SD.InPrice, 2) AS InPrice, ")
        + BookedLine::dueExpression("SD.") + " AS TotalMoney,"
        " Round(SD.InPrice * SD.SaleAmount, 4) AS inTotalMoney,"
        " Round(SD.InPrice * SD.SaleAmount * (100 + IsNull(D.ShlV, 0)) * 0.01, 4) AS hshj,"
        " Round(SD.OutPrice * SD.SaleAmount * SD.Discount / 100 - SD.InPrice * SD.SaleAmount, 2) AS gain,"
        " Round(SD.OutPrice * SD.SaleAmount * SD.Discount * 0.01"
        " - SD.InPrice * SD.SaleAmount * (100 + IsNull(D.ShlV, 0)) * 0.01, 2) AS gain2,"
        " IsNull(D.DeDuctMoney, 0) * SD.SaleAmount AS DeDuctMoney, IsNull(D.ReturnMoney, 0) * SD.SaleAmount AS ReturnMoney";
    // The invoice column and the Stock join are added together, so a caller asking without the
    // batch gets neither.
    if (withBatch)
        sql += ", S.InVoiceNo";
    sql += " FROM SaleDetail SD LEFT JOIN DrugInfo D ON D.Drug_ID = SD.Drug_ID";
    if (withBatch)
        sql += " LEFT JOIN Stock S ON S.Stock_ID = SD.Stock_ID";
    return sql + ")";
}

QString SalesSummaryQuery::gainTitle(SalesSummaryInput::Mode mode)
{
    switch (mode) {
    case SalesSummaryInput::Mode::Commission:
        return QStringLiteral("提成");
    case SalesSummaryInput::Mode::Rebate:
        return QStringLiteral("返利");
    case SalesSummaryInput::Mode::Profit:
        break;
    }
    // Profit, and any value the switch does not name, falls through to the profit title.
    return QStringLiteral("利润");
}

QString SalesSummaryQuery::lastColumnTitle(const SalesSummaryInput &input)
{
    // Only a supplier choice in the base-table shape selects a Name column; the view shape and a
    // maker choice show Manufacturer, which both shapes select.
    return bySupplierOrMaker(input) && input.nameKind == SalesSummaryInput::NameKind::Supplier ? QStringLiteral("供应商")
                                                                                            : QStringLiteral("生产商");
}

QString SalesSummaryQuery::lastColumnField(const SalesSummaryInput &input)
{
    // Uses the same test as lastColumnTitle, so each title stays paired with its field.
    return bySupplierOrMaker(input) && input.nameKind == SalesSummaryInput::NameKind::Supplier ? QStringLiteral("Name")
                                                                                            : QStringLiteral("Manufacturer");
}

QString SalesSummaryQuery::printEndTime(const QDate &end, const QString &name, const QString &writeOffText)
{
    // A blank or 全部 name gives just the date followed by the bracketed write-off text; any other
    // name is put, trimmed, in parentheses between them.
    QString text = end.toString(QStringLiteral("yyyy-MM-dd"));
    if (!name.trimmed().isEmpty() && name.trimmed() != kAll)
        text += QStringLiteral("(") + name.trimmed() + QStringLiteral(")");
    return text + QStringLiteral("[") + writeOffText + QStringLiteral("]");
}

// The drug, operator and place boxes; the bar code only where the lines carry one.
Sql SalesSummaryQuery::drugConditions(const SalesSummaryInput &input, const Sql &alias, bool withBarCode)
{
    Sql text = Rules::pinyinCondition(input.likePrefix, input.pinyin, alias);
    // Only saleLines selects Item_Code; baseLines does not, so the base-table shape passes false.
    if (withBarCode)
        text += Rules::equalsCondition("Item_Code", input.barCode, alias);
    text += Rules::startsWithCondition("DrugNo", input.drugNo, alias)
            + Rules::startsWithCondition("DrugName", input.drugName, alias)
            + Rules::equalsCondition("DrugType", input.category, alias)
            + Rules::equalsCondition("DrugType1", input.category2, alias)
            + Rules::equalsCondition("DrugKind", input.kind, alias)
            + Rules::equalsCondition("Oper_ID", input.oper, alias);
    return text;
}

Sql SalesSummaryQuery::viewStatement(const SalesSummaryInput &input, Qt::SortOrder nameOrder)
{
    const Sql a = "A.";
    const bool insurance = input.insurance == QStringLiteral("医保");
    // With the insurance choice 医保 the divisor is 0; the same divisor is passed to both
    // measureList and divisorRowCondition.
    const int divisor = insurance ? 0 : Rules::divisor(input.salesDivisor);
    // Each measure pair maps a saleLines column to an output name: Gain reads gain, DeDuctMoney or
    // ReturnMoney by mode, so the grid's Gain holds the measure gainTitle names.
    Sql gainSource = "gain";
    if (input.mode == SalesSummaryInput::Mode::Commission)
        gainSource = "DeDuctMoney";
    else if (input.mode == SalesSummaryInput::Mode::Rebate)
        gainSource = "ReturnMoney";
    const QList<QPair<Sql, Sql>> measures = {
        {"inTotalMoney", "inTotalMoney"}, {"TotalMoney", "TotalMoney"}, {gainSource, "Gain"}, {"hshj", "hshj"}, {"gain2", "Gain2"}};
    // The batch is joined only when the hidden-invoice condition is added, since that condition
    // reads the invoice number; with 医保 chosen, neither is added.
    const bool invoiceHidden = !insurance && !input.userInvoiceNo.isEmpty();
    Sql sql = "SELECT A.DrugNo,A.PY_Code, A.DrugName, A.DrugSpec, A.Manufacturer," + Rules::measureList(divisor, measures, true, a)
              + " FROM " + saleLines(invoiceHidden) + " As A Where (" + saleTimeBounds(input, a) + ")";
    sql += drugConditions(input, a, true) + Rules::equalsCondition("QuYu", input.zone, a)
           + Rules::numberCondition("PayCode", input.payCode, a) + Rules::equalsCondition("ShelfNumber", input.shelf, a)
           + customerConditions(input, a);
    // In commission or rebate mode, lines whose amount is zero are dropped, so only drugs carrying
    // that amount are listed.
    if (input.mode == SalesSummaryInput::Mode::Commission)
        sql += " and A.DeDuctMoney<>0";
    else if (input.mode == SalesSummaryInput::Mode::Rebate)
        sql += " and A.ReturnMoney<>0";
    sql += Rules::divisorRowCondition(divisor, a) + Rules::writeOffCondition(input.writeOff, Rules::FormB, a);
    if (invoiceHidden)
        sql += Rules::hiddenInvoiceCondition(input.userInvoiceNo, a);
    if (input.inPriceAboveZero)
        sql += " and A.Inprice>0";
    sql += Rules::insuranceCondition(input.insurance, a)
           + groupedByName({"A.DrugName", "A.PY_Code", "A.DrugSpec", "A.Manufacturer", "A.DrugNo"}, nameOrder);
    return sql;
}

Sql SalesSummaryQuery::baseTableStatement(const SalesSummaryInput &input, Qt::SortOrder nameOrder)
{
    // MLL is gain2 as a percentage of TotalMoney; the 0.000001 keeps a zero total from dividing by
    // zero. gain2 6.66 over TotalMoney 27 gives 24.67.
    Sql sql = "SELECT DrugNo,PY_Code, DrugName, DrugSpec, Manufacturer,Name,Supplyer_ID,SUM(SaleAmount) AS SaleAmount,"
              "ROUND(SUM(inTotalMoney),2) AS inTotalMoney,ROUND(SUM(TotalMoney),2) AS TotalMoney, "
              "ROUND(SUM(gain),2) AS Gain, ROUND(SUM(hshj),2) AS hshj, ROUND(SUM(gain2),2) AS Gain2,"
              "Round(SUM(gain2)/(SUM(TotalMoney)+0.000001)*100,2) AS MLL FROM (select "
              + baseLines(input.mode) + ") abc " + " Where (" + Rules::timeBounds(input.start, input.end, input.ignoreTimeOfDay)
              + ")";
    // No alias is passed, as the derived table abc is read by bare column names; this shape adds
    // no divisor row condition.
    sql += drugConditions(input, Sql(), false) + Rules::numberCondition("PayCode", input.payCode)
           + Rules::equalsCondition("QuYu", input.zone) + Rules::equalsCondition("ShelfNumber", input.shelf)
           + customerConditions(input, Sql());
    // A supplier added after the window opened has no key in its pairs: the empty key matches no line.
    if (input.nameKind == SalesSummaryInput::NameKind::Supplier)
        sql += " and Supplyer_ID=" + Sql::text(input.supplierId);
    else
        sql += " and Manufacturer like " + Sql::likeTypedContains(input.name.trimmed());
    sql += Rules::writeOffCondition(input.writeOff, Rules::FormA) + Rules::hiddenInvoiceCondition(input.userInvoiceNo);
    if (input.inPriceAboveZero)
        sql += " and InPrice>0";
    // Name and Supplyer_ID are grouped too, so a drug sold from two suppliers' batches yields one
    // row for each.
    sql += Rules::insuranceCondition(input.insurance)
           + groupedByName({"DrugName", "PY_Code", "DrugSpec", "Manufacturer", "Name", "Supplyer_ID", "DrugNo"}, nameOrder);
    return sql;
}

} // namespace qwn
