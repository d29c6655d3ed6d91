#include "app/AccountSetCatalog.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "server/sql/DatabaseFiles.h"
#include "tests/server/HostileServer.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestAppPath.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestLogon.h"
#include "tests/support/TestUsers.h"
#include "passwordhash/PasswordHash.h"
#include "server/KnownAddressesFile.h"
#include "server/LogonThrottle.h"
#include "server/sql/SqlEngine.h"
#include "wire/Logon.h"
#include "wire/Frame.h"
#include "wire/Message.h"
#include "tests/support/GuardedTest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace qwn;
using test::RawClient;

namespace {

const QString kEndless = QStringLiteral("select (with recursive r(x) as (select 1 union all select x + 1 from r) select max(x) from r)");
// A text of a million characters, as a statement can make it (within the text limit of 1 MB).
const QString kLongText = QStringLiteral("(select printf('%.*c', 1000000, 'a') as x) d");
const QString kRefusedBeforeLogon = QStringLiteral("登录前只能读取帐套列表");
const QString kTooLongBeforeLogon = QStringLiteral("登录前的请求过长，已拒绝");
const QString kUsersRefusal = QStringLiteral("用户及权限管理");

// The CPU time the process has used so far, in seconds.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

// The ids of the process's threads but those in `except`; atWork: only those running or ready to
// run (as a statement at work is) rather than asleep.
QList<qint64> threadsOf(qint64 pid, const QList<qint64> &except = {}, bool atWork = false)
{
    QList<qint64> threads;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &name : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const qint64 id = name.toLongLong();
        QFile stat(tasks.filePath(name + QStringLiteral("/stat")));
        if (except.contains(id) || !stat.open(QIODevice::ReadOnly))
            continue; // or it has just ended
        if (!atWork || stat.readAll().split(')').last().trimmed().startsWith('R'))
            threads.append(id);
    }
    return threads;
}

} // namespace

// Requests a hostile client can send with nothing but the hello, against the real server program:
// each is refused or ended, the server and a normal client carry on, and the data folder's files
// are untouched.
class TestHostileClients : public test::HostileServerTest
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
    void clientThatStopsReadingIsGivenUp();
    void strangerReadsTheCatalogueOnly_data();
    void strangerReadsTheCatalogueOnly();
    void functionsCannotBeTurnedAgainstTheServer_data();
    void functionsCannotBeTurnedAgainstTheServer();
    void longLikeEndsWithItsClient();
    void answersNameNoFolderOfTheMachine_data();
    void answersNameNoFolderOfTheMachine();
    void onlyTheUsersWindowsRightChangesUsers_data();
    void onlyTheUsersWindowsRightChangesUsers();
    void usersChangeTheirOwnPasswordThroughTheRoutine();
    void backupsBelongToTheirSet();
    void wrongPasswordsCostTime();
    void theSetsOwnTablesBelongToTheSet_data();
    void theSetsOwnTablesBelongToTheSet();
    void noSecretIsRead();
    void serverKilledDuringABackupLeavesNothingListed();
    void fullDiskIsRefusedAtTheHello();
    void outOfMemoryNamesWhatRanOut();
    void parallelGuessersGetNoMoreTries();
    void transactionsEndAtTheirLimits_data();
    void transactionsEndAtTheirLimits();

private:
    QString storedValue(const QString &database, const QString &sql) const;
    // Every table, view, index and trigger of a set as its file holds them, read past the server.
    QStringList storedSchema(const QString &database) const;
    QMap<QString, QByteArray> dataChecksums() const;
    // The server runs on and a normal client still reads SetA; once that client has gone, the
    // data folder's files are as they were before.
    void carriesOn(std::unique_ptr<SocketConnection> normal, const QMap<QString, QByteArray> &before);
    // The write lock of SetA is free: a transaction starts at once and is rolled back.
    bool writeLockFree(SocketConnection &c);
    // The same, once the server has ended at its limit (in seconds) the transaction that held it.
    bool writeLockFreedWithin(SocketConnection &c, int limitSeconds);
    // The files of the backup folder, relative names.
    QStringList backupFolderFiles() const;
    // Writes into a file past that many bytes fail from now on (0: every write), as on a full
    // disk; none: no limit again.
    void limitServerFileSize(rlim_t bytes);
};

void TestHostileClients::init()
{
    startWithSetA();
}

void TestHostileClients::cleanup()
{
    stopServer();
}


