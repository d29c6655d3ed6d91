/*
 * Drives the stock-in window TfrmStockCell offscreen against a small account set and checks the
 * grid, the boxes and the rows that posting or drafting writes. The tests work by setting cells,
 * typing into the grid's in-place editor and pressing the window's function keys. Qt runs init()
 * before each test function and each data row, so every row starts from the same fresh shop, and
 * cleanup() drops it afterwards. ScriptedAnswerer holds queued answers for the window's questions
 * and records the messages shown, and most tests compare against those. The date tests depend on
 * the three drugs' stored shelf lives: 24 months, "0" and none.
 */
#include "data/Sql.h"
#include "common/WorkstationSettings.h"
#include "common/widgets/TVexaStringGrid.h"
#include "common/widgets/WindowContext.h"
#include "masterdata/SearchPickerDialog.h"
#include "platform/report/Report.h"
#include "platform/sheet/TableExport.h"
#include "purchasing/StockInPickers.h"
#include "purchasing/TfrmStockCell.h"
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

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QApplication>
#include <QTest>

using namespace qwn;
using namespace qwn::test;
using namespace Qt::StringLiterals;

namespace {

// Validity dates two and three years ahead of today, in the yyyyMMdd form typed into the grid.
// aRefusedCheckNamesTheLine shows that the line check refuses today's date while kValid on the
// other line passes.
const QString kValid = QDate::currentDate().addYears(2).toString(QStringLiteral("yyyyMMdd"));
const QString kLater = QDate::currentDate().addYears(3).toString(QStringLiteral("yyyyMMdd"));

// The production date a validity typed as yyyyMMdd makes with a shelf life of 24 months.
QString productionOf(const QString &validity)
{
    // Goes back 24 months, then forward one day, and writes the result in the grid's yyyy-MM-dd
    // form. For example, a validity on the last day of a month gives the first day of the next
    // month, two years earlier.
    return QDate::fromString(validity, QStringLiteral("yyyyMMdd")).addMonths(-24).addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// The stock-in window offscreen on a small shop: one warehouse, one supplier, one employee, a
// drug with a shelf life of 24 months and tax rate 13, one with shelf life "0", one with none
// stored.
class TestStockCellWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void controlsInBothModes_data();
    void controlsInBothModes();
    void recalculationWhileTyping_data();
    void recalculationWhileTyping();
    void datesFilledFromTheShelfLife_data();
    void datesFilledFromTheShelfLife();
    void aCorrectedDateMakesTheOtherAgain_data();
    void aCorrectedDateMakesTheOtherAgain();
    void aMadeDateFollowsItsOwnSource_data();
    void aMadeDateFollowsItsOwnSource();
    void aMadeDateIsItsLinesOwn_data();
    void aMadeDateIsItsLinesOwn();
    void enterJumps_data();
    void enterJumps();
    void functionKeysAnywhere_data();
    void functionKeysAnywhere();
    void postingAndItsPrint_data();
    void postingAndItsPrint();
    void keysOfTheChosenNames_data();
    void keysOfTheChosenNames();
    void rightsLockTheirControls_data();
    void rightsLockTheirControls();
    void aRefusedCheckNamesTheLine();
    void draftSavedLoadedAndPosted();
    void closingQuestion_data();
    void closingQuestion();
    void importTakesTheDrugOfItsNumber();
    void contractModeSwitch();

private:
    std::unique_ptr<TfrmStockCell> openWindow(const QString &title = QStringLiteral("采购入库单"));
    void fillLine(TfrmStockCell &window, int row, const QString &drugNo, const QString &quantity = QStringLiteral("2"),
                  const QString &price = QStringLiteral("10"));
    void typeIntoCell(TVexaStringGrid *grid, int column, int row, const QString &text);
    void loadTheDraft(TfrmStockCell &window);
    // Returns the first column of the first row as a double. The tests use it for counts, sums and
    // keys.
    double scalar(const QString &sql) { return m_set->connection().query(QStringLiteral("UserQry"), sql).value(0, 0).toDouble(); }
    // Runs a statement for the setup. Nothing comes back, so a failing statement shows up only in
    // the checks that follow.
    void run(const QString &sql) { m_set->connection().execute(QStringLiteral("CommandQry"), sql); }

    // A new fixture is made in init() and dropped in cleanup(), so no test sees another test's
    // rows.
    std::unique_ptr<AccountSetFixture> m_set;
    std::unique_ptr<ScriptedAnswerer> m_messages;
    // Reset in init() so that settings changed by one test do not reach the next. Every window
    // holds a pointer to it, so it has to outlive the windows, which the test functions destroy at
    // the end of their scope.
    WorkstationSettings m_settings;
    // The Drug_IDs of 0001 and 0002. fillLine and several tests write them into the hidden column
    // 21.
    int m_drug1 = 0;
    int m_drug2 = 0;
};

void TestStockCellWindow::init()
{
    m_set = std::make_unique<AccountSetFixture>();
    // Printing after posting starts off. postingAndItsPrint and rightsLockTheirControls write
    // their own ini, and aMadeDateIsItsLinesOwn writes one that also has a search setting.
    writeIni(QStringLiteral("[system]\nrkPrinter=0\n"));
    m_messages = std::make_unique<ScriptedAnswerer>();
    m_settings = WorkstationSettings();
    // Clearing the table leaves 药房 as the only warehouse, which controlsInBothModes expects as the
    // combo box's text and in column 20's pick list.
    run(QStringLiteral("delete Cabinet"));
    run(QStringLiteral("insert into Cabinet (Name) values ('药房')"));
    run(QStringLiteral("insert into SupplyerInfo (Name, Pay) values ('康达医药', 0)"));
    run(QStringLiteral("insert into employee (UserName) values ('张三')"));
    // Drug 0001 has retail price 20, trade prices 18 and 19, tax rate 13 and a shelf life of 24
    // months. 0002 stores 0 for both, and 0003 stores a NULL shelf life. The date tests expect
    // both of those to count as one month.
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, Manufacturer, RetailMoney, TradePrice, TradePrice2, ShlV, ValidTime) "
                       "values ('0001', '阿莫西林', '0.25g*24', '某药厂', 20, 18, 19, 13, 24)"));
    // Read right after each insert, so max(Drug_ID) is the key of the drug just added.
    m_drug1 = int(scalar(QStringLiteral("select max(Drug_ID) from DrugInfo")));
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, Manufacturer, RetailMoney, TradePrice, TradePrice2, ShlV, ValidTime) "
                       "values ('0002', '板蓝根', '10g*20', '某药厂', 12, 11, 10, 0, 0)"));
    m_drug2 = int(scalar(QStringLiteral("select max(Drug_ID) from DrugInfo")));
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, Manufacturer, RetailMoney, TradePrice, TradePrice2, ShlV, ValidTime) "
                       "values ('0003', '维生素C', '0.1g*100', '某药厂', 5, 4, 4, 0, NULL)"));
    // Without the right to change prices, columns 16 to 18 open read-only. enterJumps and
    // rightsLockTheirControls set this right per row before opening the window.
    m_set->login().FInStockChangePrice = 0;
    // Copies both purchase-list templates from the source tree to where Report::templatePath
    // points, so the print in postingAndItsPrint can load them.
    QDir().mkpath(m_set->home().path() + QStringLiteral("Reports"));
    for (const char *name : {"药品采购清单.frf", "药品采购清单(单页).frf"})
        QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/") + QString::fromUtf8(name), Report::templatePath(QString::fromUtf8(name)));
}

