/*
 * Exercises WholeSaleOrder and OutStockDrafts against a fresh test shop for each test function.
 * init adds one member and a batch of 50, and sets the tax rate of the drug then present to 17, so
 * the tax figures below follow from × 1.17. A test line is filled from a batch by fillFromBatch
 * and recomputed by recalculate. orderOf then wraps the lines with a fixed customer, salesman and
 * totals summed from them. checkPosting, checkDraft and checkCash are called on such orders
 * without touching the database. post, saveDraft and loadDraft are judged by the SaleDetail,
 * Stock, Customer, CustomerDetail and OutStockCaoGao rows they leave.
 */
#include "data/Sql.h"
#include "data/DataError.h"
#include "data/NumberText.h"
#include "selling/OutStockDrafts.h"
#include "selling/WholeSaleOrder.h"
#include "tests/selling/TillFixture.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;
using namespace WholeSaleColumn;

namespace {

// A list of UTF-8 literals, for the tables of expected cells.
QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

} // namespace

// The wholesale order's statements against a small shop: default prices, batches picked, the
// posting's checks and statements, the order number, and drafts.
class TestWholeSaleOrder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void defaultPrice_data();
    void defaultPrice();
    void priceHistoryNewestFirst();
    void pickedBatch_data();
    void pickedBatch();
    void recalculation_data();
    void recalculation();
    void checks_data();
    void checks();
    void cashAgainstTheTotal_data();
    void cashAgainstTheTotal();
    void posting_data();
    void posting();
    void typedNumberOnlyOnce();
    void twoOrdersInOneSecond();
    void draftSavedLoadedAndPosted();
    void draftOfTooManyLines_data();
    void draftOfTooManyLines();
    void aFailedPostingLeavesNothing();
    void draftListOfTheOwner_data();
    void draftListOfTheOwner();
    void discardingADraftKeepsTheOthers();

private:
    // Fills a fresh line with the given row number from a batch at the given price, as picking a
    // batch does. On refusal the line comes back unfilled and the refusal text is logged, so a
    // later mismatch shows its cause.
    SaleOrderLine pickedLine(int stockId, double price, int row = 1);
    // Wraps lines into an order for the member from init, with salesman key E07. The quantity and
    // money totals are summed from the lines' cells, so posting's Receive follows from that total
    // less the cash.
    SaleOrder orderOf(const QList<SaleOrderLine> &lines, const QString &cash);
    double scalar(const QString &sql) { return m_shop->scalar(sql); }
    void run(const QString &sql) { m_shop->connection().execute(QStringLiteral("CommandQry"), sql); }

    std::unique_ptr<test::TillFixture> m_shop;
    std::unique_ptr<WholeSaleOrder> m_order;
    // Key of the member init adds; every order built by orderOf names it.
    int m_customer = 0;
    // Batch with 50 in stock and a buying price of 8.
    int m_batch = 0;
};

void TestWholeSaleOrder::init()
{
    m_shop = std::make_unique<test::TillFixture>();
    // The id "741" ends up in each posted line's Oper_ID, and the name is put in front of a loaded
    // draft's memo.
    m_order = std::make_unique<WholeSaleOrder>(m_shop->connection(), QStringLiteral("741"), QStringLiteral("管理员"));
    m_customer = m_shop->addMember(QStringLiteral("C01"), 100);
    m_batch = m_shop->addBatch(QStringLiteral("阿莫西林"), QStringLiteral("690001"), 50, 20, 8);
    // This gives the tax price 10 × 1.17 = 11.7 used throughout; a drug added later by a test is
    // not touched by it.
    run(QStringLiteral("update DrugInfo set ShlV=17"));
}

void TestWholeSaleOrder::cleanup()
{
    m_order.reset();
    m_shop.reset();
}

SaleOrderLine TestWholeSaleOrder::pickedLine(int stockId, double price, int row)
{
    SaleOrderLine line;
    line.row = row;
    bool filled = false;
    // The server's current time is what the batch's validity date is weighed against.
    const QString refusal = m_order->fillFromBatch(line, stockId, price, m_shop->serverNow(), &filled);
    if (!filled)
        qWarning() << "batch not filled:" << refusal;
    return line;
}

