/*
 * Drives the sales query window through the shell's window registry, against a seeded account set,
 * and checks its tabs, rights, summary and line searches, line deletion, insurance chart and print
 * template message. Each test builds a RetailStatWindow fixture, which seeds one drug, supplier,
 * batch, sale and pay way, fills in the login and the WindowContext, and registers the shell
 * windows; open() then creates the window from its menu caption. A ScriptedAnswerer is made in
 * init() and dropped in cleanup(), so a test can script the answer to the window's next message
 * and read the messages it showed. Results are read through the window's data sets and through
 * child widgets found by object name.
 */
#include "app/ShellWindows.h"
#include "app/windows/ShellWindowRegistry.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/LookUpBox.h"
#include "common/widgets/WindowModes.h"
#include "data/ClientDataSet.h"
#include "platform/chart/DataSetBarChart.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "statistics/TfrmRetailStat.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/support/GuardedTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <functional>

using qwn::test::child;
using qwn::test::click;

using namespace qwn;

namespace {

// The sales query window as the menu opens it, over a shop with one sale on the server's day.
struct RetailStatWindow
{
    // Seeds the rows the tests count on and wires the context to this fixture's own members, so
    // open() can be called right after construction.
    RetailStatWindow()
    {
        // Drug 0101 is the only drug here until a test adds more; its pinyin code AMXL is
        // unrelated to the supplier look-up below.
        run("insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,Manufacturer,ShlV) values ('0101','AMXL','阿莫西林','0.25g','华北制药',0)");
        run("insert into SupplyerInfo (Name,PY_Code) values ('华东医药','HDYY')");
        // Batch 1 holds 100 units; deleting the sale line gives its 2 units back, which is why
        // deletingALine expects 102.
        run("insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,PasselNO,InStockTotal) values (1,1,1,'P1',100)");
        // Sale B1 is stamped with the server's getdate(), so it falls on the day the date pickers
        // open on; 2 units at 10 give the 20.00 footer the summary test reads.
        run("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,OutPrice,Customer_ID,Oper_ID,"
            "Discount,Rt,PartStock_ID) values ('B1',getdate(),1,1,'阿莫西林',2,'8',5,10,0,'741',100,0,0)");
        // The bill total of 20 is what a deleted line is taken back from, leaving trueMoney 0 in
        // deletingALine.
        run("insert into SaleTotal (sale_id,saleMoney,trueMoney,ShouMoney,ZhaoMoney) values ('B1',20,20,20,0)");
        run("insert into PayWay (PayName) values ('银行卡')");
        login = set.login();
        // The menu-rights string is 74 'Y' characters, one per position.
        login.FUserMenuRights = QString(74, QLatin1Char('Y'));
        // The area is shown at a fixed size because isVisible() is only true for widgets whose
        // parents are shown, and the paint test needs an exposed viewport.
        area.resize(1280, 800);
        area.show();
        // The context keeps raw pointers into this fixture, so any window opened through it must
        // not outlive the fixture.
        context.mdiArea = &area;
        context.owner = &area;
        context.login = &login;
        context.connection = &set.connection();
        context.modes = &modes;
        context.settings = &settings;
        // Registration has to happen before open(), which looks the window up by its menu caption.
        registerAllWindows(registry);
    }
    // Statements go through the connection named "CommandQry" and return nothing; reads elsewhere
    // use "UserQry".
    void run(const char *sql) { set.connection().execute(QStringLiteral("CommandQry"), QString::fromUtf8(sql)); }

    // Returns null unless the registry reports a newly created window: a second open() of a window
    // that is already there gets BroughtToFront from the registry and so null here.
    TfrmRetailStat *open()
    {
        if (registry.open(QStringLiteral("药品销售查询"), context) != WindowRegistry::Result::Created)
            return nullptr;
        // The window is found among the area's sub-windows by the object name "frmRetailStat"; the
        // cast gives null if that object is not a TfrmRetailStat.
        return qobject_cast<TfrmRetailStat *>(ShellWindowRegistry::findWindow(&area, QStringLiteral("frmRetailStat")));
    }
    // Stores this user's rights for the menu entry. granted is five 0/1 flags joined by commas,
    // for add, delete, config, print and export, and is placed unquoted into the values, so
    // "1,1,1,0,1" withholds print; names is a comma-joined list of tab or column captions, stored
    // quoted in content. rights() calls this before open() so the window sees the row when it
    // starts.
    void withhold(const QString &granted, const QString &names = QString())
    {
        set.connection().execute(QStringLiteral("UserQry"),
                                 QStringLiteral("insert into UserOperation (UserID, Menu_Item, Add_it, delete_it, config_it, print_it, exp_it, content) "
                                                "values ('%1', '药品销售查询', %2, '%3')")
                                     .arg(login.FUserID, granted, names));
    }

