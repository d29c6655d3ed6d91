/*
 * Drives the stock-take count windows through their widgets against a fresh account set for each
 * test. init adds four batches in two warehouses and takes a snapshot of warehouse A, so every
 * window opened on A starts from the three counted lines of that snapshot. Keys go in through
 * QTest, and the scripted answerer records each message the windows show and supplies queued
 * answers, which must be queued before the action that asks. Text prompts, shell opening and
 * report display are replaced by lambdas that record what the window asked. Results are checked
 * both in the window's grid and data set and in saveStock or saveStock_temp through plain SQL, so
 * a count is seen as shown and as written.
 */
#include "common/WorkstationSettings.h"
#include "common/widgets/WindowContext.h"
#include "common/widgets/WindowModes.h"
#include "data/ClientDataSet.h"
#include "inventory/StockTake.h"
#include "inventory/Tfrmpd_inputtable.h"
#include "inventory/Tfrmpd_inputtable2.h"
#include "inventory/Tfrmpd_inputtable2_temp.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "os/ShellOpen.h"
#include "platform/sheet/SheetReader.h"
#include "platform/report/Report.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/sheet/SheetConsumers.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/GuardedTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace qwn;

// The count sheets as a store keeper types into them, offscreen: counts typed and saved, the plus
// key, clearing, closing, the plain 方式2, the temporary sheet and its merge into the stock-take.
class TestCountEntryWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void typedCountsAreMarkedAndSaved();
    void aTypedCountIsAPlainNumber_data();
    void aTypedCountIsAPlainNumber();
    void plusKeyAddsToTheCount_data();
    void plusKeyAddsToTheCount();
    void clearingTouchesOnlyTheLinesShown();
    void aCategoryListsItsSubCategoriesByItsCode();
    void closingWithMarkedLinesAsks();
    void drugNumberLookUps();
    void searchBoxAndShelfNumber();
    void ignoringBatchesShowsOneLinePerDrug();
    void plainFormMarksWhatTheCursorLeaves();
    void plainFormExportsToASpreadsheet();
    void countSheetPrintsTheBookQuantityForTheShopman_data();
    void countSheetPrintsTheBookQuantityForTheShopman();
    void temporarySheetFromGenerationToMerge();
    void withoutStockTakeNothingCanBeDone();

private:
    // The context holds pointers into the fixture and into members, so it is valid only while
    // m_shop lives, from init until cleanup.
    WindowContext context();
    void addBatch(const QString &drugNo, double quantity, const QString &cabinet, const QString &passel = QStringLiteral("P1"),
                  const QString &drugType = QString());
    // Returns the first cell of the first row, or a null QVariant when the query returns no rows.
    QVariant scalar(const Sql &sql);
    // Returns the lowest counted quantity over all of the drug's lines in saveStock; it is null
    // only when no line of that drug has a count.
    QVariant countOf(const QString &drugNo);
    static void typeIntoCount(CountEntryWindow &window, int row, const QString &text, Qt::Key leave);

    // Recreated in init, so each test works on an account set of its own.
    std::unique_ptr<test::AccountSetFixture> m_shop;
    // tests read last(), shown() and pendingAnswers() from it, and answer() queues the reply to
    // the next question.
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
    // Handed to every window through context(); unlike m_settings, init does not reset it.
    WindowModes m_modes;
    WorkstationSettings m_settings;
    // The next Stock_ID addBatch uses; init sets it back to 1, so the four batches are keyed 1 to
    // 4.
    int m_next = 1;
    // The record id takeSnapshot returned; a count window opened on A must report this id.
    int m_record = 0;
};

void TestCountEntryWindows::init()
{
    m_shop = std::make_unique<test::AccountSetFixture>();
    m_messages = std::make_unique<test::ScriptedAnswerer>();
    // Reset before any addBatch call so the Stock_IDs start again at 1 on the new account set.
    m_next = 1;
    m_settings = WorkstationSettings();
    addBatch(QStringLiteral("D1"), 10, QStringLiteral("A"), QStringLiteral("P1"), QStringLiteral("西药"));
    // D1 already exists at this point, so the type passed here has no effect and the drug stays
    // 西药.
    addBatch(QStringLiteral("D1"), 2, QStringLiteral("A"), QStringLiteral("P2"), QStringLiteral("西药"));
    addBatch(QStringLiteral("D2"), 5, QStringLiteral("A"), QStringLiteral("P1"), QStringLiteral("中成药"));
    // D3 lies in warehouse B and stays out of A's snapshot: A holds 10 + 2 + 5 = 17, the footer
    // total checked later.
    addBatch(QStringLiteral("D3"), 7, QStringLiteral("B"));
    // Codes 01 and 02 are the parents that DrugType1's Parent_CodeID points to in the category
    // test.
    m_shop->connection().execute(QStringLiteral("CommandQry"),
                                 QStringLiteral("insert into DrugType (CodeID, Name) values ('01', '西药'), ('02', '中成药')"));
    // Taken after all batches exist, so A's three batches are in the stock-take that the windows
    // count against.
    m_record = takeSnapshot(m_shop->connection(), QStringLiteral("A"), QStringLiteral("741"), false);
}

