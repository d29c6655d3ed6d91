/*
 * Saves suppliers. check() refuses a record with an empty name or balance, or a balance that is
 * not a plain number, and nameTaken() refuses a name already in use. add() or change() then writes
 * the row inside one transaction. A new supplier gets an opening row in SupplyerDetail with its
 * payable, and a changed payable gets a change row. The statements are built from
 * SupplierRecord::columns(), with each value written by its column's kind through columnValue().
 */
#include "masterdata/SupplierSaving.h"

#include "common/BillNumber.h"
#include "common/ServerTime.h"
#include "common/login/LoginState.h"
#include "data/DataError.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"

#include <algorithm>

namespace qwn {

namespace {

const QString kProvider = QStringLiteral("UserQry");

// A balance as it goes into SQL: read, then written in the general number form, so the text the
// database sees is always a number whatever was typed around it.
Sql balanceValue(const QString &typed)
{
    double value = 0;
    // NumberSign::Any keeps negative balances; a text that does not read as a plain number throws
    // DataError rather than being written.
    if (!readPlainNumberText(typed, &value, NumberSign::Any))
        throw DataError(QStringLiteral("输入的不是一个有效数量，请重输！"));
    return Sql::number(value);
}

// The value of a column as the statements write it.
Sql columnValue(const SupplierRecord &record, const SupplierRecord::Column &column)
{
    switch (column.kind) {
    case SupplierRecord::Kind::Text:
        return Sql::trimmedText(record.text(column.name));
    case SupplierRecord::Kind::Balance:
        return balanceValue(record.text(column.name));
    case SupplierRecord::Kind::Date:
        return Sql::day(record.date(column.name));
    case SupplierRecord::Kind::Flag:
        // Flag is the only kind left, so it falls through to the bit below.
        break;
    }
    return Sql::bit(record.flag(column.name));
}

} // namespace

QString SupplierSaving::message(SupplierRefusal refusal)
{
    switch (refusal) {
    case SupplierRefusal::NameEmpty:
        return QStringLiteral("供应商不能为空值！");
    case SupplierRefusal::ReceiveEmpty:
        return QStringLiteral("当前应收不能为空值！");
    case SupplierRefusal::PayEmpty:
        return QStringLiteral("当前应付不能为空值！");
    case SupplierRefusal::ReceiveNotNumber:
    // Both balances share one message, while the enum still tells which box failed.
    case SupplierRefusal::PayNotNumber:
        return QStringLiteral("输入的不是一个有效数量，请重输！");
    case SupplierRefusal::NameTaken:
        return QStringLiteral("此供应商已存在,请重新输入!");
    case SupplierRefusal::None:
        break;
    }
    return QString();
}

Sql SupplierSaving::insertStatement(const SupplierRecord &record)
{
    QList<Sql> names;
    QList<Sql> values;
    // Names and values are appended in the same pass, so the n-th value always lands in the n-th
    // column.
    for (const SupplierRecord::Column &column : SupplierRecord::columns()) {
        names << Sql::name(QLatin1String(column.name));
        values << columnValue(record, column);
    }
    return Sql("Insert into SupplyerInfo (") + Sql::join(names, ",") + ") Values(" + Sql::join(values, ",") + ")";
}

Sql SupplierSaving::updateStatement(const SupplierRecord &record, const StoredSupplier &stored)
{
    static const char *const changedColumns[] = {
        "PY_Code",     "Name",        "Receive",     "Pay",           "C_Man",      "Tel",          "Zip_Code",
        "Address",     "C_ManShangGang", "C_ManWeiTuo", "C_ManID",    "C_ManMemo",  "L_No",         "L_RegisterAdd",
        "L_BussiAdd",  "L_Manager",   "L_Busiscope", "L_ValidTime",   "L_Department", "SL_No",      "SL_SaleMode",
        "SL_ValidTime", "Gys_gsphm",  "Gys_gspxq",   "Gys_htksrq",    "Gys_htjsrq", "gys_syrq",     "lrrq",
    };
    QList<Sql> assignments;
    // Each name is found in columns() without regard to letter case, so L_Busiscope takes the kind
    // of L_BusisCope and SL_No that of SL_NO. The statement keeps this list's spelling.
    for (const char *name : changedColumns) {
        const auto column = std::find_if(SupplierRecord::columns().cbegin(), SupplierRecord::columns().cend(),
                                         [name](const SupplierRecord::Column &c) { return qstricmp(c.name, name) == 0; });
        // The balances are written as numbers, as the insert writes them.
        assignments << Sql::name(QLatin1String(name)) + "=" + columnValue(record, *column);
    }
    // The flags and SL_Department are not in the list above, so they are set here.
    assignments << Sql("isSyqy=") + Sql::bit(record.isSyqy) << Sql("DisUse=") + Sql::bit(record.disUse)
                << Sql("SL_Department=") + Sql::trimmedText(record.text("SL_Department"));
    // A stored row with a key is matched by that key. Without one, it is matched by its trimmed
    // name and address, which hits every row sharing both.
    const Sql where = stored.id ? Sql(" Where Supplyer_ID=") + Sql::key(*stored.id)
                                : Sql(" Where Name=") + Sql::trimmedText(stored.name) + " and Address=" + Sql::trimmedText(stored.address);
    return Sql("Update SupplyerInfo Set  ") + Sql::join(assignments, ",") + where;
}

SupplierRefusal SupplierSaving::check(const SupplierRecord &record)
{
    double value = 0;
    // The checks run in this order and the first failure is returned: the name and both balances
    // are checked for emptiness before either balance is parsed. value only holds the parse
    // result, which is not used.
    if (record.text("Name").trimmed().isEmpty())
        return SupplierRefusal::NameEmpty;
    if (record.text("Receive").trimmed().isEmpty())
        return SupplierRefusal::ReceiveEmpty;
    if (record.text("Pay").trimmed().isEmpty())
        return SupplierRefusal::PayEmpty;
    // A balance may lie below zero (paid ahead); typed in exponent form it is refused.
    if (!readPlainNumberText(record.text("Receive"), &value, NumberSign::Any))
        return SupplierRefusal::ReceiveNotNumber;
    if (!readPlainNumberText(record.text("Pay"), &value, NumberSign::Any))
        return SupplierRefusal::PayNotNumber;
    return SupplierRefusal::None;
}

bool SupplierSaving::nameTaken(const QString &name, std::optional<qint64> exceptId)
{
    // The row being changed is no rival of itself: a change of letter case only is saved.
    Sql sql = Sql("select Supplyer_ID from SupplyerInfo where Name=") + Sql::trimmedText(name);
    if (exceptId)
        sql += Sql(" and Supplyer_ID<>") + Sql::key(*exceptId);
    return m_connection.query(kProvider, sql).rowCount() > 0;
}

qint64 SupplierSaving::newKey()
{
    // SCOPE_IDENTITY() gives the identity value last inserted in the current scope on this
    // connection, so it has to follow the insert on the same connection. Anything but exactly one
    // row that reads as an integer throws.
    const ResultSet row = m_connection.query(kProvider, "select SCOPE_IDENTITY() as NewID");
    bool ok = false;
    const qint64 id = row.rowCount() == 1 ? row.value(0, 0).toLongLong(&ok) : 0;
    if (!ok)
        throw DataError(QStringLiteral("新供货商的编号无法读出"));
    return id;
}

Sql SupplierSaving::ledgerStatement(qint64 supplierId, const QString &pay, LedgerKind kind, const QDateTime &now) const
{
    // Opening and change rows differ only in Pay_Type and Memo. Both write the balance as Pay and
    // as NeedPay, with IncPay and DecPay at 0. Each row is dated by the server's day and numbered
    // by a ZK bill number for the login's user.
    const bool opening = kind == LedgerKind::Opening;
    const Sql amount = balanceValue(pay);
    return Sql("insert into SupplyerDetail (PayTime,Supplyer_ID,Pay,NeedPay,IncPay,DecPay,Pay_Type,Pay_Items,PayMan,OpMan,Memo) Values(")
           + Sql::join({Sql::day(now.date()), Sql::key(supplierId), amount, amount, "0", "0",
                        opening ? Sql("'建帐'") : Sql("'更改帐款'"), Sql::trimmedText(billNumber(QStringLiteral("ZK"), now, m_login.FUserID)),
                        Sql::trimmedText(m_login.FUserName), Sql::trimmedText(m_login.FUserName),
                        opening ? Sql("'供货商建帐'") : Sql("'供货商更改帐款'")},
                       ",")
           + ")";
}

SupplierRefusal SupplierSaving::add(const SupplierRecord &record, qint64 *newId)
{
    if (const SupplierRefusal refusal = check(record); refusal != SupplierRefusal::None)
        return refusal;
    if (nameTaken(record.text("Name"), std::nullopt))
        return SupplierRefusal::NameTaken;
    // Server time is read before the transaction opens. Commit is reached only when the insert,
    // the key read and the opening ledger row have all gone through.
    const QDateTime now = serverNow(m_connection);
    TransactionScope transaction(m_connection, kProvider);
    m_connection.execute(kProvider, insertStatement(record));
    const qint64 id = newKey();
    m_connection.execute(kProvider, ledgerStatement(id, record.text("Pay"), LedgerKind::Opening, now));
    transaction.commit();
    // newId may be null when the caller does not need the key.
    if (newId)
        *newId = id;
    return SupplierRefusal::None;
}

SupplierRefusal SupplierSaving::change(const SupplierRecord &record, const StoredSupplier &stored)
{
    if (const SupplierRefusal refusal = check(record); refusal != SupplierRefusal::None)
        return refusal;
    const QString name = record.text("Name").trimmed();
    // An unchanged trimmed name skips the lookup. Without a stored key, no row is left out of that
    // lookup.
    if (name != stored.name.trimmed() && nameTaken(name, stored.id))
        return SupplierRefusal::NameTaken;
    // The payable is compared as text, as the list showed it: retyping 100 as 100.00 books a row.
    const bool payChanged = stored.id && stored.payText.trimmed() != record.text("Pay").trimmed();
    // A row without a key never books a ledger row, and the server time is fetched only when one
    // is booked.
    const QDateTime now = payChanged ? serverNow(m_connection) : QDateTime();
    TransactionScope transaction(m_connection, kProvider);
    m_connection.execute(kProvider, updateStatement(record, stored));
    if (payChanged)
        m_connection.execute(kProvider, ledgerStatement(*stored.id, record.text("Pay"), LedgerKind::Change, now));
    transaction.commit();
    return SupplierRefusal::None;
}

} // namespace qwn
