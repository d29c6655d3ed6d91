/*
 * Window tests for three pickers over one stock fixture: TfrmStockSearch picks a stock batch,
 * TfrmDruginfoSearch picks a drug, and TfrmfindDrug is the stock finder that bills use, with
 * amount and price boxes whose rules depend on the caller mode. The fixture is built once in
 * initTestCase and shared; init writes an empty ini, makes a new ScriptedAnswerer, clears the
 * invoice number and the like prefix and sets gPickerToday to now, since these shape searching,
 * price choice and expiry colours. The search type lives in the ini under searchF3/DrugInfoSearch,
 * so tests write it to choose a type and read it back after F3. Results are compared as sorted key
 * lists from rowsOf; tests that insert drug 9 delete it again.
 */
#include "common/IniFile.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "masterdata/PickerDrugEditor.h"
#include "masterdata/PickerSearchType.h"
#include "masterdata/PickerSearchBox.h"
#include "masterdata/StockFinderPick.h"
#include "masterdata/TfrmDruginfoSearch.h"
#include "masterdata/TfrmStockSearch.h"
#include "masterdata/TfrmfindDrug.h"
#include "platform/grid/DataGrid.h"
#include "tests/masterdata/StockPickerFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/KeyTyping.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/support/GuardedTest.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include <tuple>

using qwn::test::child;

using namespace qwn;

// Lets QList<int> be used as a QTest data column and read back with QFETCH.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// The batches (or drugs) a picker's result holds, in key order; {-1} while it is closed.
QList<int> rowsOf(ClientDataSet *result, const char *key = "Stock_ID")
{
    // A closed result gives {-1}, so a picker that never searched can be told apart from one whose
    // search found nothing, which gives {}.
    if (!result->active())
        return {-1};
    QList<int> keys;
    for (int row = 0; row < result->recordCount(); ++row)
        keys.append(result->value(row, result->fieldIndex(QString::fromLatin1(key))).toInt());
    // Sorting makes the comparison independent of the order the grid shows.
    std::sort(keys.begin(), keys.end());
    return keys;
}

QRect cellRect(DataGrid *grid, int row, int column = 0)
{
    return grid->visualRect(grid->model()->index(row, column));
}

// Moves the grid to the batch's row; false when the result does not hold it.
bool goToBatch(DataGrid *grid, int stockId)
{
    ClientDataSet *result = grid->dataSet();
    for (int row = 0; row < result->recordCount(); ++row) {
        if (result->value(row, result->fieldIndex(QStringLiteral("Stock_ID"))).toInt() == stockId) {
            // Moving the grid's current row is what the finder reacts to, as the price box
            // following the row shows.
            grid->setCurrentRow(row);
            return true;
        }
    }
    return false;
}

// A user's double click: it begins with a click.
void doubleClickRow(DataGrid *grid, int row)
{
    const QPoint centre = cellRect(grid, row).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
}

void enter(QWidget *widget)
{
    QTest::keyClick(widget, Qt::Key_Return);
}

} // namespace

class TestStockPickerWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Built once for the whole case; m_login is copied from the set's login and 30 warning days
    // are the default that finderColoursNearExpiry goes back to.
    void initTestCase();
    void cleanupTestCase() { m_shop.reset(); }
    void init();
    void cleanup() { m_messages.reset(); }

    // The stock search picker and the search box.
    void stockSearchOpensOnTheFirstTypeThatFinds_data();
    void stockSearchOpensOnTheFirstTypeThatFinds();
    void stockSearchTyping_data();
    void stockSearchTyping();
    void keyReleaseThatOpenedThePickerSearchesNothing();
    void stockSearchButtonListsEverythingVisible();
    void stockSearchConfirmAndLeave();
    void stockSearchConfirmTakesTheFirstExpiringBatch();
    void f3CyclesTheTypeForEveryPicker();
    void upAndDownMoveTheResult();

    // The stock finder.
    void finderShowsForItsCaller_data();
    void finderShowsForItsCaller();
    void finderSearches_data();
    void finderSearches();
    void finderPriceFollowsRowAndKind_data();
    void finderPriceFollowsRowAndKind();
    void finderBoxesLeftWithoutNumbers();
    void finderCashSalePrice_data();
    void finderCashSalePrice();
    void finderRefusesAndTheNextShowStartsAfresh();
    void finderRefusesAQuantityItsBillCannotTake_data();
    void finderRefusesAQuantityItsBillCannotTake();
    void finderMouseReleaseTakesWithoutClosing();
    void finderColoursNearExpiry_data();
    void finderColoursNearExpiry();
    void finderColoursAtTheWarningEdges_data();
    void finderColoursAtTheWarningEdges();
    void finderMenuMarks();
    void sharedFinderFromStartUp();

    // The drug picker.
    void drugPickerConfirm_data();
    void drugPickerConfirm();
    void drugPickerShowsDisusedGrey();
    void drugPickerAddsADrug();
    void drugPickerEditorStandIn();

private:
    WindowContext context();
    void showFinder(TfrmfindDrug &finder, const FinderRequest &request, const QString &mode);

    std::unique_ptr<test::StockPickerFixture> m_shop;
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
    LoginState m_login;
    WorkstationSettings m_settings;
};

void TestStockPickerWindows::initTestCase()
{
    m_shop = std::make_unique<test::StockPickerFixture>();
    m_login = m_shop->set().login();
    m_settings.gWarnDays = QStringLiteral("30");
}

void TestStockPickerWindows::init()
{
    // Empty ini content, so a search type, price kind or menu mark written by a previous test does
    // not carry over.
    test::writeIni(QString());
    m_messages = std::make_unique<test::ScriptedAnswerer>();
    m_login.FUserInvoiceNo.clear();
    m_settings.gLikePrefix.clear();
    // Tests that change the picker's idea of now set their own value; this restores the current
    // time for the rest.
    gPickerToday = QDateTime::currentDateTime();
}

WindowContext TestStockPickerWindows::context()
{
    // The context points at the test's members, so a test sets m_login or m_settings before
    // constructing the picker it wants them to affect.
    WindowContext context;
    context.connection = &m_shop->connection();
    context.login = &m_login;
    context.settings = &m_settings;
    return context;
}

void TestStockPickerWindows::showFinder(TfrmfindDrug &finder, const FinderRequest &request, const QString &mode)
{
    // Request and caller mode are set before show, since showing decides the listed rows, the
    // boxes' contents and which boxes are enabled.
    finder.setRequest(request);
    finder.FCallerMode = mode;
    finder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&finder));
}