    // Members are destroyed in reverse order, so the area and its sub-windows go before the login
    // and the account set they point into.
    test::AccountSetFixture set;
    LoginState login;
    QMdiArea area;
    WindowModes modes;
    WorkstationSettings settings;
    // Filled in the constructor; each field points at a member above.
    WindowContext context;
    ShellWindowRegistry registry;
};

DataGrid *grid(QWidget *window, const char *name)
{
    return child<DataGrid>(window, name);
}

// Calls back at each paint of a grid's rows, before they are painted.
class Paints : public QObject
{
public:
    // The filter sits on the viewport because a grid's rows are painted there, not on the grid
    // widget itself.
    Paints(DataGrid *grid, std::function<void()> painted) : m_painted(std::move(painted))
    {
        grid->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // An event filter runs before the viewport handles the event, so the callback sees the
        // data as it stands just before those rows are drawn.
        if (event->type() == QEvent::Paint)
            m_painted();
        // Returning false lets the paint go on.
        return false;
    }

private:
    std::function<void()> m_painted;
};

} // namespace

class TestRetailStatWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A fresh answerer per test keeps one test's scripted answers and recorded messages out of the
    // next.
    void init() { m_messages = std::make_unique<test::ScriptedAnswerer>(); }
    void cleanup() { m_messages.reset(); }

    void opensOnceWithItsTabs();
    void rights_data();
    void rights();
    void summaryAndItsColumns();
    void aLongSummaryShowsItsFirstScreenFirst();
    void supplierLookUp();
    void aSupplierStoredWithBlanksIsSummed_data();
    void aSupplierStoredWithBlanksIsSummed();
    void sameDayRuleAndLineList();
    void deletingALine();
    void aLineDeletedElsewhereIsSaidInTheSystemsWords();
    void insuranceChartAndMaskedTotals();
    void missingTemplateIsSaid();

private:
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
};

void TestRetailStatWindow::opensOnceWithItsTabs()
{
    RetailStatWindow fixture;
    TfrmRetailStat *window = fixture.open();
    QVERIFY(window);
    // A different menu entry reports BroughtToFront and leaves one sub-window, so both captions
    // lead to this same window.
    QCOMPARE(fixture.registry.open(QStringLiteral("药品利润核算"), fixture.context), WindowRegistry::Result::BroughtToFront);
    QCOMPARE(fixture.area.subWindowList().size(), 1);
    auto *pages = child<QTabWidget>(window, "PageControl1");
    QStringList captions;
    for (int tab = 0; tab < pages->count(); ++tab)
        captions << pages->tabText(tab);
    QCOMPARE(captions, (QStringList{QStringLiteral("药品销售统计"), QStringLiteral("药品销售明细"), QStringLiteral("拆零药品销售统计"),
                                    QStringLiteral("拆零药品销售明细"), QStringLiteral("医保统计"), QStringLiteral("普通统计")}));
    const QDate today = QDate::currentDate();
    const QList<QDateEdit *> pickers = window->findChildren<QDateEdit *>();
    // Twelve date pickers across the tabs, each starting on today's date.
    QCOMPARE(pickers.size(), 12);
    for (QDateEdit *picker : pickers)
        QCOMPARE(picker->date(), today);
    // Index 1 of the supplier box is "全部" and index 2 the seeded supplier; the tests below pick
    // the supplier by that index.
    QCOMPARE(child<QComboBox>(window, "cboStr")->itemText(1), QStringLiteral("全部"));
    QCOMPARE(child<QComboBox>(window, "cboStr")->itemText(2), QStringLiteral("华东医药"));
    QCOMPARE(child<QComboBox>(window, "cmbCustomer")->count(), 3);
    QCOMPARE(child<QComboBox>(window, "edtcflb")->itemText(2), QStringLiteral("双轨制处方"));
    // The write-off box and the time option belong to the tabs that use them.
    pages->setCurrentIndex(4);
    QVERIFY(!child<QComboBox>(window, "InCludeRtData")->isVisible());
    QVERIFY(!child<QCheckBox>(window, "CheckAllTime")->isVisible());
    pages->setCurrentIndex(1);
    QVERIFY(child<QComboBox>(window, "InCludeRtData")->isVisible());
    QVERIFY(!child<QCheckBox>(window, "CheckAllTime")->isVisible());
    // The window's widget tree is compared as text with the golden file, so a change to its layout
    // or captions needs the golden file updated too.
    test::compareWithGolden(test::windowSnapshot(window), QStringLiteral("tests/statistics/golden/retailstat.txt"));

    // The ordinary statistics; another pay way closes the result, so a print cannot show old figures.
    pages->setCurrentIndex(5);
    // Button8 runs the ordinary statistics on tab 5: one result row, charted as the single value
    // 20.
    click(window, "Button8");
    QCOMPARE(window->ordinaryResult()->recordCount(), 1);
    QCOMPARE(child<DataSetBarChart>(window, "DBChart2")->values(), QList<double>{20.0});
    child<QComboBox>(window, "edtPayWay2")->setCurrentIndex(1);
    // The result is closed rather than rerun, which is what leaves the chart with no values.
    QVERIFY(!window->ordinaryResult()->active());
    QVERIFY(child<DataSetBarChart>(window, "DBChart2")->values().isEmpty());
}

