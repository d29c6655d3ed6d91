/*
 * Holds the ordinary tab's figures in a ClientDataSet on the UsersQuery provider, created with
 * owner. open closes it, sets the statement from DailySalesStatistics::ordinaryStatement and
 * reopens it; close leaves it empty until the next open.
 */
#include "statistics/OrdinaryStatisticsSearch.h"

#include "data/ClientDataSet.h"
#include "statistics/DailySalesStatistics.h"

namespace qwn {

OrdinaryStatisticsSearch::OrdinaryStatisticsSearch(SocketConnection &connection, QObject *owner)
    : m_result(new ClientDataSet(&connection, QStringLiteral("UsersQuery"), owner))
{
}

void OrdinaryStatisticsSearch::open(const QDate &start, const QDate &end, const QString &payCode, const QString &cashier,
                                    const QString &userInvoiceNo)
{
    m_result->close();
    m_result->setCommandText(DailySalesStatistics::ordinaryStatement(start, end, payCode, cashier, userInvoiceNo));
    m_result->open();
}

void OrdinaryStatisticsSearch::close()
{
    m_result->close();
}

} // namespace qwn
