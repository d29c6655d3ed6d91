/*
 * Names, lists, reads and deletes out-stock drafts: prefix gives a draft number's leading letters,
 * and the statements select drafts by that prefix or by full number.
 */
#include "selling/OutStockDrafts.h"

#include "data/SocketConnection.h"

namespace qwn {

QString OutStockDrafts::prefix(int ownerKind, const QString &ownerTitle)
{
    // Any owner kind but 1 gets XK; kind 1 gets CT for the purchase-return title and QT for every
    // other title.
    if (ownerKind != 1)
        return QStringLiteral("XK");
    return ownerTitle.trimmed() == QStringLiteral("采购退货单") ? QStringLiteral("CT") : QStringLiteral("QT");
}

Sql OutStockDrafts::listStatement(const QString &prefix)
{
    return Sql("select OutStocktime,OpMan,OutStock_ID from VIEWOutStockCaoGao where OutStock_ID like ") + Sql::likeStart(prefix)
           + " GROUP BY OutStocktime,OpMan,OutStock_ID";
}

Sql OutStockDrafts::linesStatement(const QString &number)
{
    return Sql("select * from viewOutStockCaoGao where OutStock_ID=") + Sql::trimmedText(number);
}

void OutStockDrafts::remove(const QString &number)
{
    m_connection.execute(QStringLiteral("CommandQry"), Sql("delete OutStockCaoGao where OutStock_ID=") + Sql::trimmedText(number));
}

} // namespace qwn
