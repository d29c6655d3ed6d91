/*
 * Tests posting loss (报损单) and overflow (报溢单) bills and the loss and overage statistics against a
 * fresh account set. init builds the fixture and seeds two drugs, three batches of 10, two
 * warehouses and two employees; cleanup drops it, so every test starts from the same stock. The
 * posting cases check line rows, header row, stock changes and bill number; others check the order
 * of refusals, a number already taken with a second connection, and that a failed header or a
 * non-positive quantity leaves nothing behind. The statistics cases turn a LoseOverFilter into a
 * condition with loseOverCondition and run the list and detail statements over it.
 */
#include "common/BillNumber.h"
#include "common/ServerTime.h"
#include "data/DataError.h"
#include "inventory/LoseOver.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

// Loss and overflow bills against a small shop: the posting's rows and stock changes, its checks,
// its number under a clash and its rollback, and the statistics' filters and groupings.
class TestLoseOver : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void posting_data();
    void posting();
    void refusalsComeInOrder_data();
    void refusalsComeInOrder();
    void aTakenNumberGivesTheNext();
    void aFailedHeaderLeavesNoLineAndNoStockChange();
    void aQuantityNotAboveZeroPostsNothing_data();
    void aQuantityNotAboveZeroPostsNothing();
    void statisticsFilters_data();
    void statisticsFilters();
    void detailFollowsTheCurrentPriceAndMerges();
    void periodTakesItsFirstAndLastSecond();
};

namespace {

// Created in init and reset in cleanup, so each test function gets its own account set; every
// helper below reaches the database through it.
std::unique_ptr<test::AccountSetFixture> shop;
// Operator code written into each header's userId and used when the tests build bill numbers
// themselves.
const QString kUser = QStringLiteral("741");

SocketConnection &db()
{
    return shop->connection();
}

void run(const Sql &sql)
{
    db().execute(QStringLiteral("CommandQry"), sql);
}

QVariant scalar(const Sql &sql)
{
    const ResultSet rows = db().query(QStringLiteral("CommandQry"), sql);
    return rows.rowCount() ? rows.value(0, 0) : QVariant();
}

// Drug 1 "阿莫西林" with batches 1 and 2 (10 each at 2.5 and 4), drug 2 "维生素C" with batch 3;
// warehouses 甲 and 乙, employees 张三 (E1) and 李四 (E2).
void addShop()
{
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, Manufacturer) values ('D1', '阿莫西林', '0.25g', '甲厂')"));
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, Manufacturer) values ('D2', '维生素C', '0.1g', '乙厂')"));
    // Every batch starts with 10 in stock in warehouse 甲, with batch number P followed by its id.
    const auto batch = [](int id, int drug, double price) {
        run(QStringLiteral("insert into Stock (Stock_ID, Drug_ID, PasselNO, InStockTotal, InPrice, CabinetName) values (%1, %2, 'P%1', 10, %3, '甲')")
                .arg(id)
                .arg(drug)
                .arg(price));
    };
    batch(1, 1, 2.5);
    batch(2, 1, 4);
    batch(3, 2, 1.5);
    run(QStringLiteral("insert into Cabinet (Name) values ('甲')"));
    run(QStringLiteral("insert into Cabinet (Name) values ('乙')"));
    run(QStringLiteral("insert into employee (UserID, UserName) values ('E1', '张三')"));
    run(QStringLiteral("insert into employee (UserID, UserName) values ('E2', '李四')"));
}

// cabinetId is set apart from cabinetName, so a test can post under 甲's name with key 0 or 2 and
// see which key the header stores.
LoseOverHeader header(const QString &handlerId = QStringLiteral("E1"), int cabinetId = 1)
{
    LoseOverHeader h;
    h.cabinetName = QStringLiteral("甲");
    h.cabinetId = cabinetId;
    h.handlerName = QStringLiteral("张三");
    h.handlerId = handlerId;
    h.reviewerName = QStringLiteral("系统管理员");
    h.userId = kUser;
    h.remark = QStringLiteral("破损");
    return h;
}