void TestStockCellWindow::cleanup()
{
    // Released in the reverse order of their creation in init().
    m_messages.reset();
    m_set.reset();
}

std::unique_ptr<TfrmStockCell> TestStockCellWindow::openWindow(const QString &title)
{
    // The window reaches the connection, login and settings through these pointers, so the fixture
    // and m_settings must live longer than it.
    WindowContext context;
    context.connection = &m_set->connection();
    context.login = &m_set->login();
    context.settings = &m_settings;
    auto window = std::make_unique<TfrmStockCell>(context);
    // As the menu does before the window is shown.
    child<QLabel>(window.get(), "lTitle")->setText(title);
    // A fixed size means the golden snapshot and the clicks aimed at cell rectangles start from
    // the same geometry on every run.
    window->resize(1280, 800);
    window->show();
    return window;
}

void TestStockCellWindow::fillLine(TfrmStockCell &window, int row, const QString &drugNo, const QString &quantity, const QString &price)
{
    TVexaStringGrid *grid = window.grid();
    // Only 0001 is singled out. Any other number gets 0002's name, tax rate 0 and 0002's key.
    const bool first = drugNo == QStringLiteral("0001");
    // The cells for columns 1 to 22 in order: number, name, unit and maker in 1 to 4; empty 5 to
    // 7, so there is no production date; kValid as the validity in 8; batch B1 in 9; quantity in
    // 10 and price in 11; tax rate in 13; sale prices 25, 22 and 23 in 16 to 18; 合格 in 19; empty
    // warehouse in 20; Drug_ID in 21.
    const QStringList cells = {drugNo, first ? QStringLiteral("阿莫西林") : QStringLiteral("板蓝根"), QStringLiteral("g"), QStringLiteral("某药厂"),
                               QString(), QString(), QString(), kValid, QStringLiteral("B1"), quantity, price, QString(),
                               first ? QStringLiteral("13") : QStringLiteral("0"), QString(), QString(), QStringLiteral("25"),
                               QStringLiteral("22"), QStringLiteral("23"), QStringLiteral("合格"), QString(),
                               QString::number(first ? m_drug1 : m_drug2), QString()};
    for (int c = 1; c <= cells.size(); ++c)
        grid->setCell(c, row, cells[c - 1]);
    // Moves to the quantity cell first, so the editor opened for the retype below belongs to that
    // cell.
    grid->setCurrentGridCell(10, row);
    typeIntoCell(grid, 10, row, quantity); // the amounts follow the quantity
}

// The draft saved last, chosen in the draft picker (F8).
void TestStockCellWindow::loadTheDraft(TfrmStockCell &window)
{
    // Registered before F8 so that the hook can answer the draft picker the window opens modally.
    // Return in the picker's DBGrid1 chooses the selected row.
    onNextModal([](QWidget *dialog) { QTest::keyClick(dialog->findChild<QWidget *>(QStringLiteral("DBGrid1")), Qt::Key_Return); });
    QTest::keyClick(window.grid(), Qt::Key_F8);
}

void TestStockCellWindow::typeIntoCell(TVexaStringGrid *grid, int column, int row, const QString &text)
{
    // Moving the current cell first ties the editor opened below to this column and row.
    grid->setCurrentGridCell(column, row);
    // The editors of cells left before are gone, so that the one found is this cell's.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    grid->setFocus();
    // The first character only opens the editor. The full text is typed over a selection below, so
    // that first character is not doubled.
    QTest::keyClick(grid, text.at(0).toLatin1()); // opens the cell's editor
    auto *editor = grid->findChild<QLineEdit *>(QStringLiteral("InplaceEdit"));
    // A QVERIFY that fails here returns from this helper only. The calling test goes on and
    // records its own later failures.
    QVERIFY(editor);
    // Typed over whatever the cell held, as the user does; the cell was not emptied first.
    editor->selectAll();
    typeText(editor, text);
}

void TestStockCellWindow::controlsInBothModes_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("golden");
    QTest::newRow("purchase") << QStringLiteral("采购入库单") << QStringLiteral("CR") << QStringLiteral("stockcell_purchase");
    QTest::newRow("other") << QStringLiteral("其它入库单") << QStringLiteral("QR") << QStringLiteral("stockcell_other");
}

void TestStockCellWindow::controlsInBothModes()
{
    QFETCH(QString, title);
    QFETCH(QString, prefix);
    QFETCH(QString, golden);
    auto window = openWindow(title);
    // Both modes share this window title. The mode shows in lTitle, the bill prefix and the
    // snapshot.
    QCOMPARE(window->windowTitle(), QStringLiteral("药品采购入库管理"));
    QVERIFY(window->billNumber().startsWith(prefix));
    QCOMPARE(child<QComboBox>(window.get(), "CmbHandler")->currentText(), m_set->login().FUserName);
    QCOMPARE(child<QComboBox>(window.get(), "CmbCabinet")->currentText(), QStringLiteral("药房"));
    // The warehouse column's pick list has an empty entry before the only warehouse.
    QCOMPARE(window->grid()->pickList(20), (QStringList{QString(), QStringLiteral("药房")}));
    // Column 21 holds the Drug_ID that fillLine writes, and it is never shown.
    QVERIFY(window->grid()->isGridColumnHidden(21));
    QVERIFY(window->grid()->isReadOnlyColumn(16)); // no right to change prices
    QVERIFY(!child<QCheckBox>(window.get(), "CheckBox1")->isChecked()); // rkPrinter 0
    // Compared with tests/purchasing/golden/<row golden>.txt, one file per mode.
    compareWithGolden(windowSnapshot(window.get()), QStringLiteral("tests/purchasing/golden/") + golden + QStringLiteral(".txt"));
}

void TestStockCellWindow::recalculationWhileTyping_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QStringList>("expected"); // 11, 12, 14, 15
    // Typing the tax-inclusive price works back to the price: 11.3 / 1.13 gives 10.00000000,
    // written to eight places, and the amount is 2 × 10 = 20.0000. The typed cell keeps the text
    // as typed, and 2 × 11.3 gives 22.6000.
    QTest::newRow("tax-inclusive price") << 14 << QStringLiteral("11.3") << QStringLiteral("9")
                                         << QStringList{QStringLiteral("10.00000000"), QStringLiteral("20.0000"), QStringLiteral("11.3"),
                                                        QStringLiteral("22.6000")};
    // With price 10 set beforehand, typing quantity 2 gives amount 20.0000, tax-inclusive price 10
    // × 1.13 = 11.3000 and tax-inclusive amount 22.6000. The price cell keeps its 10.
    QTest::newRow("quantity") << 10 << QStringLiteral("2") << QStringLiteral("10")
                              << QStringList{QStringLiteral("10"), QStringLiteral("20.0000"), QStringLiteral("11.3000"), QStringLiteral("22.6000")};
    // The price starts empty, so the typed 10 alone produces the same amounts as the quantity row.
    QTest::newRow("price") << 11 << QStringLiteral("10") << QString()
                           << QStringList{QStringLiteral("10"), QStringLiteral("20.0000"), QStringLiteral("11.3000"), QStringLiteral("22.6000")};
}

