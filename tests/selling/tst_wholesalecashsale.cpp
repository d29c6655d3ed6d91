/*
 * Drives the wholesale cash sale against a fresh test shop for each test function. init builds the
 * shop, a WholesaleCashSale on its connection and one batch, and cleanup destroys the sale before
 * the shop. The static calls (checkCheckout, amountDue, the page and counter arithmetic, and the
 * list statements) run without posting anything. post is judged only by the rows it leaves in
 * SaleDetail, Stock, Customer and CustomerDetail. Each data-driven slot takes its rows from the
 * _data slot of the same name, as QtTest pairs them.
 */
#include "data/Sql.h"
#include "data/DataError.h"
#include "money/Money.h"
#include "selling/WholesaleCashSale.h"
#include "tests/selling/TillFixture.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

// The wholesale cash sale's checkout and the sales-list query against a small shop.
class TestWholesaleCashSale : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void checks_data();
    void checks();
    void checkout_data();
    void checkout();
    void theShownAmountDueIsCharged_data();
    void theShownAmountDueIsCharged();
    void aFailedCheckoutPostsNothing();
    void recordPages_data();
    void recordPages();
    void queryConditions_data();
    void queryConditions();
    void writeOffFilters_data();
    void writeOffFilters();
    void manyBills();

private:
    // Builds one line on the given batch. Its money is amount times price, and its buying price is
    // fixed at 8, the last figure init passes to addBatch.
    CashSaleLine lineOf(int stockId, double amount, double price);
    // Runs the bill-list statement for the input and returns each row's Sale_ID in the order the
    // statement gives them, so a test can compare both which bills are found and their order.
    QStringList billsFound(const WholesaleCashSale::QueryInput &input);
    double scalar(const QString &sql) { return m_shop->scalar(sql); }
    void run(const QString &sql) { m_shop->connection().execute(QStringLiteral("CommandQry"), sql); }

    // Rebuilt by init for each test function; the counts the tests compare assume it starts with
    // no sales and no CustomerDetail rows.
    std::unique_ptr<test::TillFixture> m_shop;
    std::unique_ptr<WholesaleCashSale> m_sale;
    // Stock_ID of the one batch init adds, which starts with 50 in stock.
    int m_batch = 0;
};

void TestWholesaleCashSale::init()
{
    m_shop = std::make_unique<test::TillFixture>();
    m_sale = std::make_unique<WholesaleCashSale>(m_shop->connection(), QStringLiteral("741"));
    // The 50 is the stock that checkout and aFailedCheckoutPostsNothing compare against after a
    // sale of 2.
    m_batch = m_shop->addBatch(QStringLiteral("阿莫西林"), QStringLiteral("690001"), 50, 20, 8);
}

void TestWholesaleCashSale::cleanup()
{
    // The sale is released first because it was built on the fixture's connection.
    m_sale.reset();
    m_shop.reset();
}

CashSaleLine TestWholesaleCashSale::lineOf(int stockId, double amount, double price)
{
    CashSaleLine line;
    line.stockId = stockId;
    // The drug key is read from the batch so the line and its Stock row agree.
    line.drugId = m_shop->drugOf(stockId);
    line.drugName = QStringLiteral("阿莫西林");
    line.amount = amount;
    line.price = price;
    line.inPrice = 8;
    line.money = amount * price;
    return line;
}

