/*
 * Qt Test cases for the login dialog checks, password change and exit backup, each run against a
 * fresh test::AccountSetFixture account set reached over a SocketConnection. A test adds users
 * with test::addUser and creates a test::ScriptedAnswerer, which records every message box and
 * supplies queued answers. It then drives LoginChecks (always calling beginDialog before
 * firstLogin or relogin), PasswordChange or ExitBackup. Finally it compares the outcome, the
 * LoginState fields, the message texts, the OperLog memos and the ini settings. Data-driven cases
 * pair a _data function with a slot that fetches its columns by the same names and types.
 */
#include "tests/support/AccountSetFixture.h"
#include "app/ExitBackup.h"
#include "common/BackupFolder.h"
#include "common/IniFile.h"
#include "app/LoginChecks.h"
#include "app/PasswordChange.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/app/TestUsers.h"
#include "tests/support/TestAppPath.h"
#include "tests/support/TestLogon.h"
#include "tests/support/GuardedTest.h"

#include <QFile>
#include <QTest>

using namespace qwn;

// QTest runs each private slot as a test case, and feeds each case that has a matching _data slot
// once per newRow.
class TestLoginChecks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstLogin_data();
    void firstLogin();
    void eleventhAttemptEndsTheLogin();
    void userOnlineElsewhere_data();
    void userOnlineElsewhere();
    void loginFillsTheStateAndRecordsIt();
    void relogin_data();
    void relogin();
    void passwordChange_data();
    void passwordChange();
    void exitBackupRestores();
    void exitBackupsOfTwoSetsInTurn();
    void exitBackupFolder_data();
    void exitBackupFolder();
    void failedExitBackupIsReportedAndLogged();
};

namespace {

using Result = LoginChecks::Result;

// Builds the AccountSet that firstLogin receives: database name, display name and canUse flag. The
// defaults give an open TestShop; firstLogin_data passes "0" for a closed set, and an empty or
// unknown database name for the two missing-set rows.
LoginChecks::AccountSet testShop(const QString &canUse = QStringLiteral("1"), const QString &database = QStringLiteral("TestShop"))
{
    return {database, QStringLiteral("测试帐套"), canUse};
}

LoginState freshState()
{
    return LoginState();
}

// Reads OperLog memos in AutoIndex order, so constLast() is the entry written last; tests check
// only its ending.
QStringList logMemos(SocketConnection &c)
{
    const ResultSet rows = c.query(QStringLiteral("UserQry"), QStringLiteral("select Memo from OperLog order by AutoIndex"));
    QStringList memos;
    for (int r = 0; r < rows.rowCount(); ++r)
        memos << rows.value(r, 0).toString();
    return memos;
}

// The set's state in the catalogue, which the server reads at the logon.
void setState(test::AccountSetFixture &set, const QString &canUse)
{
    // The catalogue update goes through a second connection logged on with the database login, not
    // through the fixture's own connection.
    auto manager = set.connectAgain();
    test::logOnDatabaseLogin(*manager);
    manager->execute(QStringLiteral("UserQry"),
                     QStringLiteral("update [Master]..quorvaneDrugDB set canUse='%1' where DatabaseName='TestShop'").arg(canUse));
}

} // namespace

