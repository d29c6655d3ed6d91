/*
 * Drives the TfrmRetailpf window offscreen on a fresh TillFixture shop holding one batch of 50.
 * Each test also gets a ScriptedAnswerer that records message texts and returns queued answers, an
 * ini file, and copied report templates. openWindow sets the window up as the menu does and waits
 * for it to become active. Tests press keys on edtBillNo (F9 checkout, F10 add a line, F11 change
 * the last, F12 delete), and onNextModal fills in the stock finder or customer list as each opens.
 * Results are checked in the window's lines and boxes, in SaleDetail, Stock and Customer rows, and
 * in PDFs that the replaced outputReport hook writes.
 */
#include "data/Sql.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/TfrmForm01.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "masterdata/PickerSearchBox.h"
#include "masterdata/TfrmfindDrug.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/Report.h"
#include "selling/TfrmRetailpf.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/selling/TillFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/KeyTyping.h"
#include "tests/support/widgets/ModalCloser.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/support/GuardedTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace qwn;
using namespace qwn::test;

// The wholesale cash sale and the sales-list query offscreen on a small shop, with the real stock
// finder; the window opened as the menu 销售单查询 opens it.
class TestRetailpfWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void openedAsTheMenuDoes();
    void keysWhileTheCashPageIsHidden_data();
    void keysWhileTheCashPageIsHidden();
    void cashInTheExponentFormIsRefused();
    void deletingALineLowersTheAmountDue();
    void theOtherLinesOfABatchLimitALine_data();
    void theOtherLinesOfABatchLimitALine();
    void lineButtonsAndEnterInTheGrid();
    void checkoutWithTheRecord_data();
    void checkoutWithTheRecord();
    void onAccountToThePickedCustomersKey();
    void queryAndItsPrints_data();
    void queryAndItsPrints();

private:
    std::unique_ptr<TfrmRetailpf> openWindow();
    void addLineByKey(TfrmRetailpf &window, const QString &amount = QStringLiteral("1"), Qt::Key key = Qt::Key_F10);
    // The first value that the fixture's query returns.
    double scalar(const QString &sql) { return m_shop->scalar(sql); }
    // Runs a statement through the connection's CommandQry.
    void run(const QString &sql) { m_shop->connection().execute(QStringLiteral("CommandQry"), sql); }

    std::unique_ptr<TillFixture> m_shop;
    std::unique_ptr<ScriptedAnswerer> m_messages;
    LoginState m_login;
    WorkstationSettings m_settings;
    // The batch's stock id; its 50 units are what the line limits and the stock after a sale are
    // measured against.
    int m_batch = 0;
};

void TestRetailpfWindow::init()
{
    m_shop = std::make_unique<TillFixture>();
    m_messages = std::make_unique<ScriptedAnswerer>();
    // Written before any window opens; checkoutWithTheRecord rewrites it before openWindow and
    // then finds CheckBox1 checked, so the window reads it when built.
    writeIni(QStringLiteral("[System]\nAutoPrint=False\n"));
    m_login = m_shop->set().login();
    m_login.FCompanyName = QStringLiteral("康宁医药");
    m_batch = m_shop->addBatch(QStringLiteral("阿莫西林"), QStringLiteral("690001"), 50, 20, 8);
    // Printing looks for templates under Report::templatePath, so the four used here are copied
    // from the source tree into the shop's Reports folder.
    QDir().mkpath(m_shop->set().home().path() + QStringLiteral("Reports"));
    for (const char *name : {"药品出库随货记录.frf", "药品出库随货记录2.frf", "销售清单.frf", "电脑小票-宽.frf"})
        QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/") + QString::fromUtf8(name), Report::templatePath(QString::fromUtf8(name)));
}

void TestRetailpfWindow::cleanup()
{
    // The answerer goes before the shop, in reverse order of creation.
    m_messages.reset();
    m_shop.reset();
}

