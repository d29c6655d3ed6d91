/*
 * Runs the statement through the CommandQry provider and turns each row into its values' toString
 * texts, in column order, joined by "|"; an empty result gives an empty list.
 */
#include "tests/support/QueryRows.h"

#include "data/SocketConnection.h"

namespace qwn::test {

QStringList queryRows(SocketConnection &connection, const QString &sql)
{
    const ResultSet result = connection.query(QStringLiteral("CommandQry"), sql);
    QStringList texts;
    for (int row = 0; row < result.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < result.columnCount(); ++column)
            cells << result.value(row, column).toString();
        texts << cells.join(QLatin1Char('|'));
    }
    return texts;
}

} // namespace qwn::test