void TestStockCellWindow::recalculationWhileTyping()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, price);
    QFETCH(QStringList, expected);
    auto window = openWindow();
    TVexaStringGrid *grid = window->grid();
    // The line gets drug 0001 with quantity 2 and tax rate 13 on row 1. The price comes from the
    // data row, and it is empty in the row that types the price.
    for (const auto &[c, text] : QList<std::pair<int, QString>>{{1, QStringLiteral("0001")}, {2, QStringLiteral("阿莫西林")},
                                                                 {10, QStringLiteral("2")}, {11, price}, {13, QStringLiteral("13")},
                                                                 {21, QString::number(m_drug1)}})
        grid->setCell(c, 1, text);
    typeIntoCell(grid, column, 1, typed);
    // Columns 11, 12, 14 and 15 are the price, the amount, the tax-inclusive price and the
    // tax-inclusive amount, in the order of the expected list.
    QCOMPARE((QStringList{grid->cell(11, 1), grid->cell(12, 1), grid->cell(14, 1), grid->cell(15, 1)}), expected);
}

void TestStockCellWindow::datesFilledFromTheShelfLife_data()
{
    QTest::addColumn<QString>("drugNo");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byEnter"); // else the cell is left by a click on the next one
    QTest::addColumn<QString>("kept"); // the cell afterwards
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("message"); // empty: none
    // The refusal text takes the row number, the column's name and the text exactly as typed. %1
    // is the column and %2 the date.
    const QString refused = QStringLiteral("第1行%1“%2”不是有效的日期，日期格式必须6位或8位：yyyymm或yyyymmdd");
    // A six-digit yyyymm production date: the validity is the production month plus 24 months less
    // one day, which is the inverse of productionOf.
    QTest::newRow("24 months") << QStringLiteral("0001") << 7 << QStringLiteral("202601") << true << QStringLiteral("2026-01-1")
                               << QStringLiteral("2027-12-31") << QString();
    // Eight digits are read as the whole day, so the validity is the day before the same date two
    // years later.
    QTest::newRow("a whole day, not its first six digits")
        << QStringLiteral("0001") << 7 << QStringLiteral("20260115") << true << QStringLiteral("2026-01-15") << QStringLiteral("2028-01-14")
        << QString();
    // A shelf life stored as "0" counts as one month: the validity is the day before the same day
    // one month on. This row leaves the cell by a click instead of Enter.
    QTest::newRow("\"0\" is one month") << QStringLiteral("0002") << 7 << QStringLiteral("20260301") << false
                                      << QStringLiteral("2026-03-01") << QStringLiteral("2026-03-31") << QString();
    // A NULL shelf life also counts as one month. Typing the validity into column 8 makes the
    // production date one month back plus one day.
    QTest::newRow("none stored is one month") << QStringLiteral("0003") << 8 << QStringLiteral("20260331") << true
                                              << QStringLiteral("2026-03-31") << QStringLiteral("2026-03-01") << QString();
    // Going back from the validity uses 24 months, the same arithmetic as productionOf.
    QTest::newRow("back from the validity") << QStringLiteral("0001") << 8 << QStringLiteral("20271231") << true
                                            << QStringLiteral("2027-12-31") << QStringLiteral("2026-01-01") << QString();
    // An impossible date is said and kept as typed, and makes no other date, also on the way
    // ("2025-02-3" is a date).
    QTest::newRow("month 13") << QStringLiteral("0001") << 8 << QStringLiteral("20251340") << true << QStringLiteral("20251340")
                              << QString() << refused.arg(QStringLiteral("有效期"), QStringLiteral("20251340"));
    QTest::newRow("30 February") << QStringLiteral("0001") << 8 << QStringLiteral("2025-02-30") << true << QStringLiteral("2025-02-30")
                                 << QString() << refused.arg(QStringLiteral("有效期"), QStringLiteral("2025-02-30"));
    // Leaving by a click must refuse as well, and the message then names the production-date
    // column.
    QTest::newRow("30 February, left by a click") << QStringLiteral("0001") << 7 << QStringLiteral("2025-02-30") << false
                                                  << QStringLiteral("2025-02-30") << QString()
                                                  << refused.arg(QStringLiteral("生产日期"), QStringLiteral("2025-02-30"));
}

