/*
 * Checks the script and maintenance tools against a live account set. `SqlScriptRunner` splits a
 * script at GO lines, sends each batch, reports refused batches and progress, and refuses
 * non-administrators or blank scripts before anything is sent. `ScriptLoader` writes a plain copy
 * of a shipped script, replacing whatever an earlier run left there. `DatabaseMaintenance` empties
 * the business tables in one step that leaves them all intact when any statement fails. It also
 * repairs stray rows and resets drug prices from each drug's latest batch, in groups a callback
 * can stop between.
 */
#include "common/login/LoginState.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "masterdata/DatabaseMaintenance.h"
#include "masterdata/ScriptLoader.h"
#include "masterdata/SqlScriptRunner.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TestFiles.h"
#include "tests/support/GuardedTest.h"

#include <QFile>
#include <QTest>

using namespace qwn;

namespace {

// Provider name passed to every statement these tests send directly.
const QString kProvider = QStringLiteral("CommandQry");

QStringList rows(SocketConnection &c, const QString &sql)
{
    // Each result row comes back as one string with its columns joined by '|', for example "0|0".
    return test::queryRows(c, sql);
}

QString count(SocketConnection &c, const QString &table)
{
    // The first row of a `count(*)` as text.
    return rows(c, QStringLiteral("select count(*) from ") + table).value(0);
}

} // namespace

class TestDatabaseMaintenance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void runnerSendsBatches_data();
    void runnerSendsBatches();
    void runnerRefusesWithoutSending_data();
    void runnerRefusesWithoutSending();

    void loaderMakesAFreshPlainCopy();
    void missingScriptIsNotCopied();
    void shippedPinyinScriptRefillsItsTable();

    void initialisationEmptiesTheBusinessTables();
    void initialisationFailingLateKeepsEveryTable();
    void dataRepair();
    void drugPricesFromTheLatestBatch();
    void drugPriceRepairStopsBetweenGroups();
};

void TestDatabaseMaintenance::runnerSendsBatches_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("rows");
    // -1 skips the check on the message count.
    QTest::addColumn<int>("reported"); // refused batches, before "执行完成!"

    // Blanks around "go", mixed case and CRLF line ends still close a batch.
    QTest::newRow("go between blanks closes") << "insert into T values (1)\n  go  \ninsert into T values (2)\r\nGo\r\n"
                                              << "1,2" << 0;
    // Two GO lines in a row produce an empty batch, so the message count is not checked here.
    QTest::newRow("two go lines send an empty batch") << "insert into T values (1)\nGO\nGO\ninsert into T values (2)\nGO"
                                                      << "1,2" << -1;
    // The insert into a missing table is reported once and the batches after it still run, leaving
    // rows 1 and 3.
    QTest::newRow("a failing batch between good ones") << "insert into T values (1)\nGO\ninsert into Nowhere values (1)\nGO\n"
                                                          "insert into T values (3)\nGO\n"
                                                       << "1,3" << 1;
    // Text after the last GO is still sent; its two inserts go as one batch.
    QTest::newRow("last batch without go") << "insert into T values (1)\nGO\ninsert into T values (2)\ninsert into T values (4)"
                                           << "1,2,4" << 0;
    QTest::newRow("attach refused by the server") << "ATTACH DATABASE 'other.db' AS other\nGO\ninsert into T values (5)\nGO"
                                                  << "5" << 1;
    QTest::newRow("pragma refused by the server") << "PRAGMA writable_schema=1\nGO\ninsert into T values (6)\nGO" << "6" << 1;
}

void TestDatabaseMaintenance::runnerSendsBatches()
{
    QFETCH(QString, script);
    QFETCH(QString, rows);
    QFETCH(int, reported);
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    c.execute(kProvider, QStringLiteral("create table T (n int)"));
    QStringList messages;
    int lines = 0, steps = 0;
    SqlScriptRunner::Progress progress;
    progress.start = [&](int n) { lines = n; };
    progress.step = [&] { ++steps; };
    progress.message = [&](const QString &m) { messages << m; };
    // The run still reports `Done` when single batches fail; those failures appear only as
    // messages.
    QCOMPARE(SqlScriptRunner(c, set.login()).run(script, progress), SqlScriptRunner::Outcome::Done);
    QCOMPARE(::rows(c, QStringLiteral("select n from T order by n")).join(QLatin1Char(',')), rows);
    // The finished message always comes last, after any messages for refused batches.
    QCOMPARE(messages.constLast(), SqlScriptRunner::kFinishedMessage);
    if (reported >= 0)
        QCOMPARE(messages.size() - 1, reported);
    // `start` gives the line total and `step` must be called once per line.
    QCOMPARE(steps, lines);
    // Still standing in the account set.
    QCOMPARE(count(c, QStringLiteral("T")), QString::number(rows.count(QLatin1Char(',')) + 1));
}

