#include "statistics/SaleLineList.h"

namespace qwn {

namespace {

using Rules = SalesStatisticsRules;

QString periodBounds(const QDate &start, const QDate &end, const QString &endComparison)
{
    return QStringLiteral(" Where SaleTime>='") + Rules::timeText(Rules::dayStart(start)) + QStringLiteral("' and SaleTime")
           + endComparison + QLatin1Char('\'') + Rules::timeText(Rules::dayEnd(end)) + QLatin1Char('\'');
}

} // namespace

QString SaleLineList::countStatement(const QDate &start, const QDate &end)
{
    return QStringLiteral("select count(*) as aaa from viewSaleRetail2") + periodBounds(start, end, QStringLiteral("<"));
}

QString SaleLineList::statement(const SaleLineInput &input, int periodCount)
{
    const QString none;
    QString sql = periodCount > kLimit ? QStringLiteral("Select top %1 * from viewSaleRetail2").arg(kLimit)
                                       : QStringLiteral("Select * from viewSaleRetail2");
    sql += periodBounds(input.start, input.end, QStringLiteral("<="));
    sql += Rules::pinyinCondition(input.likePrefix, input.pinyin)
           + Rules::equalsCondition(QStringLiteral("Item_Code"), input.barCode)
           + Rules::startsWithCondition(QStringLiteral("DrugNo"), input.drugNo)
           + Rules::startsWithCondition(QStringLiteral("DrugName"), input.drugName)
           + Rules::equalsCondition(QStringLiteral("DrugType"), input.category)
           + Rules::equalsCondition(QStringLiteral("DrugType1"), input.category2)
           + Rules::equalsCondition(QStringLiteral("DrugKind"), input.kind)
           + Rules::equalsCondition(QStringLiteral("Oper_ID"), input.oper)
           + Rules::equalsCondition(QStringLiteral("ShelfNumber"), input.shelf);
    if (!input.card.trimmed().isEmpty())
        sql += Rules::customerCondition(input.customerNumber);
    if (!input.customerName.trimmed().isEmpty())
        sql += Rules::customerCondition(input.customerNumber);
    sql += Rules::prescriptionClassCondition(input.prescriptionClass)
           + Rules::writeOffCondition(input.writeOff, Rules::FormA);
    if (input.insurance != QStringLiteral("医保"))
        sql += Rules::hiddenInvoiceCondition(input.userInvoiceNo, none);
    return sql + Rules::insuranceCondition(input.insurance);
}

QString SaleLineList::cappedMessage(int periodCount)
{
    return QStringLiteral("提示：本时间段共计【") + QString::number(periodCount)
           + QStringLiteral("】条记录，若查询结果大于15000,则仅显示前15000条记录！");
}

bool SaleLineList::refused(int salesDivisor, const QString &insurance)
{
    return salesDivisor != 0 && insurance != QStringLiteral("医保");
}

} // namespace qwn
