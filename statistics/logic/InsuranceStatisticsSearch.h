#pragma once

#include <QDate>
#include <QString>

class QObject;

namespace qwn {

class ClientDataSet;
class SocketConnection;

// The insurance tab's daily figures per cashier, with the sales total of the same days they are
// set against.
class InsuranceStatisticsSearch
{
public:
    InsuranceStatisticsSearch(SocketConnection &connection, QObject *owner);

    ClientDataSet *result() const { return m_result; }
    // 统 计 (reconciliation false) and 对帐检索 (true); the database's errors are thrown.
    void open(const QDate &start, const QDate &end, const QString &cashier, bool reconciliation);
    // Every sale of the days after discount, or before it; the database's errors are thrown.
    double salesTotal(const QDate &start, const QDate &end, const QString &cashier, bool beforeDiscount) const;
    // What the insurance cards paid, by the open figures.
    double cardTotal() const;

private:
    SocketConnection &m_connection;
    ClientDataSet *m_result;
};

} // namespace qwn