// Each row gives either no line or one line of 2 at 20 (a total of 40), then the typed cash, the
// customer box, and the expected outcome and message.
void TestWholesaleCashSale::checks_data()
{
    QTest::addColumn<bool>("withLines");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty list") << false << QStringLiteral("0") << QString() << int(CashSaleCheck::Refused)
                                << QStringLiteral("销售列表为空，不能进行结帐操作！");
    QTest::newRow("walk-in, enough cash") << true << QStringLiteral("40") << QStringLiteral("普通客户") << int(CashSaleCheck::Ok) << QString();
    // A walk-in, here an empty customer box read like the name in the row above, who is 0.5 short
    // is refused outright.
    QTest::newRow("walk-in, short") << true << QStringLiteral("39.5") << QString() << int(CashSaleCheck::Refused)
                                    << QStringLiteral("普通会员，付款金额不足，不能结帐！");
    // A named customer paying 39.5 of 40 is instead asked to put the 0.5 difference on account.
    QTest::newRow("customer, short") << true << QStringLiteral("39.5") << QStringLiteral("会员A") << int(CashSaleCheck::AskOnAccount)
                                     << QStringLiteral("确定本次挂账:0.5?");
    QTest::newRow("cash not a number") << true << QStringLiteral("四十") << QStringLiteral("会员A") << int(CashSaleCheck::Refused)
                                       << QStringLiteral("现金支付不是一个有效数,请重输！");
    // The exponent form is refused as at the tills: "1e3" is not 1000.
    QTest::newRow("cash in the exponent form") << true << QStringLiteral("1e3") << QStringLiteral("普通客户") << int(CashSaleCheck::Refused)
                                               << QStringLiteral("现金支付不是一个有效数,请重输！");
}

void TestWholesaleCashSale::checks()
{
    QFETCH(bool, withLines);
    QFETCH(QString, cash);
    QFETCH(QString, customer);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    QList<CashSaleLine> lines;
    if (withLines)
        lines << lineOf(m_batch, 2, 20);
    // The total of 40 is passed beside the lines and equals their 2 × 20.
    const CashSaleCheck check = WholesaleCashSale::checkCheckout(lines, 40, cash, customer);
    QCOMPARE(int(check.outcome), outcome);
    QCOMPARE(check.message, message);
}

void TestWholesaleCashSale::checkout_data()
{
    QTest::addColumn<QString>("card");   // empty: no card number; "-": walk-in
    QTest::addColumn<double>("cash");
    QTest::addColumn<double>("receive");
    // A walk-in pays the full 40 and owes nothing; each customer row pays 10 and owes 40 − 10 =
    // 30, the expected Receive.
    QTest::newRow("walk-in with cash") << QStringLiteral("-") << 40.0 << 0.0;
    QTest::newRow("a customer with a card, on account") << QStringLiteral("K01") << 10.0 << 30.0;
    QTest::newRow("a customer without a card, on account") << QString() << 10.0 << 30.0;
}

void TestWholesaleCashSale::checkout()
{
    QFETCH(QString, card);
    QFETCH(double, cash);
    QFETCH(double, receive);
    int customer = 0;
    // For "-" no member is made and customer stays 0. Otherwise a member is added and its InsureID
    // set to the card text, which is empty for the card-less row.
    if (card != QLatin1String("-")) {
        customer = m_shop->addMember(QStringLiteral("X"), 100);
        run(QStringLiteral("update Customer set InsureID=%1 where Customer_ID=%2").arg(Sql::text(card).text()).arg(customer));
    }
    const QString bill = m_sale->newBillNumber();
    QVERIFY(bill.startsWith(QStringLiteral("PF")));
    // One line of 2 at 20, so the total is 40 and the row's cash is paid against it.
    m_sale->post(bill, {lineOf(m_batch, 2, 20)}, customer, 40, cash);
    const QString where = QStringLiteral(" from SaleDetail where Sale_ID=") + Sql::text(bill).text();
    QCOMPARE(scalar(QStringLiteral("select count(*)") + where), 1.0);
    // The server's date, no time of day.
    QCOMPARE(m_shop->connection().query(QStringLiteral("UserQry"), QStringLiteral("select SaleTime") + where).value(0, 0).toDateTime(),
             QDateTime(m_shop->serverNow().date(), QTime(0, 0)));
    // SaleOnce takes 8, the same figure as the line's buying price.
    QCOMPARE(scalar(QStringLiteral("select SaleOnce") + where), 8.0);
    QCOMPARE(scalar(QStringLiteral("select Discount") + where), 100.0);
    QCOMPARE(scalar(QStringLiteral("select Customer_ID") + where), double(customer));
    // 50 in stock less the 2 sold.
    QCOMPARE(scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(m_batch)), 48.0);
    // Only a sale to a customer writes a CustomerDetail row.
    QCOMPARE(scalar(QStringLiteral("select count(*) from CustomerDetail")), customer ? 1.0 : 0.0);
    if (customer) {
        // Consume grows by the whole 40, while Receive grows only by the part not paid in cash.
        QCOMPARE(scalar(QStringLiteral("select Consume from Customer where Customer_ID=%1").arg(customer)), 40.0);
        QCOMPARE(scalar(QStringLiteral("select Receive from Customer where Customer_ID=%1").arg(customer)), receive);
    }
    // The next sale without a customer carries no customer key.
    const QString next = m_sale->newBillNumber();
    QVERIFY(next != bill);
    // A second sale of 1 × 20, paid in full and with customer key 0.
    m_sale->post(next, {lineOf(m_batch, 1, 20)}, 0, 20, 20);
    QCOMPARE(scalar(QStringLiteral("select Customer_ID from SaleDetail where Sale_ID=") + Sql::text(next).text()), 0.0);
    // The walk-in sale adds no CustomerDetail row, so the count is what the first sale left.
    QCOMPARE(scalar(QStringLiteral("select count(*) from CustomerDetail")), customer ? 1.0 : 0.0);
}

