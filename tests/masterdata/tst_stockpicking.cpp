/*
 * Tests the shop's picker and finder statements, the stored search type, and the taking of a batch
 * into a bill, all against one shared StockPickerFixture database. Each statement's text comes
 * from PickerSql, runs through the fixture's connection, and is judged by the key column it
 * returns, in order. StockFinderPick::returnPickedBatch is driven with a batch row, a caller bill,
 * the bill's earlier lines and an amount; its message, whether it took the line, and the line it
 * built are all compared. The fixture is created once, so rows written by a test either sit on a
 * bill of their own or are deleted again.
 */
#include "masterdata/PickerSearchType.h"
#include "masterdata/PickerSql.h"
#include "masterdata/StockFinderPick.h"
#include "data/ClientDataSet.h"
#include "tests/masterdata/StockPickerFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/GuardedTest.h"

#include <QDate>
#include <QSet>
#include <QTest>

using namespace qwn;

// Declares QList<int> as a metatype so the expected-key columns can hold it and QFETCH can read it
// back.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Converts both UTF-8 literals to QString and forwards them, with the search type, to
// pickerSearchCondition. The prefix is empty unless a row passes one. The rows use type 0 for
// pinyin, 1 for bar code, 2 for drug number and 3 for name.
Sql condition(int type, const char *text, const char *prefix = "")
{
    return pickerSearchCondition(type, QString::fromUtf8(text), QString::fromUtf8(prefix));
}

// Column names passed through Sql::names to stockListAll in the every-batch row.
const QStringList kStockFields = {QStringLiteral("DrugName"), QStringLiteral("Stock_id")};

} // namespace

// The pickers' statements against a shop's batches and drugs, and the finder's taking of a batch
// into the calling bill.
class TestStockPicking : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The fixture is built once for the whole class rather than per test, so SaleTemp lines added
    // by returnPickedBatch stay in place for every later row and test.
    void initTestCase() { m_shop = std::make_unique<test::StockPickerFixture>(); }
    void cleanupTestCase() { m_shop.reset(); }

    // Each _data function fills the rows that the slot of the same name reads back with QFETCH,
    // once per row.
    void searchesFindTheirRows_data();
    void searchesFindTheirRows();
    void storedTypeOutsideTheTypesReadsAsPinyin_data();
    void storedTypeOutsideTheTypesReadsAsPinyin();
    void returnPickedBatch_data();
    void returnPickedBatch();
    void storedStockIsNamedAsAPlainFigure_data();
    void storedStockIsNamedAsAPlainFigure();
    void expiryIsMidnightOfTheValidityDate();
    void batchListsFirstExpiringFirst_data();
    void batchListsFirstExpiringFirst();

private:
    // Owns the fixture; it is null before initTestCase and after cleanupTestCase.
    std::unique_ptr<test::StockPickerFixture> m_shop;
};

