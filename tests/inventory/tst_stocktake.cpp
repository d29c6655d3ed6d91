/*
 * Exercises the stock-take functions against a small shop database that is rebuilt for every test.
 * The helpers insert drugs and batches straight into DrugInfo and Stock with SQL and read single
 * values back. The tests then follow the workflow: list the warehouses, check the refusal rules,
 * take a snapshot into saveStock_Rec and saveStock, enter counts, post the differences back into
 * Stock, restore from the backup, and merge a temporary sheet. The shared counter nextStock sets
 * both the next Stock_ID and the number in the next drug's DrugNo, so the expected drug numbers
 * depend on how many batches were added first.
 */
#include "inventory/StockTake.h"
#include "tests/support/AccountSetFixture.h"
#include "data/DataError.h"
#include "tests/support/GuardedTest.h"

#include <QDate>
#include <QTest>

#include <stdexcept>

using namespace qwn;

// The stock-take's statements against a small shop: the warehouse list, the snapshot and its
// refusals, counting, the posting of profit and loss, its restore and the temporary sheet's merge.
class TestStockTake : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void warehouseList();
    void validWindowClampsTheDay();
    void snapshotRefusals_data();
    void snapshotRefusals();
    void snapshotTakesGroupsWithWeightedPrice();
    void snapshotWithoutBatchNumbers();
    void snapshotTakesBatchesValidAfterItsWindowStart();
    void snapshotsOnTwoConnectionsKeepTheirOwnLines();
    void countsSaveAndClear();
    void countGrid_data();
    void countGrid();
    void countedOnlyLines();
    void postingPutsTheGroupOnOneBatch_data();
    void postingPutsTheGroupOnOneBatch();
    void postingSettlesAndCloses();
    void postingOfUnknownWarehouseAndTwoLinesOfOneGroup();
    void aFailedPostingLeavesEverything();
    void restore();
    void merge_data();
    void merge();
};

namespace {

// Created in init and destroyed in cleanup, so every helper below works only while a test is
// running.
std::unique_ptr<test::AccountSetFixture> shop;
// Advanced only by addBatch. It becomes the batch's Stock_ID and, through addDrug, the suffix of
// the next DrugNo.
int nextStock = 1;
// Written as UserID on snapshot lines. It also appears in the label checked in
// snapshotTakesGroupsWithWeightedPrice.
const QString kUser = QStringLiteral("741");

SocketConnection &db()
{
    return shop->connection();
}

// Runs a statement for its effect only; any result rows are ignored.
void run(const Sql &sql)
{
    db().execute(QStringLiteral("CommandQry"), sql);
}

QVariant scalar(const Sql &sql)
{
    const ResultSet rows = db().query(QStringLiteral("CommandQry"), sql);
    return rows.rowCount() ? rows.value(0, 0) : QVariant();
}

// Reads nextStock without advancing it. After two batches the next drug is therefore D3, not D2.
// The new id is taken as the largest Drug_ID.
int addDrug()
{
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName) values ('D%1', '药%1')").arg(nextStock));
    return scalar(QStringLiteral("select max(Drug_ID) from DrugInfo")).toInt();
}

// A batch; validDays from today, or no validity at all when null.
int addBatch(int drugId, double quantity, const QString &cabinet, const QVariant &validDays = 365, const QString &passel = QStringLiteral("P1"),
             double price = 5, const QString &invoice = QString())
{
    // The batch's own id comes from the counter, so ids run 1, 2, 3 in order of creation within a
    // test.
    const int id = nextStock++;
    // A null validDays writes SQL NULL; otherwise today plus that many days, quoted as yyyy-MM-dd
    // text.
    const QString valid = validDays.isNull() ? QStringLiteral("NULL")
                                             : Sql::text(QDate::currentDate().addDays(validDays.toInt()).toString(QStringLiteral("yyyy-MM-dd"))).text();
    // Every batch gets Cabinet_ID 1. A null invoice is written as NULL, while an empty cabinet
    // name is written as an empty string, not NULL.
    run(QStringLiteral("insert into Stock (Stock_ID, Drug_ID, PasselNO, ValidTime, InStockTotal, InPrice, CabinetName, Cabinet_ID, InVoiceNo) "
                       "values (%1, %2, %3, %4, %5, %6, %7, 1, %8)")
            .arg(id)
            .arg(drugId)
            .arg(Sql::text(passel).text(), valid)
            .arg(quantity)
            .arg(price)
            .arg(Sql::text(cabinet).text(), invoice.isNull() ? QStringLiteral("NULL") : Sql::text(invoice).text()));
    return id;
}

double stockOf(int stockId)
{
    return scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(stockId)).toDouble();
}

