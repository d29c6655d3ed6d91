// Logons against the real server program over TCP: what a session may do before and after it
// logged on, and that no statement of a client reads a stored password.
#include "app/AccountSetCatalog.h"
#include "passwordhash/PasswordHash.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "server/UserCheck.h"
#include "server/sql/SqlEngine.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestAppPath.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestLogon.h"
#include "tests/support/GuardedTest.h"

#include <QDir>
#include <QtTest>

#include <map>

using namespace qwn;

// Runs every case against one server process that serves a temporary program home; each case opens
// its own connections, so nothing a case logs on carries over. The cases need initTestCase to have
// made the sets Shop and Other, Shop's extra users and Other's backup, and they share that state:
// the stored passwords they check are those written there, and Shop stays closed throughout.
class TestLogons : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void statements_data();
    void statements();
    void userLogonEndsWhatWasProvedBefore_data();
    void userLogonEndsWhatWasProvedBefore();
    void rightsChangedAgainByOneShapeAreReadAgain_data();
    void rightsChangedAgainByOneShapeAreReadAgain();
    void userLogonOutcomes_data();
    void userLogonOutcomes();
    void onlineRecordsNeedALogon();
    void oneLogonPerUserOfASet_data();
    void oneLogonPerUserOfASet();
    void credentialsCheckTestsThePasswordFirst();
    void onlyShopManYesIsAnAdministrator_data();
    void onlyShopManYesIsAnAdministrator();
    void databaseLoginIsTheDataFoldersOwn();
    void everySetSaltsItsAdministratorAfresh();

private:
    // A fresh connection to the started server, on which nobody has logged on yet.
    std::unique_ptr<SocketConnection> connect();
    // A connection standing in `database` with that user logged on; the whole run stops when the
    // logon is refused, since every later step of the case would test the wrong rights.
    std::unique_ptr<SocketConnection> logOn(const QString &database, const QString &userId, const QString &password);
    // Runs the statement in that database; a refusal must contain `refusal`, an empty one none.
    void expectRefusal(SocketConnection &c, const QString &database, const QString &statement, const QString &refusal);
    // The hash stored for the user, read past the server from a copy of the set's file; an empty
    // string when the user has no row.
    QString storedPassword(const QString &database, const QString &userId);

    // Removed only after the server has stopped, because the server works in its data folder.
    std::unique_ptr<test::TestAppPath> m_home;
    std::unique_ptr<test::ServerProcess> m_server;
};

namespace {

// The provider name every statement of these cases is sent with.
const QString kProvider = QStringLiteral("UserQry");

// A statement that is to run: a refusal fails the case.
void run(SocketConnection &c, const QString &sql)
{
    // A failure returns from this helper only, not from the case that called it; callers that go
    // on check QTest::currentTestFailed where it matters.
    QVERIFY_THROWS_NO_EXCEPTION(c.execute(kProvider, sql));
}

// CASH was given the password cash1 in initTestCase; every other user that logs on through this
// helper (741, HELPER) has its user ID as its password.
QString passwordOf(const QString &userId)
{
    return userId == QStringLiteral("CASH") ? QStringLiteral("cash1") : userId;
}

} // namespace

std::unique_ptr<SocketConnection> TestLogons::connect()
{
    auto c = std::make_unique<SocketConnection>();
    // The server process wires the connection to its port; the connection is not logged on and has
    // no set of its own yet.
    m_server->connect(*c);
    return c;
}

std::unique_ptr<SocketConnection> TestLogons::logOn(const QString &database, const QString &userId, const QString &password)
{
    auto c = connect();
    // The logon is asked of the current database, so the set must be chosen before it.
    run(*c, QStringLiteral("Use ") + database);
    const LogonOutcome outcome = c->userLogon(userId, password, QString()).outcome;
    // Any outcome but LoggedOn, such as WrongPassword or ClosedSet, ends the run.
    if (outcome != LogonOutcome::LoggedOn)
        qFatal("%s cannot log on to %s", qPrintable(userId), qPrintable(database));
    return c;
}

QString TestLogons::storedPassword(const QString &database, const QString &userId)
{
    // The directory and the copy in it are removed when this method returns.
    const QTemporaryDir copy;
    SqlEngine engine;
    const SqlEngine::Trusted trusted(engine);
    // The engine works on a copy, so this read never touches the file the running server holds
    // open.
    engine.openFile(test::copyOfServedSet(m_home->dataFolder(), database, copy.path()), false);
    const SqlEngine::Outcome row =
        engine.runStatement(QStringLiteral("select UserPsw from UserInfo where UserID=") + Sql::text(userId).text());
    // No row yields an empty string, which PasswordHash::verify in the callers then rejects.
    return row.rows.rowCount() ? row.rows.value(0, 0).toString() : QString();
}

