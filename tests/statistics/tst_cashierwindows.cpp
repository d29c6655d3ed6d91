/*
 * Drives the three cashier statistics windows as a user would, on a database seeded with today's
 * sales by two cashiers. Shop inserts the rows with getdate() so they fall on the day the date
 * pickers start at. It copies the fixture's login into a WindowContext together with its MDI area,
 * connection, modes and settings, then calls registerAllWindows so open can create a window by
 * caption and find it by object name. Tests then press buttons, switch tabs, trigger menu actions
 * or type into filter boxes, and read the window's result data sets, grids and total boxes. A
 * ScriptedAnswerer is created before each test and dropped after it, and m_messages shows what
 * message boxes appeared.
 */
#include "app/ShellWindows.h"
#include "app/windows/ShellWindowRegistry.h"
#include "common/IniFile.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/WindowModes.h"
#include "data/ClientDataSet.h"
#include "platform/chart/DataSetBarChart.h"
#include "platform/grid/DataGrid.h"
#include "common/widgets/LookUpBox.h"
#include "statistics/TfrmDiChengFanLi.h"
#include "statistics/TfrmRetailStatSYY.h"
#include "statistics/TfrmRetailStatSYYTJ.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/KeyTyping.h"
#include "tests/support/GuardedTest.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QToolButton>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using qwn::test::child;
using qwn::test::click;

using namespace qwn;

namespace {

// Two cashiers' sales of today: the user's bill B1 (a member's) with a line returned in part, the
// other's bill B2 with a write-off line, a negative line without a return code, an open till
// line, and an insurance header for each cashier.
struct Shop
{
    // Sales are stamped with the logged-in user's ID, held in me, so windows fixed to the user see
    // B1. B1 is 2 units of drug 1 and 1 of drug 2 (Rt 3). B2 is 800's 5 units of drug 1 plus a -1
    // write-off (Rt 1). B3 is 800's -2 of drug 2 with NULL Rt. The split lines are the user's 3 at
    // 2 and 1 at 4, and 800's 7 at 1.
    Shop()
    {
        run("insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,Manufacturer) values ('3101','AMXL','阿莫西林','0.25g','华北制药')");
        run("insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,Manufacturer) values ('0201','BLF','布洛芬','0.1g','中美史克')");
        run("insert into UserInfo (UserID,UserName) values ('800','小李')");
        run("insert into Stock (Stock_ID,Drug_ID,PasselNO,InStockTotal) values (1,1,'P1',100)");
        run("insert into Stock (Stock_ID,Drug_ID,PasselNO,InStockTotal) values (2,2,'P2',100)");
        run("insert into Customer (Name,InsureID,PY_Code) values ('张三','C001','ZS')");
        me = set.login().FUserID;
        sell("B1", me, 1, 2, "0", 1);
        sell("B1", me, 2, 1, "3", 1);
        sell("B2", QStringLiteral("800"), 1, 5, "0", 0);
        sell("B2", QStringLiteral("800"), 1, -1, "1", 0);
        sell("B3", QStringLiteral("800"), 2, -2, "Null", 0);
        // Open till line of 800, listed as abandoned.
        run("insert into SaleTemp (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,OutPrice,Customer_ID,Oper_ID,Discount,HangIt) "
            "values ('LS9',getdate(),1,1,'阿莫西林',1,10,0,'800',100,0)");
        run(QStringLiteral("insert into sale_yb_head (rq,sfr,ybzf,zje,xjzf) values ('%1','%2',8,10,2)")
                .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), me));
        run("insert into DrugPart (Drug_ID,PartName,PartSpec,PartUnit,PartAmount) values (1,'阿莫西林(板)','12粒','板',2)");
        sellSplit(me, 3, 2);
        sellSplit(me, 1, 4);
        sellSplit(QStringLiteral("800"), 7, 1);
        run(QStringLiteral("insert into sale_yb_head (rq,sfr,ybzf,zje,xjzf) values ('%1','800',40,50,10)")
                .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
        // The context points at this copy, so tests can still change FIsAdmin or FSalesDivisor on
        // shop.login before opening a window.
        login = set.login();
        login.FUserMenuRights = QString(74, QLatin1Char('Y'));
        area.resize(1280, 800);
        area.show();
        context.mdiArea = &area;
        context.owner = &area;
        context.login = &login;
        context.connection = &set.connection();
        context.modes = &modes;
        context.settings = &settings;
        registerAllWindows(registry);
    }
    void run(const char *sql) { run(QString::fromUtf8(sql)); }
    void run(const QString &sql) { set.connection().execute(QStringLiteral("CommandQry"), sql); }
    // Same layout as the statement tests' helper but at Discount 80 and stamped with getdate().
    // The stock doubles as Drug_ID, and rt is inserted unquoted, so "Null" stores NULL.
    void sell(const char *bill, const QString &oper, int stock, double amount, const char *rt, int customer)
    {
        run(QStringLiteral("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,OutPrice,"
                           "Customer_ID,Oper_ID,Discount,Rt) values ('%1',getdate(),%2,%2,'药',%3,'8',5,10,%4,'%5',80,%6)")
                .arg(QLatin1String(bill))
                .arg(stock)
                .arg(amount)
                .arg(customer)
                .arg(oper, QLatin1String(rt)));
    }
    // Split lines of part 1 from stock 1 at InPrice 0.5, all under bill number P.
    void sellSplit(const QString &oper, double amount, double price)
    {
        run(QStringLiteral("insert into PartSaleDetail (Sale_ID,SaleTime,Stock_ID,Part_Id,DrugName,SaleAmount,InPrice,OutPrice,Discount,"
                           "Oper_ID) values ('P',getdate(),1,1,'阿莫西林',%1,0.5,%2,100,'%3')")
                .arg(amount)
                .arg(price)
                .arg(oper));
    }
    // Returns null unless the registry creates a new window for the caption. It then finds the
    // window under the area by object name and casts it to T, which also gives null if the type
    // differs.
    template <typename T>
    T *open(const char *caption, const char *component)
    {
        if (registry.open(QString::fromUtf8(caption), context) != WindowRegistry::Result::Created)
            return nullptr;
        return qobject_cast<T *>(ShellWindowRegistry::findWindow(&area, QLatin1String(component)));
    }

