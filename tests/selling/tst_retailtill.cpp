/*
 * Exercises the retail till, its return and split-pack siblings and the batch picker against
 * throwaway shops built by TillFixture. The areas covered are batch refusal and expiry edges,
 * quantity checks, warehouse lists and conditions, line prices, look-up statements and their first
 * screen, and checkout posting, holding, doses and member repricing. Cases that write build their
 * own fixture, so lines and postings never reach another row. The read-only expiry-edge and
 * ordering cases share m_shop, made once in initTestCase, and three larger shops are built on the
 * first data row that needs them and kept for the rest. A checkout case runs in a fixed order:
 * start a bill, add lines, optionally reprice, then build the input from the bill's totals and
 * post.
 */
#include "common/BillNumber.h"
#include "common/ResultValues.h"
#include "data/DataError.h"
#include "masterdata/PickerSearchType.h"
#include "selling/BatchPick.h"
#include "selling/RetailTill.h"
#include "selling/ReturnTill.h"
#include "selling/SplitPackTill.h"
#include "tests/selling/TillFixture.h"
#include "tests/support/RowsText.h"
#include "tests/support/GuardedTest.h"

#include <QMap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>

using namespace qwn;

// The till's statements against a small shop: taking a batch, quantities, prices, the bill's
// lines, holding, doses, repricing for a member and the checkout's posting.
class TestRetailTill : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Only m_shop is released here; the three lazily made shops live until the test object's
    // members are destroyed.
    void cleanupTestCase() { m_shop.reset(); }
    void reservedNumbersAreNeverHandedOutTwice();
    void takingABatch_data();
    void takingABatch();
    void expiredFromMidnightOfTheValidityDate_data();
    void expiredFromMidnightOfTheValidityDate();
    void nearExpiryWarningAtItsEdges_data();
    void nearExpiryWarningAtItsEdges();
    void firstExpiringBatchComesFirst_data();
    void firstExpiringBatchComesFirst();
    void quantityAgainstTheRest_data();
    void quantityAgainstTheRest();
    void warehousesNameByName_data();
    void warehousesNameByName();
    void warehouseConditionFromKeys_data();
    void warehouseConditionFromKeys();
    void linePrices_data();
    void linePrices();
    void lookUpsQuoteTheTypedText();
    void typedPatternCharactersMatchThemselves_data();
    void typedPatternCharactersMatchThemselves();
    void lookUpsAnswerAsTheViewDoes_data();
    void lookUpsAnswerAsTheViewDoes();
    void firstScreenBeginsTheWholeList_data();
    void firstScreenBeginsTheWholeList();
    void checkout_data();
    void checkout();
    void theChangeIsTheTillsOwn_data();
    void theChangeIsTheTillsOwn();
    void aFailedPostingWritesNothing();
    void aBillPaidAtAnotherTillIsNotPaidAgain();
    void holdTakeBackAndDelete();
    void dosesScaleTheLines();
    void memberRepricing();

private:
    // A shop shared by the cases that only read: a drug "排序片" (bar code 6950) whose batches
    // were stored latest-expiring first.
    std::unique_ptr<test::TillFixture> m_shop;
    // A shop of look-alike drugs and kinds for the look-ups' answers, made on first use.
    std::unique_ptr<test::TillFixture> m_lookAlikes;
    // A shop of drugs whose codes, names and numbers hold "%", "_" and "[", made on first use.
    std::unique_ptr<test::TillFixture> m_patterns;
    // A shop with more drugs of the letter A than a first screen needs, made on first use.
    std::unique_ptr<test::TillFixture> m_manyOfA;
    // Stock keys of the four batches made in initTestCase, one drug throughout: m_latest expires
    // last, m_tiedA and m_tiedB share the middle date and m_first expires first.
    int m_latest = 0, m_tiedA = 0, m_tiedB = 0, m_first = 0;
};

namespace {

// Operator code of nearly every till here; held bills and take-backs are asked for with it, so
// bills held under another code, such as the colleague's "B02", stay apart.
const QString kUser = QStringLiteral("741");

// Adds a whole-pack line as the sale window would. It reads the batch row, passes the retail
// price, the member price (tradePrice2), the no-discount flag and the bill discount through
// linePrices, and hands the result to addLine. A nonzero customerId both ticks the member price
// and is stored on the line. QVERIFY returns from this helper only, so a refused price leaves the
// line unadded and the caller runs on until its own checks fail.
void addWholeLine(test::TillFixture &shop, RetailTill &till, int stockId, const QString &quantity, int customerId = 0,
                  double discount = 100)
{
    const StockRow row = shop.stockRow(stockId);
    LinePriceInput input;
    input.price = QString::number(row.retailMoney);
    input.memberPrice = QString::number(row.tradePrice2);
    input.memberTicked = customerId != 0;
    input.notZk = row.notZk;
    // 100 is the undiscounted rate: in linePrices_data, a bill discount of 100 leaves a price of
    // 10 at 10 with discount 100.
    input.billDiscount = QString::number(discount);
    const std::optional<LinePrices> prices = RetailTill::linePrices(input);
    QVERIFY(prices);
    till.addLine(row, quantity, *prices, customerId);
}

// A split-pack line as the split tab writes it.
void addSplitLine(test::TillFixture &shop, RetailTill &till, int stockId, int packId, double units, double price)
{
    // Writes the row straight into saleTemp under the till's current bill number, bypassing
    // RetailTill, so startBill must have run first. The open pack's key goes into Part_ID
    // (memberRepricing picks split lines out by Part_ID>0), while PartStock_ID is fixed at 1.
    // SaleAmount is the unit count, and OutPrice, OutPrice2 and OutPriceTemp all carry the unit
    // price, so 3 units at 1.5 add 4.50 to the bill. Oper_ID matches kUser, and HangIt 0 keeps the
    // row on the live bill.
    shop.connection().execute(
        QStringLiteral("CommandQry"),
        QStringLiteral("Insert into saleTemp (sale_ID,SaleTime,Stock_id,PartStock_ID,Part_ID,Manufacturer,DrugSpec,SaleAmount,Inprice,"
                       "OutPrice,CusTomer_ID,Oper_ID,DrugName,Discount,OutPrice2,OutPriceTemp,SaleOnce,PasselNo,HangIt) Values('%1',"
                       "getdate(),%2,1,%3,'某药厂','片',%4,0.5,%5,0,'741','拆零.片',100,%5,%5,'8','P1',0)")
            .arg(till.billNo())
            .arg(stockId)
            .arg(packId)
            .arg(units)
            .arg(price));
}

QString money(double value)
{
    // Fixed two decimals, so a total compares as text against the rows' due column: 22.5 becomes
    // "22.50".
    return QString::number(value, 'f', 2);
}

// The code of the second pay way (刷卡), chosen at every checkout here.
QString cardPayCode(test::TillFixture &shop)
{
    // scalar answers a double, and QString::number prints a whole code without decimals, so a code
    // of 2 is passed as "2".
    return QString::number(shop.scalar(QStringLiteral("select PayCode from PayWay where PayName='刷卡'")));
}

CheckoutInput inputFor(RetailTill &till, const QString &cash, const QString &discount, bool member, int customerId,
                       const QString &payCode = QString())
{
    const BillTotals totals = RetailTill::totals(till.billLines());
    CheckoutInput input;
    input.totalBefore = totals.totalBefore;
    input.totalAfter = totals.totalAfter;
    input.discountRate = discount.toDouble();
    input.cash = cash.toDouble();
    input.payWayIndex = 1;
    input.payCode = payCode;
    input.member = member;
    input.customerId = customerId;
    input.readSerial = true;
    return input;
}

} // namespace

// Stores the batches latest-expiring first: 31 days, then two at 30, then 29. A statement that
// answered in key order would therefore put m_latest first and fail firstExpiringBatchComesFirst.
void TestRetailTill::initTestCase()
{
    m_shop = std::make_unique<test::TillFixture>();
    m_latest = m_shop->addBatch(QStringLiteral("排序片"), QStringLiteral("6950"), 5, 10, 5, 31);
    const int drug = m_shop->drugOf(m_latest);
    m_tiedA = m_shop->addBatchOf(drug, 5, 30, 2);
    m_tiedB = m_shop->addBatchOf(drug, 5, 30);
    m_first = m_shop->addBatchOf(drug, 5, 29, 2);
}

void TestRetailTill::reservedNumbersAreNeverHandedOutTwice()
{
    test::TillFixture shop;
    // A second session, so the two tills reserve numbers across connections rather than within
    // one.
    std::unique_ptr<SocketConnection> other = shop.set().connectAgain();
    RetailTill first(shop.connection(), QStringLiteral("A01"));
    RetailTill second(*other, QStringLiteral("AX1")); // the same operator code "A1"
    QStringList numbers;
    // The tills alternate, three bills each, so any clash between the two connections would show
    // within these six numbers.
    for (int i = 0; i < 3; ++i)
        numbers << first.startBill() << second.startBill();
    // A set drops duplicates, so equal sizes mean that all six numbers differ.
    QCOMPARE(QSet<QString>(numbers.cbegin(), numbers.cend()).size(), numbers.size());

    // A number already posted through the allocator is skipped too.
    const QString posted = allocateBillNumber(shop.connection(), QStringLiteral("LS"), QStringLiteral("Z09"));
    RetailTill third(shop.connection(), QStringLiteral("Z09"));
    const QString reserved = third.startBill();
    QVERIFY(reserved != posted);
    // An abandoned bill keeps its reservation: the next bill never meets its lines.
    QVERIFY(third.startBill() != reserved);
    // Exactly one row for the abandoned number: it was neither dropped when the next bill started
    // nor reserved twice.
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from ReservedBillNumbers where BillNo='%1'").arg(reserved)), 1.0);
}

