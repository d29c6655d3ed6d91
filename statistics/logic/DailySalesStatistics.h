#pragma once

#include "data/Sql.h"

#include <QDate>
#include <QString>

namespace qwn {

class SocketConnection;

// The daily totals per cashier of the last two tabs: the insurance program's sale headers set
// against the sales total of the period, and the ordinary sales of this system. Each period runs
// from its start date to the day after its end date (exclusive).
class DailySalesStatistics
{
public:
    // 统 计 (reconciliation false) and 对帐检索 (true): the reconciliation leaves out the headers
    // the insurance program flagged '9'. cashier is a user ID, or 全部/empty for all.
    static Sql insuranceStatement(const QDate &start, const QDate &end, const QString &cashier, bool reconciliation);
    // The sales total of the period for the same cashier: after discount, or before it for the
    // reconciliation. Every line counts: ordinary and insurance sales, every return code.
    static Sql salesTotalStatement(const QDate &start, const QDate &end, const QString &cashier, bool reconciliation);
    static double salesTotal(SocketConnection &connection, const QString &provider, const QDate &start, const QDate &end,
                             const QString &cashier, bool reconciliation);
    // The ordinary sales per day and cashier; write-offs count with their sign.
    static Sql ordinaryStatement(const QDate &start, const QDate &end, const QString &payCode, const QString &cashier,
                                 const QString &userInvoiceNo);
};

} // namespace qwn
