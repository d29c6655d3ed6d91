#include "common/CredentialCheck.h"
#include "common/GbText.h"
#include "tests/support/GbDecoding.h"
#include "common/widgets/TPasswordDlg.h"
#include "platform/devices/CustomerDisplay.h"
#include "platform/devices/ReceiptDevice.h"
#include "platform/devices/VoiceCompanion.h"
#include "common/IniFile.h"
#include "platform/grid/DataGrid.h"
#include "os/AppPath.h"
#include "os/ShellOpen.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPainter.h"
#include "data/ClientDataSet.h"
#include "data/Sql.h"
#include "masterdata/PickerSearchBox.h"
#include "money/Money.h"
#include "selling/BatchPick.h"
#include "selling/RetailTill.h"
#include "selling/TfrmGuadan.h"
#include "selling/Tfrmshopingsele.h"
#include "selling/TfrmRetail2.h"
#include "selling/TillWidgets.h"
#include "tests/selling/TillFixture.h"
#include "tests/selling/TillWindow.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/EventsSeen.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/Leeway.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QAbstractItemModel>
#include <QMenu>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

using namespace qwn;
using qwn::test::kLeewayMs;

// The till as a cashier works it: opened on its lock tab, moved to the sale tab, driven by keys.
class TestRetailWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensOnTheSaleTab();
    void largeFiguresShowWhole_data();
    void largeFiguresShowWhole();
    void refusedWithoutASaleWarehouse();
    void scanAddsALine_data();
    void scanAddsALine();
    void keys_data();
    void keys();
    void checkoutByKeys_data();
    void checkoutByKeys();
    void refusedCashIsRetypedAndNeverShownAsPaid_data();
    void refusedCashIsRetypedAndNeverShownAsPaid();
    void dueAndChangeAsShownAndPosted_data();
    void dueAndChangeAsShownAndPosted();
    void changeToTheCent_data();
    void changeToTheCent();
    void templateReceiptPrintsThePostedBill_data();
    void templateReceiptPrintsThePostedBill();
    void receiptNotPrintedIsSaid_data();
    void receiptNotPrintedIsSaid();
    void memberCard_data();
    void memberCard();
    void screenLockRefusesAWrongPassword();
    void receiptTemplatesTakeTheBill();
    void numpadKeysAndHeldBills();
    void drawerByHand_data();
    void drawerByHand();
    void halfReadCardIsCleared();
    void displayFollowsTheSale();
    void addingALine_data();
    void addingALine();
    void movingInTheStockListTakesTheRow();
    void escapeGivesTheLookUpUpWhole();
    void emptyLookUpSaidBesideTheDrawer();
    void aLongListShowsItsFirstScreenFirst();
    void warehouseSwitchSellsFromTheChosenWarehouse_data();
    void warehouseSwitchSellsFromTheChosenWarehouse();
    void stockListColoursEachBatchByItsExpiry();
    void priceBoxesCheckedOnLeaving_data();
    void priceBoxesCheckedOnLeaving();
    void aFailedCheckoutLeavesTheBillOpen();
    void receiptReachesTheDevice();
    void receiptNumberWithTheSerial_data();
    void receiptNumberWithTheSerial();
    void reprint_data();
    void reprint();
    void reprintPreview_data();
    void reprintPreview();
    void voiceCompanionFollowsTheSale();
    void spokenAmountsAreTheBookedCents_data();
    void spokenAmountsAreTheBookedCents();
    void heldBillList();
    void doses_data();
    void doses();
    void unconfirmedCardBooksNoMember();
    void disabledCardAfterAMember();
    void cardBeforeOrAfterTheLines_data();
    void cardBeforeOrAfterTheLines();
    void walkInAfterAMembersSale();
    void batchPickerOpening_data();
    void batchPickerOpening();
    void batchPickerBarCodeWaitsForEnter();
    void batchPickerRefusesAnExpiredBatch();
    void entryThroughThePicker_data();
    void entryThroughThePicker();
    void pickerPricesReachTheirBoxes_data();
    void pickerPricesReachTheirBoxes();
    void payWayStoredAsPositionAndCode_data();
    void payWayStoredAsPositionAndCode();
    void rightsLockTheirControls_data();
    void rightsLockTheirControls();
    void aScanTakesTheFirstExpiringBatch();
};

using test::kDefaultIni;
using test::LoggingCompanion;
using test::Till;

void TestRetailWindow::opensOnTheSaleTab()
{
    Till till;
    QCOMPARE(till.window->windowTitle(), QStringLiteral("药品零售管理(Pos)"));
    auto *pages = till.child<QTabWidget>("PageControl1");
    QCOMPARE(pages->count(), 4);
    QCOMPARE(pages->tabText(3), QStringLiteral("锁屏"));
    till.waitForSaleTab(); // the tab timer moves it from the lock tab
    QVERIFY(till.child("EdtItemNO")->hasFocus());
    QCOMPARE(till.child<QComboBox>("CbxCustomer")->currentText(), QStringLiteral("普通客户"));
    QCOMPARE(till.child<QComboBox>("edtPayWay")->currentText(), QStringLiteral("现金"));
    // Without the VIP-price right its box is masked with "*".
    QCOMPARE(till.child("edtTradePrice")->displayText(), QStringLiteral("*"));
    test::compareWithGolden(test::windowSnapshot(till.window), QStringLiteral("tests/selling/golden/retail2.txt"));
    // A picture for a person to look at: QWN6100_SCREENSHOTS=folder.
    if (qEnvironmentVariableIsSet("QWN6100_SCREENSHOTS")) {
        const QString folder = qEnvironmentVariable("QWN6100_SCREENSHOTS") + QLatin1Char('/');
        till.area.grab().save(folder + QStringLiteral("retail2-open.png"));
        till.shop.addBatch(QStringLiteral("维生素C片"), QStringLiteral("6902"), 20, 3, 1);
        till.scan(QStringLiteral("6901"));
        till.scan(QStringLiteral("6902"));
        QLineEdit *pinyin = till.child("EdtPY_Code");
        pinyin->setFocus();
        QTest::keyClicks(pinyin, QStringLiteral("py"));
        QTest::qWait(300);
        till.area.grab().save(folder + QStringLiteral("retail2.png"));
        QTest::keyClick(pinyin, Qt::Key_Escape);
        QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F8);
        QTest::keyClicks(till.child("EdtXianjin"), QStringLiteral("20"));
        QTest::qWait(300);
        till.area.grab().save(folder + QStringLiteral("retail2-cash.png"));
        till.messages.answer(MsgOk);
        QTest::keyClick(till.child("EdtXianjin"), Qt::Key_Return);
        QTest::qWait(300);
        till.area.grab().save(folder + QStringLiteral("retail2-paid.png"));
    }
}

void TestRetailWindow::largeFiguresShowWhole_data()
{
    QTest::addColumn<bool>("returnTill");
    QTest::newRow("sale till") << false;
    QTest::newRow("return till") << true;
}

// In the smallest work area the till opens in (1000 pixels, where the window registry opens it
// whole), a bill of 9,999,999.99 shows whole in each large figure, in smaller type where it must.
void TestRetailWindow::largeFiguresShowWhole()
{
    QFETCH(bool, returnTill);
    const auto dearDrug = [](test::TillFixture &shop) {
        shop.addBatch(QStringLiteral("人参"), QStringLiteral("6909"), 5, 1, 1);
        shop.connection().execute(QStringLiteral("CommandQry"), QStringLiteral("update DrugInfo set RetailMoney=9999999.99 where Item_Code='6909'"));
    };
    Till till(kDefaultIni, QStringLiteral("'A','AB'"), QString(), {}, dearDrug, returnTill);
    till.area.resize(1000, 700);
    till.waitForSaleTab();
    QTRY_VERIFY(till.child("EdtItemNO")->hasFocus()); // the page timer has given the bar-code box the cursor
    till.scan(QStringLiteral("6909"));
    QCOMPARE(till.child<QLabel>("LblMoney")->text(), QStringLiteral("9999999.99"));
    // As after a payment of 10,000,000 and more: the other figures as wide.
    for (const char *name : {"sumCount", "lFU", "lZHAO"})
        till.child<QLabel>(name)->setText(QStringLiteral("9999999.99"));
    QCoreApplication::processEvents();
    QMdiSubWindow *frame = till.area.subWindowList().constFirst();
    QCOMPARE(frame->size(), till.area.viewport()->size());
    for (const char *name : {"sumCount", "LblMoney", "lFU", "lZHAO"}) {
        auto *label = till.child<QLabel>(name);
        QVERIFY2(QFontMetrics(totalFont(label)).horizontalAdvance(label->text()) <= label->contentsRect().width(), name);
        QVERIFY2(label->visibleRegion().boundingRect() == label->rect(), name);
    }
    // A picture for a person to look at: QWN6100_SCREENSHOTS=folder.
    if (qEnvironmentVariableIsSet("QWN6100_SCREENSHOTS"))
        till.area.grab().save(qEnvironmentVariable("QWN6100_SCREENSHOTS") + QLatin1Char('/') + QLatin1String(QTest::currentDataTag())
                              + QStringLiteral(" 9999999.99.png"));
}

void TestRetailWindow::refusedWithoutASaleWarehouse()
{
    Till till(kDefaultIni, QStringLiteral("'B'"));
    QTRY_VERIFY(till.window.isNull() || !till.window->isVisible());
    QCOMPARE(till.messages.texts(), QStringList{QStringLiteral("你无权销售产品,或请管理员给你分配销售权限!")}); // once
}

void TestRetailWindow::scanAddsALine_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("focus");
    QTest::newRow("auto add") << QString() << 1 << QStringLiteral("EdtItemNO");
    QTest::newRow("manual Enter") << QStringLiteral("ScanAddIt=否\nckHand=1\n") << 0 << QStringLiteral("EdtAmount");
    QTest::newRow("not found") << QStringLiteral("ckDrugNo=0\n") << 0 << QStringLiteral("EdtItemNO");
}

void TestRetailWindow::scanAddsALine()
{
    QFETCH(QString, settings);
    QFETCH(int, lines);
    QFETCH(QString, focus);
    Till till(kDefaultIni + settings);
    till.waitForSaleTab();
    till.scan(QLatin1String(QTest::currentDataTag()) == QLatin1String("not found") ? QStringLiteral("999") : QStringLiteral("6901"));
    QCOMPARE(till.billLines(), lines);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    if (lines == 1) {
        QCOMPARE(till.child<QLabel>("LblMoney")->text(), QStringLiteral("12.50"));
        QCOMPARE(till.child("EdtAmount")->text(), QStringLiteral("1"));
    }
}

void TestRetailWindow::keys_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("cashShown");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("cashAfter");
    QTest::addColumn<QString>("settings"); // beside the default ones

    QTest::newRow("F4 to the pinyin box") << "EdtItemNO" << false << int(Qt::Key_F4) << "EdtPY_Code" << false << "";
    QTest::newRow("F6 to the quantity") << "EdtItemNO" << false << int(Qt::Key_F6) << "EdtAmount" << false << "";
    QTest::newRow("F9 to the price") << "EdtAmount" << false << int(Qt::Key_F9) << "EdtOutPrice" << false << "";
    QTest::newRow("F7 to the card") << "EdtItemNO" << false << int(Qt::Key_F7) << "Edit6" << false << "";
    QTest::newRow("F3 to the bar code") << "EdtOutPrice" << false << int(Qt::Key_F3) << "EdtItemNO" << false << "";
    QTest::newRow("F8 opens the cash panel") << "EdtItemNO" << false << int(Qt::Key_F8) << "EdtXianjin" << true << "";
    QTest::newRow("Enter in an empty bar code") << "EdtItemNO" << false << int(Qt::Key_Return) << "EdtXianjin" << true << "";
    QTest::newRow("F6 ignored while paying") << "EdtXianjin" << true << int(Qt::Key_F6) << "EdtXianjin" << true << "";
    QTest::newRow("Esc hides the cash panel") << "EdtXianjin" << true << int(Qt::Key_Escape) << "EdtItemNO" << false << "";
    QTest::newRow("Enter in the quantity") << "EdtAmount" << false << int(Qt::Key_Return) << "BtnDrugInfoAdd" << false << "";
    QTest::newRow("Enter in the quantity, 手动回车键") << "EdtAmount" << false << int(Qt::Key_Return) << "EdtOutPrice" << false
                                                  << "ckHand=1\n";
    QTest::newRow("Enter in the price, discount allowed") << "EdtOutPrice" << false << int(Qt::Key_Return) << "edtZK" << false << "";
    QTest::newRow("F4 in entry mode 2") << "EdtItemNO" << false << int(Qt::Key_F4) << "EdtItemNO" << false << "i_sele_type=2\n";
    QTest::newRow("main keyboard + is typed") << "EdtAmount" << false << int(Qt::Key_Plus) << "EdtAmount" << false << "";
}

void TestRetailWindow::keys()
{
    QFETCH(QString, from);
    QFETCH(bool, cashShown);
    QFETCH(int, key);
    QFETCH(QString, to);
    QFETCH(bool, cashAfter);
    QFETCH(QString, settings);
    Till till(kDefaultIni + settings, QStringLiteral("'A','AB'"), QString(), [](LoginState &login) {
        login.FAllowDiscount = QStringLiteral("1");
        login.FMayChangeSalePrice = true;
    });
    till.waitForSaleTab();
    if (cashShown)
        QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F8);
    QWidget *start = till.window->findChild<QWidget *>(from);
    start->setFocus();
    QTest::keyClick(start, Qt::Key(key));
    QCOMPARE(QApplication::focusWidget()->objectName(), to);
    QCOMPARE(till.child<QWidget>("PanelCash")->isVisible(), cashAfter);
}

