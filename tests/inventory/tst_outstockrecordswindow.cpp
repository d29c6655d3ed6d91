/*
 * Drives the out-stock records window (TfrmQuitGoodsNote) and the bill display it opens
 * (TfrmSupplyerBillOutDisp) against a fresh account set for every test. init seeds two
 * SupplyerInfo rows, one drug and ten Stock batches numbered 20 to 29, and copies three report
 * templates into the Reports folder. postBill posts real bills through OutStockPosting, taking
 * line i from batch 20+i at quantity 1, and returns the bill number the windows are then queried
 * with. Windows are built from context(), whose pointers reach into the fixture and m_settings, so
 * they must not outlive the test. Printing is observed by replacing the showReport and
 * showGridPrint hooks with lambdas that export a PDF whose text is then searched.
 */
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "inventory/OutStockLookups.h"
#include "inventory/OutStockPosting.h"
#include "inventory/TfrmQuitGoodsNote.h"
#include "inventory/TfrmSupplyerBillOutDisp.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrinter.h"
#include "platform/report/Report.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/ModalCloser.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/GuardedTest.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

using namespace qwn;
using namespace qwn::test;

// The out-stock records and the bill display over posted bills: a purchase return of n lines to
// 康达医药 and an other out-stock bill of one line to 仁和药店, each line from its own batch.
class TestOutStockRecordsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void queryAtShowAndActivation();
    void exportOnlyForAnAdministrator();
    void billOfARowOpensTheDisplay_data();
    void billOfARowOpensTheDisplay();
    void displayPrintsPagesOfTheBill_data();
    void displayPrintsPagesOfTheBill();
    void withoutTheBillTemplateTheGridIsPrinted();
    void listReportWithoutItsTemplateSaysSo();

private:
    // Only batches 20 to 29 exist, so lines must stay at or below 10; the receiver, its id and the
    // out type all follow purchaseReturn.
    QString postBill(bool purchaseReturn, int lines);
    WindowContext context();
    // Reads row 0, column 0 as a double; after an insert, a select of max(id) gives the id of the
    // row just added.
    double scalar(const Sql &sql) { return m_set->connection().query(QStringLiteral("UserQry"), sql).value(0, 0).toDouble(); }
    void run(const Sql &sql) { m_set->connection().execute(QStringLiteral("CommandQry"), sql); }

    std::unique_ptr<AccountSetFixture> m_set;
    std::unique_ptr<ScriptedAnswerer> m_messages;
    WorkstationSettings m_settings;
    int m_supplier = 0;
    int m_receiver = 0;
    int m_drug = 0;
};

void TestOutStockRecordsWindow::init()
{
    m_set = std::make_unique<AccountSetFixture>();
    m_messages = std::make_unique<ScriptedAnswerer>();
    // Reset on every init, so a gNoteOutMaxRow set by one data row of displayPrintsPagesOfTheBill
    // does not carry into the next.
    m_settings = WorkstationSettings();
    // Printed bill titles begin with this company name, as in 仁心大药房采购退货清单 checked later.
    m_set->login().gCompanyName = QStringLiteral("仁心大药房");
    run(QStringLiteral("insert into SupplyerInfo (Name, PY_Code, Pay) values ('康达医药', 'KDYY', 100)"));
    // The first supplier is the purchase-return receiver; the second, 仁和药店, receives the other
    // out-stock bills.
    m_supplier = int(scalar(QStringLiteral("select max(Supplyer_ID) from SupplyerInfo")));
    run(QStringLiteral("insert into SupplyerInfo (Name, PY_Code, Pay) values ('仁和药店', 'RHYD', 0)"));
    m_receiver = int(scalar(QStringLiteral("select max(Supplyer_ID) from SupplyerInfo")));
    run(QStringLiteral("insert into DrugType (Name) values ('西药')"));
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, Manufacturer, PY_Code, DrugType, ShlV, IsChecked) "
                       "values ('0001', '阿莫西林', '0.25g*24', '某药厂', 'AMXL', '西药', 17, '1')"));
    m_drug = int(scalar(QStringLiteral("select max(Drug_ID) from DrugInfo")));
    // Ten batches of 20 units at InPrice 2, with PasselNO P20 to P29, all from 康达医药; postBill's
    // line i draws one unit from batch 20+i.
    for (int id = 20; id < 30; ++id)
        run(QStringLiteral("insert into Stock (Stock_ID, InStock_ID, Drug_ID, Supplyer_ID, PasselNO, InStockTotal, InPrice, CabinetName) "
                           "values (%1, 'CR1', %2, %3, 'P%1', 20, 2, '药房')").arg(id).arg(m_drug).arg(m_supplier));
    QDir().mkpath(m_set->home().path() + QStringLiteral("Reports"));
    // All three templates start out present; individual tests delete one of them to reach the
    // missing-template branches.
    for (const char *name : {"药品出库清单.frf", "药品出库清单(单页).frf", "药品出库记录.frf"})
        QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/") + QString::fromUtf8(name), Report::templatePath(QString::fromUtf8(name)));
}