void TestRetailStatWindow::rights_data()
{
    QTest::addColumn<QString>("granted"); // add, delete, config, print, export
    QTest::addColumn<QString>("withheld");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<bool>("print");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("exportable");
    // Each row gives the five flags for withhold(), the withheld captions, whether the user is an
    // administrator, and the expected print, delete and export states.
    QTest::addRow("everything") << "1,1,1,1,1" << "" << true << true << true << true;
    QTest::addRow("without print") << "1,1,1,0,1" << "" << true << false << true << true;
    QTest::addRow("without delete") << "1,0,1,1,1" << "" << true << true << false << true;
    // Only this row withholds names; the tab "医保统计" and the summary column "含税利润" both drop out.
    QTest::addRow("without export, tab and column withheld") << "1,1,1,1,0" << "医保统计,含税利润" << true << true << true << false;
    QTest::addRow("not an administrator") << "1,1,1,1,1" << "" << false << true << true << true;
}

void TestRetailStatWindow::rights()
{
    QFETCH(QString, granted);
    QFETCH(QString, withheld);
    QFETCH(bool, admin);
    QFETCH(bool, print);
    QFETCH(bool, remove);
    QFETCH(bool, exportable);
    RetailStatWindow fixture;
    // Rights and the administrator flag are set before open(), as the window reads them only when
    // it starts.
    fixture.withhold(granted, withheld);
    fixture.login.FIsAdmin = admin;
    TfrmRetailStat *window = fixture.open();
    QVERIFY(window);
    // All six print buttons follow the print right together.
    for (const char *name : {"BtnPrint", "Button1", "Button7", "Button9", "BtnPartPrint", "BtnPPrint"})
        QCOMPARE(child<QPushButton>(window, name)->isEnabled(), print);
    // The grid's own preview and save actions follow the same print and export rights as the
    // buttons.
    QCOMPARE(grid(window, "DBGridEh1")->previewAction()->isEnabled(), print);
    QCOMPARE(child<QPushButton>(window, "btnDel")->isEnabled(), remove);
    // The part-sale delete button stays enabled in every row, whatever the delete right says.
    QVERIFY(child<QPushButton>(window, "btnDelpart")->isEnabled());
    // For a non-administrator both delete buttons are hidden, though btnDel may still be enabled.
    QCOMPARE(child<QPushButton>(window, "btnDel")->isHidden(), !admin);
    QCOMPARE(child<QPushButton>(window, "btnDelpart")->isHidden(), !admin);
    for (const char *name : {"Button2", "Button3", "Button4", "Button5"})
        QCOMPARE(child<QPushButton>(window, name)->isEnabled(), exportable);
    QCOMPARE(grid(window, "DBGridEh1")->saveAction()->isEnabled(), exportable);
    auto *pages = child<QTabWidget>(window, "PageControl1");
    // Tab 4 is the one captioned "医保统计" in the list checked by opensOnceWithItsTabs.
    QCOMPARE(pages->isTabVisible(4), withheld.isEmpty());
    QCOMPARE(grid(window, "DBGridEh1")->visibleTitles().contains(QStringLiteral("含税利润")), withheld.isEmpty());
    // A non-administrator who holds the export right is still refused by Button2 with a message.
    if (!admin) {
        click(window, "Button2");
        QCOMPARE(m_messages->last().text(), QStringLiteral("对不起！权限不够，不能执行本操作"));
    }
}