void TestStockPickerWindows::stockSearchOpensOnTheFirstTypeThatFinds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QList<int>>("rows");
    // Each text matches under the type its tag names while the ini remembers a different type; the
    // result still holds the matching rows, and the label keeps the remembered type's caption.
    QTest::newRow("pinyin") << QStringLiteral("amx") << QStringLiteral("1") << QList<int>{1, 2, 3};
    QTest::newRow("bar code") << QStringLiteral("6902") << QStringLiteral("3") << QList<int>{4};
    QTest::newRow("drug number") << QStringLiteral("020") << QStringLiteral("0") << QList<int>{5, 6};
    QTest::newRow("generic name") << QStringLiteral("O'B") << QStringLiteral("2") << QList<int>{7};
    // A text that matches nothing leaves an open, empty result, unlike the next row, where no text
    // means no search at all.
    QTest::newRow("nothing") << QStringLiteral("zzz") << QStringLiteral("2") << QList<int>{};
    QTest::newRow("no text") << QString() << QStringLiteral("2") << QList<int>{-1};
}

void TestStockPickerWindows::stockSearchOpensOnTheFirstTypeThatFinds()
{
    QFETCH(QString, text);
    QFETCH(QString, remembered);
    QFETCH(QList<int>, rows);
    // Writes the remembered search type the picker reads when it is built.
    test::writeIni(QStringLiteral("[searchF3]\nDrugInfoSearch=") + remembered + QLatin1Char('\n'));
    TfrmStockSearch picker(context());
    picker.setSearchText(text);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QVERIFY(!picker.picked());
    QCOMPARE(rowsOf(picker.result()), rows);
    QCOMPARE(child<QLabel>(&picker, "SearchType")->text(), pickerSearchCaption(remembered.toInt()));
    // Focus lands in the search box with the whole text selected, so typing replaces it.
    QCOMPARE(QApplication::focusWidget(), picker.searchBox()->edit());
    QCOMPARE(picker.searchBox()->edit()->selectedText(), text);
    QVERIFY(m_messages->shown().isEmpty());
    // Only the pinyin row is compared with the golden snapshot.
    if (QTest::currentDataTag() == QByteArray("pinyin"))
        test::compareWithGolden(test::windowSnapshot(&picker), QStringLiteral("tests/masterdata/golden/stocksearch.txt"));
}

void TestStockPickerWindows::stockSearchTyping_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QList<int>>("rows");
    // Type indexes follow the F3 cycle: 0 pinyin, 1 bar code, 2 drug number, 3 generic name.
    QTest::newRow("pinyin") << 0 << QStringLiteral("amx") << false << QString() << QString() << QList<int>{1, 2, 3};
    // With the invoice number H1 the login may not see batch 3, so the same pinyin finds only 1
    // and 2.
    QTest::newRow("pinyin, hidden invoice") << 0 << QStringLiteral("amx") << false << QStringLiteral("H1") << QString() << QList<int>{1, 2};
    // With the like prefix % the text xl finds the same three batches.
    QTest::newRow("pinyin after %") << 0 << QStringLiteral("xl") << false << QString() << QStringLiteral("%") << QList<int>{1, 2, 3};
    // A bar code is not searched while typing; the result stays closed until Enter.
    QTest::newRow("bar code waits for Enter") << 1 << QStringLiteral("6902") << false << QString() << QString() << QList<int>{-1};
    QTest::newRow("bar code on Enter") << 1 << QStringLiteral("6902") << true << QString() << QString() << QList<int>{4};
    QTest::newRow("number") << 2 << QStringLiteral("010") << false << QString() << QString() << QList<int>{1, 2, 3, 4};
    // A quote in the typed name is matched as text and finds batch 7.
    QTest::newRow("name with a quote") << 3 << QStringLiteral("O'") << false << QString() << QString() << QList<int>{7};
}

void TestStockPickerWindows::stockSearchTyping()
{
    QFETCH(int, type);
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(QString, invoice);
    QFETCH(QString, prefix);
    QFETCH(QList<int>, rows);
    test::writeIni(QStringLiteral("[searchF3]\nDrugInfoSearch=%1\n").arg(type));
    // Set before the picker is built, which is when it reads them through the context.
    m_login.FUserInvoiceNo = invoice;
    m_settings.gLikePrefix = prefix;
    TfrmStockSearch picker(context());
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    test::typeText(picker.searchBox()->edit(), typed);
    if (enter)
        ::enter(picker.searchBox()->edit()); // presses 确 定 on the empty result first, which keeps the picker open
    // Neither typing nor Enter on an empty result closes the picker or picks anything.
    QVERIFY(picker.isVisible());
    QCOMPARE(rowsOf(picker.result()), rows);
    QVERIFY(!picker.picked());
    QVERIFY(m_messages->shown().isEmpty());
}

void TestStockPickerWindows::keyReleaseThatOpenedThePickerSearchesNothing()
{
    TfrmStockSearch picker(context());
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QLineEdit *box = picker.searchBox()->edit();
    box->setText(QStringLiteral("amx"));
    QTest::keyRelease(box, Qt::Key_F10); // the key that opened the picker in the calling window
    // The release of the key that opened the picker is ignored, so the text already in the box is
    // not searched.
    QCOMPARE(rowsOf(picker.result()), QList<int>{-1});
    // After the guard is cleared, releasing Escape, Down, Left or F3 still runs no search.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Down, Qt::Key_Left, Qt::Key_F3}) {
        QTest::keyPress(box, Qt::Key_Shift); // clears the guard
        QTest::keyRelease(box, key);
        QCOMPARE(rowsOf(picker.result()), QList<int>{-1});
    }
    // A letter's release searches the whole box text, amx, which finds batches 1 to 3.
    QTest::keyRelease(box, Qt::Key_X);
    QCOMPARE(rowsOf(picker.result()), (QList<int>{1, 2, 3}));
}

void TestStockPickerWindows::stockSearchButtonListsEverythingVisible()
{
    // The invoice number H1 hides batch 3 from this listing, as in the hidden-invoice typing row.
    m_login.FUserInvoiceNo = QStringLiteral("H1");
    test::writeIni(QStringLiteral("[searchF3]\nDrugInfoSearch=1\n"));
    TfrmStockSearch picker(context());
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    // With an empty box the button lists every batch the login may see, whatever the type.
    QTest::mouseClick(child<QToolButton>(&picker, "SpeedButton1"), Qt::LeftButton);
    QCOMPARE(rowsOf(picker.result()), (QList<int>{1, 2, 4, 5, 6, 7}));
    QCOMPARE(picker.result()->value(0, picker.result()->fieldIndex(QStringLiteral("DrugName"))).toString(),
             QStringLiteral("O'Brien片")); // by name: Latin letters before Chinese ones
    // With a text the button runs the current type at once, the bar code too.
    picker.searchBox()->edit()->setText(QStringLiteral("6901"));
    QTest::mouseClick(child<QToolButton>(&picker, "SpeedButton1"), Qt::LeftButton);
    // With the bar code type, 6901 finds batches 1 and 2 without Enter.
    QCOMPARE(rowsOf(picker.result()), (QList<int>{1, 2}));
}

