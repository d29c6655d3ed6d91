#include "common/BillNumber.h"

#include "common/ServerTime.h"

namespace qwn {

QString operatorCode(const QString &userId)
{
    if (userId.isEmpty())
        return QString();
    // The first and last byte, widened to the characters they belong to.
    const qsizetype firstLength = userId.at(0).isHighSurrogate() && userId.size() > 1 ? 2 : 1;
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

} // namespace qwn