// Each row holds a statement's text, the column whose integers are compared, and the keys expected
// in that order.
void TestStockPicking::searchesFindTheirRows_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QList<int>>("rows");
    const QString stock = QStringLiteral("Stock_ID");
    const QString drug = QStringLiteral("Drug_ID");
    // The stock search picker: stock only, the hidden-invoice code leaves its batches out.
    QTest::newRow("pinyin in lower case") << PickerSql::stockSearch(200, condition(0, " amx "), QString()).text() << stock << QList<int>{1, 2, 3};
    // With "%" as the prefix, the inner text "mxl" finds the same three batches that " amx "
    // finds.
    QTest::newRow("pinyin after the prefix %") << PickerSql::stockSearch(200, condition(0, "mxl", "%"), QString()).text() << stock
                                               << QList<int>{1, 2, 3};
    // The hidden-invoice code H1 drops batch 3 and leaves batches 1 and 2.
    QTest::newRow("hidden invoice") << PickerSql::stockSearch(200, condition(0, "amx"), QStringLiteral("H1")).text() << stock
                                    << QList<int>{1, 2};
    // With a quote inside the code, the statement still runs and hides nothing, so all three
    // batches come back.
    QTest::newRow("hidden invoice with a quote") << PickerSql::stockSearch(200, condition(0, "amx"), QStringLiteral("H'1")).text() << stock
                                                 << QList<int>{1, 2, 3};
    // A leading part of a bar code finds nothing; only the whole "6902" finds batch 4.
    QTest::newRow("bar code is exact") << PickerSql::stockSearch(200, condition(1, "690"), QString()).text() << stock << QList<int>{};
    QTest::newRow("bar code") << PickerSql::stockSearch(200, condition(1, "6902"), QString()).text() << stock << QList<int>{4};
    QTest::newRow("number prefix") << PickerSql::stockSearch(200, condition(2, "02"), QString()).text() << stock << QList<int>{5, 6};
    QTest::newRow("name with a quote") << PickerSql::stockSearch(200, condition(3, "O'B"), QString()).text() << stock << QList<int>{7};
    // Expects no rows: the quote stays inside the compared name instead of closing it and adding
    // an always-true condition.
    QTest::newRow("a quote cannot end the text") << PickerSql::stockSearch(200, condition(3, "x' or '1'='1"), QString()).text() << stock
                                                 << QList<int>{};
    // The full list with H1 again leaves out batch 3, and it also leaves out every batch the
    // pinyin rows did not reach.
    QTest::newRow("every batch with stock") << PickerSql::stockListAll(Sql::names(kStockFields), QStringLiteral("H1")).text() << stock
                                            << QList<int>{1, 2, 4, 5, 6, 7};
    // The stock finder: the pinyin search and the lists show approved drugs only.
    QTest::newRow("finder pinyin: approved only") << PickerSql::finderSearch(0, condition(0, "a"), QStringLiteral("全部")).text() << stock
                                                  << QList<int>{1, 2, 3};
    // The finder's first argument is the search type, the same as the condition's type. The third
    // narrows to a warehouse: "B" keeps only batch 2, while the value passed in the other rows
    // keeps every warehouse.
    QTest::newRow("finder bar code: any drug") << PickerSql::finderSearch(1, condition(1, "6902"), QStringLiteral("全部")).text() << stock
                                               << QList<int>{4};
    QTest::newRow("finder name: any drug") << PickerSql::finderSearch(3, condition(3, "O'"), QString()).text() << stock << QList<int>{7};
    QTest::newRow("finder warehouse") << PickerSql::finderSearch(0, condition(0, "amx"), QStringLiteral("B")).text() << stock << QList<int>{2};
    // A quote in the warehouse name yields no rows rather than a broken statement.
    QTest::newRow("finder warehouse with a quote") << PickerSql::finderSearch(2, condition(2, "0"), QStringLiteral("B'")).text() << stock
                                                   << QList<int>{};
    QTest::newRow("finder name button") << PickerSql::finderByName(QStringLiteral("阿")).text() << stock << QList<int>{1, 2, 3};
    // A new line lists batches 1, 2, 3, 5 and 6.
    QTest::newRow("finder new line") << PickerSql::finderFirstList(false, 0, 0).text() << stock << QList<int>{1, 2, 3, 5, 6};
    // A changed line with 2 as its second argument narrows the list to batch 2.
    QTest::newRow("finder changed line") << PickerSql::finderFirstList(true, 2, 2).text() << stock << QList<int>{2};
    // With 0 as the second argument, the changed line lists the same batches as a new line.
    QTest::newRow("finder changed line, no amount") << PickerSql::finderFirstList(true, 0, 2).text() << stock << QList<int>{1, 2, 3, 5, 6};
    // The drug picker: the dictionary, approved or not, with or without stock.
    QTest::newRow("drug pinyin") << PickerSql::drugSearch(200, condition(0, "a")).text() << drug << QList<int>{1, 2};
    QTest::newRow("drug bar code") << PickerSql::drugSearch(200, condition(1, "6905")).text() << drug << QList<int>{5};
    // Lists all five drugs of the dictionary.
    QTest::newRow("every drug") << PickerSql::drugListAll(QStringLiteral("Drug_id")).text() << drug << QList<int>{1, 2, 3, 4, 5};
}

void TestStockPicking::searchesFindTheirRows()
{
    QFETCH(QString, sql);
    QFETCH(QString, key);
    QFETCH(QList<int>, rows);
    // Runs the statement on the "UserQry" channel. The keys are compared as a list, so both the
    // set of rows and their order must match.
    QCOMPARE(test::StockPickerFixture::keys(m_shop->connection().query(QStringLiteral("UserQry"), sql), key), rows);
}

void TestStockPicking::storedTypeOutsideTheTypesReadsAsPinyin_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("type");
    // An empty value falls back to 0, as does every stored text outside 0 to 3 or not a number at
    // all.
    QTest::newRow("missing") << QString() << 0;
    QTest::newRow("three") << QStringLiteral("3") << 3;
    QTest::newRow("four") << QStringLiteral("4") << 0;
    QTest::newRow("negative") << QStringLiteral("-1") << 0;
    QTest::newRow("no number") << QStringLiteral("x") << 0;
}

