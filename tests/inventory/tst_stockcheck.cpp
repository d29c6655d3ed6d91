/*
 * Checks the SQL that StockCheckSheet builds for the stock-take sheet, its tax-rate summary,
 * snapshot history and period calls. It also runs the stock-check procedures themselves against a
 * fixture database. init builds a fresh account set before every test: two drugs, four batches
 * dated from the server's today, and one snapshot whose third line has no count. cleanup drops
 * that set. Sheet tests nest the generated statement in an outer select and compare each row as
 * pipe-joined text. Procedure tests read named columns from a result set, once in process and once
 * through a server started over TCP.
 */
#include "common/ServerTime.h"
#include "data/DataError.h"
#include "inventory/StockCheckSheet.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestLogon.h"
#include "tests/support/GuardedTest.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qwn;

// Registered so Query values can sit in QTest data columns and be taken back with QFETCH.
Q_DECLARE_METATYPE(qwn::StockCheckSheet::Query)

// The stock-take sheet's statements and the period sheets' procedures on a small shop: two drugs,
// four batches, a snapshot with counts, and sales around a month's end.
class TestStockCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void sheet_data();
    void sheet();
    void sheetKeepsQuotesInTypedText();
    void taxRateSummary();
    void deleteSnapshotRemovesLinesAndRecordTogether();
    void snapshotsListNewestFirst();
    void periodStatements_data();
    void periodStatements();
    void proceduresThroughTheClient_data();
    void proceduresThroughTheClient();
    void proceduresRefuseBadDates_data();
    void proceduresRefuseBadDates();

private:
    // Statements without a result go through the "CommandQry" channel of the fixture's connection.
    void run(const Sql &sql) { m_set->connection().execute(QStringLiteral("CommandQry"), sql); }
    // Each returned row becomes one string with its values joined by '|', as the expected lists
    // are written, so an empty value shows as nothing between two bars.
    QStringList rows(const Sql &sql) { return test::queryRows(m_set->connection(), sql.text()); }
    // Dates count from m_tday's server date and use the yyyy-MM-dd form that InStockTime receives;
    // day(-3) is three days before it.
    QString day(int daysFromToday) const { return m_today.addDays(daysFromToday).toString(QStringLiteral("yyyy-MM-dd")); }
    // Every batch gets in price 2 and trueAmount 1. The default of 30 days puts a batch outside
    // each of the 10-, 4- and 3-day zero windows tested below.
    void batch(int id, int drug, const QString &passel, double total, int supplier, const QString &cabinet, int stockedDaysAgo = 30);
    // The time is passed as text, so the procedure tests can place a sale a minute before or after
    // a period bound.
    void sale(int stock, double amount, const QString &time);

    // Rebuilt in init and released in cleanup, so every test starts from the same rows.
    std::unique_ptr<test::AccountSetFixture> m_set;
    // Set from the server in init; sheet() copies it into each query so that zeroDays is measured
    // from it.
    QDate m_today;
};

