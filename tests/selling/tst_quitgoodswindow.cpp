/*
 * Drives the sales-return window through its real widgets against a till fixture's database, as a
 * user would. The Window helper posts sales with RetailTill, builds a LoginState and a
 * WindowContext that point at the fixture's connection, opens TfrmQuitGoods and finds its controls
 * by object name. Each prompt the window raises is answered from a ScriptedAnswerer queue in the
 * order asked, and the texts it collected are then compared. Effects are checked by SQL scalars on
 * SaleDetail, DrugRT, Stock and Customer, by a golden snapshot of the controls, and by the text of
 * PDFs saved from the print previews.
 */
#include "app/ShellWindows.h"
#include "app/windows/ShellWindowRegistry.h"
#include "common/IniFile.h"
#include "common/widgets/WindowModes.h"
#include "common/login/LoginState.h"
#include "common/widgets/WindowContext.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/ReportPreview.h"
#include "selling/BookedLine.h"
#include "selling/RetailTill.h"
#include "selling/TfrmQuitGoods.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/selling/TillFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/support/GuardedTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace qwn;

// The sales-return window as a user works it: a posted sale found, taken back, recorded.
class TestQuitGoodsWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void menuModes_data();
    void menuModes();
    void wholeReturn_data();
    void wholeReturn();
    void aTakenLineShowsItsRefundPlain_data();
    void aTakenLineShowsItsRefundPlain();
    void searchTypeCyclesAndStays();
    void splitReturnRefusedWhileSplitSalesAreSaleLines();
    void recordsPrintedAndExported();
    void supplierShownToAdministratorsOnly_data();
    void supplierShownToAdministratorsOnly();
};

namespace {

// One return window over a shop with one stocked batch and one member; the admin and split-sales
// flags are copied into the login the window sees.
struct Window
{
    explicit Window(bool admin = true, bool recordSplitSales = false)
    {
        batch = shop.addBatch(QStringLiteral("阿莫西林"), QStringLiteral("6901"), 10, 12.5, 8);
        // The expected Consume of 122.5 in wholeReturn, before any return, is 100 plus the 22.5 of
        // the member sale of 2 made there.
        member = shop.addMember(QStringLiteral("8001"), 90, true, 10, 100);
        // The context keeps the addresses of this login and of the fixture's connection, so both
        // must outlive the window that reads them.
        login = shop.set().login();
        login.FIsAdmin = admin;
        login.FRecordSplitSales = recordSplitSales;
        context.login = &login;
        context.connection = &shop.connection();
    }
    // Posts a one-line bill on a fresh till as the login's user; a nonzero customer gets discount
    // 90, anyone else 100. Worked: 2 for a member comes to 2 × 12.5 × 0.9 = 22.50, the refund the
    // confirm prompt shows.
    QString sell(double quantity, int customerId, bool insurance = false)
    {
        RetailTill till(shop.connection(), login.FUserID);
        till.startBill();
        const double discount = customerId ? 90 : 100;
        till.addLine(shop.stockRow(batch), QString::number(quantity), LinePrices{12.5, 12.5, 12.5, discount}, customerId);
        const double due = BookedLine::of(quantity, 12.5, discount).due;
        till.checkout(CheckoutInput{due, discount, due, due, 0, QString(), customerId != 0, customerId, false, true});
        // Marking the bill's lines with SaleOnce='1' after checkout makes it the sale that the
        // "insurance sale" row expects to be refused.
        if (insurance)
            shop.connection().execute(QStringLiteral("CommandQry"),
                                      QStringLiteral("update SaleDetail set SaleOnce='1' where Sale_ID='%1'").arg(till.billNo()));
        return till.billNo();
    }
    // Each call replaces any earlier window, because resetting the unique_ptr destroys it. The
    // wait matters because the tests type into the focused control, and qFatal ends the whole run
    // if the window never becomes active.
    TfrmQuitGoods *open()
    {
        window = std::make_unique<TfrmQuitGoods>(context);
        window->resize(1200, 760);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("the window did not become active");
        return window.get();
    }
    // Finds a child by object name and type, with QLineEdit as the default. A missing or renamed
    // control yields null, which callers dereference directly.
    template <typename T = QLineEdit>
    T *child(const char *name)
    {
        return window->findChild<T *>(QLatin1String(name));
    }
    double scalar(const QString &sql) { return shop.scalar(sql); }

