#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qwn {

class SocketConnection;

// One row a sheet import would add: its key as the sheet holds it and its values as SQL literals
// joined by commas, in the order of the import's columns.
struct ImportRow
{
    QString key;
    QString values;
};

// What an import did: how many rows it added and the keys of the rows it left out because the
// table already had them.
struct ImportOutcome
{
    qint64 added = 0;
    QStringList present;

    // The closing message: the count, then how many rows were left out and their keys.
    QString message(const QString &keyTitle) const;
};

// Adds the rows of a sheet import whose key the table does not have yet, in one transaction and
// a few hundred rows a statement: the keys already there are asked for in lists first (the
// database compares them, without regard to case or trailing blanks), then the other rows go
// into a few multi-row inserts. The transaction holds the table's writes from the first question
// to the commit, so no other writer adds a key in between.
class KeyedRowsImport
{
public:
    // Throws DataError when the server refuses; nothing is written then.
    static ImportOutcome addNew(SocketConnection &connection, const QString &provider, const QString &table,
                                const QStringList &columns, const QString &keyColumn, const QList<ImportRow> &rows);
};

} // namespace qwn
