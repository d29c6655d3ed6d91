/*
 * Drives the stock-take window TfrmStockCheck offscreen against a fixture account set. It covers
 * rights granted per case, tab switches, the category lists, the snapshot history dialog and each
 * print path. init adds one drug with batches P1 (5) and P2 (3), plus snapshot 1 counting P1 as 4,
 * and creates the Reports directory that templates are copied into. Modal steps go through the
 * window's hooks: runHistory acts on the history dialog, showReport exports a PDF whose text is
 * checked, and showGridPreview captures the preview header. ScriptedAnswerer answers message boxes
 * and keeps their texts.
 */
#include "common/IniFile.h"
#include "common/WorkstationSettings.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "inventory/TfrmSaveStock.h"
#include "inventory/TfrmStockCheck.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrinter.h"
#include "platform/report/Report.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/GuardedTest.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>

using namespace qwn;
using namespace qwn::test;

// The stock-take sheet window offscreen: a drug with two batches, a finished snapshot counting one
// of them short, and the window's rights as each case grants them.
class TestStockCheckWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void rightsAndTabs_data();
    void rightsAndTabs();
    void aCategoryListsItsSubCategoriesByItsCode();
    void historyPicksASnapshotAndGoesBack();
    void historyDeletesOnlyWithTheRight();
    void sheetPrints_data();
    void sheetPrints();
    void differencePrintFallsBackToThePreview();
    void taxRatePrint();
    void periodSheetFollowsWholeDays();

private:
    // A null rights string writes no UserOperation row. The default empty string still writes one,
    // with no delete, print or export right.
    std::unique_ptr<TfrmStockCheck> openWindow(const QString &rights = QStringLiteral(""));
    void run(const Sql &sql) { m_set->connection().execute(QStringLiteral("CommandQry"), sql); }
    // Copies named templates from the source tree to where Report looks for them. Each case copies
    // only what it needs, since a missing template is itself tested.
    void copyTemplates(std::initializer_list<const char *> names);
    // Every print path exports to this file, and pdfText reads it back.
    QString pdfPath() const { return m_set->home().path() + QStringLiteral("check.pdf"); }

    std::unique_ptr<AccountSetFixture> m_set;
    // Answers message boxes in place of a user and keeps their texts for the checks.
    std::unique_ptr<ScriptedAnswerer> m_messages;
    WorkstationSettings m_settings;
};

void TestStockCheckWindow::init()
{
    m_set = std::make_unique<AccountSetFixture>();
    m_messages = std::make_unique<ScriptedAnswerer>();
    // ShlV 13 and the batches' in price 2 are where the printed money values come from.
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, ShlV, RetailMoney, IsChecked) values ('0001', '阿莫西林', '10片', 13, 10, '1')"));
    run(QStringLiteral("insert into Stock (Stock_ID, Drug_ID, PasselNO, InStockTime, InStockTotal, InPrice, CabinetName) "
                       "values (1, 1, 'P1', '2008-04-01', 5, 2, '药房')"));
    run(QStringLiteral("insert into Stock (Stock_ID, Drug_ID, PasselNO, InStockTime, InStockTotal, InPrice, CabinetName) "
                       "values (2, 1, 'P2', '2008-04-01', 3, 2, '药房')"));
    // Snapshot 1 for 药房. Its lines count P1 as 4 against 5 and P2 as 3 against 3, so P1 is the
    // only difference.
    run(QStringLiteral("insert into saveStock_Rec (UserID, saveDate, Remark, flag, CabinetName) values ('01', '2008-05-01', '10:00', 1, '药房')"));
    run(QStringLiteral("insert into saveStock (Rec_AutoID, Drug_ID, PasselNO, InPrice, InStockTotal, CabinetName, save_Date, flag, trueAmount) "
                       "values (1, 1, 'P1', 2, 5, '药房', '2008-05-01', 2, 4)"));
    run(QStringLiteral("insert into saveStock (Rec_AutoID, Drug_ID, PasselNO, InPrice, InStockTotal, CabinetName, save_Date, flag, trueAmount) "
                       "values (1, 1, 'P2', 2, 3, '药房', '2008-05-01', 2, 3)"));
    // copyTemplates puts the report templates in this directory.
    QDir().mkpath(m_set->home().path() + QStringLiteral("Reports"));
}