// Each row sets the batch's validity in days from now, its stock, the whole quantity already on
// the bill, the split units already on it and the refusal expected; an empty message means the
// batch may be taken.
void TestRetailTill::takingABatch_data()
{
    QTest::addColumn<int>("validDays");
    QTest::addColumn<double>("stock");
    QTest::addColumn<QString>("wholeOnBill");
    QTest::addColumn<double>("splitOnBill");
    QTest::addColumn<QString>("message");

    QTest::newRow("good") << 30 << 5.0 << QString() << 0.0 << QString();
    QTest::newRow("expired yesterday") << -1 << 5.0 << QString() << 0.0 << QStringLiteral("此药品已经过期不能被销售！");
    // Zero days puts the validity date at today, whose midnight has already passed, so it is
    // refused like yesterday's.
    QTest::newRow("valid until today, past midnight") << 0 << 5.0 << QString() << 0.0 << QStringLiteral("此药品已经过期不能被销售！");
    // The bill's own line of 5 uses up a batch of 5, so the refusal comes from the bill's lines,
    // not from the stock row, which still reads 5 until checkout.
    QTest::newRow("used up by the bill") << 30 << 5.0 << QStringLiteral("5") << 0.0 << QStringLiteral("此药品已经无药可卖了！");
    // 4 whole packs plus 3 split units of a batch of 5 are still sellable: the split units are not
    // taken from the batch's rest, so only the 4 count and 1 remains.
    QTest::newRow("split lines not counted") << 30 << 5.0 << QStringLiteral("4") << 3.0 << QString();
}

void TestRetailTill::takingABatch()
{
    QFETCH(int, validDays);
    QFETCH(double, stock);
    QFETCH(QString, wholeOnBill);
    QFETCH(double, splitOnBill);
    QFETCH(QString, message);

    // A shop for each row, so the lines of one row never reach the next.
    test::TillFixture shop;
    const int batch = shop.addBatch(QStringLiteral("阿莫西林"), QStringLiteral("6901"), stock, 12.5, 8, validDays);
    RetailTill till(shop.connection(), kUser);
    till.startBill();
    if (!wholeOnBill.isEmpty())
        addWholeLine(shop, till, batch, wholeOnBill);
    // The open pack for the split line is made from the same batch, 10 units at 1.5.
    if (splitOnBill > 0)
        addSplitLine(shop, till, batch, shop.addOpenPack(batch, 10, 1.5), splitOnBill, 1.5);
    // The refusal is judged at the server's time, so the expiry edge follows the database clock
    // rather than the machine running the test.
    QCOMPARE(till.refuseStockRow(shop.stockRow(batch), shop.serverNow()), message);
}

// Every way the tills take a batch refuses it from the midnight that begins its validity date,
// whatever time of day the date carries, and sells it to the last second of the day before.
void TestRetailTill::expiredFromMidnightOfTheValidityDate_data()
{
    QTest::addColumn<QString>("till");
    QTest::addColumn<QString>("validTime");
    QTest::addColumn<QString>("now");
    QTest::addColumn<bool>("refused");
    // Each edge pairs a validity time with a now. Midnight itself still sells and a second later
    // is refused. A later time on the validity date does not move the edge: now at 09:00 on a date
    // stamped 18:00 is refused.
    const struct
    {
        const char *name, *validTime, *now;
        bool refused;
    } edges[] = {
        {"last second of the day before", "2026-05-03 00:00:00", "2026-05-02 23:59:59", false},
        {"midnight of the validity date", "2026-05-03 00:00:00", "2026-05-03 00:00:00", false},
        {"a second into the validity date", "2026-05-03 00:00:00", "2026-05-03 00:00:01", true},
        {"the validity date carrying a later time", "2026-05-03 18:00:00", "2026-05-03 09:00:00", true},
        {"the day after", "2026-05-03 00:00:00", "2026-05-04 00:00:00", true},
    };
    // Five edges for each of three tills, fifteen rows named "till: edge".
    for (const char *till : {"sale", "return", "split pack"}) {
        for (const auto &edge : edges)
            QTest::addRow("%s: %s", till, edge.name) << QString::fromLatin1(till) << QString::fromLatin1(edge.validTime)
                                                     << QString::fromLatin1(edge.now) << edge.refused;
    }
}

void TestRetailTill::expiredFromMidnightOfTheValidityDate()
{
    QFETCH(QString, till);
    QFETCH(QString, validTime);
    QFETCH(QString, now);
    QFETCH(bool, refused);
    // Only the connection is borrowed from the shared shop: the rows below are built in memory
    // with key 999, so no stored batch is read.
    test::TillFixture &shop = *m_shop;
    const QDateTime valid = QDateTime::fromString(validTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QDateTime at = QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    StockRow row;
    row.stockId = 999;
    row.validTime = valid;
    // A stock of 5, so only the date is left to refuse the row.
    row.inStockTotal = 5;
    QString message;
    if (till == QLatin1String("sale")) {
        message = RetailTill(shop.connection(), kUser).refuseStockRow(row, at);
    } else if (till == QLatin1String("return")) {
        message = ReturnTill(shop.connection(), kUser).refuseStockRow(row, at);
    } else {
        // The split-pack till works on behalf of a RetailTill and judges an open pack's pool row
        // rather than a batch row.
        RetailTill owner(shop.connection(), kUser);
        PoolRow pool;
        pool.autoIndex = 999;
        pool.validTime = valid;
        pool.stockAmount = 5;
        message = SplitPackTill(owner, shop.connection()).refusePool(pool, at);
    }
    // Only the presence of "过期" is compared, so the three tills may word the refusal differently.
    QCOMPARE(message.contains(QStringLiteral("过期")), refused);
}

// The near-expiry colour of the till's lists and of its batch picker, 30 warning days: a batch is
// warned while it lies less than 30 days after the moment the till opened, to the second.
void TestRetailTill::nearExpiryWarningAtItsEdges_data()
{
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("validTime");
    QTest::addColumn<bool>("warned");
    QTest::newRow("29 days on") << "2026-05-01 10:00:00" << "2026-05-30 00:00:00" << true;
    // Opened 05-01 10:00 and valid from 05-31 00:00 is 29 days 14 hours away, under 30, so it is
    // warned. Opened at midnight, the gap is exactly 30 days and is not warned, so the edge is
    // strict. A second later than midnight is one second short of 30 days and warned again. An
    // expired batch has a negative gap and is warned too.
    QTest::newRow("30 days on, opened after midnight") << "2026-05-01 10:00:00" << "2026-05-31 00:00:00" << true;
    QTest::newRow("31 days on") << "2026-05-01 10:00:00" << "2026-06-01 00:00:00" << false;
    QTest::newRow("30 days on, opened at midnight") << "2026-05-01 00:00:00" << "2026-05-31 00:00:00" << false;
    QTest::newRow("a second short of 30 days") << "2026-05-01 00:00:01" << "2026-05-31 00:00:00" << true;
    QTest::newRow("expired") << "2026-05-01 10:00:00" << "2026-04-30 00:00:00" << true;
}

void TestRetailTill::nearExpiryWarningAtItsEdges()
{
    QFETCH(QString, opened);
    QFETCH(QString, validTime);
    QFETCH(bool, warned);
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // nearExpiry takes the validity first, then the opening moment, then the warning days.
    QCOMPARE(nearExpiry(QDateTime::fromString(validTime, format), QDateTime::fromString(opened, format), 30), warned);
}

// The look-ups and the batch picker list a drug's batches first-expiring first, so that the
// batch a scan takes (the first row) is the one that expires soonest. The batches are stored
// latest first, and two of them share a date, one day after the first and one before the last.
void TestRetailTill::firstExpiringBatchComesFirst_data()
{
    // A row carries only an index into the statement list built in the test, so these names and
    // that list must stay in the same order.
    QTest::addColumn<int>("statement");
    const char *names[] = {"till: bar code", "till: pinyin", "till: name", "till: drug number from the left", "till: two warehouses",
                           "return till: bar code", "batch picker: search", "batch picker: every batch"};
    int i = 0;
    for (const char *name : names)
        QTest::newRow(name) << i++;
}

void TestRetailTill::firstExpiringBatchComesFirst()
{
    QFETCH(int, statement);
    test::TillFixture &shop = *m_shop;
    // All four batches are of one drug, so this row's pinyin code and drug number find every one
    // of them.
    const StockRow row = shop.stockRow(m_first);
    const QList<int> bothWarehouses{1, 2};
    // All eight statements are built for every row and one is kept by index. The return till's
    // statement is given today's date, and the picker's search condition uses search type 1 with
    // the bar code.
    const Sql sql = QList<Sql>{
        RetailTill::lookUpStatement(StockLookUp::BarCode, QStringLiteral("6950"), {}),
        RetailTill::lookUpStatement(StockLookUp::PinYin, row.pyCode, {}),
        RetailTill::lookUpStatement(StockLookUp::DrugName, QStringLiteral("排序"), {}),
        RetailTill::lookUpStatement(StockLookUp::DrugNo, row.drugNo.left(3), {}, QString(), DrugNoMatch::Left),
        RetailTill::lookUpStatement(StockLookUp::BarCode, QStringLiteral("6950"), bothWarehouses),
        ReturnTill::lookUpStatement(StockLookUp::BarCode, QStringLiteral("6950"), {}, QString(), QDate::currentDate()),
        BatchPick::searchSql(pickerSearchCondition(1, QStringLiteral("6950"), QString()), {}, true),
        BatchPick::allBatchesSql(bothWarehouses),
    }.at(statement);
    // The statement runs as given, so the order compared is the one the SQL itself produces.
    const ResultSet rows = shop.connection().query(QStringLiteral("UserQry"), sql);
    QList<int> order;
    for (int r = 0; r < rows.rowCount(); ++r)
        order << StockRow::fromResult(rows, r).stockId;
    // Four rows, first m_first and last m_latest. Rows 1 and 2 are compared as a set because the
    // tied pair share a date and may come in either order.
    QCOMPARE(order.size(), 4);
    QCOMPARE(order.first(), m_first);
    QCOMPARE(QSet<int>(order.begin() + 1, order.begin() + 3), (QSet<int>{m_tiedA, m_tiedB}));
    QCOMPARE(order.last(), m_latest);
}

void TestRetailTill::quantityAgainstTheRest_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<bool>("stockShown");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("quantityAfter");

    // A batch of 3 with a line of 2 on the bill: 1 left.
    QTest::newRow("zero") << QStringLiteral("0") << true << false << QStringLiteral("数量不能为0！") << QStringLiteral("0");
    QTest::newRow("no number") << QStringLiteral("abc") << true << false << QStringLiteral("数量输入的不是一个有效数量，请重输！")
                               << QStringLiteral("abc");
    // The exponent form is refused as in every other window, though it reads as the rest.
    QTest::newRow("exponent form") << QStringLiteral("1e0") << true << false << QStringLiteral("数量输入的不是一个有效数量，请重输！")
                                   << QStringLiteral("1e0");
    QTest::newRow("the rest") << QStringLiteral("1") << true << true << QString() << QStringLiteral("1");
    // 1e-9 over the rest is accepted and kept as typed, while 1e-5 over is refused and the box is
    // set back to the rest, "1". The tolerance lies between the two.
    QTest::newRow("rest + 1e-9") << QStringLiteral("1.000000001") << true << true << QString() << QStringLiteral("1.000000001");
    QTest::newRow("rest + 1e-5") << QStringLiteral("1.00001") << true << false << QStringLiteral("这批药品最多只有1") << QStringLiteral("1");
    // With stock hidden, the refusal names no amount and the typed quantity is left as it was.
    QTest::newRow("above, stock hidden") << QStringLiteral("2") << false << false << QStringLiteral("这批药品已不足销售!")
                                         << QStringLiteral("2");
}

