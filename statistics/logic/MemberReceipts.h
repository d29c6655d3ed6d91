#pragma once

#include "data/Sql.h"

#include <QDate>
#include <QString>

namespace qwn {

class SocketConnection;

// The member receivables without widgets: the member lists, the cash receipt that lowers a
// member's receivable with its CustomerReceiveRec row, and the receipt lists. Every function
// that runs SQL throws DataError.
class MemberReceipts
{
public:
    enum class Amount { Valid, NotANumber, NotPositive };

    explicit MemberReceipts(SocketConnection &connection) : m_connection(connection) {}

    // Every member by card number.
    static Sql allMembersSql();
    // Search type 0 pinyin code (ordered by it), 1 card number, 2 name, each a prefix.
    static Sql searchStatement(int searchType, const QString &text, const QString &likePrefix);
    static Sql receiptsOfMemberSql(int customerId);
    // Every member's receipts of the days from and to, both included.
    static Sql receiptsSql(const QDate &from, const QDate &to);

    // A received amount must be a number above 0, typed as every amount box reads one
    // (readPlainNumberText: no exponent form).
    static Amount checkAmount(const QString &typed, double *value);
    // Lowers the member's receivable by the amount on the server, to the cent as every posting
    // keeps it, and records the receipt under the server's date, in one transaction.
    void receive(int customerId, const QString &cardNo, double amount, const QString &userName);

private:
    SocketConnection &m_connection;
};

} // namespace qwn
