/*
 * Drives the out-stock bill window as a user would, through its grid, keys and dialogs, and checks
 * both what it shows and what it writes to the database. Each test gets a fresh account set from
 * init and opens the window with openWindow. It fills lines with takeBatch, which answers the
 * batch picker through onNextModal, and types with typeIntoCell so that the grid's editor sees
 * each key. Message boxes are answered in order by the scripted answerer, whose answers are queued
 * before the call that shows the box. scalar and run reach the database directly, both to set up
 * data and to read back results.
 */
#include "common/WorkstationSettings.h"
#include "common/widgets/TVexaStringGrid.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "inventory/TfrmOutStockCell.h"
#include "masterdata/PickerSearchBox.h"
#include "masterdata/SearchPickerDialog.h"
#include "platform/report/Report.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/KeyTyping.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/GuardedTest.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qwn;
using namespace qwn::test;

// The out-stock window offscreen on a small shop: a supplier owing 100, a receiving unit, an
// employee, a drug taxed at 17 with batch 20 (20 units bought at 2.00) and batch 21 (8 units at 0).
class TestOutStockCellWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Builds a fresh account set for each test and stocks it: one cabinet, two suppliers with a
    // deleted one between them, an employee, one reason, the drug and its two batches, and the two
    // list report templates.
    void init();
    void cleanup();
    void controlsInBothKinds_data();
    void controlsInBothKinds();
    void withoutPrintRightsAndWithheldColumns();
    void typedNameOpensThePickerWhichFillsTheLine();
    void recalculationWhileTyping_data();
    void recalculationWhileTyping();
    void enterJumps_data();
    void enterJumps();
    void postingAndItsPrint_data();
    void postingAndItsPrint();
    void draftSavedLoadedAndPosted();
    void failedDraftLoadForgetsTheEarlierDraft();
    void closingQuestion_data();
    void closingQuestion();

private:
    std::unique_ptr<TfrmOutStockCell> openWindow(bool purchaseReturn = true);
    void takeBatch(TfrmOutStockCell &window, int row, int stockId, const QString &quantity = QString());
    void typeIntoCell(TVexaStringGrid *grid, int column, int row, const QString &text);
    double scalar(const Sql &sql) { return m_set->connection().query(QStringLiteral("UserQry"), sql).value(0, 0).toDouble(); }
    void run(const Sql &sql) { m_set->connection().execute(QStringLiteral("CommandQry"), sql); }

    std::unique_ptr<AccountSetFixture> m_set;
    std::unique_ptr<ScriptedAnswerer> m_messages;
    WorkstationSettings m_settings;
    int m_drug = 0;
};