void TestRetailTill::quantityAgainstTheRest()
{
    QFETCH(QString, quantity);
    QFETCH(bool, stockShown);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    QFETCH(QString, quantityAfter);

    test::TillFixture shop;
    // A batch of 3 whose stock row keeps reading 3 after the line is added; checkout's rows show
    // stock falling only on posting. The rest of 1 can therefore come only from subtracting the
    // bill's line of 2.
    const int batch = shop.addBatch(QStringLiteral("阿莫西林"), QStringLiteral("6901"), 3, 12.5, 8);
    RetailTill till(shop.connection(), kUser);
    till.startBill();
    addWholeLine(shop, till, batch, QStringLiteral("2"));
    // The row is read again after addLine, so it reflects the shop as it stands and not a copy
    // taken before the line.
    const AmountCheck check = till.checkSaleAmount(shop.stockRow(batch), quantity, stockShown);
    QCOMPARE(check.ok, ok);
    QCOMPARE(check.message, message);
    QCOMPARE(check.quantity, quantityAfter);
}

void TestRetailTill::warehousesNameByName_data()
{
    QTest::addColumn<QString>("saleList");
    QTest::addColumn<QString>("queryList");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<int>>("allowed");

    // The user's whole list shows its names without their quotes.
    QTest::newRow("AB grants no A") << QStringLiteral("'AB'") << QString() << QStringList{QStringLiteral("AB"), QStringLiteral("AB")}
                                    << QList<int>{2};
    QTest::newRow("both") << QStringLiteral("'A', 'AB'") << QString()
                          << QStringList{QStringLiteral("A,AB"), QStringLiteral("A"), QStringLiteral("AB")} << QList<int>{1, 2};
    // A query list naming "单仓库操作" changes the first entry to that name, and only A is granted.
    QTest::newRow("single warehouse mode") << QStringLiteral("'A'") << QStringLiteral("'A','单仓库操作'")
                                           << QStringList{QStringLiteral("单仓库操作"), QStringLiteral("A"), QStringLiteral("A")}
                                           << QList<int>{1};
    // Empty lists give one empty entry and grant no warehouse.
    QTest::newRow("none") << QString() << QString() << QStringList{QString()} << QList<int>();
}

void TestRetailTill::warehousesNameByName()
{
    QFETCH(QString, saleList);
    QFETCH(QString, queryList);
    QFETCH(QStringList, entries);
    QFETCH(QList<int>, allowed);

    test::TillFixture shop;
    // The warehouse table is read from the shop through LookupLists, so the keys compared are the
    // fixture's own.
    const SaleWarehouses w = RetailTill::saleWarehouses(LookupLists(shop.connection()).warehouses(), saleList, queryList);
    QStringList texts;
    for (const SaleWarehouse &entry : w.entries)
        texts << entry.text;
    QCOMPARE(texts, entries);
    QCOMPARE(w.allowedCabinetIds, allowed);
    // The quotes make "'A'" no part of "'AB'", so warehouseInList must match whole quoted names
    // for this to hold on every row.
    QCOMPARE(RetailTill::warehouseInList(QStringLiteral("A"), saleList), saleList.contains(QStringLiteral("'A'")));
}

// The look-ups narrow to the warehouses of their keys; no keys leave every warehouse.
void TestRetailTill::warehouseConditionFromKeys_data()
{
    QTest::addColumn<QList<int>>("filter");
    QTest::addColumn<QString>("condition");
    QTest::newRow("every warehouse") << QList<int>() << QString();
    // Each key becomes one Cabinet_ID test, ORed inside a single bracket and appended after a
    // leading " and".
    QTest::newRow("one") << QList<int>{3} << QStringLiteral(" and ( Cabinet_ID=3)");
    QTest::newRow("the user's list") << QList<int>{1, 2} << QStringLiteral(" and ( Cabinet_ID=1 or Cabinet_id=2)");
}

void TestRetailTill::warehouseConditionFromKeys()
{
    QFETCH(QList<int>, filter);
    QFETCH(QString, condition);
    QCOMPARE(RetailTill::cabinetCondition(filter), condition);
    // The condition must come last among the filters, directly before the ordering by name and
    // then validity, the order that puts first-expiring batches first.
    QVERIFY(RetailTill::lookUpStatement(StockLookUp::BarCode, QStringLiteral("6950"), filter)
                .text()
                .endsWith(condition + QStringLiteral(" Order by DrugName,ValidTime")));
}

void TestRetailTill::linePrices_data()
{
    // Each row gives the ticked price kind, the two typed prices, the no-discount flag, the right
    // to a line discount, the line and bill discounts, and the expected validity, prices and
    // discount.
    QTest::addColumn<bool>("vip");
    QTest::addColumn<bool>("member");
    QTest::addColumn<QString>("vipPrice");
    QTest::addColumn<QString>("memberPrice");
    QTest::addColumn<bool>("notZk");
    QTest::addColumn<bool>("discountRight");
    QTest::addColumn<QString>("lineDiscount");
    QTest::addColumn<QString>("billDiscount");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("outPrice");
    QTest::addColumn<double>("outPrice2");
    QTest::addColumn<double>("discount");

    // The price box holds 10 in every row.
    QTest::newRow("plain") << false << false << "0" << "0" << false << false << "100" << "100" << true << 10.0 << 10.0 << 100.0;
    QTest::newRow("vip ticked") << true << false << "8" << "9" << false << false << "100" << "100" << true << 8.0 << 9.0 << 100.0;
    QTest::newRow("vip ticked, box 0") << true << false << "0" << "9" << false << false << "100" << "100" << true << 10.0 << 9.0 << 100.0;
    QTest::newRow("member ticked") << false << true << "8" << "9" << false << false << "100" << "95" << true << 9.0 << 9.0 << 95.0;
    QTest::newRow("member ticked, box empty") << false << true << "8" << "" << false << false << "100" << "95" << true << 10.0 << 10.0
                                              << 95.0;
    QTest::newRow("no-discount drug") << false << true << "" << "9" << true << true << "80" << "95" << true << 9.0 << 9.0 << 100.0;
    QTest::newRow("discount right") << false << false << "" << "" << false << true << "80" << "95" << true << 10.0 << 10.0 << 80.0;
    QTest::newRow("discount 0 allowed") << false << false << "" << "" << false << true << "0" << "95" << true << 10.0 << 10.0 << 0.0;
    QTest::newRow("discount 101") << false << false << "" << "" << false << true << "101" << "95" << false << 0.0 << 0.0 << 0.0;
    QTest::newRow("discount no number") << false << false << "" << "" << false << true << "9x" << "95" << false << 0.0 << 0.0 << 0.0;
    QTest::newRow("discount in exponent form") << false << false << "" << "" << false << true << "9e1" << "95" << false << 0.0 << 0.0 << 0.0;
}

void TestRetailTill::linePrices()
{
    QFETCH(bool, vip);
    QFETCH(bool, member);
    QFETCH(QString, vipPrice);
    QFETCH(QString, memberPrice);
    QFETCH(bool, notZk);
    QFETCH(bool, discountRight);
    QFETCH(QString, lineDiscount);
    QFETCH(QString, billDiscount);
    QFETCH(bool, valid);
    QFETCH(double, outPrice);
    QFETCH(double, outPrice2);
    QFETCH(double, discount);

    // Brace initialisation follows LinePriceInput's member order, so this list's order must match
    // that struct's declaration.
    LinePriceInput input{QStringLiteral("10"), vipPrice, memberPrice, vip, member, notZk, discountRight, lineDiscount, billDiscount};
    const std::optional<LinePrices> prices = RetailTill::linePrices(input);
    QCOMPARE(prices.has_value(), valid);
    if (!prices)
        return;
    // outPriceTemp is compared with the box's 10 on every valid row, whatever kind of price was
    // ticked.
    QCOMPARE(prices->outPrice, outPrice);
    QCOMPARE(prices->outPrice2, outPrice2);
    QCOMPARE(prices->outPriceTemp, 10.0);
    QCOMPARE(prices->discount, discount);

    // A price box in use that holds no number stops the line with its own message.
    input.price = QStringLiteral("1o");
    try {
        RetailTill::linePrices(input);
        // QFAIL is reached only when linePrices returns normally; the DataError it is expected to
        // throw skips it.
        QFAIL("a price that is no number was taken");
    } catch (const DataError &e) {
        QCOMPARE(e.message(), QStringLiteral("单价输入的不是一个有效数，请重输!"));
    }
}

