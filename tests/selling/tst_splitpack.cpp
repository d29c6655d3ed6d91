/*
 * Tests split-pack selling: opening packs of a batch into a pool of single units, selling units
 * from pools beside whole-pack lines on one RetailTill bill, and the quantity, validity and
 * rounding rules around both. The Shop fixture calls RetailTill and SplitPackTill directly on a
 * TillFixture database holding one batch of 10 packs of 10 tablets. The SplitTill fixture builds a
 * whole till window over a pool of 20 and works its sale, split-sale and splitting tabs by keys
 * and clicks. snapshots compares the windows' controls, as text, with golden files.
 */
#include "data/Sql.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/NumberText.h"
#include "platform/grid/DataGrid.h"
#include "selling/SplitPackTill.h"
#include "selling/TfrmChuFang.h"
#include "selling/TfrmHandOver.h"
#include "selling/Tfrmshopingsele.h"
#include "tests/selling/TillWindow.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/support/GuardedTest.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

using namespace qwn;

// Selling units out of opened packs and opening packs into pools: the statements on the shop's
// database, then the two tabs of the till as a cashier works them.
class TestSplitPack : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void splitting_data();
    void splitting();
    void aFailedBatchUpdateLeavesNoPool();
    void poolRest_data();
    void poolRest();
    void poolsOffered();
    void anEmptiedBatchOrPoolHoldsNothing_data();
    void anEmptiedBatchOrPoolHoldsNothing();
    void aRestIsOfferedAsAPlainFigure_data();
    void aRestIsOfferedAsAPlainFigure();
    void firstExpiringFirst_data();
    void firstExpiringFirst();
    void billWithBothKindsPaidOnce_data();
    void billWithBothKindsPaidOnce();
    void tabChanges();
    void splitSaleByScan();
    void splitLineStoresTheChosenPoolAndCustomer_data();
    void splitLineStoresTheChosenPoolAndCustomer();
    void expiredPoolClickedIsRefused();
    void priceBoxFollowsTheRight_data();
    void priceBoxFollowsTheRight();
    void splittingTab();
    void theLastPackOfABatchAHairShortOpens();
    void snapshots();
};

namespace {

// A drug of 10 tablets a pack (bar code 6950) with a batch of 10 packs in warehouse A.
struct Shop
{
    // Members are built in declaration order, so shop exists before till and split take its
    // connection. The bill is opened here, so every test can add lines at once.
    Shop() : till(shop.connection(), QStringLiteral("741")), split(till, shop.connection())
    {
        batch = shop.addBatch(QStringLiteral("布洛芬片"), QStringLiteral("6950"), 10, 20, 8);
        drug = shop.drugOf(batch);
        // Gives the drug a split part of 10 tablets a pack. With the batch's pack price this
        // yields the unit figures the tests expect, 20 / 10 = 2.
        run(QStringLiteral("insert into DrugPart (Drug_ID, PartName, PartSpec, PartAmount, PartUnit) values (%1, '布洛芬', '0.1g', 10, '片')")
                .arg(drug));
        // The part just inserted is taken as the one with the highest key.
        partId = int(shop.scalar(QStringLiteral("select max(Part_ID) from DrugPart")));
        till.startBill();
    }
    void run(const QString &sql) { shop.connection().execute(QStringLiteral("CommandQry"), sql); }
    SplittableBatch splittable()
    {
        // The shop's drug number starts with "01", so the look-up's first row is its batch.
        return SplittableBatch::fromResult(split.splittable(SplittableLookUp::DrugNo, QStringLiteral("01")), 0);
    }
    // A pool of this batch, its key.
    int pool(double units, double price = 2.5, int validDays = 365)
    {
        const int pool = shop.addOpenPack(batch, units, price);
        run(QStringLiteral("update PartStockInfo set Part_ID=%1 where AutoIndex=%2").arg(partId).arg(pool));
        if (validDays != 365)
            run(QStringLiteral("update Stock set ValidTime='%1' where Stock_ID=%2")
                    .arg(QDate::currentDate().addDays(validDays).toString(QStringLiteral("yyyy-MM-dd")))
                    .arg(batch));
        return pool;
    }
    PoolRow poolRow(int pool)
    {
        // Reads the pool through ViewPartOutinfo, the view that the split till's look-ups and
        // checks take their rows from.
        const ResultSet rows = shop.connection().query(QStringLiteral("UserQry"),
                                                       QStringLiteral("select * from ViewPartOutinfo where AutoIndex=%1").arg(pool));
        return PoolRow::fromResult(rows, 0);
    }
    double value(const QString &sql) { return shop.scalar(sql); }

    test::ScriptedAnswerer messages;
    test::TillFixture shop;
    RetailTill till;
    SplitPackTill split;
    int batch = 0;
    int drug = 0;
    int partId = 0;
};

} // namespace

void TestSplitPack::splitting_data()
{
    QTest::addColumn<QString>("packs");
    QTest::addColumn<QString>("price");
    // An empty error means the split is expected to succeed and create one pool.
    QTest::addColumn<QString>("error"); // empty: split
    QTest::addColumn<double>("units");
    QTest::addColumn<double>("batchAfter");

    QTest::newRow("2 packs of 10") << "2" << "2.5" << QString() << 20.0 << 8.0;
    // The split itself does not compare the packs opened with the batch's stock, so 12 packs leave
    // the batch at 10 − 12 = −2.
    QTest::newRow("more packs than the batch holds") << "12" << "2" << QString() << 120.0 << -2.0;
    QTest::newRow("half a pack") << "1.5" << "2" << QStringLiteral("输入的不是一个有效的数字，请重输!") << 0.0 << 10.0;
    QTest::newRow("no packs") << "0" << "2" << QStringLiteral("输入的不是一个有效的数字，请重输!") << 0.0 << 10.0;
    QTest::newRow("packs no number") << "2x" << "2" << QStringLiteral("输入的不是一个有效的数字，请重输!") << 0.0 << 10.0;
    // A price with a comma is not a number here and is refused with its own message, unlike the
    // packs column.
    QTest::newRow("price no number") << "2" << "2,5" << QStringLiteral("输入的不是一个有效的数量，请重输!") << 0.0 << 10.0;
}