    // Members are constructed in this order before the constructor body runs, so the body can use
    // set, area and registry, and the context's pointers refer to these members.
    test::AccountSetFixture set;
    QString me;
    LoginState login;
    QMdiArea area;
    WindowModes modes;
    WorkstationSettings settings;
    WindowContext context;
    ShellWindowRegistry registry;
};

// Sorted texts of one field, or an empty list when the data set was never opened, so a pane that
// was not queried compares equal to an empty QStringList.
QStringList column(ClientDataSet *data, const char *field)
{
    QStringList values;
    if (!data->active())
        return values;
    const int index = data->fieldIndex(QLatin1String(field));
    for (int row = 0; row < data->recordCount(); ++row)
        values << data->text(row, index);
    values.sort();
    return values;
}

} // namespace

class TestCashierWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A fresh answerer per test, so its record only holds that test's messages.
    void init() { m_messages = std::make_unique<test::ScriptedAnswerer>(); }
    void cleanup() { m_messages.reset(); }

    void cashierQueryControls_data();
    void cashierQueryControls();
    void cashierSeesOwnSales();
    void drugNumberPrefixMenu();
    void divisorUserOfCashierQuery();
    void splitPackTitleButtonsRequery();
    void businessPanes();
    void commissionWindow_data();
    void commissionWindow();
    void businessFilters_data();
    void businessFilters();
    void divisorUserFindsNothing();
    void insuranceTotalsOfOneCashier();

private:
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
};

void TestCashierWindows::cashierQueryControls_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addRow("administrator") << true;
    QTest::addRow("cashier") << false;
}