void TestRetailTill::lookUpsQuoteTheTypedText()
{
    test::TillFixture shop;
    // A quote inside both the name and the bar code: the look-ups must pass it as text rather than
    // end the SQL string with it.
    shop.addBatch(QStringLiteral("O'Neil 片"), QStringLiteral("69'01"), 5, 12.5, 8, 30, 1);
    // The trailing 2 places this batch in warehouse AB, key 2, which the warehouse checks below
    // rely on.
    const int inAB = shop.addBatch(QStringLiteral("维生素"), QStringLiteral("6902"), 5, 3, 1, 30, 2);
    RetailTill till(shop.connection(), kUser);
    // The surrounding spaces are trimmed before matching, so " 69'01 " still finds its one batch.
    QCOMPARE(till.lookUp(StockLookUp::BarCode, QStringLiteral(" 69'01 "), {}).rowCount(), 1);
    QCOMPARE(till.lookUp(StockLookUp::DrugName, QStringLiteral("O'Ne"), {}).rowCount(), 1);
    // The warehouse condition keeps the look-up to the allowed warehouses.
    QCOMPARE(till.lookUp(StockLookUp::BarCode, QStringLiteral("6902"), {1}).rowCount(), 0);
    QCOMPARE(till.lookUp(StockLookUp::BarCode, QStringLiteral("6902"), QList<int>{1, 2}).rowCount(), 1);
    // Drug numbers: 01 + the batch key in four digits.
    const QString number = QStringLiteral("01%1").arg(inAB, 4, 10, QLatin1Char('0'));
    QCOMPARE(till.lookUp(StockLookUp::DrugNo, number, {}, QString(), DrugNoMatch::Whole).rowCount(), 1);
    // Left "01" matches both drugs' numbers, and the number's last two digits matched from the
    // right find one.
    QCOMPARE(till.lookUp(StockLookUp::DrugNo, QStringLiteral("01"), {}, QString(), DrugNoMatch::Left).rowCount(), 2);
    QCOMPARE(till.lookUp(StockLookUp::DrugNo, number.right(2), {}, QString(), DrugNoMatch::Right).rowCount(), 1);
    QCOMPARE(till.lookUp(StockLookUp::DrugNo, QStringLiteral("100"), {}, QString(), DrugNoMatch::Part).rowCount(), 2);
    // The "%" prefix lets "py" match anywhere in the pinyin code rather than only at its start;
    // both drugs are expected.
    QCOMPARE(till.lookUp(StockLookUp::PinYin, QStringLiteral("py"), {}, QStringLiteral("%")).rowCount(), 2);
}

void TestRetailTill::typedPatternCharactersMatchThemselves_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("likePrefix");
    QTest::addColumn<QStringList>("found");
    // Each name below has a twin in the shop without the special character, so a pattern reading
    // of "%", "_" or "[" would bring the twin in as well.
    const QString glucose = QStringLiteral("50%葡萄糖");
    const QString vitamin = QStringLiteral("维生素_C");
    const QString numbered = QStringLiteral("维生素[1]");
    // A lone "%" or "_" finds nothing: the pinyin box matches from the start of the code, and no
    // code begins with either character.
    QTest::newRow("pinyin: a percent alone") << "pinyin" << "%" << QString() << QStringList();
    QTest::newRow("pinyin: an underscore alone") << "pinyin" << "_" << QString() << QStringList();
    QTest::newRow("pinyin: a percent") << "pinyin" << "50%" << QString() << QStringList{glucose};
    QTest::newRow("pinyin: an underscore") << "pinyin" << "wss_" << QString() << QStringList{vitamin};
    // The setting's "%" prefix still acts as a wildcard in front of the typed "_c", while the
    // typed "_" stays literal, so WSS_C is found and WSSAC is not.
    QTest::newRow("pinyin: the setting's prefix still finds it anywhere") << "pinyin" << "_c" << "%" << QStringList{vitamin};
    QTest::newRow("name: a percent") << "name" << "50%" << QString() << QStringList{glucose};
    QTest::newRow("name: an underscore") << "name" << "维生素_" << QString() << QStringList{vitamin};
    // In a LIKE pattern "[" would begin a class of characters, so "维生素[1" must find only the
    // bracketed name, not "维生素1".
    QTest::newRow("name: a bracket") << "name" << "维生素[1" << QString() << QStringList{numbered};
    QTest::newRow("number from the left") << "number left" << "G_" << QString() << QStringList{glucose};
    // Matched from the right, "_01" as a pattern would also fit G101; read literally only G_01
    // ends with it.
    QTest::newRow("number from the right") << "number right" << "_01" << QString() << QStringList{glucose};
    QTest::newRow("number anywhere") << "number part" << "[1]" << QString() << QStringList{numbered};
    QTest::newRow("return till: pinyin") << "return pinyin" << "%" << QString() << QStringList();
    QTest::newRow("return till: name") << "return name" << "50%" << QString() << QStringList{glucose};
    QTest::newRow("split sale: pinyin") << "pool pinyin" << "50%" << QString() << QStringList{glucose};
    QTest::newRow("split sale: part name") << "pool part name" << "维生素_" << QString() << QStringList{vitamin};
    QTest::newRow("splitting: pinyin") << "splittable pinyin" << "%" << QString() << QStringList();
    QTest::newRow("splitting: number") << "splittable number" << "G_" << QString() << QStringList{glucose};
}

// A search box reads "%", "_" and "[" as the characters typed: a "%" in the pinyin box listed
// every drug. Each drug has a twin that the characters would match as a pattern.
void TestRetailTill::typedPatternCharactersMatchThemselves()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, likePrefix);
    QFETCH(QStringList, found);
    // Built on the first row and kept, so each later row reuses the six drugs.
    if (!m_patterns) {
        m_patterns = std::make_unique<test::TillFixture>();
        // Name, pinyin code, drug number; the part's name is the drug's.
        const QList<QStringList> drugs = {{QStringLiteral("50%葡萄糖"), QStringLiteral("50%PTT"), QStringLiteral("G_01")},
                                          {QStringLiteral("50葡萄糖"), QStringLiteral("50PTT"), QStringLiteral("G101")},
                                          {QStringLiteral("维生素_C"), QStringLiteral("WSS_C"), QStringLiteral("W_2")},
                                          {QStringLiteral("维生素AC"), QStringLiteral("WSSAC"), QStringLiteral("WA2")},
                                          {QStringLiteral("维生素[1]"), QStringLiteral("WSS[1]"), QStringLiteral("W[1]")},
                                          {QStringLiteral("维生素1"), QStringLiteral("WSS1"), QStringLiteral("W1")}};
        SocketConnection &c = m_patterns->connection();
        for (int i = 0; i < drugs.size(); ++i) {
            const QStringList &drug = drugs.at(i);
            // Bar codes "6970" to "6975", one per drug, each with a batch of 5.
            const int stock = m_patterns->addBatch(drug.at(0), QStringLiteral("697%1").arg(i), 5, 3, 1);
            const int drugId = m_patterns->drugOf(stock);
            c.execute(QStringLiteral("CommandQry"), (Sql("update DrugInfo set PY_Code=") + Sql::text(drug.at(1)) + ", DrugNo="
                                                     + Sql::text(drug.at(2)) + " where Drug_ID=" + Sql::key(drugId))
                                                        .text());
            // One part per drug named as the drug, so the split sale's part-name box sees the same
            // characters.
            c.execute(QStringLiteral("CommandQry"), (Sql("insert into DrugPart (Drug_ID, PartName, PartSpec, PartAmount, PartUnit) values (")
                                                     + Sql::key(drugId) + "," + Sql::text(drug.at(0)) + ", '1g', 10, '片')")
                                                        .text());
            // The open pack is then pointed at the part just inserted, found by max(Part_ID); this
            // holds only while that insert gives the highest key.
            const int pool = m_patterns->addOpenPack(stock, 10, 0.5);
            c.execute(QStringLiteral("CommandQry"),
                      QStringLiteral("update PartStockInfo set Part_ID=(select max(Part_ID) from DrugPart) where AutoIndex=%1").arg(pool));
        }
    }
    SocketConnection &c = m_patterns->connection();
    RetailTill till(c, kUser);
    ReturnTill returns(c, kUser);
    // The return till is opened on today's date.
    returns.setOpenedOn(QDate::currentDate());
    SplitPackTill split(till, c);
    // Every box is a lambda capturing the tills and the row's values by reference, and only the
    // selected one runs.
    const QMap<QString, std::function<ResultSet()>> boxes = {
        {QStringLiteral("pinyin"), [&] { return till.lookUp(StockLookUp::PinYin, typed, {}, likePrefix); }},
        {QStringLiteral("name"), [&] { return till.lookUp(StockLookUp::DrugName, typed, {}); }},
        {QStringLiteral("number left"), [&] { return till.lookUp(StockLookUp::DrugNo, typed, {}, QString(), DrugNoMatch::Left); }},
        {QStringLiteral("number right"), [&] { return till.lookUp(StockLookUp::DrugNo, typed, {}, QString(), DrugNoMatch::Right); }},
        {QStringLiteral("number part"), [&] { return till.lookUp(StockLookUp::DrugNo, typed, {}, QString(), DrugNoMatch::Part); }},
        {QStringLiteral("return pinyin"), [&] { return returns.lookUp(StockLookUp::PinYin, typed, {}, likePrefix); }},
        {QStringLiteral("return name"), [&] { return returns.lookUp(StockLookUp::DrugName, typed, {}); }},
        {QStringLiteral("pool pinyin"), [&] { return split.lookUp(PoolLookUp::PinYin, typed); }},
        {QStringLiteral("pool part name"), [&] { return split.lookUp(PoolLookUp::PartName, typed); }},
        {QStringLiteral("splittable pinyin"), [&] { return split.splittable(SplittableLookUp::PinYin, typed); }},
        {QStringLiteral("splittable number"), [&] { return split.splittable(SplittableLookUp::DrugNo, typed); }},
    };
    // An unknown box name fails the row here; otherwise QMap::value would hand back an empty
    // std::function, and calling it would throw.
    QVERIFY(boxes.contains(box));
    const ResultSet rows = boxes.value(box)();
    QStringList names;
    for (int row = 0; row < rows.rowCount(); ++row)
        names << resultText(rows, row, "DrugName");
    // The names are compared as a list, so one extra twin, or any row out of place, fails.
    QCOMPARE(names, found);
}

