#pragma once

#include "statistics/SaleLineList.h"
#include "statistics/SalesSummaryQuery.h"
#include "statistics/SplitPackSales.h"

#include <QDate>
#include <QString>

namespace qwn {

// Whose sales a query window reads: the shop's, or the logged-in cashier's own.
enum class SalesScope { Shop, CashierOwn };

// The statements of the cashier's own sales query: the sales query's tabs restricted to the
// logged-in cashier (the window puts the user's ID into every operator box), without the
// tax-inclusive measures and the margin, the zone, shelf, purchase-price and insurance filters.
// The supplier and maker summary takes the batch's commission and names the maker exactly; the
// view summary always applies the user's divisor and keeps only normal lines (form A).
class CashierSalesQuery
{
public:
    // Ordered by the generic name in nameOrder, ties by the other grouped columns upwards.
    static Sql summaryStatement(const SalesSummaryInput &input, Qt::SortOrder nameOrder = Qt::AscendingOrder);
    // At most kLineLimit lines of the period, cut without a message.
    static constexpr int kLineLimit = 10000;
    static Sql lineStatement(const SaleLineInput &input);

    // The title-button re-queries of the two split-pack grids, ordered by a field, over the tab's
    // whole days (the start day up to, not including, the day after the end day). The summary's
    // re-query keeps the cashier's own lines as the tab does; the lines' re-query, like the tab,
    // every cashier's. An order field that is not a plain column name orders nothing.
    static Sql orderedSplitSummary(const SplitPackInput &input, const QString &field, bool descending);
    static Sql orderedSplitLines(const SplitPackInput &input, const QString &field, bool descending);

private:
    static Sql viewSummary(const SalesSummaryInput &input, Qt::SortOrder nameOrder);
    static Sql supplierSummary(const SalesSummaryInput &input, Qt::SortOrder nameOrder);
    static Sql orderBy(const QString &field, bool descending);
};

} // namespace qwn