// Returns 0 when the record has no line for the drug, because scalar yields a null value.
int lineOf(int recordId, int drugId)
{
    return scalar(QStringLiteral("select AutoID from saveStock where Rec_AutoID=%1 and Drug_ID=%2").arg(recordId).arg(drugId)).toInt();
}

QStringList drugNos(const char *list)
{
    return QString::fromLatin1(list).split(QLatin1Char(','));
}

// Saves one count with an empty remark on a stock-take line.
void count(int lineId, double quantity)
{
    saveCounts(db(), CountTable::StockTake, {CountEdit{lineId, quantity, QString()}});
}

} // namespace

void TestStockTake::init()
{
    shop = std::make_unique<test::AccountSetFixture>();
    // Resetting the counter makes every test start again at Stock_ID 1 and drug D1.
    nextStock = 1;
}

void TestStockTake::cleanup()
{
    shop.reset();
}

void TestStockTake::warehouseList()
{
    // With no stock at all, the list is empty, even when the all-warehouses entry is requested.
    QCOMPARE(stockTakeCabinets(db(), true), QStringList());
    const int drug = addDrug();
    addBatch(drug, 3, QStringLiteral("A"));
    addBatch(drug, 2, QString());
    // A warehouse holding only zero stock is expected to be left out of the list.
    addBatch(drug, 0, QStringLiteral("Z"));
    // A snapshot line whose warehouse name is NULL rather than empty.
    run(QStringLiteral("insert into saveStock (Drug_ID, CabinetName) values (1, NULL)"));
    // The all-warehouses entry comes first, the empty cabinet name appears as the
    // unknown-warehouse entry, and Z, with only zero stock, is missing.
    QCOMPARE(stockTakeCabinets(db(), true), (QStringList{QStringLiteral("所有仓库"), QStringLiteral("未知仓库"), QStringLiteral("A")}));
    // Passing false drops only the all-warehouses entry.
    QCOMPARE(stockTakeCabinets(db(), false), (QStringList{QStringLiteral("未知仓库"), QStringLiteral("A")}));
    // After the listing, the NULL name inserted above has become an empty string in saveStock.
    QCOMPARE(scalar(QStringLiteral("select count(*) from saveStock where CabinetName=''")).toInt(), 1);
}

void TestStockTake::validWindowClampsTheDay()
{
    // Three months before May 31 has no 31st, so the day is clamped to February 28.
    QCOMPARE(snapshotValidFrom(QDate(2026, 5, 31)), QDate(2026, 2, 28));
    // Going back three months from January crosses into the previous year and keeps day 15.
    QCOMPARE(snapshotValidFrom(QDate(2026, 1, 15)), QDate(2025, 10, 15));
}

void TestStockTake::snapshotRefusals_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("refusal");
    // A null refusal means the snapshot is allowed.
    const QString none;
    const QString allBusy = QStringLiteral("当前有仓库正在盘点中,不能进行<所有仓库>盘点操作!");
    const QString allOpen = QStringLiteral("当前有<所有库存>正在盘点中,不能再进行盘点操作!");
    const QString sameOpen = QStringLiteral("当前本仓库正在盘点中,不能再进行盘点操作!");
    QTest::newRow("nothing open, A") << none << "A" << none;
    QTest::newRow("nothing open, all") << none << "所有仓库" << none;
    // The unknown warehouse is always refused its own sheet, whatever is open.
    QTest::newRow("unknown") << none << "未知仓库" << "<未知仓库>不能单独产生盘点表,利用调拨或移库功能重新设置商品仓库!";
    QTest::newRow("A open, A") << "A" << "A" << sameOpen;
    // An open sheet for another single warehouse does not block this one.
    QTest::newRow("B open, A") << "B" << "A" << none;
    // Any open sheet blocks a snapshot of all warehouses.
    QTest::newRow("B open, all") << "B" << "所有仓库" << allBusy;
    QTest::newRow("all open, A") << "所有仓库" << "A" << allOpen;
    QTest::newRow("all open, all") << "所有仓库" << "所有仓库" << allBusy;
    // A name with a quote must neither break the statement nor be refused.
    QTest::newRow("quote in the name") << none << "A'B" << none;
}

void TestStockTake::snapshotRefusals()
{
    QFETCH(QString, open);
    QFETCH(QString, requested);
    QFETCH(QString, refusal);
    // Only A holds stock. The B rows still open a B snapshot, and that open record alone is what
    // blocks the request.
    addBatch(addDrug(), 5, QStringLiteral("A"));
    if (!open.isEmpty())
        takeSnapshot(db(), open, kUser, false);
    const auto answer = snapshotRefusal(db(), requested);
    // No refusal is compared as an empty string against the null `none`.
    QCOMPARE(answer ? answer->text : QString(), refusal);
}