void TestSplitPack::splitting()
{
    QFETCH(QString, packs);
    QFETCH(QString, price);
    QFETCH(QString, error);
    QFETCH(double, units);
    QFETCH(double, batchAfter);
    Shop s;
    const SplittableBatch batch = s.splittable();
    QCOMPARE(batch.partAmount, 10.0);
    // The batch's pack price of 20 over its 10 units.
    QCOMPARE(batch.partInPrice, 2.0); // the pack's price over its units
    QString thrown;
    try {
        s.split.split(batch, packs, price, QStringLiteral("A"));
    } catch (const DataError &e) {
        thrown = e.message();
    }
    QCOMPARE(thrown, error);
    // One pool after a success, and none after any refusal; a refused split also leaves the batch
    // at 10.
    QCOMPARE(s.value(QStringLiteral("select count(*) from PartStockInfo")), error.isEmpty() ? 1.0 : 0.0);
    QCOMPARE(s.value(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(s.batch)), batchAfter);
    if (error.isEmpty()) {
        const ResultSet pool = s.shop.connection().query(QStringLiteral("UserQry"), QStringLiteral("select * from PartStockInfo"));
        QCOMPARE(pool.value(0, QStringLiteral("StockAmount")).toDouble(), units);
        // DrugAmount counts packs, so 20 units of 10 a pack are 2.
        QCOMPARE(pool.value(0, QStringLiteral("DrugAmount")).toDouble(), units / 10);
        QCOMPARE(pool.value(0, QStringLiteral("OutPrice")).toDouble(), price.toDouble());
        // The pool keeps the batch's cost per pack of 8, under the column name InPrince as stored.
        QCOMPARE(pool.value(0, QStringLiteral("InPrince")).toDouble(), 8.0);
        QCOMPARE(pool.value(0, QStringLiteral("Part_ID")).toInt(), s.partId);
        QCOMPARE(pool.value(0, QStringLiteral("Cabinet")).toString(), QStringLiteral("A"));
    }
}

void TestSplitPack::aFailedBatchUpdateLeavesNoPool()
{
    Shop s;
    const SplittableBatch batch = s.splittable();
    // With Stock gone the batch cannot be updated, and the test expects the split to throw and
    // leave no pool row behind.
    s.run(QStringLiteral("DROP TABLE Stock"));
    QVERIFY_THROWS_EXCEPTION(DataError, s.split.split(batch, QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("A")));
    QCOMPARE(s.value(QStringLiteral("select count(*) from PartStockInfo")), 0.0);
}

void TestSplitPack::poolRest_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<bool>("stockShown");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<QString>("after");

    // The pool of 20 has 15 on the bill, so 5 is the most that can still be taken.
    QTest::newRow("the rest") << "5" << true << QString() << "5";
    // With the stock shown, the message names the rest and the quantity is put back to 5. With it
    // hidden, the message does not name it and the typed 6 stays.
    QTest::newRow("one more, shown") << "6" << true << QStringLiteral("这批药品最多只有5") << "5";
    QTest::newRow("one more, hidden") << "6" << false << QStringLiteral("这批药品已不足销售!") << "6";
    // A sum just above the rest is taken within the rounding tolerance of the checks.
    QTest::newRow("a fraction within the tolerance") << "5.0000000001" << true << QString() << "5.0000000001";
    QTest::newRow("no number") << "五" << true << QStringLiteral("输入的不是一个有效数量，请重输！") << "五";
}

// A pool of 20 with a split line of 15 on the bill: whole-pack lines of the same batch do not count.
void TestSplitPack::poolRest()
{
    QFETCH(QString, quantity);
    QFETCH(bool, stockShown);
    QFETCH(QString, message);
    QFETCH(QString, after);
    Shop s;
    const PoolRow pool = s.poolRow(s.pool(20));
    s.split.addLine(pool, QStringLiteral("15"), QStringLiteral("2.5"), 0);
    // A whole-pack line of 3 on the same batch does not lower the pool's rest; unitsOnBill counts
    // only split lines of this pool.
    s.till.addLine(s.shop.stockRow(s.batch), QStringLiteral("3"), LinePrices{20, 20, 20, 100}, 0);
    QCOMPARE(s.split.unitsOnBill(pool.autoIndex), 15.0);
    const AmountCheck check = s.split.checkQuantity(pool, quantity, stockShown);
    QCOMPARE(check.ok, message.isEmpty());
    QCOMPARE(check.message, message);
    QCOMPARE(check.quantity, after);
}