void TestStockCheck::init()
{
    m_set = std::make_unique<test::AccountSetFixture>();
    // The server's date, not the local clock, anchors the batch ages below.
    m_today = serverNow(m_set->connection()).date();
    run(QStringLiteral("insert into SupplyerInfo (Name) values ('康达医药')"));
    run(QStringLiteral("insert into SupplyerInfo (Name) values ('华源医药')"));
    // DrugNation '0' and '1' are what the 非进口药 and 进口药 filters separate later: 0001 falls on one
    // side and 0002 on the other. ShlV gives tax rates 13 and 0.
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, Manufacturer, DrugType, DrugKind, DrugNation, ShlV, RetailMoney, IsChecked) "
                       "values ('0001', '阿莫西林', '10片', '甲药厂', '西药', '处方药', '0', 13, 10, '1')"));
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, Manufacturer, DrugType, DrugKind, DrugNation, ShlV, RetailMoney, IsChecked) "
                       "values ('0002', '布洛芬', '20粒', '乙药厂', '西药', '非处方药', '1', 0, 8, '1')"));
    // 0001 has P1 with 5 from supplier 1, P2 with 0.004 from supplier 2 and P3 with 0 from
    // supplier 1. 0002 has P1 with 3 from supplier 2 in 仓库二.
    batch(1, 1, QStringLiteral("P1"), 5, 1, QStringLiteral("药房"));
    batch(2, 1, QStringLiteral("P2"), 0.004, 2, QStringLiteral("药房"), 100); // rounds to nothing, bought long ago
    batch(3, 1, QStringLiteral("P3"), 0, 1, QStringLiteral("药房"), 3);       // sold out, bought three days ago
    batch(4, 2, QStringLiteral("P1"), 3, 2, QStringLiteral("仓库二"));
    // Snapshot record 1 holds quantities as saved, so its P2 line keeps 2 although the batch now
    // holds 0.004.
    run(QStringLiteral("insert into saveStock_Rec (UserID, saveDate, Remark, flag, CabinetName) values ('01', '2008-05-01', '10:00', 0, '所有仓库')"));
    // %1 to %5 are drug, batch, saved quantity, cabinet and the counted trueAmount; the last
    // two-argument arg call fills %4 and %5 together.
    const QString line = QStringLiteral("insert into saveStock (Rec_AutoID, Drug_ID, PasselNO, InPrice, InStockTotal, CabinetName, save_Date, flag, trueAmount) "
                                        "values (1, %1, '%2', 2, %3, '%4', '2008-05-01', 0, %5)");
    run(line.arg(1).arg(QStringLiteral("P1")).arg(5).arg(QStringLiteral("药房"), QStringLiteral("4")));
    run(line.arg(1).arg(QStringLiteral("P2")).arg(2).arg(QStringLiteral("药房"), QStringLiteral("2")));
    // A NULL count, which the snapshot sheet lists as counted 0.
    run(line.arg(2).arg(QStringLiteral("P1")).arg(3).arg(QStringLiteral("仓库二"), QStringLiteral("NULL")));
}

void TestStockCheck::cleanup()
{
    m_set.reset();
}

void TestStockCheck::batch(int id, int drug, const QString &passel, double total, int supplier, const QString &cabinet, int stockedDaysAgo)
{
    // %4 and %5 are filled by one two-argument arg call: the batch number first, then the stocked
    // date.
    run(QStringLiteral("insert into Stock (Stock_ID, Drug_ID, Supplyer_ID, PasselNO, InStockTime, InStockTotal, InPrice, CabinetName, trueAmount) "
                       "values (%1, %2, %3, '%4', '%5', %6, 2, '%7', 1)")
            .arg(id)
            .arg(drug)
            .arg(supplier)
            .arg(passel, day(-stockedDaysAgo))
            .arg(total)
            .arg(cabinet));
}

void TestStockCheck::sale(int stock, double amount, const QString &time)
{
    run(QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime, Stock_ID, SaleAmount) values ('LS', '%1', %2, %3)").arg(time).arg(stock).arg(amount));
}

