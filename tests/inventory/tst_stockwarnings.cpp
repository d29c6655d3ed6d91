/*
 * Checks the SQL that StockWarnings builds for overstock, low stock, purchase check and
 * near-expiry warnings by running it on a small account set and comparing the rows it returns.
 * Before each test row, init creates a new fixture, reads today's date from the server and adds
 * three suppliers, the third one disabled. The drug and batch helpers insert stock dated relative
 * to that day, so the window edges do not depend on the client clock. The overstock case runs
 * twice: once on the fixture's own connection and once over TCP against a server started on a copy
 * of the backed-up database.
 */
#include "common/ServerTime.h"
#include "data/DataError.h"
#include "inventory/StockWarnings.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestLogon.h"
#include "tests/support/GuardedTest.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace qwn;

// The stock warnings' statements and the procedure of the overstock check on a small shop: the
// drugs and batches each case names, dated from the server's today.
class TestStockWarnings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void overStockThroughTheClient_data();
    void overStockThroughTheClient();
    void overStockRefusesBadArguments_data();
    void overStockRefusesBadArguments();
    void lowStock_data();
    void lowStock();
    void purchaseCheckListsEachCheapestSupplier();
    void nearExpiry_data();
    void nearExpiry();
    void nearExpiryAtItsEdges_data();
    void nearExpiryAtItsEdges();

private:
    int drug(const QString &number, double lowLevel, int disUse = 0);
    // Stock_ID is given explicitly so that tests can find batches by id. The supplier defaults to
    // 1, and the validity date defaults to 400 days ahead, which keeps default batches out of
    // every near-expiry window used here.
    void batch(int id, int drug, double total, int stockedDaysAgo, const QString &cabinet = QStringLiteral("药房"), double price = 2,
               int supplier = 1, int validInDays = 400);
    // Formats a date relative to the server's today, e.g. day(-30) is the date 30 days before
    // m_today, written as yyyy-MM-dd for the SQL literals.
    QString day(int daysFromToday) const { return m_today.addDays(daysFromToday).toString(QStringLiteral("yyyy-MM-dd")); }
    QStringList rows(const Sql &sql) { return test::queryRows(m_set->connection(), sql.text()); }
    void run(const Sql &sql) { m_set->connection().execute(QStringLiteral("CommandQry"), sql); }

    // Recreated in init and released in cleanup, so every data row starts from its own fixture.
    std::unique_ptr<test::AccountSetFixture> m_set;
    QDate m_today;
};

void TestStockWarnings::init()
{
    m_set = std::make_unique<test::AccountSetFixture>();
    // Taking the date from the server keeps the inserted dates and the SQL's day arithmetic on the
    // same calendar.
    m_today = serverNow(m_set->connection()).date();
    run(QStringLiteral("insert into SupplyerInfo (Name) values ('康达医药')"));
    run(QStringLiteral("insert into SupplyerInfo (Name) values ('华源医药')"));
    // The three suppliers are used as ids 1, 2 and 3 in batch calls; id 3 is disabled.
    run(QStringLiteral("insert into SupplyerInfo (Name, DisUse) values ('停用医药', 1)"));
}

void TestStockWarnings::cleanup()
{
    m_set.reset();
}

int TestStockWarnings::drug(const QString &number, double lowLevel, int disUse)
{
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, Manufacturer, DrugType, LowLevel, DisUse, ShlV, IsChecked) "
                       "values ('%1', '药%1', '10片', '某药厂', '西药', %2, %3, 10, '1')")
            .arg(number)
            .arg(lowLevel)
            .arg(disUse));
    // Returns the newest Drug_ID, which is the row inserted just above.
    return m_set->connection().query(QStringLiteral("UserQry"), QStringLiteral("select max(Drug_ID) from DrugInfo")).value(0, 0).toInt();
}

void TestStockWarnings::batch(int id, int drugId, double total, int stockedDaysAgo, const QString &cabinet, double price, int supplier,
                              int validInDays)
{
    // PasselNO is always 'P1', so batches of one drug in different cabinets count as the same
    // batch number.
    run(QStringLiteral("insert into Stock (Stock_ID, Drug_ID, Supplyer_ID, PasselNO, InStockTime, ValidTime, InStockTotal, InPrice, CabinetName) "
                       "values (%1, %2, %3, 'P1', '%4', '%5', %6, %7, '%8')")
            .arg(id)
            .arg(drugId)
            .arg(supplier)
            .arg(day(-stockedDaysAgo), day(validInDays))
            .arg(total)
            .arg(price)
            .arg(cabinet));
}

void TestStockWarnings::overStockThroughTheClient_data()
{
    // Each case runs once in process and once through a separate server over TCP.
    QTest::addColumn<bool>("tcp");
    QTest::newRow("in process") << false;
    QTest::newRow("over TCP") << true;
}

