/*
 * Drives the stock-in's draft picker, contract chooser and contract-line picker as real windows
 * against one seeded account set, checking what each lists, which keys or buttons close or keep
 * the window, and what each reports as chosen or picked. The account set is built once in
 * initTestCase and shared by every test, so a test that adds rows removes them again before it
 * ends. init empties the workstation settings file and installs a fresh scripted answerer for
 * message boxes, and cleanup drops that answerer. The column helper turns a data set into sorted,
 * trimmed texts, so expectations do not depend on row order or padding.
 */
#include "common/WorkstationSettings.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "masterdata/PickerSearchBox.h"
#include "platform/grid/DataGrid.h"
#include "purchasing/SavedBills.h"
#include "purchasing/StockInPickers.h"
#include "purchasing/TfrmInStockCaoGao_cght.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/Controls.h"
#include "tests/support/widgets/KeyTyping.h"
#include "tests/support/GuardedTest.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace qwn;
using namespace qwn::test;

// The draft picker, the contract chooser and the contract-line picker of the stock-in against one
// shop: two suppliers, two drugs, four contracts of which two have open approved lines, and
// drafts of both stock-in modes.
class TestStockInPickers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void draftListKeepsToTheMode();
    void takingADraft_data();
    void takingADraft();
    void deletingADraft_data();
    void deletingADraft();
    void contractsWithOpenLines_data();
    void contractsWithOpenLines();
    void contractLinesCascadeAndSupplier_data();
    void contractLinesCascadeAndSupplier();
    void barCodeWaitsForEnter();
    void confirmingAContractLine();

private:
    WindowContext context();
    // Executes a statement that returns no rows on the shared fixture's connection; each test in
    // this file reads results through the pickers' own data sets.
    void run(const QString &sql) { m_set->connection().execute(QStringLiteral("CommandQry"), sql); }
    static QStringList column(ClientDataSet *data, const char *field);

    std::unique_ptr<AccountSetFixture> m_set;
    std::unique_ptr<ScriptedAnswerer> m_messages;
    WorkstationSettings m_settings;
};

// Gives the single entry "(closed)" for a closed data set, so a closed set never equals an
// expected empty list and an empty result must come from an open query. Otherwise each row's field
// is looked up by name, trimmed of padding and sorted, so expectations can be written in any
// order.
QStringList TestStockInPickers::column(ClientDataSet *data, const char *field)
{
    QStringList texts;
    if (!data->active())
        return {QStringLiteral("(closed)")};
    for (int row = 0; row < data->recordCount(); ++row)
        texts << data->text(row, data->fieldIndex(QLatin1String(field))).trimmed();
    texts.sort();
    return texts;
}

// Every picker is built from this context; it points into the fixture and at this object's
// settings, so it is only valid while m_set is alive.
WindowContext TestStockInPickers::context()
{
    WindowContext context;
    context.connection = &m_set->connection();
    context.login = &m_set->login();
    context.settings = &m_settings;
    return context;
}