// Two sets made from the template on the database login, a cashier and a helper in Shop, Shop
// closed, and a backup of Other.
void TestLogons::initTestCase()
{
    m_home = std::make_unique<test::TestAppPath>();
    m_home->installProgramFiles();
    m_server = std::make_unique<test::ServerProcess>();
    QString output;
    QVERIFY2(m_server->start(m_home->dataFolder(), &output), qPrintable(output));
    auto manager = connect();
    // Creating sets needs the database login; a user's logon would be refused with "needs the
    // database login".
    test::logOnDatabaseLogin(*manager);
    AccountSetCatalog catalog(*manager);
    catalog.ensureCatalogTable();
    for (const QString &name : {QStringLiteral("Shop"), QStringLiteral("Other")})
        catalog.create({name, name, QString(), QStringLiteral("2026-12-12 09:00:00"), m_home->path()});
    run(*manager, QStringLiteral("Use Shop"));
    // CASH is an ordinary user: its ShopMan flag is 否 and its password is stored only as a hash.
    run(*manager, QStringLiteral("insert into UserInfo (UserID, UserName, UserPsw, ShopMan) values ('CASH', '收银员', '")
                      + PasswordHash::hash(QStringLiteral("cash1")) + QStringLiteral("', '否')"));
    // Three more users, all with password "pw", whose ShopMan flag is an empty string, a null and
    // 是 with blanks around it; the flag is inserted unquoted so that NULL stays a null, not the
    // text "NULL".
    for (const auto &[id, shopMan] : {std::pair{"BLANK", "''"}, std::pair{"UNSET", "NULL"}, std::pair{"SPACED", "' 是 '"}})
        run(*manager, QStringLiteral("insert into UserInfo (UserID, UserName, UserPsw, ShopMan) values ('%1', '店员', '%2', %3)")
                          .arg(QString::fromUtf8(id), PasswordHash::hash(QStringLiteral("pw")), QString::fromUtf8(shopMan)));
    // Shop is closed before HELPER is added and stays closed, so the rows that ask about a closed
    // set with option "C" get ClosedSet.
    run(*manager, QStringLiteral("update [Master]..quorvaneDrugDB set canUse='0' where DatabaseName='Shop'"));
    run(*manager, QStringLiteral("insert into UserInfo (UserID, UserName, UserPsw, ShopMan) values ('HELPER', '帮手', '")
                      + PasswordHash::hash(QStringLiteral("HELPER")) + QStringLiteral("', '否')"));
    // A backup of Other, used later to check that a Shop user's backup list leaves it out.
    run(*manager, QStringLiteral("backup database Other to disk='other.bak'"));
    QVERIFY(manager->backupFiles().contains(QStringLiteral("other.bak")));
}

void TestLogons::cleanupTestCase()
{
    // The server goes first, so it no longer holds files in the home when that is removed.
    m_server.reset();
    m_home.reset();
}