    test::ScriptedAnswerer messages;
    test::TillFixture shop;
    int batch = 0;
    int member = 0;
    LoginState login;
    WindowContext context;
    // Declared last, so it is destroyed first, while the login, context and fixture it points at
    // still exist.
    std::unique_ptr<TfrmQuitGoods> window;
};

// Typing alone, without Enter, is enough for the window to fill the found line; the tests read the
// drug name right after the keys.
void searchByPinyin(Window &w)
{
    QLineEdit *box = w.child("EdtPY_Code");
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("py"));
}

} // namespace

// Each row gives a menu item, the title and the visible tab captions it should produce, and the
// golden snapshot of its controls.
void TestQuitGoodsWindow::menuModes_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("golden");

    QTest::newRow("销售退货") << "销售退货" << "销售退货处理" << QStringList{QStringLiteral("销售药品退货"), QStringLiteral("拆零药品退货")}
                              << "tests/selling/golden/quitgoods.txt";
    QTest::newRow("药品销售退货查询") << "药品销售退货查询" << "药品销售退货查询(不包括自由退货记录)"
                                      << QStringList{QStringLiteral("退货查询(不包括自由退货记录)")} << "tests/selling/golden/quitgoods_query.txt";
}

// The two menu items open the window in their own state, empty; each item replaces the window
// the other one opened.
void TestQuitGoodsWindow::menuModes()
{
    QFETCH(QString, item);
    QFETCH(QString, caption);
    QFETCH(QStringList, tabs);
    QFETCH(QString, golden);
    Window w;
    // A rights string of 'Y' throughout, so that no menu right stands in the way of either item.
    w.login.FUserMenuRights = QString(74, QLatin1Char('Y'));
    QMdiArea area;
    area.resize(1280, 800);
    area.show();
    WindowModes modes;
    w.context.mdiArea = &area;
    w.context.owner = &area;
    w.context.modes = &modes;
    ShellWindowRegistry registry;
    registerAllWindows(registry);
    // Opening the other item first means this item must recreate the single frmQuitGoods window
    // rather than create one. A second open only brings it to the front, and the area holds one
    // subwindow throughout.
    const QString other = item == QStringLiteral("销售退货") ? QStringLiteral("药品销售退货查询") : QStringLiteral("销售退货");
    QCOMPARE(registry.open(other, w.context), WindowRegistry::Result::Created);
    QCOMPARE(registry.open(item, w.context), WindowRegistry::Result::Recreated);
    auto *window = qobject_cast<TfrmQuitGoods *>(ShellWindowRegistry::findWindow(&area, QStringLiteral("frmQuitGoods")));
    QVERIFY(window);
    QCOMPARE(area.subWindowList().size(), 1);
    QCOMPARE(registry.open(item, w.context), WindowRegistry::Result::BroughtToFront);
    QCOMPARE(window->windowTitle(), caption);
    auto *pages = window->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    QStringList shown;
    // Only the visible tabs are gathered, because the query mode hides the return pages rather
    // than removing them.
    for (int index = 0; index < pages->count(); ++index) {
        if (pages->isTabVisible(index))
            shown << pages->tabText(index);
    }
    QCOMPARE(shown, tabs);
    // Only the return mode is expected to start on the first page with the pinyin box focused.
    if (item == QStringLiteral("销售退货")) {
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(window->focusWidget(), window->findChild<QWidget *>(QStringLiteral("EdtPY_Code")));
    }
    // The defaults are the login user as returning operator and "全部" as the reason. Export stays
    // disabled until a query has run, and a new return bill number begins with "TL".
    QCOMPARE(window->findChild<QComboBox *>(QStringLiteral("ReturnOp"))->currentText(), w.login.FUserID);
    QCOMPARE(window->findChild<QComboBox *>(QStringLiteral("edtsyy"))->currentText(), QStringLiteral("全部"));
    QVERIFY(!window->findChild<QPushButton *>(QStringLiteral("BtnExport"))->isEnabled());
    QVERIFY(window->returns().returnBillNo().startsWith(QStringLiteral("TL")));
    // Out of the area, a window of its own, so that the snapshot lists its controls.
    std::unique_ptr<QWidget> alone(window);
    // Once parentless, the window is deleted only by alone, when the test returns.
    window->setParent(nullptr);
    test::compareWithGolden(test::windowSnapshot(window), golden);
}

