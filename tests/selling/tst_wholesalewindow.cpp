/*
 * Drives the wholesale order window end to end against a small fixture shop: each test opens a
 * fresh window, fills its grid through the real stock picker and typed cells, then checks the
 * widgets, the database rows and the printed PDF. init builds the shop data before every test
 * function and cleanup tears it down, so no test sees another's orders, drafts or customer
 * balances. The helpers queue modal handlers and scripted message answers before the action that
 * raises them, because the dialogs run modally inside that action. Data-driven tests cover
 * picking, Enter navigation, posting with its checks and print, drafts, price look-up, the cash
 * box and the closing question.
 */
#include "data/Sql.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/TVexaStringGrid.h"
#include "common/widgets/WindowContext.h"
#include "masterdata/TfrmStockSearch.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/Report.h"
#include "selling/TfrmDispPrice.h"
#include "selling/TfrmWholeSaleCell.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/selling/TillFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/KeyTyping.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/support/GuardedTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace qwn;
using namespace qwn::test;
using namespace WholeSaleColumn;

// The wholesale order window offscreen on a small shop with the real stock picker: one customer
// with an earlier purchase of the first drug, a salesman, a line remark.
class TestWholeSaleWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void controlsAsOpened();
    void pickingABatch_data();
    void pickingABatch();
    void aBatchAlreadyOnTheOrderRefillsItsRow();
    void enterJumps_data();
    void enterJumps();
    void postingAndItsPrint_data();
    void postingAndItsPrint();
    void refusalsNameTheirRowAndWriteNothing_data();
    void refusalsNameTheirRowAndWriteNothing();
    void draftRoundTripPostsToTheStoredCustomer();
    void priceLookUpWritesTheChosenPrice();
    void cashBox();
    void closingQuestion_data();
    void closingQuestion();

private:
    // Builds a window sharing this test's connection, login and settings, so any change made to
    // m_login before the call is what the window sees.
    std::unique_ptr<TfrmWholeSaleCell> openWindow();
    // Picks the batch through the stock picker, searching by its drug number.
    void pickInto(TfrmWholeSaleCell &window, int row, int stockId);
    // Types a customer name and fires editingFinished so the window resolves the name at once
    // rather than at posting.
    void chooseCustomer(TfrmWholeSaleCell &window, const QString &name);
    // Enters text through the grid's in-place editor as a user would, so the grid's own edit
    // handling runs.
    void typeIntoCell(TVexaStringGrid *grid, int column, int row, const QString &text);
    // Returns the first column of the first row of the query as a number; counts and ids are
    // compared as doubles.
    double scalar(const QString &sql) { return m_shop->scalar(sql); }
    // Executes a statement that returns no rows through the fixture's connection.
    void run(const QString &sql) { m_shop->connection().execute(QStringLiteral("CommandQry"), sql); }

    // Recreated by init before each test function and released by cleanup.
    std::unique_ptr<TillFixture> m_shop;
    // Records every message the window shows and hands back the queued answers in order.
    std::unique_ptr<ScriptedAnswerer> m_messages;
    LoginState m_login;
    // Passed by pointer to every window, so it has to outlive any window a test opens.
    WorkstationSettings m_settings;
    // Id of the middle one of the three members, the one holding the earlier sale.
    int m_customer = 0;
    // Stock ids of the two batches: the first holds 50 units, the second 5, which the
    // over-quantity refusal depends on.
    int m_batch1 = 0;
    int m_batch2 = 0;
};