SaleOrder TestWholeSaleOrder::orderOf(const QList<SaleOrderLine> &lines, const QString &cash)
{
    SaleOrder order;
    order.customer = QStringLiteral("会员C01");
    order.customerId = m_customer;
    order.date = QDate::currentDate();
    order.memo = QStringLiteral("送货上门");
    order.salesman = QStringLiteral("张三");
    order.salesmanId = QStringLiteral("E07");
    order.cash = cash;
    order.lines = lines;
    // A cell that does not read leaves the window's total as it stood: here, not "0".
    order.totalQuantity = generalNumberText(billColumnTotal(lines, Quantity).value_or(1));
    order.totalMoney = generalNumberText(billColumnTotal(lines, Amount).value_or(1));
    return order;
}

void TestWholeSaleOrder::defaultPrice_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("history");
    QTest::addColumn<bool>("tradePrice");
    QTest::addColumn<double>("expected");
    // The customer's sales at 12 and then 15.5: the newer 15.5 wins, and the other customer's 30
    // is never used.
    QTest::newRow("the customer's last price") << true << true << true << 15.5;
    // With no history, the drug's TradePrice is used, which reads 18 in this shop.
    QTest::newRow("no history: TradePrice") << true << false << true << 18.0;
    QTest::newRow("neither") << true << false << false << 0.0;
    // With the customer box empty no price is looked up, so the result is 0 even though history
    // and TradePrice both exist.
    QTest::newRow("empty customer box") << false << true << true << 0.0;
}

void TestWholeSaleOrder::defaultPrice()
{
    QFETCH(bool, named);
    QFETCH(bool, history);
    QFETCH(bool, tradePrice);
    QFETCH(double, expected);
    const int drug = m_shop->drugOf(m_batch);
    if (history) {
        // An older and a newer sale: the newer one's price counts; another customer's never.
        for (const auto &[customer, price] : QList<std::pair<int, double>>{{m_customer, 12}, {m_customer, 15.5}, {m_customer + 1, 30}})
            run(QStringLiteral("insert into SaleDetail (Sale_ID, Drug_ID, Customer_ID, OutPrice) values ('XK1', %1, %2, %3)")
                    .arg(drug)
                    .arg(customer)
                    .arg(price));
    }
    if (!tradePrice)
        run(QStringLiteral("update DrugInfo set TradePrice=NULL"));
    QCOMPARE(m_order->defaultPrice(drug, named, m_customer), expected);
}

// The price window lists the customer's sales of the drug newest first, so the price given last
// is read at the top; another customer's sale is not listed.
void TestWholeSaleOrder::priceHistoryNewestFirst()
{
    const int drug = m_shop->drugOf(m_batch);
    for (const auto &[customer, price] : QList<std::pair<int, double>>{{m_customer, 12}, {m_customer + 1, 30}, {m_customer, 15.5}, {m_customer, 14}})
        run(QStringLiteral("insert into SaleDetail (Sale_ID, Drug_ID, Customer_ID, OutPrice) values ('XK1', %1, %2, %3)").arg(drug).arg(customer).arg(price));
    const ResultSet rows = m_shop->connection().query(QStringLiteral("UserQry"), WholeSaleOrder::historySql(drug, m_customer));
    QList<double> prices;
    for (int r = 0; r < rows.rowCount(); ++r)
        prices << rows.value(r, QStringLiteral("OutPrice")).toDouble();
    // Inserted as 12, 30 (another customer), 15.5 and 14; listed in reverse order of insertion,
    // with 30 left out.
    QCOMPARE(prices, (QList<double>{14, 15.5, 12}));
}

void TestWholeSaleOrder::pickedBatch_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("sellable") << QString() << QString();
    QTest::newRow("not approved") << QStringLiteral("update DrugInfo set isChecked='0'")
                                  << QStringLiteral("此药品还没有进行首营审批操作，只有进行了首营审批操作的药品才能零售。");
    QTest::newRow("expired") << QStringLiteral("update Stock set ValidTime='2001-01-01'") << QStringLiteral("此药品已经过期不能被销售！");
    // A batch is sold up to the day before its validity date.
    const QString validOn = QStringLiteral("update Stock set ValidTime='%1'");
    QTest::newRow("validity date today") << validOn.arg(QDate::currentDate().toString(Qt::ISODate)) << QStringLiteral("此药品已经过期不能被销售！");
    QTest::newRow("validity date tomorrow") << validOn.arg(QDate::currentDate().addDays(1).toString(Qt::ISODate)) << QString();
}

