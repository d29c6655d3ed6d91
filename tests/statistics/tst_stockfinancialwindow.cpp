/*
 * Drives the stock valuation window TfrmStockFinancial offscreen through its widgets, on a fresh
 * account set for each test function. init fills the set with one supplier, two drug types and one
 * subtype, a cabinet, a region, two drugs, three stock batches dated from today and two opened
 * packs, and sets the warning days to 30. Each test calls open() for a shown, active window,
 * clicks buttons found by object name, and checks the grids, the result sets, the database rows
 * and the messages the ScriptedAnswerer captured. cleanup drops the MDI area, the answerer and the
 * set.
 */
#include "common/WorkstationSettings.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "statistics/TfrmStockFinancial.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestUsers.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/KeyTyping.h"
#include "tests/support/GuardedTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

using namespace qwn;
using namespace Qt::StringLiterals;

namespace {

// Provider name for every direct execute in this file.
const QString kProvider = QStringLiteral("CommandQry");

// Titles of the grid's visible columns in column order, compared against what a user's rights
// leave shown.
QStringList visibleTitles(DataGrid *grid)
{
    QStringList titles;
    for (const GridColumn &column : grid->columns()) {
        if (column.visible)
            titles << column.title;
    }
    return titles;
}

} // namespace

// The stock valuation window as a manager uses it, offscreen, on a shop with two drugs: batch 1
// expires in 10 days, batch 2 in 100, batch 3 carries the hidden-invoice code "X"; one opened pack
// of batch 1 and one of batch 2.
class TestStockFinancialWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void opensWithItsListsFilled();
    void theThreeShapes();
    void pricesKeepTheirDecimals();
    void printsRefuseTheWrongShape();
    void typingSearches();
    void advancedErrorLeavesTheGridClosed();
    void advancedStatementIsRefused();
    void hiddenInvoiceLeavesTheSplitPackTab();
    void expiryColours_data();
    void expiryColours();
    void splitPackDelete_data();
    void splitPackDelete();
    void userWithoutRights();
    void categoryCascade();

private:
    std::unique_ptr<TfrmStockFinancial> open();
    // Each result row as one string from test::queryRows, used to check the database after the
    // window acted.
    QStringList rows(const QString &sql) { return test::queryRows(m_shop->connection(), sql); }

    std::unique_ptr<test::AccountSetFixture> m_shop;
    // Captures the message boxes the window shows, keeps their texts and replies with a scripted
    // answer.
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
    // MDI area handed to the window through WindowContext; a print that opened a preview would add
    // a subwindow here.
    std::unique_ptr<QMdiArea> m_area;
    WorkstationSettings m_settings;
    // Today as init saw it; the batches' validity dates and the expected date-edit values are
    // offsets from it.
    QDate m_today;
};