void TestStockCheckWindow::cleanup()
{
    m_messages.reset();
    m_set.reset();
}

void TestStockCheckWindow::copyTemplates(std::initializer_list<const char *> names)
{
    for (const char *name : names)
        QVERIFY(QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/") + QString::fromUtf8(name), Report::templatePath(QString::fromUtf8(name))));
}

std::unique_ptr<TfrmStockCheck> TestStockCheckWindow::openWindow(const QString &rights)
{
    // Add_it and config_it are always granted. delete_it, print_it and exp_it follow the words
    // DELETE, PRINT and EXP. Naming 盘点记录查询 writes it into content, which the rights cases show
    // withholds the history button.
    if (!rights.isNull())
        run(QStringLiteral("insert into UserOperation (UserID,Menu_Item,Add_it,delete_it,config_it,print_it,exp_it,content) "
                           "values ('%1','库存盘点',1,%2,1,%3,%4,'%5')")
                .arg(m_set->login().FUserID)
                .arg(rights.contains(QStringLiteral("DELETE")) ? 1 : 0)
                .arg(rights.contains(QStringLiteral("PRINT")) ? 1 : 0)
                .arg(rights.contains(QStringLiteral("EXP")) ? 1 : 0)
                .arg(rights.contains(QStringLiteral("盘点记录查询")) ? QStringLiteral("盘点记录查询") : QString()));
    WindowContext context;
    context.connection = &m_set->connection();
    context.login = &m_set->login();
    context.settings = &m_settings;
    auto window = std::make_unique<TfrmStockCheck>(context);
    window->resize(1000, 700);
    window->show();
    return window;
}

void TestStockCheckWindow::rightsAndTabs_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<bool>("prints");
    QTest::addColumn<bool>("exports");
    QTest::addColumn<bool>("history");
    QTest::newRow("everything") << QStringLiteral("PRINT EXP") << true << true << true;
    QTest::newRow("no print") << QStringLiteral("EXP") << false << true << true;
    QTest::newRow("no export, history withheld") << QStringLiteral("PRINT 盘点记录查询") << true << false << false;
}

void TestStockCheckWindow::rightsAndTabs()
{
    QFETCH(QString, rights);
    QFETCH(bool, prints);
    QFETCH(bool, exports);
    QFETCH(bool, history);
    auto window = openWindow(rights);
    QCOMPARE(window->windowTitle(), QStringLiteral("库存盘点"));
    // Buttons 3 and 9 and the grid's preview follow the print right. Button7 and the grid's save
    // follow export. Button8 follows history.
    QCOMPARE(child<QPushButton>(window.get(), "Button3")->isEnabled(), prints);
    QCOMPARE(child<QPushButton>(window.get(), "Button9")->isEnabled(), prints);
    QCOMPARE(window->sheetGrid()->previewAction()->isEnabled(), prints);
    QCOMPARE(child<QPushButton>(window.get(), "Button7")->isEnabled(), exports);
    QCOMPARE(window->sheetGrid()->saveAction()->isEnabled(), exports);
    QCOMPARE(child<QPushButton>(window.get(), "Button8")->isEnabled(), history);

    // The month's print follows its query and the right; the options follow the tab.
    auto *tabs = child<QTabWidget>(window.get(), "PageControl1");
    auto *monthPrint = child<QPushButton>(window.get(), "Button2");
    // Until the month tab has run its query, its print stays off whatever the rights.
    QVERIFY(!monthPrint->isEnabled());
    tabs->setCurrentIndex(1);
    window->runMonth();
    QCOMPARE(monthPrint->isEnabled(), prints);
    // On the month tab the zero and whole-days boxes are hidden.
    QVERIFY(child<QCheckBox>(window.get(), "edtDisp0")->isHidden());
    QVERIFY(child<QCheckBox>(window.get(), "CheckAllTime")->isHidden());
    tabs->setCurrentIndex(2);
    // Switching to the period tab leaves that list unqueried and turns the month print off again.
    QVERIFY(!window->periodList()->active() && !monthPrint->isEnabled());
    QVERIFY(!child<QCheckBox>(window.get(), "CheckAllTime")->isHidden());
    tabs->setCurrentIndex(0);
    QVERIFY(!child<QCheckBox>(window.get(), "ckYingKui")->isHidden() && child<QCheckBox>(window.get(), "CheckAllTime")->isHidden());
}

