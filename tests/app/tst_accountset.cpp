/*
 * Checks account sets built from the template and the structure upgrade run against them. Each
 * test builds its own AccountSetFixture and reshapes its schema or data through the "UserQry"
 * connection to look like an older set. It then runs StructureUpgrade with the upgrade file and
 * reads the outcome back with plain SQL. The scalar and hasColumn helpers read single values and
 * probe columns. The last test drives runScript directly to check how GO-separated batches are
 * counted and how failures are collected.
 */
#include "tests/support/AccountSetFixture.h"
#include "data/DataError.h"
#include "passwordhash/PasswordHash.h"
#include "app/StructureUpgrade.h"
#include "common/BatchWithdrawal.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

// Each slot creates a fresh fixture, so no test depends on the data or schema changes of another.
class TestAccountSet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newSetFromTheTemplate();
    void upgradeTwiceChangesNothing();
    void upgradeAddsWhatIsMissing();
    void upgradeBringsTheStockTakeStructure();
    void upgradeReplacesTheViews();
    void upgradeGivesMembersFiguresTheirDefaults();
    void upgradeStoresRestsOfEmptiedStockAsZero();
    void failedBatchesAreReported();
};

namespace {

// Returns the first column of the first row as an integer, which for the count(*) queries used
// here is the count itself.
qint64 scalar(SocketConnection &c, const QString &sql)
{
    return c.query(QStringLiteral("UserQry"), sql).value(0, 0).toLongLong();
}

// A column counts as present when selecting it succeeds. Any DataError reads as absent, so a
// missing table also yields false. "top 1" returns at most one row, however full the table is.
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

// Checks the fresh set: its database name, its single usable entry in the master catalogue, the
// admin login with full menu rights, and the password check for user 741.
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
    // Only the first 74 characters of the rights string are compared, so a longer string still
    // passes when that prefix is all 'Y'.
    QCOMPARE(set.login().FUserMenuRights.left(74), QString(74, QLatin1Char('Y')));
    QCOMPARE(c.checkUser(QStringLiteral("741"), QStringLiteral("741")), LogonOutcome::LoggedOn);
    QCOMPARE(c.checkUser(QStringLiteral("741"), QStringLiteral("742")), LogonOutcome::WrongPassword);
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from UserOperation")), 0); // every module right granted

    // The conclusions of acceptance and maintenance are there for the first stock-in.
    const ResultSet conclusions = c.query(QStringLiteral("UserQry"), QStringLiteral("select Name, PY_Code from Conclusion order by F_ID"));
    QCOMPARE(conclusions.rowCount(), 2);
    // Name and PY_Code are joined per row, so one comparison checks both columns of a conclusion.
    QCOMPARE(conclusions.value(0, 0).toString() + conclusions.value(0, 1).toString(), QStringLiteral("合格HG"));
    QCOMPARE(conclusions.value(1, 0).toString() + conclusions.value(1, 1).toString(), QStringLiteral("不合格BHG"));

    // The views answer on an empty set.
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from viewStock")), 0);
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from ViewDrugPart")), 0);
}

// Runs the same upgrade object twice. The pre-inserted DrugUnit row and the single seeded UserInfo
// row must come out unduplicated and undeleted.
void TestAccountSet::upgradeTwiceChangesNothing()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into DrugUnit (Name) values ('盒')"));
    StructureUpgrade upgrade(c);
    for (int round = 0; round < 2; ++round) {
        const StructureUpgrade::Result result = upgrade.run(QStringLiteral(QWN6100_UPGRADE_FILE));
        // The failure message joins every failed batch with newlines, so a broken run shows all of
        // them at once.
        QVERIFY2(result.ok(), qPrintable(result.failures.join(QLatin1Char('\n'))));
        // More than 100 batches per round shows the whole upgrade file was split and executed each
        // time.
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
    // Confirms the column is really gone, so its return after the upgrade proves the upgrade added
    // it.
    QVERIFY(!hasColumn(c, QStringLiteral("UserInfo"), QStringLiteral("Tech")));

    const StructureUpgrade::Result result = StructureUpgrade(c).run(QStringLiteral(QWN6100_UPGRADE_FILE));
    QVERIFY2(result.ok(), qPrintable(result.failures.join(QLatin1Char('\n'))));
    QVERIFY(hasColumn(c, QStringLiteral("UserInfo"), QStringLiteral("Tech")));
    // A count of 0 shows SysPass exists again and was created empty.
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from SysPass")), 0);
    // The seeded user 741 must survive the upgrade of its table.
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from UserInfo where UserID='741'")), 1);
}

