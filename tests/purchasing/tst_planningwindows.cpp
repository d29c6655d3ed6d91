/*
 * Drives the three planning windows offscreen: the stock limit window (TfrmUpperLowLevel), the
 * purchase guide (TfrmStockGoods) and the sales-driven plan (TfrmRetail_in_Goods), each test on a
 * new AccountSetFixture seeded by init. Tests build a window on context, call its public actions,
 * answer message boxes beforehand through m_messages and modal dialogs through onNextModal or
 * typeIntoNextDialog, then check its datasets, grids, buttons and the rows left in the planning
 * tables. Rights tests insert a UserOperation row for the administrator before building the
 * window, since the window reads its rights as it is built.
 */
#include "common/WorkstationSettings.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/Report.h"
#include "purchasing/TfrmDruginfoSearchCaiGou.h"
#include "purchasing/TfrmRetail_in_Goods.h"
#include "purchasing/TfrmStockGoods.h"
#include "purchasing/TfrmUpperLowLevel.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/ModalCloser.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/support/GuardedTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace qwn;
using namespace qwn::test;
using namespace Qt::StringLiterals;

// The planning windows offscreen on a small shop: two drugs short of stock, one above its upper
// limit, one never bought; sales in the current month.
class TestPlanningWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void modes_data();
    void modes();
    void planRightsHideTabThreeOnly();
    void purchaseGuideRightsHideAndLock_data();
    void purchaseGuideRightsHideAndLock();
    void confirmingOnTheShortageTab();
    void thePlanTab();
    void printAndExportNeedAnAdministrator();
    void salesPlanQuestions();
    void shortageCheckAndItsReport();
    void aCategoryListsItsSubCategoriesByItsCode_data();
    void aCategoryListsItsSubCategoriesByItsCode();

private:
    // Points the windows at the fixture's connection and login and at m_settings; valid only while
    // m_set lives.
    WindowContext context();
    void run(const QString &sql) { m_set->connection().execute(QStringLiteral("CommandQry"), sql); }
    // Each result row as its columns joined by '|', a null column left empty, e.g. "0003||".
    QStringList rows(const QString &sql) { return queryRows(m_set->connection(), sql); }
    // Answers the input dialog that opens next with the text in its edit.
    static void typeIntoNextDialog(const char *editName, const QString &text);

    // Created anew in every init, so each test starts from the same seeded shop.
    std::unique_ptr<AccountSetFixture> m_set;
    std::unique_ptr<ScriptedAnswerer> m_messages;
    WorkstationSettings m_settings;
};

void TestPlanningWindows::init()
{
    m_set = std::make_unique<AccountSetFixture>();
    m_messages = std::make_unique<ScriptedAnswerer>();
    m_settings = WorkstationSettings();
    // The only supplier, which the stock rows below refer to as Supplyer_ID 1.
    run(QStringLiteral("insert into SupplyerInfo (Name, DisUse) values ('康达医药', 0)"));
    // Each tuple is code, name, pinyin code, lower level and upper level.
    const char *drugs[] = {"('0001', '阿莫西林', 'AMXL', 10, 20)", "('0002', '板蓝根', 'BLG', 10, 30)", "('0003', '感冒灵', 'GML', 1, 5)",
                           "('0004', '维生素C', 'WSSC', 2, 8)"};
    for (const char *values : drugs)
        run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, PY_Code, LowLevel, UpperLevel) values ") + QString::fromUtf8(values));
    // Every drug gets the same spec, maker, unit, ShlV 13 and retail price, so only stock and
    // limits tell them apart.
    run(QStringLiteral("update DrugInfo set DrugSpec='10片', Manufacturer='某药厂', DrugUnit='盒', ShlV=13, RetailMoney=12"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    int stockId = 1;
    // Stock 3 and 4 are below the lower level of 10 for '0001' and '0002'; 9 is above the upper
    // level of 5 for '0003'; '0004' gets no stock at all.
    for (const auto &[drugNo, quantity] : QList<QPair<QString, int>>{{u"0001"_s, 3}, {u"0002"_s, 4}, {u"0003"_s, 9}}) {
        run(QStringLiteral("insert into Stock (Stock_ID, Drug_ID, Supplyer_ID, InStockTime, InStockTotal, InPrice, CabinetName) "
                           "select %1, Drug_ID, 1, '%2', %3, 8, '药房' from DrugInfo where DrugNo='%4'")
                .arg(stockId)
                .arg(today)
                .arg(quantity)
                .arg(drugNo));
        // Each stocked drug sold 6 today, against the stock row just inserted; stockId moves on
        // only after this use, giving ids 1, 2 and 3.
        run(QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime, Stock_ID, Drug_ID, SaleAmount) select 'LS1', '%1 10:00:00', %2, Drug_ID, 6 "
                           "from DrugInfo where DrugNo='%3'")
                .arg(today)
                .arg(stockId++)
                .arg(drugNo));
    }
}