// The category box shows names; its sub-categories are those filed under the chosen one's code.
void TestStockCheckWindow::aCategoryListsItsSubCategoriesByItsCode()
{
    run(QStringLiteral("insert into DrugType (CodeID, Name) values ('01', '西药'), ('02', '中成药')"));
    run(QStringLiteral("insert into DrugType1 (CodeID, Parent_CodeID, Name) values ('0101', '01', '抗生素'), ('0201', '02', '感冒类')"));
    auto window = openWindow();
    auto *type = child<QComboBox>(window.get(), "CbxDrugType");
    type->setCurrentText(QStringLiteral("西药"));
    // setCurrentText does not emit activated, which Qt sends only for a user's choice. The signal
    // is emitted by hand so the sub-category box gets filled.
    Q_EMIT type->activated(type->currentIndex());
    auto *subType = child<QComboBox>(window.get(), "CbxDrugType1");
    // 0101 is filed under 01 and shows; 0201 belongs to 02 and stays out.
    QVERIFY(subType->findText(QStringLiteral("抗生素")) >= 0);
    QCOMPARE(subType->findText(QStringLiteral("感冒类")), -1);
}

void TestStockCheckWindow::historyPicksASnapshotAndGoesBack()
{
    auto window = openWindow(QStringLiteral("PRINT EXP"));
    // The current stock lists both batches, and the counted column stays hidden until a snapshot
    // is chosen.
    window->runSheet();
    QCOMPARE(window->sheet()->recordCount(), 2);
    QCOMPARE(child<QLabel>(window.get(), "StatusBar1")->text(), QStringLiteral("当前显示药品数:2"));
    QVERIFY(!window->sheetGrid()->visibleTitles().contains(QStringLiteral("实盘数量")));

    // runHistory takes the place of running the modal dialog: the lambda inspects the dialog and
    // picks its only snapshot.
    window->runHistory = [](TfrmSaveStock &dialog) {
        QCOMPARE(dialog.list()->recordCount(), 1);
        QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("Button3"))->isEnabled()); // no DELETE
        dialog.grid()->setCurrentRow(0);
        dialog.pickCurrent();
    };
    window->openHistory();
    QCOMPARE(child<QLabel>(window.get(), "isSaveStock")->text(), QStringLiteral("历史库存:"));
    QCOMPARE(child<QLabel>(window.get(), "isSaveDate")->text(), QStringLiteral("2008-05-01"));
    QCOMPARE(child<QLabel>(window.get(), "edtNo")->text(), QStringLiteral("[1]"));
    auto *onlyDifferences = child<QCheckBox>(window.get(), "ckYingKui");
    QVERIFY(onlyDifferences->isEnabled() && onlyDifferences->isChecked());
    QVERIFY(child<QCheckBox>(window.get(), "edtDisp0")->isChecked());
    // The snapshot turns on the differences filter, so only P1 remains: 4 counted against 5 gives
    // -1, and -1 at in price 2 gives -2.
    QCOMPARE(queryRows(m_set->connection(), QStringLiteral("select PasselNo, total, spsl, yksl, ykje from (") + window->sheet()->commandText()
                                                + QStringLiteral(") x")),
             QStringList{QStringLiteral("P1|5|4|-1|-2")});
    QVERIFY(window->sheetGrid()->visibleTitles().contains(QStringLiteral("盈亏数量")));

    // The dialog's Button2 returns to the current stock, which turns both boxes off again.
    window->runHistory = [](TfrmSaveStock &dialog) { dialog.findChild<QPushButton *>(QStringLiteral("Button2"))->click(); };
    window->openHistory();
    QCOMPARE(child<QLabel>(window.get(), "isSaveStock")->text(), QStringLiteral("当前库存"));
    QVERIFY(!onlyDifferences->isEnabled() && !onlyDifferences->isChecked());
    QVERIFY(!child<QCheckBox>(window.get(), "edtDisp0")->isChecked());
}