void TestStockPickerWindows::stockSearchConfirmAndLeave()
{
    test::writeIni(QStringLiteral("[searchF3]\nDrugInfoSearch=1\n"));
    TfrmStockSearch picker(context());
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    // Confirming with nothing listed keeps the picker open and picks nothing.
    QTest::mouseClick(child<QPushButton>(&picker, "Button1"), Qt::LeftButton); // nothing listed
    QVERIFY(picker.isVisible());
    QVERIFY(!picker.picked());

    picker.setSearchText(QStringLiteral("6902"));
    picker.searchNow();
    // A double click on the only row picks batch 4 of drug 2 and hides the picker; the result
    // stays open behind it.
    doubleClickRow(picker.grid(), 0);
    QVERIFY(!picker.isVisible());
    QCOMPARE(picker.result()->recordCount(), 1);
    QVERIFY(picker.picked());
    QCOMPARE(picker.picked()->stockId, 4);
    QCOMPARE(picker.picked()->drugId, 2);

    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QVERIFY(!picker.picked()); // every showing starts without a choice
    picker.searchNow();
    // Escape hides without picking and leaves the last result as it was.
    QTest::keyClick(&picker, Qt::Key_Escape);
    QVERIFY(!picker.isVisible());
    QCOMPARE(picker.result()->recordCount(), 1);
    QVERIFY(!picker.picked());
}

// A picker opened on a drug's bar code and confirmed at once takes the batch that expires first:
// of the two expiring on one day, stored after a later one, the lower batch number.
void TestStockPickerWindows::stockSearchConfirmTakesTheFirstExpiringBatch()
{
    SocketConnection &c = m_shop->connection();
    const auto run = [&c](const QString &statement) { c.execute(QStringLiteral("CommandQry"), statement); };
    // The guard deletes drug 9 and its batches even when a check returns early, so the shared
    // fixture keeps only its own rows.
    const auto removeDrug = qScopeGuard([&run] {
        run(QStringLiteral("delete Stock where Drug_ID=9"));
        run(QStringLiteral("delete DrugInfo where Drug_ID=9"));
    });
    run(QStringLiteral("insert into DrugInfo (Drug_ID, DrugNo, PY_Code, DrugName, Item_Code, isChecked, DisUse, RetailMoney) "
                       "values (9, '0901', 'PXP', '排序片', '6960', '1', 0, 10)"));
    // Batch 91 expires in 30 days and was stored first; 92 and 93 both expire in 29 days, with
    // batch numbers Q2 and Q1, so 93 is expected.
    const std::tuple<int, int, const char *> batches[] = {{91, 30, "Q3"}, {92, 29, "Q2"}, {93, 29, "Q1"}};
    for (const auto &[id, days, batchNo] : batches)
        run(QStringLiteral("insert into Stock (Stock_ID, Drug_ID, PasselNO, ValidTime, InStockTotal, InPrice, CabinetName, Cabinet_ID, InVoiceNo) "
                           "values (%1, 9, '%2', '%3', 5, 5, 'A', 1, '')")
                .arg(id)
                .arg(QLatin1String(batchNo), QDate::currentDate().addDays(days).toString(Qt::ISODate)));
    TfrmStockSearch picker(context());
    picker.setSearchText(QStringLiteral("6960"));
    // pick shows the picker modally and waits, so the click on 确 定 has to be scripted before the
    // call.
    test::onNextModal([&picker](QWidget *) { QTest::mouseClick(child<QPushButton>(&picker, "Button1"), Qt::LeftButton); });
    const std::optional<PickedBatch> picked = picker.pick();
    QVERIFY(!picker.isVisible());
    QVERIFY(picked);
    QCOMPARE(picked->stockId, 93);
    QCOMPARE(picked->drugId, 9);
}

void TestStockPickerWindows::f3CyclesTheTypeForEveryPicker()
{
    TfrmStockSearch picker(context());
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QLineEdit *box = picker.searchBox()->edit();
    box->setText(QStringLiteral("abc"));
    // From the box, the grid and the picker itself; each gives the focus back to the box.
    QWidget *places[] = {box, picker.grid(), &picker, box};
    const QStringList captions = {QStringLiteral("条形码"), QStringLiteral("药品编号"), QStringLiteral("通用名"), QStringLiteral("拼音编码")};
    for (int i = 0; i < 4; ++i) {
        picker.grid()->setFocus();
        QTest::keyClick(places[i], Qt::Key_F3);
        QCOMPARE(child<QLabel>(&picker, "SearchType")->text(), captions.at(i));
        // The stored type moves one step per press and wraps after 3: presses 1 to 4 store 1, 2, 3
        // and 0.
        QCOMPARE(readIniItem(QStringLiteral("searchF3"), QStringLiteral("DrugInfoSearch")), QString::number((i + 1) % 4));
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(box->selectedText(), QStringLiteral("abc"));
    }
    QCOMPARE(rowsOf(picker.result()), QList<int>{-1}); // F3 searches nothing
    // A fifth press leaves type 1, bar code, in the ini, which the drug picker then opens with.
    QTest::keyClick(box, Qt::Key_F3);

    // The type chosen last is the next picker's, whichever it is.
    TfrmDruginfoSearch drugs(context());
    drugs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&drugs));
    QCOMPARE(child<QLabel>(&drugs, "SearchType")->text(), QStringLiteral("条形码"));
    // Moves the stored type to 2, which the finder then opens with.
    QTest::keyClick(drugs.searchBox()->edit(), Qt::Key_F3);
    drugs.close();
    TfrmfindDrug finder(m_shop->connection(), m_settings);
    FinderRequest request;
    showFinder(finder, request, kCallerRetailpf);
    QCOMPARE(child<QLabel>(&finder, "SearchType")->text(), QStringLiteral("药品编号"));
    QTest::keyClick(child<QLineEdit>(&finder, "EdtAmount"), Qt::Key_F3); // the finder sees F3 first, in every box
    QCOMPARE(child<QLabel>(&finder, "SearchType")->text(), QStringLiteral("通用名"));
    QCOMPARE(QApplication::focusWidget(), finder.searchBox()->edit());
}

void TestStockPickerWindows::upAndDownMoveTheResult()
{
    TfrmStockSearch picker(context());
    picker.setSearchText(QStringLiteral("amx"));
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QLineEdit *box = picker.searchBox()->edit();
    // After the search the first row is current.
    QCOMPARE(picker.grid()->currentRow(), 0);
    // Up on the first row stays there.
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(picker.grid()->currentRow(), 0);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    // Three Downs over three rows stop on the last one.
    QCOMPARE(picker.grid()->currentRow(), 2);
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(picker.grid()->currentRow(), 1);
    // recNo counts from 1, so grid row 1 is record 2.
    QCOMPARE(picker.result()->recNo(), 2);
    // The arrow keys move the result without taking focus from the search box.
    QCOMPARE(QApplication::focusWidget(), box);
}