void TestCountEntryWindows::cleanup()
{
    // Drops the handler of the export test, whose lambda captures a list that no longer exists
    // once that test ends.
    setShellOpenHandler({});
    m_messages.reset();
    m_shop.reset();
}

WindowContext TestCountEntryWindows::context()
{
    WindowContext c;
    // The login is shared with the fixture, so a flag set on m_shop->login() is seen by any window
    // opened afterwards.
    c.login = &m_shop->login();
    c.connection = &m_shop->connection();
    c.modes = &m_modes;
    c.settings = &m_settings;
    return c;
}

void TestCountEntryWindows::addBatch(const QString &drugNo, double quantity, const QString &cabinet, const QString &passel,
                                     const QString &drugType)
{
    SocketConnection &db = m_shop->connection();
    // A DrugInfo row is added only for a new DrugNo; later batches of the same drug reuse it.
    if (scalar(QStringLiteral("select count(*) from DrugInfo where DrugNo='%1'").arg(drugNo)).toInt() == 0)
        db.execute(QStringLiteral("CommandQry"), QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, Manufacturer, DrugType) "
                                                                "values ('%1', '药品%1', '10片', '某药厂', '%2')")
                                                     .arg(drugNo, drugType));
    // The arg chain fills %1 with the Stock_ID, %2 to %4 with the drug number, the batch and a
    // validity one year from today, %5 with the quantity and %6 with the cabinet name; Cabinet_ID
    // is 1 for every batch and only CabinetName differs.
    db.execute(QStringLiteral("CommandQry"),
               QStringLiteral("insert into Stock (Stock_ID, Drug_ID, PasselNO, ValidTime, InStockTotal, InPrice, CabinetName, Cabinet_ID) "
                              "values (%1, (select Drug_ID from DrugInfo where DrugNo='%2'), '%3', '%4', %5, 2, '%6', 1)")
                   .arg(m_next++)
                   .arg(drugNo, passel, QDate::currentDate().addYears(1).toString(Qt::ISODate))
                   .arg(quantity)
                   .arg(cabinet));
}

QVariant TestCountEntryWindows::scalar(const Sql &sql)
{
    const ResultSet rows = m_shop->connection().query(QStringLiteral("CommandQry"), sql);
    // With no row there is no cell 0,0 to read, so the empty case gives a null QVariant.
    return rows.rowCount() ? rows.value(0, 0) : QVariant();
}

QVariant TestCountEntryWindows::countOf(const QString &drugNo)
{
    // SQL min skips nulls: if one D1 batch is counted 3 and the other not at all, the result is 3.
    return scalar(QStringLiteral("select min(trueAmount) from saveStock S join DrugInfo D on D.Drug_ID=S.Drug_ID where D.DrugNo='%1'").arg(drugNo));
}

// The cell editor open in a grid; closed ones wait for their deletion beside it.
QLineEdit *openEditor(DataGrid *grid)
{
    // Editors that have closed can still be children until their deletion, so only a visible one
    // counts as open.
    for (QLineEdit *editor : grid->findChildren<QLineEdit *>(QStringLiteral("cellEditor"))) {
        if (editor->isVisible())
            return editor;
    }
    return nullptr;
}

// Types a count into the 实盘数量 cell of a line as a user would: the first key opens the editor
// (F2 and an emptied text for no count), the last one leaves it.
void TestCountEntryWindows::typeIntoCount(CountEntryWindow &window, int row, const QString &text, Qt::Key leave)
{
    DataGrid *grid = window.grid();
    grid->setFocus();
    // Puts the cursor on the trueAmount cell of the row, which is where the typed count goes.
    grid->setCurrentIndex(grid->gridModel()->index(row, grid->columnOfField(QStringLiteral("trueAmount"))));
    // Because the editor may already be open here, no key is needed to open it.
    QLineEdit *editor = openEditor(grid); // the plain form's editor follows the cursor
    if (!editor) {
        // A printable key opens the editor with that key's text, which is cleared just below; F2
        // opens it without any text, so an empty count can be left.
        QTest::keyClick(grid, text.isEmpty() ? Qt::Key_F2 : Qt::Key_A);
        editor = openEditor(grid);
    }
    QVERIFY(editor);
    // Clears the stray 'A', or whatever value the already open editor held.
    editor->clear();
    QTest::keyClicks(editor, text);
    // The leave key decides what the window does next: Return marks and moves on, while Down in
    // the plain form keeps the count.
    QTest::keyClick(editor, leave);
}

