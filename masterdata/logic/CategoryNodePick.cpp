#include "masterdata/CategoryNodePick.h"

#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "masterdata/CategoryPicks.h"
#include "masterdata/CategoryTree.h"

namespace qwn {

CategoryNode pickCategoryNode(SocketConnection &connection, const LoginState &login, const QString &id)
{
    ResultSet rows;
    try {
        rows = connection.query(QStringLiteral("CommandQry"),
                                Sql("select * from wpflset where id=") + Sql::text(id));
    } catch (const DataError &) {
        clearPickedClass();
        throw;
    }
    if (rows.rowCount() == 0) { // the node was deleted since the tree was read
        clearPickedClass();
        return {};
    }
    const QString nodeId = rows.value(0, QStringLiteral("id")).toString().trimmed();
    const QString code = TreeIdToAutoCode(nodeId, login);
    if (code.isEmpty()) {
        gPickedClassCode.clear();
        gPickedClassID.clear();
        gPickedClassParentID.clear();
        return {};
    }
    const CategoryNode node{code, nodeId, rows.value(0, QStringLiteral("pid")).toString().trimmed(),
                            QString::number(rows.value(0, QStringLiteral("Leve")).toLongLong())};
    gPickedClassCode = node.code;
    gPickedClassID = node.id;
    gPickedClassParentID = node.parentId;
    gPickedClassLevel = node.level;
    return node;
}

} // namespace qwn
