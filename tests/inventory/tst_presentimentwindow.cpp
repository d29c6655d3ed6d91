/*
 * Exercises the stock warnings window, whose tabs 0, 1 and 2 hold the low-stock, overstock and
 * near-expiry lists. init seeds one drug with LowLevel 10 and a single batch of 3 units, taken
 * into stock 50 days before the server's today and valid for another 10 days, so that each check
 * can find it. It copies the overstock and expiry templates but not the low-stock one, which only
 * lowStockPrintServesBothChecks adds. A check fills its tab's list, and print(tab) hands a report
 * to the showReport hook, which the tests replace with a PDF export.
 */
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "inventory/TfrmPresentiment.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/Report.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/GuardedTest.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

using namespace qwn;
using namespace qwn::test;

// The stock warnings window offscreen: a drug short of stock and a batch expiring in ten days.
class TestPresentimentWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void checksEnableTheirExportAndPrint();
    void rightsHideButtonsAndColumns();
    void printsWithTheirVariables_data();
    void printsWithTheirVariables();
    void lowStockPrintServesBothChecks();

private:
    // Builds the window at 1280x800 and shows it; the caller owns it, and its context points into
    // m_set and m_settings.
    std::unique_ptr<TfrmPresentiment> openWindow();
    void run(const Sql &sql) { m_set->connection().execute(QStringLiteral("CommandQry"), sql); }

    std::unique_ptr<AccountSetFixture> m_set;
    std::unique_ptr<ScriptedAnswerer> m_messages;
    WorkstationSettings m_settings;
};

void TestPresentimentWindow::init()
{
    m_set = std::make_unique<AccountSetFixture>();
    m_messages = std::make_unique<ScriptedAnswerer>();
    const QDate today = serverNow(m_set->connection()).date();
    // Its LowLevel of 10 exceeds the batch's 3 units, which is what the low-stock check is
    // expected to find.
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, LowLevel, IsChecked) values ('0001', '阿莫西林', '10片', 10, '1')"));
    // In stock since 50 days ago and expiring in 10 days, both counted from the server's date.
    run(QStringLiteral("insert into Stock (Stock_ID, Drug_ID, PasselNO, InStockTime, ValidTime, InStockTotal, InPrice, CabinetName) "
                       "values (1, 1, 'P1', '%1', '%2', 3, 2, '药房')")
            .arg(today.addDays(-50).toString(QStringLiteral("yyyy-MM-dd")), today.addDays(10).toString(QStringLiteral("yyyy-MM-dd"))));
    QDir().mkpath(m_set->home().path() + QStringLiteral("Reports"));
    // The low-stock template 库存不足药品报表.frf is left out on purpose, so printing tab 0 exercises the
    // missing-template path.
    for (const char *name : {"未出货药品报表.frf", "药品有效期报表.frf"})
        QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/") + QString::fromUtf8(name), Report::templatePath(QString::fromUtf8(name)));
}

void TestPresentimentWindow::cleanup()
{
    // Releases the answerer before the account set, the reverse of their creation order in init.
    m_messages.reset();
    m_set.reset();
}

std::unique_ptr<TfrmPresentiment> TestPresentimentWindow::openWindow()
{
    WindowContext context;
    context.connection = &m_set->connection();
    context.login = &m_set->login();
    context.settings = &m_settings;
    auto window = std::make_unique<TfrmPresentiment>(context);
    window->resize(1280, 800);
    window->show();
    return window;
}

void TestPresentimentWindow::checksEnableTheirExportAndPrint()
{
    auto window = openWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("综合预警"));
    auto *exportLow = child<QPushButton>(window.get(), "btSaveAs");
    auto *printExpiry = child<QPushButton>(window.get(), "SpeedButton6");
    // Before any check, both the low-stock export and the expiry print are disabled.
    QVERIFY(!exportLow->isEnabled() && !printExpiry->isEnabled());
    window->checkLowStock();
    QVERIFY(exportLow->isEnabled());
    QCOMPARE(window->list(0)->recordCount(), 1);
    window->checkNearExpiry();
    QCOMPARE(window->list(2)->recordCount(), 1);
    QVERIFY(printExpiry->isEnabled());
    // Another period kind waits for the next check before it prints.
    QTest::mouseClick(child<QRadioButton>(window.get(), "RadioButton2"), Qt::LeftButton);
    QVERIFY(!printExpiry->isEnabled());
    QVERIFY(!child<QSpinBox>(window.get(), "EdtValid")->isEnabled());
    window->checkNearExpiry();
    QVERIFY(printExpiry->isEnabled());
    // Under this period kind, the batch expiring in 10 days is not listed.
    QCOMPARE(window->list(2)->recordCount(), 0); // from 30 days on
}