void TestWholeSaleOrder::pickedBatch()
{
    QFETCH(QString, change);
    QFETCH(QString, refusal);
    if (!change.isEmpty())
        run(change);
    SaleOrderLine line;
    // A quantity of 3 is typed before the pick. A successful pick resets it to 1; a refused one
    // leaves it and every other cell as they were.
    line.setCell(Quantity, QStringLiteral("3"));
    const SaleOrderLine before = line;
    bool filled = false;
    QCOMPARE(m_order->fillFromBatch(line, m_batch, 10, m_shop->serverNow(), &filled), refusal);
    QCOMPARE(filled, refusal.isEmpty());
    if (!filled) {
        QCOMPARE(line.cells, before.cells);
        return;
    }
    QCOMPARE(line.cell(DrugName), QStringLiteral("阿莫西林"));
    QCOMPARE(line.cell(Quantity), QStringLiteral("1"));
    // Price 10 and amount 1 × 10 at four decimals, rate 17, tax price and tax amount 10 × 1.17 =
    // 11.7, the batch's 50 in stock at two decimals, then its key and buying price 8.
    QCOMPARE((QStringList{line.cell(Price), line.cell(Amount), line.cell(TaxRate), line.cell(TaxPrice), line.cell(TaxAmount),
                          line.cell(StockFigure), line.cell(StockId), line.cell(InPrice)}),
             (texts({"10.0000", "10.0000", "17", "11.7000", "11.7000", "50.00"}) + QStringList{QString::number(m_batch), QStringLiteral("8")}));
}

void TestWholeSaleOrder::recalculation_data()
{
    QTest::addColumn<int>("typedLast");
    QTest::addColumn<QStringList>("cells"); // quantity, price, tax rate
    QTest::addColumn<QStringList>("expected"); // 金额, 含税单价, 含税金额
    // Quantity 2, price 10 and rate 17 give amount 20, tax price 11.7 and tax amount 20 × 1.17 =
    // 23.4, whichever of quantity or price was typed last.
    const QStringList filled = texts({"2", "10", "17"});
    const QStringList result = texts({"20.0000", "11.7000", "23.4000"});
    QTest::newRow("quantity typed last") << int(Quantity) << filled << result;
    QTest::newRow("price typed last") << int(Price) << filled << result;
    // Without a price no amount can be formed, so all three cells keep "old".
    QTest::newRow("no price yet: the amounts wait") << int(Quantity) << texts({"2", "", "17"}) << texts({"old", "old", "old"});
    QTest::newRow("a letter leaves the cells") << int(Price) << texts({"2", "1x", "17"}) << texts({"old", "old", "old"});
    // "2e1" is no quantity, so amount and tax amount stay; the tax price needs only price and rate
    // and becomes 11.7.
    QTest::newRow("the exponent form leaves the cells") << int(Quantity) << texts({"2e1", "10", "17"}) << texts({"old", "11.7000", "old"});
}

void TestWholeSaleOrder::recalculation()
{
    QFETCH(int, typedLast);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, expected);
    SaleOrderLine line;
    line.setCell(Quantity, cells[0]);
    line.setCell(Price, cells[1]);
    line.setCell(TaxRate, cells[2]);
    // The result cells are preset to "old" so a cell left alone can be told from one rewritten.
    for (int column : {Amount, TaxPrice, TaxAmount})
        line.setCell(column, QStringLiteral("old"));
    WholeSaleOrder::recalculate(line, typedLast);
    QCOMPARE((QStringList{line.cell(Amount), line.cell(TaxPrice), line.cell(TaxAmount)}), expected);
}