void TestOutStockCellWindow::init()
{
    m_set = std::make_unique<AccountSetFixture>();
    // With ckPrinter off in the workstation ini, the window opens with printing unchecked; a test
    // that prints writes its own ini before it opens the window.
    writeIni(QStringLiteral("[system]\nckPrinter=0\n"));
    m_messages = std::make_unique<ScriptedAnswerer>();
    m_settings = WorkstationSettings();
    run(QStringLiteral("delete Cabinet"));
    run(QStringLiteral("insert into Cabinet (Name) values ('药房')"));
    run(QStringLiteral("insert into SupplyerInfo (Name, PY_Code, Pay) values ('康达医药', 'KDYY', 100)"));
    run(QStringLiteral("insert into SupplyerInfo (Name, PY_Code, Pay) values ('作废', 'ZF', 0)"));
    run(QStringLiteral("insert into SupplyerInfo (Name, PY_Code, Pay) values ('仁和药店', 'RHYD', 0)"));
    run(QStringLiteral("delete SupplyerInfo where Name='作废'")); // keys are not places in a list
    run(QStringLiteral("insert into employee (UserName) values ('张三')"));
    // This is the only OtherInfo row, so the reason column's pick list holds exactly an empty
    // entry and this name.
    run(QStringLiteral("insert into OtherInfo (Name) values ('样品')"));
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, Manufacturer, PY_Code, RetailMoney, TradePrice, TradePrice2, ShlV, IsChecked) "
                       "values ('0001', '阿莫西林', '0.25g*24', '某药厂', 'AMXL', 5, 4, 4.5, 17, '1')"));
    // The drug's key is read back rather than assumed, and the batch rows below refer to it.
    m_drug = int(scalar(QStringLiteral("select max(Drug_ID) from DrugInfo")));
    const int supplier = int(scalar(QStringLiteral("select Supplyer_ID from SupplyerInfo where Name='康达医药'")));
    // Batch 20 holds 20 units bought at 2, and batch 21 holds 8 bought at 0. Each is written to
    // both Stock and StockInfo with the same figures, and its lot number, P20 or P21, is what
    // takeBatch types as search text.
    for (const auto &[id, total, price] : {std::tuple{20, 20, 2}, std::tuple{21, 8, 0}}) {
        run(QStringLiteral("insert into Stock (Stock_ID, InStock_ID, Drug_ID, Supplyer_ID, PasselNO, ValidTime, InStockTotal, InPrice, CabinetName) "
                           "values (%1, 'CR1', %2, %3, 'P%1', '2028-06-30', %4, %5, '药房')").arg(id).arg(m_drug).arg(supplier).arg(total).arg(price));
        run(QStringLiteral("insert into StockInfo (Stock_ID, InStock_ID, Drug_ID, Supplyer_ID, InStockTotal, InPrice) values (%1, 'CR1', %2, %3, %4, %5)")
                .arg(id).arg(m_drug).arg(supplier).arg(total).arg(price));
    }
    // The Reports folder is created under the account set's home before the two list templates are
    // copied to the paths Report::templatePath gives; the printing tests need them.
    QDir().mkpath(m_set->home().path() + QStringLiteral("Reports"));
    for (const char *name : {"药品出库清单.frf", "药品出库清单(单页).frf"})
        QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/") + QString::fromUtf8(name), Report::templatePath(QString::fromUtf8(name)));
}

void TestOutStockCellWindow::cleanup()
{
    // The messages are dropped before the fixture, the reverse of the order in which init made
    // them.
    m_messages.reset();
    m_set.reset();
}

std::unique_ptr<TfrmOutStockCell> TestOutStockCellWindow::openWindow(bool purchaseReturn)
{
    // The context hands the window pointers to the fixture's connection and login and to
    // m_settings. The returned window is destroyed at the end of each test, before cleanup resets
    // the fixture.
    WindowContext context;
    context.connection = &m_set->connection();
    context.login = &m_set->login();
    context.settings = &m_settings;
    auto window = std::make_unique<TfrmOutStockCell>(context);
    // As the menu does before the window is shown.
    child<QLabel>(window.get(), "lTitle")->setText(purchaseReturn ? QStringLiteral("采购退货单") : QStringLiteral("其它出库单"));
    // For a purchase return the type is fixed to 采购退货 and its box is disabled. For other out-stock
    // the box stays free and keeps the window's own default, which controlsInBothKinds expects to
    // be 普通出库.
    auto *outType = child<QComboBox>(window.get(), "CmbStockOutType");
    if (purchaseReturn)
        outType->setEditText(QStringLiteral("采购退货"));
    outType->setEnabled(!purchaseReturn);
    window->resize(1280, 800);
    window->show();
    return window;
}

// Types into a grid cell through its in-place editor so that the window's per-key handlers run.
// The first key opens the editor, which is then set to that one character before the rest is typed
// key by key. The text must not be empty, and its first character must be Latin-1 because it is
// sent as a key code.
void TestOutStockCellWindow::typeIntoCell(TVexaStringGrid *grid, int column, int row, const QString &text)
{
    grid->setCurrentGridCell(column, row);
    grid->setFocus();
    grid->setCell(column, row, QString());
    QTest::keyClick(grid, text.at(0).toLatin1());
    auto *editor = grid->findChild<QLineEdit *>(QStringLiteral("InplaceEdit"));
    // QVERIFY returns from this helper only, so the calling test records the failure but keeps
    // running.
    QVERIFY(editor);
    editor->setText(text.left(1));
    typeText(editor, text.mid(1));
}

