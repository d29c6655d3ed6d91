/*
 * Exercises the data maintenance and symbol replacement code against a live connection: purging by
 * kind and by day range, the condition text and log row a purge writes, moving sales lines between
 * SaleDetail and the SaleDetail2 archive, and replacing a symbol in drug text columns. Each test
 * function gets a new AccountSetFixture from init and loses it in cleanup, so rows one test
 * inserts never reach another. The helpers read one column or a count through the same statements
 * name, and fillDatedTables seeds every dated table with moments around the test range so a purge
 * shows exactly which rows its range takes. Data-driven tests pair a _data function that builds
 * rows with a body that fetches them.
 */
#include "app/admin/DataMaintenance.h"
#include "app/admin/SymbolReplacement.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

#include <memory>

using namespace qwn;

// These declarations let QTest::addColumn and QFETCH carry a PurgeChoice or a
// SymbolReplacement::Columns as a data column.
Q_DECLARE_METATYPE(qwn::PurgeChoice)
Q_DECLARE_METATYPE(qwn::SymbolReplacement::Columns)

namespace {

// A choice of the two plain kinds that come ticked or not, every other kind left out.
PurgeChoice plainKinds(bool redundant, bool seasonChecks = false)
{
    // PurgeChoice's own defaults supply every other field; the "as opened" row in
    // conditionText_data shows a default choice has the redundant kind ticked, so
    // plainKinds(false) is the way to start from nothing.
    PurgeChoice choice;
    choice.redundant = redundant;
    choice.seasonChecks = seasonChecks;
    return choice;
}

// Every query and execute call in these tests passes this same name as its first argument.
const QString kStatements = QStringLiteral("UserQry");
const QDate kFirst(2024, 5, 1);
const QDate kLast(2024, 5, 3);
// The range covers three whole days; rangedPurgeTakesTheWholeLastDay checks that it also takes
// rows stamped after midnight on its last day.
const DayRange kRange{kFirst, kLast};

// The dated tables the purge empties by a range, with the column it compares.
struct DatedTable
{
    const char *table;
    const char *column;
};
// The order here is the order fillDatedTables fills the tables and rangedPurgeTakesTheWholeLastDay
// checks them.
const DatedTable kDated[] = {{"StockOutInfo", "StockOutDate"}, {"StockInfo", "InStockTime"}, {"SaleDetail", "SaleTime"},
                             {"PartSaleDetail", "SaleTime"},   {"Salecf", "saletime"},       {"DrugRT", "RTDate"},
                             {"ChangePriceLog", "ChangeDate"}};

// The moments around the range 2024-05-01 to 2024-05-03.
const QStringList kMoments = {QStringLiteral("2024-04-30 23:59:00"), QStringLiteral("2024-05-01"),
                              QStringLiteral("2024-05-03"), QStringLiteral("2024-05-03 18:30:00"), QStringLiteral("2024-05-04")};

// Runs sql and returns the first column of each row as a string, in the order the rows come back;
// no rows give an empty list.
QStringList column(SocketConnection &c, const QString &sql)
{
    const ResultSet rows = c.query(kStatements, sql);
    QStringList values;
    for (int row = 0; row < rows.rowCount(); ++row)
        values << rows.value(row, 0).toString();
    return values;
}

// Meant for a single-value query such as select count(*): it reads the first column of the first
// row as an int.
int count(SocketConnection &c, const QString &sql)
{
    return c.query(kStatements, sql).value(0, 0).toInt();
}

QStringList logMemos(SocketConnection &c)
{
    QStringList memos;
    // The memo begins with the time it was written; what follows is the action's text.
    for (const QString &memo : column(c, QStringLiteral("select Memo from OperLog order by AutoIndex")))
        memos << memo.mid(memo.indexOf(QChar(0x2605)));
    return memos;
}

// A row at each moment in every dated table; keys of the tables that need them are unique.
void fillDatedTables(SocketConnection &c)
{
    // The key runs on across all tables rather than restarting per table: seven tables by five
    // moments use keys 1 to 35, and StockInfo, the second table, gets 6 to 10.
    int key = 0;
    for (const DatedTable &dated : kDated) {
        for (const QString &moment : kMoments) {
            ++key;
            // Only StockInfo is given an explicit Stock_ID; every other table gets just its dated
            // column.
            if (QLatin1String(dated.table) == QLatin1String("StockInfo"))
                c.execute(kStatements, QStringLiteral("insert into StockInfo (Stock_ID, InStockTime) values (%1, '%2')").arg(key).arg(moment));
            else
                c.execute(kStatements, QStringLiteral("insert into %1 (%2) values ('%3')")
                                           .arg(QLatin1String(dated.table), QLatin1String(dated.column), moment));
        }
    }
}

} // namespace

