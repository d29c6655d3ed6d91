#include "tests/support/AccountSetFixture.h"
#include "data/DataError.h"
#include "common/login/PasswordHash.h"
#include "app/StructureUpgrade.h"

#include <QTest>

using namespace qwn;

class TestAccountSet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newSetFromTheTemplate();
    void upgradeTwiceChangesNothing();
    void upgradeAddsWhatIsMissing();
    void failedBatchesAreReported();
};

namespace {

qint64 scalar(SocketConnection &c, const QString &sql)
{
    return c.query(QStringLiteral("UserQry"), sql).value(0, 0).toLongLong();
}

bool hasColumn(SocketConnection &c, const QString &table, const QString &column)
{
    try {
        c.query(QStringLiteral("UserQry"), QStringLiteral("select top 1 ") + column + QStringLiteral(" from ") + table);
        return true;
    } catch (const DataError &) {
        return false;
    }
}

} // namespace

void TestAccountSet::newSetFromTheTemplate()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    QCOMPARE(c.query(QStringLiteral("UserQry"), QStringLiteral("select Db_Name()")).value(0, 0).toString(), QStringLiteral("TestShop"));
    const ResultSet catalogue = c.query(QStringLiteral("UserQry"),
                                        QStringLiteral("Select * from [Master]..quorvaneDrugDB where canUse<2 order by Id"));
    QCOMPARE(catalogue.rowCount(), 1);
    QCOMPARE(catalogue.value(0, QStringLiteral("DatabaseName")).toString(), QStringLiteral("TestShop"));
    QCOMPARE(catalogue.value(0, QStringLiteral("canUse")).toString(), QStringLiteral("1"));

    QVERIFY(set.login().FIsAdmin);
    QCOMPARE(set.login().FUserMenuRights.left(74), QString(74, QLatin1Char('Y')));
    QCOMPARE(c.checkUser(QStringLiteral("741"), QStringLiteral("741")), LogonOutcome::LoggedOn);
    QCOMPARE(c.checkUser(QStringLiteral("741"), QStringLiteral("742")), LogonOutcome::WrongPassword);
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from UserOperation")), 0); // every module right granted

    // The views answer on an empty set.
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from viewStock")), 0);
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from ViewDrugPart")), 0);
}

void TestAccountSet::upgradeTwiceChangesNothing()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into DrugUnit (Name) values ('盒')"));
    StructureUpgrade upgrade(c);
    for (int round = 0; round < 2; ++round) {
        const StructureUpgrade::Result result = upgrade.run(QStringLiteral(QWN6100_UPGRADE_FILE));
        QVERIFY2(result.ok(), qPrintable(result.failures.join(QLatin1Char('\n'))));
        QVERIFY(result.batches > 100);
    }
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from DrugUnit")), 1);
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from UserInfo")), 1);
}

void TestAccountSet::upgradeAddsWhatIsMissing()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    // An account set of an older structure: a table and a column it did not have yet.
    c.execute(QStringLiteral("UserQry"), QStringLiteral("drop table SysPass"));
    c.execute(QStringLiteral("UserQry"), QStringLiteral("alter table UserInfo drop column Tech"));
    QVERIFY(!hasColumn(c, QStringLiteral("UserInfo"), QStringLiteral("Tech")));

    const StructureUpgrade::Result result = StructureUpgrade(c).run(QStringLiteral(QWN6100_UPGRADE_FILE));
    QVERIFY2(result.ok(), qPrintable(result.failures.join(QLatin1Char('\n'))));
    QVERIFY(hasColumn(c, QStringLiteral("UserInfo"), QStringLiteral("Tech")));
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from SysPass")), 0);
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from UserInfo where UserID='741'")), 1);
}

void TestAccountSet::failedBatchesAreReported()
{
    test::AccountSetFixture set;
    const StructureUpgrade::Result result = StructureUpgrade(set.connection())
                                                .runScript(QStringLiteral("create table Extra (x int)\nGO\nselec nonsense\nGO\n"
                                                                          "create table Extra2 (y int)\nGO\n"));
    QCOMPARE(result.batches, 3);
    QCOMPARE(result.failures.size(), 1);
    QVERIFY(result.failures.first().contains(QStringLiteral("selec nonsense")));
    QVERIFY(!result.ok());
    QVERIFY_THROWS_EXCEPTION(DataError, StructureUpgrade(set.connection()).run(QStringLiteral("/nonexistent/UpdateDrugDB.Dat")));
}

QTEST_GUILESS_MAIN(TestAccountSet)
#include "tst_accountset.moc"