// Every file of the data folder but SQLite's shared-memory index (which readers touch), an empty
// write-ahead log (which comes and goes with connections) and the addresses the server knows
// (written on a thread of its own, some time after a logon has made one known).
QMap<QString, QByteArray> TestHostileClients::dataChecksums() const
{
    QMap<QString, QByteArray> sums;
    const QString known = QFileInfo(KnownAddressesFile::path(m_home->dataFolder())).fileName();
    QDirIterator it(m_home->dataFolder(), QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        if (file.fileName().endsWith(QLatin1String("-shm")) || (file.fileName().endsWith(QLatin1String("-wal")) && file.size() == 0)
            || file.fileName().startsWith(known))
            continue;
        QFile f(file.filePath());
        if (f.open(QIODevice::ReadOnly))
            sums.insert(file.fileName(), QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
    }
    return sums;
}

void TestHostileClients::carriesOn(std::unique_ptr<SocketConnection> normal, const QMap<QString, QByteArray> &before)
{
    QCOMPARE(m_server->process().state(), QProcess::Running);
    tillReads(*normal);
    normal.reset();
    QCOMPARE(dataChecksums(), before);
}

QStringList TestHostileClients::backupFolderFiles() const
{
    QStringList names;
    const QDir root(m_home->path() + QStringLiteral("Backup"));
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << root.relativeFilePath(it.next());
    names.sort();
    return names;
}

void TestHostileClients::limitServerFileSize(rlim_t bytes)
{
    const rlimit limit{bytes, RLIM_INFINITY};
    QCOMPARE(::prlimit(pid_t(m_server->process().processId()), RLIMIT_FSIZE, &limit, nullptr), 0);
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

bool TestHostileClients::writeLockFreedWithin(SocketConnection &c, int limitSeconds)
{
    QElapsedTimer waited;
    waited.start();
    while (!writeLockFree(c)) {
        if (waited.elapsed() > limitSeconds * 1000 + test::kLeewayMs)
            return false;
    }
    return true;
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
    carriesOn(std::move(normal), before);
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
    carriesOn(std::move(normal), before);
    QVERIFY(!QFile::exists(m_home->path() + QStringLiteral("Backup/anon.bak")));
}

void TestHostileClients::runawayStatementEndsAndSessionGoesOn()
{
    auto normal = connect(QStringLiteral("SetA"));
    RawClient hostile(m_server->port());
    hostile.greetAndLogOn();
    const Response answer = hostile.sql(kEndless);
    QVERIFY(!answer.ok);
    QVERIFY2(answer.error.contains(QStringLiteral("statement interrupted after 2 s")), qPrintable(answer.error));
    QVERIFY(hostile.sql(QStringLiteral("select 1")).ok);
    tillReads(*normal);
}

void TestHostileClients::silentSocketIsDropped()
{
    RawClient silent(m_server->port());
    QVERIFY(silent.closedByServer());
    RawClient greetedThenSilent(m_server->port()); // a finished hello keeps the connection
    greetedThenSilent.greet();
    QVERIFY(!greetedThenSilent.closedWithin(2500));
}

void TestHostileClients::frozenTransactionIsRolledBack()
{
    const QMap<QString, QByteArray> before = dataChecksums();
    auto normal = connect(QStringLiteral("SetA"));
    RawClient frozen(m_server->port());
    frozen.holdWriteLock();
    QVERIFY(writeLockFreedWithin(*normal, 2));
    const Response told = frozen.sql(QStringLiteral("select 1"));
    QVERIFY2(!told.ok && told.error.contains(QStringLiteral("事务空闲时间超过服务器的限制，已回滚\n")), qPrintable(told.error));
    carriesOn(std::move(normal), before);
}

// The statement runs under a limit of an hour: only its client's going can end it before the
// other client's waits for the lock are over. The client goes once its connection's thread is at
// work on the statement.
void TestHostileClients::clientGoneMidStatementReleasesItsLock()
{
    startServer({{"StatementSeconds", "3600"}});
    auto normal = connect(QStringLiteral("SetA")); // and SetA read ahead on a thread of that work's own
    const qint64 pid = m_server->process().processId();
    const QList<qint64> before = threadsOf(pid);
    {
        RawClient leaving(m_server->port());
        leaving.holdWriteLock();
        leaving.send(Request::execute(QStringLiteral("UserQry"), kEndless));
        QVERIFY(QTest::qWaitFor([&] { return !threadsOf(pid, before, true).isEmpty(); }, test::kLeewayMs));
        leaving.socket().abort();
    }
    QVERIFY(writeLockFreedWithin(*normal, 0));
    tillReads(*normal);
}

// Requests that arrive together are answered together, without waiting for another byte.
void TestHostileClients::pipelinedRequestsAreAllAnswered()
{
    RawClient c(m_server->port());
    c.greetAndLogOn();
    QByteArray frames;
    for (int i = 0; i < 51; ++i)
        frames += frameBody(encodeRequest(Request::open(QStringLiteral("UserQry"), QStringLiteral("select %1").arg(i))));
    c.socket().write(frames);
    FrameReader reader(kMaxResponseBody);
    int answers = 0;
    QElapsedTimer waited; // for the next answer
    waited.start();
    while (answers < 51 && waited.elapsed() < RawClient::answerWaitMs()) {
        if (c.socket().waitForReadyRead(100))
            reader.append(c.socket().readAll());
        while (std::optional<QByteArray> body = reader.takeFrame()) {
            const Response r = decodeResponse(*body);
            QVERIFY2(r.ok, qPrintable(r.error));
            QCOMPARE(r.rows.value(0, 0).toInt(), answers);
            ++answers;
            waited.restart();
        }
    }
    QCOMPARE(answers, 51);
}

// A client that asks for answers and stops reading them holds no lock for good: the transaction it
// held is rolled back at its idle limit while an answer waits to go out, and the connection is
// given up once an answer has waited 30 s.
void TestHostileClients::clientThatStopsReadingIsGivenUp()
{
    auto normal = connect(QStringLiteral("SetA"));
    RawClient deaf(m_server->port());
    deaf.holdWriteLock();
    deaf.socket().setReadBufferSize(64 * 1024); // the client's own socket stops taking bytes too
    QByteArray asks; // answers of a megabyte each, far more than both sides' socket buffers hold
    for (int i = 0; i < 40; ++i)
        asks += frameBody(encodeRequest(Request::open(QStringLiteral("UserQry"), QStringLiteral("select x from ") + kLongText)));
    deaf.socket().write(asks);
    QVERIFY(deaf.socket().waitForBytesWritten(test::kLeewayMs));
    QVERIFY2(writeLockFreedWithin(*normal, 2), "the session of a client that reads nothing still holds its transaction");
    tillReads(*normal);
}

// A value as the set's file holds it, read past the server.
QString TestHostileClients::storedValue(const QString &database, const QString &sql) const
{
    const QTemporaryDir copy;
    SqlEngine engine;
    const SqlEngine::Trusted trusted(engine);
    engine.openFile(test::copyOfServedSet(m_home->dataFolder(), database, copy.path()), false);
    const SqlEngine::Outcome row = engine.runStatement(sql);
    return row.rows.rowCount() ? row.rows.value(0, 0).toString().trimmed() : QString();
}

QStringList TestHostileClients::storedSchema(const QString &database) const
{
    const QTemporaryDir copy;
    SqlEngine engine;
    const SqlEngine::Trusted trusted(engine);
    engine.openFile(test::copyOfServedSet(m_home->dataFolder(), database, copy.path()), false);
    const SqlEngine::Outcome rows = engine.runStatement(QStringLiteral("select type, name, tbl_name, sql from sqlite_master order by type, name"));
    QStringList schema;
    for (qsizetype r = 0; r < rows.rows.rowCount(); ++r) {
        QStringList fields;
        for (int c = 0; c < rows.rows.columnCount(); ++c)
            fields << rows.rows.value(r, c).toString();
        schema << fields.join(QLatin1Char('|'));
    }
    return schema;
}

// Before its logon a session reads the list of account sets as the login windows ask for it, and
// runs nothing else: no function, no expression, no other table, no long request.
void TestHostileClients::strangerReadsTheCatalogueOnly_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("refusal"); // the answer's first line; empty: the list is read
    QTest::newRow("the login window's list") << "Select * from [Master]..quorvaneDrugDB where canUse<2 order by Id" << QString();
    QTest::newRow("the management page's list") << "Select * from [Master]..quorvaneDrugDB order by Id" << QString();
    QTest::newRow("the import's list") << " Select * from [Master]..quorvaneDrugDB" << QString();
    QTest::newRow("columns and conditions") << "select ID, AccountName from quorvaneDrugDB where canUse='1' and ID >= 2 order by ID desc;" << QString();
    QTest::newRow("like with many %") << QStringLiteral("select * from quorvaneDrugDB where AccountName like '") + QString(40000, QLatin1Char('%'))
                                             + QStringLiteral("x'") << kTooLongBeforeLogon;
    QTest::newRow("like over a text of its own") << "select 1 where printf('%.*c', 100000, 'a') like '%a%a%a%b'" << kRefusedBeforeLogon;
    QTest::newRow("huge printf") << "select printf('%.*c', 300000000, 'x')" << kRefusedBeforeLogon;
    QTest::newRow("a constant") << "select 1" << kRefusedBeforeLogon;
    QTest::newRow("the server's time") << "select GetDate() as now" << kRefusedBeforeLogon;
    QTest::newRow("the log files") << "select * from sysfiles" << kRefusedBeforeLogon;
    QTest::newRow("a function in the condition") << "select * from quorvaneDrugDB where length(AccountName) > 1" << kRefusedBeforeLogon;
    QTest::newRow("the catalogue joined with itself") << "select * from quorvaneDrugDB a, quorvaneDrugDB b" << kRefusedBeforeLogon;
    QTest::newRow("a second select") << "select ID from quorvaneDrugDB union select 1" << kRefusedBeforeLogon;
    QTest::newRow("a subquery") << "select * from quorvaneDrugDB where ID = (select max(ID) from quorvaneDrugDB)" << kRefusedBeforeLogon;
    QTest::newRow("the catalogue written") << "update quorvaneDrugDB set canUse='1'" << kRefusedBeforeLogon;
    QTest::newRow("an endless select") << kEndless << kRefusedBeforeLogon;
    QString chain = QStringLiteral("select * from quorvaneDrugDB where ID=1");
    while (chain.size() < 8000)
        chain += QStringLiteral(" or ID=1");
    QTest::newRow("a chain of conditions") << chain << kRefusedBeforeLogon;
    while (chain.size() < 16 * 1000 * 1000)
        chain += chain;
    QTest::newRow("a chain of conditions of 16 MB") << chain.left(16 * 1000 * 1000) << kTooLongBeforeLogon;
}

void TestHostileClients::strangerReadsTheCatalogueOnly()
{
    QFETCH(QString, statement);
    QFETCH(QString, refusal);
    const QMap<QString, QByteArray> before = dataChecksums();
    const double cpuBefore = cpuSeconds(m_server->process().processId());
    auto normal = connect(QStringLiteral("SetA"));
    RawClient stranger(m_server->port());
    stranger.greet();
    QVERIFY(stranger.sql(QStringLiteral("Use Master")).ok);
    const Response answer = stranger.open(statement);
    QVERIFY2(answer.ok == refusal.isEmpty(), qPrintable(answer.error.left(400)));
    QVERIFY2(answer.error.startsWith(refusal + QLatin1Char('\n')) || refusal.isEmpty(), qPrintable(answer.error.left(400)));
    // Read, refused or answered, it has cost the server little: the length and the conditions
    // are counted before anything else is read.
    const double cpu = cpuSeconds(m_server->process().processId()) - cpuBefore;
    QVERIFY2(cpu < 1, qPrintable(QString::number(cpu)));
    QVERIFY(stranger.open(QStringLiteral("Select * from [Master]..quorvaneDrugDB where canUse<2 order by Id")).ok);
    carriesOn(std::move(normal), before);
}

// A logged-on client's worst: each request ends (at once, or at the statement limit of 2 s, the
// text limit of 1 MB, the statement's 1 MB, the heap limit of 64 MB, the answers' 16 MB) and the
// session goes on. A case that ends at another limit than the statement's, or not at all, runs
// under a statement limit of an hour, so that a slow machine cannot end it at the wrong one.
void TestHostileClients::functionsCannotBeTurnedAgainstTheServer_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("outcome"); // a number: the answer; else a pattern of the error
    const QString interrupted = QStringLiteral("^语句运行超过服务器的时间限制，已停止\nstatement interrupted after 2 s");
    const QString tooLong = QStringLiteral("^语句或文本超出服务器的长度限制\n");
    QTest::newRow("many % over a long text") << QStringLiteral("select count(*) from ") + kLongText + QStringLiteral(" where x like '") + QString(40000, QLatin1Char('%')) + QStringLiteral("b'") << QStringLiteral("0");
    QTest::newRow("a short pattern over a long text") << QStringLiteral("select count(*) from ") + kLongText + QStringLiteral(" where x like '%a%a%a%b'") << QStringLiteral("0");
    QTest::newRow("a short pattern that matches") << QStringLiteral("select count(*) from ") + kLongText + QStringLiteral(" where x like '%a%a_a%[a-c]'") << QStringLiteral("1");
    QTest::newRow("a pattern that backtracks long")
        << QStringLiteral("select count(*) from ") + kLongText + QStringLiteral(" where x like '%' + printf('%.*c', 40000, 'a') + 'b'") << interrupted;
    QTest::newRow("a pattern past its limit") << QStringLiteral("select count(*) from ") + kLongText + QStringLiteral(" where x like printf('%.*c', 50001, '%')")
                                              << QStringLiteral("^LIKE 的匹配模式过长\n");
    QTest::newRow("a search that backtracks long")
        << QStringLiteral("select charindex(printf('%.*c', 40000, 'a') + 'b', x) from ") + kLongText << interrupted;
    QTest::newRow("huge printf") << "select coalesce(length(printf('%.*c', 300000000, 'x')), 0) <= 1048576" << "1";
    QTest::newRow("huge padding") << "select convert(char(300000000), 'x')" << tooLong;
    QTest::newRow("a text grown past the limit") << QStringLiteral("select length(x + x) from ") + kLongText << tooLong;
    QTest::newRow("a long statement") << QStringLiteral("select '") + QString(2 * 1024 * 1024, QLatin1Char('a')) + QStringLiteral("'") << tooLong;
    QString chain = QStringLiteral("select count(*) from t where x=1");
    while (chain.size() < 900 * 1000)
        chain += QStringLiteral(" or x=1");
    QTest::newRow("a chain of conditions") << chain << QStringLiteral("^语句的条件或表达式过多，服务器拒绝执行\nExpression tree is too large");
    QTest::newRow("a temporary table without end")
        << "with recursive r(x) as (select 1 union all select x + 1 from r) "
           "select count(distinct printf('%d%.*c', x, 20000, 'y')) from r" << "^服务器的数据库内存已用完";
    QTest::newRow("an answer past the answers' memory")
        << "with recursive r(x) as (select 1 union all select x + 1 from r where x < 100000) "
           "select x, printf('%.*c', 500, 'y') from r" << "^服务器为查询结果留出的内存已用完";
}