// The picker opened from the row with the batch's number as search text; its 确 定 on the batch.
void TestOutStockCellWindow::takeBatch(TfrmOutStockCell &window, int row, int stockId, const QString &quantity)
{
    // Column 2 is the name column, the one from which the picker opens.
    TVexaStringGrid *grid = window.grid();
    grid->setCurrentGridCell(2, row);
    // The handler runs on the picker that openLinePicker shows. It sets the search text, then
    // reopens the result set on the one batch, so that the 确 定 button takes exactly that batch
    // whatever the search would list.
    onNextModal([stockId](QWidget *dialog) {
        auto *picker = qobject_cast<SearchPickerDialog *>(dialog);
        QVERIFY(picker);
        picker->searchBox()->edit()->setText(QStringLiteral("P%1").arg(stockId));
        ClientDataSet *result = picker->result();
        result->close();
        result->setCommandText(QStringLiteral("select * from viewStock where Stock_ID=%1").arg(stockId));
        result->open();
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    window.openLinePicker();
    // Column 11 is the quantity; an empty quantity leaves the figures that the batch filled in.
    if (!quantity.isEmpty())
        typeIntoCell(grid, 11, row, quantity);
}

// Each kind of bill numbers itself with its own prefix: CT for a purchase return and QT for other
// out-stock.
void TestOutStockCellWindow::controlsInBothKinds_data()
{
    QTest::addColumn<bool>("purchaseReturn");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("purchase return") << true << QStringLiteral("CT");
    QTest::newRow("other out-stock") << false << QStringLiteral("QT");
}

void TestOutStockCellWindow::controlsInBothKinds()
{
    QFETCH(bool, purchaseReturn);
    QFETCH(QString, prefix);
    auto window = openWindow(purchaseReturn);
    QCOMPARE(window->windowTitle(), QStringLiteral("药品出库管理"));
    QVERIFY(window->billNumber().startsWith(prefix));
    QCOMPARE(window->isPurchaseReturn(), purchaseReturn);
    // The handler box starts on the logged-in user, and the cabinet box on the only cabinet made
    // in init.
    QCOMPARE(child<QComboBox>(window.get(), "edtPayMan")->currentText(), m_set->login().FUserName);
    QCOMPARE(child<QComboBox>(window.get(), "CbxCabinetName")->currentText(), QStringLiteral("药房"));
    QCOMPARE(window->grid()->pickList(21), (QStringList{QString(), QStringLiteral("样品")}));
    // Row 0 holds the column titles.
    QCOMPARE(window->grid()->cell(0, 0), QStringLiteral("序号"));
    QCOMPARE(window->grid()->cell(20, 0), QStringLiteral("库存量"));
    // Columns 22 and 23 are hidden. Column 23 holds the batch's Stock_ID once a batch is taken, as
    // the name-picker test shows.
    QVERIFY(window->grid()->isGridColumnHidden(22) && window->grid()->isGridColumnHidden(23));
    QVERIFY(window->grid()->isReadOnlyColumn(13) && !window->grid()->isReadOnlyColumn(12));
    QVERIFY(!child<QCheckBox>(window.get(), "ckPrinter")->isChecked()); // ckPrinter 0
    QCOMPARE(child<QComboBox>(window.get(), "CmbStockOutType")->currentText(), purchaseReturn ? QStringLiteral("采购退货") : QStringLiteral("普通出库"));
}

// No ini is written this time, so only the user's rights turn printing off: print_it is 0, and the
// content field names three columns to withhold. The check box and the reprint action are both
// disabled, and the withheld columns 1, 17 and 18 are hidden while column 19 stays shown.
void TestOutStockCellWindow::withoutPrintRightsAndWithheldColumns()
{
    writeIni(QString());
    run(QStringLiteral("insert into UserOperation (UserID,Menu_Item,Add_it,delete_it,config_it,print_it,exp_it,content) "
                       "values ('%1','采购及其它出库',1,1,1,0,1,'编号,零售价,批发价')").arg(m_set->login().FUserID));
    auto window = openWindow();
    auto *printBox = child<QCheckBox>(window.get(), "ckPrinter");
    QVERIFY(!printBox->isChecked() && !printBox->isEnabled());
    for (QAction *action : window->findChildren<QAction *>())
        if (action->text() == QStringLiteral("补打印"))
            QVERIFY(!action->isEnabled());
    // The first titled column as well as the later ones.
    QVERIFY(window->grid()->isGridColumnHidden(1));
    QVERIFY(window->grid()->isGridColumnHidden(17) && window->grid()->isGridColumnHidden(18));
    QVERIFY(!window->grid()->isGridColumnHidden(19));
}

void TestOutStockCellWindow::typedNameOpensThePickerWhichFillsTheLine()
{
    auto window = openWindow();
    TVexaStringGrid *grid = window->grid();
    // A name no batch has exactly opens the picker with the typed text; a typed text alone
    // never makes a line.
    grid->setCell(2, 1, QStringLiteral("阿莫"));
    // The picker's search text is captured, and the dialog is closed without a choice.
    QString searched;
    onNextModal([&](QWidget *dialog) {
        searched = qobject_cast<SearchPickerDialog *>(dialog)->searchBox()->edit()->text();
        dialog->close();
    });
    // Moving to column 3 and back onto the name cell is what opens the picker here.
    grid->setCurrentGridCell(3, 1);
    grid->setCurrentGridCell(2, 1);
    QCOMPARE(searched, QStringLiteral("阿莫"));
    // With the picker closed, column 23 stays empty because no batch was taken.
    QCOMPARE(grid->cell(23, 1), QString());

    takeBatch(*window, 1, 20);
    // Taking batch 20 fills the whole line: quantity 20 at 2.00, taxed amount 20 × 2 × 1.17 =
    // 46.8, the batch's 20 units in column 20 and its Stock_ID in column 23.
    QCOMPARE((QStringList{grid->cell(1, 1), grid->cell(10, 1), grid->cell(11, 1), grid->cell(12, 1), grid->cell(16, 1), grid->cell(20, 1),
                          grid->cell(23, 1)}),
             (QStringList{QStringLiteral("0001"), QStringLiteral("药房"), QStringLiteral("20.0000"), QStringLiteral("2.00000000"),
                          QStringLiteral("46.8000"), QStringLiteral("20.00"), QStringLiteral("20")}));
    // After a batch is taken, the cursor waits on the quantity.
    QCOMPARE(grid->currentGridColumn(), 11);
    // The stock box shows both batches of the drug, 20 + 8 = 28, while the amount and tax boxes
    // sum the one line: 20.00 and 46.8.
    QCOMPARE(child<QLineEdit>(window.get(), "edtCurInStockTotal")->text(), QStringLiteral("28"));
    QCOMPARE(child<QLineEdit>(window.get(), "edtThisAmount")->text(), QStringLiteral("20.00"));
    QCOMPARE(child<QLineEdit>(window.get(), "edtTotalShlMoney")->text(), QStringLiteral("46.8"));
    // Now the name is that of a batch in stock: selecting it again opens nothing.
    grid->setCurrentGridCell(2, 1);
    QCOMPARE(grid->currentGridColumn(), 2);
    QVERIFY(m_messages->shown().isEmpty());
}

// Each row types into one cell of a line filled from batch 20 (20 units at 2.00, rate 17). It then
// reads the amount, the taxed price, the taxed amount and the quantity total after leaving the
// cell.
void TestOutStockCellWindow::recalculationWhileTyping_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // 出库金额|含税单价|含税金额|合计数量
    QTest::newRow("quantity 5 at 2.00") << 11 << QStringLiteral("5") << QStringLiteral("10.0000|2.3400|11.7000|5");
    // Price 3 against the filled quantity of 20 gives 60, 3 × 1.17 = 3.51 and 70.2, with the total
    // still at 20.
    QTest::newRow("price typed") << 12 << QStringLiteral("3") << QStringLiteral("60.0000|3.5100|70.2000|20");
    // "5" recalculated the cells; the letter after it leaves them, and the quantity total keeps its last sum.
    QTest::newRow("a letter leaves the cells and totals") << 11 << QStringLiteral("5x")
                                                          << QStringLiteral("10.0000|2.3400|11.7000|20");
}

void TestOutStockCellWindow::recalculationWhileTyping()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    auto window = openWindow();
    takeBatch(*window, 1, 20);
    TVexaStringGrid *grid = window->grid();
    typeIntoCell(grid, column, 1, typed);
    // Moving to the reason column ends the edit before the cells are read.
    grid->setCurrentGridCell(21, 1);
    QCOMPARE((QStringList{grid->cell(13, 1), grid->cell(15, 1), grid->cell(16, 1), child<QLineEdit>(window.get(), "edtTotalCount")->text()})
                 .join(QLatin1Char('|')),
             expected);
}