void TestAccountSet::upgradeBringsTheStockTakeStructure()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    const QStringList indexes{QStringLiteral("IX_saveStock_Rec_Cabinet"), QStringLiteral("IX_Stock_CabinetName"),
                              QStringLiteral("IX_Stock_Drug_Cabinet_Passel")};
    // The catalogue answers only to a guard: a found index leaves its name in a scratch table.
    c.execute(QStringLiteral("UserQry"), QStringLiteral("create table IndexSeen (name varchar(50))"));
    // Clears the scratch table first, so a name left by an earlier probe cannot count. A count of
    // exactly 1 means the server found the index.
    const auto hasIndex = [&c](const QString &name) {
        c.execute(QStringLiteral("UserQry"), QStringLiteral("delete from IndexSeen"));
        c.execute(QStringLiteral("UserQry"),
                  QStringLiteral("IF EXISTS (select * from sysindexes where name='%1') insert into IndexSeen values ('%1')").arg(name));
        return scalar(c, QStringLiteral("select count(*) from IndexSeen")) == 1;
    };
    // A set from before the stock-take's indexes, its backup record column and its temporary sheet.
    for (const QString &index : indexes) {
        // Each index must exist in the template before it is dropped; otherwise the later check
        // could not tell recreation from absence.
        QVERIFY(hasIndex(index));
        c.execute(QStringLiteral("UserQry"), QStringLiteral("drop index ") + index);
        QVERIFY(!hasIndex(index));
    }
    c.execute(QStringLiteral("UserQry"), QStringLiteral("alter table Stock drop column instocktotal_rec"));
    c.execute(QStringLiteral("UserQry"), QStringLiteral("drop table saveStock_temp"));
    // A stock row stored before the upgrade must keep its figures when the new column is added.
    c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into Stock (Stock_ID, Drug_ID, InStockTotal, CabinetName) values (7, 1, 5, 'A')"));

    const StructureUpgrade::Result result = StructureUpgrade(c).run(QStringLiteral(QWN6100_UPGRADE_FILE));
    QVERIFY2(result.ok(), qPrintable(result.failures.join(QLatin1Char('\n'))));
    for (const QString &index : indexes)
        QVERIFY2(hasIndex(index), qPrintable(index));
    QVERIFY(hasColumn(c, QStringLiteral("Stock"), QStringLiteral("instocktotal_rec")));
    QVERIFY(hasColumn(c, QStringLiteral("saveStock_temp"), QStringLiteral("trueAmount")));
    // The added instocktotal_rec column must leave existing rows at NULL and keep InStockTotal at
    // 5.
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from Stock where Stock_ID=7 and InStockTotal=5 and instocktotal_rec is null")), 1);
}

void TestAccountSet::upgradeReplacesTheViews()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    // A set whose stock valuation still reads the retail price from the batch alone, with a batch
    // a stock-in made (no price of its own).
    c.execute(QStringLiteral("UserQry"), QStringLiteral("drop view ViewStockTotal_OK"));
    c.execute(QStringLiteral("UserQry"), QStringLiteral("create view ViewStockTotal_OK as select S.Stock_ID as stock_id, "
                                                        "S.RetailMoney as RetailMoney from Stock S"));
    c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into DrugInfo (Drug_ID, DrugNo, RetailMoney) values (1, '0001', 20)"));
    c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into Stock (Stock_ID, Drug_ID, InStockTotal, InPrice) values (7, 1, 5, 8)"));

    const StructureUpgrade::Result result = StructureUpgrade(c).run(QStringLiteral(QWN6100_UPGRADE_FILE));
    QVERIFY2(result.ok(), qPrintable(result.failures.join(QLatin1Char('\n'))));
    // Both columns are folded into one number: the drug's retail price of 20 and the 5 units
    // valued at it give 20 * 100 + 100 = 2100. The old view had no Moeny column, so this query
    // only works against the replaced view.
    QCOMPARE(scalar(c, QStringLiteral("select RetailMoney * 100 + Moeny from ViewStockTotal_OK where stock_id=7")), 2100);
}

// Members an older import stored with blank figures: a NULL balance swallowed every bill added to
// it, a NULL rate or count kept the member from the tills and the editor. The upgrade gives them
// the columns' defaults and leaves every stored figure as it is.
void TestAccountSet::upgradeGivesMembersFiguresTheirDefaults()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    // Joins all figures of a member into one '|'-separated string. IsNull writes a NULL Useable as
    // the text NULL.
    const QString figures = QStringLiteral("Receive||'|'||Pay||'|'||Credit||'|'||DisCount||'|'||Consume||'|'||LowPoint||'|'||CountPoint"
                                           "||'|'||ConsumePoint||'|'||IsNull(Useable,'NULL')");
    c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into Customer (Name,InsureID,Receive,Pay,Credit,DisCount,Consume,LowPoint,"
                                                        "CountPoint,ConsumePoint,Useable) values ('空','9003',NULL,NULL,NULL,NULL,NULL,"
                                                        "NULL,NULL,NULL,NULL)"));
    c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into Customer (Name,InsureID,Receive,Pay,Credit,DisCount,Consume,LowPoint,"
                                                        "CountPoint,ConsumePoint,Useable) values ('满','9004',6,-2,500,92.5,11,3,50,7,1)"));
    c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into Customer (Name,InsureID,Receive,DisCount) values ('半','9005',NULL,90)"));

    const StructureUpgrade::Result result = StructureUpgrade(c).run(QStringLiteral(QWN6100_UPGRADE_FILE));
    QVERIFY2(result.ok(), qPrintable(result.failures.join(QLatin1Char('\n'))));
    QStringList members;
    const ResultSet rows = c.query(QStringLiteral("UserQry"), QStringLiteral("select ") + figures + QStringLiteral(" from Customer order by InsureID"));
    for (int r = 0; r < rows.rowCount(); ++r)
        members << rows.value(r, 0).toString();
    // The blank member gets 0, with a discount and CountPoint of 100, and keeps Useable NULL. The
    // full member stays as stored. The half member got its omitted columns' defaults at insert
    // time, including Useable 0, and its NULL Receive becomes 0.0.
    QCOMPARE(members, (QStringList{QStringLiteral("0.0|0.0|0.0|100.0|0.0|0|100|0|NULL"), QStringLiteral("6.0|-2.0|500.0|92.5|11.0|3|50|7|1"),
                                   QStringLiteral("0.0|0.0|0.0|90.0|0.0|0|100|0|0")}));
}