void TestLoginChecks::firstLogin_data()
{
    QTest::addColumn<QString>("canUse");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message"); // its first line
    QTest::addColumn<int>("attempts");
    QTest::addColumn<QString>("database");

    // An empty list scripts no answers; only the closed-set rows queue MsgYes or MsgNo for the
    // question shown before such a login.
    const QList<int> none;
    const QString question = QStringLiteral("本帐套被禁用(封帐)，仅供系统管理员查帐用 !确实要登录？");
    // The attempts column is what checks.attempts() must report afterwards. Each row that reaches
    // the password comparison counts once, right or wrong. Rows refused earlier (unknown user,
    // blank fields, no set, missing set, declined or non-administrator closed set) leave it at 0.
    QTest::newRow("administrator") << "1" << "741" << "741" << none << int(Result::LoggedIn) << QString() << 1 << "TestShop";
    // User ID and password are both trimmed, and the ID matches regardless of case. The next row
    // shows the password's letter case still counts: CASH1 is refused where cash1 is stored.
    QTest::newRow("typed in lower case with blanks") << "1" << " cash " << " cash1 " << none << int(Result::LoggedIn) << QString() << 1 << "TestShop";
    QTest::newRow("wrong password") << "1" << "741" << "742" << none << int(Result::Refused) << "密码错误，请重新输入!" << 1 << "TestShop";
    QTest::newRow("password letter case counts") << "1" << "CASH" << "CASH1" << none << int(Result::Refused) << "密码错误，请重新输入!" << 1 << "TestShop";
    QTest::newRow("unknown user") << "1" << "NOBODY" << "741" << none << int(Result::Refused) << "此用户不存在，请重新输入!" << 0 << "TestShop";
    QTest::newRow("user ID with a quote") << "1" << "A'B" << "x" << none << int(Result::Refused) << "此用户不存在，请重新输入!" << 0 << "TestShop";
    QTest::newRow("password with a quote") << "1" << "QUOTE" << "it's" << none << int(Result::LoggedIn) << QString() << 1 << "TestShop";
    QTest::newRow("empty user") << "1" << "  " << "741" << none << int(Result::Refused) << "用户名称不能为空 !" << 0 << "TestShop";
    QTest::newRow("empty password") << "1" << "741" << " " << none << int(Result::Refused) << "密码不能为空 !" << 0 << "TestShop";
    // With canUse "0" the administrator is asked first and logs in only on MsgYes. The cashier is
    // refused even with MsgYes queued, and the expected message is the last one shown.
    QTest::newRow("closed set, administrator") << "0" << "741" << "741" << QList<int>{MsgYes} << int(Result::LoggedIn) << question << 1 << "TestShop";
    QTest::newRow("closed set, administrator declines") << "0" << "741" << "741" << QList<int>{MsgNo} << int(Result::Refused) << question << 0 << "TestShop";
    QTest::newRow("closed set, cashier") << "0" << "CASH" << "cash1" << QList<int>{MsgYes} << int(Result::Refused)
                                         << "对不起，你不是管理员，不能登录被标志为《封用》帐套！" << 0 << "TestShop";
    // An empty database name and a name absent from the server are both refused before any user
    // check, so attempts stays 0.
    QTest::newRow("no set chosen") << "1" << "741" << "741" << none << int(Result::Refused) << "请先指定一个帐套名称 !" << 0 << "";
    QTest::newRow("set missing on the server") << "1" << "741" << "741" << none << int(Result::Refused)
                                               << "Gone数据库不存在或是SQL SERVER 没有启动 ! " << 0 << "Gone";
}

void TestLoginChecks::firstLogin()
{
    QFETCH(QString, canUse);
    QFETCH(QString, userId);
    QFETCH(QString, password);
    QFETCH(QList<int>, answers);
    QFETCH(int, result);
    QFETCH(QString, message);
    QFETCH(int, attempts);
    QFETCH(QString, database);

    // setState writes canUse into the catalogue, and testShop hands the same value to firstLogin,
    // so both views of the set agree.
    test::AccountSetFixture set;
    test::addUser(set.connection(), QStringLiteral("CASH"), QStringLiteral("收银员"), QStringLiteral("cash1"), false, {1});
    test::addUser(set.connection(), QStringLiteral("QUOTE"), QStringLiteral("引号"), QStringLiteral("it's"), false, {1});
    setState(set, canUse);
    test::ScriptedAnswerer answerer;
    for (int a : answers)
        answerer.answer(a);
    LoginState state = freshState();
    LoginChecks checks(set.connection(), state);
    // beginDialog opens a new showing of the window; eleventhAttemptEndsTheLogin shows that it
    // also restarts the attempt count.
    checks.beginDialog(QStringLiteral("操作员:未登入"), QString());
    const LoginChecks::Outcome outcome = checks.firstLogin(testShop(canUse, database), userId, password);

    QCOMPARE(int(outcome.result), result);
    QCOMPARE(checks.attempts(), attempts);
    // Rows without a message require that no box was shown, and the failure text joins whatever
    // was. Otherwise only the first line of the last box is compared, since some messages run on
    // past a newline.
    if (message.isEmpty())
        QVERIFY2(answerer.shown().isEmpty(), qPrintable(answerer.texts().join(QLatin1Char('|'))));
    else
        QCOMPARE(answerer.last().text().section(QLatin1Char('\n'), 0, 0), message);
    // FLoggedIn must be 1 exactly when the result is LoggedIn, and 0 for every refusal.
    QCOMPARE(state.FLoggedIn, result == int(Result::LoggedIn) ? 1 : 0);
    if (canUse == QStringLiteral("0") && answers == QList<int>{MsgYes})
        QCOMPARE(answerer.shown().constFirst().caption(), QStringLiteral("提示"));
}

