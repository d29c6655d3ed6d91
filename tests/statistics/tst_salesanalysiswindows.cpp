/*
 * Drives two MDI statistics windows through their widgets against a seeded account set: the sales
 * analysis window and the tax-rate classification window. Each test builds a fresh Shop. The Shop
 * seeds drugs, stock and four sale lines dated relative to today, points a WindowContext at its
 * own MDI area, login and settings, and registers the shell windows. A window is then opened
 * through the registry by its menu caption and found again by component name. Tests set dates,
 * pick combo entries through choose, click buttons, and read back the window's record sets, chart
 * series and button states. A ScriptedAnswerer made per test records the messages shown, so tests
 * can assert which ones appeared.
 */
#include "app/ShellWindows.h"
#include "app/windows/ShellWindowRegistry.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/WindowModes.h"
#include "data/ClientDataSet.h"
#include "platform/chart/DataSetDayChart.h"
#include "platform/grid/DataGrid.h"
#include "statistics/TfrmRetailStatFX.h"
#include "statistics/TfrmshlvOut.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/GuardedTest.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using qwn::test::child;
using qwn::test::click;

using namespace qwn;

namespace {

// Three days of sales of two drugs, 13 % and 0 % tax, one member's; a category with a second
// level, two kinds, two pay ways and a warehouse.
struct Shop
{
    // Seeds the data first, then copies the fixture's login and points the context at members of
    // this Shop, so every window opened through it depends on the Shop staying alive.
    Shop()
    {
        run("insert into DrugType (CodeID,Name) values ('01','西药')");
        run("insert into DrugType1 (Parent_CodeID,Name) values ('01','抗生素')");
        run("insert into DrugKind (Name) values ('处方药')");
        run("insert into DrugKind (Name) values ('非处方药')");
        run("insert into Cabinet (Name) values ('药库')");
        // categoryAndTaxRateTabs relies on this row: it reads the cheque's PayCode from PayWay
        // instead of deriving it from the combo index.
        run("insert into PayWay (PayName) values ('作废')");
        run("insert into PayWay (PayName) values ('现金')");
        run("insert into PayWay (PayName) values ('支票')");
        run("delete PayWay where PayName='作废'"); // codes are not places in the boxes
        // Drug 1's number begins with 3, which the ★ digit filter in dayQueryFilters matches. Its
        // tax rate of 13 against drug 2's 0 gives the two rows of the tax-rate tab.
        run("insert into DrugInfo (DrugNo,PY_Code,DrugName,Manufacturer,DrugType,DrugKind,ShlV) values ('3101','AMXL','阿莫西林','华北制药','西药','处方药',13)");
        run("insert into DrugInfo (DrugNo,PY_Code,DrugName,Manufacturer,DrugType,DrugKind,ShlV) values ('0201','BLF','布洛芬','中美史克','中成药','非处方药',0)");
        run("insert into SupplyerInfo (Name) values ('华东医药')");
        run("insert into Customer (Name,InsureID,PY_Code) values ('张三','C001','ZS')");
        // Stock rows 1 and 2 carry drugs 1 and 2, matching sell, which writes the same number as
        // both Stock_ID and Drug_ID.
        run("insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,InStockTotal,InPrice,RetailMoney,CabinetName) values (1,1,1,100,5,10,'药库')");
        run("insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,InStockTotal,InPrice,RetailMoney,CabinetName) values (2,2,1,50,5,10,'药库')");
        run("insert into StockInfo (Stock_ID,InStock_ID,Drug_ID,Supplyer_ID,InStockTime,InStockTotal,InPrice,InStockMoney) values (1,'RK1',1,1,'2026-01-05',100,5,500)");
        run("insert into StockInfo (Stock_ID,InStock_ID,Drug_ID,Supplyer_ID,InStockTime,InStockTotal,InPrice,InStockMoney) values (2,'RK1',2,1,'2026-01-05',50,5,250)");
        // Per day the sales come to 2, 1 and 4+1=5 units. At an out price of 10 that is 20, 10 and
        // 50; at a profit of 10-5 per unit it is 10, 5 and 25. These are the values
        // chartDrawsTheDayTable expects.
        const QDate today = QDate::currentDate();
        sell(today.addDays(-2), 1, 2, 1);
        sell(today.addDays(-1), 2, 1, 0);
        sell(today, 1, 4, 0);
        sell(today, 2, 1, 0);
        // A copy, but context.login points at this member, so divisorUser can change it after
        // construction and before opening a window.
        login = set.login();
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
    void run(const char *sql) { set.connection().execute(QStringLiteral("CommandQry"), QString::fromUtf8(sql)); }
    // Every line is written at 10:00 with in price 5, out price 10, discount 100, Rt 0 and PayCode
    // 1. Customer 1 is the seeded member; the calls above pass 0 otherwise.
    void sell(const QDate &day, int stock, double amount, int customer)
    {
        set.connection().execute(QStringLiteral("CommandQry"),
                                 QStringLiteral("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,"
                                                "OutPrice,Customer_ID,Oper_ID,Discount,Rt,PayCode) values ('XS','%1 10:00:00',%2,%2,'药',%3,'8',5,10,%4,'741',100,0,1)")
                                     .arg(day.toString(QStringLiteral("yyyy-MM-dd")))
                                     .arg(stock)
                                     .arg(amount)
                                     .arg(customer));
    }
    // Adds a rights row for the current user on the sales analysis menu item. granted is pasted as
    // raw SQL into the five flag columns, so it must hold exactly five comma-separated values.
    // names goes into content quoted.
    void withhold(const QString &granted, const QString &names)
    {
        set.connection().execute(QStringLiteral("UserQry"),
                                 QStringLiteral("insert into UserOperation (UserID, Menu_Item, Add_it, delete_it, config_it, print_it, exp_it, content) "
                                                "values ('%1', '药品销售分析', %2, '%3')")
                                     .arg(login.FUserID, granted, names));
    }
    // Returns null unless the registry reports a newly created window, and also when the window
    // found by component name is not a T.
    template <typename T>
    T *open(const char *caption, const char *component)
    {
        if (registry.open(QString::fromUtf8(caption), context) != WindowRegistry::Result::Created)
            return nullptr;
        return qobject_cast<T *>(ShellWindowRegistry::findWindow(&area, QLatin1String(component)));
    }
    TfrmRetailStatFX *analysis() { return open<TfrmRetailStatFX>("药品销售分析", "frmRetailStatFX"); }
    TfrmshlvOut *taxRates() { return open<TfrmshlvOut>("税率分类统计", "frmshlvOut"); }

    // Members are destroyed in reverse order, so the registry, the context and the MDI area with
    // its windows go before the login and the fixture's connection they point to.
    test::AccountSetFixture set;
    LoginState login;
    QMdiArea area;
    WindowModes modes;
    WorkstationSettings settings;
    WindowContext context;
    ShellWindowRegistry registry;
};

// The index is checked first, and a missing entry fails the test with the text as message.
// activated is emitted by hand because setCurrentIndex only emits currentIndexChanged, and the
// windows react to the user signal.
void choose(QWidget *window, const char *box, const QString &text)
{
    auto *combo = child<QComboBox>(window, box);
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

} // namespace

class TestSalesAnalysisWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test gets a fresh answerer, so shown() only holds messages from that test.
    void init() { m_messages = std::make_unique<test::ScriptedAnswerer>(); }
    void cleanup() { m_messages.reset(); }