void TestOutStockRecordsWindow::cleanup()
{
    // Releases the message answerer before the account set, the reverse of their creation order in
    // init.
    m_messages.reset();
    m_set.reset();
}

WindowContext TestOutStockRecordsWindow::context()
{
    WindowContext context;
    // The context holds pointers only, so m_set and m_settings must outlive every window built
    // from it.
    context.connection = &m_set->connection();
    context.login = &m_set->login();
    context.settings = &m_settings;
    return context;
}

QString TestOutStockRecordsWindow::postBill(bool purchaseReturn, int lines)
{
    OutStockBill bill;
    bill.purchaseReturn = purchaseReturn;
    bill.date = serverNow(m_set->connection()).date();
    bill.receiver = purchaseReturn ? QStringLiteral("康达医药") : QStringLiteral("仁和药店");
    bill.receiverId = purchaseReturn ? m_supplier : m_receiver;
    bill.handler = QStringLiteral("张三");
    bill.outType = purchaseReturn ? QStringLiteral("采购退货") : QStringLiteral("赠送出库");
    for (int i = 0; i < lines; ++i) {
        OutStockLine line;
        // The line is filled from its batch before the row number and quantity are set;
        // recalculate runs last so the line's amounts reflect quantity 1.
        OutStockLookups(m_set->connection()).fillFromBatch(line, 20 + i);
        line.row = i + 1;
        line.setCell(OutStockColumn::Quantity, QStringLiteral("1"));
        OutStockLineMath::recalculate(line);
        bill.lines << line;
    }
    // Posting under the fixture's logged-in user; the returned bill number is what the windows and
    // the A_Instock_ID lookup later use.
    return OutStockPosting(m_set->connection(), m_set->login().FUserID, m_set->login().FUserName).post(bill);
}

void TestOutStockRecordsWindow::queryAtShowAndActivation()
{
    // Two lines plus one line give the three records the window is expected to list when shown,
    // with 3 in the grid's first footer cell.
    postBill(true, 2);
    postBill(false, 1);
    TfrmQuitGoodsNote window(context());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("出库记录"));
    QCOMPARE(window.records()->recordCount(), 3);
    QCOMPARE(window.grid()->footerText(0, 0), QStringLiteral("3"));
    QVERIFY(child<QWidget>(&window, "Button3")->isEnabled());
    // The default period runs from one day before the end date to the end date.
    QCOMPARE(child<QDateEdit>(&window, "DtpStartTime")->date(), child<QDateEdit>(&window, "DtpEndTime")->date().addDays(-1));
    auto *types = child<QComboBox>(&window, "CmbDrugType");
    // The drug type list holds 全部 plus the single seeded type 西药.
    QCOMPARE(types->count(), 2);
    types->setCurrentIndex(1);
    child<QComboBox>(&window, "CmbStockOutType")->setCurrentText(QStringLiteral("赠送出库"));
    // With 西药 and 赠送出库 selected, only the one-line other out-stock bill remains.
    window.runQuery();
    QCOMPARE(window.records()->recordCount(), 1);
    // Coming back to the window resets the lists but not the result.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&window, &activate);
    QCOMPARE(types->currentText(), QStringLiteral("全部"));
    QCOMPARE(window.records()->recordCount(), 1);
    // A pinyin key runs the query at once.
    auto *pinyin = child<QLineEdit>(&window, "EdtPY_Code");
    pinyin->setText(QStringLiteral("X"));
    // The query is expected to run on the key release, so the text is set first and the release is
    // sent afterwards.
    QTest::keyRelease(pinyin, Qt::Key_X);
    QCOMPARE(window.records()->recordCount(), 0);
}

