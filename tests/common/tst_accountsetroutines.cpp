/*
 * Tests routines shared across the program that talk to an account set. They cover the credential
 * check on UserInfo, the server clock, the shape of OperLog rows and reading a user's module
 * rights from UserOperation. One fixture serves every case: initTestCase adds a cashier C01 and a
 * user M02 with empty ShopMan, both with hashed passwords, next to the fixture's administrator
 * 741. The moduleRights cases clear UserOperation before inserting their rows, so they do not
 * depend on each other's order.
 */
#include "tests/support/AccountSetFixture.h"
#include "common/CredentialCheck.h"
#include "common/ModuleRights.h"
#include "common/OperationLog.h"
#include "passwordhash/PasswordHash.h"
#include "common/ServerTime.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

// The shared routines that talk to an account set.
class TestAccountSetRoutines : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void credentials_data();
    void credentials();
    void serverNowAsksEachTime();
    void logRowsHaveOneShape();
    void moduleRights_data();
    void moduleRights();

private:
    // Held by pointer so it is built in initTestCase and destroyed in cleanupTestCase, once for
    // all test functions.
    std::unique_ptr<test::AccountSetFixture> m_set;
};

void TestAccountSetRoutines::initTestCase()
{
    m_set = std::make_unique<test::AccountSetFixture>();
    // Passwords are stored as hashes; the credentials rows show that a right password is then
    // accepted.
    m_set->connection().execute(QStringLiteral("UserQry"),
                                QStringLiteral("insert into UserInfo (UserID, UserName, UserPsw, ShopMan) values ('C01', '收银员', '%1', '否')")
                                    .arg(PasswordHash::hash(QStringLiteral("pos"))));
    // ShopMan left empty, to prove that only the administrator word grants administration.
    m_set->connection().execute(QStringLiteral("UserQry"),
                                QStringLiteral("insert into UserInfo (UserID, UserName, UserPsw, ShopMan) values ('M02', '店长', '%1', '')")
                                    .arg(PasswordHash::hash(QStringLiteral("shop"))));
}

void TestAccountSetRoutines::cleanupTestCase()
{
    m_set.reset();
}

void TestAccountSetRoutines::credentials_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("expected");
    // The fixture's administrator 741 logs in with password 741.
    QTest::newRow("administrator") << QStringLiteral("741") << QStringLiteral("741") << int(CredentialResult::Ok);
    QTest::newRow("wrong password") << QStringLiteral("741") << QStringLiteral("147") << int(CredentialResult::WrongPassword);
    QTest::newRow("unknown user") << QStringLiteral("X9") << QStringLiteral("741") << int(CredentialResult::NoSuchUser);
    // A right password on a non-administrator gives NotAdministrator, not Ok.
    QTest::newRow("cashier") << QStringLiteral("C01") << QStringLiteral("pos") << int(CredentialResult::NotAdministrator);
    QTest::newRow("empty ShopMan is no administrator") << QStringLiteral("M02") << QStringLiteral("shop")
                                                       << int(CredentialResult::NotAdministrator);
    // A quote in the ID is looked up as part of the name and simply not found.
    QTest::newRow("quote in the ID") << QStringLiteral("7'41") << QStringLiteral("741") << int(CredentialResult::NoSuchUser);
}

void TestAccountSetRoutines::credentials()
{
    QFETCH(QString, userId);
    QFETCH(QString, password);
    QFETCH(int, expected);
    // The UserInfo check is installed for this row only and cleared after the comparison.
    setCredentialCheck(userInfoCredentialCheck(m_set->connection()));
    QCOMPARE(int(checkCredentials(userId, password)), expected);
    setCredentialCheck({});
}

void TestAccountSetRoutines::serverNowAsksEachTime()
{
    // The server's clock is this machine's, read between these two readings (to the second).
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QDateTime first = serverNow(m_set->connection());
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    // A valid time proves the server answered.
    QVERIFY(first.isValid());
    QVERIFY2(first >= before && first <= after, qPrintable(first.toString(Qt::ISODateWithMs)));
    // Waiting past a second boundary: a later reading must be larger, so serverNow asks the server
    // each time.
    QTest::qWait(1100);
    QVERIFY(serverNow(m_set->connection()) > first);
}

