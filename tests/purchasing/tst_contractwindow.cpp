/*
 * Drives the purchase contract window and its change window offscreen, each test on a new
 * AccountSetFixture seeded by init. Tests open the window with openWindow, fill grid lines through
 * fillLine and typeDate, press its function keys or call its actions, then check grid cells, edit
 * boxes, rows written under the bill number and the text of exported reports. Message boxes are
 * answered by m_messages, whose answers must be queued before the action that asks, in the order
 * asked. Pointers handed out by context stay valid only while m_set lives, so cleanup drops the
 * answerer and then the account set.
 */
#include "data/Sql.h"
#include "common/WorkstationSettings.h"
#include "common/widgets/TVexaStringGrid.h"
#include "common/widgets/WindowContext.h"
#include "masterdata/SearchPickerDialog.h"
#include "platform/report/Report.h"
#include "purchasing/TfrmStockCell_cght.h"
#include "purchasing/TfrmStockCell_cght_zx.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/KeyTyping.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/support/GuardedTest.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qwn;
using namespace qwn::test;

// The purchase contract window offscreen on a small shop: one warehouse, one supplier, one
// employee, two drugs and a purchase plan naming both.
class TestContractWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void controls();
    void storingAndItsPrint_data();
    void storingAndItsPrint();
    void aDateBeingTypedIsTaken_data();
    void aDateBeingTypedIsTaken();
    void aMadeDateFollowsItsOwnDrug_data();
    void aMadeDateFollowsItsOwnDrug();
    void aMadeDateIsItsLinesOwn_data();
    void aMadeDateIsItsLinesOwn();
    void printPages_data();
    void printPages();
    void thePlanOnlyIntoAnEmptyContract();
    void salesQuantityKeptByModifyLostByDraft();
    void closingQuestion_data();
    void closingQuestion();

private:
    // Points the window at the fixture's connection and login and at m_settings, so settings a
    // test changes before opening the window reach it.
    WindowContext context();
    // Opens a new contract window at 1280x800, so the window snapshot compared in controls has a
    // fixed geometry.
    std::unique_ptr<TfrmStockCell_cght> openWindow();
    // The contract posted with F5 and opened again in its change window, which *change keeps.
    TfrmStockCell_cght *storedChange(TfrmStockCell_cght &window, std::unique_ptr<TfrmStockCell_cght_zx> *change);
    // Types the date into the cell and leaves it by Enter, unless another key is given.
    void typeDate(TVexaStringGrid *grid, int column, int row, const QString &date, int key = Qt::Key_Return);
    // Puts a line for one of the two seeded drugs into the grid, then types its price so the
    // window computes the line's amounts as it does for typed input.
    void fillLine(TfrmStockCell_cght &window, int row, int drug, const QString &quantity, const QString &price);
    // Returns the first column of the first row as a double; used for counts, max(Drug_ID),
    // ValidTime and AID.
    double scalar(const QString &sql) { return m_set->connection().query(QStringLiteral("UserQry"), sql).value(0, 0).toDouble(); }
    void run(const QString &sql) { m_set->connection().execute(QStringLiteral("CommandQry"), sql); }

    // Created anew in every init, so no test sees rows another test wrote.
    std::unique_ptr<AccountSetFixture> m_set;
    std::unique_ptr<ScriptedAnswerer> m_messages;
    // Reset in init; printPages lowers gNoteOutMaxRow before opening its window.
    WorkstationSettings m_settings;
    // Drug_ID of drug '0001', read back with max(Drug_ID) right after its insert; m_drug2 likewise
    // for '0002'.
    int m_drug1 = 0;
    int m_drug2 = 0;
};