void TestOutStockRecordsWindow::exportOnlyForAnAdministrator()
{
    m_set->login().FIsAdmin = false;
    TfrmQuitGoodsNote window(context());
    window.show();
    // The closer records every modal it closes; an empty list afterwards means no file dialog was
    // opened for the refused export.
    const ModalCloser closer; // the file dialog of an export let through
    window.exportList();
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("对不起！权限不够，不能执行本操作")});
    QVERIFY2(closer.opened().isEmpty(), qPrintable(closer.opened().join(QLatin1Char(' '))));
}

void TestOutStockRecordsWindow::billOfARowOpensTheDisplay_data()
{
    QTest::addColumn<bool>("purchaseReturn");
    QTest::addColumn<QString>("title");
    QTest::newRow("purchase return") << true << QStringLiteral("采购退货单");
    QTest::newRow("other out-stock") << false << QStringLiteral("其它出库单");
}

void TestOutStockRecordsWindow::billOfARowOpensTheDisplay()
{
    QFETCH(bool, purchaseReturn);
    QFETCH(QString, title);
    const QString number = postBill(purchaseReturn, 2);
    TfrmQuitGoodsNote window(context());
    window.show();
    QStringList seen;
    onNextModal([&](QWidget *dialog) {
        // The expected list below follows this order of widget names.
        for (const char *name : {"lTitle", "edtBillNo", "edtSupplyer", "edtRDR", "edtJSR", "edtRemark", "edtOutType"}) {
            QWidget *box = dialog->findChild<QWidget *>(QString::fromLatin1(name));
            // Each named widget is expected to be either a QLabel or a QLineEdit.
            seen << (qobject_cast<QLabel *>(box) ? qobject_cast<QLabel *>(box)->text() : qobject_cast<QLineEdit *>(box)->text());
        }
        auto *display = qobject_cast<TfrmSupplyerBillOutDisp *>(dialog);
        seen << QString::number(display->lines()->recordCount()) << QString::number(display->width());
        seen << (dialog->findChild<QLabel *>(QStringLiteral("PanelWarning"))->isVisible() ? QStringLiteral("warning") : QStringLiteral("lines"));
        dialog->close();
    });
    // The handler is installed before openBill because it has to run while the display is open as
    // a modal; it records what it sees and then closes the dialog.
    window.openBill();
    QCOMPARE(seen, (QStringList{title, number, purchaseReturn ? QStringLiteral("康达医药") : QStringLiteral("仁和药店"),
                                m_set->login().FUserID + QStringLiteral("[代号]"), QStringLiteral("***"), QStringLiteral("***"),
                                purchaseReturn ? QStringLiteral("采购退货") : QStringLiteral("赠送出库"), QStringLiteral("2"), QStringLiteral("798"),
                                QStringLiteral("lines")}));

    // A bill whose lines are gone shows the warning and prints nothing.
    TfrmSupplyerBillOutDisp display(context(), &window);
    bool printed = false;
    display.showReport = [&](Report &) { printed = true; };
    // No bill is posted under CT-gone, so the display has no lines to load.
    display.openBill({title, QDate::currentDate(), QString(), QStringLiteral("CT-gone"), QString(), QString(), QString(), QString()});
    display.show();
    QVERIFY(child<QLabel>(&display, "PanelWarning")->isVisible());
    display.print();
    QVERIFY(!printed);
}