void TestLoginChecks::eleventhAttemptEndsTheLogin()
{
    test::AccountSetFixture set;
    test::ScriptedAnswerer answerer;
    LoginState state;
    LoginChecks checks(set.connection(), state);
    checks.beginDialog(QStringLiteral("操作员:未登入"), QString());
    // Twenty calls give ten counted attempts: each wrong password for 741 counts, each NOBODY call
    // does not.
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(int(checks.firstLogin(testShop(), QStringLiteral("741"), QStringLiteral("wrong")).result), int(Result::Refused));
        // A user that does not exist is no password check and does not count.
        QCOMPARE(int(checks.firstLogin(testShop(), QStringLiteral("NOBODY"), QStringLiteral("wrong")).result), int(Result::Refused));
    }
    QCOMPARE(checks.attempts(), 10);
    // Clearing the answerer leaves texts() holding only what the eleventh check shows.
    answerer.clear();
    // The eleventh check ends the window before the password is looked at, right or not.
    const LoginChecks::Outcome outcome = checks.firstLogin(testShop(), QStringLiteral("741"), QStringLiteral("741"));
    QCOMPARE(int(outcome.result), int(Result::LeaveAsExit));
    QCOMPARE(answerer.texts(), QStringList{QStringLiteral("对不起！密码输入已超十次，你不能试图进入本系统 ！")});
    // After LeaveAsExit the state holds the not-logged-in placeholders for name and menu rights,
    // even though the password given was right.
    QCOMPARE(state.FUserName, LoginState::kNotLoggedIn);
    QCOMPARE(state.FUserMenuRights, LoginState::kNoMenuRights);
    QCOMPARE(state.FLoggedIn, 0);

    // A new showing of the window counts afresh.
    checks.beginDialog(QStringLiteral("操作员:未登入"), QString());
    QCOMPARE(int(checks.firstLogin(testShop(), QStringLiteral("741"), QStringLiteral("741")).result), int(Result::LoggedIn));
}

// The administrator is on at another workstation, in this set or in another one whose first user
// is 741 too: only this set's own 741 keeps it from logging in here, until that workstation goes.
void TestLoginChecks::userOnlineElsewhere_data()
{
    QTest::addColumn<QString>("otherSet");
    QTest::addColumn<bool>("refused");
    QTest::newRow("in this set") << "TestShop" << true;
    QTest::newRow("in another set") << "OtherShop" << false;
}