void TestCountEntryWindows::typedCountsAreMarkedAndSaved()
{
    Tfrmpd_inputtable2 window(context(), QStringLiteral("A"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.recordId(), m_record);
    // The label begins with the snapshot's record id followed by user 741.
    QVERIFY(test::child<QLabel>(&window, "pd_CurTable")->text().startsWith(QStringLiteral("代号:%1_741[").arg(m_record)));
    DataGrid *grid = window.grid();
    // Three lines: D1 twice and D2 once; D3 in B is not part of A's stock-take.
    QCOMPARE(grid->dataSet()->recordCount(), 3);
    QCOMPARE(grid->footerText(0, grid->columnOfField(QStringLiteral("InStocktotal"))), QStringLiteral("17.00"));

    // Counts 7.5 on D1's first batch; the footer sum of counts then reads 7.5.
    typeIntoCount(window, 0, QStringLiteral("7.5"), Qt::Key_Return);
    QCOMPARE(grid->currentRow(), 1); // Enter went on to the next line
    QCOMPARE(grid->selectedRows(), QList<int>{1}); // and the highlight with it: the marked line shows red
    QVERIFY(window.hasMarkedLines());
    QCOMPARE(grid->gridModel()->rowColor(0), QColor(Qt::red));
    QVERIFY(!grid->gridModel()->rowColor(1).isValid());
    QVERIFY(countOf(QStringLiteral("D1")).isNull()); // nothing written before 保 存
    QCOMPARE(grid->footerText(0, grid->columnOfField(QStringLiteral("trueAmount"))), QStringLiteral("7.5"));

    // With unsaved marks the query is refused, and the lines stay as they were.
    test::click(&window, "btnQuery");
    QCOMPARE(m_messages->last().text(), QStringLiteral("请先保存数据！"));
    QCOMPARE(grid->dataSet()->recordCount(), 3);

    // Text that is not a number is refused with a warning, and the editor stays open, so Escape
    // drops it.
    typeIntoCount(window, 1, QStringLiteral("abc"), Qt::Key_Return);
    QCOMPARE(m_messages->last().text(), QStringLiteral("输入的不是一个有效的数量!"));
    QCOMPARE(m_messages->last().caption(), QStringLiteral("警告"));
    QVERIFY(grid->isEditing());
    QTest::keyClick(openEditor(grid), Qt::Key_Escape);

    test::click(&window, "edtEdit");
    QVERIFY(!window.hasMarkedLines());
    QCOMPARE(scalar(QStringLiteral("select trueAmount from saveStock where AutoID=%1").arg(grid->dataSet()->value(0, grid->dataSet()->fieldIndex(QStringLiteral("AutoID"))).toInt())).toDouble(), 7.5);

    typeIntoCount(window, 0, QString(), Qt::Key_Return);
    test::click(&window, "edtEdit");
    QVERIFY(countOf(QStringLiteral("D1")).isNull()); // an emptied count is not counted again
}

// The exponent form is a spreadsheet's rounding, never a counted quantity: the cell refuses it as
// it refuses other text, and nothing is saved.
void TestCountEntryWindows::aTypedCountIsAPlainNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("saved"); // null: nothing saved
    QTest::newRow("exponent form") << "1e3" << QVariant();
    QTest::newRow("exponent form with a fraction") << "2.5E2" << QVariant();
    QTest::newRow("plain number") << "7.5" << QVariant(7.5);
}

void TestCountEntryWindows::aTypedCountIsAPlainNumber()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, saved);
    Tfrmpd_inputtable2 window(context(), QStringLiteral("A"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    DataGrid *grid = window.grid();
    grid->setCurrentRow(2); // D2's only batch
    typeIntoCount(window, grid->currentRow(), typed, Qt::Key_Return);
    // In the refused cases the editor is still open with the bad text, and Escape leaves the line
    // unmarked.
    if (saved.isNull()) {
        QCOMPARE(m_messages->last().text(), QStringLiteral("输入的不是一个有效的数量!"));
        QVERIFY(grid->isEditing());
        QTest::keyClick(openEditor(grid), Qt::Key_Escape);
        QVERIFY(!window.hasMarkedLines());
    } else {
        // A plain number passes without any message.
        QVERIFY(m_messages->shown().isEmpty());
    }
    test::click(&window, "edtEdit");
    QCOMPARE(countOf(QStringLiteral("D2")).isNull(), saved.isNull());
    if (!saved.isNull())
        QCOMPARE(countOf(QStringLiteral("D2")).toDouble(), saved.toDouble());
}

void TestCountEntryWindows::plusKeyAddsToTheCount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer"); // to the question about a large value; 0: not asked
    QTest::addColumn<QVariant>("count");
    QTest::addColumn<QString>("message");
    QTest::newRow("5 + 3") << "3" << 0 << QVariant(8.0) << QString();
    QTest::newRow("a large value confirmed") << "12000" << int(MsgYes) << QVariant(12005.0) << QStringLiteral("输入的累加值确认是:12000");
    QTest::newRow("a large value declined") << "12000" << int(MsgNo) << QVariant(5.0) << QStringLiteral("输入的累加值确认是:12000");
    QTest::newRow("not a number") << "abc" << 0 << QVariant(5.0) << QStringLiteral("输入的不是一个有效的数量!");
    QTest::newRow("exponent form") << "1e3" << 0 << QVariant(5.0) << QStringLiteral("输入的不是一个有效的数量!");
    QTest::newRow("exponent form with a fraction") << "2.5E2" << 0 << QVariant(5.0) << QStringLiteral("输入的不是一个有效的数量!");
    QTest::newRow("nothing typed") << "" << 0 << QVariant(5.0) << QString();
}

