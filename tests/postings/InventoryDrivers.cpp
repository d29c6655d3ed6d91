/*
 * Registers the inventory cases' drivers under their case folder names. Each driver rebuilds the
 * bill as the window hands it to its logic class: named cells for out-stock bills, typed lines for
 * loss and overflow bills and transfers, options for a stock-take. It then runs that class's
 * checks in the window's order and returns a refused outcome with the check's text before anything
 * is posted. Otherwise it posts and returns the bill number the posting gives, if any. Numeric
 * cells go through number(), so text that is no number becomes 0.
 */
#include "tests/support/BillText.h"
#include "tests/postings/PostingDrivers.h"

#include "data/SocketConnection.h"
#include "inventory/LoseOver.h"
#include "inventory/OutStockPosting.h"
#include "inventory/StockList.h"
#include "inventory/StockTake.h"
#include "inventory/StockTransfer.h"

namespace qwn::test {

namespace {

// The names under which each out-stock line's cells are filled from the case row by fillCells.
const QStringList kOutStockColumns = {
    QStringLiteral("DrugNo"),   QStringLiteral("DrugName"), QStringLiteral("Packing"),   QStringLiteral("Manufacturer"),
    QStringLiteral("ProducingArea"), QStringLiteral("PassNo"), QStringLiteral("ManufacturerTime"), QStringLiteral("ValidTime"),
    QStringLiteral("PasselNo"), QStringLiteral("Cabinet"),  QStringLiteral("Quantity"),  QStringLiteral("Price"),
    QStringLiteral("Amount"),   QStringLiteral("TaxRate"),  QStringLiteral("TaxPrice"),  QStringLiteral("TaxAmount"),
    QStringLiteral("Retail"),   QStringLiteral("Trade"),    QStringLiteral("Member"),    QStringLiteral("StockFigure"),
    QStringLiteral("Reason"),   QStringLiteral("DrugId"),   QStringLiteral("StockId"),
};

// 其它出库单 and 采购退货单: the posting's checks and the posting.
PostingOutcome outStock(SocketConnection &connection, const BillText &text)
{
    OutStockBill bill;
    // Any kind but "return", a missing kind included, makes an other out-stock bill.
    bill.purchaseReturn = text.text(QStringLiteral("kind")) == QLatin1String("return");
    bill.date = text.date(QStringLiteral("date"));
    bill.receiver = text.text(QStringLiteral("receiver"));
    bill.receiverId = text.key(QStringLiteral("receiverId"));
    bill.warehouse = text.text(QStringLiteral("warehouse"));
    bill.warehouseId = text.key(QStringLiteral("warehouseId"));
    bill.memo = text.text(QStringLiteral("memo"));
    bill.handler = text.text(QStringLiteral("handler"));
    bill.outType = text.text(QStringLiteral("outType"));
    bill.totalQuantity = text.text(QStringLiteral("totalQuantity"));
    bill.loadedDraft = text.text(QStringLiteral("draft"));
    for (const BillText::Row &row : text.rows(QStringLiteral("line"))) {
        OutStockLine line;
        // Rows are numbered from 1 in file order, counted before the line is appended: the third
        // line row gets 3.
        line.row = int(bill.lines.size()) + 1;
        row.fillCells(line.cells, kOutStockColumns);
        bill.lines << line;
    }
    OutStockPosting posting(connection, kCaseUserId, kCaseUserName);
    // The check covers the whole bill at once; when it fails, its message is the refusal and post
    // is never called.
    const OutStockCheck check = posting.checkPosting(bill);
    if (!check.ok)
        return PostingOutcome::refused(check.message);
    return PostingOutcome::posted(posting.post(bill));
}

// 报损单 and 报溢单: the lines as the entry grid holds them, the header's checks, the posting.
PostingOutcome loseOver(SocketConnection &connection, const BillText &text)
{
    QList<LoseOverLine> lines;
    for (const BillText::Row &row : text.rows(QStringLiteral("line"))) {
        LoseOverLine line;
        line.stockId = row.key(QStringLiteral("Stock"));
        // Each numeric cell goes through number(), so an empty or unreadable cell is 0 here rather
        // than a refusal.
        line.amount = number(row.text(QStringLiteral("Amount")));
        line.price = number(row.text(QStringLiteral("Price")));
        line.money = number(row.text(QStringLiteral("Money")));
        lines << line;
    }
    LoseOverHeader header;
    header.cabinetName = text.text(QStringLiteral("cabinet"));
    header.cabinetId = text.key(QStringLiteral("cabinetId"));
    header.handlerName = text.text(QStringLiteral("handler"));
    header.handlerId = text.text(QStringLiteral("handlerId"));
    header.reviewerName = text.text(QStringLiteral("reviewer"));
    header.userId = kCaseUserId;
    header.remark = text.text(QStringLiteral("remark"));
    // The header check sees only the line count and the header, so it runs after all rows are read
    // and before postLoseOverBill.
    if (const auto refusal = loseOverRefusal(int(lines.size()), header))
        return PostingOutcome::refused(refusal->text);
    // The kind text is turned into the bill's kind by loseOverKindOf; the posted outcome carries
    // whatever bill number postLoseOverBill returns.
    return PostingOutcome::posted(postLoseOverBill(connection, loseOverKindOf(text.text(QStringLiteral("kind"))), lines, header));
}

// 调拨单: each line's checks and staging, then the shipping.
PostingOutcome transfer(SocketConnection &connection, const BillText &text)
{
    // One StockTransfer stages every line; ship sends them all together after the loop.
    StockTransfer bill(connection, kCaseUserId);
    for (const BillText::Row &row : text.rows(QStringLiteral("line"))) {
        TransferLine line;
        line.stockId = row.key(QStringLiteral("Stock"));
        line.quantity = number(row.text(QStringLiteral("Quantity")));
        line.listedTotal = number(row.text(QStringLiteral("Listed")));
        // The sending, receiving and handler values come from the bill's header and are repeated
        // on every line.
        line.sendingName = text.text(QStringLiteral("sending"));
        line.receivingName = text.text(QStringLiteral("receiving"));
        // toInt yields 0 for a missing or non-numeric receiving id.
        line.receivingId = text.text(QStringLiteral("receivingId")).toInt();
        line.userName = kCaseUserName;
        line.handlerName = text.text(QStringLiteral("handler"));
        // Each line is checked, then staged, before the next row is read; the first refusal
        // returns at once, and lines staged before it are never shipped.
        if (const auto refusal = transferLineRefusal(line.quantity, line.listedTotal, line.receivingName))
            return PostingOutcome::refused(refusal->text);
        const StockTransfer::AddResult added = bill.add(line);
        if (!added.refusal.isEmpty())
            return PostingOutcome::refused(added.refusal);
    }
    // The number is read before ship; a false from ship is a refusal with "nothing staged", not a
    // failure.
    const QString number = bill.number();
    if (!bill.ship())
        return PostingOutcome::refused(QStringLiteral("nothing staged"));
    return PostingOutcome::posted(number);
}

// 自动盈亏处理 of a stock-take record, and its restore.
PostingOutcome stockTakePosting(SocketConnection &connection, const BillText &text)
{
    PostingOptions options;
    options.noBatch = text.flag(QStringLiteral("noBatch"));
    options.method = text.key(QStringLiteral("method"));
    // Nothing postStockTake returns is looked at, so the outcome is always posted with no bill; an
    // error can only leave as a DataError.
    postStockTake(connection, text.key(QStringLiteral("record")), text.text(QStringLiteral("warehouse")), options);
    return PostingOutcome::posted();
}

// A false restore is refused as "never backed up"; the recount flag goes straight to
// restoreStockTake.
PostingOutcome stockTakeRestore(SocketConnection &connection, const BillText &text)
{
    if (!restoreStockTake(connection, text.key(QStringLiteral("record")), text.text(QStringLiteral("warehouse")), text.flag(QStringLiteral("recount"))))
        return PostingOutcome::refused(QStringLiteral("never backed up"));
    return PostingOutcome::posted();
}

// 单品盘点 in the stock list: the typed count's check, then the posting against the shown quantity.
PostingOutcome singleItemCount(SocketConnection &connection, const BillText &text)
{
    SingleItemCount count;
    // countRefusal parses the counted text into count.counted and returns text only when it
    // refuses; no other field is read before it passes.
    if (const auto refusal = countRefusal(text.text(QStringLiteral("counted")), &count.counted))
        return PostingOutcome::refused(*refusal);
    count.stockId = text.key(QStringLiteral("stock"));
    count.shown = number(text.text(QStringLiteral("shown")));
    count.inPrice = number(text.text(QStringLiteral("inPrice")));
    count.cabinetId = text.key(QStringLiteral("cabinetId"));
    count.userId = kCaseUserId;
    QString bill;
    // postSingleItemCount fills the bill number; a false from it is reported with
    // stockChangedText().
    if (!postSingleItemCount(connection, count, &bill))
        return PostingOutcome::refused(stockChangedText());
    return PostingOutcome::posted(bill);
}

} // namespace

void addInventoryDrivers(QMap<QString, PostingDriver> &drivers)
{
    drivers.insert(QStringLiteral("outstock"), &outStock);
    drivers.insert(QStringLiteral("loseover"), &loseOver);
    drivers.insert(QStringLiteral("transfer"), &transfer);
    drivers.insert(QStringLiteral("stocktake"), &stockTakePosting);
    drivers.insert(QStringLiteral("stocktakerestore"), &stockTakeRestore);
    drivers.insert(QStringLiteral("singlecount"), &singleItemCount);
}

} // namespace qwn::test