void TestPlanningWindows::cleanup()
{
    m_messages.reset();
    m_set.reset();
}

WindowContext TestPlanningWindows::context()
{
    WindowContext context;
    context.connection = &m_set->connection();
    context.login = &m_set->login();
    context.settings = &m_settings;
    return context;
}

void TestPlanningWindows::typeIntoNextDialog(const char *editName, const QString &text)
{
    // editName and text are captured by value; editName must outlive the dialog, which string
    // literals do.
    onNextModal([editName, text](QWidget *dialog) {
        child<QLineEdit>(dialog, editName)->setText(text);
        // The input dialog keeps what its 确 定 takes; the input box reads its edit after closing.
        if (auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("Button1")))
            ok->click();
        else
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
}

// Each window in each mode of its menu items, as the menu leaves it.
void TestPlanningWindows::modes_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("hiddenTabs");
    QTest::addColumn<QString>("shownTab");
    QTest::addColumn<QString>("golden");
    QTest::newRow("库存上限报表") << u"TfrmUpperLowLevel"_s << u"库存药品上限报警"_s << QStringList{u"TabSheet2"_s, u"TabSheet3"_s} << u"TabSheet1"_s << u"upperlowlevel_upper"_s;
    QTest::newRow("库存下限报表") << u"TfrmUpperLowLevel"_s << u"库存药品下限报警"_s << QStringList{u"TabSheet1"_s, u"TabSheet3"_s} << u"TabSheet2"_s << u"upperlowlevel_lower"_s;
    QTest::newRow("计划采购单") << u"TfrmUpperLowLevel"_s << u"库存药品采购量"_s << QStringList{u"TabSheet1"_s, u"TabSheet2"_s} << u"TabSheet3"_s << u"upperlowlevel_plan"_s;
    QTest::newRow("不足药品采购指南") << u"TfrmStockGoods"_s << u"不足药品采购统计"_s << QStringList{u"TabSheet1"_s} << u"TabSheet2"_s << u"stockgoods_shortage"_s;
    QTest::newRow("药品进价分析") << u"TfrmStockGoods"_s << u"药品进价比较"_s << QStringList{u"TabSheet2"_s, u"TabSheet3"_s} << u"TabSheet1"_s << u"stockgoods_prices"_s;
    QTest::newRow("销售采购计划") << u"TfrmRetail_in_Goods"_s << u"销售采购计划"_s << QStringList{} << u"TabSheet1"_s << u"retail_in_goods"_s;
}

void TestPlanningWindows::modes()
{
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QStringList, hiddenTabs);
    QFETCH(QString, shownTab);
    QFETCH(QString, golden);
    std::unique_ptr<QWidget> w;
    // Every window class not named here is the sales-driven plan.
    if (window == QStringLiteral("TfrmUpperLowLevel"))
        w = std::make_unique<TfrmUpperLowLevel>(context());
    else if (window == QStringLiteral("TfrmStockGoods"))
        w = std::make_unique<TfrmStockGoods>(context());
    else
        w = std::make_unique<TfrmRetail_in_Goods>(context());
    // What the menu does: the caption and the tabs of the mode.
    auto *pages = child<QTabWidget>(w.get(), "PageControl1");
    // The menu sets the window's caption to the mode's name.
    w->setWindowTitle(caption);
    for (const QString &tab : hiddenTabs)
        pages->setTabVisible(pages->indexOf(child<QWidget>(w.get(), tab.toLatin1().constData())), false);
    // Only the shortage mode picks its tab itself; in the others the check takes the tab left
    // current after hiding.
    if (window == QStringLiteral("TfrmStockGoods") && shownTab == QStringLiteral("TabSheet2"))
        pages->setCurrentIndex(1);
    w->resize(1280, 800);
    w->show();
    // The tab left in front must be the mode's own.
    QCOMPARE(pages->currentWidget()->objectName(), shownTab);
    compareWithGolden(windowSnapshot(w.get()), QStringLiteral("tests/purchasing/golden/%1.txt").arg(golden));
}