void TestWholeSaleWindow::init()
{
    m_shop = std::make_unique<TillFixture>();
    m_messages = std::make_unique<ScriptedAnswerer>();
    // Written before any window opens, so the picker reads this search setting when it is built.
    writeIni(QStringLiteral("[searchF3]\nDrugInfoSearch=2\n"));
    m_login = m_shop->set().login();
    // Posting on account stays off unless a data row turns it on.
    m_login.FAllowHang = 0;
    m_login.gCompanyName = QStringLiteral("康宁大药房");
    // The customer and the handler chosen are neither first nor last of their lists.
    m_shop->addMember(QStringLiteral("C00"), 100);
    // Only this member gets the earlier sale, so only it has a last price to offer.
    m_customer = m_shop->addMember(QStringLiteral("C01"), 100);
    m_shop->addMember(QStringLiteral("C09"), 100);
    m_batch1 = m_shop->addBatch(QStringLiteral("阿莫西林"), QStringLiteral("690001"), 50, 20, 8);
    m_batch2 = m_shop->addBatch(QStringLiteral("板蓝根"), QStringLiteral("690002"), 5, 10, 4);
    // Tax rate 17 on the first drug; the price look-up test multiplies by 1.17, for example 18
    // becomes 21.06.
    run(QStringLiteral("update DrugInfo set ShlV=17 where DrugName='阿莫西林'"));
    run(QStringLiteral("insert into employee (UserName, UserID) values ('李四', 'E03')"));
    // The salesman the tests choose; posting checks for its id E07 on every sale line.
    run(QStringLiteral("insert into employee (UserName, UserID) values ('张三', 'E07')"));
    run(QStringLiteral("insert into employee (UserName, UserID) values ('王五', 'E09')"));
    // The single remark and the single area become the grid pick lists checked when the window
    // opens.
    run(QStringLiteral("insert into OtherInfo (Name) values ('加急')"));
    run(QStringLiteral("insert into Area (Name) values ('浙江')"));
    // One earlier sale of 3 units at 16 to the middle customer gives the last price 16 that a pick
    // fills in, and it is the single SaleDetail row the refusal tests expect to remain.
    run(QStringLiteral("insert into SaleDetail (Sale_ID, Drug_ID, Customer_ID, OutPrice, SaleAmount, SaleTime) values ('XK0', %1, %2, 16, 3, "
                       "'2026-01-05')")
            .arg(m_shop->drugOf(m_batch1))
            .arg(m_customer));
    // Printing looks for its template under the home Reports folder, so the folder is made and the
    // template copied before any order is posted.
    QDir().mkpath(m_shop->set().home().path() + QStringLiteral("Reports"));
    QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/销售开单.frf"), Report::templatePath(QStringLiteral("销售开单.frf")));
}

void TestWholeSaleWindow::cleanup()
{
    // Both are dropped after each test, so the next init starts with an empty answer queue and new
    // shop data.
    m_messages.reset();
    m_shop.reset();
}

std::unique_ptr<TfrmWholeSaleCell> TestWholeSaleWindow::openWindow()
{
    WindowContext context;
    context.connection = &m_shop->connection();
    context.login = &m_login;
    context.settings = &m_settings;
    auto window = std::make_unique<TfrmWholeSaleCell>(context);
    window->resize(1280, 800);
    window->show();
    return window;
}

void TestWholeSaleWindow::pickInto(TfrmWholeSaleCell &window, int row, int stockId)
{
    // The fixture numbers each drug after its first batch; the picker searches by drug number.
    const QString number = QStringLiteral("01%1").arg(stockId, 4, 10, QLatin1Char('0'));
    // Registered before the cell change that opens the picker, because the picker runs modally
    // inside that change and the handler must already be waiting.
    onNextModal([number](QWidget *dialog) {
        auto *picker = qobject_cast<TfrmStockSearch *>(dialog);
        QVERIFY(picker);
        // The number has six digits; for example stock id 7 gives 010007, which the search matches
        // exactly.
        picker->setSearchText(number);
        picker->searchNow();
        QTest::keyClick(picker->grid(), Qt::Key_Return);
    });
    // The cursor first moves to another cell, so the later move onto DrugNo counts as a fresh
    // selection, even when DrugNo was current before.
    window.grid()->setCurrentGridCell(Quantity, row);
    window.grid()->setCell(DrugNo, row, number.left(3)); // part of a number: selecting the cell opens the picker
    window.grid()->setCurrentGridCell(DrugNo, row);
}

void TestWholeSaleWindow::chooseCustomer(TfrmWholeSaleCell &window, const QString &name)
{
    auto *box = child<QLineEdit>(&window, "CbxCustomer2");
    box->setText(name);
    Q_EMIT box->editingFinished(); // the box is left: the name is checked
}

void TestWholeSaleWindow::typeIntoCell(TVexaStringGrid *grid, int column, int row, const QString &text)
{
    grid->setCurrentGridCell(column, row);
    grid->setFocus();
    grid->setCell(column, row, QString());
    // The first key opens the in-place editor. Only characters that map to a single Latin-1 byte
    // can start the text.
    QTest::keyClick(grid, text.at(0).toLatin1());
    auto *editor = grid->findChild<QLineEdit *>(QStringLiteral("InplaceEdit"));
    QVERIFY(editor);
    // Overwrites whatever the opening key left, so the editor holds just the first character
    // before the rest is typed.
    editor->setText(text.left(1));
    // Typed key by key so the window's per-key handling sees each character.
    typeText(editor, text.mid(1));
}

