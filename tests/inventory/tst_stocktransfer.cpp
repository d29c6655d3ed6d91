#include "common/BatchWithdrawal.h"
#include "common/ServerTime.h"
#include "data/DataError.h"
#include "inventory/StockList.h"
#include "inventory/StockTransfer.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

#include <numeric>

using namespace qwn;

// Warehouse transfers against a small shop: staging with its checks, removing one line, shipping
// whole and part lines, a failed shipping, closing with staged lines, and the query statements.
class TestStockTransfer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void lineChecks_data();
    void lineChecks();
    void quantityLimit_data();
    void quantityLimit();
    void shipping_data();
    void shipping();
    void aWholeBatchMovesAsItStands_data();
    void aWholeBatchMovesAsItStands();
    void aLineSendsItsBatchOnlyFromWhereItLies_data();
    void aLineSendsItsBatchOnlyFromWhereItLies();
    void stagingRefusesWhatShippingWould_data();
    void stagingRefusesWhatShippingWould();
    void stagedLinesListInTheOrderAdded();
    void removingOneOfTwoLinesOfOneBatchKeepsTheOther();
    void discardLeavesNoRows();
    void aFailedShippingLeavesEveryBatch();
    void twoWindowsStageUnderTwoNumbers();
    void queryListsShippedBillsOnly();
    void queryListsTheFirst10000();
    void queryTakesItsFirstAndLastDay();
    void stockListStatements_data();
    void stockListStatements();
    void stockListsFirstExpiringFirst_data();
    void stockListsFirstExpiringFirst();
};

namespace {

std::unique_ptr<test::AccountSetFixture> shop;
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

QStringList rows(const Sql &sql)
{
    return test::queryRows(db(), sql.text());
}

// Batch 1 of drug 1 "阿莫西林": 10 in 甲 (warehouse 1) at 2.5; the drug's prices 8 retail, 7
// wholesale, commission 0.5 and rebate 0.2. Batch 2 of the same drug: 5.5 in 甲.
void addShop()
{
    run(QStringLiteral("insert into Cabinet (Name) values ('甲')"));
    run(QStringLiteral("insert into Cabinet (Name) values ('乙')"));
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, Manufacturer, PY_Code, RetailMoney, TradePrice, DeDuctMoney, ReturnMoney) "
                       "values ('D1', '阿莫西林', '0.25g', '甲厂', 'AMXL', 8, 7, 0.5, 0.2)"));
    run(QStringLiteral("insert into Stock (Stock_ID, InStock_ID, Drug_ID, PasselNO, ValidTime, InStockTotal, InPrice, CabinetName, Cabinet_ID, Quality) "
                       "values (1, 'CR1', 1, 'P1', '2030-01-01', 10, 2.5, '甲', 1, '合格')"));
    run(QStringLiteral("insert into Stock (Stock_ID, InStock_ID, Drug_ID, PasselNO, ValidTime, InStockTotal, InPrice, CabinetName, Cabinet_ID, Quality) "
                       "values (2, 'CR1', 1, 'P2', '2030-01-01', 5.5, 2, '甲', 1, '合格')"));
    // The staging keys start beyond the batches, as the stock-in leaves them.
    for (int i = 0; i < 10; ++i)
        run(QStringLiteral("insert into StockInfoTemp (InStock_ID) values ('X')"));
    run(QStringLiteral("delete from StockInfoTemp"));
}

TransferLine line(double quantity, double listed = 10, int stockId = 1)
{
    TransferLine l;
    l.stockId = stockId;
    l.quantity = quantity;
    l.listedTotal = listed;
    l.sendingName = QStringLiteral("甲");
    l.receivingName = QStringLiteral("乙");
    l.receivingId = 2;
    l.userName = QStringLiteral("系统管理员");
    l.handlerName = QStringLiteral("张三");
    return l;
}

double stockOf(int stockId)
{
    return scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(stockId)).toDouble();
}

int count(const QString &table)
{
    return scalar(QStringLiteral("select count(*) from ") + table).toInt();
}

} // namespace

void TestStockTransfer::init()
{
    shop = std::make_unique<test::AccountSetFixture>();
    addShop();
}

void TestStockTransfer::cleanup()
{
    shop.reset();
}