void TestStockCheck::sheet_data()
{
    using Query = StockCheckSheet::Query;
    QTest::addColumn<Query>("query");
    QTest::addColumn<QStringList>("listed"); // DrugNo|PasselNo|total|spsl
    // Without showZero, P2's 0.004 and P3's 0 stay out. spsl is empty because no snapshot is
    // chosen.
    Query current;
    current.ignoreRetail = true;
    QTest::newRow("current: positive batches only, counts empty")
        << current << QStringList{QStringLiteral("0001|P1|5|"), QStringLiteral("0002|P1|3|")};
    Query zero = current;
    // showZero brings in P2 and P3, with P2's 0.004 listed as 0.
    zero.showZero = true;
    QTest::newRow("current with zero stock") << zero
                                             << QStringList{QStringLiteral("0001|P1|5|"), QStringLiteral("0001|P2|0|"), QStringLiteral("0001|P3|0|"),
                                                            QStringLiteral("0002|P1|3|")};
    Query recent = zero;
    // zeroDays limits only the zero lines by InStockTime. P3, 3 days old, stays; P2, 100 days old,
    // goes. P1 is positive and stays regardless.
    recent.zeroDays = 10;
    QTest::newRow("current with zero stock bought within 10 days")
        << recent << QStringList{QStringLiteral("0001|P1|5|"), QStringLiteral("0001|P3|0|"), QStringLiteral("0002|P1|3|")};
    // P3 was bought three days ago: within four days, but not within three.
    Query fourDays = zero;
    fourDays.zeroDays = 4;
    QTest::newRow("zero stock bought within 4 days: 3 days ago is")
        << fourDays << QStringList{QStringLiteral("0001|P1|5|"), QStringLiteral("0001|P3|0|"), QStringLiteral("0002|P1|3|")};
    // The 4- and 3-day rows together show that a zero batch counts as recent only when it was
    // bought fewer than zeroDays days ago.
    Query threeDays = zero;
    threeDays.zeroDays = 3;
    QTest::newRow("zero stock bought within 3 days: 3 days ago is not")
        << threeDays << QStringList{QStringLiteral("0001|P1|5|"), QStringLiteral("0002|P1|3|")};
    Query perDrug = zero;
    // One row per drug: 5 + 0.004 + 0 shows as 5. sheet() then selects '' in place of the batch
    // column.
    perDrug.ignoreBatch = true;
    QTest::newRow("current without batch numbers") << perDrug << QStringList{QStringLiteral("0001||5|"), QStringLiteral("0002||3|")};
    Query imported = current;
    imported.nation = QStringLiteral("进口药");
    QTest::newRow("imported") << imported << QStringList{QStringLiteral("0002|P1|3|")};
    Query domestic = current;
    domestic.nation = QStringLiteral("非进口药");
    QTest::newRow("not imported") << domestic << QStringList{QStringLiteral("0001|P1|5|")};
    Query supplier = zero;
    // In current mode the filter uses the batch's own supplier, and supplier 2 owns 0001's P2 and
    // 0002's P1.
    supplier.supplierId = 2;
    QTest::newRow("current by supplier") << supplier << QStringList{QStringLiteral("0001|P2|0|"), QStringLiteral("0002|P1|3|")};
    Query maker = current;
    maker.manufacturer = QStringLiteral("乙药厂");
    QTest::newRow("current by manufacturer") << maker << QStringList{QStringLiteral("0002|P1|3|")};
    Query unknown = current;
    // An id that matches no supplier gives an empty sheet, not an unfiltered one.
    unknown.supplierId = -1;
    QTest::newRow("an unknown supplier") << unknown << QStringList{};

    Query snapshot;
    snapshot.ignoreRetail = true;
    // Snapshot cases read record 1's saveStock lines at their date. total is the saved quantity
    // and spsl the count.
    snapshot.snapshotId = 1;
    snapshot.snapshotDate = QStringLiteral("2008-05-01");
    snapshot.showZero = true;
    // 0002's NULL count reads 0, and P2 shows its saved 2 rather than the batch's 0.004.
    QTest::newRow("snapshot: an uncounted line counts 0")
        << snapshot << QStringList{QStringLiteral("0001|P1|5|4"), QStringLiteral("0001|P2|2|2"), QStringLiteral("0002|P1|3|0")};
    Query differences = snapshot;
    // Only lines whose count differs from the total remain, which leaves P1's 4 against 5.
    differences.onlyDifferences = true;
    QTest::newRow("snapshot: only differences") << differences << QStringList{QStringLiteral("0001|P1|5|4")};
    Query snapshotSupplier = snapshot;
    // The snapshot lines were inserted without a supplier, so the filter reaches supplier 2
    // through the matching batches: 0001's P2 and 0002's P1.
    snapshotSupplier.supplierId = 2;
    QTest::newRow("snapshot by the supplier of a matching batch")
        << snapshotSupplier << QStringList{QStringLiteral("0001|P2|2|2"), QStringLiteral("0002|P1|3|0")};
    Query snapshotCabinet = snapshot;
    snapshotCabinet.cabinet = QStringLiteral("仓库二");
    snapshotCabinet.drugKind = QStringLiteral("非处方药");
    QTest::newRow("snapshot by warehouse and kind") << snapshotCabinet << QStringList{QStringLiteral("0002|P1|3|0")};
    Query otherSnapshot = snapshot;
    // The date must match the lines' save_Date as well as the record id; a wrong date lists
    // nothing.
    otherSnapshot.snapshotDate = QStringLiteral("2008-05-02");
    QTest::newRow("a snapshot's other date") << otherSnapshot << QStringList{};
}