// money is derived as amount times price, e.g. line(1, 3, 2.5) carries 7.5; the posting case's
// header Money sums these with the bill's sign.
LoseOverLine line(int stockId, double amount, double price)
{
    LoseOverLine l;
    l.stockId = stockId;
    l.amount = amount;
    l.price = price;
    l.money = amount * price;
    return l;
}

double stockOf(int stockId)
{
    return scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(stockId)).toDouble();
}

// Each row comes back as one string with its columns joined by '|', compared against strings such
// as "-1|1|-3".
QStringList rows(const Sql &sql)
{
    return test::queryRows(db(), sql.text());
}

// Day bounds come from the server's clock, since bills are dated by the server's day; a local
// clock on another date would miss them.
QDateTime startOfToday()
{
    return QDateTime(serverNow(db()).date(), QTime(0, 0));
}

QDateTime endOfToday()
{
    return QDateTime(serverNow(db()).date(), QTime(23, 59, 59));
}

} // namespace

void TestLoseOver::init()
{
    shop = std::make_unique<test::AccountSetFixture>();
    addShop();
}

void TestLoseOver::cleanup()
{
    shop.reset();
}

void TestLoseOver::posting_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<LoseOverLine>>("lines");
    QTest::addColumn<int>("cabinetId");          // the map's key of the chosen warehouse
    QTest::addColumn<QStringList>("lineRows");   // Type_Flag|Stock_ID|Amount in the order written
    QTest::addColumn<QList<double>>("stockAfter"); // batches 1, 2, 3
    QTest::addColumn<QString>("headerRow");      // Type_Flag|bAmount|Money|CaBinet_ID|emplMan|UserMan|Remark

    // A loss flips the sign: 3 at 2.5 is written as -3, the header shows -3 and -7.5, and batch 1
    // goes from 10 to 7.
    QTest::newRow("loss of 3 of 10") << QStringLiteral("报损单") << QList<LoseOverLine>{line(1, 3, 2.5)} << 1
                                     << QStringList{QStringLiteral("-1|1|-3")} << QList<double>{7, 10, 10}
                                     << QStringLiteral("-1|-3|-7.5|1|E1|741|破损");
    // Overflow lines keep their written order (batch 3, then 2); header totals are 2+5=7 and
    // 3+10=13, and batches 2 and 3 rise to 15 and 12.
    QTest::newRow("overflow 2 x 1.5 and 5 x 2") << QStringLiteral("报溢单") << QList<LoseOverLine>{line(3, 2, 1.5), line(2, 5, 2)}
                                                << 2 << QStringList{QStringLiteral("1|3|2"), QStringLiteral("1|2|5")}
                                                << QList<double>{10, 15, 12} << QStringLiteral("1|7|13|2|E1|741|破损");
    // Two lines on one batch stay two rows but both come off its stock: 10-2-3=5, header -5 and
    // -12.5.
    QTest::newRow("one batch on two lines") << QStringLiteral("报损单") << QList<LoseOverLine>{line(1, 2, 2.5), line(1, 3, 2.5)}
                                            << 1 << QStringList{QStringLiteral("-1|1|-2"), QStringLiteral("-1|1|-3")}
                                            << QList<double>{5, 10, 10} << QStringLiteral("-1|-5|-12.5|1|E1|741|破损");
    // A warehouse renamed since the window was shown is no longer in the map: its key is 0.
    QTest::newRow("a warehouse not in the map") << QStringLiteral("报损单") << QList<LoseOverLine>{line(1, 3, 2.5)} << 0
                                                << QStringList{QStringLiteral("-1|1|-3")} << QList<double>{7, 10, 10}
                                                << QStringLiteral("-1|-3|-7.5|0|E1|741|破损");
}

