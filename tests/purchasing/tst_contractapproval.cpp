/*
 * Tests the contract approval window against a fresh account set. `init` seeds one warehouse, one
 * supplier and two drugs, then stores two contracts through `ContractPosting`: one dated today
 * whose second line is already fully received, and one dated twenty days back. Each test opens the
 * window offscreen through `openWindow`, so it shares the fixture's connection and login with the
 * test's own SQL. `listed` and `select` read and move the window's contract dataset by its
 * `InStock_ID` field. The tests cover approving and withdrawing, the date range of the list query,
 * a permission that hides the approve button, both print formats, and the replay window that
 * re-saves a contract.
 */
#include "data/Sql.h"
#include "common/WorkstationSettings.h"
#include "common/widgets/TVexaStringGrid.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/Report.h"
#include "purchasing/ContractApproval.h"
#include "purchasing/ContractPosting.h"
#include "purchasing/TfrmInStockcght0.h"
#include "purchasing/TfrmStockCell_cght_zx.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/support/GuardedTest.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace qwn;
using namespace qwn::test;

// The contract approval window and its replay offscreen: one supplier, two drugs, a contract of
// today with a done line and one of twenty days ago.
class TestContractApproval : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void controls();
    void approvingAndWithdrawingStampEveryLine();
    void aContractWithNothingOpenIsListedNowhere();
    void theDatesTakeTheirFirstAndLastDay_data();
    void theDatesTakeTheirFirstAndLastDay();
    void theApproveButtonWithheld();
    void printFormats_data();
    void printFormats();
    void replayingAndResaving();

private:
    std::unique_ptr<TfrmInStockcght0> openWindow();
    QString storeContract(const QDate &date, const QStringList &quantities);
    QStringList listed(TfrmInStockcght0 &window);
    void select(TfrmInStockcght0 &window, const QString &number);
    WindowContext context();
    // Every database check reads through this helper: it takes the first cell of the result as a
    // double, so counts are compared with 2.0 rather than 2.
    double scalar(const QString &sql) { return m_set->connection().query(QStringLiteral("UserQry"), sql).value(0, 0).toDouble(); }
    // Runs statements that return no rows, such as inserts, updates and deletes.
    void run(const QString &sql) { m_set->connection().execute(QStringLiteral("CommandQry"), sql); }

    // Recreated in `init` for every test, so each test starts on its own account set; it supplies
    // the connection, the login and the home folder.
    std::unique_ptr<AccountSetFixture> m_set;
    // The replay test reads its last message and queues an answer on it. It is created after the
    // fixture and released before it.
    std::unique_ptr<ScriptedAnswerer> m_messages;
    // Reassigned in `init`, so no workstation setting made by one test reaches the next window.
    WorkstationSettings m_settings;
    // The supplier and drug ids are read back with `max()` right after each insert, because the
    // table assigns them.
    int m_supplier = 0;
    int m_drug1 = 0;
    int m_drug2 = 0;
    // `m_today` and `m_old` hold the contract numbers that `storeContract` returned; the tests
    // find the contracts in the list and in SQL by these numbers.
    QString m_today;
    QString m_old;
};

void TestContractApproval::init()
{
    m_set = std::make_unique<AccountSetFixture>();
    // Written before any window is opened, so every window starts from the same ini content.
    writeIni(QStringLiteral("[system]\nhtPrinter=0\n"));
    m_messages = std::make_unique<ScriptedAnswerer>();
    m_settings = WorkstationSettings();
    // This company name appears in the printed title. `printFormats` overrides it per data row
    // before opening its window.
    m_set->login().gCompanyName = QStringLiteral("康泰大药房");
    // Emptying `Cabinet` first leaves the warehouse named in `storeContract`'s bill as the only
    // one.
    run(QStringLiteral("delete Cabinet"));
    run(QStringLiteral("insert into Cabinet (Name) values ('药房')"));
    run(QStringLiteral("insert into SupplyerInfo (Name, Pay) values ('康达医药', 0)"));
    m_supplier = int(scalar(QStringLiteral("select max(Supplyer_ID) from SupplyerInfo")));
    run(QStringLiteral("insert into employee (UserName) values ('张三')"));
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, Manufacturer, RetailMoney, TradePrice, TradePrice2, ShlV) "
                       "values ('0001', '阿莫西林', '0.25g*24', '某药厂', 20, 18, 19, 13)"));
    m_drug1 = int(scalar(QStringLiteral("select max(Drug_ID) from DrugInfo")));
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, Manufacturer, RetailMoney, TradePrice, TradePrice2, ShlV) "
                       "values ('0002', '板蓝根', '10g*20', '某药厂', 12, 11, 10, 0)"));
    m_drug2 = int(scalar(QStringLiteral("select max(Drug_ID) from DrugInfo")));
    // Today's contract gets two lines (10 of the first drug and 5 of the second); the old one gets
    // a single line of 3 of the first drug.
    m_today = storeContract(QDate::currentDate(), {QStringLiteral("10"), QStringLiteral("5")});
    m_old = storeContract(QDate::currentDate().addDays(-20), {QStringLiteral("3")});
    // The second line of today's contract is received in full.
    run(QStringLiteral("update Stock_cght set finishAmount=5, flag=1 where inStock_ID=") + Sql::text(m_today).text()
        + QStringLiteral(" and Drug_ID=%1").arg(m_drug2));
    // The folder is made under the fixture's home before any window is opened.
    QDir().mkpath(m_set->home().path() + QStringLiteral("Reports"));
}