void TestStockTransfer::lineChecks_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("listed"); // the batch's stock as the list shows it
    QTest::addColumn<QString>("receiving");
    QTest::addColumn<QString>("text"); // empty: the line may be added
    QTest::addColumn<int>("focus");
    QTest::newRow("no quantity") << 0.0 << 10.0 << QString() << QStringLiteral("请输入调拔数量!") << int(TransferBox::Quantity);
    QTest::newRow("a negative quantity") << -3.0 << 10.0 << QStringLiteral("乙") << QStringLiteral("请输入调拔数量!") << int(TransferBox::Quantity);
    QTest::newRow("above the list") << 10.5 << 10.0 << QString() << QStringLiteral("调拔数量不能超过:10") << int(TransferBox::Quantity);
    // A stored rest is named as a plain figure, never in the exponent form ("5E-5").
    QTest::newRow("above a rest of 5E-5") << 1.0 << 5e-5 << QString() << QStringLiteral("调拔数量不能超过:0.00005") << int(TransferBox::Quantity);
    QTest::newRow("no receiving warehouse") << 4.0 << 10.0 << QStringLiteral(" ") << QStringLiteral("收贷仓库?") << int(TransferBox::Receiving);
    QTest::newRow("fine") << 10.0 << 10.0 << QStringLiteral("乙") << QString() << -1;
    // The list shows 0.7 less 0.4 as 0.3; the box offers 0.3, which the batch holds.
    QTest::newRow("all of a rest a hair below its figure") << 0.3 << 0.7 - 0.4 << QStringLiteral("乙") << QString() << -1;
}

void TestStockTransfer::lineChecks()
{
    QFETCH(double, quantity);
    QFETCH(double, listed);
    QFETCH(QString, receiving);
    QFETCH(QString, text);
    QFETCH(int, focus);
    const auto refusal = transferLineRefusal(quantity, listed, receiving);
    QCOMPARE(refusal.has_value(), !text.isEmpty());
    if (refusal) {
        QCOMPARE(refusal->text, text);
        QCOMPARE(int(refusal->focus), focus);
    }
}

void TestStockTransfer::quantityLimit_data()
{
    QTest::addColumn<double>("stock");
    QTest::addColumn<int>("limit");
    QTest::newRow("whole") << 10.0 << 10;
    QTest::newRow("a half cut") << 5.5 << 5;
    QTest::newRow("below one: no bound") << 0.5 << 0;
    QTest::newRow("a hair below 3 (4.1 less 1.1)") << 4.1 - 1.1 << 3;
}

void TestStockTransfer::quantityLimit()
{
    QFETCH(double, stock);
    QFETCH(int, limit);
    QCOMPARE(transferQuantityLimit(stock), limit);
}

void TestStockTransfer::shipping_data()
{
    QTest::addColumn<QList<double>>("quantities"); // lines of batch 1 (listed 10)
    QTest::addColumn<QList<int>>("flags");
    QTest::addColumn<QString>("sourceAfter");       // quantity|warehouse|warehouse key of batch 1
    QTest::addColumn<QList<double>>("newBatches");   // quantities of the new batches in 乙
    QTest::newRow("whole batch moves") << QList<double>{10} << QList<int>{2} << QStringLiteral("10|乙|2") << QList<double>{};
    QTest::newRow("4 of 10") << QList<double>{4} << QList<int>{0} << QStringLiteral("6|甲|1") << QList<double>{4};
    QTest::newRow("4 then 6") << QList<double>{4, 6} << QList<int>{0, 0} << QStringLiteral("0|甲|1") << QList<double>{4, 6};
}

void TestStockTransfer::shipping()
{
    QFETCH(QList<double>, quantities);
    QFETCH(QList<int>, flags);
    QFETCH(QString, sourceAfter);
    QFETCH(QList<double>, newBatches);

    StockTransfer transfer(db(), kUser);
    QList<int> keys;
    for (double q : quantities) {
        const StockTransfer::AddResult added = transfer.add(line(q));
        QVERIFY2(added.refusal.isEmpty(), qPrintable(added.refusal));
        keys << added.stagingKey;
    }
    const QString number = transfer.number();
    QVERIFY(number.startsWith(QStringLiteral("DB")));
    QStringList staged;
    for (int i = 0; i < keys.size(); ++i)
        staged << QStringLiteral("%1|1|%2").arg(keys.at(i)).arg(flags.at(i));
    QCOMPARE(rows(QStringLiteral("select Stock_ID, Stock_ID2, Flag from StockInfoTemp order by Stock_ID")), staged);
    QCOMPARE(count(QStringLiteral("StockTiaoBo where TiaoBoDate is null")), quantities.size());
    QCOMPARE(rows(QStringLiteral("select sum(InstockTotal) from (") + transfer.stagedLinesStatement() + QStringLiteral(") V")).value(0).toDouble(),
             std::accumulate(quantities.begin(), quantities.end(), 0.0));

    QVERIFY(transfer.ship());
    QVERIFY(!transfer.reserved());
    QCOMPARE(rows(QStringLiteral("select InStockTotal, CabinetName, Cabinet_ID from Stock where Stock_ID=1")), QStringList{sourceAfter});
    QStringList expected;
    for (int i = 0; i < newBatches.size(); ++i)
        expected << QStringLiteral("%1|%2|%3|乙|2|1|P1|8|7|0.5|0.2").arg(keys.at(i)).arg(number).arg(newBatches.at(i));
    QCOMPARE(rows(QStringLiteral("select Stock_ID, inStock_ID, InStockTotal, CabinetName, Cabinet_ID, Drug_ID, PasselNO, RetailMoney, TradePrice, "
                                 "DeDuctMoney, ReturnMoney from Stock where Stock_ID>2 order by Stock_ID")),
             expected);
    QCOMPARE(count(QStringLiteral("StockInfoTemp")), 0);
    // Stamped with the server's day; the number is now a registered one.
    const QDate today = serverNow(db()).date();
    QCOMPARE(count(QStringLiteral("StockTiaoBo where TiaoBoDate=") + Sql::text(today.toString(QStringLiteral("yyyy-MM-dd"))).text()),
             quantities.size());
    QCOMPARE(count(QStringLiteral("BillNumbers where BillNo=") + Sql::text(number).text()), 1);
    // Nothing staged: shipping does nothing; the next bill's first line takes a new number.
    QVERIFY(!transfer.ship());
    transfer.add(line(1, 5.5, 2));
    QVERIFY(transfer.number() != number);
}

