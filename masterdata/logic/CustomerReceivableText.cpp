#include "masterdata/CustomerReceivableText.h"

#include "common/TextRoutines.h"
#include "masterdata/BalanceText.h"

namespace qwn {

QString customerReceivableText(SocketConnection &connection, const QString &customerName)
{
    return balanceText(connection, QStringLiteral("CommandQry"), QStringLiteral("应收款:"),
                       QStringLiteral("select Receive from Customer where Name=") + sqlTextLiteral(customerName.trimmed()));
}

} // namespace qwn
