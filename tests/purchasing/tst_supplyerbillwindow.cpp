/*
 * A Qt Test suite that builds a fresh small purchase-record shop in init for every test, then
 * opens the purchase, rejected-goods or contract bill window through openWindow with one shared
 * context. The tests drive searches, line loading, statistics, rights, deletion and printing, and
 * compare the results against golden snapshots and the database. Instead of letting windows show
 * anything, tests replace the showDisplay, showReport and showGridPreview hooks with lambdas that
 * capture the display, report variables or previewed grid. Message boxes go to the
 * ScriptedAnswerer, which records their texts and returns queued answers. cleanup drops the
 * answerer and then the shop, so no state carries from one test to the next.
 */
#include "common/WorkstationSettings.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridPrinter.h"
#include "platform/report/Report.h"
#include "purchasing/TfrmSupplyerBill.h"
#include "purchasing/TfrmSupplyerBillDisp.h"
#include "tests/purchasing/PurchaseRecordShop.h"
#include "tests/support/QueryRows.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestUsers.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/support/GuardedTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using namespace qwn;
using namespace Qt::StringLiterals;
using namespace qwn::test;

// The purchase and rejected-goods bill queries and the bill display offscreen on the small shop.
class TestSupplyerBillWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row, so every test starts from the same three
    // bill lines and one rejected line.
    void init();
    void cleanup();
    void controls_data();
    void controls();
    void billListLinesAndDisplay();
    void statisticsOperatorBoxFiltersByTheUsersKey();
    void statisticsTakeTheFreeConditionAsOneExpression();
    void moreBillsThanShown();
    void rightsOfARestrictedUser();
    void rejectedGoodsWindow();
    void billPrint_data();
    void billPrint();
    void statisticsPrints();
    void displayPrintsItsTitleWord_data();
    void displayPrintsItsTitleWord();
    void contractQuery();

private:
    // Builds the window from the shop's connection and login and the fixture settings, then sizes
    // and shows it so snapshots and grid geometry do not depend on the host.
    template <typename Window>
    std::unique_ptr<Window> openWindow();
    // Only billPrint's template row, statisticsPrints and displayPrintsItsTitleWord call this;
    // without it printing takes the grid-preview path.
    void installTemplates();

    // Owns the database and the login state that every window reads through its context.
    std::unique_ptr<PurchaseRecordShop> m_shop;
    std::unique_ptr<ScriptedAnswerer> m_messages;
    // Lives for the whole fixture, so the pointer handed to each window stays valid for as long as
    // that test's window exists.
    WorkstationSettings m_settings;
};

void TestSupplyerBillWindow::init()
{
    m_shop = std::make_unique<PurchaseRecordShop>();
    m_messages = std::make_unique<ScriptedAnswerer>();
    auto &s = *m_shop;
    // Bill CR…A1 has two kangda lines, 10 amoxicillin at 5 and 3 banlangen at 2, so its untaxed
    // total is 10×5 + 3×2 = 56, matching the 56.00 that billPrint expects.
    s.addLine(1, QStringLiteral("CR20261213090000A1"), s.amoxicillin, s.kangda, 10, 5);
    s.addLine(2, QStringLiteral("CR20261213090000A1"), s.banlangen, s.kangda, 3, 2);
    // A second bill with a negative quantity; statistics under the free condition InStockTotal<0
    // pick up its -2.
    s.addLine(3, QStringLiteral("CT20261213091000A1"), s.amoxicillin, s.kangda, -2, 5);
    s.run(QStringLiteral("update StockInfo set Change_InStocktotal=-1 where Stock_ID=2"));
    // A rejected line dated today from huabei, 3 at 4 costing 12. It lives in Stockinfo_js, so the
    // purchase search does not count it, and it is the only bill the rejected-goods window finds.
    s.run(QStringLiteral("insert into Stockinfo_js (Stock_ID,InStock_ID,Drug_ID,Supplyer_ID,InStockTime,InStockTotal,InPrice,InStockMoney,Quality) "
                         "values (90,'CR20261213095000A1',")
          + QString::number(s.amoxicillin) + QLatin1Char(',') + QString::number(s.huabei) + QLatin1Char(',')
          + Sql::text(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))).text() + QStringLiteral(",3,4,12,'不合格')"));
    // Report titles and page headers start with this name, for example 康乐药房采购清单.
    s.set().login().gCompanyName = QStringLiteral("康乐药房");
    // QFile::copy does not create missing folders, so the Reports folder has to exist before
    // installTemplates copies anything into it.
    QDir().mkpath(s.set().home().path() + QStringLiteral("Reports"));
}