void TestStockTransfer::aWholeBatchMovesAsItStands_data()
{
    QTest::addColumn<QList<double>>("parts"); // part lines of batch 1 staged after its whole line
    QTest::addColumn<double>("held");         // batch 1 when the bill ships; NaN: no longer in stock
    QTest::addColumn<QString>("sourceAfter"); // quantity|warehouse|warehouse key of batch 1
    QTest::addColumn<QStringList>("moved");   // the transfer rows' quantity|amount, in the order staged
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("otherBill");      // another bill staged it whole too and shipped first
    const QString drug = QStringLiteral("阿莫西林");
    const QString batch = QStringLiteral("P1");
    QTest::newRow("sold after it was staged") << QList<double>{} << 9.0 << QStringLiteral("9|乙|2") << QStringList{QStringLiteral("9|22.5")}
                                              << QString() << false;
    // The part lines leave the batch before it moves.
    QTest::newRow("with part lines of it") << QList<double>{1.5, 2.5} << 13.0 << QStringLiteral("9|乙|2")
                                           << QStringList{QStringLiteral("9|22.5"), QStringLiteral("1.5|3.75"), QStringLiteral("2.5|6.25")}
                                           << QString() << false;
    QTest::newRow("part lines beyond what it holds") << QList<double>{1.5, 2.5} << 3.5 << QString() << QStringList()
                                                     << BatchWithdrawal::shortText(drug, batch, 4, 3.5) << false;
    QTest::newRow("no longer in stock") << QList<double>{} << qQNaN() << QString() << QStringList() << BatchWithdrawal::goneText(1) << false;
    // Nothing left to move: it would move as 0 or less.
    QTest::newRow("sold down to nothing") << QList<double>{} << 0.0 << QString() << QStringList() << BatchWithdrawal::wholeShortText(drug, batch, 0, 0)
                                          << false;
    QTest::newRow("sold below nothing") << QList<double>{} << -2.0 << QString() << QStringList() << BatchWithdrawal::wholeShortText(drug, batch, 0, -2)
                                        << false;
    QTest::newRow("part lines take all it holds") << QList<double>{1.5, 2.5} << 4.0 << QString() << QStringList()
                                                  << BatchWithdrawal::wholeShortText(drug, batch, 4, 4) << false;
    // The other bill moved it to 乙: it would leave 甲 twice.
    QTest::newRow("moved by another bill first") << QList<double>{} << 10.0 << QString() << QStringList()
                                                 << BatchWithdrawal::elsewhereText(drug, batch, QStringLiteral("甲")) << true;
}

// A line that takes a whole batch moves the batch itself, with whatever it holds when the bill
// ships: a sale from it since it was staged takes nothing from the transfer. It must still lie in
// the warehouse it was staged from and hold more than the bill's part lines of it; otherwise the
// bill is refused, naming the batch, and nothing moves.
void TestStockTransfer::aWholeBatchMovesAsItStands()
{
    QFETCH(QList<double>, parts);
    QFETCH(double, held);
    QFETCH(QString, sourceAfter);
    QFETCH(QStringList, moved);
    QFETCH(QString, refusal);
    QFETCH(bool, otherBill);
    StockTransfer transfer(db(), kUser);
    QVERIFY(transfer.add(line(10)).refusal.isEmpty());
    auto otherWorkstation = shop->connectAgain();
    StockTransfer other(*otherWorkstation, kUser);
    if (otherBill)
        QVERIFY(other.add(line(10)).refusal.isEmpty());
    // An overflow booked meanwhile makes room for part lines beside the whole one.
    const double raised = 10 + std::accumulate(parts.begin(), parts.end(), 0.0);
    run(QStringLiteral("update Stock set InStockTotal=%1 where Stock_ID=1").arg(raised));
    for (double q : parts)
        QVERIFY(transfer.add(line(q, raised)).refusal.isEmpty());
    QCOMPARE(rows(QStringLiteral("select Flag from StockInfoTemp order by Stock_ID")).value(0), QStringLiteral("2"));
    if (qIsNaN(held))
        run(QStringLiteral("delete from Stock where Stock_ID=1"));
    else
        run(QStringLiteral("update Stock set InStockTotal=%1 where Stock_ID=1").arg(held));
    if (otherBill)
        QVERIFY(other.ship());

    if (!refusal.isEmpty()) {
        const QStringList before = rows(QStringLiteral("select * from Stock order by Stock_ID"))
                                   + rows(QStringLiteral("select * from StockInfoTemp order by Stock_ID"))
                                   + rows(QStringLiteral("select * from StockTiaoBo order by TempStock_ID"));
        try {
            transfer.ship();
            QFAIL("shipped");
        } catch (const DataError &e) {
            QCOMPARE(e.message(), refusal);
        }
        QCOMPARE(rows(QStringLiteral("select * from Stock order by Stock_ID")) + rows(QStringLiteral("select * from StockInfoTemp order by Stock_ID"))
                     + rows(QStringLiteral("select * from StockTiaoBo order by TempStock_ID")),
                 before);
        return;
    }
    QVERIFY(transfer.ship());
    QCOMPARE(rows(QStringLiteral("select InStockTotal, CabinetName, Cabinet_ID from Stock where Stock_ID=1")), QStringList{sourceAfter});
    QStringList newBatches;
    for (double q : parts)
        newBatches << QStringLiteral("%1|乙").arg(q);
    QCOMPARE(rows(QStringLiteral("select InStockTotal, CabinetName from Stock where Stock_ID>2 order by Stock_ID")), newBatches);
    QCOMPARE(rows(QStringLiteral("select TiaoBototal, TiaoBoMoney from StockTiaoBo order by TempStock_ID")), moved);
}