void TestStockPickerWindows::finderShowsForItsCaller_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("editLine");
    QTest::addColumn<double>("pickAmount");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("amountBox");
    QTest::addColumn<QString>("priceBox");
    QTest::addColumn<int>("priceKind");
    // Ziva.Ini holds the price kind 2 (批发价) and the warehouse item 2 (B).
    QTest::newRow("cash sale, new line") << kCallerRetailpf << false << 0.0 << QList<int>{1, 2, 3, 5, 6} << "1" << "7" << 2;
    QTest::newRow("cash sale, changed line") << kCallerRetailpf << true << 2.5 << QList<int>{2} << "2.5" << "8.5" << 2;
    // Without an amount the changed line is shown as a new one: the full list, amount 1 and price
    // 7.
    QTest::newRow("cash sale, changed line without amount") << kCallerRetailpf << true << 0.0 << QList<int>{1, 2, 3, 5, 6} << "1"
                                                            << "7" << 2;
    // A loss bill uses price kind 0, so the box shows batch 1's purchase price 5.
    QTest::newRow("loss bill, new line") << kCallerLossBill << false << 0.0 << QList<int>{1, 2, 3, 5, 6} << "1" << "5" << 0;
    QTest::newRow("overflow bill, changed line") << kCallerOverflowBill << true << 3.0 << QList<int>{2} << "3" << "4.5" << 0;
}

void TestStockPickerWindows::finderShowsForItsCaller()
{
    QFETCH(QString, mode);
    QFETCH(bool, editLine);
    QFETCH(double, pickAmount);
    QFETCH(QList<int>, rows);
    QFETCH(QString, amountBox);
    QFETCH(QString, priceBox);
    QFETCH(int, priceKind);
    // SelePrice is the price kind and SeleCabinetName the warehouse item the finder opens with.
    test::writeIni(QStringLiteral("[system]\nSelePrice=2\nSeleCabinetName=2\n"));
    TfrmfindDrug finder(m_shop->connection(), m_settings);
    // Text put here before showing; after showing the search box must be empty.
    child<QLineEdit>(&finder, "EdtPY_Code")->setText(QStringLiteral("left from before"));
    FinderRequest request;
    request.editLine = editLine;
    request.stockId = 2;
    request.amount = pickAmount;
    request.price = mode == kCallerRetailpf ? 8.5 : 4.5;
    showFinder(finder, request, mode);
    QVERIFY(!finder.picked());
    auto *warehouses = child<QComboBox>(&finder, "CurStoreHouseSale");
    QCOMPARE(warehouses->count(), 3);
    QCOMPARE(warehouses->itemText(0), QStringLiteral("全部"));
    QCOMPARE(warehouses->currentText(), QStringLiteral("B"));
    auto *kind = child<QComboBox>(&finder, "edtsele");
    QCOMPARE(kind->currentIndex(), priceKind);
    // Only the cash sale lets the user choose the price kind or type a price.
    QCOMPARE(kind->isEnabled(), mode == kCallerRetailpf);
    QCOMPARE(child<QLineEdit>(&finder, "edtOutPrice")->isEnabled(), mode == kCallerRetailpf);
    QVERIFY(finder.searchBox()->edit()->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), finder.searchBox()->edit());
    QCOMPARE(rowsOf(finder.result()), rows);
    QCOMPARE(child<QLineEdit>(&finder, "EdtAmount")->text(), amountBox);
    QCOMPARE(child<QLineEdit>(&finder, "edtOutPrice")->text(), priceBox);
    if (QTest::currentDataTag() == QByteArray("cash sale, new line"))
        test::compareWithGolden(test::windowSnapshot(&finder), QStringLiteral("tests/masterdata/golden/finddrug.txt"));
}

void TestStockPickerWindows::finderSearches_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<int>("warehouse");
    QTest::addColumn<QList<int>>("rows");
    // The list the finder shows on opening, before any search runs.
    const QList<int> firstList = {1, 2, 3, 5, 6};
    // Pinyin finds only approved drugs' batches, so 4 is missing though its drug would match.
    QTest::newRow("pinyin: approved only") << 0 << QStringLiteral("a") << false << 0 << QList<int>{1, 2, 3};
    QTest::newRow("pinyin in warehouse B") << 0 << QStringLiteral("amx") << false << 2 << QList<int>{2};
    QTest::newRow("bar code before Enter") << 1 << QStringLiteral("6902") << false << 0 << firstList;
    // On Enter a bar code finds batch 4 even though its drug is not in the opening list.
    QTest::newRow("bar code: any drug") << 1 << QStringLiteral("6902") << true << 0 << QList<int>{4};
    // Item 1 of the warehouse box is warehouse A.
    QTest::newRow("number in warehouse A") << 2 << QStringLiteral("0") << true << 1 << QList<int>{1, 3, 4, 5, 6};
    QTest::newRow("name with a quote") << 3 << QStringLiteral("O'") << true << 0 << QList<int>{7};
}

void TestStockPickerWindows::finderSearches()
{
    QFETCH(int, type);
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(int, warehouse);
    QFETCH(QList<int>, rows);
    test::writeIni(QStringLiteral("[searchF3]\nDrugInfoSearch=%1\n").arg(type));
    TfrmfindDrug finder(m_shop->connection(), m_settings);
    FinderRequest request;
    showFinder(finder, request, kCallerRetailpf);
    // The warehouse is chosen before typing, so the search is limited to it.
    child<QComboBox>(&finder, "CurStoreHouseSale")->setCurrentIndex(warehouse);
    test::typeText(finder.searchBox()->edit(), typed);
    if (enter)
        ::enter(finder.searchBox()->edit());
    QVERIFY(finder.isVisible());
    QCOMPARE(rowsOf(finder.result()), rows);
    QVERIFY(m_messages->shown().isEmpty());
}

void TestStockPickerWindows::finderPriceFollowsRowAndKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("chosen");  // the box after the kind was chosen
    QTest::addColumn<QString>("clicked"); // after a click on a cell
    QTest::addColumn<QString>("moved");   // after the row changed
    // Batch 1 (purchase 5, retail 8, wholesale 7, member 7.5, preset 1 at 6, no preset 2), then batch 2.
    QTest::newRow("进价") << 0 << "5" << "5" << "5";
    QTest::newRow("零售价") << 1 << "8" << "8" << "8";
    QTest::newRow("批发价") << 2 << "7" << "7" << "7";
    QTest::newRow("会员价") << 3 << "7.5" << "7.5" << "7.5";
    // For the preset kinds a click on a cell keeps what was typed; only moving to another row
    // refills the box.
    QTest::newRow("预设价1: a click keeps the box") << 4 << "6" << "typed" << "6";
    QTest::newRow("预设价2: empty") << 5 << "" << "typed" << "0";
}

