#pragma once

#include "statistics/SplitPackSales.h"

class QObject;

namespace qwn {

class ClientDataSet;
class SocketConnection;

// The split-pack lines of the sales query, every cashier's in both of its shapes.
class SplitPackLineSearch
{
public:
    SplitPackLineSearch(SocketConnection &connection, QObject *owner);

    ClientDataSet *result() const { return m_result; }
    // A statement the database refuses leaves the result closed.
    bool open(const SplitPackInput &input);
    // The lines ordered anew on the server by a field; the database's errors are thrown.
    void reorder(const SplitPackInput &input, const QString &field, bool descending);

private:
    ClientDataSet *m_result;
};

} // namespace qwn