void TestStockCheckWindow::historyDeletesOnlyWithTheRight()
{
    auto window = openWindow(QStringLiteral("DELETE"));
    // The answer is queued before the dialog opens, ready for the delete's confirmation.
    m_messages->answer(MsgYes);
    window->runHistory = [](TfrmSaveStock &dialog) {
        QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("Button3"))->isEnabled());
        dialog.grid()->setCurrentRow(0);
        dialog.deleteCurrent();
        QCOMPARE(dialog.list()->recordCount(), 0);
        dialog.pickCurrent(); // an empty list picks nothing
    };
    window->openHistory();
    // The question names the snapshot by its date and its id in brackets.
    QCOMPARE(m_messages->texts().value(0), QStringLiteral("确实要删除保存的历史库存:2008-05-01[1]"));
    QCOMPARE(queryRows(m_set->connection(), QStringLiteral("select count(*) from saveStock")), QStringList{QStringLiteral("0")});
    // With nothing picked, the window stays on the current stock.
    QCOMPARE(child<QLabel>(window.get(), "isSaveStock")->text(), QStringLiteral("当前库存"));
}

void TestStockCheckWindow::sheetPrints_data()
{
    QTest::addColumn<bool>("ignoreBatch");
    QTest::newRow("with batch numbers") << false;
    QTest::newRow("batch numbers ignored") << true;
}

void TestStockCheckWindow::sheetPrints()
{
    QFETCH(bool, ignoreBatch);
    copyTemplates({"药品库存盘点报表.frf"});
    auto window = openWindow(QStringLiteral("PRINT"));
    // With CkPasselNo checked the report lists the drug without batch numbers, so P2 does not
    // appear in it.
    child<QCheckBox>(window.get(), "CkPasselNo")->setChecked(ignoreBatch);
    // Exporting in place of showing the report lets the PDF's text be checked.
    window->showReport = [&](Report &report) { QVERIFY(report.exportPdf(pdfPath()).ok()); };
    window->runSheet();
    window->printSheet();
    const QString text = pdfText(pdfPath());
    QVERIFY2(text.contains(QStringLiteral("药品库存盘点报表")) && text.contains(QStringLiteral("阿莫西林")), qPrintable(text));
    QCOMPARE(text.contains(QStringLiteral("P2")), !ignoreBatch);
}

