#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "tests/server/CallOutcome.h"
#include "tests/support/TestAppPath.h"
#include "tests/support/TestLogon.h"
#include "tests/support/GuardedTest.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace qwn;

namespace {

const QString kCount = QStringLiteral("select count(*) from t");
// What a session a restore of the set ended is told at its next request, in the system's words.
const QString kRestoredShop = QStringLiteral("帐套Shop已被还原，服务器结束了这个连接，请重新登录");

} // namespace

class TestAdminCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void backupChangeRestore();
    void restoreEndsTheOtherSessionsItself();
    void restoreRefusesStrangersFiles_data();
    void restoreRefusesStrangersFiles();
    void backupFolderHoldsTheBackups();
    void offlineRefusesNewSessionsUntilOnline();
    void killspidRollsBackTheOtherSession();
    void dropDatabase();
    void logCleanUp();
    void commandsInsideLongerTexts();
    void refusedBeforeAnythingRuns_data();
    void refusedBeforeAnythingRuns();
    void wordsInLiteralsAndNamesAreNoCommands();

private:
    std::unique_ptr<SocketConnection> connect(const QString &database = QString());
    // The rows of t; -1, and the case failed, when the count is refused.
    qint64 count(SocketConnection &c);
    // A statement that is to run: a refusal fails the case.
    void run(SocketConnection &c, const QString &sql) { QVERIFY_THROWS_NO_EXCEPTION(attempt(c, sql)); }
    // A statement that may be refused: the refusal is thrown.
    static void attempt(SocketConnection &c, const QString &sql) { c.execute(QStringLiteral("UserQry"), sql); }
    std::unique_ptr<test::TestAppPath> m_home;
};

void TestAdminCommands::init()
{
    m_home = std::make_unique<test::TestAppPath>();
    auto c = connect();
    run(*c, QStringLiteral("Create DataBase Shop on (name='DrugDB_data', filename='C:\\x\\Shop_data.mdf') log on (name='DrugDB_Log', filename='C:\\x\\Shop_log.ldf')"));
    run(*c, QStringLiteral("Use Shop"));
    run(*c, QStringLiteral("create table t(x int)"));
    run(*c, QStringLiteral("insert into t values (1)"));
}

void TestAdminCommands::cleanup()
{
    m_home.reset();
}

std::unique_ptr<SocketConnection> TestAdminCommands::connect(const QString &database)
{
    auto c = std::make_unique<SocketConnection>();
    c->setLocal();
    c->open();
    test::logOnDatabaseLogin(*c);
    if (!database.isEmpty())
        run(*c, QStringLiteral("Use ") + database);
    return c;
}

qint64 TestAdminCommands::count(SocketConnection &c)
{
    return c.query(QStringLiteral("UserQry"), kCount).value(0, 0).toLongLong();
}

void TestAdminCommands::backupChangeRestore()
{
    auto a = connect(QStringLiteral("Shop"));
    auto b = connect(QStringLiteral("Shop"));
    // The spellings the windows use; "\" separates folders, relative paths start at the program folder.
    run(*a, QStringLiteral("backup database Shop to disk='Backup\\AutoBackup.bak' with init"));
    QVERIFY(QFile::exists(m_home->path() + QStringLiteral("Backup/AutoBackup.bak")));
    const QString absolute = m_home->path() + QStringLiteral("Backup\\20261212备份.bak");
    run(*a, QStringLiteral("BACKUP DATABASE Shop TO DISK ='%1'  with init").arg(absolute));
    run(*a, QStringLiteral("insert into t values (2)"));
    QCOMPARE(count(*b), 2);

    run(*a, QStringLiteral("Use Master"));
    run(*a, QStringLiteral("exec killspid 'Shop'"));
    run(*a, QStringLiteral("Restore database Shop from disk='%1'").arg(absolute));
    run(*a, QStringLiteral("Use Shop"));
    QCOMPARE(count(*a), 1);
    QCOMPARE(test::refusalOf([&] { attempt(*b, kCount); }), kRestoredShop);

    run(*a, QStringLiteral("Use Master"));
    run(*a, QStringLiteral(" RESTORE DATABASE Shop FROM DISK ='Backup\\AutoBackup.bak' with file=1,replace,  MOVE 'DrugDB_data' TO 'C:\\p\\Data\\Shop_DrugDB_data.mdf', MOVE 'DrugDB_Log' TO 'C:\\p\\Data\\Shop_DrugDB_log.ldf'"));
    run(*a, QStringLiteral("Use Shop"));
    QCOMPARE(count(*a), 1);
}

