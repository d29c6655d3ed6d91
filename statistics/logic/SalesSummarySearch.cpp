#include "statistics/SalesSummarySearch.h"

#include "data/ClientDataSet.h"
#include "data/DataError.h"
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

bool SalesSummarySearch::open(const SalesSummaryInput &input)
{
    if (!openQuietly(m_result, m_scope == SalesScope::CashierOwn ? CashierSalesQuery::summaryStatement(input)
                                                                  : SalesSummaryQuery::statement(input)))
        return false;
    try {
        toggleSortByField(m_result, QStringLiteral("DrugName"));
    } catch (const DataError &) {
        // The figures are the same in the order they came.
    }
    return true;
}

} // namespace qwn