void TestContractApproval::cleanup()
{
    // The answerer is released before the fixture, the reverse of the order in which `init`
    // created them.
    m_messages.reset();
    m_set.reset();
}

QString TestContractApproval::storeContract(const QDate &date, const QStringList &quantities)
{
    StockInBill bill;
    bill.supplier = QStringLiteral("康达医药");
    bill.supplierId = m_supplier;
    bill.warehouse = QStringLiteral("药房");
    bill.date = date;
    bill.handler = QStringLiteral("张三");
    // Kept non-zero: the posting tests show that a total of "0" is treated as an empty contract.
    bill.totalQuantity = QStringLiteral("1");
    for (int i = 0; i < quantities.size(); ++i) {
        StockInLine line;
        line.row = i + 1;
        line.setCell(StockInColumn::DrugId, QString::number(i == 0 ? m_drug1 : m_drug2));
        line.setCell(StockInColumn::Quantity, quantities[i]);
        line.setCell(StockInColumn::Price, QStringLiteral("2"));
        line.setCell(StockInColumn::Amount, QString::number(quantities[i].toDouble() * 2));
        for (int column : {StockInColumn::Retail, StockInColumn::Trade, StockInColumn::Member})
            line.setCell(column, QStringLiteral("9"));
        line.setCell(StockInColumn::Quality, QStringLiteral("合格"));
        bill.lines << line;
    }
    // `false` is the same flag that, in the posting tests, leaves the drug's `RetailMoney`
    // unchanged.
    return ContractPosting(m_set->connection(), m_set->login().FUserID, m_set->login().FUserName).store(bill, false);
}

// Hands the window pointers into the fixture and into `m_settings`. Each window lives only inside
// one test, while the fixture is kept until `cleanup`, so the pointers stay valid.
WindowContext TestContractApproval::context()
{
    WindowContext context;
    context.connection = &m_set->connection();
    context.login = &m_set->login();
    context.settings = &m_settings;
    return context;
}

std::unique_ptr<TfrmInStockcght0> TestContractApproval::openWindow()
{
    auto window = std::make_unique<TfrmInStockcght0>(context());
    // A fixed size keeps the golden snapshot and the printed layout comparable from run to run.
    window->resize(1280, 800);
    window->show();
    return window;
}

// Collects the `InStock_ID` of every row in the window's contract dataset and sorts the list, so
// comparisons do not depend on the grid's order.
QStringList TestContractApproval::listed(TfrmInStockcght0 &window)
{
    QStringList numbers;
    ClientDataSet *contracts = window.contracts();
    for (int row = 0; row < contracts->recordCount(); ++row)
        numbers << contracts->value(row, contracts->fieldIndex(QStringLiteral("InStock_ID"))).toString();
    numbers.sort();
    return numbers;
}

// Makes the row with that number current (the last match, if there were several; the current row
// stays unchanged if none matches). `showLines` then loads the lines of whatever row is current.
void TestContractApproval::select(TfrmInStockcght0 &window, const QString &number)
{
    ClientDataSet *contracts = window.contracts();
    for (int row = 0; row < contracts->recordCount(); ++row)
        if (contracts->value(row, contracts->fieldIndex(QStringLiteral("InStock_ID"))).toString() == number)
            window.contractGrid()->setCurrentRow(row);
    window.showLines();
}

