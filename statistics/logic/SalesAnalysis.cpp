#include "statistics/SalesAnalysis.h"

#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "selling/BookedLine.h"

namespace qwn {

namespace {

using Rules = SalesStatisticsRules;

const QString kAll = QStringLiteral("全部");

QString period(const QString &column, const QDate &start, const QDate &end)
{
    return QStringLiteral(" Where (%1>=%2 and %1<=%3)").arg(column, dateLiteral(start), dateLiteral(end));
}

// The sale lines with their batch's drug and supplier, cut to the day, for one supplier's or
// maker's sales; lines without a stock-in record count with empty drug fields.
const QString kSaleLines = QStringLiteral(
    "CONVERT(DateTime, ROUND(CONVERT(float, SaleDetail.SaleTime), 0, 1)) AS SaleTime,"
    " ROUND(SaleDetail.SaleAmount, 2) AS SaleAmount, ")
    + BookedLine::dueSql(QStringLiteral("SaleDetail.")) + QStringLiteral(" AS TotalMoney,"
    " ROUND(SaleDetail.OutPrice * SaleDetail.SaleAmount * SaleDetail.Discount / 100 - SaleDetail.InPrice * SaleDetail.SaleAmount, 2) AS gain,"
    " DrugInfo.DrugNo, DrugInfo.DrugName, DrugInfo.PY_Code, DrugInfo.DrugType, DrugInfo.DrugType1, DrugInfo.DrugKind,"
    " DrugInfo.Manufacturer, SaleDetail.Customer_ID, SaleDetail.Oper_ID, Stockinfo.Supplyer_ID"
    " FROM DrugInfo INNER JOIN"
    " Stockinfo ON DrugInfo.Drug_ID = Stockinfo.Drug_ID RIGHT OUTER JOIN"
    " SaleDetail ON"
    " Stockinfo.Stock_ID = SaleDetail.Stock_ID LEFT OUTER JOIN"
    " UserInfo ON SaleDetail.Oper_ID = UserInfo.UserID LEFT OUTER JOIN"
    " SupplyerInfo ON Stockinfo.Supplyer_ID = SupplyerInfo.Supplyer_ID");

QString filterConditions(const SalesAnalysisInput &input, const QString &a)
{
    QString sql = Rules::pinyinCondition(input.likePrefix, input.pinyin, a)
                  + Rules::startsWithCondition(QStringLiteral("DrugNo"), input.drugNo, a)
                  + Rules::startsWithCondition(QStringLiteral("DrugName"), input.drugName, a)
                  + Rules::equalsCondition(QStringLiteral("DrugType"), input.category, a)
                  + Rules::equalsCondition(QStringLiteral("DrugType1"), input.category2, a)
                  + Rules::equalsCondition(QStringLiteral("DrugKind"), input.kind, a)
                  + Rules::equalsCondition(QStringLiteral("Oper_ID"), input.oper, a);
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

QString SalesAnalysis::dayStatement(const SalesAnalysisInput &input)
{
    if (readsSaleLines(input)) {
        QString sql = QStringLiteral("SELECT SaleTime,SUM(SaleAmount) AS SaleAmount,"
                                     "ROUND(SUM(TotalMoney),2) AS TotalMoney, ROUND(SUM(gain),2) AS Gain FROM (select ")
                      + kSaleLines + QStringLiteral(") abc ") + period(QStringLiteral("saleTime"), input.start, input.end)
                      + filterConditions(input, QString());
        const QString name = input.name.trimmed();
        if (name != kAll) {
            sql += input.nameKind == SalesAnalysisInput::NameKind::Supplier
                       ? Rules::numberCondition(QStringLiteral("Supplyer_ID"), input.supplierId.isEmpty() ? QStringLiteral("x") : input.supplierId)
                       : QStringLiteral(" and Manufacturer=") + sqlTextLiteral(name);
        }
        return sql + QStringLiteral(" GROUP BY SaleTime Order by SaleTime");
    }
    const QString a = QStringLiteral("A.");
    const int n = input.divisor;
    QString sql = QStringLiteral("SELECT A.SaleTime,")
                  + Rules::measureList(n, QList<QPair<QString, QString>>{{QStringLiteral("TotalMoney"), QStringLiteral("TotalMoney")},
                                                                       {QStringLiteral("gain"), QStringLiteral("Gain")}},
                                       false, a)
                  + QStringLiteral(" FROM ViewSaleRetail As A") + period(QStringLiteral("A.saleTime"), input.start, input.end)
                  + filterConditions(input, a) + Rules::divisorRowCondition(n, a)
                  + Rules::writeOffCondition(input.writeOff, Rules::FormB)
                  + Rules::hiddenInvoiceCondition(input.invoiceNo, a);
    return sql + QStringLiteral(" GROUP BY A.SaleTime order by A.SaleTime");
}

QString SalesAnalysis::categoryStatement(const CategoryTotalsInput &input)
{
    const bool byCategory = input.by == CategoryTotalsInput::By::Category;
    const QString profit = byCategory ? QStringLiteral("gain2") : QStringLiteral("gain");
    QString sql = QStringLiteral("SELECT %1,Round(Sum(SaleAmount),2) as SaleAmount, ROUND(SUM(TotalMoney),2) AS TotalMoney,"
                                 "ROUND(SUM(%2),2) AS Gain,ROUND(Sum(TotalMoney-%2),2) as CB FROM ViewSaleRetail ")
                      .arg(byCategory ? QStringLiteral("DrugType") : QStringLiteral("DrugKind as DrugType"), profit)
                  + period(QStringLiteral("saleTime"), input.start, input.end)
                  + Rules::equalsCondition(QStringLiteral("UserID"), input.oper)
                  + Rules::numberCondition(QStringLiteral("PayCode"), input.payCode)
                  + Rules::writeOffCondition(input.writeOff, Rules::FormB)
                  + Rules::hiddenInvoiceCondition(input.invoiceNo);
    return sql + (byCategory ? QStringLiteral(" GROUP BY DrugType") : QStringLiteral(" GROUP BY DrugKind"));
}

QString SalesAnalysis::measureField(int measure)
{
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