std::unique_ptr<TfrmRetailpf> TestRetailpfWindow::openWindow()
{
    WindowContext context;
    context.connection = &m_shop->connection();
    context.login = &m_login;
    context.settings = &m_settings;
    auto window = std::make_unique<TfrmRetailpf>(context);
    // As the menu sets it up before showing it.
    window->setWindowTitle(QStringLiteral("销售清单查询"));
    // Tab 1 is renamed and tab 0, the cash page, is hidden, leaving tab 1 current as
    // openedAsTheMenuDoes checks; the key tests work with that page hidden.
    auto *pages = child<QTabWidget>(window.get(), "PageControl1");
    pages->setTabText(1, QStringLiteral("销售清单"));
    pages->setTabVisible(0, false);
    window->resize(1280, 800);
    window->show();
    window->activateWindow();
    // The key clicks that follow depend on the window being active, so the run stops here rather
    // than failing later with less clear errors.
    if (!QTest::qWaitForWindowActive(window.get()))
        qFatal("the window did not become active");
    return window;
}

void TestRetailpfWindow::addLineByKey(TfrmRetailpf &window, const QString &amount, Qt::Key key)
{
    // Queued before the key, since the finder opens modally from it; it searches "01", types the
    // amount and confirms.
    onNextModal([amount](QWidget *dialog) {
        auto *finder = qobject_cast<TfrmfindDrug *>(dialog);
        QVERIFY(finder);
        finder->searchBox()->edit()->setText(QStringLiteral("01"));
        child<QLineEdit>(finder, "EdtAmount")->setText(amount);
        finder->confirm();
    });
    QTest::keyClick(child<QWidget>(&window, "edtBillNo"), key);
}

void TestRetailpfWindow::openedAsTheMenuDoes()
{
    auto window = openWindow();
    QCOMPARE(child<QTabWidget>(window.get(), "PageControl1")->currentIndex(), 1);
    QCOMPARE(child<QLineEdit>(window.get(), "t001")->text(), QStringLiteral("药品出库随货记录"));
    QCOMPARE(child<QSpinBox>(window.get(), "pvalue")->value(), 5);
    QCOMPARE(child<QSpinBox>(window.get(), "pValue2")->value(), 23);
    QCOMPARE(child<QDateTimeEdit>(window.get(), "D2")->date(), m_shop->serverNow().date());
    // A new wholesale bill number begins with PF.
    QVERIFY(window->FCurBillID.startsWith(QStringLiteral("PF")));
    // Compares the whole window's layout and texts with a stored snapshot.
    compareWithGolden(windowSnapshot(window.get()), QStringLiteral("tests/selling/golden/retailpf.txt"));
}

void TestRetailpfWindow::keysWhileTheCashPageIsHidden_data()
{
    QTest::addColumn<bool>("wholesale");
    QTest::newRow("a login with 批发销售") << true;
    QTest::newRow("a login without it") << false;
}

void TestRetailpfWindow::keysWhileTheCashPageIsHidden()
{
    QFETCH(bool, wholesale);
    if (!wholesale)
        m_login.FUserMenuRights = QStringLiteral("YN") + m_login.FUserMenuRights.mid(2);
    auto window = openWindow();
    if (wholesale) {
        addLineByKey(*window);
    } else {
        // The key must open no stock finder.
        const ModalCloser closer;
        QTest::keyClick(child<QWidget>(window.get(), "edtBillNo"), Qt::Key_F10);
        QVERIFY2(closer.opened().isEmpty(), qPrintable(closer.opened().join(QLatin1Char(' '))));
    }
    QCOMPARE(int(window->lines().size()), wholesale ? 1 : 0);
    child<QLineEdit>(window.get(), "EdtXianjin")->setText(QStringLiteral("100"));
    // Queued for the confirmation that F9 raises.
    m_messages->answer(MsgOk);
    QTest::keyClick(child<QWidget>(window.get(), "edtBillNo"), Qt::Key_F9);
    if (!wholesale) {
        // Without the right, both F10 and F9 answer with the refusal, and nothing is posted.
        QCOMPARE(m_messages->texts(), (QStringList{QStringLiteral("你无权操作本功能，请与系统管理员联系"),
                                                   QStringLiteral("你无权操作本功能，请与系统管理员联系")}));
        QCOMPARE(scalar(QStringLiteral("select count(*) from SaleDetail")), 0.0);
        return;
    }
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("确定收款吗？")});
    QCOMPARE(scalar(QStringLiteral("select count(*) from SaleDetail where Sale_ID like 'PF%'")), 1.0);
    // Selling one unit leaves 49 of the batch's 50.
    QCOMPARE(scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(m_batch)), 49.0);
    // After checkout the lines clear and the amount due shows 0.00.
    QVERIFY(window->lines().isEmpty());
    QCOMPARE(child<QLineEdit>(window.get(), "EdtTotalAfter")->text(), QStringLiteral("0.00"));
}