void TestPlanningWindows::planRightsHideTabThreeOnly()
{
    // No print or export right, and content names the purchase price and supplier columns to hide.
    run(QStringLiteral("insert into UserOperation (UserID, Menu_Item, Add_it, delete_it, config_it, print_it, exp_it, content) "
                       "values ('%1', '计划采购单', 1, 1, 1, 0, 0, '进价,供应商')")
            .arg(AccountSetFixture::kAdminId));
    TfrmUpperLowLevel window(context());
    window.show();
    // The buttons of the plan tab are hidden; btSaveAs and Button1 stay.
    QVERIFY(child<QPushButton>(&window, "SpeedButton6")->isHidden());
    QVERIFY(child<QPushButton>(&window, "Button2")->isHidden());
    QVERIFY(!child<QPushButton>(&window, "btSaveAs")->isHidden());
    QVERIFY(!child<QPushButton>(&window, "Button1")->isHidden());
    // Without print and export rights, every tab's list loses its preview and save items.
    for (int tab = 1; tab <= 3; ++tab) {
        QVERIFY(!window.grid(tab)->previewAction()->isEnabled());
        QVERIFY(!window.grid(tab)->saveAction()->isEnabled());
    }
    const QStringList shown = window.grid(3)->visibleTitles();
    // Only the plan tab loses the named columns; the sales column remains.
    QVERIFY(!shown.contains(QStringLiteral("进价")) && !shown.contains(QStringLiteral("供应商")) && shown.contains(QStringLiteral("销量")));
    // The shortage tab keeps its confirmed quantity column though the content names columns.
    QVERIFY(window.grid(2)->visibleTitles().contains(QStringLiteral("确认数量")));
}

void TestPlanningWindows::purchaseGuideRightsHideAndLock_data()
{
    QTest::addColumn<bool>("print");
    QTest::addColumn<bool>("exp");
    QTest::newRow("print withheld") << false << true;
    QTest::newRow("export withheld") << true << false;
    QTest::newRow("both granted") << true << true;
}

// The purchase guide's print buttons hide without the print right, and every list's preview and
// save items follow their rights; the export buttons wait for a list whatever the rights.
void TestPlanningWindows::purchaseGuideRightsHideAndLock()
{
    QFETCH(bool, print);
    QFETCH(bool, exp);
    run(QStringLiteral("insert into UserOperation (UserID, Menu_Item, Add_it, delete_it, config_it, print_it, exp_it, content) "
                       "values ('%1', '药品采购管理', 1, 1, 1, %2, %3, '')")
            .arg(AccountSetFixture::kAdminId)
            .arg(print ? 1 : 0)
            .arg(exp ? 1 : 0));
    TfrmStockGoods window(context());
    window.show();
    // The two print buttons are hidden exactly when the print right is withheld.
    for (const char *button : {"SpeedButton2", "Button4"})
        QVERIFY2(child<QPushButton>(&window, button)->isHidden() == !print, button);
    // The export buttons are disabled before any list is loaded, even with both rights.
    for (const char *button : {"Button1", "Button2", "Button5"})
        QVERIFY2(!child<QPushButton>(&window, button)->isEnabled(), button);
    const QList<DataGrid *> grids = window.findChildren<DataGrid *>();
    // Four lists in the guide, and each must follow both rights.
    QCOMPARE(grids.size(), 4);
    for (DataGrid *grid : grids) {
        QVERIFY2(grid->previewAction()->isEnabled() == print, qPrintable(grid->objectName()));
        QVERIFY2(grid->saveAction()->isEnabled() == exp, qPrintable(grid->objectName()));
    }
}

