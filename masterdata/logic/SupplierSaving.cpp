#include "masterdata/SupplierSaving.h"

#include "common/BillNumber.h"
#include "common/ServerTime.h"
#include "common/SqlValue.h"
#include "common/TextRoutines.h"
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
QString balanceText(const QString &typed)
{
    double value = 0;
    if (!readPlainNumberText(typed, &value, NumberSign::Any))
        throw DataError(QStringLiteral("输入的不是一个有效数量，请重输！"));
    return generalNumberText(value);
}

// The value of a column as the insert writes it: balances unquoted.
QString insertValue(const SupplierRecord &record, const SupplierRecord::Column &column)
{
    switch (column.kind) {
    case SupplierRecord::Kind::Text:
        return trimmedTextLiteral(record.text(column.name));
    case SupplierRecord::Kind::Balance:
        return balanceText(record.text(column.name));
    case SupplierRecord::Kind::Date:
        return dateLiteral(record.date(column.name));
    case SupplierRecord::Kind::Flag:
        break;
    }
    return record.flag(column.name) ? QStringLiteral("1") : QStringLiteral("0");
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
    case SupplierRefusal::PayNotNumber:
        return QStringLiteral("输入的不是一个有效数量，请重输！");
    case SupplierRefusal::NameTaken:
        return QStringLiteral("此供应商已存在,请重新输入!");
    case SupplierRefusal::None:
        break;
    }
    return QString();
}

