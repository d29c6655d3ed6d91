/*
 * Runs one shop's stock through a full cycle, with a fixed call order. First it seeds a warehouse,
 * a supplier and two drugs over the fixture's local connection. It then backs that database up and
 * hands the copy to a separately started server process, and every later step goes over TCP. The
 * steps are stock-in posting, a retail sale, a stock-take snapshot, saved counts, posting and a
 * restore with recount. Each expected figure follows from the steps before it (10 in, 3 sold, 7
 * held, 6 counted), so the steps cannot be reordered or run alone.
 */
#include "data/SocketConnection.h"
#include "inventory/StockTake.h"
#include "purchasing/StockInPosting.h"
#include "selling/RetailTill.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestLogon.h"
#include "tests/support/GuardedTest.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qwn;

// The main road of a shop's stock over TCP against the server program: goods come in, a few are
// sold, the warehouse is counted and the count's profit and loss posted; the stock figures follow
// every step.
class TestStockTakeScenario : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void stockInSaleCountAndPosting();
};

namespace {

// Every statement in this test goes through this provider name; kUser is the user key handed to
// posting, the till and the snapshot.
const QString kProvider = QStringLiteral("UserQry");
const QString kUser = QStringLiteral("741");

// Reads the first cell of the first row as a double and falls back to 0 when no row comes back, so
// a missing row reads the same as a stored 0.
double scalar(SocketConnection &c, const QString &sql)
{
    const ResultSet rows = c.query(kProvider, sql);
    return rows.rowCount() ? rows.value(0, 0).toDouble() : 0;
}

// Builds a stock-in line at a fixed price of 5 with the amount derived from the quantity, so "10"
// gives an amount of "50". Retail is 8, trade 7 and member 7.5, and the expiry is 20991231. A
// quantity that does not parse as a number gives an amount of 0.
StockInLine line(int row, int drugId, const QString &passel, const QString &quantity)
{
    StockInLine l;
    l.row = row;
    using namespace StockInColumn;
    for (auto [column, text] : std::initializer_list<std::pair<int, QString>>{
             {ValidTime, QStringLiteral("20991231")}, {PasselNo, passel}, {Quantity, quantity}, {Price, QStringLiteral("5")},
             {Amount, QString::number(quantity.toDouble() * 5)}, {TaxRate, QStringLiteral("0")}, {TaxPrice, QStringLiteral("5")},
             {Retail, QStringLiteral("8")}, {Trade, QStringLiteral("7")}, {Member, QStringLiteral("7.5")}, {Quality, QStringLiteral("合格")},
             {DrugId, QString::number(drugId)}})
        l.setCell(column, text);
    return l;
}

} // namespace

