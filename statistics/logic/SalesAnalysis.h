#pragma once

#include "statistics/SalesStatisticsRules.h"

#include <QDate>
#include <QString>

namespace qwn {

// The filter of the sales analysis' day table, with the member already resolved.
struct SalesAnalysisInput : DrugFilter
{
    enum class NameKind { Supplier, Maker }; // 供应商, 生产商

    QDate start;
    QDate end;
    QString memberClass; // "全部", "会员", "非会员" or a member's name
    QString card;
    int customerNumber = SalesStatisticsRules::kNoCustomer;
    NameKind nameKind = NameKind::Supplier;
    QString name;       // the supplier or maker box: blank for the view, "全部" or a name for the sale lines
    QString supplierId; // the chosen supplier's key
    int divisor = 0;    // the report divisor (0 none)
    int writeOff = SalesStatisticsRules::WithWriteOffs;
    QString invoiceNo;  // the user's hidden-invoice code
};

// The per-category totals of the sales analysis, on the view of sale lines.
struct CategoryTotalsInput
{
    enum class By { Category, Kind }; // 统 计[A] with the tax-inclusive cost, 统 计[B] with the booked one

    By by = By::Category;
    QDate start;
    QDate end;
    QString oper;
    QString payCode; // empty for every pay way
    int writeOff = SalesStatisticsRules::WithWriteOffs;
    QString invoiceNo;
};

// The statements of the sales analysis: quantity, amount and profit per sale day, and the sales
// totals per category or kind.
class SalesAnalysis
{
public:
    // A supplier or maker box holding any text reads the sale lines themselves (and neither the
    // write-off, the hidden invoice nor the divisor applies); a blank box reads the view.
    static bool readsSaleLines(const SalesAnalysisInput &input);
    static Sql dayStatement(const SalesAnalysisInput &input);
    static Sql categoryStatement(const CategoryTotalsInput &input);

    // The chart's texts per measure (0 销售数量, 1 销售金额, 2 销售利润): the day table's field,
    // the left axis title and the chart title.
    static QString measureField(int measure);
    static QString measureAxisTitle(int measure);
    static QString measureChartTitle(int measure);
};

} // namespace qwn
