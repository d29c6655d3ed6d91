/*
 * Checks the server's session rules through local connections against two empty account sets, SetA
 * and SetB, which are made fresh for each test function. The set chosen with Use holds across
 * every provider name on one connection. Result sets carry column names and declared types. Bad
 * statements are refused with a DataError that names them, and the connection stays usable. A
 * transport answers nothing useful before a correct hello and logon. Transactions roll back,
 * commit, block other writers and end when their connection drops.
 */
#include "data/DataError.h"
#include "data/InProcessTransport.h"
#include "data/SocketConnection.h"
#include "tests/support/TestAppPath.h"
#include "tests/support/TestLogon.h"
#include "wire/Logon.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

class TestSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void providersShareOneDatabase();
    void openReturnsNamesAndDeclaredTypes();
    void refusals_data();
    void refusals();
    void clientMustNameTheServer();
    void transactions();
    void droppedConnectionRollsBack();
    void busyDatabaseFailsClearly();

private:
    std::unique_ptr<test::TestAppPath> m_home;
    std::unique_ptr<SocketConnection> connect();
};

void TestSession::init()
{
    // init runs before every test function, so each case starts with a new home holding SetA and
    // SetB and no tables; cleanup drops that home afterwards.
    m_home = std::make_unique<test::TestAppPath>();
    m_home->addEmptyDatabase(QStringLiteral("SetA"));
    m_home->addEmptyDatabase(QStringLiteral("SetB"));
}

void TestSession::cleanup()
{
    m_home.reset();
}

std::unique_ptr<SocketConnection> TestSession::connect()
{
    // Opens a local connection on the test home's data folder and logs on with the database login,
    // so a caller can send statements at once and pick a set with Use where the case needs one.
    auto c = std::make_unique<SocketConnection>();
    c->setLocal(); // AppPath + "Data"
    c->open();
    test::logOnDatabaseLogin(*c);
    return c;
}

void TestSession::providersShareOneDatabase()
{
    auto a = connect();
    auto b = connect();
    // The provider names differ on every call, yet a's Use SetA holds for all of them. b picks
    // SetB in lower case with brackets, so the two tables t are separate: a sums to 1, and b sums
    // 2+3 = 5, which also shows that both statements of one execute ran.
    a->execute(QStringLiteral("CommandQry"), QStringLiteral("Use SetA"));
    a->execute(QStringLiteral("UserQry"), QStringLiteral("create table t(x int)"));
    a->execute(QStringLiteral("TempQry"), QStringLiteral("insert into t values (1)"));
    b->execute(QStringLiteral("UsersQuery"), QStringLiteral("use [setb]"));
    b->execute(QStringLiteral("CommandQuery"), QStringLiteral("create table t(x int)"));
    b->execute(QStringLiteral("GetTimeQry"), QStringLiteral("insert into t values (2); insert into t values (3)"));
    QCOMPARE(a->query(QStringLiteral("UsersQuery"), QStringLiteral("select sum(x) from t")).value(0, 0).toInt(), 1);
    QCOMPARE(b->query(QStringLiteral("UserQry"), QStringLiteral("select sum(x) from t")).value(0, 0).toInt(), 5);
    a->execute(QStringLiteral("UserQry"), QStringLiteral("Use Master"));
    // Once a has moved to master, its t is out of reach, so the select must throw.
    QVERIFY_THROWS_EXCEPTION(DataError, a->query(QStringLiteral("TempQry"), QStringLiteral("select * from t")));
}

void TestSession::openReturnsNamesAndDeclaredTypes()
{
    auto c = connect();
    c->execute(QStringLiteral("UserQry"), QStringLiteral("create table d(id integer, name varchar(20), at datetime, price float)"));
    c->execute(QStringLiteral("UserQry"), QStringLiteral("insert into d values (1, '甘草片', '2026-12-12', 1.5), (2, null, null, null)"));
    // For the first row, price*2 is 1.5*2 = 3.0. The alias becomes the column's name, while
    // declaredType comes from the table's own declaration.
    const ResultSet rs = c->query(QStringLiteral("UserQry"), QStringLiteral("select id, name, at, price, price*2 AS twice from d order by id"));
    QCOMPARE(rs.rowCount(), 2);
    QCOMPARE(rs.columns.at(4).name, QStringLiteral("twice"));
    QCOMPARE(rs.columns.at(2).declaredType, QStringLiteral("datetime"));
    // Looking a column up by name ignores case ("NAME" finds name), and a SQL null comes back as
    // an invalid QVariant rather than an empty string.
    QCOMPARE(rs.value(0, QStringLiteral("NAME")).toString(), QStringLiteral("甘草片"));
    QCOMPARE(rs.value(0, QStringLiteral("twice")).toDouble(), 3.0);
    QVERIFY(!rs.value(1, QStringLiteral("name")).isValid());
}

void TestSession::refusals_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("sql");
    // Each row runs on a fresh connection in refusals. The Use rows show that a name naming no
    // set, or carrying a path or a quote, is refused just like a syntax error.
    QTest::newRow("unknown provider") << QStringLiteral("Evil") << QStringLiteral("select 1");
    QTest::newRow("database that does not exist") << QStringLiteral("UserQry") << QStringLiteral("Use Nowhere");
    QTest::newRow("name with a path") << QStringLiteral("UserQry") << QStringLiteral("Use ../etc");
    QTest::newRow("name with a quote") << QStringLiteral("UserQry") << QStringLiteral("Use a'b");
    QTest::newRow("syntax error") << QStringLiteral("UserQry") << QStringLiteral("selec 1");
}