void TestSplitPack::poolsOffered()
{
    Shop s;
    const int fresh = s.pool(20);
    // An empty string means the pool may be taken.
    QCOMPARE(s.split.refusePool(s.poolRow(fresh), s.shop.serverNow()), QString());
    // A pack is sold up to the day before its batch's validity date.
    const QString validOn = QStringLiteral("update Stock set ValidTime='%1' where Stock_ID=%2");
    // A ValidTime of today already refuses the pool, while tomorrow still allows it.
    s.run(validOn.arg(QDate::currentDate().toString(Qt::ISODate)).arg(s.batch));
    QCOMPARE(s.split.refusePool(s.poolRow(fresh), s.shop.serverNow()), QStringLiteral("此药品已经过期不能被销售！"));
    s.run(validOn.arg(QDate::currentDate().addDays(1).toString(Qt::ISODate)).arg(s.batch));
    QCOMPARE(s.split.refusePool(s.poolRow(fresh), s.shop.serverNow()), QString());
    s.split.addLine(s.poolRow(fresh), QStringLiteral("20"), QStringLiteral("2.5"), 0);
    // Once all 20 units are on the bill, the pool counts as used up.
    QCOMPARE(s.split.refusePool(s.poolRow(fresh), s.shop.serverNow()), QStringLiteral("此药品已经无药可卖了！"));
    // Expired yesterday.
    s.pool(5, 2.5, -1);
    QCOMPARE(s.split.refusePool(s.poolRow(fresh), s.shop.serverNow()), QStringLiteral("此药品已经过期不能被销售！"));
    QCOMPARE(s.split.lookUp(PoolLookUp::BarCode, QStringLiteral("6950")).rowCount(), 2);
    QCOMPARE(s.split.pools().rowCount(), 2);
    // An unapproved drug's pools and batches are offered nowhere.
    s.run(QStringLiteral("update DrugInfo set isChecked='0' where Drug_ID=%1").arg(s.drug));
    for (PoolLookUp kind : {PoolLookUp::BarCode, PoolLookUp::PinYin, PoolLookUp::PartName, PoolLookUp::DrugNo}) {
        const QString text = kind == PoolLookUp::BarCode ? QStringLiteral("6950")
            : kind == PoolLookUp::PinYin                 ? QStringLiteral("py")
            : kind == PoolLookUp::PartName               ? QStringLiteral("布洛芬")
                                                         : QStringLiteral("010001");
        QCOMPARE(s.split.lookUp(kind, text).rowCount(), 0);
    }
    QCOMPARE(s.split.pools().rowCount(), 0);
    QCOMPARE(s.split.splittable(SplittableLookUp::PinYin, QStringLiteral("py")).rowCount(), 0);
    // A quote typed into a look-up is text, not SQL.
    QCOMPARE(s.split.lookUp(PoolLookUp::PartName, QStringLiteral("x' or '1'='1")).rowCount(), 0);
}

// What takes from the batch or from a pool of it: the till's whole-pack lines, its split lines, or
// the opening of packs.
enum class Taking { WholePacks, SplitUnits, Splitting };

void TestSplitPack::anEmptiedBatchOrPoolHoldsNothing_data()
{
    QTest::addColumn<int>("taking");
    QTest::addColumn<QString>("held");    // what the batch or pool holds first, as stored
    QTest::addColumn<QString>("takes");   // the bills, each of its lines ("0.1 0.1+0.2": two bills), or the packs opened
    // The space separates bills or split runs, and the plus separates lines within one bill.
    QTest::addColumn<QString>("left");    // what it holds then; "0" exactly, and then no list offers it

    const int whole = int(Taking::WholePacks), units = int(Taking::SplitUnits);
    QTest::newRow("a batch of 0.5 sold 0.1, 0.1 and 0.3") << whole << "0.5" << "0.1 0.1 0.3" << "0";
    QTest::newRow("a batch of 0.3 sold 0.1 + 0.2 on one bill") << whole << "0.3" << "0.1+0.2" << "0";
    QTest::newRow("a batch of 1.00005 sold 1: a rest") << whole << "1.00005" << "1" << "0.00005";
    QTest::newRow("a pool of 2 sold 0.2, 0.6 and 1.2") << units << "2" << "0.2 0.6 1.2" << "0";
    QTest::newRow("a pool of 1.00005 sold 1: a rest") << units << "1.00005" << "1" << "0.00005";
    // 1.1 less a sale of 0.1.
    QTest::newRow("a batch of 1.0000000000000002 opened by a pack") << int(Taking::Splitting) << "1.0000000000000002" << "1"
                                                                     << "0";
}

// Binary sums of typed quantities leave a batch or pool a hair off what it holds: 5.55E-17 where
// 0.5 less 0.1, 0.1 and 0.3 is nothing. The till stores that rest as 0, by the tolerance of the
// other postings, so that the emptied batch or pool leaves the lists of what is in stock; a rest
// above the tolerance is stock and stays.
void TestSplitPack::anEmptiedBatchOrPoolHoldsNothing()
{
    QFETCH(int, taking);
    QFETCH(QString, held);
    QFETCH(QString, takes);
    QFETCH(QString, left);
    Shop s;
    // Only split units take from a pool; whole packs and splitting take from the batch, so the
    // pool is created only for that case.
    const bool fromPool = taking == int(Taking::SplitUnits);
    const int pool = fromPool ? s.pool(1) : 0;
    const QString column = fromPool ? QStringLiteral("StockAmount") : QStringLiteral("InStockTotal");
    const QString row = fromPool ? QStringLiteral(" from PartStockInfo where AutoIndex=%1").arg(pool)
                                 : QStringLiteral(" from Stock where Stock_ID=%1").arg(s.batch);
    // Sets the starting figure with the same table, column and key condition that the final read
    // uses; section takes the part after " where ".
    s.run(QStringLiteral("update %1 set %2=%3 where %4").arg(fromPool ? QStringLiteral("PartStockInfo") : QStringLiteral("Stock"), column, held,
                                                             row.section(QStringLiteral(" where "), 1)));
    for (const QString &take : takes.split(QLatin1Char(' '))) {
        if (taking == int(Taking::Splitting)) {
            // Each take is a number of packs opened at a unit price of 2 into cabinet A; there is
            // no bill to close.
            s.split.split(s.splittable(), take, QStringLiteral("2"), QStringLiteral("A"));
            continue;
        }
        for (const QString &quantity : take.split(QLatin1Char('+'))) {
            if (fromPool)
                s.split.addLine(s.poolRow(pool), quantity, QStringLiteral("2.5"), 0);
            else
                s.till.addLine(s.shop.stockRow(s.batch), quantity, LinePrices{20, 20, 20, 100}, 0);
        }
        // Posts the bill with a default checkout, then opens a fresh bill so the next take is
        // posted separately.
        s.till.checkout(CheckoutInput());
        s.till.startBill();
    }
    // plainNumberText writes the figure without an exponent, so a rest of 0.00005 compares as
    // "0.00005" and a stored 0 as "0".
    QCOMPARE(plainNumberText(s.value(QStringLiteral("select ") + column + row)), left);
    const bool emptied = left == QLatin1String("0");
    if (emptied)
        QCOMPARE(s.value(QStringLiteral("select count(*)") + row + QStringLiteral(" and ") + column + QStringLiteral("=0")), 1.0);
    const bool offered = fromPool ? s.split.lookUp(PoolLookUp::BarCode, QStringLiteral("6950")).rowCount() > 0
                                  : s.till.lookUp(StockLookUp::BarCode, QStringLiteral("6950"), {}).rowCount() > 0;
    // A look-up by bar code offers the batch or pool only while something is left.
    QCOMPARE(offered, !emptied);
}