void TestPlanningWindows::confirmingOnTheShortageTab()
{
    TfrmUpperLowLevel window(context());
    window.show();
    ClientDataSet *list = window.list(2);
    // No answer is queued: with no list loaded, confirming asks nothing.
    window.confirmQuantity(2); // nothing loaded: nothing asked
    // Declining the rebuild question leaves the shortage list unloaded.
    m_messages->answer(MsgCancel);
    window.rebuild(2);
    QVERIFY(!list->active());
    m_messages->answer(MsgOk);
    window.rebuild(2);
    // Only '0001' and '0002' have stock below their lower level.
    QCOMPARE(list->recordCount(), 2);
    QVERIFY(list->locate(QStringLiteral("DrugNo"), QStringLiteral("0002")));

    typeIntoNextDialog("edtContent", QStringLiteral("五"));
    window.confirmQuantity(2);
    // A quantity that is not a number is refused with a message and nothing is written.
    QCOMPARE(m_messages->last().text(), QStringLiteral("输入的不是数量！"));
    typeIntoNextDialog("edtContent", QStringLiteral("12"));
    window.confirmQuantity(2);
    QCOMPARE(list->fieldByName(QStringLiteral("DrugNo")).asString(), QStringLiteral("0002"));
    QCOMPARE(list->fieldByName(QStringLiteral("InputCount")).asFloat(), 12.0);
    // A confirmed row is shown in red.
    QCOMPARE(window.grid(2)->model()->index(list->recNo() - 1, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));

    // A search stays the list's statement through a confirmation.
    auto *box = child<QLineEdit>(&window, "lEdtPY_Code");
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("am"));
    // The pinyin search "am" keeps only '0001'.
    QCOMPARE(list->recordCount(), 1);
    typeIntoNextDialog("edtContent", QStringLiteral("0"));
    window.confirmQuantity(2);
    // After confirming, the list still holds the search's one row.
    QCOMPARE(list->recordCount(), 1);
    // '0001' confirmed with 0 keeps flag 0; '0002' confirmed with 12 has flag 1.
    QCOMPARE(rows(QStringLiteral("select D.DrugNo, L.InputCount, L.flag from LowLevel L join DrugInfo D on D.Drug_ID=L.Drug_ID order by D.DrugNo")),
             (QStringList{u"0001|0|0"_s, u"0002|12|1"_s, u"0003||"_s}));

    m_messages->answer(MsgOk);
    window.generatePlan();
    QCOMPARE(m_messages->last().text(), QStringLiteral("药品采购数量单已生成，请到计划采购单中<加载数据>后查看!"));
    // Generating the plan takes only the flagged line, with its confirmed quantity 12.
    QCOMPARE(rows(QStringLiteral("select Need from UpperLowLevel")), QStringList{u"12"_s});
}