void TestRetailWindow::checkoutByKeys_data()
{
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("change"); // as the box shows it while the cash is typed
    QTest::addColumn<int>("confirm");
    QTest::addColumn<bool>("posted");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("exact cash") << "12.5" << "0.00" << int(MsgOk) << true << QStringList{QStringLiteral("确定收银吗？")};
    QTest::newRow("cancelled") << "20" << "7.50" << int(MsgCancel) << false << QStringList{QStringLiteral("确定收银吗？")};
    QTest::newRow("short") << "12.49" << "-0.01" << -1 << false << QStringList{QStringLiteral("普通会员，付款金额不足，不能结帐！")};
}

void TestRetailWindow::checkoutByKeys()
{
    QFETCH(QString, cash);
    QFETCH(QString, change);
    QFETCH(int, confirm);
    QFETCH(bool, posted);
    QFETCH(QStringList, messages);
    Till till;
    till.waitForSaleTab();
    till.scan(QStringLiteral("6901"));
    QCOMPARE(till.billLines(), 1);
    const QString bill = till.window->FBillNo();
    QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F8);
    QLineEdit *cashBox = till.child("EdtXianjin");
    QVERIFY(cashBox->hasFocus());
    QTest::keyClicks(cashBox, cash);
    QCOMPARE(till.child("EdtZhaohuai")->text(), change);
    till.messages.clear();
    if (confirm >= 0)
        till.messages.answer(confirm);
    QTest::keyClick(cashBox, Qt::Key_Return);
    QCOMPARE(till.messages.texts(), messages);
    QCOMPARE(till.shop.scalar(QStringLiteral("select count(*) from SaleTotal where sale_id='%1'").arg(bill)), posted ? 1.0 : 0.0);
    QCOMPARE(till.shop.scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(till.batch)), posted ? 9.0 : 10.0);
    // The drawer and the receipt only after a committed checkout.
    const QByteArray device = till.device();
    QCOMPARE(device.startsWith(cashDrawerKick()), posted);
    QCOMPARE(device.contains("\xc1\xe3\xca\xdb\xb5\xa5"), posted); // 零售单 in GB18030
    if (posted) {
        QVERIFY(till.window->FBillNo() != bill);
        QCOMPARE(till.child<QLabel>("LblMoney")->text(), QStringLiteral("12.50")); // kept after checkout
        QVERIFY(!till.child<QWidget>("PanelCash")->isVisible());
        QVERIFY(QFile::exists(appPath() + QStringLiteral("output.txt")));
    } else {
        QCOMPARE(till.window->FBillNo(), bill);
    }
}

void TestRetailWindow::refusedCashIsRetypedAndNeverShownAsPaid_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("change"); // for 15.00
    QTest::newRow("walk-in") << "" << QStringLiteral("普通会员，付款金额不足，不能结帐！") << "2.50";
    QTest::newRow("member without the right to buy on account") << "8001" << QStringLiteral("付款金额不足，不能结帐！") << "3.75";
}

// The large 付 and 找 labels show the payment of the bill paid, kept while the next bill is empty;
// a line of the next bill puts them back to nothing, and a cash refused is no payment: it stays
// selected in the cash box, so that the amount typed next replaces it.
void TestRetailWindow::refusedCashIsRetypedAndNeverShownAsPaid()
{
    QFETCH(QString, card);
    QFETCH(QString, refusal);
    QFETCH(QString, change);
    Till till;
    till.waitForSaleTab();
    QLineEdit *cashBox = till.child("EdtXianjin");
    auto *paid = till.child<QLabel>("lFU");
    auto *given = till.child<QLabel>("lZHAO");
    const auto pay = [&](const QString &cash) {
        QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F8);
        QVERIFY(cashBox->hasFocus());
        QTest::keyClicks(cashBox, cash);
        QTest::keyClick(cashBox, Qt::Key_Return);
    };
    till.scan(QStringLiteral("6901"));
    till.messages.answer(MsgOk);
    pay(QStringLiteral("20"));
    QCOMPARE(till.billLines(), 0);
    QCOMPARE(paid->text(), QStringLiteral("20.00"));
    QCOMPARE(given->text(), QStringLiteral("7.50"));

    if (!card.isEmpty()) {
        QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F7);
        QTest::keyClicks(till.child("Edit6"), card);
        QTest::keyClick(till.child("Edit6"), Qt::Key_Return);
    }
    till.scan(QStringLiteral("6901"));
    QCOMPARE(till.billLines(), 1);
    QCOMPARE(paid->text(), QStringLiteral("0.00"));
    QCOMPARE(given->text(), QStringLiteral("0.00"));

    till.messages.clear();
    pay(QStringLiteral("10"));
    QCOMPARE(till.messages.texts(), QStringList{refusal});
    QCOMPARE(till.billLines(), 1);
    QVERIFY(cashBox->hasFocus());
    QCOMPARE(cashBox->selectedText(), QStringLiteral("10"));
    QCOMPARE(paid->text(), QStringLiteral("0.00"));
    QCOMPARE(given->text(), QStringLiteral("0.00"));

    QTest::keyClicks(cashBox, QStringLiteral("15"));
    QCOMPARE(cashBox->text(), QStringLiteral("15"));
    QCOMPARE(till.child("EdtZhaohuai")->text(), change);
    till.messages.answer(MsgOk);
    QTest::keyClick(cashBox, Qt::Key_Return);
    QCOMPARE(till.billLines(), 0);
    QCOMPARE(paid->text(), QStringLiteral("15.00"));
    QCOMPARE(given->text(), change);
}

namespace {

// One line of the drug 6901 in the quantity, for the member's card when given, and the cash typed
// into the cash panel (not yet confirmed); the bill's number, or nothing when the line was not added.
QString sellOneLine(Till &till, const QString &card, const QString &quantity, const QString &cash)
{
    till.waitForSaleTab();
    if (!card.isEmpty()) {
        QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F7);
        QTest::keyClicks(till.child("Edit6"), card);
        QTest::keyClick(till.child("Edit6"), Qt::Key_Return);
    }
    till.scan(QStringLiteral("6901"));
    QLineEdit *amount = till.child("EdtAmount");
    if (!amount->hasFocus())
        return QString();
    amount->selectAll();
    QTest::keyClicks(amount, quantity);
    QTest::keyClick(amount, Qt::Key_Return);
    if (till.billLines() != 1)
        return QString();
    const QString bill = till.window->FBillNo();
    QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F8);
    QTest::keyClicks(till.child("EdtXianjin"), cash);
    return bill;
}

} // namespace

// The amount due and the change as the cash panel shows them and the checkout posts them, for a
// walk-in customer and for the member 8001 (90 %) at 12.50 a pack, worked out by hand: the due
// rounds half a cent up.
void TestRetailWindow::dueAndChangeAsShownAndPosted_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("before"); // 折前金额
    QTest::addColumn<QString>("due");    // 折后金额
    QTest::addColumn<QString>("change");

    QTest::newRow("walk-in, exact cash") << "" << "1" << "12.5" << "12.50" << "12.50" << "0.00";
    QTest::newRow("walk-in, change") << "" << "1" << "20" << "12.50" << "12.50" << "7.50";
    QTest::newRow("walk-in, part of a pack") << "" << "0.3" << "5" << "3.75" << "3.75" << "1.25";
    QTest::newRow("member, one pack") << "8001" << "1" << "20" << "12.50" << "11.25" << "8.75";
    QTest::newRow("member, three packs") << "8001" << "3" << "40" << "37.50" << "33.75" << "6.25";
    QTest::newRow("member, half a cent rounds up") << "8001" << "0.1" << "2" << "1.25" << "1.13" << "0.87";
}

void TestRetailWindow::dueAndChangeAsShownAndPosted()
{
    QFETCH(QString, card);
    QFETCH(QString, quantity);
    QFETCH(QString, cash);
    QFETCH(QString, before);
    QFETCH(QString, due);
    QFETCH(QString, change);
    Till till(kDefaultIni + QStringLiteral("ScanAddIt=否\nckHand=1\n"));
    const QString bill = sellOneLine(till, card, quantity, cash);
    QVERIFY(!bill.isEmpty());
    QCOMPARE(till.child("EdtTotalBefore")->text(), before);
    QCOMPARE(till.child("EdtTotalAfter")->text(), due);
    QCOMPARE(till.child("EdtZhaohuai")->text(), change);
    // The one line's price and amount read to the cent as the totals beside them do.
    const QAbstractItemModel *lines = till.window->findChild<DataGrid *>(QStringLiteral("DBGridBill"))->model();
    QCOMPARE(lines->index(0, 6).data().toString(), QStringLiteral("12.50"));
    QCOMPARE(lines->index(0, 7).data().toString(), before);
    till.messages.answer(MsgOk);
    QTest::keyClick(till.child("EdtXianjin"), Qt::Key_Return);
    // The large labels keep what was paid and given back, to the cent.
    QCOMPARE(till.child<QLabel>("lFU")->text(), QString::number(cash.toDouble(), 'f', 2));
    QCOMPARE(till.child<QLabel>("lZHAO")->text(), change);
    const ResultSet posted = till.shop.connection().query(
        QStringLiteral("UserQry"), QStringLiteral("select saleMoney, trueMoney, ShouMoney, ZhaoMoney from SaleTotal where sale_id='%1'").arg(bill));
    QCOMPARE(posted.rowCount(), 1);
    // The cash row takes the texts as shown.
    QCOMPARE(posted.value(0, 0).toDouble(), before.toDouble());
    QCOMPARE(posted.value(0, 1).toDouble(), due.toDouble());
    QCOMPARE(posted.value(0, 2).toDouble(), cash.toDouble());
    QCOMPARE(posted.value(0, 3).toDouble(), change.toDouble());
}

// The change box, the large 找 label and the customer display's change show the change as the
// checkout books it, to the cent with two decimals, whatever the binary difference of cash and due.
void TestRetailWindow::changeToTheCent_data()
{
    QTest::addColumn<double>("due");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("change");
    QTest::newRow("19.56 from 20") << 19.56 << "20" << "0.44";
    QTest::newRow("67.89 from 100") << 67.89 << "100" << "32.11";
    QTest::newRow("999967.89 from 1000000") << 999967.89 << "1000000" << "32.11";
    QTest::newRow("exact cash") << 19.56 << "19.56" << "0.00";
    QTest::newRow("a cent short") << 19.56 << "19.55" << "-0.01";
}

void TestRetailWindow::changeToTheCent()
{
    QFETCH(double, due);
    QFETCH(QString, cash);
    QFETCH(QString, change);
    test::PrinterPort display;
    Till till(QString(kDefaultIni).replace(QStringLiteral("/nonexistent/tty"), display.path), QStringLiteral("'A','AB'"), QString(), {},
              [due](test::TillFixture &shop) {
                  // The price to all its digits (the fixture writes six).
                  const int stock = shop.addBatch(QStringLiteral("找零药"), QStringLiteral("6950"), 10, 1, 0.01);
                  shop.connection().execute(QStringLiteral("CommandQry"), QStringLiteral("update DrugInfo set RetailMoney=%1 where Drug_ID=%2")
                                                                              .arg(Sql::number(due).text())
                                                                              .arg(shop.drugOf(stock)));
              });
    till.waitForSaleTab();
    till.scan(QStringLiteral("6950"));
    QCOMPARE(till.billLines(), 1);
    QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F8);
    QTest::keyClicks(till.child("EdtXianjin"), cash);
    QCOMPARE(till.child("EdtZhaohuai")->text(), change);
    till.messages.answer(MsgOk);
    QTest::keyClick(till.child("EdtXianjin"), Qt::Key_Return);
    // A cash refused is no payment: the label keeps showing none.
    QCOMPARE(till.child<QLabel>("lZHAO")->text(), change.startsWith(u'-') ? QStringLiteral("0.00") : change);
    QVERIFY(QTest::qWaitFor([] { return !CustomerDisplay::held()->busy(); }, kLeewayMs));
    QCOMPARE(test::displayed(display.received(), CustomerDisplay::kChange).constLast(), change);
}