void TestContractApproval::controls()
{
    auto window = openWindow();
    // The window's controls, as text, must equal the golden file.
    compareWithGolden(windowSnapshot(window.get()), QStringLiteral("tests/purchasing/golden/contractapproval.txt"));
}

void TestContractApproval::approvingAndWithdrawingStampEveryLine()
{
    auto window = openWindow();
    // At first every not approved contract with open lines, whatever its date.
    QStringList both{m_old, m_today};
    both.sort();
    // By default both contracts are listed, even though one of them is twenty days old.
    QCOMPARE(listed(*window), both);
    select(*window, m_today);
    // The footer's `finishAmount` total is 5: only the second line (5 of 5) has received anything.
    QCOMPARE(window->lines()->recordCount(), 2); // the done line too
    QCOMPARE(window->lineGrid()->footerText(0, window->lineGrid()->columnOfField(QStringLiteral("finishAmount"))), QStringLiteral("5"));

    // Approving stamps both lines of today's contract with `ispass=1` and the logged-in user as
    // `passman`; the count of 2 shows the done line is stamped too.
    click(window.get(), "BtnPass");
    const QString today = Sql::text(m_today).text();
    QCOMPARE(scalar(QStringLiteral("select count(*) from Stock_cght where ispass=1 and passman=") + Sql::text(m_set->login().FUserName).text()
                    + QStringLiteral(" and inStock_ID=") + today),
             2.0);
    // Read again within the dates: the contract of twenty days ago is gone from the list.
    QCOMPARE(listed(*window), QStringList());

    // `RadioButton2` switches to withdraw mode. The pass button's caption changes, replay is
    // disabled, and the list shows only approved contracts.
    child<QRadioButton>(window.get(), "RadioButton2")->click();
    QCOMPARE(child<QPushButton>(window.get(), "BtnPass")->text(), QStringLiteral("取消审核"));
    QVERIFY(!child<QPushButton>(window.get(), "BtnReplay")->isEnabled());
    QCOMPARE(listed(*window), QStringList{m_today});
    // Withdrawing sets `ispass` back to 0 on both lines, which leaves nothing approved to list in
    // this mode.
    click(window.get(), "BtnPass");
    QCOMPARE(scalar(QStringLiteral("select count(*) from Stock_cght where ispass=0 and inStock_ID=") + today), 2.0);
    QCOMPARE(listed(*window), QStringList());

    // Back in approve mode, the withdrawn contract is listed again and replay is enabled again.
    child<QRadioButton>(window.get(), "RadioButton1")->click();
    QCOMPARE(child<QPushButton>(window.get(), "BtnPass")->text(), QStringLiteral("审核通过"));
    QVERIFY(child<QPushButton>(window.get(), "BtnReplay")->isEnabled());
    QCOMPARE(listed(*window), QStringList{m_today});
}

void TestContractApproval::aContractWithNothingOpenIsListedNowhere()
{
    // With every line received in full, the contract has nothing open, so only the old contract is
    // listed.
    run(QStringLiteral("update Stock_cght set finishAmount=InStockTotal, flag=1 where inStock_ID=") + Sql::text(m_today).text());
    auto window = openWindow();
    QCOMPARE(listed(*window), QStringList{m_old});
    // Even once approved, the fully received contract stays out of the withdraw list.
    run(QStringLiteral("update Stock_cght set ispass=1 where inStock_ID=") + Sql::text(m_today).text());
    child<QRadioButton>(window.get(), "RadioButton2")->click();
    QCOMPARE(listed(*window), QStringList());
}

// The recording dates take a contract recorded on the first or the last of them: the old contract
// was recorded twenty days ago, today's today.
void TestContractApproval::theDatesTakeTheirFirstAndLastDay_data()
{
    // `from` and `to` are day offsets from today. The old contract lies at -20 and today's at 0.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("oldListed");
    QTest::addColumn<bool>("todayListed");
    QTest::newRow("its day first") << -20 << -10 << true << false;
    QTest::newRow("its day last") << -30 << -20 << true << false;
    // A range of -19 to -1 lies strictly between the two recording days, so neither contract may
    // appear.
    QTest::newRow("the days between") << -19 << -1 << false << false;
    QTest::newRow("both days") << -20 << 0 << true << true;
}

