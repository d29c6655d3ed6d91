#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestAppPath.h"
#include "tests/support/TestLogon.h"
#include "wire/Logon.h"
#include "wire/Frame.h"
#include "wire/Message.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>

using namespace qwn;

namespace {

// A client speaking frames by hand: it can stop answering, go away mid-statement or say nothing.
class RawClient
{
public:
    explicit RawClient(quint16 port)
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        QVERIFY(m_socket.waitForConnected(3000));
    }
    void send(const Request &request)
    {
        m_socket.write(frameBody(encodeRequest(request)));
        QVERIFY(m_socket.waitForBytesWritten(3000));
    }
    Response ask(const Request &request)
    {
        send(request);
        FrameReader reader(kMaxResponseBody);
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000) {
            if (std::optional<QByteArray> body = reader.takeFrame())
                return decodeResponse(*body);
            if (m_socket.waitForReadyRead(100))
                reader.append(m_socket.readAll());
            else if (m_socket.state() != QAbstractSocket::ConnectedState)
                break;
        }
        return Response::failure(QStringLiteral("no answer"));
    }
    Response sql(const QString &text) { return ask(Request::execute(QStringLiteral("UserQry"), text)); }
    void greet() { QVERIFY(ask(Request::hello(QLatin1String(kServerName), QLatin1String(kServerClassId))).ok); }
    // The hello and the database login: a hostile client that knows it, the worst case.
    void greetAndLogOn()
    {
        greet();
        const Response login = ask(Request::call(QLatin1String(LogonMethod::kDatabaseLogin),
                                                 {test::kDatabaseLoginName, test::kDatabaseLoginPassword}));
        QVERIFY(login.ok && !login.outputs.isEmpty() && login.outputs.at(0).toBool());
    }
    // True once the server has closed the connection.
    bool closedWithin(int ms)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < ms) {
            m_socket.waitForReadyRead(100);
            m_socket.readAll();
            if (m_socket.state() == QAbstractSocket::UnconnectedState)
                return true;
        }
        return false;
    }
    QTcpSocket &socket() { return m_socket; }

private:
    QTcpSocket m_socket;
};

const QString kEndless = QStringLiteral("select (with recursive r(x) as (select 1 union all select x + 1 from r) select max(x) from r)");

} // namespace

// Requests a hostile client can send with nothing but the hello, against the real server program:
// each is refused or ended, the server and a normal client carry on, and the data folder's files
// are untouched.
class TestHostileClients : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void refusedStatements_data();
    void refusedStatements();
    void anonymousSessionChangesNothing();
    void runawayStatementEndsAndSessionGoesOn();
    void silentSocketIsDropped();
    void frozenTransactionIsRolledBack();
    void clientGoneMidStatementReleasesItsLock();
    void pipelinedRequestsAreAllAnswered();

private:
    std::unique_ptr<SocketConnection> connect(const QString &database);
    QMap<QString, QByteArray> dataChecksums() const;
    // The write lock of SetA is free: a transaction starts at once and is rolled back.
    bool writeLockFree(SocketConnection &c);

    std::unique_ptr<test::TestAppPath> m_home;
    std::unique_ptr<test::ServerProcess> m_server;
};