void TestLoseOver::posting()
{
    QFETCH(QString, kind);
    QFETCH(QList<LoseOverLine>, lines);
    QFETCH(int, cabinetId);
    QFETCH(QStringList, lineRows);
    QFETCH(QList<double>, stockAfter);
    QFETCH(QString, headerRow);

    // loseOverKindOf maps the window's bill type text to the kind, whose prefix the number must
    // start with.
    const LoseOverKind k = loseOverKindOf(kind);
    const QString number = postLoseOverBill(db(), k, lines, header(QStringLiteral("E1"), cabinetId));
    QVERIFY(number.startsWith(loseOverPrefix(k)));
    QVERIFY(number.endsWith(QStringLiteral("71")));
    // The bill number is turned into a quoted SQL literal for the lookups below.
    const QString literal = Sql::text(number).text();
    QCOMPARE(rows(QStringLiteral("select rtrim(Type_Flag), Stock_ID, Amount from StockLoseOver where BillNo=") + literal), lineRows);
    // stockAfter lists batches 1 to 3 in order, so index i holds the stock of Stock_ID i+1.
    for (int i = 0; i < stockAfter.size(); ++i)
        QCOMPARE(stockOf(i + 1), stockAfter.at(i));
    QCOMPARE(rows(QStringLiteral("select rtrim(Type_Flag), bAmount, Money, CaBinet_ID, rtrim(emplMan), rtrim(UserMan), Remark from LoseOverBill "
                                 "where BillNo=") + literal),
             QStringList{headerRow});
    // The bill is dated by the server's day, without a time of day.
    QCOMPARE(scalar(QStringLiteral("select BillDateTime from LoseOverBill")).toDateTime(), startOfToday());
}

void TestLoseOver::refusalsComeInOrder_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<QString>("blank"); // the header box left empty, besides what comes after it
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("focus");
    // With no lines the empty-bill text wins even though all three boxes are blank too, so the
    // line count is checked before any box, and there is no box to focus.
    QTest::newRow("no line, nothing else either") << 0 << QStringLiteral("cabinet") << QStringLiteral("单据为空，不能进行报损溢操作！") << int(LoseOverBox::None);
    QTest::newRow("no warehouse") << 1 << QStringLiteral("cabinet") << QStringLiteral("请选择仓库！") << int(LoseOverBox::Cabinet);
    QTest::newRow("no handler") << 1 << QStringLiteral("handler") << QStringLiteral("经手人！") << int(LoseOverBox::Handler);
    QTest::newRow("no reviewer") << 1 << QStringLiteral("reviewer") << QStringLiteral("请审核！") << int(LoseOverBox::Reviewer);
}

void TestLoseOver::refusalsComeInOrder()
{
    QFETCH(int, lineCount);
    QFETCH(QString, blank);
    QFETCH(QString, text);
    QFETCH(int, focus);
    LoseOverHeader h = header();
    // Every box from the blank one on is empty: the first check that fails speaks.
    const QStringList order{QStringLiteral("cabinet"), QStringLiteral("handler"), QStringLiteral("reviewer")};
    // indexOf gives where the blanking starts: "cabinet" blanks all three boxes, "reviewer" only
    // the last, so each row proves its check comes before the later ones.
    for (qsizetype i = order.indexOf(blank); i < order.size(); ++i) {
        QString &box = i == 0 ? h.cabinetName : i == 1 ? h.handlerName : h.reviewerName;
        // Two spaces rather than an empty string, so a refusal here means whitespace-only text
        // counts as blank.
        box = QStringLiteral("  ");
    }
    const auto refusal = loseOverRefusal(lineCount, h);
    QVERIFY(refusal.has_value());
    QCOMPARE(refusal->text, text);
    QCOMPARE(int(refusal->focus), focus);
    // A full header with one line passes, so every refusal above comes from the blanked boxes
    // alone.
    QVERIFY(!loseOverRefusal(1, header()).has_value());
}

void TestLoseOver::aTakenNumberGivesTheNext()
{
    // Another workstation of the same operator code took this second's number and the next two.
    const QDateTime now = serverNow(db());
    // Registers the BS numbers for now, now+1 s and now+2 s in BillNumbers, so a post in these
    // seconds has to step past all three.
    for (int s = 0; s < 3; ++s)
        run(QStringLiteral("insert into BillNumbers (BillNo, IssuedTime) values (%1, getdate())")
                .arg(Sql::text(billNumber(QStringLiteral("BS"), now.addSecs(s), kUser)).text()));
    // A second connection to the same account set posts too; both posts must still end up with
    // different numbers.
    auto other = shop->connectAgain();
    const QString first = postLoseOverBill(db(), LoseOverKind::Loss, {line(1, 1, 2.5)}, header());
    const QString second = postLoseOverBill(*other, LoseOverKind::Loss, {line(1, 1, 2.5)}, header());
    QVERIFY(first != second);
    // Compared as strings: the first post's number lies beyond the last of the three taken ones.
    QVERIFY(first > billNumber(QStringLiteral("BS"), now.addSecs(2), kUser));
    QCOMPARE(scalar(QStringLiteral("select count(*) from LoseOverBill")).toInt(), 2);
    // Two losses of 1 each take batch 1 from 10 to 8, so both bills were posted in full.
    QCOMPARE(stockOf(1), 8.0);
}