class TestDataMaintenance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt calls init before each test function and before each of its data rows, so every row runs
    // on a new fixture.
    void init();
    void cleanup();

    void rangedPurgeTakesTheWholeLastDay_data();
    void rangedPurgeTakesTheWholeLastDay();
    void tidyingKeepsBatchesWithGoodsLeft();
    void plainKindsEmptyTheirTables();
    void conditionText_data();
    void conditionText();
    void aFailingStatementUndoesThePurge_data();
    void aFailingStatementUndoesThePurge();

    void archiveByDay_data();
    void archiveByDay();
    void aRoundTripKeepsEveryColumn();
    void archiveLogRows();

    void symbolReplacement_data();
    void symbolReplacement();
    void aStoppedReplacementChangesNothing();

private:
    // Owns the fixture from init to cleanup; connection references taken in a test are only used
    // before cleanup resets it.
    std::unique_ptr<test::AccountSetFixture> m_set;
};

void TestDataMaintenance::init()
{
    m_set = std::make_unique<test::AccountSetFixture>();
}

void TestDataMaintenance::cleanup()
{
    // Resetting here destroys the fixture before the next init makes another.
    m_set.reset();
}

void TestDataMaintenance::rangedPurgeTakesTheWholeLastDay_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("tables"); // the tables the kind empties by its range
    // The kind string in each row must be one of the entries of kinds in the test body, since its
    // index there picks which range field is set.
    QTest::newRow("out-stock") << QStringLiteral("outStock") << QStringList{QStringLiteral("StockOutInfo")};
    QTest::newRow("purchases") << QStringLiteral("purchases") << QStringList{QStringLiteral("StockInfo")};
    QTest::newRow("sales") << QStringLiteral("sales")
                           << QStringList{QStringLiteral("SaleDetail"), QStringLiteral("PartSaleDetail"), QStringLiteral("Salecf")};
    QTest::newRow("returns") << QStringLiteral("returns") << QStringList{QStringLiteral("DrugRT")};
    QTest::newRow("price changes") << QStringLiteral("priceChanges") << QStringList{QStringLiteral("ChangePriceLog")};
}

void TestDataMaintenance::rangedPurgeTakesTheWholeLastDay()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, tables);
    SocketConnection &c = m_set->connection();
    fillDatedTables(c);
    PurgeChoice choice;
    // Turning off the redundant kind leaves the chosen ranged kind as the only thing the purge
    // does.
    choice.redundant = false;
    // The pointers are listed in the same order as kinds, so kinds.indexOf(kind) selects the
    // matching optional range.
    std::optional<DayRange> *ranges[] = {&choice.outStock, &choice.purchases, &choice.sales, &choice.returns, &choice.priceChanges};
    const QStringList kinds = {QStringLiteral("outStock"), QStringLiteral("purchases"), QStringLiteral("sales"), QStringLiteral("returns"),
                               QStringLiteral("priceChanges")};
    *ranges[kinds.indexOf(kind)] = kRange;
    DataMaintenance(c, QStringLiteral("店主")).purge(choice);

    for (const DatedTable &dated : kDated) {
        const QString table = QLatin1String(dated.table);
        const QStringList left = column(c, QStringLiteral("select %1 from %2 order by %1").arg(QLatin1String(dated.column), table));
        // A ranged table keeps only the moment a minute before the range and the day after it;
        // both moments on the last day, midnight and 18:30, are gone, so the range reaches the end
        // of its last day. Every other table keeps all five, and since kMoments is listed in
        // ascending order, ordering by the column returns them in that order.
        const QStringList expected = tables.contains(table) ? QStringList{kMoments.first(), kMoments.last()} : kMoments;
        QCOMPARE(left, expected);
    }
}

