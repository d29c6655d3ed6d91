#include "common/WorkstationSettings.h"
#include "money/Money.h"
#include "selling/BookedLine.h"
#include "selling/ReturnTill.h"
#include "selling/SplitPackTill.h"
#include "selling/TillBill.h"
#include "selling/TillCashPanel.h"
#include "selling/TillDevices.h"
#include "selling/TillMemberCard.h"
#include "tests/selling/TillFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/GuardedTest.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace qwn;

// The till's open bill as one document: its commands change the bill and say so once, the checkout
// posts its figures as numbers and leaves the next bill to the walk-in customer, and the till's
// parts show it and change it without the till's window.
class TestTillBill : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void eachCommandSaysItChangedOnce();
    void theCheckoutPostsTheDocumentsFigures();
    void theWalkInCustomerAfterAMembersSaleIsOneCall();
    void thePartsShowTheDocument();
    void aMembersRateOutsideOneToHundredIsRefused_data();
    void aMembersRateOutsideOneToHundredIsRefused();

private:
    std::unique_ptr<test::TillFixture> m_shop;
    std::unique_ptr<RetailTill> m_till;
    std::unique_ptr<SplitPackTill> m_split;
    std::unique_ptr<TillBill> m_bill;
    int m_batch = 0;
    int m_member = 0;
};

namespace {

LinePrices pricesOf(const StockRow &row, const TillBill &bill)
{
    LinePriceInput input;
    input.price = QString::number(row.retailMoney);
    input.billDiscount = QString::number(bill.discountRate());
    return *RetailTill::linePrices(input);
}

CustomerData member(int id)
{
    return {id, QStringLiteral("8001"), QStringLiteral("会员8001"), 90};
}

} // namespace

void TestTillBill::init()
{
    m_shop = std::make_unique<test::TillFixture>();
    m_batch = m_shop->addBatch(QStringLiteral("维C"), QStringLiteral("6903"), 100, 1.125, 0.5);
    m_member = m_shop->addMember(QStringLiteral("8001"), 90);
    m_till = std::make_unique<RetailTill>(m_shop->connection(), QStringLiteral("741"));
    m_split = std::make_unique<SplitPackTill>(*m_till, m_shop->connection());
    m_bill = std::make_unique<TillBill>(*m_till, *m_split);
    m_bill->startNew();
}

void TestTillBill::cleanup()
{
    m_bill.reset();
    m_split.reset();
    m_till.reset();
    m_shop.reset();
}

// A part listening to the bill redraws once a command: twice would send the amount due to the
// customer display twice.
void TestTillBill::eachCommandSaysItChangedOnce()
{
    QSignalSpy lines(m_bill.get(), &TillBill::linesChanged);
    QSignalSpy customer(m_bill.get(), &TillBill::customerChanged);
    QSignalSpy replaced(m_bill.get(), &TillBill::billReplaced);
    const StockRow row = m_shop->stockRow(m_batch);
    m_bill->addLine(row, QStringLiteral("13"), pricesOf(row, *m_bill));
    QCOMPARE(lines.count(), 1);
    QCOMPARE(m_bill->totals().totalAfter, 14.63);
    m_bill->setCustomer(member(m_member));
    QCOMPARE(lines.count(), 2);
    QCOMPARE(customer.count(), 1);
    // Repriced: 13 x 1.125 at 90 % is 13.1625, booked 13.16.
    QCOMPARE(money::text(m_bill->totals().totalAfter), QStringLiteral("13.16"));
    m_bill->removeLine(0, true);
    QCOMPARE(lines.count(), 3);
    QCOMPARE(m_bill->lineCount(), 2);
    QCOMPARE(m_bill->totals().totalAfter, 0.0);
    const QString held = m_bill->billNo();
    m_bill->hold();
    QCOMPARE(replaced.count(), 1);
    QVERIFY(m_bill->isEmpty());
    m_bill->takeBack(held);
    QCOMPARE(replaced.count(), 2);
    QCOMPARE(m_bill->lineCount(), 2);
    QCOMPARE(lines.count(), 5);
}