void TestStockInPickers::initTestCase()
{
    // Created once for the whole case: the suppliers, drugs, contracts and drafts seeded here are
    // seen by every test, and tests that add rows of their own must delete them again.
    m_set = std::make_unique<AccountSetFixture>();
    run(QStringLiteral("insert into SupplyerInfo (Name, Py_Code) values ('康达医药', 'KDYY')"));
    run(QStringLiteral("insert into SupplyerInfo (Name, Py_Code) values ('华联药业', 'HLYY')"));
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, PY_Code, Item_Code) values ('0001', '阿莫西林', '0.25g', 'AMXL', '6901')"));
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, PY_Code, Item_Code) values ('0002', '板蓝根', '10g', 'BLG', '6902')"));
    // Contract lines: key, contract, drug number, supplier, ordered, received, done, approved.
    const QList<std::tuple<int, QString, QString, QString, int, int, int, int>> lines = {
        {101, QStringLiteral("HT1"), QStringLiteral("0001"), QStringLiteral("康达医药"), 10, 2, 0, 1},
        {102, QStringLiteral("HT1"), QStringLiteral("0002"), QStringLiteral("康达医药"), 5, 5, 1, 1},
        {201, QStringLiteral("HT2"), QStringLiteral("0001"), QStringLiteral("华联药业"), 4, 4, 0, 1},
        {301, QStringLiteral("HT3"), QStringLiteral("0002"), QStringLiteral("华联药业"), 3, 0, 0, 1},
        {401, QStringLiteral("HT4"), QStringLiteral("0001"), QStringLiteral("康达医药"), 6, 0, 0, 0},
    };
    // Drug and supplier keys are resolved by subselects on drug number and supplier name. Of these
    // lines only 101 and 301 stay open: 102 is flagged done, 201 has received all 4 it ordered,
    // and 401 is not approved. That is why the choosers below list only HT1 and HT3, and the line
    // picker only 101 and 301.
    for (const auto &[key, contract, drugNo, supplier, ordered, received, done, approved] : lines)
        run(QStringLiteral("insert into Stock_cght (Stock_id, inStock_ID, Drug_ID, Supplyer_ID, InStockTime, InStockTotal, Inprice, "
                           "finishAmount, flag, ispass, passman, oper_ID) select %1, '%2', (select Drug_ID from DrugInfo where DrugNo='%3'), "
                           "(select Supplyer_ID from SupplyerInfo where Name='%4'), '2026-01-05', %5, 2.5, %6, %7, %8, '审核员', '741'")
                .arg(key).arg(contract, drugNo, supplier).arg(ordered).arg(received).arg(done).arg(approved));
    // The select inserts one row per drug, so each draft gets two lines. Two drafts carry the
    // purchase prefix and one the other mode's prefix, which is what the draft lists filter on.
    for (const QString &draft : {QStringLiteral("CR20260101080000AA"), QStringLiteral("CR20260102080000AA"), QStringLiteral("QR20260103080000AA")})
        run(QStringLiteral("insert into StockInfoCaoGao (InStock_ID, Drug_ID, InStocktime, InStocktotal, Oper_ID, SupplyerName) "
                           "select '%1', Drug_ID, '2026-01-01', 3, '管理员', '康达医药' from DrugInfo")
                .arg(draft));
}

void TestStockInPickers::init()
{
    // An empty settings file before each test, so the search setting the bar-code test writes
    // cannot reach the tests after it.
    writeIni(QString());
    // A new answerer per test, so last() and shown() only see the message boxes raised in that
    // test.
    m_messages = std::make_unique<ScriptedAnswerer>();
}

void TestStockInPickers::cleanup()
{
    m_messages.reset();
}

void TestStockInPickers::draftListKeepsToTheMode()
{
    // In purchase mode the list holds only the two purchase drafts, and the lines grid already
    // shows the current draft's two lines before anything is chosen.
    TfrmInStockCaoGao purchase(context(), true, nullptr);
    purchase.show();
    QCOMPARE(column(purchase.bills(), "InStock_ID"), (QStringList{QStringLiteral("CR20260101080000AA"), QStringLiteral("CR20260102080000AA")}));
    QCOMPARE(purchase.lines()->recordCount(), 2);
    QVERIFY(!purchase.chosen());
    // The other mode lists only its own draft and shows Label2, which the contract chooser hides.
    TfrmInStockCaoGao other(context(), false, nullptr);
    other.show();
    QCOMPARE(column(other.bills(), "InStock_ID"), QStringList{QStringLiteral("QR20260103080000AA")});
    QCOMPARE(other.windowTitle(), QStringLiteral("草稿提取"));
    QVERIFY(child<QLabel>(&other, "Label2")->isVisible());
}

void TestStockInPickers::takingADraft_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("Enter") << int(Qt::Key_Return) << true;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << false;
}

void TestStockInPickers::takingADraft()
{
    QFETCH(int, key);
    QFETCH(bool, chosen);
    TfrmInStockCaoGao picker(context(), true, nullptr);
    picker.show();
    // The expected number is read back from the grid's current row after Down rather than fixed,
    // so the check holds wherever Down leaves the cursor.
    picker.billGrid()->setCurrentRow(1);
    QTest::keyClick(picker.billGrid(), Qt::Key_Down); // a release of an arrow shows the bill now under the cursor
    const QString under = picker.bills()->text(picker.billGrid()->currentRow(), picker.bills()->fieldIndex(QStringLiteral("InStock_ID"))).trimmed();
    QCOMPARE(picker.number(), under);
    // Enter and Escape both hide the picker; only Enter marks it chosen, and the number still
    // names the bill under the cursor either way.
    QTest::keyClick(picker.billGrid(), Qt::Key(key));
    QVERIFY(!picker.isVisible());
    QCOMPARE(picker.chosen(), chosen);
    QCOMPARE(picker.number(), under);
}