void TestCountEntryWindows::plusKeyAddsToTheCount()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QVariant, count);
    QFETCH(QString, message);
    // Every line starts at 5, so the prompt shows 原值:5 and the expected counts are 5 plus what is
    // typed.
    m_shop->connection().execute(QStringLiteral("CommandQry"), QStringLiteral("update saveStock set trueAmount=5"));
    Tfrmpd_inputtable2 window(context(), QStringLiteral("A"));
    QStringList asked;
    // Stands in for the text prompt: it records the caption, the prompt and the mode, then answers
    // with the row's text as if confirmed.
    window.askText = [&](const QString &caption, const QString &prompt, QString &value, int mode) {
        asked << caption << prompt << QString::number(mode);
        value = typed;
        return true;
    };
    window.show();
    // Queued before the key because the question about a large value comes while the plus key is
    // being handled.
    if (answer)
        m_messages->answer(answer);
    window.grid()->setFocus();
    window.grid()->setCurrentRow(0);
    QTest::keyClick(window.grid(), Qt::Key_Plus, Qt::KeypadModifier);
    QCOMPARE(asked, (QStringList{QStringLiteral("请输入累加数量(原值:5+)"), QStringLiteral("输入累加数量:"), QStringLiteral("9")}));
    ClientDataSet *lines = window.lines();
    QCOMPARE(lines->value(0, lines->fieldIndex(QStringLiteral("trueAmount"))).toDouble(), count.toDouble());
    // A line is marked only when its count changed; declined, refused and empty input all leave 5
    // unmarked.
    QCOMPARE(window.hasMarkedLines(), count.toDouble() != 5.0);
    QCOMPARE(m_messages->shown().isEmpty() ? QString() : m_messages->last().text(), message);
    // No queued answer is left over, so in both large-value rows the question was asked and
    // answered.
    QCOMPARE(m_messages->pendingAnswers(), 0);
}

// The category box shows names; its sub-categories are those filed under the chosen one's code.
void TestCountEntryWindows::aCategoryListsItsSubCategoriesByItsCode()
{
    m_shop->connection().execute(QStringLiteral("CommandQry"),
                                 QStringLiteral("insert into DrugType1 (CodeID, Parent_CodeID, Name) values ('0101', '01', '抗生素'), ('0201', '02', '感冒类')"));
    Tfrmpd_inputtable2 window(context(), QStringLiteral("A"));
    window.show();
    auto *type = test::child<QComboBox>(&window, "CbxDrugType");
    type->setCurrentText(QStringLiteral("西药"));
    // setCurrentText does not emit activated, since Qt emits that signal only on a user's choice,
    // so the test emits it by hand to run the window's handler.
    Q_EMIT type->activated(type->currentIndex());
    auto *subType = test::child<QComboBox>(&window, "CbxDrugType1");
    // 西药 has code 01, so 抗生素 filed under 01 is listed and 感冒类 filed under 02 is not.
    QVERIFY(subType->findText(QStringLiteral("抗生素")) >= 0);
    QCOMPARE(subType->findText(QStringLiteral("感冒类")), -1);
}

void TestCountEntryWindows::clearingTouchesOnlyTheLinesShown()
{
    // Every line is counted 1, so clearing shows up as a null in saveStock.
    m_shop->connection().execute(QStringLiteral("CommandQry"), QStringLiteral("update saveStock set trueAmount=1"));
    Tfrmpd_inputtable2 window(context(), QStringLiteral("A"));
    window.show();
    auto *type = test::child<QComboBox>(&window, "CbxDrugType");
    type->setCurrentText(QStringLiteral("中成药"));
    // Filtered to 中成药, the query leaves D2's one line.
    test::click(&window, "btnQuery");
    QCOMPARE(window.lines()->recordCount(), 1);
    // Cancel to the clearing question writes nothing.
    m_messages->answer(MsgCancel);
    test::click(&window, "edtClear");
    QCOMPARE(countOf(QStringLiteral("D2")).toDouble(), 1.0);
    // OK clears the counts; afterwards a warning is shown, and only D2, the line shown, loses its
    // count while D1 keeps 1.
    m_messages->answer(MsgOk);
    test::click(&window, "edtClear");
    QCOMPARE(m_messages->shown().at(m_messages->shown().size() - 1).caption(), QStringLiteral("警告"));
    QVERIFY(countOf(QStringLiteral("D2")).isNull());
    QCOMPARE(countOf(QStringLiteral("D1")).toDouble(), 1.0);
}

