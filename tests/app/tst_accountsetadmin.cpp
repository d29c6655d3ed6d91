/*
 * Exercises the account-set administration layer against the in-process server, without windows.
 * It covers creating, closing, hiding, renaming and deleting sets through AccountSetCatalog, the
 * server's database-login check, backup and restore through AccountSetBackup and
 * DatabaseMaintenance, and the password-guarded purge of old sales lines. Each slot builds its own
 * AccountSetFixture or TestAppPath, so no state carries from one slot to the next. The helpers
 * scalar and run send SQL on the connection's "UserQry" query. Slots that change the catalogue
 * first log on with the database login, because an ordinary user logon is refused.
 */
#include "app/AccountSetBackup.h"
#include "app/AccountSetCatalog.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/TestLogon.h"
#include "data/DataError.h"
#include "app/DatabaseLogin.h"
#include "app/DatabaseMaintenance.h"
#include "wire/BackupName.h"
#include "common/IniFile.h"
#include "passwordhash/PasswordHash.h"
#include "tests/support/GuardedTest.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace qwn;

class TestAccountSetAdmin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void statesRenameAndDelete();
    void failedCreationLeavesNothing();
    void databaseLogin_data();
    void databaseLogin();
    void backupPageRoundTrip();
    void failedRestoreBringsTheSetBackOnline();
    void menuBackupAndRestore();
    void purgeOfOldSalesLines();
};

namespace {

// Reads the first column of the first row as a number; used for count(*) results and for ID
// lookups.
qint64 scalar(SocketConnection &c, const QString &sql)
{
    return c.query(QStringLiteral("UserQry"), sql).value(0, 0).toLongLong();
}

// Runs a statement whose result is ignored; a refusal by the server comes back as DataError, which
// many checks below expect.
void run(SocketConnection &c, const QString &sql)
{
    c.execute(QStringLiteral("UserQry"), sql);
}

} // namespace

void TestAccountSetAdmin::statesRenameAndDelete()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    AccountSetCatalog catalog(c);
    const AccountSetCatalog::NewAccountSet branchSet{QStringLiteral("分店"), QStringLiteral("Branch"), QStringLiteral("二号店"),
                                                     QStringLiteral("2026-12-12 10:00:00"), set.home().path()};
    // A user's logon, even an administrator's, changes no catalogue: that needs the database login.
    QVERIFY_THROWS_EXCEPTION(DataError, catalog.create(branchSet));
    // Changing a set's state is refused in the same way before the database login.
    QVERIFY_THROWS_EXCEPTION(DataError, catalog.setState(1, '0'));
    test::logOnDatabaseLogin(c);
    catalog.create(branchSet);
    // The catalogue table lives in Master, so the new set's ID is looked up there.
    run(c, QStringLiteral("Use Master"));
    const int branch = int(scalar(c, QStringLiteral("select ID from quorvaneDrugDB where DatabaseName='Branch'")));
    catalog.setState(branch, '0');
    // Rows with canUse below 2 are counted: after state '0' both the fixture's set and Branch
    // count, giving 2; after state '2' Branch drops out, giving 1.
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from quorvaneDrugDB where canUse<2")), 2);
    catalog.setState(branch, '2');
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from quorvaneDrugDB where canUse<2")), 1);
    // The name comes back trimmed with its quote kept, so rename must quote it correctly in its
    // SQL.
    catalog.rename(branch, QStringLiteral(" 二号'店 "), QStringLiteral("新备注"));
    QCOMPARE(c.query(QStringLiteral("UserQry"), QStringLiteral("select AccountName from quorvaneDrugDB where ID=%1").arg(branch)).value(0, 0).toString(),
             QStringLiteral("二号'店"));

    // A second session sitting in Branch keeps the database in use, so the removal below must fail
    // and leave the catalogue row.
    auto clerk = set.connectAgain();
    run(*clerk, QStringLiteral("Use Branch"));
    QVERIFY_THROWS_EXCEPTION(DataError, catalog.remove(QStringLiteral("Branch")));
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from [Master]..quorvaneDrugDB where DatabaseName='Branch'")), 1);
    run(*clerk, QStringLiteral("Use Master"));
    catalog.remove(QStringLiteral("Branch"));
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from [Master]..quorvaneDrugDB where DatabaseName='Branch'")), 0);
    // After removal the database itself is gone, not only its catalogue row.
    QVERIFY_THROWS_EXCEPTION(DataError, run(c, QStringLiteral("Use Branch")));
}

