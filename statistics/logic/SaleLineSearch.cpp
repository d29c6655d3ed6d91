/*
 * Lists the posted sale lines for one scope into a single ClientDataSet, made at construction
 * under owner and reused by every open. The cashier's own lines come from CashierSalesQuery, while
 * any other scope uses SaleLineList. Callers resolve customerNumber and periodCount first, then
 * pass that count to open.
 */
#include "statistics/SaleLineSearch.h"

#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "statistics/QuietOpen.h"
#include "wire/ResultSet.h"

namespace qwn {

SaleLineSearch::SaleLineSearch(SocketConnection &connection, SalesScope scope, QObject *owner)
    : m_connection(connection), m_scope(scope), m_result(new ClientDataSet(&connection, QStringLiteral("UserQry"), owner))
{
}

bool SaleLineSearch::refused(int salesDivisor, const QString &insurance) const
{
    // The cashier scope refuses under any non-zero divisor, whatever the insurance choice.
    return m_scope == SalesScope::CashierOwn ? salesDivisor != 0 : SaleLineList::refused(salesDivisor, insurance);
}

int SaleLineSearch::customerNumber(const SaleLineInput &input) const
{
    return SalesStatisticsRules::customerNumber(m_connection, QStringLiteral("UserQry"), input.card, input.customerName);
}

int SaleLineSearch::periodCount(const SaleLineInput &input) const
{
    return m_connection.query(QStringLiteral("CommandQry"), SaleLineList::countStatement(input.start, input.end)).value(0, 0).toInt();
}

bool SaleLineSearch::open(const SaleLineInput &input, int periodCount)
{
    // Only the shop's statement uses periodCount; the cashier's statement ignores it.
    return openQuietly(m_result, m_scope == SalesScope::CashierOwn ? CashierSalesQuery::lineStatement(input)
                                                                    : SaleLineList::statement(input, periodCount));
}

} // namespace qwn
