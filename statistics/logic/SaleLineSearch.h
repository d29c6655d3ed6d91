#pragma once

#include "statistics/CashierSalesQuery.h"

class QObject;

namespace qwn {

class ClientDataSet;
class SocketConnection;

// The posted sale lines of the sales query: the shop's, cut to the list's limit, or the cashier's
// own, cut without a word.
class SaleLineSearch
{
public:
    SaleLineSearch(SocketConnection &connection, SalesScope scope, QObject *owner);

    ClientDataSet *result() const { return m_result; }
    // Under a divisor the cashier lists nothing, anyone else only insurance sales.
    bool refused(int salesDivisor, const QString &insurance) const;
    // The customer the typed card and name stand for; the look-up's errors are thrown.
    int customerNumber(const SaleLineInput &input) const;
    // The lines of the period, every other filter left out; the count's errors are thrown.
    int periodCount(const SaleLineInput &input) const;
    // The shop's list is cut by the period's count; a statement the database refuses leaves the
    // result closed.
    bool open(const SaleLineInput &input, int periodCount);

private:
    SocketConnection &m_connection;
    SalesScope m_scope;
    ClientDataSet *m_result;
};

} // namespace qwn