void TestAccountSetAdmin::failedCreationLeavesNothing()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    test::logOnDatabaseLogin(c);
    AccountSetCatalog catalog(c);
    // The server's template is missing: the restore fails once the database exists.
    const QString templateFile = set.home().path() + QStringLiteral("sqldata/quorvaneDrugDB");
    // Moving the template aside makes creation fail after the database is made; it is moved back
    // straight after the throw, before any QCOMPARE can end the slot early and leave it missing.
    QVERIFY(QFile::rename(templateFile, templateFile + QStringLiteral(".away")));
    const AccountSetCatalog::NewAccountSet branch{QStringLiteral("分店"), QStringLiteral("Branch"), QString(),
                                                  QStringLiteral("2026-12-12 10:00:00"), set.home().path()};
    int failedStep = 0;
    QVERIFY_THROWS_EXCEPTION(DataError, catalog.create(branch, &failedStep));
    QVERIFY(QFile::rename(templateFile + QStringLiteral(".away"), templateFile));
    // failedStep reports the step that threw; 2 is the restore from the template.
    QCOMPARE(failedStep, 2);
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from [Master]..quorvaneDrugDB where DatabaseName='Branch'")), 0);
    QVERIFY_THROWS_EXCEPTION(DataError, run(c, QStringLiteral("Use Branch")));

    // The same name again, with the template where it belongs.
    run(c, QStringLiteral("Use Master"));
    // The name is free again, so the failed creation left no catalogue row behind.
    QVERIFY(!catalog.databaseNameTaken(QStringLiteral("Branch")));
    catalog.create(branch);
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from [Master]..quorvaneDrugDB where DatabaseName='Branch'")), 1);
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from UserInfo")), 1); // in the new set, from the template
}

// The login file always holds user "sa" with the hash of "qwn6100". " sa " is accepted, so the
// user name is trimmed, while "SA" and the upper-case password are refused, and without the file
// nothing is accepted.
void TestAccountSetAdmin::databaseLogin_data()
{
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right") << true << QStringLiteral(" sa ") << QStringLiteral("qwn6100") << true;
    QTest::newRow("wrong password") << true << QStringLiteral("sa") << QStringLiteral("QWN6100") << false;
    QTest::newRow("other login") << true << QStringLiteral("SA") << QStringLiteral("qwn6100") << false;
    QTest::newRow("no file") << false << QStringLiteral("sa") << QStringLiteral("qwn6100") << false;
}

void TestAccountSetAdmin::databaseLogin()
{
    QFETCH(bool, fileThere);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    test::TestAppPath home;
    // The server takes the login beside the program into its data folder when it first starts.
    QFile::remove(home.path() + QStringLiteral("Databaseset.ini"));
    if (fileThere) {
        IniFile file(home.path() + QStringLiteral("Databaseset.ini"));
        file.write(QStringLiteral("Login"), QStringLiteral("UserName"), QStringLiteral("sa"));
        // The password is stored only as its hash, which the server compares against.
        file.write(QStringLiteral("Login"), QStringLiteral("PassWord"), PasswordHash::hash(QStringLiteral("qwn6100")));
    }
    SocketConnection c;
    c.setLocal();
    c.open();
    QCOMPARE(checkDatabaseLogin(c, user, password), accepted);
    // The server copies the file into its data folder only when it exists beside the program.
    QCOMPARE(QFile::exists(home.dataFolder() + QStringLiteral("/Databaseset.ini")), fileThere);
    // Without the login the server creates nothing.
    if (!accepted)
        QVERIFY_THROWS_EXCEPTION(DataError, c.execute(QStringLiteral("UserQry"), QStringLiteral("Create DataBase Other")));
}

void TestAccountSetAdmin::backupPageRoundTrip()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    run(c, QStringLiteral("insert into DrugUnit (Name) values ('盒')"));
    // The file name holds a quote so that the recorded statement shows whether it was doubled.
    const QString file = set.home().path() + QStringLiteral("Backup/it's.bak");
    AccountSetBackup page(c);
    page.backup(QStringLiteral("TestShop"), file);
    QVERIFY(QFile::exists(file));
    // The backup statement kept in DataWork.ini has the quote doubled, as 'it''s.bak'.
    QVERIFY(IniFile(set.home().path() + QStringLiteral("DataWork.ini"))
                .read(QStringLiteral("BackupDatabase"), QStringLiteral("BackUP"))
                .contains(QStringLiteral("it''s.bak")));
    run(c, QStringLiteral("insert into DrugUnit (Name) values ('瓶')"));
    // Opened before the restore, so that its session can be seen to be ended by it.
    auto other = set.connectAgain();
    page.restore(QStringLiteral("TestShop"), file);
    // Only the row inserted before the backup remains.
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from DrugUnit")), 1);
    QVERIFY_THROWS_EXCEPTION(DataError, scalar(*other, QStringLiteral("select 1"))); // thrown out by the restore
}