void TestWholeSaleOrder::checks_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("posting");
    QTest::addColumn<QString>("draft");
    // 51 is above the batch's 50: posting refuses it, but a draft accepts it (empty message).
    QTest::newRow("quantity above the batch's stock")
        << int(Quantity) << QStringLiteral("51")
        << QStringLiteral("第2行，销售数量已超出本批实际数，出现负库存！\r本批实际数：50.00") << QString();
    QTest::newRow("price 0") << int(Price) << QStringLiteral("0") << QStringLiteral("第2行，不允许销售单中有价格小于等于零，请查！")
                             << QStringLiteral("第2行，不允许销售单中有价格小于等于零，请查！");
    QTest::newRow("quantity 0") << int(Quantity) << QStringLiteral("0") << QStringLiteral("第2行，销售单中有数量小于等零的记录，请删除！")
                                << QStringLiteral("第2行，销售单中有数量小于等零的记录，请删除！");
    QTest::newRow("quantity not a number") << int(Quantity) << QStringLiteral("2'") << QStringLiteral("第2行，销售单中数量有非法字符，请查！")
                                           << QStringLiteral("第2行，销售单中数量有非法字符，请查！");
    // Posting and drafts word the price refusal differently.
    QTest::newRow("price not a number") << int(Price) << QStringLiteral("1;drop") << QStringLiteral("第2行，销售单中<数量><单价>有非法字符，请查！")
                                        << QStringLiteral("第2行，销售单中<数量><价格>有非法字符，请查！");
    // The exponent form is no number a bill's box takes, as at the tills: "1e1" is not 10.
    QTest::newRow("quantity in the exponent form") << int(Quantity) << QStringLiteral("1e1") << QStringLiteral("第2行，销售单中数量有非法字符，请查！")
                                                   << QStringLiteral("第2行，销售单中数量有非法字符，请查！");
    QTest::newRow("price in the exponent form") << int(Price) << QStringLiteral("1e1") << QStringLiteral("第2行，销售单中<数量><单价>有非法字符，请查！")
                                                << QStringLiteral("第2行，销售单中<数量><价格>有非法字符，请查！");
    // A batch key that is not a plain number is refused by both checks.
    QTest::newRow("a batch key that is no number") << int(StockId) << QStringLiteral("1 or 1=1")
                                                   << QStringLiteral("第2行，销售单中的药品批次有误，请重新选择！")
                                                   << QStringLiteral("第2行，销售单中的药品批次有误，请重新选择！");
}

void TestWholeSaleOrder::checks()
{
    QFETCH(int, cell);
    QFETCH(QString, value);
    QFETCH(QString, posting);
    QFETCH(QString, draft);
    // Only the second line is changed, so each message names row 2; the first line stays as
    // picked.
    SaleOrderLine second = pickedLine(m_batch, 10, 2);
    second.setCell(cell, value);
    const SaleOrder order = orderOf({pickedLine(m_batch, 10, 1), second}, QStringLiteral("100"));
    QCOMPARE(WholeSaleOrder::checkPosting(order).message, posting);
    QCOMPARE(WholeSaleOrder::checkDraft(order).message, draft);
}

void TestWholeSaleOrder::cashAgainstTheTotal_data()
{
    QTest::addColumn<QString>("cash");
    QTest::addColumn<bool>("allowHang");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<double>("owed");
    // Against a total of "20", cash that is equal or above is paid with nothing owed.
    QTest::newRow("equal") << QStringLiteral("20") << false << int(CashCheck::Paid) << 0.0;
    QTest::newRow("above") << QStringLiteral("50") << false << int(CashCheck::Paid) << 0.0;
    // 5.5 leaves 20 − 5.5 = 14.5 owed. allowHang decides between on account and refused, and the
    // amount owed is reported either way.
    QTest::newRow("below, on account allowed") << QStringLiteral("5.5") << true << int(CashCheck::OnAccount) << 14.5;
    QTest::newRow("below, not allowed") << QStringLiteral("5.5") << false << int(CashCheck::Refused) << 14.5;
    // Text that is no number, the exponent form included, gives NotANumber with 0 owed, whatever
    // allowHang says.
    QTest::newRow("not a number") << QStringLiteral("5元") << true << int(CashCheck::NotANumber) << 0.0;
    QTest::newRow("the exponent form") << QStringLiteral("1e3") << true << int(CashCheck::NotANumber) << 0.0;
}

void TestWholeSaleOrder::cashAgainstTheTotal()
{
    QFETCH(QString, cash);
    QFETCH(bool, allowHang);
    QFETCH(int, outcome);
    QFETCH(double, owed);
    const CashCheck check = WholeSaleOrder::checkCash(QStringLiteral("20"), cash, allowHang);
    QCOMPARE(int(check.outcome), outcome);
    QCOMPARE(check.owed, owed);
}

void TestWholeSaleOrder::posting_data()
{
    QTest::addColumn<QString>("cash");
    QTest::addColumn<double>("receive");
    // The order totals 23 (2 × 10 on the first batch plus 1 × 3 on the second), so cash of 3
    // leaves Receive at 20.
    QTest::newRow("cash equal to the total") << QStringLiteral("23") << 0.0;
    QTest::newRow("on account") << QStringLiteral("3") << 20.0;
}