void TestLoseOver::aFailedHeaderLeavesNoLineAndNoStockChange()
{
    // Old headers that never registered their numbers: the header insert meets its key.
    const QDateTime now = serverNow(db());
    // Ten seconds of BY numbers are held in LoseOverBill only, with no BillNumbers rows, so the
    // header insert of the overflow below meets a duplicate key.
    for (int s = 0; s < 10; ++s)
        run(QStringLiteral("insert into LoseOverBill (BillNo, Type_Flag) values (%1, '1')")
                .arg(Sql::text(billNumber(QStringLiteral("BY"), now.addSecs(s), kUser)).text()));
    // Both lines and their stock changes must go back with the failed header, which throws
    // DataError.
    QVERIFY_THROWS_EXCEPTION(DataError, postLoseOverBill(db(), LoseOverKind::Overflow, {line(1, 2, 2.5), line(3, 1, 1.5)}, header()));
    QCOMPARE(scalar(QStringLiteral("select count(*) from StockLoseOver")).toInt(), 0);
    QCOMPARE(stockOf(1), 10.0);
    QCOMPARE(stockOf(3), 10.0);
    // Only the ten seeded headers remain; no new header was kept.
    QCOMPARE(scalar(QStringLiteral("select count(*) from LoseOverBill")).toInt(), 10);
}

void TestLoseOver::aQuantityNotAboveZeroPostsNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("amount");
    QTest::newRow("loss of -3") << QStringLiteral("报损单") << -3.0;
    QTest::newRow("overflow of -3") << QStringLiteral("报溢单") << -3.0;
    QTest::newRow("overflow of 0") << QStringLiteral("报溢单") << 0.0;
}

// Each bill gives its lines their sign; a line that brings its own would turn the bill around
// (an overflow of -3 took 3 off its batch).
void TestLoseOver::aQuantityNotAboveZeroPostsNothing()
{
    QFETCH(QString, kind);
    QFETCH(double, amount);
    try {
        // The first line is valid and the second carries the bad quantity, so the whole bill must
        // stop, not only the bad line.
        postLoseOverBill(db(), loseOverKindOf(kind), {line(2, 1, 2), line(1, amount, 2.5)}, header());
        QFAIL("posted");
    } catch (const DataError &e) {
        QCOMPARE(e.message(), QStringLiteral("数量必须大于零！"));
    }
    // Nothing of the valid first line stays: no line, no header and both batches still at 10.
    QCOMPARE(scalar(QStringLiteral("select count(*) from StockLoseOver")).toInt(), 0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from LoseOverBill")).toInt(), 0);
    QCOMPARE(stockOf(1), 10.0);
    QCOMPARE(stockOf(2), 10.0);
}

void TestLoseOver::statisticsFilters_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("handlerId"); // empty: 全部
    QTest::addColumn<int>("cabinetId");     // 0: 全部
    QTest::addColumn<QStringList>("types"); // Type_Flag of the bills listed, in date order
    QTest::addColumn<double>("amountSum");
    // All three bills: the stock-take PD1 at -1, the loss at -5 and the overflow at +2, summing to
    // -4.
    QTest::newRow("all") << QStringLiteral("全部") << QString() << 0
                         << QStringList{QStringLiteral("-1"), QStringLiteral("1"), QStringLiteral("-1")} << -4.0;
    // The loss type also takes in PD1, which has the same Type_Flag -1: -1 + -5 = -6.
    QTest::newRow("loss finds the count below") << QStringLiteral("报损单") << QString() << 0
                                                << QStringList{QStringLiteral("-1"), QStringLiteral("-1")} << -6.0;
    QTest::newRow("overflow") << QStringLiteral("报溢单") << QString() << 0 << QStringList{QStringLiteral("1")} << 2.0;
    // Only the overflow was posted by E2, and only it under warehouse key 2, so both rows find it
    // alone at +2.
    QTest::newRow("handler") << QStringLiteral("全部") << QStringLiteral("E2") << 0 << QStringList{QStringLiteral("1")} << 2.0;
    QTest::newRow("warehouse") << QStringLiteral("全部") << QString() << 2 << QStringList{QStringLiteral("1")} << 2.0;
}