void TestWholeSaleWindow::controlsAsOpened()
{
    auto window = openWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("销售开单"));
    QVERIFY(window->billNumber().startsWith(QStringLiteral("XK")));
    // The bill number is generated when the window opens: the XK prefix and 18 characters in all.
    QCOMPARE(window->billNumber().size(), 18);
    QCOMPARE(child<QLineEdit>(window.get(), "edtOpMan")->text(), m_login.FUserName);
    QCOMPARE(child<QComboBox>(window.get(), "edtPayMan")->itemText(1), QStringLiteral("张三"));
    // The single remark sits between two empty entries.
    QCOMPARE(window->grid()->pickList(Remark), (QStringList{QString(), QStringLiteral("加急"), QString()}));
    QCOMPARE(window->grid()->pickList(ProducingArea), (QStringList{QString(), QStringLiteral("浙江"), QString()}));
    // Ids and the cost price stay hidden from the clerk.
    for (int column : {DrugId, StockId, InPrice})
        QVERIFY(window->grid()->isGridColumnHidden(column));
    QCOMPARE(window->grid()->gridRowCount(), 100);
    QVERIFY(child<QCheckBox>(window.get(), "ckPrint")->isChecked());
    // The whole layout is compared with a stored snapshot, so any change to the opened controls
    // shows up as a difference.
    compareWithGolden(windowSnapshot(window.get()), QStringLiteral("tests/selling/golden/wholesalecell.txt"));

    // Reprinting before any posting finds no order.
    window->printOrder();
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("请到客户销售信息查询中打印单据！")});
}

// Each row picks the first batch. When refusal is set the pick must be refused with exactly that
// message; otherwise the row fills in with the given price.
void TestWholeSaleWindow::pickingABatch_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("refusal");
    // The customer's earlier sale at 16 gives the price 16.0000.
    QTest::newRow("the customer's last price") << QStringLiteral("会员C01") << QString() << QStringLiteral("16.0000") << QString();
    QTest::newRow("no customer: 0") << QString() << QString() << QStringLiteral("0") << QString();
    // The change applies to every drug and batch before the window opens.
    QTest::newRow("not approved") << QStringLiteral("会员C01") << QStringLiteral("update DrugInfo set isChecked='0'") << QString()
                                  << QStringLiteral("此药品还没有进行首营审批操作，只有进行了首营审批操作的药品才能零售。");
    QTest::newRow("expired") << QStringLiteral("会员C01") << QStringLiteral("update Stock set ValidTime='2002-02-02'") << QString()
                             << QStringLiteral("此药品已经过期不能被销售！");
}

void TestWholeSaleWindow::pickingABatch()
{
    QFETCH(QString, customer);
    QFETCH(QString, change);
    QFETCH(QString, price);
    QFETCH(QString, refusal);
    // Applied before the window opens, so the window and the picker read the changed data.
    if (!change.isEmpty())
        run(change);
    auto window = openWindow();
    if (!customer.isEmpty())
        chooseCustomer(*window, customer);
    pickInto(*window, 1, m_batch1);
    TVexaStringGrid *grid = window->grid();
    if (!refusal.isEmpty()) {
        QCOMPARE(m_messages->texts(), QStringList{refusal});
        // A refused pick leaves the row without a batch.
        QCOMPARE(grid->cell(StockId, 1), QString());
        return;
    }
    QVERIFY(m_messages->shown().isEmpty());
    QCOMPARE(grid->cell(DrugName, 1), QStringLiteral("阿莫西林"));
    QCOMPARE(grid->cell(Price, 1), price);
    QCOMPARE(grid->cell(StockFigure, 1), QStringLiteral("50.00"));
    // After a pick the cursor moves to the quantity cell.
    QCOMPARE(grid->currentGridColumn(), int(Quantity));
    // A pick fills a quantity of 1, so one batch of 50 gives 1 and 50 here.
    QCOMPARE(child<QLineEdit>(window.get(), "edtTotalCount")->text(), QStringLiteral("1"));
    QCOMPARE(child<QLineEdit>(window.get(), "edtCurInStockTotal")->text(), QStringLiteral("50"));
    // The history price shows the customer's last price, or 0 when no customer is chosen.
    QCOMPARE(child<QLineEdit>(window.get(), "edtHistoryPrice")->text(), customer.isEmpty() ? QStringLiteral("0") : QStringLiteral("16"));
}