    void chartDrawsTheDayTable_data();
    void chartDrawsTheDayTable();
    void dayQueryFilters();
    void rightsWithheld();
    void divisorUser();
    void categoryAndTaxRateTabs();
    void taxRateWindow();
    void taxRateWindowFailures();

private:
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
};

void TestSalesAnalysisWindows::chartDrawsTheDayTable_data()
{
    // shape and measure are the combo indexes to pick. Index 0, 1 and 2 of cShape give line, bars
    // and pie, as the row names state.
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("measure");
    QTest::addColumn<QString>("axisTitle");
    QTest::addColumn<QString>("chartTitle");
    QTest::addColumn<QList<double>>("values");
    QTest::newRow("line of quantities") << 0 << 0 << "销售数量" << "药品销售数量情况分析" << QList<double>{2, 1, 5};
    QTest::newRow("bars of amounts") << 1 << 1 << "销售金额" << "药品销售金额情况分析" << QList<double>{20, 10, 50};
    QTest::newRow("pie of profits") << 2 << 2 << "销售利润" << "药品销售利润情况分析" << QList<double>{10, 5, 25};
}

void TestSalesAnalysisWindows::chartDrawsTheDayTable()
{
    QFETCH(int, shape);
    QFETCH(int, measure);
    QFETCH(QString, axisTitle);
    QFETCH(QString, chartTitle);
    QFETCH(QList<double>, values);
    Shop shop;
    TfrmRetailStatFX *window = shop.analysis();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("销售分析"));
    QCOMPARE(child<QComboBox>(window, "cSele")->currentText(), QStringLiteral("销售金额"));
    QCOMPARE(child<QComboBox>(window, "cShape")->currentText(), QStringLiteral("柱状分析"));
    // The start date goes two days back so all three seeded sale days fall inside the range.
    const QDate today = QDate::currentDate();
    child<QDateEdit>(window, "DTP1StartTime")->setDate(today.addDays(-2));
    child<QComboBox>(window, "cShape")->setCurrentIndex(shape);
    child<QComboBox>(window, "cSele")->setCurrentIndex(measure);
    click(window, "BtnTotalSearch");