void TestStockPicking::storedTypeOutsideTheTypesReadsAsPinyin()
{
    QFETCH(QString, stored);
    QFETCH(int, type);
    test::writeIni(QStringLiteral("[searchF3]\nDrugInfoSearch=") + stored + QLatin1Char('\n'));
    QCOMPARE(storedPickerSearchType(), type);
    // The caption of the type read back must match the caption of the expected type, so an
    // out-of-range stored value is shown as pinyin too.
    QCOMPARE(pickerSearchCaption(storedPickerSearchType()), pickerSearchCaption(type));
}

void TestStockPicking::returnPickedBatch_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("stockId");
    QTest::addColumn<double>("onBill");  // already on the bill in SaleTemp
    QTest::addColumn<double>("onLines"); // taken by the bill's other lines on screen
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<double>("pickAmount"); // with price and money: the line taken, when taken
    QTest::addColumn<double>("pickPrice");
    QTest::addColumn<double>("pickMoney");
    // The three caller bills: the cash sale and the loss bill are held to the batch's rest, and
    // the overflow bill is not.
    const QString cash = kCallerRetailpf, loss = kCallerLossBill, overflow = kCallerOverflowBill;
    const QString expired = QStringLiteral("此药品已经过期不能被销售！");
    const QString nothing = QStringLiteral("此药品已经无药可卖了！");
    // Batch 1: stock 10, purchase price 5; the price box holds 9.
    QTest::newRow("cash sale") << cash << 1 << 0.0 << 0.0 << 3.0 << QString() << true << 3.0 << 9.0 << 27.0;
    // Rest is 10 - 4 = 6, so all 6 are taken at the price box's 9: 6 × 9 = 54.
    QTest::newRow("cash sale, the rest exactly") << cash << 1 << 4.0 << 0.0 << 6.0 << QString() << true << 6.0 << 9.0 << 54.0;
    // Asking 8 against a rest of 6 gives the message naming 6, and the line is still taken, capped
    // at 6.
    QTest::newRow("cash sale above the rest") << cash << 1 << 4.0 << 0.0 << 8.0 << QStringLiteral("这批药品最多只有6") << true << 6.0 << 9.0
                                              << 54.0;
    QTest::newRow("cash sale, nothing left") << cash << 1 << 10.0 << 0.0 << 1.0 << nothing << false << -1.0 << -1.0 << -1.0;
    QTest::newRow("cash sale, expired yesterday") << cash << 5 << 0.0 << 0.0 << 1.0 << expired << false << -1.0 << -1.0 << -1.0;
    // The loss bill prices at the purchase price, not the price box: the rest is 10 - 7.5 = 2.5,
    // and 2.5 × 5 = 12.5.
    QTest::newRow("loss bill above the rest") << loss << 1 << 7.5 << 0.0 << 5.0 << QStringLiteral("这批药品最多只有2.5") << true << 2.5 << 5.0
                                              << 12.5;
    QTest::newRow("loss bill, nothing left") << loss << 1 << 12.0 << 0.0 << 1.0 << nothing << false << -1.0 << -1.0 << -1.0;
    QTest::newRow("loss bill, expired") << loss << 5 << 0.0 << 0.0 << 1.0 << expired << false << -1.0 << -1.0 << -1.0;
    // The loss bill and the cash sale hold their lines on screen: the other lines of the batch count too.
    QTest::newRow("loss bill, a second line of the batch") << loss << 1 << 0.0 << 7.5 << 5.0 << QStringLiteral("这批药品最多只有2.5") << true
                                                          << 2.5 << 5.0 << 12.5;
    QTest::newRow("loss bill, its other lines take it all") << loss << 1 << 0.0 << 10.0 << 1.0 << nothing << false << -1.0 << -1.0 << -1.0;
    // Lines of tenths add up a hair below the 10 in binary: nothing is left to take, not 1.8E-15.
    QTest::newRow("loss bill, lines of tenths take it all") << loss << 1 << 0.0 << 0.1 + 9.7 + 0.2 << 1.0 << nothing << false << -1.0 << -1.0
                                                           << -1.0;
    // Both sources add: 10 - 4 - 4 = 2 remain, so 2 × 9 = 18.
    QTest::newRow("cash sale, lines and SaleTemp together") << cash << 1 << 4.0 << 4.0 << 3.0 << QStringLiteral("这批药品最多只有2") << true
                                                            << 2.0 << 9.0 << 18.0;
    // The overflow bill ignores the rest: it takes 30 even though other lines hold all 10, and it
    // prices at purchase price, 30 × 5 = 150.
    QTest::newRow("overflow beyond its other lines") << overflow << 1 << 0.0 << 10.0 << 30.0 << QString() << true << 30.0 << 5.0 << 150.0;
    QTest::newRow("overflow, nothing left") << overflow << 1 << 10.0 << 0.0 << 30.0 << QString() << true << 30.0 << 5.0 << 150.0;
    // Expiry still stops the overflow bill even though it is not held to the rest.
    QTest::newRow("overflow, expired") << overflow << 5 << 0.0 << 0.0 << 1.0 << expired << false << -1.0 << -1.0 << -1.0;
    // Each bill gives the sign itself: a quantity of 0 or less is no line of any of them.
    const QString notPositive = QStringLiteral("数量必须大于零！");
    QTest::newRow("overflow of -3") << overflow << 1 << 0.0 << 0.0 << -3.0 << notPositive << false << -1.0 << -1.0 << -1.0;
    QTest::newRow("loss of -3") << loss << 1 << 0.0 << 0.0 << -3.0 << notPositive << false << -1.0 << -1.0 << -1.0;
    QTest::newRow("cash sale of 0") << cash << 1 << 0.0 << 0.0 << 0.0 << notPositive << false << -1.0 << -1.0 << -1.0;
}