// Picking a batch that is already on an earlier row leaves the current row alone and refills the
// earlier row.
void TestWholeSaleWindow::aBatchAlreadyOnTheOrderRefillsItsRow()
{
    auto window = openWindow();
    chooseCustomer(*window, QStringLiteral("会员C01"));
    pickInto(*window, 1, m_batch1);
    typeIntoCell(window->grid(), Quantity, 1, QStringLiteral("7"));
    pickInto(*window, 2, m_batch2);
    window->grid()->setCell(Remark, 2, QStringLiteral("typed"));
    // Row 1 already holds the first batch with quantity 7.
    pickInto(*window, 2, m_batch1); // the first batch again, from row 2
    TVexaStringGrid *grid = window->grid();
    // The typed 7 is replaced by the fresh pick's quantity of 1, while row 2 keeps its batch and
    // remark.
    QCOMPARE(grid->cell(Quantity, 1), QStringLiteral("1"));
    QCOMPARE(grid->cell(StockId, 2), QString::number(m_batch2));
    QCOMPARE(grid->cell(Remark, 2), QStringLiteral("typed"));
    QCOMPARE(grid->currentGridRow(), 1);
}

// From each column of a picked line, Return moves to the next column to fill in, and from the
// remark to the next line's drug number.
void TestWholeSaleWindow::enterJumps_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("toColumn");
    QTest::addColumn<int>("toRow");
    QTest::newRow("name to quantity") << int(DrugName) << int(Quantity) << 1;
    QTest::newRow("quantity to price") << int(Quantity) << int(Price) << 1;
    QTest::newRow("price to remark") << int(Price) << int(Remark) << 1;
    QTest::newRow("remark to the next line, which has no batch") << int(Remark) << int(DrugNo) << 2;
}

void TestWholeSaleWindow::enterJumps()
{
    QFETCH(int, from);
    QFETCH(int, toColumn);
    QFETCH(int, toRow);
    auto window = openWindow();
    pickInto(*window, 1, m_batch1);
    // The line is filled by a pick first, so each jump starts from a line with a batch.
    window->grid()->setCurrentGridCell(from, 1);
    QTest::keyClick(window->grid(), Qt::Key_Return);
    QCOMPARE(window->grid()->currentGridColumn(), toColumn);
    QCOMPARE(window->grid()->currentGridRow(), toRow);
}

// receive is the customer's balance owed after posting, or -1 when posting must be refused; asked
// lists the questions in the order they are shown, each answered OK.
void TestWholeSaleWindow::postingAndItsPrint_data()
{
    QTest::addColumn<bool>("allowHang");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<double>("receive");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("customer");
    const QString company = QStringLiteral("康宁大药房");
    const QString customer = QStringLiteral("会员C01");
    // Total 52 is 2 units of the first batch at 16 (32) plus 1 unit of the second at the typed 20;
    // cash 52 leaves nothing on account.
    QTest::newRow("cash equal to the total") << false << QStringLiteral("52") << QStringList{QStringLiteral("确定开单吗？按此确定后将不能对录入数据进行修改，请仔细核对？")}
                                             << 0.0 << company << customer;
    // Names longer than their place on the order: each prints whole, its rows moving down.
    QTest::newRow("a customer of 37 characters, a company of 40")
        << false << QStringLiteral("52") << QStringList{QStringLiteral("确定开单吗？按此确定后将不能对录入数据进行修改，请仔细核对？")} << 0.0
        << QStringLiteral("浙江省杭州市西湖区康宁大药房医药连锁有限公司文一路第八分店药品批发部销售科室一组") << QStringLiteral("浙江省湖州市德清县武康镇康华医药零售连锁有限公司英溪南路第三门店药房部门诊");
    // Cash 2 against a total of 52 leaves 50 owed, so a confirmation question comes before the
    // usual one and the customer's balance becomes 50.
    QTest::newRow("on account") << true << QStringLiteral("2")
                                << QStringList{QStringLiteral("确定本次挂账:50?"), QStringLiteral("确定开单吗？按此确定后将不能对录入数据进行修改，请仔细核对？")}
                                << 50.0 << company << customer;
    // Without posting on account, cash short of the total is refused before any question is asked.
    QTest::newRow("not enough cash, no account") << false << QStringLiteral("2") << QStringList{QStringLiteral("付款金额不足，不能结帐！")} << -1.0
                                                 << company << customer;
    // The exponent form is no cash, as at the tills: "1e3" is not 1000.
    QTest::newRow("cash in the exponent form") << true << QStringLiteral("1e3") << QStringList{QStringLiteral("现金输入的不是一个有效数，请重输!")}
                                               << -1.0 << company << customer;
}

