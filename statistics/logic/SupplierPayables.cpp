#include "statistics/SupplierPayables.h"

#include "common/BillNumber.h"
#include "common/MoneyValue.h"
#include "common/Pinyin.h"
#include "common/SqlValue.h"
#include "common/TextRoutines.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "wire/ResultSet.h"

#include <cmath>

namespace qwn {

namespace {

const QString kCommand = QStringLiteral("CommandQry");
const QString kAll = QStringLiteral("全部");

QString ledgerRow(const PayableEntry &entry, const QString &billNo, double pay, double needPay, double incPay, double decPay,
                  const QString &type, const QString &memo)
{
    return QStringLiteral("insert into SupplyerDetail (PayTime,Supplyer_ID,Pay,NeedPay,IncPay,DecPay,Pay_Type,Pay_Items,PayMan,OpMan,Memo) "
                          "Values(")
        + dateLiteral(entry.payDate) + QLatin1Char(',') + QString::number(entry.supplierId)
        + QLatin1Char(',') + money::sqlText(pay) + QLatin1Char(',') + money::sqlText(needPay) + QLatin1Char(',')
        + money::sqlText(incPay) + QLatin1Char(',') + money::sqlText(decPay) + QLatin1Char(',') + sqlTextLiteral(type)
        + QLatin1Char(',') + sqlTextLiteral(billNo) + QLatin1Char(',') + sqlTextLiteral(entry.payMan.trimmed()) + QLatin1Char(',')
        + sqlTextLiteral(entry.opMan.trimmed()) + QLatin1Char(',') + sqlTextLiteral(memo) + QLatin1Char(')');
}

class Conditions
{
public:
    void add(const QString &condition)
    {
        m_text += (m_text.isEmpty() ? QStringLiteral(" Where ") : QStringLiteral(" and ")) + condition;
    }
    void addChoice(const QString &column, const QString &value)
    {
        const QString text = value.trimmed();
        if (!text.isEmpty() && text != kAll)
            add(column + QLatin1Char('=') + sqlTextLiteral(text));
    }
    QString text() const { return m_text; }

private:
    QString m_text;
};

} // namespace

SupplierPayables::Amount SupplierPayables::checkAmount(int mode, const QString &typed, double *value)
{
    const std::optional<double> read = money::read(typed);
    if (!read)
        return Amount::NotANumber;
    const double amount = *read;
    if (value)
        *value = amount;
    if (amount < 0 && mode != 2)
        return Amount::Negative;
    return amount == 0 ? Amount::Zero : Amount::Valid;
}

QString SupplierPayables::supplierListSql(int searchType, const QString &text, const QString &likePrefix)
{
    QString sql = QStringLiteral("Select Supplyer_ID,Name,Address,Tel,Zip_code,Round(Pay,4) as Pay,C_ManMemo from SupplyerInfo ");
    const QString typed = text.trimmed().toUpper();
    if (typed.isEmpty())
        return sql;
    if (searchType == 0)
        return sql + QStringLiteral(" Where Upper(PY_Code) like ") + likeStartLiteral(typed, likePrefix.trimmed());
    return sql + QStringLiteral(" Where Name like ") + likeContainsLiteral(typed);
}

QString SupplierPayables::post(const PayableEntry &entry)
{
    const double amount = entry.amount;
    const bool raises = entry.mode == 1 || (entry.mode == 2 && amount < 0);
    const QString type = entry.mode == 0 ? QStringLiteral("应付减少") : entry.mode == 1 ? QStringLiteral("应付增加") : QStringLiteral("付款");
    const QString key = QString::number(entry.supplierId);

    TransactionScope transaction(m_connection);
    const QString billNo = allocateBillNumber(m_connection, QStringLiteral("FK"), entry.userId);
    if (m_connection.execute(kCommand, QStringLiteral("Update Supplyerinfo Set pay=Pay") + (raises ? QStringLiteral("+") : QStringLiteral("-"))
                                           + money::sqlText(std::abs(amount)) + QStringLiteral(" Where Supplyer_ID=") + key)
        != 1)
        throw DataError(QStringLiteral("供货商不存在！"));
    const double balance = m_connection.query(kCommand, QStringLiteral("select IsNull(Pay,0) from SupplyerInfo where Supplyer_ID=") + key)
                               .value(0, 0)
                               .toDouble();
    m_connection.execute(kCommand, ledgerRow(entry, billNo, amount, balance, raises ? std::abs(amount) : 0, raises ? 0 : amount, type,
                                             entry.memo.trimmed()));
    // What rounding leaves within a hundredth of zero is booked off for this supplier alone.
    if (balance != 0 && balance > -0.01 && balance < 0.01) {
        m_connection.execute(kCommand, QStringLiteral("update SupplyerInfo set Pay=0 where Supplyer_ID=") + key);
        const double residue = std::abs(balance);
        m_connection.execute(kCommand, ledgerRow(entry, billNo, residue, 0, balance < 0 ? residue : 0, balance > 0 ? residue : 0,
                                                 balance > 0 ? QStringLiteral("应付减少") : QStringLiteral("应付增加"),
                                                 QStringLiteral("尾差归零")));
    }
    transaction.commit();
    return billNo;
}

QString SupplierPayables::ledgerSql(const PayableLedgerFilter &filter)
{
    Conditions conditions;
    const QString pinyin = filter.pinyin.trimmed();
    if (!pinyin.isEmpty())
        conditions.add(QStringLiteral("Upper(PY_Code) like") + likeStartLiteral(pinyin.toUpper(), filter.likePrefix.trimmed()));
    if (filter.byDate)
        conditions.add(QStringLiteral("PayTime>=") + dateLiteral(filter.from)
                       + QStringLiteral(" And PayTime<=") + dateLiteral(filter.to));
    const QString supplier = filter.supplier.trimmed();
    if (!supplier.isEmpty())
        conditions.add(QStringLiteral("Name like ") + likeContainsLiteral(supplier));
    conditions.addChoice(QStringLiteral("PayMan"), filter.payMan);
    conditions.addChoice(QStringLiteral("OpMan"), filter.opMan);
    if (filter.payType.trimmed() == QStringLiteral("采购退补"))
        conditions.add(QStringLiteral("Pay_Items like 'TB%'"));
    else
        conditions.addChoice(QStringLiteral("Pay_Type"), filter.payType);
    return QStringLiteral("select * from (SELECT D.AutoIndex, D.PayTime, D.Supplyer_ID, S.Name, Round(D.NeedPay,4) AS NeedPay, "
                          "Round(D.IncPay,4) AS IncPay, Round(D.DecPay,4) AS DecPay, D.Memo, D.Pay_Type, D.Pay_Items, D.PayMan, D.OpMan, "
                          "S.PY_Code FROM SupplyerDetail D LEFT OUTER JOIN SupplyerInfo S ON D.Supplyer_ID = S.Supplyer_ID) DERIVEDTBL ")
        + conditions.text() + QStringLiteral(" order by AutoIndex");
}

void SupplierPayables::changeMemo(int autoIndex, const QString &memo)
{
    m_connection.execute(kCommand, QStringLiteral("update SupplyerDetail Set Memo=") + sqlTextLiteral(memo)
                                       + QStringLiteral(" where AutoIndex=") + QString::number(autoIndex));
}

bool SupplierPayables::recreateSupplier(int autoIndex, const QString &name)
{
    const QString trimmed = name.trimmed();
    TransactionScope transaction(m_connection);
    const ResultSet newest = m_connection.query(
        kCommand, QStringLiteral("select top 1 * from  supplyerDetail where supplyer_id in(select supplyer_id from supplyerDetail where "
                                 "AutoIndex=%1) order by AutoIndex DESC")
                      .arg(autoIndex));
    if (newest.rowCount() == 0 || newest.value(0, QStringLiteral("supplyer_id")).isNull())
        return false;
    const qint64 key = newest.value(0, QStringLiteral("supplyer_id")).toLongLong();
    const double needPay = newest.value(0, QStringLiteral("NeedPay")).toDouble();
    const QString identityOff = QStringLiteral("SET IDENTITY_Insert supplyerinfo OFF");
    m_connection.execute(kCommand, QStringLiteral("SET IDENTITY_Insert supplyerinfo ON"));
    try {
        m_connection.execute(kCommand, QStringLiteral("insert into supplyerinfo (supplyer_id,name,py_code,Receive,Pay) Values (")
                                           + QString::number(key) + QLatin1Char(',') + sqlTextLiteral(trimmed) + QLatin1Char(',')
                                           + sqlTextLiteral(pinyinInitials(trimmed)) + QStringLiteral(",0,") + money::sqlText(needPay)
                                           + QLatin1Char(')'));
    } catch (const DataError &) {
        // Later inserts of the session give their own keys again.
        m_connection.execute(kCommand, identityOff);
        throw;
    }
    m_connection.execute(kCommand, identityOff);
    transaction.commit();
    return true;
}

} // namespace qwn