void TestStockFinancialWindow::init()
{
    m_shop = std::make_unique<test::AccountSetFixture>();
    m_messages = std::make_unique<test::ScriptedAnswerer>();
    m_area = std::make_unique<QMdiArea>();
    m_settings = WorkstationSettings();
    // 30 warning days decide which rows expiryColours expects red.
    m_settings.gWarnDays = u"30"_s;
    m_today = QDate::currentDate();
    const auto day = [this](int days) { return m_today.addDays(days).toString(u"yyyy-MM-dd"_s); };
    // Stock quantities are 10, 5 and 7, so a full stock total is 22. Batch 2's cabinet is not in
    // the Cabinet table and drug 2's kind is not in DrugKind, which the list checks in
    // opensWithItsListsFilled rely on. Both opened packs are drug 1's part, on batches 1 and 3.
    const QStringList statements{
        u"insert into SupplyerInfo (Supplyer_ID,Name,PY_Code) values (1,'甲公司','JGS')"_s,
        u"insert into DrugType (CodeID,Name) values ('01','西药')"_s,
        u"insert into DrugType (CodeID,Name) values ('02','中成药')"_s,
        u"insert into DrugType1 (CodeID,Parent_CodeID,Name) values ('0101','01','抗生素')"_s,
        u"insert into DrugKind (Name) values ('处方药')"_s,
        u"insert into Cabinet (Name) values ('冷库')"_s,
        u"insert into QuYu (Name) values ('A区')"_s,
        u"insert into DrugInfo (Drug_ID,DrugNo,DrugName,DrugSpec,PY_Code,Item_Code,DrugType,DrugType1,DrugKind) "
        "values (1,'0101001','阿莫西林胶囊','0.25g','AMXLJN','6901','西药','抗生素','处方药')"_s,
        u"insert into DrugInfo (Drug_ID,DrugNo,DrugName,DrugSpec,PY_Code,Item_Code,DrugType,DrugKind) "
        "values (2,'0201001','维C银翘片','12片','WCYQP','6902','中成药','非处方药')"_s,
        u"insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,CabinetName,InStockTotal,InPrice,RetailMoney,ValidTime,PasselNO) "
        "values (1,1,1,'冷库',10,2,3,'%1','P1')"_s.arg(day(10)),
        u"insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,CabinetName,InStockTotal,InPrice,RetailMoney,ValidTime,PasselNO) "
        "values (2,1,1,'常温库',5,2,3,'%1','P2')"_s.arg(day(100)),
        u"insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,CabinetName,InStockTotal,InPrice,RetailMoney,ValidTime,PasselNO,InVoiceNo) "
        "values (3,2,1,'冷库',7,1,2,'%1','P3','X')"_s.arg(day(200)),
        u"insert into DrugPart (Part_ID,Drug_ID,PartName,PartSpec,PartUnit,PartAmount) values (1,1,'阿莫西林胶囊(粒)','0.25g','粒',24)"_s,
        u"insert into PartStockInfo (AutoIndex,Stock_ID,Part_ID,InPrince,OutPrice,StockAmount,Cabinet) values (1,1,1,0.1,0.2,20,'冷库')"_s,
        u"insert into PartStockInfo (AutoIndex,Stock_ID,Part_ID,InPrince,OutPrice,StockAmount,Cabinet) values (2,3,1,0.1,0.2,5,'冷库')"_s};
    for (const QString &sql : statements)
        m_shop->connection().execute(kProvider, sql);
}

void TestStockFinancialWindow::cleanup()
{
    // Reversed order of creation; each test's window is a local unique_ptr already gone by now.
    m_area.reset();
    m_messages.reset();
    m_shop.reset();
}

// Every window gets this test's MDI area, login, connection and settings, so changes to
// m_shop->login() or m_settings made before open() are what the window sees.
std::unique_ptr<TfrmStockFinancial> TestStockFinancialWindow::open()
{
    WindowContext c;
    c.mdiArea = m_area.get();
    c.login = &m_shop->login();
    c.connection = &m_shop->connection();
    c.settings = &m_settings;
    auto window = std::make_unique<TfrmStockFinancial>(c);
    window->resize(1280, 760);
    window->show();
    QApplication::setActiveWindow(window.get());
    // A window that never becomes active stops the whole run through qFatal, not only the current
    // test.
    if (!QTest::qWaitForWindowActive(window.get()))
        qFatal("the window did not become active");
    return window;
}