namespace {

// The receipt templates beside the program, as the installation lays them there.
void installReceiptTemplates()
{
    for (const char *name : {"电脑小票.frf", "电脑小票-会员.frf", "电脑小票-补打印.frf"}) {
        QFile source(QStringLiteral(REPORTS_SOURCE_DIR "/") + QString::fromUtf8(name));
        QVERIFY(source.open(QIODevice::ReadOnly));
        test::writeTemplate(QString::fromUtf8(name), QString::fromUtf8(source.readAll()));
    }
}

// The default printer while it lives: a PDF printer whose files it keeps, or none at all.
struct PrinterForTest
{
    explicit PrinterForTest(bool present = true)
    {
        Report::setDirectPrintHandler([this, present](const PreparedReport &prepared) {
            if (!present)
                return ReportResult::failure(QStringLiteral("没有可用的打印机"));
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            pdfs << appPath() + QStringLiteral("printed%1.pdf").arg(pdfs.size());
            printer.setOutputFileName(pdfs.constLast());
            return ReportPainter::print(prepared, printer);
        });
    }
    ~PrinterForTest() { Report::setDirectPrintHandler({}); }
    PrinterForTest(const PrinterForTest &) = delete;
    PrinterForTest &operator=(const PrinterForTest &) = delete;
    QStringList pdfs;
};

// The figure printed after a label ("合计:  15.00"), empty when the label is not printed.
QString figureAfter(const QString &text, const QString &label)
{
    const QRegularExpressionMatch match = QRegularExpression(QRegularExpression::escape(label) + QStringLiteral("\\s*(-?[0-9.]+)")).match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

// With the receipt templates, the checkout prints the bill it has just posted: every line, 合计,
// 已优惠 against the ordinary prices where there is a saving, 应付, and the cash and change with
// 付款 less 找还 making 应付; a member's bill prints through the member's template. 阿莫西林 at
// 12.50 and 维生素C片 at 3.00 (2.50 for members); the member 8001 at 90 %; 20 paid.
void TestRetailWindow::templateReceiptPrintsThePostedBill_data()
{
    QTest::addColumn<bool>("returnTill");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("saved"); // empty: none printed
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("change");
    QTest::newRow("walk-in") << false << "" << "15.50" << "" << "15.50" << "4.50";
    QTest::newRow("member at member prices") << false << "8001" << "15.00" << "2.00" << "13.50" << "6.50";
    QTest::newRow("return till, member") << true << "8001" << "15.00" << "2.00" << "13.50" << "6.50";
}

void TestRetailWindow::templateReceiptPrintsThePostedBill()
{
    QFETCH(bool, returnTill);
    QFETCH(QString, card);
    QFETCH(QString, total);
    QFETCH(QString, saved);
    QFETCH(QString, due);
    QFETCH(QString, change);
    Till till(
        QString(kDefaultIni).replace(QStringLiteral("RowOut=是"), QStringLiteral("RowOut=否")), QStringLiteral("'A','AB'"), QString(),
        [](LoginState &login) { login.FAllowMemberPrice = true; },
        [](test::TillFixture &shop) { shop.addBatch(QStringLiteral("维生素C片"), QStringLiteral("6902"), 20, 3, 1, 365, 1, 2.5); }, returnTill);
    installReceiptTemplates();
    PrinterForTest printer;
    till.waitForSaleTab();
    QVERIFY(QTest::qWaitFor([&] { return till.child("EdtItemNO")->hasFocus(); }, kLeewayMs));
    if (!card.isEmpty()) {
        QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F7);
        QTest::keyClicks(till.child("Edit6"), card);
        QTest::keyClick(till.child("Edit6"), Qt::Key_Return);
    }
    till.scan(QStringLiteral("6901"));
    till.scan(QStringLiteral("6902"));
    QCOMPARE(till.billLines(), 2);
    const QString bill = till.window->FBillNo();
    QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F8);
    QTest::keyClicks(till.child("EdtXianjin"), QStringLiteral("20"));
    till.messages.answer(MsgOk);
    QTest::keyClick(till.child("EdtXianjin"), Qt::Key_Return);
    QVERIFY(till.window->FBillNo() != bill); // posted
    QCOMPARE(till.messages.shown().size(), 1); // the confirmation, nothing about the receipt

    QCOMPARE(printer.pdfs.size(), 1);
    const QString text = test::pdfText(printer.pdfs.constFirst());
    for (const QString &line : {QStringLiteral("阿莫西林"), QStringLiteral("维生素C片")})
        QVERIFY2(text.contains(line), qPrintable(text));
    QCOMPARE(text.contains(QStringLiteral("会员: ") + card + (returnTill ? QStringLiteral("(退货)") : QString())), !card.isEmpty());
    QCOMPARE(figureAfter(text, QStringLiteral("合计:")), total);
    QCOMPARE(figureAfter(text, QStringLiteral("已优惠:")), saved);
    QCOMPARE(figureAfter(text, QStringLiteral("应付:")), due);
    QCOMPARE(figureAfter(text, QStringLiteral("付款:")), QStringLiteral("20.00"));
    QCOMPARE(figureAfter(text, QStringLiteral("找还:")), change);
    QCOMPARE(money::text(figureAfter(text, QStringLiteral("付款:")).toDouble() - figureAfter(text, QStringLiteral("找还:")).toDouble()), due);
}

void TestRetailWindow::receiptNotPrintedIsSaid_data()
{
    QTest::addColumn<bool>("rowOut");
    QTest::addColumn<bool>("reprint");
    QTest::addColumn<QString>("why");
    QTest::newRow("template at checkout, no printer") << false << false << QStringLiteral("没有可用的打印机");
    QTest::newRow("template reprint, no printer") << false << true << QStringLiteral("没有可用的打印机");
    QTest::newRow("raw at checkout, no port") << true << false << QStringLiteral("无法写入打印端口");
    QTest::newRow("raw reprint, no port") << true << true << QStringLiteral("无法写入打印端口");
}

// A receipt that reaches no printer is said, after the sale is posted; the sale stays posted.
void TestRetailWindow::receiptNotPrintedIsSaid()
{
    QFETCH(bool, rowOut);
    QFETCH(bool, reprint);
    QFETCH(QString, why);
    QString ini = QString(kDefaultIni).replace(QStringLiteral("OUT_PRNT=lp.out"), QStringLiteral("OUT_PRNT=/nonexistent/lp0"));
    if (!rowOut)
        ini.replace(QStringLiteral("RowOut=是"), QStringLiteral("RowOut=否"));
    Till till(ini);
    installReceiptTemplates();
    PrinterForTest noPrinter(false);
    till.waitForSaleTab();
    till.scan(QStringLiteral("6901"));
    const QString bill = till.window->FBillNo();
    QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F8);
    QTest::keyClicks(till.child("EdtXianjin"), QStringLiteral("20"));
    till.messages.answer(MsgOk);
    QTest::keyClick(till.child("EdtXianjin"), Qt::Key_Return);
    QCOMPARE(till.shop.scalar(QStringLiteral("select count(*) from SaleTotal where sale_id='%1'").arg(bill)), 1.0);
    if (reprint) {
        till.messages.clear();
        till.messages.answer(MsgYes); // print at once
        till.window->findChild<QAction *>(QStringLiteral("N11"))->trigger();
    }
    QCOMPARE(till.messages.shown().size(), 2);
    QVERIFY2(till.messages.last().text().startsWith(QStringLiteral("小票未打印：") + why), qPrintable(till.messages.last().text()));
}

void TestRetailWindow::memberCard_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("discount");

    QTest::newRow("no prefix") << "" << "8001" << "会员8001" << "" << "90";
    QTest::newRow("one-character prefix") << ";" << ";8001" << "会员8001" << "" << "90";
    QTest::newRow("two characters, whatever they are") << "%B" << "xy8001" << "会员8001" << "" << "90";
    QTest::newRow("prefix alone") << ";" << ";" << "普通客户" << "查无此会员卡!" << "100";
    QTest::newRow("unknown card") << "" << "9999" << "普通客户" << "此会员卡号不能使用!" << "100";
    QTest::newRow("disabled card") << "" << "8002" << "普通客户" << "此会员卡未启用或被禁用!" << "100";
    // The reader's Ctrl is its signal of a failed read, whatever it typed before.
    QTest::newRow("failed read (Ctrl)") << "" << "8001^" << "普通客户" << "查无此会员卡!" << "100";
}

void TestRetailWindow::memberCard()
{
    QFETCH(QString, prefix);
    QFETCH(QString, typed);
    QFETCH(QString, customer);
    QFETCH(QString, message);
    QFETCH(QString, discount);
    Till till(kDefaultIni, QStringLiteral("'A','AB'"),
              QStringLiteral("insert into hyCarWay (carway, firststr, CarWay_Delay, AnyReadCar) values (1, '%1', 50, 0)").arg(prefix));
    till.waitForSaleTab();
    till.scan(QStringLiteral("6901"));
    QLineEdit *card = till.child("Edit6");
    QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F7);
    QVERIFY(card->hasFocus());
    till.messages.clear();
    if (typed.endsWith(QLatin1Char('^'))) {
        QTest::keyClicks(card, typed.chopped(1));
        QTest::keyClick(card, Qt::Key_Control);
    } else {
        QTest::keyClicks(card, typed);
        QTest::keyClick(card, Qt::Key_Return);
    }
    QCOMPARE(till.child<QComboBox>("CbxCustomer")->currentText(), customer);
    QCOMPARE(till.messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(till.child("EdtDiscount")->text(), discount);
    // The open line follows the customer: the member's rate, or back to 100.
    QCOMPARE(till.shop.scalar(QStringLiteral("select Discount from SaleTemp where Sale_ID='%1'").arg(till.window->FBillNo())),
             discount.toDouble());
}

void TestRetailWindow::screenLockRefusesAWrongPassword()
{
    Till till;
    till.waitForSaleTab();
    till.child<QTabWidget>("PageControl1")->setCurrentIndex(3);
    int attempts = 0;
    std::function<void(QWidget *)> type = [&](QWidget *dialog) {
        auto *lock = qobject_cast<TPasswordDlg *>(dialog);
        QVERIFY(lock);
        QCOMPARE(lock->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("\"741\" 用户请输入密码:"));
        auto *box = lock->findChild<QLineEdit *>(QStringLiteral("Password"));
        box->setText(QStringLiteral("wrong"));
        lock->accept();
        ++attempts;
        QVERIFY(lock->isVisible()); // still locked
        box->setText(QStringLiteral("741"));
        lock->accept();
    };
    test::onNextModal(type);
    till.child<QPushButton>("SpeedButton1")->click();
    QCOMPARE(attempts, 1);
    QCOMPARE(till.messages.texts(), QStringList{QStringLiteral("对不起,你无权操作本系统!")});
    till.waitForSaleTab(); // unlocked: the tab timer brings the sale back
}

// The three receipt templates beside the program read the bill and their variables.
void TestRetailWindow::receiptTemplatesTakeTheBill()
{
    Till till;
    till.waitForSaleTab();
    till.scan(QStringLiteral("6901"));
    ClientDataSet bill;
    bill.setData(till.window->till().billLines());
    for (const QString &name : {QStringLiteral("电脑小票.frf"), QStringLiteral("电脑小票-会员.frf"), QStringLiteral("电脑小票-补打印.frf")}) {
        Report report;
        DataSetReportSource source(bill);
        report.setDataSource(QStringLiteral("Bill"), &source);
        for (const QString &variable : {QStringLiteral("付款"), QStringLiteral("找还"), QStringLiteral("收银员"), QStringLiteral("会员"),
                                        QStringLiteral("合计"), QStringLiteral("已优惠"), QStringLiteral("应付"), QStringLiteral("时间")})
            report.setVariable(variable, QStringLiteral("1"));
        const ReportResult loaded = report.loadFromFile(QStringLiteral(QWN6100_SOURCE_DIR "/Reports/") + name, Report::MissingTemplate::Fail);
        QVERIFY2(loaded.ok(), qPrintable(name + loaded.error()));
        const ReportResult prepared = report.prepare();
        QVERIFY2(prepared.ok(), qPrintable(name + prepared.error()));
        if (qEnvironmentVariableIsSet("QWN6100_SCREENSHOTS")) // to look at the layouts
            report.exportPdf(qEnvironmentVariable("QWN6100_SCREENSHOTS") + QLatin1Char('/') + name + QStringLiteral(".pdf"));
    }
}

// The keypad adds, removes and abandons; F10 holds the bill and F11 takes it back through the list.
void TestRetailWindow::numpadKeysAndHeldBills()
{
    Till till;
    till.waitForSaleTab();
    QLineEdit *pinyin = till.child("EdtPY_Code");
    pinyin->setFocus();
    QTest::keyClicks(pinyin, QStringLiteral("py1"));
    QVERIFY(till.window->findChild<DataGrid *>(QStringLiteral("DBGridStock"))->model()->rowCount() > 0);
    QTest::keyClick(pinyin, Qt::Key_Shift); // takes the row
    QCOMPARE(till.child("EdtDrugName")->text(), QStringLiteral("阿莫西林"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus, Qt::KeypadModifier);
    QCOMPARE(till.billLines(), 1);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("EdtItemNO"));
    QCOMPARE(till.child("EdtAmount")->text(), QStringLiteral("1"));

    const QString held = till.window->FBillNo();
    till.messages.answer(MsgOk);
    QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F10);
    QVERIFY(till.window->FBillNo() != held);
    QCOMPARE(till.child<QLabel>("LblMoney")->text(), QStringLiteral("0.00"));

    test::onNextModal([](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("挂单提取"));
        // The held line's price to the cent, as the till's own list shows it.
        QCOMPARE(dialog->findChild<DataGrid *>(QStringLiteral("DBGrid2"))->model()->index(0, 3).data().toString(), QStringLiteral("12.50"));
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F11);
    QCOMPARE(till.window->FBillNo(), held);
    QCOMPARE(till.billLines(), 1);
    QCOMPARE(till.child<QLabel>("LblMoney")->text(), QStringLiteral("12.50"));

    till.messages.clear();
    till.messages.answer(MsgOk);
    QApplication::setActiveWindow(&till.area); // back from the modal list
    till.child("EdtItemNO")->setFocus();
    QTest::keyClick(till.child("EdtItemNO"), Qt::Key_Minus, Qt::KeypadModifier);
    QCOMPARE(till.messages.texts(), QStringList{QStringLiteral("你真的要删除[阿莫西林]吗？")});
    QCOMPARE(till.billLines(), 0);
    // The main keyboard's minus is typed, not a removal.
    QTest::keyClick(till.child("EdtItemNO"), Qt::Key_Minus);
    QCOMPARE(till.messages.texts().size(), 1);
}

void TestRetailWindow::drawerByHand_data()
{
    QTest::addColumn<QString>("cashBoxHand");
    QTest::addColumn<bool>("kicked");
    QTest::newRow("allowed") << "1" << true;
    QTest::newRow("not allowed") << "0" << false;
}

void TestRetailWindow::drawerByHand()
{
    QFETCH(QString, cashBoxHand);
    QFETCH(bool, kicked);
    Till till(QStringLiteral("[System]\nOUT_PRNT=lp.out\nComPortDevice=/nonexistent/tty\nCashBoxHand=") + cashBoxHand + QLatin1Char('\n'));
    till.waitForSaleTab();
    QCOMPARE(till.child<QPushButton>("SpeedButtonDrawer")->isEnabled(), kicked);
    QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F5);
    QCOMPARE(till.device(), kicked ? cashDrawerKick() : QByteArray());
}

