#pragma once

#include "data/Sql.h"
#include "masterdata/SupplierRecord.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace qwn {

class SocketConnection;
struct LoginState;

// The supplier row the editor changes, as the list held it when the editor was filled.
struct StoredSupplier
{
    std::optional<qint64> id; // none when the row carries no key
    QString name;
    QString address;
    QString payText; // the payable as the list shows it
};

// Why a save was refused; nothing is written then.
enum class SupplierRefusal { None, NameEmpty, ReceiveEmpty, PayEmpty, ReceiveNotNumber, PayNotNumber, NameTaken };

// Saving a supplier from the editor: the checks, then the supplier's insert or update together
// with the payables ledger row that records its opening or changed payable, in one transaction.
class SupplierSaving
{
public:
    SupplierSaving(SocketConnection &connection, const LoginState &login) : m_connection(connection), m_login(login) {}

    // A new supplier with its opening ledger row ('建帐', also for a payable of 0). Returns the
    // refusal, or None once saved; newId receives the key the database gave. Throws DataError
    // when the server refuses a statement, and then nothing is written.
    SupplierRefusal add(const SupplierRecord &record, qint64 *newId = nullptr);
    // The stored row updated; a '更改帐款' ledger row when the row has a key and the payable's text
    // differs from the stored one. As add() otherwise.
    SupplierRefusal change(const SupplierRecord &record, const StoredSupplier &stored);

    static QString message(SupplierRefusal refusal);

    static Sql insertStatement(const SupplierRecord &record);
    static Sql updateStatement(const SupplierRecord &record, const StoredSupplier &stored);

private:
    enum class LedgerKind { Opening, Change };

    SupplierRefusal check(const SupplierRecord &record);
    bool nameTaken(const QString &name, std::optional<qint64> exceptId);
    qint64 newKey();
    Sql ledgerStatement(qint64 supplierId, const QString &pay, LedgerKind kind, const QDateTime &now) const;

    SocketConnection &m_connection;
    const LoginState &m_login;
};

} // namespace qwn
