#pragma once

#include <QString>

namespace qwn {

class SocketConnection;

// One transaction on the connection: begun when the scope is made, committed by commit(), rolled
// back when the scope ends without a commit (also when an exception leaves it). A posting writes
// all its rows or none. Nothing waits for the user inside: confirmations come before the scope,
// devices and messages after the commit, and the message service refuses to ask while any scope
// is open.
class TransactionScope
{
public:
    // Begins the transaction; throws DataError when it cannot.
    explicit TransactionScope(SocketConnection &connection, const QString &provider = QStringLiteral("CommandQry"));
    ~TransactionScope();
    TransactionScope(const TransactionScope &) = delete;
    TransactionScope &operator=(const TransactionScope &) = delete;

    // Makes the work lasting; throws DataError, and the scope then still rolls back when it ends.
    void commit();

    // Whether some scope of this program is open.
    static bool anyOpen();

private:
    SocketConnection &m_connection;
    QString m_provider;
    bool m_open = true;
};

} // namespace qwn
