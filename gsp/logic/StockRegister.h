#pragma once

#include "statistics/StockValuationQuery.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace qwn {

class SocketConnection;

// The stock register: the batches of the stock filters with their maintenance tick
// (Stock.yhflag), the ticks set one by one or over the whole last query, and the maintenance
// records made in one statement from the ticked batches of the last query. Every action on "the
// last query" takes the rows that match its conditions when the statement runs.
class StockRegister
{
public:
    explicit StockRegister(SocketConnection &connection) : m_connection(connection) {}

    // The register's columns, in the order they are selected and shown.
    static QStringList fields();
    // The register query; the quality records leave the hidden-invoice code and the commission
    // choice out, whatever the filter says.
    static Sql statement(StockFilter filter);

    void tick(qint64 stockId, bool ticked);
    // Ticks or unticks every batch of the last query; nothing without one.
    void tickAll(const Sql &lastQuery, bool ticked);
    // One record per ticked batch of the last query, dated day and kept by userName; nothing
    // without a last query. Not guarded against repeating: a second run records again.
    void generateRecords(const Sql &lastQuery, const QDate &day, const QString &userName);

private:
    SocketConnection &m_connection;
};

} // namespace qwn