// No killspid first: the restore itself ends the set's other sessions, an open transaction of one
// of them included, and each learns why at its next statement.
void TestAdminCommands::restoreEndsTheOtherSessionsItself()
{
    auto admin = connect();
    run(*admin, QStringLiteral("backup database Shop to disk='Backup\\before.bak'"));
    auto writer = connect(QStringLiteral("Shop"));
    auto reader = connect(QStringLiteral("Shop"));
    run(*writer, QStringLiteral("insert into t values (2)"));
    run(*writer, QStringLiteral("BEGIN TRAN"));
    run(*writer, QStringLiteral("insert into t values (3)"));
    QCOMPARE(count(*reader), 2);

    run(*admin, QStringLiteral("restore database Shop from disk='Backup\\before.bak'"));
    for (SocketConnection *ended : {writer.get(), reader.get()}) {
        QCOMPARE(test::refusalOf([&] { attempt(*ended, kCount); }), kRestoredShop);
    }
    // The set is the backup's: neither the committed row after it nor the open transaction's.
    auto after = connect(QStringLiteral("Shop"));
    QCOMPARE(count(*after), 1);
    run(*after, QStringLiteral("BEGIN TRAN"));
    run(*after, QStringLiteral("insert into t values (4)"));
    run(*after, QStringLiteral("COMMIT"));
    QCOMPARE(count(*after), 2);
}

void TestAdminCommands::restoreRefusesStrangersFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("text file") << QByteArray("not a backup at all\n");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("another program's database") << QByteArray("sqlite");
}