void TestDataMaintenance::tidyingKeepsBatchesWithGoodsLeft()
{
    SocketConnection &c = m_set->connection();
    // Tidying keeps batches with a positive InStockTotal: of 1, 0.5, 0 and -2 only the first two
    // survive.
    const double totals[] = {1, 0.5, 0, -2};
    for (int i = 0; i < 4; ++i)
        c.execute(kStatements, QStringLiteral("insert into Stock (Stock_ID, InStockTotal) values (%1, %2)").arg(i + 1).arg(totals[i]));
    PurgeChoice choice;
    choice.redundant = false;
    choice.tidyStock = true;
    DataMaintenance(c, QStringLiteral("店主")).purge(choice);
    QCOMPARE(column(c, QStringLiteral("select InStockTotal from Stock order by Stock_ID")), (QStringList{QStringLiteral("1"), QStringLiteral("0.5")}));
}

void TestDataMaintenance::plainKindsEmptyTheirTables()
{
    SocketConnection &c = m_set->connection();
    c.execute(kStatements, QStringLiteral("insert into SaleTemp (Sale_ID, HangIt) values ('LS1', 0)"));
    c.execute(kStatements, QStringLiteral("insert into SaleTemp (Sale_ID, HangIt) values ('LS2', 1)"));
    c.execute(kStatements, QStringLiteral("insert into StockInfoTemp (InStock_ID) values ('RK1')"));
    c.execute(kStatements, QStringLiteral("insert into SeasonCheck (DrugName) values ('甲')"));
    c.execute(kStatements, QStringLiteral("insert into Customer (Name, Receive, Pay, Consume, ConsumePoint) values ('张三', 5, 6, 7, 8)"));
    PurgeChoice choice; // the redundant data alone, as the dialog opens
    // One object serves all three purges, so each purge here runs on what the previous one left.
    DataMaintenance maintenance(c, QStringLiteral("店主"));
    maintenance.purge(choice);
    // The redundant kind empties SaleTemp whether a sale was hung (HangIt 1) or not, and
    // StockInfoTemp, but keeps season checks and customers.
    QCOMPARE(count(c, QStringLiteral("select count(*) from SaleTemp")), 0);
    QCOMPARE(count(c, QStringLiteral("select count(*) from StockInfoTemp")), 0);
    QCOMPARE(count(c, QStringLiteral("select count(*) from SeasonCheck")), 1);
    QCOMPARE(count(c, QStringLiteral("select count(*) from Customer")), 1);

    // Season checks go, and resetting members keeps the customer but zeroes its four sums: 5+6+7+8
    // is 26 before and 0 after.
    choice = plainKinds(false, true);
    choice.resetMembers = true;
    maintenance.purge(choice);
    QCOMPARE(count(c, QStringLiteral("select count(*) from SeasonCheck")), 0);
    QCOMPARE(column(c, QStringLiteral("select Receive+Pay+Consume+ConsumePoint from Customer")), QStringList{QStringLiteral("0")});

    choice = plainKinds(false);
    // Clearing members, unlike resetting them, deletes the customer row.
    choice.clearMembers = true;
    maintenance.purge(choice);
    QCOMPARE(count(c, QStringLiteral("select count(*) from Customer")), 0);
}