void TestSupplyerBillWindow::cleanup()
{
    // Tears down in reverse order of creation: the answerer first, then the shop and its database.
    m_messages.reset();
    m_shop.reset();
}

void TestSupplyerBillWindow::installTemplates()
{
    // QFile::copy refuses to overwrite an existing file.
    for (const char *name : {"药品采购清单.frf", "药品采购清单(单页).frf", "供货商采购统计.frf"})
        QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/") + QString::fromUtf8(name), Report::templatePath(QString::fromUtf8(name)));
}

template <typename Window>
std::unique_ptr<Window> TestSupplyerBillWindow::openWindow()
{
    // The context holds plain pointers, so the connection, login and settings must outlive the
    // returned window.
    WindowContext context;
    context.connection = &m_shop->connection();
    context.login = &m_shop->set().login();
    context.settings = &m_settings;
    auto window = std::make_unique<Window>(context);
    window->resize(1280, 800);
    window->show();
    return window;
}

void TestSupplyerBillWindow::controls_data()
{
    QTest::addColumn<bool>("rejected");
    QTest::addColumn<QString>("golden");
    // Each row picks the window class and the golden snapshot it must match.
    QTest::newRow("采购单查询") << false << u"tests/purchasing/golden/supplyerbill.txt"_s;
    QTest::newRow("拒收单查询") << true << u"tests/purchasing/golden/supplyerbill_js.txt"_s;
}