void TestStockCheck::sheet()
{
    QFETCH(StockCheckSheet::Query, query);
    QFETCH(QStringList, listed);
    // Filled at run time because init sets m_today for each data row.
    query.today = m_today;
    // Ordering by drug and the second column in the outer select keeps the comparison independent
    // of the sheet's own order.
    QCOMPARE(rows(QStringLiteral("select DrugNo, ") + (query.ignoreBatch ? QStringLiteral("''") : QStringLiteral("PasselNo"))
                  + QStringLiteral(", total, spsl from (") + StockCheckSheet::sheetSql(query) + QStringLiteral(") x order by DrugNo, 2")),
             listed);
}

void TestStockCheck::sheetKeepsQuotesInTypedText()
{
    StockCheckSheet::Query query;
    // Quotes typed into the name and the shelf number must stay part of the text: the statement
    // still runs and simply matches nothing.
    query.drugName = QStringLiteral("阿'");
    query.shelfNumber = QStringLiteral("A'1");
    QCOMPARE(rows(StockCheckSheet::sheetSql(query)), QStringList{});
    // The full sheet: one row per drug, batch number and retail price, money with tax.
    const QStringList all = rows(QStringLiteral("select DrugNo, RetailMoney, kcje, round(hshkcje, 4) from (") + StockCheckSheet::sheetSql({})
                                 + QStringLiteral(") x order by DrugNo"));
    // For 0001, P1's 5 at in price 2 gives kcje 10, and tax rate 13 gives 11.3. The zero batches
    // add nothing. 0002's rate of 0 leaves 6 as 6.
    QCOMPARE(all, (QStringList{QStringLiteral("0001|10|10|11.3"), QStringLiteral("0002|8|6|6")}));
}

void TestStockCheck::taxRateSummary()
{
    StockCheckSheet::Query query;
    query.snapshotId = 1;
    query.snapshotDate = QStringLiteral("2008-05-01");
    query.showZero = true;
    query.onlyDifferences = true; // the summary takes every line all the same
    // Rows read rate|count|money. At rate 13 the counts 4 and 2 give 6, worth 12 at in price 2.
    // Rate 0 has only 0002's NULL count, so it reads 0|0|0.
    QCOMPARE(rows(StockCheckSheet::taxRateSql(query) + QStringLiteral(" order by shlv")),
             (QStringList{QStringLiteral("0|0|0"), QStringLiteral("13|6|12")}));
    // Without a snapshot both rates are still listed, but both sums are empty.
    QCOMPARE(rows(StockCheckSheet::taxRateSql({}) + QStringLiteral(" order by shlv")), (QStringList{QStringLiteral("0||"), QStringLiteral("13||")}));
}