void TestDataMaintenance::conditionText_data()
{
    QTest::addColumn<PurgeChoice>("choice");
    QTest::addColumn<QString>("condition");
    PurgeChoice choice;
    // A default choice yields the redundant part alone.
    QTest::newRow("as opened") << choice << QStringLiteral("冗余|");
    choice = plainKinds(false);
    // With nothing ticked the condition is a null QString, and conditionText still expects a log
    // row for it.
    QTest::newRow("nothing ticked") << choice << QString();
    choice = plainKinds(true, true);
    choice.tidyStock = true;
    choice.clearMembers = true;
    choice.resetMembers = true;
    // The parts follow a fixed order, and every part but the first starts with a comma while every
    // part but the member reset ends with a bar; the next row shows the leading comma stays even
    // when the redundant part is absent.
    QTest::newRow("every plain kind") << choice << QStringLiteral("冗余|,季检|,整理库存|,清除会员|,初始化会员");
    // Ranged kinds stand before the tidying, whatever the order of the boxes.
    choice = plainKinds(false);
    choice.tidyStock = true;
    // Fields are assigned out of order here, so the order of the text comes from purgeCondition,
    // not from assignment; ranged parts read first day, 至, last day, then the kind.
    choice.priceChanges = DayRange{QDate(2024, 6, 1), QDate(2024, 6, 30)};
    choice.outStock = kRange;
    choice.returns = DayRange{QDate(2024, 1, 1), QDate(2024, 1, 2)};
    QTest::newRow("ranges and tidying")
        << choice << QStringLiteral(",2024-05-01至2024-05-03出库|,2024-01-01至2024-01-02退货|,2024-06-01至2024-06-30调价|,整理库存|");
    // Assigning a fresh PurgeChoice brings back the defaults, so the redundant part leads this
    // row.
    choice = PurgeChoice{};
    choice.purchases = kRange;
    choice.sales = kRange;
    choice.resetMembers = true;
    QTest::newRow("purchases, sales, members")
        << choice << QStringLiteral("冗余|,2024-05-01至2024-05-03购进|,2024-05-01至2024-05-03销售|,初始化会员");
}

void TestDataMaintenance::conditionText()
{
    QFETCH(PurgeChoice, choice);
    QFETCH(QString, condition);
    // The static purgeCondition must produce the same text that purge writes into its log row.
    QCOMPARE(DataMaintenance::purgeCondition(choice), condition);
    SocketConnection &c = m_set->connection();
    DataMaintenance(c, QStringLiteral("店主")).purge(choice);
    // Each purge writes exactly one log row: three stars, the action text, then the condition.
    QCOMPARE(logMemos(c), QStringList{QStringLiteral("★★★进行了处理1操作,条件为:") + condition});
    // The log row records the user name given to the DataMaintenance constructor.
    QCOMPARE(column(c, QStringLiteral("select UserName from OperLog")), QStringList{QStringLiteral("店主")});
}

void TestDataMaintenance::aFailingStatementUndoesThePurge_data()
{
    QTest::addColumn<QString>("dropped");
    // Dropping a table that one purge step needs makes that step's statement fail; the rows put
    // the failure at the last ranged table, at the members step and between other ranged steps.
    QTest::newRow("the last ranged table") << QStringLiteral("ChangePriceLog");
    QTest::newRow("the members") << QStringLiteral("Customer");
    QTest::newRow("the returns, between others") << QStringLiteral("DrugRT");
}

void TestDataMaintenance::aFailingStatementUndoesThePurge()
{
    QFETCH(QString, dropped);
    SocketConnection &c = m_set->connection();
    fillDatedTables(c);
    // This row is for the redundant kind, which stays ticked by default in the choice below.
    c.execute(kStatements, QStringLiteral("insert into SaleTemp (Sale_ID) values ('LS1')"));
    // A zero total is a batch the tidying step would delete.
    c.execute(kStatements, QStringLiteral("insert into Stock (Stock_ID, InStockTotal) values (1, 0)"));
    c.execute(kStatements, QStringLiteral("drop table ") + dropped);
    PurgeChoice choice;
    choice.sales = kRange;
    choice.tidyStock = true;
    choice.returns = kRange;
    choice.priceChanges = kRange;
    choice.clearMembers = true;
    // The failing statement must surface as a DataError thrown from purge.
    QVERIFY_THROWS_EXCEPTION(DataError, DataMaintenance(c, QStringLiteral("店主")).purge(choice));
    // After the throw every earlier step is undone: SaleTemp keeps its row, SaleDetail keeps all
    // five moments, the zero batch is still in Stock, and no log row was written.
    QCOMPARE(count(c, QStringLiteral("select count(*) from SaleTemp")), 1);
    QCOMPARE(count(c, QStringLiteral("select count(*) from SaleDetail")), kMoments.size());
    QCOMPARE(count(c, QStringLiteral("select count(*) from Stock")), 1);
    QCOMPARE(count(c, QStringLiteral("select count(*) from OperLog")), 0);
}