void TestOutStockRecordsWindow::displayPrintsPagesOfTheBill_data()
{
    QTest::addColumn<bool>("purchaseReturn");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("maxRow");
    QTest::addColumn<bool>("onePage");
    QTest::addColumn<int>("pages");
    QTest::newRow("3 lines at 3 a page") << true << 3 << 3 << true << 1;
    QTest::newRow("9 lines at 7 a page") << true << 9 << 7 << false << 2;
    QTest::newRow("other out-stock, no serial") << false << 2 << 7 << true << 1;
}

// The paper that goes with the goods: the bill's date, receiver and type in its title, on as many
// pages of 每页行数 lines as its footer counts.
void TestOutStockRecordsWindow::displayPrintsPagesOfTheBill()
{
    QFETCH(bool, purchaseReturn);
    QFETCH(int, lines);
    QFETCH(int, maxRow);
    QFETCH(bool, onePage);
    QFETCH(int, pages);
    // Lines per printed page; the footer page count follows from it, e.g. 9 lines at 7 a page make
    // 2 pages.
    m_settings.gNoteOutMaxRow = maxRow;
    const QString number = postBill(purchaseReturn, lines);
    TfrmSupplyerBillOutDisp display(context(), nullptr);
    // Only the date and number are passed; the test expects the receiver and the out type in the
    // PDF to come from the posted bill.
    display.openBill({QString(), QDate::currentDate(), QString(), number, QString(), QString(), QString(), QString()});
    QString pdf;
    QString layout;
    display.showReport = [&](Report &report) {
        layout = report.fileName();
        // Checks the report's 总页数 variable against the page count expected for this data row.
        QCOMPARE(report.variable(QStringLiteral("总页数")).toString(), QString::number(pages));
        pdf = m_set->home().path() + QStringLiteral("bill.pdf");
        QVERIFY(report.exportPdf(pdf).ok());
    };
    display.print();
    // The single-page layout is expected whenever the lines fit on one page: 3 lines at 3 a page,
    // or 2 at 7; 9 at 7 uses 药品出库清单.frf instead.
    QCOMPARE(layout.endsWith(QStringLiteral("药品出库清单(单页).frf")), onePage);
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(purchaseReturn ? QStringLiteral("仁心大药房采购退货清单") : QStringLiteral("仁心大药房其它出库清单")), qPrintable(text));
    // AID of the posted bill, read from A_Instock_ID by its bill number.
    const QString aid = QString::number(int(scalar(QStringLiteral("select AID from A_Instock_ID where InStock_ID=") + Sql::text(number).text())));
    // A purchase return prints its number as number-AID, while an other out-stock bill prints the
    // bare number, which the next check confirms.
    QVERIFY2(text.contains(purchaseReturn ? QString(number + QLatin1Char('-') + aid) : number), qPrintable(text));
    if (!purchaseReturn)
        QVERIFY(!text.contains(number + QLatin1Char('-')));
    // Each line is one unit of a batch at InPrice 2 with ShlV 17, expected to print as 2.34, so 9
    // lines give 21.06.
    QVERIFY2(text.contains(QString::number(lines * 2.34, 'f', 2)), qPrintable(text)); // the taxed total from the lines

    QString compact = text;
    // Spaces and tabs are removed so that the labels and values match however the layout spaces
    // them.
    compact.remove(QRegularExpression(QStringLiteral("[ \\t]")));
    const QString date = serverNow(m_set->connection()).date().toString(QStringLiteral("yyyy-MM-dd"));
    const QStringList headers{QStringLiteral("出库日期:") + date,
                              QStringLiteral("接收单位:") + (purchaseReturn ? QStringLiteral("康达医药") : QStringLiteral("仁和药店")),
                              QStringLiteral("出库类型:") + (purchaseReturn ? QStringLiteral("采购退货") : QStringLiteral("赠送出库"))};
    for (const QString &header : headers)
        QVERIFY2(compact.contains(header), qPrintable(header + QStringLiteral(" not in:\n") + text));
    QCOMPARE(pdfPageCount(pdf), pages);
    // pdfText separates pages with form feeds, so splitting on them gives one string per printed
    // page.
    const QStringList printedPages = compact.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(printedPages.size(), pages);
    for (int page = 0; page < pages; ++page) {
        // For 9 lines at 7 a page, page 0 expects min(7, 9) = 7 drug names and page 1 expects
        // min(7, 2) = 2.
        QCOMPARE(printedPages.at(page).count(QStringLiteral("阿莫西林")), std::min(maxRow, lines - page * maxRow));
        QVERIFY2(printedPages.at(page).contains(QStringLiteral("第%1页/共%2页").arg(page + 1).arg(pages)), qPrintable(printedPages.at(page)));
    }
}