// The cashier's own query: five tabs, the line tab first, every operator box fixed to the user,
// no insurance, zone, shelf, purchase-price or prescription filter, no deletion; profits and
// purchase prices only for administrators.
void TestCashierWindows::cashierQueryControls()
{
    QFETCH(bool, admin);
    Shop shop;
    shop.login.FIsAdmin = admin;
    auto *window = shop.open<TfrmRetailStatSYY>("收银员销售明细查询", "frmRetailStatSYY");
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("收银员销售明细查询"));
    auto *pages = child<QTabWidget>(window, "PageControl1");
    QStringList captions;
    for (int tab = 0; tab < pages->count(); ++tab)
        captions << pages->tabText(tab);
    QCOMPARE(captions, (QStringList{QStringLiteral("药品销售统计"), QStringLiteral("药品销售明细查询"), QStringLiteral("拆零药品销售统计"),
                                    QStringLiteral("拆零药品销售明细查询"), QStringLiteral("医保统计")}));
    // The line tab, TabSheet2, is current on opening.
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabSheet2"));
    for (const char *name : {"cmbUser", "cmbUser1", "cmbPUser", "cmbUseryb"}) {
        QCOMPARE(child<QComboBox>(window, name)->currentText(), shop.me);
        QVERIFY(!child<QComboBox>(window, name)->isEnabled());
    }
    // Any of these names that exists fails the check with the name as its message.
    for (const char *absent : {"isYBSele", "cmbquyu", "edtShelfNumber", "ckInprice0", "isYBSele2", "edtcflb", "edtShelfNumber2",
                               "btnDelpart", "Button10", "TabSheet6", "edtDrugNoButton", "edtDrugNo2Button"})
        QVERIFY2(!window->findChild<QWidget *>(QLatin1String(absent)), absent);
    // Delete is shown only to administrators and starts disabled for both.
    QCOMPARE(child<QPushButton>(window, "btnDel")->isHidden(), !admin);
    QVERIFY(!child<QPushButton>(window, "btnDel")->isEnabled());
    // Administrators get one more frozen column: 6 against 5.
    QCOMPARE(child<DataGrid>(window, "DBGridEh1")->frozenColumns(), admin ? 6 : 5);
    const auto shows = [window](const char *grid, const QString &title) {
        return child<DataGrid>(window, grid)->visibleTitles().contains(title);
    };
    QCOMPARE(shows("DBGridEh1", QStringLiteral("利润")), admin);
    QCOMPARE(shows("DBGridEh2", QStringLiteral("利润")), admin);
    QCOMPARE(shows("DBGridEh2", QStringLiteral("进价")), admin);
    QCOMPARE(shows("DBGrid4", QStringLiteral("进价")), admin);
    // Margin rate and tax-inclusive profit stay hidden even for administrators.
    QVERIFY(!shows("DBGridEh1", QStringLiteral("毛利率")));
    QVERIFY(!shows("DBGridEh2", QStringLiteral("含税利润")));
    // The write-off box stays off the split-pack tabs; the customer names are kept across tabs.
    child<QComboBox>(window, "CbxCustomer22")->setCurrentText(QStringLiteral("张三"));
    // Tab 3 is the split-pack line list and tab 4 the insurance statistics.
    pages->setCurrentIndex(3);
    QVERIFY(!child<QComboBox>(window, "InCludeRtData")->isVisible());
    pages->setCurrentIndex(4);
    QVERIFY(child<QComboBox>(window, "InCludeRtData")->isVisible());
    QCOMPARE(child<QComboBox>(window, "CbxCustomer22")->currentText(), QStringLiteral("张三"));
    // Enter moves on to the next control.
    auto *pinyin = child<QLineEdit>(window, "EditPY_Code");
    pages->setCurrentIndex(1);
    pinyin->setFocus();
    // Enter in the pinyin box moves focus away from it.
    QTest::keyClick(pinyin, Qt::Key_Return);
    QVERIFY(!pinyin->hasFocus());
}

// The summary, the line list, the split-pack summary and the insurance statistics keep the user's
// sales; the split-pack line list shows every cashier's.
void TestCashierWindows::cashierSeesOwnSales()
{
    Shop shop;
    auto *window = shop.open<TfrmRetailStatSYY>("收银员销售明细查询", "frmRetailStatSYY");
    auto *pages = child<QTabWidget>(window, "PageControl1");
    // The line tab is current, so Find lists the user's whole lines: 2 + 1 = 3 units. 800's lines
    // are left out.
    click(window, "BtnFind");
    QCOMPARE(window->result()->sum(QStringLiteral("SaleAmount")), 3.0);
    pages->setCurrentIndex(0);
    click(window, "BtnTotalSearch");
    QCOMPARE(window->result()->sum(QStringLiteral("SaleAmount")), 3.0);
    pages->setCurrentIndex(2); // runs at once
    // The user's 3 and 1 split units make one row of 4. Its OutPrice is the plain average of 2 and
    // 4, which is 3, not the quantity-weighted 2.5.
    QCOMPARE(window->result()->sum(QStringLiteral("SaleAmount")), 4.0);
    QCOMPARE(window->result()->recordCount(), 1);
    QCOMPARE(window->result()->fieldByName(QStringLiteral("OutPrice")).asFloat(), 3.0);
    pages->setCurrentIndex(3);
    // The split line list covers every cashier: 3 + 1 + 7 = 11.
    QCOMPARE(window->result()->sum(QStringLiteral("SaleAmount")), 11.0);
    pages->setCurrentIndex(4);
    click(window, "Button6");
    QCOMPARE(window->insuranceResult()->recordCount(), 1);
    QCOMPARE(child<QLineEdit>(window, "lzje")->text(), QStringLiteral("30.00")); // before discount
    // The cash part is 30 less the header's card payment of 8, giving 22.
    QCOMPARE(child<QLineEdit>(window, "lxjzf")->text(), QStringLiteral("22.00"));
    QVERIFY(m_messages->shown().isEmpty());
}