void TestRetailStatWindow::summaryAndItsColumns()
{
    RetailStatWindow fixture;
    TfrmRetailStat *window = fixture.open();
    // BtnTotalSearch fills result() with the summary of the default filters: the one seeded sale.
    click(window, "BtnTotalSearch");
    QCOMPARE(window->result()->recordCount(), 1);
    DataGrid *summary = grid(window, "DBGridEh1");
    QCOMPARE(summary->columns().at(7).title, QStringLiteral("利润"));
    QCOMPARE(summary->columns().at(10).title, QStringLiteral("生产商"));
    // Footer row 0, column 6 shows 2 units × 10 = 20.00 from sale B1.
    QCOMPARE(summary->footerText(0, 6), QStringLiteral("20.00"));
    // Index 2 of seleDeDuctOrReturn retitles column 7, and picking a supplier retitles column 10;
    // the sale is still found because batch 1 is that supplier's.
    child<QComboBox>(window, "seleDeDuctOrReturn")->setCurrentIndex(2);
    child<QComboBox>(window, "cboStr")->setCurrentIndex(2);
    click(window, "BtnTotalSearch");
    QCOMPARE(summary->columns().at(7).title, QStringLiteral("返利"));
    QCOMPARE(summary->columns().at(10).title, QStringLiteral("供应商"));
    QCOMPARE(window->result()->recordCount(), 1);
    // An unknown card finds no customer, so nothing rather than every sale.
    child<QComboBox>(window, "cboStr")->setCurrentIndex(0);
    child<QLineEdit>(window, "edtInSureID")->setText(QStringLiteral("NOCARD"));
    click(window, "BtnTotalSearch");
    QCOMPARE(window->result()->recordCount(), 0);
}

// A long summary paints its first screen before the rest of its rows have come: the rows the whole
// summary begins with, in its order.
void TestRetailStatWindow::aLongSummaryShowsItsFirstScreenFirst()
{
    RetailStatWindow fixture;
    QStringList drugs, lines;
    // The 150 drugs, together with the fixture's sale, make the summary longer than its first
    // screen of ClientDataSet::kFirstRows rows.
    for (int i = 1; i <= 150; ++i) {
        // Names in another order than the keys.
        const QString name = QStringLiteral("药品%1").arg((i * 37) % 150, 3, 10, QLatin1Char('0'));
        drugs << QStringLiteral("('D%1','YP%1','%2','1g','厂%1',0)").arg(i).arg(name);
        // The drug id is i + 1 so that it steps past the fixture's drug, inserted first; all lines
        // sell out of batch 1.
        lines << QStringLiteral("('B%1',getdate(),1,%2,'%3',1,'8',5,10,0,'741',100,0,0)").arg(i).arg(i + 1).arg(name);
    }
    SocketConnection &c = fixture.set.connection();
    c.execute(QStringLiteral("CommandQry"),
              QStringLiteral("insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,Manufacturer,ShlV) values ") + drugs.join(QLatin1Char(',')));
    c.execute(QStringLiteral("CommandQry"), QStringLiteral("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,"
                                                           "SaleOnce,InPrice,OutPrice,Customer_ID,Oper_ID,Discount,Rt,PartStock_ID) values ")
                                                + lines.join(QLatin1Char(',')));
    TfrmRetailStat *window = fixture.open();
    DataGrid *summary = grid(window, "DBGridEh1");
    ClientDataSet *result = window->result();
    // Reads DrugName for each loaded row in the result's current order.
    const auto names = [result] {
        QStringList shown;
        for (int row = 0; row < result->recordCount(); ++row)
            shown << result->text(row, result->fieldIndex(QStringLiteral("DrugName")));
        return shown;
    };
    QList<QStringList> painted;
    // Only paints that happen while the result is open and has rows are recorded, so the first
    // entry is the first screen that showed data.
    Paints paints(summary, [&] {
        if (result->active() && result->recordCount() > 0)
            painted << names();
    });
    // Without an exposed window no paint events arrive and painted would stay empty.
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.area));
    click(window, "BtnTotalSearch");
    // 151 is the 150 new lines plus the fixture's sale B1.
    QCOMPARE(result->recordCount(), 151);
    QVERIFY(!painted.isEmpty());
    // The first screen held exactly the first batch of rows, and they are the same rows, in the
    // same order, that the full result begins with.
    QCOMPARE(painted.constFirst().size(), ClientDataSet::kFirstRows);
    QCOMPARE(painted.constFirst(), names().mid(0, ClientDataSet::kFirstRows));
    // 药品000 is the drug of the last key, D150, so the summary is not in key order.
    QCOMPARE(names().mid(0, 2), (QStringList{QStringLiteral("阿莫西林"), QStringLiteral("药品000")}));
}