// The customer pays what the window shows: the lines' amounts added and rounded to the cent, not
// the unrounded sum a tenth of a cent above it.
void TestWholesaleCashSale::theShownAmountDueIsCharged_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<double>("consumed");
    // 2 × 5.002 = 10.004 shows as 10.00, so cash of 10.00 covers it and Consume records 10.00.
    QTest::newRow("a tenth of a cent above the shown amount") << 5.002 << QStringLiteral("10.00") << int(CashSaleCheck::Ok) << 10.0;
    // 2 × 5.0025 = 10.005 rounds up to 10.01.
    QTest::newRow("a half cent rounds up") << 5.0025 << QStringLiteral("10.01") << int(CashSaleCheck::Ok) << 10.01;
    // Cash of 10.00 against the shown 10.01 is a cent short; the named customer is asked to put it
    // on account, and Consume still takes 10.01.
    QTest::newRow("a cent short of the shown amount") << 5.0025 << QStringLiteral("10.00") << int(CashSaleCheck::AskOnAccount)
                                                      << 10.01;
}

void TestWholesaleCashSale::theShownAmountDueIsCharged()
{
    QFETCH(double, price);
    QFETCH(QString, cash);
    QFETCH(int, outcome);
    QFETCH(double, consumed);
    const QList<CashSaleLine> lines{lineOf(m_batch, 2, price)};
    // Both sides are compared as money text, so the check is on the two-decimal figure rather than
    // on raw doubles.
    QCOMPARE(money::text(WholesaleCashSale::amountDue(lines)), money::text(consumed));
    // With no separate total given, the check must weigh the cash against the rounded amount due,
    // or the first row would come out short.
    QCOMPARE(int(WholesaleCashSale::checkCheckout(lines, cash, QStringLiteral("会员A")).outcome), outcome);
    const int customer = m_shop->addMember(QStringLiteral("X"), 100);
    // The Consume written must be the rounded amount, not 10.004 or 10.005.
    m_sale->post(m_sale->newBillNumber(), lines, customer, cash.toDouble());
    QCOMPARE(scalar(QStringLiteral("select Consume from Customer where Customer_ID=%1").arg(customer)), consumed);
}

void TestWholesaleCashSale::aFailedCheckoutPostsNothing()
{
    const int customer = m_shop->addMember(QStringLiteral("K02"), 100);
    const QString bill = m_sale->newBillNumber();
    // With CustomerDetail gone, posting a customer sale throws; the checks below show that neither
    // a SaleDetail line nor a stock change remains.
    run(QStringLiteral("DROP TABLE CustomerDetail"));
    QVERIFY_THROWS_EXCEPTION(DataError, m_sale->post(bill, {lineOf(m_batch, 2, 20)}, customer, 40, 0));
    QCOMPARE(scalar(QStringLiteral("select count(*) from SaleDetail")), 0.0);
    // Stock is still the 50 init gave.
    QCOMPARE(scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(m_batch)), 50.0);
    // The number stays the bill's: posting again once the fault is gone works.
    run(QStringLiteral("CREATE TABLE CustomerDetail (SaleTime datetime, Customer_ID int, TotalMoney float, Discount float, Cash float, "
                       "ActionMemo varchar(100), Oper_ID varchar(50), Sale_ID varchar(50))"));
    // The same bill number is reused, because the failed attempt did not take it.
    m_sale->post(bill, {lineOf(m_batch, 2, 20)}, customer, 40, 0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from SaleDetail")), 1.0);
}