void TestStockCellWindow::datesFilledFromTheShelfLife()
{
    QFETCH(QString, drugNo);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(bool, byEnter);
    QFETCH(QString, kept);
    QFETCH(QString, other);
    QFETCH(QString, message);
    auto window = openWindow();
    TVexaStringGrid *grid = window->grid();
    // The drug number and its key are set straight into the cells, with the key read from DrugInfo
    // by that number.
    grid->setCell(1, 1, drugNo);
    grid->setCell(21, 1, QString::number(int(scalar(QStringLiteral("select Drug_ID from DrugInfo where DrugNo=") + Sql::text(drugNo).text()))));
    // Starting from another cell makes the later entry into column 1 a real move, which the
    // comment below ties to the lookup.
    grid->setCurrentGridCell(5, 1);
    grid->setCurrentGridCell(1, 1); // the window looks the drug up
    grid->setCurrentGridCell(5, 1);
    typeIntoCell(grid, column, 1, typed);
    // Checked while the editor is still open, so a date made on each keystroke would show up here.
    QVERIFY(grid->cell(column == 7 ? 8 : 7, 1).isEmpty()); // nothing while the date is typed
    if (byEnter) {
        QTest::keyClick(grid->findChild<QLineEdit *>(QStringLiteral("InplaceEdit")), Qt::Key_Return);
    } else {
        // Leaving by moving to the batch column. QTRY polls until either a message is expected or
        // the typed cell no longer holds its raw text, in case the leave is handled later through
        // the event loop.
        grid->setCurrentGridCell(9, 1);
        QTRY_VERIFY(!message.isEmpty() || grid->cell(column, 1) != typed);
    }
    // QTRY waits until the answerer has recorded exactly the one expected message, or none.
    QTRY_COMPARE(m_messages->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(grid->cell(column, 1), kept);
    QCOMPARE(grid->cell(column == 7 ? 8 : 7, 1), other);
    if (!message.isEmpty()) {
        // After a refusal the current cell goes back to the refused date, so it can be corrected.
        QCOMPARE(grid->currentGridColumn(), column); // back in the cell to mend it
        QCOMPARE(grid->currentGridRow(), 1);
    }
}

void TestStockCellWindow::aCorrectedDateMakesTheOtherAgain_data()
{
    QTest::addColumn<int>("column"); // the date typed, then corrected
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("firstMade");
    QTest::addColumn<QString>("typedOther"); // typed over the made date before the correction; empty: none
    QTest::addColumn<QString>("corrected");
    QTest::addColumn<int>("key");        // Enter, then F5; or F5 or F7 while the correction is still being typed;
                                         // 0: a mouse click on the batch number, then F5
    QTest::addColumn<QString>("posted"); // the production date the line shows and the batch or the draft gets
    // The production date that kValid makes: 24 months back and forward one day, the same as
    // productionOf.
    const QDate valid = QDate::fromString(kValid, QStringLiteral("yyyyMMdd"));
    const QDate madeFromValid = valid.addMonths(-24).addDays(1);
    const QString production = madeFromValid.toString(QStringLiteral("yyyy-MM-dd"));
    // The first validity, far in the past, makes an old production date, and firstMade checks it
    // before the correction. Enter after the correction must then remake that date from kValid.
    QTest::newRow("validity corrected, left by Enter") << 8 << QStringLiteral("18991231") << QStringLiteral("1898-01-01") << QString()
                                                       << kValid << int(Qt::Key_Return) << production;
    QTest::newRow("validity corrected, left by a click") << 8 << QStringLiteral("18991231") << QStringLiteral("1898-01-01") << QString()
                                                         << kValid << 0 << production;
    // F5 goes to the editor while the corrected validity is still being typed. The posted batch
    // must still carry the production date remade from it.
    QTest::newRow("validity corrected, posted at once") << 8 << QStringLiteral("18991231") << QStringLiteral("1898-01-01") << QString()
                                                        << kValid << int(Qt::Key_F5) << production;
    // F7 works the same way, but the date is read from the draft table StockInfoCaoGao instead of
    // Stock.
    QTest::newRow("validity corrected, saved as a draft at once")
        << 8 << QStringLiteral("18991231") << QStringLiteral("1898-01-01") << QString() << kValid << int(Qt::Key_F7) << production;
    // A production date typed over the made one turns it into the user's own, so correcting the
    // validity leaves it alone.
    QTest::newRow("a production date typed stays") << 8 << QStringLiteral("18991231") << QStringLiteral("1898-01-01")
                                                   << QStringLiteral("20250310") << kValid << int(Qt::Key_Return) << QStringLiteral("2025-03-10");
    // The production date is typed and then corrected. Its made validity follows, and the batch
    // keeps the corrected production date, the one madeFromValid gives.
    QTest::newRow("production corrected, posted at once")
        << 7 << QStringLiteral("18980101") << QStringLiteral("1899-12-31") << QString()
        << madeFromValid.toString(QStringLiteral("yyyyMMdd")) << int(Qt::Key_F5) << production;
}

// A date the window made from the line's other date follows that date when it is corrected, so
// the batch is posted with the dates the line shows; a date the user typed is kept.
void TestStockCellWindow::aCorrectedDateMakesTheOtherAgain()
{
    QFETCH(int, column);
    QFETCH(QString, first);
    QFETCH(QString, firstMade);
    QFETCH(QString, typedOther);
    QFETCH(QString, corrected);
    QFETCH(int, key);
    QFETCH(QString, posted);
    auto window = openWindow();
    TVexaStringGrid *grid = window->grid();
    child<QLineEdit>(window.get(), "EdtSupplyer")->setText(QStringLiteral("康达医药"));
    fillLine(*window, 1, QStringLiteral("0001"), QStringLiteral("2"), QStringLiteral("10"));
    grid->setCell(7, 1, QString()); // both dates typed below
    grid->setCell(8, 1, QString());
    // The date the window makes from the typed one.
    const int other = column == 7 ? 8 : 7;
    // The editor is looked up on each use, because the one of a cell left behind is deleted.
    const auto editor = [grid] { return grid->findChild<QLineEdit *>(QStringLiteral("InplaceEdit")); };

    typeIntoCell(grid, column, 1, first);
    QTest::keyClick(editor(), Qt::Key_Return);
    QCOMPARE(grid->cell(other, 1), firstMade);
    if (!typedOther.isEmpty()) {
        typeIntoCell(grid, other, 1, typedOther);
        QTest::keyClick(editor(), Qt::Key_Return);
    }
    // Passing through the made date leaves it made.
    grid->setCurrentGridCell(other, 1);
    grid->setCurrentGridCell(9, 1);
    // Lets any leave handled through the event loop finish before the correction is typed.
    QCoreApplication::processEvents();

    typeIntoCell(grid, column, 1, corrected);
    // Queued before the key, so that it answers the window's message once posting or drafting
    // finishes.
    m_messages->answer(MsgOk);
    if (key == 0) {
        // Grid row 1, column 9 is model index (0, 8). The click lands at the centre of the
        // batch-number cell, and the check below confirms the grid moved there.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(grid->model()->index(0, 8)).center());
        QCoreApplication::processEvents(); // the cell left is taken once the grid has moved
        QCOMPARE(grid->currentGridColumn(), 9);
        QCOMPARE(grid->cell(7, 1), posted);
        QTest::keyClick(grid, Qt::Key_F5);
    } else if (key != Qt::Key_Return) {
        // F5 or F7 is sent to the editor that still holds the corrected date.
        QTest::keyClick(editor(), Qt::Key(key));
    } else {
        QTest::keyClick(editor(), Qt::Key_Return);
        QCOMPARE(grid->cell(7, 1), posted);
        QTest::keyClick(grid, Qt::Key_F5);
    }
    // A draft is stored in StockInfoCaoGao and a posting in Stock. Both are found by the bill
    // number, and only the first ten characters, the date part, are compared.
    const bool draft = key == Qt::Key_F7;
    QCOMPARE(m_messages->last().text(), draft ? QStringLiteral("本单据已存入草稿！") : QStringLiteral("本单据入库完毕！"));
    const QString batch = QStringLiteral("select ManufacturerTime from %1 where InStock_ID=").arg(draft ? QStringLiteral("StockInfoCaoGao") : QStringLiteral("Stock"))
        + Sql::text(window->billNumber()).text();
    QCOMPARE(m_set->connection().query(QStringLiteral("UserQry"), batch).value(0, 0).toString().left(10), posted);
}

void TestStockCellWindow::aMadeDateFollowsItsOwnSource_data()
{
    QTest::addColumn<QString>("before");     // what was done to the bill first
    QTest::addColumn<int>("row");            // where line 1 stands then
    QTest::addColumn<QString>("validity");   // typed into its validity at the end; empty: none
    QTest::addColumn<QString>("production"); // the production date it shows and posts
    QTest::newRow("passed through") << QString() << 1 << QString() << productionOf(kValid);
    // Typing the validity again with the same value leaves the made date as it is.
    QTest::newRow("the same validity typed again") << QString() << 1 << kValid << productionOf(kValid);
    QTest::newRow("validity corrected") << QString() << 1 << kLater << productionOf(kLater);
    // After F7 and loading the draft back with loadTheDraft, the production date still counts as
    // made.
    QTest::newRow("validity corrected after a draft") << QStringLiteral("draft") << 1 << kLater << productionOf(kLater);
    QTest::newRow("validity corrected after 下移") << QStringLiteral("下移") << 2 << kLater << productionOf(kLater);
    // A production date the user typed over the made one stays through the later change of
    // validity.
    QTest::newRow("a production date typed stays") << QStringLiteral("production typed") << 1 << kLater << QStringLiteral("2025-03-10");
}

// Line 1 (24 months) has its production date made from its validity; then the drug of the other
// line (one month) is looked up last, and line 1's cells are passed through. The made date
// follows only a validity changed to another date, with the shelf life of line 1's drug, and
// counts as made wherever the line went meanwhile; one typed over it is kept.
void TestStockCellWindow::aMadeDateFollowsItsOwnSource()
{
    QFETCH(QString, before);
    QFETCH(int, row);
    QFETCH(QString, validity);
    QFETCH(QString, production);
    auto window = openWindow();
    TVexaStringGrid *grid = window->grid();
    child<QLineEdit>(window.get(), "EdtSupplyer")->setText(QStringLiteral("康达医药"));
    // Two drugs with different shelf lives, so a production date made with the wrong drug's months
    // would show a different value.
    fillLine(*window, 1, QStringLiteral("0001"));
    fillLine(*window, 2, QStringLiteral("0002"));
    const auto editor = [grid] { return grid->findChild<QLineEdit *>(QStringLiteral("InplaceEdit")); };
    grid->setCell(8, 1, QString());
    grid->setCurrentGridCell(1, 1); // line 1's drug is looked up as its line is entered
    typeIntoCell(grid, 8, 1, kValid);
    QTest::keyClick(editor(), Qt::Key_Return);
    QCOMPARE(grid->cell(7, 1), productionOf(kValid));

    if (before == QStringLiteral("draft")) {
        m_messages->answer(MsgOk);
        QTest::keyClick(grid, Qt::Key_F7);
        loadTheDraft(*window);
    } else if (before == QStringLiteral("下移")) {
        grid->setCurrentGridCell(9, 1);
        grid->moveLineDown();
    } else if (!before.isEmpty()) {
        typeIntoCell(grid, 7, 1, QStringLiteral("20250310"));
        QTest::keyClick(editor(), Qt::Key_Return);
    }
    // Entering column 1 of the other line makes its drug the one looked up last, and the made date
    // must not take that drug's one month.
    grid->setCurrentGridCell(1, row == 1 ? 2 : 1); // the other line's drug is looked up
    for (int column : {7, 8, 9})
        grid->setCurrentGridCell(column, row);
    QCoreApplication::processEvents();
    if (!validity.isEmpty()) {
        typeIntoCell(grid, 8, row, validity);
        QTest::keyClick(editor(), Qt::Key_Return);
    }
    QCOMPARE(grid->cell(7, row), production);

    m_messages->answer(MsgOk);
    QTest::keyClick(grid, Qt::Key_F5);
    QCOMPARE(m_messages->last().text(), QStringLiteral("本单据入库完毕！"));
    const QString batch = QStringLiteral("select ManufacturerTime from Stock where Drug_ID=%1 and InStock_ID=").arg(m_drug1)
                          + Sql::text(window->billNumber()).text();
    QCOMPARE(m_set->connection().query(QStringLiteral("UserQry"), batch).value(0, 0).toString().left(10), production);
}

void TestStockCellWindow::aMadeDateIsItsLinesOwn_data()
{
    // Steps: "line <row> <drug number>" fills a line without dates; "<row>:<column> <date>" types a
    // date and leaves it by Enter, "<row>:<column> <date> 修改 <drug number>" picks another drug for
    // the line while the date is still being typed; "下移 <row>" moves a line down; "修改 <row>
    // <drug number>" picks another drug for the line from its 编号; "F5" posts the bill, and the
    // next begins.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("posted"); // production and validity of each line of the bill posted last
    // 0001 keeps 24 months, 0002 one month.
    QTest::newRow("two lines of one drug, made each way, each corrected")
        << QStringList{u"line 1 0001"_s, u"line 2 0001"_s, u"1:7 20960101"_s, u"2:8 20971231"_s, u"2:8 20980630"_s, u"1:8 20980630"_s, u"F5"_s}
        << QStringList{u"2096-01-01|2098-06-30"_s, u"2096-07-01|2098-06-30"_s};
    QTest::newRow("the same with the first line moved down")
        << QStringList{u"line 1 0001"_s, u"line 2 0001"_s, u"1:7 20960101"_s, u"2:8 20971231"_s, u"下移 1"_s, u"1:8 20980630"_s,
                       u"2:8 20980630"_s, u"F5"_s}
        << QStringList{u"2096-07-01|2098-06-30"_s, u"2096-01-01|2098-06-30"_s};
    // The first bill made a validity from a typed production date. On the next bill, the
    // production date made from the validity must be remade when the validity is corrected, not
    // treated as typed.
    QTest::newRow("made the other way on the bill before")
        << QStringList{u"line 1 0001"_s, u"1:7 20960101"_s, u"F5"_s, u"line 1 0001"_s, u"1:8 20971231"_s, u"1:8 20980630"_s, u"F5"_s}
        << QStringList{u"2096-07-01|2098-06-30"_s};
    // The validity typed with 0001 made a production date 24 months back. After 修改 switches the
    // line to 0002, typing the validity again remakes it with one month.
    QTest::newRow("the drug changed with 修改")
        << QStringList{u"line 1 0001"_s, u"1:8 20981130"_s, u"修改 1 0002"_s, u"1:8 20970131"_s, u"F5"_s}
        << QStringList{u"2097-01-01|2097-01-31"_s};
    // 修改 is pressed while the corrected validity is still in the editor. The new drug's one month,
    // not 0001's 24, makes the production date.
    QTest::newRow("the drug changed while the validity is corrected")
        << QStringList{u"line 1 0001"_s, u"1:8 20981130"_s, u"1:8 20970131 修改 0002"_s, u"F5"_s} << QStringList{u"2097-01-01|2097-01-31"_s};
}

// Which date of a line the window made belongs to that line: two lines of one drug with the
// same dates, made in opposite directions, each follow their own; nothing made on a bill posted
// before decides; a date made with the shelf life of the line's old drug is made again with its
// new drug's. The bill is posted with the dates the lines show.
void TestStockCellWindow::aMadeDateIsItsLinesOwn()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, posted);
    writeIni(u"[system]\nrkPrinter=0\n[searchF3]\nDrugInfoSearch=2\n"_s);
    auto window = openWindow();
    TVexaStringGrid *grid = window->grid();
    child<QLineEdit>(window.get(), "EdtSupplyer")->setText(u"康达医药"_s);
    // The picker opened by BtnModify is answered by searching for the number and pressing Button1.
    // The line's number cell must then show the picked drug.
    const auto modify = [&](int row, const QString &drugNo) {
        run(u"update DrugInfo set isChecked='1' where DrugNo="_s + Sql::text(drugNo).text()); // the picker's drugs are approved
        onNextModal([drugNo](QWidget *dialog) {
            auto *picker = qobject_cast<SearchPickerDialog *>(dialog);
            QVERIFY(picker);
            picker->setSearchText(drugNo);
            picker->searchNow();
            click(picker, "Button1");
        });
        click(window.get(), "BtnModify");
        QCOMPARE(grid->cell(1, row), drugNo);
    };
    for (const QString &step : std::as_const(steps)) {
        // Only the line, 下移 and 修改 steps use this row. Date steps take their row from the
        // row:column word, and F5 has none.
        const QStringList words = step.split(QLatin1Char(' '));
        const int row = words.value(1).toInt();
        if (words[0] == u"line"_s) {
            fillLine(*window, row, words[2]);
            grid->setCell(8, row, QString());
        } else if (words[0] == u"下移"_s) {
            grid->setCurrentGridCell(9, row);
            grid->moveLineDown();
        } else if (words[0] == u"修改"_s) {
            grid->setCurrentGridCell(1, row);
            QCoreApplication::processEvents();
            modify(row, words[2]);
        } else if (words[0] == u"F5"_s) {
            m_messages->answer(MsgOk);
            QTest::keyClick(grid, Qt::Key_F5);
            QCOMPARE(m_messages->last().text(), u"本单据入库完毕！"_s);
        } else {
            // A word such as 2:8 means row 2, column 8, and the date after it is typed into that
            // cell.
            const QStringList cell = words[0].split(QLatin1Char(':'));
            typeIntoCell(grid, cell[1].toInt(), cell[0].toInt(), words[1]);
            if (words.value(2) == u"修改"_s)
                modify(cell[0].toInt(), words[3]);
            else
                QTest::keyClick(grid->findChild<QLineEdit *>(u"InplaceEdit"_s), Qt::Key_Return);
        }
    }
    // The rows of the last bill in Stock_ID order, compared with entries written as
    // production|validity.
    QCOMPARE(queryRows(m_set->connection(), u"select ManufacturerTime, ValidTime from Stock where InStock_ID="_s
                                                + Sql::text(window->billNumber()).text() + u" order by Stock_ID"_s),
             posted);
}