void TestHostileClients::functionsCannotBeTurnedAgainstTheServer()
{
    QFETCH(QString, statement);
    QFETCH(QString, outcome);
    if (!outcome.contains(QStringLiteral("statement interrupted")))
        startServer({{"StatementSeconds", "3600"}});
    const QMap<QString, QByteArray> before = dataChecksums();
    auto normal = connect(QStringLiteral("SetA"));
    RawClient hostile(m_server->port());
    hostile.greetAndLogOn();
    QVERIFY(hostile.sql(QStringLiteral("Use SetA")).ok);
    const Response answer = hostile.open(statement);
    bool isNumber = false;
    outcome.toInt(&isNumber);
    if (isNumber) {
        QVERIFY2(answer.ok, qPrintable(answer.error));
        QCOMPARE(answer.rows.value(0, 0).toString(), outcome);
    } else {
        QVERIFY(!answer.ok);
        QVERIFY2(answer.error.contains(QRegularExpression(outcome)), qPrintable(answer.error.left(400)));
    }
    // The session goes on, with its memory given back.
    const Response next = hostile.open(QStringLiteral("with recursive r(x) as (select 1 union all select x + 1 from r where x < 10000) "
                                                      "select count(*), max(length(printf('%.*c', 500, 'y'))) from r"));
    QVERIFY2(next.ok, qPrintable(next.error));
    QCOMPARE(next.rows.value(0, 0).toInt(), 10000);
    carriesOn(std::move(normal), before);
}