void TestStockTake::snapshotTakesGroupsWithWeightedPrice()
{
    // Of the six drugs, only mixed and empty should reach the sheet. Expired ended 120 days ago,
    // before the three-month window. NoValidity has no date. Negative holds -1. Elsewhere sits in
    // B.
    const int mixed = addDrug();
    addBatch(mixed, 10, QStringLiteral("A"), 365, QStringLiteral("P1"), 2.0);
    addBatch(mixed, 30, QStringLiteral("A"), 200, QStringLiteral("P1"), 3.0);
    const int empty = addDrug();
    addBatch(empty, 0, QStringLiteral("A"), 30, QStringLiteral("P1"), 1.0);
    addBatch(empty, 0, QStringLiteral("A"), 30, QStringLiteral("P1"), 3.0);
    const int expired = addDrug();
    addBatch(expired, 5, QStringLiteral("A"), -120);
    const int noValidity = addDrug();
    addBatch(noValidity, 5, QStringLiteral("A"), QVariant());
    const int negative = addDrug();
    addBatch(negative, -1, QStringLiteral("A"));
    const int elsewhere = addDrug();
    addBatch(elsewhere, 7, QStringLiteral("B"));

    const int record = takeSnapshot(db(), QStringLiteral("A"), kUser, false);
    QVERIFY(record > 0);
    // Two lines, one per drug group. Zero-quantity batches are kept; negative and out-of-window
    // ones are not.
    QCOMPARE(scalar(QStringLiteral("select count(*) from saveStock where Rec_AutoID=%1").arg(record)).toInt(), 2);
    const ResultSet line = db().query(QStringLiteral("CommandQry"),
                                      QStringLiteral("select InStockTotal, InPrice, UserID, save_Date, flag, trueAmount, PasselNO from saveStock "
                                                     "where Drug_ID=%1").arg(mixed));
    // Both mixed batches share passel P1, so they merge into one line of 10 + 30 = 40.
    QCOMPARE(line.value(0, 0).toDouble(), 40.0);
    // Each quantity gets 0.000001 added before weighting: (10.000001×2 + 30.000001×3) / 40.000002,
    // about 2.75.
    QVERIFY(qAbs(line.value(0, 1).toDouble() - (10.000001 * 2.0 + 30.000001 * 3.0) / 40.000002) < 1e-9);
    QCOMPARE(line.value(0, 2).toString(), kUser);
    // save_Date holds a ten-character date.
    QCOMPARE(line.value(0, 3).toString().size(), 10);
    // The new line is open (flag 0) and uncounted (trueAmount null).
    QCOMPARE(line.value(0, 4).toInt(), 0);
    QVERIFY(line.value(0, 5).isNull());
    QCOMPARE(line.value(0, 6).toString(), QStringLiteral("P1"));
    // The same offset keeps the price of an all-zero group defined: (0.000001×1 + 0.000001×3) /
    // 0.000002 = 2.
    QCOMPARE(scalar(QStringLiteral("select InPrice from saveStock where Drug_ID=%1").arg(empty)).toDouble(), 2.0);
    QCOMPARE(scalar(QStringLiteral("select InStockTotal from saveStock where Drug_ID=%1").arg(empty)).toDouble(), 0.0);

    const auto open = findOpenStockTake(db(), QStringLiteral("A"));
    QVERIFY(open);
    QCOMPARE(open->autoId, record);
    // The label starts with the record id and the user, joined by an underscore.
    QVERIFY(open->label().startsWith(QStringLiteral("代号:%1_741[").arg(record)));
    QVERIFY(!findOpenStockTake(db(), QStringLiteral("B")));
    QVERIFY(scalar(QStringLiteral("select Remark from saveStock_Rec where AutoID=%1").arg(record)).toString().contains(QLatin1Char(':')));
}

void TestStockTake::snapshotWithoutBatchNumbers()
{
    const int drug = addDrug();
    addBatch(drug, 4, QStringLiteral("A"), 365, QStringLiteral("P1"));
    addBatch(drug, 6, QStringLiteral("A"), 365, QStringLiteral("P2"));
    // The last argument true takes the snapshot without batch numbers, so P1 and P2 fold into one
    // line of 4 + 6 = 10 with a NULL PasselNO.
    const int all = takeSnapshot(db(), QStringLiteral("所有仓库"), kUser, true);
    QCOMPARE(scalar(QStringLiteral("select count(*) from saveStock where Rec_AutoID=%1").arg(all)).toInt(), 1);
    QVERIFY(scalar(QStringLiteral("select PasselNO from saveStock where Rec_AutoID=%1").arg(all)).isNull());
    QCOMPARE(scalar(QStringLiteral("select InStockTotal from saveStock where Rec_AutoID=%1").arg(all)).toDouble(), 10.0);
    // Every warehouse is found through the record of all warehouses.
    QCOMPARE(findOpenStockTake(db(), QStringLiteral("A"))->autoId, all);
    QCOMPARE(findOpenStockTake(db(), QStringLiteral("B"))->autoId, all);
}