void TestStockCellWindow::enterJumps_data()
{
    QTest::addColumn<bool>("priceRight");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("withDrug");
    QTest::addColumn<int>("toColumn");
    QTest::addColumn<int>("toRow");
    // On a filled line, Return in the name skips to column 5.
    QTest::newRow("name to origin") << false << 2 << true << 5 << 1;
    QTest::newRow("price to tax-inclusive price") << false << 11 << true << 14 << 1;
    // With the price right, Return in column 14 goes to the first sale-price column, 16. Without
    // it, the read-only columns 16 to 18 are skipped and Return lands on 19.
    QTest::newRow("14 with the price right") << true << 14 << true << 16 << 1;
    QTest::newRow("14 without it") << false << 14 << true << 19 << 1;
    // Return in the warehouse column 20 starts the next row at column 1, passing the hidden 21.
    QTest::newRow("warehouse to the next line") << false << 20 << true << 1 << 2;
    // On a line without a drug, Return in column 9 goes back to column 1 of the same row.
    QTest::newRow("a line without drug") << false << 9 << false << 1 << 1;
}

void TestStockCellWindow::enterJumps()
{
    QFETCH(bool, priceRight);
    QFETCH(int, from);
    QFETCH(bool, withDrug);
    QFETCH(int, toColumn);
    QFETCH(int, toRow);
    m_set->login().FInStockChangePrice = priceRight ? 1 : 0;
    auto window = openWindow();
    TVexaStringGrid *grid = window->grid();
    if (withDrug) {
        fillLine(*window, 1, QStringLiteral("0001"));
        fillLine(*window, 2, QStringLiteral("0002"));
    }
    grid->setCurrentGridCell(from, 1);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->currentGridColumn(), toColumn);
    QCOMPARE(grid->currentGridRow(), toRow);
    // None of these moves shows a message.
    QVERIFY(m_messages->shown().isEmpty());
}