void TestSession::refusals()
{
    QFETCH(QString, provider);
    QFETCH(QString, sql);
    auto c = connect();
    try {
        // The error must carry a message and echo the exact statement text, so a caller can tell
        // which statement failed.
        c->execute(provider, sql);
        QFAIL("the statement was accepted");
    } catch (const DataError &e) {
        QVERIFY(!e.message().isEmpty());
        QCOMPARE(e.statement(), sql);
    }
    // The connection stays usable after a refusal.
    QCOMPARE(c->query(QStringLiteral("UserQry"), QStringLiteral("select 1")).value(0, 0).toInt(), 1);
}

void TestSession::clientMustNameTheServer()
{
    // No hello has been sent yet, so the first open is refused. A hello is accepted only when both
    // kServerName and kServerClassId match, and only after it can the database login succeed and
    // the open go through.
    InProcessTransport transport(m_home->dataFolder());
    QVERIFY(!transport.send(Request::open(QStringLiteral("UserQry"), QStringLiteral("select 1"))).ok);
    QVERIFY(!transport.send(Request::hello(QStringLiteral("Other.Server"), QLatin1String(kServerClassId))).ok);
    QVERIFY(!transport.send(Request::hello(QLatin1String(kServerName), QStringLiteral("{00000000-0000-0000-0000-000000000000}"))).ok);
    QVERIFY(transport.send(Request::hello(QLatin1String(kServerName), QLatin1String(kServerClassId))).ok);
    const Response login = transport.send(Request::call(QLatin1String(LogonMethod::kDatabaseLogin),
                                                        {test::kDatabaseLoginName, test::kDatabaseLoginPassword}));
    // ok only says the call was answered; the first output must also be true for the login to
    // count.
    QVERIFY(login.ok && login.outputs.value(0).toBool());
    QVERIFY(transport.send(Request::open(QStringLiteral("UserQry"), QStringLiteral("select 1"))).ok);
}

void TestSession::transactions()
{
    auto c = connect();
    const QString p = QStringLiteral("CommandQry");
    c->execute(p, QStringLiteral("Use SetA"));
    c->execute(p, QStringLiteral("create table t(x int)"));
    // Both spellings of the transaction keywords are accepted. The rolled-back 1 is gone and the
    // committed 2 stays, so group_concat returns just "2".
    c->execute(p, QStringLiteral("BEGIN TRAN"));
    c->execute(p, QStringLiteral("insert into t values (1)"));
    c->execute(p, QStringLiteral("ROLLBACK TRAN"));
    c->execute(p, QStringLiteral("begin transaction"));
    c->execute(p, QStringLiteral("insert into t values (2)"));
    QVERIFY_THROWS_EXCEPTION(DataError, c->execute(p, QStringLiteral("Use SetB"))); // not inside a transaction
    c->execute(p, QStringLiteral("COMMIT TRAN"));
    QCOMPARE(c->query(p, QStringLiteral("select group_concat(x) from t")).value(0, 0).toString(), QStringLiteral("2"));
}

void TestSession::droppedConnectionRollsBack()
{
    auto a = connect();
    a->execute(QStringLiteral("UserQry"), QStringLiteral("Use SetA"));
    a->execute(QStringLiteral("UserQry"), QStringLiteral("create table t(x int)"));
    a->execute(QStringLiteral("UserQry"), QStringLiteral("BEGIN TRAN"));
    a->execute(QStringLiteral("UserQry"), QStringLiteral("insert into t values (1)"));
    // Destroying the connection mid-transaction must roll back the uncommitted insert, so a fresh
    // connection on SetA counts 0 rows.
    a.reset();
    auto b = connect();
    b->execute(QStringLiteral("UserQry"), QStringLiteral("Use SetA"));
    QCOMPARE(b->query(QStringLiteral("UserQry"), QStringLiteral("select count(*) from t")).value(0, 0).toInt(), 0);
}

void TestSession::busyDatabaseFailsClearly()
{
    auto a = connect();
    auto b = connect();
    a->execute(QStringLiteral("UserQry"), QStringLiteral("Use SetA"));
    b->execute(QStringLiteral("UserQry"), QStringLiteral("Use SetA"));
    a->execute(QStringLiteral("UserQry"), QStringLiteral("create table t(x int)"));
    // a's open transaction holds SetA for writing. b's insert must fail with a message containing
    // "busy" instead of succeeding, yet b can still read.
    a->execute(QStringLiteral("UserQry"), QStringLiteral("BEGIN TRAN"));
    a->execute(QStringLiteral("UserQry"), QStringLiteral("insert into t values (1)"));
    try {
        b->execute(QStringLiteral("UserQry"), QStringLiteral("insert into t values (2)"));
        QFAIL("a write went through while another transaction held the database");
    } catch (const DataError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("busy")), qPrintable(e.message()));
    }
    // Readers still see the last committed state meanwhile.
    QCOMPARE(b->query(QStringLiteral("UserQry"), QStringLiteral("select count(*) from t")).value(0, 0).toInt(), 0);
    a->execute(QStringLiteral("UserQry"), QStringLiteral("COMMIT TRAN"));
    // Once a commits, the same insert from b goes through, which shows the refusal lasted only
    // while a's transaction was open.
    b->execute(QStringLiteral("UserQry"), QStringLiteral("insert into t values (2)"));
}

QWN_TEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