// A batch or pool that an older posting left a hair above nothing is used up to the till; a rest
// below a ten-thousandth is stock. Neither is named in the exponent form, in the message or in the
// quantity box.
void TestSplitPack::aRestIsOfferedAsAPlainFigure_data()
{
    QTest::addColumn<bool>("fromPool");
    QTest::addColumn<QString>("held"); // as stored
    QTest::addColumn<QString>("refusal"); // taking it
    QTest::addColumn<QString>("message"); // asking for 1
    QTest::addColumn<QString>("box");

    const QString usedUp = QStringLiteral("此药品已经无药可卖了！");
    const QString nothing = QStringLiteral("这批药品最多只有0");
    const QString rest = QStringLiteral("这批药品最多只有0.00005");
    // A batch a hair above 0 is refused as used up, and asking for 1 names a rest of 0; the
    // batch's box keeps the typed 1, while the pool's box becomes 0 in its row.
    QTest::newRow("a batch left at 5.55E-17") << false << "5.55111512312578E-17" << usedUp << nothing << "1";
    // A rest of 0.00005 is above the tolerance, so it is not refused, and the message and the box
    // show it without an exponent.
    QTest::newRow("a batch of 0.00005") << false << "0.00005" << QString() << rest << "0.00005";
    QTest::newRow("a pool left at 2.22E-16") << true << "2.22044604925031E-16" << usedUp << nothing << "0";
    QTest::newRow("a pool of 0.00005") << true << "0.00005" << QString() << rest << "0.00005";
}

void TestSplitPack::aRestIsOfferedAsAPlainFigure()
{
    QFETCH(bool, fromPool);
    QFETCH(QString, held);
    QFETCH(QString, refusal);
    QFETCH(QString, message);
    QFETCH(QString, box);
    Shop s;
    AmountCheck check;
    if (fromPool) {
        const int pool = s.pool(1);
        s.run(QStringLiteral("update PartStockInfo set StockAmount=%1 where AutoIndex=%2").arg(held).arg(pool));
        QCOMPARE(s.split.refusePool(s.poolRow(pool), s.shop.serverNow()), refusal);
        check = s.split.checkQuantity(s.poolRow(pool), QStringLiteral("1"), true);
    } else {
        s.run(QStringLiteral("update Stock set InStockTotal=%1 where Stock_ID=%2").arg(held).arg(s.batch));
        QCOMPARE(s.till.refuseStockRow(s.shop.stockRow(s.batch), s.shop.serverNow()), refusal);
        check = s.till.checkSaleAmount(s.shop.stockRow(s.batch), QStringLiteral("1"), true);
    }
    QVERIFY(!check.ok);
    QCOMPARE(check.message, message);
    QCOMPARE(check.quantity, box);
}

// Four more batches of the drug, stored latest first, two of them sharing a date a day after the
// first and a day before the last, their batch numbers the reverse of the order they were stored
// in, each with a pool: every list of batches or pools shows them first-expiring first, then by
// batch number, so that a scan takes the pool of the oldest batch.
void TestSplitPack::firstExpiringFirst_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("splittable by pinyin") << SplitPackTill::splittableStatement(SplittableLookUp::PinYin, QStringLiteral("py")).text();
    QTest::newRow("splittable by number") << SplitPackTill::splittableStatement(SplittableLookUp::DrugNo, QStringLiteral("01")).text();
    QTest::newRow("pools by bar code") << SplitPackTill::lookUpStatement(PoolLookUp::BarCode, QStringLiteral("6950")).text();
    QTest::newRow("pools by number") << SplitPackTill::lookUpStatement(PoolLookUp::DrugNo, QStringLiteral("010001")).text();
    QTest::newRow("pools by pinyin") << SplitPackTill::lookUpStatement(PoolLookUp::PinYin, QStringLiteral("py")).text();
    QTest::newRow("pools by split name") << SplitPackTill::lookUpStatement(PoolLookUp::PartName, QStringLiteral("布洛芬")).text();
    QTest::newRow("every pool") << SplitPackTill::poolsStatement().text();
}

void TestSplitPack::firstExpiringFirst()
{
    QFETCH(QString, sql);
    Shop s;
    // Days of validity for the four batches, stored in this order. They receive batch numbers Q4
    // down to Q1, so the two batches due in 30 days are Q3 and Q2.
    const int days[] = {31, 30, 30, 29};
    QList<int> stored;
    for (int i = 0; i < 4; ++i) {
        stored << s.shop.addBatchOf(s.drug, 10, days[i]);
        s.run(QStringLiteral("update Stock set PasselNO='Q%1' where Stock_ID=%2").arg(4 - i).arg(stored.last()));
        const int pool = s.shop.addOpenPack(stored.last(), 10, 2.5);
        s.run(QStringLiteral("update PartStockInfo set Part_ID=%1 where AutoIndex=%2").arg(s.partId).arg(pool));
    }
    const ResultSet rows = s.shop.connection().query(QStringLiteral("UserQry"), sql);
    QList<int> order; // without the shop's own batch, a year on and not opened
    for (int r = 0; r < rows.rowCount(); ++r) {
        // The shop's own batch is left out; only the four new batches are ordered.
        if (const int batch = rows.value(r, QStringLiteral("Stock_ID")).toInt(); batch != s.batch)
            order << batch;
    }
    // Expected order: 29 days (Q1); then the two 30-day batches, Q2 before Q3; then 31 days (Q4).
    // This is the reverse of the order they were stored in.
    QCOMPARE(order, (QList<int>{stored.at(3), stored.at(2), stored.at(1), stored.at(0)}));
}