// A client that leaves in the middle of a long LIKE takes the server's work with it: once its
// connection's thread is at work on the statement (long LIKEs, one after another without end) the
// client goes, and the thread ends, long before the statement's own limit (an hour). Measured by
// what the server does, not by how much of a core it had meanwhile, which a busy machine shares.
void TestHostileClients::longLikeEndsWithItsClient()
{
    startServer({{"StatementSeconds", "3600"}});
    // SetA already open: its first open reads it ahead on a thread of that work's own.
    auto normal = connect(QStringLiteral("SetA"));
    const qint64 pid = m_server->process().processId();
    const QList<qint64> before = threadsOf(pid);
    {
        RawClient leaving(m_server->port());
        leaving.greetAndLogOn();
        QVERIFY(leaving.sql(QStringLiteral("Use SetA")).ok);
        leaving.send(Request::open(QStringLiteral("UserQry"),
                                   QStringLiteral("with recursive r(i) as (select 1 union all select i + 1 from r, ") + kLongText
                                       + QStringLiteral(" where x not like '%' + printf('%.*c', 40000, 'a') + 'b') select count(*) from r")));
        QVERIFY(QTest::qWaitFor([&] { return !threadsOf(pid, before, true).isEmpty(); }, test::kLeewayMs));
        leaving.socket().abort();
    }
    QVERIFY2(QTest::qWaitFor([&] { return threadsOf(pid, before).isEmpty(); }, test::kLeewayMs),
             "the statement went on without its client");
    tillReads(*normal);
}

// Nothing a client is told names a folder of the machine: files are named as they lie in the
// data or backup folder.
void TestHostileClients::answersNameNoFolderOfTheMachine_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("the log files") << "select * from sysfiles where fileid>1 order By fileid";
    QTest::newRow("a restore from a file that is no backup") << "restore database SetA from disk='notes.txt'";
    QTest::newRow("a restore from a missing file") << "restore database SetA from disk='missing.bak'";
    QTest::newRow("a backup of a missing set") << "backup database Nowhere to disk='n.bak'";
    QTest::newRow("a backup over a file that is no backup") << "backup database SetA to disk='notes.txt'";
}

void TestHostileClients::answersNameNoFolderOfTheMachine()
{
    QFETCH(QString, statement);
    RawClient c(m_server->port());
    c.greetAndLogOn();
    QVERIFY(c.sql(QStringLiteral("Use SetA")).ok);
    const Response answer = c.open(statement);
    QString told = answer.error;
    for (qsizetype r = 0; r < answer.rows.rowCount(); ++r) {
        for (int k = 0; k < answer.rows.columnCount(); ++k)
            told += QLatin1Char('|') + answer.rows.value(r, k).toString();
    }
    QVERIFY(!told.isEmpty());
    QVERIFY2(!told.contains(QDir::cleanPath(m_home->path())), qPrintable(told));
    if (answer.ok)
        QVERIFY2(told.contains(QStringLiteral("|seta.db-wal")), qPrintable(told));
}

// Users, rights and the system password are written only by a user who may open the users window
// (or on the database login); nothing of them changes otherwise.
void TestHostileClients::onlyTheUsersWindowsRightChangesUsers_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<bool>("allowed");
    const QString hash = PasswordHash::hash(QStringLiteral("mine"));
    QTest::newRow("a clerk makes itself an administrator") << QStringLiteral("CLERK") << QStringList{QStringLiteral("update UserInfo set ShopMan='是' where UserID='CLERK'")} << false;
    QTest::newRow("a clerk takes over 741") << "CLERK" << QStringList{QStringLiteral("update UserInfo set UserPsw='") + hash + QStringLiteral("' where UserID='741'")} << false;
    QTest::newRow("a clerk grants itself every menu")
        << QStringLiteral("CLERK") << QStringList{QStringLiteral("update UserInfo set Oper='FFFFFFFFFFFFFFFFFFC' where UserID='CLERK'")} << false;
    QTest::newRow("a clerk adds an administrator")
        << QStringLiteral("CLERK") << QStringList{QStringLiteral("insert into UserInfo (UserID, UserPsw, ShopMan, Oper) values ('EVIL', '") + hash + QStringLiteral("', '是', 'FFFFFFFFFFFFFFFFFFC')")} << false;
    QTest::newRow("a clerk removes users") << QStringLiteral("CLERK") << QStringList{QStringLiteral("delete from UserInfo where UserID<>'CLERK'")} << false;
    QTest::newRow("a clerk writes module rights")
        << QStringLiteral("CLERK") << QStringList{QStringLiteral("delete from UserOperation"), QStringLiteral("insert into UserOperation (UserID, Menu_Item, Add_it) values ('CLERK', '药品采购记录', 1)")} << false;
    QTest::newRow("a clerk sets the system password")
        << QStringLiteral("CLERK") << QStringList{QStringLiteral("insert into SysPass (SysPassword) values ('") + hash + QStringLiteral("')"), QStringLiteral("update SysPass set SysPassword='x'")} << false;
    QTest::newRow("a clerk replaces the users table")
        << QStringLiteral("CLERK") << QStringList{QStringLiteral("drop table UserInfo"), QStringLiteral("alter table UserInfo rename to OldUsers"), QStringLiteral("create index ixMine on UserInfo(Tel)")} << false;
    QTest::newRow("a clerk shadows the users table")
        << QStringLiteral("CLERK") << QStringList{QStringLiteral("create temp table UserInfo (UserID varchar(20), UserPsw varchar(200), ShopMan varchar(4))")} << false;
    QTest::newRow("an administrator without the users window")
        << QStringLiteral("BOSS") << QStringList{QStringLiteral("update UserInfo set ShopMan='是' where UserID='CLERK'")} << false;
    QTest::newRow("the users window's right") << QStringLiteral("741") << QStringList{QStringLiteral("update UserInfo set ShopMan='是' where UserID='CLERK'")} << true;
}

void TestHostileClients::onlyTheUsersWindowsRightChangesUsers()
{
    QFETCH(QString, user);
    QFETCH(QStringList, statements);
    QFETCH(bool, allowed);
    createShops();
    const QMap<QString, QByteArray> before = dataChecksums();
    const QString password = user == QStringLiteral("CLERK") ? QStringLiteral("c1") : user == QStringLiteral("BOSS") ? QStringLiteral("b1") : user;
    RawClient client(m_server->port());
    client.greetAndLogOnAs(QStringLiteral("ShopA"), user, password);
    for (const QString &statement : statements) {
        const Response answer = client.sql(statement);
        QVERIFY2(answer.ok == allowed, qPrintable(statement + QStringLiteral(": ") + answer.error));
        if (!allowed)
            QVERIFY2(answer.error.contains(kUsersRefusal), qPrintable(statement + QStringLiteral(": ") + answer.error));
    }
    QVERIFY(client.open(QStringLiteral("select count(*) from DrugUnit")).ok);
    QCOMPARE(storedValue(QStringLiteral("ShopA"), QStringLiteral("select ShopMan from UserInfo where UserID='CLERK'")),
             allowed ? QStringLiteral("是") : QStringLiteral("否"));
    if (!allowed)
        QCOMPARE(dataChecksums(), before);
    // The right is read from the set as it stands: taken from 741, its next change is refused.
    if (allowed) {
        QVERIFY(client.sql(QStringLiteral("update UserInfo set Oper='0' where UserID='741'")).ok);
        QVERIFY(!client.sql(QStringLiteral("update UserInfo set Oper='FFFFFFFFFFFFFFFFFFC' where UserID='741'")).ok);
    }
}

