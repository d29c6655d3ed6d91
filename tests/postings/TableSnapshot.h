#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace qwn {
class SocketConnection;
}

namespace qwn::test {

// The rows of the account set's tables, each kept by its row id, to find what a posting wrote
// beyond the rows its case pins.
class TableSnapshot
{
public:
    // The set's tables (views and SQLite's own tables left out).
    static QStringList tableNames(SocketConnection &connection);

    // Reads the tables again, replacing what the snapshot held of them.
    void take(SocketConnection &connection, const QStringList &tables);

    // The tables whose rows differ in the other snapshot.
    QStringList changedTables(const TableSnapshot &after) const;

    // The cells of a table that changed in columns outside `listed`, in rows present in both
    // snapshots; one line per cell, empty when there is none.
    QString unlistedChanges(const TableSnapshot &after, const QString &table, const QStringList &listed) const;

private:
    struct Table
    {
        QStringList columns;
        QMap<qint64, QStringList> rows;
    };
    QMap<QString, Table> m_tables; // by the table's name in lower case
};

} // namespace qwn::test