void TestStockInPickers::deletingADraft_data()
{
    QTest::addColumn<bool>("contract");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("listed"); // the drafts of the list afterwards
    QTest::newRow("OK") << false << int(MsgOk) << 2;
    QTest::newRow("Cancel") << false << int(MsgCancel) << 3;
    QTest::newRow("contract draft, OK") << true << int(MsgOk) << 0;
    QTest::newRow("contract draft, Cancel") << true << int(MsgCancel) << 1;
}

// The stock-in's picker names the draft in its question, the contract's asks before it looks.
void TestStockInPickers::deletingADraft()
{
    QFETCH(bool, contract);
    QFETCH(int, answer);
    QFETCH(int, listed);
    // Each row inserts its own draft into its picker's table and deletes it again at the end, so
    // the seeded draft counts stay as initTestCase left them for the next rows.
    const QString number = contract ? QStringLiteral("HT20260109080000AA") : QStringLiteral("CR20260109080000AA");
    const QString table = contract ? QStringLiteral("StockInfoCaoGao_cght") : QStringLiteral("StockInfoCaoGao");
    run(QStringLiteral("insert into ") + table + QStringLiteral(" (InStock_ID, Drug_ID, InStocktime, Oper_ID) values ('") + number
        + QStringLiteral("', 1, '2026-01-09', '管理员')"));
    // Both pickers are held through their common DraftPickerDialog base, so the same keys and
    // checks drive either one.
    std::unique_ptr<DraftPickerDialog> picker;
    if (contract)
        picker = std::make_unique<TfrmInStockCaoGao_cght>(context(), nullptr);
    else
        picker = std::make_unique<TfrmInStockCaoGao>(context(), true, nullptr);
    picker->show();
    QVERIFY(picker->bills()->locate(QStringLiteral("InStock_ID"), number));
    // locate moves the data set onto the new draft; recNo counts from one here, hence the minus
    // one for the grid row.
    picker->billGrid()->setCurrentRow(picker->bills()->recNo() - 1);
    // The answer is scripted before the key press that raises the question.
    m_messages->answer(answer);
    QTest::keyClick(picker->billGrid(), Qt::Key_Delete);
    QCOMPARE(m_messages->last().text(), contract ? QStringLiteral("确定删除此单？") : QStringLiteral("确定删除此单-") + number + QStringLiteral("？"));
    QCOMPARE(m_messages->last().caption(), QStringLiteral("信息"));
    // The purchase picker lists the two seeded purchase drafts plus the new one unless it was
    // deleted; the contract picker lists only the new one.
    QCOMPARE(picker->bills()->recordCount(), listed);
    QCOMPARE(m_set->connection().query(QStringLiteral("CommandQry"), QStringLiteral("select * from ") + table + QStringLiteral(" where InStock_ID='") + number
                                                                       + QStringLiteral("'")).rowCount(),
             answer == MsgOk ? 0 : 1);
    QVERIFY(picker->isVisible());
    // Removes the draft that Cancel kept; after OK the statement finds nothing to delete.
    run(QStringLiteral("delete ") + table + QStringLiteral(" where InStock_ID='") + number + QStringLiteral("'"));
}

void TestStockInPickers::contractsWithOpenLines_data()
{
    QTest::addColumn<QString>("supplier");
    QTest::addColumn<QStringList>("contracts");
    // An empty supplier lists every contract with open lines; the name is matched after trimming
    // its spaces, and a name holding a quote gives an open but empty list rather than "(closed)".
    QTest::newRow("every supplier") << QString() << QStringList{QStringLiteral("HT1"), QStringLiteral("HT3")};
    QTest::newRow("one supplier") << QStringLiteral(" 康达医药 ") << QStringList{QStringLiteral("HT1")};
    QTest::newRow("a quote") << QStringLiteral("康达'医药") << QStringList{};
}