void TestStockCellWindow::functionKeysAnywhere_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("message");
    // F4 asks before clearing the lines, even while the memo has focus.
    QTest::newRow("F4 in the memo") << QStringLiteral("EdtMemo") << int(Qt::Key_F4) << QStringLiteral("确定清除录入数据？");
    QTest::newRow("F4 in the grid") << QStringLiteral("StringGrid1") << int(Qt::Key_F4) << QStringLiteral("确定清除录入数据？");
    // With no supplier set, F5 and F7 stop with the supplier message before anything is posted or
    // drafted.
    QTest::newRow("F5 in the handler") << QStringLiteral("CmbHandler") << int(Qt::Key_F5) << QStringLiteral("请选择供应商!");
    QTest::newRow("F7 in the grid") << QStringLiteral("StringGrid1") << int(Qt::Key_F7) << QStringLiteral("请选择供应商!");
}

void TestStockCellWindow::functionKeysAnywhere()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, message);
    auto window = openWindow();
    fillLine(*window, 1, QStringLiteral("0001"));
    // Only F4 asks a question that needs an answer; F5 and F7 only report the missing supplier.
    if (key == Qt::Key_F4)
        m_messages->answer(MsgOk);
    QTest::keyClick(child<QWidget>(window.get(), from.toLatin1().constData()), Qt::Key(key));
    QCOMPARE(m_messages->texts().value(0), message);
    // Only F4 empties the line.
    QCOMPARE(window->grid()->cell(1, 1).isEmpty(), key == Qt::Key_F4);
}

void TestStockCellWindow::postingAndItsPrint_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("print");
    QTest::newRow("purchase, printed") << QStringLiteral("采购入库单") << true;
    QTest::newRow("other, printed") << QStringLiteral("其它入库单") << true;
    QTest::newRow("purchase, not printed") << QStringLiteral("采购入库单") << false;
}

void TestStockCellWindow::postingAndItsPrint()
{
    QFETCH(QString, title);
    QFETCH(bool, print);
    // The printed rows use an empty ini, and the one not printed sets rkPrinter=0.
    writeIni(print ? QString() : QStringLiteral("[system]\nrkPrinter=0\n"));
    auto window = openWindow(title);
    QString pdf;
    // The report is exported to a PDF instead of shown, so its text can be read back. pdf stays
    // empty if nothing is printed.
    window->showReport = [&](Report &report) {
        pdf = m_set->home().path() + QStringLiteral("list.pdf");
        QVERIFY(report.exportPdf(pdf).ok());
    };
    child<QLineEdit>(window.get(), "EdtSupplyer")->setText(QStringLiteral("康达医药"));
    fillLine(*window, 1, QStringLiteral("0001"), QStringLiteral("2"), QStringLiteral("10"));
    fillLine(*window, 2, QStringLiteral("0002"), QStringLiteral("3"), QStringLiteral("4"));
    // The total quantity is 2 + 3 = 5.
    QCOMPARE(child<QLineEdit>(window.get(), "EdtTotalAmount")->text(), QStringLiteral("5"));
    m_messages->answer(MsgOk);
    QTest::keyClick(window->grid(), Qt::Key_F5);
    const QString number = window->billNumber();
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from Stock where InStock_ID=") + Sql::text(number).text())), 2);
    QCOMPARE(window->grid()->cell(1, 1), QString());
    QCOMPARE(child<QLineEdit>(window.get(), "EdtTotalAmount")->text(), QStringLiteral("0"));
    QCOMPARE(child<QLineEdit>(window.get(), "EdtSupplyer")->text(), QStringLiteral("康达医药")); // kept for the next bill
    const bool purchase = title == QStringLiteral("采购入库单");
    // A purchase adds the tax-inclusive total to the supplier's Pay: 2 × 10 × 1.13 = 22.6, plus 3
    // × 4 = 12 at tax rate 0, gives 34.6. The other mode leaves Pay at 0.
    QCOMPARE(scalar(QStringLiteral("select Pay from SupplyerInfo where Name='康达医药'")), purchase ? 34.6 : 0.0);
    if (!print) {
        QCOMPARE(m_messages->last().text(), QStringLiteral("本单据入库完毕！"));
        return;
    }
    QVERIFY(!pdf.isEmpty());
    const QString text = pdfText(pdf);
    const QString aid = QString::number(int(scalar(QStringLiteral("select AID from A_Instock_ID where InStock_ID=") + Sql::text(number).text())));
    // The purchase list prints the bill number joined to its AID from A_Instock_ID with a dash,
    // and the other mode prints the number alone. The PDF text is shown if the check fails.
    QVERIFY2(text.contains(purchase ? number + QLatin1Char('-') + aid : number), qPrintable(text));
    QVERIFY(text.contains(purchase ? QStringLiteral("采购清单") : QStringLiteral("其它入库清单")));
    QVERIFY(text.contains(QStringLiteral("34.6"))); // the tax-inclusive total kept at posting
}