void TestLoginChecks::userOnlineElsewhere()
{
    QFETCH(QString, otherSet);
    QFETCH(bool, refused);
    test::AccountSetFixture set;
    // The fixture logs in its administrator, and a connection to otherSet records that same user
    // as online from another workstation.
    set.addAccountSet(QStringLiteral("分店"), QStringLiteral("OtherShop"));
    const QString admin = set.login().FUserName;
    auto other = set.connectAgain(otherSet);
    other->addUserLogin(admin, QStringLiteral("PC2"), QStringLiteral("10.0.0.2"), QStringLiteral("2026-12-12 09:00:00,星期六"));

    test::ScriptedAnswerer answerer;
    LoginState state;
    LoginChecks checks(set.connection(), state);
    checks.beginDialog(QStringLiteral("操作员:未登入"), QString());
    // The expected result is shared by firstLogin and relogin below, so a refused row produces the
    // in-use message twice.
    const int result = int(refused ? Result::Refused : Result::LoggedIn);
    QCOMPARE(int(checks.firstLogin(testShop(), QStringLiteral("741"), QStringLiteral("741")).result), result);
    QCOMPARE(state.FLoggedIn, refused ? 0 : 1);
    QCOMPARE(int(checks.relogin(QStringLiteral("741"), QStringLiteral("741")).result), result);
    const QString inUse = QStringLiteral("本用户正使用中...,请更换用户;\n限每用户只能登录一次(不允许同时使用同一个用户)!");
    // QStringList(2, inUse) is two copies of the message, one per refused call.
    QCOMPARE(answerer.texts(), refused ? QStringList(2, inUse) : QStringList());
    if (refused)
        QCOMPARE(answerer.last().caption(), QStringLiteral("信息提示:稍候请重试"));

    // Once the other workstation has gone the user may log in here.
    other->delUserLogin(admin, QStringLiteral("PC2"), QStringLiteral("10.0.0.2"), QStringLiteral("2026-12-12 09:00:00,星期六"));
    QCOMPARE(int(checks.firstLogin(testShop(), QStringLiteral("741"), QStringLiteral("741")).result), int(Result::LoggedIn));
}

void TestLoginChecks::loginFillsTheStateAndRecordsIt()
{
    test::AccountSetFixture set;
    // The update sets each sale field the state copies, padding the text ones with blanks.
    // StoreHouseAllowSale's literal is " 'A','B' " and InVoiceNo is " X1 "; the assertions below
    // expect both trimmed.
    test::addUser(set.connection(), QStringLiteral("CASH"), QStringLiteral("收银员"), QStringLiteral("cash1"), false, {1, 2, 17});
    set.connection().execute(QStringLiteral("UserQry"),
                             QStringLiteral("update UserInfo set MemberSale='是', Allow_Hang=1, enDisCount=1, limMax=3, "
                                            "StoreHouseAllowSale=' ''A'',''B'' ', InVoiceNo=' X1 ' where UserID='CASH'"));
    // Switching the connection to Master first lets the Db_Name() check below prove that the login
    // itself moved it into TestShop.
    set.connection().execute(QStringLiteral("UserQry"), QStringLiteral("Use Master"));
    test::ScriptedAnswerer answerer;
    LoginState state;
    LoginChecks checks(set.connection(), state);
    checks.beginDialog(QStringLiteral("操作员:未登入"), QStringLiteral(" "));
    // "cash" in lower case logs in the CASH user, whose stored ID is upper case.
    QCOMPARE(int(checks.firstLogin(testShop(), QStringLiteral("cash"), QStringLiteral("cash1")).result), int(Result::LoggedIn));

    QCOMPARE(state.FUserID, QStringLiteral("CASH"));
    QCOMPARE(state.FUserName, QStringLiteral("收银员"));
    QVERIFY(!state.FIsAdmin);
    QVERIFY(state.FAllowMemberPrice);
    QCOMPARE(state.FAllowHang, 1);
    QCOMPARE(state.FAllowDiscount, QStringLiteral("1"));
    // limMax=3 ends up in FSalesDivisor and MemberSale '是' makes FAllowMemberPrice true, as the
    // assertions around this line pin down.
    QCOMPARE(state.FSalesDivisor, 3);
    QCOMPARE(state.FSaleWarehouses, QStringLiteral("'A','B'"));
    QCOMPARE(state.FUserInvoiceNo, QStringLiteral("X1"));
    QCOMPARE(state.FOnlineUser, QStringLiteral("收银员"));
    QCOMPARE(state.gDatabaseName, QStringLiteral("TestShop"));
    // The logon time text must read as a date, a time, a comma, then 星期 followed by one weekday
    // character.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,星期.$")).match(state.FLogonTimeText).hasMatch());

    // The login stands in the chosen set and is recorded there and in the settings.
    QCOMPARE(set.connection().query(QStringLiteral("UserQry"), QStringLiteral("select Db_Name()")).value(0, 0).toString(),
             QStringLiteral("TestShop"));
    QVERIFY(logMemos(set.connection()).constLast().endsWith(QStringLiteral("登入系统!")));
    // The login also writes LastRun to the program's ini file: user, account set, and Running set
    // to True.
    const IniFile ini(iniFileName());
    QCOMPARE(ini.read(QStringLiteral("LastRun"), QStringLiteral("UserID")), QStringLiteral("CASH"));
    QCOMPARE(ini.read(QStringLiteral("LastRun"), QStringLiteral("AccountName")), QStringLiteral("TestShop"));
    QCOMPARE(ini.read(QStringLiteral("LastRun"), QStringLiteral("Running")), QStringLiteral("True"));
}