void TestOutStockRecordsWindow::withoutTheBillTemplateTheGridIsPrinted()
{
    const QString number = postBill(true, 1);
    // Without the bill template, print is expected to fall back to printing the grid.
    QVERIFY(QFile::remove(Report::templatePath(QStringLiteral("药品出库清单.frf"))));
    TfrmSupplyerBillOutDisp display(context(), nullptr);
    display.openBill({QStringLiteral("采购退货单"), QDate(2026, 12, 13), QStringLiteral("采购退货"), number, QStringLiteral("康达医药"),
                      QStringLiteral("741[代号]"), QStringLiteral("***"), QStringLiteral("***")});
    bool report = false;
    QString pdf;
    display.showReport = [&](Report &) { report = true; };
    // The grid fallback passes the display's grid and a printer, which the test uses to save a PDF
    // instead of showing it.
    display.showGridPrint = [&](DataGrid *grid, GridPrinter &printer) {
        pdf = m_set->home().path() + QStringLiteral("grid.pdf");
        QVERIFY(printer.savePdf(grid, pdf));
    };
    display.print();
    QVERIFY(!report);
    // The PDF's text gives full-width colons as plain ones.
    const QString text = pdfText(pdf).replace(QStringLiteral("："), QStringLiteral(":"));
    // The loop variable is a copy so that replace can change each expected string before it is
    // matched.
    for (QString expected : {QStringLiteral("〖出库单〗:采购退货"), QStringLiteral("接收单位：康达医药"), QStringLiteral("录单人:741[代号]"),
                                    QStringLiteral("经手人：***"), QStringLiteral("出库时间：2026-12-13"), QString(QStringLiteral("单据号：") + number),
                                    QStringLiteral("打印日期:")})
        QVERIFY2(text.contains(expected.replace(QStringLiteral("："), QStringLiteral(":"))), qPrintable(expected + QStringLiteral(" in ") + text));
}

void TestOutStockRecordsWindow::listReportWithoutItsTemplateSaysSo()
{
    postBill(true, 1);
    TfrmQuitGoodsNote window(context());
    window.show();
    QString pdf;
    window.showReport = [&](Report &report) {
        pdf = m_set->home().path() + QStringLiteral("list.pdf");
        QVERIFY(report.exportPdf(pdf).ok());
    };
    // The first print runs while 药品出库记录.frf is present and is expected to list the drug.
    window.printList();
    QVERIFY(pdfText(pdf).contains(QStringLiteral("阿莫西林")));
    QVERIFY(QFile::remove(Report::templatePath(QStringLiteral("药品出库记录.frf"))));
    pdf.clear();
    window.printList();
    // With the template gone, no report is handed to showReport; the single shown message comes
    // from this second print, since the first one showed none.
    QVERIFY(pdf.isEmpty());
    QCOMPARE(m_messages->shown().size(), 1);
}

QWN_TEST_MAIN(TestOutStockRecordsWindow)
#include "tst_outstockrecordswindow.moc"