// The cash box reads numbers as the tills do: the exponent form is refused with the window's
// message, at Enter in the box and at checkout, and nothing is posted.
void TestRetailpfWindow::cashInTheExponentFormIsRefused()
{
    auto window = openWindow();
    addLineByKey(*window);
    auto *cash = child<QLineEdit>(window.get(), "EdtXianjin");
    cash->setFocus();
    // "1e3" would parse as 1000 if read as a general double; the window refuses it.
    cash->setText(QStringLiteral("1e3"));
    const QString refusal = QStringLiteral("现金支付不是一个有效数,请重输！");
    QTest::keyClick(cash, Qt::Key_Return);
    QCOMPARE(m_messages->texts(), QStringList{refusal});
    // Cleared so that the check below sees only what F9 raises.
    m_messages->clear();
    QTest::keyClick(child<QWidget>(window.get(), "edtBillNo"), Qt::Key_F9);
    QCOMPARE(m_messages->texts().value(0), refusal);
    QCOMPARE(scalar(QStringLiteral("select count(*) from SaleDetail")), 0.0);
    QCOMPARE(int(window->lines().size()), 1);
}

void TestRetailpfWindow::deletingALineLowersTheAmountDue()
{
    auto window = openWindow();
    addLineByKey(*window);
    // Two lines of one unit each at the same price, so deleting one must halve the amount due.
    addLineByKey(*window);
    const QString twoLines = child<QLineEdit>(window.get(), "EdtTotalAfter")->text();
    QVERIFY(twoLines.toDouble() > 0);
    m_messages->answer(MsgOk);
    // F12 asks before deleting the current line; MsgOk above agrees.
    QTest::keyClick(child<QWidget>(window.get(), "edtBillNo"), Qt::Key_F12);
    QCOMPARE(m_messages->texts().value(0), QStringLiteral("你真的要删除[阿莫西林]吗？"));
    QCOMPARE(int(window->lines().size()), 1);
    QCOMPARE(child<QLineEdit>(window.get(), "EdtTotalAfter")->text(), QString::number(twoLines.toDouble() / 2, 'f', 2));
}