// The look-ups read a batch's kind flag their own way; what they answer, every column of every row
// in its order, is what the plain statement on the view answers. The shop holds what decides the
// order of rows that sort alike: drugs of one name whose pinyin codes sort against the order they
// were stored in (two of them alike but for the letter case), batches of one validity date stored
// against the order of their keys; and kinds named twice, in another letter case, or not at all.
void TestRetailTill::lookUpsAnswerAsTheViewDoes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("cabinets");
    QTest::addColumn<QString>("likePrefix");
    QTest::addColumn<int>("match");
    QTest::addColumn<QString>("order"); // batch:kind flag in the order listed ("-" no flag); empty: not pinned
    const QList<int> every;
    const QList<int> both{1, 2};
    const int whole = int(DrugNoMatch::Whole);
    // Expected order: drug 2's batch 10 leads with the earlier validity. The eight rows hide the
    // zero-stock batch 50 and the unchecked drug 6. Drug 2's kind 西药 is named twice and reads 是,
    // drug 3's "OTC" meets "otc" and reads 是, and drug 4's NULL kind and drug 5's unlisted 保健品
    // give no flag.
    QTest::newRow("pinyin, one letter") << int(StockLookUp::PinYin) << QStringLiteral("a") << every << QString() << whole
                                        << QStringLiteral("10:是 20:- 12:是 11:是 30:是 31:是 40:否 60:-");
    // "amx" drops only batch 60, whose code ANJ does not begin with it; the rest keep their order.
    QTest::newRow("pinyin, three letters") << int(StockLookUp::PinYin) << QStringLiteral("amx") << every << QString() << whole
                                           << QStringLiteral("10:是 20:- 12:是 11:是 30:是 31:是 40:否");
    // Rows with an empty order string are checked only against the plain statement, without a
    // pinned order.
    QTest::newRow("pinyin, one letter, warehouse A") << int(StockLookUp::PinYin) << QStringLiteral("A") << QList<int>{1} << QString()
                                                     << whole << QString();
    QTest::newRow("pinyin, two warehouses") << int(StockLookUp::PinYin) << QStringLiteral("A") << both << QString() << whole << QString();
    QTest::newRow("pinyin, anywhere in the code") << int(StockLookUp::PinYin) << QStringLiteral("x") << every << QStringLiteral("%") << whole << QString();
    QTest::newRow("pinyin, no match") << int(StockLookUp::PinYin) << QStringLiteral("zzz") << every << QString() << whole << QString();
    QTest::newRow("bar code") << int(StockLookUp::BarCode) << QStringLiteral("6960") << every << QString() << whole << QString();
    QTest::newRow("bar code, no match") << int(StockLookUp::BarCode) << QStringLiteral("6999") << every << QString() << whole << QString();
    QTest::newRow("name") << int(StockLookUp::DrugName) << QStringLiteral("阿莫") << every << QString() << whole << QString();
    QTest::newRow("drug number") << int(StockLookUp::DrugNo) << QStringLiteral("0203") << every << QString() << whole << QString();
    QTest::newRow("drug number, part") << int(StockLookUp::DrugNo) << QStringLiteral("20") << every << QString() << int(DrugNoMatch::Part) << QString();
}

void TestRetailTill::lookUpsAnswerAsTheViewDoes()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QList<int>, cabinets);
    QFETCH(QString, likePrefix);
    QFETCH(int, match);
    QFETCH(QString, order);
    // Built on the first row and kept for the rest, since no row writes to it.
    if (!m_lookAlikes) {
        m_lookAlikes = std::make_unique<test::TillFixture>();
        const test::RowsText fixture = test::RowsText::parse(QStringLiteral(R"(
[DrugKind] Name | ChangeSale
西药 | 否
西药 | 是
中成药 | 否
otc | 是
[DrugInfo] Drug_ID | DrugNo | PY_Code | DrugName | Item_Code | DrugKind | isChecked | RetailMoney | DrugUnit
1 | 0201 | AMXLJN | 阿莫西林 | 6960 | 中成药 | 1 | 12 | 盒
2 | 0202 | AMXL | 阿莫西林 | 6960 | 西药 | 1 | 11 | 盒
3 | 0203 | amxl | 阿莫西林 | 6961 | OTC | 1 | 10 | 盒
4 | 0204 | AMX | 阿莫西林 | 6962 | NULL | 1 | 9 | 瓶
5 | 0205 | ANJ | 安乃近 | 6963 | 保健品 | 1 | 3 | 盒
6 | 0206 | AB | 阿司匹林 | 6964 | 西药 | 0 | 2 | 盒
7 | 0207 | BLG | 板蓝根 | 6965 | 中成药 | 1 | 5 | 袋
[Stock] Stock_ID | Drug_ID | PasselNO | ValidTime | InStockTotal | Cabinet_ID | CabinetName
40 | 1 | P40 | 2030-01-01 | 5 | 1 | A
12 | 2 | P12 | 2030-01-01 | 5 | 1 | A
30 | 3 | P30 | 2030-01-01 | 5 | 2 | AB
11 | 2 | P11 | 2030-01-01 | 5 | 1 | A
20 | 4 | P20 | 2030-01-01 | 5 | 1 | A
10 | 2 | P10 | 2029-06-01 | 5 | 1 | A
31 | 3 | P31 | 2030-01-01 | 5 | 1 | A
50 | 1 | P50 | 2030-01-01 | 0 | 1 | A
60 | 5 | P60 | 2031-01-01 | 5 | 1 | A
61 | 6 | P61 | 2031-01-01 | 5 | 1 | A
70 | 7 | P70 | 2031-01-01 | 5 | 1 | A
)"));
        // A parse error fails the row before any insert, with the parser's message as the reason.
        QVERIFY2(fixture.error.isEmpty(), qPrintable(fixture.error));
        test::insertRows(m_lookAlikes->connection(), fixture);
    }
    SocketConnection &c = m_lookAlikes->connection();
    const QString sql = RetailTill::lookUpStatement(StockLookUp(kind), text, cabinets, likePrefix, DrugNoMatch(match)).text();
    // The same statement on the view alone, the kind flag read from it.
    QString plain = sql;
    // The kind flag's subquery is replaced by the view's own ChangeSale column, and the alias is
    // dropped, giving the statement as it would read on the view alone.
    plain.replace(QRegularExpression(QStringLiteral("\\(Select ChangeSale from .*?V\\.DrugKind\\) as ChangeSale")), QStringLiteral("ChangeSale"));
    plain.replace(QStringLiteral(" from viewStock V "), QStringLiteral(" from viewStock "));
    // Confirms that both replacements took, so "expected" cannot secretly run the same subquery
    // and agree by construction.
    QVERIFY2(!plain.contains(QStringLiteral("DrugKind")) && !plain.contains(QStringLiteral(" V ")), qPrintable(plain));
    const ResultSet expected = c.query(QStringLiteral("UserQry"), plain);
    const ResultSet rows = c.query(QStringLiteral("UserQry"), sql);
    // Columns must match in count and in name at each position before any row is compared.
    QCOMPARE(rows.columnCount(), expected.columnCount());
    for (int column = 0; column < rows.columnCount(); ++column)
        QCOMPARE(rows.columns.at(column).name, expected.columns.at(column).name);
    // Renders each row as its cells' text joined by "|", so a list comparison checks every value
    // of every row in order.
    const auto answer = [](const ResultSet &r) {
        QStringList lines;
        for (int row = 0; row < r.rowCount(); ++row) {
            QStringList cells;
            for (const QVariant &v : r.row(row))
                cells << test::cellText(v);
            lines << cells.join(QLatin1Char('|'));
        }
        return lines;
    };
    QCOMPARE(answer(rows), answer(expected));
    if (!order.isEmpty()) {
        // What the fixture was made for shows: the rows that sort alike and the kinds' flags.
        QStringList got;
        for (int row = 0; row < rows.rowCount(); ++row) {
            const QString flag = resultText(rows, row, "ChangeSale");
            // Each row becomes "Stock_ID:flag", with "-" for an empty flag, to match the order
            // strings' form.
            got << rows.value(row, QStringLiteral("Stock_ID")).toString() + QLatin1Char(':') + (flag.isEmpty() ? QStringLiteral("-") : flag);
        }
        QCOMPARE(got.join(QLatin1Char(' ')), order);
    }
}