// The checkout posts the bill's figures as the document booked them, whatever the boxes of a
// window would hold, and the change from the cash it was given.
void TestTillBill::theCheckoutPostsTheDocumentsFigures()
{
    m_bill->setCustomer(member(m_member));
    const StockRow row = m_shop->stockRow(m_batch);
    m_bill->addLine(row, QStringLiteral("13"), pricesOf(row, *m_bill));
    m_bill->addLine(row, QStringLiteral("1"), pricesOf(row, *m_bill));
    m_bill->setCash(20);
    const CheckoutInput input = m_bill->checkoutInput(true, true);
    // 14.63 + 1.13 before, 13.16 + 1.01 after: the sums of the lines, not the rounded sums (15.75, 14.18).
    QCOMPARE(money::text(input.totalBefore), QStringLiteral("15.76"));
    QCOMPARE(money::text(input.totalAfter), QStringLiteral("14.17"));
    QCOMPARE(input.discountRate, 90.0);
    QCOMPARE(input.cash, 20.0);
    QCOMPARE(input.customerId, m_member);
    QVERIFY(input.member);
    const QString bill = m_bill->billNo();
    const QString serial = m_bill->checkout(true, true);
    QVERIFY(!serial.isEmpty());
    const auto posted = [&](const char *column) {
        return money::text(m_shop->scalar(QStringLiteral("select %1 from SaleTotal where sale_id='%2'").arg(QLatin1String(column), bill)));
    };
    QCOMPARE(posted("saleMoney"), QStringLiteral("15.76"));
    QCOMPARE(posted("trueMoney"), QStringLiteral("14.17"));
    QCOMPARE(posted("ZhaoMoney"), QStringLiteral("5.83"));
    QCOMPARE(money::text(m_shop->scalar(QStringLiteral("select sum(TotalMoney) from viewSaleRetail where Sale_id='%1'").arg(bill))),
             QStringLiteral("14.17"));
}

// After a member's sale the checkout itself returns the bill to the walk-in customer: the next
// lines are booked to nobody, at the ordinary price and without the member's rate.
void TestTillBill::theWalkInCustomerAfterAMembersSaleIsOneCall()
{
    QSignalSpy customer(m_bill.get(), &TillBill::customerChanged);
    m_bill->setCustomer(member(m_member));
    const StockRow row = m_shop->stockRow(m_batch);
    m_bill->addLine(row, QStringLiteral("2"), pricesOf(row, *m_bill));
    m_bill->setCash(5);
    const QString paid = m_bill->billNo();
    m_bill->checkout(false, true);
    QCOMPARE(customer.count(), 2);
    QVERIFY(!m_bill->member());
    QCOMPARE(m_bill->discountRate(), 100.0);
    QVERIFY(m_bill->billNo() != paid);
    QVERIFY(m_bill->isEmpty());
    m_bill->addLine(row, QStringLiteral("2"), pricesOf(row, *m_bill));
    const ResultSet line = m_shop->connection().query(
        QStringLiteral("UserQry"), QStringLiteral("select Customer_ID, Discount from SaleTemp where Sale_ID='%1'").arg(m_bill->billNo()));
    QCOMPARE(line.value(0, 0).toInt(), 0);
    QCOMPARE(line.value(0, 1).toDouble(), 100.0);
    QCOMPARE(money::text(m_bill->totals().totalAfter), QStringLiteral("2.25"));
    QCOMPARE(m_shop->scalar(QStringLiteral("select count(*) from CustomerDetail where Sale_ID='%1'").arg(paid)), 1.0);
}