void TestWholeSaleOrder::posting()
{
    QFETCH(QString, cash);
    QFETCH(double, receive);
    SaleOrderLine first = pickedLine(m_batch, 10, 1);
    // The quantity is changed after the pick, and recalculate then brings the amount to 20 so the
    // summed total includes it.
    first.setCell(Quantity, QStringLiteral("2"));
    // A remark holding a quote must come back from SaleDetail unchanged.
    first.setCell(Remark, QStringLiteral("O'Neil"));
    WholeSaleOrder::recalculate(first, Quantity);
    // A second batch with 9 in stock, sold here at 3 on row 3.
    const int other = m_shop->addBatch(QStringLiteral("板蓝根"), QStringLiteral("690002"), 9, 4, 2);
    const SaleOrder order = orderOf({first, pickedLine(other, 3, 3)}, cash);
    QVERIFY(WholeSaleOrder::checkPosting(order).ok);
    const QString number = m_order->post(order);
    QVERIFY(number.startsWith(QStringLiteral("XK")));
    // Rows come back in AutoIndex order, so row 0 is the first line; the column indexes below
    // follow the select list.
    const ResultSet lines = m_shop->connection().query(
        QStringLiteral("UserQry"), QStringLiteral("select Stock_ID, SaleAmount, OutPrice, InPrice, SaleOnce, Discount, Customer_ID, Oper_ID, ywy_ID, "
                                                  "Remarks from SaleDetail where Sale_ID=")
                                       + Sql::text(number).text() + QStringLiteral(" order by AutoIndex"));
    QCOMPARE(lines.rowCount(), 2);
    QCOMPARE(lines.value(0, 1).toDouble(), 2.0);
    QCOMPARE(lines.value(0, 2).toDouble(), 10.0);
    QCOMPARE(lines.value(0, 3).toDouble(), 8.0);
    // SaleOnce is stored as the text "8", the batch's buying price.
    QCOMPARE(lines.value(0, 4).toString(), QStringLiteral("8"));
    QCOMPARE(lines.value(0, 5).toDouble(), 100.0);
    QCOMPARE(lines.value(0, 6).toInt(), m_customer);
    // Oper_ID is the id given to the constructor, and ywy_ID is the order's salesmanId.
    QCOMPARE(lines.value(0, 7).toString(), QStringLiteral("741"));
    QCOMPARE(lines.value(0, 8).toString(), QStringLiteral("E07"));
    QCOMPARE(lines.value(0, 9).toString(), QStringLiteral("O'Neil"));
    // 50 − 2 on the first batch and 9 − 1 on the second.
    QCOMPARE(scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(m_batch)), 48.0);
    QCOMPARE(scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(other)), 8.0);
    // CustomerDetail keeps the total of 23 and the cash as typed, while Consume takes the whole 23
    // and Receive the unpaid part.
    QCOMPARE(scalar(QStringLiteral("select TotalMoney from CustomerDetail where Sale_ID=") + Sql::text(number).text()), 23.0);
    QCOMPARE(scalar(QStringLiteral("select Cash from CustomerDetail where Sale_ID=") + Sql::text(number).text()), cash.toDouble());
    QCOMPARE(scalar(QStringLiteral("select Consume from Customer where Customer_ID=%1").arg(m_customer)), 23.0);
    QCOMPARE(scalar(QStringLiteral("select Receive from Customer where Customer_ID=%1").arg(m_customer)), receive);
}

void TestWholeSaleOrder::typedNumberOnlyOnce()
{
    SaleOrder order = orderOf({pickedLine(m_batch, 10)}, QStringLiteral("10"));
    // Spaces around a typed number are dropped and the XK prefix is added.
    order.typedNumber = QStringLiteral(" 123 ");
    QCOMPARE(m_order->post(order), QStringLiteral("XK123"));
    QVERIFY(m_order->numberUsed(QStringLiteral("XK123")));
    // Posting the same typed number again throws orderExists and adds nothing: there is still one
    // line and 49 in stock.
    try {
        m_order->post(order);
        QFAIL("posted twice");
    } catch (const DataError &error) {
        QCOMPARE(error.message(), WholeSaleText::orderExists());
    }
    QCOMPARE(scalar(QStringLiteral("select count(*) from SaleDetail")), 1.0);
    QCOMPARE(scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(m_batch)), 49.0);
}