    DataSetDayChart *chart = window->chart();
    // One row per day with sales, three here.
    QCOMPARE(window->dayTable()->recordCount(), 3);
    // Exactly the chosen shape is shown.
    for (int k = 0; k < 3; ++k)
        QCOMPARE(chart->isShown(DataSetDayChart::Shape(k)), k == shape);
    // Only the shape shown is built.
    const QList<QPointF> points = chart->linePoints();
    QCOMPARE(points.size(), shape == 0 ? 3 : 0);
    for (int k = 0; k < points.size(); ++k) {
        // x holds milliseconds since the epoch; point k belongs to the day k-2 from today.
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(qint64(points.at(k).x())).date(), today.addDays(k - 2));
        QCOMPARE(points.at(k).y(), values.at(k));
    }
    QCOMPARE(chart->barValues(), shape == 1 ? values : QList<double>{});
    if (shape == 1)
        QCOMPARE(chart->barLabels().first(), today.addDays(-2).toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(chart->sliceValues(), shape == 2 ? values : QList<double>{});
    if (shape == 2)
        QVERIFY(chart->sliceLabels().first().startsWith(today.addDays(-2).toString(QStringLiteral("yyyy-MM-dd"))));
    QCOMPARE(chart->leftAxisTitle(), axisTitle);
    QCOMPARE(chart->chartTitle(), chartTitle);
    // The bottom axis title is the same for every shape and measure.
    QCOMPARE(chart->bottomAxisTitle(), QStringLiteral("销 售 日 期"));
    QVERIFY(!chart->leftAxisReversed());
}