// Four days of sales: the 1st has a live line only, the 2nd an archived line only, the 3rd a
// line both live and archived, the 4th an archived line and a line sold after it was archived.
// Each row runs a sequence of actions over the four days and counts live and archived lines
// per day.
void TestDataMaintenance::archiveByDay_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QList<int>>("live");
    QTest::addColumn<QList<int>>("archived");
    using L = QList<int>;
    // Counts are per day over the four days; live counts SaleDetail lines, archived counts
    // SaleDetail2 lines.
    QTest::newRow("as found") << QStringList{} << L{1, 0, 1, 2} << L{0, 1, 1, 1};
    // Saving copies live lines without duplicating one already archived: days 1 and 4 each gain a
    // line while day 3 keeps one, as its line is already there under the same key.
    QTest::newRow("save") << QStringList{QStringLiteral("save")} << L{1, 0, 1, 2} << L{1, 1, 1, 2};
    // A second save finds everything already archived and changes nothing.
    QTest::newRow("save twice") << QStringList{QStringLiteral("save"), QStringLiteral("save")} << L{1, 0, 1, 2} << L{1, 1, 1, 2};
    // After a save every live line is archived, so clearing the saved sales removes all of them.
    QTest::newRow("save, clear") << QStringList{QStringLiteral("save"), QStringLiteral("clear")} << L{0, 0, 0, 0} << L{1, 1, 1, 2};
    // The line sold after the save is not in the archive, so clearing keeps it.
    QTest::newRow("save, sell, clear: the new line stays")
        << QStringList{QStringLiteral("save"), QStringLiteral("sell"), QStringLiteral("clear")} << L{1, 0, 0, 0} << L{1, 1, 1, 2};
    QTest::newRow("save, clear, save") << QStringList{QStringLiteral("save"), QStringLiteral("clear"), QStringLiteral("save")}
                                       << L{0, 0, 0, 0} << L{1, 1, 1, 2};
    // Releasing copies archived lines back to live without duplicates: only day 2 gains a line.
    QTest::newRow("release") << QStringList{QStringLiteral("release")} << L{1, 1, 1, 2} << L{0, 1, 1, 1};
    QTest::newRow("release twice") << QStringList{QStringLiteral("release"), QStringLiteral("release")} << L{1, 1, 1, 2}
                                   << L{0, 1, 1, 1};
    // Releasing after a save and clear brings every cleared line back.
    QTest::newRow("save, clear, release")
        << QStringList{QStringLiteral("save"), QStringLiteral("clear"), QStringLiteral("release")} << L{1, 1, 1, 2} << L{1, 1, 1, 2};
    // Clearing the archive empties SaleDetail2 over the period and leaves live lines alone.
    QTest::newRow("clear the archive") << QStringList{QStringLiteral("clearArchive")} << L{1, 0, 1, 2} << L{0, 0, 0, 0};
    // With its first day after its last, the range matches nothing and the save changes no counts.
    QTest::newRow("save with the first day after the last") << QStringList{QStringLiteral("saveReversed")} << L{1, 0, 1, 2}
                                                            << L{0, 1, 1, 1};
}