// The window starts three months back: a batch whose validity ends on that day or the day before
// stays out, one valid a day longer is counted.
void TestStockTake::snapshotTakesBatchesValidAfterItsWindowStart()
{
    const QDate today = QDate::currentDate();
    // A negative day count, the distance from today back to the window start.
    const int start = int(today.daysTo(snapshotValidFrom(today)));
    QList<int> drugs;
    // Three drugs, valid one day before, on, and one day after the window start.
    for (int offset : {-1, 0, 1}) {
        drugs << addDrug();
        addBatch(drugs.last(), 5, QStringLiteral("A"), start + offset);
    }
    const int record = takeSnapshot(db(), QStringLiteral("A"), kUser, false);
    // Only the batch valid one day after the start is taken; it is the last drug added.
    QCOMPARE(scalar(QStringLiteral("select count(*) from saveStock where Rec_AutoID=%1").arg(record)).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("select Drug_ID from saveStock where Rec_AutoID=%1").arg(record)).toInt(), drugs.last());
}

void TestStockTake::snapshotsOnTwoConnectionsKeepTheirOwnLines()
{
    addBatch(addDrug(), 4, QStringLiteral("A"));
    addBatch(addDrug(), 5, QStringLiteral("B"));
    // A second connection to the same shop, so each snapshot is taken on its own connection.
    auto other = shop->connectAgain();
    const int a = takeSnapshot(db(), QStringLiteral("A"), kUser, false);
    const int b = takeSnapshot(*other, QStringLiteral("B"), QStringLiteral("742"), false);
    QCOMPARE(scalar(QStringLiteral("select count(*) from saveStock where Rec_AutoID=%1 and CabinetName='A'").arg(a)).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("select count(*) from saveStock where Rec_AutoID=%1 and CabinetName='B' and UserID='742'").arg(b)).toInt(), 1);
    // Exactly two lines in total, so neither snapshot duplicated or picked up the other's lines.
    QCOMPARE(scalar(QStringLiteral("select count(*) from saveStock")).toInt(), 2);
}

void TestStockTake::countsSaveAndClear()
{
    const int drug = addDrug();
    addBatch(drug, 4, QStringLiteral("A"));
    addBatch(addDrug(), 4, QStringLiteral("A"));
    const int record = takeSnapshot(db(), QStringLiteral("A"), kUser, false);
    const int line = lineOf(record, drug);
    // The remark's quote must reach the table unchanged.
    saveCounts(db(), CountTable::StockTake, {CountEdit{line, 3.5, QStringLiteral("破损'1")}});
    QCOMPARE(scalar(QStringLiteral("select trueAmount from saveStock where AutoID=%1").arg(line)).toDouble(), 3.5);
    QCOMPARE(scalar(QStringLiteral("select Remark from saveStock where AutoID=%1").arg(line)).toString(), QStringLiteral("破损'1"));
    // A count of nullopt clears trueAmount back to uncounted.
    saveCounts(db(), CountTable::StockTake, {CountEdit{line, std::nullopt, QString()}});
    QVERIFY(scalar(QStringLiteral("select trueAmount from saveStock where AutoID=%1").arg(line)).isNull());

    // A stop between two batches keeps the first batch cleared and the second untouched.
    run(QStringLiteral("update saveStock set trueAmount=1"));
    // The list holds the real line, then kClearBatch - 1 ids that match nothing, then line + 1.
    // That fills exactly one batch and puts line + 1 alone in a second. The record's other line is
    // expected to have the next AutoID.
    QList<int> all{line};
    for (int missing = 1; missing < kClearBatch; ++missing)
        all << -missing;
    all << line + 1;
    int asked = 0;
    // The stop callback answers no on the first ask and yes on the second. Only the first batch is
    // cleared, and the count returned is its kClearBatch ids.
    QCOMPARE(clearCounts(db(), CountTable::StockTake, all, [&] { return ++asked > 1; }), kClearBatch);
    QCOMPARE(scalar(QStringLiteral("select count(*) from saveStock where trueAmount is null")).toInt(), 1);
    QVERIFY(scalar(QStringLiteral("select trueAmount from saveStock where AutoID=%1").arg(line)).isNull());
    // Without a callback, every id is processed and the count is the full list size, kClearBatch +
    // 1.
    QCOMPARE(clearCounts(db(), CountTable::StockTake, all), all.size());
    QCOMPARE(scalar(QStringLiteral("select count(*) from saveStock where trueAmount is null")).toInt(), 2);

    // A failure in a later batch takes back the batches cleared before it: all or nothing.
    run(QStringLiteral("update saveStock set trueAmount=1"));
    asked = 0;
    // The drop runs on the same connection while clearing is under way. Afterwards the table is
    // back and no count is null, so the first batch's clearing was taken back too.
    QVERIFY_THROWS_EXCEPTION(DataError, clearCounts(db(), CountTable::StockTake, all, [&] {
                                 if (++asked == 2)
                                     run(QStringLiteral("drop table saveStock")); // the next batch fails
                                 return false;
                             }));
    QCOMPARE(scalar(QStringLiteral("select count(*) from saveStock where trueAmount is null")).toInt(), 0);
}

