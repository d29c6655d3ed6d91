/*
 * Builds the supplier payables statements and runs the postings that change a supplier's balance
 * in SupplyerInfo and add ledger rows to SupplyerDetail. post() is the only multi-step path: it
 * allocates the bill number, updates the balance, reads the stored balance back and writes the
 * ledger row from it, all inside one transaction. recreateSupplier() reads the newest ledger row
 * of a supplier and reinserts the supplier under its old key with identity insertion switched on
 * for that statement. The remaining functions only build statements or run single updates.
 */
#include "statistics/SupplierPayables.h"

#include "common/BillNumber.h"
#include "common/Pinyin.h"
#include "data/DataError.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "statistics/ConditionList.h"
#include "wire/ResultSet.h"

#include <cmath>

namespace qwn {

namespace {

const QString kCommand = QStringLiteral("CommandQry");
const QString kAll = QStringLiteral("全部");

// One SupplyerDetail row: Pay holds the entry's amount, NeedPay the balance after the change, and
// IncPay and DecPay split the change by direction; the bill number goes into Pay_Items.
Sql ledgerRow(const PayableEntry &entry, const QString &billNo, double pay, double needPay, double incPay, double decPay,
              const QString &type, const QString &memo)
{
    return Sql("insert into SupplyerDetail (PayTime,Supplyer_ID,Pay,NeedPay,IncPay,DecPay,Pay_Type,Pay_Items,PayMan,OpMan,Memo) "
               "Values(")
        + Sql::day(entry.payDate) + "," + Sql::key(entry.supplierId) + "," + Sql::number(pay) + "," + Sql::number(needPay) + ","
        + Sql::number(incPay) + "," + Sql::number(decPay) + "," + Sql::text(type) + "," + Sql::text(billNo) + ","
        + Sql::text(entry.payMan.trimmed()) + "," + Sql::text(entry.opMan.trimmed()) + "," + Sql::text(memo) + ")";
}

// The column equal to a box's choice; none for an empty box or "全部".
Sql choiceCondition(const Sql &column, const QString &value)
{
    // Blanks around a choice are ignored, so " 张三 " compares as "张三".
    const QString text = value.trimmed();
    if (text.isEmpty() || text == kAll)
        return {};
    return column + "=" + Sql::text(text);
}

} // namespace

SupplierPayables::Amount SupplierPayables::checkAmount(int mode, const QString &typed, double *value)
{
    // The number is stored through value before the sign and zero checks, so a caller also gets it
    // for Negative or Zero.
    double amount = 0;
    if (!readPlainNumberText(typed, &amount, NumberSign::Any))
        return Amount::NotANumber;
    if (value)
        *value = amount;
    // Only payments (mode 2) may be negative: "-5" in mode 0 gives Negative, in mode 2 Valid with
    // -5.
    if (amount < 0 && mode != 2)
        return Amount::Negative;
    return amount == 0 ? Amount::Zero : Amount::Valid;
}

Sql SupplierPayables::allSuppliersSql()
{
    return "Select * from SupplyerInfo";
}

Sql SupplierPayables::supplierListStatement(int searchType, const QString &text, const QString &likePrefix)
{
    const Sql sql("Select Supplyer_ID,Name,Address,Tel,Zip_code,Round(Pay,4) as Pay,C_ManMemo from SupplyerInfo ");
    // The text is upper-cased for both search types; the pinyin search compares it with an
    // upper-cased PY_Code.
    const QString typed = text.trimmed().toUpper();
    if (typed.isEmpty())
        return sql;
    if (searchType == 0)
        return sql + " Where Upper(PY_Code) like " + Sql::likeTypedStart(typed, likePrefix.trimmed());
    return sql + " Where Name like " + Sql::likeTypedContains(typed);
}

QString SupplierPayables::post(const PayableEntry &entry)
{
    const double amount = entry.amount;
    // Increases and negative payments raise the balance; decreases and positive payments lower it.
    // A payment of 100 lowers Pay by 100 and books DecPay 100; a payment of -50 raises it by 50
    // and books IncPay 50.
    const bool raises = entry.mode == 1 || (entry.mode == 2 && amount < 0);
    const QString type = entry.mode == 0 ? QStringLiteral("应付减少") : entry.mode == 1 ? QStringLiteral("应付增加") : QStringLiteral("付款");
    const Sql key = Sql::key(entry.supplierId);

    TransactionScope transaction(m_connection);
    // The bill number is taken inside the transaction, so a failed posting does not commit with
    // it.
    const QString billNo = allocateBillNumber(m_connection, QStringLiteral("FK"), entry.userId);
    // The change is applied on the server as Pay plus or minus the absolute amount; an update that
    // touches no row, or more than one, means the key does not name exactly one supplier.
    if (m_connection.execute(kCommand, Sql("Update Supplyerinfo Set pay=Pay") + (raises ? Sql("+") : Sql("-")) + Sql::number(std::abs(amount))
                                           + " Where Supplyer_ID=" + key)
        != 1)
        throw DataError(QStringLiteral("供货商不存在！"));
    // The balance is read back after the update, so the ledger row records what the server stored
    // rather than a value computed here.
    const double balance = m_connection.query(kCommand, Sql("select IsNull(Pay,0) from SupplyerInfo where Supplyer_ID=") + key)
                               .value(0, 0)
                               .toDouble();
    m_connection.execute(kCommand, ledgerRow(entry, billNo, amount, balance, raises ? std::abs(amount) : 0, raises ? 0 : amount, type,
                                             entry.memo.trimmed()));
    // What rounding leaves within a hundredth of zero is booked off for this supplier alone.
    if (balance != 0 && balance > -0.01 && balance < 0.01) {
        m_connection.execute(kCommand, Sql("update SupplyerInfo set Pay=0 where Supplyer_ID=") + key);
        const double residue = std::abs(balance);
        m_connection.execute(kCommand, ledgerRow(entry, billNo, residue, 0, balance < 0 ? residue : 0, balance > 0 ? residue : 0,
                                                 balance > 0 ? QStringLiteral("应付减少") : QStringLiteral("应付增加"),
                                                 QStringLiteral("尾差归零")));
    }
    transaction.commit();
    return billNo;
}

Sql SupplierPayables::ledgerStatement(const PayableLedgerFilter &filter)
{
    ConditionList conditions;
    const QString pinyin = filter.pinyin.trimmed();
    // Conditions name columns without table prefixes because they filter the derived table below,
    // which already holds the joined supplier name and pinyin code.
    if (!pinyin.isEmpty())
        conditions.add(Sql("Upper(PY_Code) like") + Sql::likeTypedStart(pinyin.toUpper(), filter.likePrefix.trimmed()));
    if (filter.byDate)
        conditions.add(Sql("PayTime>=") + Sql::day(filter.from) + " And PayTime<=" + Sql::day(filter.to));
    const QString supplier = filter.supplier.trimmed();
    if (!supplier.isEmpty())
        conditions.add(Sql("Name like ") + Sql::likeTypedContains(supplier));
    conditions.add(choiceCondition("PayMan", filter.payMan));
    conditions.add(choiceCondition("OpMan", filter.opMan));
    // 采购退补 is no Pay_Type of its own; it selects the rows whose bill number in Pay_Items starts
    // with TB.
    if (filter.payType.trimmed() == QStringLiteral("采购退补"))
        conditions.add("Pay_Items like 'TB%'");
    else
        conditions.add(choiceCondition("Pay_Type", filter.payType));
    return Sql("select * from (SELECT D.AutoIndex, D.PayTime, D.Supplyer_ID, S.Name, Round(D.NeedPay,4) AS NeedPay, "
               "Round(D.IncPay,4) AS IncPay, Round(D.DecPay,4) AS DecPay, D.Memo, D.Pay_Type, D.Pay_Items, D.PayMan, D.OpMan, "
               "S.PY_Code FROM SupplyerDetail D LEFT OUTER JOIN SupplyerInfo S ON D.Supplyer_ID = S.Supplyer_ID) DERIVEDTBL ")
        + conditions.where() + " order by AutoIndex";
}

void SupplierPayables::changeMemo(int autoIndex, const QString &memo)
{
    m_connection.execute(kCommand, Sql("update SupplyerDetail Set Memo=") + Sql::text(memo) + " where AutoIndex=" + Sql::key(autoIndex));
}

bool SupplierPayables::recreateSupplier(int autoIndex, const QString &name)
{
    const QString trimmed = name.trimmed();
    TransactionScope transaction(m_connection);
    // The row given by autoIndex only supplies the supplier key; the newest ledger row of that
    // supplier supplies the balance.
    const ResultSet newest = m_connection.query(
        kCommand, Sql("select top 1 * from  supplyerDetail where supplyer_id in(select supplyer_id from supplyerDetail where AutoIndex=")
                      + Sql::key(autoIndex) + ") order by AutoIndex DESC");
    // A ledger row whose supplier key is null, or a row number that matches nothing, gives false.
    if (newest.rowCount() == 0 || newest.value(0, QStringLiteral("supplyer_id")).isNull())
        return false;
    const qint64 key = newest.value(0, QStringLiteral("supplyer_id")).toLongLong();
    const double needPay = newest.value(0, QStringLiteral("NeedPay")).toDouble();
    const Sql identityOff("SET IDENTITY_Insert supplyerinfo OFF");
    // Identity insertion lets the insert below reuse the deleted supplier's own key.
    m_connection.execute(kCommand, Sql("SET IDENTITY_Insert supplyerinfo ON"));
    try {
        // Receive starts at 0 and Pay at the newest row's NeedPay; the pinyin code is derived from
        // the trimmed name.
        m_connection.execute(kCommand, Sql("insert into supplyerinfo (supplyer_id,name,py_code,Receive,Pay) Values (") + Sql::key(key) + ","
                                           + Sql::text(trimmed) + "," + Sql::text(pinyinInitials(trimmed)) + ",0," + Sql::number(needPay)
                                           + ")");
    } catch (const DataError &) {
        // Later inserts of the session give their own keys again.
        m_connection.execute(kCommand, identityOff);
        throw;
    }
    // Identity insertion is switched off again before the commit, just as on the failure path
    // above.
    m_connection.execute(kCommand, identityOff);
    transaction.commit();
    return true;
}

} // namespace qwn
