/*
 * Opens the split-pack summary, naming rows by split unit for the cashier's own scope and by drug
 * otherwise; reorder reopens it with CashierSalesQuery's server-ordered statement.
 */
#include "statistics/SplitPackSummarySearch.h"

#include "data/ClientDataSet.h"
#include "statistics/QuietOpen.h"

namespace qwn {

SplitPackSummarySearch::SplitPackSummarySearch(SocketConnection &connection, SalesScope scope, QObject *owner)
    : m_scope(scope), m_result(new ClientDataSet(&connection, QStringLiteral("UserQry"), owner))
{
}

bool SplitPackSummarySearch::open(const SplitPackInput &input, bool ignoreTimeOfDay)
{
    const auto namedBy = m_scope == SalesScope::CashierOwn ? SplitPackSales::NamedBy::SplitUnit : SplitPackSales::NamedBy::Drug;
    return openQuietly(m_result, SplitPackSales::summaryStatement(input, ignoreTimeOfDay, namedBy));
}

void SplitPackSummarySearch::reorder(const SplitPackInput &input, const QString &field, bool descending)
{
    m_result->close();
    // The ordered statement comes from CashierSalesQuery whatever m_scope is, and errors from open
    // are not caught here.
    m_result->setCommandText(CashierSalesQuery::orderedSplitSummary(input, field, descending));
    m_result->open();
}

} // namespace qwn