void TestWholeSaleWindow::postingAndItsPrint()
{
    QFETCH(bool, allowHang);
    QFETCH(QString, cash);
    QFETCH(QStringList, asked);
    QFETCH(double, receive);
    QFETCH(QString, company);
    QFETCH(QString, customer);
    // Set before openWindow, since the window reads the login through the pointer it is given.
    m_login.FAllowHang = allowHang ? 1 : 0;
    m_login.gCompanyName = company;
    // The customer is renamed so that the long-name row prints its own text; the name is quoted
    // through Sql::text.
    run(QStringLiteral("update Customer set Name=%1 where Customer_ID=%2").arg(Sql::text(customer).text()).arg(m_customer));
    auto window = openWindow();
    QString pdf;
    QString overlap;
    // Printing calls this hook instead of showing the report: the report is written to a PDF, and
    // any word drawn outside its cell is recorded for the last check.
    window->showReport = [&](Report &report) {
        pdf = m_shop->set().home().path() + QStringLiteral("order.pdf");
        const ReportResult written = report.exportPdf(pdf);
        QVERIFY2(written.ok(), qPrintable(written.error()));
        overlap = pdfWordsOutsideTheirCell(pdf, report.prepared().pages);
    };
    chooseCustomer(*window, customer);
    child<QComboBox>(window.get(), "edtPayMan")->setCurrentText(QStringLiteral("张三"));
    pickInto(*window, 1, m_batch1);
    typeIntoCell(window->grid(), Quantity, 1, QStringLiteral("2"));
    pickInto(*window, 2, m_batch2);
    typeIntoCell(window->grid(), Price, 2, QStringLiteral("20"));
    // Leaving the typed price cell commits it, so the totals include it before they are read.
    window->grid()->setCurrentGridCell(DrugNo, 3);
    QCOMPARE(child<QLineEdit>(window.get(), "edtTotalMoney")->text(), QStringLiteral("52"));
    child<QLineEdit>(window.get(), "edtXianJin")->setText(cash);
    // One OK is queued for each expected question, so no question is left without an answer.
    for (int i = 0; i < asked.size(); ++i)
        m_messages->answer(MsgOk);
    // F5 posts the order.
    QTest::keyClick(window->grid(), Qt::Key_F5);
    // Only the first messages are compared, so any later notice after posting is not part of the
    // check.
    QCOMPARE(m_messages->texts().mid(0, asked.size()), asked);
    const QString number = window->billNumber();
    if (receive < 0) {
        // A refused posting writes no sale lines; the fixture's earlier sale XK0 does not match
        // this pattern.
        QCOMPARE(scalar(QStringLiteral("select count(*) from SaleDetail where Sale_ID like 'XK2%'")), 0.0);
        // After a refusal, focus returns to the cash box and the grid keeps its lines.
        QCOMPARE(window->focusWidget(), child<QLineEdit>(window.get(), "edtXianJin"));
        QCOMPARE(window->grid()->cell(StockId, 2), QString::number(m_batch2));
        return;
    }
    QCOMPARE(scalar(QStringLiteral("select count(*) from SaleDetail where Sale_ID=") + Sql::text(number).text()), 2.0);
    QCOMPARE(scalar(QStringLiteral("select Customer_ID from SaleDetail where Sale_ID=") + Sql::text(number).text()), double(m_customer));
    QCOMPARE(scalar(QStringLiteral("select count(*) from SaleDetail where ywy_ID='E07' and Sale_ID=") + Sql::text(number).text()), 2.0);
    QCOMPARE(scalar(QStringLiteral("select Receive from Customer where Customer_ID=%1").arg(m_customer)), receive);
    // The first batch drops from 50 to 48 after selling 2.
    QCOMPARE(scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(m_batch1)), 48.0);
    // After posting, the grid and the count are cleared, but the customer stays chosen.
    QCOMPARE(window->grid()->cell(DrugNo, 1), QString());
    QCOMPARE(child<QLineEdit>(window.get(), "edtTotalCount")->text(), QStringLiteral("0"));
    QCOMPARE(child<QLineEdit>(window.get(), "CbxCustomer2")->text(), customer);
    QVERIFY(!pdf.isEmpty());
    const QString text = pdfText(pdf);
    for (const QString &expected : {number, QStringLiteral("阿莫西林"), QStringLiteral("合计金额: 52")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text));
    const QString drawn = pdfDrawnText(pdf);
    // The customer label, name, bill label and number must appear in one unbroken run, so a long
    // name is drawn whole rather than cut off.
    for (const QString &whole : QStringList{company, QStringLiteral("客户名称:") + customer + QStringLiteral("单据编号:") + number})
        QVERIFY2(drawn.contains(whole), qPrintable(whole + QStringLiteral(" not whole in ") + drawn));
    QVERIFY2(overlap.isEmpty(), qPrintable(overlap));
}