void TestStockTake::countGrid_data()
{
    QTest::addColumn<int>("searchType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("drugType");
    QTest::addColumn<bool>("noZero");
    QTest::addColumn<bool>("ignoreBatch");
    QTest::addColumn<QStringList>("drugs");
    const QString all = QStringLiteral("全部");
    // Setup trace: D1 has two A batches, D3 is in B only, D4 holds 4 and D5 holds 0, both in A.
    // Search type 0 with empty text returns every A line, one row per batch.
    QTest::newRow("everything") << 0 << "" << all << false << false << drugNos("D1,D1,D4,D5");
    // PY_Code is AB1, so lowercase "ab" matching both D1 rows shows the match ignores case.
    QTest::newRow("pinyin, any case") << 0 << "ab" << all << false << false << drugNos("D1,D1");
    QTest::newRow("drug number prefix") << 2 << "D4" << all << false << false << drugNos("D4");
    // A quote in the name search just finds nothing.
    QTest::newRow("name with a quote") << 3 << "药'" << all << false << false << QStringList();
    QTest::newRow("category") << 0 << "" << "西药" << false << false << drugNos("D4,D5");
    // D5, with 0 stock, drops out.
    QTest::newRow("no zero stock") << 0 << "" << all << true << false << drugNos("D1,D1,D4");
    // Ignoring batches folds D1's two lines into one row.
    QTest::newRow("ignoring batches") << 0 << "" << all << false << true << drugNos("D1,D4,D5");
}

void TestStockTake::countGrid()
{
    QFETCH(int, searchType);
    QFETCH(QString, text);
    QFETCH(QString, drugType);
    QFETCH(bool, noZero);
    QFETCH(bool, ignoreBatch);
    QFETCH(QStringList, drugs);
    const int one = addDrug();
    addBatch(one, 2, QStringLiteral("A"), 365, QStringLiteral("P1"));
    addBatch(one, 3, QStringLiteral("A"), 365, QStringLiteral("P2"));
    addBatch(addDrug(), 3, QStringLiteral("B"));
    addBatch(addDrug(), 4, QStringLiteral("A"));
    addBatch(addDrug(), 0, QStringLiteral("A"));
    run(QStringLiteral("update DrugInfo set PY_Code='AB1' where DrugNo='D1'"));
    run(QStringLiteral("update DrugInfo set DrugType='西药' where DrugNo in ('D4','D5')"));
    const int record = takeSnapshot(db(), QStringLiteral("A"), kUser, false);
    CountQuery query;
    query.searchType = CountSearch(searchType);
    query.searchText = text;
    query.drugType = drugType;
    query.noZeroStock = noZero;
    query.ignoreBatch = ignoreBatch;
    const ResultSet rows =
        db().query(QStringLiteral("CommandQry"), countLinesStatement(query, record, QStringLiteral("A")) + QStringLiteral(" order by DrugNo"));
    QStringList found;
    for (int r = 0; r < rows.rowCount(); ++r)
        found << rows.value(r, QStringLiteral("DrugNo")).toString();
    QCOMPARE(found, drugs);
    if (ignoreBatch)
        QCOMPARE(rows.value(0, QStringLiteral("InStocktotal")).toDouble(), 5.0);
}

void TestStockTake::countedOnlyLines()
{
    // Counted at the book quantity, counted differently, counted 0, not counted; and one line of
    // another warehouse counted differently.
    for (int i = 0; i < 4; ++i)
        addBatch(addDrug(), 4, QString());
    addBatch(addDrug(), 4, QStringLiteral("B"));
    const int record = takeSnapshot(db(), allCabinetsText(), kUser, false);
    // D1 counted at its book 4, D2 and D5 at 3, D3 at 0, and D4 left uncounted.
    run(QStringLiteral("update saveStock set trueAmount=4 where Drug_ID=1"));
    run(QStringLiteral("update saveStock set trueAmount=3 where Drug_ID in (2, 5)"));
    run(QStringLiteral("update saveStock set trueAmount=0 where Drug_ID=3"));
    const auto drugs = [](const Sql &sql) {
        QStringList found;
        const ResultSet rows = db().query(QStringLiteral("CommandQry"), sql + QStringLiteral(" order by DrugNo"));
        for (int r = 0; r < rows.rowCount(); ++r)
            found << rows.value(r, QStringLiteral("DrugNo")).toString();
        return found;
    };
    // Only lines counted at something other than book come back: D2 and D3. D4 is uncounted, and
    // D5 is in another warehouse.
    QCOMPARE(drugs(countedOnlyStatement(CountTable::StockTake, record, unknownCabinetText())), drugNos("D2,D3"));
    // The temporary sheet gets its own lines in saveStock_temp, with Rec_AutoID 0 as checked in
    // merge.
    generateTemporarySheet(db(), allCabinetsText(), kUser, false);
    run(QStringLiteral("update saveStock_temp set trueAmount=1 where Drug_ID in (1, 5)"));
    // With an empty warehouse name, the temporary lines of both the unknown warehouse and B come
    // back: D1 and D5, each counted 1 against 4.
    QCOMPARE(drugs(countedOnlyStatement(CountTable::Temporary, 0, QString())), drugNos("D1,D5"));
}

void TestStockTake::postingPutsTheGroupOnOneBatch_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<double>("onLatest");
    QTest::addColumn<double>("onExpired");
    // Method 0 puts the result on the batch with the latest validity; method 1 puts it on the
    // earliest, even when that one has since expired.
    QTest::newRow("latest-valid batch") << 0 << 7.0 << 0.0;
    QTest::newRow("earliest batch, also expired") << 1 << 0.0 << 7.0;
}