void TestStockPickerWindows::finderPriceFollowsRowAndKind()
{
    QFETCH(int, kind);
    QFETCH(QString, chosen);
    QFETCH(QString, clicked);
    QFETCH(QString, moved);
    TfrmfindDrug finder(m_shop->connection(), m_settings);
    FinderRequest request;
    showFinder(finder, request, kCallerRetailpf);
    QVERIFY(goToBatch(finder.grid(), 1));
    auto *price = child<QLineEdit>(&finder, "edtOutPrice");
    auto *kinds = child<QComboBox>(&finder, "edtsele");
    kinds->setCurrentIndex(kind);
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
    // signal is sent by hand to run the finder's handler.
    Q_EMIT kinds->activated(kind);
    QCOMPARE(price->text(), chosen);
    QCOMPARE(QApplication::focusWidget(), price);
    // The chosen kind is stored as SelePrice and becomes the next finder's default.
    QCOMPARE(readIniItem(QStringLiteral("system"), QStringLiteral("SelePrice")), QString::number(kind));

    price->setText(QStringLiteral("typed"));
    finder.grid()->setFocus(); // leaving a box that is no number says so and sets "0"
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("单价输入的不是一个有效数，请重输!")});
    // Typed again, since leaving the box set it to 0.
    price->setText(QStringLiteral("typed"));
    // Clicks the current row's first cell: price kinds 0 to 3 refill the box from that row.
    QTest::mouseClick(finder.grid()->viewport(), Qt::LeftButton, {}, cellRect(finder.grid(), finder.grid()->currentRow()).center());
    QCOMPARE(price->text(), clicked);
    QVERIFY(goToBatch(finder.grid(), 2));
    // Moving to batch 2 refills the box for every kind, and an empty preset becomes 0.
    QCOMPARE(price->text(), moved);
    QVERIFY(finder.isVisible()); // the click took the batch, and nothing more
    QVERIFY(!finder.picked());
}

void TestStockPickerWindows::finderBoxesLeftWithoutNumbers()
{
    TfrmfindDrug finder(m_shop->connection(), m_settings);
    FinderRequest request;
    showFinder(finder, request, kCallerRetailpf);
    auto *amount = child<QLineEdit>(&finder, "EdtAmount");
    auto *price = child<QLineEdit>(&finder, "edtOutPrice");
    amount->setFocus();
    amount->setText(QStringLiteral("abc"));
    enter(amount); // moves on to the price box
    QCOMPARE(QApplication::focusWidget(), price);
    // A quantity that is no number becomes 1 without a message.
    QCOMPARE(amount->text(), QStringLiteral("1"));
    amount->setFocus();
    amount->setText(QStringLiteral(" 2.5 "));
    price->setFocus();
    // A quantity with surrounding blanks is accepted as a number and kept as typed.
    QCOMPARE(amount->text(), QStringLiteral(" 2.5 "));
    QVERIFY(m_messages->shown().isEmpty());
}

void TestStockPickerWindows::finderCashSalePrice_data()
{
    QTest::addColumn<QString>("priceBox");
    QTest::addColumn<QString>("typedPrice"); // answer to the input box; empty: none asked
    QTest::addColumn<int>("belowPurchase");  // answer to the warning; 0: none asked
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<double>("pickPrice");
    const QString zero = QStringLiteral("销售价不能为零或空？");
    const QString below = QStringLiteral("零销价低于进价，要继续销售按确定？");
    QTest::newRow("price") << "9" << "" << 0 << QStringList{} << true << 9.0;
    // A price of 0 opens an input box; a valid price typed there is taken.
    QTest::newRow("0, then a price") << "0" << "12" << 0 << QStringList{} << true << 12.0;
    QTest::newRow("0, then 0") << "0" << "0" << 0 << QStringList{zero} << false << 0.0;
    QTest::newRow("0, then no number") << "0" << "x" << 0 << QStringList{zero} << false << 0.0;
    // 0.00 counts as zero too, but gets the warning without an input box.
    QTest::newRow("0.00 is no price either") << "0.00" << "" << 0 << QStringList{zero} << false << 0.0;
    // A price of 4 lies below batch 1's purchase price of 5, so a warning asks first; OK takes the
    // batch at 4, Cancel refuses.
    QTest::newRow("below purchase, OK") << "4" << "" << int(MsgOk) << QStringList{below} << true << 4.0;
    QTest::newRow("below purchase, cancelled") << "4" << "" << int(MsgCancel) << QStringList{below} << false << 0.0;
}

void TestStockPickerWindows::finderCashSalePrice()
{
    QFETCH(QString, priceBox);
    QFETCH(QString, typedPrice);
    QFETCH(int, belowPurchase);
    QFETCH(QStringList, messages);
    QFETCH(bool, taken);
    QFETCH(double, pickPrice);
    TfrmfindDrug finder(m_shop->connection(), m_settings);
    FinderRequest request;
    showFinder(finder, request, kCallerRetailpf);
    QVERIFY(goToBatch(finder.grid(), 1));
    auto *price = child<QLineEdit>(&finder, "edtOutPrice");
    price->setText(priceBox);
    bool asked = false;
    if (!typedPrice.isEmpty()) {
        // Handles the input box that opens modally: checks its title, prompt and default 0, types
        // the answer and confirms it.
        test::onNextModal([&](QWidget *dialog) {
            asked = true;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("输入"));
            QCOMPARE(child<QLabel>(dialog, "Prompt")->text(), QStringLiteral("请输入单价:      "));
            auto *value = child<QLineEdit>(dialog, "Value");
            QCOMPARE(value->text(), QStringLiteral("0"));
            value->setText(typedPrice);
            enter(value);
        });
    }
    // The answer to the below-purchase warning is scripted before the click, since it is asked
    // modally.
    if (belowPurchase)
        m_messages->answer(belowPurchase);
    std::optional<FinderChoice> reported;
    // Records what the finder signals, so the signalled choice can be checked against picked().
    connect(&finder, &TfrmfindDrug::batchPicked, this, [&reported](const FinderChoice &choice) { reported = choice; });
    QTest::mouseClick(child<QPushButton>(&finder, "BtnDrugInfoAdd"), Qt::LeftButton);
    QCOMPARE(asked, !typedPrice.isEmpty());
    QCOMPARE(m_messages->texts(), messages);
    for (const auto &shown : m_messages->shown())
        QCOMPARE(shown.caption(), QStringLiteral("警告"));
    QCOMPARE(finder.isVisible(), !taken);
    QCOMPARE(finder.picked().has_value(), taken);
    QCOMPARE(reported.has_value(), taken);
    // A refused confirm leaves taken empty, so value_or gives a default choice whose price is
    // compared with 0.
    QCOMPARE(finder.taken().value_or(FinderChoice()).price, pickPrice);
    if (taken) {
        for (const FinderChoice &choice : {*finder.picked(), *reported}) {
            QCOMPARE(choice.stockId, 1);
            // Amount 1 is the default, so money equals the price, and inPrice is batch 1's
            // purchase price 5.
            QCOMPARE(choice.amount, 1.0);
            QCOMPARE(choice.price, pickPrice);
            QCOMPARE(choice.money, pickPrice);
            QCOMPARE(choice.inPrice, 5.0);
        }
    } else {
        // On refusal the cursor goes back to the price box to mend.
        QCOMPARE(finder.focusWidget(), price);
        QVERIFY(!finder.taken());
    }
}