void TestDatabaseMaintenance::runnerRefusesWithoutSending_data()
{
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("outcome");
    QTest::newRow("cashier") << false << "insert into T values (1)\nGO" << int(SqlScriptRunner::Outcome::NotAdministrator);
    QTest::newRow("blank script") << true << " \n\t\n" << int(SqlScriptRunner::Outcome::NoScript);
}

void TestDatabaseMaintenance::runnerRefusesWithoutSending()
{
    QFETCH(bool, administrator);
    QFETCH(QString, script);
    QFETCH(int, outcome);
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    c.execute(kProvider, QStringLiteral("create table T (n int)"));
    LoginState login = set.login();
    // Only the administrator flag differs from the fixture login.
    login.FIsAdmin = administrator;
    int steps = 0;
    SqlScriptRunner::Progress progress;
    progress.step = [&] { ++steps; };
    // Both refusals happen before any batch is sent: no step is counted and table T stays empty.
    QCOMPARE(int(SqlScriptRunner(c, login).run(script, progress)), outcome);
    QCOMPARE(steps, 0);
    QCOMPARE(count(c, QStringLiteral("T")), QStringLiteral("0"));
}

void TestDatabaseMaintenance::loaderMakesAFreshPlainCopy()
{
    // `installProgramFiles` places the shipped script files under a test program path.
    test::TestAppPath home;
    home.installProgramFiles();
    const ScriptLoader loader(ScriptLoader::Script::Upgrade);
    // What an interrupted run left is replaced, not appended to.
    test::writeFile(loader.plainCopyName(), QByteArray(1 << 20, 'x'));
    QString text;
    QVERIFY(loader.makePlainCopy(&text));
    QVERIFY(text.contains(QStringLiteral("CREATE TABLE"), Qt::CaseInsensitive));
    // No run of 'x' survives, so the old file was overwritten and not appended to.
    QVERIFY(!text.contains(QLatin1String("xxxx")));
    QVERIFY(QFile::exists(loader.plainCopyName()));
    loader.removePlainCopy();
    QVERIFY(!QFile::exists(loader.plainCopyName()));
    // The confirmation question begins with the update-date text.
    QVERIFY(loader.question().startsWith(QStringLiteral("更新日期为：")));
}

void TestDatabaseMaintenance::missingScriptIsNotCopied()
{
    test::TestAppPath home;
    home.installProgramFiles();
    const ScriptLoader loader(ScriptLoader::Script::Restore);
    // A leftover plain copy exists before the call.
    test::writeFile(loader.plainCopyName(), "left over");
    QString text;
    // Copying the Restore script fails here, yet the leftover file is still removed afterwards.
    QVERIFY(!loader.makePlainCopy(&text));
    QVERIFY(!QFile::exists(loader.plainCopyName()));
    QCOMPARE(loader.notFoundMessage(), QStringLiteral("找不到将要更新的<backupsql.Dat>文件"));
}

void TestDatabaseMaintenance::shippedPinyinScriptRefillsItsTable()
{
    test::AccountSetFixture set;
    set.home().installProgramFiles();
    SocketConnection &c = set.connection();
    // A stale row gives this character the wrong initial letter before the shipped script runs.
    c.execute(kProvider, QStringLiteral("insert into hz_pym (hanzi, zjm) values ('芪', 'X')"));
    QString text;
    QVERIFY(ScriptLoader(ScriptLoader::Script::Pinyin).makePlainCopy(&text));
    QStringList messages;
    SqlScriptRunner::Progress progress;
    progress.message = [&](const QString &m) { messages << m; };
    SqlScriptRunner(c, set.login()).run(text, progress);
    // The finished message is the only message, so no batch of the shipped script was refused.
    QCOMPARE(messages, QStringList{SqlScriptRunner::kFinishedMessage});
    // After the run, the character from the stale row has the initial letter the script gives it,
    // and another character has a row too.
    QCOMPARE(rows(c, QStringLiteral("select zjm from hz_pym where hanzi='芪'")), QStringList{QStringLiteral("Q")});
    QCOMPARE(rows(c, QStringLiteral("select zjm from hz_pym where hanzi='参'")), QStringList{QStringLiteral("S")});
}

