/*
 * Carries out three administrator changes to one purchase record: deletion, quantity correction
 * and price make-up. fromCurrentRow fills a PurchaseRecord from the list's current row, and the
 * caller passes that record to deleteRecord, correct or makeUp. Each change opens a
 * TransactionScope and commits only at its end, so a DataError thrown before the commit leaves it
 * uncommitted. Inside, a change books the supplier ledger through book for purchase lines only,
 * rewrites the StockInfo and Stock rows keyed by Stock_ID, and writes an operation-log row.
 * madeUpPrice turns typed text into the two prices that makeUp takes.
 */
#include "purchasing/PurchaseRecordChanges.h"

#include "common/BillNumber.h"
#include "common/OperationLog.h"
#include "common/ServerTime.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "purchasing/PurchaseRecordQuery.h"
#include "wire/ResultSet.h"

#include <cmath>

namespace qwn {

namespace {

const QString kCommand = QStringLiteral("CommandQry");

bool worthNothing(double amount)
{
    return std::abs(amount) < 1e-9;
}

// A price rounded to eight decimals as printf rounds the binary value ("%.8f"), the rounding the
// make-up's stored prices have always had; not the cent rule of amounts.
double eightDecimals(double value)
{
    return QString::asprintf("%.8f", value).toDouble();
}

// Only "CR" bill numbers count here. Returns, make-ups and other stock-ins still change stock but
// book no supplier ledger row.
bool isPurchase(const PurchaseRecord &record)
{
    return PurchaseRecordQuery::kindOf(record.billNumber) == PurchaseLineKind::Purchase;
}

} // namespace

// Text fields are trimmed, so padding does not reach the bill-number prefix test or the log
// labels. The validity time keeps only its date.
PurchaseRecord PurchaseRecord::fromCurrentRow(ClientDataSet &list)
{
    PurchaseRecord r;
    r.stockId = int(list.fieldByName(QStringLiteral("Stock_ID")).asInteger());
    r.billNumber = list.fieldByName(QStringLiteral("InStock_ID")).asString().trimmed();
    r.drugName = list.fieldByName(QStringLiteral("DrugName")).asString().trimmed();
    r.drugNo = list.fieldByName(QStringLiteral("DrugNo")).asString().trimmed();
    r.supplierId = int(list.fieldByName(QStringLiteral("Supplyer_ID")).asInteger());
    r.supplierName = list.fieldByName(QStringLiteral("Name")).asString().trimmed();
    r.quantity = list.fieldByName(QStringLiteral("InStocktotal")).asFloat();
    r.price = list.fieldByName(QStringLiteral("InPrice")).asFloat();
    r.taxPrice = list.fieldByName(QStringLiteral("hshj")).asFloat();
    r.taxRate = list.fieldByName(QStringLiteral("shlv")).asFloat();
    r.passelNo = list.fieldByName(QStringLiteral("PasselNO")).asString().trimmed();
    r.invoiceNo = list.fieldByName(QStringLiteral("InvoiceNo")).asString().trimmed();
    r.validTime = list.fieldByName(QStringLiteral("ValidTime")).asDateTime().date();
    // The batches on hand carry no remark.
    if (list.fieldIndex(QStringLiteral("Remark")) >= 0)
        r.remark = list.fieldByName(QStringLiteral("Remark")).asString().trimmed();
    return r;
}

// The user id and name are trimmed once here. The id is passed to newBillNumber for each TB
// number, and the name fills PayMan, OpMan and the log rows.
PurchaseRecordChanges::PurchaseRecordChanges(SocketConnection &connection, const QString &userId, const QString &userName)
    : m_connection(connection), m_userId(userId.trimmed()), m_userName(userName.trimmed())
{
}

QString PurchaseRecordChanges::soldRefusal()
{
    return QStringLiteral("此批次药品已有销售记录，不能删除！");
}

QString PurchaseRecordChanges::recordLabel(const PurchaseRecord &record)
{
    return record.drugName.trimmed() + QLatin1Char('(') + record.drugNo.trimmed() + QLatin1Char(')');
}

// A ledger row of a change worth amount to the supplier (positive: owed less), then the balance.
// A record without a supplier has nobody to book against.
void PurchaseRecordChanges::book(const PurchaseRecord &record, double amount, const QString &payType, const QString &memo)
{
    if (record.supplierId <= 0)
        return;
    const Sql supplier = Sql::key(record.supplierId);
    // A fresh TB number is taken for each booking and stored in Pay_Items, so every ledger row
    // carries its own number.
    const QString tb = newBillNumber(m_connection, QStringLiteral("TB"), m_userId);
    const ResultSet balance = m_connection.query(kCommand, Sql("Select Pay from SupplyerInfo where Supplyer_ID=") + supplier);
    // A supplier with no SupplyerInfo row still gets its ledger row, but with NeedPay 0. The
    // balance update below then matches no row.
    const bool known = balance.rowCount() > 0;
    const double before = known ? balance.value(0, 0).toDouble() : 0;
    const double size = std::abs(amount);
    const bool lowers = amount > 0;
    // Traced: with a known balance of 100 and amount 30, lowers is true, so NeedPay is 70, DecPay
    // 30, IncPay 0 and Pay drops by 30. With amount -30, NeedPay is 130, IncPay 30 and Pay rises
    // by 30.
    const double needPay = known ? (lowers ? before - size : before + size) : 0;
    m_connection.execute(kCommand, Sql("insert into SupplyerDetail (PayTime,Supplyer_ID,Pay,NeedPay,IncPay,DecPay,Pay_Type,"
                                       "Pay_Items,PayMan,OpMan,Memo) values (")
                                       + Sql::join({Sql::day(serverNow(m_connection).date()), supplier, Sql::number(amount), Sql::number(needPay),
                                                    Sql::number(lowers ? 0 : size), Sql::number(lowers ? size : 0), Sql::text(payType), Sql::text(tb),
                                                    Sql::text(m_userName), Sql::text(m_userName), Sql::text(memo)},
                                                   ",")
                                       + ")");
    m_connection.execute(kCommand, (lowers ? Sql("Update Supplyerinfo Set pay=Pay-") : Sql("Update Supplyerinfo Set pay=Pay+")) + Sql::number(size)
                                       + " Where Supplyer_ID=" + supplier);
}

bool PurchaseRecordChanges::hasPostedSales(int stockId)
{
    const Sql s = Sql::key(stockId);
    // A row in either table is enough to refuse. union all skips de-duplication, since only
    // whether any row exists matters.
    return m_connection.query(kCommand, Sql("select 1 from SaleDetail where Stock_ID=") + s + " union all select 1 from PartSaleDetail where Stock_ID=" + s)
               .rowCount()
        > 0;
}

PurchaseRecordChanges::Deletion PurchaseRecordChanges::deleteRecord(const PurchaseRecord &record)
{
    // The scope opens before the sales check, so a refusal returns without a commit and nothing
    // has been written.
    TransactionScope scope(m_connection, kCommand);
    if (hasPostedSales(record.stockId))
        return Deletion::RefusedSold;
    // The amount uses the tax price, the basis the stock-in booked. A line of 10 at tax price 2.5
    // makes the supplier owed 25 less; a zero or negative amount books nothing.
    const double amount = record.taxPrice * record.quantity;
    if (isPurchase(record) && amount > 0)
        book(record, amount, QStringLiteral("采购记录删除"), QStringLiteral("采购数量-原数量:") + generalNumberText(record.quantity));
    const Sql s = Sql::key(record.stockId);
    // StockOutinfo has always been asked for the key as a quoted text.
    m_connection.execute(kCommand, Sql("delete StockOutinfo Where Stock_ID=") + Sql::text(QString::number(record.stockId)));
    // Every table holding rows under this Stock_ID loses them, including opened packs and open
    // till lines, along with the batch and its purchase line.
    for (const Sql &table : {Sql("Stockinfotemp"), Sql("Stockinfo"), Sql("Stock"), Sql("PartStockInfo"), Sql("PartSaleDetail"), Sql("SaleTemp"),
                             Sql("SaleDetail")})
        m_connection.execute(kCommand, Sql("delete ") + table + " Where Stock_ID=" + s);
    writeOperationLog(m_connection, m_userName, QStringLiteral("删除了与购进一同的所有记录：") + recordLabel(record), LogWeight::Heavy,
                      kCommand);
    // The commit comes after the log row, so a failing log write leaves the ledger row and the
    // deletions uncommitted too.
    scope.commit();
    return Deletion::Deleted;
}

QStringList PurchaseRecordChanges::correct(const PurchaseRecord &record, const PurchaseCorrection &c)
{
    QStringList notices;
    const Sql s = Sql::key(record.stockId);
    // Example: a correction from 10 to 8 books (10-8)*taxPrice as owed less, appends /原数量:10 to
    // the remark and adds -2 to Change_InStocktotal.
    const double before = record.quantity;
    const double after = c.quantity;
    TransactionScope scope(m_connection, kCommand);
    if (!worthNothing(after - before)) {
        if (isPurchase(record))
            book(record, (before - after) * record.taxPrice, QStringLiteral("采购数量更改"),
                 QStringLiteral("采购数量-原数量:") + generalNumberText(before));
        // A DataError from the remark update becomes a notice instead of ending the change; the
        // rest of the correction goes on in the same scope.
        try {
            m_connection.execute(kCommand, Sql("update StockInfo set Remark=")
                                               + Sql::text(record.remark.trimmed() + QStringLiteral("/原数量:") + generalNumberText(before))
                                               + " where Stock_ID=" + s);
        } catch (const DataError &) {
            notices << QStringLiteral("调整次数溢出！");
        }
    }
    // Batch and invoice numbers go to both StockInfo and Stock, so the posted line and the batch
    // on hand agree. The new quantity goes to StockInfo, and to Stock only as a difference.
    const Sql batch = Sql(",PasselNO=") + Sql::trimmedText(c.passelNo) + ",InVoiceNo=" + Sql::trimmedText(c.invoiceNo);
    const Sql valid = Sql::day(c.validTime);
    m_connection.execute(kCommand, Sql("Update Stockinfo Set ValidTime=") + valid + batch + ",InStockTotal=" + Sql::text(generalNumberText(after))
                                       + " Where Stock_ID=" + s);
    // IsNull lets the first correction start the running change total from zero.
    m_connection.execute(kCommand, Sql("Update StockInfo set Change_InStocktotal=IsNull(Change_InStocktotal,0)+") + Sql::number(after - before)
                                       + " where Stock_id=" + s);
    m_connection.execute(kCommand, Sql("Update Stock Set ValidTime=") + valid + batch + " Where Stock_ID=" + s);
    // What was sold or moved out of the batch stays out: the batch gains or loses the difference.
    if (!c.purchaseOnly)
        m_connection.execute(kCommand, Sql("Update Stock set InStockTotal=InStockTotal+") + Sql::number(after - before) + " Where Stock_ID=" + s);
    const QString memo = recordLabel(record) + QStringLiteral("前：") + generalNumberText(before) + QStringLiteral(",后:") + generalNumberText(after)
        + (c.purchaseOnly ? QStringLiteral(",仅购进记录") : QStringLiteral(",包括所有库存记录"));
    writeOperationLog(m_connection, m_userName, QStringLiteral("更改了购进记录信息：") + memo, LogWeight::Medium, kCommand);
    // A supplier is filled in only for a record that had none, and only when the typed name
    // matches a SupplyerInfo row. The first match is taken, and no ledger row is booked for it.
    if (record.supplierId <= 0 && !c.typedSupplier.trimmed().isEmpty()) {
        const ResultSet found
            = m_connection.query(kCommand, Sql("select supplyer_id from supplyerInfo where name=") + Sql::trimmedText(c.typedSupplier));
        if (found.rowCount() > 0) {
            const Sql id = Sql::key(found.value(0, 0).toInt());
            m_connection.execute(kCommand, Sql("update stockinfo set supplyer_id=") + id + " where Stock_id=" + s);
            m_connection.execute(kCommand, Sql("update stock set supplyer_id=") + id + " where Stock_id=" + s);
        }
    }
    scope.commit();
    return notices;
}

bool PurchaseRecordChanges::makeUp(const PurchaseRecord &record, double newPrice, double taxPrice, QStringList *notices)
{
    // The amount is the drop in tax price times the quantity. A tax price lowered from 12 to 10 on
    // 5 units books 10 as owed less; a rise gives a negative amount that raises the balance.
    const double amount = (record.taxPrice - taxPrice) * record.quantity;
    // A worthless difference returns before the scope opens, so nothing is written and no TB
    // number is taken.
    if (worthNothing(amount))
        return false;
    const Sql s = Sql::key(record.stockId);
    const Sql price = Sql::number(newPrice);
    TransactionScope scope(m_connection, kCommand);
    if (isPurchase(record))
        book(record, amount, QStringLiteral("采购退补"), QStringLiteral("采购退补-原进价:") + generalNumberText(record.price));
    try {
        m_connection.execute(kCommand, Sql("update StockInfo set Inprice=") + price + ",Remark="
                                           + Sql::text(record.remark.trimmed() + QStringLiteral("/原价:") + generalNumberText(record.price))
                                           + " where Stock_ID=" + s);
    } catch (const DataError &) {
        // notices may be null. The overflow message is then dropped, but the make-up still goes on
        // to update Stock and commit.
        if (notices)
            *notices << QStringLiteral("调价次数溢出！");
    }
    // The batch's cost follows the purchase line, so stock values and profits see the new price.
    m_connection.execute(kCommand, Sql("update Stock set InPrice=") + price + " where Stock_ID=" + s);
    scope.commit();
    return true;
}

QString madeUpPrice(const QString &typed, bool withTax, double taxRate, MadeUpPrice *result)
{
    double value = 0;
    // Any sign is read here, so a negative price gets its own message rather than the input error.
    if (!readPlainNumberText(typed, &value, NumberSign::Any))
        return QStringLiteral("价格输入错误！");
    if (value < 0)
        return QStringLiteral("价格不能小于零！");
    // The tax rate's fraction is dropped before forming the factor. A rate of 13 gives a factor of
    // about 1.13, so 113 typed with tax yields a price of 100 after rounding, and 100 typed
    // without tax yields a tax price of about 113.
    const double factor = (int(taxRate) + 100) * 0.01;
    if (withTax) {
        // Only the price found by division is rounded; the tax price found by multiplication keeps
        // full precision.
        result->price = eightDecimals(value / factor);
        result->taxPrice = value;
    } else {
        result->price = value;
        result->taxPrice = value * factor;
    }
    return QString();
}

} // namespace qwn