void TestHostileClients::init()
{
    m_home = std::make_unique<test::TestAppPath>();
    m_home->addEmptyDatabase(QStringLiteral("SetA"));
    QFile ini(QDir(m_home->dataFolder()).filePath(QStringLiteral("server.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Limits]\nStatementSeconds=2\nIdleTransactionSeconds=2\nHelloSeconds=1\n");
    ini.close();
    m_server = std::make_unique<test::ServerProcess>();
    QString output;
    QVERIFY2(m_server->start(m_home->dataFolder(), &output), qPrintable(output));
    auto c = connect(QStringLiteral("SetA"));
    c->execute(QStringLiteral("UserQry"), QStringLiteral("create table t(x int)"));
    c->execute(QStringLiteral("UserQry"), QStringLiteral("insert into t values (7)"));
    c->execute(QStringLiteral("UserQry"), QStringLiteral("backup database SetA to disk='Backup\\good.bak'"));
    c->execute(QStringLiteral("UserQry"), QStringLiteral("backup log SetA with truncate_only"));
    QDir().mkpath(m_home->path() + QStringLiteral("Backup"));
    QFile notOurs(m_home->path() + QStringLiteral("Backup/notes.txt"));
    QVERIFY(notOurs.open(QIODevice::WriteOnly));
    notOurs.write("the shop's own notes");
}

void TestHostileClients::cleanup()
{
    m_server.reset();
    m_home.reset();
}

std::unique_ptr<SocketConnection> TestHostileClients::connect(const QString &database)
{
    auto c = std::make_unique<SocketConnection>();
    m_server->connect(*c);
    test::logOnDatabaseLogin(*c);
    c->execute(QStringLiteral("UserQry"), QStringLiteral("Use ") + database);
    return c;
}

// Every file of the data folder but SQLite's shared-memory index (which readers touch) and an
// empty write-ahead log (which comes and goes with connections).
QMap<QString, QByteArray> TestHostileClients::dataChecksums() const
{
    QMap<QString, QByteArray> sums;
    QDirIterator it(m_home->dataFolder(), QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        if (file.fileName().endsWith(QLatin1String("-shm")) || (file.fileName().endsWith(QLatin1String("-wal")) && file.size() == 0))
            continue;
        QFile f(file.filePath());
        if (f.open(QIODevice::ReadOnly))
            sums.insert(file.fileName(), QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
    }
    return sums;
}

bool TestHostileClients::writeLockFree(SocketConnection &c)
{
    try {
        c.execute(QStringLiteral("UserQry"), QStringLiteral("BEGIN TRAN"));
        c.execute(QStringLiteral("UserQry"), QStringLiteral("ROLLBACK"));
        return true;
    } catch (const DataError &) {
        return false;
    }
}

void TestHostileClients::refusedStatements_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("refusal"); // a pattern of the answer
    const QString data = QStringLiteral("{data}"); // the data folder's full path, filled in by the test
    QTest::newRow("fts3 tokenizer pointer") << QStringList{QStringLiteral("select fts3_tokenizer('simple')")} << "not authorized";
    QTest::newRow("fts3 tokenizer planted")
        << QStringList{QStringLiteral("select fts3_tokenizer('evil', x'4141414141414141')"),
                       QStringLiteral("create virtual table v using fts3(x, tokenize=evil)")}
        << "not authorized";
    QTest::newRow("virtual table module") << QStringList{QStringLiteral("create virtual table w using fts4(x)")} << "not authorized";
    QTest::newRow("eponymous virtual tables") << QStringList{QStringLiteral("select * from pragma_database_list"), QStringLiteral("select * from json_each('[1]')")} << "not authorized|prohibited";
    QTest::newRow("load_extension") << QStringList{QStringLiteral("select load_extension('/lib/x86_64-linux-gnu/libc.so.6')")} << "not authorized";
    QTest::newRow("pragma") << QStringList{QStringLiteral("pragma writable_schema(1)"), QStringLiteral("pragma journal_mode"), QStringLiteral("pragma foreign_keys = off")} << "not authorized";
    QTest::newRow("attach") << QStringList{QStringLiteral("attach database 'x.db' as x")} << "not authorized";
    QTest::newRow("backup onto master")
        << QStringList{QStringLiteral("backup database SetA to disk='..\\Data\\master.db'"),
                       QStringLiteral("backup database SetA to disk='Backup\\..\\Data\\master.db' with init")}
        << "path outside the backup folder";
    QTest::newRow("backup onto a live set by its full path")
        << QStringList{QStringLiteral("backup database SetA to disk='%1/seta.db'").arg(data)} << "path outside the backup folder";
    QTest::newRow("backup outside the folder")
        << QStringList{QStringLiteral("backup database SetA to disk='/tmp/x.bak'"), QStringLiteral("backup database SetA to disk='C:\\x.bak'")}
        << "path outside the backup folder";
    QTest::newRow("backup over a file that is not a backup")
        << QStringList{QStringLiteral("backup database SetA to disk='notes.txt' with init")} << "not a backup of ours";
    QTest::newRow("restore from outside")
        << QStringList{QStringLiteral("restore database SetZ from disk='/etc/passwd'"),
                       QStringLiteral("restore database SetZ from disk='%1/master.db'").arg(data)}
        << "path outside the backup folder";
}

void TestHostileClients::refusedStatements()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, refusal);
    const QMap<QString, QByteArray> before = dataChecksums();
    auto normal = connect(QStringLiteral("SetA"));
    RawClient hostile(m_server->port());
    hostile.greetAndLogOn();
    QVERIFY(hostile.sql(QStringLiteral("Use SetA")).ok);
    for (QString statement : statements) {
        statement.replace(QStringLiteral("{data}"), QDir(m_home->dataFolder()).absolutePath());
        const Response answer = hostile.sql(statement);
        QVERIFY2(!answer.ok, qPrintable(statement));
        QVERIFY2(answer.error.contains(QRegularExpression(refusal)), qPrintable(statement + QStringLiteral(": ") + answer.error));
    }
    QCOMPARE(m_server->process().state(), QProcess::Running);
    QCOMPARE(normal->query(QStringLiteral("UserQry"), QStringLiteral("select sum(x) from t")).value(0, 0).toInt(), 7);
    normal.reset();
    QCOMPARE(dataChecksums(), before);
    QVERIFY(QFile::exists(m_home->path() + QStringLiteral("Backup/notes.txt")));
}

