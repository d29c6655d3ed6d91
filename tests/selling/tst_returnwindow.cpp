/*
 * Drives the return till window (TfrmReturnRetail2) through a test::Till fixture with simulated
 * scans and key presses, then checks four things: the window's widgets, the rows in the shop
 * database via shop.scalar, the bytes sent to the receipt device, and the texts the scripted
 * answerer recorded. openReturnTill builds a till and waits until the bar-code box holds the
 * cursor, so every test starts from the same keyboard state. payOutBy performs the F8 cash payment
 * that most tests end with. Each test owns its till through a unique_ptr. It clears the message
 * log and queues its answers, in the order the questions will come, before the action that asks
 * them.
 */
#include "common/GbText.h"
#include "platform/devices/ReceiptDevice.h"
#include "os/AppPath.h"
#include "data/NumberText.h"
#include "money/Money.h"
#include "selling/BookedLine.h"
#include "selling/TfrmReturnRetail2.h"
#include "tests/selling/TillFixture.h"
#include "tests/selling/TillWindow.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/support/GuardedTest.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace qwn;

// The return till as a cashier works it: goods scanned back, paid out, the receipt printed.
class TestReturnWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensOnTheReturnPage();
    void payOut_data();
    void payOut();
    void memberRefundWhicheverComesFirst_data();
    void memberRefundWhicheverComesFirst();
    void aFailedCheckoutLeavesTheBillOpen();
    void expiredBatchIsRefused();
    void holdingKeysDoNothingAndF12FollowsTheMenu_data();
    void holdingKeysDoNothingAndF12FollowsTheMenu();
    void reprint_data();
    void reprint();
    void closesWithoutAQuestion();
};

namespace {

// Returns a heap till that the caller owns; every test wraps it in a unique_ptr. adjustLogin runs
// on the LoginState before the window opens, which is how payOut sets FAllowHang per row.
test::Till *openReturnTill(const QString &ini = test::kDefaultIni, const std::function<void(LoginState &)> &adjustLogin = {})
{
    auto *till = new test::Till(ini, QStringLiteral("'A','AB'"), QString(), adjustLogin, {}, true);
    // The other pages are hidden from the start; the page timer gives the bar-code box the cursor.
    till->waitForSaleTab();
    // qWaitFor keeps the event loop running while it polls, so the page timer can fire. qFatal
    // stops the whole run, because every key-driven test below assumes the bar-code box already
    // has focus.
    if (!QTest::qWaitFor([till] { return till->child("EdtItemNO")->hasFocus(); }))
        qFatal("the bar-code box never got the cursor");
    return till;
}

// F8 in the bar-code box opens the cash entry, and Return submits the typed amount. Any question
// this raises is answered from what the caller queued beforehand.
void payOutBy(test::Till &till, const QString &cash)
{
    QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F8);
    QTest::keyClicks(till.child("EdtXianjin"), cash);
    QTest::keyClick(till.child("EdtXianjin"), Qt::Key_Return);
}

} // namespace