void TestStockPicking::returnPickedBatch()
{
    QFETCH(QString, mode);
    QFETCH(int, stockId);
    QFETCH(double, onBill);
    QFETCH(double, onLines);
    QFETCH(double, amount);
    QFETCH(QString, message);
    QFETCH(bool, taken);
    QFETCH(double, pickAmount);
    QFETCH(double, pickPrice);
    QFETCH(double, pickMoney);
    // Each case's own bill; the quote in its number is a value, and another bill's lines do not count.
    const QString bill = QStringLiteral("LS'") + QString::fromLatin1(QTest::currentDataTag());
    // The amount on the bill is split into two SaleTemp lines, so the pick must add up all of the
    // bill's lines rather than read one.
    if (onBill > 0) {
        m_shop->addSaleTempLine(bill, stockId, onBill / 2);
        m_shop->addSaleTempLine(bill, stockId, onBill / 2);
    }
    // A large line on another bill for the same batch. If it were counted, every cash and loss
    // case would find nothing left. Each row adds another one, and they build up over the run.
    m_shop->addSaleTempLine(QStringLiteral("other bill"), stockId, 100);
    FinderRequest request;
    request.billId = bill;
    if (onLines > 0)
        request.otherLines.insert(stockId, onLines);
    request.otherLines.insert(stockId == 1 ? 2 : 1, 100); // the lines of another batch do not count

    // Opens the batch's own viewStock row, so that FinderBatch::fromCurrentRow reads the fields
    // the pickers see.
    ClientDataSet result(&m_shop->connection(), QStringLiteral("UserQry"));
    result.setCommandText(QStringLiteral("select * from viewStock where Stock_ID=%1").arg(stockId));
    result.open();
    const StockFinderPick::Outcome outcome =
        StockFinderPick(m_shop->connection()).returnPickedBatch(FinderBatch::fromCurrentRow(result), mode, request, amount, 9);
    // The message is checked even when the line is taken, because a capped amount comes with a
    // message.
    QCOMPARE(outcome.message, message);
    QCOMPARE(outcome.taken, taken);
    // The choice is only checked when taken. Every taken row uses batch 1, so the drug fields and
    // the prices of 5 and 9 are fixed.
    if (taken) {
        const FinderChoice &choice = outcome.choice;
        QCOMPARE((QList<double>{choice.amount, choice.price, choice.money}), (QList<double>{pickAmount, pickPrice, pickMoney}));
        // The drug id is checked against the fixture's own mapping for the batch.
        QCOMPARE((QList<int>{choice.stockId, choice.drugId}), (QList<int>{stockId, m_shop->drugOf(stockId)}));
        QCOMPARE((QStringList{choice.drugName, choice.drugSpec, choice.manufacturer}),
                 (QStringList{QStringLiteral("阿莫西林胶囊"), QStringLiteral("10片"), QStringLiteral("某药厂")}));
        QCOMPARE((QList<double>{choice.inPrice, choice.boxPrice}), (QList<double>{5.0, 9.0}));
    }
}

