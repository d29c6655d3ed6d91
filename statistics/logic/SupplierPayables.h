#pragma once

#include "data/Sql.h"

#include <QDate>
#include <QString>

namespace qwn {

class SocketConnection;

// One entry of the supplier payables window: a payment, a decrease or an increase of what the
// pharmacy owes a supplier.
struct PayableEntry
{
    int mode = 2;        // 0 应付减少, 1 应付增加, 2 付款
    int supplierId = 0;  // the supplier shown, whose key was taken with its name
    double amount = 0;   // as typed; in mode 2 below 0 for money taken back
    QDate payDate;
    QString payMan;      // 经手人
    QString opMan;       // 制单人
    QString memo;
    QString userId;      // for the bill number's operator code
};

// The ledger tab's conditions; "全部" or an empty box adds none.
struct PayableLedgerFilter
{
    QString pinyin;
    bool byDate = false;
    QDate from;
    QDate to;
    QString supplier;
    QString payMan;
    QString opMan;
    QString payType;
    QString likePrefix;
};

// The supplier payables without widgets: the supplier list, the posting of an entry with its ledger
// row in SupplyerDetail and the supplier's balance, the ledger query, memo changes and the
// re-creation of a deleted supplier from its ledger. Every function that runs SQL throws DataError.
class SupplierPayables
{
public:
    enum class Amount { Valid, NotANumber, Zero, Negative };

    explicit SupplierPayables(SocketConnection &connection) : m_connection(connection) {}

    // The typed amount of a mode: a number other than 0, above 0 in modes 0 and 1, typed as every
    // amount box reads one (readPlainNumberText: no exponent form).
    static Amount checkAmount(int mode, const QString &typed, double *value);

    // Every supplier's whole row, as the entry tab lists them before a search.
    static Sql allSuppliersSql();
    // Search type 0: pinyin code; 1: the name anywhere. Without text every supplier.
    static Sql supplierListStatement(int searchType, const QString &text, const QString &likePrefix);

    // Posts the entry in one transaction: an "FK" bill number, the balance changed on the server,
    // the ledger row with the balance as stored after the change, and, when that balance is left
    // within a hundredth of zero, the residue booked off on a second row of the same number.
    // Returns the bill number.
    QString post(const PayableEntry &entry);

    static Sql ledgerStatement(const PayableLedgerFilter &filter);
    void changeMemo(int autoIndex, const QString &memo);
    // Puts a supplier back under the key of a ledger row whose supplier was deleted, owing what
    // its newest ledger row says; false when the row names no supplier key.
    bool recreateSupplier(int autoIndex, const QString &name);

private:
    SocketConnection &m_connection;
};

} // namespace qwn