void TestContractWindow::init()
{
    m_set = std::make_unique<AccountSetFixture>();
    // With htPrinter=0 storing shows a notice instead of printing; storingAndItsPrint rewrites the
    // ini to choose between the two.
    writeIni(QStringLiteral("[system]\nhtPrinter=0\n[searchF3]\nDrugInfoSearch=2\n"));
    m_messages = std::make_unique<ScriptedAnswerer>();
    m_settings = WorkstationSettings();
    // Clears the warehouses so the one inserted next is the only one.
    run(QStringLiteral("delete Cabinet"));
    run(QStringLiteral("insert into Cabinet (Name) values ('药房')"));
    run(QStringLiteral("insert into SupplyerInfo (Name, Pay) values ('康达医药', 0)"));
    run(QStringLiteral("insert into employee (UserName) values ('张三')"));
    // Drug '0001' has ShlV 13, the value fillLine puts in column 13 of its lines; drug '0002' has
    // 0.
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, Manufacturer, RetailMoney, TradePrice, TradePrice2, ShlV, IsChecked) "
                       "values ('0001', '阿莫西林', '0.25g*24', '某药厂', 20, 18, 19, 13, '是')"));
    m_drug1 = int(scalar(QStringLiteral("select max(Drug_ID) from DrugInfo")));
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, Manufacturer, RetailMoney, TradePrice, TradePrice2, ShlV, IsChecked) "
                       "values ('0002', '板蓝根', '10g*20', '某药厂', 12, 11, 10, 0, '是')"));
    m_drug2 = int(scalar(QStringLiteral("select max(Drug_ID) from DrugInfo")));
    // The purchase plan: drug 1 needs 30 with 12 sold, drug 2 needs 6 with 4 sold. Loading it
    // gives quantities 30 and 6, a total of 36, and the sold amounts in column 22.
    run(QStringLiteral("insert into UpperLowLevel (Drug_ID, Need, SaleAmount) values (%1, 30, 12)").arg(m_drug1));
    run(QStringLiteral("insert into UpperLowLevel (Drug_ID, Need, SaleAmount) values (%1, 6, 4)").arg(m_drug2));
    m_set->login().FInStockChangePrice = 0;
    // The print tests take their layouts from the account set's Reports folder: the multi-page one
    // and the single-page one.
    QDir().mkpath(m_set->home().path() + QStringLiteral("Reports"));
    for (const char *name : {"药品采购清单.frf", "药品采购清单(单页).frf"})
        QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/") + QString::fromUtf8(name), Report::templatePath(QString::fromUtf8(name)));
}

void TestContractWindow::cleanup()
{
    // The answerer goes first, before the account set it was made alongside.
    m_messages.reset();
    m_set.reset();
}

WindowContext TestContractWindow::context()
{
    WindowContext context;
    context.connection = &m_set->connection();
    context.login = &m_set->login();
    context.settings = &m_settings;
    return context;
}

TfrmStockCell_cght *TestContractWindow::storedChange(TfrmStockCell_cght &window, std::unique_ptr<TfrmStockCell_cght_zx> *change)
{
    // Answers the notice that storing shows. After F5 the window's billNumber is the stored
    // contract's, which the change window then opens.
    m_messages->answer(MsgOk);
    QTest::keyClick(window.grid(), Qt::Key_F5);
    *change = std::make_unique<TfrmStockCell_cght_zx>(context(), window.billNumber(), nullptr);
    (*change)->show();
    return change->get();
}

std::unique_ptr<TfrmStockCell_cght> TestContractWindow::openWindow()
{
    auto window = std::make_unique<TfrmStockCell_cght>(context());
    window->resize(1280, 800);
    window->show();
    return window;
}

void TestContractWindow::typeDate(TVexaStringGrid *grid, int column, int row, const QString &date, int key)
{
    // Makes the cell current, then starts its in-place editor with the first character of the
    // date.
    grid->setCurrentGridCell(column, row);
    // The editors of cells left before are gone, so that the one found is this cell's.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    grid->setFocus();
    // The first key opens the editor already holding that character.
    QTest::keyClick(grid, date.at(0).toLatin1());
    auto *editor = grid->findChild<QLineEdit *>(QStringLiteral("InplaceEdit"));
    QVERIFY(editor);
    // Selecting all lets the full date replace that first character and any date already there,
    // e.g. "20281216" ends up exactly so.
    editor->selectAll();
    typeText(editor, date);
    // Enter leaves the cell; F5 or F7 passed here stores or drafts while the editor is still open.
    QTest::keyClick(editor, Qt::Key(key));
}