namespace {

// The tables the initialisation empties, each given a row.
QStringList emptiedTables()
{
    QStringList tables;
    for (const Sql &sql : DatabaseMaintenance::initialisationStatements()) {
        const QString statement = sql.text();
        // The table name is the last non-empty space-separated word of each Truncate statement, so
        // trailing blanks cannot yield an empty name.
        if (statement.startsWith(QLatin1String("Truncate")))
            tables << statement.section(QLatin1Char(' '), -1, -1, QString::SectionSkipEmpty);
    }
    return tables;
}

// A row of defaults; a table whose key is no identity gets 1 in its first column.
void fillEveryTable(SocketConnection &c)
{
    for (const QString &table : emptiedTables()) {
        try {
            // Most tables accept a row of pure defaults.
            c.execute(kProvider, QStringLiteral("insert into ") + table + QStringLiteral(" default values"));
        } catch (const DataError &) {
            // `where 1=0` returns the column list without any rows, so the first column's name can
            // be read.
            const ResultSet shape = c.query(kProvider, QStringLiteral("select * from ") + table + QStringLiteral(" where 1=0"));
            c.execute(kProvider, QStringLiteral("insert into ") + table + QStringLiteral(" (") + shape.columns.at(0).name
                                     + QStringLiteral(") values (1)"));
        }
    }
}

} // namespace

void TestDatabaseMaintenance::initialisationEmptiesTheBusinessTables()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    // The initialisation must truncate exactly 34 tables.
    QCOMPARE(emptiedTables().size(), 34);
    fillEveryTable(c);
    // A staging row is added and its key is taken as the highest key so far.
    c.execute(kProvider, QStringLiteral("insert into StockinfoTemp default values"));
    const QString stagedKey = rows(c, QStringLiteral("select max(Stock_ID) from StockinfoTemp")).value(0);
    c.execute(kProvider, QStringLiteral("insert into SupplyerInfo (Name, Pay, Receive) values ('康达', 120, 30)"));
    c.execute(kProvider, QStringLiteral("insert into Customer (Name, InsureID, Receive, Consume, ConsumePoint) "
                                        "values ('李', 'K1', 8, 300, 3)"));
    c.execute(kProvider, QStringLiteral("insert into DrugInfo (DrugNo, DrugName) values ('01', '甘草片')"));

    // Afterwards every truncated table must be empty, supplier balances are zeroed, while customer
    // figures and drug rows stay.
    DatabaseMaintenance(c).initialise();
    for (const QString &table : emptiedTables())
        QVERIFY2(count(c, table) == QStringLiteral("0"), qPrintable(table));
    QCOMPARE(rows(c, QStringLiteral("select Pay, Receive from SupplyerInfo")), QStringList{QStringLiteral("0|0")});
    QCOMPARE(rows(c, QStringLiteral("select Receive, Consume, ConsumePoint from Customer")), QStringList{QStringLiteral("8|300|3")});
    QCOMPARE(count(c, QStringLiteral("DrugInfo")), QStringLiteral("1"));
    // The staged keys live on as batch keys: a new staging row never takes one again.
    c.execute(kProvider, QStringLiteral("insert into StockinfoTemp default values"));
    // The staging key is not reset to its start: a new row gets a key above the one taken before
    // the initialisation.
    QVERIFY(rows(c, QStringLiteral("select Stock_ID from StockinfoTemp")).value(0).toLongLong() > stagedKey.toLongLong());
}

void TestDatabaseMaintenance::initialisationFailingLateKeepsEveryTable()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    fillEveryTable(c);
    c.execute(kProvider, QStringLiteral("insert into SupplyerInfo (Name, Pay, Receive) values ('康达', 120, 30)"));
    // Dropping one of the truncated tables makes its statement fail.
    c.execute(kProvider, QStringLiteral("drop table Stock_cght"));
    // The failure surfaces as a `DataError`.
    QVERIFY_THROWS_EXCEPTION(DataError, DatabaseMaintenance(c).initialise());
    // Every other table still has its single row and the supplier balances are kept, so no
    // statement of the failed run remains in effect.
    for (const QString &table : emptiedTables()) {
        if (table != QLatin1String("Stock_cght"))
            QVERIFY2(count(c, table) == QStringLiteral("1"), qPrintable(table));
    }
    QCOMPARE(rows(c, QStringLiteral("select Pay, Receive from SupplyerInfo")), QStringList{QStringLiteral("120|30")});
}