void TestLoginChecks::relogin_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::newRow("another user") << "CASH" << "cash1" << int(Result::LoggedIn) << QString();
    QTest::newRow("wrong password") << "CASH" << "cash2" << int(Result::Refused) << "密码错误，请重新输入!";
    // Unlike firstLogin, relogin answers an empty password with the wrong-password message. An
    // empty user ID gets its own message, distinct from firstLogin's.
    QTest::newRow("empty password") << "CASH" << "" << int(Result::Refused) << "密码错误，请重新输入!";
    QTest::newRow("unknown user") << "NOBODY" << "x" << int(Result::Refused) << "此用户不存在，请重新输入!";
    QTest::newRow("empty user") << "" << "x" << int(Result::Refused) << "请输入用户名!";
}

void TestLoginChecks::relogin()
{
    QFETCH(QString, userId);
    QFETCH(QString, password);
    QFETCH(int, result);
    QFETCH(QString, message);
    test::AccountSetFixture set;
    test::addUser(set.connection(), QStringLiteral("CASH"), QStringLiteral("收银员"), QStringLiteral("cash1"), false, {1});
    test::ScriptedAnswerer answerer;
    // relogin works on the fixture's already logged-in 741 state, so a refusal must leave FUserID
    // at 741.
    LoginState &state = set.login();
    LoginChecks checks(set.connection(), state);
    // Giving beginDialog the current user's caption makes FPrevUserName equal to the logged-in
    // name before relogin runs.
    checks.beginDialog(QStringLiteral("操作员:") + state.FUserName, QStringLiteral("2026-12-12 09:00:00,星期六"));
    QCOMPARE(state.FPrevUserName, set.login().FUserName);
    QCOMPARE(int(checks.relogin(userId, password).result), result);
    // value(0) yields an empty QString when nothing was shown, which matches the LoggedIn row's
    // empty message.
    QCOMPARE(answerer.texts().value(0), message);
    QCOMPARE(state.FUserID, result == int(Result::LoggedIn) ? QStringLiteral("CASH") : QStringLiteral("741"));
}

void TestLoginChecks::passwordChange_data()
{
    QTest::addColumn<QString>("loggedOn"); // the user of the connection the window works on
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");
    // A quote in the new password, and a new password equal to the old one, are both accepted.
    QTest::newRow("own password") << "741" << "741" << "741" << "new'1" << "new'1" << "密码修改成功!";
    QTest::newRow("own, same as before") << "741" << "741" << "741" << "741" << "741" << "密码修改成功!";
    QTest::newRow("a cashier's own") << "CASH" << "CASH" << "cash1" << "c2" << "c2" << "密码修改成功!";
    QTest::newRow("another user's") << "741" << "CASH" << "cash1" << "c2" << "c2" << "密码修改成功!";
    // The old password is compared case-sensitively: CASH1 fails where cash1 is stored.
    QTest::newRow("wrong old password") << "741" << "CASH" << "CASH1" << "c2" << "c2" << "旧密码输入有误，请从试!";
    QTest::newRow("unknown user") << "741" << "NOBODY" << "x" << "c2" << "c2" << "此员工不存在，请从输！";
    QTest::newRow("confirmation differs") << "741" << "741" << "741" << "a" << "b" << "确认密码和新密码不相同！";
    QTest::newRow("no confirmation") << "741" << "741" << "741" << "a" << " " << "确认密码不能为空！";
    QTest::newRow("no user") << "741" << "" << "741" << "a" << "a" << "员工编号不能为空！";
}