// Return moves from the name to the quantity, from the quantity to the price, from the price to
// the reason, and from the reason to the first column of the next line. On a line with no batch it
// sends the cursor back to column 1 of the same line.
void TestOutStockCellWindow::enterJumps_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("withBatch");
    QTest::addColumn<int>("toColumn");
    QTest::addColumn<int>("toRow");
    QTest::newRow("name to quantity") << 2 << true << 11 << 1;
    QTest::newRow("quantity to price") << 11 << true << 12 << 1;
    QTest::newRow("price to reason") << 12 << true << 21 << 1;
    QTest::newRow("reason to the next line") << 21 << true << 1 << 2;
    QTest::newRow("a line without batch") << 11 << false << 1 << 1;
}

void TestOutStockCellWindow::enterJumps()
{
    QFETCH(int, from);
    QFETCH(bool, withBatch);
    QFETCH(int, toColumn);
    QFETCH(int, toRow);
    auto window = openWindow();
    if (withBatch)
        takeBatch(*window, 1, 20);
    TVexaStringGrid *grid = window->grid();
    grid->setCurrentGridCell(from, 1);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->currentGridColumn(), toColumn);
    QCOMPARE(grid->currentGridRow(), toRow);
    QVERIFY(m_messages->shown().isEmpty());
}

