/*
 * Tests WarehouseList, which adds, changes and removes rows of the Cabinet table through a
 * ClientDataSet and keeps Stock.CabinetName in step when a warehouse is renamed or repaired. The
 * fixture seeds three warehouses and five stock rows, and tests place the list with moveTo before
 * change or removeCurrent, since both act on the current record. Outcomes come back as a
 * WarehouseList::Outcome value, while a failing statement throws DataError. No window is involved,
 * so the test runs without a GUI.
 */
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "masterdata/WarehouseList.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

namespace {

// Name of the statement connection used for the direct queries and setup.
const QString kStatements = QStringLiteral("UserQry");

WarehouseEntry entry(const QString &name, const QString &remark = QString())
{
    // Every field is filled so the entry is complete; tests blank or spoil one field at a time to
    // reach Incomplete or NotANumber.
    return {name, QStringLiteral("冷库"), QStringLiteral("2"), QStringLiteral("8"), QStringLiteral("35"),
            QStringLiteral("75"), remark};
}

// Two warehouses of the same name (keys 1 and 2) and a third (key 3); stock batches 11 and 12 in
// the first, 21 in the second; batch 91 names a warehouse that no longer exists and carries a
// stale name, batch 31 in the third carries a stale name too.
struct StockedWarehouses
{
    // list is declared before warehouses, so it is built first and can be handed to the
    // WarehouseList constructor.
    StockedWarehouses() : list(&set.connection(), QStringLiteral("CommandQuery")), warehouses(list, set.connection())
    {
        for (const QString &name : {QStringLiteral("北库"), QStringLiteral("北库"), QStringLiteral("南库")})
            warehouses.add(entry(name));
        for (const auto &[stock, cabinet, name] :
             {std::tuple{11, 1, "北库"}, {12, 1, "北库"}, {21, 2, "北库"}, {31, 3, "旧南库"}, {91, 9, "拆掉的库"}}) {
            // Stock rows go in as raw SQL with a Cabinet_ID and a stored name that the tests
            // compare before and after each operation.
            set.connection().execute(kStatements, QStringLiteral("insert into Stock (Stock_ID, Cabinet_ID, CabinetName) "
                                                                 "values (%1, %2, '%3')")
                                                      .arg(stock)
                                                      .arg(cabinet)
                                                      .arg(QString::fromUtf8(name)));
        }
        // Reload after the direct inserts so the list holds the current Cabinet rows.
        warehouses.reload();
    }

    // QVERIFY returns only from this helper, so on a failed locate the calling test goes on from
    // whatever record is current.
    void moveTo(int cabinetId) { QVERIFY(list.locate(QStringLiteral("Cabinet_ID"), cabinetId)); }

    // Each stock row as "id:name", the name empty when null.
    QStringList stockNames()
    {
        const ResultSet rows = set.connection().query(
            kStatements, QStringLiteral("Select Stock_ID, CabinetName from Stock order by Stock_ID"));
        QStringList names;
        for (int row = 0; row < rows.rowCount(); ++row)
            names << rows.value(row, 0).toString() + QLatin1Char(':') + rows.value(row, 1).toString();
        return names;
    }

    QStringList cabinets()
    {
        const ResultSet rows = set.connection().query(
            kStatements, QStringLiteral("Select Name, Remark from Cabinet order by Cabinet_ID"));
        QStringList names;
        for (int row = 0; row < rows.rowCount(); ++row)
            names << rows.value(row, 0).toString() + QLatin1Char('/') + rows.value(row, 1).toString();
        return names;
    }

    test::AccountSetFixture set;
    ClientDataSet list;
    WarehouseList warehouses;
};

} // namespace

class TestWarehouses : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void addsWithRangesReadAsNumbers_data();
    void addsWithRangesReadAsNumbers();
    void renameReachesOwnStockOnly();
    void failedRenameKeepsStockNames();
    void changeKeepsStoredRemarkWhenBoxEmpty();
    void incompleteChangeWritesNothing();
    void deleteRefusedWhileStockHeld();
    void repairSetsNamesByKey();
};

