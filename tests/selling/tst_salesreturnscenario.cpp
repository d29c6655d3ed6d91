/*
 * Drives one sale and its returns end to end over a TCP connection to a server process. The local
 * fixture connection seeds a cabinet, a supplier, a member and two drugs, then backs the database
 * up. The backup is copied into a temporary folder as "<database>.db", and the server is started
 * on that folder. From then on, every step runs over the tcp connection, in this order: a stock-in
 * posting, a RetailTill sale, a ReturnTill counter return, then a SalesReturn of the remaining two
 * packs. The scalar helper and three lambdas re-read stock, the member's consumption and the
 * supplier's payable after each step.
 */
#include "data/SocketConnection.h"
#include "purchasing/StockInPosting.h"
#include "selling/RetailTill.h"
#include "selling/ReturnTill.h"
#include "selling/SalesReturn.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestLogon.h"
#include "tests/support/GuardedTest.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qwn;

// The main road of a sale and its returns over TCP against the server program: goods come in, a
// member buys three packs, brings one back over the counter, and the rest is taken back later as
// a sales return; stock, sale lines, the member's consumption, the supplier's payable and the
// return record follow every step.
class TestSalesReturnScenario : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void saleTillReturnAndSalesReturn();
};

namespace {

const QString kProvider = QStringLiteral("UserQry");
const QString kUser = QStringLiteral("741");

// Returns the first column of the first row as a double, or 0 when the query yields no rows, so a
// missing row and a stored 0 read alike.
double scalar(SocketConnection &c, const QString &sql)
{
    const ResultSet rows = c.query(kProvider, sql);
    return rows.rowCount() ? rows.value(0, 0).toDouble() : 0;
}

// Builds one stock-in line at a cost of 5, tax 0 and a far-off validity date. Amount is quantity
// times 5, so "10" gives 50 and "20" gives 100, which sum to the payable of 150 checked below.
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

// Reads one batch from viewStock by Stock_ID and turns its first row into the StockRow that the
// till's addLine takes.
StockRow stockRow(SocketConnection &c, int stockId)
{
    return StockRow::fromResult(c.query(kProvider, QStringLiteral("Select DrugName,ValidTime,DrugNo,DrugSpec,InstockTotal,CabinetName,Manufacturer,"
                                                                  "PasselNo,RetailMoney,Py_Code,TradePrice,TradePrice2,ChangeSale,Inprice,Stock_ID,"
                                                                  "Drug_ID,DrugUnit,NotZK,isTj from viewStock where Stock_ID=%1")
                                                       .arg(stockId)),
                                0);
}

// A checkout paid exactly in cash, with the same figure before and after discount, so due must
// already include the 90 % member rate. For example, 3 packs at 8 give 3 × 8 × 0.9 = 21.6, and 1
// pack gives 7.2.
CheckoutInput memberPays(double due, int member)
{
    CheckoutInput pay;
    pay.totalBefore = due;
    pay.totalAfter = due;
    pay.cash = due;
    pay.discountRate = 90;
    pay.member = true;
    pay.customerId = member;
    return pay;
}

} // namespace