void TestAccountSetRoutines::logRowsHaveOneShape()
{
    SocketConnection &c = m_set->connection();
    // The name has blanks around it but is stored trimmed.
    writeOperationLog(c, QStringLiteral(" 系统管理员 "), QStringLiteral("登入系统!"));
    // A heavy entry puts three stars before the text in the memo.
    writeOperationLog(c, QStringLiteral("系统管理员"), QStringLiteral("数据备份成功:a.bak"), LogWeight::Heavy, QStringLiteral("UsersQuery"));
    // AutoIndex order gives the rows in the order they were written.
    const ResultSet rows = c.query(QStringLiteral("UserQry"), QStringLiteral("select ADate, UserName, Memo from OperLog order by AutoIndex"));
    QCOMPARE(rows.rowCount(), 2);
    for (int r = 0; r < 2; ++r) {
        QCOMPARE(rows.value(r, QStringLiteral("UserName")).toString(), QStringLiteral("系统管理员"));
        const QString memo = rows.value(r, QStringLiteral("Memo")).toString();
        // The memo begins with the server time again, as the date column holds it.
        QVERIFY2(QDateTime::fromString(memo.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid(), qPrintable(memo));
        QVERIFY(QDateTime::fromString(rows.value(r, QStringLiteral("ADate")).toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid());
    }
    QVERIFY(rows.value(0, QStringLiteral("Memo")).toString().endsWith(QStringLiteral("登入系统!")));
    QVERIFY(rows.value(1, QStringLiteral("Memo")).toString().endsWith(QStringLiteral("★★★数据备份成功:a.bak")));
}

void TestAccountSetRoutines::moduleRights_data()
{
    // The user's row for the module: Add_it, delete_it, config_it, print_it, exp_it and content;
    // no flags, no row. Each right granted alone shows which column gives which word.
    QTest::addColumn<QString>("flags");
    // flags holds the five right columns as SQL values, empty meaning no row at all; content stays
    // null when unset.
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("expected");
    // With no row, all five words come back, each ended by a comma.
    QTest::newRow("no row grants everything") << QString() << QString() << QStringLiteral("ADD,DELETE,CONFIG,PRINT,EXP,");
    QTest::newRow("adding alone") << QStringLiteral("1,0,0,0,0") << QString() << QStringLiteral("ADD,");
    QTest::newRow("deleting alone") << QStringLiteral("0,1,0,0,0") << QString() << QStringLiteral("DELETE,");
    QTest::newRow("setting up alone") << QStringLiteral("0,0,1,0,0") << QString() << QStringLiteral("CONFIG,");
    QTest::newRow("printing alone") << QStringLiteral("0,0,0,1,0") << QString() << QStringLiteral("PRINT,");
    QTest::newRow("exporting alone") << QStringLiteral("0,0,0,0,1") << QString() << QStringLiteral("EXP,");
    // Withheld names follow the words, trimmed, with no comma after them.
    QTest::newRow("some rights and withheld names") << QStringLiteral("1,0,0,1,0") << QStringLiteral(" 进价,成本金额 ")
                                                    << QStringLiteral("ADD,PRINT,进价,成本金额");
    // All five rights off with no content give an empty string.
    QTest::newRow("nothing granted") << QStringLiteral("0,0,0,0,0") << QString() << QString();
}

void TestAccountSetRoutines::moduleRights()
{
    QFETCH(QString, flags);
    QFETCH(QString, content);
    QFETCH(QString, expected);
    SocketConnection &c = m_set->connection();
    const QString insert = QStringLiteral("insert into UserOperation (UserID, Menu_Item, Add_it, delete_it, config_it, print_it, exp_it, content) values ");
    // Every data row starts from the same table.
    c.execute(QStringLiteral("UserQry"), QStringLiteral("delete from UserOperation"));
    // Another user's row of the module and the user's row of another module never count.
    c.execute(QStringLiteral("UserQry"), insert + QStringLiteral("('C02', '库存查询', 0, 0, 0, 0, 1, '零售价')"));
    // C01's row for another module.
    c.execute(QStringLiteral("UserQry"), insert + QStringLiteral("('C01', '会员管理', 0, 0, 1, 0, 0, '积分')"));
    // Flags and content fill the remaining columns; a null content is written as SQL null rather
    // than as an empty string.
    if (!flags.isEmpty())
        c.execute(QStringLiteral("UserQry"), insert + QStringLiteral("('C01', '库存查询', %1, %2)")
                                                          .arg(flags, content.isNull() ? QStringLiteral("null") : QLatin1Char('\'') + content + QLatin1Char('\'')));
    // Only C01's row for this module decides the result.
    QCOMPARE(getFormRights(c, QStringLiteral("C01"), QStringLiteral("库存查询")), expected);
}

// Runs the tests without a GUI application.
QWN_TEST_GUILESS_MAIN(TestAccountSetRoutines)
#include "tst_accountsetroutines.moc"