void TestWholesaleCashSale::recordPages_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("fillers");
    QTest::addColumn<int>("pages");
    // A page that is exactly full needs no filler rows.
    QTest::newRow("7 at 7") << 7 << 7 << 0 << 1;
    // 7 lines at 5 per page need 2 pages; the second holds 2 lines, and 3 blank filler rows bring
    // it up to 5.
    QTest::newRow("7 at 5") << 7 << 5 << 3 << 2;
    QTest::newRow("1 at 1") << 1 << 1 << 0 << 1;
    // A page size of 0 is taken as 1, so 3 lines make 3 pages and no fillers are needed.
    QTest::newRow("a page size below 1 reads as 1") << 3 << 0 << 0 << 3;
}

void TestWholesaleCashSale::recordPages()
{
    QFETCH(int, lines);
    QFETCH(int, perPage);
    QFETCH(int, fillers);
    QFETCH(int, pages);
    QCOMPARE(WholesaleCashSale::fillerRows(lines, perPage), fillers);
    QCOMPARE(WholesaleCashSale::pages(lines, perPage), pages);
}

QStringList TestWholesaleCashSale::billsFound(const WholesaleCashSale::QueryInput &input)
{
    const ResultSet rows = m_shop->connection().query(QStringLiteral("UserQry"), WholesaleCashSale::billListStatement(input));
    QStringList bills;
    for (int r = 0; r < rows.rowCount(); ++r)
        bills << rows.value(r, QStringLiteral("Sale_ID")).toString();
    return bills;
}

void TestWholesaleCashSale::queryConditions_data()
{
    QTest::addColumn<int>("insurance");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("billNo");
    QTest::addColumn<QStringList>("found");
    // B0, one second before the range, and B4, at midnight after it, fall outside; B1 at the very
    // start and B3 at the last second are inside.
    QTest::newRow("all, the last day to 23:59:59") << int(WholesaleCashSale::Insurance::All) << QString() << QString()
                                                   << QStringList{QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3")};
    // B2 is the only row with a NULL SaleOnce, and it alone is listed as insured.
    QTest::newRow("insured") << int(WholesaleCashSale::Insurance::Insured) << QString() << QString() << QStringList{QStringLiteral("B2")};
    QTest::newRow("not insured") << int(WholesaleCashSale::Insurance::NotInsured) << QString() << QString()
                                 << QStringList{QStringLiteral("B1"), QStringLiteral("B3")};
    // The customer text picks B3, the only row carrying the member's Customer_ID.
    QTest::newRow("a customer") << int(WholesaleCashSale::Insurance::All) << QStringLiteral("会员K9") << QString()
                                << QStringList{QStringLiteral("B3")};
    // The quote stays part of the bill number text, so the whole text must match a bill; none
    // does, and the quote does not widen the condition.
    QTest::newRow("a quoted bill number") << int(WholesaleCashSale::Insurance::All) << QString() << QStringLiteral("B1' or '1'='1")
                                          << QStringList{};
}

void TestWholesaleCashSale::queryConditions()
{
    QFETCH(int, insurance);
    QFETCH(QString, customer);
    QFETCH(QString, billNo);
    QFETCH(QStringList, found);
    // The member is added first so its key can be written on B3.
    const int member = m_shop->addMember(QStringLiteral("K9"), 100);
    run(QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime, Stock_ID, SaleOnce, Customer_ID) values "
                       "('B0', '2026-03-09 23:59:59', %1, '8', 0), ('B1', '2026-03-10 00:00:00', %1, '8', 0), "
                       "('B2', '2026-03-11 12:00:00', %1, NULL, 0), ('B3', '2026-03-12 23:59:59', %1, '8', %2), "
                       "('B4', '2026-03-13 00:00:00', %1, '8', 0)")
            .arg(m_batch)
            .arg(member));
    WholesaleCashSale::QueryInput input;
    input.from = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
    // Ending at 23:59:59 of the last day makes both ends of the range inclusive, as B1 and B3
    // show.
    input.to = QDateTime(QDate(2026, 3, 12), QTime(23, 59, 59));
    input.insurance = WholesaleCashSale::Insurance(insurance);
    input.customer = customer;
    input.billNo = billNo;
    QCOMPARE(billsFound(input), found);
}