// A card the reader left without its Enter is cleared after CarWay_Delay ticks of 100 ms.
void TestRetailWindow::halfReadCardIsCleared()
{
    Till till(kDefaultIni, QStringLiteral("'A','AB'"),
              QStringLiteral("insert into hyCarWay (carway, firststr, CarWay_Delay, AnyReadCar) values (1, '', 3, 1)"));
    till.waitForSaleTab();
    QLineEdit *card = till.child("Edit6");
    QCOMPARE(card->echoMode(), QLineEdit::Password);
    QVERIFY(!till.child<QComboBox>("CbxCustomer")->isEnabled());
    QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F7);
    QTest::keyClicks(card, QStringLiteral("80"));
    QVERIFY2(QTest::qWaitFor([card] { return card->text().isEmpty(); }, kLeewayMs), "the half-read card was never cleared");
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("EdtItemNO"));
    // With AnyReadCar, no card once the bill has a line.
    till.scan(QStringLiteral("6901"));
    QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F7);
    QCOMPARE(till.messages.texts(), QStringList{QStringLiteral("表中已有数据，不能再刷卡!")});
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("EdtItemNO"));
}

// The customer display on a pseudo-terminal: the unit price of a scan, the amount due of the line,
// the cash as it is typed and the change when the cash box is left.
void TestRetailWindow::displayFollowsTheSale()
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0);
    const int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    QByteArray received;
    QSocketNotifier notifier(master, QSocketNotifier::Read);
    connect(&notifier, &QSocketNotifier::activated, this, [&] {
        char buffer[256];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0)
            received.append(buffer, n);
    });
    const QByteArray expected = QByteArray("\x1bs1\x1bQA12.5\r")    // the row taken
        + "\x1bs1\x1bQA12.5\r"                                     // taken again to add it
        + "\x1bs2\x1bQA12.50\r"                                    // the amount due
        + "\x1bs3\x1bQA2\r\x1bs3\x1bQA20\r"                       // the cash typed
        + "\x1bs4\x1bQA7.50\r";                                    // the change to the cent, leaving the box
    {
        Till till(QStringLiteral("[System]\nOUT_PRNT=lp.out\nComPortDevice=") + QString::fromLocal8Bit(ptsname(master)) + QLatin1Char('\n'));
        till.waitForSaleTab();
        till.scan(QStringLiteral("6901"));
        QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F8);
        QTest::keyClicks(till.child("EdtXianjin"), QStringLiteral("20"));
        QTest::keyClick(till.child("EdtXianjin"), Qt::Key_Escape);
        // Everything sent: what arrived is compared at once below.
        QVERIFY(QTest::qWaitFor([] { return !CustomerDisplay::held()->busy(); }, kLeewayMs));
    }
    // Whatever the till still sent before it closed the port would stand after the change.
    fcntl(master, F_SETFL, O_NONBLOCK);
    char rest[256];
    for (ssize_t n; (n = ::read(master, rest, sizeof rest)) > 0;)
        received.append(rest, n);
    QVERIFY2(received.endsWith(expected), received.toHex(' ').constData());
    ::close(slave);
    ::close(master);
}

// Taking a scanned batch into a line: the refusals and questions before the insert.
void TestRetailWindow::addingALine_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("saleList");
    QTest::addColumn<QString>("queryList");
    QTest::addColumn<int>("answer");        // to the one question, -1 none
    QTest::addColumn<QString>("askedPrice"); // typed into "请输入单价:", empty: not asked
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<double>("price");       // of the line added, 0: none added

    const QString belowCost = QStringLiteral("零销价低于进价，要继续销售按确定？");
    QTest::newRow("below cost, OK") << "6902" << "'A','AB'" << "" << int(MsgOk) << "" << QStringList{belowCost} << 5.0;
    QTest::newRow("below cost, cancelled") << "6902" << "'A','AB'" << "" << int(MsgCancel) << "" << QStringList{belowCost} << 0.0;
    QTest::newRow("price 0 asked, 0 typed") << "6903" << "'A','AB'" << "" << -1 << "0" << QStringList{QStringLiteral("销售价不能为零或空？")}
                                            << 0.0;
    QTest::newRow("price 0 asked, no number typed") << "6903" << "'A','AB'" << "" << -1 << "x" << QStringList{QStringLiteral("销售价不能为零或空？")}
                                                    << 0.0;
    QTest::newRow("price 0 asked, 3.5 typed") << "6903" << "'A','AB'" << "" << -1 << "3.5" << QStringList() << 3.5;
    QTest::newRow("AB grants no A") << "6901" << "'AB'" << "" << -1 << "" << QStringList() << 0.0;
    QTest::newRow("single warehouse: any warehouse, no right tested") << "6904" << "'A'" << "'A','单仓库操作'" << -1 << ""
                                                                      << QStringList() << 7.0;
}

void TestRetailWindow::addingALine()
{
    QFETCH(QString, code);
    QFETCH(QString, saleList);
    QFETCH(QString, queryList);
    QFETCH(int, answer);
    QFETCH(QString, askedPrice);
    QFETCH(QStringList, messages);
    QFETCH(double, price);
    Till till(
        kDefaultIni, saleList, QString(), [&](LoginState &login) { login.FQueryWarehouses = queryList; },
        [](test::TillFixture &shop) {
            shop.addBatch(QStringLiteral("低价药"), QStringLiteral("6902"), 10, 5, 8);
            shop.addBatch(QStringLiteral("赠药"), QStringLiteral("6903"), 10, 0, 0);
            shop.addBatch(QStringLiteral("别仓药"), QStringLiteral("6904"), 10, 7, 2, 365, 2);
        });
    till.waitForSaleTab();
    if (answer >= 0)
        till.messages.answer(answer);
    bool asked = false;
    if (!askedPrice.isEmpty()) {
        test::onNextModal([&](QWidget *dialog) {
            asked = true;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("输入"));
            QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("Prompt"))->text(), QStringLiteral("请输入单价:"));
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("Value"));
            edit->setText(askedPrice);
            QTest::keyClick(edit, Qt::Key_Return);
        });
    }
    till.scan(code);
    QCOMPARE(asked, !askedPrice.isEmpty());
    if (asked)
        QApplication::setActiveWindow(&till.area); // back from the modal price box
    QCOMPARE(till.messages.texts(), messages);
    QCOMPARE(till.billLines(), price > 0 ? 1 : 0);
    if (price > 0)
        QCOMPARE(till.shop.scalar(QStringLiteral("select OutPrice from SaleTemp where Sale_ID='%1'").arg(till.window->FBillNo())), price);
    // A scan returns the cursor to the bar code, added or not.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("EdtItemNO"));
}

void TestRetailWindow::warehouseSwitchSellsFromTheChosenWarehouse_data()
{
    QTest::addColumn<QString>("chosen"); // the switch's entry
    QTest::addColumn<int>("batches");    // of the drug listed
    QTest::addColumn<QString>("sold");   // the warehouse of the line's batch
    QTest::newRow("the second warehouse") << QStringLiteral("AB") << 1 << QStringLiteral("AB");
    QTest::newRow("the first warehouse") << QStringLiteral("A") << 1 << QStringLiteral("A");
    QTest::newRow("every warehouse of the user's list") << QStringLiteral("A,AB") << 2 << QStringLiteral("AB");
}

// The switch shows warehouse names and filters the look-up by the chosen one's key: a drug held
// in both lists and sells the batch of the warehouse chosen; the batch in AB expires first.
void TestRetailWindow::warehouseSwitchSellsFromTheChosenWarehouse()
{
    QFETCH(QString, chosen);
    QFETCH(int, batches);
    QFETCH(QString, sold);
    QString pinyin;
    Till till(kDefaultIni, QStringLiteral("'A','AB'"), QString(), {}, [&](test::TillFixture &shop) {
        const int drug = shop.drugOf(shop.addBatch(QStringLiteral("两仓药"), QStringLiteral("6960"), 10, 12, 1, 365, 1));
        shop.addBatchOf(drug, 10, 200, 2);
        pinyin = shop.connection().query(QStringLiteral("UserQry"), QStringLiteral("select PY_Code from DrugInfo where Drug_ID=%1").arg(drug))
                     .value(0, 0)
                     .toString()
                     .trimmed();
    });
    till.waitForSaleTab();
    auto *warehouses = till.child<QComboBox>("CurStoreHouseSale");
    warehouses->setCurrentIndex(warehouses->findText(chosen));
    QCOMPARE(warehouses->currentText(), chosen);
    QLineEdit *box = till.child("EdtPY_Code");
    box->setFocus();
    QTest::keyClicks(box, pinyin);
    auto *grid = till.window->findChild<DataGrid *>(QStringLiteral("DBGridStock"));
    QTRY_VERIFY(grid->isVisible());
    QCOMPARE(grid->model()->rowCount(), batches);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(till.billLines(), 1);
    QCOMPARE(till.shop.scalar(QStringLiteral("select S.Cabinet_ID from SaleTemp T, Stock S where T.Stock_ID=S.Stock_ID and T.Sale_ID='%1'")
                                  .arg(till.window->FBillNo())),
             till.shop.scalar(QStringLiteral("select Cabinet_ID from Cabinet where Name='%1'").arg(sold)));
}

// A batch chosen in the stock list by mouse or keys is the one whose name and price the boxes
// show, so the line made next carries that batch's price.
void TestRetailWindow::movingInTheStockListTakesTheRow()
{
    Till till(kDefaultIni, QStringLiteral("'A','AB'"), QString(), {},
              [](test::TillFixture &shop) { shop.addBatch(QStringLiteral("维生素C"), QStringLiteral("6902"), 10, 3, 1); });
    till.waitForSaleTab();
    QLineEdit *pinyin = till.child("EdtPY_Code");
    auto *grid = till.window->findChild<DataGrid *>(QStringLiteral("DBGridStock"));
    pinyin->setFocus();
    QTest::keyClick(pinyin, 'p');
    QVERIFY(grid->isVisible()); // with the key's rows, the first key after the till opened included
    QTest::keyClick(pinyin, 'y');
    QTest::keyClick(pinyin, Qt::Key_Shift); // takes the first row
    const QString first = till.child("EdtDrugName")->text();
    grid->setFocus();
    grid->setCurrentRow(1); // as a click on the second row
    const QString second = till.child("EdtDrugName")->text();
    QVERIFY(second != first && !second.isEmpty());
    const double secondPrice = second == QStringLiteral("维生素C") ? 3.0 : 12.5;
    QCOMPARE(till.child("EdtOutPrice")->text().toDouble(), secondPrice);
    QTest::keyClick(grid, Qt::Key_Up); // the list's own move takes the row too
    QCOMPARE(till.child("EdtDrugName")->text(), first);
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(till.child("EdtDrugName")->text(), second);
    QTest::keyClick(grid, Qt::Key_Return); // Enter in the stock list adds the line
    QCOMPARE(till.billLines(), 1);
    QCOMPARE(till.shop.scalar(QStringLiteral("select OutPrice from SaleTemp where Sale_ID='%1'").arg(till.window->FBillNo())), secondPrice);
    QCOMPARE(till.messages.texts(), QStringList());
}