// Answers are popped in order, one per prompt; rt is the value SaleDetail.rt must hold afterwards,
// with 0 meaning the line was left untouched.
void TestQuitGoodsWindow::wholeReturn_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<bool>("insurance");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("rt");

    // The prompt joins the drug, quantity and refund with \r. Worked: 1 of the member sale is 12.5
    // × 0.9 = 11.25, and 2 is 22.50.
    const QString confirm = QStringLiteral("确定退掉[ '阿莫西林' ]货吗？\r退货数量：%1\r退还金额：%2");
    const QString partial = QStringLiteral("此批药品只退部分，以后部分就不能再退了，确定吗？");
    QTest::newRow("all of it") << "2" << false << QList<int>{MsgOk} << QStringList{confirm.arg(QStringLiteral("2"), QStringLiteral("22.50"))} << 2;
    // A part return asks a second question and records a different rt from a whole one. Cancelling
    // either prompt leaves the sale, the stock and DrugRT as they were.
    QTest::newRow("part of it") << "1" << false << QList<int>{MsgOk, MsgOk}
                                << QStringList{confirm.arg(QStringLiteral("1"), QStringLiteral("11.25")), partial} << 3;
    QTest::newRow("part, not confirmed") << "1" << false << QList<int>{MsgOk, MsgCancel}
                                         << QStringList{confirm.arg(QStringLiteral("1"), QStringLiteral("11.25")), partial} << 0;
    QTest::newRow("cancelled") << "2" << false << QList<int>{MsgCancel} << QStringList{confirm.arg(QStringLiteral("2"), QStringLiteral("22.50"))}
                               << 0;
    // The insurance and zero rows are refused before any confirm, so no answers are scripted for
    // them.
    QTest::newRow("insurance sale") << "2" << true << QList<int>{}
                                    << QStringList{QStringLiteral("医保销售的药品只能在<医保销售退货>中插入医保卡进行退货！")} << 0;
    QTest::newRow("zero") << "0" << false << QList<int>{} << QStringList{QStringLiteral("退货数量必须大于零！")} << 0;
}

// A member's sale of 2 found by pinyin and taken back by "销售退货".
void TestQuitGoodsWindow::wholeReturn()
{
    QFETCH(QString, quantity);
    QFETCH(bool, insurance);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, messages);
    QFETCH(int, rt);
    Window w;
    const QString bill = w.sell(2, w.member, insurance);
    w.open();
    searchByPinyin(w);
    QCOMPARE(w.child("EdtDrugName")->text(), QStringLiteral("阿莫西林"));
    QCOMPARE(w.child("EdtReturnNum")->text(), QStringLiteral("2"));
    QLineEdit *returnNum = w.child("EdtReturnNum");
    returnNum->setFocus();
    // Selecting all first makes the typed quantity replace the 2 that the found line filled in,
    // rather than append to it.
    returnNum->selectAll();
    QTest::keyClicks(returnNum, quantity);
    // Clears prompts raised while the sale was found, so that only the return button's messages
    // are compared.
    w.messages.clear();
    for (int answer : answers)
        w.messages.answer(answer);
    QTest::mouseClick(w.child<QPushButton>("Button5"), Qt::LeftButton);
    QCOMPARE(w.messages.texts(), messages);
    QCOMPARE(w.scalar(QStringLiteral("select IsNull(rt,0) from SaleDetail where Sale_ID='%1'").arg(bill)), double(rt));
    QCOMPARE(w.scalar(QStringLiteral("select count(*) from DrugRT")), rt ? 1.0 : 0.0);
    // Stock comes back by the returned quantity only when the return was recorded. Worked: a part
    // return of 1 gives 9.0; a refusal or cancel leaves 8.0.
    QCOMPARE(w.scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(w.batch)), 8.0 + (rt ? quantity.toDouble() : 0));
    if (rt) {
        // The list runs again: the returned line has left it.
        QCOMPARE(w.child("EdtDrugName")->text(), QString());
        // Worked: a whole return gives 122.5 − 22.5 = 100; a part return of 1 gives 122.5 − 11.25
        // = 111.25.
        QCOMPARE(w.scalar(QStringLiteral("select Consume from Customer where Customer_ID=%1").arg(w.member)),
                 122.5 - 12.5 * quantity.toDouble() * 0.9);
    }
}

