#pragma once

#include "data/Sql.h"

#include <QList>
#include <QString>

namespace qwn {

class ClientDataSet;
class SocketConnection;

// One of the short name lists that feed the drop-down boxes of other windows: its table, its key,
// the column of the names and the column of their pinyin codes (none for the pay ways).
struct SmallListTable
{
    QString table;
    QString keyField;
    QString nameField;
    QString codeField; // empty: the list keeps no codes

    bool hasCode() const { return !codeField.isEmpty(); }
};

// The six lists in the order of their tabs: DoWay, Conclusion, Area, OtherInfo, PayWay, QuYu.
const QList<SmallListTable> &smallListTables();

// Keeps one small list: its statements, without widgets. The list dataset is the caller's (the
// window shares one among its tabs); statements run on the connection. Failures throw DataError.
class SmallList
{
public:
    enum class AddOutcome { NothingToAdd, AlreadyThere, Added };

    SmallList(ClientDataSet &list, SocketConnection &connection, SmallListTable table);

    const SmallListTable &table() const { return m_table; }

    // Lists the table in the shared dataset. The changes below leave the reload to the caller.
    void reload();

    // Adds a name unless it is empty or the list already holds it; code is ignored by lists
    // without codes. The texts are trimmed here.
    AddOutcome add(const QString &name, const QString &code);
    // Renames the current row (another entry of the same name is no obstacle). False, with
    // nothing written, while the name is empty or the list has no rows.
    bool change(const QString &name, const QString &code);
    // Deletes the current row; false when the list has no rows.
    bool removeCurrent();

    bool hasRows() const;
    QString currentName() const;
    QString currentCode() const;

    static QString alreadyThereMessage(const QString &name);

private:
    Sql currentKey() const;

    ClientDataSet &m_list;
    SocketConnection &m_connection;
    SmallListTable m_table;
};

} // namespace qwn