void TestPlanningWindows::thePlanTab()
{
    TfrmUpperLowLevel window(context());
    window.show();
    ClientDataSet *plan = window.list(3);
    window.addDrug();
    // Adding a drug before the plan is loaded only shows a message.
    QCOMPARE(m_messages->last().text(), QStringLiteral("请先<加载数据>后再操作!"));
    window.loadPlan();
    QVERIFY(plan->active());

    // The picker lists the drugs by name and proposes the quantity up to the upper limit.
    const auto pick = [](const QString &drugNo, int quantity) {
        onNextModal([drugNo, quantity](QWidget *dialog) {
            auto *picker = qobject_cast<TfrmDruginfoSearchCaiGou *>(dialog);
            QVERIFY(picker);
            // The plan picks among the dictionary's drugs; it adds none.
            for (const QAbstractButton *button : picker->findChildren<QAbstractButton *>())
                QVERIFY(!button->text().contains(QStringLiteral("新增")));
            picker->searchNow();
            QVERIFY(picker->result()->locate(QStringLiteral("DrugNo"), drugNo));
            picker->grid()->setCurrentRow(picker->result()->recNo() - 1);
            // A negative quantity keeps the quantity the picker proposes.
            if (quantity >= 0)
                picker->quantityBox()->setValue(quantity);
            child<QPushButton>(picker, "Button1")->click();
        });
    };
    pick(QStringLiteral("0004"), -1);
    window.addDrug();
    // The proposed quantity is 8: '0004' has an upper level of 8 and no stock.
    QCOMPARE(rows(QStringLiteral("select D.DrugNo, P.Need from UpperLowLevel P join DrugInfo D on D.Drug_ID=P.Drug_ID")), QStringList{u"0004|8"_s});
    QCOMPARE(plan->recordCount(), 1);
    QCOMPARE(plan->fieldByName(QStringLiteral("DrugName")).asString(), QStringLiteral("维生素C"));
    QCOMPARE(plan->fieldByName(QStringLiteral("shlv")).asString(), QStringLiteral("13"));
    pick(QStringLiteral("0004"), 3);
    window.addDrug();
    // Picking a drug already in the plan adds no second line and leaves its quantity at 8, not 3.
    QCOMPARE(plan->recordCount(), 1);
    QCOMPARE(rows(QStringLiteral("select Need from UpperLowLevel")), QStringList{u"8"_s});

    typeIntoNextDialog("Value", QStringLiteral("2,5"));
    window.changeNeed();
    // A comma as decimal separator is refused.
    QCOMPARE(m_messages->last().text(), QStringLiteral("计划进货数量输入有误!"));
    typeIntoNextDialog("Value", QStringLiteral(" 2.5 "));
    window.changeNeed();
    // Surrounding spaces are dropped, so " 2.5 " is taken as 2.5.
    QCOMPARE(plan->fieldByName(QStringLiteral("Need")).asFloat(), 2.5);
    QCOMPARE(rows(QStringLiteral("select Need from UpperLowLevel")), QStringList{u"2.5"_s});

    m_messages->answer(MsgOk);
    window.deleteDrug();
    // The delete question lists the line's code, name, spec and maker, separated by \r.
    QCOMPARE(m_messages->last().text(), QStringLiteral("确认删除记录:\r编号:0004\r品名:维生素C\r规格:10片\r产地:某药厂"));
    QCOMPARE(plan->recordCount(), 0);
    QCOMPARE(rows(QStringLiteral("select count(*) from UpperLowLevel")), QStringList{u"0"_s});

    window.loadPlan();
    m_messages->answer(MsgOk);
    window.clearPlan();
    // Clearing the plan leaves its list unloaded.
    QVERIFY(!plan->active());
    QCOMPARE(m_messages->last().text(), QStringLiteral("清除计划采购单,需要重新生成数据,确认要清除?"));
}

void TestPlanningWindows::printAndExportNeedAnAdministrator()
{
    // Without administrator rights every print and export below is refused.
    m_set->login().FIsAdmin = false;
    TfrmUpperLowLevel limits(context());
    TfrmRetail_in_Goods sales(context());
    TfrmStockGoods guide(context());
    // Records any preview or file dialog that does open, so the check below shows none did.
    const ModalCloser closer; // a preview or file dialog opened without the right
    limits.printGrid(3);
    limits.exportGrid(1);
    sales.printGrid();
    sales.exportGrid();
    guide.exportGrid(guide.findChild<DataGrid *>(QStringLiteral("DBGrid1")));
    // One refusal message for each of the five calls.
    QCOMPARE(m_messages->texts(), QStringList(5, QStringLiteral("对不起！权限不够，不能执行本操作")));
    QVERIFY2(closer.opened().isEmpty(), qPrintable(closer.opened().join(QLatin1Char(' '))));
}

void TestPlanningWindows::salesPlanQuestions()
{
    TfrmRetail_in_Goods window(context());
    window.show();
    window.autoConfirm();
    // Auto-confirming before loading only shows a message.
    QCOMPARE(m_messages->last().text(), QStringLiteral("请先加载数据！"));
    m_messages->answer(MsgOk);
    window.rebuild();
    // Three drugs sold in the current month.
    QCOMPARE(window.list()->recordCount(), 3);
    child<QCheckBox>(&window, "ckAmount")->setChecked(true);
    // Ticking ckAmount enables the sales quantity limit.
    QVERIFY(child<QSpinBox>(&window, "edtAmount")->isEnabled());
    child<QSpinBox>(&window, "edtAmount")->setValue(5);
    child<QLineEdit>(&window, "lEdtPY_Code")->setText(QStringLiteral("a"));
    // Two answers: the question listing the conditions, then the notice that follows it, which is
    // why the question is second to last.
    m_messages->answer(MsgOk);
    m_messages->answer(MsgOk);
    window.autoConfirm();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(m_messages->shown().at(m_messages->shown().size() - 2).text(),
             QStringLiteral("自动确认销售日期为：从%1至%1\r并且，销售量大于5\r并且，拼音编码类似：a?").arg(today));
    // Only '0001' sold more than 5 and matches the pinyin "a"; the other two remain unconfirmed.
    QCOMPARE(rows(QStringLiteral("select D.DrugNo, W.InputCount, W.flag from RetailInGoods W join DrugInfo D on D.Drug_ID=W.Drug_ID order by D.DrugNo")),
             (QStringList{u"0001|3|1"_s, u"0002||0"_s, u"0003||0"_s}));
}