void TestSplitPack::billWithBothKindsPaidOnce_data()
{
    QTest::addColumn<bool>("recordSplitSales");
    QTest::addColumn<bool>("member");
    QTest::newRow("split sales recorded") << true << false;
    QTest::newRow("whole packs only in SaleDetail") << false << false;
    QTest::newRow("a member's bill") << true << true;
}

void TestSplitPack::billWithBothKindsPaidOnce()
{
    QFETCH(bool, recordSplitSales);
    QFETCH(bool, member);
    Shop s;
    // The member gets a discount rate of 90.
    const int memberId = member ? s.shop.addMember(QStringLiteral("8001"), 90) : 0;
    const int pool = s.pool(20);
    s.till.addLine(s.shop.stockRow(s.batch), QStringLiteral("2"), LinePrices{20, 20, 20, 100}, memberId);
    s.split.addLine(s.poolRow(pool), QStringLiteral("4"), QStringLiteral("2.5"), memberId);
    // Repricing for the member changes only the whole-pack line to 90; the split line stays at
    // 100, as checked below.
    if (member)
        s.till.repriceForCustomer(true, memberId, 90);
    const ResultSet lines = s.till.billLines();
    QCOMPARE(lines.rowCount(), 2);
    // The split line's name is the part name, its spec and the manufacturer, joined by dots.
    QCOMPARE(lines.value(1, QStringLiteral("DrugName")).toString(), QStringLiteral("布洛芬.0.1g.某药厂"));
    QCOMPARE(lines.value(1, QStringLiteral("Discount")).toDouble(), 100.0); // never the member's rate
    QCOMPARE(lines.value(1, QStringLiteral("Customer_ID")).toInt(), memberId);
    QCOMPARE(lines.value(0, QStringLiteral("Discount")).toDouble(), member ? 90.0 : 100.0);
    const QString bill = s.till.billNo();
    CheckoutInput input;
    // Whole packs 2 × 20 = 40 and split units 4 × 2.5 = 10 give 50. With the member's rate only
    // the 40 is discounted: 36 + 10 = 46.
    const double due = member ? 46.0 : 50.0;
    input.totalBefore = 50;
    input.discountRate = member ? 90 : 100;
    input.totalAfter = due;
    input.cash = due;
    input.member = member;
    input.customerId = memberId;
    input.recordSplitSales = recordSplitSales;
    s.till.checkout(input);
    const QString ofBill = QStringLiteral(" where Sale_ID=") + Sql::text(bill).text();
    QCOMPARE(s.value(QStringLiteral("select count(*) from SaleTotal") + ofBill), 1.0);
    // The split line is written to SaleDetail only when recordSplitSales is set; PartSaleDetail
    // always gets it.
    QCOMPARE(s.value(QStringLiteral("select count(*) from SaleDetail") + ofBill), recordSplitSales ? 2.0 : 1.0);
    QCOMPARE(s.value(QStringLiteral("select count(*) from PartSaleDetail") + ofBill), 1.0);
    QCOMPARE(s.value(QStringLiteral("select Discount from PartSaleDetail") + ofBill), 100.0);
    QCOMPARE(s.value(QStringLiteral("select Customer_ID from PartSaleDetail") + ofBill), double(memberId));
    // The pool drops 20 − 4 = 16 and the batch drops 10 − 2 = 8, both in the one checkout.
    QCOMPARE(s.value(QStringLiteral("select StockAmount from PartStockInfo where AutoIndex=%1").arg(pool)), 16.0);
    QCOMPARE(s.value(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(s.batch)), 8.0);
    // The bill's working lines are cleared once it is posted.
    QCOMPARE(s.value(QStringLiteral("select count(*) from SaleTemp")), 0.0);
}

namespace {

// The till with the shop's drug split into a pool of 20 (bar code 6950) beside the till's own drug.
struct SplitTill
{
    // adjustLogin grants rights; freeKind gives the drug a kind that frees its price.
    explicit SplitTill(const std::function<void(LoginState &)> &adjustLogin = {}, bool freeKind = false)
        : till(test::kDefaultIni + QStringLiteral("WarnDate=30\n"), QStringLiteral("'A','AB'"), QString(), adjustLogin, [this, freeKind](test::TillFixture &shop) {
              // The last argument, 20, is the validity that splittingTab checks as 20 days, inside
              // the 30 warning days set in the ini.
              batch = shop.addBatch(QStringLiteral("布洛芬片"), QStringLiteral("6950"), 10, 20, 8, 20);
              if (freeKind) {
                  // A drug kind whose ChangeSale is set frees the split price box without the
                  // cashier's price right.
                  shop.connection().execute(QStringLiteral("CommandQry"), QStringLiteral("insert into DrugKind (Name, ChangeSale) values ('议价', '是')"));
                  shop.connection().execute(QStringLiteral("CommandQry"),
                                            QStringLiteral("update DrugInfo set DrugKind='议价' where Drug_ID=%1").arg(shop.drugOf(batch)));
              }
              shop.connection().execute(QStringLiteral("CommandQry"),
                                        QStringLiteral("insert into DrugPart (Drug_ID, PartName, PartSpec, PartAmount, PartUnit) "
                                                       "values (%1, '布洛芬', '0.1g', 10, '片')")
                                            .arg(shop.drugOf(batch)));
              pool = shop.addOpenPack(batch, 20, 2.5);
              // No where clause is needed: at this point the pool just added is the only one.
              shop.connection().execute(QStringLiteral("CommandQry"),
                                        QStringLiteral("update PartStockInfo set Part_ID=(select max(Part_ID) from DrugPart)"));
          })
    {
        // The tests start from a till already on its sale tab.
        till.waitForSaleTab();
    }
    QTabWidget *pages() { return till.child<QTabWidget>("PageControl1"); }
    // The splitting tab's batches after "py" was typed in its pinyin box.
    DataGrid *batchesToOpen()
    {
        // Tab 2 is the splitting tab; the pinyin keys fill its list of batches that can be opened.
        pages()->setCurrentIndex(2);
        QLineEdit *pinyin = till.child("EdtCPY_Code");
        pinyin->setFocus();
        QTest::keyClicks(pinyin, QStringLiteral("py"));
        return till.child<DataGrid>("DBGridCStock");
    }
    QString label(const char *name) { return till.child<QLabel>(name)->text(); }