void TestQuitGoodsWindow::aTakenLineShowsItsRefundPlain_data()
{
    QTest::addColumn<QString>("price"); // the sale line's, of 1 at no discount, as SQL
    QTest::addColumn<QString>("shown"); // 退还金额
    QTest::newRow("100000") << "100000" << "100000";
    QTest::newRow("10000000") << "10000000" << "10000000";
}

// A sale line taken shows its amount as the refund as a plain decimal, as it shows once the
// quantity is left: never in the exponent form (1e+05).
void TestQuitGoodsWindow::aTakenLineShowsItsRefundPlain()
{
    QFETCH(QString, price);
    QFETCH(QString, shown);
    Window w;
    // A walk-in sale of 1 at discount 100, so once the price is overwritten by SQL the refund
    // equals the price.
    const QString bill = w.sell(1, 0);
    w.shop.connection().execute(QStringLiteral("CommandQry"),
                                QStringLiteral("update SaleDetail set OutPrice=%1 where Sale_ID='%2'").arg(price, bill));
    w.open();
    searchByPinyin(w);
    QCOMPARE(w.child("EdtDrugName")->text(), QStringLiteral("阿莫西林"));
    QCOMPARE(w.child("EdtReturnMoney")->text(), shown);
}

void TestQuitGoodsWindow::searchTypeCyclesAndStays()
{
    Window w;
    w.open();
    // The search type cycles on F3 from the pinyin default, through the four other captions, and
    // back to pinyin.
    QLineEdit *box = w.child("EdtPY_Code");
    box->setFocus();
    const QStringList captions = {QStringLiteral("条形码"), QStringLiteral("药品编号"), QStringLiteral("通用名"), QStringLiteral("单据号"),
                                  QStringLiteral("拼音编码")};
    for (const QString &caption : captions) {
        QTest::keyClick(box, Qt::Key_F3);
        QCOMPARE(w.child<QLabel>("SearchType")->text(), caption);
    }
    // The sixth press lands on 条形码 again, and the choice is written to the ini, where it reads
    // back as "1".
    QTest::keyClick(box, Qt::Key_F3);
    QCOMPARE(readIniItem(QStringLiteral("searchF3"), QStringLiteral("QuitGoods")), QStringLiteral("1"));
    // The bill number finds a sale only on Enter, with or without its "LS".
    const QString bill = w.sell(1, 0);
    // From 条形码, three presses pass 药品编号 and 通用名 and stop at 单据号.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(box, Qt::Key_F3);
    QCOMPARE(w.child<QLabel>("SearchType")->text(), QStringLiteral("单据号"));
    // The bill number without its two-character prefix and in lower case; while it is only typed,
    // nothing is found.
    QTest::keyClicks(box, bill.mid(2).toLower());
    QCOMPARE(w.child("EdtDrugName")->text(), QString());
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(w.child("EdtDrugName")->text(), QStringLiteral("阿莫西林"));
}

void TestQuitGoodsWindow::splitReturnRefusedWhileSplitSalesAreSaleLines()
{
    // Admin with split sales recorded as sale lines; the split return button must then point the
    // user to the sales return page instead of returning.
    Window w(true, true);
    w.open();
    w.messages.clear();
    QTest::mouseClick(w.child<QPushButton>("Button7"), Qt::LeftButton);
    QCOMPARE(w.messages.texts(), QStringList{QStringLiteral("请到《销售药品退货》中退货操作！")});
}