// The batches and the supplier's ledger keep the keys of the warehouse and the supplier the boxes
// show. Keys and positions differ: a warehouse and a supplier were deleted between the others.
void TestStockCellWindow::keysOfTheChosenNames_data()
{
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<QString>("supplier");
    QTest::newRow("first warehouse, first supplier") << QStringLiteral("药房") << QStringLiteral("康达医药");
    QTest::newRow("second warehouse, second supplier") << QStringLiteral("仓库二") << QStringLiteral("华源医药");
    QTest::newRow("third warehouse") << QStringLiteral("仓库三") << QStringLiteral("康达医药");
}

void TestStockCellWindow::keysOfTheChosenNames()
{
    QFETCH(QString, warehouse);
    QFETCH(QString, supplier);
    for (const char *name : {"作废仓", "仓库二", "仓库三"})
        run(QStringLiteral("insert into Cabinet (Name) values ('%1')").arg(QString::fromUtf8(name)));
    for (const char *name : {"作废商", "华源医药"})
        run(QStringLiteral("insert into SupplyerInfo (Name, Pay) values ('%1', 0)").arg(QString::fromUtf8(name)));
    // Deleting 作废仓 and 作废商, which sit between the other rows, leaves a gap. A row's key then
    // differs from its position in the box, so a key derived from the position would fail the
    // checks below.
    run(QStringLiteral("delete Cabinet where Name='作废仓'"));
    run(QStringLiteral("delete SupplyerInfo where Name='作废商'"));
    auto window = openWindow();
    auto *warehouses = child<QComboBox>(window.get(), "CmbCabinet");
    warehouses->setCurrentIndex(warehouses->findText(warehouse));
    QCOMPARE(warehouses->currentText(), warehouse);
    child<QLineEdit>(window.get(), "EdtSupplyer")->setText(supplier);
    fillLine(*window, 1, QStringLiteral("0001"));
    fillLine(*window, 2, QStringLiteral("0002"));
    m_messages->answer(MsgOk);
    QTest::keyClick(window->grid(), Qt::Key_F5);
    const QString of = QStringLiteral(" where InStock_ID=") + Sql::text(window->billNumber()).text();
    const int warehouseKey = int(scalar(QStringLiteral("select Cabinet_ID from Cabinet where Name=") + Sql::text(warehouse).text()));
    const int supplierKey = int(scalar(QStringLiteral("select Supplyer_ID from SupplyerInfo where Name=") + Sql::text(supplier).text()));
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from Stock") + of)), 2);
    // Both batches must carry the chosen warehouse's key and name and the supplier's key.
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from Stock") + of + QStringLiteral(" and Cabinet_ID=%1 and Supplyer_ID=%2 and CabinetName=")
                                                                                  .arg(warehouseKey)
                                                                                  .arg(supplierKey)
                        + Sql::text(warehouse).text())),
             2);
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from StockInfo") + of + QStringLiteral(" and Supplyer_ID=%1").arg(supplierKey))), 2);
    // The supplier ledger row is found by the bill number stored in Pay_Items.
    QCOMPARE(int(scalar(QStringLiteral("select Supplyer_ID from SupplyerDetail where Pay_Items=") + Sql::text(window->billNumber()).text())),
             supplierKey);
}

// The price right opens the three sale-price columns; the print right the print box and the
// reprint; a column name among the user's withheld names hides that column. Each with and without.
void TestStockCellWindow::rightsLockTheirControls_data()
{
    QTest::addColumn<bool>("priceRight");
    QTest::addColumn<bool>("printRight");
    QTest::addColumn<QString>("withheld");
    QTest::newRow("every right") << true << true << QString();
    QTest::newRow("no price right") << false << true << QString();
    QTest::newRow("no print right") << true << false << QString();
    QTest::newRow("purchase price withheld") << true << true << QStringLiteral("单价");
}

void TestStockCellWindow::rightsLockTheirControls()
{
    QFETCH(bool, priceRight);
    QFETCH(bool, printRight);
    QFETCH(QString, withheld);
    writeIni(QString());
    m_set->login().FInStockChangePrice = priceRight ? 1 : 0;
    // The rights row for the 采购入库 menu. print_it comes from the data row, and content holds the
    // withheld column names, quoted with Sql::text.
    run(QStringLiteral("insert into UserOperation (UserID,Menu_Item,Add_it,delete_it,config_it,print_it,exp_it,content) "
                       "values ('%1','采购入库',1,1,1,%2,1,%3)")
            .arg(m_set->login().FUserID)
            .arg(printRight ? 1 : 0)
            .arg(Sql::text(withheld).text()));
    auto window = openWindow();
    TVexaStringGrid *grid = window->grid();
    // Columns 16 to 18 are the sale prices, which open only with the price right.
    for (int column : {16, 17, 18})
        QCOMPARE(grid->isReadOnlyColumn(column), !priceRight);
    QVERIFY(!grid->isReadOnlyColumn(10) && !grid->isReadOnlyColumn(11)); // quantity and price stay open
    auto *printBox = child<QCheckBox>(window.get(), "CheckBox1");
    QCOMPARE(printBox->isEnabled(), printRight);
    QCOMPARE(printBox->isChecked(), printRight);
    int reprints = 0;
    // Exactly one 补打印 action is expected, enabled only with the print right.
    for (QAction *action : window->findChildren<QAction *>()) {
        if (action->text() == QStringLiteral("补打印")) {
            QCOMPARE(action->isEnabled(), printRight);
            ++reprints;
        }
    }
    QCOMPARE(reprints, 1);
    int purchasePrice = 0;
    // The 单价 column is found by its header in row 0 rather than by a fixed number.
    for (int column = 1; column < grid->gridColumnCount(); ++column) {
        if (grid->cell(column, 0) == QStringLiteral("单价"))
            purchasePrice = column;
    }
    QVERIFY(purchasePrice > 0);
    QCOMPARE(grid->isGridColumnHidden(purchasePrice), withheld == QStringLiteral("单价"));
}

void TestStockCellWindow::aRefusedCheckNamesTheLine()
{
    auto window = openWindow();
    child<QLineEdit>(window.get(), "EdtSupplyer")->setText(QStringLiteral("康达医药"));
    fillLine(*window, 1, QStringLiteral("0001"));
    fillLine(*window, 2, QStringLiteral("0002"));
    window->grid()->setCell(8, 2, QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    // Posting is called directly, with no key press and no answer queued. Only the refusal message
    // is expected.
    window->postBill();
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("第2行，有效期有误，请查证！")});
    QCOMPARE(window->grid()->cell(8, 1), QDate::fromString(kValid, QStringLiteral("yyyyMMdd")).toString(QStringLiteral("yyyy-MM-dd")));
    // Nothing reaches Stock, and the refused line keeps its drug.
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from Stock"))), 0);
    QCOMPARE(window->grid()->cell(1, 2), QStringLiteral("0002"));
}