// Typing in the look-up puts the supplier reached into the name box, and 全部 once it is emptied.
void TestRetailStatWindow::supplierLookUp()
{
    RetailStatWindow fixture;
    TfrmRetailStat *window = fixture.open();
    auto *names = child<QComboBox>(window, "cboStr");
    auto *lookUp = child<LookUpBox>(window, "supplyerLookUp");
    // The look-up stays hidden until the name box's line edit is clicked.
    QVERIFY(lookUp->isHidden());
    QTest::mouseClick(names->lineEdit(), Qt::LeftButton);
    QVERIFY(lookUp->isVisible());
    // "hd" matches the start of the seeded supplier's pinyin code HDYY.
    QTest::keyClicks(lookUp, QStringLiteral("hd"));
    QCOMPARE(names->currentText(), QStringLiteral("华东医药"));
    // Two backspaces empty the typed text, which puts "全部" back.
    QTest::keyClick(lookUp, Qt::Key_Backspace);
    QTest::keyClick(lookUp, Qt::Key_Backspace);
    QCOMPARE(names->currentText(), QStringLiteral("全部"));
    lookUp->hidePopup();
    QVERIFY(lookUp->isHidden());
}

void TestRetailStatWindow::aSupplierStoredWithBlanksIsSummed_data()
{
    QTest::addColumn<bool>("byLookUp");
    QTest::newRow("chosen in the box") << false;
    QTest::newRow("reached by the look-up") << true;
}

// A supplier whose name is stored with trailing blanks, chosen in the name box or reached by the
// look-up, sums that supplier's sales.
void TestRetailStatWindow::aSupplierStoredWithBlanksIsSummed()
{
    QFETCH(bool, byLookUp);
    RetailStatWindow fixture;
    // Pads the supplier's name with two trailing blanks.
    fixture.run("update SupplyerInfo set Name='华东医药  ' where Supplyer_ID=1");
    TfrmRetailStat *window = fixture.open();
    auto *names = child<QComboBox>(window, "cboStr");
    if (byLookUp) {
        auto *lookUp = child<LookUpBox>(window, "supplyerLookUp");
        QTest::mouseClick(names->lineEdit(), Qt::LeftButton);
        QTest::keyClicks(lookUp, QStringLiteral("hd"));
        // Closing the popup keeps the supplier the look-up reached.
        lookUp->hidePopup();
    } else {
        names->setCurrentIndex(2);
    }
    // The box may show the name with its blanks, so only the trimmed text is compared.
    QCOMPARE(names->currentText().trimmed(), QStringLiteral("华东医药"));
    click(window, "BtnTotalSearch");
    // The 供应商 title shows the search ran with the supplier filter, and one row shows the padded
    // name still matched the sale.
    QCOMPARE(grid(window, "DBGridEh1")->columns().at(10).title, QStringLiteral("供应商"));
    QCOMPARE(window->result()->recordCount(), 1);
}

