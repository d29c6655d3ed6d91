#pragma once

#include "statistics/CashierSalesQuery.h"

class QObject;

namespace qwn {

class ClientDataSet;
class SocketConnection;

// The split-pack summary of the sales query: the shop's, or the cashier's own.
class SplitPackSummarySearch
{
public:
    SplitPackSummarySearch(SocketConnection &connection, SalesScope scope, QObject *owner);

    ClientDataSet *result() const { return m_result; }
    // A statement the database refuses leaves the result closed.
    bool open(const SplitPackInput &input, bool ignoreTimeOfDay);
    // The cashier's summary ordered anew on the server by a field; the database's errors are thrown.
    void reorder(const SplitPackInput &input, const QString &field, bool descending);

private:
    SalesScope m_scope;
    ClientDataSet *m_result;
};

} // namespace qwn