void TestWholeSaleOrder::twoOrdersInOneSecond()
{
    const SaleOrder order = orderOf({pickedLine(m_batch, 10)}, QStringLiteral("10"));
    // Two posts in a row without a typed number still get different numbers.
    const QString first = m_order->post(order);
    const QString second = m_order->post(order);
    QVERIFY(first != second);
    QCOMPARE(scalar(QStringLiteral("select count(distinct Sale_ID) from SaleDetail")), 2.0);
}

void TestWholeSaleOrder::draftSavedLoadedAndPosted()
{
    // A draft may hold more than the batch has; only the posting refuses it.
    SaleOrderLine line = pickedLine(m_batch, 10);
    // 60 is above the 50 on hand.
    line.setCell(Quantity, QStringLiteral("60"));
    line.setCell(Remark, QStringLiteral("加急"));
    WholeSaleOrder::recalculate(line, Quantity);
    SaleOrder order = orderOf({line}, QStringLiteral("0"));
    QVERIFY(WholeSaleOrder::checkDraft(order).ok);
    // Drafts are numbered with the same XK prefix as posted orders.
    const QString draft = m_order->saveDraft(order);
    QVERIFY(draft.startsWith(QStringLiteral("XK")));

    const LoadedSaleOrder loaded = m_order->loadDraft(draft);
    QVERIFY(loaded.found);
    QCOMPARE(loaded.customer, QStringLiteral("会员C01"));
    QCOMPARE(loaded.customerId, m_customer); // the key of the stored name
    // The loaded memo is the stored memo with the constructor's name put in front.
    QCOMPARE(loaded.memo, QStringLiteral("【录单人：管理员】送货上门"));
    QCOMPARE(loaded.date, QDate::currentDate());
    QCOMPARE(loaded.lines.size(), 1);
    const SaleOrderLine &back = loaded.lines.first();
    // The price comes back as the stored 10, not in four-decimal form, while the amounts read 60 ×
    // 10 = 600 and 600 × 1.17 = 702.
    QCOMPARE((QStringList{back.cell(DrugName), back.cell(Quantity), back.cell(Price), back.cell(Amount), back.cell(TaxPrice),
                          back.cell(TaxAmount), back.cell(Remark), back.cell(StockId), back.cell(InPrice)}),
             (texts({"阿莫西林", "60", "10", "600.0000", "11.7000", "702.0000", "加急"}) + QStringList{QString::number(m_batch), QStringLiteral("8")}));
    // Loading deletes nothing; the posting does, with the order.
    QCOMPARE(scalar(QStringLiteral("select count(*) from OutStockCaoGao where OutStock_ID=") + Sql::text(draft).text()), 1.0);
    // Setting loadedDraft ties this posting to the draft it came from, so posting can delete that
    // draft's rows.
    SaleOrder again = orderOf(loaded.lines, QStringLiteral("0"));
    again.customerId = loaded.customerId;
    again.loadedDraft = draft;
    // Cut to 5 so the posting passes the stock check.
    again.lines[0].setCell(Quantity, QStringLiteral("5"));
    WholeSaleOrder::recalculate(again.lines[0], Quantity);
    m_order->post(again);
    // The posting removed the draft's rows.
    QCOMPARE(scalar(QStringLiteral("select count(*) from OutStockCaoGao")), 0.0);
    // 5 × 10 = 50 with cash 0 is owed in full.
    QCOMPARE(scalar(QStringLiteral("select Receive from Customer where Customer_ID=%1").arg(m_customer)), 50.0);
}

void TestWholeSaleOrder::draftOfTooManyLines_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("loads");
    // 99 lines load. At 100, loadDraft sets tooMany and returns no lines, although saveDraft
    // stored every row.
    QTest::newRow("99 lines") << 99 << true;
    QTest::newRow("100 lines") << 100 << false;
}

void TestWholeSaleOrder::draftOfTooManyLines()
{
    QFETCH(int, lines);
    QFETCH(bool, loads);
    QList<SaleOrderLine> order;
    const SaleOrderLine line = pickedLine(m_batch, 10);
    for (int row = 1; row <= lines; ++row) {
        order << line;
        // Copies of one picked line are numbered 1 to n.
        order.last().row = row;
    }
    const QString draft = m_order->saveDraft(orderOf(order, QStringLiteral("0")));
    const LoadedSaleOrder loaded = m_order->loadDraft(draft);
    QCOMPARE(loaded.tooMany, !loads);
    QCOMPARE(int(loaded.lines.size()), loads ? lines : 0);
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from OutStockCaoGao"))), lines);
}

