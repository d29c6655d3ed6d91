/*
 * Tests ReceiptComposer against bill lines that a real RetailTill or ReturnTill books in a
 * TillFixture shop holding two batches. init builds a fresh shop, login and open sale bill for
 * each test function. Each test adds lines, takes the till's billLines and RetailTill::totals, and
 * passes them with the edited login and kLayout to checkout, reprint or templateVariables. It then
 * compares the returned RawReceipt or RawReprint fields and the text that rawReceiptLines or
 * rawReprintLines renders from them. The same composer is checked built for the sale till and for
 * the return till.
 */
#include "common/login/LoginState.h"
#include "money/Money.h"
#include "selling/RawReceipt.h"
#include "selling/ReceiptComposer.h"
#include "selling/RetailTill.h"
#include "selling/ReturnTill.h"
#include "tests/selling/TillFixture.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

// Lets QTest::addColumn and QFETCH carry the optional cash amount in templateVariables_data, where
// an empty optional stands for cash not typed yet.
Q_DECLARE_METATYPE(std::optional<double>)

// The till's receipts made from its bill lines: the open bill at checkout and a posted bill reprinted,
// at the sale till and at the return till.
class TestReceiptComposer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void checkoutReceipt_data();
    void checkoutReceipt();
    void reprint_data();
    void reprint();
    void savingAgainstOrdinaryPrices_data();
    void savingAgainstOrdinaryPrices();
    void templateVariables_data();
    void templateVariables();

private:
    // Adds a line at the stock row's retail price in all three LinePrices slots, so nothing is
    // saved apart from the given discount rate.
    void addLine(int stockId, const QString &quantity, double discount);

    // Rebuilt by init for every test function, so bills and stock left by one test never reach the
    // next.
    std::unique_ptr<test::TillFixture> m_shop;
    std::unique_ptr<RetailTill> m_till;
    // A copy of the fixture's login, edited in init before any composer reads it.
    LoginState m_login;
    // Stock ids returned by addBatch; the expected figures rely on 阿莫西林 retailing at 12.50 and
    // 维生素C片 at 3.00.
    int m_amoxicillin = 0;
    int m_vitamin = 0;
};

namespace {

// The checkout test finds 3 on the receipt as priceDecimals, 2 as feedLines and the three footers
// as given, the empty middle one included.
const ReceiptLayout kLayout{3, true, {QStringLiteral("谢谢惠顾"), QString(), QStringLiteral("祝您健康")}, 2};

} // namespace

void TestReceiptComposer::init()
{
    m_shop = std::make_unique<test::TillFixture>();
    m_amoxicillin = m_shop->addBatch(QStringLiteral("阿莫西林"), QStringLiteral("6901"), 10, 12.5, 8);
    m_vitamin = m_shop->addBatch(QStringLiteral("维生素C片"), QStringLiteral("6902"), 20, 3, 1);
    m_login = m_shop->set().login();
    m_login.FCompanyName = QStringLiteral("岚川大药房");
    m_login.FCompanyTel = QStringLiteral("0571-8888888");
    // The trailing space is deliberate: the checkout receipt and the template's 收银员 give "741"
    // trimmed, while a reprint keeps "741 " as it stands.
    m_login.FUserID = QStringLiteral("741 ");
    // Read back as the checkout receipt's printTotals flag.
    m_login.FBillPrintTotals = true;
    m_till = std::make_unique<RetailTill>(m_shop->connection(), QStringLiteral("741"));
    m_till->startBill();
}

void TestReceiptComposer::cleanup()
{
    // The till was built over the shop's connection, so it is dropped before the shop.
    m_till.reset();
    m_shop.reset();
}

void TestReceiptComposer::addLine(int stockId, const QString &quantity, double discount)
{
    const StockRow row = m_shop->stockRow(stockId);
    m_till->addLine(row, quantity, LinePrices{row.retailMoney, row.retailMoney, row.retailMoney, discount}, 0);
}