void TestWarehouses::addsWithRangesReadAsNumbers_data()
{
    QTest::addColumn<QString>("low");
    QTest::addColumn<WarehouseList::Outcome>("outcome");
    QTest::addColumn<QString>("stored");
    // Blanks around the number are dropped and -2.5 is stored.
    QTest::newRow("blanks around") << QStringLiteral(" -2.5 ") << WarehouseList::Outcome::Done << QStringLiteral("-2.5");
    // "1e1" is accepted as a number and stored as 10.
    QTest::newRow("exponent") << QStringLiteral("1e1") << WarehouseList::Outcome::Done << QStringLiteral("10");
    QTest::newRow("letters") << QStringLiteral("abc") << WarehouseList::Outcome::NotANumber << QString();
    QTest::newRow("empty") << QString() << WarehouseList::Outcome::NotANumber << QString();
    // A statement typed into a range box is refused as not a number, and the five stock rows still
    // exist afterwards.
    QTest::newRow("statement in a box") << QStringLiteral("0); delete from Stock; --") << WarehouseList::Outcome::NotANumber
                                        << QString();
}

void TestWarehouses::addsWithRangesReadAsNumbers()
{
    QFETCH(QString, low);
    QFETCH(WarehouseList::Outcome, outcome);
    QFETCH(QString, stored);
    StockedWarehouses w;
    WarehouseEntry typed = entry(QStringLiteral("东库"), QStringLiteral("一楼"));
    typed.lowTemperature = low;
    QCOMPARE(w.warehouses.add(typed), outcome);
    w.warehouses.reload();
    // Four warehouses after a successful add, three after a refusal.
    QCOMPARE(w.list.recordCount(), outcome == WarehouseList::Outcome::Done ? 4 : 3);
    QCOMPARE(w.stockNames().size(), 5);
    if (outcome == WarehouseList::Outcome::Done) {
        // The new warehouse has the highest key, so it is the last record.
        w.list.last();
        const WarehouseEntry read = w.warehouses.currentEntry();
        QCOMPARE(read.name, QStringLiteral("东库"));
        QCOMPARE(read.lowTemperature, stored);
        QCOMPARE(read.highHumidity, QStringLiteral("75"));
        QCOMPARE(read.remark, QStringLiteral("一楼"));
    }
    // Without a name nothing is added, whatever the ranges hold.
    QCOMPARE(w.warehouses.add(entry(QStringLiteral("  "))), WarehouseList::Outcome::Incomplete);
}

void TestWarehouses::renameReachesOwnStockOnly()
{
    StockedWarehouses w;
    w.moveTo(1);
    QCOMPARE(w.warehouses.change(entry(QStringLiteral("北一库"))), WarehouseList::Outcome::Done);
    // Only batches 11 and 12 of key 1 take the new name; 21 sits in the other warehouse also named
    // 北库 and keeps it, so stock rows are matched by key and not by name.
    QCOMPARE(w.stockNames(), (QStringList{QStringLiteral("11:北一库"), QStringLiteral("12:北一库"), QStringLiteral("21:北库"),
                                          QStringLiteral("31:旧南库"), QStringLiteral("91:拆掉的库")}));
    // The remark was left empty, so the stored remark is empty.
    QCOMPARE(w.cabinets().first(), QStringLiteral("北一库/"));
}

void TestWarehouses::failedRenameKeepsStockNames()
{
    StockedWarehouses w;
    w.moveTo(1);
    // The warehouse row cannot be written: the stock rows must keep their names.
    w.set.connection().execute(kStatements, QStringLiteral("drop table Cabinet"));
    // The rename throws and the stock rows keep their old names, so no stock rename survives a
    // failed warehouse write.
    QVERIFY_THROWS_EXCEPTION(DataError, w.warehouses.change(entry(QStringLiteral("北一库"))));
    QCOMPARE(w.stockNames().first(), QStringLiteral("11:北库"));
}