void TestLoseOver::statisticsFilters()
{
    QFETCH(QString, type);
    QFETCH(QString, handlerId);
    QFETCH(int, cabinetId);
    QFETCH(QStringList, types);
    QFETCH(double, amountSum);

    // A count below the shown quantity yesterday, a loss of 5 and an overflow of 2 today.
    const QString yesterday = serverNow(db()).date().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    // PD1 is a hand-written stock-take bill dated yesterday with Type_Flag -1; no loss was posted
    // for it, yet the loss filter should list it.
    run(QStringLiteral("insert into LoseOverBill (BillNo,Type_Flag,bAmount,Money,BillDateTime,emplMan,UserMan,Remark) "
                       "values ('PD1','-1',-1,-2.5,'%1','741','741','库存量盘点(单品盘盈盘亏)')")
            .arg(yesterday));
    // Its matching line keeps the detail's Amount sum equal to the list's bAmount sum.
    run(QStringLiteral("insert into StockLoseOver (BillNo,Type_Flag,Stock_ID,Amount) values ('PD1','-1',1,-1)"));
    postLoseOverBill(db(), LoseOverKind::Loss, {line(1, 5, 2.5)}, header());
    postLoseOverBill(db(), LoseOverKind::Overflow, {line(3, 2, 1.5)}, header(QStringLiteral("E2"), 2));

    LoseOverFilter filter;
    // From yesterday's midnight to today's last second, covering all three bills.
    filter.from = startOfToday().addDays(-1);
    filter.to = endOfToday();
    filter.typeText = type;
    // The chosen flags, not the ids alone, switch the handler and warehouse filters on; an empty
    // id or key 0 means 全部.
    filter.handlerChosen = !handlerId.isEmpty();
    filter.handlerId = handlerId;
    filter.cabinetChosen = cabinetId != 0;
    filter.cabinetId = cabinetId;
    const Sql c = loseOverCondition(filter);
    // Bills of one day come in any order.
    QStringList listed = rows(QStringLiteral("select rtrim(Type_Flag) from (") + loseOverBillListStatement(c) + QStringLiteral(") L"));
    listed.sort();
    types.sort();
    QCOMPARE(listed, types);
    // The list's bAmount sum must equal the expected total, e.g. -4 for all bills.
    QCOMPARE(scalar(QStringLiteral("select sum(bAmount) from (") + loseOverBillListStatement(c) + QStringLiteral(") L")).toDouble(), amountSum);
    // The detail lists the same bills' lines.
    QCOMPARE(scalar(QStringLiteral("select sum(Amount) from (") + loseOverDetailStatement(c, QString(), false) + QStringLiteral(") L")).toDouble(),
             amountSum);

    // A range that ends today finds today's bills, one that ends yesterday does not.
    filter.from = filter.to = QDateTime();
    // Today only, overflow only, with no handler or warehouse: just the one posted overflow.
    filter.from = startOfToday();
    filter.to = endOfToday();
    filter.typeText = QStringLiteral("报溢单");
    filter.handlerChosen = filter.cabinetChosen = false;
    QCOMPARE(rows(loseOverBillListStatement(loseOverCondition(filter))).size(), 1);
    // The end now lies before the start of today, so the same filter finds nothing.
    filter.to = endOfToday().addDays(-1);
    QCOMPARE(rows(loseOverBillListStatement(loseOverCondition(filter))).size(), 0);
}