void TestStockWarnings::overStockThroughTheClient()
{
    QFETCH(bool, tcp);
    const int d = drug(QStringLiteral("0001"), 0);
    batch(1, d, 10, 40); // untouched for 40 days: listed
    batch(2, d, 10, 40); // sold 10 days ago
    batch(3, d, 10, 40); // sold 35 days ago: before the window, listed
    batch(4, d, 10, 10); // too new
    batch(5, d, 0, 40);  // nothing left
    batch(6, d, 10, 40); // went out on an out-stock bill 5 days ago
    batch(7, d, 10, 40); // a split pack of it sold yesterday
    batch(8, d, 10, 40); // transferred 3 days ago
    batch(9, d, 10, 30);  // stocked on the window's first day: listed
    batch(10, d, 10, 29); // stocked the day after: too new
    batch(11, d, 10, 40); // sold at the first moment of the window
    batch(12, d, 10, 40); // sold at the last second before it: listed
    // The sale at 00:00:00 on day -30 falls inside the 30-day window and hides batch 11. The sale
    // at 23:59:59 on day -31 falls before it, so batch 12 stays listed.
    run(QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime, Stock_ID, Drug_ID, SaleAmount) values ('LS3', '%1 00:00:00', 11, %2, 1)").arg(day(-30)).arg(d));
    run(QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime, Stock_ID, Drug_ID, SaleAmount) values ('LS4', '%1 23:59:59', 12, %2, 1)").arg(day(-31)).arg(d));
    run(QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime, Stock_ID, Drug_ID, SaleAmount) values ('LS1', '%1 10:00:00', 2, %2, 1)").arg(day(-10)).arg(d));
    run(QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime, Stock_ID, Drug_ID, SaleAmount) values ('LS2', '%1 10:00:00', 3, %2, 1)").arg(day(-35)).arg(d));
    run(QStringLiteral("insert into StockOutInfo (OutStock_ID, Stock_ID, StockOutDate, StockOutAmount) values ('QT1', 6, '%1', 1)").arg(day(-5)));
    run(QStringLiteral("insert into PartStockInfo (Stock_ID) values (7)"));
    // Links the split-pack sale to batch 7 through the PartStockInfo row just inserted, found as
    // the largest AutoIndex.
    run(QStringLiteral("insert into PartSaleDetail (SaleTime, PartStock_ID, SaleAmount) select '%1 09:00:00', max(AutoIndex), 1 from PartStockInfo").arg(day(-1)));
    run(QStringLiteral("insert into StockTiaoBo (InStock_ID, Stock_ID, TiaoBototal, TiaoBoDate) values ('DB1', 8, 1, '%1')").arg(day(-3)));

    SocketConnection *c = &m_set->connection();
    QTemporaryDir remote;
    test::ServerProcess server;
    SocketConnection tcpConnection;
    if (tcp) {
        // Backs up the test database so that its file can be handed to a separate server process.
        c->execute(QStringLiteral("UserQry"), QStringLiteral("backup database ") + m_set->databaseName() + QStringLiteral(" to disk='warn.bak'"));
        // The server is given a directory holding the copy, named after the lowercased database
        // name with a .db suffix.
        QVERIFY(QFile::copy(m_set->home().path() + QStringLiteral("Backup/warn.bak"),
                            remote.filePath(m_set->databaseName().toLower() + QStringLiteral(".db"))));
        QString output;
        QVERIFY2(server.start(remote.path(), &output), qPrintable(output));
        server.connect(tcpConnection);
        // The TCP connection must select the database and log on before it can run the query.
        tcpConnection.execute(QStringLiteral("UserQry"), QStringLiteral("Use ") + m_set->databaseName());
        test::logOnDatabaseLogin(tcpConnection);
        c = &tcpConnection;
    }
    const ResultSet result = c->query(QStringLiteral("UserQry"), StockWarnings::overStockSql(30, m_today));
    QStringList listed;
    for (int r = 0; r < result.rowCount(); ++r)
        listed << result.value(r, QStringLiteral("DrugNo")).toString() + QLatin1Char('/') + result.value(r, QStringLiteral("ValidDay")).toString()
                      + QLatin1Char('/') + result.value(r, QStringLiteral("InstockTotal")).toString();
    // Only batches 1, 3 and 12 (stocked 40 days ago) and batch 9 (stocked 30 days ago) survive,
    // each holding 10. ValidDay matches the days since stocking, and the comparison also fixes the
    // order of the four rows.
    QCOMPARE(listed, (QStringList{QStringLiteral("0001/40/10"), QStringLiteral("0001/40/10"), QStringLiteral("0001/40/10"), QStringLiteral("0001/30/10")}));
    // Checks that every column the client reads exists, whatever the rows contain.
    for (const char *column : {"DrugNo", "DrugName", "InStocktime", "ValidDay", "ManufacturerTime", "PasselNO", "InstockTotal", "ValidTime",
                               "CabinetName", "DrugSpec", "Manufacturer", "Supplyer"})
        QVERIFY2(result.columnIndex(QString::fromLatin1(column)) >= 0, column);
}