void TestReturnWindow::opensOnTheReturnPage()
{
    std::unique_ptr<test::Till> till(openReturnTill());
    QCOMPARE(till->window->objectName(), QStringLiteral("frmReturnRetail2"));
    QCOMPARE(till->window->windowTitle(), QStringLiteral("药品零售退货管理(Pos)"));
    // A return bill number starts with TS.
    QVERIFY(till->window->FBillNo().startsWith(QStringLiteral("TS")));
    auto *pages = till->child<QTabWidget>("PageControl1");
    QCOMPARE(pages->count(), 4);
    QCOMPARE(pages->tabText(0), QStringLiteral("药品零售退货"));
    // Pages 1 to 3 exist but stay hidden, leaving only the return page on show.
    for (int page = 1; page < 4; ++page)
        QVERIFY(!pages->isTabVisible(page));
    QVERIFY(till->child("EdtItemNO")->hasFocus());
    // The customer box starts on the walk-in customer and is disabled; a member is chosen only
    // through the F7 card entry used in payOut.
    auto *customer = till->child<QComboBox>("CbxCustomer");
    QCOMPARE(customer->currentText(), QStringLiteral("普通客户"));
    QVERIFY(!customer->isEnabled());
    QVERIFY(!till->child<QPushButton>("SpeedButton5")->isEnabled());
    QVERIFY(!till->child<QPushButton>("SpeedButton6")->isEnabled());
    // The snapshot lists a window's own controls, so it is taken of the till on its own.
    {
        // A second window is built on the same context at a fixed size, so the golden text does
        // not depend on the test screen. The block destroys it before the screenshot part runs.
        TfrmReturnRetail2 alone(till->context);
        alone.resize(1280, 760);
        alone.show();
        QVERIFY(QTest::qWaitForWindowExposed(&alone));
        test::compareWithGolden(test::windowSnapshot(&alone), QStringLiteral("tests/selling/golden/returnretail2.txt"));
    }
    // Screenshots are taken only when the variable names a folder. One shows the pinyin search
    // open over a two-line bill, the other shows the cash entry with 20 typed in.
    if (qEnvironmentVariableIsSet("QWN6100_SCREENSHOTS")) {
        const QString folder = qEnvironmentVariable("QWN6100_SCREENSHOTS") + QLatin1Char('/');
        // A second batch under bar code 6902 gives the screenshot two different lines.
        till->shop.addBatch(QStringLiteral("维生素C片"), QStringLiteral("6902"), 20, 3, 1);
        till->scan(QStringLiteral("6901"));
        till->scan(QStringLiteral("6902"));
        QLineEdit *pinyin = till->child("EdtPY_Code");
        pinyin->setFocus();
        QTest::keyClicks(pinyin, QStringLiteral("py"));
        // The pause lets the pinyin drop-down draw before the grab.
        QTest::qWait(300);
        till->area.grab().save(folder + QStringLiteral("returnretail2.png"));
        // Escape closes the pinyin search so that F8 reaches the bar-code box.
        QTest::keyClick(pinyin, Qt::Key_Escape);
        QTest::keyClick(till->child("EdtItemNO"), Qt::Key_F8);
        QTest::keyClicks(till->child("EdtXianjin"), QStringLiteral("20"));
        QTest::qWait(300);
        till->area.grab().save(folder + QStringLiteral("returnretail2-cash.png"));
    }
}

void TestReturnWindow::payOut_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<int>("allowHang");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<int>("confirm");       // the answer to the last question; -1: none asked
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("posted");
    QTest::addColumn<double>("ledger");     // the member's ledger amount; 0: no row

    // The confirmation asked before every payment that passes the amount check.
    const QString pay = QStringLiteral("确定付款吗？");
    // Two packs at 12.50 make 25.00 due for a walk-in. Paying exactly 25 posts the bill, while 24
    // is refused before any confirmation question is asked.
    QTest::newRow("walk-in, paid out") << "" << 0 << "25" << int(MsgOk) << QStringList{pay} << true << 0.0;
    QTest::newRow("walk-in, cancelled") << "" << 0 << "25" << int(MsgCancel) << QStringList{pay} << false << 0.0;
    QTest::newRow("walk-in, too little") << "" << 0 << "24" << -1 << QStringList{QStringLiteral("普通会员，付款金额不足，不能结帐！")} << false
                                         << 0.0;
    // With card 8001 the same two packs come to 22.50, and the member's ledger gets -22.5.
    QTest::newRow("member, paid out") << "8001" << 0 << "22.5" << int(MsgOk) << QStringList{pay} << true << -22.5;
    // With FAllowHang set, paying 20 of 22.50 first asks to put 2.5 on account, then asks to
    // confirm payment. The ledger still records the whole -22.5.
    QTest::newRow("member on account") << "8001" << 1 << "20" << int(MsgOk)
                                       << QStringList{QStringLiteral("确定本次挂账:2.5?"), pay} << true << -22.5;
    // Without FAllowHang the same short payment is refused with a different text from the walk-in
    // one.
    QTest::newRow("member without the right") << "8001" << 0 << "20" << -1 << QStringList{QStringLiteral("付款金额不足，不能结帐！")} << false
                                              << 0.0;
}

