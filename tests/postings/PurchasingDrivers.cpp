/*
 * Registers the purchasing cases' drivers: the stock-in bill and the purchase-record changes. The
 * stock-in driver fills each line's cells by the names in kStockInColumns. It runs the static
 * posting check against the server's time before any posting object exists, then posts with the
 * case's changePrices flag. The purchase-record driver builds one record from the case text and
 * chooses among deletion, correction and price make-up by the action key. Every refusal returns
 * before anything is posted, and only the stock-in driver reports a bill number.
 */
#include "tests/support/BillText.h"
#include "tests/postings/PostingDrivers.h"

#include "common/ServerTime.h"
#include "data/SocketConnection.h"
#include "purchasing/PurchaseRecordChanges.h"
#include "purchasing/StockInPosting.h"

namespace qwn::test {

namespace {

const QStringList kStockInColumns = {
    QStringLiteral("DrugNo"),        QStringLiteral("DrugName"),         QStringLiteral("Packing"),  QStringLiteral("Manufacturer"),
    QStringLiteral("ProducingArea"), QStringLiteral("PassNo"),           QStringLiteral("ManufacturerTime"), QStringLiteral("ValidTime"),
    QStringLiteral("PasselNo"),      QStringLiteral("Quantity"),         QStringLiteral("Price"),    QStringLiteral("Amount"),
    QStringLiteral("TaxRate"),       QStringLiteral("TaxPrice"),         QStringLiteral("TaxAmount"), QStringLiteral("Retail"),
    QStringLiteral("Trade"),         QStringLiteral("Member"),           QStringLiteral("Quality"),  QStringLiteral("Cabinet"),
    QStringLiteral("DrugId"),        QStringLiteral("ContractLineId"),
};

// The stock-in bill (采购入库单 or 其它入库单): the posting's checks, the question about rejected
// lines answered yes, the posting.
PostingOutcome stockIn(SocketConnection &connection, const BillText &text)
{
    StockInBill bill;
    // Any kind but "other", a missing kind included, is a purchase bill.
    bill.purchase = text.text(QStringLiteral("kind")) != QLatin1String("other");
    bill.warehouse = text.text(QStringLiteral("warehouse"));
    bill.warehouseId = text.key(QStringLiteral("warehouseId"));
    bill.supplier = text.text(QStringLiteral("supplier"));
    bill.supplierId = text.key(QStringLiteral("supplierId"));
    bill.date = text.date(QStringLiteral("date"));
    bill.handler = text.text(QStringLiteral("handler"));
    bill.memo = text.text(QStringLiteral("memo"));
    bill.contractNo = text.text(QStringLiteral("contract"));
    bill.totalQuantity = text.text(QStringLiteral("totalQuantity"));
    bill.loadedDraft = text.text(QStringLiteral("draft"));
    for (const BillText::Row &row : text.rows(QStringLiteral("line"))) {
        StockInLine line;
        // Rows are numbered from 1 in file order, counted before the append: the second line row
        // gets 2.
        line.row = int(bill.lines.size()) + 1;
        row.fillCells(line.cells, kStockInColumns);
        bill.lines << line;
    }
    // checkPosting is static and takes the time from serverNow(connection), so it runs before the
    // posting object is built; a failed check returns its message untouched.
    const StockInCheck check = StockInPosting::checkPosting(bill, serverNow(connection));
    if (!check.ok)
        return PostingOutcome::refused(check.message);
    StockInPosting posting(connection, kCaseUserId, kCaseUserName);
    // changePrices goes to post together with the bill, and the bill number post returns becomes
    // the outcome's bill.
    return PostingOutcome::posted(posting.post(bill, text.flag(QStringLiteral("changePrices"))));
}

// 购进记录 changes on the current row of the list: deletion, correction, price make-up.
PostingOutcome purchaseRecord(SocketConnection &connection, const BillText &text)
{
    PurchaseRecord record;
    record.stockId = text.key(QStringLiteral("stock"));
    record.billNumber = text.text(QStringLiteral("bill"));
    record.drugName = text.text(QStringLiteral("drugName"));
    record.drugNo = text.text(QStringLiteral("drugNo"));
    record.supplierId = text.key(QStringLiteral("supplier"));
    record.quantity = number(text.text(QStringLiteral("quantity")));
    record.price = number(text.text(QStringLiteral("price")));
    // The case keys hshj and shlv feed taxPrice and taxRate; the same taxRate is what madeUpPrice
    // uses further down.
    record.taxPrice = number(text.text(QStringLiteral("hshj")));
    record.taxRate = number(text.text(QStringLiteral("shlv")));
    record.remark = text.text(QStringLiteral("remark"));
    PurchaseRecordChanges changes(connection, kCaseUserId, kCaseUserName);
    // Any action other than "delete" or "correct", a missing one included, runs the price make-up.
    const QString action = text.text(QStringLiteral("action"));
    if (action == QLatin1String("delete")) {
        // Only RefusedSold is a refusal; every other deletion result counts as posted.
        if (changes.deleteRecord(record) == PurchaseRecordChanges::Deletion::RefusedSold)
            return PostingOutcome::refused(PurchaseRecordChanges::soldRefusal());
        return PostingOutcome::posted();
    }
    if (action == QLatin1String("correct")) {
        PurchaseCorrection correction;
        correction.validTime = text.date(QStringLiteral("newValidTime"));
        correction.passelNo = text.text(QStringLiteral("newPasselNo"));
        correction.invoiceNo = text.text(QStringLiteral("newInvoiceNo"));
        correction.quantity = number(text.text(QStringLiteral("newQuantity")));
        correction.purchaseOnly = text.flag(QStringLiteral("purchaseOnly"));
        const QStringList notices = changes.correct(record, correction);
        // The notices are joined with single spaces into the result: two notices "A" and "B" give
        // "posted with A B".
        return notices.isEmpty() ? PostingOutcome::posted() : PostingOutcome{QStringLiteral("posted with ") + notices.join(QLatin1Char(' ')), QString()};
    }
    MadeUpPrice price;
    // madeUpPrice returns refusal text, or an empty string once it has filled price from newPrice
    // and withTax.
    if (const QString refusal = madeUpPrice(text.text(QStringLiteral("newPrice")), text.flag(QStringLiteral("withTax")), record.taxRate, &price);
        !refusal.isEmpty())
        return PostingOutcome::refused(refusal);
    QStringList notices;
    // The notices makeUp gathers are not reported; a false makeUp is refused as "worth nothing".
    if (!changes.makeUp(record, price.price, price.taxPrice, &notices))
        return PostingOutcome::refused(QStringLiteral("worth nothing"));
    return PostingOutcome::posted();
}

} // namespace

void addPurchasingDrivers(QMap<QString, PostingDriver> &drivers)
{
    drivers.insert(QStringLiteral("stockin"), &stockIn);
    drivers.insert(QStringLiteral("purchaserecord"), &purchaseRecord);
}

} // namespace qwn::test