void TestRetailpfWindow::theOtherLinesOfABatchLimitALine_data()
{
    QTest::addColumn<QStringList>("before"); // the lines of the batch on the bill
    QTest::addColumn<int>("key");            // F10 adds a line, F11 changes the last
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<double>("amount"); // of the line added or changed
    const QStringList one{QStringLiteral("45")};
    // The first line's 45 leaves 5, so the typed 10 is cut to 5 with a message.
    QTest::newRow("a second line takes what the first left") << one << int(Qt::Key_F10) << QStringLiteral("10")
                                                             << QStringList{QStringLiteral("这批药品最多只有5")} << 2 << 5.0;
    // Changing the only line to 50 passes, because its own 45 is not subtracted.
    QTest::newRow("the line changed does not count against itself") << one << int(Qt::Key_F11) << QStringLiteral("50") << QStringList() << 1
                                                                    << 50.0;
    // 1.5 + 0.9 = 2.4 is taken, leaving 50 - 2.4 = 47.6.
    QTest::newRow("a third line takes the 47.6 two others leave") << QStringList{QStringLiteral("1.5"), QStringLiteral("0.9")} << int(Qt::Key_F10)
                                                                  << QStringLiteral("50") << QStringList{QStringLiteral("这批药品最多只有47.6")}
                                                                  << 3 << 47.6;
    // 49.7 + 0.2 leaves exactly 0.1, which is accepted without a message despite the binary sum.
    QTest::newRow("a third line takes the tenth that tenths leave") << QStringList{QStringLiteral("49.7"), QStringLiteral("0.2")}
                                                                    << int(Qt::Key_F10) << QStringLiteral("0.1") << QStringList() << 3 << 0.1;
}

// The lines stay on screen until checkout: the finder cuts a line of the batch to what the bill's
// other lines leave of its 50.
void TestRetailpfWindow::theOtherLinesOfABatchLimitALine()
{
    QFETCH(QStringList, before);
    QFETCH(int, key);
    QFETCH(QString, typed);
    QFETCH(QStringList, messages);
    QFETCH(int, lineCount);
    QFETCH(double, amount);
    auto window = openWindow();
    for (const QString &amountBefore : before)
        addLineByKey(*window, amountBefore);
    QCOMPARE(m_messages->texts(), QStringList());
    // The column stores the key as an int, so it is cast back to a key here.
    addLineByKey(*window, typed, Qt::Key(key));
    QCOMPARE(m_messages->texts(), messages);
    QCOMPARE(int(window->lines().size()), lineCount);
    QCOMPARE(window->lines().last().amount, amount);
}

// The plus and minus on the current line add and delete as the toolbar does; Enter in the line
// grid moves to the next cell as Tab does.
void TestRetailpfWindow::lineButtonsAndEnterInTheGrid()
{
    auto window = openWindow();
    auto *pages = child<QTabWidget>(window.get(), "PageControl1");
    // Tab 0 is shown and made current so the line grid with its buttons can be used.
    pages->setTabVisible(0, true);
    pages->setCurrentIndex(0);
    auto *grid = child<DataGrid>(window.get(), "DBGrid2");
    // Lets the newly shown grid lay out its line buttons before their visibility is checked.
    QCoreApplication::processEvents();
    auto *add = grid->findChild<QToolButton *>(QStringLiteral("LineAdd"));
    QVERIFY(add && add->isVisible());
    // No amount is typed, so the finder's own default quantity is used.
    onNextModal([](QWidget *dialog) {
        auto *finder = qobject_cast<TfrmfindDrug *>(dialog);
        QVERIFY(finder);
        finder->searchBox()->edit()->setText(QStringLiteral("01"));
        finder->confirm();
    });
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(int(window->lines().size()), 1);

    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    // Return on column 1 must move to column 2, as Tab would.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->currentIndex().column(), 2);

    m_messages->answer(MsgOk);
    QTest::mouseClick(grid->findChild<QToolButton *>(QStringLiteral("LineDelete")), Qt::LeftButton);
    QCOMPARE(m_messages->texts().value(0), QStringLiteral("你真的要删除[阿莫西林]吗？"));
    QVERIFY(window->lines().isEmpty());
}

void TestRetailpfWindow::checkoutWithTheRecord_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("perPage");
    QTest::newRow("3 lines at 5 a page") << 3 << 5;
    QTest::newRow("2 lines at 1 a page") << 2 << 1;
}