void TestStockTransfer::aLineSendsItsBatchOnlyFromWhereItLies_data()
{
    QTest::addColumn<double>("quantity");   // clerk 742's line of batch 1, 甲 → 丙; 10 takes it whole
    QTest::addColumn<bool>("wholeFirst");   // clerk 741's whole line, 甲 → 乙, ships first
    QTest::addColumn<QString>("refusal");   // of 742's bill
    const QString elsewhere = BatchWithdrawal::elsewhereText(QStringLiteral("阿莫西林"), QStringLiteral("P1"), QStringLiteral("甲"));
    QTest::newRow("part line after the batch moved whole") << 4.0 << true << elsewhere;
    QTest::newRow("whole line after the batch moved whole") << 10.0 << true << elsewhere;
    QTest::newRow("part line before the batch moves whole") << 4.0 << false << QString();
}

// Two clerks stage lines of one batch on two bills; whichever ships second finds the batch as the
// first left it. A line sends the batch only from the warehouse it still lies in, so that the
// transfer rows, replayed from the stock before, give every warehouse what Stock holds in it.
void TestStockTransfer::aLineSendsItsBatchOnlyFromWhereItLies()
{
    QFETCH(double, quantity);
    QFETCH(bool, wholeFirst);
    QFETCH(QString, refusal);
    run(QStringLiteral("insert into Cabinet (Name) values ('丙')"));
    const auto byWarehouse = [] {
        QHash<QString, double> held;
        for (const QString &row : rows(QStringLiteral("select CabinetName, sum(InStockTotal) from Stock group by CabinetName"))) {
            const QStringList cells = row.split(QLatin1Char('|'));
            if (cells.at(1).toDouble() != 0)
                held.insert(cells.at(0), cells.at(1).toDouble());
        }
        return held;
    };
    const QHash<QString, double> before = byWarehouse();

    auto otherWorkstation = shop->connectAgain();
    StockTransfer clerk741(db(), QStringLiteral("741"));
    StockTransfer clerk742(*otherWorkstation, QStringLiteral("742"));
    TransferLine part = line(quantity);
    part.receivingName = QStringLiteral("丙");
    part.receivingId = 3;
    QCOMPARE(clerk742.add(part).refusal, QString());
    QCOMPARE(clerk741.add(line(10)).refusal, QString());
    StockTransfer &first = wholeFirst ? clerk741 : clerk742;
    StockTransfer &second = wholeFirst ? clerk742 : clerk741;
    QVERIFY(first.ship());
    if (refusal.isEmpty()) {
        QVERIFY(second.ship());
    } else {
        const auto everything = [] {
            return rows(QStringLiteral("select * from Stock order by Stock_ID")) + rows(QStringLiteral("select * from StockInfoTemp order by Stock_ID"))
                   + rows(QStringLiteral("select * from StockTiaoBo order by TempStock_ID"));
        };
        const QStringList unshipped = everything();
        try {
            second.ship();
            QFAIL("shipped");
        } catch (const DataError &e) {
            QCOMPARE(e.message(), refusal);
        }
        QCOMPARE(everything(), unshipped);
    }

    QHash<QString, double> replayed = before;
    for (const QString &row : rows(QStringLiteral("select fCabinetName, sCabinetName, TiaoBototal from StockTiaoBo where TiaoBoDate is not null"))) {
        const QStringList cells = row.split(QLatin1Char('|'));
        replayed[cells.at(0)] -= cells.at(2).toDouble();
        replayed[cells.at(1)] += cells.at(2).toDouble();
    }
    replayed.removeIf([](const auto &held) { return held.value() == 0; });
    QCOMPARE(replayed, byWarehouse());
}

