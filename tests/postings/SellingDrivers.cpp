/*
 * Drivers that turn a case's bill text into calls on the selling logic classes, one per selling
 * posting, each returning a refused or posted PostingOutcome. Fixture rows are fetched by key from
 * the account set's views and handed to the till, return, wholesale or pack-opening class as that
 * class reads them. Every check runs before the posting call, and a refusal returns at once, so
 * the rest of the bill text goes unread. A DataError thrown from a driver reaches the test, which
 * records it as a "failed: " outcome. addSellingDrivers registers each driver under its posting
 * name.
 */
#include "tests/support/BillText.h"
#include "tests/postings/PostingDrivers.h"

#include "common/ServerTime.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "money/Money.h"
#include "selling/ReturnTill.h"
#include "selling/RetailTill.h"
#include "selling/SalesReturn.h"
#include "selling/SplitPackTill.h"
#include "selling/WholeSaleOrder.h"
#include "selling/WholesaleCashSale.h"

#include <cmath>

namespace qwn::test {

namespace {

// Query kind passed to connection.query for every fixture look-up in this file.
const QString kQuery = QStringLiteral("UserQry");

// The key is written into the SQL as a number. A missing row and a duplicated key are both fixture
// errors, thrown as DataError rather than returned as an empty or ambiguous set.
ResultSet viewRow(SocketConnection &connection, const QString &view, const QString &keyColumn, int key)
{
    const ResultSet rows = connection.query(kQuery, QStringLiteral("select * from %1 where %2=%3").arg(view, keyColumn).arg(key));
    if (rows.rowCount() != 1)
        throw DataError(QStringLiteral("the fixture has no %1 row with %2=%3").arg(view, keyColumn).arg(key));
    return rows;
}

// The two tills: the lines as the look-up and the price boxes hand them (split lines from their
// pool), the refusals of the look-up and the quantity box, the bill's totals as the cash panel
// shows them (which the case writes out and the till's arithmetic must give to the cent), the
// cash judgement, the checkout.
PostingOutcome till(RetailTill &till, SocketConnection &connection, const BillText &text)
{
    // A customer key of 0 means no member: it becomes input.member = false and the repricing's
    // first argument.
    const int customer = text.key(QStringLiteral("customer"));
    // The case may leave the bill discount out, and "100" is then used. The same text feeds every
    // line's prices, the repricing and the checkout rate.
    const QString billDiscount = text.text(QStringLiteral("billDiscount"), QStringLiteral("100"));
    till.startBill();
    // One server time for the whole bill, so every stock and pool refusal is judged against the
    // same instant.
    const QDateTime now = serverNow(connection);
    for (const BillText::Row &line : text.rows(QStringLiteral("line"))) {
        const StockRow row = StockRow::fromResult(viewRow(connection, QStringLiteral("viewStock"), QStringLiteral("Stock_ID"), line.key(QStringLiteral("Stock"))), 0);
        // A non-empty refusal ends the driver before any later line is added.
        if (const QString refusal = till.refuseStockRow(row, now); !refusal.isEmpty())
            return PostingOutcome::refused(refusal);
        const QString quantity = line.text(QStringLiteral("Quantity"));
        const AmountCheck amount = till.checkSaleAmount(row, quantity, true);
        if (!amount.ok)
            return PostingOutcome::refused(amount.message);
        LinePriceInput input;
        input.price = line.text(QStringLiteral("Price"));
        input.vipPrice = line.text(QStringLiteral("VipPrice"));
        input.memberPrice = line.text(QStringLiteral("MemberPrice"));
        input.vipTicked = line.flag(QStringLiteral("VipTicked"));
        input.memberTicked = line.flag(QStringLiteral("MemberTicked"));
        // notZk comes from the stock row, not from the case.
        input.notZk = row.notZk;
        input.lineDiscountEnabled = line.flag(QStringLiteral("LineDiscountEnabled"));
        input.lineDiscount = line.text(QStringLiteral("LineDiscount"));
        input.billDiscount = billDiscount;
        // linePrices gives no value when it cannot price the line; the driver reports that as the
        // discount refusal.
        const std::optional<LinePrices> prices = RetailTill::linePrices(input);
        if (!prices)
            return PostingOutcome::refused(QStringLiteral("输入折扣应为：1-100 的数，请重输!"));
        till.addLine(row, quantity, *prices, customer);
    }
    // The split-pack lines go through a SplitPackTill built on the same till. The totals below are
    // read from till.billLines() after both loops.
    SplitPackTill split(till, connection);
    for (const BillText::Row &line : text.rows(QStringLiteral("split"))) {
        // A pool row is the ViewPartOutinfo row whose AutoIndex the case names.
        const PoolRow pool = PoolRow::fromResult(viewRow(connection, QStringLiteral("ViewPartOutinfo"), QStringLiteral("AutoIndex"), line.key(QStringLiteral("Pool"))), 0);
        if (const QString refusal = split.refusePool(pool, now); !refusal.isEmpty())
            return PostingOutcome::refused(refusal);
        const QString quantity = line.text(QStringLiteral("Quantity"));
        const AmountCheck amount = split.checkQuantity(pool, quantity, true);
        if (!amount.ok)
            return PostingOutcome::refused(amount.message);
        split.addLine(pool, quantity, line.text(QStringLiteral("Price")), customer);
    }
    // Repricing runs only when the case asks for it. It uses the member flag, the customer and the
    // bill discount as a number.
    if (text.flag(QStringLiteral("reprice")))
        till.repriceForCustomer(customer != 0, customer, number(billDiscount));

    const BillTotals totals = RetailTill::totals(till.billLines());
    // The bill's figures are the sums of its lines' booked cents, which the case writes out. The
    // special-price and ordinary totals are checked where the case writes them out.
    const std::pair<QString, double> shown[] = {{QStringLiteral("totalBefore"), totals.totalBefore},
                                                {QStringLiteral("totalAfter"), totals.totalAfter},
                                                {QStringLiteral("specialTotal"), totals.specialTotal},
                                                {QStringLiteral("ordinaryTotal"), totals.ordinaryTotal}};
    // totalBefore and totalAfter are always compared. A key ending in "Total" (specialTotal,
    // ordinaryTotal) is skipped when the case leaves it empty. Both sides go through money::text,
    // so only differences that show in the formatted amount fail.
    for (const auto &[key, value] : shown) {
        const QString written = text.text(key);
        const bool optional = key.endsWith(QLatin1String("Total"));
        if (!(optional && written.isEmpty()) && money::text(value) != money::text(number(written)))
            return {QStringLiteral("%1 %2").arg(key, money::text(value)), QString()};
    }

    CheckoutInput input;
    input.totalBefore = totals.totalBefore;
    // The checkout gets the same bill discount as the line prices, as a number.
    input.discountRate = number(billDiscount);
    input.totalAfter = totals.totalAfter;
    input.cash = number(text.text(QStringLiteral("cash")));
    input.payWayIndex = text.key(QStringLiteral("payWay"));
    input.payCode = text.text(QStringLiteral("payCode"));
    input.member = customer != 0;
    input.customerId = customer;
    // Split sales are recorded unless the case sets the flag to false.
    input.recordSplitSales = text.flag(QStringLiteral("recordSplitSales"), true);
    // The change is the till's own figure: the panel shows it as the case writes it out.
    if (const QString change = money::text(RetailTill::change(input.cash, input.totalAfter)); change != text.text(QStringLiteral("change")))
        return {QStringLiteral("change ") + change, QString()};
    // Only the two short judgements refuse. AskOnAccount goes on to checkout like Enough, with no
    // question put, so mayBuyOnAccount decides only which judgement comes back.
    switch (RetailTill::judgeCash(input.cash, input.totalAfter, input.member, text.flag(QStringLiteral("mayBuyOnAccount")))) {
    case CashJudgement::WalkInShort:
        return PostingOutcome::refused(QStringLiteral("普通会员，付款金额不足，不能结帐！"));
    case CashJudgement::MemberShort:
        return PostingOutcome::refused(QStringLiteral("付款金额不足，不能结帐！"));
    case CashJudgement::AskOnAccount:
    case CashJudgement::Enough:
        break;
    }
    till.checkout(input);
    // The bill number is read after checkout, and the test matches it against the case's "posted"
    // prefix.
    return PostingOutcome::posted(till.billNo());
}

PostingOutcome retailTill(SocketConnection &connection, const BillText &text)
{
    RetailTill retail(connection, kCaseUserId);
    // ReturnTill binds to the RetailTill& parameter, so both tills run the same bill steps.
    return till(retail, connection, text);
}

PostingOutcome returnTill(SocketConnection &connection, const BillText &text)
{
    ReturnTill returns(connection, kCaseUserId);
    return till(returns, connection, text);
}

// 销售药品退货: a whole-pack line of the sale list, or a split-pack line of its own list.
PostingOutcome salesReturn(SocketConnection &connection, const BillText &text)
{
    SalesReturn returns(connection, kCaseUserId, kCaseUserName);
    returns.startReturnBill();
    // A part key above 0 picks the split-pack return. That path runs no refusal check and posts
    // without a bill number.
    if (const int part = text.key(QStringLiteral("part")); part > 0) {
        const SoldPart line = SoldPart::fromResult(viewRow(connection, QStringLiteral("ViewPartSaleDetail"), QStringLiteral("AutoIndex"), part), 0);
        returns.returnSplit({line, text.text(QStringLiteral("quantity")),
                             QDateTime::fromString(text.text(QStringLiteral("returnTime")), QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                             text.text(QStringLiteral("reason"))});
        return PostingOutcome::posted();
    }
    // Without a part, the whole-pack line comes from viewSaleRetail2 by the "sold" key.
    const SoldLine line = SoldLine::fromResult(viewRow(connection, QStringLiteral("viewSaleRetail2"), QStringLiteral("AutoIndex"), text.key(QStringLiteral("sold"))), 0);
    const WholeReturnInput input{line, text.text(QStringLiteral("quantity")), text.text(QStringLiteral("returnOp")), text.text(QStringLiteral("reason"))};
    if (const QString refusal = SalesReturn::refuseWhole(input); !refusal.isEmpty())
        return PostingOutcome::refused(refusal);
    try {
        // A DataError from the quantity check becomes a refusal carrying its message, not a
        // "failed: " outcome. The computed quantity itself is not kept.
        SalesReturn::returnQuantity(input.quantity, line.saleAmount, true);
    } catch (const DataError &e) {
        return PostingOutcome::refused(e.message());
    }
    returns.returnWhole(input);
    return PostingOutcome::posted(returns.returnBillNo());
}

// The cells each wholesale order line takes from its bill row, by these column names.
const QStringList kOrderColumns = {
    QStringLiteral("DrugNo"),   QStringLiteral("DrugName"),  QStringLiteral("Packing"),  QStringLiteral("Manufacturer"),
    QStringLiteral("ProducingArea"), QStringLiteral("PassNo"), QStringLiteral("ManufacturerTime"), QStringLiteral("ValidTime"),
    QStringLiteral("PasselNo"), QStringLiteral("Cabinet"),   QStringLiteral("Quantity"), QStringLiteral("Price"),
    QStringLiteral("Amount"),   QStringLiteral("TaxRate"),   QStringLiteral("TaxPrice"), QStringLiteral("TaxAmount"),
    QStringLiteral("StockFigure"), QStringLiteral("Remark"), QStringLiteral("DrugId"),  QStringLiteral("StockId"),
    QStringLiteral("InPrice"),
};

// 批发销售单: the order's checks and its posting.
PostingOutcome wholesaleOrder(SocketConnection &connection, const BillText &text)
{
    SaleOrder order;
    order.customer = text.text(QStringLiteral("customer"));
    order.customerId = text.key(QStringLiteral("customerId"));
    order.date = text.date(QStringLiteral("date"));
    order.memo = text.text(QStringLiteral("memo"));
    order.salesman = text.text(QStringLiteral("salesman"));
    order.salesmanId = text.text(QStringLiteral("salesmanId"));
    order.typedNumber = text.text(QStringLiteral("number"));
    order.cash = text.text(QStringLiteral("cash"));
    order.totalQuantity = text.text(QStringLiteral("totalQuantity"));
    order.totalMoney = text.text(QStringLiteral("totalMoney"));
    order.loadedDraft = text.text(QStringLiteral("draft"));
    for (const BillText::Row &row : text.rows(QStringLiteral("line"))) {
        SaleOrderLine line;
        // Rows are numbered from 1 in the order the case lists them.
        line.row = int(order.lines.size()) + 1;
        row.fillCells(line.cells, kOrderColumns);
        order.lines << line;
    }
    // The order is checked before any WholeSaleOrder is built on the connection.
    const SaleOrderCheck check = WholeSaleOrder::checkPosting(order);
    if (!check.ok)
        return PostingOutcome::refused(check.message);
    // post returns the bill number the outcome carries.
    return PostingOutcome::posted(WholeSaleOrder(connection, kCaseUserId, kCaseUserName).post(order));
}

// 批发现金销售: the lines as picked from their batches, the checkout's checks, the posting.
PostingOutcome cashSale(SocketConnection &connection, const BillText &text)
{
    QList<CashSaleLine> lines;
    for (const BillText::Row &row : text.rows(QStringLiteral("line"))) {
        // Only the batch's identity, drug text and Inprice come from the stock view. Amount, price
        // and money are the case's own figures, and money is not derived from amount times price
        // here.
        const ResultSet batch = viewRow(connection, QStringLiteral("viewStock"), QStringLiteral("Stock_ID"), row.key(QStringLiteral("Stock")));
        CashSaleLine line;
        line.stockId = batch.value(0, QStringLiteral("Stock_ID")).toInt();
        line.drugId = batch.value(0, QStringLiteral("Drug_ID")).toInt();
        line.drugName = batch.value(0, QStringLiteral("DrugName")).toString();
        line.drugSpec = batch.value(0, QStringLiteral("DrugSpec")).toString();
        line.manufacturer = batch.value(0, QStringLiteral("Manufacturer")).toString();
        line.inPrice = batch.value(0, QStringLiteral("Inprice")).toDouble();
        line.amount = number(row.text(QStringLiteral("Amount")));
        line.price = number(row.text(QStringLiteral("Price")));
        line.money = number(row.text(QStringLiteral("Money")));
        lines << line;
    }
    const QString customer = text.text(QStringLiteral("customer"));
    const double due = number(text.text(QStringLiteral("due")));
    const QString cash = text.text(QStringLiteral("cash"));
    // Only a Refused outcome stops the sale; every other outcome posts.
    const CashSaleCheck check = WholesaleCashSale::checkCheckout(lines, due, cash, customer);
    if (check.outcome == CashSaleCheck::Refused)
        return PostingOutcome::refused(check.message);
    WholesaleCashSale sale(connection, kCaseUserId);
    // The bill number is drawn before posting, then passed to post and returned.
    const QString bill = sale.newBillNumber();
    // The check took the cash as text; the posting takes it as a number.
    sale.post(bill, lines, text.key(QStringLiteral("customerId")), due, number(cash));
    return PostingOutcome::posted(bill);
}

// 拆零: packs of a batch opened into a pool of split units.
PostingOutcome packOpening(SocketConnection &connection, const BillText &text)
{
    const ResultSet rows = connection.query(kQuery, QStringLiteral("select * from ViewStockPart where Stock_Id=%1 and Part_Id=%2")
                                                        .arg(text.key(QStringLiteral("stock")))
                                                        .arg(text.key(QStringLiteral("part"))));
    // Exactly one ViewStockPart row must match both the stock and the part key.
    if (rows.rowCount() != 1)
        throw DataError(QStringLiteral("the fixture has no such splittable batch"));
    // SplitPackTill needs a till, so a RetailTill is built only to host the split.
    RetailTill retail(connection, kCaseUserId);
    SplitPackTill(retail, connection)
        .split(SplittableBatch::fromResult(rows, 0), text.text(QStringLiteral("packs")), text.text(QStringLiteral("unitPrice")),
               text.text(QStringLiteral("cabinet")));
    return PostingOutcome::posted();
}

} // namespace

void addSellingDrivers(QMap<QString, PostingDriver> &drivers)
{
    // Each key is a posting name that the test looks its cases up by.
    drivers.insert(QStringLiteral("till"), &retailTill);
    drivers.insert(QStringLiteral("returntill"), &returnTill);
    drivers.insert(QStringLiteral("salesreturn"), &salesReturn);
    drivers.insert(QStringLiteral("wholesaleorder"), &wholesaleOrder);
    drivers.insert(QStringLiteral("cashsale"), &cashSale);
    drivers.insert(QStringLiteral("packopening"), &packOpening);
}

} // namespace qwn::test