void TestLogons::statements_data()
{
    // Apart from the anonymous rows every user logs on to Shop; `database` is only where the
    // statement then runs.
    QTest::addColumn<QString>("logon"); // "" anonymous, else the user logged on to Shop
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("refusal"); // empty: allowed

    // A refusal passes when its message contains one of these texts, so they are kept short enough
    // to match the server's wording.
    const QString notLoggedOn = QStringLiteral("not logged on");
    const QString catalogueOnly = QStringLiteral("登录前只能读取帐套列表");
    const QString usersWindow = QStringLiteral("用户及权限管理");
    const QString prohibited = QStringLiteral("UserInfo.UserPsw is prohibited");
    const QString unauthorized = QStringLiteral("not authorized");
    // Reading the catalogue is the one thing allowed before a logon.
    QTest::newRow("anonymous reads the catalogue") << "" << "Master" << "Select * from [Master]..quorvaneDrugDB where canUse<2 order by Id" << "";
    QTest::newRow("anonymous writes the catalogue") << "" << "Master" << "update quorvaneDrugDB set canUse='1'" << catalogueOnly;
    QTest::newRow("anonymous reads users") << "" << "Shop" << "select * from UserInfo" << notLoggedOn;
    QTest::newRow("anonymous drops a set") << "" << "Master" << "drop database Other" << "needs the database login";
    QTest::newRow("anonymous ends sessions") << "" << "Master" << "exec killspid 'Shop'" << "an administrator of 'Shop'";
    QTest::newRow("anonymous backs up") << "" << "Master" << "backup database Shop to disk='Backup\\x.bak'" << notLoggedOn;
    // Even a statement that touches no table is refused before a logon.
    QTest::newRow("anonymous asks the time") << "" << "Master" << "select GetDate() as now" << catalogueOnly;

    QTest::newRow("cashier lists operators") << "CASH" << "Shop" << "select UserID, UserName from UserInfo" << "";
    QTest::newRow("cashier writes a password") << "CASH" << "Shop" << "update UserInfo set UserPsw='x' where UserID='NOBODY'" << usersWindow;
    QTest::newRow("cashier backs up the own set") << "CASH" << "Shop" << "backup database Shop to disk='Backup\\cash.bak'" << "";
    // The password column is refused however it is reached: all columns, the column, a condition,
    // a copy or a subquery.
    QTest::newRow("all columns of users") << "CASH" << "Shop" << "select * from UserInfo" << prohibited;
    QTest::newRow("the password column") << "CASH" << "Shop" << "select UserPsw from UserInfo" << prohibited;
    QTest::newRow("the password in a condition") << "CASH" << "Shop" << "select count(*) from UserInfo where UserPsw like 'p%'" << prohibited;
    QTest::newRow("the password copied") << "CASH" << "Shop" << "update UserInfo set UserName=UserPsw" << prohibited;
    QTest::newRow("the password through a subquery") << "CASH" << "Shop"
                                                     << "select (select max(UserPsw) from UserInfo) as p" << prohibited;
    // Being an administrator does not lift that refusal.
    QTest::newRow("administrator reads passwords too") << "741" << "Shop" << "select UserPsw from UserInfo" << prohibited;
    QTest::newRow("catalogue written from a set") << "741" << "Shop" << "update [Master]..quorvaneDrugDB set canUse='1'" << unauthorized;
    // A logon to Shop grants nothing in Other, neither its tables nor its backup.
    QTest::newRow("statements in another set") << "741" << "Other" << "select count(*) from UserInfo" << notLoggedOn;
    QTest::newRow("backup of another set") << "741" << "Shop" << "backup database Other to disk='Backup\\o.bak'" << notLoggedOn;
    QTest::newRow("cashier ends sessions") << "CASH" << "Shop" << "exec killspid 'Shop'" << "an administrator of 'Shop'";
    QTest::newRow("cashier takes the set offline") << "CASH" << "Master" << "alter database Shop set offline" << "an administrator of 'Shop'";
    QTest::newRow("administrator creates a set") << "741" << "Master" << "create database Third" << "needs the database login";
}

// Uses query, which wants a result set: a statement that ran without one throws "the statement
// returns no result set", and that throw counts as the statement being allowed when no refusal is
// expected. Any other throw must carry the refusal text, and a statement that returns rows fails
// the case when a refusal was expected.
void TestLogons::expectRefusal(SocketConnection &c, const QString &database, const QString &statement, const QString &refusal)
{
    run(c, QStringLiteral("Use ") + database);
    try {
        c.query(kProvider, statement);
        QVERIFY2(refusal.isEmpty(), "the statement ran");
    } catch (const DataError &e) {
        if (e.message() == QStringLiteral("the statement returns no result set") && refusal.isEmpty())
            return;
        QVERIFY2(!refusal.isEmpty() && e.message().contains(refusal), qPrintable(e.message()));
    }
}

void TestLogons::statements()
{
    QFETCH(QString, logon);
    QFETCH(QString, database);
    QFETCH(QString, statement);
    QFETCH(QString, refusal);
    // An empty `logon` gives an anonymous connection; any other value logs that user on to Shop
    // with its password.
    auto c = logon.isEmpty() ? connect() : logOn(QStringLiteral("Shop"), logon, passwordOf(logon));
    expectRefusal(*c, database, statement, refusal);
    // Stops here because expectRefusal's failures return only from that helper.
    if (QTest::currentTestFailed())
        return;
    // Nothing a refused statement touched changed, and the stored passwords are hashes as before.
    QVERIFY(PasswordHash::verify(QStringLiteral("cash1"), storedPassword(QStringLiteral("Shop"), QStringLiteral("CASH"))));
}