void TestWarehouses::changeKeepsStoredRemarkWhenBoxEmpty()
{
    StockedWarehouses w;
    w.moveTo(3);
    // The first change stores the remark 阴面.
    QCOMPARE(w.warehouses.change(entry(QStringLiteral("南库"), QStringLiteral("阴面"))), WarehouseList::Outcome::Done);
    w.warehouses.reload();
    w.moveTo(3);
    // A remark of blanks only keeps the stored 阴面.
    QCOMPARE(w.warehouses.change(entry(QStringLiteral("南库"), QStringLiteral("  "))), WarehouseList::Outcome::Done);
    QCOMPARE(w.cabinets().last(), QStringLiteral("南库/阴面"));
    // The name did not change: the stock rows are left alone.
    QVERIFY(w.stockNames().contains(QStringLiteral("31:旧南库")));
}

void TestWarehouses::incompleteChangeWritesNothing()
{
    StockedWarehouses w;
    w.moveTo(3);
    WarehouseEntry noType = entry(QStringLiteral("西库"));
    // A missing type or a blank range gives Incomplete, while a word in a range gives NotANumber;
    // in every case warehouse 3 is unchanged.
    noType.type.clear();
    QCOMPARE(w.warehouses.change(noType), WarehouseList::Outcome::Incomplete);
    WarehouseEntry noRange = entry(QStringLiteral("西库"));
    noRange.highHumidity = QStringLiteral(" ");
    QCOMPARE(w.warehouses.change(noRange), WarehouseList::Outcome::Incomplete);
    WarehouseEntry word = entry(QStringLiteral("西库"));
    word.highTemperature = QStringLiteral("abc");
    QCOMPARE(w.warehouses.change(word), WarehouseList::Outcome::NotANumber);
    QCOMPARE(w.cabinets().last(), QStringLiteral("南库/"));

    w.set.connection().execute(kStatements, QStringLiteral("delete from Cabinet"));
    w.warehouses.reload();
    // With no warehouse rows, change reports Incomplete and removeCurrent reports NoRow.
    QCOMPARE(w.warehouses.change(entry(QStringLiteral("西库"))), WarehouseList::Outcome::Incomplete);
    QCOMPARE(w.warehouses.removeCurrent(), WarehouseList::Outcome::NoRow);
}

void TestWarehouses::deleteRefusedWhileStockHeld()
{
    StockedWarehouses w;
    w.moveTo(2);
    // Batch 21 is still in warehouse 2, so removal is refused and every row stays.
    QCOMPARE(w.warehouses.removeCurrent(), WarehouseList::Outcome::StockHeld);
    QCOMPARE(w.cabinets().size(), 3);
    QVERIFY(w.stockNames().contains(QStringLiteral("21:北库")));

    w.set.connection().execute(kStatements, QStringLiteral("delete from Stock where Cabinet_ID=2"));
    // Once its stock is gone the warehouse is removed, and the other two remain in key order.
    QCOMPARE(w.warehouses.removeCurrent(), WarehouseList::Outcome::Done);
    QCOMPARE(w.cabinets(), (QStringList{QStringLiteral("北库/"), QStringLiteral("南库/")}));
}

void TestWarehouses::repairSetsNamesByKey()
{
    StockedWarehouses w;
    // Each stock row takes the current name of the warehouse its Cabinet_ID points to: 31 becomes
    // 南库.
    w.warehouses.repairStockNames();
    QCOMPARE(w.stockNames(), (QStringList{QStringLiteral("11:北库"), QStringLiteral("12:北库"), QStringLiteral("21:北库"),
                                          QStringLiteral("31:南库"), QStringLiteral("91:")}));
    const ResultSet orphan = w.set.connection().query(kStatements,
                                                      QStringLiteral("Select CabinetName from Stock where Stock_ID=91"));
    // Batch 91 points to no existing warehouse, so its name is set to null rather than to an empty
    // string.
    QVERIFY(orphan.isNull(0, 0));
}

QWN_TEST_GUILESS_MAIN(TestWarehouses)
#include "tst_warehouses.moc"