void TestStockPickerWindows::finderRefusesAndTheNextShowStartsAfresh()
{
    TfrmfindDrug finder(m_shop->connection(), m_settings);
    FinderRequest request;
    // A loss bill does not use this price: the batch's purchase price 5 is taken instead.
    request.price = 3;
    showFinder(finder, request, kCallerLossBill);
    test::writeIni(QStringLiteral("[searchF3]\nDrugInfoSearch=1\n"));
    // The ini changed after showing, so the search type is read again before typing the bar code.
    finder.searchBox()->loadType();
    test::typeText(finder.searchBox()->edit(), QStringLiteral("6903"));
    enter(finder.searchBox()->edit());
    QVERIFY(goToBatch(finder.grid(), 6)); // valid until today: expired since midnight
    // Enter on the grid confirms; an expired batch is refused with a message, the finder hides and
    // nothing is picked or taken.
    enter(finder.grid());
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("此药品已经过期不能被销售！")});
    QVERIFY(!finder.isVisible());
    QVERIFY(!finder.picked());
    QVERIFY(!finder.taken());

    showFinder(finder, request, kCallerLossBill);
    QVERIFY(!finder.picked());
    QVERIFY(goToBatch(finder.grid(), 2));
    // Batch 2 holds 5, so 9 is cut to 5 with a message, and money is 5 × 5 = 25.
    child<QLineEdit>(&finder, "EdtAmount")->setText(QStringLiteral("9"));
    doubleClickRow(finder.grid(), finder.grid()->currentRow());
    QVERIFY(!finder.isVisible());
    QCOMPARE(m_messages->texts().last(), QStringLiteral("这批药品最多只有5"));
    // A loss is booked at the batch's purchase price, cut to its stock.
    QVERIFY(finder.picked());
    QCOMPARE(finder.picked()->stockId, 2);
    QCOMPARE(finder.picked()->amount, 5.0);
    QCOMPARE(finder.picked()->price, 5.0);
    QCOMPARE(finder.picked()->money, 25.0);

    showFinder(finder, request, kCallerLossBill);
    // Each showing starts without the previous showing's choice.
    QVERIFY(!finder.picked());
    finder.reject();
}

void TestStockPickerWindows::finderRefusesAQuantityItsBillCannotTake_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus"); // the box the cursor goes back to, its text as typed
    const QString notPositive = QStringLiteral("数量必须大于零！");
    const QString amountBox = QStringLiteral("EdtAmount");
    // Zero or negative quantities are refused in every caller mode shown here.
    QTest::newRow("overflow of -3") << kCallerOverflowBill << QStringLiteral("-3") << QStringLiteral("7") << notPositive << amountBox;
    QTest::newRow("loss of -3") << kCallerLossBill << QStringLiteral("-3") << QStringLiteral("7") << notPositive << amountBox;
    QTest::newRow("loss of 0") << kCallerLossBill << QStringLiteral("0") << QStringLiteral("7") << notPositive << amountBox;
    QTest::newRow("cash sale of -1") << kCallerRetailpf << QStringLiteral("-1") << QStringLiteral("7") << notPositive << amountBox;
    // An exponent form such as 1e3 is not accepted as a quantity.
    QTest::newRow("loss in exponent form") << kCallerLossBill << QStringLiteral("1e3") << QStringLiteral("7")
                                           << QStringLiteral("数量输入的不是一个有效数量，请重输！") << amountBox;
    // The cash sale's price: no sale below nothing either.
    QTest::newRow("cash sale at -7") << kCallerRetailpf << QStringLiteral("2") << QStringLiteral("-7")
                                     << QStringLiteral("销售价不能为负数！") << QStringLiteral("edtOutPrice");
}

// The finder stays open with what was typed and the cursor in the box to mend; nothing reaches
// the bill.
void TestStockPickerWindows::finderRefusesAQuantityItsBillCannotTake()
{
    QFETCH(QString, mode);
    QFETCH(QString, amount);
    QFETCH(QString, price);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TfrmfindDrug finder(m_shop->connection(), m_settings);
    FinderRequest request;
    showFinder(finder, request, mode);
    QVERIFY(goToBatch(finder.grid(), 2));
    child<QLineEdit>(&finder, "EdtAmount")->setText(amount);
    child<QLineEdit>(&finder, "edtOutPrice")->setText(price);
    // Enter on the grid runs the same confirm as the button.
    enter(finder.grid());
    QCOMPARE(m_messages->texts(), QStringList{message});
    QVERIFY(finder.isVisible());
    // Both boxes keep the text as typed, and focus goes to the box named in the data row.
    QCOMPARE(child<QLineEdit>(&finder, "EdtAmount")->text(), amount);
    QCOMPARE(child<QLineEdit>(&finder, "edtOutPrice")->text(), price);
    QCOMPARE(QApplication::focusWidget(), finder.findChild<QWidget *>(focus));
    QVERIFY(!finder.picked());
    QVERIFY(!finder.taken());
    // Closes the finder left open by the refusal.
    finder.reject();
}

void TestStockPickerWindows::finderMouseReleaseTakesWithoutClosing()
{
    TfrmfindDrug finder(m_shop->connection(), m_settings);
    FinderRequest request;
    showFinder(finder, request, kCallerOverflowBill);
    QVERIFY(goToBatch(finder.grid(), 3));
    child<QLineEdit>(&finder, "EdtAmount")->setText(QStringLiteral("40"));
    // A release without a press takes the current batch with the typed amount and leaves the
    // finder open.
    QTest::mouseRelease(finder.grid()->viewport(), Qt::LeftButton, {}, cellRect(finder.grid(), finder.grid()->currentRow()).center());
    QVERIFY(finder.isVisible());
    QVERIFY(!finder.picked()); // taken, not picked
    QVERIFY(finder.taken());
    QCOMPARE(finder.taken()->stockId, 3);
    QCOMPARE(finder.taken()->amount, 40.0); // an overflow is never cut to the stock
    QVERIFY(m_messages->shown().isEmpty());
}

void TestStockPickerWindows::finderColoursNearExpiry_data()
{
    QTest::addColumn<QString>("warnDays");
    QTest::addColumn<QList<int>>("red");
    // With 30 warning days batches 2, 5 and 6 are coloured; an empty or fractional value colours
    // none.
    QTest::newRow("30 days") << QStringLiteral("30") << QList<int>{2, 5, 6};
    QTest::newRow("no days") << QString() << QList<int>{};
    QTest::newRow("no whole number") << QStringLiteral("30.5") << QList<int>{};
}