// The one part of its row a user writes itself: its password, through the server's routine,
// which wants the old one first. The stored form is the server's hash.
void TestHostileClients::usersChangeTheirOwnPasswordThroughTheRoutine()
{
    createShops();
    RawClient stranger(m_server->port());
    stranger.greet();
    QVERIFY(stranger.sql(QStringLiteral("Use ShopA")).ok);
    QVERIFY(!stranger.call(LogonMethod::kChangePassword, {QStringLiteral("CLERK"), QStringLiteral("c1"), QStringLiteral("x")}).ok);

    RawClient clerk(m_server->port());
    clerk.greetAndLogOnAs(QStringLiteral("ShopA"), QStringLiteral("CLERK"), QStringLiteral("c1"));
    const auto change = [&](const QString &user, const QString &old, const QString &fresh) {
        const Response answer = clerk.call(LogonMethod::kChangePassword, {user, old, fresh});
        return answer.ok ? answer.outputs.value(0).toInt() : -1;
    };
    QCOMPARE(change(QStringLiteral("CLERK"), QStringLiteral("wrong"), QStringLiteral("c2")), int(LogonOutcome::WrongPassword));
    QCOMPARE(change(QStringLiteral("NOBODY"), QStringLiteral("c1"), QStringLiteral("c2")), int(LogonOutcome::NoSuchUser));
    QCOMPARE(change(QStringLiteral("CLERK"), QStringLiteral("c1"), QStringLiteral("c2'x")), int(LogonOutcome::LoggedOn));
    QVERIFY(PasswordHash::verify(QStringLiteral("c2'x"),
                                 storedValue(QStringLiteral("ShopA"), QStringLiteral("select UserPsw from UserInfo where UserID='CLERK'"))));
    QVERIFY(PasswordHash::verify(QStringLiteral("741"),
                                 storedValue(QStringLiteral("ShopA"), QStringLiteral("select UserPsw from UserInfo where UserID='741'"))));
    RawClient again(m_server->port());
    again.greetAndLogOnAs(QStringLiteral("ShopA"), QStringLiteral("CLERK"), QStringLiteral("c2'x"));
}

// A backup replaces only a backup of its own set and goes back only into its own set; the
// database login may do either across sets. The list a session sees holds its set's backups.
void TestHostileClients::backupsBelongToTheirSet()
{
    createShops(true);
    const QString backup = m_home->path() + QStringLiteral("Backup/");
    RawClient adminA(m_server->port());
    adminA.greetAndLogOnAs(QStringLiteral("ShopA"), QStringLiteral("741"), QStringLiteral("741"));
    RawClient adminB(m_server->port());
    adminB.greetAndLogOnAs(QStringLiteral("ShopB"), QStringLiteral("741"), QStringLiteral("741"));
    QVERIFY(adminA.sql(QStringLiteral("backup database ShopA to disk='a.bak' with init")).ok);
    QVERIFY(adminB.sql(QStringLiteral("backup database ShopB to disk='b.bak' with init")).ok);
    QVERIFY(adminB.sql(QStringLiteral("Use master")).ok); // leaves the set with an answer
    QVERIFY(adminA.sql(QStringLiteral("backup database ShopA to disk='a.bak' with init")).ok); // its own, again
    QVERIFY(QFile::copy(backup + QStringLiteral("a.bak"), backup + QStringLiteral("copy of a.bak")));
    QVERIFY(QFile::copy(backup + QStringLiteral("a.bak"), backup + QStringLiteral("old.bak")));
    DatabaseFiles::setIdentity(backup + QStringLiteral("old.bak"), 0); // as made before sets had identities
    const QMap<QString, QByteArray> before = dataChecksums();
    const auto sum = [&](const QString &name) {
        QFile f(backup + name);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
    };
    const QByteArray bSum = sum(QStringLiteral("b.bak"));
    const QByteArray oldSum = sum(QStringLiteral("old.bak"));

    RawClient clerkA(m_server->port());
    clerkA.greetAndLogOnAs(QStringLiteral("ShopA"), QStringLiteral("CLERK"), QStringLiteral("c1"));
    const QString where = QStringLiteral("，覆盖它需要数据库登录：请在登录窗口的“备份/恢复”中输入数据库登录名和密码");
    for (RawClient *c : {&adminA, &clerkA}) {
        // Said in the system's words alone, with where the login is given: no statement, no English.
        Response answer = c->sql(QStringLiteral("backup database ShopA to disk='b.bak' with init"));
        QVERIFY(!answer.ok);
        QCOMPARE(answer.error, QStringLiteral("不能覆盖其它帐套的备份") + where);
        answer = c->sql(QStringLiteral("backup database ShopA to disk='old.bak' with init"));
        QVERIFY(!answer.ok);
        QCOMPARE(answer.error, QStringLiteral("不能覆盖没有帐套标识的旧备份") + where);
    }
    QCOMPARE(sum(QStringLiteral("b.bak")), bSum);
    QCOMPARE(sum(QStringLiteral("old.bak")), oldSum);
    // The list: the set's own backups (copies kept within the folder included); everything on
    // the database login.
    const auto listed = [](RawClient &c) {
        QStringList names;
        for (const QVariant &v : c.call("BackupFiles", {}).outputs)
            names << v.toString();
        return names;
    };
    QCOMPARE(listed(clerkA), (QStringList{QStringLiteral("a.bak"), QStringLiteral("copy of a.bak")}));

    // Restores, from master.
    QVERIFY(adminA.sql(QStringLiteral("Use Master")).ok);
    Response answer = adminA.sql(QStringLiteral("restore database ShopA from disk='b.bak'"));
    QVERIFY2(!answer.ok && answer.error.startsWith(QStringLiteral("不能用其它帐套的备份还原本帐套")), qPrintable(answer.error));
    answer = adminA.sql(QStringLiteral("restore database ShopA from disk='old.bak'"));
    QVERIFY2(!answer.ok && answer.error.startsWith(QStringLiteral("这个备份没有帐套标识")), qPrintable(answer.error));
    RawClient login(m_server->port());
    login.greetAndLogOn();
    // A file that is no backup at all is called so, whoever restores from it.
    for (RawClient *c : {&adminA, &login}) {
        answer = c->sql(QStringLiteral("restore database ShopA from disk='notes.txt'"));
        QVERIFY2(!answer.ok && answer.error.startsWith(QStringLiteral("这个文件不是帐套的备份\nnotes.txt is not a backup")), qPrintable(answer.error));
    }
    QCOMPARE(dataChecksums(), before);
    QVERIFY2(adminA.sql(QStringLiteral("restore database ShopA from disk='copy of a.bak'")).ok, "a copy keeps its set");

    QCOMPARE(listed(login), (QStringList{QStringLiteral("a.bak"), QStringLiteral("b.bak"), QStringLiteral("copy of a.bak"),
                                         QStringLiteral("good.bak"), QStringLiteral("notes.txt"), QStringLiteral("old.bak")}));
    const qint32 identityA = DatabaseFiles::identity(QDir(m_home->dataFolder()).filePath(QStringLiteral("shopa.db")));
    QVERIFY(identityA != 0);
    QVERIFY(login.sql(QStringLiteral("restore database ShopA from disk='b.bak'")).ok);
    QVERIFY(login.sql(QStringLiteral("restore database ShopA from disk='old.bak'")).ok);
    QVERIFY(login.sql(QStringLiteral("backup database ShopA to disk='b.bak' with init")).ok);
    QCOMPARE(DatabaseFiles::identity(QDir(m_home->dataFolder()).filePath(QStringLiteral("shopa.db"))), identityA);

    // A set dropped and created again under its name is another set.
    QVERIFY(login.sql(QStringLiteral("backup database ShopB to disk='b2.bak' with init")).ok);
    auto manager = connect(QStringLiteral("master"));
    AccountSetCatalog catalog(*manager);
    catalog.remove(QStringLiteral("ShopB"));
    catalog.create({QStringLiteral("ShopB"), QStringLiteral("ShopB"), QString(), QStringLiteral("2026-12-13 09:00:00"), m_home->path()});
    RawClient newB(m_server->port());
    newB.greetAndLogOnAs(QStringLiteral("ShopB"), QStringLiteral("741"), QStringLiteral("741"));
    QVERIFY(newB.sql(QStringLiteral("Use Master")).ok);
    answer = newB.sql(QStringLiteral("restore database ShopB from disk='b2.bak'"));
    QVERIFY2(!answer.ok && answer.error.startsWith(QStringLiteral("不能用其它帐套的备份还原本帐套")), qPrintable(answer.error));
}