void TestStockWarnings::overStockRefusesBadArguments_data()
{
    QTest::addColumn<QString>("sql");
    // Both rows call the procedure directly with an impossible date or non-numeric days.
    QTest::newRow("a date that is none") << QStringLiteral("Exec NoOutStockinfo 30,'2008-13-45'");
    QTest::newRow("days that are no number") << QStringLiteral("Exec NoOutStockinfo 'x','2008-05-01'");
}

void TestStockWarnings::overStockRefusesBadArguments()
{
    QFETCH(QString, sql);
    try {
        m_set->connection().query(QStringLiteral("UserQry"), sql);
        // Reached only if the query returned without throwing.
        QFAIL("the call was not refused");
    } catch (const DataError &error) {
        // The refusal must name the procedure, so that the error can be traced to it.
        QVERIFY2(error.message().contains(QStringLiteral("NoOutStockinfo")), qPrintable(error.message()));
    }
}

void TestStockWarnings::lowStock_data()
{
    QTest::addColumn<int>("customLevel");
    QTest::addColumn<QString>("drugNo");
    QTest::addColumn<QStringList>("listed");
    // 0001 holds 3+3=6 against its own minimum of 8, so it is listed. 0004 holds 0 against a
    // minimum of 0, which is not below. 0003's total of -2 is listed in no row, 0002 is disabled,
    // and 1005 holds 20.
    QTest::newRow("below their own minimum") << 0 << QString() << QStringList{QStringLiteral("0001|6")};
    QTest::newRow("below 2 typed in") << 2 << QString() << QStringList{QStringLiteral("0004|0")};
    QTest::newRow("below 6 typed in: holding 6 is not below") << 6 << QString() << QStringList{QStringLiteral("0004|0")};
    QTest::newRow("below 7 typed in: holding 6 is") << 7 << QString() << QStringList{QStringLiteral("0001|6"), QStringLiteral("0004|0")};
    // The number filter "000" keeps 1005 out, while 0001 and 0004 are both below 10.
    QTest::newRow("below 10 typed in, by number") << 10 << QStringLiteral("000") << QStringList{QStringLiteral("0001|6"), QStringLiteral("0004|0")};
}

void TestStockWarnings::lowStock()
{
    QFETCH(int, customLevel);
    QFETCH(QString, drugNo);
    QFETCH(QStringList, listed);
    batch(1, drug(QStringLiteral("0001"), 8), 3, 5);
    // Uses drug id 1 directly, relying on 0001 being the first drug in the new set. This gives
    // 0001 a second batch in another cabinet.
    batch(2, 1, 3, 5, QStringLiteral("仓库二"));
    batch(3, drug(QStringLiteral("0002"), 8), 3, 5);
    run(QStringLiteral("update DrugInfo set DisUse=1 where DrugNo='0002'")); // not in use
    batch(4, drug(QStringLiteral("0003"), 8), -2, 5);                      // negative in all
    batch(5, drug(QStringLiteral("0004"), 0), 0, 5);
    batch(6, drug(QStringLiteral("1005"), 10), 20, 5);
    // Removes the statement's own ordering so that it can be wrapped in a derived table and the
    // rows sorted by DrugNo for a stable comparison.
    QCOMPARE(rows(QStringLiteral("select DrugNo, InstockTotal from (") + QString(StockWarnings::lowStockSql(customLevel, drugNo).text()).replace(
                                                                                QStringLiteral(" order by DrugName"), QString())
                  + QStringLiteral(") x order by DrugNo")),
             listed);
}

void TestStockWarnings::purchaseCheckListsEachCheapestSupplier()
{
    // 0001 has two suppliers at the lowest price of 2 and one at 3. Only the two cheapest appear,
    // both with the price 2.2.
    const int twoCheapest = drug(QStringLiteral("0001"), 10);
    batch(1, twoCheapest, 1, 5, QStringLiteral("药房"), 2, 1);
    batch(2, twoCheapest, 1, 5, QStringLiteral("药房"), 2, 2);
    batch(3, twoCheapest, 1, 5, QStringLiteral("药房"), 3, 2);
    // 0002 is stocked only from the disabled supplier, so its row has an empty supplier name and
    // price.
    const int onlyDisabled = drug(QStringLiteral("0002"), 10);
    batch(4, onlyDisabled, 1, 5, QStringLiteral("药房"), 1, 3);
    QCOMPARE(rows(QStringLiteral("select DrugNo, Name, InPrice from (") + StockWarnings::purchaseCheckSql(0) + QStringLiteral(") x order by DrugNo, Name")),
             (QStringList{QStringLiteral("0001|华源医药|2.2"), QStringLiteral("0001|康达医药|2.2"), QStringLiteral("0002||")}));
}