void TestOutStockCellWindow::postingAndItsPrint_data()
{
    QTest::addColumn<bool>("purchaseReturn");
    QTest::addColumn<bool>("print");
    QTest::newRow("purchase return, printed") << true << true;
    QTest::newRow("other out-stock, printed") << false << true;
    QTest::newRow("purchase return, not printed") << true << false;
}

void TestOutStockCellWindow::postingAndItsPrint()
{
    QFETCH(bool, purchaseReturn);
    QFETCH(bool, print);
    // An empty ini leaves the print box at its default, which the printed rows need checked; the
    // unprinted row writes ckPrinter=0 as init does.
    writeIni(print ? QString() : QStringLiteral("[system]\nckPrinter=0\n"));
    // The company name set on the login heads the printed list.
    m_set->login().gCompanyName = QStringLiteral("仁心大药房");
    auto window = openWindow(purchaseReturn);
    QString pdf;
    // The report that would be shown is exported to a PDF instead, and the end of the test reads
    // its text.
    window->showReport = [&](Report &report) {
        pdf = m_set->home().path() + QStringLiteral("list.pdf");
        QVERIFY(report.exportPdf(pdf).ok());
    };
    // The box takes the supplier for a return and the receiving unit for other out-stock; both
    // lines are later found keyed to the one named here.
    child<QLineEdit>(window.get(), "CbxSupplyer")->setText(purchaseReturn ? QStringLiteral("康达医药") : QStringLiteral("仁和药店"));
    takeBatch(*window, 1, 20, QStringLiteral("5"));
    takeBatch(*window, 2, 21, QStringLiteral("3"));
    // Bought at 0, the second batch needs a price first.
    m_messages->answer(MsgOk);
    // F5 posts; the price check stops the post before any question is asked, and the queued MsgOk
    // closes the warning.
    QTest::keyClick(window->grid(), Qt::Key_F5);
    QCOMPARE(m_messages->texts().value(0), QStringLiteral("第2行，不允许出库单中有出库价格小于等于零，请查！"));
    typeIntoCell(window->grid(), 12, 2, QStringLiteral("1"));
    m_messages->answer(MsgOk);
    // The second queued MsgOk answers the confirmation that postBill asks for before it writes
    // anything.
    window->postBill();
    QCOMPARE(m_messages->texts().value(1), QStringLiteral("确定将这批药品出库吗？按此确定后将不能对录入数据进行修改，请仔细核对？"));
    const QString number = window->billNumber();
    QVERIFY(number.startsWith(purchaseReturn ? QStringLiteral("CT") : QStringLiteral("QT")));
    // The number read after posting is the posted bill's, and that bill has one StockOutInfo row
    // per line.
    QCOMPARE(scalar(QStringLiteral("select count(*) from StockOutInfo where OutStock_ID=") + Sql::text(number).text()), 2.0);
    // Every line keeps the key of the supplier or receiver named in the box (the second for other
    // out-stock bills).
    QCOMPARE(scalar(QStringLiteral("select count(*) from StockOutInfo O, SupplyerInfo S where O.Supplyer_ID=S.Supplyer_ID and S.Name=")
                    + Sql::text(child<QLineEdit>(window.get(), "CbxSupplyer")->text()).text() + QStringLiteral(" and O.OutStock_ID=")
                    + Sql::text(number).text()),
             2.0);
    // Stock falls from 20 + 8 = 28, by 5 and then by 3, to 20.
    QCOMPARE(scalar(QStringLiteral("select sum(InStockTotal) from Stock")), 20.0);
    QCOMPARE(window->grid()->cell(1, 1), QString());
    QCOMPARE(child<QLineEdit>(window.get(), "edtTotalCount")->text(), QStringLiteral("0"));
    QVERIFY(!child<QLineEdit>(window.get(), "CbxSupplyer")->text().isEmpty()); // kept for the next bill
    // 11.7 + 3 × 1.17
    QCOMPARE(scalar(QStringLiteral("select Pay from SupplyerInfo where Name='康达医药'")), purchaseReturn ? 84.79 : 100.0);
    if (!print) {
        QCOMPARE(m_messages->last().text(), QStringLiteral("本单据出库完毕！"));
        QVERIFY(pdf.isEmpty());
        return;
    }
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(purchaseReturn ? QStringLiteral("仁心大药房采购退货清单") : QStringLiteral("仁心大药房其它出库清单")), qPrintable(text));
    // A purchase return prints its number joined to its AID from A_Instock_ID; other out-stock
    // prints the number alone.
    const QString aid = QString::number(int(scalar(QStringLiteral("select AID from A_Instock_ID where InStock_ID=") + Sql::text(number).text())));
    QVERIFY2(text.contains(purchaseReturn ? number + QLatin1Char('-') + aid : number), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("15.21")), qPrintable(text)); // the posted taxed total
}

