#pragma once

#include <QDate>
#include <QString>

class QObject;

namespace qwn {

class ClientDataSet;
class SocketConnection;

// The ordinary tab's daily sales per cashier.
class OrdinaryStatisticsSearch
{
public:
    OrdinaryStatisticsSearch(SocketConnection &connection, QObject *owner);

    ClientDataSet *result() const { return m_result; }
    // The database's errors are thrown.
    void open(const QDate &start, const QDate &end, const QString &payCode, const QString &cashier, const QString &userInvoiceNo);
    // Another pay way chosen closes the figures, so a print cannot show old ones.
    void close();

private:
    ClientDataSet *m_result;
};

} // namespace qwn