void TestStockFinancialWindow::opensWithItsListsFilled()
{
    const auto w = open();
    QCOMPARE(w->windowTitle(), u"药品库存财务管理"_s);
    // The start date opens one day back from today, the end date on today.
    QCOMPARE(test::child<QDateEdit>(w.get(), "DtpStartTime")->date(), m_today.addDays(-1));
    QCOMPARE(test::child<QDateEdit>(w.get(), "DtpEndTime")->date(), m_today);
    const auto items = [&w](const char *name) {
        QStringList texts;
        auto *box = test::child<QComboBox>(w.get(), name);
        for (int k = 0; k < box->count(); ++k)
            texts << box->itemText(k);
        return texts;
    };
    QCOMPARE(items("cmbYHFS"), (QStringList{u"全部"_s, u"常规养护"_s, u"重点养护"_s, u"不需养护"_s}));
    QCOMPARE(items("edtcflb"), (QStringList{QString(), u"单轨制处方"_s, u"双轨制处方"_s}));
    QCOMPARE(items("edtLast2"), (QStringList{QString(), u"合格"_s, u"不合格"_s})); // the new set's conclusions
    // Only 冷库 from the Cabinet table is listed; batch 2's cabinet is not there.
    QCOMPARE(items("CmbCabinet"), (QStringList{QString(), u"冷库"_s}));
    QCOMPARE(items("cboStr"), (QStringList{QString(), u"甲公司"_s}));
    QCOMPARE(items("cmbQuYu"), (QStringList{u"全部"_s, u"A区"_s}));
    QCOMPARE(items("CbxDrugType"), (QStringList{u"全部"_s, u"西药"_s, u"中成药"_s}));
    QCOMPARE(items("CmbPartType"), (QStringList{u"全部"_s, u"西药"_s, u"中成药"_s}));
    // Drug 2's kind is missing from DrugKind, so only one kind follows 全部.
    QCOMPARE(items("CmbPartKind"), (QStringList{u"全部"_s, u"处方药"_s}));
    QCOMPARE(test::child<QComboBox>(w.get(), "CmbDrugNation")->currentText(), u"全部"_s);
    QVERIFY(!test::child<QPushButton>(w.get(), "btSaveAs")->isEnabled());
    QVERIFY(!test::child<QPushButton>(w.get(), "yhPrint")->isEnabled());
    QVERIFY(test::child<QPushButton>(w.get(), "Button4")->isHidden());
    QVERIFY(!test::child<QPushButton>(w.get(), "btPartDelete")->isHidden());
    QVERIFY(m_messages->texts().isEmpty());
}

void TestStockFinancialWindow::theThreeShapes()
{
    const auto w = open();
    // BtnTotalOk gives the normal shape in DBGrid1.
    test::click(w.get(), "BtnTotalOk");
    QCOMPARE(w->shownStockGrid(), test::child<DataGrid>(w.get(), "DBGrid1"));
    QVERIFY(test::child<DataGrid>(w.get(), "DBGrid1")->isVisible());
    QCOMPARE(w->shownStockGrid()->columns().size(), 26);
    // Ordered on the client by the generic name; the hidden-invoice code is the user's only.
    QCOMPARE(w->stockResult()->recordCount(), 3);
    QCOMPARE(w->stockResult()->text(0, w->stockResult()->fieldIndex(u"DrugName"_s)), u"阿莫西林胶囊"_s);
    // Footer of column 4 is 10 + 5 + 7 = 22, the three batches' quantities.
    QCOMPARE(w->shownStockGrid()->footerText(0, 4), u"22"_s);
    QVERIFY(test::child<QPushButton>(w.get(), "btSaveAs")->isEnabled());

    // Button5 switches to the 12-column shape in DBGridEh1 and enables yhPrint, which the normal
    // shape leaves off.
    test::click(w.get(), "Button5");
    QVERIFY(test::child<DataGrid>(w.get(), "DBGridEh1")->isVisible());
    QVERIFY(!test::child<DataGrid>(w.get(), "DBGrid1")->isVisible());
    QCOMPARE(w->shownStockGrid()->columns().size(), 12);
    QVERIFY(test::child<QPushButton>(w.get(), "yhPrint")->isEnabled());

    // Ticking ckNoPasselNo closes the result, shows Button4 and disables btSaveAs before any query
    // runs; the next BtnTotalOk gives the batch-free shape in DBGrid11 with yhPrint off.
    test::child<QCheckBox>(w.get(), "ckNoPasselNo")->click();
    QVERIFY(!w->stockResult()->active());
    QVERIFY(test::child<QPushButton>(w.get(), "Button4")->isVisible());
    QVERIFY(!test::child<QPushButton>(w.get(), "btSaveAs")->isEnabled());
    test::click(w.get(), "BtnTotalOk");
    QVERIFY(!test::child<QPushButton>(w.get(), "yhPrint")->isEnabled());
    DataGrid *batchFree = test::child<DataGrid>(w.get(), "DBGrid11");
    QVERIFY(batchFree->isVisible());
    QCOMPARE(batchFree->columns().size(), 10);
    // Batches 1 and 2 share their prices: one row of 15.
    QCOMPARE(w->stockResult()->recordCount(), 2);
    // Still 22: 15 for drug 1 plus 7 for batch 3.
    QCOMPARE(batchFree->footerText(0, 3), u"22"_s);
    // Unticking hides Button4 again.
    test::child<QCheckBox>(w.get(), "ckNoPasselNo")->click();
    QVERIFY(test::child<QPushButton>(w.get(), "Button4")->isHidden());
}