void TestStockTake::postingPutsTheGroupOnOneBatch()
{
    QFETCH(int, method);
    QFETCH(double, onLatest);
    QFETCH(double, onExpired);
    const int drug = addDrug();
    const int latest = addBatch(drug, 6, QStringLiteral("A"), 400);
    const int expired = addBatch(drug, 4, QStringLiteral("A"), -200);
    // The second batch is moved to 30 days from now so that it falls inside the window, and both
    // batches form one group of 10.
    run(QStringLiteral("update Stock set ValidTime='%1' where Stock_ID=%2").arg(QDate::currentDate().addDays(30).toString(Qt::ISODate)).arg(expired));
    const int record = takeSnapshot(db(), QStringLiteral("A"), kUser, false);
    run(QStringLiteral("update Stock set ValidTime='2000-01-01', InStockTotal=3 where Stock_ID=%1").arg(expired)); // a sale of 1 since
    // Counted 8 against a book of 10 is a loss of 2. The group now holds 6 + 3 = 9, so 7 remains
    // and goes onto one batch while the other drops to 0.
    count(lineOf(record, drug), 8);
    int steps = 0;
    // The progress callback runs once per line, and this group is one line.
    postStockTake(db(), record, QStringLiteral("A"), PostingOptions{false, method}, [&](int, int) { ++steps; });
    QCOMPARE(steps, 1);
    QCOMPARE(stockOf(latest), onLatest);
    QCOMPARE(stockOf(expired), onExpired);
    // A was the record's only warehouse, so posting it closes the record.
    QCOMPARE(scalar(QStringLiteral("select flag from saveStock_Rec where AutoID=%1").arg(record)).toInt(), 1);
}

void TestStockTake::postingSettlesAndCloses()
{
    const int counted = addDrug();
    const int countedBatch = addBatch(counted, 5, QStringLiteral("A"));
    const int uncounted = addDrug();
    const int uncountedBatch = addBatch(uncounted, 9, QStringLiteral("A"));
    const int vanished = addDrug();
    const int vanishedBatch = addBatch(vanished, 2, QStringLiteral("A"));
    const int inB = addDrug();
    addBatch(inB, 3, QStringLiteral("B"));
    // A snapshot of all warehouses: three lines in A and one in B.
    const int record = takeSnapshot(db(), QStringLiteral("所有仓库"), kUser, false);
    count(lineOf(record, counted), 5);
    count(lineOf(record, vanished), 1);
    // The batch behind a counted line disappears before posting.
    run(QStringLiteral("delete Stock where Stock_ID=%1").arg(vanishedBatch));

    postStockTake(db(), record, QStringLiteral("A"), PostingOptions{});
    QCOMPARE(stockOf(countedBatch), 5.0);
    QCOMPARE(stockOf(uncountedBatch), 9.0);
    // An uncounted line is posted at its book quantity: stock stays 9, and trueAmount is filled in
    // with 9.
    QCOMPARE(scalar(QStringLiteral("select trueAmount from saveStock where AutoID=%1").arg(lineOf(record, uncounted))).toDouble(), 9.0);
    // All three A lines are marked posted with flag 2, including the one whose batch vanished.
    QCOMPARE(scalar(QStringLiteral("select count(*) from saveStock where CabinetName='A' and flag=2")).toInt(), 3);
    // Posting does not recreate the deleted batch.
    QCOMPARE(scalar(QStringLiteral("select count(*) from Stock where Drug_ID=%1").arg(vanished)).toInt(), 0);
    // The record of all warehouses stays open while B is uncounted.
    QCOMPARE(scalar(QStringLiteral("select flag from saveStock_Rec where AutoID=%1").arg(record)).toInt(), 0);
    postStockTake(db(), record, QStringLiteral("B"), PostingOptions{});
    QCOMPARE(scalar(QStringLiteral("select flag from saveStock_Rec where AutoID=%1").arg(record)).toInt(), 1);
    QVERIFY(!findOpenStockTake(db(), QStringLiteral("A")));
}

