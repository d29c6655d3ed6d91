#include "statistics/CommissionStatistics.h"

#include "common/TextRoutines.h"

namespace qwn {

namespace {

using Rules = SalesStatisticsRules;

// Whole days on the sale-day column while the time of day is ignored, else the full sale time.
QString period(const CommissionInput &input)
{
    if (input.ignoreTimeOfDay)
        return QStringLiteral(" Where (A.saleTime>='%1' and A.saleTime<='%2')")
            .arg(input.start.date().toString(QStringLiteral("yyyy-MM-dd")), input.end.date().toString(QStringLiteral("yyyy-MM-dd")));
    return QStringLiteral(" Where (A.ST>='%1' and A.ST<='%2')").arg(Rules::timeText(input.start), Rules::timeText(input.end));
}

} // namespace

QString CommissionStatistics::statement(const CommissionInput &input)
{
    const QString a = QStringLiteral("A.");
    QString sql = QStringLiteral("SELECT A.DrugNo,A.PY_Code, A.DrugName, A.DrugSpec, A.Manufacturer,"
                                 "SUM(A.SaleAmount) AS SaleAmount,ROUND(SUM(A.inTotalMoney),2) AS inTotalMoney,"
                                 "ROUND(SUM(A.TotalMoney),2) AS TotalMoney, ROUND(SUM(A.DeDuctMoney),2) AS tc,"
                                 "ROUND(SUM(A.ReturnMoney),2) AS fl FROM ViewSaleRetail As A")
                  + period(input);
    sql += Rules::pinyinCondition(input.likePrefix, input.pinyin, a)
           + Rules::equalsCondition(QStringLiteral("Item_Code"), input.barCode)
           + Rules::startsWithCondition(QStringLiteral("DrugNo"), input.drugNo, a)
           + Rules::startsWithCondition(QStringLiteral("DrugName"), input.drugName, a)
           + Rules::equalsCondition(QStringLiteral("DrugType"), input.category, a)
           + Rules::equalsCondition(QStringLiteral("DrugType1"), input.category2, a)
           + Rules::equalsCondition(QStringLiteral("DrugKind"), input.kind, a)
           + Rules::equalsCondition(QStringLiteral("Oper_ID"), input.oper, a)
           + Rules::numberCondition(QStringLiteral("PayCode"), input.payCode, a);
    if (!input.customerName.trimmed().isEmpty())
        sql += Rules::customerCondition(input.customerNumber, a);
    if (input.inPriceAboveZero)
        sql += QStringLiteral(" and A.Inprice>0");
    const QString name = input.name.trimmed();
    if (!name.isEmpty() && name != QStringLiteral("全部"))
        sql += (input.nameKind == CommissionInput::NameKind::Supplier ? QStringLiteral(" and A.Name=") : QStringLiteral(" and A.Manufacturer="))
               + sqlTextLiteral(name);
    return sql + QStringLiteral(" GROUP BY A.PY_Code, A.DrugName, A.DrugSpec, A.Manufacturer,A.DrugNo");
}

} // namespace qwn