void TestAccountSetAdmin::failedRestoreBringsTheSetBackOnline()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    try {
        // The missing file makes the restore fail after the set has been taken offline; the error
        // message must say that the set is back online.
        AccountSetBackup(c).restore(QStringLiteral("TestShop"), set.home().path() + QStringLiteral("missing.bak"));
        QFAIL("a restore from a missing file succeeded");
    } catch (const DataError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("数据库已恢复联机")), qPrintable(e.message()));
    }
    auto later = set.connectAgain(); // Use TestShop works: the set is online
    QCOMPARE(scalar(*later, QStringLiteral("select count(*) from UserInfo")), 1);
}

void TestAccountSetAdmin::menuBackupAndRestore()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    DatabaseMaintenance maintenance(c, QStringLiteral("系统管理员"));
    // The date is appended as yyyyMMdd followed by 备份: 2004-03-05 gives TestShop20040305备份.
    QCOMPARE(datedBackupName(QStringLiteral("TestShop"), QDate(2004, 3, 5)), QStringLiteral("TestShop20040305备份"));
    const QString file = set.home().path() + QStringLiteral("Backup/20261212备份.bak");
    maintenance.backup(file);
    // The OperLog row is written by logBackup, apart from backup; its memo ends with the file
    // name.
    maintenance.logBackup(file);
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from OperLog where Memo like '%★★★数据备份成功:%20261212备份.bak'")), 1);
    run(c, QStringLiteral("insert into DrugUnit (Name) values ('盒')"));
    auto other = set.connectAgain();
    maintenance.restore(file);
    // After a restore the connection is back in the set.
    QCOMPARE(maintenance.currentDatabase(), QStringLiteral("TestShop"));
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from DrugUnit")), 0);
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from OperLog")), 0); // the backup held no log row yet
    QVERIFY_THROWS_EXCEPTION(DataError, scalar(*other, QStringLiteral("select 1")));

    // A failed restore must still leave the connection in TestShop.
    QVERIFY_THROWS_EXCEPTION(DataError, maintenance.restore(set.home().path() + QStringLiteral("missing.bak")));
    QCOMPARE(maintenance.currentDatabase(), QStringLiteral("TestShop")); // back in the set after a failure
}

void TestAccountSetAdmin::purgeOfOldSalesLines()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    // Two sales lines far apart in time; a successful purge leaves one of them.
    run(c, QStringLiteral("insert into SaleDetail (SaleTime) values ('2004-03-04 23:59:59')"));
    run(c, QStringLiteral("insert into SaleDetail (SaleTime) values (GetDate())"));
    DatabaseMaintenance maintenance(c, QStringLiteral("系统管理员"));
    using Outcome = DatabaseMaintenance::PurgeOutcome;
    // The confirmation callback; it is asked only once the password has passed, and false gives
    // NotConfirmed.
    const auto yes = [] { return true; };
    QCOMPARE(maintenance.purge(QString(), yes), Outcome::NoPassword); // no system password set: refused
    // The system password is stored as its hash in SysPass.
    run(c, QStringLiteral("insert into SysPass (SysPassword) values ('%1')").arg(PasswordHash::hash(QStringLiteral("Sys1"))));
    // The comparison is case-sensitive: "sys1" does not match "Sys1".
    QCOMPARE(maintenance.purge(QStringLiteral("sys1"), yes), Outcome::WrongPassword);
    QCOMPARE(maintenance.purge(QStringLiteral("Sys1"), [] { return false; }), Outcome::NotConfirmed);
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from SaleDetail")), 2);
    // Spaces around the password are trimmed before it is compared.
    QCOMPARE(maintenance.purge(QStringLiteral(" Sys1 "), yes), Outcome::Purged);
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from SaleDetail")), 1);
    // A successful purge records an OperLog row whose memo ends with the shortcut's text.
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from OperLog where Memo like '%【Alt+Ctl-X,<确定>】!'")), 1);
}

// The suite needs no visible windows.
QWN_TEST_GUILESS_MAIN(TestAccountSetAdmin)
#include "tst_accountsetadmin.moc"