// Batches and split-sale pools emptied before the postings stored a rest within their tolerance
// as 0: what binary sums of typed quantities left stays on the tills' lists (stock above 0) and is
// refused there as used up. The upgrade stores such a rest as 0, on either side of it, and leaves
// every quantity beyond the tolerance, and a NULL, as it is.
void TestAccountSet::upgradeStoresRestsOfEmptiedStockAsZero()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    const double tolerance = BatchWithdrawal::kTolerance;
    // The first two values are binary leftovers of subtractions meant to reach 0. The next two sit
    // exactly on the tolerance on either side. 1.5e-6, 0.0001 and 3 must stay as stored.
    const QList<double> batches{0.5 - 0.1 - 0.1 - 0.3, 47.6 - 0.1 - 34.2 - 13.3, tolerance, -tolerance, 1.5e-6, 0.0001, 3};
    // The pools give a positive leftover, a negative rest of -2e-7 that must become 0, and 0.5,
    // which must stay.
    const QList<double> pools{2 - 0.2 - 0.6 - 1.2, -2e-7, 0.5};
    // Stock_IDs run 1 to 7 in list order, so ordering by Stock_ID reads the values back in that
    // order.
    for (qsizetype k = 0; k < batches.size(); ++k)
        c.execute(QStringLiteral("UserQry"), Sql("insert into Stock (Stock_ID, Drug_ID, InStockTotal) values (") + Sql::key(int(k + 1))
                                                 + ",1," + Sql::number(batches.at(k)) + ")");
    // A NULL batch sorts last with Stock_ID 99, and the upgrade must leave it NULL.
    c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into Stock (Stock_ID, Drug_ID, InStockTotal) values (99, 1, NULL)"));
    for (const double pool : pools)
        c.execute(QStringLiteral("UserQry"), Sql("insert into PartStockInfo (Stock_ID, StockAmount) values (1,") + Sql::number(pool) + ")");
    // Guards the premise that these leftovers really are above 0, which is what kept them on the
    // tills' lists.
    QVERIFY(batches.at(0) > 0 && pools.at(0) > 0); // as the tills listed them

    const StructureUpgrade::Result result = StructureUpgrade(c).run(QStringLiteral(QWN6100_UPGRADE_FILE));
    QVERIFY2(result.ok(), qPrintable(result.failures.join(QLatin1Char('\n'))));
    const auto stored = [&c](const QString &sql) {
        QList<double> values;
        const ResultSet rows = c.query(QStringLiteral("UserQry"), sql);
        for (int r = 0; r < rows.rowCount(); ++r)
            values << (rows.isNull(r, 0) ? -1.0 : rows.value(r, 0).toDouble());
        return values;
    };
    QCOMPARE(stored(QStringLiteral("select InStockTotal from Stock order by Stock_ID")),
             (QList<double>{0, 0, 0, 0, 1.5e-6, 0.0001, 3, -1}));
    QCOMPARE(stored(QStringLiteral("select StockAmount from PartStockInfo order by AutoIndex")), (QList<double>{0, 0, 0.5}));
}

void TestAccountSet::failedBatchesAreReported()
{
    test::AccountSetFixture set;
    // Three batches ended by GO, with an invalid statement in the middle one.
    const StructureUpgrade::Result result = StructureUpgrade(set.connection())
                                                .runScript(QStringLiteral("create table Extra (x int)\nGO\nselec nonsense\nGO\n"
                                                                          "create table Extra2 (y int)\nGO\n"));
    // All three batches are counted even though the second fails, so running goes on past a failed
    // batch.
    QCOMPARE(result.batches, 3);
    QCOMPARE(result.failures.size(), 1);
    // The failure text carries the batch's own SQL, so a report points at the statement that
    // broke.
    QVERIFY(result.failures.first().contains(QStringLiteral("selec nonsense")));
    QVERIFY(!result.ok());
    // A missing upgrade file throws DataError instead of returning a failed Result.
    QVERIFY_THROWS_EXCEPTION(DataError, StructureUpgrade(set.connection()).run(QStringLiteral("/nonexistent/UpdateDrugDB.Dat")));
}

QWN_TEST_GUILESS_MAIN(TestAccountSet)
#include "tst_accountset.moc"