void TestContractWindow::fillLine(TfrmStockCell_cght &window, int row, int drug, const QString &quantity, const QString &price)
{
    TVexaStringGrid *grid = window.grid();
    // Any drug other than m_drug1 is given drug 2's code and name.
    const bool first = drug == m_drug1;
    // Column c takes cells[c-1]: 1 code, 2 name, 9 the batch, 10 quantity, 11 price, 13 the drug's
    // ShlV, 21 the Drug_ID. Columns 7 and 8, the production and validity dates, stay empty for
    // typeDate.
    const QStringList cells = {first ? QStringLiteral("0001") : QStringLiteral("0002"), first ? QStringLiteral("阿莫西林") : QStringLiteral("板蓝根"),
                               QStringLiteral("g"), QStringLiteral("某药厂"), QString(), QString(), QString(), QString(), QStringLiteral("B1"),
                               quantity, price, QString(), first ? QStringLiteral("13") : QStringLiteral("0"), QString(), QString(),
                               QStringLiteral("25"), QStringLiteral("22"), QStringLiteral("23"), QStringLiteral("合格"), QString(),
                               QString::number(drug)};
    for (int c = 1; c <= cells.size(); ++c)
        grid->setCell(c, row, cells[c - 1]);
    // Column 11 is the price; typing into it, unlike setCell above, makes the amounts follow.
    grid->setCurrentGridCell(11, row);
    grid->setFocus();
    QTest::keyClick(grid, price.at(0).toLatin1()); // the amounts follow the typed price
    auto *editor = grid->findChild<QLineEdit *>(QStringLiteral("InplaceEdit"));
    QVERIFY(editor);
    // Makes sure the editor holds only the first character before the rest is typed, e.g. price
    // "10" is "1" then "0".
    editor->setText(price.left(1));
    typeText(editor, price.mid(1));
    // Moving to column 1 leaves the price cell, which commits the typed price.
    grid->setCurrentGridCell(1, row);
}

void TestContractWindow::controls()
{
    auto window = openWindow();
    compareWithGolden(windowSnapshot(window.get()), QStringLiteral("tests/purchasing/golden/stockcell_cght.txt"));
    // Column 22 shows the sold amount read-only; column 21, the Drug_ID, stays hidden.
    QVERIFY(!window->grid()->isGridColumnHidden(22));
    QVERIFY(window->grid()->isReadOnlyColumn(22));
    QVERIFY(window->grid()->isGridColumnHidden(21));
    // A fresh window's number starts with "QR"; storing gives the contract an "HT" number.
    QVERIFY(window->billNumber().startsWith(QLatin1String("QR")));
}

void TestContractWindow::storingAndItsPrint_data()
{
    QTest::addColumn<bool>("print");
    QTest::newRow("notice") << false;
    QTest::newRow("print") << true;
}

