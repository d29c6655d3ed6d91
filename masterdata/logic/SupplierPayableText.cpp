#include "masterdata/SupplierPayableText.h"

#include "common/TextRoutines.h"
#include "masterdata/BalanceText.h"

namespace qwn {

QString supplierPayableText(SocketConnection &connection, const QString &supplierName)
{
    return balanceText(connection, QStringLiteral("UserQry"), QStringLiteral("应付款:"),
                       QStringLiteral("select Pay from SupplyerInfo where Name=") + sqlTextLiteral(supplierName.trimmed()));
}

} // namespace qwn