void TestCountEntryWindows::closingWithMarkedLinesAsks()
{
    Tfrmpd_inputtable2 window(context(), QStringLiteral("A"));
    window.show();
    typeIntoCount(window, 0, QStringLiteral("3"), Qt::Key_Return);

    m_messages->answer(MsgCancel); // what the countdown ends in
    // ToolButton4 asks the three-way question; Cancel leaves the window open and saves nothing.
    test::click(&window, "ToolButton4");
    const auto asked = m_messages->last().request;
    QCOMPARE(asked.text, QStringLiteral("系统提示\nA: 库 存 对 当 前 所 作 的 操 作 如 下 选 择! "));
    QCOMPARE(asked.caption, QStringLiteral("QWN6100"));
    QCOMPARE(asked.buttonTexts, (QStringList{QStringLiteral("退出并保存数据"), QStringLiteral("退出不保存数据"), QStringLiteral("返   回")}));
    QCOMPARE(asked.countdownSeconds, 30);
    QCOMPARE(asked.iconIndex, 1);
    QVERIFY(window.isVisible());
    QVERIFY(countOf(QStringLiteral("D1")).isNull());

    // The same question, asked again on close(), answered Yes, saves the marked line and lets the
    // window close.
    m_messages->answer(MsgYes);
    window.close();
    QVERIFY(!window.isVisible());
    QCOMPARE(countOf(QStringLiteral("D1")).toDouble(), 3.0);
}

void TestCountEntryWindows::drugNumberLookUps()
{
    Tfrmpd_inputtable2 window(context(), QStringLiteral("A"));
    QString number;
    QStringList captions;
    // Records each prompt's trimmed caption and answers with whatever number the test set just
    // before.
    window.askText = [&](const QString &caption, const QString &, QString &value, int) {
        captions << caption.trimmed();
        value = number;
        return true;
    };
    window.show();
    DataGrid *grid = window.grid();
    grid->setFocus();
    test::child<QCheckBox>(&window, "ckDrugNos")->setChecked(true);
    // Lower case d2 still finds D2.
    number = QStringLiteral("d2");
    grid->setCurrentRow(0);
    // With the box checked, Return on the grid asks for a number and moves the cursor to that
    // drug's line.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->dataSet()->text(grid->currentRow(), grid->dataSet()->fieldIndex(QStringLiteral("DrugNo"))), QStringLiteral("D2"));
    number = QStringLiteral("D9");
    // A number with no drug leaves the cursor in place and shows a message.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(m_messages->last().text(), QStringLiteral("查无此编号！"));

    // 编号查询2 saves what was typed, then shows the one drug.
    test::child<QCheckBox>(&window, "ckDrugNos2")->setChecked(true);
    // The two lookup boxes exclude each other.
    QVERIFY(!test::child<QCheckBox>(&window, "ckDrugNos")->isChecked());
    number = QStringLiteral("D1");
    typeIntoCount(window, 2, QStringLiteral("4"), Qt::Key_Return);
    QCOMPARE(countOf(QStringLiteral("D2")).toDouble(), 4.0);
    QCOMPARE(grid->dataSet()->recordCount(), 2);
    // Three prompts in all: for d2, for D9 and for D1.
    QCOMPARE(captions, (QStringList{QStringLiteral("请输入编号"), QStringLiteral("请输入编号"), QStringLiteral("请输入编号")}));
}

void TestCountEntryWindows::searchBoxAndShelfNumber()
{
    // The concatenation makes PY_Code 'AB' followed by the drug number, for example ABD1, and the
    // shelf number S- followed by it.
    m_shop->connection().execute(QStringLiteral("CommandQry"), QStringLiteral("update DrugInfo set PY_Code='AB'+DrugNo, ShelfNumber='S-'+DrugNo"));
    Tfrmpd_inputtable2 window(context(), QStringLiteral("A"));
    window.show();
    auto *search = test::child<QLineEdit>(&window, "lEdtPY_Code");
    auto *type = test::child<QLabel>(&window, "lSearchType");
    ClientDataSet *lines = window.lines();
    // Lower case abd1 matches ABD1, the pinyin code of both D1 batches.
    QTest::keyClicks(search, QStringLiteral("abd1")); // pinyin searches at every key
    QCOMPARE(lines->recordCount(), 2);

    search->clear();
    // F3 steps the search type: from 拼音编码 to 条形码, then 药品编号; two more presses lead back to 拼音编码,
    // so there are four types.
    QTest::keyClick(search, Qt::Key_F3);
    QCOMPARE(type->text(), QStringLiteral("条形码"));
    QTest::keyClick(search, Qt::Key_F3);
    QCOMPARE(type->text(), QStringLiteral("药品编号"));
    QTest::keyClicks(search, QStringLiteral("D2"));
    QCOMPARE(lines->recordCount(), 2); // the other types wait for Enter
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(lines->recordCount(), 1);
    QTest::keyClick(search, Qt::Key_F3);
    QTest::keyClick(search, Qt::Key_F3);
    QCOMPARE(type->text(), QStringLiteral("拼音编码"));

    search->clear();
    auto *shelf = test::child<QLineEdit>(&window, "edtShelfNumber");
    // The shelf search also waits for Return, and it lists both D1 batches.
    QTest::keyClicks(shelf, QStringLiteral("S-D1"));
    QTest::keyClick(shelf, Qt::Key_Return);
    QCOMPARE(lines->recordCount(), 2);
    QCOMPARE(lines->text(0, lines->fieldIndex(QStringLiteral("DrugNo"))), QStringLiteral("D1"));
}