// Nothing but the hello: no SQL runs, no database is dropped, backed up or restored.
void TestHostileClients::anonymousSessionChangesNothing()
{
    const QMap<QString, QByteArray> before = dataChecksums();
    auto normal = connect(QStringLiteral("SetA"));
    RawClient anonymous(m_server->port());
    anonymous.greet();
    for (const QString &statement : {QStringLiteral("drop database SetA"), QStringLiteral("Use SetA drop table t"),
                                     QStringLiteral("backup database SetA to disk='anon.bak'"),
                                     QStringLiteral("restore database SetA from disk='good.bak'"), kEndless}) {
        const Response answer = anonymous.sql(statement);
        QVERIFY2(!answer.ok, qPrintable(statement));
        QVERIFY2(answer.error.contains(QRegularExpression(QStringLiteral("not logged on|needs the database login|needs a logon"))),
                 qPrintable(statement + QStringLiteral(": ") + answer.error));
    }
    QCOMPARE(normal->query(QStringLiteral("UserQry"), QStringLiteral("select sum(x) from t")).value(0, 0).toInt(), 7);
    normal.reset();
    QCOMPARE(dataChecksums(), before);
    QVERIFY(!QFile::exists(m_home->path() + QStringLiteral("Backup/anon.bak")));
}

void TestHostileClients::runawayStatementEndsAndSessionGoesOn()
{
    auto normal = connect(QStringLiteral("SetA"));
    RawClient hostile(m_server->port());
    hostile.greetAndLogOn();
    QElapsedTimer timer;
    timer.start();
    const Response answer = hostile.sql(kEndless);
    QVERIFY(!answer.ok);
    QVERIFY2(answer.error.contains(QStringLiteral("statement interrupted after 2 s")), qPrintable(answer.error));
    QVERIFY(timer.elapsed() < 10000);
    QVERIFY(hostile.sql(QStringLiteral("select 1")).ok);
    QCOMPARE(normal->query(QStringLiteral("UserQry"), QStringLiteral("select sum(x) from t")).value(0, 0).toInt(), 7);
}

void TestHostileClients::silentSocketIsDropped()
{
    RawClient silent(m_server->port());
    QVERIFY(silent.closedWithin(5000));
    RawClient greetedThenSilent(m_server->port()); // a finished hello keeps the connection
    greetedThenSilent.greet();
    QVERIFY(!greetedThenSilent.closedWithin(2500));
}

void TestHostileClients::frozenTransactionIsRolledBack()
{
    const QMap<QString, QByteArray> before = dataChecksums();
    auto normal = connect(QStringLiteral("SetA"));
    RawClient frozen(m_server->port());
    frozen.greetAndLogOn();
    QVERIFY(frozen.sql(QStringLiteral("Use SetA")).ok);
    QVERIFY(frozen.sql(QStringLiteral("BEGIN TRAN")).ok);
    QVERIFY(frozen.sql(QStringLiteral("insert into t values (1)")).ok);
    QVERIFY(frozen.closedWithin(8000));
    QVERIFY(writeLockFree(*normal));
    QCOMPARE(normal->query(QStringLiteral("UserQry"), QStringLiteral("select sum(x) from t")).value(0, 0).toInt(), 7);
    normal.reset();
    QCOMPARE(dataChecksums(), before);
}

void TestHostileClients::clientGoneMidStatementReleasesItsLock()
{
    auto normal = connect(QStringLiteral("SetA"));
    {
        RawClient leaving(m_server->port());
        leaving.greetAndLogOn();
        QVERIFY(leaving.sql(QStringLiteral("Use SetA")).ok);
        QVERIFY(leaving.sql(QStringLiteral("BEGIN TRAN")).ok);
        QVERIFY(leaving.sql(QStringLiteral("insert into t values (1)")).ok);
        leaving.send(Request::execute(QStringLiteral("UserQry"), kEndless));
        QTest::qWait(200);
        leaving.socket().abort();
    }
    // Well inside the statement's own limit of 2 s plus the busy wait of 5 s.
    QElapsedTimer timer;
    timer.start();
    QVERIFY(writeLockFree(*normal));
    QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(normal->query(QStringLiteral("UserQry"), QStringLiteral("select sum(x) from t")).value(0, 0).toInt(), 7);
}

// Requests that arrive together are answered together, without waiting for another byte.
void TestHostileClients::pipelinedRequestsAreAllAnswered()
{
    RawClient c(m_server->port());
    QByteArray frames = frameBody(encodeRequest(Request::hello(QLatin1String(kServerName), QLatin1String(kServerClassId))));
    for (int i = 0; i < 50; ++i)
        frames += frameBody(encodeRequest(Request::open(QStringLiteral("UserQry"), QStringLiteral("select %1").arg(i))));
    c.socket().write(frames);
    FrameReader reader(kMaxResponseBody);
    int answers = 0;
    QElapsedTimer waited;
    waited.start();
    while (answers < 51 && waited.elapsed() < 5000) {
        if (c.socket().waitForReadyRead(100))
            reader.append(c.socket().readAll());
        while (std::optional<QByteArray> body = reader.takeFrame()) {
            const Response r = decodeResponse(*body);
            QVERIFY2(r.ok, qPrintable(r.error));
            if (answers > 0)
                QCOMPARE(r.rows.value(0, 0).toInt(), answers - 1);
            ++answers;
        }
    }
    QCOMPARE(answers, 51);
}

QTEST_GUILESS_MAIN(TestHostileClients)
#include "tst_hostileclients.moc"
