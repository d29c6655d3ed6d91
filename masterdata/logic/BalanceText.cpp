/*
 * Turns a one-value query into a caption: the label, followed by the first cell of the first row,
 * formatted as float box text and trimmed.
 */
#include "masterdata/BalanceText.h"

#include "data/FieldValue.h"
#include "data/SocketConnection.h"

namespace qwn {

QString balanceText(SocketConnection &connection, const QString &provider, const QString &label, const Sql &statement)
{
    const ResultSet rows = connection.query(provider, statement);
    if (rows.rowCount() == 0)
        return label;
    return label + FieldValue::boxText(rows.value(0, 0), FieldKind::Float).trimmed();
}

} // namespace qwn
