/*
 * Builds the SQL of the sale-line tab on viewSaleRetail2 and the texts around it. The caller first
 * runs countStatement for the period alone, then passes that count to statement, which adds every
 * filter box and caps the rows only when the count exceeds kLimit.
 */
#include "statistics/SaleLineList.h"

namespace qwn {

namespace {

using Rules = SalesStatisticsRules;

// Whole-day bounds on SaleTime, from the start day's midnight to the end day's last moment. The
// end comparison is passed in: the count uses "<" and the listing "<=", which differ only for a
// line stamped exactly at dayEnd.
Sql periodBounds(const QDate &start, const QDate &end, const Sql &endComparison)
{
    return " Where SaleTime>=" + Sql::moment(Rules::dayStart(start)) + " and SaleTime" + endComparison
           + Sql::moment(Rules::dayEnd(end));
}

} // namespace

Sql SaleLineList::countStatement(const QDate &start, const QDate &end)
{
    return "select count(*) as aaa from viewSaleRetail2" + periodBounds(start, end, "<");
}

Sql SaleLineList::statement(const SaleLineInput &input, int periodCount)
{
    // The cap depends on the unfiltered period count. A count of 20000 gives "Select top 15000 *",
    // while a count of exactly 15000 gives no top.
    Sql sql = periodCount > kLimit ? "Select top " + Sql::integer(kLimit) + " * from viewSaleRetail2"
                                   : Sql("Select * from viewSaleRetail2");
    sql += periodBounds(input.start, input.end, "<=");
    sql += Rules::pinyinCondition(input.likePrefix, input.pinyin) + Rules::equalsCondition("Item_Code", input.barCode)
           + Rules::startsWithCondition("DrugNo", input.drugNo) + Rules::startsWithCondition("DrugName", input.drugName)
           + Rules::equalsCondition("DrugType", input.category) + Rules::equalsCondition("DrugType1", input.category2)
           + Rules::equalsCondition("DrugKind", input.kind) + Rules::equalsCondition("Oper_ID", input.oper)
           + Rules::equalsCondition("ShelfNumber", input.shelf);
    if (!input.card.trimmed().isEmpty())
        sql += Rules::customerCondition(input.customerNumber);
    if (!input.customerName.trimmed().isEmpty())
        sql += Rules::customerCondition(input.customerNumber);
    sql += Rules::prescriptionClassCondition(input.prescriptionClass) + Rules::writeOffCondition(input.writeOff, Rules::FormA);
    // The hidden-invoice condition is left out while only "医保" sales are listed.
    if (input.insurance != QStringLiteral("医保"))
        sql += Rules::hiddenInvoiceCondition(input.userInvoiceNo);
    return sql + Rules::insuranceCondition(input.insurance);
}

QString SaleLineList::cappedMessage(int periodCount)
{
    return QStringLiteral("提示：本时间段共计【") + QString::number(periodCount)
           + QStringLiteral("】条记录，若查询结果大于15000,则仅显示前15000条记录！");
}

bool SaleLineList::refused(int salesDivisor, const QString &insurance)
{
    // A divisor of 0 never refuses. Under any other divisor, every choice but "医保" is refused.
    return salesDivisor != 0 && insurance != QStringLiteral("医保");
}

} // namespace qwn