void TestStockTransfer::stagingRefusesWhatShippingWould_data()
{
    QTest::addColumn<double>("held");             // batch 1 when the lines are added; NaN: no longer in stock
    QTest::addColumn<QString>("lies");            // the warehouse batch 1 lies in then; the lines send it from 甲
    QTest::addColumn<double>("listed");           // batch 1 as listed: a line of this quantity takes it whole
    QTest::addColumn<QList<double>>("quantities"); // the lines added, in order
    QTest::addColumn<QStringList>("refusals");     // what 添加 says to each; empty: staged
    QTest::addColumn<double>("stockAfter");        // batch 1 after shipping (0 when it is gone)
    QTest::addColumn<QString>("cabinetAfter");
    const QString drug = QStringLiteral("阿莫西林");
    const QString batch = QStringLiteral("P1");
    const QString beyond = drug + QStringLiteral("-发货仓中发货数量不够,可能部分已添入调拨单中!");
    const QString jia = QStringLiteral("甲");
    QTest::newRow("4 then 7 of 10") << 10.0 << jia << 10.0 << QList<double>{4, 7} << QStringList{QString(), beyond} << 6.0 << jia;
    QTest::newRow("sold since it was listed") << 5.0 << jia << 10.0 << QList<double>{4, 2, 1} << QStringList{QString(), beyond, QString()}
                                              << 0.0 << jia;
    // Tenths add up a hair above the batch in binary; the batch is left at exactly 0.
    QTest::newRow("tenths to the batch") << 47.6 << jia << 47.6 << QList<double>{0.1, 34.2, 13.3} << QStringList{QString(), QString(), QString()}
                                         << 0.0 << jia;
    QTest::newRow("a tenth above the batch") << 47.6 << jia << 47.6 << QList<double>{24, 23.7} << QStringList{QString(), beyond} << 23.6 << jia;
    // A whole line moves what the part lines leave, which must be something.
    QTest::newRow("whole beside its part lines") << 10.0 << jia << 10.0 << QList<double>{4, 10} << QStringList{QString(), QString()} << 6.0
                                                 << QStringLiteral("乙");
    QTest::newRow("part lines leave nothing to move whole") << 10.0 << jia << 10.0 << QList<double>{10, 9.5, 0.5}
                                                            << QStringList{QString(), QString(), BatchWithdrawal::wholeShortText(drug, batch, 10, 10)}
                                                            << 0.5 << QStringLiteral("乙");
    QTest::newRow("tenths leave nothing to move whole") << 47.6 << jia << 47.6 << QList<double>{0.1, 34.2, 13.3, 47.6}
                                                        << QStringList{QString(), QString(), QString(),
                                                                       BatchWithdrawal::wholeShortText(drug, batch, 0.1 + 34.2 + 13.3, 47.6)}
                                                        << 0.0 << jia;
    // These add up a hair below the batch: the whole line would move 1.8E-15 units.
    QTest::newRow("tenths a hair below leave nothing to move whole") << 10.0 << jia << 10.0 << QList<double>{0.1, 9.7, 0.2, 10}
                                                                     << QStringList{QString(), QString(), QString(),
                                                                                    BatchWithdrawal::wholeShortText(drug, batch, 0.1 + 9.7 + 0.2, 10)}
                                                                     << 0.0 << jia;
    QTest::newRow("a second whole line") << 10.0 << jia << 10.0 << QList<double>{10, 10}
                                         << QStringList{QString(), BatchWithdrawal::movedTwiceText(drug, batch)} << 10.0 << QStringLiteral("乙");
    // Listed at 10, sold down to 5 since: the whole line would print as moving 10.
    QTest::newRow("whole above what it holds now") << 5.0 << jia << 10.0 << QList<double>{10, 5}
                                                   << QStringList{BatchWithdrawal::wholeShortText(drug, batch, 0, 5), QString()} << 0.0 << jia;
    // Another bill moved it to 乙 since it was listed.
    const QString elsewhere = BatchWithdrawal::elsewhereText(drug, batch, jia);
    QTest::newRow("moved to another warehouse") << 10.0 << QStringLiteral("乙") << 10.0 << QList<double>{4, 10}
                                                << QStringList{elsewhere, elsewhere} << 10.0 << QStringLiteral("乙");
    const QString gone = BatchWithdrawal::goneText(1);
    QTest::newRow("no longer in stock") << qQNaN() << jia << 10.0 << QList<double>{4, 10} << QStringList{gone, gone} << 0.0 << QString();
}