namespace {

// Drugs whose names, pinyin codes and keys each sort in another order, so that a first screen read
// in any order but the names' shows: 1,100 of the letter A (every 17th unchecked), 40 of B among
// their names, and three of one name and validity at the head of the list. After them in name
// order as many drugs of E without batches as the first screen's walk reads, and then 150 of C.
// Batches: up to three a drug, stored latest-expiring first, some used up, every fifth drug's in
// warehouse AB.
void fillManyOfA(test::TillFixture &shop)
{
    QStringList drugs, batches;
    // Stock keys are numbered in insert order across all drugs, so a batch's key says nothing of
    // its expiry.
    int stockId = 1;
    const auto addDrug = [&](int id, const QString &py, const QString &name, bool checked, int validDays) {
        // DrugNo is the id padded to six digits; isChecked becomes 0 for an unchecked drug.
        drugs << QStringLiteral("(%1,'%2','%3','%4','%5',10,'盒')").arg(id).arg(id, 6, 10, QLatin1Char('0')).arg(py, name).arg(checked ? 1 : 0);
        // One to three batches a drug: id 3 gets one, id 4 two, id 5 three.
        for (int b = 0; b < 1 + id % 3; ++b) {
            const int cabinet = id % 5 == 0 ? 2 : 1;
            // Batch b expires validDays + 40·(2-b) days from now, so the first stored expires
            // latest: with validDays 100, three batches lie 180, 140 and 100 days away. A batch is
            // used up when (id+b) is a multiple of 7.
            batches << QStringLiteral("(%1,%2,'P%1',dateadd(day,%3,getdate()),%4,%5,'%6')")
                           .arg(stockId++)
                           .arg(id)
                           .arg(validDays + 40 * (2 - b))
                           .arg((id + b) % 7 == 0 ? 0 : 5)
                           .arg(cabinet)
                           .arg(cabinet == 2 ? QStringLiteral("AB") : QStringLiteral("A"));
        }
    };
    // 7919 and 131 share no factor with 1100, so both formulas run through every value once: names
    // 阿0010 to 阿1109 and pinyin codes A0 to A1099, each in a scrambled order. For id 1 the code is
    // A219 and the name 阿0141.
    for (int i = 1; i <= 1100; ++i)
        addDrug(i, QStringLiteral("A%1").arg((i * 7919) % 1100), QStringLiteral("阿%1").arg((i * 131) % 1100 + 10, 4, 10, QLatin1Char('0')),
                i % 17 != 0, 100 + i % 50);
    // i%200 gives names 阿0101 to 阿0140, the same names as some drugs of A, so B's forty drugs lie
    // among A's in name order.
    for (int i = 1101; i <= 1140; ++i)
        addDrug(i, QStringLiteral("B%1").arg(i), QStringLiteral("阿%1").arg(i % 200, 4, 10, QLatin1Char('0')), true, 100);
    // Three drugs of one pinyin code, one name and one validity (90 days) that sort first; the
    // tests compare their rows as a set.
    for (int i = 1141; i <= 1143; ++i)
        addDrug(i, QStringLiteral("AZ"), QStringLiteral("阿0000"), true, 90);
    const int walked = 1143 + RetailTill::kFirstScreenWalk;
    // Drugs of E with no batches, named 阿2 followed by five digits, so they sort after every name
    // of A, B and the first D and before C; the first screen's walk reads them and finds no rows.
    for (int i = 1144; i <= walked; ++i)
        drugs << QStringLiteral("(%1,'%1','E%1','阿2%2','1',10,'盒')").arg(i).arg(i, 5, 10, QLatin1Char('0'));
    // Names 阿30000 to 阿30149 (131 is coprime to 150). 阿30000 belongs to the id that is a multiple
    // of 150, which is also a multiple of 5 and so lies in warehouse AB; that is why warehouse A's
    // list of C begins at 阿30001.
    for (int i = walked + 1; i <= walked + 150; ++i)
        addDrug(i, QStringLiteral("C%1").arg((i * 7919) % 150), QStringLiteral("阿3%1").arg((i * 131) % 150, 4, 10, QLatin1Char('0')), true,
                100 + i % 50);
    // Three drugs of D among the names the walk reads, the rest beyond them.
    for (int i = walked + 151; i <= walked + 153; ++i)
        addDrug(i, QStringLiteral("D%1").arg(i), QStringLiteral("阿1999%1").arg(i - walked - 151), true, 100);
    // Named 阿4 followed by five digits, these sort after C, beyond the walk.
    for (int i = walked + 154; i <= walked + 303; ++i)
        addDrug(i, QStringLiteral("D%1").arg(i), QStringLiteral("阿4%1").arg(i, 5, 10, QLatin1Char('0')), true, 100);
    // Inserted in bulk, drugs before batches.
    shop.insertMany(QStringLiteral("insert into DrugInfo (Drug_ID,DrugNo,PY_Code,DrugName,isChecked,RetailMoney,DrugUnit) values "), drugs);
    shop.insertMany(QStringLiteral("insert into Stock (Stock_ID,Drug_ID,PasselNO,ValidTime,InStockTotal,Cabinet_ID,CabinetName) values "),
                    batches);
}

} // namespace

void TestRetailTill::firstScreenBeginsTheWholeList_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("cabinets");
    QTest::addColumn<QString>("likePrefix");
    QTest::addColumn<QString>("head"); // the name the list begins with; empty: the key has no first screen
    // When nameless is set, a drug of A without a name is added for the row alone and removed
    // again.
    QTest::addColumn<bool>("nameless"); // a drug of A without a name is in stock for the row

    const QList<int> every;
    // The three of one name and validity lie in warehouse A.
    const QString alike = QStringLiteral("阿0000");
    QTest::newRow("one letter") << int(StockLookUp::PinYin) << QStringLiteral("a") << every << QString() << alike << false;
    QTest::newRow("one letter, warehouse A") << int(StockLookUp::PinYin) << QStringLiteral(" A ") << QList<int>{1} << QString() << alike << false;
    // 阿0010 is the drug whose index gives (i·131)%1100 = 0, id 1100. Being a multiple of 5, it
    // lies in AB; it is checked (1100 is no multiple of 17), and none of its three batches is used
    // up, since 1100%7 = 1.
    QTest::newRow("one letter, warehouse AB") << int(StockLookUp::PinYin) << QStringLiteral("a") << QList<int>{2} << QString()
                                              << QStringLiteral("阿0010") << false;
    // The keys in reverse order answer as {1, 2} would: the head is the same.
    QTest::newRow("one letter, both warehouses") << int(StockLookUp::PinYin) << QStringLiteral("a") << QList<int>{2, 1} << QString() << alike << false;
    QTest::newRow("one letter, anywhere in the code") << int(StockLookUp::PinYin) << QStringLiteral("a") << every << QStringLiteral("%") << alike << false;
    // Forty drugs of B: fewer rows than a screen, and the screen is the whole list.
    QTest::newRow("a letter of few drugs") << int(StockLookUp::PinYin) << QStringLiteral("b") << every << QString()
                                           << QStringLiteral("阿0101") << false;
    // The drugs of C lie beyond the names the walk reads.
    const QString firstOfC = QStringLiteral("阿30000");
    QTest::newRow("a letter beyond the walk") << int(StockLookUp::PinYin) << QStringLiteral("c") << every << QString() << firstOfC << false;
    QTest::newRow("a letter beyond the walk, warehouse A") << int(StockLookUp::PinYin) << QStringLiteral("c") << QList<int>{1} << QString()
                                                           << QStringLiteral("阿30001") << false;
    QTest::newRow("a letter beyond the walk, anywhere in the code") << int(StockLookUp::PinYin) << QStringLiteral("c") << QList<int>{1, 2}
                                                                    << QStringLiteral("%") << firstOfC << false;
    // A few rows within the walk and a screen's more beyond it.
    QTest::newRow("a letter partly within the walk") << int(StockLookUp::PinYin) << QStringLiteral("d") << every << QString()
                                                     << QStringLiteral("阿19990") << false;
    // It comes first in the list, before every name.
    QTest::newRow("one letter, a drug without a name") << int(StockLookUp::PinYin) << QStringLiteral("a") << every << QString() << QString()
                                                       << true;
    // A key of two letters, and a name key, have no first screen: it must answer no rows.
    QTest::newRow("two letters") << int(StockLookUp::PinYin) << QStringLiteral("a1") << every << QString() << QString() << false;
    QTest::newRow("a name's first character") << int(StockLookUp::DrugName) << QStringLiteral("阿") << every << QString() << QString() << false;
}

// The first screen holds the rows the whole list begins with, row for row in its order, a screen
// of them or the whole list where it is shorter; rows that sort alike (one name, one validity) may
// stand in another order among themselves.
void TestRetailTill::firstScreenBeginsTheWholeList()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QList<int>, cabinets);
    QFETCH(QString, likePrefix);
    QFETCH(QString, head);
    QFETCH(bool, nameless);
    if (!m_manyOfA) {
        m_manyOfA = std::make_unique<test::TillFixture>();
        // Built once on the first row; the nameless drug, the one row that writes, undoes itself
        // through the guard below.
        fillManyOfA(*m_manyOfA);
    }
    SocketConnection &c = m_manyOfA->connection();
    if (nameless) {
        c.execute(QStringLiteral("CommandQry"), QStringLiteral("insert into DrugInfo (Drug_ID,DrugNo,PY_Code,DrugName,isChecked,RetailMoney,DrugUnit) "
                                                               "values (99999,'99999','A',NULL,'1',10,'盒')"));
        c.execute(QStringLiteral("CommandQry"), QStringLiteral("insert into Stock (Stock_ID,Drug_ID,PasselNO,ValidTime,InStockTotal,Cabinet_ID,"
                                                               "CabinetName) values (99999,99999,'P',dateadd(day,100,getdate()),5,1,'A')"));
    }
    // The guard runs however the function leaves, including through a failed QCOMPARE returning
    // early, so the nameless drug never stays in the shared shop for later rows.
    const auto forgetNameless = qScopeGuard([&] {
        if (nameless)
            c.execute(QStringLiteral("CommandQry"), QStringLiteral("delete from Stock where Stock_ID=99999; delete from DrugInfo where Drug_ID=99999"));
    });
    RetailTill till(m_manyOfA->connection(), kUser);
    const ResultSet first = till.lookUpFirstScreen(StockLookUp(kind), text, cabinets, likePrefix);
    const ResultSet whole = till.lookUp(StockLookUp(kind), text, cabinets, likePrefix);
    // An empty head without the nameless drug marks a key that has no first screen.
    if (head.isEmpty() && !nameless) {
        QCOMPARE(first.rowCount(), 0);
        return;
    }
    QVERIFY(whole.rowCount() > 0);
    // A screen of rows, or the whole list where it is shorter, as with the forty drugs of B.
    QCOMPARE(first.rowCount(), qMin(whole.rowCount(), RetailTill::kFirstScreenRows));
    QCOMPARE(first.columnCount(), whole.columnCount());
    for (int column = 0; column < whole.columnCount(); ++column)
        QCOMPARE(first.columns.at(column).name, whole.columns.at(column).name);
    // Rows that sort alike share name and validity; this key is what the two lists must agree on
    // position by position.
    const auto sortKey = [](const ResultSet &r, int row) -> QString {
        return resultText(r, row, "DrugName") + QLatin1Char('|') + test::cellText(r.value(row, QStringLiteral("ValidTime")));
    };
    QSet<QString> firstRows, wholeRows;
    for (int row = 0; row < first.rowCount(); ++row) {
        QCOMPARE(sortKey(first, row), sortKey(whole, row));
        const auto line = [row](const ResultSet &r) -> QString {
            QStringList cells;
            for (const QVariant &v : r.row(row))
                cells << test::cellText(v);
            return cells.join(QLatin1Char('|'));
        };
        firstRows << line(first);
        wholeRows << line(whole);
    }
    // The sets are taken over the same prefix of both lists, so rows that sort alike may be
    // permuted, but the screen must hold exactly the rows the whole list begins with.
    QCOMPARE(firstRows, wholeRows);
    // For the nameless drug the head is the empty text its NULL name reads as, and it comes before
    // every name.
    QCOMPARE(resultText(first, 0, "DrugName"), head);
}

// Checkout cases, chosen per data row; a scenario adds lines or changes cash and membership before
// the common checks.
enum Scenario { WalkInExact, WalkInShort, MemberDiscount, OnAccount, OnAccountRefused, TwoLinesOneBatch, NegativeRemoval,
                HeldBillUntouched, SplitAddAllOn, SplitAddAllOff };