void TestLoginChecks::passwordChange()
{
    QFETCH(QString, loggedOn);
    QFETCH(QString, userId);
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);
    test::AccountSetFixture set;
    test::addUser(set.connection(), QStringLiteral("CASH"), QStringLiteral("收银员"), QStringLiteral("cash1"), false, {1});
    // A cashier's connection may write no user's row: its password goes through the server.
    const std::unique_ptr<SocketConnection> cashier = set.connectAgain();
    // The cashier connection must log on as CASH; rows with loggedOn "CASH" run PasswordChange
    // through it.
    QCOMPARE(cashier->userLogon(QStringLiteral("CASH"), QStringLiteral("cash1"), QString()).outcome, LogonOutcome::LoggedOn);
    test::ScriptedAnswerer answerer;
    // The LoginState is the fixture's administrator login in every row; only the connection varies
    // with loggedOn.
    PasswordChange change(loggedOn == QStringLiteral("CASH") ? *cashier : set.connection(), set.login());
    const bool changed = change.change(userId, oldPassword, newPassword, confirmation).changed;
    // Every row, success or refusal, shows exactly one message.
    QCOMPARE(answerer.texts(), QStringList{message});
    QCOMPARE(changed, message == QStringLiteral("密码修改成功!"));
    if (changed) {
        // The stored value is read straight from the server's data for the set and must verify
        // against the trimmed new password.
        const QString stored = test::storedPassword(set.home().dataFolder(), set.databaseName(), userId);
        QVERIFY(PasswordHash::verify(newPassword.trimmed(), stored));
        QVERIFY(PasswordHash::isHash(stored)); // a hash, never the typed text
        // The screen lock asks the server, which knows the new password at once.
        QVERIFY(set.connection().checkUser(userId, newPassword) != LogonOutcome::WrongPassword);
        // The next login takes the new password.
        LoginState state;
        LoginChecks checks(set.connection(), state);
        // A fresh state and dialog, so this relogin succeeds only through the new password.
        checks.beginDialog(QString(), QString());
        QCOMPARE(int(checks.relogin(userId, newPassword).result), int(Result::LoggedIn));
    }
}

void TestLoginChecks::exitBackupRestores()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    // The inserted unit is what the restored copy is searched for at the end.
    c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into DrugUnit (Name) values ('盒')"));
    // An empty folder argument backs up into the Backup folder under the test home path; the
    // returned file name is relative to that folder.
    const ExitBackup::Result result = ExitBackup::backupAndLog(c, QString(), QStringLiteral("系统管理员"));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.file, QStringLiteral("AutoBackup_TestShop.bak"));
    QVERIFY(QFile::exists(set.home().path() + QStringLiteral("Backup/AutoBackup_TestShop.bak")));
    QVERIFY(logMemos(c).constLast().endsWith(QStringLiteral("备份退出系统!")));

    // The file is a backup the server restores (on the database login: a new set).
    test::logOnDatabaseLogin(c);
    c.execute(QStringLiteral("UserQry"), QStringLiteral("restore database Restored from disk='") + result.file + QLatin1Char('\''));
    c.execute(QStringLiteral("UserQry"), QStringLiteral("Use Restored"));
    QCOMPARE(c.query(QStringLiteral("UserQry"), QStringLiteral("select count(*) from DrugUnit where Name='盒'")).value(0, 0).toLongLong(), 1);
}