// A price finer than the cent shows as it is, so that the row's cost and amount are its quantity
// times the prices shown: 10 at 12.345 cost 123.45, where a price shown as 12.35 read as 123.50.
void TestStockFinancialWindow::pricesKeepTheirDecimals()
{
    // Only batch 1, passel P1, gets prices finer than the cent.
    m_shop->connection().execute(kProvider, u"update Stock set InPrice=12.345, RetailMoney=1.005 where Stock_ID=1"_s);
    const auto w = open();
    test::click(w.get(), "BtnTotalOk");
    const QAbstractItemModel *rows = w->shownStockGrid()->model();
    // The row is found by its passel number in column 12, since batches 1 and 2 share a drug name
    // and so share a place in the order.
    int row = 0;
    while (row < rows->rowCount() && rows->index(row, 12).data().toString() != u"P1"_s)
        ++row;
    QVERIFY(row < rows->rowCount());
    QCOMPARE(rows->index(row, 5).data().toString(), u"12.345"_s);
    QCOMPARE(rows->index(row, 8).data().toString(), u"1.005"_s);
    // Column 15 is 10 × 12.345 = 123.45 and column 16 is 10 × 1.005 = 10.05, each shown to two
    // decimals.
    QCOMPARE(rows->index(row, 15).data().toString(), u"123.45"_s);
    QCOMPARE(rows->index(row, 16).data().toString(), u"10.05"_s);
    // Whole prices keep their two decimals.
    QCOMPARE(rows->index(row == 0 ? 1 : 0, 5).data().toString(), u"2.00"_s);
}

void TestStockFinancialWindow::printsRefuseTheWrongShape()
{
    const auto w = open();
    test::click(w.get(), "Button5");
    // BtnPrint after the Button5 shape gives the first refusal.
    test::click(w.get(), "BtnPrint");
    QCOMPARE(m_messages->texts(), QStringList{u"点击了<养护查询>,不包括部分字段名,不能[普通打印]输出\n要<打印>请重新<查询>!"_s});
    m_messages->clear();
    test::child<QCheckBox>(w.get(), "ckNoPasselNo")->click();
    test::click(w.get(), "BtnTotalOk");
    // BtnPrint after a batch-free query gives the second refusal, which asks for the ckNoPasselNo
    // option to be dropped.
    test::click(w.get(), "BtnPrint");
    QCOMPARE(m_messages->texts(), QStringList{u"不能[普通打印]输出,不包括部分字段名,请去掉<忽略批号>选项\n重新<查询>后再<打印>!"_s});
    m_messages->clear();
    // Without its template the stock-count print does nothing at all.
    test::click(w.get(), "Button4");
    QVERIFY(m_messages->texts().isEmpty());
    // No preview subwindow was opened in the MDI area either.
    QVERIFY(m_area->subWindowList().isEmpty());
}

void TestStockFinancialWindow::typingSearches()
{
    const auto w = open();
    // Typing in EdtPY_Code searches at once: wc matches only drug 2's pinyin code WCYQP.
    test::typeText(test::child<QLineEdit>(w.get(), "EdtPY_Code"), u"wc"_s);
    QCOMPARE(w->stockResult()->recordCount(), 1);
    test::child<QLineEdit>(w.get(), "EdtPY_Code")->clear();
    auto *barCode = test::child<QLineEdit>(w.get(), "EdtItemNO");
    test::typeText(barCode, u"6901"_s);
    QCOMPARE(w->stockResult()->recordCount(), 1); // still the pinyin result: typing a bar code runs nothing
    // Return runs the bar-code search: 6901 is drug 1's Item_Code, which has two batches, and the
    // box is emptied afterwards.
    QTest::keyClick(barCode, Qt::Key_Return);
    QCOMPARE(w->stockResult()->recordCount(), 2);
    QVERIFY(barCode->text().isEmpty());
}

