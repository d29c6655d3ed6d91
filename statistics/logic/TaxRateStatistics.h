#pragma once

#include "statistics/SalesStatisticsRules.h"

#include <QDate>
#include <QString>

namespace qwn {

// Purchases per tax rate: posted stock-in lines of a period.
struct TaxRatePurchaseInput
{
    enum class Lines { All, Purchases, Returns }; // 全部, 进货统计, 退货统计

    QDate start;
    QDate end;
    QString drugNo; // a number prefix
    QString category;
    QString category2;
    QString kind;
    Lines lines = Lines::All;
    QString invoiceNo;
};

// Stock per tax rate: batches with stock left.
struct TaxRateStockInput
{
    QString drugNo;
    QString category;
    QString category2;
    QString kind;
    QString cabinet; // blank for every warehouse
    QString invoiceNo;
};

// Sales per tax rate. The sales analysis filters by cashier and write-off, the tax-rate window by
// insurance type and number prefix; each leaves the other's fields empty.
struct TaxRateSalesInput
{
    QDate start;
    QDate end;
    QString oper;
    QString payCode; // empty for every pay way
    int writeOff = SalesStatisticsRules::WithWriteOffs;
    QString insurance; // "全部", "非医保药品", "医保药品"
    QString drugNo;
    QString invoiceNo;
};

// The statistics by value-added tax rate: one row per rate.
class TaxRateStatistics
{
public:
    static Sql purchaseStatement(const TaxRatePurchaseInput &input);
    static Sql stockStatement(const TaxRateStockInput &input);
    // The sales of this system's tills and the insurance program's, with the margin in percent
    // (0 for a rate without amount).
    static Sql salesStatement(const TaxRateSalesInput &input);
    // The insurance program's own sales, for the reconciliation with its data: no insurance type,
    // number prefix, hidden invoice or margin.
    static Sql reconciliationStatement(const TaxRateSalesInput &input);
};

} // namespace qwn
