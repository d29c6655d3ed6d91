/*
 * Wraps a ClientDataSet on the UsersQuery provider that holds the insurance figures. open replaces
 * its statement and reopens it, and cardTotal sums its ybzf column, so cardTotal reflects whatever
 * open last loaded. salesTotal queries the same provider directly and leaves the result untouched.
 */
#include "statistics/InsuranceStatisticsSearch.h"

#include "data/ClientDataSet.h"
#include "statistics/DailySalesStatistics.h"

namespace qwn {

InsuranceStatisticsSearch::InsuranceStatisticsSearch(SocketConnection &connection, QObject *owner)
    : m_connection(connection), m_result(new ClientDataSet(&connection, QStringLiteral("UsersQuery"), owner))
{
}

void InsuranceStatisticsSearch::open(const QDate &start, const QDate &end, const QString &cashier, bool reconciliation)
{
    m_result->close();
    m_result->setCommandText(DailySalesStatistics::insuranceStatement(start, end, cashier, reconciliation));
    m_result->open();
}

double InsuranceStatisticsSearch::salesTotal(const QDate &start, const QDate &end, const QString &cashier, bool beforeDiscount) const
{
    return DailySalesStatistics::salesTotal(m_connection, QStringLiteral("UsersQuery"), start, end, cashier, beforeDiscount);
}

double InsuranceStatisticsSearch::cardTotal() const
{
    return m_result->sum(QStringLiteral("ybzf"));
}

} // namespace qwn