void TestRetailTill::checkout_data()
{
    QTest::addColumn<int>("scenario");
    QTest::addColumn<bool>("posted");
    QTest::addColumn<QString>("due");
    QTest::addColumn<int>("detailRows");
    QTest::addColumn<double>("stockLeft");
    QTest::addColumn<int>("partRows");
    QTest::addColumn<double>("packLeft");
    QTest::addColumn<double>("consume");
    QTest::addColumn<double>("receive");

    // Batch of 10 at 12.50; a member with 90 %; an open pack of 20 units at 1.50.
    QTest::newRow("walk-in, exact cash") << int(WalkInExact) << true << "25.00" << 1 << 8.0 << 0 << 20.0 << 0.0 << 0.0;
    QTest::newRow("walk-in, 0.01 short") << int(WalkInShort) << false << "25.00" << 0 << 10.0 << 0 << 20.0 << 0.0 << 0.0;
    QTest::newRow("member with discount") << int(MemberDiscount) << true << "22.50" << 1 << 8.0 << 0 << 20.0 << 22.5 << 0.0;
    QTest::newRow("member on account") << int(OnAccount) << true << "22.50" << 1 << 8.0 << 0 << 20.0 << 22.5 << 2.5;
    QTest::newRow("member short, no right") << int(OnAccountRefused) << false << "22.50" << 0 << 10.0 << 0 << 20.0 << 0.0 << 0.0;
    QTest::newRow("two lines of one batch") << int(TwoLinesOneBatch) << true << "62.50" << 2 << 5.0 << 0 << 20.0 << 0.0 << 0.0;
    // Lines of 2 and 3 with the second removed as a negative copy: three detail rows, a net of 2
    // from stock, and a smallest SaleAmount of -3.
    QTest::newRow("negative-copy removal") << int(NegativeRemoval) << true << "25.00" << 3 << 8.0 << 0 << 20.0 << 0.0 << 0.0;
    QTest::newRow("a held bill untouched") << int(HeldBillUntouched) << true << "25.00" << 1 << 8.0 << 0 << 20.0 << 0.0 << 0.0;
    // With AddAll on, the split line also gets a SaleDetail row, 2 rather than 1; PartSaleDetail
    // gets its one row either way.
    QTest::newRow("split pack, AddAll on") << int(SplitAddAllOn) << true << "29.50" << 2 << 8.0 << 1 << 17.0 << 0.0 << 0.0;
    QTest::newRow("split pack, AddAll off") << int(SplitAddAllOff) << true << "29.50" << 1 << 8.0 << 1 << 17.0 << 0.0 << 0.0;
}

void TestRetailTill::checkout()
{
    QFETCH(int, scenario);
    QFETCH(bool, posted);
    QFETCH(QString, due);
    QFETCH(int, detailRows);
    QFETCH(double, stockLeft);
    QFETCH(int, partRows);
    QFETCH(double, packLeft);
    QFETCH(double, consume);
    QFETCH(double, receive);

    test::TillFixture shop;
    const int batch = shop.addBatch(QStringLiteral("阿莫西林"), QStringLiteral("6901"), 10, 12.5, 8);
    const int pack = shop.addOpenPack(batch, 20, 1.5);
    const int memberId = shop.addMember(QStringLiteral("8001"), 90);
    // Only the member scenarios reprice the bill and pass the member's key; the others check out
    // as walk-ins.
    const bool member = scenario == MemberDiscount || scenario == OnAccount || scenario == OnAccountRefused;
    RetailTill till(shop.connection(), kUser);
    till.startBill();

    QString heldBill;
    // The held bill is filled and held before the bill under test starts, so checkout must leave
    // the held line of 1 alone.
    if (scenario == HeldBillUntouched) {
        addWholeLine(shop, till, batch, QStringLiteral("1"));
        heldBill = till.billNo();
        till.holdBill();
    }
    addWholeLine(shop, till, batch, QStringLiteral("2"));
    if (scenario == TwoLinesOneBatch)
        addWholeLine(shop, till, batch, QStringLiteral("3"));
    if (scenario == NegativeRemoval) {
        addWholeLine(shop, till, batch, QStringLiteral("3"));
        const ResultSet lines = till.billLines();
        // Row 1 is the line of 3; true asks for removal by a negative copy rather than by deleting
        // the row.
        till.removeLine(lines.value(1, QStringLiteral("Temp_ID")).toInt(), true);
    }
    if (scenario == SplitAddAllOn || scenario == SplitAddAllOff)
        addSplitLine(shop, till, batch, pack, 3, 1.5);
    if (member)
        till.repriceForCustomer(true, memberId, 90);

    // 24.99 is a cent short of 25.00, and 20 is short of the member's 22.50; every other scenario
    // pays exactly the amount due.
    const QString cash = scenario == WalkInShort ? QStringLiteral("24.99")
        : scenario == OnAccount || scenario == OnAccountRefused ? QStringLiteral("20")
                                                                : due;
    CheckoutInput input = inputFor(till, cash, member ? QStringLiteral("90") : QStringLiteral("100"), member, member ? memberId : 0,
                                   cardPayCode(shop));
    // recordSplitSales is off only for SplitAddAllOff.
    input.recordSplitSales = scenario != SplitAddAllOff;
    QCOMPARE(money(input.totalAfter), due);
    // judgeCash decides whether the cash may be posted; its last argument grants the right to put
    // the rest on account, given only in the OnAccount scenario.
    const CashJudgement judgement = RetailTill::judgeCash(input.cash, input.totalAfter, member, scenario == OnAccount);
    // Posting goes ahead on enough cash or on a question about account, matching the row's posted
    // column.
    QCOMPARE(judgement == CashJudgement::Enough || judgement == CashJudgement::AskOnAccount, posted);
    const QString bill = till.billNo();
    if (posted) {
        // Only rows that post call checkout; the rest check below that nothing was written and the
        // stock still reads 10.
        const QString serial = till.checkout(input);
        // The returned serial is SaleTotal's AutoID for this bill, compared as text.
        QCOMPARE(serial, QString::number(shop.scalar(QStringLiteral("select AutoID from SaleTotal where sale_id='%1'").arg(bill))));
        QCOMPARE(shop.scalar(QStringLiteral("select trueMoney from SaleTotal where sale_id='%1'").arg(bill)), due.toDouble());
        QCOMPARE(shop.scalar(QStringLiteral("select ShouMoney from SaleTotal where sale_id='%1'").arg(bill)), cash.toDouble());
        // A posted bill's number is recorded in BillNumbers exactly once, and its live lines leave
        // SaleTemp.
        QCOMPARE(shop.scalar(QStringLiteral("select count(*) from BillNumbers where BillNo='%1'").arg(bill)), 1.0);
        QCOMPARE(shop.scalar(QStringLiteral("select count(*) from SaleDetail where Sale_ID='%1' and PayCode='%2'").arg(bill, cardPayCode(shop))),
                 double(detailRows));
        QCOMPARE(shop.scalar(QStringLiteral("select count(*) from SaleTemp where Sale_ID='%1'").arg(bill)), 0.0);
    }
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from SaleTotal")), posted ? 1.0 : 0.0);
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from SaleDetail")), double(detailRows));
    QCOMPARE(shop.scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(batch)), stockLeft);
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from PartSaleDetail")), double(partRows));
    QCOMPARE(shop.scalar(QStringLiteral("select StockAmount from PartStockInfo where AutoIndex=%1").arg(pack)), packLeft);
    // A CustomerDetail row appears only when the member consumed something, and it carries the
    // amount due.
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from CustomerDetail")), consume > 0 ? 1.0 : 0.0);
    QCOMPARE(shop.scalar(QStringLiteral("select Consume from Customer where Customer_ID=%1").arg(memberId)), consume);
    QCOMPARE(shop.scalar(QStringLiteral("select Receive from Customer where Customer_ID=%1").arg(memberId)), receive);
    if (consume > 0)
        QCOMPARE(shop.scalar(QStringLiteral("select TotalMoney from CustomerDetail where ActionMemo='a' and Sale_ID='%1'").arg(bill)), consume);
    if (scenario == NegativeRemoval)
        QCOMPARE(shop.scalar(QStringLiteral("select min(SaleAmount) from SaleDetail")), -3.0);
    if (scenario == HeldBillUntouched)
        QCOMPARE(shop.scalar(QStringLiteral("select SaleAmount from SaleTemp where Sale_ID='%1' and HangIt=1").arg(heldBill)), 1.0);
}

// The cash row's change is worked out from the cash and the amount due, to the cent, whatever a
// box of the window held.
void TestRetailTill::theChangeIsTheTillsOwn_data()
{
    QTest::addColumn<QString>("cash");
    QTest::addColumn<bool>("member");
    QTest::addColumn<double>("change");
    // Two at 12.50: 25.00, or 22.50 for the member at 90 %.
    QTest::newRow("paid over") << QStringLiteral("30") << false << 5.0;
    QTest::newRow("paid exactly") << QStringLiteral("25.00") << false << 0.0;
    QTest::newRow("cash typed finer than a cent") << QStringLiteral("25.004") << false << 0.0;
    QTest::newRow("member paid over") << QStringLiteral("50") << true << 27.5;
    QTest::newRow("member short, the rest on account") << QStringLiteral("20") << true << -2.5;
}

void TestRetailTill::theChangeIsTheTillsOwn()
{
    QFETCH(QString, cash);
    QFETCH(bool, member);
    QFETCH(double, change);

    test::TillFixture shop;
    const int batch = shop.addBatch(QStringLiteral("阿莫西林"), QStringLiteral("6901"), 10, 12.5, 8);
    const int memberId = shop.addMember(QStringLiteral("8001"), 90);
    RetailTill till(shop.connection(), kUser);
    till.startBill();
    addWholeLine(shop, till, batch, QStringLiteral("2"));
    if (member)
        till.repriceForCustomer(true, memberId, 90);
    const QString bill = till.billNo();
    // Without a pay code the input goes to checkout unchecked by judgeCash, so the short member
    // cash is taken as given.
    till.checkout(inputFor(till, cash, member ? QStringLiteral("90") : QStringLiteral("100"), member, member ? memberId : 0));
    QCOMPARE(shop.scalar(QStringLiteral("select ZhaoMoney from SaleTotal where sale_id='%1'").arg(bill)), change);
    // Receive holds the shortfall only when the change is negative, otherwise 0.
    QCOMPARE(shop.scalar(QStringLiteral("select Receive from Customer where Customer_ID=%1").arg(memberId)), change < 0 ? -change : 0.0);
}