void TestDataMaintenance::archiveByDay()
{
    QFETCH(QStringList, actions);
    QFETCH(QList<int>, live);
    QFETCH(QList<int>, archived);
    SocketConnection &c = m_set->connection();
    // Returns the new line's AutoIndex, read as the highest key after the insert.
    auto sell = [&](const QString &time) {
        c.execute(kStatements, QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime, SaleAmount) values ('LS', '%1', 1)").arg(time));
        return c.query(kStatements, QStringLiteral("select max(AutoIndex) from SaleDetail")).value(0, 0).toInt();
    };
    // Archives with an explicit key; key 9000 for day 2 has no live line behind it.
    auto archive = [&](int key, const QString &time) {
        c.execute(kStatements,
                  QStringLiteral("insert into SaleDetail2 (AutoIndex, Sale_ID, SaleTime) values (%1, 'LS', '%2')").arg(key).arg(time));
    };
    sell(QStringLiteral("2024-05-01 09:00:00"));
    archive(9000, QStringLiteral("2024-05-02 10:00:00"));
    // Archiving with a live line's own key and time gives the pair that save and release must
    // treat as one line.
    archive(sell(QStringLiteral("2024-05-03 11:00:00")), QStringLiteral("2024-05-03 11:00:00"));
    archive(sell(QStringLiteral("2024-05-04 08:00:00")), QStringLiteral("2024-05-04 08:00:00"));
    sell(QStringLiteral("2024-05-04 20:00:00"));

    const DayRange period{QDate(2024, 5, 1), QDate(2024, 5, 4)};
    DataMaintenance maintenance(c, QStringLiteral("店主"));
    for (const QString &action : actions) {
        if (action == QLatin1String("save"))
            maintenance.saveSales(period, false);
        else if (action == QLatin1String("saveReversed"))
            maintenance.saveSales(DayRange{period.last, period.first}, false);
        else if (action == QLatin1String("sell"))
            sell(QStringLiteral("2024-05-01 17:00:00"));
        else if (action == QLatin1String("clear"))
            maintenance.clearSavedSales(period);
        else if (action == QLatin1String("release"))
            maintenance.releaseSales(period);
        else if (action == QLatin1String("clearArchive"))
            maintenance.clearArchive(period);
    }
    QList<int> liveFound;
    QList<int> archivedFound;
    // Each day is counted through DayRange's own condition on SaleTime, the same kind of condition
    // the maintenance code is given.
    for (QDate day = period.first; day <= period.last; day = day.addDays(1)) {
        const DayRange oneDay{day, day};
        liveFound << count(c, QStringLiteral("select count(*) from SaleDetail where ") + oneDay.condition(QStringLiteral("SaleTime")).text());
        archivedFound << count(c, QStringLiteral("select count(*) from SaleDetail2 where ") + oneDay.condition(QStringLiteral("SaleTime")).text());
    }
    QCOMPARE(liveFound, live);
    QCOMPARE(archivedFound, archived);
    // Every action but sell and clear writes one log row: "save, sell, clear" gives 3 - 1 - 1 = 1.
    QCOMPARE(count(c, QStringLiteral("select count(*) from OperLog")), int(actions.size() - actions.count(QStringLiteral("sell"))
                                                                             - actions.count(QStringLiteral("clear"))));
}

void TestDataMaintenance::aRoundTripKeepsEveryColumn()
{
    SocketConnection &c = m_set->connection();
    // Every listed column is filled, and the doubled quote stores a single quote inside Remarks.
    c.execute(kStatements, QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime, Stock_ID, Drug_ID, DrugName, SaleAmount, SaleOnce, "
                                          "InPrice, OutPrice, Customer_ID, Oper_ID, Discount, Rt, PartStock_ID, PayCode, ywy_ID, Remarks) "
                                          "values ('LS2405020001', '2024-05-02 10:15:00', 7, 3, '阿莫西林', 2, '1', 1.5, 2.25, 4, "
                                          "'741', 95, 2, 8, '医保卡', 'Y01', '备注''一')"));
    // A later line takes a higher key, so the released line must come back under its own.
    c.execute(kStatements, QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime) values ('LS9', '2024-06-01')"));
    const QString line = QStringLiteral("select * from SaleDetail where Sale_ID='LS2405020001'");
    // The whole row is kept, AutoIndex included, to compare after the round trip.
    const QList<QVariant> before = c.query(kStatements, line).row(0);

    DataMaintenance maintenance(c, QStringLiteral("店主"));
    maintenance.saveSales(kRange, true);
    maintenance.clearSavedSales(kRange);
    QCOMPARE(c.query(kStatements, line).rowCount(), 0);
    maintenance.releaseSales(kRange);
    // The released line comes back equal to the original, key included, even though LS9 now holds
    // a higher key.
    QCOMPARE(c.query(kStatements, line).row(0), before);
    // The archived copy holds the same values in the same column order as the live line.
    QCOMPARE(c.query(kStatements, QStringLiteral("select * from SaleDetail2")).row(0), before);
}