// 添加 refuses a line with which shipping would refuse the bill, by the same count, and says why
// as shipping does, but for a part line above what the bill leaves of its batch; so that what is
// staged ships. A refused line writes nothing. A batch the lines empty is left at exactly 0 and
// is still listed among the batches of stock 0 or more.
void TestStockTransfer::stagingRefusesWhatShippingWould()
{
    QFETCH(double, held);
    QFETCH(QString, lies);
    QFETCH(double, listed);
    QFETCH(QList<double>, quantities);
    QFETCH(QStringList, refusals);
    QFETCH(double, stockAfter);
    QFETCH(QString, cabinetAfter);
    if (qIsNaN(held))
        run(QStringLiteral("delete from Stock where Stock_ID=1"));
    else
        run(QStringLiteral("update Stock set InStockTotal=%1, CabinetName='%2', Cabinet_ID=%3 where Stock_ID=1")
                .arg(held)
                .arg(lies)
                .arg(lies == QStringLiteral("甲") ? 1 : 2));
    StockTransfer transfer(db(), kUser);
    QList<double> parts;
    int lines = 0;
    for (int i = 0; i < quantities.size(); ++i) {
        const StockTransfer::AddResult added = transfer.add(line(quantities.at(i), listed));
        QCOMPARE(added.refusal, refusals.at(i));
        if (refusals.at(i).isEmpty()) {
            ++lines;
            if (quantities.at(i) != listed)
                parts << quantities.at(i);
        }
        QCOMPARE(count(QStringLiteral("StockInfoTemp")), lines);
        QCOMPARE(count(QStringLiteral("StockTiaoBo")), lines);
    }
    QCOMPARE(transfer.ship(), lines > 0);
    // Exactly: a fuzzy comparison takes -7.1E-15 for 0.
    QVERIFY2(stockOf(1) == stockAfter, qPrintable(QString::number(stockOf(1))));
    QCOMPARE(scalar(QStringLiteral("select CabinetName from Stock where Stock_ID=1")).toString(), cabinetAfter);
    QList<double> newBatches;
    for (const QString &q : rows(QStringLiteral("select InStockTotal from Stock where Stock_ID>2 order by Stock_ID")))
        newBatches << q.toDouble();
    QCOMPARE(newBatches, parts);
    if (stockAfter == 0 && !qIsNaN(held)) {
        StockListSearch search;
        search.type = StockListSearchType::DrugName;
        search.text = QStringLiteral("阿莫");
        search.withEmptyStock = true;
        QVERIFY(rows(QStringLiteral("select Stock_ID from (") + stockListSearchStatement(search) + QStringLiteral(") S"))
                    .contains(QStringLiteral("1")));
    }
}

// The bill's grid lists the staged lines in the order they were added, whatever their batches.
void TestStockTransfer::stagedLinesListInTheOrderAdded()
{
    StockTransfer transfer(db(), kUser);
    for (const TransferLine &l : {line(1, 5.5, 2), line(2), line(1.5, 5.5, 2)})
        QVERIFY(transfer.add(l).refusal.isEmpty());
    const ResultSet staged = db().query(QStringLiteral("CommandQry"), transfer.stagedLinesStatement());
    QList<double> quantities;
    for (int r = 0; r < staged.rowCount(); ++r)
        quantities << staged.value(r, QStringLiteral("InStockTotal")).toDouble();
    QCOMPARE(quantities, (QList<double>{1, 2, 1.5}));
}

void TestStockTransfer::removingOneOfTwoLinesOfOneBatchKeepsTheOther()
{
    StockTransfer transfer(db(), kUser);
    const int first = transfer.add(line(3)).stagingKey;
    const int second = transfer.add(line(3)).stagingKey;
    transfer.remove(first);
    QCOMPARE(rows(QStringLiteral("select Stock_ID from StockInfoTemp")), QStringList{QString::number(second)});
    QCOMPARE(rows(QStringLiteral("select TempStock_ID, TiaoBototal from StockTiaoBo")), QStringList{QStringLiteral("%1|3").arg(second)});
    QCOMPARE(transfer.stagedMoney(), 7.5);
}

void TestStockTransfer::discardLeavesNoRows()
{
    StockTransfer transfer(db(), kUser);
    transfer.add(line(3));
    transfer.add(line(2, 5.5, 2));
    transfer.discard();
    QCOMPARE(count(QStringLiteral("StockInfoTemp")), 0);
    QCOMPARE(count(QStringLiteral("StockTiaoBo")), 0);
    QCOMPARE(stockOf(1), 10.0);
}

void TestStockTransfer::aFailedShippingLeavesEveryBatch()
{
    StockTransfer transfer(db(), kUser);
    transfer.add(line(10));              // whole: moves batch 1
    transfer.add(line(2, 5.5, 2));       // part of batch 2
    const int key = scalar(QStringLiteral("select max(Stock_ID) from StockInfoTemp")).toInt();
    // A batch already holds the key the new batch would take.
    run(QStringLiteral("insert into Stock (Stock_ID, Drug_ID, InStockTotal) values (%1, 1, 1)").arg(key));
    const QStringList before = rows(QStringLiteral("select * from Stock order by Stock_ID"));
    QVERIFY_THROWS_EXCEPTION(DataError, transfer.ship());
    QCOMPARE(rows(QStringLiteral("select * from Stock order by Stock_ID")), before);
    QCOMPARE(count(QStringLiteral("StockInfoTemp")), 2);
    QCOMPARE(count(QStringLiteral("StockTiaoBo where TiaoBoDate is null")), 2);
}

