#include "data/ClientDataSet.h"
#include "statistics/SaleLineSearch.h"
#include "statistics/SalesSummarySearch.h"
#include "tests/support/AccountSetFixture.h"

#include <QTest>

#include <algorithm>

using namespace qwn;

class TestRetailStatSearches : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void summaryAlternatesTheNameOrder();
    void lineListRefused_data();
    void lineListRefused();
};

// Each query of the summary comes ordered by the generic name, the other way round from the last.
void TestRetailStatSearches::summaryAlternatesTheNameOrder()
{
    test::AccountSetFixture set;
    for (const char *sql :
         {"insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,ShlV) values ('0101','AMXL','Amoxicillin','0.25g',0)",
          "insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,ShlV) values ('0201','BLF','Ibuprofen','0.1g',0)",
          "insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,PasselNO,InStockTotal) values (1,1,1,'P1',100)",
          "insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,PasselNO,InStockTotal) values (2,2,1,'P2',100)",
          "insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,OutPrice,Customer_ID,Oper_ID,"
          "Discount,Rt) values ('B1','2026-12-01 10:00:00',1,1,'x',1,'8',5,10,0,'741',100,0)",
          "insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,OutPrice,Customer_ID,Oper_ID,"
          "Discount,Rt) values ('B1','2026-12-01 10:00:00',2,2,'x',2,'8',5,10,0,'741',100,0)"})
        set.connection().execute(QStringLiteral("CommandQry"), QString::fromUtf8(sql));
    QObject owner;
    SalesSummarySearch search(set.connection(), SalesScope::Shop, &owner);
    SalesSummaryInput input;
    input.start = SalesStatisticsRules::dayStart(QDate(2026, 12, 1));
    input.end = SalesStatisticsRules::dayEnd(QDate(2026, 12, 1));
    const auto names = [&search] {
        QStringList shown;
        ClientDataSet *rows = search.result();
        for (rows->first(); !rows->eof(); rows->next())
            shown << rows->fieldByName(QStringLiteral("DrugName")).asString();
        return shown;
    };
    QVERIFY(search.open(input));
    const QStringList first = names();
    QCOMPARE(first.size(), 2);
    QVERIFY(search.open(input));
    QStringList reversed = first;
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(names(), reversed);
}

void TestRetailStatSearches::lineListRefused_data()
{
    QTest::addColumn<bool>("cashier");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<QString>("insurance");
    QTest::addColumn<bool>("refused");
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
    const SaleLineSearch search(set.connection(), cashier ? SalesScope::CashierOwn : SalesScope::Shop, &owner);
    QCOMPARE(search.refused(divisor, insurance), refused);
}

QTEST_GUILESS_MAIN(TestRetailStatSearches)
#include "tst_retailstatsearches.moc"