// Wrong passwords slow the next attempts from the same address or for the same user; the right
// password still logs on after its wait, and the server's log tells of it.
void TestHostileClients::wrongPasswordsCostTime()
{
    createShops();
    m_server->process().readAllStandardError();
    RawClient guesser(m_server->port());
    guesser.greet();
    QVERIFY(guesser.sql(QStringLiteral("Use ShopA")).ok);
    const auto attempt = [&](const QString &user, const QString &password, qint64 *ms) {
        QElapsedTimer timer;
        timer.start();
        const Response answer = guesser.call(LogonMethod::kUserLogon, {user, password, QString()});
        *ms = timer.elapsed();
        return answer.outputs.value(0).toInt();
    };
    qint64 ms = 0;
    for (const char *user : {"741", "741", "CLERK", "741", "BOSS"})
        QCOMPARE(attempt(QString::fromLatin1(user), QStringLiteral("guess"), &ms), int(LogonOutcome::WrongPassword));
    QCOMPARE(attempt(QStringLiteral("CLERK"), QStringLiteral("guess"), &ms), int(LogonOutcome::WrongPassword));
    QVERIFY2(ms >= 450, qPrintable(QString::number(ms))); // five from this address
    QCOMPARE(attempt(QStringLiteral("741"), QStringLiteral("741"), &ms), int(LogonOutcome::LoggedOn));
    QVERIFY2(ms >= 900, qPrintable(QString::number(ms)));
    QString log;
    QTRY_VERIFY2_WITH_TIMEOUT((log += QString::fromUtf8(m_server->process().readAllStandardError()))
                                  .contains(QStringLiteral("logon of ShopA/741 from 127.0.0.1 waits 1000 ms after 6 wrong passwords "
                                                           "within a minute")),
                              qPrintable(log), test::kLeewayMs);
}

// The tables, views, indexes and triggers that every set is made with are dropped, altered or
// replaced only where an administrator of the set has given its password (the structure upgrade,
// the database initialisation, the data maintenance ask for one) or on the database login; the
// work tables a session makes for itself stay its own.
void TestHostileClients::theSetsOwnTablesBelongToTheSet_data()
{
    QTest::addColumn<QString>("user");     // logged on to ShopA; empty: the database login
    QTest::addColumn<QString>("proved");   // an administrator whose password the session gave, if any
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<bool>("allowed");
    const QString clerk = QStringLiteral("CLERK");
    QTest::newRow("a clerk breaks the set's tables")
        << clerk << ""
        << QStringList{QStringLiteral("drop table Stock"), QStringLiteral("drop table SaleDetail"), QStringLiteral("alter table Stock add Evil int"),
                       QStringLiteral("alter table Stock rename to OldStock"), QStringLiteral("alter table SaleDetail drop column SaleAmount"),
                       QStringLiteral("drop view ViewStock"),
                       // a view replaced as the upgrade replaces it
                       QStringLiteral("if exists (select * from sysobjects where id = object_id('viewStock')) drop view viewStock"),
                       QStringLiteral("create view viewStock as select 1 as Stock_ID"),
                       QStringLiteral("create unique index ixEvil on Stock(Drug_ID)"), QStringLiteral("drop index ix_stock_drug_id")}
        << false;
    QTest::newRow("a clerk's own work tables")
        << clerk << "" << QStringList{QStringLiteral("select * into tmp_Mine from Stock"), QStringLiteral("alter table tmp_Mine add Note varchar(10)"),
                                     QStringLiteral("create index ix_tmp_mine on tmp_Mine(Note)"), QStringLiteral("drop table tmp_Mine"),
                                     QStringLiteral("create table #work (x int)"), QStringLiteral("insert into #work values (1)"),
                                     QStringLiteral("drop table #work"), QStringLiteral("create temp view Mine as select * from Stock")}
        << true;
    const QStringList upgrade{QStringLiteral("alter table Stock add Note2 varchar(20)"), QStringLiteral("create index ix_stock_note2 on Stock(Note2)"),
                              QStringLiteral("drop view viewStockPart"), QStringLiteral("truncate table SaleTemp"),
                              QStringLiteral("DBCC DBREINDEX"), QStringLiteral("exec sp_updatestats")};
    QTest::newRow("an administrator of the set") << "BOSS" << "" << upgrade << true;
    QTest::newRow("a clerk's session given an administrator's password") << clerk << "BOSS" << upgrade << true;
    QTest::newRow("a clerk's session given its own password") << clerk << clerk << QStringList{QStringLiteral("drop table Stock")} << false;
    QTest::newRow("the database login") << "" << "" << upgrade << true;
}

void TestHostileClients::theSetsOwnTablesBelongToTheSet()
{
    QFETCH(QString, user);
    QFETCH(QString, proved);
    QFETCH(QStringList, statements);
    QFETCH(bool, allowed);
    createShops();
    // The set's own schema as its file holds it, log included: the bytes of the file change when
    // the server folds its log in, which it may do at any moment after a session has gone.
    const QStringList before = storedSchema(QStringLiteral("ShopA"));
    QVERIFY(before.size() > 10);
    const auto password = [](const QString &id) {
        return id == QStringLiteral("CLERK") ? QStringLiteral("c1") : id == QStringLiteral("BOSS") ? QStringLiteral("b1") : id;
    };
    RawClient client(m_server->port());
    if (user.isEmpty()) {
        client.greetAndLogOn();
        QVERIFY(client.sql(QStringLiteral("Use ShopA")).ok);
    } else {
        client.greetAndLogOnAs(QStringLiteral("ShopA"), user, password(user));
    }
    if (!proved.isEmpty())
        QVERIFY(client.call(LogonMethod::kCheckUser, {proved, password(proved)}).ok);
    for (const QString &statement : statements) {
        const Response answer = client.sql(statement);
        QVERIFY2(answer.ok == allowed, qPrintable(statement + QStringLiteral(": ") + answer.error));
        if (!allowed)
            QVERIFY2(answer.error.startsWith(QStringLiteral("只有帐套的管理员才能删除或修改帐套自身的表、视图、索引和触发器\n")),
                     qPrintable(statement + QStringLiteral(": ") + answer.error));
    }
    // The session was not ended; refused, nothing of the set changed. A till still posts.
    QVERIFY(client.open(QStringLiteral("select count(*) from DrugUnit")).ok);
    client.socket().abort();
    if (!allowed)
        QCOMPARE(storedSchema(QStringLiteral("ShopA")), before);
    RawClient till(m_server->port());
    till.greetAndLogOnAs(QStringLiteral("ShopA"), QStringLiteral("741"), QStringLiteral("741"));
    const Response posted = till.sql(QStringLiteral("BEGIN TRAN\ninsert into SaleTemp (Sale_ID, Drug_ID, SaleAmount) values ('X1', 1, 2)\n"
                                                    "delete SaleTemp where Sale_ID='X1'\nCOMMIT TRAN"));
    QVERIFY2(posted.ok, qPrintable(posted.error));
}