void TestStockCheckWindow::differencePrintFallsBackToThePreview()
{
    auto window = openWindow(QStringLiteral("PRINT"));
    // The company name is set after the window has opened and still reaches the header, so the
    // header is built when printing.
    m_set->login().gCompanyName = QStringLiteral("康宁药店");
    QString header;
    // Records the left header with page 1 put in place of the page placeholder.
    window->showGridPreview = [&](DataGrid *grid) { header = GridPrinter::substituted(grid->printer()->pageHeaderLeft(), 1); };
    window->runSheet();
    window->printDifferences(); // the current stock: always the preview
    QCOMPARE(header, QStringLiteral("康宁药店盘点盈亏输出(页:1)"));
    // With a snapshot and the template, the report prints instead.
    copyTemplates({"盘点盈亏输出.frf"});
    window->useSnapshot(1, QStringLiteral("2008-05-01"));
    header.clear();
    window->showReport = [&](Report &report) { QVERIFY(report.exportPdf(pdfPath()).ok()); };
    window->printDifferences();
    // Nothing was captured, so the preview was not called once a snapshot and the template were
    // present.
    QVERIFY(header.isEmpty());
    const QString text = pdfText(pdfPath());
    // -1 is P1's difference, and the title joins date and id as 2008-05-01-[1].
    QVERIFY2(text.contains(QStringLiteral("2008-05-01-[1]")) && text.contains(QStringLiteral("-1")), qPrintable(text));
    // The preview's header stays as it was changed.
    QCOMPARE(window->sheetGrid()->printer()->pageHeaderLeft(), QStringLiteral("康宁药店盘点盈亏输出(页:&[Page])"));
}

void TestStockCheckWindow::taxRatePrint()
{
    auto window = openWindow(QStringLiteral("PRINT"));
    bool printed = false;
    window->showReport = [&](Report &report) {
        printed = true;
        QVERIFY(report.exportPdf(pdfPath()).ok());
    };
    window->printTaxRates();
    QVERIFY(!printed);
    // Without the template no report runs; a message names the missing table instead.
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("找不到表<盘点分税率输出>")});
    copyTemplates({"盘点分税率输出.frf"});
    window->useSnapshot(1, QStringLiteral("2008-05-01"));
    window->printTaxRates();
    const QString text = pdfText(pdfPath());
    // 14.00 matches the snapshot's counts, 4 + 3 at in price 2.
    QVERIFY2(text.contains(QStringLiteral("日期:2008-05-01-[1]")) && text.contains(QStringLiteral("14.00")), qPrintable(text));
}

void TestStockCheckWindow::periodSheetFollowsWholeDays()
{
    // Written before the window opens: whole days off and a start time of 08:00, which the new
    // window then shows.
    writeIniItem(QStringLiteral("System"), QStringLiteral("dongPandianCheckAllTime"), QStringLiteral("False"));
    writeIniItem(QStringLiteral("System"), QStringLiteral("dongPandianCheckAllTimeStart"), QStringLiteral("08:00:00"));
    auto window = openWindow(QStringLiteral("PRINT EXP"));
    auto *wholeDays = child<QCheckBox>(window.get(), "CheckAllTime");
    QVERIFY(!wholeDays->isChecked());
    QCOMPARE(child<QTimeEdit>(window.get(), "t1")->time(), QTime(8, 0));
    QVERIFY(child<QTimeEdit>(window.get(), "t1")->isEnabled());
    child<QTabWidget>(window.get(), "PageControl1")->setCurrentIndex(2);
    window->runPeriod();
    // One row, for the drug's only warehouse, 药房.
    QCOMPARE(window->periodList()->recordCount(), 1);
    auto *print = child<QPushButton>(window.get(), "Button6");
    QVERIFY(print->isEnabled());
    QTest::mouseClick(wholeDays, Qt::LeftButton);
    // Checking whole days disables the start time and the print, and stores True in the ini file.
    QVERIFY(wholeDays->isChecked() && !print->isEnabled() && !child<QTimeEdit>(window.get(), "t1")->isEnabled());
    QCOMPARE(readIniItem(QStringLiteral("System"), QStringLiteral("dongPandianCheckAllTime")), QStringLiteral("True"));
    // The space and quote after the name rule out sp_StockCheck2B, so the list still uses the
    // per-warehouse procedure.
    QVERIFY(window->periodList()->commandText().startsWith(QStringLiteral("Exec sp_StockCheck2 '")));
}

QWN_TEST_MAIN(TestStockCheckWindow)
#include "tst_stockcheckwindow.moc"
