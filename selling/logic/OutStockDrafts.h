#pragma once

#include "data/Sql.h"

#include <QString>

namespace qwn {

class SocketConnection;

// The saved drafts of out-stock bills and wholesale orders, which share one table: the list the
// draft dialog shows, the lines of one draft, and the deletion of a draft the user discards.
class OutStockDrafts
{
public:
    explicit OutStockDrafts(SocketConnection &connection)
        : m_connection(connection)
    {
    }

    // The number prefix of the drafts a window lists: out-stock bills (owner kind 1) "QT", or
    // "CT" when the bill's title is "采购退货单"; wholesale orders (any other kind) "XK".
    static QString prefix(int ownerKind, const QString &ownerTitle);
    // One row per draft of that prefix: OutStocktime, OpMan, OutStock_ID.
    static Sql listStatement(const QString &prefix);
    static Sql linesStatement(const QString &number);

    // Deletes every line of the draft (its number trimmed).
    void remove(const QString &number);

private:
    SocketConnection &m_connection;
};

} // namespace qwn
