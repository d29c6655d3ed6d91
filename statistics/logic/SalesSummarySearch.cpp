#include "statistics/SalesSummarySearch.h"

#include "data/ClientDataSet.h"
#include "data/ToggleSortByField.h"
#include "statistics/QuietOpen.h"

namespace qwn {

SalesSummarySearch::SalesSummarySearch(SocketConnection &connection, SalesScope scope, QObject *owner)
    : m_connection(connection), m_scope(scope), m_result(new ClientDataSet(&connection, QStringLiteral("UserQry"), owner))
{
}

int SalesSummarySearch::customerNumber(const SalesSummaryInput &input) const
{
    return SalesStatisticsRules::customerNumber(m_connection, QStringLiteral("UserQry"), input.card, input.customerName);
}

bool SalesSummarySearch::open(const SalesSummaryInput &input, const std::function<void()> &firstRowsShown)
{
    // The order the title click gives the result is set before it opens, and the statement
    // brings its rows in that order: the result keeps them as they came instead of sorting them.
    m_result->close();
    const QString byFields = m_result->indexFieldNames();
    const QString byIndex = m_result->indexName();
    const Qt::SortOrder nameOrder = byFields.isEmpty() ? Qt::AscendingOrder : Qt::DescendingOrder;
    toggleSortByField(m_result, QStringLiteral("DrugName"));
    if (openQuietly(m_result,
                    m_scope == SalesScope::CashierOwn ? CashierSalesQuery::summaryStatement(input, nameOrder)
                                                      : SalesSummaryQuery::statement(input, nameOrder),
                    firstRowsShown))
        return true;
    // A refused statement leaves the order as the last result had it.
    if (byIndex.isEmpty())
        m_result->setIndexFieldNames(byFields);
    else
        m_result->setIndexName(byIndex);
    return false;
}

} // namespace qwn