void TestCountEntryWindows::ignoringBatchesShowsOneLinePerDrug()
{
    Tfrmpd_inputtable2 window(context(), QStringLiteral("A"));
    window.show();
    auto *ignore = test::child<QCheckBox>(&window, "ckNoPasselNo");
    QVERIFY(ignore->isEnabled());
    ignore->setChecked(true);
    DataGrid *grid = window.grid();
    // Per drug, D1's batches of 10 and 2 merge into one line of 12.00, and D2 gives the second
    // line.
    QCOMPARE(grid->dataSet()->recordCount(), 2);
    QCOMPARE(grid->gridModel()->text(0, grid->columnOfField(QStringLiteral("InStocktotal"))), QStringLiteral("12.00"));
    QVERIFY(!test::child<QAbstractButton>(&window, "edtClear")->isEnabled());
    // The count column is gone, and clearing and the counted-only action are refused in this view.
    QCOMPARE(grid->columnOfField(QStringLiteral("trueAmount")), -1);
    grid->findChild<QAction *>(QStringLiteral("actCountedOnly"))->trigger();
    QCOMPARE(m_messages->last().text(), QStringLiteral("忽略批次下不能进行本项操作！"));

    // With the login flag set, a window opened afterwards disables the box.
    m_shop->login().FNoBatchStockTake = true;
    Tfrmpd_inputtable2 noBatches(context(), QStringLiteral("A"));
    noBatches.show();
    QVERIFY(!test::child<QCheckBox>(&noBatches, "ckNoPasselNo")->isEnabled());
}