// Two sets of one server leave the program with a backup in turn, each twice: every exit backup
// is made, each set's into a file of its own (a backup replaces only one of its own set), and
// each set's list of backups holds its own.
void TestLoginChecks::exitBackupsOfTwoSetsInTurn()
{
    test::AccountSetFixture set;
    set.addAccountSet(QStringLiteral("分店"), QStringLiteral("OtherShop"));
    const std::unique_ptr<SocketConnection> other = set.connectAgain(QStringLiteral("OtherShop"));

    // Two rounds over both connections: four backups, each expected to succeed, with the failure
    // text naming round, file and error.
    for (int round = 1; round <= 2; ++round) {
        for (SocketConnection *c : {&set.connection(), other.get()}) {
            const ExitBackup::Result result = ExitBackup::backupAndLog(*c, QString(), QStringLiteral("系统管理员"));
            QVERIFY2(result.ok, qPrintable(QStringLiteral("round %1, %2: %3").arg(round).arg(result.file, result.error)));
        }
    }
    // Repeated backups replace the set's own file, so each list holds one name, and neither list
    // shows the other set's file.
    QCOMPARE(set.connection().backupFiles(), QStringList{QStringLiteral("AutoBackup_TestShop.bak")});
    QCOMPARE(other->backupFiles(), QStringList{QStringLiteral("AutoBackup_OtherShop.bak")});
}

void TestLoginChecks::failedExitBackupIsReportedAndLogged()
{
    test::AccountSetFixture set;
    // A folder that cannot be made: its parent is a file.
    QFile blocker(set.home().path() + QStringLiteral("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ExitBackup::Result result =
        ExitBackup::backupAndLog(set.connection(), blocker.fileName() + QStringLiteral("/Backup"), QStringLiteral("系统管理员"));
    // A failed backup still returns an error text and writes the failure memo to OperLog.
    QVERIFY(!result.ok);
    QVERIFY(!result.error.isEmpty());
    QVERIFY(logMemos(set.connection()).constLast().endsWith(QStringLiteral("备份失败退出系统!")));
}

// The BackupPath setting names a folder inside the backup folder; the folder chooser turns a
// chosen folder into that setting and refuses one outside.
void TestLoginChecks::exitBackupFolder_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("file");   // empty: refused
    QTest::addColumn<QString>("chosen"); // a folder picked in the chooser, under the backup folder's path
    QTest::addColumn<QString>("stored"); // the setting it becomes; "-" refused
    // Settings use backslashes while expected file paths use slashes. Each chosen value is
    // appended to chooserStartFolder(), and "/." stands for that folder itself.
    QTest::newRow("no setting") << "" << "AutoBackup_TestShop.bak" << "" << "";
    QTest::newRow("a folder inside") << "每日\\收银" << QStringLiteral("每日/收银/AutoBackup_TestShop.bak") << QStringLiteral("/每日/收银")
                                     << QStringLiteral("每日/收银");
    // A setting of Backup names the backup folder itself, giving the bare file name; choosing the
    // start folder stores an empty setting.
    QTest::newRow("the program folder's Backup") << "Backup" << "AutoBackup_TestShop.bak" << "/." << "";
    // Both a parent-relative setting and one on another drive are refused by backupFile, and
    // choosing the matching folder is refused too, giving "-".
    QTest::newRow("outside by parent") << "..\\Data" << "" << "/../Data" << "-";
    QTest::newRow("another drive") << "D:\\备份" << "" << "/../../备份" << "-";
}

void TestLoginChecks::exitBackupFolder()
{
    QFETCH(QString, setting);
    QFETCH(QString, file);
    QFETCH(QString, chosen);
    QFETCH(QString, stored);
    test::TestAppPath home;
    QString refusal;
    // backupFile returns no value when it refuses and then fills refusal; value_or turns a refusal
    // into the empty file the data expects.
    QCOMPARE(ExitBackup::backupFile(setting, QStringLiteral("TestShop"), &refusal).value_or(QString()), file);
    QCOMPARE(refusal.isEmpty(), !file.isEmpty());
    // refusal is cleared so the second check sees only what backupPathForChosenFolder writes.
    refusal.clear();
    const std::optional<QString> setTo = backupPathForChosenFolder(ExitBackup::chooserStartFolder() + chosen, &refusal);
    QCOMPARE(setTo.value_or(QStringLiteral("-")), stored);
    // A refusal text must appear exactly when the chooser returns no setting.
    QCOMPARE(refusal.isEmpty(), setTo.has_value());
}

QWN_TEST_MAIN(TestLoginChecks)
#include "tst_loginchecks.moc"