// Esc leaves nothing of the batch it gives up on the screen: its name, strength (规格), prices,
// VIP and member prices go with the list, as they would on a sale the cashier did not finish.
void TestRetailWindow::escapeGivesTheLookUpUpWhole()
{
    Till till(kDefaultIni, QStringLiteral("'A','AB'"), QString(), {}, [](test::TillFixture &shop) {
        shop.addBatch(QStringLiteral("维生素C"), QStringLiteral("6902"), 10, 3, 1, 365, 1, 2.5);
    });
    till.waitForSaleTab();
    QLineEdit *pinyin = till.child("EdtPY_Code");
    pinyin->setFocus();
    QTest::keyClicks(pinyin, QStringLiteral("py2"));
    QTest::keyClick(pinyin, Qt::Key_Shift); // takes the row
    QCOMPARE(till.child("EdtDrugName")->text(), QStringLiteral("维生素C"));
    QVERIFY(!till.child("EdtDrugSpec")->text().isEmpty());
    QCOMPARE(till.child("edtTradePrice2")->text(), QStringLiteral("2.5"));
    QCOMPARE(QApplication::focusWidget(), till.child<QPushButton>("BtnDrugInfoAdd"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // the cashier gives it up
    for (const char *box : {"EdtPY_Code", "EdtItemNO", "EdtDrugName", "EdtDrugSpec"})
        QVERIFY2(till.child(box)->text().isEmpty(), box);
    QCOMPARE(till.child("EdtAmount")->text(), QStringLiteral("1"));
    QCOMPARE(till.child("EdtOutPrice")->text(), QStringLiteral("0"));
    QCOMPARE(till.child("edtTradePrice")->text(), QStringLiteral("0"));
    QCOMPARE(till.child("edtTradePrice2")->text(), QStringLiteral("0"));
    QVERIFY(!till.window->findChild<DataGrid *>(QStringLiteral("DBGridStock"))->isVisible());
    QVERIFY(till.child("EdtItemNO")->hasFocus());
    QCOMPARE(till.messages.texts(), QStringList());
}

// The small list beside the drawer button names what the look-up found, and says in red when
// it found nothing to sell.
void TestRetailWindow::emptyLookUpSaidBesideTheDrawer()
{
    Till till;
    till.waitForSaleTab();
    auto *strip = till.window->findChild<QStackedWidget *>(QStringLiteral("PanelLookUp"));
    QVERIFY(strip);
    auto *names = strip->findChild<DataGrid *>(QStringLiteral("DBGridLookUp"));
    QLineEdit *pinyin = till.child("EdtPY_Code");
    pinyin->setFocus();
    QTest::keyClicks(pinyin, QStringLiteral("zzz"));
    QCOMPARE(strip->currentWidget()->objectName(), QStringLiteral("LabelNoStockStrip"));
    QCOMPARE(qobject_cast<QLabel *>(strip->currentWidget())->text(), QStringLiteral("未找到可销售的药品,请重新查询!"));
    QTest::keyClick(pinyin, Qt::Key_Escape);
    pinyin->setFocus();
    QTest::keyClicks(pinyin, QStringLiteral("py1"));
    QCOMPARE(strip->currentWidget(), names);
    QCOMPARE(names->model()->rowCount(), 1);
    QCOMPARE(names->model()->index(0, 0).data().toString(), QStringLiteral("阿莫西林"));
}

namespace {

// The rows the grid held at each of its paints.
class PaintedRows : public QObject
{
public:
    explicit PaintedRows(DataGrid *grid) : m_grid(grid) { grid->viewport()->installEventFilter(this); }
    QList<int> rows;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            rows << m_grid->model()->rowCount();
        return false;
    }

private:
    DataGrid *m_grid;
};

} // namespace

// A one-letter key of a long list paints the list's first screen before the whole list is read;
// the whole list is what stays, its first row current, so the key that takes a row takes the
// batch it always did. The list comes up beside the entry boxes, the totals and the buttons without
// painting them again, which on a large shop made a good part of the wait for the list.
void TestRetailWindow::aLongListShowsItsFirstScreenFirst()
{
    Till till(kDefaultIni, QStringLiteral("'A','AB'"), QString(), {}, [](test::TillFixture &shop) {
        QStringList drugs, batches;
        for (int i = 1; i <= 1100; ++i) {
            // Names in another order than the codes and keys.
            drugs << QStringLiteral("(%1,'A%2','爱%3',1,5,'盒')").arg(1000 + i).arg(i).arg((i * 131) % 1100, 4, 10, QLatin1Char('0'));
            batches << QStringLiteral("(%1,%2,'P%1',dateadd(day,%3,getdate()),5,1,'A')").arg(1000 + i).arg(1000 + i).arg(100 + i % 9);
        }
        shop.insertMany(QStringLiteral("insert into DrugInfo (Drug_ID,PY_Code,DrugName,isChecked,RetailMoney,DrugUnit) values "), drugs);
        shop.insertMany(QStringLiteral("insert into Stock (Stock_ID,Drug_ID,PasselNO,ValidTime,InStockTotal,Cabinet_ID,CabinetName) values "),
                        batches);
    });
    till.waitForSaleTab();
    auto *grid = till.window->findChild<DataGrid *>(QStringLiteral("DBGridStock"));
    PaintedRows painted(grid);
    QLineEdit *pinyin = till.child("EdtPY_Code");
    pinyin->setFocus();
    test::settleLayouts(till.window->window());
    test::EventsSeen paints(till.window->window(), QEvent::Paint);
    QTest::keyClick(pinyin, 'a');
    QCOMPARE(grid->model()->rowCount(), 1100);
    QVERIFY2(painted.rows.contains(RetailTill::kFirstScreenRows), qPrintable(QStringLiteral("painted: %1").arg(painted.rows.size())));
    QTRY_COMPARE(painted.rows.constLast(), 1100);
    QStringList repainted;
    for (const char *control : {"GroupBoxMember", "LblMoney", "EdtCheckOut", "CurStoreHouseSale", "qt_tabwidget_tabbar"}) {
        if (paints.names.contains(QLatin1String(control)))
            repainted << QLatin1String(control);
    }
    QCOMPARE(repainted, QStringList());
    QCOMPARE(grid->currentRow(), 0);
    QCOMPARE(grid->model()->index(0, 1).data().toString().trimmed(), QStringLiteral("爱0000"));
    QTest::keyClick(pinyin, Qt::Key_Shift); // takes the current row
    QCOMPARE(till.child("EdtDrugName")->text(), QStringLiteral("爱0000"));
    QCOMPARE(till.messages.texts(), QStringList());
}

// The stock list paints an expired batch red and one within the warning days fuchsia, each row
// by its own expiry; a later look-up's rows in the same places take their own colours.
void TestRetailWindow::stockListColoursEachBatchByItsExpiry()
{
    int expired = 0;
    int nearing = 0;
    int lasting = 0;
    Till till(kDefaultIni + QStringLiteral("WarnDate=30\n"), QStringLiteral("'A','AB'"), QString(), {}, [&](test::TillFixture &shop) {
        expired = shop.addBatch(QStringLiteral("过期药"), QStringLiteral("6905"), 5, 3, 1, -2);
        nearing = shop.addBatch(QStringLiteral("近效药"), QStringLiteral("6906"), 5, 3, 1, 10);
        lasting = shop.addBatch(QStringLiteral("长效药"), QStringLiteral("6907"), 5, 3, 1, 400);
    });
    till.waitForSaleTab();
    const QHash<QString, QColor> colours = {{QStringLiteral("过期药"), QColor(Qt::red)},
                                            {QStringLiteral("近效药"), QColor(Qt::magenta)},
                                            {QStringLiteral("长效药"), QColor()}};
    auto *grid = till.window->findChild<DataGrid *>(QStringLiteral("DBGridStock"));
    const auto colourOf = [grid](int row, int column) {
        const QVariant foreground = grid->model()->index(row, column).data(Qt::ForegroundRole);
        return foreground.isValid() ? foreground.value<QBrush>().color() : QColor();
    };
    QLineEdit *pinyin = till.child("EdtPY_Code");
    const auto lookUp = [&](const QString &code) {
        pinyin->setFocus();
        pinyin->clear();
        QTest::keyClicks(pinyin, code);
        QTRY_VERIFY(grid->isVisible());
    };
    lookUp(QStringLiteral("py"));
    int seen = 0;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        const QString name = grid->model()->index(row, 1).data().toString().trimmed();
        if (!colours.contains(name))
            continue;
        ++seen;
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            QCOMPARE(colourOf(row, column), colours.value(name));
    }
    QCOMPARE(seen, 3);
    // One batch a look-up, each in the first row.
    const QList<QPair<int, QColor>> alone = {{expired, QColor(Qt::red)}, {lasting, QColor()}, {nearing, QColor(Qt::magenta)}};
    for (const auto &[stock, colour] : alone) {
        lookUp(QStringLiteral("PY%1").arg(stock));
        QTRY_COMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(colourOf(0, 0), colour);
    }
}

void TestRetailWindow::priceBoxesCheckedOnLeaving_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("tick");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");

    QTest::newRow("price") << "EdtOutPrice" << "" << "1o" << "单价输入的不是一个有效数，请重输!";
    QTest::newRow("VIP price") << "edtTradePrice" << "checkTrade" << "8.x" << "批发价输入的不是一个有效数，请重输!";
    QTest::newRow("member price") << "edtTradePrice2" << "checkTrade2" << "--9" << "会员价输入的不是一个有效数，请重输!";
    QTest::newRow("a number") << "EdtOutPrice" << "" << "9.5" << "";
    QTest::newRow("empty") << "edtTradePrice2" << "checkTrade2" << "" << "";
}

void TestRetailWindow::priceBoxesCheckedOnLeaving()
{
    QFETCH(QString, box);
    QFETCH(QString, tick);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Till till(kDefaultIni, QStringLiteral("'A','AB'"), QString(), [](LoginState &login) {
        login.FMayChangeSalePrice = true;
        login.FAllowWholesalePrice = true;
        login.FAllowMemberPrice = true;
    });
    till.waitForSaleTab();
    if (!tick.isEmpty())
        till.child<QCheckBox>(tick.toLatin1().constData())->setChecked(true);
    QLineEdit *edit = till.child(box.toLatin1().constData());
    edit->setFocus();
    edit->setText(typed);
    till.child("EdtAmount")->setFocus();
    QCOMPARE(till.messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(edit->text(), typed); // the box keeps what was typed
    QCOMPARE(QApplication::focusWidget(), message.isEmpty() ? static_cast<QWidget *>(till.child("EdtAmount")) : edit);
}

// A checkout that fails part way posts nothing: the bill stays open with its number and lines,
// and neither the drawer nor the receipt hears of it.
void TestRetailWindow::aFailedCheckoutLeavesTheBillOpen()
{
    Till till;
    till.waitForSaleTab();
    till.scan(QStringLiteral("6901"));
    const QString bill = till.window->FBillNo();
    // The opened-pack update, the last stock statement of the posting, fails.
    till.shop.connection().execute(QStringLiteral("CommandQry"), QStringLiteral("DROP VIEW ViewPartOutinfo"));
    till.shop.connection().execute(QStringLiteral("CommandQry"), QStringLiteral("DROP TABLE PartStockInfo"));
    QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F8);
    QTest::keyClicks(till.child("EdtXianjin"), QStringLiteral("20"));
    till.messages.clear();
    till.messages.answer(MsgOk);
    QTest::keyClick(till.child("EdtXianjin"), Qt::Key_Return);
    QCOMPARE(till.messages.texts().size(), 2); // the question, then the error
    QCOMPARE(till.messages.texts().first(), QStringLiteral("确定收银吗？"));
    QCOMPARE(till.window->FBillNo(), bill);
    QCOMPARE(till.billLines(), 1);
    QCOMPARE(till.shop.scalar(QStringLiteral("select count(*) from SaleTotal")), 0.0);
    QCOMPARE(till.shop.scalar(QStringLiteral("select count(*) from SaleDetail")), 0.0);
    QCOMPARE(till.shop.scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(till.batch)), 10.0);
    QCOMPARE(till.device(), QByteArray());
    QVERIFY(!QFile::exists(appPath() + QStringLiteral("output.txt")));
    QCOMPARE(till.child<QLabel>("LblMoney")->text(), QStringLiteral("12.50"));
}

// The receipt printer gets, in order, the drawer, the ESC/POS line spacing and the receipt with
// its feed lines, exactly as output.txt holds it.
void TestRetailWindow::receiptReachesTheDevice()
{
    Till till(kDefaultIni + QStringLiteral("posRowHeight=2\nsetposRowHeight=30\nEnd_Pos_RunRow=2\n"));
    till.waitForSaleTab();
    till.scan(QStringLiteral("6901"));
    till.scan(QStringLiteral("6901"));
    QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F8);
    QTest::keyClicks(till.child("EdtXianjin"), QStringLiteral("30"));
    till.messages.answer(MsgOk);
    const QString bill = till.window->FBillNo();
    QTest::keyClick(till.child("EdtXianjin"), Qt::Key_Return);
    const QByteArray receipt = test::readFile(appPath() + QStringLiteral("output.txt"));
    QCOMPARE(till.device(), cashDrawerKick() + QByteArray("\x1b\x33\x1e", 3) + receipt);
    QVERIFY(receipt.endsWith("\r\n \r\n \r\n"));
    QVERIFY(receipt.contains(toGb18030(QStringLiteral("单号:") + bill)));
    QVERIFY(receipt.contains(toGb18030(QStringLiteral("应付:   25.00 数量:    2.00"))));
    QVERIFY(receipt.contains(toGb18030(QStringLiteral("实收:   30.00 找还:    5.00"))));
}

void TestRetailWindow::receiptNumberWithTheSerial_data()
{
    QTest::addColumn<bool>("returnTill");
    QTest::addColumn<bool>("serial"); // the set's option 电脑小票单号加流水号输出
    QTest::newRow("sale, with the serial") << false << true;
    QTest::newRow("sale, without it") << false << false;
    QTest::newRow("return: never a serial") << true << true;
}

// With the option, a sale's receipt numbers the bill with the serial of its cash row after a "-";
// without it, and at the return till, which writes no cash row, the bill's number stands alone.
void TestRetailWindow::receiptNumberWithTheSerial()
{
    QFETCH(bool, returnTill);
    QFETCH(bool, serial);
    Till till(kDefaultIni, QStringLiteral("'A','AB'"), QString(), [serial](LoginState &login) { login.FBillAddSerial = serial; }, {},
              returnTill);
    till.waitForSaleTab();
    QTRY_VERIFY(till.child("EdtItemNO")->hasFocus());
    // Another bill's cash row first, so that the serial is not the first one.
    RetailTill other(till.shop.connection(), till.login.FUserID);
    other.startBill();
    other.addLine(till.shop.stockRow(till.batch), QStringLiteral("1"), LinePrices{12.5, 12.5, 12.5, 100}, 0);
    other.checkout(CheckoutInput{12.5, 100, 12.5, 12.5, 0, QString(), false, 0, false, true});
    till.scan(QStringLiteral("6901"));
    QCOMPARE(till.billLines(), 1);
    const QString bill = till.window->FBillNo();
    QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F8);
    QTest::keyClicks(till.child("EdtXianjin"), QStringLiteral("20"));
    till.messages.answer(MsgOk);
    QTest::keyClick(till.child("EdtXianjin"), Qt::Key_Return);
    QVERIFY(till.window->FBillNo() != bill);
    QString number = QStringLiteral("单号:") + bill;
    if (serial && !returnTill) {
        const double autoId = till.shop.scalar(QStringLiteral("select AutoID from SaleTotal where sale_id='%1'").arg(bill));
        QVERIFY(autoId > 1);
        number += QLatin1Char('-') + QString::number(autoId);
    }
    const QByteArray printed = till.device();
    QVERIFY2(printed.contains(toGb18030(number + QStringLiteral("\r\n"))), qPrintable(fromGb18030(printed)));
}

// "前n" reprints the cashier's n-th last bill of yesterday and today.
void TestRetailWindow::reprint_data()
{
    QTest::addColumn<int>("nth");
    QTest::addColumn<bool>("found");
    QTest::newRow("前1") << 1 << true;
    QTest::newRow("前2") << 2 << true;
    QTest::newRow("前3 with two bills") << 3 << false;
}