void TestSalesReturnScenario::saleTillReturnAndSalesReturn()
{
    test::AccountSetFixture set;
    SocketConnection &local = set.connection();
    for (const char *statement :
         {"insert into Cabinet (Name) values ('A')", "insert into SupplyerInfo (Name, Pay) values ('康达医药', 0)",
          "insert into Customer (Name, InsureID, DisCount, Useable, CountPoint, Consume, Receive) values ('王芳', '8001', 90, 1, 10, 0, 0)",
          "insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,DrugUnit,Manufacturer,isChecked,RetailMoney) values ('010001','AMXL','阿莫西林胶囊','0.25g*24粒','盒','白云山制药','1',8)",
          "insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,DrugUnit,Manufacturer,isChecked,RetailMoney) values ('010002','BLG','板蓝根颗粒','10g*20袋','包','白云山和记','1',8)"})
        local.execute(kProvider, QString::fromUtf8(statement));
    // The database assigns the keys, so the drugs and the member are read back by their numbers
    // before being used in lines and checkouts.
    const int amoxicillin = int(scalar(local, QStringLiteral("select Drug_ID from DrugInfo where DrugNo='010001'")));
    const int banlangen = int(scalar(local, QStringLiteral("select Drug_ID from DrugInfo where DrugNo='010002'")));
    const int member = int(scalar(local, QStringLiteral("select Customer_ID from Customer where InsureID='8001'")));

    QTemporaryDir remote;
    // The copy below reads the file from the Backup folder under set.home(), so the test expects
    // the backup statement to write it there.
    local.execute(kProvider, QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='returns.bak'"));
    QVERIFY(QFile::copy(set.home().path() + QStringLiteral("Backup/returns.bak"),
                        remote.filePath(set.databaseName().toLower() + QStringLiteral(".db"))));
    test::ServerProcess server;
    QString output;
    // The server's output becomes the failure message, so a start that fails shows why.
    QVERIFY2(server.start(remote.path(), &output), qPrintable(output));
    SocketConnection tcp;
    server.connect(tcp);
    test::logOnDatabaseLogin(tcp);
    // The new TCP session starts without a database chosen, so it switches to the account set
    // before any posting.
    tcp.execute(kProvider, QStringLiteral("Use ") + set.databaseName());

    // A purchase of two drugs: 10 and 20 at 5, a payable of 150.
    StockInBill bill;
    bill.warehouse = QStringLiteral("A");
    // Key 1 is taken to be the cabinet and the supplier seeded above, the first and only rows of
    // their tables.
    bill.warehouseId = 1;
    bill.supplier = QStringLiteral("康达医药");
    bill.supplierId = 1;
    bill.date = QDate::currentDate();
    bill.handler = QStringLiteral("张三");
    bill.totalQuantity = QStringLiteral("30");
    bill.lines << line(1, amoxicillin, QStringLiteral("B1"), QStringLiteral("10")) << line(2, banlangen, QStringLiteral("C1"), QStringLiteral("20"));
    StockInPosting(tcp, kUser, QStringLiteral("管理员")).post(bill, false);
    // Batch B1 holds the amoxicillin bought in; every stock figure below is read from this batch.
    const int batch = int(scalar(tcp, QStringLiteral("select Stock_ID from Stock where PasselNO='B1'")));
    // These lambdas query again on each call, so each QCOMPARE sees the state left by the step
    // just run.
    const auto stock = [&] { return scalar(tcp, QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(batch)); };
    const auto consume = [&] { return scalar(tcp, QStringLiteral("select Consume from Customer where Customer_ID=%1").arg(member)); };
    const auto payable = [&] { return scalar(tcp, QStringLiteral("select Pay from SupplyerInfo where Name='康达医药'")); };
    QCOMPARE(stock(), 10.0);
    // 10 × 5 + 20 × 5 = 150.
    QCOMPARE(payable(), 150.0);

    // The member buys 3 at 8 with 90 %.
    RetailTill till(tcp, kUser);
    const QString sale = till.startBill();
    till.addLine(stockRow(tcp, batch), QStringLiteral("3"), LinePrices{8, 7.5, 8, 90}, member);
    till.checkout(memberPays(21.6, member));
    // 10 bought in less 3 sold leaves 7.
    QCOMPARE(stock(), 7.0);
    QCOMPARE(consume(), 21.6);

    // One pack comes back over the counter.
    ReturnTill counter(tcp, kUser);
    counter.setOpenedOn(QDate::currentDate());
    const QString counterBill = counter.startBill();
    // The pinyin prefix matches only the amoxicillin code, so the single row is batch B1.
    const ResultSet byPinyin = counter.lookUp(StockLookUp::PinYin, QStringLiteral("amx"), {});
    QCOMPARE(byPinyin.rowCount(), 1);
    counter.addLine(StockRow::fromResult(byPinyin, 0), QStringLiteral("1"), LinePrices{8, 7.5, 8, 90}, member);
    counter.checkout(memberPays(7.2, member));
    // 7 + 1 returned = 8, and consumption falls by 7.2, from 21.6 to 14.4.
    QCOMPARE(stock(), 8.0);
    QCOMPARE(consume(), 14.4);
    // The counter return is stored under its own bill as a sale line with a negative quantity and
    // Rt set to 1.
    QCOMPARE(scalar(tcp, QStringLiteral("select SaleAmount from SaleDetail where Sale_ID='%1' and Rt=1").arg(counterBill)), -1.0);
    QCOMPARE(scalar(tcp, QStringLiteral("select count(*) from DrugRT")), 0.0); // the counter keeps no return record

    // The rest of the sale is returned as a sales return.
    SalesReturn returns(tcp, kUser, QStringLiteral("管理员"));
    const QString returnBill = returns.startReturnBill();
    // The original bill is found by its number within today's date range.
    const ResultSet sold = returns.run(SalesReturn::searchStatement(SaleSearch::BillNo, sale, QDate::currentDate(), QDate::currentDate(), QString()));
    QCOMPARE(sold.rowCount(), 1);
    // Takes back the remaining 2 packs of the found line, with the user and a reason text.
    returns.returnWhole({SoldLine::fromResult(sold, 0), QStringLiteral("2"), kUser, QStringLiteral("顾客不需要")});
    // 8 + 2 = 10, back to what was bought in; consumption drops by 2 × 8 × 0.9 = 14.4, to 0.
    QCOMPARE(stock(), 10.0);
    QCOMPARE(consume(), 0.0);
    QCOMPARE(scalar(tcp, QStringLiteral("select rt from SaleDetail where Sale_ID='%1'").arg(sale)), 3.0);
    QCOMPARE(scalar(tcp, QStringLiteral("select SaleAmount from SaleDetail where Sale_ID='%1' and Rt=1").arg(returnBill)), -2.0);
    // The batch's sale lines net out: 3 sold, −1 at the counter and −2 by the sales return.
    QCOMPARE(scalar(tcp, QStringLiteral("select sum(SaleAmount) from SaleDetail where Stock_ID=%1").arg(batch)), 0.0);
    // Only the sales return writes a DrugRT row, and its money is the 14.4 just taken off the
    // member.
    QCOMPARE(scalar(tcp, QStringLiteral("select RtMoney from DrugRT")), 14.4);
    QCOMPARE(scalar(tcp, QStringLiteral("select count(*) from CustomerDetail where ActionMemo='R'")), 1.0);
    // A partly returned line is not offered again; the supplier is owed what was bought.
    QCOMPARE(returns.run(SalesReturn::dayStatement(QDate::currentDate())).rowCount(), 0);
    // Returns of goods sold leave the supplier's payable at the 150 of the purchase.
    QCOMPARE(payable(), 150.0);
    // Nothing of the other drug's batch C1 was sold, so its 20 stays.
    QCOMPARE(scalar(tcp, QStringLiteral("select InStockTotal from Stock where PasselNO='C1'")), 20.0);
}

QWN_TEST_GUILESS_MAIN(TestSalesReturnScenario)
#include "tst_salesreturnscenario.moc"