void TestRetailTill::aFailedPostingWritesNothing()
{
    test::TillFixture shop;
    const int batch = shop.addBatch(QStringLiteral("阿莫西林"), QStringLiteral("6901"), 10, 12.5, 8);
    // An open pack from the same batch, so the posting touches both the batch and the pool.
    const int pack = shop.addOpenPack(batch, 20, 1.5);
    RetailTill till(shop.connection(), kUser);
    till.startBill();
    addWholeLine(shop, till, batch, QStringLiteral("2"));
    addSplitLine(shop, till, batch, pack, 3, 1.5);
    // The input is built before the tables are dropped, while the bill's lines can still be read.
    const CheckoutInput input = inputFor(till, QStringLiteral("50"), QStringLiteral("100"), false, 0);
    // The pool update, the last stock statement, fails.
    shop.connection().execute(QStringLiteral("CommandQry"), QStringLiteral("DROP VIEW ViewPartOutinfo"));
    shop.connection().execute(QStringLiteral("CommandQry"), QStringLiteral("DROP TABLE PartStockInfo"));
    // Checkout must throw DataError; the checks that follow show every earlier write was undone.
    QVERIFY_THROWS_EXCEPTION(DataError, till.checkout(input));
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from SaleTotal")), 0.0);
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from SaleDetail")), 0.0);
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from PartSaleDetail")), 0.0);
    // The batch keeps its 10, the bill's two lines stay live with HangIt 0, and no bill number was
    // recorded, so the same bill can be checked out again.
    QCOMPARE(shop.scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(batch)), 10.0);
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from SaleTemp where HangIt=0 and Sale_ID='%1'").arg(till.billNo())), 2.0);
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from BillNumbers where BillNo='%1'").arg(till.billNo())), 0.0);
}

void TestRetailTill::aBillPaidAtAnotherTillIsNotPaidAgain()
{
    test::TillFixture shop;
    const int batch = shop.addBatch(QStringLiteral("阿莫西林"), QStringLiteral("6901"), 10, 12.5, 8);
    // A second connection, so the two tills are separate sessions on one database.
    std::unique_ptr<SocketConnection> other = shop.set().connectAgain();
    // One cashier at two tills takes up the same held bill at both.
    RetailTill here(shop.connection(), kUser);
    RetailTill there(*other, kUser);
    here.startBill();
    addWholeLine(shop, here, batch, QStringLiteral("2"));
    const QString held = here.billNo();
    here.holdBill();
    // Both tills take back the same held bill before either checks out.
    here.takeBack(held, kUser);
    there.takeBack(held, kUser);
    // One input serves both checkouts; the second must fail on the bill already paid, not on its
    // amounts.
    const CheckoutInput input = inputFor(here, QStringLiteral("50"), QStringLiteral("100"), false, 0);
    here.checkout(input);
    try {
        there.checkout(input);
        QFAIL("the bill was paid twice");
    } catch (const DataError &e) {
        // A System error whose first line is the till's own message and whose following lines
        // carry the server's text.
        QVERIFY(e.words() == DataError::Words::System);
        QCOMPARE(e.message().section(QLatin1Char('\n'), 0, 0), QStringLiteral("此单据已在其它收款台结算，不能重复结算！"));
        QVERIFY(!e.message().section(QLatin1Char('\n'), 1).isEmpty()); // the server's words below
    }
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from SaleTotal")), 1.0);
    // Stock fell once, by 2, so the second attempt changed nothing.
    QCOMPARE(shop.scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(batch)), 8.0);
}

void TestRetailTill::holdTakeBackAndDelete()
{
    test::TillFixture shop;
    const int batch = shop.addBatch(QStringLiteral("阿莫西林"), QStringLiteral("6901"), 10, 12.5, 8);
    RetailTill till(shop.connection(), kUser);
    // A colleague on the same connection under another operator code; every query below is made
    // with kUser.
    RetailTill colleague(shop.connection(), QStringLiteral("B02"));
    colleague.startBill();
    addWholeLine(shop, colleague, batch, QStringLiteral("1"));
    colleague.holdBill();

    till.startBill();
    addWholeLine(shop, till, batch, QStringLiteral("2"));
    const QString first = till.billNo();
    // Holding starts a new, empty bill under a new number.
    till.holdBill();
    QVERIFY(till.billNo() != first);
    QCOMPARE(till.billLines().rowCount(), 0);
    addWholeLine(shop, till, batch, QStringLiteral("4"));
    const QString second = till.billNo();
    till.holdBill();

    const ResultSet held = till.heldBills(kUser);
    QCOMPARE(held.rowCount(), 2); // the colleague's held bill is never listed
    QCOMPARE(till.heldLines(first, kUser).rowCount(), 1);
    // Another operator's bill shows no lines through kUser.
    QCOMPARE(till.heldLines(colleague.billNo(), kUser).rowCount(), 0);

    till.deleteHeldBill(second, kUser);
    // Deleting another operator's held bill leaves it in place, as the count of the colleague's
    // held rows confirms.
    till.deleteHeldBill(colleague.billNo(), kUser); // another user's bill: nothing
    QCOMPARE(till.heldBills(kUser).rowCount(), 1);
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from SaleTemp where Oper_ID='B02' and HangIt=1")), 1.0);

    // Taking back restores the held bill's number and its line of 2 at 12.50, 25.0 in all, and it
    // leaves the held list.
    till.takeBack(first, kUser);
    QCOMPARE(till.billNo(), first);
    const ResultSet lines = till.billLines();
    QCOMPARE(lines.rowCount(), 1);
    QCOMPARE(RetailTill::totals(lines).totalAfter, 25.0);
    QCOMPARE(till.heldBills(kUser).rowCount(), 0);
}

void TestRetailTill::dosesScaleTheLines()
{
    test::TillFixture shop;
    // 当归 has a stock of 5, so scaling its line of 2 to 6 exceeds it.
    const int a = shop.addBatch(QStringLiteral("当归"), QStringLiteral("7001"), 5, 2, 1);
    const int b = shop.addBatch(QStringLiteral("黄芪"), QStringLiteral("7002"), 50, 3, 1);
    RetailTill till(shop.connection(), kUser);
    till.startBill();
    addWholeLine(shop, till, a, QStringLiteral("2"));
    addWholeLine(shop, till, b, QStringLiteral("1"));
    // Reads the SaleAmount of both lines in bill order.
    auto amounts = [&] {
        const ResultSet lines = till.billLines();
        return QList<double>{lines.value(0, QStringLiteral("SaleAmount")).toDouble(), lines.value(1, QStringLiteral("SaleAmount")).toDouble()};
    };
    // setDoses(from, to) multiplies each quantity by to/from: from 1 to 3 gives 6 and 3. It
    // answers the name of any drug whose stock the new quantity exceeds, and the scaled quantities
    // are kept.
    QCOMPARE(till.setDoses(1, 3), QStringLiteral("当归")); // 6 of 5: named, the quantities stay
    QCOMPARE(amounts(), (QList<double>{6, 3}));
    // From 3 doses to 2: 6/3·2 = 4 and 3/3·2 = 2, both within stock, so no name is returned.
    QCOMPARE(till.setDoses(3, 2), QString());
    QCOMPARE(amounts(), (QList<double>{4, 2}));
    // Zero doses throw DataError and leave the quantities at 4 and 2.
    QVERIFY_THROWS_EXCEPTION(DataError, till.setDoses(2, 0));
    QCOMPARE(amounts(), (QList<double>{4, 2}));
}

void TestRetailTill::memberRepricing()
{
    test::TillFixture shop;
    // The eighth argument is the member price, 11 here and 48 for the drug without discount; the
    // final true marks that drug as taking no discount.
    const int plain = shop.addBatch(QStringLiteral("阿莫西林"), QStringLiteral("6901"), 10, 12.5, 8, 365, 1, 11);
    const int noDiscount = shop.addBatch(QStringLiteral("胰岛素"), QStringLiteral("6902"), 10, 50, 30, 365, 1, 48, true);
    const int pack = shop.addOpenPack(plain, 20, 1.5);
    const int memberId = shop.addMember(QStringLiteral("8001"), 90);
    RetailTill till(shop.connection(), kUser);
    till.startBill();
    addWholeLine(shop, till, plain, QStringLiteral("1"));
    addWholeLine(shop, till, noDiscount, QStringLiteral("1"));
    addSplitLine(shop, till, plain, pack, 2, 1.5);
    // The split line gets its own 95, so the check below shows that repricing leaves split lines
    // alone.
    shop.connection().execute(QStringLiteral("CommandQry"),
                              QStringLiteral("update SaleTemp set Discount=95 where Part_ID>0")); // the split tab's own discount

    // The plain line takes the member price of 11 and the rate of 90 and is tied to the member.
    // The no-discount line takes its member price of 48 but keeps 100, and the split line keeps
    // its 95.
    till.repriceForCustomer(true, memberId, 90);
    ResultSet lines = till.billLines();
    auto at = [&](int row, const char *column) { return lines.value(row, QLatin1String(column)).toDouble(); };
    QCOMPARE(at(0, "OutPrice"), 11.0);
    QCOMPARE(at(0, "Discount"), 90.0);
    QCOMPARE(at(0, "Customer_ID"), double(memberId));
    QCOMPARE(at(1, "OutPrice"), 48.0);
    QCOMPARE(at(1, "Discount"), 100.0);
    QCOMPARE(at(2, "Discount"), 95.0);

    // Unticking restores the retail 12.50, a rate of 100 and no customer on the plain line.
    till.repriceForCustomer(false, 0, 100);
    lines = till.billLines();
    QCOMPARE(at(0, "OutPrice"), 12.5);
    QCOMPARE(at(0, "Discount"), 100.0);
    QCOMPARE(at(0, "Customer_ID"), 0.0);
}

QWN_TEST_GUILESS_MAIN(TestRetailTill)
#include "tst_retailtill.moc"