void TestStockPickerWindows::finderColoursNearExpiry()
{
    QFETCH(QString, warnDays);
    QFETCH(QList<int>, red);
    // The finder reads the warning days when it is built: the value goes back to 30 before it is
    // shown, yet colours follow the data row's value.
    m_settings.gWarnDays = warnDays;
    TfrmfindDrug finder(m_shop->connection(), m_settings);
    m_settings.gWarnDays = QStringLiteral("30");
    FinderRequest request;
    showFinder(finder, request, kCallerRetailpf);
    QList<int> found;
    for (int row = 0; row < finder.result()->recordCount(); ++row) {
        // Column 3 carries the colour; no foreground role means the batch is not warned.
        const QVariant colour = finder.grid()->model()->index(row, 3).data(Qt::ForegroundRole);
        if (colour.isValid()) {
            QCOMPARE(colour.value<QBrush>().color(), QColor(Qt::red));
            found.append(finder.result()->value(row, finder.result()->fieldIndex(QStringLiteral("Stock_ID"))).toInt());
        }
    }
    std::sort(found.begin(), found.end());
    QCOMPARE(found, red);
}

// 30 warning days, the program started at 10:00: a batch 30 calendar days away lies 29.6 days
// after it and is warned; one 31 days away is not. Started at midnight, the batch 30 days away
// lies exactly 30 days after it and is not warned.
void TestStockPickerWindows::finderColoursAtTheWarningEdges_data()
{
    QTest::addColumn<QTime>("startedAt");
    QTest::addColumn<QList<int>>("warned");
    QTest::newRow("started at 10:00") << QTime(10, 0) << QList<int>{91, 92};
    QTest::newRow("started at midnight") << QTime(0, 0) << QList<int>{91};
}

void TestStockPickerWindows::finderColoursAtTheWarningEdges()
{
    QFETCH(QTime, startedAt);
    QFETCH(QList<int>, warned);
    const QDateTime started = gPickerToday;
    // Sets the picker's start time to today at the row's time, restored after the check.
    gPickerToday = QDateTime(QDate::currentDate(), startedAt);
    SocketConnection &c = m_shop->connection();
    const auto run = [&c](const QString &sql) { c.execute(QStringLiteral("CommandQry"), sql); };
    run(QStringLiteral("insert into DrugInfo (Drug_ID, DrugNo, PY_Code, DrugName, isChecked, DisUse, RetailMoney) "
                       "values (9, '0901', 'BJP', '边界片', '1', 0, 10)"));
    const QList<int> days{29, 30, 31}; // batches 91 to 93
    for (int i = 0; i < days.size(); ++i)
        run(QStringLiteral("insert into Stock (Stock_ID, Drug_ID, PasselNO, ValidTime, InStockTotal, InPrice, CabinetName, Cabinet_ID) "
                           "values (%1, 9, 'Q%1', '%2', 5, 5, 'A', 1)")
                .arg(91 + i)
                .arg(QDate::currentDate().addDays(days.at(i)).toString(QStringLiteral("yyyy-MM-dd"))));
    QList<int> red;
    {
        // The block destroys the finder before drug 9's rows are deleted.
        TfrmfindDrug finder(c, m_settings); // 30 warning days
        FinderRequest request;
        showFinder(finder, request, kCallerRetailpf);
        for (int row = 0; row < finder.result()->recordCount(); ++row) {
            const int stockId = finder.result()->value(row, finder.result()->fieldIndex(QStringLiteral("Stock_ID"))).toInt();
            // Ids above 90 keep only the batches this test inserted.
            if (stockId > 90 && finder.grid()->model()->index(row, 3).data(Qt::ForegroundRole).isValid())
                red.append(stockId);
        }
    }
    // Cleanup runs before the comparison, so a mismatch still leaves the fixture without drug 9.
    run(QStringLiteral("delete Stock where Drug_ID=9"));
    run(QStringLiteral("delete DrugInfo where Drug_ID=9"));
    gPickerToday = started;
    std::sort(red.begin(), red.end());
    QCOMPARE(red, warned);
}

void TestStockPickerWindows::finderMenuMarks()
{
    // Two sections differing only in case: ScanAddIt and ItemSearch under System, ckFirst under
    // system.
    test::writeIni(QStringLiteral("[System]\nScanAddIt=是\nItemSearch=否\n[system]\nckFirst=x\n"));
    TfrmfindDrug finder(m_shop->connection(), m_settings);
    FinderRequest request;
    showFinder(finder, request, kCallerRetailpf);
    auto action = [&](const char *name) { return finder.findChild<QAction *>(QString::fromLatin1(name)); };
    // ScanAddIt=是 ticks automatic adding, and ItemSearch=否 ticks CodeFirst rather than
    // BarCodeFirst.
    QVERIFY(action("ScanAutoAdd")->isChecked());
    QVERIFY(!action("ScanManualAdd")->isChecked());
    QVERIFY(action("CodeFirst")->isChecked());
    QVERIFY(!action("BarCodeFirst")->isChecked());
    QVERIFY(action("CheckFirstDigit")->isChecked()); // an unreadable value ticks it
    // CodeFirst and BarCodeFirst exclude each other, so ticking one unticks the other.
    action("BarCodeFirst")->trigger();
    QVERIFY(!action("CodeFirst")->isChecked());
    action("CheckFirstDigit")->trigger();
    // Unticking CheckFirstDigit writes 0 to ckFirst at once.
    QCOMPARE(readIniItem(QStringLiteral("system"), QStringLiteral("ckFirst")), QStringLiteral("0"));
    QCOMPARE(readIniItem(QStringLiteral("System"), QStringLiteral("ItemSearch")), QStringLiteral("否")); // only marks
    QCOMPARE(QApplication::focusWidget(), finder.searchBox()->edit());
}

void TestStockPickerWindows::sharedFinderFromStartUp()
{
    QVERIFY(!TfrmfindDrug::shared());
    // A null start time shows createShared sets it afresh.
    gPickerToday = QDateTime();
    QWidget mainWindow;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1); // the server's clock is to the second
    TfrmfindDrug *finder = TfrmfindDrug::createShared(m_shop->connection(), m_settings, &mainWindow);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    QCOMPARE(TfrmfindDrug::shared(), finder);
    QCOMPARE(finder->parentWidget(), &mainWindow);
    // The shared finder takes the parent and object name it is found by.
    QCOMPARE(finder->objectName(), QStringLiteral("frmfindDrug"));
    QVERIFY2(gPickerToday >= before && gPickerToday <= after, qPrintable(gPickerToday.toString(Qt::ISODateWithMs)));

    // Shown modally for a caller, as the bills use it.
    FinderRequest request;
    request.billId = QStringLiteral("PF1");
    // The bill shows the finder modally, so the user's part is scripted: batch 1, price 8, Enter
    // in the price box.
    test::onNextModal([](QWidget *dialog) {
        auto *finder = qobject_cast<TfrmfindDrug *>(dialog);
        QVERIFY(finder && goToBatch(finder->grid(), 1));
        child<QLineEdit>(finder, "edtOutPrice")->setText(QStringLiteral("8"));
        enter(child<QLineEdit>(finder, "edtOutPrice"));
    });
    // pick sets the caller mode, shows the finder and returns its choice: amount 1 at 8 gives
    // money 8.
    const std::optional<FinderChoice> picked = finder->pick(request, kCallerRetailpf);
    QVERIFY(picked);
    QCOMPARE(finder->FCallerMode, kCallerRetailpf);
    QCOMPARE(picked->stockId, 1);
    QCOMPARE(picked->money, 8.0);
}

