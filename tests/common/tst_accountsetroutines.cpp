#include "tests/support/AccountSetFixture.h"
#include "common/CredentialCheck.h"
#include "common/ModuleRights.h"
#include "common/OperationLog.h"
#include "common/login/PasswordHash.h"
#include "common/ServerTime.h"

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
    std::unique_ptr<test::AccountSetFixture> m_set;
};

void TestAccountSetRoutines::initTestCase()
{
    m_set = std::make_unique<test::AccountSetFixture>();
    m_set->connection().execute(QStringLiteral("UserQry"),
                                QStringLiteral("insert into UserInfo (UserID, UserName, UserPsw, ShopMan) values ('C01', '收银员', '%1', '否')")
                                    .arg(PasswordHash::hash(QStringLiteral("pos"))));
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
    QTest::newRow("administrator") << QStringLiteral("741") << QStringLiteral("741") << int(CredentialResult::Ok);
    QTest::newRow("wrong password") << QStringLiteral("741") << QStringLiteral("147") << int(CredentialResult::WrongPassword);
    QTest::newRow("unknown user") << QStringLiteral("X9") << QStringLiteral("741") << int(CredentialResult::NoSuchUser);
    QTest::newRow("cashier") << QStringLiteral("C01") << QStringLiteral("pos") << int(CredentialResult::NotAdministrator);
    QTest::newRow("empty ShopMan is no administrator") << QStringLiteral("M02") << QStringLiteral("shop")
                                                       << int(CredentialResult::NotAdministrator);
    QTest::newRow("quote in the ID") << QStringLiteral("7'41") << QStringLiteral("741") << int(CredentialResult::NoSuchUser);
}

void TestAccountSetRoutines::credentials()
{
    QFETCH(QString, userId);
    QFETCH(QString, password);
    QFETCH(int, expected);
    setCredentialCheck(userInfoCredentialCheck(m_set->connection()));
    QCOMPARE(int(checkCredentials(userId, password)), expected);
    setCredentialCheck({});
}

void TestAccountSetRoutines::serverNowAsksEachTime()
{
    const QDateTime first = serverNow(m_set->connection());
    QVERIFY(first.isValid());
    QVERIFY(qAbs(first.secsTo(QDateTime::currentDateTime())) < 5);
    QTest::qWait(1100);
    QVERIFY(serverNow(m_set->connection()) > first);
}

void TestAccountSetRoutines::logRowsHaveOneShape()
{
    SocketConnection &c = m_set->connection();
    writeOperationLog(c, QStringLiteral(" 系统管理员 "), QStringLiteral("登入系统!"));
    writeOperationLog(c, QStringLiteral("系统管理员"), QStringLiteral("数据备份成功:a.bak"), LogWeight::Heavy, QStringLiteral("UsersQuery"));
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
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no row grants everything") << QStringLiteral("药品信息") << QStringLiteral("ADD,DELETE,CONFIG,PRINT,EXP,");
    QTest::newRow("some rights and withheld names") << QStringLiteral("库存查询") << QStringLiteral("ADD,PRINT,进价,成本金额");
    QTest::newRow("nothing granted") << QStringLiteral("会员管理") << QString();
}

void TestAccountSetRoutines::moduleRights()
{
    QFETCH(QString, module);
    QFETCH(QString, expected);
    SocketConnection &c = m_set->connection();
    c.execute(QStringLiteral("UserQry"), QStringLiteral("delete from UserOperation"));
    c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into UserOperation (UserID, Menu_Item, Add_it, delete_it, config_it, print_it, exp_it, content)"
                                                        " values ('C01', '库存查询', 1, 0, 0, 1, 0, ' 进价,成本金额 ')"));
    c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into UserOperation (UserID, Menu_Item, Add_it, delete_it, config_it, print_it, exp_it, content)"
                                                        " values ('C01', '会员管理', 0, 0, 0, 0, 0, null)"));
    QCOMPARE(getFormRights(c, QStringLiteral("C01"), module), expected);
}

QTEST_GUILESS_MAIN(TestAccountSetRoutines)
#include "tst_accountsetroutines.moc"