// The cash panel and the member card stand on the document alone: a card applied there reprices
// the bill, the panel shows its booked figures, and a checkout empties the card box.
void TestTillBill::thePartsShowTheDocument()
{
    test::ScriptedAnswerer messages;
    QWidget window;
    TillDevices devices(WorkstationSettings(), &window);
    TillCashPanel panel(*m_bill, devices, false, &window);
    QLineEdit barCode(&window);
    TillMemberCard card(*m_bill, m_shop->connection(), devices, &barCode, false, &window);
    card.buildGroup(&window);
    card.resetCustomers();
    const StockRow row = m_shop->stockRow(m_batch);
    m_bill->addLine(row, QStringLiteral("13"), pricesOf(row, *m_bill));
    QCOMPARE(panel.totalBefore()->text(), QStringLiteral("14.63"));
    QCOMPARE(panel.totalAfter()->text(), QStringLiteral("14.63"));

    card.cardBox()->setText(QStringLiteral("8001"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    card.key(&enter);
    QCOMPARE(m_bill->customer().CustomerID, m_member);
    QCOMPARE(card.customerBox()->currentText(), QStringLiteral("会员8001"));
    QCOMPARE(panel.discount()->text(), QStringLiteral("90"));
    QCOMPARE(panel.totalAfter()->text(), QStringLiteral("13.16"));

    panel.cash()->setText(QStringLiteral("20"));
    QCOMPARE(m_bill->cash(), std::optional<double>(20));
    m_bill->checkout(false, true);
    QVERIFY(card.cardBox()->text().isEmpty());
    QCOMPARE(card.customerBox()->currentText(), TillMemberCard::kWalkIn);
    QCOMPARE(panel.discount()->text(), QStringLiteral("100"));
    QCOMPARE(panel.totalAfter()->text(), QStringLiteral("0.00"));
    QVERIFY(messages.shown().isEmpty());
}

void TestTillBill::aMembersRateOutsideOneToHundredIsRefused_data()
{
    QTest::addColumn<bool>("returnTill");
    QTest::addColumn<QString>("rate"); // the member 8003's stored DisCount, as SQL
    QTest::addColumn<bool>("cardFirst");
    QTest::addColumn<bool>("memberBefore"); // the member 8001 (90 %) is applied before 8003's card
    QTest::addColumn<bool>("taken");        // 8003's card is taken, at 100 %
    for (const bool returnTill : {false, true}) {
        for (const char *rate : {"150", "-10"})
            QTest::addRow("%s, %s %%, card after the lines", returnTill ? "return" : "sale", rate) << returnTill << rate << false << false
                                                                                                  << false;
    }
    QTest::newRow("sale, 150 %, card first") << false << "150" << true << false << false;
    QTest::newRow("return, -10 %, card first") << true << "-10" << true << false << false;
    QTest::newRow("sale, 1000 %, after the member 8001") << false << "1000" << false << true << false;
    // The rate every new member starts with.
    QTest::newRow("sale, 100 %, after the member 8001: taken") << false << "100" << false << true << true;
    QTest::newRow("return, 100 %, card first: taken") << true << "100" << true << false << true;
    // A rate stored as 0 would price every line at nothing; no rate stored (as older imports left
    // a blank cell) is no discount, as an empty rate is.
    QTest::newRow("sale, 0 %, card first") << false << "0" << true << false << false;
    QTest::newRow("sale, 0 %, card after the lines") << false << "0" << false << false << false;
    QTest::newRow("return, 0 %, card first") << true << "0" << true << false << false;
    QTest::newRow("return, 0 %, after the member 8001") << true << "0" << false << true << false;
    QTest::newRow("sale, no rate, card first: taken") << false << "NULL" << true << false << true;
    QTest::newRow("sale, no rate, after the lines: taken") << false << "NULL" << false << false << true;
    QTest::newRow("return, no rate, card first: taken") << true << "NULL" << true << false << true;
    QTest::newRow("return, no rate, after the member 8001: taken") << true << "NULL" << false << true << true;
}

// A member whose stored rate lies outside 1..100 (an imported 150 or -10) would make a bill above
// its price or below nothing. Both tills refuse the card with the message a line gets for such a
// rate, whether the card comes before the lines or after them; the card is not taken, the bill
// keeps its customer and prices and posts them. A member at 100 % lies within and is taken, and
// so is one whose rate is empty, at 100 %.
void TestTillBill::aMembersRateOutsideOneToHundredIsRefused()
{
    QFETCH(bool, returnTill);
    QFETCH(QString, rate);
    QFETCH(bool, cardFirst);
    QFETCH(bool, memberBefore);
    QFETCH(bool, taken);
    SocketConnection &connection = m_shop->connection();
    const int refused = m_shop->addMember(QStringLiteral("8003"), 100);
    connection.execute(QStringLiteral("CommandQry"), QStringLiteral("update Customer set DisCount=%1 where Customer_ID=%2").arg(rate).arg(refused));
    std::unique_ptr<RetailTill> till;
    if (returnTill)
        till = std::make_unique<ReturnTill>(connection, QStringLiteral("741"));
    else
        till = std::make_unique<RetailTill>(connection, QStringLiteral("741"));
    SplitPackTill split(*till, connection);
    TillBill bill(*till, split);
    bill.startNew();
    test::ScriptedAnswerer messages;
    QWidget window;
    TillDevices devices(WorkstationSettings(), &window);
    QLineEdit barCode(&window);
    TillMemberCard card(bill, connection, devices, &barCode, returnTill, &window);
    card.buildGroup(&window);
    card.resetCustomers();
    const auto give = [&card](const QString &number) {
        card.cardBox()->setText(number);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        card.key(&enter);
    };

    if (memberBefore)
        give(QStringLiteral("8001"));
    if (cardFirst)
        give(QStringLiteral("8003"));
    const StockRow row = m_shop->stockRow(m_batch);
    bill.addLine(row, QStringLiteral("13"), pricesOf(row, bill));
    if (!cardFirst)
        give(QStringLiteral("8003"));
    QCOMPARE(messages.texts(), taken ? QStringList() : QStringList{QStringLiteral("输入折扣应为：1-100 的数，请重输!")});
    const int customer = taken ? refused : memberBefore ? m_member : 0;
    QCOMPARE(bill.customer().CustomerID, customer);
    QCOMPARE(card.cardBox()->text(), taken ? QStringLiteral("8003") : memberBefore ? QStringLiteral("8001") : QString());
    QCOMPARE(card.customerBox()->currentText(),
             taken ? QStringLiteral("会员8003") : memberBefore ? QStringLiteral("会员8001") : TillMemberCard::kWalkIn);
    // 13 x 1.125 at the rate the bill has: 14.63, or 13.16 at 90 %.
    const QString due = customer == m_member ? QStringLiteral("13.16") : QStringLiteral("14.63");
    QCOMPARE(money::text(bill.totals().totalAfter), due);

    bill.setCash(20);
    const QString posted = bill.billNo();
    bill.checkout(false, true);
    const double sign = returnTill ? -1 : 1;
    QCOMPARE(money::text(m_shop->scalar(QStringLiteral("select sum(%1) from SaleDetail where Sale_ID='%2'")
                                            .arg(BookedLine::dueExpression().text(), posted))),
             money::text(sign * due.toDouble()));
    QCOMPARE(m_shop->scalar(QStringLiteral("select count(*) from CustomerDetail where Customer_ID=%1").arg(refused)), taken ? 1.0 : 0.0);
    QCOMPARE(money::text(m_shop->scalar(QStringLiteral("select Consume from Customer where Customer_ID=%1").arg(refused))),
             money::text(taken ? sign * due.toDouble() : 0));
    QCOMPARE(m_shop->scalar(QStringLiteral("select count(*) from CustomerDetail where Customer_ID=%1").arg(m_member)),
             customer == m_member ? 1.0 : 0.0);
}

QWN_TEST_MAIN(TestTillBill)
#include "tst_tillbill.moc"