// Two packs taken back by scanning twice and paid out by keys: negative return lines, stock back,
// the member's ledger, the drawer and the receipt after the posting, the paid amounts kept on
// show over the new empty bill.
void TestReturnWindow::payOut()
{
    QFETCH(QString, card);
    QFETCH(int, allowHang);
    QFETCH(QString, cash);
    QFETCH(int, confirm);
    QFETCH(QStringList, messages);
    QFETCH(bool, posted);
    QFETCH(double, ledger);
    // The lambda copies allowHang so that the row's value reaches LoginState before the window
    // reads it.
    std::unique_ptr<test::Till> till(openReturnTill(test::kDefaultIni, [allowHang](LoginState &login) { login.FAllowHang = allowHang; }));
    // F7 opens the card box Edit6. After Return the customer box shows 会员 followed by the card
    // number.
    if (!card.isEmpty()) {
        QTest::keyClick(till->child("EdtItemNO"), Qt::Key_F7);
        QTest::keyClicks(till->child("Edit6"), card);
        QTest::keyClick(till->child("Edit6"), Qt::Key_Return);
        QCOMPARE(till->child<QComboBox>("CbxCustomer")->currentText(), QStringLiteral("会员") + card);
    }
    // Scanning the same code twice makes two lines of one pack each, not one line of two.
    till->scan(QStringLiteral("6901"));
    till->scan(QStringLiteral("6901"));
    QCOMPARE(till->billLines(), 2);
    // The bill number is kept because a successful posting replaces it with a fresh one.
    const QString bill = till->window->FBillNo();
    const QString due = card.isEmpty() ? QStringLiteral("25.00") : QStringLiteral("22.50");
    QCOMPARE(till->child<QLabel>("LblMoney")->text(), due);
    till->messages.clear();
    // In the on-account row the on-account question comes first, so its MsgOk must be queued ahead
    // of the payment answer.
    if (messages.size() == 2)
        till->messages.answer(MsgOk); // on account
    if (confirm >= 0)
        till->messages.answer(confirm);
    payOutBy(*till, cash);
    QCOMPARE(till->messages.texts(), messages);

    // Each return line is posted with SaleAmount -1, so a posted bill sums to -2 under Rt=1; an
    // unposted bill writes nothing.
    QCOMPARE(till->shop.scalar(QStringLiteral("select sum(SaleAmount) from SaleDetail where Sale_ID='%1' and Rt=1").arg(bill)), posted ? -2.0 : 0.0);
    // Posting puts the two packs back into stock, taking the batch from 10 to 12.
    QCOMPARE(till->shop.scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(till->batch)), posted ? 12.0 : 10.0);
    // Only member rows write a ledger row; a nonzero ledger column stands for exactly one row.
    QCOMPARE(till->shop.scalar(QStringLiteral("select count(*) from CustomerDetail")), ledger != 0 ? 1.0 : 0.0);
    if (ledger != 0)
        QCOMPARE(till->shop.scalar(QStringLiteral("select TotalMoney from CustomerDetail where Sale_ID='%1'").arg(bill)), ledger);
    // A return writes nothing to SaleTotal, whatever the outcome.
    QCOMPARE(till->shop.scalar(QStringLiteral("select count(*) from SaleTotal")), 0.0);
    const QByteArray device = till->device();
    // When posted, the device output begins with the cash-drawer kick, ahead of the receipt text.
    QCOMPARE(device.startsWith(cashDrawerKick()), posted);
    QCOMPARE(device.contains(toGb18030(QStringLiteral("零售退货单"))), posted);
    if (!posted) {
        QCOMPARE(till->window->FBillNo(), bill);
        QCOMPARE(till->billLines(), 2);
        return;
    }
    // The due amount is right-justified to 8 characters, so 25.00 prints as three spaces followed
    // by 25.00.
    QVERIFY(device.contains(toGb18030(QStringLiteral("应退:") + due.rightJustified(8) + QStringLiteral(" 数量:   -2.00"))));
    QVERIFY(till->window->FBillNo() != bill);
    QCOMPARE(till->billLines(), 0);
    // After posting, the new bill is empty, yet LblMoney and EdtTotalAfter keep showing the amount
    // just paid.
    QCOMPARE(till->child<QLabel>("LblMoney")->text(), due);
    QCOMPARE(till->child("EdtTotalAfter")->text(), due);
    QCOMPARE(till->child<QComboBox>("CbxCustomer")->currentText(), QStringLiteral("普通客户"));
    QCOMPARE(till->child("EdtDiscount")->text(), QStringLiteral("100"));
    QVERIFY(!till->child<QWidget>("PanelCash")->isVisible());
}