    // Declared before till, so their zero initialisers run before the till's constructor is handed
    // the setup callback that writes them.
    int batch = 0;
    int pool = 0;
    test::Till till;
};

} // namespace

void TestSplitPack::tabChanges()
{
    SplitTill t;
    // 6901 is the till's own drug, giving one whole-pack line before the split tab is opened.
    t.till.scan(QStringLiteral("6901"));
    QCOMPARE(t.till.billLines(), 1);
    t.till.child<QCheckBox>("CheckBox1")->setChecked(false);
    t.till.child<QPushButton>("SpeedButtonSplit")->click(); // &A
    QCOMPARE(t.pages()->currentIndex(), 1);
    // The split tab's bill grid lists the bill's whole-pack line as well.
    QCOMPARE(t.till.child<DataGrid>("DBGridPartBill")->model()->rowCount(), 1); // the whole-pack line too
    // The count and money on the split tab carry over the sale tab's bill of one line at 12.50.
    QCOMPARE(t.label("sumCount2"), QStringLiteral("1.00"));
    QCOMPARE(t.label("LbMoney"), QStringLiteral("12.50"));
    // The split tab's print box takes the state of the sale tab's box, just unticked.
    QVERIFY(!t.till.child<QCheckBox>("CheckBox2")->isChecked()); // the sale tab's print box state
    // The split quantity starts at 1 and the discount at 100.
    QCOMPARE(t.till.child("EdtPartAmounts")->text(), QStringLiteral("1"));
    QCOMPARE(t.till.child("EdtPartZK")->text(), QStringLiteral("100"));

    // Esc goes back to the sale tab, its bar-code box, and the print box comes along.
    t.till.child<QCheckBox>("CheckBox2")->setChecked(true);
    t.till.child("EdtitemNO1")->setFocus();
    QTest::keyClick(t.till.child("EdtitemNO1"), Qt::Key_Escape);
    QCOMPARE(t.pages()->currentIndex(), 0);
    // On Esc the sale tab's print box takes the split tab's ticked state.
    QVERIFY(t.till.child<QCheckBox>("CheckBox1")->isChecked());
    QCOMPARE(t.till.window->focusWidget(), t.till.child("EdtItemNO"));
    QCOMPARE(t.label("LblMoney"), QStringLiteral("12.50"));

    // The splitting tab reads the pools.
    t.pages()->setCurrentIndex(2);
    // The splitting tab lists the single pool.
    QCOMPARE(t.till.child<DataGrid>("DBGridPools")->model()->rowCount(), 1);
    t.pages()->setCurrentIndex(1);
    t.till.child<QPushButton>("BtnPartBack")->click();
    QCOMPARE(t.pages()->currentIndex(), 0);
}

void TestSplitPack::splitSaleByScan()
{
    SplitTill t;
    t.pages()->setCurrentIndex(1);
    QLineEdit *code = t.till.child("EdtitemNO1");
    code->setFocus();
    // Scanning the drug's bar code on the split tab takes its pool, at one unit and 2.5, and
    // clears the code box for the next scan.
    QTest::keyClicks(code, QStringLiteral("6950"));
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(t.till.billLines(), 1);
    const QString bill = t.till.window->FBillNo();
    const ResultSet line = t.till.shop.connection().query(QStringLiteral("UserQry"),
                                                          QStringLiteral("select * from SaleTemp where Sale_ID=") + Sql::text(bill).text());
    QCOMPARE(line.value(0, QStringLiteral("Part_ID")).toInt(), t.pool);
    QCOMPARE(line.value(0, QStringLiteral("Discount")).toDouble(), 100.0);
    QCOMPARE(line.value(0, QStringLiteral("OutPrice")).toDouble(), 2.5);
    QCOMPARE(t.label("LbMoney"), QStringLiteral("2.50"));
    QVERIFY(code->text().isEmpty());

    // The pinyin box lists the pools at every key; Enter takes the row and adds it.
    QLineEdit *pinyin = t.till.child("EdtPPY_Code");
    pinyin->setFocus();
    QTest::keyClicks(pinyin, QStringLiteral("py"));
    // The list fills as the keys are typed, before Enter.
    QCOMPARE(t.till.child<DataGrid>("DBGridPart")->model()->rowCount(), 1);
    QTest::keyClick(pinyin, Qt::Key_Return);
    QCOMPARE(t.till.billLines(), 2);
    // A quantity above the pool's rest is capped at what is left.
    pinyin->setFocus();
    QTest::keyClicks(pinyin, QStringLiteral("py"));
    t.till.child<DataGrid>("DBGridPart")->setCurrentRow(0);
    t.till.child("EdtPartName")->setText(QStringLiteral("布洛芬"));
    // One unit each from the scan and the pinyin Enter is already on the bill, so 20 − 2 = 18 is
    // the most left.
    t.till.child("EdtPartAmounts")->setText(QStringLiteral("30"));
    t.till.messages.clear();
    t.till.child<QPushButton>("Button2")->click();
    QCOMPARE(t.till.messages.texts(), QStringList{QStringLiteral("这批药品最多只有18")});
    QCOMPARE(t.till.child("EdtPartAmounts")->text(), QStringLiteral("18"));
    // The capped request is not added, so the bill keeps its two lines.
    QCOMPARE(t.till.billLines(), 2);
}

