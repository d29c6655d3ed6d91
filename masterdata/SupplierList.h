#pragma once

#include "masterdata/SupplierRecord.h"
#include "masterdata/SupplierSaving.h"

#include <QString>

namespace qwn {

class ClientDataSet;
class SocketConnection;

// What the supplier list shows and how a supplier leaves it, without its widgets. The list's
// dataset stays empty until a search or showAll().
class SupplierList
{
public:
    SupplierList(ClientDataSet &list, SocketConnection &connection) : m_list(list), m_connection(connection) {}

    // The pinyin search; an empty text (after trimming) gives no statement.
    static QString searchStatement(const QString &likePrefix, const QString &typed);
    static QString allStatement();

    // Runs the search and returns true, or returns false without touching the list for an empty text.
    bool search(const QString &likePrefix, const QString &typed);
    void showAll();
    // Runs the list's statement again.
    void reopen();
    // After an add: every supplier by key, standing on the last one.
    void showAllByKey();
    // After a change: the statement again, standing on the supplier with the key when it is listed.
    void reopenAt(const std::optional<qint64> &id);

    bool hasRows() const;
    // The current row as the editor is filled from it, and as its change is checked against.
    SupplierRecord currentRecord();
    StoredSupplier currentStored();

    enum class Removal { Removed, InStock };
    // Deletes the current supplier unless a stock batch names it, then reopens the list. Its
    // ledger rows stay. Throws DataError.
    Removal removeCurrent();

private:
    void run(const QString &sql);

    ClientDataSet &m_list;
    SocketConnection &m_connection;
};

} // namespace qwn