void TestAdminCommands::restoreRefusesStrangersFiles()
{
    QFETCH(QByteArray, content);
    const QString path = m_home->path() + QStringLiteral("Backup/stranger.bak");
    QDir().mkpath(m_home->path() + QStringLiteral("Backup"));
    if (content == "sqlite") {
        // A valid SQLite file that is not one of ours.
        auto c = connect();
        run(*c, QStringLiteral("Use Shop"));
        run(*c, QStringLiteral("backup database Shop to disk='%1'").arg(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(68); // the application id in the file header
        f.write(QByteArray(4, '\0'));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    auto other = connect(QStringLiteral("Shop"));
    auto a = connect();
    QVERIFY_THROWS_EXCEPTION(DataError, attempt(*a, QStringLiteral("RESTORE DATABASE Shop FROM DISK ='%1' with file=1,replace").arg(path)));
    QCOMPARE(count(*other), 1); // untouched, and nobody was thrown out
}

// Backups go to the backup folder and its subfolders, replace only backups, and are listed by name.
void TestAdminCommands::backupFolderHoldsTheBackups()
{
    auto c = connect(QStringLiteral("Shop"));
    run(*c, QStringLiteral("backup database Shop to disk='月末\\1.bak' with init"));
    run(*c, QStringLiteral("insert into t values (2)"));
    run(*c, QStringLiteral("backup database Shop to disk='%1' with init").arg(m_home->path() + QStringLiteral("Backup/月末/1.bak")));
    QFile notes(m_home->path() + QStringLiteral("Backup/notes.bak"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("kept");
    notes.close();
    QVERIFY_THROWS_EXCEPTION(DataError, attempt(*c, QStringLiteral("backup database Shop to disk='notes.bak' with init")));
    QCOMPARE(c->backupFiles(), (QStringList{QStringLiteral("notes.bak"), QStringLiteral("月末/1.bak")}));
    run(*c, QStringLiteral("Use master"));
    run(*c, QStringLiteral("restore database Copy from disk='Backup\\月末\\1.bak'"));
    run(*c, QStringLiteral("Use Copy"));
    QCOMPARE(count(*c), 2);
    notes.open(QIODevice::ReadOnly);
    QCOMPARE(notes.readAll(), QByteArray("kept"));
}

void TestAdminCommands::offlineRefusesNewSessionsUntilOnline()
{
    auto user = connect(QStringLiteral("Shop"));
    auto admin = connect();
    run(*admin, QStringLiteral("ALTER DATABASE Shop set offline with rollback immediate "));
    QVERIFY_THROWS_EXCEPTION(DataError, attempt(*user, kCount));
    auto late = connect();
    QVERIFY_THROWS_EXCEPTION(DataError, attempt(*late, QStringLiteral("Use Shop")));
    // Creating an account set restores while the database is offline.
    run(*admin, QStringLiteral("backup database Master to disk='Backup\\m.bak'"));
    run(*admin, QStringLiteral(" alter database Shop set online with rollback immediate "));
    run(*late, QStringLiteral("Use Shop"));
    QCOMPARE(count(*late), 1);
}

void TestAdminCommands::killspidRollsBackTheOtherSession()
{
    auto other = connect(QStringLiteral("Shop"));
    run(*other, QStringLiteral("BEGIN TRAN"));
    run(*other, QStringLiteral("insert into t values (2)"));
    auto admin = connect();
    run(*admin, QStringLiteral("exec killspid 'Shop'"));
    QVERIFY_THROWS_EXCEPTION(DataError, attempt(*other, QStringLiteral("COMMIT TRAN")));
    run(*admin, QStringLiteral("Use Shop"));
    QCOMPARE(count(*admin), 1);
    run(*admin, QStringLiteral("insert into t values (3)")); // the lock went with the session
}

void TestAdminCommands::dropDatabase()
{
    auto user = connect(QStringLiteral("Shop"));
    auto admin = connect();
    QVERIFY_THROWS_EXCEPTION(DataError, attempt(*admin, QStringLiteral("drop database Shop")));
    QCOMPARE(count(*user), 1);
    run(*user, QStringLiteral("Use Master"));
    run(*admin, QStringLiteral("drop database Shop"));
    QVERIFY(!QFile::exists(m_home->dataFolder() + QStringLiteral("/shop.db")));
    QVERIFY_THROWS_EXCEPTION(DataError, attempt(*user, QStringLiteral("Use Shop")));
    run(*admin, QStringLiteral("create database Shop"));
    run(*admin, QStringLiteral("Use Shop"));
    QVERIFY_THROWS_EXCEPTION(DataError, attempt(*admin, kCount)); // a new, empty database
}

void TestAdminCommands::logCleanUp()
{
    auto c = connect(QStringLiteral("Shop"));
    const ResultSet files = c->query(QStringLiteral("UserQry"), QStringLiteral("select * from sysfiles where fileid>1 order By fileid"));
    QCOMPARE(files.rowCount(), 1);
    QCOMPARE(files.value(0, QStringLiteral("Name")).toString().trimmed(), QStringLiteral("Shop_log"));
    run(*c, QStringLiteral("exec sp_dboption 'Shop', 'trunc. log on chkpt.', 'True'"));
    run(*c, QStringLiteral("BACKUP LOG Shop WITH TRUNCATE_ONLY"));
    run(*c, QStringLiteral("DBCC SHRINKFILE (Shop_log, 10)"));
    QCOMPARE(count(*c), 1);
}

// The windows send some commands together with other statements in one text.
void TestAdminCommands::commandsInsideLongerTexts()
{
    auto user = connect(QStringLiteral("Shop"));
    auto admin = connect(QStringLiteral("Shop"));
    run(*admin, QStringLiteral("use Master ALTER DATABASE Shop set offline with rollback immediate "));
    QVERIFY_THROWS_EXCEPTION(DataError, attempt(*user, kCount));
    run(*admin, QStringLiteral(" alter database Shop set online with rollback immediate "));
    run(*admin, QStringLiteral(" Use Shop"));
    run(*admin, QStringLiteral("BACKUP LOG Shop WITH TRUNCATE_ONLY DBCC SHRINKFILE (Shop_log, 10)"));
    QCOMPARE(count(*admin), 1);

    run(*admin, QStringLiteral("create table u(y int) insert into u values (5)"));
    QCOMPARE(admin->query(QStringLiteral("UserQry"), QStringLiteral("select y from u")).value(0, 0).toInt(), 5);

    run(*admin, QStringLiteral("Use Master "));
    const ResultSet dropped = admin->query(QStringLiteral("UserQry"), QStringLiteral("drop database Shop select 1"));
    QCOMPARE(dropped.value(0, 0).toInt(), 1);
    QVERIFY(!QFile::exists(m_home->dataFolder() + QStringLiteral("/shop.db")));
}

void TestAdminCommands::refusedBeforeAnythingRuns_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("shell") << QStringLiteral("exec master.dbo.XP_cmdshell 'net use z: \\\\pc\\share'");
    QTest::newRow("shell without exec") << QStringLiteral("master..xp_cmdshell 'dir'");
    QTest::newRow("attach") << QStringLiteral("ATTACH DATABASE 'other.db' AS o");
    QTest::newRow("detach") << QStringLiteral("DETACH DATABASE main");
    QTest::newRow("pragma") << QStringLiteral("PRAGMA journal_mode=DELETE");
    QTest::newRow("extension") << QStringLiteral("select load_extension('libevil')");
    QTest::newRow("name with a blank") << QStringLiteral("create database [my shop]");
    QTest::newRow("name with a quote") << QStringLiteral("backup database Sh'op to disk='x.bak'");
    QTest::newRow("name with a path") << QStringLiteral("create database ../../etc/x");
    QTest::newRow("use with a quote") << QStringLiteral("Use Sh'op");
    QTest::newRow("unknown procedure") << QStringLiteral("exec sp_who");
    QTest::newRow("master cannot go") << QStringLiteral("drop database master");
    QTest::newRow("shell after a harmless statement") << QStringLiteral("select 1 exec master..xp_cmdshell 'dir'");
    QTest::newRow("a statement that cannot be read after a command") << QStringLiteral("create database a;drop");
    QTest::newRow("a malformed command after a statement") << QStringLiteral("delete t; backup database Shop to 'x.bak'");
}

void TestAdminCommands::refusedBeforeAnythingRuns()
{
    QFETCH(QString, sql);
    auto c = connect(QStringLiteral("Shop"));
    const QStringList filesBefore = QDir(m_home->dataFolder()).entryList(QDir::Files);
    QVERIFY_THROWS_EXCEPTION(DataError, attempt(*c, sql));
    QCOMPARE(QDir(m_home->dataFolder()).entryList(QDir::Files), filesBefore);
    QCOMPARE(count(*c), 1);
}

// A command is recognised from the statement's own words, never from a literal or a name.
void TestAdminCommands::wordsInLiteralsAndNamesAreNoCommands()
{
    auto c = connect(QStringLiteral("Shop"));
    run(*c, QStringLiteral("create table memo_t (memo varchar(40), [master] int)"));
    run(*c, QStringLiteral("insert into memo_t values ('x from sysfiles', 1)"));
    const ResultSet rows = c->query(QStringLiteral("UserQry"), QStringLiteral("select memo, [master] from memo_t where memo = 'x from sysfiles'"));
    QCOMPARE(rows.rowCount(), 1);
    QCOMPARE(rows.value(0, 0).toString(), QStringLiteral("x from sysfiles"));
    QCOMPARE(rows.value(0, 1).toInt(), 1);
    run(*c, QStringLiteral("insert into memo_t values ('use master drop database Shop', 2)"));
    QCOMPARE(c->query(QStringLiteral("UserQry"), QStringLiteral("select count(*) from memo_t")).value(0, 0).toInt(), 2);
    QVERIFY(QFile::exists(m_home->dataFolder() + QStringLiteral("/shop.db")));
}

QWN_TEST_GUILESS_MAIN(TestAdminCommands)
#include "tst_admincommands.moc"