// Whoever logs on through a connection works with that user's rights only, whatever the
// connection proved before: the database login of the account-set windows, an administrator's
// password typed in another set, or an earlier user's logon.
void TestLogons::userLogonEndsWhatWasProvedBefore_data()
{
    QTest::addColumn<QString>("before"); // "database login", "checked in " a set (741's password there) or a user of Shop
    QTest::addColumn<QString>("user");   // who then logs on to Shop
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("refusal"); // empty: allowed

    const QString databaseLogin = QStringLiteral("database login");
    const QString usersWindow = QStringLiteral("用户及权限管理");
    const QString needsLogin = QStringLiteral("needs the database login");
    const QString notLoggedOn = QStringLiteral("not logged on");
    // Each row first proves something on the connection, then logs the cashier or the
    // administrator on to Shop and expects the rights of that user alone.
    QTest::newRow("cashier grants itself the users window")
        << databaseLogin << "CASH" << "Shop" << "update UserInfo set Oper='FFFFFFFFFFFFFFFFFFC' where UserID='CASH'" << usersWindow;
    QTest::newRow("cashier makes itself an administrator")
        << databaseLogin << "CASH" << "Shop" << "update UserInfo set ShopMan='是' where UserID='CASH'" << usersWindow;
    QTest::newRow("cashier adds an administrator")
        << databaseLogin << "CASH" << "Shop" << "insert into UserInfo (UserID, UserName, ShopMan) values ('BOSS', '老板', '是')" << usersWindow;
    QTest::newRow("cashier backs up another set")
        << databaseLogin << "CASH" << "Shop" << "backup database Other to disk='Backup\\taken.bak'" << notLoggedOn;
    QTest::newRow("cashier reads another set") << databaseLogin << "CASH" << "Other" << "select count(*) from UserInfo" << notLoggedOn;
    QTest::newRow("cashier drops another set") << databaseLogin << "CASH" << "Master" << "drop database Other" << needsLogin;
    QTest::newRow("cashier creates a set") << databaseLogin << "CASH" << "Master" << "create database Third" << needsLogin;
    QTest::newRow("cashier writes the catalogue")
        << databaseLogin << "CASH" << "Master" << "update quorvaneDrugDB set canUse='2'" << QStringLiteral("登录前只能读取帐套列表");
    QTest::newRow("cashier ends another set's sessions")
        << databaseLogin << "CASH" << "Master" << "exec killspid 'Other'" << "an administrator of 'Other'";
    QTest::newRow("administrator creates no set either") << databaseLogin << "741" << "Master" << "create database Third" << needsLogin;
    QTest::newRow("cashier after an administrator's password in another set")
        << "checked in Other" << "CASH" << "Master" << "exec killspid 'Other'" << "an administrator of 'Other'";
    QTest::newRow("cashier after that password reads the other set")
        << "checked in Other" << "CASH" << "Other" << "select count(*) from UserInfo" << notLoggedOn;
    QTest::newRow("cashier after an administrator's password in its own set")
        << "checked in Shop" << "CASH" << "Shop" << "update UserInfo set ShopMan='是' where UserID='CASH'" << usersWindow;
    QTest::newRow("cashier after the administrator's logon")
        << "741" << "CASH" << "Shop" << "update UserInfo set ShopMan='是' where UserID='CASH'" << usersWindow;
    QTest::newRow("cashier after the administrator ends no sessions")
        << "741" << "CASH" << "Master" << "exec killspid 'Shop'" << "an administrator of 'Shop'";
    // The other way round: an earlier cashier's logon takes nothing from the administrator who
    // logs on after it.
    QTest::newRow("administrator after the cashier writes users")
        << "CASH" << "741" << "Shop" << "update UserInfo set Oper=Oper where UserID='NOBODY'" << "";
    QTest::newRow("administrator after the cashier administers the set")
        << "CASH" << "741" << "Master" << "alter database Shop set online" << "";
}

void TestLogons::userLogonEndsWhatWasProvedBefore()
{
    QFETCH(QString, before);
    QFETCH(QString, user);
    QFETCH(QString, database);
    QFETCH(QString, statement);
    QFETCH(QString, refusal);
    // Any `before` that starts with "checked in " names the set in which 741's credentials are
    // checked.
    const QLatin1StringView checkedIn("checked in ");
    auto c = connect();
    if (before == QStringLiteral("database login")) {
        test::logOnDatabaseLogin(*c);
    } else if (before.startsWith(checkedIn)) {
        run(*c, QStringLiteral("Use ") + before.sliced(checkedIn.size()));
        // checkUser with an administrator's credentials proves that administrator in the current
        // set without a new logon.
        QCOMPARE(c->checkUser(QStringLiteral("741"), QStringLiteral("741")), LogonOutcome::LoggedOn);
    } else {
        run(*c, QStringLiteral("Use Shop"));
        QCOMPARE(c->userLogon(before, passwordOf(before), QString()).outcome, LogonOutcome::LoggedOn);
    }
    // Whatever came before, the next logon is asked in Shop.
    run(*c, QStringLiteral("Use Shop"));
    QCOMPARE(c->userLogon(user, passwordOf(user), QString()).outcome, LogonOutcome::LoggedOn);
    // The database login must be gone after a user's logon, also when it was held just before.
    QVERIFY(!c->holdsDatabaseLogin());
    expectRefusal(*c, database, statement, refusal);
    if (QTest::currentTestFailed())
        return;
    // The backup dialogs list the user's own set's backups only.
    QVERIFY(!c->backupFiles().contains(QStringLiteral("other.bak")));
    QVERIFY(PasswordHash::verify(QStringLiteral("cash1"), storedPassword(QStringLiteral("Shop"), QStringLiteral("CASH"))));
}