void TestCashierWindows::drugNumberPrefixMenu()
{
    Shop shop;
    auto *window = shop.open<TfrmRetailStatSYY>("收银员销售明细查询", "frmRetailStatSYY");
    child<QTabWidget>(window, "PageControl1")->setCurrentIndex(0);
    auto *menu = child<QMenu>(window, "PopupMenu1");
    QCOMPARE(menu->actions().size(), 10);
    // N31 fills the drug-number box with 3 and reruns the summary; N01 empties it.
    menu->findChild<QAction *>(QStringLiteral("N31"))->trigger();
    QCOMPARE(child<QLineEdit>(window, "edtDrugNo")->text(), QStringLiteral("3"));
    // Only 3101 starts with 3.
    QCOMPARE(window->result()->recordCount(), 1);
    QCOMPARE(window->result()->fieldByName(QStringLiteral("DrugNo")).asString(), QStringLiteral("3101"));
    menu->findChild<QAction *>(QStringLiteral("N01"))->trigger();
    QVERIFY(child<QLineEdit>(window, "edtDrugNo")->text().isEmpty());
    // With the box empty, both drugs are back.
    QCOMPARE(window->result()->recordCount(), 2);
}

// A user with a divisor sees divided summaries and no line list.
void TestCashierWindows::divisorUserOfCashierQuery()
{
    Shop shop;
    shop.login.FSalesDivisor = 2;
    auto *window = shop.open<TfrmRetailStatSYY>("收银员销售明细查询", "frmRetailStatSYY");
    // Find is disabled, and calling lineSearch directly opens nothing either.
    QVERIFY(!child<QPushButton>(window, "BtnFind")->isEnabled());
    window->lineSearch();
    QVERIFY(!window->result()->active());
    child<QTabWidget>(window, "PageControl1")->setCurrentIndex(0);
    click(window, "BtnTotalSearch");
    QCOMPARE(window->result()->recordCount(), 1); // one unit of the other drug is less than one after division
    // The user's 2 units of drug 1 halve to 1.
    QCOMPARE(window->result()->sum(QStringLiteral("SaleAmount")), 1.0);
}

// A title button of a split-pack grid orders the tab's lines on the server, ascending first.
void TestCashierWindows::splitPackTitleButtonsRequery()
{
    Shop shop;
    auto *window = shop.open<TfrmRetailStatSYY>("收银员销售明细查询", "frmRetailStatSYY");
    child<QTabWidget>(window, "PageControl1")->setCurrentIndex(3);
    auto *grid = child<DataGrid>(window, "DBGrid4");
    const int amount = grid->columnOfField(QStringLiteral("SaleAmount"));
    const auto amounts = [window] {
        QList<double> column;
        ClientDataSet *lines = window->result();
        for (int row = 0; row < lines->recordCount(); ++row)
            column << lines->value(row, lines->fieldIndex(QStringLiteral("SaleAmount"))).toDouble();
        return column;
    };
    // The first click sorts all three split lines ascending, 1, 3, 7; the second click reverses
    // them.
    Q_EMIT grid->horizontalHeader()->sectionClicked(amount);
    QCOMPARE(amounts(), (QList<double>{1, 3, 7}));
    Q_EMIT grid->horizontalHeader()->sectionClicked(amount);
    QCOMPARE(amounts(), (QList<double>{7, 3, 1}));
    QVERIFY(m_messages->shown().isEmpty());
}