void TestStockFinancialWindow::advancedErrorLeavesTheGridClosed()
{
    const auto w = open();
    // The condition is malformed; it gives one message and leaves the result inactive, so btSaveAs
    // stays off.
    test::child<QLineEdit>(w.get(), "edtSQL")->setText(u"InstockTotal >>> 1"_s);
    test::click(w.get(), "BtnTotalOk");
    QCOMPARE(m_messages->shown().size(), 1);
    QVERIFY(!w->stockResult()->active());
    QVERIFY(!test::child<QPushButton>(w.get(), "btSaveAs")->isEnabled());
    // InstockTotal>6 keeps batches 1 (10) and 3 (7) and drops batch 2 (5): two rows.
    test::child<QLineEdit>(w.get(), "edtSQL")->setText(u"InstockTotal>6"_s);
    test::click(w.get(), "BtnTotalOk");
    QCOMPARE(w->stockResult()->recordCount(), 2);
}

// A statement typed in 高级 is refused by name before anything runs; the last result stays.
void TestStockFinancialWindow::advancedStatementIsRefused()
{
    const auto w = open();
    auto *advanced = test::child<QLineEdit>(w.get(), "edtSQL");
    advanced->setText(u"InstockTotal>6"_s);
    test::click(w.get(), "BtnTotalOk");
    QCOMPARE(w->stockResult()->recordCount(), 2);
    // The word delete in the condition is what triggers the refusal; the message quotes the whole
    // condition as typed.
    advanced->setText(u"InstockTotal>6 delete from Stock"_s);
    test::click(w.get(), "BtnTotalOk");
    QCOMPARE(m_messages->texts(), QStringList{u"条件“InstockTotal>6 delete from Stock”不能执行：含有语句“delete”。"_s});
    QCOMPARE(w->stockResult()->recordCount(), 2);
    QVERIFY(test::child<QPushButton>(w.get(), "btSaveAs")->isEnabled());
    // Still three Stock rows, so nothing was deleted.
    QCOMPARE(rows(u"select count(*) from Stock"_s), QStringList{u"3"_s});
}

void TestStockFinancialWindow::hiddenInvoiceLeavesTheSplitPackTab()
{
    // With the user's invoice code set to X, batch 3 (InVoiceNo X) is left out of both the normal
    // and the Button5 shape, leaving batches 1 and 2.
    m_shop->login().FUserInvoiceNo = u"X"_s;
    const auto w = open();
    for (const char *button : {"BtnTotalOk", "Button5"}) {
        test::click(w.get(), button);
        QCOMPARE(w->stockResult()->recordCount(), 2);
    }
    test::child<QCheckBox>(w.get(), "ckNoPasselNo")->click();
    test::click(w.get(), "BtnTotalOk");
    // Batch-free, only drug 1's merged row remains.
    QCOMPARE(w->stockResult()->recordCount(), 1);
    // The split-pack tab still shows both opened packs, the one on batch 3 included, in an
    // 18-column DBGrid2.
    test::click(w.get(), "BtnPartOK");
    QCOMPARE(w->splitPackResult()->recordCount(), 2);
    QCOMPARE(test::child<DataGrid>(w.get(), "DBGrid2")->columns().size(), 18);
}

// Red marks a batch whose validity date falls within the warning days from the opening: the
// second batch is moved to the day before, the day of and the day after the 30th.
void TestStockFinancialWindow::expiryColours_data()
{
    QTest::addColumn<int>("secondValidIn");
    QTest::addColumn<bool>("secondRed");
    // The 30 row shows that the 30th day itself counts as within the warning days.
    QTest::newRow("100 days on") << 100 << false;
    QTest::newRow("29 days on") << 29 << true;
    QTest::newRow("30 days on") << 30 << true;
    QTest::newRow("31 days on") << 31 << false;
}

