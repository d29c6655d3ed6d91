/*
 * Builds bill numbers from a prefix, the server's clock and the user ID, and claims them in two
 * tables. allocateBillNumber claims a number in BillNumbers directly; reserveBillNumber claims it
 * in ReservedBillNumbers, and registerReservedBillNumber later adds it to BillNumbers. Both
 * claimers read the server time once and step it a second at a time until an insert goes in.
 */
#include "common/BillNumber.h"

#include "common/ServerTime.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"

namespace qwn {

QString operatorCode(const QString &userId)
{
    if (userId.isEmpty())
        return QString();
    // The first and last byte, widened to the characters they belong to.
    const qsizetype firstLength = userId.at(0).isHighSurrogate() && userId.size() > 1 ? 2 : 1;
    // The size check keeps a one-unit ID from being read as a pair; an ID of a single unit gives
    // that unit twice.
    const qsizetype lastLength = userId.back().isLowSurrogate() && userId.size() > 1 ? 2 : 1;
    return userId.left(firstLength) + userId.right(lastLength);
}

QString billNumber(const QString &prefix, const QDateTime &serverTime, const QString &userId)
{
    return prefix + serverTime.toString(QStringLiteral("yyyyMMddhhmmss")) + operatorCode(userId);
}

QString newBillNumber(SocketConnection &connection, const QString &prefix, const QString &userId)
{
    return billNumber(prefix, serverNow(connection), userId);
}

namespace {

// Registers the number unless it is taken; true when this call registered it. The key refuses a
// number that another till registers at the same moment.
bool registerBillNumber(SocketConnection &connection, const QString &number)
{
    // The same literal is both the inserted value and the not-exists test, so the insert adds one
    // row or none, and a row count of 1 means this call claimed it.
    const Sql literal = Sql::text(number);
    return connection.execute(QStringLiteral("UserQry"), Sql("insert into BillNumbers (BillNo, IssuedTime) select ") + literal
                                                             + ", getdate() where not exists (select 1 from BillNumbers where BillNo = " + literal
                                                             + ")")
        == 1;
}

} // namespace

QString allocateBillNumber(SocketConnection &connection, const QString &prefix, const QString &userId)
{
    const QDateTime now = serverNow(connection);
    // Second 0 is the time just read: with 30 attempts, a reading of 14:07:09 tries 14:07:09
    // through 14:07:38.
    for (int second = 0; second < kBillNumberAttempts; ++second) {
        const QString number = billNumber(prefix, now.addSecs(second), userId);
        if (registerBillNumber(connection, number))
            return number;
    }
    throw DataError(QStringLiteral("单据编号已存在，请稍后再确认！"));
}

namespace {

bool reserveOne(SocketConnection &connection, const QString &number)
{
    const Sql literal = Sql::text(number);
    TransactionScope scope(connection, QStringLiteral("UserQry"));
    // The number must be free in both tables, so a reserved number is not reserved again and a
    // registered one is not reserved.
    const bool reserved = connection.execute(QStringLiteral("UserQry"),
                                             Sql("insert into ReservedBillNumbers (BillNo, ReservedTime) select ") + literal
                                                 + ", getdate() where not exists (select 1 from ReservedBillNumbers where BillNo = " + literal
                                                 + ") and not exists (select 1 from BillNumbers where BillNo = " + literal + ")")
        == 1;
    // Committed whether or not a row went in, so each attempt's transaction ends before the next
    // number is tried.
    scope.commit();
    return reserved;
}

} // namespace

QString reserveBillNumber(SocketConnection &connection, const QString &prefix, const QString &userId)
{
    const QDateTime now = serverNow(connection);
    for (int second = 0; second < kBillNumberAttempts; ++second) {
        const QString number = billNumber(prefix, now.addSecs(second), userId);
        if (reserveOne(connection, number))
            return number;
    }
    throw DataError(QStringLiteral("单据编号已存在，请稍后再确认！"));
}

void registerReservedBillNumber(SocketConnection &connection, const QString &number)
{
    // Unlike the claims above, this insert has no not-exists test and its row count is not read.
    connection.execute(QStringLiteral("UserQry"),
                       Sql("insert into BillNumbers (BillNo, IssuedTime) values (") + Sql::text(number) + ", getdate())");
}

} // namespace qwn