void TestRetailWindow::reprint()
{
    QFETCH(int, nth);
    QFETCH(bool, found);
    Till till;
    till.waitForSaleTab();
    RetailTill other(till.shop.connection(), till.login.FUserID);
    QStringList bills;
    for (int i = 0; i < 2; ++i) {
        other.startBill();
        other.addLine(till.shop.stockRow(till.batch), QString::number(i + 1), LinePrices{12.5, 12.5, 12.5, 100}, 0);
        other.checkout(CheckoutInput{12.5 * (i + 1), 100, 12.5 * (i + 1), 50, 0, QString(), false, 0, false, true});
        // The older bill a minute back and the newer at now: a minute forward would carry it past
        // midnight into tomorrow, outside the days the till looks at.
        till.shop.connection().execute(QStringLiteral("CommandQry"),
                                       QStringLiteral("update SaleDetail set SaleTime=dateadd(minute,%1,SaleTime) where Sale_ID='%2'")
                                           .arg(i - 1)
                                           .arg(other.billNo()));
        bills.prepend(other.billNo()); // newest first
    }
    till.messages.answer(MsgYes); // print at once
    till.window->findChild<QAction *>(QStringLiteral("N1%1").arg(nth))->trigger();
    const QStringList expected = found ? QStringList{QStringLiteral("直接打印点击【是】,要预览打印点击【否】!")}
                                       : QStringList{QStringLiteral("直接打印点击【是】,要预览打印点击【否】!"), QStringLiteral("对不起!今天无此销售单")};
    QCOMPARE(till.messages.texts(), expected);
    if (!found) {
        QCOMPARE(till.device(), QByteArray());
        return;
    }
    const QByteArray printed = till.device();
    QCOMPARE(printed, test::readFile(appPath() + QStringLiteral("output.txt")));
    QVERIFY(printed.contains(toGb18030(QStringLiteral("单号:") + bills.at(nth - 1))));
    QVERIFY(printed.contains(toGb18030(QStringLiteral("收银:741      备注:  补打印"))));
    QVERIFY(printed.contains(toGb18030(QStringLiteral("合计:") + QString::number(12.5 * (3 - nth), 'f', 2).rightJustified(8))));
    QVERIFY(printed.contains(toGb18030(QStringLiteral("备注:金额为折扣后的金额"))));
}

void TestRetailWindow::reprintPreview_data()
{
    QTest::addColumn<QString>("device"); // empty: the printer's port
    QTest::addColumn<int>("opener");     // the desktop opener's exit status; -1: there is none
    QTest::newRow("opened, the printer on its port") << QString() << 0;
    QTest::newRow("no program for text files, the printer a file") << QStringLiteral("receipt.txt") << 3;
    QTest::newRow("no opener") << QString() << -1;
    QTest::newRow("opened, the printer is the work file") << QStringLiteral("output.txt") << 0;
}

// "否" shows the reprint in the desktop's viewer: nothing reaches the printer, not even the line
// spacing, and its file keeps the last receipt; the viewer gets the text in UTF-8, and a desktop
// whose opener opens nothing (it ends with an error, or is not there) is said.
void TestRetailWindow::reprintPreview()
{
    QFETCH(QString, device);
    QFETCH(int, opener);
    QString ini = kDefaultIni + QStringLiteral("posRowHeight=2\nsetposRowHeight=30\n");
    if (!device.isEmpty())
        ini.replace(QStringLiteral("OUT_PRNT=lp.out"), QStringLiteral("OUT_PRNT=") + device);
    Till till(ini);
    till.waitForSaleTab();
    const QByteArray lastReceipt("the last receipt\r\n");
    if (!device.isEmpty())
        test::writeFile(appPath() + device, lastReceipt);
    RetailTill other(till.shop.connection(), till.login.FUserID);
    other.startBill();
    other.addLine(till.shop.stockRow(till.batch), QStringLiteral("1"), LinePrices{12.5, 12.5, 12.5, 100}, 0);
    other.checkout(CheckoutInput{12.5, 100, 12.5, 20, 0, QString(), false, 0, false, true});

    // The desktop's opener on the path alone: it keeps a copy of what it was given.
    QTemporaryDir desktop;
    const QString handed = desktop.filePath(QStringLiteral("handed.txt"));
    if (opener >= 0) {
        const QString script = desktop.filePath(QStringLiteral("xdg-open"));
        test::writeFile(script, QStringLiteral("#!/bin/sh\n/bin/cp \"$1\" '%1'\nexit %2\n").arg(handed).arg(opener).toUtf8());
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", desktop.path().toLocal8Bit());
    till.messages.answer(MsgNo); // preview
    till.window->findChild<QAction *>(QStringLiteral("N11"))->trigger();
    // The opener has ended and been let go.
    const bool ended = QTest::qWaitFor([] { return qApp->findChildren<QProcess *>(Qt::FindDirectChildrenOnly).isEmpty(); }, kLeewayMs);
    qputenv("PATH", path);
    QVERIFY(ended);

    QCOMPARE(till.device(), QByteArray());
    if (!device.isEmpty())
        QCOMPARE(test::readFile(appPath() + device), lastReceipt);
    const QString copy = appPath() + QStringLiteral("output.preview.txt");
    const QByteArray shown = test::readFile(copy);
    QVERIFY(shown.startsWith("\xef\xbb\xbf"));
    QVERIFY(QString::fromUtf8(shown).contains(QStringLiteral("单号:") + other.billNo()));
    QVERIFY(QString::fromUtf8(shown).contains(QStringLiteral("岚川大药房零售单")));
    if (opener >= 0)
        QCOMPARE(test::readFile(handed), shown);
    // The work file holds the reprint as the printer would take it, unless it is the printer.
    if (device != QLatin1String("output.txt"))
        QCOMPARE(fromGb18030(test::readFile(appPath() + QStringLiteral("output.txt"))), QString::fromUtf8(shown.mid(3)));
    QCOMPARE(till.messages.texts().constFirst(), QStringLiteral("直接打印点击【是】,要预览打印点击【否】!"));
    if (opener == 0) {
        QCOMPARE(till.messages.shown().size(), 1);
    } else {
        QCOMPARE(till.messages.shown().size(), 2);
        QVERIFY2(till.messages.last().text().startsWith(QStringLiteral("无法预览")), qPrintable(till.messages.last().text()));
        QVERIFY(till.messages.last().text().endsWith(copy));
    }
}

// The voice companion hears the idle prompt while a bill is entered, the amount due when the cash
// box is entered, the cash and change after the checkout, and is told to close with the till.
void TestRetailWindow::voiceCompanionFollowsTheSale()
{
    Till till(kDefaultIni + QStringLiteral("VoicePlay=True\nWaitTime=5\n"));
    LoggingCompanion companion;
    QVERIFY(companion.started());
    till.waitForSaleTab();
    till.scan(QStringLiteral("6901"));
    QString expected = QStringLiteral("2228 请稍候\n");
    QCOMPARE(companion.heardAsMany(expected), expected); // the first idle tick after the first line
    QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F8);
    expected += QStringLiteral("2224 请付款12.50元\n");
    QCOMPARE(companion.heardAsMany(expected), expected);
    QTest::keyClicks(till.child("EdtXianjin"), QStringLiteral("20"));
    till.messages.answer(MsgOk);
    QTest::keyClick(till.child("EdtXianjin"), Qt::Key_Return);
    expected += QStringLiteral("2225 收您20.00元，找您7.50元，谢谢惠顾\n");
    QCOMPARE(companion.heardAsMany(expected), expected);
    till.window->close();
    QVERIFY(companion.process.waitForFinished(kLeewayMs));
    QCOMPARE(companion.heard(), expected); // nothing more: the idle prompt stopped with the checkout
}

// Every amount the customer hears is the cent the till shows and books, half a cent up whatever
// the binary value. 12.50 a pack, the member 8001 at 90 %.
void TestRetailWindow::spokenAmountsAreTheBookedCents_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("due");     // as spoken when the cash box is entered
    QTest::addColumn<QString>("paid");    // as spoken after the checkout
    QTest::addColumn<QString>("change");
    QTest::newRow("whole cash") << "" << "1" << "20" << "12.50" << "20.00" << "7.50";
    QTest::newRow("exact cash") << "" << "1" << "12.5" << "12.50" << "12.50" << "0.00";
    QTest::newRow("member, 1.125 due") << "8001" << "0.1" << "2" << "1.13" << "2.00" << "0.87";
    QTest::newRow("1.005 due") << "" << "0.0804" << "5" << "1.01" << "5.00" << "3.99";
    QTest::newRow("0.285 due") << "" << "0.0228" << "1" << "0.29" << "1.00" << "0.71";
    QTest::newRow("cash typed past the cent") << "" << "1" << "20.005" << "12.50" << "20.01" << "7.51";
}

void TestRetailWindow::spokenAmountsAreTheBookedCents()
{
    QFETCH(QString, card);
    QFETCH(QString, quantity);
    QFETCH(QString, cash);
    QFETCH(QString, due);
    QFETCH(QString, paid);
    QFETCH(QString, change);
    Till till(kDefaultIni + QStringLiteral("VoicePlay=True\nScanAddIt=否\nckHand=1\n"));
    LoggingCompanion companion;
    QVERIFY(companion.started());
    const QString bill = sellOneLine(till, card, quantity, cash);
    QVERIFY(!bill.isEmpty());
    till.messages.answer(MsgOk);
    QTest::keyClick(till.child("EdtXianjin"), Qt::Key_Return);
    const QString expected = QStringLiteral("2224 请付款%1元\n2225 收您%2元，找您%3元，谢谢惠顾\n").arg(due, paid, change);
    QCOMPARE(companion.heardAsMany(expected), expected);
    const ResultSet posted = till.shop.connection().query(
        QStringLiteral("UserQry"), QStringLiteral("select trueMoney, ZhaoMoney from SaleTotal where sale_id='%1'").arg(bill));
    QCOMPARE(posted.rowCount(), 1);
    QCOMPARE(money::text(posted.value(0, 0).toDouble()), due);
    QCOMPARE(money::text(posted.value(0, 1).toDouble()), change);
}

// The held-bill list shows the user's own held bills only; Delete removes the current one after
// its question; the bill taken back is the one whose lines were shown last.
void TestRetailWindow::heldBillList()
{
    test::ScriptedAnswerer messages;
    test::TillFixture shop;
    const int batch = shop.addBatch(QStringLiteral("阿莫西林"), QStringLiteral("6901"), 50, 12.5, 8);
    const StockRow row = shop.stockRow(batch);
    RetailTill colleague(shop.connection(), QStringLiteral("B02"));
    colleague.startBill();
    colleague.addLine(row, QStringLiteral("1"), LinePrices{12.5, 12.5, 12.5, 100}, 0);
    const QString colleagueBill = colleague.billNo();
    colleague.holdBill();
    RetailTill mine(shop.connection(), QStringLiteral("741"));
    mine.startBill();
    for (int quantity = 2; quantity <= 4; ++quantity) {
        mine.addLine(row, QString::number(quantity), LinePrices{12.5, 12.5, 12.5, 100}, 0);
        mine.holdBill();
    }
    auto held = [&](const QString &bill) {
        return shop.scalar(QStringLiteral("select count(*) from SaleTemp where Sale_ID='%1' and HangIt=1").arg(bill));
    };

    TfrmGuadan dialog(mine, QStringLiteral("741"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *bills = dialog.findChild<DataGrid *>(QStringLiteral("DBGrid1"));
    auto *lines = dialog.findChild<DataGrid *>(QStringLiteral("DBGrid2"));
    auto billAt = [&](int r) { return bills->model()->index(r, 0).data().toString().trimmed(); };
    QCOMPARE(bills->model()->rowCount(), 3); // the colleague's held bill is not listed
    const QString deleted = billAt(0);
    QCOMPARE(dialog.FHeldBillNo, deleted);
    QCOMPARE(lines->model()->rowCount(), 1);

    messages.answer(MsgOk);
    QTest::keyClick(bills, Qt::Key_Delete);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("确定删除此单？")});
    QCOMPARE(bills->model()->rowCount(), 2);
    QCOMPARE(held(deleted), 0.0);

    const QString shown = billAt(0);
    const QString other = billAt(1);
    QCOMPARE(dialog.FHeldBillNo, shown);
    bills->setCurrentRow(1); // moved without showing its lines
    dialog.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click(); // 确 定
    QCOMPARE(dialog.FHeldBillTaken, 1);
    QCOMPARE(dialog.FHeldBillNo, shown);
    QCOMPARE(mine.billNo(), shown);
    QCOMPARE(held(shown), 0.0);
    QCOMPARE(held(other), 1.0);
    QCOMPARE(held(colleagueBill), 1.0);
}

// "帖(&X)": the bill's lines become their per-dose quantity times the doses typed.
void TestRetailWindow::doses_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<double>("first");  // quantities afterwards of the lines of 2 and 1
    QTest::addColumn<double>("second");

    QTest::newRow("3 then 2") << QStringList{QStringLiteral("3"), QStringLiteral("2")} << QStringList() << 4.0 << 2.0;
    QTest::newRow("not whole") << QStringList{QStringLiteral("2.5")} << QStringList{QStringLiteral("数量输入的不是一个有效数量(整数)，请重输！")} << 2.0 << 1.0;
    QTest::newRow("empty answer") << QStringList{QString()} << QStringList() << 2.0 << 1.0;
    QTest::newRow("beyond the batch") << QStringList{QStringLiteral("6")} << QStringList{QStringLiteral("阿莫西林这批药品已不足销售!")} << 12.0 << 6.0;
}