// F7 saves the bill as a draft and clears it. F8 loads it back through the draft list, whose first
// row is picked by Return on DBGrid1. Posting it then removes the draft's rows.
void TestOutStockCellWindow::draftSavedLoadedAndPosted()
{
    auto window = openWindow(false);
    child<QLineEdit>(window.get(), "CbxSupplyer")->setText(QStringLiteral("仁和药店"));
    child<QLineEdit>(window.get(), "edtPayMemo")->setText(QStringLiteral("赠品"));
    takeBatch(*window, 1, 20, QStringLiteral("4"));
    m_messages->answer(MsgOk);
    QTest::keyClick(window->grid(), Qt::Key_F7);
    QCOMPARE(m_messages->last().text(), QStringLiteral("本单据已存入草稿！"));
    const QString draft = window->billNumber();
    QVERIFY(draft.startsWith(QStringLiteral("QT")));
    QCOMPARE(window->grid()->cell(1, 1), QString());

    onNextModal([](QWidget *dialog) { QTest::keyClick(dialog->findChild<QWidget *>(QStringLiteral("DBGrid1")), Qt::Key_Return); });
    QTest::keyClick(window->grid(), Qt::Key_F8);
    QCOMPARE(window->grid()->cell(1, 1), QStringLiteral("0001"));
    QCOMPARE(window->grid()->cell(11, 1), QStringLiteral("4"));
    // A loaded draft's memo comes back prefixed with the name of the user who recorded it.
    QCOMPARE(child<QLineEdit>(window.get(), "edtPayMemo")->text(), QStringLiteral("【录单人：") + m_set->login().FUserName + QStringLiteral("】赠品"));
    QCOMPARE(child<QLineEdit>(window.get(), "edtTotalCount")->text(), QStringLiteral("4"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from OutStockCaoGao where OutStock_ID=") + Sql::text(draft).text()), 1.0);

    m_messages->answer(MsgOk);
    window->postBill();
    QCOMPARE(m_messages->last().text(), QStringLiteral("本单据出库完毕！"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from OutStockCaoGao")), 0.0);
}

// A draft that cannot be loaded leaves an empty bill; the draft loaded before it must survive the
// posting of whatever is entered next.
void TestOutStockCellWindow::failedDraftLoadForgetsTheEarlierDraft()
{
    auto window = openWindow();
    child<QLineEdit>(window.get(), "CbxSupplyer")->setText(QStringLiteral("康达医药"));
    takeBatch(*window, 1, 20, QStringLiteral("2"));
    m_messages->answer(MsgOk);
    QVERIFY(window->saveDraft());
    const auto pickFirst = [](QWidget *dialog) {
        QTest::keyClick(dialog->findChild<QWidget *>(QStringLiteral("DBGrid1")), Qt::Key_Return);
    };
    onNextModal(pickFirst);
    window->loadDraft();
    QCOMPARE(window->grid()->cell(1, 1), QStringLiteral("0001"));
    // With gBillMaxRowLess1 set to 0, the one-line draft counts as too long, so the second load is
    // refused and leaves an empty grid.
    m_set->login().gBillMaxRowLess1 = 0;
    onNextModal(pickFirst);
    window->loadDraft();
    QCOMPARE(m_messages->last().text(), QStringLiteral("草稿中的记录数已超本单，不能加载！"));
    QCOMPARE(window->grid()->cell(1, 1), QString());
    child<QLineEdit>(window.get(), "CbxSupplyer")->setText(QStringLiteral("康达医药"));
    takeBatch(*window, 1, 20, QStringLiteral("1"));
    m_messages->answer(MsgOk);
    window->postBill();
    QCOMPARE(m_messages->last().text(), QStringLiteral("本单据出库完毕！"));
    // The bill posted after the refusal is a new one, so the draft saved earlier is still there.
    QCOMPARE(scalar(QStringLiteral("select count(distinct OutStock_ID) from OutStockCaoGao")), 1.0);
}

// Each row gives the answer to the closing question, whether a handler is set, whether close
// succeeds, and how many drafts remain.
void TestOutStockCellWindow::closingQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("handler");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("drafts");
    QTest::newRow("返   回 (also when the countdown ends)") << int(MsgCancel) << true << false << 1;
    QTest::newRow("放弃保存退出 keeps the loaded draft") << int(MsgNo) << true << true << 1;
    QTest::newRow("退出并存入草稿") << int(MsgYes) << true << true << 1;
    // Saving a draft on close needs a handler; without one the window stays open and the loaded
    // draft stays as it was.
    QTest::newRow("退出并存入草稿 without 经手人") << int(MsgYes) << false << false << 1;
}

void TestOutStockCellWindow::closingQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, handler);
    QFETCH(bool, closed);
    QFETCH(int, drafts);
    auto window = openWindow();
    child<QLineEdit>(window.get(), "CbxSupplyer")->setText(QStringLiteral("康达医药"));
    takeBatch(*window, 1, 20, QStringLiteral("2"));
    // The draft is saved and loaded back, so the window holds a loaded draft when it is asked to
    // close.
    m_messages->answer(MsgOk);
    QVERIFY(window->saveDraft());
    onNextModal([](QWidget *dialog) { QTest::keyClick(dialog->findChild<QWidget *>(QStringLiteral("DBGrid1")), Qt::Key_Return); });
    window->loadDraft();
    if (!handler)
        child<QComboBox>(window.get(), "edtPayMan")->setCurrentText(QString());
    // Earlier messages are cleared so that the closing question is the first one shown.
    m_messages->clear();
    m_messages->answer(answer);
    // Saving the draft on close shows its own message, which needs a second answer.
    if (answer == MsgYes && handler)
        m_messages->answer(MsgOk);
    QCOMPARE(window->close(), closed);
    const MessageRequest asked = m_messages->shown().value(0).request;
    QCOMPARE(asked.text, QStringLiteral("系统提示:\r       请 选 择 对 本 单 据 的 处 理 方 式 ！      "));
    QCOMPARE(asked.caption, QStringLiteral("QWN6100"));
    QCOMPARE(asked.countdownSeconds, 30);
    QCOMPARE(asked.kind, int(MsgBoxThreeButtons));
    QCOMPARE(asked.buttonTexts, (QStringList{QStringLiteral("退出并存入草稿"), QStringLiteral("放弃保存退出"), QStringLiteral("返   回")}));
    if (!handler)
        QCOMPARE(m_messages->texts().value(1), QStringLiteral("请选择经手人"));
    // Every answer leaves one draft: returning and leaving unsaved both keep the loaded draft, and
    // saving on close replaces it with one new draft.
    QCOMPARE(int(scalar(QStringLiteral("select count(distinct OutStock_ID) from OutStockCaoGao"))), drafts);
}

QWN_TEST_MAIN(TestOutStockCellWindow)
#include "tst_outstockcellwindow.moc"