void TestRetailStatWindow::sameDayRuleAndLineList()
{
    RetailStatWindow fixture;
    // Only a non-administrator is held to the single-day rule checked below.
    fixture.login.FIsAdmin = false;
    TfrmRetailStat *window = fixture.open();
    child<QTabWidget>(window, "PageControl1")->setCurrentIndex(1);
    auto *start = child<QDateEdit>(window, "DTPStartTime");
    auto *end = child<QDateEdit>(window, "DTPEndTime");
    // Moving the start three days back pulls the end to the same day.
    start->setDate(start->date().addDays(-3));
    QCOMPARE(end->date(), start->date());
    // With an insurance card number entered the end no longer follows the start.
    child<QLineEdit>(window, "edtInsureID2")->setText(QStringLiteral("C1"));
    start->setDate(start->date().addDays(-3));
    QVERIFY(end->date() != start->date());
    // Clearing the card and going back to today leaves the range as a single day for the search
    // below.
    child<QLineEdit>(window, "edtInsureID2")->clear();
    start->setDate(QDate::currentDate());
    // B2 is a returned unit marked as a write-off (Rt 1); B3, inserted next, is a returned unit
    // with Rt 0.
    fixture.run("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,OutPrice,Customer_ID,"
                "Oper_ID,Discount,Rt) values ('B2',getdate(),1,1,'阿莫西林',-1,'8',5,10,0,'741',100,1)");
    fixture.run("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,OutPrice,Customer_ID,"
                "Oper_ID,Discount,Rt) values ('B3',getdate(),1,1,'阿莫西林',-1,'8',5,10,0,'741',100,0)");
    click(window, "BtnFind");
    // Three lines: B1 plus the two negative ones.
    QCOMPARE(window->result()->recordCount(), 3);
    QVERIFY(child<QStatusBar>(window, "StatusBar1")->isHidden());
    // A write-off line red, another negative line maroon, both with white text.
    DataGrid *lines = grid(window, "DBGridEh2");
    // Finds the row whose column 1 holds the bill number and returns its column-5 background; an
    // invalid QVariant means no such row or no background set.
    const auto background = [lines](const char *bill) {
        for (int row = 0; row < lines->model()->rowCount(); ++row) {
            if (lines->gridModel()->text(row, 1) == QLatin1String(bill))
                return lines->gridModel()->data(lines->gridModel()->index(row, 5), Qt::BackgroundRole);
        }
        return QVariant();
    };
    QCOMPARE(background("B2").value<QBrush>().color(), QColor(Qt::red));
    QCOMPARE(background("B3").value<QBrush>().color(), QColor(0x80, 0, 0));
    // The positive line B1 keeps the grid's default background.
    QVERIFY(!background("B1").isValid());
    // A user whose figures are divided gets no list unless it is of insurance sales.
    fixture.login.FSalesDivisor = 2;
    // Closing first means an inactive result afterwards shows this search did not open it again.
    window->result()->close();
    click(window, "BtnFind");
    QVERIFY(!window->result()->active());
}

void TestRetailStatWindow::deletingALine()
{
    RetailStatWindow fixture;
    TfrmRetailStat *window = fixture.open();
    child<QTabWidget>(window, "PageControl1")->setCurrentIndex(1);
    click(window, "BtnFind");
    // The first confirmation is answered with cancel, so the line must survive.
    m_messages->answer(MsgCancel);
    click(window, "btnDel");
    QCOMPARE(m_messages->last().text(), QStringLiteral("你真的要删除[阿莫西林]吗？"));
    QCOMPARE(m_messages->last().caption(), QStringLiteral("警告"));
    QCOMPARE(window->result()->recordCount(), 1);
    // This time the answer is OK and the line goes.
    m_messages->answer(MsgOk);
    click(window, "btnDel");
    QCOMPARE(window->result()->recordCount(), 0);
    SocketConnection &c = fixture.set.connection();
    // The 2 sold units go back to the batch, 100 + 2 = 102, and the bill's 20 comes off its true
    // money, leaving 0.
    QCOMPARE(c.query(QStringLiteral("UserQry"), QStringLiteral("select InStockTotal from Stock")).value(0, 0).toDouble(), 102.0);
    QCOMPARE(c.query(QStringLiteral("UserQry"), QStringLiteral("select trueMoney from SaleTotal")).value(0, 0).toDouble(), 0.0);
    // Deleting with an empty list asks nothing.
    const int shown = int(m_messages->shown().size());
    click(window, "btnDel");
    QCOMPARE(int(m_messages->shown().size()), shown);
}