void TestRetailWindow::doses()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, messages);
    QFETCH(double, first);
    QFETCH(double, second);
    Till till(kDefaultIni + QStringLiteral("ScanAddIt=否\n"));
    till.waitForSaleTab();
    for (const char *quantity : {"2", "1"}) {
        till.scan(QStringLiteral("6901"));
        till.child("EdtAmount")->setText(QLatin1String(quantity));
        till.child<QPushButton>("BtnDrugInfoAdd")->click();
    }
    QCOMPARE(till.billLines(), 2);
    for (const QString &answer : typed) {
        test::onNextModal([answer](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("请输入帖数"));
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("Value"));
            QCOMPARE(edit->text(), QString());
            edit->setText(answer);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        till.child<QPushButton>("SpeedButton12")->click();
    }
    QCOMPARE(till.messages.texts(), messages);
    const QString bill = till.window->FBillNo();
    QCOMPARE(till.shop.scalar(QStringLiteral("select SaleAmount from SaleTemp where Sale_ID='%1' order by Temp_ID limit 1").arg(bill)), first);
    QCOMPARE(till.shop.scalar(QStringLiteral("select SaleAmount from SaleTemp where Sale_ID='%1' order by Temp_ID desc limit 1").arg(bill)),
             second);
    QCOMPARE(till.child<QLabel>("sumCount")->text(), QString::number(first + second, 'f', 2));
}

// A card typed without its Enter applies no member: the bill is a walk-in sale and no ledger row
// is written for a customer that does not exist.
void TestRetailWindow::unconfirmedCardBooksNoMember()
{
    Till till;
    till.waitForSaleTab();
    till.scan(QStringLiteral("6901"));
    QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F7);
    QTest::keyClicks(till.child("Edit6"), QStringLiteral("8001"));
    QTest::keyClick(till.child("Edit6"), Qt::Key_F8);
    QTest::keyClicks(till.child("EdtXianjin"), QStringLiteral("12.5"));
    till.messages.answer(MsgOk);
    QTest::keyClick(till.child("EdtXianjin"), Qt::Key_Return);
    QCOMPARE(till.shop.scalar(QStringLiteral("select count(*) from SaleTotal")), 1.0);
    QCOMPARE(till.shop.scalar(QStringLiteral("select count(*) from CustomerDetail")), 0.0);
    QCOMPARE(till.shop.scalar(QStringLiteral("select Consume from Customer where Customer_ID=%1").arg(till.memberId)), 0.0);
    QCOMPARE(till.shop.scalar(QStringLiteral("select Customer_ID from SaleDetail")), 0.0);
}

// A disabled card refused after a member was applied makes the bill a walk-in bill again.
void TestRetailWindow::disabledCardAfterAMember()
{
    Till till;
    till.waitForSaleTab();
    till.scan(QStringLiteral("6901"));
    QLineEdit *card = till.child("Edit6");
    auto line = [&](const char *column) {
        return till.shop.scalar(QStringLiteral("select %1 from SaleTemp where Sale_ID='%2'").arg(QLatin1String(column), till.window->FBillNo()));
    };
    for (const QString &typed : {QStringLiteral("8001"), QStringLiteral("8002")}) {
        QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F7);
        QTest::keyClicks(card, typed);
        QTest::keyClick(card, Qt::Key_Return);
        if (typed == QLatin1String("8001")) {
            QCOMPARE(line("Discount"), 90.0);
            QCOMPARE(line("Customer_ID"), double(till.memberId));
        }
    }
    QCOMPARE(till.messages.texts(), QStringList{QStringLiteral("此会员卡未启用或被禁用!")});
    QCOMPARE(till.child<QComboBox>("CbxCustomer")->currentText(), QStringLiteral("普通客户"));
    QCOMPARE(till.child("EdtDiscount")->text(), QStringLiteral("100"));
    QCOMPARE(line("Discount"), 100.0);
    QCOMPARE(line("Customer_ID"), 0.0);
    QCOMPARE(line("OutPrice"), 12.5);
    QCOMPARE(till.child<QLabel>("LblMoney")->text(), QStringLiteral("12.50"));
}

// Whether the card comes before the lines or after them, a line ends at the same price and rate:
// the member's rate whether or not the cashier may give a discount of her own, and the member
// price only for a cashier who may sell at it. 维C: 10.00, its member price 8.00.
void TestRetailWindow::cardBeforeOrAfterTheLines_data()
{
    QTest::addColumn<bool>("discountRight");
    QTest::addColumn<bool>("memberPriceRight");
    QTest::addColumn<bool>("cardFirst");
    QTest::addColumn<double>("price");
    for (bool cardFirst : {true, false}) {
        for (bool discountRight : {false, true}) {
            for (bool memberPriceRight : {false, true}) {
                QTest::addRow("card %s, %s, %s", cardFirst ? "first" : "last", discountRight ? "discount right" : "no discount right",
                              memberPriceRight ? "member price right" : "no member price right")
                    << discountRight << memberPriceRight << cardFirst << (memberPriceRight ? 8.0 : 10.0);
            }
        }
    }
}

void TestRetailWindow::cardBeforeOrAfterTheLines()
{
    QFETCH(bool, discountRight);
    QFETCH(bool, memberPriceRight);
    QFETCH(bool, cardFirst);
    QFETCH(double, price);
    Till till(kDefaultIni, QStringLiteral("'A','AB'"), QString(),
              [&](LoginState &login) {
                  login.FAllowDiscount = discountRight ? QStringLiteral("1") : QStringLiteral("0");
                  login.FAllowMemberPrice = memberPriceRight;
              },
              [](test::TillFixture &shop) { shop.addBatch(QStringLiteral("维C"), QStringLiteral("6903"), 20, 10, 1, 365, 1, 8); });
    till.waitForSaleTab();
    const auto card = [&] {
        QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F7);
        QTest::keyClicks(till.child("Edit6"), QStringLiteral("8001"));
        QTest::keyClick(till.child("Edit6"), Qt::Key_Return);
    };
    if (cardFirst)
        card();
    till.scan(QStringLiteral("6903"));
    if (!cardFirst)
        card();
    const ResultSet line = till.shop.connection().query(
        QStringLiteral("UserQry"),
        QStringLiteral("select OutPrice, Discount, Customer_ID from SaleTemp where Sale_ID='%1'").arg(till.window->FBillNo()));
    QCOMPARE(line.rowCount(), 1);
    QCOMPARE(line.value(0, 0).toDouble(), price);
    QCOMPARE(line.value(0, 1).toDouble(), 90.0);
    QCOMPARE(line.value(0, 2).toInt(), till.memberId);
    QCOMPARE(till.child("EdtTotalAfter")->text(), money::text(price * 0.9));
}

// After a member's sale the next bill is the walk-in customer's, boxes and lines alike.
void TestRetailWindow::walkInAfterAMembersSale()
{
    Till till(kDefaultIni + QStringLiteral("ScanAddIt=否\nckHand=1\n"));
    QVERIFY(!sellOneLine(till, QStringLiteral("8001"), QStringLiteral("1"), QStringLiteral("20")).isEmpty());
    till.messages.answer(MsgOk);
    QTest::keyClick(till.child("EdtXianjin"), Qt::Key_Return);
    QCOMPARE(till.shop.scalar(QStringLiteral("select count(*) from CustomerDetail")), 1.0);
    QCOMPARE(till.child<QComboBox>("CbxCustomer")->currentText(), QStringLiteral("普通客户"));
    QVERIFY(till.child("Edit6")->text().isEmpty());
    QCOMPARE(till.child("EdtDiscount")->text(), QStringLiteral("100"));
    QVERIFY(!till.child<QCheckBox>("checkTrade2")->isChecked());
    till.scan(QStringLiteral("6901"));
    QLineEdit *amount = till.child("EdtAmount");
    QVERIFY(amount->hasFocus());
    QTest::keyClick(amount, Qt::Key_Return);
    QCOMPARE(till.billLines(), 1);
    const ResultSet line = till.shop.connection().query(
        QStringLiteral("UserQry"),
        QStringLiteral("select Customer_ID, Discount, OutPrice from SaleTemp where Sale_ID='%1'").arg(till.window->FBillNo()));
    QCOMPARE(line.value(0, 0).toInt(), 0);
    QCOMPARE(line.value(0, 1).toDouble(), 100.0);
    QCOMPARE(line.value(0, 2).toDouble(), 12.5);
    QCOMPARE(till.child("EdtTotalAfter")->text(), QStringLiteral("12.50"));
}

namespace {

// A shop for the batch picker: an approved drug (the till's 阿莫西林, bar code 6901), a second
// approved one in warehouse AB, an unapproved one and an expired batch.
void pickerStock(test::TillFixture &shop)
{
    shop.addBatch(QStringLiteral("维生素C片"), QStringLiteral("6902"), 20, 3, 1, 365, 2);
    const int unapproved = shop.addBatch(QStringLiteral("未审药"), QStringLiteral("6909"), 5, 3, 1);
    shop.connection().execute(QStringLiteral("CommandQry"),
                              QStringLiteral("update DrugInfo set IsChecked='0' where Drug_ID=%1").arg(shop.drugOf(unapproved)));
    // Its validity date is today: its last valid day was yesterday.
    shop.addBatch(QStringLiteral("过期药"), QStringLiteral("6905"), 5, 3, 1, 0);
}

QStringList listedNames(Tfrmshopingsele &picker)
{
    QStringList names;
    if (!picker.result()->active())
        return names;
    const ResultSet &rows = picker.result()->data();
    for (int r = 0; r < rows.rowCount(); ++r)
        names.append(rows.value(r, QStringLiteral("DrugName")).toString().trimmed());
    return names;
}

} // namespace

// The picker's opening tries pinyin, bar code, drug number and name in turn; approved drugs only,
// within the till's warehouses; an empty box or nothing found leaves the cashier in the list.
void TestRetailWindow::batchPickerOpening_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("cabinetFilter");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<bool>("gridFocused");
    QTest::newRow("bar code") << "6901" << QList<int>() << QStringList{QStringLiteral("阿莫西林")} << false;
    QTest::newRow("name prefix") << "维生" << QList<int>() << QStringList{QStringLiteral("维生素C片")} << false;
    QTest::newRow("other warehouse only") << "维生" << QList<int>{1} << QStringList() << true;
    QTest::newRow("unapproved never listed") << "6909" << QList<int>() << QStringList() << true;
    QTest::newRow("quote in the text") << "x' or '1'='1" << QList<int>() << QStringList() << true;
    QTest::newRow("empty box") << "" << QList<int>() << QStringList() << true;
}

void TestRetailWindow::batchPickerOpening()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, cabinetFilter);
    QFETCH(QStringList, listed);
    QFETCH(bool, gridFocused);
    Till till(kDefaultIni, QStringLiteral("'A','AB'"), QString(), {}, pickerStock);
    Tfrmshopingsele picker(till.context, till.window);
    picker.setSearchText(typed);
    picker.FCabinetFilter = cabinetFilter;
    picker.show();
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    QCOMPARE(listedNames(picker), listed);
    QCOMPARE(picker.grid()->hasFocus(), gridFocused);
    if (qEnvironmentVariableIsSet("QWN6100_SCREENSHOTS") && typed.isEmpty()) {
        picker.findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->click();
        picker.grab().save(qEnvironmentVariable("QWN6100_SCREENSHOTS") + QStringLiteral("/shopingsele.png"));
    }
    QVERIFY(till.messages.texts().isEmpty());
    if (typed.isEmpty()) {
        // The search button with an empty box lists every approved batch.
        picker.findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->click();
        QStringList all = listedNames(picker);
        all.sort();
        QStringList expected{QStringLiteral("过期药"), QStringLiteral("维生素C片"), QStringLiteral("阿莫西林")};
        expected.sort();
        QCOMPARE(all, expected);
        // A letter typed in the list goes on in the search box.
        picker.grid()->setFocus();
        QTest::keyClick(picker.grid(), Qt::Key_W);
        QCOMPARE(picker.searchBox()->edit()->text(), QStringLiteral("w"));
        QVERIFY(picker.searchBox()->edit()->hasFocus());
    }
    picker.reject();
    QVERIFY(picker.searchBox()->edit()->text().isEmpty());
}

// In bar-code mode nothing is searched while typing; Enter searches, a second Enter picks.
void TestRetailWindow::batchPickerBarCodeWaitsForEnter()
{
    Till till(kDefaultIni + QStringLiteral("[searchF3]\nDrugInfoSearch=1\n"), QStringLiteral("'A','AB'"), QString(), {}, pickerStock);
    Tfrmshopingsele picker(till.context, till.window);
    picker.show();
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    QLineEdit *box = picker.searchBox()->edit();
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("6901"));
    QVERIFY(listedNames(picker).isEmpty());
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(listedNames(picker), QStringList{QStringLiteral("阿莫西林")});
    QVERIFY(picker.isVisible());
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(picker.picked());
    QCOMPARE(picker.picked()->stockId, till.batch);
    QCOMPARE(picker.picked()->drugName, QStringLiteral("阿莫西林"));
    QCOMPARE(picker.picked()->inStockTotal, 10.0);
    QVERIFY(!picker.isVisible());
    QVERIFY(box->text().isEmpty());

    // F3 goes round the four search types and stores each; the fourth comes back to the first.
    Tfrmshopingsele again(till.context, till.window);
    again.show();
    QVERIFY(QTest::qWaitForWindowActive(&again));
    QLineEdit *search = again.searchBox()->edit();
    search->setFocus();
    auto *type = again.findChild<QLabel *>(QStringLiteral("SearchType"));
    QCOMPARE(type->text(), QStringLiteral("条形码"));
    for (const QString &expected : {QStringLiteral("药品编号"), QStringLiteral("通用名"), QStringLiteral("拼音编码"), QStringLiteral("条形码")}) {
        QTest::keyClick(search, Qt::Key_F3);
        QCOMPARE(type->text(), expected);
    }
    QCOMPARE(readIniItem(QStringLiteral("searchF3"), QStringLiteral("DrugInfoSearch")).trimmed(), QStringLiteral("1"));
    QVERIFY(search->hasFocus());
}