void TestStockTakeScenario::stockInSaleCountAndPosting()
{
    test::AccountSetFixture set;
    SocketConnection &local = set.connection();
    for (const char *statement :
         {"insert into Cabinet (Name) values ('A')", "insert into SupplyerInfo (Name) values ('康达医药')",
          "insert into DrugInfo (DrugNo,DrugName,DrugSpec,DrugUnit,Manufacturer,isChecked,RetailMoney) values ('010001','阿莫西林胶囊','0.25g*24粒','盒','白云山制药','1',8)",
          "insert into DrugInfo (DrugNo,DrugName,DrugSpec,DrugUnit,Manufacturer,isChecked,RetailMoney) values ('010002','板蓝根颗粒','10g*20袋','包','白云山和记','1',8)"})
        local.execute(kProvider, QString::fromUtf8(statement));
    // The inserts name no Drug_ID, so the keys are read back by drug number for later use.
    const int amoxicillin = int(scalar(local, QStringLiteral("select Drug_ID from DrugInfo where DrugNo='010001'")));
    const int banlangen = int(scalar(local, QStringLiteral("select Drug_ID from DrugInfo where DrugNo='010002'")));

    // The server program on its own copy of the account set.
    QTemporaryDir remote;
    // The backup lands in the fixture's Backup folder under this name. It is copied into the
    // temporary directory the server serves as the lower-cased database name plus ".db".
    local.execute(kProvider, QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='scenario.bak'"));
    QVERIFY(QFile::copy(set.home().path() + QStringLiteral("Backup/scenario.bak"),
                        remote.filePath(set.databaseName().toLower() + QStringLiteral(".db"))));
    test::ServerProcess server;
    QString output;
    // On a failed start, the server's captured output becomes the failure message.
    QVERIFY2(server.start(remote.path(), &output), qPrintable(output));
    SocketConnection tcp;
    server.connect(tcp);
    // The logon must come before the Use statement; every later statement then runs against the
    // copied database.
    test::logOnDatabaseLogin(tcp);
    tcp.execute(kProvider, QStringLiteral("Use ") + set.databaseName());

    // Stock-in: two batches of one drug and one of another.
    StockInBill bill;
    bill.warehouse = QStringLiteral("A");
    bill.warehouseId = 1;
    bill.supplier = QStringLiteral("康达医药");
    bill.supplierId = 1;
    bill.date = QDate::currentDate();
    bill.handler = QStringLiteral("张三");
    // 35 is the sum of the three lines below: 10 + 5 + 20.
    bill.totalQuantity = QStringLiteral("35");
    bill.lines << line(1, amoxicillin, QStringLiteral("B1"), QStringLiteral("10")) << line(2, amoxicillin, QStringLiteral("B2"), QStringLiteral("5"))
               << line(3, banlangen, QStringLiteral("C1"), QStringLiteral("20"));
    StockInPosting(tcp, kUser, QStringLiteral("管理员")).post(bill, false);
    // 15 is batch B1's 10 plus batch B2's 5.
    QCOMPARE(scalar(tcp, QStringLiteral("select sum(InStockTotal) from Stock where Drug_ID=%1").arg(amoxicillin)), 15.0);

    // A sale of 3 from the first batch.
    RetailTill till(tcp, kUser);
    till.startBill();
    const int batchB1 = int(scalar(tcp, QStringLiteral("select Stock_ID from Stock where PasselNO='B1'")));
    // The column list is the one that StockRow::fromResult reads at row 0.
    const ResultSet viewRow = tcp.query(kProvider, QStringLiteral("Select DrugName,ValidTime,DrugNo,DrugSpec,InstockTotal,CabinetName,Manufacturer,"
                                                                  "PasselNo,RetailMoney,Py_Code,TradePrice,TradePrice2,ChangeSale,Inprice,Stock_ID,"
                                                                  "Drug_ID,DrugUnit,NotZK,isTj from viewStock where Stock_ID=%1")
                                                       .arg(batchB1));
    const StockRow row = StockRow::fromResult(viewRow, 0);
    LinePriceInput price;
    price.price = QStringLiteral("8");
    price.memberPrice = QStringLiteral("7.5");
    price.billDiscount = QStringLiteral("100");
    till.addLine(row, QStringLiteral("3"), *RetailTill::linePrices(price), 0);
    CheckoutInput pay;
    // 24 is 3 units at 8, paid in exact cash.
    pay.totalBefore = pay.totalAfter = pay.cash = 24;
    till.checkout(pay);
    // 7 is B1's 10 less the 3 sold.
    QCOMPARE(scalar(tcp, QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(batchB1)), 7.0);

    // The snapshot: one line per batch; the count finds 11 of the 12 amoxicillin and leaves the
    // other drug uncounted.
    const int record = takeSnapshot(tcp, QStringLiteral("A"), kUser, false);
    // There is one snapshot line per batch: B1, B2 and C1.
    QCOMPARE(scalar(tcp, QStringLiteral("select count(*) from saveStock where Rec_AutoID=%1").arg(record)), 3.0);
    // 12 is B1's 7 plus B2's 5.
    QCOMPARE(scalar(tcp, QStringLiteral("select sum(InStockTotal) from saveStock where Rec_AutoID=%1 and Drug_ID=%2").arg(record).arg(amoxicillin)), 12.0);
    const int lineB1 = int(scalar(tcp, QStringLiteral("select AutoID from saveStock where Rec_AutoID=%1 and PasselNO='B1'").arg(record)));
    const int lineB2 = int(scalar(tcp, QStringLiteral("select AutoID from saveStock where Rec_AutoID=%1 and PasselNO='B2'").arg(record)));
    // B1 is counted at 6, one short and with a note, and B2 at its 5. C1 has no count saved.
    saveCounts(tcp, CountTable::StockTake, {CountEdit{lineB1, 6.0, QStringLiteral("破损1")}, CountEdit{lineB2, 5.0, QString()}});

    postStockTake(tcp, record, QStringLiteral("A"), PostingOptions{false, 0});
    QCOMPARE(scalar(tcp, QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(batchB1)), 6.0);
    QCOMPARE(scalar(tcp, QStringLiteral("select InStockTotal from Stock where PasselNO='B2'")), 5.0);
    // The uncounted C1 keeps its 20 through posting.
    QCOMPARE(scalar(tcp, QStringLiteral("select InStockTotal from Stock where PasselNO='C1'")), 20.0);
    // The pre-posting figure of 7 is kept here, and the restore below puts it back.
    QCOMPARE(scalar(tcp, QStringLiteral("select instocktotal_tmp from Stock where Stock_ID=%1").arg(batchB1)), 7.0);
    // Posting marks the record with flag 1 and each of its 3 lines with flag 2.
    QCOMPARE(scalar(tcp, QStringLiteral("select flag from saveStock_Rec where AutoID=%1").arg(record)), 1.0);
    QCOMPARE(scalar(tcp, QStringLiteral("select count(*) from saveStock where Rec_AutoID=%1 and flag=2").arg(record)), 3.0);

    // A restore with recount puts the counted batch back and opens the count again.
    QVERIFY(restoreStockTake(tcp, record, QStringLiteral("A"), true));
    QCOMPARE(scalar(tcp, QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(batchB1)), 7.0);
    QCOMPARE(scalar(tcp, QStringLiteral("select flag from saveStock_Rec where AutoID=%1").arg(record)), 0.0);
}

QWN_TEST_GUILESS_MAIN(TestStockTakeScenario)
#include "tst_stocktakescenario.moc"