void TestCashierWindows::businessPanes()
{
    Shop shop;
    auto *window = shop.open<TfrmRetailStatSYYTJ>("收银员经营情况", "frmRetailStatSYYTJ");
    QVERIFY(window);
    auto *pages = child<QTabWidget>(window, "PageControl1");
    // TabSheet2 is current on opening; tab 2 holds the ordinary statistics.
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabSheet2"));
    QCOMPARE(pages->tabText(2), QStringLiteral("普通统计"));
    // Every date picker starts at today, where getdate() put the rows.
    for (QDateEdit *picker : window->findChildren<QDateEdit *>())
        QCOMPARE(picker->date(), QDate::currentDate());
    // The operator box starts at 全部, so 800's bills appear alongside the user's.
    QCOMPARE(child<QComboBox>(window, "cmbUser1")->itemText(0), QStringLiteral("全部"));
    click(window, "BtnFind");
    // Both cashiers' bills are listed. B3, the negative line with NULL Rt, is also the one
    // cancelled bill, and LS9 is the open till line.
    QCOMPARE(column(window->bills(), "Sale_id"), (QStringList{QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3")}));
    QCOMPARE(column(window->cancelled(), "Sale_id"), QStringList{QStringLiteral("B3")});
    QCOMPARE(column(window->abandoned(), "Sale_id"), QStringList{QStringLiteral("LS9")});
    // Bill lines stay empty until a bill is double-clicked.
    QVERIFY(!window->billLines()->active());
    // A double click on a bill shows its lines, a returned line in red.
    auto *bills = child<DataGrid>(window, "DBGridEh5");
    QVERIFY(window->bills()->locate(QStringLiteral("Sale_id"), QStringLiteral("B2")));
    Q_EMIT bills->doubleClicked(bills->currentIndex());
    // B2's two lines: the 5 units and the -1 write-off.
    QCOMPARE(window->billLines()->recordCount(), 2);
    // The write-off box is written at once and hidden on the ordinary tab.
    child<QComboBox>(window, "InCludeRtData")->setCurrentIndex(1);
    // Changing the write-off box writes System/InCludeRTData at once, before any query runs.
    QCOMPARE(readIniItem(QStringLiteral("System"), QStringLiteral("InCludeRTData")), QStringLiteral("1"));
    pages->setCurrentIndex(2);
    QVERIFY(!child<QComboBox>(window, "InCludeRtData")->isVisible());
    click(window, "Button8");
    // Button8 fills the ordinary statistics with two rows, and the chart shows one bar per row.
    QCOMPARE(window->ordinaryResult()->recordCount(), 2);
    QCOMPARE(child<DataSetBarChart>(window, "DBChart2")->values().size(), 2);
}

void TestCashierWindows::businessFilters_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("writeOff");
    QTest::addColumn<QStringList>("bills");
    QTest::addColumn<int>("abandoned");

    // Mode 2 keeps only B2's write-off; the abandoned LS9 still shows.
    QTest::newRow("only write-offs") << QString() << QString() << 2 << QStringList{QStringLiteral("B2")} << 1;
    // C001 is customer 1, who bought only B1; the card filter empties the abandoned pane.
    QTest::newRow("member card") << QStringLiteral("edtInsureID2") << QStringLiteral("C001") << 0 << QStringList{QStringLiteral("B1")} << 0;
    QTest::newRow("card of nobody") << QStringLiteral("edtInsureID2") << QStringLiteral("C999") << 0 << QStringList() << 0;
    // A bill number alone finds B3 and leaves LS9 in the abandoned pane.
    QTest::newRow("bill number alone") << QStringLiteral("edtSaleID") << QStringLiteral("B3") << 0 << QStringList{QStringLiteral("B3")} << 1;
    // Drug 2 was sold in B1 and B3. LS9 is a line of drug 1 yet is still counted as abandoned.
    QTest::newRow("drug number exact") << QStringLiteral("edtDrugNo2") << QStringLiteral("0201") << 0
                                       << QStringList{QStringLiteral("B1"), QStringLiteral("B3")} << 1;
}

// Enter in a filter box runs the query with it.
void TestCashierWindows::businessFilters()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(int, writeOff);
    QFETCH(QStringList, bills);
    QFETCH(int, abandoned);
    Shop shop;
    auto *window = shop.open<TfrmRetailStatSYYTJ>("收银员经营情况", "frmRetailStatSYYTJ");
    child<QComboBox>(window, "InCludeRtData")->setCurrentIndex(writeOff);
    // With no box named, only the write-off mode applies, run through Find.
    if (box.isEmpty()) {
        click(window, "BtnFind");
    } else {
        auto *edit = child<QLineEdit>(window, box.toLatin1().constData());
        edit->setText(typed);
        // Enter in the box runs the query.
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QCOMPARE(column(window->bills(), "Sale_id"), bills);
    QCOMPARE(window->abandoned()->recordCount(), abandoned);
    // None of these filters raises a message box.
    QVERIFY(m_messages->shown().isEmpty());
}

void TestCashierWindows::divisorUserFindsNothing()
{
    Shop shop;
    // Under divisor 3 the bill panes stay closed whether the query is started through find() or
    // Enter in the card box.
    shop.login.FSalesDivisor = 3;
    auto *window = shop.open<TfrmRetailStatSYYTJ>("收银员经营情况", "frmRetailStatSYYTJ");
    QVERIFY(!child<QPushButton>(window, "BtnFind")->isEnabled());
    window->find();
    QTest::keyClick(child<QLineEdit>(window, "edtInsureID2"), Qt::Key_Return);
    QVERIFY(!window->bills()->active());
    QVERIFY(!window->abandoned()->active());
    child<QTabWidget>(window, "PageControl1")->setCurrentIndex(1);
    // Find stays disabled on the insurance tab too, while Button6 still lists both cashiers'
    // headers.
    QVERIFY(!child<QPushButton>(window, "BtnFind")->isEnabled());
    click(window, "Button6");
    QCOMPARE(window->insuranceResult()->recordCount(), 2);
}

// The cash received is the chosen cashier's: that cashier's sales at the unit price less that
// cashier's card payments.
void TestCashierWindows::insuranceTotalsOfOneCashier()
{
    Shop shop;
    auto *window = shop.open<TfrmRetailStatSYYTJ>("收银员经营情况", "frmRetailStatSYYTJ");
    child<QTabWidget>(window, "PageControl1")->setCurrentIndex(1);
    auto *cashier = child<QComboBox>(window, "cmbUseryb");
    // Choosing the user narrows the insurance totals to that user's one header.
    cashier->setCurrentIndex(cashier->findText(shop.me));
    click(window, "Button6");
    QCOMPARE(window->insuranceResult()->recordCount(), 1);
    // 30 is the user's 3 units at OutPrice 10 before the 80 discount; less the card payment of 8,
    // 22 is left as cash.
    QCOMPARE(child<QLineEdit>(window, "lzje")->text(), QStringLiteral("30.00"));
    QCOMPARE(child<QLineEdit>(window, "lybzf")->text(), QStringLiteral("8.00"));
    QCOMPARE(child<QLineEdit>(window, "lxjzf")->text(), QStringLiteral("22.00"));
    // The chart's single bar is the header's zje of 10.
    QCOMPARE(child<DataSetBarChart>(window, "DBChart1")->values(), QList<double>{10.0});
}

void TestCashierWindows::commissionWindow_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<int>("divisor");
    // An administrator with no divisor, against a cashier with divisor 4.
    QTest::addRow("administrator") << true << 0;
    QTest::addRow("cashier with a divisor") << false << 4;
}

// Undivided totals for everyone; the supplier choice only without a divisor; the export only for
// administrators.
void TestCashierWindows::commissionWindow()
{
    QFETCH(bool, admin);
    QFETCH(int, divisor);
    Shop shop;
    shop.login.FIsAdmin = admin;
    shop.login.FSalesDivisor = divisor;
    auto *window = shop.open<TfrmDiChengFanLi>("提成返利统计", "frmDiChengFanLi");
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("提成返利统计"));
    // Both choice boxes and the supplier lookup need a divisor of 0.
    QCOMPARE(child<QComboBox>(window, "cboStr")->isEnabled(), divisor == 0);
    QCOMPARE(child<QComboBox>(window, "cboSele")->isEnabled(), divisor == 0);
    QCOMPARE(child<LookUpBox>(window, "supplyerLookUp")->isVisible(), divisor == 0);
    QCOMPARE(child<QComboBox>(window, "cboStr")->itemText(1), QStringLiteral("全部"));
    click(window, "BtnTotalSearch");
    // The totals are undivided even under divisor 4. Drug 1 nets 2 + 5 - 1 = 6 and drug 2 nets 1 -
    // 2 = -1, a total of 5 over two rows.
    QCOMPARE(window->result()->sum(QStringLiteral("SaleAmount")), 5.0);
    QCOMPARE(window->result()->recordCount(), 2);
    // N31 narrows the result to drug numbers starting with 3, leaving drug 1's 6.
    child<QMenu>(window, "PopupMenu1")->findChild<QAction *>(QStringLiteral("N31"))->trigger();
    QCOMPARE(window->result()->recordCount(), 1);
    QCOMPARE(window->result()->sum(QStringLiteral("SaleAmount")), 6.0);
    if (!admin) {
        // For a non-administrator, Button2 brings up the not-enough-rights message.
        click(window, "Button2");
        QCOMPARE(m_messages->last().text(), QStringLiteral("对不起！权限不够，不能执行本操作"));
    }
}

QWN_TEST_MAIN(TestCashierWindows)
#include "tst_cashierwindows.moc"