void TestReceiptComposer::checkoutReceipt_data()
{
    QTest::addColumn<bool>("returnTill");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("dueLabel");
    QTest::newRow("sale") << false << QStringLiteral("零售单") << QStringLiteral("应付:");
    QTest::newRow("return") << true << QStringLiteral("零售退货单") << QStringLiteral("应退:");
}

// The lines print at their price before the bill's discount, the sums tell both amounts, and
// the figures are those the screen shows.
void TestReceiptComposer::checkoutReceipt()
{
    QFETCH(bool, returnTill);
    QFETCH(QString, title);
    QFETCH(QString, dueLabel);
    // 2 x 12.50 at 100 and 3 x 3.00 at 90: the lines print 25 and 9, totalBefore is 34.00, the 10
    // % off 9 saves 0.90, and 34.00 - 0.90 = 33.10 is due.
    addLine(m_amoxicillin, QStringLiteral("2"), 100);
    addLine(m_vitamin, QStringLiteral("3"), 90);
    TillScreen screen;
    screen.serverTime = QDateTime(QDate(2024, 12, 13), QTime(10, 15));
    screen.member = true;
    screen.cardText = QStringLiteral("8001");
    screen.memberCountPoint = 7;

    const ResultSet lines = m_till->billLines();
    const RawReceipt r =
        ReceiptComposer(m_login, returnTill, kLayout).checkout(m_till->billNo(), lines, RetailTill::totals(lines), 40, screen);
    QCOMPARE(r.titleWord, title);
    QCOMPARE(r.dueLabel, dueLabel);
    // A return receipt is negated and the serial applies only at the sale till.
    QCOMPARE(r.negated, returnTill);
    QCOMPARE(r.serialApplies, !returnTill);
    QCOMPARE(r.companyName, QStringLiteral("岚川大药房"));
    QCOMPARE(r.userId, QStringLiteral("741"));
    QCOMPARE(r.billNo, m_till->billNo());
    QCOMPARE(r.lines.size(), 2);
    QCOMPARE(r.lines.at(0).drugName, QStringLiteral("阿莫西林"));
    QCOMPARE(r.lines.at(0).money, 25.0);
    QCOMPARE(r.lines.at(1).drugName, QStringLiteral("维生素C片"));
    QCOMPARE(r.lines.at(1).amount, 3.0);
    QCOMPARE(r.lines.at(1).price, 3.0);
    QCOMPARE(r.lines.at(1).money, 9.0);
    QCOMPARE(r.totalBefore, QStringLiteral("34.00"));
    QCOMPARE(r.saved, 0.9);
    QCOMPARE(r.totalAfter, QStringLiteral("33.10"));
    QCOMPARE(r.itemCount, QStringLiteral("5.00"));
    QCOMPARE(r.change, QStringLiteral("6.90"));
    QVERIFY(r.printTotals);
    QCOMPARE(r.priceDecimals, 3);
    QCOMPARE(r.footers, kLayout.footers);
    QCOMPARE(r.feedLines, 2);
    const QStringList printed = rawReceiptLines(r);
    // The first printed line ends with the company name followed by the title word.
    QVERIFY(printed.constFirst().endsWith(QStringLiteral("岚川大药房") + title));
    QVERIFY(printed.join(u'\n').contains(QStringLiteral("谢谢惠顾")));
}

void TestReceiptComposer::reprint_data()
{
    QTest::addColumn<bool>("returnTill"); // the till that reprints
    QTest::addColumn<bool>("returnBill"); // the bill was paid out at the return till
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("herbal");
    QTest::newRow("sale") << false << false << QStringLiteral("零售单") << true;
    QTest::newRow("return: never the herbal body") << true << true << QStringLiteral("零售退货单") << false;
    QTest::newRow("a return reprinted at the sale till") << false << true << QStringLiteral("零售退货单") << false;
}