void TestDatabaseMaintenance::dataRepair()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    for (const char *statement :
         {"insert into Customer (Name, InsureID, CountPoint) values ('甲', 'A', 2000000)",
          "insert into Customer (Name, InsureID, CountPoint) values ('乙', 'B', 100)",
          "insert into Cabinet (Name) values ('北库')", "insert into Cabinet (Name) values ('南库')",
          "insert into Stock (Stock_ID, Drug_ID, Cabinet_ID, CabinetName) values (1, 5, 9, '南库')",
          "insert into Stock (Stock_ID, Drug_ID, Cabinet_ID, CabinetName) values (2, 5, 9, '西库')",
          "insert into Stock (Stock_ID, Drug_ID, Cabinet_ID, CabinetName) values (3, NULL, 1, '北库')",
          "insert into saveStock (Drug_ID) values (NULL)", "insert into saveStock (Drug_ID) values (5)"})
        c.execute(kProvider, QString::fromUtf8(statement));
    // The repair changes a customer count of 2000000 to 1000000 and leaves 100. Stock row 1 takes
    // the id of the cabinet whose name it holds, row 2 keeps 9 because no cabinet is called that,
    // and the stock row without a drug is removed. The saveStock row without a drug is deleted as
    // well.
    DatabaseMaintenance(c).repairData();
    QCOMPARE(rows(c, QStringLiteral("select CountPoint from Customer order by Name")),
             (QStringList{QStringLiteral("1000000"), QStringLiteral("100")}));
    QCOMPARE(rows(c, QStringLiteral("select Stock_ID, Cabinet_ID from Stock order by Stock_ID")),
             (QStringList{QStringLiteral("1|2"), QStringLiteral("2|9")}));
    QCOMPARE(count(c, QStringLiteral("saveStock")), QStringLiteral("1"));
}

namespace {

// Drugs 1 and 2 with two batches each (the second stocked later), drug 3 without a batch.
void stockedDrugs(SocketConnection &c)
{
    // Two suppliers, then three drugs all starting from lastjj 99 and supplier 7.
    c.execute(kProvider, QStringLiteral("insert into SupplyerInfo (Name) values ('甲')"));
    c.execute(kProvider, QStringLiteral("insert into SupplyerInfo (Name) values ('乙')"));
    for (int drug = 1; drug <= 3; ++drug)
        c.execute(kProvider, QStringLiteral("insert into DrugInfo (DrugNo, DrugName, ShlV, lastjj, supplyer_id) "
                                            "values ('0%1', '药%1', 10, 99, 7)")
                                 .arg(drug));
    // Batches 11 and 21 have the later InStockTime, InPrice 20 and supplier 2; batches 12 and 22
    // are older, with InPrice 10 and supplier 1.
    for (int drug = 1; drug <= 2; ++drug) {
        c.execute(kProvider, QStringLiteral("insert into Stock (Stock_ID, Drug_ID, InStockTime, InPrice, Supplyer_ID) "
                                            "values (%1, %2, '2024-06-01 10:00:00', 20, 2)")
                                 .arg(drug * 10 + 1)
                                 .arg(drug));
        c.execute(kProvider, QStringLiteral("insert into Stock (Stock_ID, Drug_ID, InStockTime, InPrice, Supplyer_ID) "
                                            "values (%1, %2, '2024-01-01', 10, 1)")
                                 .arg(drug * 10 + 2)
                                 .arg(drug));
    }
}

} // namespace

void TestDatabaseMaintenance::drugPricesFromTheLatestBatch()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    stockedDrugs(c);
    // With no callback and groups of two, all three drugs are counted. Drugs 1 and 2 take 22 and
    // supplier 2 from their later batch and not 10 from the older one. Drug 3 has no batch and
    // keeps 99 and 7.
    QCOMPARE(DatabaseMaintenance(c).repairDrugPrices({}, 2), 3);
    QCOMPARE(rows(c, QStringLiteral("select Drug_ID, lastjj, supplyer_id from DrugInfo order by Drug_ID")),
             (QStringList{QStringLiteral("1|22|2"), QStringLiteral("2|22|2"), QStringLiteral("3|99|7")}));
}

void TestDatabaseMaintenance::drugPriceRepairStopsBetweenGroups()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    stockedDrugs(c);
    QList<int> asked;
    // Groups of one drug; the callback gets the drugs done so far and the total, and continuing
    // needs it to return true.
    const int done = DatabaseMaintenance(c).repairDrugPrices(
        [&](int drugs, int total) {
            asked << drugs;
            // It allows the first group only: the first call sees 0 and continues, the second sees
            // 1 and stops.
            return total == 3 && drugs < 1;
        },
        1);
    // The first call comes before any group, so only drug 1 was repriced, and the count returned
    // is 1.
    QCOMPARE(done, 1);
    QCOMPARE(asked, (QList<int>{0, 1}));
    QCOMPARE(rows(c, QStringLiteral("select Drug_ID, lastjj from DrugInfo order by Drug_ID")),
             (QStringList{QStringLiteral("1|22"), QStringLiteral("2|99"), QStringLiteral("3|99")}));
}

QWN_TEST_GUILESS_MAIN(TestDatabaseMaintenance)
#include "tst_databasemaintenance.moc"