void TestStockInPickers::contractsWithOpenLines()
{
    QFETCH(QString, supplier);
    QFETCH(QStringList, contracts);
    TfrmInStockcght chooser(context(), supplier, nullptr);
    chooser.show();
    QCOMPARE(column(chooser.bills(), "InStock_ID"), contracts);
    QVERIFY(!child<QLabel>(&chooser, "Label2")->isVisible());
    if (contracts.value(0) == QStringLiteral("HT1")) {
        QCOMPARE(chooser.number(), QStringLiteral("HT1"));
        QCOMPARE(column(chooser.lines(), "Stock_ID"), QStringList{QStringLiteral("101")}); // the done line is left out
        // Delete in the chooser raises no question at all, unlike both draft pickers.
        QTest::keyClick(chooser.billGrid(), Qt::Key_Delete); // no delete here
        QVERIFY(m_messages->shown().isEmpty());
        QTest::keyClick(chooser.billGrid(), Qt::Key_Return);
        QVERIFY(chooser.chosen());
    }
}

void TestStockInPickers::contractLinesCascadeAndSupplier_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("supplier");
    QTest::addColumn<QStringList>("lines");
    // Each row searches by whatever kind of code the text matches while the search type label
    // stays on pinyin. A done line, an unapproved line and a fully received line never appear;
    // with a supplier given, only that supplier's lines do.
    QTest::newRow("bar code while pinyin is remembered") << QStringLiteral("6902") << QString() << QStringList{QStringLiteral("301")};
    QTest::newRow("pinyin") << QStringLiteral("amx") << QString() << QStringList{QStringLiteral("101")};
    QTest::newRow("name, other supplier") << QStringLiteral("阿莫") << QStringLiteral("华联药业") << QStringList{};
    QTest::newRow("number, the supplier's") << QStringLiteral("000") << QStringLiteral("华联药业") << QStringList{QStringLiteral("301")};
}

void TestStockInPickers::contractLinesCascadeAndSupplier()
{
    QFETCH(QString, text);
    QFETCH(QString, supplier);
    QFETCH(QStringList, lines);
    TfrmDruginfoSearch_cght picker(context(), supplier, nullptr);
    // The text is set before show, so the first search runs with it as the window opens, and
    // nothing is picked yet.
    picker.setSearchText(text);
    picker.show();
    QVERIFY(!picker.picked());
    QCOMPARE(child<QLabel>(&picker, "SearchType")->text(), QStringLiteral("拼音编码"));
    QCOMPARE(column(picker.result(), "stock_id"), lines);
}

void TestStockInPickers::barCodeWaitsForEnter()
{
    writeIni(QStringLiteral("[searchF3]\nDrugInfoSearch=1\n"));
    TfrmDruginfoSearch_cght picker(context(), QString(), nullptr);
    picker.show();
    QLineEdit *box = picker.searchBox()->edit();
    box->setFocus();
    typeText(box, QStringLiteral("6901"));
    QVERIFY(!picker.result()->active() || picker.result()->isEmpty());
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(column(picker.result(), "stock_id"), QStringList{QStringLiteral("101")});
}

void TestStockInPickers::confirmingAContractLine()
{
    TfrmDruginfoSearch_cght picker(context(), QString(), nullptr);
    picker.setSearchText(QStringLiteral("zzz"));
    picker.show();
    // Button1 with an empty result keeps the picker open and picks nothing.
    click(&picker, "Button1"); // nothing found: the picker stays
    QVERIFY(picker.isVisible());
    QVERIFY(!picker.picked());
    picker.searchBox()->edit()->clear();
    // A cleared search box lists every open line, 101 and 301.
    picker.searchNow(); // every open line
    QCOMPARE(column(picker.result(), "stock_id"), (QStringList{QStringLiteral("101"), QStringLiteral("301")}));
    picker.grid()->setCurrentRow(0);
    click(&picker, "Button1");
    QVERIFY(!picker.isVisible());
    // The expected keys are read from row 0 of the result, the row the grid pointed at, so
    // picked() is compared with exactly that row.
    const int line = picker.result()->value(0, picker.result()->fieldIndex(QStringLiteral("stock_id"))).toInt();
    const int drug = picker.result()->value(0, picker.result()->fieldIndex(QStringLiteral("Drug_id"))).toInt();
    QVERIFY(drug > 0);
    QVERIFY(picker.picked());
    QCOMPARE(picker.picked()->lineId, line);
    QCOMPARE(picker.picked()->drugId, drug);
}

QWN_TEST_MAIN(TestStockInPickers)
#include "tst_stockinpickers.moc"