// A posted line prints at its amount after the discount.
void TestReceiptComposer::reprint()
{
    QFETCH(bool, returnTill);
    QFETCH(bool, returnBill);
    QFETCH(QString, title);
    QFETCH(bool, herbal);
    // A return bill needs a ReturnTill; the sale till init opened is replaced, and the new till
    // starts its own bill.
    if (returnBill) {
        m_till = std::make_unique<ReturnTill>(m_shop->connection(), QStringLiteral("741"));
        m_till->startBill();
    }
    // 2 x 12.50 at 90 posts 22.50, negative on a return till.
    addLine(m_amoxicillin, QStringLiteral("2"), 90);
    m_till->checkout(CheckoutInput{25, 100, 22.5, 22.5, 0, QString(), false, 0, false, true});
    const QString bill = m_till->billNo();
    // The quantity and amount of the posted bill, taken from the database rather than from the
    // screen.
    const auto [quantity, amount] = m_till->reprintSums(bill);
    TillScreen screen;
    // Only a sale bill reprinted at the sale till keeps herbal set; a return bill drops it
    // whichever till reprints it.
    screen.herbal = true;
    screen.doses = 3;
    screen.passelNoManu = true;

    // The 2 passed here comes back as nth, and screen.doses comes back as lastDoses.
    const RawReprint p = ReceiptComposer(m_login, returnTill, kLayout).reprint(bill, 2, m_till->reprintLines(bill, true), quantity, amount, screen);
    // The title follows the bill rather than the till: the third row reprints a return at the sale
    // till and still gets 零售退货单.
    QCOMPARE(p.titleWord, title);
    QCOMPARE(p.herbal, herbal);
    QCOMPARE(p.userId, QStringLiteral("741 "));
    QCOMPARE(p.billNo, bill);
    QCOMPARE(p.nth, 2);
    QCOMPARE(p.lastDoses, 3);
    QCOMPARE(p.lines.size(), 1);
    QCOMPARE(p.lines.at(0).drugName, QStringLiteral("阿莫西林"));
    // The unit price stays 12.50 while the money is the discounted 22.50, unlike checkout, which
    // prints 25.
    QCOMPARE(p.lines.at(0).price, 12.5);
    // A return's lines are posted negative and reprinted as they stand.
    const double sign = returnBill ? -1 : 1;
    QCOMPARE(p.lines.at(0).money, 22.5 * sign);
    QCOMPARE(p.quantity, 2.0 * sign);
    QCOMPARE(p.amount, 22.5 * sign);
    QCOMPARE(p.priceDecimals, 3);
    const QStringList printed = rawReprintLines(p);
    QVERIFY(printed.constFirst().endsWith(QStringLiteral("岚川大药房") + title));
    QVERIFY(printed.join(u'\n').contains(QStringLiteral("祝您健康")));
}

void TestReceiptComposer::savingAgainstOrdinaryPrices_data()
{
    QTest::addColumn<bool>("returnTill");
    QTest::addColumn<double>("memberPrice"); // of 阿莫西林 (12.50); 0: sold at 12.50
    QTest::addColumn<double>("discount");    // the bill's rate on both lines
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("saved");       // empty: none printed
    QTest::addColumn<bool>("ordinaryStored"); // false: 阿莫西林's line was stored without its ordinary price
    // 3 x 阿莫西林 and 2 x 维生素C片 at 3.00, which has no member price; ordinary 37.50 + 6.00.
    QTest::newRow("member prices and 90 %") << false << 11.0 << 90.0 << "39.00" << "35.10" << "8.40" << true;
    QTest::newRow("member prices alone") << false << 11.0 << 100.0 << "39.00" << "39.00" << "4.50" << true;
    // 90 % of 43.50 is 39.15, which saves 4.35.
    QTest::newRow("90 % alone") << false << 0.0 << 90.0 << "43.50" << "39.15" << "4.35" << true;
    QTest::newRow("ordinary prices, no discount") << false << 0.0 << 100.0 << "43.50" << "43.50" << "" << true;
    QTest::newRow("return: member prices and 90 %") << true << 11.0 << 90.0 << "39.00" << "35.10" << "8.40" << true;
    QTest::newRow("return: ordinary prices, no discount") << true << 0.0 << 100.0 << "43.50" << "43.50" << "" << true;
    // A line sold above its ordinary price saves less than nothing: 已优惠 prints below zero, as
    // it is not 0.
    QTest::newRow("sold above the ordinary price") << false << 13.5 << 100.0 << "46.50" << "46.50" << "-3.00" << true;
    QTest::newRow("return: sold above the ordinary price") << true << 13.5 << 100.0 << "46.50" << "46.50" << "-3.00" << true;
    // The line is measured at the price it is sold at: the discount is saved, the member price not.
    QTest::newRow("member prices and 90 %, no ordinary price stored") << false << 11.0 << 90.0 << "39.00" << "35.10" << "3.90" << false;
}

