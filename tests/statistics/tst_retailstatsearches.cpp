/*
 * Tests two sales-statistics searches against a test account set. The summary test puts three
 * drugs, their stock and their sale lines into the set's database. It then opens a
 * SalesSummarySearch three times with the same input and reads DrugName and PY_Code from its
 * result, expecting the name order to flip on each open. It runs for the shop and cashier scopes,
 * with and without a supplier filter. The refusal test builds a SaleLineSearch for each scope and
 * checks refused() against a divisor and an insurance choice.
 */
#include "data/ClientDataSet.h"
#include "statistics/SaleLineSearch.h"
#include "statistics/SalesSummarySearch.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

#include <algorithm>

using namespace qwn;

class TestRetailStatSearches : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each _data slot feeds rows to the slot of the same name, and QFETCH there reads the columns
    // by the names added here.
    void summaryAlternatesTheNameOrder_data();
    void summaryAlternatesTheNameOrder();
    void lineListRefused_data();
    void lineListRefused();
};

void TestRetailStatSearches::summaryAlternatesTheNameOrder_data()
{
    // cashier selects the CashierOwn scope instead of Shop; bySupplier adds a supplier name and id
    // to the input.
    QTest::addColumn<bool>("cashier");
    QTest::addColumn<bool>("bySupplier");
    QTest::newRow("shop") << false << false;
    QTest::newRow("shop, by supplier") << false << true;
    QTest::newRow("cashier") << true << false;
    QTest::newRow("cashier, by supplier") << true << true;
}

// Each query of the summary comes ordered by the generic name, the other way round from the last;
// drugs sold under the same name keep their pinyin codes' order upwards in both directions.
void TestRetailStatSearches::summaryAlternatesTheNameOrder()
{
    QFETCH(bool, cashier);
    QFETCH(bool, bySupplier);
    // A fixture is built for each data row, and the inserts below go through its connection.
    test::AccountSetFixture set;
    for (const char *sql :
         {"insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,ShlV) values ('0101','AMXL','Amoxicillin','0.25g',0)",
          "insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,ShlV) values ('0201','BLF','Ibuprofen','0.1g',0)",
          "insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,ShlV) values ('0202','ABLF','Ibuprofen','0.2g',0)",
          "insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,PasselNO,InStockTotal) values (1,1,1,'P1',100)",
          "insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,PasselNO,InStockTotal) values (2,2,1,'P2',100)",
          "insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,PasselNO,InStockTotal) values (3,3,1,'P3',100)"})
        set.connection().execute(QStringLiteral("CommandQry"), QString::fromUtf8(sql));
    // Sold in another order than by name or code, so that the order shown is the query's.
    for (const char *line : {"2,2,'Ibuprofen'", "1,1,'Amoxicillin'", "3,3,'Ibuprofen'"})
        set.connection().execute(QStringLiteral("CommandQry"),
                                 QStringLiteral("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,"
                                                "InPrice,OutPrice,Customer_ID,Oper_ID,Discount,Rt) values "
                                                "('B1','2026-12-01 10:00:00',%1,1,'8',5,10,0,'741',100,0)")
                                     .arg(QString::fromUtf8(line)));
    // The owner is declared before the search, so the search, as a child, is destroyed first and
    // not deleted twice.
    QObject owner;
    SalesSummarySearch search(set.connection(), cashier ? SalesScope::CashierOwn : SalesScope::Shop, &owner);
    SalesSummaryInput input;
    // Both bounds fall on the same day as the SaleTime of every inserted line, so all three lines
    // are in range.
    input.start = SalesStatisticsRules::dayStart(QDate(2026, 12, 1));
    input.end = SalesStatisticsRules::dayEnd(QDate(2026, 12, 1));
    if (bySupplier) {
        input.name = QStringLiteral("a supplier");
        // Every Stock row inserted above uses supplier 1, so this filter still keeps all three
        // drugs.
        input.supplierId = QStringLiteral("1");
    }
    // Walks the current result from first to eof as "DrugName/PY_Code"; it is called after each
    // open, so it shows the latest ordering.
    const auto rows = [&search] {
        QStringList shown;
        ClientDataSet *result = search.result();
        for (result->first(); !result->eof(); result->next())
            shown << result->fieldByName(QStringLiteral("DrugName")).asString() + QLatin1Char('/')
                         + result->fieldByName(QStringLiteral("PY_Code")).asString();
        return shown;
    };
    // The two Ibuprofen rows tie on name, so their order comes from the code: ABLF sorts before
    // BLF in both lists, while the names reverse.
    const QStringList upwards{QStringLiteral("Amoxicillin/AMXL"), QStringLiteral("Ibuprofen/ABLF"), QStringLiteral("Ibuprofen/BLF")};
    const QStringList downwards{QStringLiteral("Ibuprofen/ABLF"), QStringLiteral("Ibuprofen/BLF"), QStringLiteral("Amoxicillin/AMXL")};
    // The same input is opened three times, and the search keeps the direction between opens;
    // reordering or skipping an open shifts which list is expected.
    QVERIFY(search.open(input));
    QCOMPARE(rows(), upwards);
    QVERIFY(search.open(input));
    QCOMPARE(rows(), downwards);
    QVERIFY(search.open(input));
    QCOMPARE(rows(), upwards);
}

void TestRetailStatSearches::lineListRefused_data()
{
    QTest::addColumn<bool>("cashier");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<QString>("insurance");
    QTest::addColumn<bool>("refused");
    // A divisor of 0 means undivided. Refusal is expected only for the shop with every sale under
    // a divisor, and for the cashier under a divisor even with insurance sales.
    QTest::newRow("shop, undivided") << false << 0 << QStringLiteral("全部") << false;
    QTest::newRow("shop, divided, every sale") << false << 2 << QStringLiteral("全部") << true;
    QTest::newRow("shop, divided, insurance sales") << false << 2 << QStringLiteral("医保") << false;
    QTest::newRow("cashier, undivided") << true << 0 << QString() << false;
    QTest::newRow("cashier, divided, insurance sales") << true << 2 << QStringLiteral("医保") << true;
}

// Under a divisor the shop's list shows only insurance sales; the cashier's shows nothing.
void TestRetailStatSearches::lineListRefused()
{
    QFETCH(bool, cashier);
    QFETCH(int, divisor);
    QFETCH(QString, insurance);
    QFETCH(bool, refused);
    test::AccountSetFixture set;
    QObject owner;
    // No rows are inserted, so the answer here comes from the scope and the two arguments.
    const SaleLineSearch search(set.connection(), cashier ? SalesScope::CashierOwn : SalesScope::Shop, &owner);
    QCOMPARE(search.refused(divisor, insurance), refused);
}

QWN_TEST_GUILESS_MAIN(TestRetailStatSearches)
#include "tst_retailstatsearches.moc"