void TestStockTransfer::twoWindowsStageUnderTwoNumbers()
{
    auto other = shop->connectAgain();
    StockTransfer one(db(), kUser);
    StockTransfer two(*other, kUser);
    one.add(line(2));
    two.add(line(3));
    QVERIFY(one.number() != two.number());
    QVERIFY(one.ship());
    QCOMPARE(count(QStringLiteral("StockInfoTemp")), 1);
    QCOMPARE(stockOf(1), 8.0);
}

void TestStockTransfer::queryListsShippedBillsOnly()
{
    StockTransfer transfer(db(), kUser);
    transfer.add(line(4));
    transfer.add(line(1, 5.5, 2));
    const QString shipped = transfer.number();
    transfer.ship();
    transfer.add(line(1)); // staged, not shipped
    const QDate today = serverNow(db()).date();
    TransferQuery query{today.addDays(-1), today, QString(), QString(), QString()};
    QCOMPARE(rows(transferBillListStatement(query)), QStringList{shipped + QStringLiteral("|") + today.toString(QStringLiteral("yyyy-MM-dd"))
                                                                 + QStringLiteral("|系统管理员|张三|12")});
    QCOMPARE(scalar(transferBillCountStatement(query)).toInt(), 1);
    QCOMPARE(rows(transferDetailStatement(query)).size(), 2);
    query.handlerName = QStringLiteral("李四");
    QCOMPARE(scalar(transferBillCountStatement(query)).toInt(), 0);
    QCOMPARE(rows(transferBillLinesStatement(shipped)).size(), 2);
    QCOMPARE(rows(transferDrugLinesStatement(QStringLiteral("阿莫"), today, today)).size(), 2);
}

// Bills shipped on the day before the range, its first day, its last day and the day after: the
// middle two are listed by every statement of the query tab.
void TestStockTransfer::queryTakesItsFirstAndLastDay()
{
    const char *days[] = {"2026-03-09", "2026-03-10", "2026-03-12", "2026-03-13"};
    for (int i = 0; i < 4; ++i)
        run(QStringLiteral("insert into StockTiaoBo (InStock_ID, TiaoBoDate, TiaoBoMoney, DrugName, Oper_Man, S_Man) "
                           "values ('DB%1', '%2', 1, '阿莫西林', '系统管理员', '张三')")
                .arg(i)
                .arg(QLatin1String(days[i])));
    const QDate first(2026, 3, 10);
    const QDate last(2026, 3, 12);
    const TransferQuery query{first, last, QString(), QString(), QString()};
    const QStringList bills = rows(transferBillListStatement(query));
    QCOMPARE(bills.size(), 2);
    QVERIFY(bills.at(0).startsWith(QStringLiteral("DB1|")) && bills.at(1).startsWith(QStringLiteral("DB2|")));
    QCOMPARE(scalar(transferBillCountStatement(query)).toInt(), 2);
    QCOMPARE(rows(transferDetailStatement(query)).size(), 2);
    QCOMPARE(rows(transferDrugLinesStatement(QStringLiteral("阿莫"), first, last)).size(), 2);
}

void TestStockTransfer::queryListsTheFirst10000()
{
    run(QStringLiteral("create table Digit (d int)"));
    for (int d = 0; d < 10; ++d)
        run(QStringLiteral("insert into Digit values (%1)").arg(d));
    const QString today = serverNow(db()).date().toString(QStringLiteral("yyyy-MM-dd"));
    run(QStringLiteral("insert into StockTiaoBo (InStock_ID, TiaoBoDate, TiaoBoMoney) select 'DB' + cast(a.d*1000+b.d*100+c.d*10+e.d as varchar(10)), '%1', 1 "
                       "from Digit a, Digit b, Digit c, Digit e")
            .arg(today));
    run(QStringLiteral("insert into StockTiaoBo (InStock_ID, TiaoBoDate, TiaoBoMoney) values ('DBX', '%1', 1)").arg(today));
    TransferQuery query{QDate::fromString(today, Qt::ISODate), QDate::fromString(today, Qt::ISODate), QString(), QString(), QString()};
    const int total = scalar(transferBillCountStatement(query)).toInt();
    QCOMPARE(total, 10001);
    const int listed = db().query(QStringLiteral("CommandQry"), transferBillListStatement(query)).rowCount();
    QCOMPARE(listed, 10000);
    QCOMPARE(transferCountText(total, listed), QStringLiteral("计次:(总)10001,显示前10000"));
    QCOMPARE(transferCountText(3, 3), QStringLiteral("计次:3"));
}