void TestReturnWindow::memberRefundWhicheverComesFirst_data()
{
    QTest::addColumn<bool>("cardFirst");
    QTest::newRow("card before the lines") << true;
    QTest::newRow("card after the lines") << false;
}

// A member at 90 % takes back what she bought: 2 x 甲片 at 7.57 and 1 x 庚液 at 10.10, a drug that
// takes no discount. The refund is what the sale charged, whether the card is given before the
// lines or after them, on the panel, the receipt and the member's ledger alike.
void TestReturnWindow::memberRefundWhicheverComesFirst()
{
    QFETCH(bool, cardFirst);
    // With these ini lines a scan leaves the quantity box focused, which takeBack checks before
    // typing the quantity.
    std::unique_ptr<test::Till> till(openReturnTill(test::kDefaultIni + QStringLiteral("ScanAddIt=否\nckHand=1\n")));
    test::TillFixture &shop = till->shop;
    const int tablets = shop.addBatch(QStringLiteral("甲片"), QStringLiteral("6911"), 10, 7.57, 2);
    const int liquid = shop.addBatch(QStringLiteral("庚液"), QStringLiteral("6912"), 10, 10.10, 2, 365, 1, 0, true);

    // The sale, as the till priced it for the member.
    RetailTill sale(shop.connection(), till->login.FUserID);
    sale.startBill();
    for (const auto &[batch, quantity] : {std::pair{tablets, QStringLiteral("2")}, std::pair{liquid, QStringLiteral("1")}}) {
        const StockRow row = shop.stockRow(batch);
        LinePriceInput input;
        input.price = generalNumberText(row.retailMoney);
        input.memberTicked = true;
        input.notZk = row.notZk;
        // A bill discount of 90 applies to the tablets only. The liquid's notZk flag keeps it at
        // full price.
        input.billDiscount = QStringLiteral("90");
        sale.addLine(row, quantity, *RetailTill::linePrices(input), till->memberId);
    }
    const BillTotals sold = RetailTill::totals(sale.billLines());
    CheckoutInput paid{sold.totalBefore, 90, sold.totalAfter, sold.totalAfter, 0, QString(), true, till->memberId, false, true};
    sale.checkout(paid);
    const double charged = shop.scalar(QStringLiteral("select TotalMoney from CustomerDetail where Sale_ID='%1'").arg(sale.billNo()));
    // 2 × 7.57 = 15.14 and 90 % of that is 13.626, which becomes 13.63. Adding the undiscounted
    // 10.10 gives 23.73.
    QCOMPARE(money::text(charged), QStringLiteral("23.73"));

    const auto card = [&] {
        QTest::keyClick(till->child("EdtItemNO"), Qt::Key_F7);
        QTest::keyClicks(till->child("Edit6"), QStringLiteral("8001"));
        QTest::keyClick(till->child("Edit6"), Qt::Key_Return);
        QCOMPARE(till->child<QComboBox>("CbxCustomer")->currentText(), QStringLiteral("会员8001"));
    };
    const auto takeBack = [&](const QString &code, const QString &quantity) {
        till->scan(code);
        QLineEdit *amount = till->child("EdtAmount");
        QVERIFY(amount->hasFocus());
        amount->selectAll();
        QTest::keyClicks(amount, quantity);
        QTest::keyClick(amount, Qt::Key_Return);
    };
    // Given first, the card prices each line as it is scanned. Given last, it must reprice the two
    // lines already on the bill; both paths are expected to give the same figures.
    if (cardFirst)
        card();
    takeBack(QStringLiteral("6911"), QStringLiteral("2"));
    takeBack(QStringLiteral("6912"), QStringLiteral("1"));
    QCOMPARE(till->billLines(), 2);
    if (!cardFirst)
        card();
    const QString bill = till->window->FBillNo();
    QCOMPARE(till->child("EdtDiscount")->text(), QStringLiteral("90"));
    // 25.24 is the undiscounted 15.14 + 10.10.
    QCOMPARE(till->child("EdtTotalBefore")->text(), QStringLiteral("25.24"));
    QCOMPARE(till->child("EdtTotalAfter")->text(), QStringLiteral("23.73"));
    QCOMPARE(till->child<QLabel>("LblMoney")->text(), QStringLiteral("23.73"));

    till->messages.clear();
    till->messages.answer(MsgOk);
    payOutBy(*till, QStringLiteral("23.73"));
    QCOMPARE(till->messages.texts(), QStringList{QStringLiteral("确定付款吗？")});
    QVERIFY(till->device().contains(toGb18030(QStringLiteral("应退:   23.73"))));
    // Summing BookedLine's due expression over the return lines gives the refund as booked, which
    // must be the negative of the charge.
    QCOMPARE(shop.scalar(QStringLiteral("select sum(%1) from SaleDetail where Sale_ID='%2'").arg(BookedLine::dueExpression().text(), bill)),
             -23.73);
    QCOMPARE(shop.scalar(QStringLiteral("select TotalMoney from CustomerDetail where Sale_ID='%1'").arg(bill)), -charged);
}

