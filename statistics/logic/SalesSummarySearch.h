#pragma once

#include "statistics/CashierSalesQuery.h"

#include <functional>

class QObject;

namespace qwn {

class ClientDataSet;
class SocketConnection;

// The per-drug sales summary of the sales query: the shop's, or the cashier's own.
class SalesSummarySearch
{
public:
    SalesSummarySearch(SocketConnection &connection, SalesScope scope, QObject *owner);

    ClientDataSet *result() const { return m_result; }
    // The customer the typed card and name stand for; the look-up's errors are thrown.
    int customerNumber(const SalesSummaryInput &input) const;
    // A statement the database refuses leaves the result closed. Successive results come ordered
    // by the generic name, the direction alternating. Given firstRowsShown, a long result shows its
    // first screen first.
    bool open(const SalesSummaryInput &input, const std::function<void()> &firstRowsShown = {});

private:
    SocketConnection &m_connection;
    SalesScope m_scope;
    ClientDataSet *m_result;
};

} // namespace qwn