void TestLoseOver::detailFollowsTheCurrentPriceAndMerges()
{
    // Bill a takes 2 of batch 1 and 1 of batch 3; a second loss handled by E2 takes 3 more of
    // batch 1.
    const QString a = postLoseOverBill(db(), LoseOverKind::Loss, {line(1, 2, 2.5), line(3, 1, 1.5)}, header());
    postLoseOverBill(db(), LoseOverKind::Loss, {line(1, 3, 2.5)}, header(QStringLiteral("E2")));
    // The statistics price the lines at the batch's price of today.
    run(QStringLiteral("update Stock set InPrice=3 where Stock_ID=1"));
    LoseOverFilter filter;
    filter.from = startOfToday();
    filter.to = endOfToday();
    filter.typeText = QStringLiteral("全部");
    const Sql c = loseOverCondition(filter);
    // Merged with the name filter 阿莫, both handlers' batch-1 lines become one row, and 维生素C is
    // left out by the name.
    QCOMPARE(rows(QStringLiteral("select DrugName, Amount, InPrice, Money from (") + loseOverDetailStatement(c, QStringLiteral("阿莫"), true)
                  + QStringLiteral(") M")),
             QStringList{QStringLiteral("阿莫西林|-5|3|-15")});
    // Unmerged, one row per day, drug, price, batch and the two people.
    QCOMPARE(rows(QStringLiteral("select DrugName, Amount, eUserName, UserName from (") + loseOverDetailStatement(c, QString(), false)
                  + QStringLiteral(") M order by eUserName, DrugName")),
             (QStringList{QStringLiteral("阿莫西林|-3|李四|系统管理员"), QStringLiteral("阿莫西林|-2|张三|系统管理员"),
                          QStringLiteral("维生素C|-1|张三|系统管理员")}));
    // One bill's lines are priced the same way: batch 1 at -2 × 3 = -6, batch 3 at -1 × 1.5 =
    // -1.5.
    QCOMPARE(rows(QStringLiteral("select BillNo, Amount, Money from (") + loseOverBillLinesStatement(a) + QStringLiteral(") L order by Stock_ID")),
             (QStringList{a + QStringLiteral("|-2|-6"), a + QStringLiteral("|-1|-1.5")}));
}

// Bills at the last second before the period, its first moment, its last second (23:59:59 of
// its last day, where the window's end box stands) and the first moment after it.
void TestLoseOver::periodTakesItsFirstAndLastSecond()
{
    // Four bills, one second either side of each end of the 10 to 12 March period, each with one
    // line of -1.
    const char *times[] = {"2026-03-09 23:59:59", "2026-03-10 00:00:00", "2026-03-12 23:59:59", "2026-03-13 00:00:00"};
    for (int i = 0; i < 4; ++i) {
        run(QStringLiteral("insert into LoseOverBill (BillNo,Type_Flag,bAmount,Money,BillDateTime,emplMan,UserMan) "
                           "values ('BS%1','-1',-1,-1,'%2','741','741')")
                .arg(i)
                .arg(QLatin1String(times[i])));
        run(QStringLiteral("insert into StockLoseOver (BillNo,Type_Flag,Stock_ID,Amount) values ('BS%1','-1',1,-1)").arg(i));
    }
    LoseOverFilter filter;
    filter.from = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
    filter.to = QDateTime(QDate(2026, 3, 12), QTime(23, 59, 59));
    filter.typeText = QStringLiteral("全部");
    const Sql c = loseOverCondition(filter);
    // Only BS1 and BS2 fall inside, so both ends are inclusive to the second and nothing beyond
    // them is.
    QCOMPARE(rows(QStringLiteral("select BillNo from (") + loseOverBillListStatement(c) + QStringLiteral(") L")),
             (QStringList{QStringLiteral("BS1"), QStringLiteral("BS2")}));
    // Two bills inside, each with a line of -1, give -2 in the detail as well.
    QCOMPARE(scalar(QStringLiteral("select sum(Amount) from (") + loseOverDetailStatement(c, QString(), false) + QStringLiteral(") L")).toDouble(),
             -2.0);
}

QWN_TEST_GUILESS_MAIN(TestLoseOver)
#include "tst_loseover.moc"