// Every row posts a line of 9 from the second batch with 100 cash and expects exactly one message;
// nothing may be written and the line must stay as typed.
void TestWholeSaleWindow::refusalsNameTheirRowAndWriteNothing_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("salesman");
    QTest::addColumn<QString>("typedNumber");
    QTest::addColumn<QString>("message");
    QTest::newRow("no customer") << QString() << QStringLiteral("2") << QStringLiteral("张三") << QString() << QStringLiteral("请选客户名称!");
    QTest::newRow("a name no customer has") << QStringLiteral("无名氏") << QStringLiteral("2") << QStringLiteral("张三") << QString()
                                            << QStringLiteral("请选客户名称!");
    // The second batch holds 5, so 6 is refused. The message names the row and shows what the
    // batch holds.
    QTest::newRow("more than the batch holds")
        << QStringLiteral("会员C01") << QStringLiteral("6") << QStringLiteral("张三") << QString()
        << QStringLiteral("第1行，销售数量已超出本批实际数，出现负库存！\r本批实际数：5.00");
    QTest::newRow("no salesman") << QStringLiteral("会员C01") << QStringLiteral("2") << QString() << QString() << QStringLiteral("请选择业务员");
    QTest::newRow("a typed number already posted") << QStringLiteral("会员C01") << QStringLiteral("2") << QStringLiteral("张三")
                                                   << QStringLiteral("0") << QStringLiteral("销售单已存在，请单击【开单】重试，若还出现本提示，则请暂进存入草稿，过一会重试！");
}

void TestWholeSaleWindow::refusalsNameTheirRowAndWriteNothing()
{
    QFETCH(QString, customer);
    QFETCH(QString, quantity);
    QFETCH(QString, salesman);
    QFETCH(QString, typedNumber);
    QFETCH(QString, message);
    auto window = openWindow();
    pickInto(*window, 1, m_batch2);
    typeIntoCell(window->grid(), Quantity, 1, quantity);
    typeIntoCell(window->grid(), Price, 1, QStringLiteral("9"));
    child<QLineEdit>(window.get(), "edtXianJin")->setText(QStringLiteral("100"));
    child<QLineEdit>(window.get(), "edtBillID")->setText(typedNumber);
    child<QComboBox>(window.get(), "edtPayMan")->setCurrentText(salesman);
    // The name is only typed, so it is checked when postOrder runs, not by the box.
    child<QLineEdit>(window.get(), "CbxCustomer2")->setText(customer); // typed, the box not yet left
    window->postOrder();
    QCOMPARE(m_messages->texts(), QStringList{message});
    // Only the fixture's earlier sale remains, and no customer detail is written.
    QCOMPARE(scalar(QStringLiteral("select count(*) from SaleDetail")), 1.0); // the earlier sale only
    QCOMPARE(scalar(QStringLiteral("select count(*) from CustomerDetail")), 0.0);
    QCOMPARE(window->grid()->cell(Quantity, 1), quantity);
}