void TestStockTransfer::stockListStatements_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("stockIds");
    const QList<int> ids = {1, 2};
    QTest::newRow("pinyin") << transferSearchStatement(TransferSearch::PinYin, QStringLiteral("amx"), QString(), QString(), QString()).text()
                            << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    QTest::newRow("pinyin in the sending warehouse") << transferSearchStatement(TransferSearch::PinYin, QStringLiteral("AM"), QString(), QString(), QStringLiteral("乙")).text()
                                                     << QStringList{QStringLiteral("3")};
    QTest::newRow("a quote in a name") << transferSearchStatement(TransferSearch::DrugName, QStringLiteral("阿'"), QString(), QString(), QString()).text()
                                       << QStringList{};
    QTest::newRow("hidden invoice") << transferAllStockStatement(QStringLiteral("H"), QString()).text()
                                    << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")};
    QTest::newRow("unset warehouse") << transferCabinetStatement(unsetCabinetEntry(), ids, QString()).text() << QStringList{QStringLiteral("4")};
    QTest::newRow("one warehouse") << transferCabinetStatement(QStringLiteral("甲"), ids, QString()).text() << QStringList{QStringLiteral("1"), QStringLiteral("2")};
}

void TestStockTransfer::stockListStatements()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, stockIds);
    run(QStringLiteral("insert into Stock (Stock_ID, Drug_ID, InStockTotal, CabinetName, Cabinet_ID, InVoiceNo) values (3, 1, 1, '乙', 2, 'H')"));
    run(QStringLiteral("insert into Stock (Stock_ID, Drug_ID, InStockTotal, CabinetName, Cabinet_ID) values (4, 1, 1, '旧库', 7)"));
    run(QStringLiteral("insert into Stock (Stock_ID, Drug_ID, InStockTotal, CabinetName, Cabinet_ID) values (5, 1, 0, '甲', 1)"));
    QCOMPARE(rows(QStringLiteral("select Stock_ID from (") + sql + QStringLiteral(") S order by Stock_ID")), stockIds);
}

// The stock list puts a drug's first-expiring batch first, so that a store keeper moves the oldest
// stock first. The drug "排序片" has four batches stored latest first, two of them sharing a date
// a day after the first and a day before the last, their batch numbers the reverse of the order
// they were stored in; each list shows them first-expiring first, then by batch number.
void TestStockTransfer::stockListsFirstExpiringFirst_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("cabinetId"); // where the drug's batches lie
    const QList<int> ids = {1, 2};
    QTest::newRow("first hundred") << transferTopStockStatement().text() << 1;
    QTest::newRow("pinyin") << transferSearchStatement(TransferSearch::PinYin, QStringLiteral("pxp"), QString(), QString(), QString()).text() << 1;
    QTest::newRow("bar code") << transferSearchStatement(TransferSearch::BarCode, QStringLiteral("6960"), QString(), QString(), QString()).text() << 1;
    QTest::newRow("drug number") << transferSearchStatement(TransferSearch::DrugNo, QStringLiteral("D9"), QString(), QString(), QStringLiteral("甲")).text()
                                 << 1;
    QTest::newRow("generic name") << transferSearchStatement(TransferSearch::DrugName, QStringLiteral("排序"), QString(), QStringLiteral("H"), QString()).text()
                                  << 1;
    QTest::newRow("show all") << transferAllStockStatement(QString(), QString()).text() << 1;
    QTest::newRow("one warehouse") << transferCabinetStatement(QStringLiteral("甲"), ids, QString()).text() << 1;
    QTest::newRow("unset warehouse") << transferCabinetStatement(unsetCabinetEntry(), ids, QString()).text() << 7;
}

void TestStockTransfer::stockListsFirstExpiringFirst()
{
    QFETCH(QString, sql);
    QFETCH(int, cabinetId);
    run(QStringLiteral("insert into DrugInfo (Drug_ID, DrugNo, DrugName, PY_Code, Item_Code) values (9, 'D9', '排序片', 'PXP', '6960')"));
    const int days[] = {31, 30, 30, 29}; // batches 91 to 94, batch numbers Q4 down to Q1
    for (int i = 0; i < 4; ++i)
        run(QStringLiteral("insert into Stock (Stock_ID, Drug_ID, PasselNO, ValidTime, InStockTotal, CabinetName, Cabinet_ID, InVoiceNo) "
                           "values (%1, 9, 'Q%2', '%3', 5, '%4', %5, '')")
                .arg(91 + i)
                .arg(4 - i)
                .arg(QDate(2030, 3, 1).addDays(days[i]).toString(QStringLiteral("yyyy-MM-dd")))
                .arg(cabinetId == 1 ? QStringLiteral("甲") : QStringLiteral("旧库"))
                .arg(cabinetId));
    const ResultSet listed = db().query(QStringLiteral("CommandQry"), sql);
    QList<int> order;
    for (int r = 0; r < listed.rowCount(); ++r) {
        if (listed.value(r, QStringLiteral("Drug_ID")).toInt() == 9)
            order << listed.value(r, QStringLiteral("Stock_ID")).toInt();
    }
    QCOMPARE(order, (QList<int>{94, 93, 92, 91}));
}

QWN_TEST_GUILESS_MAIN(TestStockTransfer)
#include "tst_stocktransfer.moc"
