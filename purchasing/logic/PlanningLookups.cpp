/*
 * Reads the level-2 category names under a level-1 CodeID through the UsersQuery provider; names
 * runs a statement and collects the trimmed Name value of every row in result order.
 */
#include "purchasing/PlanningLookups.h"

#include "common/TextRoutines.h"
#include "data/SocketConnection.h"
#include "wire/ResultSet.h"

namespace qwn::PlanningLookups {

namespace {

const QString kProvider = QStringLiteral("UsersQuery");

QStringList names(SocketConnection &connection, const QString &sql)
{
    const ResultSet rows = connection.query(kProvider, sql);
    // Looked up once by name, so the statement may select any columns as long as one is called
    // Name.
    const int column = rows.columnIndex(QStringLiteral("Name"));
    QStringList list;
    for (int row = 0; row < rows.rowCount(); ++row)
        list << rows.value(row, column).toString().trimmed();
    return list;
}

} // namespace

QStringList secondLevelCategories(SocketConnection &connection, const QString &codeId)
{
    return names(connection, QStringLiteral("Select * from DrugType1 Where Parent_CodeID=") + sqlTextLiteral(codeId));
}

} // namespace qwn::PlanningLookups
