/*
 * Builds a customer's receivable caption by looking up Customer.Receive by trimmed name and
 * passing the statement to balanceText.
 */
#include "masterdata/CustomerReceivableText.h"

#include "data/Sql.h"
#include "masterdata/BalanceText.h"

namespace qwn {

QString customerReceivableText(SocketConnection &connection, const QString &customerName)
{
    return balanceText(connection, QStringLiteral("CommandQry"), QStringLiteral("应收款:"),
                       Sql("select Receive from Customer where Name=") + Sql::text(customerName.trimmed()));
}

} // namespace qwn