void TestContractWindow::storingAndItsPrint()
{
    QFETCH(bool, print);
    // An empty ini drops htPrinter=0, so storing prints instead of showing the notice.
    writeIni(print ? QString() : QStringLiteral("[system]\nhtPrinter=0\n"));
    auto window = openWindow();
    QString pdf;
    // Replaces the preview with a PDF export so the printed text can be read back.
    window->showReport = [&](Report &report) {
        pdf = m_set->home().path() + QStringLiteral("contract.pdf");
        QVERIFY(report.exportPdf(pdf).ok());
    };
    child<QLineEdit>(window.get(), "EdtSupplyer")->setText(QStringLiteral("康达医药"));
    fillLine(*window, 1, m_drug1, QStringLiteral("2"), QStringLiteral("10"));
    fillLine(*window, 2, m_drug2, QStringLiteral("3"), QStringLiteral("4"));
    // The total amount is the sum of quantities: 2 + 3 = 5.
    QCOMPARE(child<QLineEdit>(window.get(), "EdtTotalAmount")->text(), QStringLiteral("5"));
    m_messages->answer(MsgOk);
    QTest::keyClick(window->grid(), Qt::Key_F5);
    const QString number = window->billNumber();
    QVERIFY(number.startsWith(QLatin1String("HT")));
    // Both lines are stored under the new "HT" number.
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from Stock_cght where InStock_ID=") + Sql::text(number).text())), 2);
    // After storing, the lines and total are cleared while the supplier is kept for the next
    // contract.
    QCOMPARE(window->grid()->cell(1, 1), QString());
    QCOMPARE(child<QLineEdit>(window.get(), "EdtTotalAmount")->text(), QStringLiteral("0"));
    QCOMPARE(child<QLineEdit>(window.get(), "EdtSupplyer")->text(), QStringLiteral("康达医药"));
    if (!print) {
        QCOMPARE(m_messages->last().text(), QStringLiteral("本采购合同已保存完毕！"));
        return;
    }
    const QString text = pdfText(pdf);
    // The printed contract number is the bill number, a dash, then its AID from A_Instock_ID_ht.
    const QString aid = QString::number(int(scalar(QStringLiteral("select AID from A_Instock_ID_ht where InStock_ID=") + Sql::text(number).text())));
    QVERIFY2(text.contains(number + QLatin1Char('-') + aid), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("采购合同清单")));
    QVERIFY(text.contains(QStringLiteral("34.6"))); // the tax-inclusive total kept at storing
}

// Storing or a draft by its key while a corrected validity is still being typed takes that
// validity first, with the production date made from it, as leaving the cell would.
void TestContractWindow::aDateBeingTypedIsTaken_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("table");
    // F5 stores into Stock_cght; F7 saves a draft into StockinfoCaoGao_cght.
    QTest::newRow("stored") << int(Qt::Key_F5) << "Stock_cght";
    QTest::newRow("draft") << int(Qt::Key_F7) << "StockinfoCaoGao_cght";
}