void TestDataMaintenance::archiveLogRows()
{
    SocketConnection &c = m_set->connection();
    DataMaintenance maintenance(c, QStringLiteral("店主"));
    // Each of the four calls logs a row even though SaleDetail is empty.
    maintenance.saveSales(kRange, false);
    maintenance.saveSales(kRange, true);
    maintenance.releaseSales(kRange);
    maintenance.clearArchive(DayRange{QDate(2023, 12, 31), QDate(2024, 1, 1)});
    // A plain save logs one star, a save with clearing and a release two, and clearing the archive
    // three; each memo quotes the range as it was given.
    QCOMPARE(logMemos(c), (QStringList{QStringLiteral("★保存了2024-05-01至2024-05-03这段时间的销售记录!"),
                                       QStringLiteral("★★保存了2024-05-01至2024-05-03这段时间的销售记录并清除之!"),
                                       QStringLiteral("★★释放了从2024-05-01至2024-05-03这段时间的销售记录!"),
                                       QStringLiteral("★★★清除了从2023-12-31至2024-01-01这段时间的销售记录!")}));
}

void TestDataMaintenance::symbolReplacement_data()
{
    QTest::addColumn<SymbolReplacement::Columns>("columns");
    QTest::addColumn<QString>("oldSymbol");
    QTest::addColumn<QString>("newSymbol");
    QTest::addColumn<QStringList>("stored");   // DrugName, DrugSpec, Manufacturer, DrugUnit, PY_Code
    QTest::addColumn<QStringList>("expected"); // the same after the pass
    using C = SymbolReplacement::Columns;
    // Fullwidth asterisks and surrounding spaces give the replacement both symbols to change and
    // spaces to trim.
    const QStringList stored = {QStringLiteral(" 维C＊片 "), QStringLiteral("0.1g＊100"), QStringLiteral("＊华北＊药厂"), QStringLiteral("瓶 "),
                                QStringLiteral("WC＊P")};
    // The four text columns have the symbol replaced and are trimmed, even the unit that holds no
    // symbol, while the pinyin code keeps its asterisk.
    QTest::newRow("one: every text column")
        << C::NameSpecMakerUnit << QStringLiteral("＊") << QStringLiteral("*") << stored
        << QStringList{QStringLiteral("维C*片"), QStringLiteral("0.1g*100"), QStringLiteral("*华北*药厂"), QStringLiteral("瓶"), QStringLiteral("WC＊P")};
    // Both symbols are trimmed before use, so the name's asterisk becomes a bare x, and only the
    // name changes.
    QTest::newRow("two: the name only")
        << C::Name << QStringLiteral(" ＊ ") << QStringLiteral(" x ") << stored
        << QStringList{QStringLiteral("维Cx片"), QStringLiteral("0.1g＊100"), QStringLiteral("＊华北＊药厂"), QStringLiteral("瓶 "), QStringLiteral("WC＊P")};
    // A new symbol of spaces trims to nothing, so the asterisk is deleted from the pinyin code
    // alone.
    QTest::newRow("three: the pinyin code, an empty new symbol deletes")
        << C::PinyinCode << QStringLiteral("＊") << QStringLiteral("  ") << stored
        << QStringList{QStringLiteral(" 维C＊片 "), QStringLiteral("0.1g＊100"), QStringLiteral("＊华北＊药厂"), QStringLiteral("瓶 "), QStringLiteral("WCP")};
    // A quote passes through as a literal character, so the new symbol is quoted for SQL.
    QTest::newRow("a quote as the new symbol")
        << C::Name << QStringLiteral("＊") << QStringLiteral("'") << stored
        << QStringList{QStringLiteral("维C'片"), QStringLiteral("0.1g＊100"), QStringLiteral("＊华北＊药厂"), QStringLiteral("瓶 "), QStringLiteral("WC＊P")};
    // Matching is case sensitive: only the lowercase p letters change.
    QTest::newRow("letter case counts")
        << C::PinyinCode << QStringLiteral("p") << QStringLiteral("Q") << QStringList{QStringLiteral("a"), {}, {}, {}, QStringLiteral("pPp")}
        << QStringList{QStringLiteral("a"), {}, {}, {}, QStringLiteral("QPQ")};
    // An old symbol of spaces trims to empty, and then nothing changes at all, not even the
    // trimming.
    QTest::newRow("an empty old symbol changes nothing")
        << C::NameSpecMakerUnit << QStringLiteral("  ") << QStringLiteral("x") << stored << stored;
}