void TestReturnWindow::aFailedCheckoutLeavesTheBillOpen()
{
    std::unique_ptr<test::Till> till(openReturnTill());
    till->scan(QStringLiteral("6901"));
    const QString bill = till->window->FBillNo();
    // Dropping Stock makes the posting fail after the cashier has confirmed, so the failure path
    // runs with a bill ready to post.
    till->shop.connection().execute(QStringLiteral("CommandQry"), QStringLiteral("DROP TABLE Stock"));
    till->messages.clear();
    till->messages.answer(MsgOk);
    payOutBy(*till, QStringLiteral("20"));
    // The second message is the database error, whose text is not checked.
    QCOMPARE(till->messages.texts().size(), 2); // the question, then the error
    QCOMPARE(till->messages.texts().first(), QStringLiteral("确定付款吗？"));
    // On failure the bill keeps its number and its line. Nothing reaches SaleDetail, the device or
    // output.txt.
    QCOMPARE(till->window->FBillNo(), bill);
    QCOMPARE(till->billLines(), 1);
    QCOMPARE(till->shop.scalar(QStringLiteral("select count(*) from SaleDetail")), 0.0);
    QCOMPARE(till->device(), QByteArray());
    QVERIFY(!QFile::exists(appPath() + QStringLiteral("output.txt")));
}

// A batch no longer valid is found only by its drug number, and taking it back is refused.
void TestReturnWindow::expiredBatchIsRefused()
{
    std::unique_ptr<test::Till> till(openReturnTill());
    // The batch added here is the one no longer valid.
    const int expired = till->shop.addBatch(QStringLiteral("过期药"), QStringLiteral("6999"), 3, 5, 2, 0);
    const QString drugNo = till->shop.stockRow(expired).drugNo;
    till->messages.clear();
    // Its bar code finds nothing and raises no message; only its drug number, read from the
    // fixture, reaches the expiry refusal.
    till->scan(QStringLiteral("6999"));
    QCOMPARE(till->messages.texts(), QStringList());
    till->scan(drugNo);
    QCOMPARE(till->messages.texts(), QStringList{QStringLiteral("此药品已经过期不能作销售退货处理！")});
    QCOMPARE(till->billLines(), 0);
}

void TestReturnWindow::holdingKeysDoNothingAndF12FollowsTheMenu_data()
{
    QTest::addColumn<bool>("handoverEnabled");
    QTest::newRow("handover enabled") << true;
    QTest::newRow("handover disabled") << false;
}

void TestReturnWindow::holdingKeysDoNothingAndF12FollowsTheMenu()
{
    QFETCH(bool, handoverEnabled);
    std::unique_ptr<test::Till> till(openReturnTill());
    // The action stands in for the menu's handover entry. F12 from the bar-code box must trigger
    // it only while it is enabled.
    QAction handover(QStringLiteral("收银员交班"), &till->area);
    handover.setEnabled(handoverEnabled);
    int handovers = 0;
    connect(&handover, &QAction::triggered, this, [&] { ++handovers; });
    till->scan(QStringLiteral("6901"));
    const QString bill = till->window->FBillNo();
    till->messages.clear();
    QLineEdit *barCode = till->child("EdtItemNO");
    // F10, F11 and keypad * do nothing here: there is no message, the bill number is unchanged,
    // and the line is still in SaleTemp with HangIt=0.
    QTest::keyClick(barCode, Qt::Key_F10);
    QTest::keyClick(barCode, Qt::Key_F11);
    QTest::keyClick(barCode, Qt::Key_Asterisk, Qt::KeypadModifier);
    QCOMPARE(till->messages.texts(), QStringList());
    QCOMPARE(till->window->FBillNo(), bill);
    QCOMPARE(till->shop.scalar(QStringLiteral("select count(*) from SaleTemp where Sale_ID='%1' and HangIt=0").arg(bill)), 1.0);
    QTest::keyClick(barCode, Qt::Key_F12);
    QCOMPARE(handovers, handoverEnabled ? 1 : 0);
}