// The split price box takes a price with the change-price right, or for a pool whose drug kind
// frees its price; without either it stays read-only when the cashier enters the split boxes.
void TestSplitPack::priceBoxFollowsTheRight_data()
{
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("freeKind");
    QTest::newRow("neither") << false << false;
    QTest::newRow("change-price right") << true << false;
    QTest::newRow("kind frees the price") << false << true;
}

void TestSplitPack::priceBoxFollowsTheRight()
{
    QFETCH(bool, right);
    QFETCH(bool, freeKind);
    // The hook sets the change-price right for this login only.
    SplitTill t([right](LoginState &login) { login.FMayChangeSalePrice = right; }, freeKind);
    t.pages()->setCurrentIndex(1);
    QLineEdit *pinyin = t.till.child("EdtPPY_Code");
    pinyin->setFocus();
    QTest::keyClicks(pinyin, QStringLiteral("py"));
    QCOMPARE(t.till.child<DataGrid>("DBGridPart")->model()->rowCount(), 1);
    QLineEdit *price = t.till.child("EdtPartOutPrice");
    for (const char *box : {"EdtPartAmounts", "EdtPartOutPrice"}) {
        t.till.child(box)->setFocus();
        // The focus change is processed through events, so the test waits for it before reading
        // the box's read-only state.
        QTRY_VERIFY(t.till.child(box)->hasFocus());
        QCOMPARE(price->isReadOnly(), !right && !freeKind);
    }
}

// The split line stores the keys behind what the cashier sees: the pool clicked in the list (here
// the second of two, a later batch at another price) and the customer shown at the till.
void TestSplitPack::splitLineStoresTheChosenPoolAndCustomer_data()
{
    QTest::addColumn<bool>("member");
    QTest::newRow("walk-in customer") << false;
    QTest::newRow("member's card applied") << true;
}

void TestSplitPack::splitLineStoresTheChosenPoolAndCustomer()
{
    QFETCH(bool, member);
    SplitTill t;
    test::TillFixture &shop = t.till.shop;
    // The later batch is valid for 200 days, so it lists second, after the fixture's pool.
    const int laterBatch = shop.addBatchOf(shop.drugOf(t.batch), 10, 200);
    const int laterPool = shop.addOpenPack(laterBatch, 10, 3);
    shop.connection().execute(QStringLiteral("CommandQry"),
                              QStringLiteral("update PartStockInfo set Part_ID=(select max(Part_ID) from DrugPart) where AutoIndex=%1").arg(laterPool));
    if (member) {
        // F7 at the bar-code box opens the member entry, where card 8001 applies the member.
        QTest::keyClick(t.till.child("EdtItemNO"), Qt::Key_F7);
        QTest::keyClicks(t.till.child("Edit6"), QStringLiteral("8001"));
        QTest::keyClick(t.till.child("Edit6"), Qt::Key_Return);
        QCOMPARE(t.till.child<QComboBox>("CbxCustomer")->currentText(), QStringLiteral("会员8001"));
    }
    t.pages()->setCurrentIndex(1);
    QLineEdit *pinyin = t.till.child("EdtPPY_Code");
    pinyin->setFocus();
    QTest::keyClicks(pinyin, QStringLiteral("py"));
    auto *list = t.till.child<DataGrid>("DBGridPart");
    QCOMPARE(list->model()->rowCount(), 2); // the first-expiring pool first
    // Clicking the second row must make the line take that pool's keys and its price of 3, not the
    // first row's.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 1)).center());
    QCOMPARE(t.till.child("EdtPartOutPrice")->text(), QStringLiteral("3"));
    t.till.child<QPushButton>("Button2")->click();
    const ResultSet line = shop.connection().query(QStringLiteral("UserQry"), QStringLiteral("select * from SaleTemp where Sale_ID=")
                                                                                  + Sql::text(t.till.window->FBillNo()).text());
    QCOMPARE(line.rowCount(), 1);
    QCOMPARE(line.value(0, QStringLiteral("Part_ID")).toInt(), laterPool);
    QCOMPARE(line.value(0, QStringLiteral("Stock_ID")).toInt(), laterBatch);
    QCOMPARE(line.value(0, QStringLiteral("OutPrice")).toDouble(), 3.0);
    // The member's key comes from the till fixture; a walk-in line stores 0.
    QCOMPARE(line.value(0, QStringLiteral("Customer_ID")).toInt(), member ? t.till.memberId : 0);
}

void TestSplitPack::expiredPoolClickedIsRefused()
{
    SplitTill t;
    // The expired pool is still listed; the refusal comes only when it is clicked.
    t.till.shop.connection().execute(QStringLiteral("CommandQry"), QStringLiteral("update Stock set ValidTime='2001-01-01' where Stock_ID=%1").arg(t.batch));
    t.pages()->setCurrentIndex(1);
    QLineEdit *pinyin = t.till.child("EdtPPY_Code");
    pinyin->setFocus();
    QTest::keyClicks(pinyin, QStringLiteral("py"));
    auto *list = t.till.child<DataGrid>("DBGridPart");
    QCOMPARE(list->model()->rowCount(), 1);
    t.till.messages.clear();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 1)).center());
    QCOMPARE(t.till.messages.texts(), QStringList{QStringLiteral("此药品已经过期不能被销售！")});
    // The refused pool is not taken into the boxes.
    QVERIFY(t.till.child("EdtPartName")->text().isEmpty());
}

// A batch of 1.4 sold 0.4 holds 0.9999999999999999: its last pack opens, as the list's 1 says.
void TestSplitPack::theLastPackOfABatchAHairShortOpens()
{
    SplitTill t;
    t.till.shop.connection().execute(QStringLiteral("CommandQry"),
                                     QStringLiteral("update Stock set InStockTotal=1.4-0.4 where Stock_ID=%1").arg(t.batch));
    auto *batches = t.batchesToOpen();
    QCOMPARE(batches->model()->rowCount(), 1);
    QTest::mouseClick(batches->viewport(), Qt::LeftButton, {}, batches->visualRect(batches->model()->index(0, 1)).center());
    QLineEdit *packs = t.till.child("EdtCDrugAmount");
    packs->setFocus();
    packs->setText(QStringLiteral("1"));
    t.till.child("EdtCPartPrice")->setFocus(); // leaving the packs
    // One pack may be opened with no message, and it gives the part's 10 units.
    QCOMPARE(t.till.messages.texts(), QStringList());
    QCOMPARE(t.till.child("EdtCPartAmount")->text(), QStringLiteral("10"));
}