void TestStockPickerWindows::drugPickerConfirm_data()
{
    QTest::addColumn<QString>("barCode");
    QTest::addColumn<int>("picked");
    QTest::addColumn<QStringList>("messages");
    // Drugs 1 and 4 are picked whether approved or with approval never set, and drug 5 though it
    // has no stock.
    QTest::newRow("approved") << QStringLiteral("6901") << 1 << QStringList{};
    QTest::newRow("approval never set") << QStringLiteral("6904") << 4 << QStringList{};
    // A drug waiting for approval gets a message and nothing is picked; 0 in the data row means no
    // choice.
    QTest::newRow("waiting for approval") << QStringLiteral("6902") << 0
                                          << QStringList{QStringLiteral("此药品还没有进行首营审批操作，只有进行了首营审批操作的药品才能零售。")};
    QTest::newRow("without stock") << QStringLiteral("6905") << 5 << QStringList{};
}

void TestStockPickerWindows::drugPickerConfirm()
{
    QFETCH(QString, barCode);
    QFETCH(int, picked);
    QFETCH(QStringList, messages);
    TfrmDruginfoSearch picker(context());
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    // The drug picker opens with its result closed.
    QCOMPARE(rowsOf(picker.result(), "Drug_ID"), QList<int>{-1});
    // Confirming with nothing listed keeps the picker open.
    QTest::mouseClick(child<QPushButton>(&picker, "Button1"), Qt::LeftButton);
    QVERIFY(picker.isVisible());
    QVERIFY(!picker.picked());
    picker.hide();
    // The text is set while hidden; showing runs the search and lists exactly one drug.
    picker.setSearchText(barCode);
    picker.show();
    QVERIFY(!picker.picked());
    QCOMPARE(picker.result()->recordCount(), 1);
    enter(picker.searchBox()->edit()); // 确 定 is the default button
    QVERIFY(!picker.isVisible());
    QCOMPARE(picker.picked().value_or(PickedDrug()).drugId, picked);
    QCOMPARE(picker.picked().has_value(), picked != 0);
    QCOMPARE(m_messages->texts(), messages);
    if (picked == 1)
        test::compareWithGolden(test::windowSnapshot(&picker), QStringLiteral("tests/masterdata/golden/druginfosearch.txt"));
}

void TestStockPickerWindows::drugPickerShowsDisusedGrey()
{
    TfrmDruginfoSearch picker(context());
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    test::typeText(picker.searchBox()->edit(), QStringLiteral("w"));
    // Typing w finds drugs 3 and 5, drug 3 being no longer used.
    QCOMPARE(rowsOf(picker.result(), "Drug_ID"), (QList<int>{3, 5}));
    for (int row = 0; row < 2; ++row) {
        const bool disused = picker.result()->value(row, picker.result()->fieldIndex(QStringLiteral("Drug_ID"))).toInt() == 3;
        // Column 6 is grey only for drug 3.
        const QVariant colour = picker.grid()->model()->index(row, 6).data(Qt::ForegroundRole);
        QCOMPARE(colour.isValid(), disused);
        if (disused)
            QCOMPARE(colour.value<QBrush>().color(), QColor(Qt::gray));
    }
    // A drug no longer used can still be chosen.
    QTest::keyClick(picker.searchBox()->edit(), Qt::Key_Down);
    // The result's order is not fixed, so the row holding drug 3 is looked up before confirming.
    picker.grid()->setCurrentRow(picker.result()->value(0, picker.result()->fieldIndex(QStringLiteral("Drug_ID"))).toInt() == 3 ? 0 : 1);
    QTest::mouseClick(child<QPushButton>(&picker, "Button1"), Qt::LeftButton);
    QCOMPARE(picker.picked().value_or(PickedDrug()).drugId, 3);
}

void TestStockPickerWindows::drugPickerAddsADrug()
{
    // The editor's part as the picker relies on it: it saves a drug and reopens the picker's list.
    int opened = 0;
    // Replaces the editor the add button opens: this one inserts 新药片 and reopens the picker's list
    // on it.
    setPickerDrugEditor([&](const WindowContext &context, QWidget *picker, ClientDataSet &list) {
        ++opened;
        QCOMPARE(picker->objectName(), QStringLiteral("frmDruginfoSearch"));
        context.connection->execute(QStringLiteral("CommandQry"),
                                    QStringLiteral("insert into DrugInfo (DrugName, PY_Code, isChecked) values ('新药片', 'XYP', '1')"));
        list.close();
        list.setCommandText(QStringLiteral("Select * from DrugInfo where DrugName='新药片'"));
        list.open();
    });
    TfrmDruginfoSearch picker(context());
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QTest::mouseClick(child<QToolButton>(&picker, "SpeedButton2"), Qt::LeftButton);
    // The default editor is restored before any check can return early.
    setPickerDrugEditor({});
    QCOMPARE(opened, 1);
    QCOMPARE(picker.result()->recordCount(), 1);
    // The reopened list shows the new drug's name in column 1, and adding neither picks it nor
    // closes the picker.
    QCOMPARE(picker.grid()->model()->index(0, 1).data().toString(), QStringLiteral("新药片"));
    QVERIFY(!picker.picked());
    QVERIFY(picker.isVisible());
}

void TestStockPickerWindows::drugPickerEditorStandIn()
{
    TfrmDruginfoSearch picker(context());
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    bool shown = false;
    // The add button opens the drug information window modally over the picker; the script checks
    // its title, its adding state and its parent, then leaves with BtnExit.
    test::onNextModal([&](QWidget *dialog) {
        shown = true;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("药品基本资料"));
        QCOMPARE(child<QLabel>(dialog, "lState")->text(), QStringLiteral("添加中..."));
        QCOMPARE(dialog->parentWidget(), &picker);
        QTest::mouseClick(child<QPushButton>(dialog, "BtnExit"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QToolButton>(&picker, "SpeedButton2"), Qt::LeftButton);
    QVERIFY(shown);
    // Leaving the editor keeps the picker open.
    QVERIFY(picker.isVisible());
}

QWN_TEST_MAIN(TestStockPickerWindows)
#include "tst_stockpickerwindows.moc"
