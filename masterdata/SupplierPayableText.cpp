/*
 * Looks up Pay in SupplyerInfo by the trimmed supplier name and appends it, as trimmed float text,
 * to "应付款:". When no row matches, only the label comes back. Only the first row is read.
 */
#include "masterdata/SupplierPayableText.h"

#include "common/TextRoutines.h"
#include "data/FieldValue.h"
#include "data/SocketConnection.h"

namespace qwn {

QString supplierPayableText(SocketConnection &connection, const QString &supplierName)
{
    const ResultSet row = connection.query(QStringLiteral("UserQry"), QStringLiteral("select Pay from SupplyerInfo where Name=")
                                                                          + sqlTextLiteral(supplierName.trimmed()));
    const QString label = QStringLiteral("应付款:");
    if (row.rowCount() == 0)
        return label;
    return label + FieldValue::toText(row.value(0, 0), FieldKind::Float).trimmed();
}

} // namespace qwn