void TestCountEntryWindows::plainFormMarksWhatTheCursorLeaves()
{
    Tfrmpd_inputtable window(context(), QStringLiteral("A"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The plain form has no ckNo0, no ToolButton1 and no footer.
    QVERIFY(!window.findChild<QCheckBox *>(QStringLiteral("ckNo0")));
    QVERIFY(!window.findChild<QAbstractButton *>(QStringLiteral("ToolButton1")));
    QCOMPARE(window.grid()->footerRowCount(), 0);

    typeIntoCount(window, 0, QStringLiteral("9"), Qt::Key_Down); // a count left with Down is kept
    QCOMPARE(window.grid()->currentRow(), 1);
    QVERIFY(window.grid()->isEditing()); // the editor follows the cursor
    QTest::keyClick(openEditor(window.grid()), Qt::Key_Return); // Enter marks the line and moves on
    QCOMPARE(window.grid()->currentRow(), 2);
    QCOMPARE(window.grid()->gridModel()->rowColor(0), QColor(Qt::red));
    QCOMPARE(window.grid()->gridModel()->rowColor(1), QColor(Qt::red));
    test::click(&window, "edtEdit");
    QCOMPARE(scalar(QStringLiteral("select count(*) from saveStock where trueAmount=9")).toInt(), 1);
}

void TestCountEntryWindows::plainFormExportsToASpreadsheet()
{
    QTemporaryDir folder;
    Tfrmpd_inputtable window(context(), QStringLiteral("A"));
    // The temporary folder and the exported file in it go away when folder leaves scope.
    window.exportFolder = folder.path();
    QList<QUrl> opened;
    // Catches the shell open that would launch a spreadsheet program; the URL gives the exported
    // file.
    setShellOpenHandler([&](const QUrl &url) {
        opened << url;
        return true;
    });
    window.show();
    window.grid()->findChild<QAction *>(QStringLiteral("actExportSheet"))->trigger();
    QCOMPARE(opened.size(), 1);
    const QList<QStringList> rows = SheetReader::read(opened.first().toLocalFile());
    // A header row plus one row for each of A's three lines.
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(0).first(), QStringLiteral("序号"));
    QCOMPARE(rows.at(0).last(), QStringLiteral("标志"));
    QCOMPARE(rows.at(1).at(2), QStringLiteral("D1"));
    // The quantities are numbers a spreadsheet program counts with, in the grid's format; the
    // codes stay texts.
    const std::optional<QMap<QString, test::ConsumerCell>> cells = test::openpyxlCells(opened.first().toLocalFile());
    // openpyxl reads cell types and formats; without it the test is skipped, after the text checks
    // have already run.
    if (!cells)
        QSKIP("openpyxl is not installed (Debian package python3-openpyxl)");
    const int book = int(rows.at(0).indexOf(QStringLiteral("库存数量")));
    QVERIFY(book >= 0);
    // Adding the index to 'A' gives the column letter only for the first 26 columns; row 2 is the
    // first data line.
    const QString bookCell = QString(QChar(u'A' + book)) + QStringLiteral("2");
    QCOMPARE(cells->value(bookCell).type, QStringLiteral("n"));
    QCOMPARE(cells->value(bookCell).format, QStringLiteral("0.00"));
    // C2 is the drug number D1, stored as a string cell.
    QCOMPARE(cells->value(QStringLiteral("C2")).type, QStringLiteral("s"));
}

void TestCountEntryWindows::countSheetPrintsTheBookQuantityForTheShopman_data()
{
    QTest::addColumn<bool>("plain");
    QTest::addColumn<bool>("perDrug");
    QTest::addColumn<bool>("withStock");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QStringList>("notPrinted");
    // The drugs, batch P2 and the warehouse line that every batch view prints.
    const QStringList lines{QStringLiteral("药品D1"), QStringLiteral("药品D2"), QStringLiteral("P2"), QStringLiteral("仓库: A")};
    // 10.00 is the book quantity of D1's batch P1, printed only when the book quantity is asked
    // for.
    QTest::newRow("without the book quantity") << false << false << false << lines << QStringList{QStringLiteral("10.00"), QStringLiteral("库存数量")};
    QTest::newRow("with it") << false << false << true << (lines + QStringList{QStringLiteral("10.00"), QStringLiteral("库存数量")}) << QStringList();
    // The per-drug view prints D1 as 10 + 2 = 12.00 and no batch number P2.
    QTest::newRow("the plain form's per-drug view") << true << true << true << QStringList{QStringLiteral("药品D1"), QStringLiteral("12.00")}
                                                    << QStringList{QStringLiteral("P2")};
}

void TestCountEntryWindows::countSheetPrintsTheBookQuantityForTheShopman()
{
    QFETCH(bool, plain);
    QFETCH(bool, perDrug);
    QFETCH(bool, withStock);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, notPrinted);
    std::unique_ptr<CountEntryWindow> window;
    if (plain)
        window = std::make_unique<Tfrmpd_inputtable>(context(), QStringLiteral("A"));
    else
        window = std::make_unique<Tfrmpd_inputtable2>(context(), QStringLiteral("A"));
    // The process id keeps the file apart from the files of other test runs in the shared temp
    // folder.
    const QString pdf = QDir(QDir::tempPath()).filePath(QStringLiteral("countsheet-%1.pdf").arg(QCoreApplication::applicationPid()));
    int shown = 0;
    // Stands in for the report preview: counts the calls and exports the report as a PDF,
    // returning that result.
    window->showReport = [&](Report &report) {
        ++shown;
        return report.exportPdf(pdf);
    };
    window->show();
    // Both forms have the per-drug box; the data row decides its state before printing.
    test::child<QCheckBox>(window.get(), "ckNoPasselNo")->setChecked(perDrug);
    window->print(withStock); // no template beside the program: nothing
    QCOMPARE(shown, 0);

    // Creates the template folder and copies the report template there from the source tree, so
    // the second print finds it.
    QDir().mkpath(QFileInfo(Report::templatePath(QStringLiteral("库存盘点录入表.frf"))).path());
    QVERIFY(QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/库存盘点录入表.frf"), Report::templatePath(QStringLiteral("库存盘点录入表.frf"))));
    window->print(withStock);
    QCOMPARE(shown, 1);
    QVERIFY(m_messages->shown().isEmpty());
    // The text is read first and the file removed before the checks, so a failing check leaves no
    // PDF behind.
    const QString text = test::pdfText(pdf);
    QFile::remove(pdf);
    for (const QString &expected : printed)
        QVERIFY2(text.contains(expected), qPrintable(expected));
    for (const QString &absent : notPrinted)
        QVERIFY2(!text.contains(absent), qPrintable(absent));
}

void TestCountEntryWindows::temporarySheetFromGenerationToMerge()
{
    Tfrmpd_inputtable2_temp sheet(context());
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    // An empty sheet says to generate first, and saving is disabled.
    QCOMPARE(m_messages->last().text(), QStringLiteral("库存盘点临时表中无数据,请先<生成>数据!"));
    auto *cabinets = test::child<QComboBox>(&sheet, "CmbCabinet");
    QVERIFY(cabinets->isVisible());
    // The first entry covers all warehouses; the test then picks A.
    QCOMPARE(cabinets->itemText(0), QStringLiteral("所有仓库"));
    QVERIFY(!test::child<QAbstractButton>(&sheet, "edtEdit")->isEnabled());

    cabinets->setCurrentText(QStringLiteral("A"));
    m_messages->answer(MsgYes);
    // Answering Yes to the generation question gives A's three lines; the warehouse box then hides
    // and generation is disabled.
    test::click(&sheet, "ToolButton1");
    QCOMPARE(m_messages->last().text(), QStringLiteral("库存盘点临时表已生成!"));
    QCOMPARE(sheet.lines()->recordCount(), 3);
    QVERIFY(!cabinets->isVisible());
    QVERIFY(!test::child<QAbstractButton>(&sheet, "ToolButton1")->isEnabled());
    QCOMPARE(sheet.grid()->gridModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("日期"));

    typeIntoCount(sheet, 0, QStringLiteral("6"), Qt::Key_Return);
    // Cancel to the close question keeps the sheet open with its marked line, which edtEdit then
    // saves.
    m_messages->answer(MsgCancel);
    sheet.close(); // the question names no warehouse
    QCOMPARE(m_messages->last().text(), QStringLiteral("系统提示\n...: 库 存 对 当 前 所 作 的 操 作 如 下 选 择! "));
    test::click(&sheet, "edtEdit");
    QCOMPARE(scalar(QStringLiteral("select count(*) from saveStock_temp where trueAmount=6")).toInt(), 1);

    // The stock-take's own count of that line is 4: the merge adds the sheet's 6.
    const QVariant drug = sheet.lines()->value(0, sheet.lines()->fieldIndex(QStringLiteral("Drug_ID")));
    const QVariant passel = sheet.lines()->value(0, sheet.lines()->fieldIndex(QStringLiteral("PasselNO")));
    m_shop->connection().execute(QStringLiteral("CommandQry"), QStringLiteral("update saveStock set trueAmount=4 where Drug_ID=%1 and PasselNO='%2'")
                                                                   .arg(drug.toInt())
                                                                   .arg(passel.toString()));
    Tfrmpd_inputtable2 entry(context(), QStringLiteral("A"));
    entry.show();
    m_messages->answer(MsgYes);
    // ToolButton1 on the entry window merges after the 询问 question: 4 + 6 = 10.
    test::click(&entry, "ToolButton1");
    QCOMPARE(m_messages->last().caption(), QStringLiteral("询问"));
    QVERIFY(m_messages->last().text().endsWith(QLatin1Char('"')));
    QCOMPARE(scalar(QStringLiteral("select trueAmount from saveStock where Drug_ID=%1 and PasselNO='%2'").arg(drug.toInt()).arg(passel.toString())).toDouble(), 10.0);
    // Both the merged line and the two never counted are deleted from saveStock_temp.
    QCOMPARE(scalar(QStringLiteral("select count(*) from saveStock_temp")).toInt(), 0); // merged and uncounted lines gone
    // Only the merged line has a count, so the counts add up to 10.
    QCOMPARE(entry.lines()->sum(QStringLiteral("trueAmount")), 10.0);
    entry.close();

    // ToolButton1 on the emptied sheet only shows a message, which the queued OK acknowledges.
    m_messages->answer(MsgOk); // the empty sheet after the merge
    test::click(&entry, "ToolButton1");
    QCOMPARE(m_messages->last().text(), QStringLiteral("盘点临时录入表中无数据或无录入<实盘数量>!"));

    // A sheet of A moved to B by 修改仓库名称, then emptied.
    m_messages->clear();
    cabinets->setCurrentText(QStringLiteral("A"));
    m_messages->answer(MsgYes);
    // Generates A's three lines again, answering Yes to its question.
    sheet.generate();
    // The prompt is confirmed only for mode 2, with a name that holds an apostrophe.
    sheet.askText = [](const QString &, const QString &, QString &value, int mode) {
        value = QStringLiteral("B'1");
        return mode == 2;
    };
    sheet.grid()->findChild<QAction *>(QStringLiteral("actRenameCabinet"))->trigger();
    // The doubled quote in the SQL literal matches the stored name B'1, so the apostrophe reached
    // the table intact on all three lines.
    QCOMPARE(scalar(QStringLiteral("select count(*) from saveStock_temp where CabinetName='B''1'")).toInt(), 3);
    m_messages->answer(MsgOk);
    // After OK, ToolButton2 empties the sheet, and generation is enabled again.
    test::click(&sheet, "ToolButton2");
    QCOMPARE(scalar(QStringLiteral("select count(*) from saveStock_temp")).toInt(), 0);
    QVERIFY(test::child<QAbstractButton>(&sheet, "ToolButton1")->isEnabled());
}

void TestCountEntryWindows::withoutStockTakeNothingCanBeDone()
{
    // Warehouse B has no stock-take, so the window opens with nothing to count.
    Tfrmpd_inputtable2 window(context(), QStringLiteral("B"));
    window.show();
    QCOMPARE(m_messages->last().text(), QStringLiteral("库存不在盘点中,或找不到库存盘点录入表!"));
    // Querying, saving, clearing and ToolButton5 are all disabled; ToolButton1 stays enabled.
    for (const char *name : {"btnQuery", "edtEdit", "edtClear", "ToolButton5"})
        QVERIFY2(!test::child<QWidget>(&window, name)->isEnabled(), name);
    QVERIFY(test::child<QWidget>(&window, "ToolButton1")->isEnabled());
    m_messages->answer(MsgNo); // the close question comes without a grid too
    window.close();
    QVERIFY(!window.isVisible());
}

// A widget application is needed because the windows are shown and take key events.
QWN_TEST_MAIN(TestCountEntryWindows)
#include "tst_countentrywindows.moc"