void TestStockTake::postingOfUnknownWarehouseAndTwoLinesOfOneGroup()
{
    const int drug = addDrug();
    // Two batches in the unknown warehouse share passel P1 but have different invoices. They
    // become two lines of one group, so each can be counted.
    const int first = addBatch(drug, 4, QString(), 100, QStringLiteral("P1"), 5, QStringLiteral("X1"));
    const int second = addBatch(drug, 6, QString(), 300, QStringLiteral("P1"), 5, QStringLiteral("X2"));
    const int nullName = addBatch(drug, 8, QStringLiteral("tmp"));
    // A third batch whose warehouse name is NULL rather than empty.
    run(QStringLiteral("update Stock set CabinetName=NULL where Stock_ID=%1").arg(nullName));
    const int record = takeSnapshot(db(), QStringLiteral("所有仓库"), kUser, false);
    // Only the two empty-name batches show up as lines with an empty warehouse name.
    QCOMPARE(scalar(QStringLiteral("select count(*) from saveStock where Rec_AutoID=%1 and CabinetName=''").arg(record)).toInt(), 2);
    // X1 is counted at 4 - 2 = 2 and X2 at 6 + 1 = 7, so the group totals 9.
    run(QStringLiteral("update saveStock set trueAmount=InStockTotal-2 where InvoiceNo='X1'"));
    run(QStringLiteral("update saveStock set trueAmount=InStockTotal+1 where InvoiceNo='X2'"));
    postStockTake(db(), record, QStringLiteral("未知仓库"), PostingOptions{});
    QCOMPARE(stockOf(first) + stockOf(second), 9.0);
    // The group total goes onto one batch, the later-valid second one, leaving the first at 0.
    QCOMPARE(stockOf(first), 0.0);
    // The batch with the NULL name is not touched by posting the unknown warehouse.
    QCOMPARE(stockOf(nullName), 8.0);
    // Posting appends the warehouse name and a comma to the record's Remark.
    QVERIFY(scalar(QStringLiteral("select Remark from saveStock_Rec where AutoID=%1").arg(record)).toString().endsWith(QStringLiteral("未知仓库,")));
}

void TestStockTake::aFailedPostingLeavesEverything()
{
    const int drug = addDrug();
    const int batch = addBatch(drug, 10, QStringLiteral("A"));
    const int other = addDrug();
    addBatch(other, 10, QStringLiteral("A"));
    const int record = takeSnapshot(db(), QStringLiteral("A"), kUser, false);
    count(lineOf(record, drug), 8);
    count(lineOf(record, other), 7);
    // The callback throws at the second line, halfway through the posting.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             postStockTake(db(), record, QStringLiteral("A"), PostingOptions{}, [](int done, int) {
                                 if (done == 2)
                                     throw std::runtime_error("cut");
                             }));
    // Stock, both line flags and the Remark are all as before. A completed posting of A would have
    // added A to the Remark.
    QCOMPARE(stockOf(batch), 10.0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from saveStock where flag=0")).toInt(), 2);
    QVERIFY(!scalar(QStringLiteral("select Remark from saveStock_Rec where AutoID=%1").arg(record)).toString().contains(QLatin1Char('A')));
}