void TestPlanningWindows::shortageCheckAndItsReport()
{
    QDir().mkpath(m_set->home().path() + QStringLiteral("Reports"));
    // The shortage report uses two layouts, one for the supplier variant.
    for (const char *name : {"库存不足药品报表.frf", "库存不足药品报表1.frf"})
        QVERIFY(QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/") + QString::fromUtf8(name), Report::templatePath(QString::fromUtf8(name))));
    TfrmStockGoods window(context());
    window.show();
    auto *print = child<QPushButton>(&window, "SpeedButton2");
    // Printing waits for a first check.
    QVERIFY(!print->isEnabled());
    child<QCheckBox>(&window, "CbxSupplyer")->setChecked(true);
    window.checkShortage();
    QVERIFY(print->isEnabled());
    // The two drugs short of stock, listed with their supplier because CbxSupplyer is ticked.
    QCOMPARE(window.shortList()->recordCount(), 2);
    QCOMPARE(window.shortList()->fieldByName(QStringLiteral("Name")).asString(), QStringLiteral("康达医药"));
    // Unticking after the check: printing waits for the next check, which prints its own variant.
    child<QCheckBox>(&window, "CbxSupplyer")->setChecked(false);
    // Changing the tick disables printing until the next check.
    QVERIFY(!print->isEnabled());
    window.checkShortage();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("short.pdf"));
    // The report goes to a PDF instead of a preview, so its text can be read back.
    window.printShortageTo([&](Report &report) { return report.exportPdf(pdf); });
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("库存不足药品报表")) && text.contains(QStringLiteral("阿莫西林")), qPrintable(text));
    // The check without CbxSupplyer prints the variant that leaves out the supplier.
    QVERIFY(!text.contains(QStringLiteral("康达医药")));
}

// Each category box shows names; its sub-category box lists those filed under the chosen one's code.
void TestPlanningWindows::aCategoryListsItsSubCategoriesByItsCode_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("categoryBox");
    QTest::addColumn<QString>("subCategoryBox");
    QTest::newRow("shortage guide") << u"TfrmStockGoods"_s << u"CbxDrugType"_s << u"CbxDrugType1"_s;
    QTest::newRow("purchase price analysis") << u"TfrmStockGoods"_s << u"CbxDrugType0"_s << u"CbxDrugType10"_s;
    QTest::newRow("sales-driven plan") << u"TfrmRetail_in_Goods"_s << u"CbxDrugType"_s << u"CbxDrugType1"_s;
}

void TestPlanningWindows::aCategoryListsItsSubCategoriesByItsCode()
{
    QFETCH(QString, window);
    QFETCH(QString, categoryBox);
    QFETCH(QString, subCategoryBox);
    // Two categories, each with one sub-category filed under its code.
    run(QStringLiteral("insert into DrugType (CodeID, Name) values ('01', '西药'), ('02', '中成药')"));
    run(QStringLiteral("insert into DrugType1 (CodeID, Parent_CodeID, Name) values ('0101', '01', '抗生素'), ('0201', '02', '感冒类')"));
    std::unique_ptr<QWidget> w;
    if (window == QStringLiteral("TfrmStockGoods"))
        w = std::make_unique<TfrmStockGoods>(context());
    else
        w = std::make_unique<TfrmRetail_in_Goods>(context());
    w->show();
    // The category is chosen by its name; the sub-category box must list only those whose
    // Parent_CodeID is that category's code.
    child<QComboBox>(w.get(), categoryBox.toLatin1().constData())->setCurrentText(u"西药"_s);
    auto *subType = child<QComboBox>(w.get(), subCategoryBox.toLatin1().constData());
    QVERIFY(subType->findText(u"抗生素"_s) >= 0);
    QCOMPARE(subType->findText(u"感冒类"_s), -1);
}

QWN_TEST_MAIN(TestPlanningWindows)
#include "tst_planningwindows.moc"
