#include "statistics/CashierSalesQuery.h"

#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "selling/BookedLine.h"

#include <QRegularExpression>

namespace qwn {

namespace {

using Rules = SalesStatisticsRules;

const QString kDay = QStringLiteral("yyyy-MM-dd");

// With the time-of-day option on the day column between the two dates, else the full times.
QString summaryBounds(const SalesSummaryInput &input, const QString &alias)
{
    if (input.ignoreTimeOfDay)
        return QStringLiteral(" Where (%1saleTime>='%2' and %1saleTime<='%3')")
            .arg(alias, input.start.date().toString(kDay), input.end.date().toString(kDay));
    return QStringLiteral(" Where (%1ST>='%2' and %1ST<='%3')").arg(alias, Rules::timeText(input.start), Rules::timeText(input.end));
}

QString memberConditions(const SalesSummaryInput &input, const QString &alias)
{
    QString text = Rules::memberClassCondition(input.memberClass, alias);
    if (!input.customerName.trimmed().isEmpty())
        text += Rules::customerCondition(input.customerNumber, alias);
    return text;
}

QString cardCondition(const SalesSummaryInput &input, const QString &alias)
{
    return input.card.trimmed().isEmpty() ? QString() : Rules::customerCondition(input.customerNumber, alias);
}

QString categoryConditions(const QString &category, const QString &category2, const QString &kind,
                           const QString &alias = QString())
{
    return Rules::equalsCondition(QStringLiteral("DrugType"), category, alias)
           + Rules::equalsCondition(QStringLiteral("DrugType1"), category2, alias)
           + Rules::equalsCondition(QStringLiteral("DrugKind"), kind, alias);
}

// The split-pack re-queries: a pinyin code as typed (no look-up prefix), the name exactly.
QString requeryConditions(const SplitPackInput &input)
{
    QString text;
    const QString pinyin = input.pinyin.trimmed();
    if (!pinyin.isEmpty())
        text += QStringLiteral(" and Upper(PY_Code) like ") + likeStartLiteral(pinyin.toUpper());
    return text + Rules::equalsCondition(QStringLiteral("DrugName"), input.drugName)
           + categoryConditions(input.category, input.category2, input.kind);
}

QString wholeDays(const SplitPackInput &input)
{
    return QStringLiteral(" FROM ViewPartSaleDetail Where SaleTime>='") + input.start.date().toString(kDay)
           + QStringLiteral("' and SaleTime<'") + input.end.date().addDays(1).toString(kDay) + QLatin1Char('\'');
}

} // namespace

QString CashierSalesQuery::summaryStatement(const SalesSummaryInput &input, Qt::SortOrder nameOrder)
{
    return SalesSummaryQuery::bySupplierOrMaker(input) ? supplierSummary(input, nameOrder) : viewSummary(input, nameOrder);
}

QString CashierSalesQuery::viewSummary(const SalesSummaryInput &input, Qt::SortOrder nameOrder)
{
    const QString a = QStringLiteral("A.");
    const int divisor = Rules::divisor(input.salesDivisor);
    QString gainSource = QStringLiteral("gain");
    if (input.mode == SalesSummaryInput::Mode::Commission)
        gainSource = QStringLiteral("DeDuctMoney");
    else if (input.mode == SalesSummaryInput::Mode::Rebate)
        gainSource = QStringLiteral("ReturnMoney");
    const QList<QPair<QString, QString>> measures = {{QStringLiteral("TotalMoney"), QStringLiteral("TotalMoney")},
                                                     {gainSource, QStringLiteral("Gain")}};
    QString sql = QStringLiteral("SELECT A.DrugNo,A.PY_Code, A.DrugName, A.DrugSpec, A.Manufacturer,")
                  + Rules::measureList(divisor, measures, false, a) + QStringLiteral(" FROM ")
                  + SalesSummaryQuery::saleLines(!input.userInvoiceNo.isEmpty()) + QStringLiteral(" As A") + summaryBounds(input, a);
    sql += Rules::pinyinCondition(input.likePrefix, input.pinyin, a)
           + Rules::equalsCondition(QStringLiteral("Item_Code"), input.barCode, a)
           + Rules::startsWithCondition(QStringLiteral("DrugNo"), input.drugNo, a)
           + Rules::startsWithCondition(QStringLiteral("DrugName"), input.drugName, a)
           + categoryConditions(input.category, input.category2, input.kind, a)
           + Rules::equalsCondition(QStringLiteral("Oper_ID"), input.oper, a)
           + Rules::numberCondition(QStringLiteral("PayCode"), input.payCode, a) + memberConditions(input, a)
           + cardCondition(input, a);
    if (input.mode == SalesSummaryInput::Mode::Commission)
        sql += QStringLiteral(" and A.DeDuctMoney>0");
    else if (input.mode == SalesSummaryInput::Mode::Rebate)
        sql += QStringLiteral(" and A.ReturnMoney>0");
    sql += Rules::divisorRowCondition(divisor, a) + Rules::writeOffCondition(input.writeOff, Rules::FormA, a)
           + Rules::hiddenInvoiceCondition(input.userInvoiceNo, a);
    return sql + SalesSummaryQuery::groupedByName(QStringLiteral("A.DrugName,A.PY_Code,A.DrugSpec,A.Manufacturer,A.DrugNo"), nameOrder);
}

QString CashierSalesQuery::supplierSummary(const SalesSummaryInput &input, Qt::SortOrder nameOrder)
{
    QString gain;
    switch (input.mode) {
    case SalesSummaryInput::Mode::Profit:
        gain = QStringLiteral(" ROUND(SaleDetail.OutPrice * SaleDetail.SaleAmount * SaleDetail.Discount"
                              " / 100 - SaleDetail.InPrice * SaleDetail.SaleAmount, 2) AS gain,");
        break;
    case SalesSummaryInput::Mode::Commission:
        gain = QStringLiteral(" ROUND(ISNULL(%1,0)*SaleDetail.SaleAmount, 2) AS gain,").arg(Rules::batchValue(QStringLiteral("DeDuctMoney")));
        break;
    case SalesSummaryInput::Mode::Rebate:
        gain = QStringLiteral(" ROUND(ISNULL(%1,0)*SaleDetail.SaleAmount, 2) AS gain,").arg(Rules::batchValue(QStringLiteral("ReturnMoney")));
        break;
    }
    const QString none;
    QString sql =
        QStringLiteral("SELECT DrugNo,PY_Code, DrugName, DrugSpec, Manufacturer,Name,Supplyer_ID,SUM(SaleAmount) AS SaleAmount,"
                       "ROUND(SUM(TotalMoney),2) AS TotalMoney, ROUND(SUM(gain),2) AS Gain FROM (select "
                       " SaleDetail.Stock_ID, CONVERT(DateTime, ROUND(CONVERT(float,"
                       " SaleDetail.SaleTime), 0, 1)) AS SaleTime,DrugInfo.DrugNo,DrugInfo.DrugName,"
                       " SaleDetail.SaleTime as ST, DrugInfo.DrugSpec, DrugInfo.DrugType, DrugInfo.DrugType1, DrugInfo.DrugKind,"
                       " DrugInfo.MedicamentType, DrugInfo.DrugUnit, UserInfo.UserName, UserInfo.UserID, SaleDetail.Sale_ID,"
                       " ROUND(SaleDetail.SaleAmount, 2) AS SaleAmount, ROUND(SaleDetail.InPrice, 2) AS InPrice,"
                       " ROUND(SaleDetail.OutPrice, 2) AS OutPrice, SaleDetail.Discount, ")
        + BookedLine::dueSql(QStringLiteral("SaleDetail.")) + QStringLiteral(" AS TotalMoney,")
        + gain
        + QStringLiteral(" SaleDetail.SaleOnce, SaleDetail.Customer_ID, SaleDetail.Oper_ID,"
                         " DrugInfo.Manufacturer, DrugInfo.PY_Code, Stock.InStocktime,"
                         " Stock.ManufacturerTime, Stock.ValidTime, DrugInfo.SecondName,"
                         " SaleDetail.AutoIndex, SupplyerInfo.Name, Stock.PasselNO,Stock.Supplyer_ID,"
                         " Stock.InVoiceNo,SaleDetail.Rt,SaleDetail.PayCode"
                         " FROM DrugInfo INNER JOIN"
                         " Stock ON DrugInfo.Drug_ID = Stock.Drug_ID RIGHT OUTER JOIN"
                         " SaleDetail ON"
                         " Stock.Stock_ID = SaleDetail.Stock_ID LEFT OUTER JOIN"
                         " UserInfo ON SaleDetail.Oper_ID = UserInfo.UserID LEFT OUTER JOIN"
                         " SupplyerInfo ON Stock.Supplyer_ID = SupplyerInfo.Supplyer_ID) abc ")
        + summaryBounds(input, none);
    sql += Rules::pinyinCondition(input.likePrefix, input.pinyin)
           + Rules::startsWithCondition(QStringLiteral("DrugNo"), input.drugNo)
           + Rules::startsWithCondition(QStringLiteral("DrugName"), input.drugName)
           + categoryConditions(input.category, input.category2, input.kind)
           + Rules::equalsCondition(QStringLiteral("Oper_ID"), input.oper) + memberConditions(input, none)
           + Rules::numberCondition(QStringLiteral("PayCode"), input.payCode) + cardCondition(input, none);
    // A supplier added after the window opened has no key in its pairs: the empty key matches no line.
    if (input.nameKind == SalesSummaryInput::NameKind::Supplier)
        sql += QStringLiteral(" and Supplyer_ID=") + sqlTextLiteral(input.supplierId);
    else
        sql += QStringLiteral(" and Manufacturer=") + sqlTextLiteral(input.name.trimmed());
    sql += Rules::writeOffCondition(input.writeOff, Rules::FormA) + Rules::hiddenInvoiceCondition(input.userInvoiceNo);
    return sql + SalesSummaryQuery::groupedByName(QStringLiteral("DrugName,PY_Code,DrugSpec,Manufacturer,Name,Supplyer_ID,DrugNo"), nameOrder);
}

QString CashierSalesQuery::lineStatement(const SaleLineInput &input)
{
    QString sql = QStringLiteral("Select top %1 * from viewSaleRetail Where SaleTime>='").arg(kLineLimit)
                  + input.start.toString(kDay) + QStringLiteral("' and SaleTime<='") + input.end.toString(kDay)
                  + QLatin1Char('\'');
    sql += Rules::pinyinCondition(input.likePrefix, input.pinyin)
           + Rules::equalsCondition(QStringLiteral("Item_Code"), input.barCode)
           + Rules::equalsCondition(QStringLiteral("DrugNo"), input.drugNo)
           + Rules::startsWithCondition(QStringLiteral("DrugName"), input.drugName)
           + categoryConditions(input.category, input.category2, input.kind)
           + Rules::equalsCondition(QStringLiteral("Oper_ID"), input.oper);
    if (!input.card.trimmed().isEmpty())
        sql += Rules::customerCondition(input.customerNumber);
    if (!input.customerName.trimmed().isEmpty())
        sql += Rules::customerCondition(input.customerNumber);
    return sql + Rules::writeOffCondition(input.writeOff, Rules::FormA) + Rules::hiddenInvoiceCondition(input.userInvoiceNo);
}

QString CashierSalesQuery::splitSummaryStatement(const SplitPackInput &input, bool ignoreTimeOfDay)
{
    const QDateTime start = ignoreTimeOfDay ? Rules::dayStart(input.start.date()) : input.start;
    const QDateTime end = ignoreTimeOfDay ? QDateTime(input.end.date(), QTime(23, 59, 59)) : input.end;
    // The price of grouped lines is their average: a sum of unit prices means nothing.
    return QStringLiteral("SELECT DrugNo,PartName, Part_ID, PY_Code, SUM(SaleAmount) AS SaleAmount,AVG(OutPrice) as OutPrice,"
                          "SUM(Money) AS Money, SUM(Gain) AS Gain, PartSpec, PartUnit, Manufacturer, DrugType,"
                          "DrugType1, DrugKind, MedicamentType, DrugUnit,PasselNO,Name FROM ViewPartSaleDetail Where SaleTime>='")
           + Rules::timeText(start) + QStringLiteral("' and SaleTime<='") + Rules::timeText(end) + QLatin1Char('\'')
           + Rules::pinyinCondition(input.likePrefix, input.pinyin)
           + Rules::startsWithCondition(QStringLiteral("DrugNo"), input.drugNo)
           + Rules::startsWithCondition(QStringLiteral("DrugName"), input.drugName)
           + categoryConditions(input.category, input.category2, input.kind)
           + Rules::equalsCondition(QStringLiteral("Oper_ID"), input.oper)
           + QStringLiteral(" GROUP BY DrugNo,PartName, Part_ID, PY_Code, PartSpec, PartUnit, Manufacturer, DrugType,"
                            " DrugType1, DrugKind, MedicamentType, DrugUnit,PasselNO,Name");
}

QString CashierSalesQuery::orderBy(const QString &field, bool descending)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plainName.match(field).hasMatch())
        return {};
    return QStringLiteral(" order by ") + field + (descending ? QStringLiteral(" Desc") : QString());
}

QString CashierSalesQuery::orderedSplitSummary(const SplitPackInput &input, const QString &field, bool descending)
{
    return QStringLiteral("SELECT PartName, Part_ID, PY_Code, SUM(SaleAmount) AS SaleAmount,AVG(OutPrice) AS OutPrice, SUM(Money)"
                          "AS Money, SUM(Gain) AS Gain, PartSpec, PartUnit, Manufacturer, DrugType,"
                          "DrugType1, DrugKind, MedicamentType, DrugUnit")
           + wholeDays(input) + requeryConditions(input) + Rules::equalsCondition(QStringLiteral("Oper_ID"), input.oper)
           + QStringLiteral(" GROUP BY PartName, Part_ID, PY_Code, PartSpec, PartUnit, Manufacturer, DrugType,"
                            " DrugType1, DrugKind, MedicamentType, DrugUnit,outprice")
           + orderBy(field, descending);
}

QString CashierSalesQuery::orderedSplitLines(const SplitPackInput &input, const QString &field, bool descending)
{
    return QStringLiteral("Select *") + wholeDays(input) + requeryConditions(input) + orderBy(field, descending);
}

} // namespace qwn