// A session reads its rights again after every change of users or rights, also when the change
// comes again in the same shape, which the sending session then runs from the statements it
// keeps. Each grant follows a refusal of the helper, which wrote nothing: only the sending itself
// can make the helper read its rights again.
void TestLogons::rightsChangedAgainByOneShapeAreReadAgain_data()
{
    QTest::addColumn<QString>("sending"); // %1: the statement
    QTest::newRow("alone") << "%1";
    QTest::newRow("in a transaction") << "BEGIN TRAN\n%1\nCOMMIT TRAN";
}

void TestLogons::rightsChangedAgainByOneShapeAreReadAgain()
{
    QFETCH(QString, sending);
    const QString change = QStringLiteral("update UserInfo set Oper='%1' where UserID='HELPER'");
    // A rights string whose last character, at position kUsersWindowFlag counted from 1, is Y;
    // with a position of 3 this gives "NNY", and `without` gives "NNN".
    const QString withUsersWindow = QString(UserCheck::kUsersWindowFlag - 1, QLatin1Char('N')) + QLatin1Char('Y');
    const QString without = QString(UserCheck::kUsersWindowFlag, QLatin1Char('N'));
    const QString usersWrite = QStringLiteral("update UserInfo set UserName=UserName where UserID='NOBODY'");
    auto administrator = logOn(QStringLiteral("Shop"), QStringLiteral("741"), QStringLiteral("741"));
    auto helper = logOn(QStringLiteral("Shop"), QStringLiteral("HELPER"), QStringLiteral("HELPER"));
    // Withholding and granting alternate, so the third and fourth sendings repeat the first two in
    // the same shape, which the administrator's session then runs from the statements it keeps.
    const QStringList changes = {without, withUsersWindow, without, withUsersWindow};
    for (int i = 0; i < changes.size(); ++i) {
        // The sending wraps the change, alone or inside a transaction.
        run(*administrator, sending.arg(change.arg(changes.at(i))));
        const bool granted = changes.at(i) == withUsersWindow;
        // The helper's write touches no row, so only the administrator's sending can change what
        // the helper may do.
        expectRefusal(*helper, QStringLiteral("Shop"), usersWrite, granted ? QString() : QStringLiteral("用户及权限管理"));
        if (QTest::currentTestFailed()) {
            // Names the sending after which the helper's rights were wrong, since the case runs
            // four of them in one session.
            qWarning("after sending %d, which %s the users window", i + 1, granted ? "grants" : "withholds");
            return;
        }
    }
}

void TestLogons::userLogonOutcomes_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("password");
    // By these rows, "C" asks for a closed set to be reported and "P" for the password to go
    // unchecked; "" asks for neither.
    QTest::addColumn<QString>("options");
    QTest::addColumn<int>("outcome");
    QTest::newRow("administrator") << "Shop" << "741" << "741" << "C" << int(LogonOutcome::LoggedOn);
    // The typed ID is trimmed and upper-cased before it is looked up, so " cash " finds CASH; the
    // password is matched as typed.
    QTest::newRow("user ID as typed") << "Shop" << " cash " << "cash1" << "" << int(LogonOutcome::LoggedOn);
    QTest::newRow("wrong password") << "Shop" << "741" << "742" << "C" << int(LogonOutcome::WrongPassword);
    QTest::newRow("password case counts") << "Shop" << "CASH" << "CASH1" << "" << int(LogonOutcome::WrongPassword);
    QTest::newRow("no such user") << "Shop" << "NOBODY" << "741" << "C" << int(LogonOutcome::NoSuchUser);
    // A quote in the ID is taken as part of the ID and finds nobody.
    QTest::newRow("quote in the user ID") << "Shop" << "x' or '1'='1" << "741" << "C" << int(LogonOutcome::NoSuchUser);
    QTest::newRow("closed set, cashier") << "Shop" << "CASH" << "cash1" << "C" << int(LogonOutcome::ClosedSet);
    // With "C" the closed set is reported before the password is checked, so a wrong password
    // still gets ClosedSet.
    QTest::newRow("closed set, cashier, wrong password") << "Shop" << "CASH" << "x" << "C" << int(LogonOutcome::ClosedSet);
    QTest::newRow("closed set not asked about") << "Shop" << "CASH" << "cash1" << "" << int(LogonOutcome::LoggedOn);
    // The administrator's row is found, but without the password step the session is not logged
    // on.
    QTest::newRow("password withheld") << "Shop" << "741" << "741" << "CP" << int(LogonOutcome::UserFound);
    // CASH was added to Shop only.
    QTest::newRow("user of another set") << "Other" << "CASH" << "cash1" << "C" << int(LogonOutcome::NoSuchUser);
    // Master is the catalogue, not an account set.
    QTest::newRow("master is no set") << "Master" << "741" << "741" << "C" << int(LogonOutcome::NoAccountSet);
}