void TestStockCellWindow::draftSavedLoadedAndPosted()
{
    auto window = openWindow();
    child<QLineEdit>(window.get(), "EdtSupplyer")->setText(QStringLiteral("康达医药"));
    child<QLineEdit>(window.get(), "EdtMemo")->setText(QStringLiteral("随货"));
    // A quantity and an amount the general number form wrote as 1e+05 and 1e+06 when loaded.
    fillLine(*window, 1, QStringLiteral("0001"), QStringLiteral("100000"));
    m_messages->answer(MsgOk);
    QTest::keyClick(window->grid(), Qt::Key_F7);
    QCOMPARE(m_messages->last().text(), QStringLiteral("本单据已存入草稿！"));
    // The number read after F7 is the one the draft rows are stored under, as the count in
    // StockInfoCaoGao below confirms.
    const QString draft = window->billNumber();
    QCOMPARE(window->grid()->cell(1, 1), QString());

    loadTheDraft(*window);
    QCOMPARE(window->grid()->cell(1, 1), QStringLiteral("0001"));
    QCOMPARE(window->grid()->cell(10, 1), QStringLiteral("100000"));
    // The amount is 100000 × 10 = 1000000, and it must come back written in full.
    QCOMPARE(window->grid()->cell(12, 1), QStringLiteral("1000000"));
    // Loading puts the recorder's name in front of the memo.
    const QString memo = QStringLiteral("【录单人：") + m_set->login().FUserName + QStringLiteral("】随货");
    QCOMPARE(child<QLineEdit>(window.get(), "EdtMemo")->text(), memo);
    QCOMPARE(child<QLineEdit>(window.get(), "EdtTotalAmount")->text(), QStringLiteral("100000"));
    QCOMPARE(child<QLineEdit>(window.get(), "EdtTotalMoney")->text(), QStringLiteral("1000000"));
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from StockInfoCaoGao where InStock_ID=") + Sql::text(draft).text())), 1);

    m_messages->answer(MsgOk);
    window->postBill();
    QCOMPARE(m_messages->last().text(), QStringLiteral("本单据入库完毕！"));
    // Posting the loaded draft removes its rows from the draft table.
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from StockInfoCaoGao"))), 0);
    // The only batch carries 100000 as its InStockTotal.
    QCOMPARE(scalar(QStringLiteral("select InStockTotal from Stock")), 100000.0);

    // The next bill keeps the memo; its draft comes back with the recorder once.
    fillLine(*window, 1, QStringLiteral("0002"));
    m_messages->answer(MsgOk);
    QTest::keyClick(window->grid(), Qt::Key_F7);
    loadTheDraft(*window);
    // The memo carried into the next bill already holds the recorder, and loading its draft does
    // not add the prefix a second time.
    QCOMPARE(child<QLineEdit>(window.get(), "EdtMemo")->text(), memo);
}

void TestStockCellWindow::closingQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    // Cancel keeps the window open. The row name says the end of the 30-second countdown does the
    // same.
    QTest::newRow("返   回 (also when the countdown ends)") << int(MsgCancel) << false;
    QTest::newRow("放弃保存退出") << int(MsgNo) << true;
    QTest::newRow("退出并存入草稿") << int(MsgYes) << true;
}

void TestStockCellWindow::closingQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    auto window = openWindow();
    child<QLineEdit>(window.get(), "EdtSupplyer")->setText(QStringLiteral("康达医药"));
    fillLine(*window, 1, QStringLiteral("0001"));
    // Answers are used in the order the questions come: first the three-button question, then, for
    // MsgYes, the OK after the draft is saved.
    m_messages->answer(answer);
    if (answer == MsgYes)
        m_messages->answer(MsgOk);
    // QWidget::close returns whether the window accepted the close.
    QCOMPARE(window->close(), closed);
    const MessageRequest asked = m_messages->shown().value(0).request;
    QCOMPARE(asked.caption, QStringLiteral("QWN6100"));
    QCOMPARE(asked.countdownSeconds, 30);
    QCOMPARE(asked.kind, int(MsgBoxThreeButtons));
    QCOMPARE(asked.buttonTexts, (QStringList{QStringLiteral("退出并存入草稿"), QStringLiteral("放弃保存退出"), QStringLiteral("返   回")}));
    // Only 退出并存入草稿 leaves a draft row.
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from StockInfoCaoGao"))), answer == MsgYes ? 1 : 0);
}

void TestStockCellWindow::importTakesTheDrugOfItsNumber()
{
    auto window = openWindow();
    // A sheet laid out as the export writes it; its hidden columns name another drug and SQL.
    QList<QStringList> rows;
    // Sheet indices match the grid columns whose headers are read below: 0 is the line number, 1
    // the drug number, 2 the name, 8 the validity, 10 the quantity, 11 the price, 16 to 18 the
    // sale prices and 19 the quality.
    QStringList line = {QStringLiteral("1"), QStringLiteral("0002"), QStringLiteral("板蓝根")};
    line << QStringList(20, QString());
    line[8] = kValid;
    line[10] = QStringLiteral("3");
    line[11] = QStringLiteral("4");
    line[16] = QStringLiteral("12");
    line[17] = QStringLiteral("11");
    line[18] = QStringLiteral("10");
    line[19] = QStringLiteral("合格");
    line[21] = QString::number(m_drug1) + QStringLiteral(";delete from Stock");
    line[22] = QStringLiteral("77");
    rows << line;
    // The second line has number 9999, which is not in DrugInfo. It is reported by its line number
    // 2 and gets no key.
    QStringList unknown = line;
    unknown[0] = QStringLiteral("2");
    unknown[1] = QStringLiteral("9999");
    rows << unknown;
    QStringList titles;
    // The headers are read from row 0 of the grid, so the file has the export's layout.
    for (int c = 0; c < 23; ++c)
        titles << window->grid()->cell(c, 0);
    const QString file = m_set->home().path() + QStringLiteral("lines.csv");
    TableExport::save(file, titles, rows);
    // The next file dialog is answered with this file before the import opens it.
    answerNextFileDialog(file);
    window->grid()->importLines();
    QCOMPARE(m_messages->last().text(), QStringLiteral("以下行的编号不是字典中的药品：2"));
    QCOMPARE(window->grid()->cell(21, 1), QString::number(m_drug2));
    QCOMPARE(window->grid()->cell(22, 1), QString());
    QCOMPARE(window->grid()->cell(21, 2), QString());
    // Only the accepted line counts toward the total quantity, 3.
    QCOMPARE(child<QLineEdit>(window.get(), "EdtTotalAmount")->text(), QStringLiteral("3"));
}

void TestStockCellWindow::contractModeSwitch()
{
    auto window = openWindow();
    // The contract label starts disabled. A click on Shape1 enables it, and a click on the label
    // disables it again.
    auto *label = child<QLabel>(window.get(), "lblContract");
    QVERIFY(!label->isEnabled());
    QTest::mouseClick(child<QWidget>(window.get(), "Shape1"), Qt::LeftButton);
    QVERIFY(label->isEnabled());
    QTest::mouseClick(label, Qt::LeftButton);
    QVERIFY(!label->isEnabled());
}

QWN_TEST_MAIN(TestStockCellWindow)
#include "tst_stockcellwindow.moc"