void TestRetailWindow::batchPickerRefusesAnExpiredBatch()
{
    Till till(kDefaultIni, QStringLiteral("'A','AB'"), QString(), {}, pickerStock);
    Tfrmshopingsele picker(till.context, till.window);
    picker.setSearchText(QStringLiteral("6905"));
    picker.show();
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    QCOMPARE(listedNames(picker), QStringList{QStringLiteral("过期药")});
    picker.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    QCOMPARE(till.messages.texts(), QStringList{QStringLiteral("此药品已经过期不能被销售！")});
    QVERIFY(!picker.picked());
    QVERIFY(picker.isVisible());
}

// Item entry through the picker: the picked batch fills the entry boxes and the line is checked
// against that batch's rest and its warehouse.
void TestRetailWindow::entryThroughThePicker_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("saleWarehouses");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("lines");
    QTest::newRow("one") << "1" << "'A','AB'" << true << QStringList() << 1;
    QTest::newRow("above the batch") << "11" << "'A','AB'" << true
                                     << QStringList{QStringLiteral("本批次药品最多只有10，或请选择其它批次！")} << 0;
    // The picker offers the cashier's own warehouses only: nothing to pick, nothing added.
    QTest::newRow("warehouse not the cashier's") << "1" << "'AB'" << false << QStringList() << 0;
}

void TestRetailWindow::entryThroughThePicker()
{
    QFETCH(QString, quantity);
    QFETCH(QString, saleWarehouses);
    QFETCH(bool, offered);
    QFETCH(QStringList, messages);
    QFETCH(int, lines);
    Till till(kDefaultIni + QStringLiteral("i_sele_type=2\n"), saleWarehouses, QString(), {}, pickerStock);
    till.waitForSaleTab();
    QVERIFY(!till.child("EdtPY_Code")->isVisible());
    int listed = -1;
    test::onNextModal([&](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("商品选择"));
        listed = dialog->findChild<DataGrid *>(QStringLiteral("DBGrid2"))->model()->rowCount();
        dialog->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        if (dialog->isVisible()) // an empty list keeps the picker open
            dialog->findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    });
    till.scan(QStringLiteral("6901"));
    QCOMPARE(listed, offered ? 1 : 0);
    QApplication::setActiveWindow(&till.area);
    QVERIFY(till.child("EdtItemNO")->text().isEmpty());
    QCOMPARE(till.child("EdtDrugName")->text(), offered ? QStringLiteral("阿莫西林") : QString());
    if (offered) {
        QCOMPARE(till.child("EdtOutPrice")->text(), QStringLiteral("12.5"));
        QCOMPARE(till.child("EdtAmount")->text(), QStringLiteral("1"));
        QTRY_VERIFY(till.child("EdtAmount")->hasFocus());
    }
    till.child("EdtAmount")->setText(quantity);
    till.child<QPushButton>("BtnDrugInfoAdd")->click();
    QCOMPARE(till.messages.texts(), messages);
    QCOMPARE(till.billLines(), lines);
    if (lines) {
        QCOMPARE(till.shop.scalar(QStringLiteral("select Stock_ID from SaleTemp where Sale_ID='%1'").arg(till.window->FBillNo())),
                 double(till.batch));
        QCOMPARE(till.shop.scalar(QStringLiteral("select Inprice from SaleTemp where Sale_ID='%1'").arg(till.window->FBillNo())), 8.0);
    }
}

// A batch taken through the picker whose retail (20), VIP (18) and member (15) prices all differ:
// each reaches its own box, and the line takes the one its switch chooses.
void TestRetailWindow::pickerPricesReachTheirBoxes_data()
{
    QTest::addColumn<double>("retail"); // the 贵宾价 is 90 % of it
    QTest::addColumn<double>("member");
    QTest::addColumn<QString>("ticked");
    QTest::addColumn<double>("price");
    // Prices of mills, as stock-ins bring them, are booked as stored, never cut to the cent.
    for (const auto &[retail, member, vip] : {std::tuple{20.0, 15.0, 18.0}, std::tuple{12.345, 11.125, 11.1105}}) {
        const QByteArray prices = retail == 20 ? "" : ", prices of mills";
        QTest::addRow("no special price%s", prices.constData()) << retail << member << QString() << retail;
        QTest::addRow("会员价%s", prices.constData()) << retail << member << QStringLiteral("checkTrade2") << member;
        QTest::addRow("贵宾价%s", prices.constData()) << retail << member << QStringLiteral("checkTrade") << vip;
    }
}

void TestRetailWindow::pickerPricesReachTheirBoxes()
{
    QFETCH(double, retail);
    QFETCH(double, member);
    QFETCH(QString, ticked);
    QFETCH(double, price);
    Till till(kDefaultIni + QStringLiteral("i_sele_type=2\n"), QStringLiteral("'A','AB'"), QString(),
              [](LoginState &login) {
                  login.FAllowMemberPrice = true;
                  login.FAllowWholesalePrice = true;
              },
              [&](test::TillFixture &shop) { shop.addBatch(QStringLiteral("三价药"), QStringLiteral("6907"), 10, retail, 1, 365, 1, member); });
    till.waitForSaleTab();
    if (!ticked.isEmpty())
        till.child<QCheckBox>(ticked.toLatin1().constData())->setChecked(true);
    test::onNextModal([](QWidget *dialog) { dialog->findChild<QPushButton *>(QStringLiteral("Button1"))->click(); });
    till.scan(QStringLiteral("6907"));
    QApplication::setActiveWindow(&till.area);
    QCOMPARE(till.child("EdtDrugName")->text(), QStringLiteral("三价药"));
    QCOMPARE(till.child("EdtOutPrice")->text(), QString::number(retail));
    QCOMPARE(till.child("edtTradePrice")->text(), QString::number(retail * 0.9));
    QCOMPARE(till.child("edtTradePrice2")->text(), QString::number(member));
    till.child<QPushButton>("BtnDrugInfoAdd")->click();
    QCOMPARE(till.billLines(), 1);
    const ResultSet line = till.shop.connection().query(
        QStringLiteral("UserQry"),
        QStringLiteral("select OutPrice, OutPrice2, OutPriceTemp from SaleTemp where Sale_ID='%1'").arg(till.window->FBillNo()));
    QCOMPARE(line.value(0, 0).toDouble(), price);
    QCOMPARE(line.value(0, 1).toDouble(), member); // what a member's repricing would give it
    QCOMPARE(line.value(0, 2).toDouble(), retail); // and the walk-in customer's
    QCOMPARE(till.child("EdtTotalAfter")->text(), money::text(price));
}

// The cash row keeps the position of the pay way in the box, every line of the bill the code of
// the pay way chosen: the statistics split the day's takings by that code. The codes are not the
// positions, nor one above them (a pay way was deleted between them).
void TestRetailWindow::payWayStoredAsPositionAndCode_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("payName");
    QTest::newRow("现金") << 0 << QStringLiteral("现金");
    QTest::newRow("刷卡") << 1 << QStringLiteral("刷卡");
    QTest::newRow("医保卡") << 2 << QStringLiteral("医保卡");
}

void TestRetailWindow::payWayStoredAsPositionAndCode()
{
    QFETCH(int, position);
    QFETCH(QString, payName);
    Till till(kDefaultIni, QStringLiteral("'A','AB'"), QString(), {}, [](test::TillFixture &shop) {
        shop.connection().execute(QStringLiteral("CommandQry"), QStringLiteral("delete PayWay"));
        for (const char *name : {"作废一", "现金", "作废二", "刷卡", "医保卡"})
            shop.connection().execute(QStringLiteral("CommandQry"),
                                      QStringLiteral("insert into PayWay (PayName) values ('%1')").arg(QString::fromUtf8(name)));
        shop.connection().execute(QStringLiteral("CommandQry"), QStringLiteral("delete PayWay where PayName like '作废%'"));
        shop.addBatch(QStringLiteral("维生素C片"), QStringLiteral("6902"), 20, 3, 1);
    });
    till.waitForSaleTab();
    till.scan(QStringLiteral("6901"));
    till.scan(QStringLiteral("6902"));
    QCOMPARE(till.billLines(), 2);
    const QString bill = till.window->FBillNo();
    QTest::keyClick(till.child("EdtItemNO"), Qt::Key_F8);
    auto *payWay = till.child<QComboBox>("edtPayWay");
    QCOMPARE(payWay->itemText(position), payName);
    payWay->setCurrentIndex(position);
    QTest::keyClicks(till.child("EdtXianjin"), QStringLiteral("50"));
    till.messages.answer(MsgOk);
    QTest::keyClick(till.child("EdtXianjin"), Qt::Key_Return);
    const QString code = QString::number(int(till.shop.scalar(QStringLiteral("select PayCode from PayWay where PayName='%1'").arg(payName))));
    QVERIFY(code.toInt() != position && code.toInt() != position + 1);
    const ResultSet total = till.shop.connection().query(QStringLiteral("UserQry"),
                                                          QStringLiteral("select PayWay from SaleTotal where sale_id='%1'").arg(bill));
    QCOMPARE(total.rowCount(), 1);
    QCOMPARE(total.value(0, 0).toString().trimmed(), QString::number(position));
    const ResultSet lines = till.shop.connection().query(QStringLiteral("UserQry"),
                                                          QStringLiteral("select PayCode from SaleDetail where Sale_ID='%1'").arg(bill));
    QCOMPARE(lines.rowCount(), 2);
    for (int row = 0; row < lines.rowCount(); ++row)
        QCOMPARE(lines.value(row, 0).toString().trimmed(), code);
}

// Each price right against the controls it locks, masks or enables, in the till and the return
// till: every case grants one right (or none), so a control tied to the wrong right shows too.
void TestRetailWindow::rightsLockTheirControls_data()
{
    QTest::addColumn<bool>("returnTill");
    QTest::addColumn<QString>("right");
    for (bool returnTill : {false, true}) {
        for (const char *right : {"none", "change price", "wholesale price", "member price", "discount"})
            QTest::addRow("%s, %s", returnTill ? "return till" : "till", right) << returnTill << QString::fromLatin1(right);
    }
}

void TestRetailWindow::rightsLockTheirControls()
{
    QFETCH(bool, returnTill);
    QFETCH(QString, right);
    const bool changePrice = right == QLatin1String("change price");
    const bool wholesale = right == QLatin1String("wholesale price");
    const bool member = right == QLatin1String("member price");
    const bool discount = right == QLatin1String("discount");
    Till till(kDefaultIni + QStringLiteral("ScanAddIt=否\nckHand=1\n"), QStringLiteral("'A','AB'"), QString(),
              [&](LoginState &login) {
                  login.FMayChangeSalePrice = changePrice;
                  login.FAllowWholesalePrice = wholesale;
                  login.FAllowMemberPrice = member;
                  login.FAllowDiscount = discount ? QStringLiteral("1") : QStringLiteral("0");
              },
              {}, returnTill);
    till.waitForSaleTab();
    QTRY_VERIFY(till.child("EdtItemNO")->hasFocus());
    // A batch whose drug kind does not free the price: the right alone decides.
    till.scan(QStringLiteral("6901"));
    QVERIFY(till.child("EdtAmount")->hasFocus());
    QCOMPARE(till.child("EdtOutPrice")->isReadOnly(), !changePrice);
    QCOMPARE(till.child("edtTradePrice")->isReadOnly(), !changePrice);
    QCOMPARE(till.child("edtTradePrice2")->isReadOnly(), !changePrice);
    if (!returnTill)
        QCOMPARE(till.child("EdtPartOutPrice")->isReadOnly(), !changePrice);
    QCOMPARE(till.child<QCheckBox>("checkTrade")->isEnabled(), wholesale);
    QCOMPARE(till.child<QCheckBox>("checkTrade2")->isEnabled(), member);
    QCOMPARE(till.child("edtTradePrice")->echoMode() == QLineEdit::Password, !wholesale);
    QCOMPARE(till.child("edtTradePrice2")->echoMode() == QLineEdit::Password, !member);
    QCOMPARE(till.child("edtZK")->isEnabled(), discount && !returnTill);
    // Ticking a price switch opens its box only with its right.
    till.child<QCheckBox>("checkTrade")->click();
    QCOMPARE(till.child("edtTradePrice")->isEnabled(), wholesale);
    till.child<QCheckBox>("checkTrade2")->click();
    QCOMPARE(till.child("edtTradePrice2")->isEnabled(), member);
}

// A scanned drug with several batches goes on the bill from the one that expires first: stored
// last, one day before another, two days before the first stored.
void TestRetailWindow::aScanTakesTheFirstExpiringBatch()
{
    int first = 0;
    Till till(kDefaultIni, QStringLiteral("'A','AB'"), QString(), {}, [&first](test::TillFixture &shop) {
        const int drug = shop.drugOf(shop.addBatch(QStringLiteral("排序片"), QStringLiteral("6950"), 5, 10, 5, 32));
        shop.addBatchOf(drug, 5, 31, 2);
        first = shop.addBatchOf(drug, 5, 30);
    });
    till.waitForSaleTab();
    till.scan(QStringLiteral("6950"));
    QCOMPARE(till.billLines(), 1);
    QCOMPARE(int(till.shop.scalar(QStringLiteral("select Stock_ID from SaleTemp where Sale_ID='%1'").arg(till.window->FBillNo()))), first);
}

QWN_TEST_MAIN(TestRetailWindow)
#include "tst_retailwindow.moc"