void TestLogons::userLogonOutcomes()
{
    QFETCH(QString, database);
    QFETCH(QString, userId);
    QFETCH(QString, password);
    QFETCH(QString, options);
    QFETCH(int, outcome);
    auto c = connect();
    run(*c, QStringLiteral("Use ") + database);
    const SocketConnection::UserLogonAnswer answer = c->userLogon(userId, password, options);
    QCOMPARE(int(answer.outcome), outcome);
    const bool loggedOn = outcome == int(LogonOutcome::LoggedOn);
    // The user's row comes with a logon, without its password; a refusal tells nothing more.
    QCOMPARE(answer.user.rowCount(), loggedOn ? 1 : 0);
    if (loggedOn) {
        // Compared trimmed and upper-cased, since the ID was typed as " cash ".
        QCOMPARE(answer.user.value(0, QStringLiteral("UserID")).toString().trimmed(), userId.trimmed().toUpper());
        QCOMPARE(answer.user.columnIndex(QStringLiteral("UserPsw")), -1);
        QVERIFY(answer.user.columnIndex(QStringLiteral("ShopMan")) >= 0);
    }
    // Asking a second time on the same connection gets the same answer, whether it logged on or
    // not.
    QCOMPARE(c->userLogon(userId, password, options).outcome == LogonOutcome::LoggedOn, loggedOn);
    // Only a logon opens the set's tables.
    bool ran = true;
    try {
        c->query(kProvider, QStringLiteral("select count(*) from DrugUnit"));
    } catch (const DataError &) {
        ran = false;
    }
    QCOMPARE(ran, loggedOn);
}

void TestLogons::onlineRecordsNeedALogon()
{
    auto anonymous = connect();
    // Recording a logon or asking whether a user is in use is refused to a session that has logged
    // on to no set.
    QVERIFY_THROWS_EXCEPTION(DataError, anonymous->addUserLogin(QStringLiteral("系统管理员"), QStringLiteral("PC9"),
                                                                QStringLiteral("10.0.0.9"), QStringLiteral("t")));
    QVERIFY_THROWS_EXCEPTION(DataError, anonymous->allowLogon(QStringLiteral("系统管理员")));
    // Dropping its own records is always allowed: there are none to drop.
    anonymous->delUserLogin(QStringLiteral("系统管理员"), QStringLiteral("PC9"), QStringLiteral("10.0.0.9"), QStringLiteral("t"));
}

// Both sets were made from the template, so each has its own 741, named 系统管理员. Steps, each by
// a client of its own logged on as "set/user ID": "+" registers its user as the login windows do
// (which the server must let log on: AllowLogon says the user is free), "-" drops the record as a
// log-off does, ">set" makes another set its current one (a modified client's "Use"). Then a new
// client logs on as `asker` and asks whether its user is in use elsewhere. An exit is left to the
// records' own test: over TCP the server hears of it some time later, by when a record may have
// expired as well.
void TestLogons::oneLogonPerUserOfASet_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("asker");
    QTest::addColumn<bool>("inUse");
    // The steps are separated by single spaces, so "Other/741+ Other/741-" gives two steps.
    const auto steps = [](const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
    QTest::newRow("the same user of the same set") << steps("Other/741+") << "Other/741" << true;
    QTest::newRow("the same user ID of another set") << steps("Other/741+") << "Shop/741" << false;
    QTest::newRow("both sets' 741 at once") << steps("Other/741+ Shop/741+") << "Shop/741" << true;
    QTest::newRow("another user of the same set") << steps("Shop/CASH+") << "Shop/741" << false;
    QTest::newRow("a log-off frees the user") << steps("Other/741+ Other/741-") << "Other/741" << false;
    QTest::newRow("a log-off frees that set's user alone") << steps("Other/741+ Shop/741+ Other/741-") << "Shop/741" << true;
    // The record belongs to the set the client logged on to, so a client that moved to Other still
    // registers Shop's 741.
    QTest::newRow("a client of another set standing here takes no user")
        << steps("Shop/741>Other Shop/741+") << "Other/741" << false;
    QTest::newRow("a client standing in another set keeps its own set's user")
        << steps("Shop/741>Other Shop/741+") << "Shop/741" << true;
}