void TestStockTake::restore()
{
    const int drug = addDrug();
    const int a = addBatch(drug, 10, QStringLiteral("A"));
    const int ab = addBatch(drug, 20, QStringLiteral("AB"));
    const int record = takeSnapshot(db(), QStringLiteral("所有仓库"), kUser, false);
    // Nothing has been posted yet, so there is no backup to restore.
    QVERIFY(!restoreStockTake(db(), record, QStringLiteral("A"), false));
    run(QStringLiteral("update saveStock set trueAmount=15 where CabinetName='AB'"));
    // Posting AB counts 15 against 20 and backs up AB first.
    postStockTake(db(), record, QStringLiteral("AB"), PostingOptions{});
    QCOMPARE(stockOf(ab), 15.0);
    // "A" is not backed up by the backup of "AB".
    QVERIFY(!restoreStockTake(db(), record, QStringLiteral("A"), false));
    // The Remark names exactly one backed-up warehouse, AB.
    QCOMPARE(backedUpCabinets(scalar(QStringLiteral("select Remark from saveStock_Rec where AutoID=%1").arg(record)).toString()),
             QStringList{QStringLiteral("AB")});

    // A second posting makes no second backup; a batch that came later keeps its quantity.
    run(QStringLiteral("update saveStock set flag=0, trueAmount=12 where CabinetName='AB'"));
    postStockTake(db(), record, QStringLiteral("AB"), PostingOptions{});
    // A batch added after the postings, which the backup never held.
    const int later = addBatch(drug, 4, QStringLiteral("AB"), 365, QStringLiteral("P9"));
    // This time restore reports success.
    QVERIFY(restoreStockTake(db(), record, QStringLiteral("AB"), true));
    // Back to 20, the quantity from before the first posting, not the 15 left by it.
    QCOMPARE(stockOf(ab), 20.0);
    QCOMPARE(stockOf(later), 4.0);
    QCOMPARE(stockOf(a), 10.0);
    // Restoring reopens the record and the AB line, and the line keeps its count of 12.
    QCOMPARE(scalar(QStringLiteral("select flag from saveStock_Rec where AutoID=%1").arg(record)).toInt(), 0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from saveStock where CabinetName='AB' and flag=0 and trueAmount=12")).toInt(), 1);
}

void TestStockTake::merge_data()
{
    QTest::addColumn<QVariant>("taken");     // the stock-take line's count
    QTest::addColumn<QVariant>("temporary"); // the temporary line's count
    QTest::addColumn<bool>("noBatch");
    QTest::addColumn<QVariant>("merged");
    QTest::addColumn<int>("tempLeft");
    // Rows cover counts added together, an uncounted side taking the other side's count, a
    // temporary 0 adding nothing, and sheets without batch numbers.
    QTest::newRow("4 + 6") << QVariant(4.0) << QVariant(6.0) << false << QVariant(10.0) << 0;
    QTest::newRow("uncounted + 6") << QVariant() << QVariant(6.0) << false << QVariant(6.0) << 0;
    QTest::newRow("temporary 0") << QVariant(4.0) << QVariant(0.0) << false << QVariant(4.0) << 0;
    QTest::newRow("temporary uncounted") << QVariant(4.0) << QVariant() << false << QVariant(4.0) << 0;
    QTest::newRow("no batch numbers") << QVariant() << QVariant(6.0) << true << QVariant(6.0) << 0;
}

void TestStockTake::merge()
{
    QFETCH(QVariant, taken);
    QFETCH(QVariant, temporary);
    QFETCH(bool, noBatch);
    QFETCH(QVariant, merged);
    QFETCH(int, tempLeft);
    const int drug = addDrug();
    addBatch(drug, 5, QStringLiteral("A"));
    addBatch(drug, 5, QStringLiteral("B"));
    generateTemporarySheet(db(), QStringLiteral("所有仓库"), kUser, noBatch);
    // One temporary line per warehouse, A and B, all under record 0.
    QCOMPARE(scalar(QStringLiteral("select count(*) from saveStock_temp where Rec_AutoID=0")).toInt(), 2);
    const int record = takeSnapshot(db(), QStringLiteral("A"), kUser, noBatch);
    // Turns a null count into SQL NULL for the updates.
    const auto value = [](const QVariant &v) { return v.isNull() ? QStringLiteral("NULL") : v.toString(); };
    // Only A's single line exists in saveStock, so this sets exactly that line.
    run(QStringLiteral("update saveStock set trueAmount=%1").arg(value(taken)));
    run(QStringLiteral("update saveStock_temp set trueAmount=%1").arg(value(temporary)));
    mergeTemporarySheet(db(), record, QStringLiteral("A"));
    // The merged count is compared as a QVariant, so a null and a 0 would differ.
    QCOMPARE(scalar(QStringLiteral("select trueAmount from saveStock where Rec_AutoID=%1").arg(record)), merged);
    // B's temporary line has no counterpart in A's stock-take: it stays when counted.
    QCOMPARE(scalar(QStringLiteral("select count(*) from saveStock_temp where CabinetName='A'")).toInt(), tempLeft);
    // B's temporary line survives when it is counted, even at 0. It is removed when it is
    // uncounted.
    QCOMPARE(scalar(QStringLiteral("select count(*) from saveStock_temp where CabinetName='B'")).toInt(), temporary.isNull() ? 0 : 1);
}

QWN_TEST_GUILESS_MAIN(TestStockTake)
#include "tst_stocktake.moc"