// The filters run on their own as they change, without clicking the search button, as the record
// counts after each step show.
void TestSalesAnalysisWindows::dayQueryFilters()
{
    Shop shop;
    TfrmRetailStatFX *window = shop.analysis();
    QVERIFY(window);
    child<QDateEdit>(window, "DTP1StartTime")->setDate(QDate::currentDate().addDays(-2));
    // The card of a member and Enter: the member box goes back to 全部, the member's day remains.
    choose(window, "cmbCustomer", QStringLiteral("非会员"));
    auto *card = child<QLineEdit>(window, "edtInSureID");
    card->setText(QStringLiteral("C001"));
    QTest::keyClick(card, Qt::Key_Return);
    QCOMPARE(child<QComboBox>(window, "cmbCustomer")->currentText(), QStringLiteral("全部"));
    // Only the day two back has the member's sale, so one day remains.
    QCOMPARE(window->dayTable()->recordCount(), 1);
    // Choosing a member class empties the card box.
    choose(window, "cmbCustomer", QStringLiteral("会员"));
    QVERIFY(card->text().isEmpty());
    // A card of nobody: an empty chart.
    card->setText(QStringLiteral("C999"));
    QTest::keyClick(card, Qt::Key_Return);
    QCOMPARE(window->dayTable()->recordCount(), 0);
    QVERIFY(window->chart()->barValues().isEmpty());
    card->clear();
    // The ★ digit 3 with 全部 suppliers: the sale lines of drug numbers beginning with 3.
    choose(window, "cboStr", QStringLiteral("全部"));
    child<QMenu>(window, "PopupMenu1")->findChild<QAction *>(QStringLiteral("N31"))->trigger();
    QCOMPARE(child<QLineEdit>(window, "edtDrugNo")->text(), QStringLiteral("3"));
    // Drug 1, numbered 3101, sold on the day two back and today, so two days remain.
    QCOMPARE(window->dayTable()->recordCount(), 2);
    // The maker list replaces the suppliers.
    choose(window, "cboSele", QStringLiteral("生产商"));
    // The maker list begins with a blank entry that becomes current, with 全部 after it.
    QCOMPARE(child<QComboBox>(window, "cboStr")->itemText(1), QStringLiteral("全部"));
    QVERIFY(child<QComboBox>(window, "cboStr")->currentText().trimmed().isEmpty());

    // The category cascade, undone by coming back to the window.
    choose(window, "CbxDrugType", QStringLiteral("西药"));
    // 全部 plus the one second-level category seeded under 西药.
    QCOMPARE(child<QComboBox>(window, "CbxDrugType1")->count(), 2);
    // The activation event is sent straight to the window, which resets both category boxes to 全部.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window, &activate);
    QCOMPARE(child<QComboBox>(window, "CbxDrugType")->currentText(), QStringLiteral("全部"));
    QCOMPARE(child<QComboBox>(window, "CbxDrugType1")->currentText(), QStringLiteral("全部"));
}

void TestSalesAnalysisWindows::rightsWithheld()
{
    Shop shop;
    // The grant values leave print and export off (the last two flags), and the names withhold the
    // profit tab and the taxed-cost column.
    shop.withhold(QStringLiteral("1, 1, 1, 0, 0"), QStringLiteral("利润统计,成本(含税)"));
    TfrmRetailStatFX *window = shop.analysis();
    QVERIFY(window);
    // All three print buttons are hidden when print rights are withheld.
    for (const char *name : {"BtnPrint", "Button3", "Button6"})
        QVERIFY2(child<QPushButton>(window, name)->isHidden(), name);
    QVERIFY(!child<QPushButton>(window, "Button2")->isEnabled());
    auto *grid = child<DataGrid>(window, "DBGrid1");
    QVERIFY(!grid->previewAction()->isEnabled());
    QVERIFY(!grid->saveAction()->isEnabled());
    auto *pages = child<QTabWidget>(window, "PageControl1");
    // Tab 2 is the one named in the withheld list, while tab 0 stays visible.
    QVERIFY(pages->isTabVisible(0));
    QVERIFY(!pages->isTabVisible(2));
    QVERIFY(grid->isColumnHidden(4));
    QVERIFY(!grid->isColumnHidden(3));
}