void TestLogons::oneLogonPerUserOfASet()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, asker);
    QFETCH(bool, inUse);
    // One client per "set/user ID", kept for the whole case.
    struct Client
    {
        std::unique_ptr<SocketConnection> connection;
        QString user; // its UserName
    };
    // Takes "set/user ID" apart: section 0 is the set, section 1 the user; the user's name is what
    // the records hold, and it is empty when the logon was refused.
    const auto logOnAs = [this](const QString &who) {
        const QString userId = who.section(QLatin1Char('/'), 1);
        auto c = connect();
        run(*c, QStringLiteral("Use ") + who.section(QLatin1Char('/'), 0, 0));
        const SocketConnection::UserLogonAnswer answer = c->userLogon(userId, passwordOf(userId), QString());
        return Client{std::move(c), answer.user.rowCount() ? answer.user.value(0, QStringLiteral("UserName")).toString().trimmed() : QString()};
    };
    // The same host, address and time on every call, so a drop matches the record an earlier add
    // made.
    const auto record = [](Client &c, bool add) {
        const QString host = QStringLiteral("PC"), ip = QStringLiteral("10.0.0.1"), at = QStringLiteral("2026-12-12 09:00:00,星期六");
        if (add)
            c.connection->addUserLogin(c.user, host, ip, at);
        else
            c.connection->delUserLogin(c.user, host, ip, at);
    };
    // Keyed by "set/user ID", so a later step of the same client reuses its connection.
    std::map<QString, Client> clients;
    for (const QString &step : steps) {
        // Finds the first '+', '-' or '>' of the step; what lies before it names the client.
        qsizetype end = 0;
        while (end < step.size() && !QStringLiteral("+->").contains(step.at(end)))
            ++end;
        // A step without any of the three markers is a mistake in the data.
        QVERIFY2(end < step.size(), qPrintable(step));
        const QString who = step.left(end);
        if (!clients.count(who))
            clients.emplace(who, logOnAs(who));
        Client &c = clients.at(who);
        // An empty name means the logon in logOnAs was refused.
        QVERIFY2(!c.user.isEmpty(), qPrintable(who));
        switch (step.at(end).toLatin1()) {
        case '+':
            // allowLogon answers true when the user is in use elsewhere, so before each
            // registration it must answer false, as the login windows expect.
            QVERIFY2(!c.connection->allowLogon(c.user), qPrintable(step));
            record(c, true);
            break;
        case '-':
            record(c, false);
            break;
        default:
            // The only other marker is '>', and the rest of the step names the set to stand in.
            run(*c.connection, QStringLiteral("Use ") + step.mid(end + 1));
        }
    }
    Client asking = logOnAs(asker);
    // The asker's own logon has registered nothing, so only the steps' records count.
    QCOMPARE(asking.connection->allowLogon(asking.user), inUse);
    // The next case starts with nobody on: what this one registered is dropped now, not when the
    // server hears of its clients' end.
    for (auto &[who, c] : clients)
        record(c, false);
}

void TestLogons::credentialsCheckTestsThePasswordFirst()
{
    // The cashier's session checks credentials of its own set.
    auto c = logOn(QStringLiteral("Shop"), QStringLiteral("CASH"), QStringLiteral("cash1"));
    // A wrong password is reported before the user's flag is looked at.
    QCOMPARE(c->checkUser(QStringLiteral("CASH"), QStringLiteral("wrong")), LogonOutcome::WrongPassword);
    QCOMPARE(c->checkUser(QStringLiteral("CASH"), QStringLiteral("cash1")), LogonOutcome::NotAdministrator);
    // An unknown user is reported as such, whatever the password.
    QCOMPARE(c->checkUser(QStringLiteral("NOBODY"), QStringLiteral("cash1")), LogonOutcome::NoSuchUser);
    run(*c, QStringLiteral("Use Master"));
    // Before any administrator's credentials the cashier's session may not take its set offline.
    QVERIFY_THROWS_EXCEPTION(DataError, c->execute(kProvider, QStringLiteral("alter database Shop set offline")));
    run(*c, QStringLiteral("Use Shop"));
    // An administrator's credentials, typed again, let this session administer the set.
    QCOMPARE(c->checkUser(QStringLiteral("741"), QStringLiteral("741")), LogonOutcome::LoggedOn);
    run(*c, QStringLiteral("Use Master"));
    // After the check the same session may end the set's sessions.
    run(*c, QStringLiteral("exec killspid 'Shop'"));
    // Returns to Shop for the next steps.
    run(*c, QStringLiteral("Use Shop"));
}