// 已优惠 is what the bill saves against the ordinary prices, the member prices' saving with the
// discount, on the raw receipt and among the template's variables alike; none where the bill is
// sold at the ordinary prices without a discount. 合计 and 应付 stay as booked.
void TestReceiptComposer::savingAgainstOrdinaryPrices()
{
    QFETCH(bool, returnTill);
    QFETCH(double, memberPrice);
    QFETCH(double, discount);
    QFETCH(QString, before);
    QFETCH(QString, due);
    QFETCH(QString, saved);
    QFETCH(bool, ordinaryStored);
    const QString user = QStringLiteral("741");
    std::unique_ptr<RetailTill> till =
        returnTill ? std::make_unique<ReturnTill>(m_shop->connection(), user) : std::make_unique<RetailTill>(m_shop->connection(), user);
    till->startBill();
    const StockRow amoxicillin = m_shop->stockRow(m_amoxicillin);
    // The line sells at the member price when the row gives one and at the retail price otherwise;
    // the third LinePrices slot carries the ordinary 12.50 that the saving is measured against.
    const double sold = memberPrice > 0 ? memberPrice : amoxicillin.retailMoney;
    till->addLine(amoxicillin, QStringLiteral("3"), LinePrices{sold, sold, amoxicillin.retailMoney, discount}, 1);
    const StockRow vitamin = m_shop->stockRow(m_vitamin);
    till->addLine(vitamin, QStringLiteral("2"), LinePrices{vitamin.retailMoney, vitamin.retailMoney, vitamin.retailMoney, discount}, 1);
    // Nulls the line's OutPriceTemp on the open bill, which is the row's case of the ordinary
    // price not being stored.
    if (!ordinaryStored)
        m_shop->connection().execute(QStringLiteral("CommandQry"), QStringLiteral("update SaleTemp set OutPriceTemp=Null where Sale_ID='%1' and Stock_ID=%2")
                                                                      .arg(till->billNo())
                                                                      .arg(m_amoxicillin));
    const ResultSet lines = till->billLines();
    const BillTotals totals = RetailTill::totals(lines);
    // The till's own totals must already match the row, so any later difference lies in the
    // composer.
    QCOMPARE(money::text(totals.totalBefore), before);
    QCOMPARE(money::text(totals.totalAfter), due);

    TillScreen screen;
    // The customer counts as a member whenever a member price or a discount applies.
    screen.member = memberPrice > 0 || discount < 100;
    screen.cardText = QStringLiteral("8001");
    const ReceiptComposer composer(m_login, returnTill, kLayout);
    const QStringList printed = rawReceiptLines(composer.checkout(till->billNo(), lines, totals, 50, screen));
    const QString label = returnTill ? QStringLiteral("应退:") : QStringLiteral("应付:");
    // Gives the first printed line with the prefix, or an empty string, which then fails the
    // comparison.
    const auto printedLine = [&](const QString &start) {
        for (const QString &line : printed) {
            if (line.startsWith(start))
                return line;
        }
        return QString();
    };
    // For example "合计:   39.00 已优惠:  8.40": the total is right-justified to 8, and the saving to 6
    // only when one is printed.
    QCOMPARE(printedLine(QStringLiteral("合计:")),
             QStringLiteral("合计:") + before.rightJustified(8) + (saved.isEmpty() ? QString() : QStringLiteral(" 已优惠:") + saved.rightJustified(6)));
    // Only the start is compared, since the due line carries more text after the amount.
    QVERIFY(printedLine(label).startsWith(label + due.rightJustified(8)));

    const QList<QPair<QString, QString>> variables = composer.templateVariables(totals, 50, screen.cardText);
    // A missing name yields "(not set)", kept apart from the empty string that means no saving.
    const auto variable = [&](const QString &name) {
        for (const auto &[key, value] : variables) {
            if (key == name)
                return value;
        }
        return QStringLiteral("(not set)");
    };
    QCOMPARE(variable(QStringLiteral("合计")), before);
    QCOMPARE(variable(QStringLiteral("已优惠")), saved);
    QCOMPARE(variable(QStringLiteral("应付")), due);
}