void TestSplitPack::splittingTab()
{
    SplitTill t;
    auto *batches = t.batchesToOpen();
    QCOMPARE(batches->model()->rowCount(), 1);
    // Valid for 20 days, within the 30 warning days.
    QCOMPARE(batches->model()->index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0xEB, 0xF3, 0xD9));
    QCOMPARE(batches->model()->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    QTest::mouseClick(batches->viewport(), Qt::LeftButton, {}, batches->visualRect(batches->model()->index(0, 1)).center());
    QCOMPARE(t.till.child("EdtCDrugName")->text(), QStringLiteral("布洛芬片"));
    QCOMPARE(t.till.child("EdtCPartName")->text(), QStringLiteral("布洛芬"));
    QCOMPARE(t.till.child("EdtCPartAmount")->text(), QStringLiteral("10"));
    // The unit price defaults to the pack price over its units, 20 / 10, in two decimals.
    QCOMPARE(t.till.child("EdtCPartPrice")->text(), QStringLiteral("2.00"));
    QCOMPARE(t.till.child("EdtCDrugAmount")->text(), QStringLiteral("1"));
    QLineEdit *packs = t.till.child("EdtCDrugAmount");
    packs->setFocus();
    packs->setText(QStringLiteral("12"));
    t.till.child("EdtCPartPrice")->setFocus(); // leaving the packs
    QCOMPARE(t.till.messages.texts(), QStringList{QStringLiteral("没有这么多数量可用！")});
    // On leaving the box, the packs are capped at the batch's 10, unlike the split statement,
    // which splitting_data shows taking 12.
    QCOMPARE(packs->text(), QStringLiteral("10"));
    packs->setText(QStringLiteral("2"));
    packs->setFocus();
    t.till.child("EdtCPartPrice")->setFocus();
    // Two packs of 10 units give 20.
    QCOMPARE(t.till.child("EdtCPartAmount")->text(), QStringLiteral("20"));
    t.till.child<QComboBox>("CmbCabinet")->setCurrentText(QStringLiteral("AB"));
    // Opens the packs into cabinet AB; the batch falls 10 − 2 = 8 and a second pool appears beside
    // the fixture's.
    t.till.child<QPushButton>("Button1")->click();
    QCOMPARE(t.till.shop.scalar(QStringLiteral("select count(*) from PartStockInfo where Cabinet='AB' and StockAmount=20")), 1.0);
    QCOMPARE(t.till.shop.scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(t.batch)), 8.0);
    QCOMPARE(t.till.child<DataGrid>("DBGridPools")->model()->rowCount(), 2);
    QVERIFY(t.till.child("EdtCDrugName")->text().isEmpty());
    // After the opening the boxes are reset, with the packs back at 0.
    QCOMPARE(packs->text(), QStringLiteral("0"));
    // Screenshots are saved only when the environment variable names a folder; the waits let the
    // lists fill before each grab.
    if (qEnvironmentVariableIsSet("QWN6100_SCREENSHOTS")) {
        const QString folder = qEnvironmentVariable("QWN6100_SCREENSHOTS") + QLatin1Char('/');
        QTest::keyClicks(t.till.child("EdtCPY_Code"), QStringLiteral("py"));
        QTest::qWait(200);
        t.till.area.grab().save(folder + QStringLiteral("retail2-splitting.png"));
        t.pages()->setCurrentIndex(1);
        QLineEdit *code = t.till.child("EdtPPY_Code");
        code->setFocus();
        QTest::keyClicks(code, QStringLiteral("py"));
        QTest::qWait(200);
        t.till.area.grab().save(folder + QStringLiteral("retail2-splitsale.png"));
    }
}

// The till's controls on all its tabs and the three dialogs, as text.
void TestSplitPack::snapshots()
{
    test::ScriptedAnswerer messages;
    test::TillFixture shop;
    test::writeIni(test::kDefaultIni);
    LoginState login = shop.set().login();
    // The login is narrowed to warehouse A, so the snapshot does not depend on the fixture's
    // warehouses.
    login.FSaleWarehouses = QStringLiteral("'A'");
    setCredentialCheck(userInfoCredentialCheck(shop.connection()));
    WindowContext context;
    context.login = &login;
    context.connection = &shop.connection();
    TfrmRetail2 till(context);
    till.show();
    // The snapshot is taken only after the till has settled on its first tab.
    QTRY_COMPARE(till.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->currentIndex(), 0);
    test::compareWithGolden(test::windowSnapshot(&till), QStringLiteral("tests/selling/golden/retail2_tabs.txt"));
    till.close();
    TfrmHandOver handover(context);
    test::compareWithGolden(test::windowSnapshot(&handover), QStringLiteral("tests/selling/golden/handover.txt"));
    TfrmChuFang prescription(shop.connection());
    QVERIFY(prescription.prepareForSale(QStringLiteral("LS20241213101500 71")));
    // The prescription date is fixed so that the text snapshot does not change from day to day.
    prescription.findChild<QDateEdit *>(QStringLiteral("edtcf_date"))->setDate(QDate(2024, 12, 13));
    test::compareWithGolden(test::windowSnapshot(&prescription), QStringLiteral("tests/selling/golden/chufang.txt"));
    Tfrmshopingsele picker(context);
    test::compareWithGolden(test::windowSnapshot(&picker), QStringLiteral("tests/selling/golden/shopingsele.txt"));
}

QWN_TEST_MAIN(TestSplitPack)
#include "tst_splitpack.moc"