QString SupplierSaving::insertStatement(const SupplierRecord &record)
{
    QStringList names;
    QStringList values;
    for (const SupplierRecord::Column &column : SupplierRecord::columns()) {
        names << QLatin1String(column.name);
        values << insertValue(record, column);
    }
    return QStringLiteral("Insert into SupplyerInfo (") + names.join(QLatin1Char(',')) + QStringLiteral(") Values(")
           + values.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString SupplierSaving::updateStatement(const SupplierRecord &record, const StoredSupplier &stored)
{
    static const char *const quotedColumns[] = {
        "PY_Code",     "Name",        "Receive",     "Pay",           "C_Man",      "Tel",          "Zip_Code",
        "Address",     "C_ManShangGang", "C_ManWeiTuo", "C_ManID",    "C_ManMemo",  "L_No",         "L_RegisterAdd",
        "L_BussiAdd",  "L_Manager",   "L_Busiscope", "L_ValidTime",   "L_Department", "SL_No",      "SL_SaleMode",
        "SL_ValidTime", "Gys_gsphm",  "Gys_gspxq",   "Gys_htksrq",    "Gys_htjsrq", "gys_syrq",     "lrrq",
    };
    QStringList assignments;
    for (const char *name : quotedColumns) {
        const auto column = std::find_if(SupplierRecord::columns().cbegin(), SupplierRecord::columns().cend(),
                                         [name](const SupplierRecord::Column &c) { return qstricmp(c.name, name) == 0; });
        const QString value = insertValue(record, *column);
        const bool balance = column->kind == SupplierRecord::Kind::Balance;
        assignments << QLatin1String(name) + QLatin1Char('=') + (balance ? QString(QLatin1Char('\'') + value + QLatin1Char('\'')) : value);
    }
    assignments << QStringLiteral("isSyqy=") + (record.isSyqy ? QLatin1Char('1') : QLatin1Char('0'))
                << QStringLiteral("DisUse=") + (record.disUse ? QLatin1Char('1') : QLatin1Char('0'))
                << QStringLiteral("SL_Department=") + trimmedTextLiteral(record.text("SL_Department"));
    const QString where = stored.id ? QString(QStringLiteral(" Where Supplyer_ID=") + QString::number(*stored.id))
                                    : QString(QStringLiteral(" Where Name=") + trimmedTextLiteral(stored.name) + QStringLiteral(" and Address=")
                                              + trimmedTextLiteral(stored.address));
    return QStringLiteral("Update SupplyerInfo Set  ") + assignments.join(QLatin1Char(',')) + where;
}

SupplierRefusal SupplierSaving::check(const SupplierRecord &record)
{
    double value = 0;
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
    QString sql = QStringLiteral("select Supplyer_ID from SupplyerInfo where Name=") + trimmedTextLiteral(name);
    if (exceptId)
        sql += QStringLiteral(" and Supplyer_ID<>") + QString::number(*exceptId);
    return m_connection.query(kProvider, sql).rowCount() > 0;
}

qint64 SupplierSaving::newKey()
{
    const ResultSet row = m_connection.query(kProvider, QStringLiteral("select SCOPE_IDENTITY() as NewID"));
    bool ok = false;
    const qint64 id = row.rowCount() == 1 ? row.value(0, 0).toLongLong(&ok) : 0;
    if (!ok)
        throw DataError(QStringLiteral("新供货商的编号无法读出"));
    return id;
}

QString SupplierSaving::ledgerStatement(qint64 supplierId, const QString &pay, LedgerKind kind, const QDateTime &now) const
{
    const bool opening = kind == LedgerKind::Opening;
    const QString amount = balanceText(pay);
    return QStringLiteral("insert into SupplyerDetail (PayTime,Supplyer_ID,Pay,NeedPay,IncPay,DecPay,Pay_Type,Pay_Items,"
                          "PayMan,OpMan,Memo) Values(")
           + QStringList{dateLiteral(now.date()),
                         QString::number(supplierId),
                         amount,
                         amount,
                         QStringLiteral("0"),
                         QStringLiteral("0"),
                         trimmedTextLiteral(opening ? QStringLiteral("建帐") : QStringLiteral("更改帐款")),
                         trimmedTextLiteral(billNumber(QStringLiteral("ZK"), now, m_login.FUserID)),
                         trimmedTextLiteral(m_login.FUserName),
                         trimmedTextLiteral(m_login.FUserName),
                         trimmedTextLiteral(opening ? QStringLiteral("供货商建帐") : QStringLiteral("供货商更改帐款"))}
                 .join(QLatin1Char(','))
           + QLatin1Char(')');
}

SupplierRefusal SupplierSaving::add(const SupplierRecord &record, qint64 *newId)
{
    if (const SupplierRefusal refusal = check(record); refusal != SupplierRefusal::None)
        return refusal;
    if (nameTaken(record.text("Name"), std::nullopt))
        return SupplierRefusal::NameTaken;
    const QDateTime now = serverNow(m_connection);
    TransactionScope transaction(m_connection, kProvider);
    m_connection.execute(kProvider, insertStatement(record));
    const qint64 id = newKey();
    m_connection.execute(kProvider, ledgerStatement(id, record.text("Pay"), LedgerKind::Opening, now));
    transaction.commit();
    if (newId)
        *newId = id;
    return SupplierRefusal::None;
}

SupplierRefusal SupplierSaving::change(const SupplierRecord &record, const StoredSupplier &stored)
{
    if (const SupplierRefusal refusal = check(record); refusal != SupplierRefusal::None)
        return refusal;
    const QString name = record.text("Name").trimmed();
    if (name != stored.name.trimmed() && nameTaken(name, stored.id))
        return SupplierRefusal::NameTaken;
    // The payable is compared as text, as the list showed it: retyping 100 as 100.00 books a row.
    const bool payChanged = stored.id && stored.payText.trimmed() != record.text("Pay").trimmed();
    const QDateTime now = payChanged ? serverNow(m_connection) : QDateTime();
    TransactionScope transaction(m_connection, kProvider);
    m_connection.execute(kProvider, updateStatement(record, stored));
    if (payChanged)
        m_connection.execute(kProvider, ledgerStatement(*stored.id, record.text("Pay"), LedgerKind::Change, now));
    transaction.commit();
    return SupplierRefusal::None;
}

} // namespace qwn