void TestContractWindow::aDateBeingTypedIsTaken()
{
    QFETCH(int, key);
    QFETCH(QString, table);
    auto window = openWindow();
    TVexaStringGrid *grid = window->grid();
    child<QLineEdit>(window.get(), "EdtSupplyer")->setText(QStringLiteral("康达医药"));
    fillLine(*window, 1, m_drug1, QStringLiteral("2"), QStringLiteral("10"));
    // A first validity left by Enter already makes a production date: the validity minus the
    // drug's ValidTime months plus one day.
    typeDate(grid, 8, 1, QStringLiteral("18991231"));
    // ValidTime is not set in init, so the expected dates use whatever the drug holds.
    const int months = int(scalar(QStringLiteral("select ValidTime from DrugInfo where Drug_ID=%1").arg(m_drug1)));
    QCOMPARE(grid->cell(7, 1), QDate(1899, 12, 31).addMonths(-months).addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    // Queued before the key, since storing and drafting both show a message.
    m_messages->answer(MsgOk);
    // The corrected validity is never left by Enter; the row written must still carry the
    // production date made from 2027-12-31, not from 1899-12-31.
    typeDate(grid, 8, 1, QStringLiteral("20271231"), key);
    const QString made = QDate(2027, 12, 31).addMonths(-months).addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    // left(10) keeps the date part of the stored ManufacturerTime.
    QCOMPARE(m_set->connection()
                 .query(QStringLiteral("UserQry"), QStringLiteral("select ManufacturerTime from %1 where InStock_ID=").arg(table) + Sql::text(window->billNumber()).text())
                 .value(0, 0)
                 .toString()
                 .left(10),
             made);
}

void TestContractWindow::aMadeDateFollowsItsOwnDrug_data()
{
    QTest::addColumn<bool>("stored"); // and opened again in the contract's change
    QTest::newRow("contract") << false;
    QTest::newRow("its change") << true;
}

// Line 1 (24 months) has its production date made from its validity; the drug of line 2 (one
// month) is looked up last. Passing through line 1's cells leaves the date; a corrected validity
// makes it again with line 1's shelf life, also in a stored contract opened for a change.
void TestContractWindow::aMadeDateFollowsItsOwnDrug()
{
    QFETCH(bool, stored);
    run(QStringLiteral("update DrugInfo set ValidTime=24 where Drug_ID=%1").arg(m_drug1));
    run(QStringLiteral("update DrugInfo set ValidTime=1 where Drug_ID=%1").arg(m_drug2));
    auto window = openWindow();
    child<QLineEdit>(window.get(), "EdtSupplyer")->setText(QStringLiteral("康达医药"));
    fillLine(*window, 1, m_drug1, QStringLiteral("2"), QStringLiteral("10"));
    fillLine(*window, 2, m_drug2, QStringLiteral("3"), QStringLiteral("4"));
    typeDate(window->grid(), 8, 1, QStringLiteral("20281216"));
    // 2028-12-16 minus 24 months is 2026-12-16, plus one day gives 2026-12-17.
    QCOMPARE(window->grid()->cell(7, 1), QStringLiteral("2026-12-17"));
    std::unique_ptr<TfrmStockCell_cght_zx> change;
    TVexaStringGrid *grid = stored ? storedChange(*window, &change)->grid() : window->grid();
    grid->setCurrentGridCell(1, 2); // line 2's drug is looked up
    for (int column : {7, 8, 9})
        grid->setCurrentGridCell(column, 1);
    // Lets handlers queued by the cell changes run before the check.
    QCoreApplication::processEvents();
    QCOMPARE(grid->cell(7, 1), QStringLiteral("2026-12-17"));
    typeDate(grid, 8, 1, QStringLiteral("20291216"));
    // 2029-12-16 minus 24 months plus one day is 2027-12-17; with drug 2's one month it would be
    // 2029-11-17.
    QCOMPARE(grid->cell(7, 1), QStringLiteral("2027-12-17"));
}

void TestContractWindow::aMadeDateIsItsLinesOwn_data()
{
    QTest::addColumn<bool>("stored"); // without dates, and dated in the contract's change
    QTest::newRow("contract") << false;
    QTest::newRow("its change") << true;
}

// Two lines of one drug (24 months) get the same dates, made in opposite directions; then each
// line's validity is corrected alike. The production date made from it follows on its own line,
// the one typed stays on the other, and so the contract is stored.
void TestContractWindow::aMadeDateIsItsLinesOwn()
{
    QFETCH(bool, stored);
    run(QStringLiteral("update DrugInfo set ValidTime=24 where Drug_ID=%1").arg(m_drug1));
    auto window = openWindow();
    child<QLineEdit>(window.get(), "EdtSupplyer")->setText(QStringLiteral("康达医药"));
    fillLine(*window, 1, m_drug1, QStringLiteral("2"), QStringLiteral("10"));
    fillLine(*window, 2, m_drug1, QStringLiteral("3"), QStringLiteral("10"));
    std::unique_ptr<TfrmStockCell_cght_zx> change;
    TVexaStringGrid *grid = stored ? storedChange(*window, &change)->grid() : window->grid();
    typeDate(grid, 7, 1, QStringLiteral("20960101"));
    typeDate(grid, 8, 2, QStringLiteral("20971231"));
    QCOMPARE((QStringList{grid->cell(7, 2), grid->cell(8, 1)}), (QStringList{QStringLiteral("2096-01-01"), QStringLiteral("2097-12-31")}));
    typeDate(grid, 8, 2, QStringLiteral("20980630"));
    typeDate(grid, 8, 1, QStringLiteral("20980630"));
    m_messages->answer(MsgOk);
    QTest::keyClick(grid, Qt::Key_F5);
    QCOMPARE(queryRows(m_set->connection(), QStringLiteral("select ManufacturerTime, ValidTime from Stock_cght where InStock_ID=")
                                                + Sql::text(window->billNumber()).text() + QStringLiteral(" order by Stock_ID")),
             (QStringList{QStringLiteral("2096-01-01|2098-06-30"), QStringLiteral("2096-07-01|2098-06-30")}));
}

void TestContractWindow::printPages_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("pages");
    QTest::newRow("one page's rows") << 3 << 1;
    QTest::newRow("one more") << 4 << 2;
}