// Stores an order as a draft, switches to another customer, loads the draft back, then posts it;
// the posted lines go to the draft's own customer.
void TestWholeSaleWindow::draftRoundTripPostsToTheStoredCustomer()
{
    auto window = openWindow();
    chooseCustomer(*window, QStringLiteral("会员C01"));
    child<QComboBox>(window.get(), "edtPayMan")->setCurrentText(QStringLiteral("张三"));
    child<QLineEdit>(window.get(), "edtPayMemo")->setText(QStringLiteral("月结"));
    pickInto(*window, 1, m_batch1);
    typeIntoCell(window->grid(), Quantity, 1, QStringLiteral("3"));
    // Answers the confirmation that the draft was stored.
    m_messages->answer(MsgOk);
    // F7 stores the draft and clears the grid.
    QTest::keyClick(window->grid(), Qt::Key_F7);
    QCOMPARE(m_messages->last().text(), QStringLiteral("本单据已存入草稿！"));
    QCOMPARE(window->grid()->cell(StockId, 1), QString());
    // The draft is kept under the bill number the window held when it was stored.
    const QString draft = window->billNumber();

    // Another customer is chosen meanwhile; the draft brings its own back.
    const int other = m_shop->addMember(QStringLiteral("C02"), 100);
    chooseCustomer(*window, QStringLiteral("会员C02"));
    QCOMPARE(window->customerId(), other);
    // F8 opens the draft list; Return on its grid loads the selected draft, here the only one.
    onNextModal([](QWidget *dialog) { QTest::keyClick(dialog->findChild<QWidget *>(QStringLiteral("DBGrid1")), Qt::Key_Return); });
    QTest::keyClick(window->grid(), Qt::Key_F8);
    QCOMPARE(window->grid()->cell(Quantity, 1), QStringLiteral("3"));
    QCOMPARE(child<QLineEdit>(window.get(), "CbxCustomer2")->text(), QStringLiteral("会员C01"));
    QCOMPARE(window->customerId(), m_customer);
    // A loaded draft's memo is prefixed with a label naming the clerk who entered it.
    QCOMPARE(child<QLineEdit>(window.get(), "edtPayMemo")->text(), QStringLiteral("【录单人：") + m_login.FUserName + QStringLiteral("】月结"));
    QCOMPARE(child<QLineEdit>(window.get(), "edtTotalCount")->text(), QStringLiteral("3"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from OutStockCaoGao where OutStock_ID=") + Sql::text(draft).text()), 1.0);

    // Printing is turned off, so posting needs no report hook.
    child<QCheckBox>(window.get(), "ckPrint")->setChecked(false);
    // Cash 48 equals 3 units at the customer's price of 16.
    child<QLineEdit>(window.get(), "edtXianJin")->setText(QStringLiteral("48"));
    m_messages->answer(MsgOk);
    window->postOrder();
    QCOMPARE(m_messages->last().text(), QStringLiteral("本单据开单完毕！"));
    // Posting the loaded draft removes it from the draft table.
    QCOMPARE(scalar(QStringLiteral("select count(*) from OutStockCaoGao")), 0.0);
    QCOMPARE(scalar(QStringLiteral("select Customer_ID from SaleDetail where Sale_ID=") + Sql::text(window->billNumber()).text()),
             double(m_customer));
}

void TestWholeSaleWindow::priceLookUpWritesTheChosenPrice()
{
    auto window = openWindow();
    chooseCustomer(*window, QStringLiteral("会员C01"));
    pickInto(*window, 1, m_batch1);
    typeIntoCell(window->grid(), Quantity, 1, QStringLiteral("2"));
    // The dialog opens modally within openLinePicker, so its checks run while it is up. The rebate
    // box is disabled and masked, the tax rate shows 17, one earlier sale is listed, and a
    // double-click on the trade price picks that price.
    onNextModal([](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("价格查询"));
        QCOMPARE(dialog->findChild<QGroupBox *>(QStringLiteral("GroupBox2"))->title(), QStringLiteral("会员C01【历史销售单价】"));
        auto *rebate = dialog->findChild<QLineEdit *>(QStringLiteral("edtReturnMoney"));
        QVERIFY(!rebate->isEnabled());
        QCOMPARE(rebate->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("edtShlV"))->text(), QStringLiteral("17"));
        QCOMPARE(dialog->findChild<DataGrid *>(QStringLiteral("DBGrid1"))->dataSet()->recordCount(), 1);
        compareWithGolden(windowSnapshot(dialog), QStringLiteral("tests/selling/golden/dispprice.txt"));
        QTest::mouseDClick(dialog->findChild<QLineEdit *>(QStringLiteral("edtTradePrice")), Qt::LeftButton);
    });
    window->grid()->setCurrentGridCell(Price, 1);
    window->openLinePicker();
    TVexaStringGrid *grid = window->grid();
    // With the chosen price 18 and quantity 2: amount 36, tax price 18 × 1.17 = 21.06, tax amount
    // 2 × 21.06 = 42.12.
    QCOMPARE((QStringList{grid->cell(Price, 1), grid->cell(Amount, 1), grid->cell(TaxPrice, 1), grid->cell(TaxAmount, 1)}),
             (QStringList{QStringLiteral("18"), QStringLiteral("36.0000"), QStringLiteral("21.0600"), QStringLiteral("42.1200")}));
}