void TestStockCheck::deleteSnapshotRemovesLinesAndRecordTogether()
{
    // A second snapshot with one line, which must outlive the deletion of the first.
    run(QStringLiteral("insert into saveStock_Rec (UserID, saveDate, flag, CabinetName) values ('01', '2008-06-01', 1, '药房')"));
    run(QStringLiteral("insert into saveStock (Rec_AutoID, Drug_ID, InStockTotal, save_Date) values (2, 1, 1, '2008-06-01')"));
    StockCheckSheet::deleteSnapshot(m_set->connection(), 1);
    QCOMPARE(rows(QStringLiteral("select Rec_AutoID, count(*) from saveStock group by Rec_AutoID")), QStringList{QStringLiteral("2|1")});
    // History rows read id|user|date|remark|flag|cabinet; record 2 has no remark, so that field is
    // empty.
    QCOMPARE(rows(StockCheckSheet::historySql()), QStringList{QStringLiteral("2|01|2008-06-01||1|药房")});
    // The record cannot go (the table became a view): the lines' delete is taken back with it.
    run(QStringLiteral("select * into recCopy from saveStock_Rec"));
    run(QStringLiteral("drop table saveStock_Rec"));
    run(QStringLiteral("create view saveStock_Rec as select * from recCopy"));
    QVERIFY_THROWS_EXCEPTION(DataError, StockCheckSheet::deleteSnapshot(m_set->connection(), 2));
    // Record 2's line is still there, so the failed call left saveStock unchanged even though its
    // delete ran before the record's.
    QCOMPARE(rows(QStringLiteral("select Rec_AutoID, count(*) from saveStock group by Rec_AutoID")), QStringList{QStringLiteral("2|1")});
    QCOMPARE(rows(StockCheckSheet::historySql()).size(), 1);
}

// The snapshots to choose from list the newest first, so the last count taken is the first row.
void TestStockCheck::snapshotsListNewestFirst()
{
    run(QStringLiteral("insert into saveStock_Rec (UserID, saveDate, flag, CabinetName) values ('01', '2008-06-01', 1, '药房')"));
    // Record 2's later date puts it above record 1. Its higher id would give the same order here.
    QCOMPARE(rows(StockCheckSheet::historySql()),
             (QStringList{QStringLiteral("2|01|2008-06-01||1|药房"), QStringLiteral("1|01|2008-05-01|10:00|0|所有仓库")}));
}

void TestStockCheck::periodStatements_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("wholeDays");
    QTest::addColumn<QString>("expected");
    // Whole days turns 08:00 on May 1 to 20:30 on May 31 into '2008-05-01','2008-06-01'. The end
    // moves one day on so that May 31 is included.
    QTest::newRow("a month's end as whole days") << false << true << QStringLiteral("Exec sp_StockCheck2 '2008-05-01','2008-06-01'");
    // all picks sp_StockCheck2B, and without whole days the bounds pass as given, down to the
    // second.
    QTest::newRow("with times, every warehouse") << true << false
                                                 << QStringLiteral("Exec sp_StockCheck2B '2008-05-01 08:00:00','2008-05-31 20:30:00'");
}

void TestStockCheck::periodStatements()
{
    QFETCH(bool, all);
    QFETCH(bool, wholeDays);
    QFETCH(QString, expected);
    const QDateTime start(QDate(2008, 5, 1), QTime(8, 0));
    const QDateTime end(QDate(2008, 5, 31), QTime(20, 30));
    QCOMPARE(StockCheckSheet::periodSql(all, start, end, wholeDays), expected);
    // monthSql takes any day of a month and passes the first of that month.
    QCOMPARE(StockCheckSheet::monthSql(QDate(2008, 5, 31)), QStringLiteral("Exec sp_StockCheck '2008-05-01'"));
}