void TestStockFinancialWindow::expiryColours()
{
    QFETCH(int, secondValidIn);
    QFETCH(bool, secondRed);
    // Only batch 2 moves; batch 1 at 10 days is expected red in every row.
    m_shop->connection().execute(
        kProvider, u"update Stock set ValidTime='%1' where Stock_ID=2"_s.arg(m_today.addDays(secondValidIn).toString(u"yyyy-MM-dd"_s)));
    const auto w = open();
    test::click(w.get(), "BtnTotalOk");
    ClientDataSet *stock = w->stockResult();
    const int passel = stock->fieldIndex(u"PasselNO"_s);
    for (int row = 0; row < stock->recordCount(); ++row) {
        // The expected colour is chosen by passel number because rows are ordered by drug name,
        // not by batch.
        const bool soon = stock->text(row, passel) == u"P1"_s || (secondRed && stock->text(row, passel) == u"P2"_s);
        QCOMPARE(w->stockRowColor(row), soon ? QColor(Qt::red) : QColor());
    }
    // The split-pack colours do not depend on batch 2: the pack with AutoIndex 1, on batch 1, gets
    // background QColor(235, 243, 217) and a foreground role, and the pack on batch 3 at 200 days
    // keeps a black background and no foreground.
    test::click(w.get(), "BtnPartOK");
    GridModel *parts = test::child<DataGrid>(w.get(), "DBGrid2")->gridModel();
    const int key = w->splitPackResult()->fieldIndex(u"AutoIndex"_s);
    for (int row = 0; row < parts->rowCount(); ++row) {
        const bool soon = w->splitPackResult()->value(row, key).toInt() == 1;
        QCOMPARE(parts->data(parts->index(row, 0), Qt::BackgroundRole).value<QBrush>().color(), soon ? QColor(235, 243, 217) : QColor(Qt::black));
        QCOMPARE(parts->data(parts->index(row, 0), Qt::ForegroundRole).isValid(), soon);
    }
}

void TestStockFinancialWindow::splitPackDelete_data()
{
    // answer is the scripted reply to the delete confirmation; left is the AutoIndex list of
    // PartStockInfo afterwards.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("cancelled") << int(MsgCancel) << QStringList{u"1"_s, u"2"_s};
    QTest::newRow("confirmed") << int(MsgOk) << QStringList{u"2"_s};
}

void TestStockFinancialWindow::splitPackDelete()
{
    QFETCH(int, answer);
    QFETCH(QStringList, left);
    const auto w = open();
    test::click(w.get(), "BtnPartOK");
    // Row 0 must be the pack with AutoIndex 1, checked before the delete.
    test::child<DataGrid>(w.get(), "DBGrid2")->setCurrentRow(0);
    QCOMPARE(w->splitPackResult()->fieldByName(u"AutoIndex"_s).asInteger(), 1);
    // The answer is queued before the click so that the confirmation box takes it.
    m_messages->answer(answer);
    test::click(w.get(), "btPartDelete");
    // The confirmation names the pack by its part's PartName.
    QCOMPARE(m_messages->last().text(), u"你真的要删除[阿莫西林胶囊(粒)]吗？"_s);
    QCOMPARE(m_messages->last().caption(), u"警告"_s);
    QCOMPARE(rows(u"select AutoIndex from PartStockInfo order by AutoIndex"_s), left);
    QCOMPARE(w->splitPackResult()->recordCount(), left.size());
    // Deleting an opened pack leaves its batch's InStockTotal at 10 either way.
    QCOMPARE(rows(u"select InStockTotal from Stock where Stock_ID=1"_s), QStringList{u"10"_s});
}

