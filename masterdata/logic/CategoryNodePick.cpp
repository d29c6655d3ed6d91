/*
 * Reads one wpflset row by id and returns it as a picker node. Its auto code comes from the id
 * stored in the row, not from the id passed in.
 */
#include "masterdata/CategoryNodePick.h"

#include "data/SocketConnection.h"
#include "masterdata/CategoryTree.h"

namespace qwn {

CategoryNode pickCategoryNode(SocketConnection &connection, const LoginState &login, const QString &id)
{
    const ResultSet rows = connection.query(QStringLiteral("CommandQry"), Sql("select * from wpflset where id=") + Sql::text(id));
    if (rows.rowCount() == 0) // the node was deleted since the tree was read
        return {};
    const QString nodeId = rows.value(0, QStringLiteral("id")).toString().trimmed();
    // An id that the level rule cannot turn into a code yields an empty node, just as a missing
    // row does.
    const QString code = TreeIdToAutoCode(nodeId, login);
    if (code.isEmpty())
        return {};
    return CategoryNode{code, nodeId, rows.value(0, QStringLiteral("pid")).toString().trimmed(),
                        QString::number(rows.value(0, QStringLiteral("Leve")).toLongLong())};
}

} // namespace qwn
