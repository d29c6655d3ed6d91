/*
 * Opens the split-pack lines through openQuietly with SplitPackSales::linesStatement; reorder
 * swaps in CashierSalesQuery's server-ordered statement and reopens the same result.
 */
#include "statistics/SplitPackLineSearch.h"

#include "data/ClientDataSet.h"
#include "statistics/CashierSalesQuery.h"
#include "statistics/QuietOpen.h"

namespace qwn {

SplitPackLineSearch::SplitPackLineSearch(SocketConnection &connection, QObject *owner)
    : m_result(new ClientDataSet(&connection, QStringLiteral("UserQry"), owner))
{
}

bool SplitPackLineSearch::open(const SplitPackInput &input)
{
    return openQuietly(m_result, SplitPackSales::linesStatement(input));
}

void SplitPackLineSearch::reorder(const SplitPackInput &input, const QString &field, bool descending)
{
    // Closed first, so the new command text takes effect on the next open.
    m_result->close();
    m_result->setCommandText(CashierSalesQuery::orderedSplitLines(input, field, descending));
    m_result->open();
}

} // namespace qwn
