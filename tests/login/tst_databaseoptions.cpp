/*
 * Checks readDatabaseOptions against an account set whose five settings tables are emptied before
 * each data row and then filled by that row's insert statements. Each row lists the statements,
 * the LoginState values expected afterwards and whether the read reports the options complete. The
 * row without statements shows what the read leaves when no table has a row.
 */
#include "tests/support/AccountSetFixture.h"
#include "common/login/DatabaseOptions.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

class TestDatabaseOptions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void options_data();
    void options();

private:
    // Created once for the whole test case and shared by every data row; init keeps the rows apart
    // by emptying the tables.
    std::unique_ptr<test::AccountSetFixture> m_set;
};

void TestDatabaseOptions::initTestCase()
{
    m_set = std::make_unique<test::AccountSetFixture>();
}

void TestDatabaseOptions::cleanupTestCase()
{
    m_set.reset();
}

void TestDatabaseOptions::init()
{
    // Deleting every row of the five tables before each data row means one row's inserts never
    // reach the next, so each row starts from the same empty settings.
    for (const char *table : {"syspara", "PDSet", "clSaleSet", "ruleautoid", "NoteAddLSHset"})
        m_set->connection().execute(QStringLiteral("UserQry"), QStringLiteral("delete from ") + QLatin1String(table));
}

void TestDatabaseOptions::options_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("company");
    QTest::addColumn<bool>("noBatch");
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("splitSales");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("maxRow");
    QTest::addColumn<bool>("serial");
    QTest::addColumn<bool>("complete");

    // With no rows the read keeps its defaults: the company name that marks a missing unit row,
    // method 0, split sales on, rule 1211 and 100 rows per bill.
    QTest::newRow("no settings rows") << QStringList() << QStringLiteral("xxx有限公司") << false << 0 << true
                                      << QStringLiteral("1211") << 100 << false << true;
    // The padded company name and rule come back trimmed; NoPasselNo 1 sets noBatch, blfs 2
    // becomes the method, AddAll 0 clears split sales, BillMaxRow 30 replaces 100, and NoteAddLSH
    // and NoteOutTj at 1 set both bill flags.
    QTest::newRow("every row present")
        << QStringList{QStringLiteral("insert into syspara (ParaName, ParaContent, address, tel) values ('UnitName', ' 仁和大药房 ', '中山路1号', '8888')"),
                       QStringLiteral("insert into PDSet (NoPasselNo, blfs) values (1, 2)"),
                       QStringLiteral("insert into clSaleSet (AddAll) values (0)"),
                       QStringLiteral("insert into ruleautoid (leverule) values (' 2233 ')"),
                       QStringLiteral("insert into NoteAddLSHset (NoteAddLSH, BillMaxRow, NoteOutTj) values (1, 30, 1)")}
        << QStringLiteral("仁和大药房") << true << 2 << false << QStringLiteral("2233") << 30 << true << true;
    // A rule with a letter is still stored as read, but the read then reports the options
    // incomplete; every other value keeps its default.
    QTest::newRow("a rule that is no four digits")
        << QStringList{QStringLiteral("insert into ruleautoid (leverule) values ('12a')")} << QStringLiteral("xxx有限公司") << false << 0
        << true << QStringLiteral("12a") << 100 << false << false;
}

void TestDatabaseOptions::options()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, company);
    QFETCH(bool, noBatch);
    QFETCH(int, method);
    QFETCH(bool, splitSales);
    QFETCH(QString, rule);
    QFETCH(int, maxRow);
    QFETCH(bool, serial);
    QFETCH(bool, complete);
    for (const QString &sql : rows)
        m_set->connection().execute(QStringLiteral("UserQry"), sql);

    LoginState state;
    state.FUnitInfoFound = true; // left by a login into a set that has its company row
    // The return value tells whether the options were complete; the state is filled in either
    // case, as the incomplete row shows.
    QCOMPARE(readDatabaseOptions(m_set->connection(), state), complete);
    QCOMPARE(state.FCompanyName, company);
    // The found flag must be cleared when the unit row is absent, which the preset true above
    // makes visible; it stays true only when a company name other than the default was read.
    QCOMPARE(state.FUnitInfoFound, company != QStringLiteral("xxx有限公司"));
    QCOMPARE(state.FNoBatchStockTake, noBatch);
    QCOMPARE(state.FStockTakeMethod, method);
    QCOMPARE(state.FRecordSplitSales, splitSales);
    QCOMPARE(state.gLevelRule, rule);
    QCOMPARE(state.gBillMaxRow, maxRow);
    // The derived value follows the maximum: 30 gives 29, the default 100 gives 99.
    QCOMPARE(state.gBillMaxRowLess1, maxRow - 1);
    QCOMPARE(state.FBillAddSerial, serial);
    // Both bill flags come from the same row and are set together in the data, so one expected
    // column serves both.
    QCOMPARE(state.FBillPrintTotals, serial);
    // The second level digit is the rule's second character: 1211 and 2233 both give 2. It is not
    // checked when the read reports the rule incomplete.
    if (complete)
        QCOMPARE(state.gLevelDigits2, rule.at(1).digitValue());
}

QWN_TEST_GUILESS_MAIN(TestDatabaseOptions)
#include "tst_databaseoptions.moc"