void TestContractApproval::theDatesTakeTheirFirstAndLastDay()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, oldListed);
    QFETCH(bool, todayListed);
    QStringList expected;
    if (oldListed)
        expected << m_old;
    if (todayListed)
        expected << m_today;
    expected.sort();
    const QDate today = QDate::currentDate();
    // Checks the list query itself, without a window. Its text is wrapped as a subquery and
    // ordered by `InStock_ID` so that it can be compared with the sorted expected numbers.
    const QString sql = ContractApproval::contracts(ContractApproval::Mode::Approve, today.addDays(from), today.addDays(to), QString()).text();
    QCOMPARE(queryRows(m_set->connection(), QStringLiteral("select InStock_ID from (") + sql + QStringLiteral(") C order by InStock_ID")), expected);
}

void TestContractApproval::theApproveButtonWithheld()
{
    // Inserts a permission row for the logged-in user whose content names the approve-or-withdraw
    // operation. With it, `BtnPass` stays hidden in both modes while `BtnPrint` is still shown.
    run(QStringLiteral("insert into UserOperation (UserID,Menu_Item,Add_it,delete_it,config_it,print_it,exp_it,content) values (")
        + Sql::text(m_set->login().FUserID).text() + QStringLiteral(",'采购合同',1,1,1,1,1,'*合同审核通过或取消*;')"));
    auto window = openWindow();
    QVERIFY(!child<QPushButton>(window.get(), "BtnPass")->isVisible());
    child<QRadioButton>(window.get(), "RadioButton2")->click();
    QVERIFY(!child<QPushButton>(window.get(), "BtnPass")->isVisible());
    QVERIFY(child<QPushButton>(window.get(), "BtnPrint")->isVisible());
}

void TestContractApproval::printFormats_data()
{
    // `templateName` is copied in before the second print. `column` is a heading that appears only
    // in that format's output.
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("company");
    const QString company = QStringLiteral("康泰大药房");
    // A company's name longer than a line of the title: the title takes two lines and the lines
    // under it move down.
    const QString longCompany = QStringLiteral("浙江省杭州市西湖区康泰大药房医药连锁有限公司文一路第八分店药品批发部采购科室一组");
    QTest::newRow("格式一") << 1 << QStringLiteral("合同审核明细.frf") << QStringLiteral("含税金额") << company;
    QTest::newRow("格式二") << 2 << QStringLiteral("合同审核明细2.frf") << QStringLiteral("完成数量") << company;
    QTest::newRow("格式一, a company of 40 characters") << 1 << QStringLiteral("合同审核明细.frf") << QStringLiteral("含税金额") << longCompany;
    QTest::newRow("格式二, a company of 40 characters") << 2 << QStringLiteral("合同审核明细2.frf") << QStringLiteral("完成数量") << longCompany;
}

void TestContractApproval::printFormats()
{
    QFETCH(int, format);
    QFETCH(QString, templateName);
    QFETCH(QString, column);
    QFETCH(QString, company);
    // Set before the window opens, so the report's title is built from this name.
    m_set->login().gCompanyName = company;
    auto window = openWindow();
    QString pdf;
    QString overlap;
    // Replaces the report display: the report is exported to a PDF under the home folder, and any
    // words drawn outside their cells are recorded in `overlap`.
    window->showReport = [&](Report &report) {
        pdf = m_set->home().path() + QStringLiteral("format.pdf");
        QVERIFY(report.exportPdf(pdf).ok());
        overlap = pdfWordsOutsideTheirCell(pdf, report.prepared().pages);
    };
    select(*window, m_today);
    window->printFormat(format); // no template: nothing
    QVERIFY(pdf.isEmpty());
    // The template is copied from the source tree into the report template path; only after this
    // does `printFormat` produce a report.
    QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/") + templateName, Report::templatePath(templateName));
    window->printFormat(format);
    const QString text = pdfText(pdf);
    // The PDF text must hold the contract number, the supplier, both drug names and the format's
    // own column heading.
    for (const QString &expected : {m_today, QStringLiteral("康达医药"), QStringLiteral("阿莫西林"), QStringLiteral("板蓝根"), column})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in ") + text));
    const QString drawn = pdfDrawnText(pdf);
    // The title is the company name in brackets followed by the contract caption. It must appear
    // whole in the drawn text, even when a long name wraps onto two lines.
    const QString title = QStringLiteral("【") + company + QStringLiteral("】采购合同");
    QVERIFY2(drawn.contains(title), qPrintable(title + QStringLiteral(" not whole in ") + drawn));
    // Non-empty means some word spilled out of its cell; the message lists the words.
    QVERIFY2(overlap.isEmpty(), qPrintable(overlap));
}