void TestStockPicking::storedStockIsNamedAsAPlainFigure_data()
{
    QTest::addColumn<double>("held");    // the batch's stock as stored
    QTest::addColumn<double>("onLines"); // taken by the bill's other lines
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("pickAmount"); // -1: nothing taken
    // The rest must be named as "0.00005", and the whole rest is taken.
    QTest::newRow("a rest of 5E-5") << 5e-5 << 0.0 << 1.0 << QStringLiteral("这批药品最多只有0.00005") << 5e-5;
    // The expected amount uses the same subtraction the finder performs, so the binary remainder
    // matches exactly.
    QTest::newRow("5E-5 left beside the lines") << 10.0 << 9.99995 << 1.0 << QStringLiteral("这批药品最多只有0.00005") << 10 - 9.99995;
    // A rest of 1E-7 is treated as nothing left, not as an amount to take.
    QTest::newRow("a rest of 1E-7, within the tolerance") << 1e-7 << 0.0 << 1.0 << QStringLiteral("此药品已经无药可卖了！") << -1.0;
    // A million is named in full, not in an exponent form.
    QTest::newRow("1000000") << 1e6 << 0.0 << 2e6 << QStringLiteral("这批药品最多只有1000000") << 1e6;
    QTest::newRow("1000000.5 beside half of it") << 1000000.5 << 500000.0 << 1e6 << QStringLiteral("这批药品最多只有500000.5") << 500000.5;
}

// The finder names what a batch has left as the tills do: a plain decimal, never the exponent form
// ("5E-5"), and a rest within the postings' tolerance as nothing left.
void TestStockPicking::storedStockIsNamedAsAPlainFigure()
{
    QFETCH(double, held);
    QFETCH(double, onLines);
    QFETCH(double, amount);
    QFETCH(QString, message);
    QFETCH(double, pickAmount);
    // The batch is built by hand, with a validity a year ahead so it never reads as expired. Only
    // its stock matters here.
    FinderBatch batch;
    batch.stockId = 1;
    batch.validTime = QDateTime(QDate::currentDate().addDays(365), QTime(0, 0));
    batch.inStockTotal = held;
    FinderRequest request;
    // The unquoted "LS" prefix differs from returnPickedBatch's "LS'". The SaleTemp lines that
    // test left for batch 1 therefore fall on other bills and do not count here.
    request.billId = QStringLiteral("LS") + QString::fromLatin1(QTest::currentDataTag());
    request.otherLines.insert(batch.stockId, onLines);
    const StockFinderPick::Outcome outcome = StockFinderPick(m_shop->connection()).returnPickedBatch(batch, kCallerLossBill, request, amount, 9);
    QCOMPARE(outcome.message, message);
    // -1 stands in the comparison for a pick that was not taken.
    QCOMPARE(outcome.taken ? outcome.choice.amount : -1.0, pickAmount);
}

void TestStockPicking::expiryIsMidnightOfTheValidityDate()
{
    const QDateTime validity(QDate(2026, 5, 3), QTime(0, 0));
    // A time exactly at midnight of the validity date is not yet expired; one second later it is.
    QVERIFY(!StockFinderPick::expired(validity, validity));
    QVERIFY(StockFinderPick::expired(validity, validity.addSecs(1)));
    QVERIFY(StockFinderPick::expired(validity.addSecs(23 * 3600), validity.addSecs(3600))); // a time in the date counts from midnight
    QVERIFY(!StockFinderPick::expired(validity, validity.addDays(-1)));
    // A null validity date always reads as expired.
    QVERIFY(StockFinderPick::expired(QDateTime(), validity)); // no validity date
}