void TestStockCheck::proceduresThroughTheClient_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QStringList>("listed");
    // Each case runs twice: on the fixture's local connection, and over TCP to a server started on
    // a copy of the database.
    for (const bool tcp : {false, true}) {
        const char *how = tcp ? "over TCP" : "in process";
        // Batches with May's sales only: P1 sold 2 of its 5 and P2 sold 1. The 7 sold in April and
        // the 4 sold in June are left out.
        QTest::addRow("a month by batch, %s", how)
            << tcp << QStringLiteral("Exec sp_StockCheck '2008-05-01'") << QStringLiteral("DrugName,PasselNO,SaleAmount,InstockTotal,Supplyer")
            << QStringList{QStringLiteral("布洛芬|P1|0|3|华源医药"), QStringLiteral("阿莫西林|P1|2|5|康达医药"), QStringLiteral("阿莫西林|P2|1|0|华源医药"),
                           QStringLiteral("阿莫西林|P3|0|3|康达医药")};
        // In 药房, 0001 holds P1's 5 plus P3's 3, which makes 8, and P1 sold 2. P2's 1 sold is
        // counted in 仓库二, where P2 now stands at 0. The end '2008-06-01' leaves out the 08:00 sale
        // on that day.
        QTest::addRow("a month's end per warehouse, %s", how)
            << tcp << QStringLiteral("Exec sp_StockCheck2 '2008-05-01','2008-06-01'") << QStringLiteral("DrugNo,CabinetName,SaleAmount,InstockTotal")
            << QStringList{QStringLiteral("0001|仓库二|1|0"), QStringLiteral("0001|药房|2|8"), QStringLiteral("0002|仓库二|0|3")};
        // The B form sums across warehouses and leaves CabinetName empty: 0001 sold 2 + 1 = 3 and
        // holds 8.
        QTest::addRow("a month's end summed, %s", how)
            << tcp << QStringLiteral("Exec sp_StockCheck2B '2008-05-01','2008-06-01'") << QStringLiteral("DrugNo,CabinetName,SaleAmount,InstockTotal")
            << QStringList{QStringLiteral("0001||3|8"), QStringLiteral("0002||0|3")};
        // This window across midnight takes only the 08:00 sale of 4. 0001 in 仓库二 has no row here,
        // having neither stock nor a sale in it.
        QTest::addRow("times of day, %s", how)
            << tcp << QStringLiteral("Exec sp_StockCheck2 '2008-05-31 16:00:00','2008-06-01 09:00:00'")
            << QStringLiteral("DrugNo,CabinetName,SaleAmount,InstockTotal")
            << QStringList{QStringLiteral("0001|药房|4|8"), QStringLiteral("0002|仓库二|0|3")};
    }
}