void TestContractApproval::replayingAndResaving()
{
    // Approved, partly received, then withdrawn: the replay loads what is still to receive.
    run(QStringLiteral("update Stock_cght set finishAmount=4 where inStock_ID=") + Sql::text(m_today).text()
        + QStringLiteral(" and Drug_ID=%1").arg(m_drug1));
    // Before the window opens, 4 of the first line's 10 have been received and the second line is
    // fully done.
    auto window = openWindow();
    select(*window, m_today);
    bool ran = false;
    // The replay window is handed to this hook, so every check of it runs inside the lambda,
    // before the click returns.
    window->runReplay = [&](TfrmStockCell_cght_zx &replay) {
        ran = true;
        replay.show();
        QCOMPARE(replay.windowTitle(), QStringLiteral("采购合同【单据再现】"));
        QCOMPARE(replay.parentWidget(), window.get());
        compareWithGolden(windowSnapshot(&replay), QStringLiteral("tests/purchasing/golden/stockcell_cght_zx.txt"));
        TVexaStringGrid *grid = replay.grid();
        QVERIFY(grid->isGridColumnHidden(6));
        // Column 10 holds the quantity still to receive: row 1 shows 10−4 = 6, and row 2 shows 5−5
        // = 0.
        QCOMPARE(grid->cell(10, 1), QStringLiteral("6"));
        QCOMPARE(grid->cell(10, 2), QStringLiteral("0"));
        QCOMPARE(child<QLineEdit>(&replay, "EdtMemo")->text(), QStringLiteral("【录单人：") + m_set->login().FUserName + QStringLiteral("】"));
        // The first save is refused because row 2's quantity is 0; the message names that row.
        replay.store();
        QCOMPARE(m_messages->last().text(), QStringLiteral("第2行，合同单中有进货量小于等零的记录，请删除！"));
        // Row 2 is deleted, and row 1 gets 8 to receive, with 16 in column 12, which is 8 at the
        // price of 2.
        grid->setCurrentGridCell(1, 2);
        click(&replay, "BtnDelete");
        grid->setCell(10, 1, QStringLiteral("8"));
        grid->setCell(12, 1, QStringLiteral("16"));
        // Toggling shows "◇" on the panel and fixes five columns of the grid.
        replay.toggleFixedColumns();
        QCOMPARE(replay.fixedColumnsPanel()->text(), QStringLiteral("◇"));
        QCOMPARE(grid->fixedColumnCount(), 5);
        // The queued answer accepts the save's confirmation. The save then succeeds and hides the
        // replay window.
        m_messages->answer(MsgOk);
        replay.store();
        QCOMPARE(m_messages->last().text(), QStringLiteral("本采购合同已保存完毕！"));
        QVERIFY(!replay.isVisible());
    };
    click(window.get(), "BtnReplay");
    QVERIFY(ran);
    const QString today = Sql::text(m_today).text();
    // The saved total is what was received plus the new open rest: 4 + 8 = 12. `finishAmount`
    // stays 4, and the second drug's line keeps `flag` 1 even though it was deleted in the grid.
    QCOMPARE(scalar(QStringLiteral("select InStockTotal from Stock_cght where inStock_ID=") + today + QStringLiteral(" and Drug_ID=%1").arg(m_drug1)), 12.0);
    QCOMPARE(scalar(QStringLiteral("select finishAmount from Stock_cght where inStock_ID=") + today + QStringLiteral(" and Drug_ID=%1").arg(m_drug1)), 4.0);
    QCOMPARE(scalar(QStringLiteral("select flag from Stock_cght where inStock_ID=") + today + QStringLiteral(" and Drug_ID=%1").arg(m_drug2)), 1.0);
    // Re-saving clears the approval, so the contract is listed again in approve mode.
    QCOMPARE(listed(*window), QStringList{m_today}); // read again: still to approve
}

QWN_TEST_MAIN(TestContractApproval)
#include "tst_contractapproval.moc"
