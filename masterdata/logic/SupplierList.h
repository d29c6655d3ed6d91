#pragma once

#include "masterdata/ListQuery.h"
#include "masterdata/SupplierRecord.h"
#include "masterdata/SupplierSaving.h"

#include <QString>

namespace qwn {

class ClientDataSet;
class SocketConnection;

// What the supplier list shows and how a supplier leaves it, without its widgets. The list's
// dataset stays empty until a search or showAll().
class SupplierList : public ListQuery
{
public:
    SupplierList(ClientDataSet &list, SocketConnection &connection)
        : ListQuery(list, QStringLiteral("Supplyer_ID")), m_connection(connection)
    {
    }

    // The pinyin search; an empty text (after trimming) gives no statement.
    static Sql searchStatement(const QString &likePrefix, const QString &typed);
    static Sql allStatement();

    // Runs the search and returns true, or returns false without touching the list for an empty text.
    bool search(const QString &likePrefix, const QString &typed);
    void showAll();
    // After an add: every supplier by key, standing on the last one.
    void showAllByKey();

    // The current row as the editor is filled from it, and as its change is checked against.
    SupplierRecord currentRecord();
    StoredSupplier currentStored();

    enum class Removal { Removed, InStock };
    // Deletes the current supplier unless a stock batch names it, then reopens the list. Its
    // ledger rows stay. Throws DataError.
    Removal removeCurrent();

private:
    SocketConnection &m_connection;
};

} // namespace qwn