void TestContractWindow::printPages()
{
    QFETCH(int, lines);
    QFETCH(int, pages);
    // Three lines per page: 3 lines fit one page, 4 need two.
    m_settings.gNoteOutMaxRow = 3;
    auto window = openWindow();
    QString pageCount, layout;
    window->showReport = [&](Report &report) {
        pageCount = report.variable(QStringLiteral("总页数")).toString();
        layout = report.fileName();
    };
    // Before anything is stored the window has no contract to print and says so.
    window->printBill();
    QCOMPARE(m_messages->last().text(), QStringLiteral("不确定打印内容，请到统计查询-采购合同查询中打印单据！"));
    child<QLineEdit>(window.get(), "EdtSupplyer")->setText(QStringLiteral("康达医药"));
    for (int row = 1; row <= lines; ++row)
        fillLine(*window, row, row % 2 ? m_drug1 : m_drug2, QStringLiteral("1"), QStringLiteral("2"));
    m_messages->answer(MsgOk);
    window->store();
    window->printBill();
    QCOMPARE(pageCount, QString::number(pages));
    // A single page uses the single-page layout; two pages use the other.
    QCOMPARE(layout.endsWith(QStringLiteral("药品采购清单(单页).frf")), pages == 1);
}

void TestContractWindow::thePlanOnlyIntoAnEmptyContract()
{
    auto window = openWindow();
    fillLine(*window, 1, m_drug2, QStringLiteral("1"), QStringLiteral("2"));
    QTest::keyClick(window.get(), Qt::Key_F9);
    QCOMPARE(m_messages->last().text(), QStringLiteral("表单中有数据，不能加载<采购计划>数据，请<保存>或<清除>后操作！"));
    QCOMPARE(window->grid()->cell(2, 1), QStringLiteral("板蓝根"));

    // F4 clears the contract after the question answered here.
    m_messages->answer(MsgOk);
    QTest::keyClick(window.get(), Qt::Key_F4);
    const QString before = window->billNumber();
    QTest::keyClick(window.get(), Qt::Key_F9);
    // The plan's lines come in no fixed order, so drug 1's row is found by the Drug_ID in column
    // 21; drug 2 is on the other of rows 1 and 2.
    const int amoxicillin = window->grid()->cell(21, 1) == QString::number(m_drug1) ? 1 : 2;
    QCOMPARE(window->grid()->cell(10, amoxicillin), QStringLiteral("30"));
    // The plan brings quantities with a price of 0.
    QCOMPARE(window->grid()->cell(11, amoxicillin), QStringLiteral("0"));
    QCOMPARE(window->grid()->cell(22, amoxicillin), QStringLiteral("12"));
    QCOMPARE(window->grid()->cell(22, 3 - amoxicillin), QStringLiteral("4"));
    // 30 + 6 from the two plan lines.
    QCOMPARE(child<QLineEdit>(window.get(), "EdtTotalAmount")->text(), QStringLiteral("36"));
    QVERIFY(window->billNumber().startsWith(QLatin1String("HT")));
    // Loading the plan gives the contract a new number, not the one it had before.
    QVERIFY(window->billNumber() != before);
    // Loading the plan leaves its rows in UpperLowLevel.
    QCOMPARE(scalar(QStringLiteral("select count(*) from UpperLowLevel")), 2.0);
}

