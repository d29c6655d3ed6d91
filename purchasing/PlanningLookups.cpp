/*
 * Fills the planning windows' filter lists with one query each through the "UsersQuery" provider.
 * Names are trimmed and kept in the order the rows come.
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
    // Each row's "Name" column is read, so the query must return one.
    const ResultSet rows = connection.query(kProvider, sql);
    const int column = rows.columnIndex(QStringLiteral("Name"));
    QStringList list;
    for (int row = 0; row < rows.rowCount(); ++row)
        list << rows.value(row, column).toString().trimmed();
    return list;
}

} // namespace

QList<QPair<QString, QString>> firstLevelCategories(SocketConnection &connection)
{
    const ResultSet rows = connection.query(kProvider, QStringLiteral("Select * from DrugType"));
    const int name = rows.columnIndex(QStringLiteral("Name"));
    const int code = rows.columnIndex(QStringLiteral("CodeID"));
    QList<QPair<QString, QString>> list;
    for (int row = 0; row < rows.rowCount(); ++row)
        list.append({rows.value(row, name).toString().trimmed(), rows.value(row, code).toString().trimmed()});
    return list;
}

QStringList secondLevelCategories(SocketConnection &connection, const QString &codeId)
{
    // The CodeID passes through sqlTextLiteral rather than being pasted into the statement as it
    // stands.
    return names(connection, QStringLiteral("Select * from DrugType1 Where Parent_CodeID=") + sqlTextLiteral(codeId));
}

QStringList drugKinds(SocketConnection &connection)
{
    return names(connection, QStringLiteral("Select * from DrugKind"));
}

QStringList warehouses(SocketConnection &connection)
{
    return names(connection, QStringLiteral("Select * from Cabinet"));
}

} // namespace qwn::PlanningLookups