void TestReceiptComposer::templateVariables_data()
{
    QTest::addColumn<bool>("returnTill");
    QTest::addColumn<double>("due");
    QTest::addColumn<std::optional<double>>("cash");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("member");
    QTest::newRow("whole cash, change to the dime") << false << 18.8 << std::optional<double>(50) << "" << "50.00" << "31.20" << "";
    // 20 - 19.56 must print as 0.44 even though the double difference is not exact.
    QTest::newRow("change of a binary difference") << false << 19.56 << std::optional<double>(20) << "" << "20.00" << "0.44" << "";
    // 20.005 is booked as 20.01, and 20.01 - 12.50 = 7.51.
    QTest::newRow("half a cent rounds up as booked") << false << 12.5 << std::optional<double>(20.005) << "8001" << "20.01" << "7.51" << "8001";
    // Cash short of the amount due gives negative change, 25 - 30 = -5.00.
    QTest::newRow("a member on account") << false << 30.0 << std::optional<double>(25) << "8001" << "25.00" << "-5.00" << "8001";
    QTest::newRow("cash not typed yet") << false << 12.5 << std::optional<double>() << "" << "" << "" << "";
    // A return marks both the amount paid and the member with its suffix.
    QTest::newRow("return") << true << 10.0 << std::optional<double>(10) << "8001" << "10.00[退货]" << "0.00" << "8001(退货)";
}

// A template receipt prints the cash and the change to the cent, as the raw receipt and the voice
// give them, so that 付款 less 找还 is 应付 on paper.
void TestReceiptComposer::templateVariables()
{
    QFETCH(bool, returnTill);
    QFETCH(double, due);
    QFETCH(std::optional<double>, cash);
    QFETCH(QString, card);
    QFETCH(QString, paid);
    QFETCH(QString, change);
    QFETCH(QString, member);
    BillTotals totals;
    // Equal before and after totals leave 已优惠 empty.
    totals.totalBefore = due;
    totals.totalAfter = due;
    const QList<QPair<QString, QString>> variables = ReceiptComposer(m_login, returnTill, kLayout).templateVariables(totals, cash, card);
    const QList<QPair<QString, QString>> expected{{QStringLiteral("合计"), money::text(due)},
                                                  {QStringLiteral("已优惠"), QString()},
                                                  {QStringLiteral("应付"), money::text(due)},
                                                  {QStringLiteral("付款"), paid},
                                                  {QStringLiteral("找还"), change},
                                                  {QStringLiteral("收银员"), QStringLiteral("741")},
                                                  {QStringLiteral("会员"), member}};
    // The whole list is compared, so the order of the pairs is checked as well.
    QCOMPARE(variables, expected);
    if (cash)
        QCOMPARE(money::text(paid.section(u'[', 0, 0).toDouble() - change.toDouble()), money::text(due));
}

QWN_TEST_GUILESS_MAIN(TestReceiptComposer)
#include "tst_receiptcomposer.moc"