void TestWholeSaleOrder::aFailedPostingLeavesNothing()
{
    const QString draft = m_order->saveDraft(orderOf({pickedLine(m_batch, 10)}, QStringLiteral("0")));
    SaleOrder order = orderOf({pickedLine(m_batch, 10)}, QStringLiteral("0"));
    order.loadedDraft = draft;
    // With CustomerDetail gone the posting throws. Afterwards there is no line, stock is still 50,
    // the draft is still there and Consume is still 0, so none of the posting's steps remain.
    run(QStringLiteral("DROP TABLE CustomerDetail"));
    QVERIFY_THROWS_EXCEPTION(DataError, m_order->post(order));
    QCOMPARE(scalar(QStringLiteral("select count(*) from SaleDetail")), 0.0);
    QCOMPARE(scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(m_batch)), 50.0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from OutStockCaoGao where OutStock_ID=") + Sql::text(draft).text()), 1.0);
    QCOMPARE(scalar(QStringLiteral("select Consume from Customer where Customer_ID=%1").arg(m_customer)), 0.0);
}

// The draft list shows the drafts of the window that opens it: out-stock bills and purchase
// returns keep theirs in the wholesale order's table.
void TestWholeSaleOrder::draftListOfTheOwner_data()
{
    QTest::addColumn<int>("ownerKind");
    QTest::addColumn<QString>("ownerTitle");
    QTest::addColumn<QString>("listed");
    // Kind 2 lists the XK drafts whatever the title says.
    QTest::newRow("wholesale order") << 2 << QStringLiteral("采购退货单") << QStringLiteral("XK1");
    // With kind 1, the title chooses the prefix; the padded title below still gives CT.
    QTest::newRow("out-stock bill") << 1 << QStringLiteral("其它出库单") << QStringLiteral("QT1");
    QTest::newRow("purchase return") << 1 << QStringLiteral(" 采购退货单 ") << QStringLiteral("CT1");
}

void TestWholeSaleOrder::draftListOfTheOwner()
{
    QFETCH(int, ownerKind);
    QFETCH(QString, ownerTitle);
    QFETCH(QString, listed);
    // XQT1 holds QT but not at its start; the single expected row shows it is not listed with QT1.
    for (const char *number : {"XK1", "QT1", "CT1", "XQT1"})
        run(QStringLiteral("insert into OutStockCaoGao (OutStock_ID,Stock_ID,Drug_ID,OutStockTime,OutAmount,OpMan) "
                           "select '%1',Stock_ID,Drug_ID,'2024-03-01',1,'管理员' from Stock where Stock_ID=%2")
                .arg(QLatin1String(number))
                .arg(m_batch));
    const Sql list = OutStockDrafts::listStatement(OutStockDrafts::prefix(ownerKind, ownerTitle));
    QCOMPARE(m_shop->connection().query(QStringLiteral("UserQry"), list).value(0, QStringLiteral("OutStock_ID")).toString(), listed);
    QCOMPARE(m_shop->connection().query(QStringLiteral("UserQry"), list).rowCount(), 1);
}

void TestWholeSaleOrder::discardingADraftKeepsTheOthers()
{
    const QString kept = m_order->saveDraft(orderOf({pickedLine(m_batch, 10), pickedLine(m_batch, 12, 2)}, QStringLiteral("0")));
    const QString discarded = m_order->saveDraft(orderOf({pickedLine(m_batch, 10)}, QStringLiteral("0")));
    // The spaces around the number do not stop the removal, and only that draft's rows go.
    OutStockDrafts(m_shop->connection()).remove(QLatin1Char(' ') + discarded + QLatin1Char(' '));
    QCOMPARE(scalar(QStringLiteral("select count(*) from OutStockCaoGao where OutStock_ID=") + Sql::text(discarded).text()), 0.0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from OutStockCaoGao where OutStock_ID=") + Sql::text(kept).text()), 2.0);
    // linesStatement returns both lines of the kept draft.
    QCOMPARE(m_shop->connection().query(QStringLiteral("UserQry"), OutStockDrafts::linesStatement(kept)).rowCount(), 2);
}

QWN_TEST_GUILESS_MAIN(TestWholeSaleOrder)
#include "tst_wholesaleorder.moc"