void TestSalesAnalysisWindows::divisorUser()
{
    Shop shop;
    // Set before opening, since the window reads the login when it is created.
    shop.login.FSalesDivisor = 2;
    TfrmRetailStatFX *window = shop.analysis();
    QVERIFY(window);
    QVERIFY(!child<QComboBox>(window, "cboStr")->isEnabled());
    QVERIFY(!child<QComboBox>(window, "cboSele")->isEnabled());
    child<QDateEdit>(window, "DTP1StartTime")->setDate(QDate::currentDate().addDays(-2));
    click(window, "BtnTotalSearch");
    // Halved, and the day of single units gone.
    QCOMPARE(window->dayTable()->recordCount(), 2);
    // On the seeded lines, the day two back's 2 units give 10 and today's 4-unit line gives 20.
    // The 1-unit lines of yesterday and today add nothing.
    QCOMPARE(window->chart()->barValues(), (QList<double>{10, 20}));
    // The export is refused without a word: no dialog comes up.
    click(window, "Button2");
    QVERIFY(m_messages->shown().isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
}

void TestSalesAnalysisWindows::categoryAndTaxRateTabs()
{
    Shop shop;
    TfrmRetailStatFX *window = shop.analysis();
    QVERIFY(window);
    // d1 and e1 bound the category and tax-rate tabs, separately from the day tab's dates.
    child<QDateEdit>(window, "d1")->setDate(QDate::currentDate().addDays(-2));
    child<QDateEdit>(window, "e1")->setDate(QDate::currentDate().addDays(-2));
    auto *printA = child<QPushButton>(window, "Button3");
    QVERIFY(!printA->isEnabled());
    click(window, "Button1");
    // Two groups of the seeded sales, and printing is allowed once a result exists.
    QCOMPARE(window->categoryTable()->recordCount(), 2);
    QVERIFY(printA->isEnabled());
    choose(window, "edtPayWay1", QStringLiteral("支票"));
    // Changing the pay way disables printing until the tab is queried again.
    QVERIFY(!printA->isEnabled());
    click(window, "Button4");
    // Every seeded line has PayCode 1, which is not the cheque's code.
    QCOMPARE(window->categoryTable()->recordCount(), 0);
    // Paid by cheque, the day's sales are found by the cheque's code.
    shop.run("update SaleDetail set PayCode=(select PayCode from PayWay where PayName='支票')");
    click(window, "Button4");
    QCOMPARE(window->categoryTable()->recordCount(), 2);
    // Restores PayCode 1 so the tax-rate query below finds the cash sales again.
    shop.run("update SaleDetail set PayCode=1");

    auto *printTax = child<QPushButton>(window, "Button6");
    click(window, "Button5");
    // One row per tax rate, 13 and 0.
    QCOMPARE(window->taxRateTable()->recordCount(), 2);
    QVERIFY(printTax->isEnabled());
    choose(window, "edtPayWay2", QStringLiteral("支票"));
    QVERIFY(!printTax->isEnabled());
    // Without the insurance view the reconciliation says so, and printing is possible again.
    shop.run("drop view ViewshlvGain2");
    click(window, "Button7");
    QCOMPARE(m_messages->shown().size(), 1);
    QCOMPARE(m_messages->shown().first().text(), QStringLiteral("找不到数据结构，请升级！（医保接口数据）"));
    // After the message the tax-rate table is left closed.
    QVERIFY(!window->taxRateTable()->active());
    QVERIFY(printTax->isEnabled());
}

void TestSalesAnalysisWindows::taxRateWindow()
{
    Shop shop;
    // The only stock-in inside the purchase range set below; the seeded ones are dated 2026-01-05.
    shop.run("insert into StockInfo (Stock_ID,InStock_ID,Drug_ID,InStockTime,InStockTotal,InPrice,InStockMoney,RetailMoney) "
             "values (10,'RK10',1,'2026-12-01',100,5,500,10)");
    TfrmshlvOut *window = shop.taxRates();
    QVERIFY(window);
    QCOMPARE(child<QTabWidget>(window, "PageControl1")->currentIndex(), 0);
    auto *cabinet = child<QComboBox>(window, "CmbCabinet");
    // A blank entry and the one seeded warehouse, with the blank one current.
    QCOMPARE(cabinet->count(), 2);
    QVERIFY(cabinet->currentText().isEmpty());
    QCOMPARE(child<QComboBox>(window, "edtDrugtype")->currentText(), QStringLiteral("全部"));

    // Purchases: the print is enabled from the start, a click in the radio group disables it.
    child<QDateEdit>(window, "DTP1StartTime")->setDate(QDate(2026, 11, 30));
    child<QDateEdit>(window, "Dtp1EndTime")->setDate(QDate(2026, 12, 1));
    auto *printPurchases = child<QPushButton>(window, "BtnPrint");
    QVERIFY(printPurchases->isEnabled());
    // The radio buttons are taken by position, so the results depend on the order findChildren
    // returns them in.
    window->findChildren<QRadioButton *>().at(2)->click();
    QVERIFY(!printPurchases->isEnabled());
    click(window, "BtnTotalSearch");
    QCOMPARE(window->purchases()->recordCount(), 0);
    QVERIFY(printPurchases->isEnabled());
    window->findChildren<QRadioButton *>().at(1)->click();
    click(window, "BtnTotalSearch");
    // With the other radio choice the row dated inside the range is found.
    QCOMPARE(window->purchases()->recordCount(), 1);

    // Stock: the cascade of the stock tab's own boxes, and the warehouse.
    choose(window, "edtDrugtype", QStringLiteral("西药"));
    QCOMPARE(child<QComboBox>(window, "edtDrugType1")->itemText(1), QStringLiteral("抗生素"));
    // The stock tab fills its own second-level box and leaves the sales tab's box with its single
    // entry.
    QCOMPARE(child<QComboBox>(window, "CbxDrugType1")->count(), 1);
    choose(window, "CmbCabinet", QStringLiteral("药库"));
    click(window, "Button4");
    QCOMPARE(window->stock()->recordCount(), 1);
    QVERIFY(child<QPushButton>(window, "Button3")->isEnabled());

    // Sales: 对帐检索 only while 医保药品 is chosen.
    auto *reconcile = child<QPushButton>(window, "Button7");
    QVERIFY(!reconcile->isEnabled());
    choose(window, "edtybflag", QStringLiteral("医保药品"));
    QVERIFY(reconcile->isEnabled());
    choose(window, "edtybflag", QStringLiteral("非医保药品"));
    QVERIFY(!reconcile->isEnabled());
    child<QDateEdit>(window, "e1")->setDate(QDate::currentDate().addDays(-2));
    click(window, "Button5");
    // One row per tax rate of the seeded sales.
    QCOMPARE(window->sales()->recordCount(), 2);
    QVERIFY(child<QPushButton>(window, "Button6")->isEnabled());
    choose(window, "edtPayWay2", QStringLiteral("支票"));
    QVERIFY(!child<QPushButton>(window, "Button6")->isEnabled());
}

void TestSalesAnalysisWindows::taxRateWindowFailures()
{
    Shop shop;
    TfrmshlvOut *window = shop.taxRates();
    QVERIFY(window);
    // The views are dropped after the window is open, so only the queries meet the missing
    // structure.
    shop.run("drop view ViewshlvGain");
    shop.run("drop view ViewStockNote");
    // Purchases fail silently, sales say so; every print button is enabled afterwards.
    click(window, "BtnTotalSearch");
    QVERIFY(m_messages->shown().isEmpty());
    // The purchase query shows nothing and leaves its table closed.
    QVERIFY(!window->purchases()->active());
    click(window, "Button5");
    QCOMPARE(m_messages->shown().size(), 1);
    QCOMPARE(m_messages->shown().first().text(), QStringLiteral("找不到数据结构，请升级！"));
    QVERIFY(child<QPushButton>(window, "Button6")->isEnabled());
    // A print with no result does nothing.
    click(window, "Button6");
    // The count stays at the single earlier message.
    QCOMPARE(m_messages->shown().size(), 1);
}

// Test entry point for this class.
QWN_TEST_MAIN(TestSalesAnalysisWindows)
#include "tst_salesanalysiswindows.moc"