void TestPresentimentWindow::rightsHideButtonsAndColumns()
{
    // With print_it and exp_it at 0 and content naming 编号 and 供应商, the user loses the print and
    // export buttons, the grid actions and those two columns.
    run(QStringLiteral("insert into UserOperation (UserID,Menu_Item,Add_it,delete_it,config_it,print_it,exp_it,content) "
                       "values ('%1','综合预警',1,1,1,0,0,'编号,供应商')").arg(m_set->login().FUserID));
    auto window = openWindow();
    for (const char *name : {"SpeedButton2", "SpeedButton4", "SpeedButton6", "btSaveAs", "Button1", "Button2"})
        QVERIFY2(child<QPushButton>(window.get(), name)->isHidden(), name);
    for (int tab = 0; tab < 3; ++tab) {
        QVERIFY(!window->grid(tab)->previewAction()->isEnabled());
        QVERIFY(!window->grid(tab)->saveAction()->isEnabled());
        QVERIFY(!window->grid(tab)->visibleTitles().contains(QStringLiteral("供应商")));
        QVERIFY(!window->grid(tab)->visibleTitles().contains(QStringLiteral("编号"))); // the first column
    }
}

void TestPresentimentWindow::printsWithTheirVariables_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("expected");
    // Expected text for each tab's report; an empty value marks the low-stock tab, whose template
    // is missing.
    QTest::newRow("overstock") << 1 << QStringLiteral("30 天未出货");
    QTest::newRow("near expiry") << 2 << QStringLiteral("效期范围: 30");
    QTest::newRow("low stock without its template") << 0 << QString();
}

void TestPresentimentWindow::printsWithTheirVariables()
{
    QFETCH(int, tab);
    QFETCH(QString, expected);
    auto window = openWindow();
    QString pdf;
    window->showReport = [&](Report &report) {
        pdf = m_set->home().path() + QStringLiteral("warn.pdf");
        QVERIFY(report.exportPdf(pdf).ok());
    };
    window->print(tab); // nothing before a check
    // Printing before a check shows no message either.
    QVERIFY(pdf.isEmpty() && m_messages->shown().isEmpty());
    if (tab == 0)
        window->checkLowStock();
    else if (tab == 1)
        window->checkOverStock();
    else
        window->checkNearExpiry();
    window->print(tab);
    // The missing-template path: no PDF is written and exactly one message is shown.
    if (expected.isEmpty()) {
        QVERIFY(pdf.isEmpty());
        QCOMPARE(m_messages->shown().size(), 1);
        return;
    }
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(expected) && text.contains(QStringLiteral("阿莫西林")), qPrintable(text));
}

void TestPresentimentWindow::lowStockPrintServesBothChecks()
{
    // Adds the low-stock template for this test only, since init leaves it out.
    QVERIFY(QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/库存不足药品报表.frf"), Report::templatePath(QStringLiteral("库存不足药品报表.frf"))));
    run(QStringLiteral("insert into SupplyerInfo (Name) values ('康达医药')"));
    // Links the batch to supplier id 1 so that the purchase check has a supplier to print.
    run(QStringLiteral("update Stock set Supplyer_ID=1"));
    run(QStringLiteral("update DrugInfo set ShlV=0"));
    auto window = openWindow();
    const QString pdf = m_set->home().path() + QStringLiteral("low.pdf");
    // Every print writes to the same path; the file is removed between the two prints so that the
    // second reading reflects only the purchase check.
    window->showReport = [&](Report &report) { QVERIFY(report.exportPdf(pdf).ok()); };
    window->checkLowStock(); // without the purchase columns
    window->print(0);
    QVERIFY2(pdfText(pdf).contains(QStringLiteral("阿莫西林")), qPrintable(pdfText(pdf)));
    QFile::remove(pdf);
    // The purchase results are printed through the same tab-0 template as the low-stock check.
    window->checkPurchase();
    window->print(0);
    const QString text = pdfText(pdf);
    // The expected 2.00 matches the batch's InPrice of 2, with ShlV set to 0 above.
    QVERIFY2(text.contains(QStringLiteral("康达医药")) && text.contains(QStringLiteral("2.00")), qPrintable(text));
    // Neither print is expected to show any message.
    QVERIFY(m_messages->shown().isEmpty());
}

QWN_TEST_MAIN(TestPresentimentWindow)
#include "tst_presentimentwindow.moc"