void TestWholesaleCashSale::writeOffFilters_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("lines");
    // All three lines whose batch exists: Rt NULL, Rt 0 and Rt 1.
    QTest::newRow("write-offs included") << int(WholesaleCashSale::WriteOffs::Included) << 3;
    // Only the lines whose Rt is NULL or 0.
    QTest::newRow("without write-offs") << int(WholesaleCashSale::WriteOffs::Excluded) << 2;
    // Only the Rt = 1 line, whose amount is −1.
    QTest::newRow("write-offs only") << int(WholesaleCashSale::WriteOffs::Only) << 1;
}

void TestWholesaleCashSale::writeOffFilters()
{
    QFETCH(int, filter);
    QFETCH(int, lines);
    // Four lines on one bill: Rt NULL, Rt 0, Rt 1 with amount −1, and one on Stock_ID 999, which
    // no Stock row has.
    run(QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime, Stock_ID, Drug_ID, SaleAmount, OutPrice, Discount, Rt) values "
                       "('B1', '2026-03-10', %1, %2, 1, 5, 100, NULL), ('B1', '2026-03-10', %1, %2, 1, 5, 100, 0), "
                       "('B1', '2026-03-10', %1, %2, -1, 5, 100, 1), ('B1', '2026-03-10', 999, %2, 1, 5, 100, 0)")
            .arg(m_batch)
            .arg(m_shop->drugOf(m_batch)));
    const ResultSet rows = m_shop->connection().query(
        QStringLiteral("UserQry"), WholesaleCashSale::billLinesStatement(QStringLiteral("B1"), WholesaleCashSale::WriteOffs(filter)));
    QCOMPARE(rows.rowCount(), lines); // the line of a batch that is gone is never listed
}

void TestWholesaleCashSale::manyBills()
{
    QStringList rows;
    // 12345 bills one second apart from midnight; the last, i = 12344, lands at 03:25:44, so all
    // fall inside the queried day.
    for (int i = 0; i < 12345; ++i) {
        rows << QStringLiteral("('N%1', '2026-03-10 %2', 1, '8')").arg(i).arg(QTime(0, 0).addSecs(i).toString(QStringLiteral("hh:mm:ss")));
        // Each insert statement carries at most 1000 rows, and i == 12344 flushes the remaining
        // 345.
        if (rows.size() == 1000 || i == 12344) {
            run(QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime, Stock_ID, SaleOnce) values ") + rows.join(QLatin1Char(',')));
            rows.clear();
        }
    }
    WholesaleCashSale::QueryInput input;
    input.from = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
    input.to = QDateTime(QDate(2026, 3, 10), QTime(23, 59, 59));
    // countStatement counts every matching bill, while the list statement stops at 10000.
    const int count = int(scalar(WholesaleCashSale::countStatement(input).text()));
    const QStringList bills = billsFound(input);
    QCOMPARE(count, 12345);
    QCOMPARE(bills.size(), 10000);
    // The earliest bill comes first in the list.
    QCOMPARE(bills.first(), QStringLiteral("N0"));
    // When the list is cut short, the counter text gives both the total and how many are shown;
    // when they agree, it gives only the count.
    QCOMPARE(WholesaleCashSale::counterText(count, int(bills.size())), QStringLiteral("计次:(总)12345,显示前10000"));
    QCOMPARE(WholesaleCashSale::counterText(3, 3), QStringLiteral("计次:3"));
}

QWN_TEST_GUILESS_MAIN(TestWholesaleCashSale)
#include "tst_wholesalecashsale.moc"