// The pickers list a drug's batches first-expiring first, so that the usual first pick ships the
// oldest stock. The drug "排序片" (bar code 6960) has four batches stored latest first, two of
// them sharing a date one day after the first and one day before the last, their batch numbers
// the reverse of the order they were stored in. Where the picker breaks a tie by the batch
// number ("byBatchNumber"), the whole order is pinned; the finder leaves ties open.
void TestStockPicking::batchListsFirstExpiringFirst_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("byBatchNumber");
    QTest::newRow("finder: first list of a new line") << PickerSql::finderFirstList(false, 0, 0).text() << false;
    QTest::newRow("finder: first list of a changed line without amount") << PickerSql::finderFirstList(true, 0, 1).text() << false;
    QTest::newRow("finder: pinyin") << PickerSql::finderSearch(0, condition(0, "pxp"), QStringLiteral("全部")).text() << false;
    QTest::newRow("finder: bar code") << PickerSql::finderSearch(1, condition(1, "6960"), QStringLiteral("全部")).text() << false;
    QTest::newRow("finder: drug number") << PickerSql::finderSearch(2, condition(2, "0901"), QStringLiteral("全部")).text() << false;
    QTest::newRow("finder: generic name") << PickerSql::finderSearch(3, condition(3, "排序"), QStringLiteral("全部")).text() << false;
    QTest::newRow("finder: name button") << PickerSql::finderByName(QStringLiteral("排序")).text() << false;
    QTest::newRow("stock search: pinyin") << PickerSql::stockSearch(200, condition(0, "pxp"), QString()).text() << true;
    // This stock search passes 100 as its first argument, where the other rows pass 200.
    QTest::newRow("stock search: bar code on opening") << PickerSql::stockSearch(100, condition(1, "6960"), QString()).text() << true;
    QTest::newRow("stock search: drug number") << PickerSql::stockSearch(200, condition(2, "0901"), QString()).text() << true;
    QTest::newRow("stock search: generic name") << PickerSql::stockSearch(200, condition(3, "排序"), QString()).text() << true;
    QTest::newRow("stock search: every batch")
        << PickerSql::stockListAll(Sql::names({QStringLiteral("Drug_ID"), QStringLiteral("Stock_ID")}), QString()).text() << true;
}

void TestStockPicking::batchListsFirstExpiringFirst()
{
    QFETCH(QString, sql);
    QFETCH(bool, byBatchNumber);
    SocketConnection &c = m_shop->connection();
    // Writes go through the "CommandQry" channel, while the statement under test is read on
    // "UserQry".
    const auto run = [&c](const QString &statement) { c.execute(QStringLiteral("CommandQry"), statement); };
    run(QStringLiteral("insert into DrugInfo (Drug_ID, DrugNo, PY_Code, DrugName, Item_Code, isChecked, DisUse, RetailMoney) "
                       "values (9, '0901', 'PXP', '排序片', '6960', '1', 0, 10)"));
    const QList<int> days{31, 30, 30, 29}; // batches 91 to 94, batch numbers Q4 down to Q1
    // For example, i = 0 inserts batch 91, numbered Q4, valid 31 days ahead; i = 3 inserts batch
    // 94, numbered Q1, valid 29 days ahead.
    for (int i = 0; i < days.size(); ++i)
        run(QStringLiteral("insert into Stock (Stock_ID, Drug_ID, PasselNO, ValidTime, InStockTotal, InPrice, CabinetName, Cabinet_ID) "
                           "values (%1, 9, 'Q%2', '%3', 5, 5, 'A', 1)")
                .arg(91 + i)
                .arg(4 - i)
                .arg(QDate::currentDate().addDays(days.at(i)).toString(QStringLiteral("yyyy-MM-dd"))));
    // The rows are read before the cleanup, so the result is already held when drug 9 is deleted.
    const ResultSet rows = c.query(QStringLiteral("UserQry"), sql);
    // Drug 9 and its batches are removed right away, so other tests and the next row start from
    // the fixture's own data.
    run(QStringLiteral("delete Stock where Drug_ID=9"));
    run(QStringLiteral("delete DrugInfo where Drug_ID=9"));
    // Only drug 9's batches are kept, since some statements also list other drugs.
    QList<int> order;
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (rows.value(r, QStringLiteral("Drug_ID")).toInt() == 9)
            order << rows.value(r, QStringLiteral("Stock_ID")).toInt();
    }
    if (byBatchNumber) {
        // Earliest first gives 94 at 29 days. The tie at 30 days is broken by batch number, Q2
        // (93) before Q3 (92), and 91 at 31 days comes last.
        QCOMPARE(order, (QList<int>{94, 93, 92, 91}));
        return;
    }
    // The finder fixes only the ends; the two batches sharing a date may come in either order.
    QCOMPARE(order.size(), 4);
    QCOMPARE(order.first(), 94);
    QCOMPARE(QSet<int>(order.begin() + 1, order.begin() + 3), (QSet<int>{92, 93}));
    QCOMPARE(order.last(), 91);
}

QWN_TEST_GUILESS_MAIN(TestStockPicking)
#include "tst_stockpicking.moc"
