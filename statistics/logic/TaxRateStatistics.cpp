#include "statistics/TaxRateStatistics.h"

#include "common/SqlValue.h"
#include "common/TextRoutines.h"

namespace qwn {

namespace {

using Rules = SalesStatisticsRules;

QString period(const QString &column, const QDate &start, const QDate &end)
{
    return QStringLiteral(" Where (%1>=%2 and %1<=%3)")
        .arg(column, dateLiteral(start), dateLiteral(end));
}

// A box left on 全部 adds nothing; an empty category box (no category defined) still compares,
// and so selects nothing.
QString categoryCondition(const QString &column, const QString &text)
{
    const QString value = text.trimmed();
    if (value == QStringLiteral("全部"))
        return {};
    return QStringLiteral(" and %1=").arg(column) + sqlTextLiteral(value);
}

QString categories(const QString &category, const QString &category2, const QString &kind)
{
    return categoryCondition(QStringLiteral("DrugType"), category) + categoryCondition(QStringLiteral("DrugType1"), category2)
           + categoryCondition(QStringLiteral("DrugKind"), kind);
}

QString salesBody(const QString &view, bool withoutTax, const TaxRateSalesInput &input)
{
    return QStringLiteral("SELECT shlv,Round(Sum(SaleAmount),2) as SaleAmount,") + (withoutTax ? QStringLiteral("ROUND(SUM(TotalMoney0),2) AS TotalMoney0, ") : QString())
           + QStringLiteral("ROUND(SUM(TotalMoney),2) AS TotalMoney,"
                            "ROUND(SUM(gain2),2) AS Gain2,ROUND(SUM(gain),2) AS Gain,ROUND(Sum(TotalMoney-gain),2) as CB,"
                            "ROUND(Sum(TotalMoney-gain2),2) as CB2 FROM ")
           + view + QLatin1Char(' ') + period(QStringLiteral("saleTime"), input.start, input.end)
           + Rules::equalsCondition(QStringLiteral("UserID"), input.oper) + Rules::numberCondition(QStringLiteral("PayCode"), input.payCode)
           + Rules::writeOffCondition(input.writeOff, Rules::FormB);
}

} // namespace

QString TaxRateStatistics::purchaseStatement(const TaxRatePurchaseInput &input)
{
    QString sql = QStringLiteral("SELECT shlv,Round(Sum(InstockTotal),2) as InstockTotal, ROUND(SUM(InstockMoney),2) AS Cost,"
                                 "Round(sum(ShlvMoney),2) as shlvcost,"
                                 "ROUND(SUM(Gain),2) AS Gain,ROUND(SUM(hshGain),2) AS Gain2 FROM ViewStockNote ")
                  + period(QStringLiteral("InStocktime"), input.start, input.end)
                  + Rules::startsWithCondition(QStringLiteral("DrugNo"), input.drugNo)
                  + categories(input.category, input.category2, input.kind);
    if (input.lines == TaxRatePurchaseInput::Lines::Purchases)
        sql += QStringLiteral(" and instocktotal>0 ");
    else if (input.lines == TaxRatePurchaseInput::Lines::Returns)
        sql += QStringLiteral(" and Instocktotal<0 ");
    return sql + Rules::hiddenInvoiceCondition(input.invoiceNo) + QStringLiteral(" GROUP BY shlv");
}

QString TaxRateStatistics::stockStatement(const TaxRateStockInput &input)
{
    QString sql = QStringLiteral("SELECT shlv,Round(Sum(InstockTotal),2) as InstockTotal, ROUND(SUM(Cost),2) AS Cost,"
                                 "Round(sum(cost*(100+shlv)*0.01),2) as shlvcost,"
                                 "ROUND(SUM(gain),2) AS Gain,ROUND(SUM(Moeny-cost*(100+shlv)*0.01),2) AS Gain2 FROM ViewStockTotal_OK "
                                 " where InstockTotal > 0 ")
                  + Rules::startsWithCondition(QStringLiteral("DrugNo"), input.drugNo)
                  + categories(input.category, input.category2, input.kind)
                  + Rules::equalsCondition(QStringLiteral("CabinetName"), input.cabinet);
    return sql + Rules::hiddenInvoiceCondition(input.invoiceNo) + QStringLiteral(" GROUP BY shlv");
}

QString TaxRateStatistics::salesStatement(const TaxRateSalesInput &input)
{
    QString inner = salesBody(QStringLiteral("ViewshlvGain"), true, input);
    if (input.insurance == QStringLiteral("非医保药品"))
        inner += QStringLiteral(" and SaleOnce=8");
    else if (input.insurance == QStringLiteral("医保药品"))
        inner += QStringLiteral(" and SaleOnce is Null");
    inner += Rules::startsWithCondition(QStringLiteral("DrugNo"), input.drugNo) + Rules::hiddenInvoiceCondition(input.invoiceNo)
             + QStringLiteral(" GROUP BY shlv");
    return QStringLiteral("select *,Round(ABC.Gain2 /(ABC.TotalMoney+0.00000001),4)*100 as mll from (") + inner + QStringLiteral(")ABC");
}

QString TaxRateStatistics::reconciliationStatement(const TaxRateSalesInput &input)
{
    return salesBody(QStringLiteral("ViewshlvGain2"), false, input) + QStringLiteral(" GROUP BY shlv");
}

} // namespace qwn