void TestDataMaintenance::symbolReplacement()
{
    QFETCH(SymbolReplacement::Columns, columns);
    QFETCH(QString, oldSymbol);
    QFETCH(QString, newSymbol);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, expected);
    SocketConnection &c = m_set->connection();
    // One drug is a dictionary too.
    QList<Sql> values;
    for (const QString &value : stored)
        values << Sql::text(value);
    c.execute(kStatements, Sql("insert into DrugInfo (DrugName, DrugSpec, Manufacturer, DrugUnit, PY_Code) values (") + Sql::join(values, ",") + ")");
    // Without a progress callback run must finish and report true.
    QVERIFY(SymbolReplacement(c).run(columns, oldSymbol, newSymbol));
    const ResultSet row = c.query(kStatements, QStringLiteral("select DrugName, DrugSpec, Manufacturer, DrugUnit, PY_Code from DrugInfo"));
    QStringList found;
    // The selected columns are in the same order as stored and expected.
    for (const QVariant &value : row.row(0))
        found << value.toString();
    QCOMPARE(found, expected);
}

void TestDataMaintenance::aStoppedReplacementChangesNothing()
{
    SocketConnection &c = m_set->connection();
    QStringList values;
    // Each of the 500 names ends in the symbol, so every row has something to change.
    for (int i = 0; i < 500; ++i)
        values << QStringLiteral("('药品%1#')").arg(i);
    c.execute(kStatements, QStringLiteral("insert into DrugInfo (DrugName) values ") + values.join(QLatin1Char(',')));
    int calls = 0;
    int lastDone = 0;
    // The callback gets the rows done and the total, and returning false stops the pass: it
    // returns true on the first two calls and false on the third.
    const bool finished = SymbolReplacement(c).run(SymbolReplacement::Columns::Name, QStringLiteral("#"), QString(), [&](int done, int total) {
        lastDone = done;
        return total == 500 && ++calls < 3; // stop half-way
    });
    // A stopped pass reports false.
    QVERIFY(!finished);
    // Progress really was partial when the pass stopped, so the undo has work to do.
    QVERIFY(lastDone > 0 && lastDone < 500);
    // All 500 names still end in the symbol, so rows changed before the stop were undone.
    QCOMPARE(count(c, QStringLiteral("select count(*) from DrugInfo where DrugName like '%#'")), 500);
    // The stopped pass left no transaction open behind it.
    QVERIFY(SymbolReplacement(c).run(SymbolReplacement::Columns::Name, QStringLiteral("#"), QString()));
    QCOMPARE(count(c, QStringLiteral("select count(*) from DrugInfo where DrugName like '%#'")), 0);
}

// The test class is declared in this source file, so its moc output is included after it.
QWN_TEST_GUILESS_MAIN(TestDataMaintenance)
#include "tst_datamaintenance.moc"