// No client reads a password or its hash: the system password is checked by the server, and no
// table or view a clerk reads holds a hash.
void TestHostileClients::noSecretIsRead()
{
    createShops();
    const QString hash = PasswordHash::hash(QStringLiteral("Sys1"));
    RawClient admin(m_server->port());
    admin.greetAndLogOnAs(QStringLiteral("ShopA"), QStringLiteral("741"), QStringLiteral("741"));
    QVERIFY(admin.sql(QStringLiteral("insert into SysPass (SysPassword) values ('%1')").arg(hash)).ok);
    RawClient clerk(m_server->port());
    clerk.greetAndLogOnAs(QStringLiteral("ShopA"), QStringLiteral("CLERK"), QStringLiteral("c1"));
    for (RawClient *c : {&clerk, &admin}) {
        for (const char *statement : {"select * from SysPass", "select SysPassword from SysPass",
                                      "select count(*) from SysPass where SysPassword like 'pbkdf2%'", "select * from UserInfo"}) {
            const Response answer = c->open(QString::fromLatin1(statement));
            QVERIFY2(!answer.ok && answer.error.startsWith(QStringLiteral("密码只能写入，不能读取\n")), qPrintable(answer.error));
        }
    }
    QVERIFY(clerk.open(QStringLiteral("select count(*) from SysPass")).ok);
    const auto check = [&](const QString &password, const QString &options = QString()) {
        return clerk.call(LogonMethod::kCheckSystemPassword, {password, options}).outputs.value(0, -1).toInt();
    };
    QCOMPARE(check(QString(), QStringLiteral("P")), int(LogonOutcome::UserFound));
    QCOMPARE(check(QStringLiteral("sys1")), int(LogonOutcome::WrongPassword));
    QCOMPARE(check(QStringLiteral(" Sys1 ")), int(LogonOutcome::LoggedOn));
    RawClient stranger(m_server->port());
    stranger.greet();
    QVERIFY(stranger.sql(QStringLiteral("Use ShopA")).ok);
    QVERIFY(!stranger.call(LogonMethod::kCheckSystemPassword, {QStringLiteral("Sys1"), QString()}).ok);

    // Every table and view of the set, read whole by the clerk: no hash of any password in it.
    const Response objects = clerk.open(QStringLiteral("select name from sqlite_master where type in ('table', 'view') "
                                                       "and name not like 'sqlite%' and name not in ('UserInfo', 'SysPass')"));
    QVERIFY2(objects.ok && objects.rows.rowCount() > 100, qPrintable(objects.error));
    for (int r = 0; r < objects.rows.rowCount(); ++r) {
        const QString table = objects.rows.value(r, 0).toString();
        const Response rows = clerk.open(QStringLiteral("select * from [%1]").arg(table));
        QVERIFY2(rows.ok, qPrintable(table + QStringLiteral(": ") + rows.error));
        for (int i = 0; i < rows.rows.rowCount(); ++i) {
            for (int c = 0; c < int(rows.rows.columns.size()); ++c)
                QVERIFY2(!rows.rows.value(i, c).toString().contains(QStringLiteral("pbkdf2")), qPrintable(table));
        }
    }
    const Response users = clerk.open(QStringLiteral("select UserID, UserName, ShopMan, Oper from UserInfo"));
    QVERIFY2(users.ok && users.rows.rowCount() == 3, qPrintable(users.error)); // the operator lists still read users
}

// A server that dies while it writes a backup leaves no file that the backup dialogs offer, and
// what it left is gone once it runs again.
void TestHostileClients::serverKilledDuringABackupLeavesNothingListed()
{
    createShops();
    RawClient admin(m_server->port());
    admin.greetAndLogOnAs(QStringLiteral("ShopA"), QStringLiteral("741"), QStringLiteral("741"));
    QVERIFY(admin.sql(QStringLiteral("backup database ShopA to disk='a.bak' with init")).ok);
    const QStringList before = backupFolderFiles();
    // The next write past 64 KB kills the server, as the file-size signal does by default: in
    // the middle of copying the set's pages (the set is several times that size).
    const rlimit noCore{0, 0};
    QCOMPARE(::prlimit(pid_t(m_server->process().processId()), RLIMIT_CORE, &noCore, nullptr), 0);
    limitServerFileSize(64 * 1024);
    QVERIFY(!admin.sql(QStringLiteral("backup database ShopA to disk='sub\\b.bak' with init")).ok);
    QVERIFY(m_server->process().waitForFinished(test::kLeewayMs));
    QCOMPARE(m_server->process().exitStatus(), QProcess::CrashExit);
    QVERIFY2(backupFolderFiles().size() > before.size(), "the killed backup left nothing to remove");

    QString output;
    QVERIFY2(m_server->start(m_home->dataFolder(), &output), qPrintable(output));
    QCOMPARE(backupFolderFiles(), before);
    RawClient again(m_server->port());
    again.greetAndLogOnAs(QStringLiteral("ShopA"), QStringLiteral("741"), QStringLiteral("741"));
    QCOMPARE(again.call("BackupFiles", {}).outputs, QVariantList{QStringLiteral("a.bak")});
    QVERIFY(again.sql(QStringLiteral("backup database ShopA to disk='sub\\b.bak' with init")).ok);
    // The names unfinished files are written under are not a backup's.
    const Response answer = again.sql(QStringLiteral("backup database ShopA to disk='c.bak.part' with init"));
    QVERIFY2(!answer.ok && answer.error.startsWith(QStringLiteral("这个文件名留给未完成的备份，请换一个文件名\n")), qPrintable(answer.error));
    QVERIFY(again.open(QStringLiteral("select count(*) from DrugUnit")).ok);
}

