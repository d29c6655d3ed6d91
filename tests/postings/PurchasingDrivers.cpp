#include "tests/support/BillText.h"
#include "tests/postings/PostingDrivers.h"

#include "common/ServerTime.h"
#include "data/SocketConnection.h"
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
        line.row = int(bill.lines.size()) + 1;
        row.fillCells(line.cells, kStockInColumns);
        bill.lines << line;
    }
    const StockInCheck check = StockInPosting::checkPosting(bill, serverNow(connection));
    if (!check.ok)
        return PostingOutcome::refused(check.message);
    StockInPosting posting(connection, kCaseUserId, kCaseUserName);
    return PostingOutcome::posted(posting.post(bill, text.flag(QStringLiteral("changePrices"))));
}

} // namespace

void addPurchasingDrivers(QMap<QString, PostingDriver> &drivers)
{
    drivers.insert(QStringLiteral("stockin"), &stockIn);
}

} // namespace qwn::test