void TestRetailpfWindow::checkoutWithTheRecord()
{
    QFETCH(int, lines);
    QFETCH(int, perPage);
    // Printing is on and each page takes perPage rows; the window reads these on opening.
    writeIni(QStringLiteral("[System]\nAutoPrint=True\nPrinterOutType=1\npValue=%1\npValue2=23\n").arg(perPage));
    auto window = openWindow();
    QVERIFY(child<QCheckBox>(window.get(), "CheckBox1")->isChecked());
    QString pdf;
    QVariant sheets;
    // Replaces the real output: the report is exported to a PDF and its 总张数 variable is kept.
    window->outputReport = [&](Report &report, bool print) {
        QVERIFY(print);
        pdf = m_shop->set().home().path() + QStringLiteral("record.pdf");
        const ReportResult written = report.exportPdf(pdf);
        QVERIFY2(written.ok(), qPrintable(written.error()));
        sheets = report.variable(QStringLiteral("总张数"));
    };
    for (int i = 0; i < lines; ++i)
        addLineByKey(*window);
    const QString bill = window->FCurBillID;
    child<QLineEdit>(window.get(), "EdtXianjin")->setText(QStringLiteral("1000"));
    m_messages->answer(MsgOk);
    window->checkout();
    QVERIFY(!pdf.isEmpty());
    // Sheets round up: 3 lines at 5 a page make 1, and 2 lines at 1 a page make 2.
    QCOMPARE(sheets.toInt(), (lines + perPage - 1) / perPage);
    QCOMPARE(pdfPageCount(pdf), sheets.toInt()); // pages of perPage rows, the last filled up
    QVERIFY(pdfText(pdf).contains(QStringLiteral("药品出库随货记录")));
    QCOMPARE(scalar(QStringLiteral("select count(*) from SaleDetail where Sale_ID=") + Sql::text(bill).text()), double(lines));
    // After checkout the window moves on to a fresh bill number.
    QVERIFY(window->FCurBillID != bill);
}

// The customer box shows a name; the sale, the ledger row and the balance go to that customer's key.
// The one picked is neither the first nor the last row, and its card is not its key.
void TestRetailpfWindow::onAccountToThePickedCustomersKey()
{
    m_shop->addMember(QStringLiteral("C00"), 100);
    // The key of the middle member, the one the list picks.
    const int picked = m_shop->addMember(QStringLiteral("C01"), 100);
    m_shop->addMember(QStringLiteral("C09"), 100);
    auto window = openWindow();
    addLineByKey(*window);
    onNextModal([](QWidget *dialog) {
        auto *list = qobject_cast<TfrmForm01 *>(dialog);
        QVERIFY(list);
        // The list shows every row, then moves to C01 by its InsureID and confirms.
        list->showAll();
        QVERIFY(list->userQuery()->locate(QStringLiteral("InsureID"), QStringLiteral("C01")));
        list->confirm();
    });
    // This button opens the customer list handled above.
    child<QToolButton>(window.get(), "SpeedButton1")->click();
    QCOMPARE(child<QLineEdit>(window.get(), "CbxCustomer")->text(), QStringLiteral("会员C01"));
    const double due = child<QLineEdit>(window.get(), "EdtTotalAfter")->text().toDouble();
    QVERIFY(due > 5);
    // Cash of 5 below the amount due brings the on-account question ahead of the cash
    // confirmation.
    child<QLineEdit>(window.get(), "EdtXianjin")->setText(QStringLiteral("5"));
    m_messages->answer(MsgOk); // on account
    m_messages->answer(MsgOk); // take the cash
    const QString bill = window->FCurBillID;
    window->checkout();
    // Both queued answers must have been used.
    QCOMPARE(m_messages->pendingAnswers(), 0);
    QCOMPARE(scalar(QStringLiteral("select Customer_ID from SaleDetail where Sale_ID=") + Sql::text(bill).text()), double(picked));
    QCOMPARE(scalar(QStringLiteral("select Customer_ID from CustomerDetail where Sale_ID=") + Sql::text(bill).text()), double(picked));
    QCOMPARE(scalar(QStringLiteral("select Receive from Customer where Customer_ID=%1").arg(picked)), due - 5);
    // The customer's receivable is due - 5, and the sum over all customers is the same, so nothing
    // went to another key.
    QCOMPARE(scalar(QStringLiteral("select sum(Receive) from Customer")), due - 5);
}