void TestRetailStatWindow::aLineDeletedElsewhereIsSaidInTheSystemsWords()
{
    RetailStatWindow fixture;
    TfrmRetailStat *window = fixture.open();
    child<QTabWidget>(window, "PageControl1")->setCurrentIndex(1);
    click(window, "BtnFind");
    QCOMPARE(window->result()->recordCount(), 1);
    // Removes the line behind the window's back while the list still shows it.
    fixture.set.connection().execute(QStringLiteral("CommandQry"), QStringLiteral("delete from SaleDetail"));
    m_messages->answer(MsgOk);
    click(window, "btnDel");
    QCOMPARE(m_messages->last().text(), QStringLiteral("删除失败!\n此销售记录已不存在（可能已在其它工作站删除），请重新查询！"));
    SocketConnection &c = fixture.set.connection();
    // After the failed delete the batch keeps its 100 units and no OperLog row is written.
    QCOMPARE(c.query(QStringLiteral("UserQry"), QStringLiteral("select InStockTotal from Stock")).value(0, 0).toDouble(), 100.0);
    QCOMPARE(c.query(QStringLiteral("UserQry"), QStringLiteral("select count(*) from OperLog")).value(0, 0).toInt(), 0);
}

void TestRetailStatWindow::insuranceChartAndMaskedTotals()
{
    RetailStatWindow fixture;
    // One insurance head row for today: insurance pays 8, total 12, cash 4.
    fixture.set.connection().execute(QStringLiteral("CommandQry"),
                                     QStringLiteral("insert into sale_yb_head (rq,sfr,ybzf,zje,xjzf) values ('%1','741',8,12,4)")
                                         .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    // A divisor above 1 is what makes this login a divided user; it is set before open().
    fixture.login.FSalesDivisor = 3;
    TfrmRetailStat *window = fixture.open();
    // A divided user can choose neither a supplier nor the cboSele option.
    QVERIFY(!child<QComboBox>(window, "cboStr")->isEnabled());
    QVERIFY(!child<QComboBox>(window, "cboSele")->isEnabled());
    child<QTabWidget>(window, "PageControl1")->setCurrentIndex(4);
    // Before any 统 计 the reconciliation shows the totals plainly.
    click(window, "Button10");
    QCOMPARE(child<QLineEdit>(window, "lzje")->echoMode(), QLineEdit::Normal);
    click(window, "Button6");
    auto *chart = child<DataSetBarChart>(window, "DBChart1");
    // The chart shows the head row's total, 12, with one label per result row.
    QCOMPARE(chart->values(), QList<double>{12.0});
    QCOMPARE(chart->labels().size(), window->insuranceResult()->recordCount());
    QCOMPARE(chart->chartTitle(), QStringLiteral("销售情况"));
    // The cash box shows 12.00, which is 20.00 less 8.00 rather than the row's stored cash of 4.
    QCOMPARE(child<QLineEdit>(window, "lzje")->text(), QStringLiteral("20.00"));
    QCOMPARE(child<QLineEdit>(window, "lybzf")->text(), QStringLiteral("8.00"));
    QCOMPARE(child<QLineEdit>(window, "lxjzf")->text(), QStringLiteral("12.00"));
    // After the statistics the total is masked while the insurance figure stays plain.
    QCOMPARE(child<QLineEdit>(window, "lzje")->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QLineEdit>(window, "lybzf")->echoMode(), QLineEdit::Normal);
    // The ordinary statistics stay empty for a divided user.
    click(window, "Button8");
    QVERIFY(!window->ordinaryResult()->active());
}

void TestRetailStatWindow::missingTemplateIsSaid()
{
    RetailStatWindow fixture;
    TfrmRetailStat *window = fixture.open();
    // Removes the summary's print template from the account set's Reports folder.
    QFile::remove(fixture.set.home().path() + QStringLiteral("Reports/销售统计表.frf"));
    // The summary is searched first so there is something to print.
    click(window, "BtnTotalSearch");
    click(window, "BtnPrint");
    QCOMPARE(m_messages->last().text(), QStringLiteral("找不到打印模板！"));
}

QWN_TEST_MAIN(TestRetailStatWindow)
#include "tst_retailstatwindow.moc"