// The credentials check of the windows' privileged actions: "是" alone, blanks around it aside,
// makes an administrator; an empty or missing flag does not.
void TestLogons::onlyShopManYesIsAnAdministrator_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("outcome");
    QTest::newRow("是") << "741" << "741" << int(LogonOutcome::LoggedOn);
    // SPACED's flag is 是 with blanks around it, which still counts.
    QTest::newRow("是 with blanks") << "SPACED" << "pw" << int(LogonOutcome::LoggedOn);
    QTest::newRow("否") << "CASH" << "cash1" << int(LogonOutcome::NotAdministrator);
    QTest::newRow("empty") << "BLANK" << "pw" << int(LogonOutcome::NotAdministrator);
    QTest::newRow("missing") << "UNSET" << "pw" << int(LogonOutcome::NotAdministrator);
    // The password is checked before the flag, so a wrong one is reported as such even for a
    // non-administrator.
    QTest::newRow("empty, wrong password") << "BLANK" << "px" << int(LogonOutcome::WrongPassword);
}

void TestLogons::onlyShopManYesIsAnAdministrator()
{
    QFETCH(QString, userId);
    QFETCH(QString, password);
    QFETCH(int, outcome);
    // The checks run on a cashier's session, so the result depends only on the credentials typed.
    auto c = logOn(QStringLiteral("Shop"), QStringLiteral("CASH"), QStringLiteral("cash1"));
    QCOMPARE(int(c->checkUser(userId, password)), outcome);
}

void TestLogons::databaseLoginIsTheDataFoldersOwn()
{
    // The file beside the program is only the first start's source: the data folder's copy holds.
    auto c = connect();
    QVERIFY(c->databaseLogin(QStringLiteral("sa"), QStringLiteral("qwn6100")));
    // The password's case counts.
    QVERIFY(!c->databaseLogin(QStringLiteral("sa"), QStringLiteral("QWN6100")));
    QFile beside(m_home->path() + QStringLiteral("Databaseset.ini"));
    QVERIFY(beside.open(QIODevice::WriteOnly));
    // A file beside the program that would let "other" in, were it read.
    beside.write("[Login]\nUserName=sa\nPassWord=" + PasswordHash::hash(QStringLiteral("other")).toLatin1() + "\n");
    beside.close();
    // It is not read: the data folder's copy still holds, so "other" is refused.
    QVERIFY(!connect()->databaseLogin(QStringLiteral("sa"), QStringLiteral("other")));

    // A changed data-folder file holds at the next login, without a restart.
    const QString inData = QDir(m_home->dataFolder()).filePath(QStringLiteral("Databaseset.ini"));
    // The data folder's file as it is now, to be put back at the end.
    const QByteArray kept = [&] {
        QFile f(inData);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The file must exist in the data folder after the first start.
    QVERIFY(!kept.isEmpty());
    QVERIFY(!kept.contains("qwn6100")); // a hash, never the password
    QVERIFY(QFile::remove(inData));
    // The data folder's file is replaced by the one that accepts "other".
    QVERIFY(QFile::copy(beside.fileName(), inData));
    // A new connection's login reads the replaced file with the server still running.
    QVERIFY(connect()->databaseLogin(QStringLiteral("sa"), QStringLiteral("other")));
    // Puts the first file back, so that later cases log on with the first password again.
    QFile restore(inData);
    QVERIFY(restore.open(QIODevice::WriteOnly));
    restore.write(kept);
}

void TestLogons::everySetSaltsItsAdministratorAfresh()
{
    const QString shop = storedPassword(QStringLiteral("Shop"), QStringLiteral("741"));
    const QString other = storedPassword(QStringLiteral("Other"), QStringLiteral("741"));
    // Both sets' 741 keep the password 741.
    QVERIFY(PasswordHash::verify(QStringLiteral("741"), shop));
    QVERIFY(PasswordHash::verify(QStringLiteral("741"), other));
    // Equal passwords still give different stored hashes.
    QVERIFY(shop != other);
    // The third '$'-separated field differs, so each set's administrator got a value of its own
    // there and not one copied from the template.
    QVERIFY(shop.section(QLatin1Char('$'), 2, 2) != other.section(QLatin1Char('$'), 2, 2));
}

QWN_TEST_GUILESS_MAIN(TestLogons)
#include "tst_logons.moc"