void TestRetailpfWindow::queryAndItsPrints_data()
{
    QTest::addColumn<QString>("company");
    QTest::newRow("a short company") << QStringLiteral("康宁医药");
    // Longer than a line of the sales list's title: the title takes two lines, the buyer's line
    // moves down.
    QTest::newRow("a company of 40 characters") << QStringLiteral("浙江省杭州市西湖区康宁医药连锁股份有限公司文一路第八分店药品批发部销售科室第一组");
}

void TestRetailpfWindow::queryAndItsPrints()
{
    QFETCH(QString, company);
    m_login.FCompanyName = company;
    const int member = m_shop->addMember(QStringLiteral("K7"), 100);
    const QString today = m_shop->serverNow().date().toString(QStringLiteral("yyyy-MM-dd"));
    // Posts today's bill PF1 with a sale of 2 and a return of -1 at 15, both for the member K7.
    run(QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime, Stock_ID, Drug_ID, DrugName, SaleAmount, OutPrice, Discount, SaleOnce, "
                       "Customer_ID, Oper_ID, Rt) values ('PF1', '%1 10:00:00', %2, %3, '阿莫西林', 2, 15, 100, '8', %4, '741', 0), "
                       "('PF1', '%1 10:00:00', %2, %3, '阿莫西林', -1, 15, 100, '8', %4, '741', 1)")
            .arg(today)
            .arg(m_batch)
            .arg(m_shop->drugOf(m_batch))
            .arg(member));
    auto window = openWindow();
    window->query();
    // Both rows belong to one bill, so the count is 1.
    QCOMPARE(child<QLabel>(window.get(), "LTimes")->text(), QStringLiteral("计次:1"));
    QCOMPARE(window->billLines()->recordCount(), 2);
    // Index 2 of InCludeRtData leaves one of the two rows; index 0 is set back before printing.
    child<QComboBox>(window.get(), "InCludeRtData")->setCurrentIndex(2);
    QCOMPARE(window->billLines()->recordCount(), 1);
    child<QComboBox>(window.get(), "InCludeRtData")->setCurrentIndex(0);

    QStringList texts;
    QString drawn;
    QString overlap;
    // Both prints must come as previews; the drawn text and the overlap check are taken from the
    // first, the sales list.
    window->outputReport = [&](Report &report, bool print) {
        QVERIFY(!print);
        const QString pdf = m_shop->set().home().path() + QStringLiteral("list.pdf");
        const ReportResult written = report.exportPdf(pdf);
        QVERIFY2(written.ok(), qPrintable(written.error()));
        texts << pdfText(pdf);
        if (drawn.isEmpty()) {
            drawn = pdfDrawnText(pdf);
            overlap = pdfWordsOutsideTheirCell(pdf, report.prepared().pages);
        }
    };
    // The sales list prints first and the record second, so texts[0] and texts[1] follow that
    // order.
    window->printSalesList();
    window->printRecord();
    QCOMPARE(texts.size(), 2);
    for (const QString &expected : {QStringLiteral("会员K7"), QStringLiteral("阿莫西林")})
        QVERIFY2(texts[0].contains(expected), qPrintable(expected + QStringLiteral(" in ") + texts[0]));
    // The company, the list title and the buyer's line must be drawn in this order without other
    // text between them.
    QVERIFY2(drawn.contains(company + QStringLiteral("销货清单购货单位:会员K7")), qPrintable(drawn));
    QVERIFY2(overlap.isEmpty(), qPrintable(overlap));
    // 2 x 15 - 1 x 15 = 15.00, the return netted against the sale.
    QVERIFY2(texts[1].contains(QStringLiteral("合计金额: 15.00")), qPrintable(texts[1]));
}

QWN_TEST_MAIN(TestRetailpfWindow)
#include "tst_retailpfwindow.moc"