void TestContractWindow::salesQuantityKeptByModifyLostByDraft()
{
    auto window = openWindow();
    child<QLineEdit>(window.get(), "EdtSupplyer")->setText(QStringLiteral("康达医药"));
    // Loads the plan directly, bringing the sold amounts into column 22.
    window->loadPlan();
    TVexaStringGrid *grid = window->grid();
    const int row = grid->cell(21, 1) == QString::number(m_drug1) ? 1 : 2;
    grid->setCurrentGridCell(1, row);
    // The picker answers BtnModify by choosing drug '0001' again, the same drug the row already
    // holds.
    onNextModal([](QWidget *dialog) {
        auto *picker = qobject_cast<SearchPickerDialog *>(dialog);
        QVERIFY(picker);
        picker->setSearchText(QStringLiteral("0001"));
        picker->searchNow();
        click(picker, "Button1");
    });
    click(window.get(), "BtnModify");
    QCOMPARE(grid->cell(21, row), QString::number(m_drug1));
    // Changing the line's drug through the picker keeps the sold amount from the plan.
    QCOMPARE(grid->cell(22, row), QStringLiteral("12"));

    m_messages->answer(MsgOk);
    QVERIFY(window->saveDraft());
    // The draft list opens as a modal; Enter on its grid takes the current draft.
    onNextModal([](QWidget *dialog) { QTest::keyClick(dialog->findChild<QWidget *>(QStringLiteral("DBGrid1")), Qt::Key_Return); });
    window->loadDraft();
    QCOMPARE(grid->cell(21, row), QString::number(m_drug1));
    // A line loaded from a draft has no sold amount.
    QCOMPARE(grid->cell(22, row), QString());
    // The memo names the logged-in user as the one who entered the bill.
    QCOMPARE(child<QLineEdit>(window.get(), "EdtMemo")->text(), QStringLiteral("【录单人：") + m_set->login().FUserName + QStringLiteral("】"));
}

void TestContractWindow::closingQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    // 返 回 keeps the window open, as does the countdown running out.
    QTest::newRow("返   回 (also when the countdown ends)") << int(MsgCancel) << false;
    QTest::newRow("放弃保存退出") << int(MsgNo) << true;
    QTest::newRow("退出并存入草稿") << int(MsgYes) << true;
}

void TestContractWindow::closingQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    auto window = openWindow();
    child<QLineEdit>(window.get(), "EdtSupplyer")->setText(QStringLiteral("康达医药"));
    fillLine(*window, 1, m_drug1, QStringLiteral("1"), QStringLiteral("2"));
    // A temporary row under the bill number shows whether closing discards or keeps it.
    run(QStringLiteral("insert into StockInfoTemp_cght (InStock_ID, Drug_ID) values (") + Sql::text(window->billNumber()).text()
        + QStringLiteral(", 1)"));
    m_messages->answer(answer);
    // Storing the draft shows a further notice, answered here.
    if (answer == MsgYes)
        m_messages->answer(MsgOk);
    QCOMPARE(window->close(), closed);
    // The first message shown is the closing question itself.
    const MessageRequest asked = m_messages->shown().value(0).request;
    QCOMPARE(asked.caption, QStringLiteral("QWN6100"));
    QCOMPARE(asked.countdownSeconds, 30);
    QCOMPARE(asked.buttonTexts, (QStringList{QStringLiteral("退出并存入草稿"), QStringLiteral("放弃保存退出"), QStringLiteral("返   回")}));
    // Only 退出并存入草稿 writes a draft row.
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from StockInfoCaoGao_cght"))), answer == MsgYes ? 1 : 0);
    // Only 放弃保存退出 removes the temporary row; the other two answers keep it.
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from StockInfoTemp_cght"))), answer == MsgNo ? 0 : 1);
}

QWN_TEST_MAIN(TestContractWindow)
#include "tst_contractwindow.moc"
