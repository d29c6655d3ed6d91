/*
 * Builds a supplier's payable label through balanceText, looking up the trimmed name in the Pay
 * column of SupplyerInfo.
 */
#include "masterdata/SupplierPayableText.h"

#include "data/Sql.h"
#include "masterdata/BalanceText.h"

namespace qwn {

QString supplierPayableText(SocketConnection &connection, const QString &supplierName)
{
    return balanceText(connection, QStringLiteral("UserQry"), QStringLiteral("应付款:"),
                       Sql("select Pay from SupplyerInfo where Name=") + Sql::text(supplierName.trimmed()));
}

} // namespace qwn