void TestStockWarnings::nearExpiry_data()
{
    QTest::addColumn<bool>("ignoreWarehouse");
    QTest::addColumn<bool>("ignoreOther");
    QTest::addColumn<QString>("drugType");
    QTest::addColumn<int>("count");
    // Per batch, batches 1, 2 and 3 qualify: expired, and 20 days left in two cabinets. Merging
    // warehouses joins 2 and 3 into one row, giving 2. Drug type "全部" and the empty type both
    // count every type, while "中药" matches nothing because every drug here is 西药.
    QTest::newRow("one row a batch") << false << false << QStringLiteral("全部") << 3;
    QTest::newRow("warehouses merged") << true << false << QString() << 2;
    QTest::newRow("other data merged") << false << true << QString() << 3;
    QTest::newRow("both merged") << true << true << QString() << 2;
    QTest::newRow("another type") << false << false << QStringLiteral("中药") << 0;
}

void TestStockWarnings::nearExpiry()
{
    QFETCH(bool, ignoreWarehouse);
    QFETCH(bool, ignoreOther);
    QFETCH(QString, drugType);
    QFETCH(int, count);
    const int d = drug(QStringLiteral("0001"), 0);
    batch(1, d, 5, 100, QStringLiteral("药房"), 2, 1, -1); // expired yesterday
    batch(2, d, 5, 100, QStringLiteral("药房"), 2, 1, 20);
    batch(3, d, 5, 100, QStringLiteral("仓库二"), 2, 1, 20); // the same batch in another warehouse
    batch(4, d, 0, 100, QStringLiteral("药房"), 2, 1, 10); // nothing left
    batch(5, d, 5, 100, QStringLiteral("药房"), 2, 1, 40); // beyond 30 days
    StockWarnings::ExpiryFilter filter;
    filter.today = m_today;
    filter.days = 30;
    filter.ignoreWarehouse = ignoreWarehouse;
    filter.ignoreOther = ignoreOther;
    filter.drugType = drugType;
    QCOMPARE(int(m_set->connection().query(QStringLiteral("UserQry"), StockWarnings::nearExpirySql(filter)).rowCount()), count);
    // The same batches by dates: from yesterday to 20 days on.
    filter.byDays = false;
    filter.from = m_today.addDays(-1);
    filter.to = m_today.addDays(20);
    QCOMPARE(int(m_set->connection().query(QStringLiteral("UserQry"), StockWarnings::nearExpirySql(filter)).rowCount()), count);
}

// The edges of both periods: within 30 days lists a batch with 29 days left and not one with 30;
// a range of dates lists the batches on its first and its last day and none beside them.
void TestStockWarnings::nearExpiryAtItsEdges_data()
{
    QTest::addColumn<bool>("byDays");
    QTest::addColumn<QList<int>>("listed"); // days from today to the validity date
    // Days mode lists everything from already expired up to 29 days left. Batches with 30 and 31
    // days left are excluded, so the 30-day bound is exclusive.
    QTest::newRow("within 30 days") << true << QList<int>{-1, 0, 4, 5, 12, 13, 28, 29};
    // A date range includes both of its end days and nothing outside them.
    QTest::newRow("from 5 to 12 days on") << false << QList<int>{5, 12};
}

void TestStockWarnings::nearExpiryAtItsEdges()
{
    QFETCH(bool, byDays);
    QFETCH(QList<int>, listed);
    const int d = drug(QStringLiteral("0001"), 0);
    const QList<int> offsets{-1, 0, 4, 5, 12, 13, 28, 29, 30, 31};
    for (int i = 0; i < offsets.size(); ++i)
        batch(i + 1, d, 5, 100, QStringLiteral("药房"), 2, 1, offsets.at(i));
    StockWarnings::ExpiryFilter filter;
    filter.today = m_today;
    filter.byDays = byDays;
    filter.days = 30;
    filter.from = m_today.addDays(5);
    filter.to = m_today.addDays(12);
    const ResultSet rows = m_set->connection().query(QStringLiteral("UserQry"), StockWarnings::nearExpirySql(filter));
    QList<int> found;
    for (int r = 0; r < rows.rowCount(); ++r)
        found << offsets.at(rows.value(r, QStringLiteral("Stock_ID")).toInt() - 1);
    // Sorted because the statement's row order is not under test here.
    std::sort(found.begin(), found.end());
    QCOMPARE(found, listed);
}

QWN_TEST_GUILESS_MAIN(TestStockWarnings)
#include "tst_stockwarnings.moc"