// With no room on the data folder's disk a new client hears why at its hello, the server's log
// says so, the clients already working go on reading, and once there is room again the next
// client is served.
void TestHostileClients::fullDiskIsRefusedAtTheHello()
{
    // This server lives on with a failed write, as it would on a full disk.
    m_server->stop();
    m_server->setChildSetUp([] { std::signal(SIGXFSZ, SIG_IGN); });
    QString output;
    QVERIFY2(m_server->start(m_home->dataFolder(), &output), qPrintable(output));
    auto normal = connect(QStringLiteral("SetA")); // in its set: nothing holds master open
    m_server->process().readAllStandardError();
    limitServerFileSize(0);
    RawClient late(m_server->port());
    const Response answer = late.ask(Request::hello(QLatin1String(kServerName), QLatin1String(kServerClassId)));
    QVERIFY2(!answer.ok && answer.error.startsWith(QStringLiteral("服务器暂时不能接受连接：服务器的数据磁盘空间不足\n")),
             qPrintable(answer.error));
    QVERIFY(!answer.error.contains(m_home->dataFolder()));
    QVERIFY(late.closedByServer());
    QString log;
    QTRY_VERIFY2_WITH_TIMEOUT((log += QString::fromUtf8(m_server->process().readAllStandardError()))
                                  .contains(QStringLiteral("refused the connection from 127.0.0.1 at its hello")),
                              qPrintable(log), test::kLeewayMs);
    tillReads(*normal);

    limitServerFileSize(RLIM_INFINITY);
    RawClient next(m_server->port());
    next.greetAndLogOn();
    QVERIFY(next.sql(QStringLiteral("Use SetA")).ok);
    QVERIFY(next.sql(QStringLiteral("insert into t values (1)")).ok);
    QCOMPARE(m_server->process().state(), QProcess::Running);
}

// A statement that finds the system without memory (here the server's address space capped a
// little above what it uses), far below SqliteHeapMegabytes, says so instead of naming that limit
// (a temporary table without end within the limit: see functionsCannotBeTurnedAgainstTheServer).
// It ends alone: the session and the others go on. The statement has time enough that on a busy
// machine its time limit never comes before the memory runs out, and its client waits as long.
void TestHostileClients::outOfMemoryNamesWhatRanOut()
{
    const QString endless = QStringLiteral("with recursive r(x) as (select 1 union all select x + 1 from r) "
                                           "select count(distinct printf('%d%.*c', x, 20000, 'y')) from r");
    startServer({{"SqliteHeapMegabytes", "100000"}, {"StatementSeconds", "600"}});
    const pid_t pid = pid_t(m_server->process().processId());
    RawClient again(m_server->port());
    again.greetAndLogOn();
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    QVERIFY(status.open(QIODevice::ReadOnly));
    rlim_t used = 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            used = rlim_t(line.mid(7).trimmed().split(' ').value(0).toULongLong()) * 1024;
    }
    QVERIFY(used > 0);
    const rlimit capped{used + (64 << 20), RLIM_INFINITY};
    QCOMPARE(::prlimit(pid, RLIMIT_AS, &capped, nullptr), 0);
    const Response answer = again.open(endless);
    const rlimit free{RLIM_INFINITY, RLIM_INFINITY};
    QCOMPARE(::prlimit(pid, RLIMIT_AS, &free, nullptr), 0);
    QVERIFY2(!answer.ok && answer.error.startsWith(QStringLiteral("服务器的内存不足，语句已停止\n")), qPrintable(answer.error));
    QVERIFY(again.open(QStringLiteral("select 1")).ok);
    carriesOn(connect(QStringLiteral("SetA")), dataChecksums());
}

// 64 connections guess one user's password at once for ten seconds, and at least until the five
// free tries have been answered: past those the server tests them one at a time with its wait
// between them, so they get no more tries than those waits leave room for in the time they had
// (fewer on a busy machine, where testing a password may take longer than a wait); the right
// password logs on after its turn.
void TestHostileClients::parallelGuessersGetNoMoreTries()
{
    startServer({{"SessionsBeforeLogon", "100"}, {"SessionsBeforeLogonPerAddress", "100"}});
    createShops();
    const Request guess = Request::call(QLatin1String(LogonMethod::kUserLogon), {QStringLiteral("741"), QStringLiteral("guess"), QString()});
    std::vector<std::unique_ptr<RawClient>> guessers;
    std::vector<FrameReader> readers;
    for (int i = 0; i < 64; ++i) {
        guessers.push_back(std::make_unique<RawClient>(m_server->port()));
        guessers.back()->greet();
        QVERIFY(guessers.back()->sql(QStringLiteral("Use ShopA")).ok);
        readers.emplace_back(kMaxResponseBody);
    }
    // The clock starts before the first guess is sent: every wait the server imposes falls within
    // the time it measures, however late on a busy machine the guesses go out or the answers are read.
    QElapsedTimer clock;
    clock.start();
    for (auto &g : guessers)
        g->send(guess);
    int tried = 0;
    while ((clock.elapsed() < 10000 || tried < LogonThrottle::kFree) && clock.elapsed() < test::kLeewayMs) {
        for (size_t i = 0; i < guessers.size(); ++i) {
            QTcpSocket &socket = guessers[i]->socket();
            if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(1))
                readers[i].append(socket.readAll());
            if (std::optional<QByteArray> body = readers[i].takeFrame()) {
                const Response answer = decodeResponse(*body);
                QCOMPARE(answer.outputs.value(0).toInt(), int(LogonOutcome::WrongPassword));
                ++tried;
                guessers[i]->send(guess);
            }
        }
    }
    const qint64 took = clock.elapsed();
    const int allowed = test::guessesAllowedWithin(took);
    QVERIFY2(tried >= LogonThrottle::kFree && tried <= allowed,
             qPrintable(QStringLiteral("%1 tries in %2 ms, %3 allowed").arg(tried).arg(took).arg(allowed)));
    guessers.clear();
    RawClient owner(m_server->port());
    owner.greetAndLogOnAs(QStringLiteral("ShopA"), QStringLiteral("741"), QStringLiteral("741"));
}

// A clerk keeps a transaction open: with statements that write nothing the idle limit ends it, with
// rows written the total limit; the clerk is told why and another till's posting goes through.
void TestHostileClients::transactionsEndAtTheirLimits_data()
{
    QTest::addColumn<QString>("keepAlive");
    QTest::addColumn<QByteArray>("idleSeconds");
    QTest::addColumn<QByteArray>("totalSeconds");
    QTest::addColumn<QString>("reason");
    QTest::newRow("cheap statements") << "select count(*) from t" << QByteArray("2") << QByteArray("3600") << "事务空闲时间超过服务器的限制，已回滚\n";
    QTest::newRow("rows written") << "update t set x = x where x = 7" << QByteArray("3600") << QByteArray("3") << "事务持续时间超过服务器的限制，已回滚\n";
}

void TestHostileClients::transactionsEndAtTheirLimits()
{
    QFETCH(QString, keepAlive);
    QFETCH(QByteArray, idleSeconds);
    QFETCH(QByteArray, totalSeconds);
    QFETCH(QString, reason);
    startServer({{"IdleTransactionSeconds", idleSeconds}, {"TransactionSeconds", totalSeconds}});
    auto till = connect(QStringLiteral("SetA"));
    RawClient clerk(m_server->port());
    clerk.holdWriteLock();
    QString told;
    QElapsedTimer clock; // the transaction's shorter limit and the leeway, counted from after it began
    clock.start();
    const qint64 limitMs = std::min(idleSeconds.toLongLong(), totalSeconds.toLongLong()) * 1000;
    while (told.isEmpty() && clock.elapsed() < limitMs + test::kLeewayMs) {
        QTest::qWait(200);
        const Response answer = clerk.sql(keepAlive);
        if (!answer.ok)
            told = answer.error;
    }
    QVERIFY2(told.contains(reason), qPrintable(told));
    tillPosts(*till);
}

QWN_TEST_GUILESS_MAIN(TestHostileClients)
#include "tst_hostileclients.moc"