void TestSupplyerBillWindow::contractQuery()
{
    auto &s = *m_shop;
    const QString day = Sql::text(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))).text();
    // A contract line of 10 at 5 whose finishAmount is also 10, with flag2 at 0. After its lines
    // are shown, the test expects flag2 to read 1.
    s.run(QStringLiteral("insert into Stock_cght (Stock_id,inStock_ID,Drug_ID,Supplyer_ID,InStockTime,InStockTotal,Inprice,InStockMoney,oper_ID,"
                         "finishAmount,flag,flag2) values (1,'HT1',") + QString::number(s.amoxicillin) + QLatin1Char(',') + QString::number(s.kangda)
          + QLatin1Char(',') + day + QStringLiteral(",10,5,50,'系统管理员',10,1,0)"));
    // The bill number row this table holds for HT1; after the delete its count is still 1.
    s.run(QStringLiteral("insert into A_Instock_ID_ht (InStock_ID) values ('HT1')"));
    auto window = openWindow<TfrmSupplyerBill_cght>();
    compareWithGolden(windowSnapshot(window.get()), QStringLiteral("tests/purchasing/golden/supplyerbill_cght.txt"));
    click(window.get(), "btSearch");
    QCOMPARE(window->bills()->recordCount(), 1);
    GridModel *model = child<DataGrid>(window.get(), "DBGridEh1")->gridModel();
    // The test expects column 1 of the single contract row to be painted red.
    QCOMPARE(model->data(model->index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    window->showBillLines();
    QCOMPARE(window->lines()->recordCount(), 1);
    QCOMPARE(s.scalar(QStringLiteral("select flag2 from Stock_cght where Stock_id=1")), 1.0);
    TfrmSupplyerBillDisp *seen = nullptr;
    window->showDisplay = [&](TfrmSupplyerBillDisp *display) { seen = display; };
    window->openDisplay();
    QCOMPARE(child<QLabel>(seen, "lTitle")->text(), QStringLiteral("采购合同"));
    QCOMPARE(child<QLineEdit>(seen, "edtRDR")->text(), QStringLiteral("系统管理员"));
    QCOMPARE(seen->lines()->recordCount(), 1);
    // The answer is queued before the click, so the delete confirmation returns MsgOk and the bill
    // is removed.
    m_messages->answer(MsgOk);
    click(window.get(), "btDelete");
    QCOMPARE(m_messages->last().text(), QStringLiteral("确定要删除本采购合同单据:HT1？"));
    QCOMPARE(window->bills()->recordCount(), 0);
    QCOMPARE(s.scalar(QStringLiteral("select count(*) from A_Instock_ID_ht")), 1.0);
}

void TestSupplyerBillWindow::controls()
{
    QFETCH(bool, rejected);
    QFETCH(QString, golden);
    std::unique_ptr<TfrmSupplyerBill> window;
    // The rejected-goods window is a subclass held through a base-class pointer, so the same
    // checks run on either row.
    if (rejected)
        window = openWindow<TfrmSupplyerBill_js>();
    else
        window = openWindow<TfrmSupplyerBill>();
    compareWithGolden(windowSnapshot(window.get()), golden);
    // By default the search runs from yesterday to today.
    QCOMPARE(child<QDateEdit>(window.get(), "DtpStartTime")->date(), QDate::currentDate().addDays(-1));
    QCOMPARE(child<QDateEdit>(window.get(), "D1")->date(), QDate::currentDate());
}

void TestSupplyerBillWindow::billListLinesAndDisplay()
{
    auto window = openWindow<TfrmSupplyerBill>();
    click(window.get(), "btSearch");
    // Two purchase bills, CR…A1 and CT…A1. Lines stay inactive until a bill row is clicked.
    QCOMPARE(window->bills()->recordCount(), 2);
    QCOMPARE(child<QLabel>(window.get(), "LTimes")->text(), QStringLiteral("计次:2"));
    QVERIFY(!window->lines()->active());
    auto *bills = child<DataGrid>(window.get(), "DBGridEh1");
    QVERIFY(window->bills()->locate(QStringLiteral("InStock_ID"), QStringLiteral("CR20261213090000A1")));
    // recNo counts from 1 and grid rows from 0, so the located bill sits at recNo - 1.
    const int row = window->bills()->recNo() - 1;
    // A real mouse click on column 2 of that row loads its lines, which is why the window was
    // shown at a fixed size.
    QTest::mouseClick(bills->viewport(), Qt::LeftButton, {}, bills->visualRect(bills->model()->index(row, 2)).center());
    QCOMPARE(window->lines()->recordCount(), 2);
    TfrmSupplyerBillDisp *seen = nullptr;
    // The hook captures the display instead of showing it, so its widgets can be read directly.
    window->showDisplay = [&](TfrmSupplyerBillDisp *display) { seen = display; };
    window->openDisplay();
    QVERIFY(seen);
    QCOMPARE(seen->width(), 798);
    QCOMPARE(child<QLabel>(seen, "lTitle")->text(), QStringLiteral("采购入库单"));
    QCOMPARE(child<QLineEdit>(seen, "edtJSR")->text(), QStringLiteral("***"));
    QVERIFY(child<QLabel>(seen, "PanelWarning")->isHidden());
    QCOMPARE(seen->lines()->recordCount(), 2);
    // The taxed money of the two lines sums to 62.50 in the footer, against 56.00 untaxed.
    QCOMPARE(seen->grid()->footerText(0, seen->grid()->columnOfField(QStringLiteral("shlvMoney"))), QStringLiteral("62.50"));
    compareWithGolden(windowSnapshot(seen), QStringLiteral("tests/purchasing/golden/supplyerbilldisp.txt"));
}

// The statistics' operator box names users; the figures take the lines entered under the chosen
// user's key.
void TestSupplyerBillWindow::statisticsOperatorBoxFiltersByTheUsersKey()
{
    // User 802 owns only the second line, the 3 banlangen, so filtering by her name gives one row
    // totalling 3.
    m_shop->run(QStringLiteral("insert into UserInfo (UserID, UserName) values ('802', '李四')"));
    m_shop->run(QStringLiteral("update StockInfo set Oper_ID='802' where Stock_ID=2"));
    auto window = openWindow<TfrmSupplyerBill>();
    child<QComboBox>(window.get(), "cmbOperMan")->setCurrentText(QStringLiteral("李四"));
    window->searchStatistics();
    QCOMPARE(window->statistics()->recordCount(), 1);
    QCOMPARE(window->statistics()->fieldByName(QStringLiteral("InStocktotal")).asFloat(), 3.0); // the second line alone
}

namespace {
// Turns a DataError from the setup SQL into a test failure that carries the database's message.
void runReporting(PurchaseRecordShop &s, const QString &sql)
{
    try {
        s.run(sql);
    } catch (const DataError &e) {
        QFAIL(qPrintable(e.message()));
    }
}
} // namespace

// 高    级 joins the statistics as one expression: its alternatives stay within the days; a
// statement in it is refused by name and the statistics stay as they were.
void TestSupplyerBillWindow::statisticsTakeTheFreeConditionAsOneExpression()
{
    // A banlangen line ten days old, outside the yesterday-to-today range. The alternative
    // DrugName like '板%' would match it if it escaped the dates, so the expected figures leave it
    // out.
    m_shop->addLine(4, QStringLiteral("CR20261201090000A1"), m_shop->banlangen, m_shop->huabei, 6, 2, QStringLiteral("药房"),
                    QDate::currentDate().addDays(-10));
    auto window = openWindow<TfrmSupplyerBill>();
    auto *free = child<QLineEdit>(window.get(), "edtSQL");
    // Each row becomes Name|total and the list is sorted, so the comparison does not depend on row
    // order.
    const auto figures = [&window] {
        ClientDataSet *statistics = window->statistics();
        QStringList rows;
        for (int row = 0; row < statistics->recordCount(); ++row)
            rows << statistics->value(row, statistics->fieldIndex(u"Name"_s)).toString() + u'|'
                        + statistics->value(row, statistics->fieldIndex(u"InStocktotal"_s)).toString();
        rows.sort();
        return rows;
    };
    free->setText(QStringLiteral("InStockTotal<0 or DrugName like '板%'"));
    window->searchStatistics();
    const QStringList kangdaOnly = figures();
    // -2 comes from the CT line through InStockTotal<0 and 3 from the banlangen line of the CR
    // bill, both from kangda.
    QCOMPARE(kangdaOnly, (QStringList{u"康达医药|-2"_s, u"康达医药|3"_s}));
    const QString typed = QStringLiteral("1=1 update StockInfo set InStockTotal=0");
    free->setText(typed);
    window->searchStatistics();
    QCOMPARE(m_messages->texts(), QStringList{u"条件“%1”不能执行：含有语句“update”。"_s.arg(typed)});
    // A refused condition keeps the previous figures instead of clearing them.
    QCOMPARE(figures(), kangdaOnly);
    // Confirms the update inside the condition never reached the table.
    QCOMPARE(queryRows(m_shop->connection(), QStringLiteral("select count(*) from StockInfo where InStockTotal=0")), QStringList{u"0"_s});
}

void TestSupplyerBillWindow::moreBillsThanShown()
{
    auto &s = *m_shop;
    // 12345 bills of one line each, doubled up from one line.
    s.run(QStringLiteral("delete StockInfo"));
    s.run(QStringLiteral("delete Stock"));
    s.addLine(1, QStringLiteral("CR1"), s.amoxicillin, s.kangda, 1, 1);
    // Passes for n = 1, 2, 4 … 8192 each copy every row with Stock_ID shifted by n. Fourteen
    // passes take one row to 16384 with ids 1 to 16384, and each bill number 'CR'+id stays unique.
    for (int n = 1; n < 16384; n *= 2)
        runReporting(s, QStringLiteral("insert into StockInfo (Stock_ID,InStock_ID,Drug_ID,Supplyer_ID,InStockTime,InStockTotal,InPrice,InStockMoney,Oper_ID) "
                             "select Stock_ID+") + QString::number(n) + QStringLiteral(",'CR'+Cast(Stock_ID+") + QString::number(n)
              + QStringLiteral(" as varchar(10)),Drug_ID,Supplyer_ID,InStockTime,InStockTotal,InPrice,InStockMoney,Oper_ID from StockInfo"));
    // Trims to 12345 bills, which is more than the 10000 the window shows.
    s.run(QStringLiteral("delete StockInfo where Stock_ID>12345"));
    auto window = openWindow<TfrmSupplyerBill>();
    click(window.get(), "btSearch");
    // The label reports the full count while the dataset holds only the first 10000.
    QCOMPARE(child<QLabel>(window.get(), "LTimes")->text(), QStringLiteral("计次:(总)12345,显示前10000"));
    QCOMPARE(window->bills()->recordCount(), 10000);
}

void TestSupplyerBillWindow::rightsOfARestrictedUser()
{
    // A non-administrator, 201. Her rights row denies print (print_it 0), allows export (exp_it
    // 1), and lists hidden column titles separated by ';' in content.
    addUser(m_shop->connection(), QStringLiteral("201"), QStringLiteral("采购员"), QStringLiteral("1"), false, {});
    m_shop->run(QStringLiteral("insert into UserOperation (UserID,Menu_Item,Add_it,Delete_it,config_it,print_it,exp_it,content) "
                               "values ('201','采购单查询',1,1,1,0,1,'含税金额;')"));
    LoginState &login = m_shop->set().login();
    login.FUserID = QStringLiteral("201");
    login.FIsAdmin = false;
    auto window = openWindow<TfrmSupplyerBill>();
    auto *print = child<QPushButton>(window.get(), "Button2");
    // Print stays disabled both before and after the statistics open, because print_it is 0.
    QVERIFY(!print->isEnabled());
    window->searchStatistics();
    QVERIFY(window->statistics()->active());
    QVERIFY(!print->isEnabled());
    QVERIFY(!child<QPushButton>(window.get(), "btprn1")->isEnabled());
    QVERIFY(child<QPushButton>(window.get(), "btprn2")->isEnabled());
    for (const char *name : {"DBGridEh1", "DBGridEh2", "DBGrid1"}) {
        auto *grid = child<DataGrid>(window.get(), name);
        const QList<GridColumn> columns = grid->columns();
        for (int k = 0; k < columns.size(); ++k)
            QCOMPARE(grid->isColumnHidden(k), QStringLiteral("含税金额;").contains(columns.at(k).title));
    }
    // The statistics export needs an administrator.
    window->exportStatistics();
    QCOMPARE(m_messages->texts(), QStringList{u"对不起！权限不够，不能执行本操作"_s});
    // Without rights the rejected-goods window leaves everything enabled.
    auto rejected = openWindow<TfrmSupplyerBill_js>();
    rejected->searchStatistics();
    QVERIFY(child<QPushButton>(rejected.get(), "Button2")->isEnabled());
    QVERIFY(!child<DataGrid>(rejected.get(), "DBGrid1")->isColumnHidden(5));
}

void TestSupplyerBillWindow::rejectedGoodsWindow()
{
    auto window = openWindow<TfrmSupplyerBill_js>();
    // The rejected-goods window has neither the ckXH box nor the cbRadio group.
    QVERIFY(!window->findChild<QCheckBox *>(QStringLiteral("ckXH")));
    QVERIFY(!window->findChild<QWidget *>(QStringLiteral("cbRadio")));
    QCOMPARE(child<QTabWidget>(window.get(), "PageControl1")->tabText(0), QStringLiteral("采购拒收清单查询"));
    click(window.get(), "btSearch");
    QCOMPARE(window->bills()->recordCount(), 1);
    // Compared within a tolerance because the money is a floating-point field.
    QVERIFY(qAbs(window->bills()->fieldByName(QStringLiteral("shlvMoney")).asFloat() - 13.56) < 1e-9);
    window->showBillLines();
    QCOMPARE(window->lines()->recordCount(), 1);
    // Only rejected lines: the display finds no accepted line of the bill.
    TfrmSupplyerBillDisp *seen = nullptr;
    window->showDisplay = [&](TfrmSupplyerBillDisp *display) { seen = display; };
    window->openDisplay();
    QVERIFY(seen);
    // The warning shows because the bill has no accepted lines to list.
    QVERIFY(!child<QLabel>(seen, "PanelWarning")->isHidden());
    QCOMPARE(child<QLabel>(seen, "PanelWarning")->text(), QStringLiteral("购入记录已被删除,不能列示清单!"));
}

void TestSupplyerBillWindow::billPrint_data()
{
    QTest::addColumn<bool>("templates");
    QTest::newRow("the purchase list") << true;
    QTest::newRow("the grid without the template") << false;
}

void TestSupplyerBillWindow::billPrint()
{
    QFETCH(bool, templates);
    // The template row prints through the report; the other row falls back to previewing the lines
    // grid.
    if (templates)
        installTemplates();
    auto window = openWindow<TfrmSupplyerBill>();
    click(window.get(), "btSearch");
    QVERIFY(window->bills()->locate(QStringLiteral("InStock_ID"), QStringLiteral("CR20261213090000A1")));
    window->showBillLines();
    QHash<QString, QString> variables;
    QString centre;
    DataGrid *previewed = nullptr;
    // Captures six report variables as strings before the report would be shown.
    window->showReport = [&](Report &report) {
        for (const char *name : {"标题", "单据编号", "总页数", "总计金额", "总计金额不含税", "制单人"})
            variables.insert(QString::fromUtf8(name), report.variable(QString::fromUtf8(name)).toString());
    };
    window->showGridPreview = [&](DataGrid *grid) {
        previewed = grid;
        centre = grid->printer()->pageHeaderCentre();
    };
    click(window.get(), "btprn1");
    if (templates) {
        // The bill number variable joins the number with its AID from A_Instock_ID, as in
        // CR…A1-<AID>.
        const QString aid = m_shop->text(QStringLiteral("select AID from A_Instock_ID where InStock_ID='CR20261213090000A1'"));
        QCOMPARE(variables.value(QStringLiteral("标题")), QStringLiteral("康乐药房采购清单"));
        QCOMPARE(variables.value(QStringLiteral("单据编号")), QStringLiteral("CR20261213090000A1-") + aid);
        QCOMPARE(variables.value(QStringLiteral("总页数")), QStringLiteral("1"));
        QCOMPARE(variables.value(QStringLiteral("总计金额")), QStringLiteral("62.50"));
        QCOMPARE(variables.value(QStringLiteral("总计金额不含税")), QStringLiteral("56.00"));
        QCOMPARE(variables.value(QStringLiteral("制单人")), QStringLiteral("系统管理员"));
        // With a template present, the grid preview is never called.
        QVERIFY(!previewed);
    } else {
        QCOMPARE(previewed, child<DataGrid>(window.get(), "DBGridEh2"));
        // The page header centre carries the company, the heading, the supplier and the bill
        // number.
        QCOMPARE(centre, QStringLiteral("康乐药房【采购单-明细输出】\n供货商:康达医药 单据号:CR20261213090000A1"));
        QVERIFY(previewed->printer()->beforeGridText().startsWith(QStringLiteral("打印时间:")));
    }
}

void TestSupplyerBillWindow::statisticsPrints()
{
    installTemplates();
    auto window = openWindow<TfrmSupplyerBill>();
    // Picks the grouping whose report period ends in 【进货统计】.
    child<QRadioButton>(window.get(), "cbRadio1")->click();
    window->searchStatistics();
    QString period;
    window->showReport = [&](Report &report) { period = report.variable(QStringLiteral("时间段")).toString(); };
    QString centre;
    window->showGridPreview = [&](DataGrid *grid) { centre = grid->printer()->pageHeaderCentre(); };
    window->printStatistics();
    QVERIFY(period.endsWith(QStringLiteral("【进货统计】")));
    // Another grouping disables the print until the statistics are asked again.
    auto *byTaxRate = child<QCheckBox>(window.get(), "CheckBox1");
    // Changing the grouping disables the print button until the statistics are searched again.
    byTaxRate->click();
    QVERIFY(!child<QPushButton>(window.get(), "Button2")->isEnabled());
    window->searchStatistics();
    QCOMPARE(window->statistics()->recordCount(), 1);
    window->printStatistics();
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // With no template match for this grouping, the grid header carries the default range,
    // yesterday to today.
    QCOMPARE(centre, QStringLiteral("康乐药房【采购统计输出】\n") + QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"))
                         + QStringLiteral("至") + day + QStringLiteral("【进货统计】"));
}

void TestSupplyerBillWindow::displayPrintsItsTitleWord_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("title");
    QTest::newRow("purchase") << u"CR20261213090000A1"_s << u"康乐药房采购清单"_s;
    QTest::newRow("purchase return") << u"CT20261213091000A1"_s << u"康乐药房采购退货清单"_s;
}

void TestSupplyerBillWindow::displayPrintsItsTitleWord()
{
    QFETCH(QString, number);
    QFETCH(QString, title);
    installTemplates();
    // Built directly with no parent and no window context, so it needs no bill window around it.
    TfrmSupplyerBillDisp display(m_shop->connection(), m_shop->set().login(), &m_settings, nullptr);
    // The bill number's prefix decides the title: CR gives the purchase list, CT the purchase
    // return list.
    display.load(TfrmSupplyerBillDisp::fromBillQuery(number, QDate::currentDate(), QStringLiteral("康达医药"), QStringLiteral("系统管理员")));
    QString printed;
    display.showReport = [&](Report &report) { printed = report.variable(QStringLiteral("标题")).toString(); };
    display.print();
    QCOMPARE(printed, title);
}

QWN_TEST_MAIN(TestSupplyerBillWindow)
#include "tst_supplyerbillwindow.moc"
