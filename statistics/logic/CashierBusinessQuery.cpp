#include "statistics/CashierBusinessQuery.h"

#include "common/SqlValue.h"
#include "common/TextRoutines.h"

namespace qwn {

namespace {

using Rules = SalesStatisticsRules;

// The view's sale day runs from the start date to the end date, both included.
QString postedPeriod(const CashierBusinessInput &input)
{
    return QStringLiteral(" from viewSaleRetail Where SaleTime>='") + dayText(input.start) + QStringLiteral("' and SaleTime<=")
           + dateLiteral(input.end);
}

} // namespace

QString CashierBusinessQuery::drugConditions(const CashierBusinessInput &input)
{
    return Rules::pinyinCondition(input.likePrefix, input.pinyin)
           + Rules::equalsCondition(QStringLiteral("Item_Code"), input.barCode)
           + Rules::equalsCondition(QStringLiteral("DrugNo"), input.drugNo)
           + Rules::startsWithCondition(QStringLiteral("DrugName"), input.drugName)
           + Rules::equalsCondition(QStringLiteral("DrugType"), input.category)
           + Rules::equalsCondition(QStringLiteral("DrugType1"), input.category2)
           + Rules::equalsCondition(QStringLiteral("DrugKind"), input.kind);
}

QString CashierBusinessQuery::memberConditions(const CashierBusinessInput &input)
{
    QString text;
    if (!input.card.trimmed().isEmpty())
        text += Rules::customerCondition(input.customerNumber);
    if (!input.customerName.trimmed().isEmpty())
        text += Rules::customerCondition(input.customerNumber);
    return text;
}

QString CashierBusinessQuery::billsStatement(const CashierBusinessInput &input)
{
    return QStringLiteral("Select Sale_id,sum(TotalMoney) as TotalMoney") + postedPeriod(input) + drugConditions(input)
           + Rules::equalsCondition(QStringLiteral("Sale_ID"), input.saleId)
           + Rules::equalsCondition(QStringLiteral("Oper_ID"), input.oper) + memberConditions(input)
           + Rules::numberCondition(QStringLiteral("PayCode"), input.payCode)
           + Rules::writeOffCondition(input.writeOff, Rules::FormA) + Rules::hiddenInvoiceCondition(input.userInvoiceNo)
           + QStringLiteral(" Group by Sale_id");
}

QString CashierBusinessQuery::abandonedStatement(const CashierBusinessInput &input)
{
    return QStringLiteral("Select * from ViewSaleTemp Where SaleTime>='") + dayText(input.start)
           + QStringLiteral("' and SaleTime<") + dateLiteral(input.end.addDays(1))
           + Rules::startsWithCondition(QStringLiteral("DrugName"), input.drugName)
           + Rules::equalsCondition(QStringLiteral("Oper_ID"), input.oper) + memberConditions(input);
}

QString CashierBusinessQuery::cancelledStatement(const CashierBusinessInput &input)
{
    return QStringLiteral("Select *") + postedPeriod(input) + drugConditions(input)
           + Rules::equalsCondition(QStringLiteral("Oper_ID"), input.oper) + memberConditions(input)
           + QStringLiteral(" and saleAmount<0 and (RT is Null)");
}

Sql CashierBusinessQuery::billLinesStatement(const QString &saleId)
{
    return Sql("Select * from viewSaleRetail Where Sale_ID=") + Sql::text(saleId.trimmed());
}

} // namespace qwn