void TestStockCheck::proceduresThroughTheClient()
{
    QFETCH(bool, tcp);
    QFETCH(QString, sql);
    QFETCH(QString, columns);
    QFETCH(QStringList, listed);
    // P2 moves to 仓库二 with nothing left and P3 gets 3 units, so the warehouses split 0001's rows.
    run(QStringLiteral("update Stock set InStockTotal=0, CabinetName='仓库二' where Stock_ID=2"));
    run(QStringLiteral("update Stock set InStockTotal=3 where Stock_ID=3"));
    // May holds P1's 2 and P2's 1; the sales at 08:00 on June 1 and 23:59 on April 30 sit just
    // past each edge of the month.
    sale(1, 2, QStringLiteral("2008-05-31 15:00:00"));
    sale(2, 1, QStringLiteral("2008-05-10 09:00:00"));
    sale(1, 4, QStringLiteral("2008-06-01 08:00:00")); // the next month
    sale(1, 7, QStringLiteral("2008-04-30 23:59:00")); // the month before

    // The fixture's connection, unless tcp swaps in the remote one below.
    SocketConnection *c = &m_set->connection();
    // Locals are destroyed in reverse order: the TCP connection goes first, then the server, then
    // the directory that holds its database file.
    QTemporaryDir remote;
    test::ServerProcess server;
    SocketConnection tcpConnection;
    if (tcp) {
        // The backup runs after the updates and sales above, so the server's copy contains them.
        // It is copied under the lowercase database name plus .db into the directory the server
        // starts from.
        c->execute(QStringLiteral("UserQry"), QStringLiteral("backup database ") + m_set->databaseName() + QStringLiteral(" to disk='check.bak'"));
        QVERIFY(QFile::copy(m_set->home().path() + QStringLiteral("Backup/check.bak"),
                            remote.filePath(m_set->databaseName().toLower() + QStringLiteral(".db"))));
        QString output;
        QVERIFY2(server.start(remote.path(), &output), qPrintable(output));
        server.connect(tcpConnection);
        // The remote session selects the database and logs on before running the procedure.
        tcpConnection.execute(QStringLiteral("UserQry"), QStringLiteral("Use ") + m_set->databaseName());
        test::logOnDatabaseLogin(tcpConnection);
        c = &tcpConnection;
    }
    const ResultSet result = c->query(QStringLiteral("UserQry"), sql);
    // Values are read by column name, and the rows are sorted before comparing, so neither column
    // position nor row order matters.
    QStringList got;
    for (int r = 0; r < result.rowCount(); ++r) {
        QStringList values;
        for (const QString &column : columns.split(QLatin1Char(',')))
            values << result.value(r, column).toString();
        got << values.join(QLatin1Char('|'));
    }
    got.sort();
    QCOMPARE(got, listed);
    // The prefix sp_StockCheck2 matches both period procedures; sp_StockCheck has its own column
    // set. Only each column's presence is checked.
    const QStringList expectedColumns =
        sql.contains(QStringLiteral("sp_StockCheck2"))
            ? QStringList{QStringLiteral("DrugNo"), QStringLiteral("DrugName"), QStringLiteral("DrugType"), QStringLiteral("DrugKind"), QStringLiteral("SaleAmount"),
                          QStringLiteral("InstockTotal"), QStringLiteral("DrugSpec"), QStringLiteral("CabinetName"), QStringLiteral("Manufacturer")}
            : QStringList{QStringLiteral("DrugName"), QStringLiteral("SaleAmount"), QStringLiteral("InstockTotal"), QStringLiteral("DrugSpec"),
                          QStringLiteral("DrugType"), QStringLiteral("DrugKind"), QStringLiteral("MedicamentType"), QStringLiteral("DrugUnit"),
                          QStringLiteral("Supplyer"), QStringLiteral("InStocktime"), QStringLiteral("ManufacturerTime"), QStringLiteral("PasselNO"),
                          QStringLiteral("Manufacturer")};
    for (const QString &column : expectedColumns)
        QVERIFY2(result.columnIndex(column) >= 0, qPrintable(column));
}

void TestStockCheck::proceduresRefuseBadDates_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("procedure");
    QTest::newRow("a month that is none") << QStringLiteral("Exec sp_StockCheck '2008-13-01'") << QStringLiteral("sp_StockCheck");
    QTest::newRow("a start that is text") << QStringLiteral("Exec sp_StockCheck2 'gestern','2008-06-01'") << QStringLiteral("sp_StockCheck2");
    QTest::newRow("an end that is missing") << QStringLiteral("Exec sp_StockCheck2B '2008-05-01'") << QStringLiteral("sp_StockCheck2B");
}

void TestStockCheck::proceduresRefuseBadDates()
{
    QFETCH(QString, sql);
    QFETCH(QString, procedure);
    // Each call must fail with a DataError whose message names the procedure followed by ':'.
    try {
        m_set->connection().query(QStringLiteral("UserQry"), sql);
        QFAIL("the call was not refused");
    } catch (const DataError &error) {
        QVERIFY2(error.message().contains(procedure + QLatin1Char(':')), qPrintable(error.message()));
    }
}

QWN_TEST_GUILESS_MAIN(TestStockCheck)
#include "tst_stockcheck.moc"
