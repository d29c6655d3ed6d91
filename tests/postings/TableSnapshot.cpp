/*
 * Keeps each table's rows by rowid so a later read can show what a posting wrote. take reads every
 * named table, with its rowid first, into column names plus cell texts. changedTables and
 * unlistedChanges compare one snapshot against another. A table whose select * fails is read again
 * with only its readable columns, which readableColumns parses out of the CREATE statement in
 * sqlite_master.
 */
#include "tests/postings/TableSnapshot.h"

#include "data/Sql.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "tests/postings/PostingDrivers.h"
#include "tests/support/RowsText.h"

namespace qwn::test {

namespace {

// The columns a client may read of a table whose whole row it may not (the users' and the system's
// passwords are never read by a client): the column names of its CREATE statement but those.
QStringList readableColumns(SocketConnection &connection, const QString &table)
{
    // The table name is quoted through Sql::text for the lookup in sqlite_master.
    const ResultSet schema = connection.query(kProvider, QStringLiteral("select sql from sqlite_master where name=") + Sql::text(table).text());
    const QString sql = schema.value(0, 0).toString();
    // The column list starts after the first '('. With no '(' at all, indexOf gives -1 and the
    // whole text is parsed.
    const QString body = sql.mid(sql.indexOf(QLatin1Char('(')) + 1);
    QStringList columns;
    int depth = 0;
    QString part;
    const auto take = [&] {
        // A part's column name is its first word, stripped of quotes and brackets. Table
        // constraint clauses and the two password columns are dropped.
        const QString name = part.trimmed().section(QLatin1Char(' '), 0, 0).remove(QLatin1Char('"')).remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        static const QStringList constraints = {QStringLiteral("PRIMARY"), QStringLiteral("UNIQUE"), QStringLiteral("FOREIGN"),
                                                QStringLiteral("CHECK"), QStringLiteral("CONSTRAINT")};
        static const QStringList writeOnly = {QStringLiteral("UserPsw"), QStringLiteral("SysPassword")};
        if (!name.isEmpty() && !constraints.contains(name, Qt::CaseInsensitive) && !writeOnly.contains(name, Qt::CaseInsensitive))
            columns << name;
        part.clear();
    };
    // Commas inside nested parentheses stay in the part. For "a int, b decimal(10,2))", depth
    // rises to 1 at "(10", the ')' after 2 brings it back to 0, and the last ')' finds depth 0 and
    // ends the list.
    for (const QChar c : body) {
        if (c == QLatin1Char('('))
            ++depth;
        if (c == QLatin1Char(')') && depth-- == 0)
            break;
        if (c == QLatin1Char(',') && depth == 0)
            take();
        else
            part += c;
    }
    // The part after the last comma is taken here.
    take();
    return columns;
}

ResultSet tableRows(SocketConnection &connection, const QString &table)
{
    try {
        // The rowid comes first as snapshot_rowid; take reads column 0 as the row key and skips it
        // among the cells.
        return connection.query(kProvider, QStringLiteral("select rowid as snapshot_rowid, * from ") + table);
    } catch (const DataError &) {
        QStringList columns = readableColumns(connection, table);
        columns.prepend(QStringLiteral("rowid as snapshot_rowid"));
        return connection.query(kProvider, QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from ") + table);
    }
}

} // namespace

QStringList TableSnapshot::tableNames(SocketConnection &connection)
{
    const ResultSet names = connection.query(
        kProvider, QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite%' order by name"));
    QStringList tables;
    for (int r = 0; r < names.rowCount(); ++r)
        tables << names.value(r, 0).toString();
    return tables;
}

void TableSnapshot::take(SocketConnection &connection, const QStringList &tables)
{
    for (const QString &name : tables) {
        const ResultSet rows = tableRows(connection, name);
        Table table;
        for (int c = 1; c < rows.columnCount(); ++c)
            table.columns << rows.columns.at(c).name;
        for (int r = 0; r < rows.rowCount(); ++r) {
            QStringList cells;
            for (int c = 1; c < rows.columnCount(); ++c)
                cells << cellText(rows.value(r, c));
            table.rows.insert(rows.value(r, 0).toLongLong(), cells);
        }
        // Names are stored in lower case, and a re-read table replaces its earlier entry.
        m_tables.insert(name.toLower(), table);
    }
}

QStringList TableSnapshot::changedTables(const TableSnapshot &after) const
{
    QStringList changed;
    for (auto it = after.m_tables.cbegin(); it != after.m_tables.cend(); ++it) {
        const auto before = m_tables.constFind(it.key());
        // Only the rows are compared, not the column names. A table present only in this snapshot
        // is never reported.
        if (before == m_tables.cend() || before->rows != it->rows)
            changed << it.key();
    }
    return changed;
}

QString TableSnapshot::unlistedChanges(const TableSnapshot &after, const QString &table, const QStringList &listed) const
{
    // A table missing from a snapshot reads as an empty Table, and then yields no changes.
    const Table before = m_tables.value(table.toLower());
    const Table now = after.m_tables.value(table.toLower());
    QStringList changes;
    for (auto row = before.rows.cbegin(); row != before.rows.cend(); ++row) {
        const auto other = now.rows.constFind(row.key());
        // Added and deleted rows are skipped; only rows in both snapshots are compared cell by
        // cell.
        if (other == now.rows.cend())
            continue;
        for (int c = 0; c < before.columns.size() && c < other->size(); ++c) {
            if (listed.contains(before.columns.at(c), Qt::CaseInsensitive) || row->at(c) == other->at(c))
                continue;
            changes << QStringLiteral("%1.%2 of row %3 changed from \"%4\" to \"%5\", and the case does not list the column")
                           .arg(table, before.columns.at(c))
                           .arg(row.key())
                           .arg(row->at(c), other->at(c));
        }
    }
    return changes.join(QLatin1Char('\n'));
}

} // namespace qwn::test