void TestStockFinancialWindow::userWithoutRights()
{
    // User 800 is added without admin rights; the UserOperation row grants this window's menu with
    // Add_it only, and neither column named in content appears among the visible titles checked
    // below.
    test::addUser(m_shop->connection(), u"800"_s, u"小李"_s, u"8"_s, false, {});
    m_shop->connection().execute(kProvider, u"insert into UserOperation (UserID,Menu_Item,Add_it,Delete_it,config_it,print_it,exp_it,content) "
                                             "values ('800','库存药品查询',1,0,0,0,0,'批号,供应商')"_s);
    // The login is switched to the new user before open(), which builds the window from this
    // login.
    m_shop->login().FUserID = u"800"_s;
    m_shop->login().FIsAdmin = false;
    const auto w = open();
    QCOMPARE(visibleTitles(test::child<DataGrid>(w.get(), "DBGrid1")),
             (QStringList{u"编号"_s, u"通用名"_s, u"规格"_s, u"仓库"_s, u"库存量"_s, u"税率"_s, u"零售价"_s, u"入库时间"_s, u"生产日期"_s,
                          u"种类"_s, u"单位"_s, u"有效时间"_s, u"金额"_s, u"质量"_s, u"类型"_s, u"剂型"_s, u"生产厂家"_s, u"产地"_s,
                          u"医保类型"_s, u"自负比例"_s}));
    QCOMPARE(visibleTitles(test::child<DataGrid>(w.get(), "DBGrid11")),
             (QStringList{u"编号"_s, u"通用名"_s, u"规格"_s, u"库存量"_s, u"零售价"_s, u"成本"_s, u"生产厂家"_s}));
    QVERIFY(!visibleTitles(test::child<DataGrid>(w.get(), "DBGrid2")).contains(u"进价"_s));
    QVERIFY(!visibleTitles(test::child<DataGrid>(w.get(), "DBGrid2")).contains(u"利润"_s));
    for (const char *name : {"BtnPrint", "yhPrint", "Button4", "Button2", "btPartDelete", "btSaveAs"})
        QVERIFY2(test::child<QPushButton>(w.get(), name)->isHidden(), name);
    QVERIFY(!test::child<DataGrid>(w.get(), "DBGrid1")->previewAction()->isEnabled());
    QVERIFY(!test::child<DataGrid>(w.get(), "DBGrid1")->saveAction()->isEnabled());
    // gModuleRights is ADD followed by the content names, which shows the window read this user's
    // row.
    QCOMPARE(m_shop->login().gModuleRights, u"ADD,批号,供应商"_s);
    test::click(w.get(), "BtnTotalOk");
    // exportStock is called directly because btSaveAs is hidden; the window still refuses with its
    // rights message.
    w->exportStock();
    QCOMPARE(m_messages->texts(), QStringList{u"对不起！权限不够，不能执行本操作"_s});
}

void TestStockFinancialWindow::categoryCascade()
{
    const auto w = open();
    auto *type = test::child<QComboBox>(w.get(), "CbxDrugType");
    auto *type1 = test::child<QComboBox>(w.get(), "CbxDrugType1");
    // activated is emitted by hand because setting the current text or index in code does not emit
    // it, unlike a user's pick.
    type->setCurrentText(u"西药"_s);
    Q_EMIT type->activated(1);
    // 西药 has the one subtype 抗生素 from DrugType1, listed after the first item.
    QCOMPARE(type1->itemText(1), u"抗生素"_s);
    type1->setCurrentIndex(1);
    // Going back to 全部 resets the subtype box to 全部.
    type->setCurrentIndex(0);
    Q_EMIT type->activated(0);
    QCOMPARE(type1->currentText(), u"全部"_s);
    auto *partType = test::child<QComboBox>(w.get(), "CmbPartType");
    // CmbPartType fills CmbPartType1 from the same DrugType1 rows.
    partType->setCurrentIndex(1);
    Q_EMIT partType->activated(1);
    QCOMPARE(test::child<QComboBox>(w.get(), "CmbPartType1")->itemText(1), u"抗生素"_s);
}

QWN_TEST_MAIN(TestStockFinancialWindow)
#include "tst_stockfinancialwindow.moc"