void TestQuitGoodsWindow::recordsPrintedAndExported()
{
    // A clerk rather than an administrator, so printed money is masked and export is refused.
    Window w(false);
    const QString reports = w.shop.set().home().path() + QStringLiteral("Reports/");
    QDir().mkpath(reports);
    // The fixture's home gets the two report templates, which the print buttons load from its
    // Reports folder.
    for (const QString &name : {QStringLiteral("药品退货记录.frf"), QStringLiteral("退货药品质量验收记录.frf")})
        QVERIFY(QFile::copy(QStringLiteral(QWN6100_SOURCE_DIR "/Reports/") + name, reports + name));
    const QString bill = w.sell(2, w.member);
    // The return is posted through SalesReturn, not through the window, so that the window's query
    // has a record to list and print; the reason 质量问题 must appear in both PDFs.
    SalesReturn returns(w.shop.connection(), w.login.FUserID, QStringLiteral("管理员"));
    returns.startReturnBill();
    // The bill has one sale line, so row 0 is the whole sale of 2.
    const ResultSet rows = returns.run(QStringLiteral("select * from viewSaleRetail2 where Sale_id='%1'").arg(bill));
    returns.returnWhole({SoldLine::fromResult(rows, 0), QStringLiteral("2"), w.login.FUserID, QStringLiteral("质量问题")});
    w.open();
    QTest::mouseClick(w.child<QPushButton>("BtnQuery"), Qt::LeftButton);
    QVERIFY(w.child<QPushButton>("BtnExport")->isEnabled());
    // Set before printing; only the 药品退货记录 report is expected to carry the remark.
    w.child("edtReMark")->setText(QStringLiteral("三月份退货"));
    QTemporaryDir dir;
    for (const auto &[button, title] : {std::pair{"BtnPrint", QStringLiteral("药品退货记录")},
                                        std::pair{"BtnPrintAcceptance", QStringLiteral("退货药品质量验收记录")}}) {
        const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(QLatin1String(button)));
        bool saved = false;
        // The hook has to be armed before the click, because the preview is modal and the click
        // returns only after it closes. Closing the dialog here is what lets the test go on.
        test::onNextModal([&](QWidget *dialog) {
            auto *preview = dialog->findChild<ReportPreview *>();
            // saved stays false when the dialog has no ReportPreview or saving fails, so the
            // QVERIFY below stops before the PDF is read.
            saved = preview && preview->saveAsPdf(pdf);
            dialog->close();
        });
        QTest::mouseClick(w.child<QPushButton>(button), Qt::LeftButton);
        QVERIFY(saved);
        const QString text = test::pdfText(pdf);
        QVERIFY2(text.contains(title) && text.contains(QStringLiteral("阿莫西林")) && text.contains(QStringLiteral("质量问题")), qPrintable(text));
        if (title == QStringLiteral("药品退货记录"))
            QVERIFY2(text.contains(QStringLiteral("三月份退货")), qPrintable(text));
        else
            QVERIFY2(text.contains(QStringLiteral("***")), qPrintable(text)); // no money for a clerk
    }
    w.messages.clear();
    QTest::mouseClick(w.child<QPushButton>("BtnExport"), Qt::LeftButton);
    QCOMPARE(w.messages.texts(), QStringList{QStringLiteral("对不起！权限不够，不能执行本操作")});
}

// The supplier filter, its label and the sold lines' supplier column are an administrator's alone.
void TestQuitGoodsWindow::supplierShownToAdministratorsOnly_data()
{
    QTest::addColumn<bool>("admin");
    QTest::newRow("administrator") << true;
    QTest::newRow("cashier") << false;
}

void TestQuitGoodsWindow::supplierShownToAdministratorsOnly()
{
    QFETCH(bool, admin);
    Window w(admin);
    w.open();
    QCOMPARE(w.child<QComboBox>("CmbSupplyer")->isVisible(), admin);
    QLabel *label = nullptr;
    // The label is matched by its text; the last match is kept, and QVERIFY fails if there is
    // none.
    for (QLabel *candidate : w.window->findChildren<QLabel *>()) {
        if (candidate->text() == QStringLiteral("供应商"))
            label = candidate;
    }
    QVERIFY(label);
    QCOMPARE(label->isVisible(), admin);
    auto *lines = w.child<DataGrid>("DBGrid2");
    // The index is checked before columns().at uses it, so a grid without a Name field fails the
    // test instead of reading out of range.
    const int supplier = lines->columnOfField(QStringLiteral("Name"));
    QVERIFY(supplier >= 0);
    QCOMPARE(lines->columns().at(supplier).visible, admin);
}

QWN_TEST_MAIN(TestQuitGoodsWindow)
#include "tst_quitgoodswindow.moc"