void TestReturnWindow::reprint_data()
{
    // nth picks the menu action named N1 followed by nth, the cashier's nth bill counting back
    // from the newest.
    QTest::addColumn<int>("nth");
    QTest::addColumn<QString>("refusal"); // empty: printed

    // The cashier's bills, newest first: a return, then a sale.
    QTest::newRow("前1, the return") << 1 << QString();
    QTest::newRow("前2, a sale") << 2 << QStringLiteral("此单非退货数据,请重新选择!");
    // Only two bills exist, so asking for the third finds none.
    QTest::newRow("前3 with two bills") << 3 << QStringLiteral("对不起!今天无此销售单");
}

void TestReturnWindow::reprint()
{
    QFETCH(int, nth);
    QFETCH(QString, refusal);
    std::unique_ptr<test::Till> till(openReturnTill());
    RetailTill sale(till->shop.connection(), till->login.FUserID);
    sale.startBill();
    // A walk-in sale of one pack at 12.5 with no discount, paid with 20.
    sale.addLine(till->shop.stockRow(till->batch), QStringLiteral("1"), LinePrices{12.5, 12.5, 12.5, 100}, 0);
    sale.checkout(CheckoutInput{12.5, 100, 12.5, 20, 0, QString(), false, 0, false, true});
    // The sale is moved five minutes back so that the return posted next is the newest bill.
    till->shop.connection().execute(QStringLiteral("CommandQry"),
                                    QStringLiteral("update SaleDetail set SaleTime=dateadd(minute,-5,SaleTime) where Sale_ID='%1'").arg(sale.billNo()));
    till->scan(QStringLiteral("6901"));
    const QString returnBill = till->window->FBillNo();
    till->messages.answer(MsgOk);
    payOutBy(*till, QStringLiteral("12.5"));
    // The printer is cleared so that the checks below see only the reprint.
    till->printer.clear();

    till->messages.clear();
    // Yes prints at once; No would open the preview instead.
    till->messages.answer(MsgYes); // print at once
    till->window->findChild<QAction *>(QStringLiteral("N1%1").arg(nth))->trigger();
    QStringList expected{QStringLiteral("直接打印点击【是】,要预览打印点击【否】!")};
    if (!refusal.isEmpty())
        expected << refusal;
    QCOMPARE(till->messages.texts(), expected);
    const QByteArray printed = till->device();
    if (!refusal.isEmpty()) {
        QVERIFY(!printed.contains(toGb18030(QStringLiteral("零售"))));
        return;
    }
    // The reprint also writes output.txt, and its content must match what the device received byte
    // for byte.
    QCOMPARE(printed, test::readFile(appPath() + QStringLiteral("output.txt")));
    QVERIFY(printed.contains(toGb18030(QStringLiteral("零售退货单"))));
    QVERIFY(printed.contains(toGb18030(QStringLiteral("单号:") + returnBill)));
    // The reprint carries the negative total and quantity of the one-pack return.
    QVERIFY(printed.contains(toGb18030(QStringLiteral("合计:  -12.50"))));
    QVERIFY(printed.contains(toGb18030(QStringLiteral("数量:   -1.00"))));
}

// Closing asks nothing; the unpaid lines stay under their number.
void TestReturnWindow::closesWithoutAQuestion()
{
    std::unique_ptr<test::Till> till(openReturnTill());
    till->scan(QStringLiteral("6901"));
    const QString bill = till->window->FBillNo();
    till->messages.clear();
    // close() must succeed without a question.
    QVERIFY(till->window->close());
    QCOMPARE(till->messages.texts(), QStringList());
    // The unpaid line stays in SaleTemp under the bill number.
    QCOMPARE(till->shop.scalar(QStringLiteral("select count(*) from SaleTemp where Sale_ID='%1'").arg(bill)), 1.0);
}

QWN_TEST_MAIN(TestReturnWindow)
#include "tst_returnwindow.moc"