// One unit at 16 is on the order. A double-click fills the cash with the total, typing updates the
// change, and an invalid entry is refused when the box is left.
void TestWholeSaleWindow::cashBox()
{
    auto window = openWindow();
    chooseCustomer(*window, QStringLiteral("会员C01"));
    pickInto(*window, 1, m_batch1);
    window->grid()->setCurrentGridCell(DrugNo, 2);
    window->activateWindow();
    // The window must be active for the mouse and focus events below to arrive.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto *cash = child<QLineEdit>(window.get(), "edtXianJin");
    auto *change = child<QLineEdit>(window.get(), "edtZhaoLing");
    QTest::mouseDClick(cash, Qt::LeftButton);
    // The double-click copies the total 16 into the cash, leaving a change of 0.
    QCOMPARE(cash->text(), QStringLiteral("16"));
    QCOMPARE(change->text(), QStringLiteral("0"));
    cash->setFocus();
    cash->selectAll();
    typeText(cash, QStringLiteral("20"));
    // Cash 20 against 16 gives a change of 4.00.
    QCOMPARE(change->text(), QStringLiteral("4.00"));
    typeText(cash, QStringLiteral("x"));
    // The text 20x is not a number, so the change keeps its last value until the box is left.
    QCOMPARE(change->text(), QStringLiteral("4.00"));
    child<QLineEdit>(window.get(), "edtPayMemo")->setFocus();
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("现金输入的不是一个有效数，请重输!")});
    // Focus returns to the cash box after the refusal, possibly through a queued event, so the
    // check waits for it.
    QTRY_COMPARE(QApplication::focusWidget(), cash);
}

// The answer to the closing question decides whether the window closes and whether a draft is
// stored.
void TestWholeSaleWindow::closingQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::newRow("返   回 (also when the countdown ends)") << int(MsgCancel) << false;
    QTest::newRow("放弃保存退出") << int(MsgNo) << true;
    QTest::newRow("退出并存入草稿") << int(MsgYes) << true;
}

void TestWholeSaleWindow::closingQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    auto window = openWindow();
    chooseCustomer(*window, QStringLiteral("会员C01"));
    child<QComboBox>(window.get(), "edtPayMan")->setCurrentText(QStringLiteral("张三"));
    pickInto(*window, 1, m_batch1);
    m_messages->answer(answer);
    // Storing a draft shows a second message that also needs an answer.
    if (answer == MsgYes)
        m_messages->answer(MsgOk);
    // close() returns false when the clerk chooses to go back, leaving the window open.
    QCOMPARE(window->close(), closed);
    // The first message shown is the closing question itself; its caption, 30-second countdown and
    // three buttons are checked.
    const MessageRequest asked = m_messages->shown().value(0).request;
    QCOMPARE(asked.caption, QStringLiteral("QWN6100"));
    QCOMPARE(asked.countdownSeconds, 30);
    QCOMPARE(asked.buttonTexts, (QStringList{QStringLiteral("退出并存入草稿"), QStringLiteral("放弃保存退出"), QStringLiteral("返   回")}));
    // A draft is written only when the clerk chooses to exit and store a draft.
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from OutStockCaoGao"))), answer == MsgYes ? 1 : 0);
}

QWN_TEST_MAIN(TestWholeSaleWindow)
#include "tst_wholesalewindow.moc"
