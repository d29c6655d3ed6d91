/*
 * Tests SalesReturn, the data-layer return of posted sales, without a window. sell() posts a
 * one-line sale through RetailTill, and soldLine() reads it back as the SoldLine a return takes.
 * Each test then opens a return bill and calls returnWhole or returnSplit, or runs one of the
 * static SQL builders through run(), and checks the rows with TillFixture::scalar. Refusals arrive
 * as DataError. Tests check the message and also that the sold line, stock, member, DrugRT and the
 * return bill are left as they were. Every test builds its own TillFixture, so no state passes
 * between tests.
 */
#include "data/DataError.h"
#include "selling/BookedLine.h"
#include "selling/RetailTill.h"
#include "selling/SalesReturn.h"
#include "tests/selling/TillFixture.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

// Returns of posted sales against a small shop: which lines the searches offer, what a whole-pack
// and a split-pack return write, and that a line is returned once only.
class TestSalesReturn : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wholePackReturns_data();
    void wholePackReturns();
    void twoWorkstationsReturnOneLine();
    void aFailedRecordMarksNothing();
    void splitPackReturn();
    void searches_data();
    void searches();
    void theDayListsThatDayAlone();
    void recordQuery_data();
    void recordQuery();
};

namespace {

// The operator id for the sales and returns, also given as the refund operator in several returns.
const QString kUser = QStringLiteral("741");

// Posts a till sale of one line and returns its bill number.
QString sell(test::TillFixture &shop, int stockId, double quantity, int customerId = 0, double discount = 100)
{
    RetailTill till(shop.connection(), kUser);
    till.startBill();
    till.addLine(shop.stockRow(stockId), QString::number(quantity), LinePrices{12.5, 12.5, 12.5, discount}, customerId);
    // Every sale is priced at 12.5. The due amount comes from BookedLine so that checkout is paid
    // exactly, and a nonzero customerId makes it a member sale.
    const double due = BookedLine::of(quantity, 12.5, discount).due;
    till.checkout(CheckoutInput{due, discount, due, due, 0, QString(), customerId != 0, customerId, false, true});
    return till.billNo();
}

SoldLine soldLine(test::TillFixture &shop, const QString &bill)
{
    // SaleAmount>0 leaves out return lines, so the sold line is the one taken even after returns
    // have been posted on the same bill number.
    const ResultSet rows = shop.connection().query(QStringLiteral("UserQry"),
                                                   QStringLiteral("select * from viewSaleRetail2 where Sale_id='%1' and SaleAmount>0").arg(bill));
    return SoldLine::fromResult(rows, 0);
}

// One value per wholePackReturns row. It decides who bought the goods, which quantity is entered,
// and which rows are altered after the sale.
enum Case { MemberWhole, TwoPointZero, Partial, Zero, Negative, AboveTheSale, NoNumber, WalkIn, Insurance, NoOperator, SplitInSaleLines };

} // namespace

void TestSalesReturn::wholePackReturns_data()
{
    // In the columns, rt is the sold line's rt afterwards (0 means untouched), stock is the
    // batch's InStockTotal, and consume is the member's Consume.
    QTest::addColumn<int>("scenario");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("refusal"); // empty: posted
    QTest::addColumn<int>("rt");
    QTest::addColumn<double>("stock");
    QTest::addColumn<double>("consume");

    // Sold: 2 of a batch of 10 at 12.50; the member's sale at 90 %, 100 consumed before it.
    QTest::newRow("member, all of it") << int(MemberWhole) << "2" << QString() << 2 << 10.0 << 100.0;
    // 2.0 is read as a number equal to the 2 sold, so it counts as the whole sale.
    QTest::newRow("2.0 of a sold 2 is all of it") << int(TwoPointZero) << "2.0" << QString() << 2 << 10.0 << 100.0;
    // Returning one of two sets rt to 3. Stock goes to 9 and consume drops by 90 % of 12.50, from
    // 122.5 to 111.25.
    QTest::newRow("part of it") << int(Partial) << "1" << QString() << 3 << 9.0 << 111.25;
    // Every refusal leaves stock at 8 and consume at 122.5, the state straight after the sale.
    QTest::newRow("zero") << int(Zero) << "0" << QStringLiteral("退货数量必须大于零！") << 0 << 8.0 << 122.5;
    QTest::newRow("negative") << int(Negative) << "-1" << QStringLiteral("退货数量必须大于零！") << 0 << 8.0 << 122.5;
    QTest::newRow("above the sale") << int(AboveTheSale) << "3" << QStringLiteral("退货数不能大于销售数！") << 0 << 8.0 << 122.5;
    QTest::newRow("no number") << int(NoNumber) << "二" << QStringLiteral("输入的不是一个有效的数量,请重输!") << 0 << 8.0 << 122.5;
    QTest::newRow("walk-in") << int(WalkIn) << "2" << QString() << 2 << 10.0 << 100.0;
    QTest::newRow("insurance sale") << int(Insurance) << "2" << QStringLiteral("医保销售的药品只能在<医保销售退货>中插入医保卡进行退货！") << 0 << 8.0
                                    << 100.0;
    QTest::newRow("no refund operator") << int(NoOperator) << "2" << QStringLiteral("请选择退现金操作员！") << 0 << 8.0 << 122.5;
    // A sold line carrying PartStock_ID is returned to that open pack, not to the batch.
    QTest::newRow("split pack recorded as a sale") << int(SplitInSaleLines) << "2" << QString() << 2 << 8.0 << 100.0;
}

void TestSalesReturn::wholePackReturns()
{
    QFETCH(int, scenario);
    QFETCH(QString, quantity);
    QFETCH(QString, refusal);
    QFETCH(int, rt);
    QFETCH(double, stock);
    QFETCH(double, consume);

    test::TillFixture shop;
    const int batch = shop.addBatch(QStringLiteral("阿莫西林"), QStringLiteral("6901"), 10, 12.5, 8);
    // The open pack holds 20, so the split-pack row expects 22 after two come back.
    const int pack = shop.addOpenPack(batch, 20, 1.5);
    // Card 8001 at a 90 % discount, with 100 already consumed.
    const int member = shop.addMember(QStringLiteral("8001"), 90, true, 10, 100);
    const bool walkIn = scenario == WalkIn || scenario == Insurance || scenario == SplitInSaleLines;
    const QString bill = sell(shop, batch, 2, walkIn ? 0 : member, walkIn ? 100 : 90);
    // An earlier bill's line of quantity 0 stays whatever the return deletes.
    shop.connection().execute(QStringLiteral("CommandQry"),
                              QStringLiteral("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,SaleAmount,SaleOnce) values ('LSOLD',getdate(),%1,0,'8')")
                                  .arg(batch));
    // With SaleOnce '1' the return is refused with the insurance text.
    if (scenario == Insurance)
        shop.connection().execute(QStringLiteral("CommandQry"), QStringLiteral("update SaleDetail set SaleOnce='1' where Sale_ID='%1'").arg(bill));
    if (scenario == SplitInSaleLines)
        shop.connection().execute(QStringLiteral("CommandQry"),
                                  QStringLiteral("update SaleDetail set PartStock_ID=%1 where Sale_ID='%2'").arg(pack).arg(bill));
    // Read after the sale so that the split-pack row can expect the batch untouched.
    const double soldStock = shop.scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(batch));

    SalesReturn returns(shop.connection(), kUser, QStringLiteral("管理员"));
    const QString returnBill = returns.startReturnBill();
    // A return bill number starts with TL.
    QVERIFY(returnBill.startsWith(QStringLiteral("TL")));
    // The empty operator in the NoOperator row is what raises the operator refusal.
    WholeReturnInput input{soldLine(shop, bill), quantity, scenario == NoOperator ? QString() : QStringLiteral("C01"), QStringLiteral("质量问题")};
    QString message;
    try {
        returns.returnWhole(input);
    } catch (const DataError &e) {
        message = e.message();
    }
    QCOMPARE(message, refusal);
    // These checks hold for posted and refused rows alike; a refusal must leave each of them at
    // its after-sale value.
    QCOMPARE(shop.scalar(QStringLiteral("select IsNull(rt,0) from SaleDetail where Sale_ID='%1'").arg(bill)), double(rt));
    QCOMPARE(shop.scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(batch)),
             scenario == SplitInSaleLines ? soldStock : stock);
    QCOMPARE(shop.scalar(QStringLiteral("select Consume from Customer where Customer_ID=%1").arg(member)), consume);
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from SaleDetail where Sale_ID='LSOLD'")), 1.0);
    const bool posted = refusal.isEmpty();
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from DrugRT")), posted ? 1.0 : 0.0);
    if (!posted) {
        QCOMPARE(shop.scalar(QStringLiteral("select count(*) from SaleDetail where Sale_ID='%1'").arg(returnBill)), 0.0);
        return;
    }
    // The return line is stored with the negated quantity, for example -1 for a partial return of
    // 1.
    const double returned = -quantity.toDouble();
    const ResultSet line = shop.connection().query(
        QStringLiteral("UserQry"), QStringLiteral("select SaleAmount, Rt, SaleOnce, Oper_ID, Discount from SaleDetail where Sale_ID='%1'").arg(returnBill));
    QCOMPARE(line.rowCount(), 1);
    QCOMPARE(line.value(0, 0).toDouble(), returned);
    QCOMPARE(line.value(0, 1).toInt(), 1);
    QCOMPARE(line.value(0, 2).toString(), QStringLiteral("8"));
    QCOMPARE(line.value(0, 3).toString(), QStringLiteral("C01"));
    // refund takes the discount, the quantity and the price. For the partial row that is 90 % of 1
    // × 12.5 = 11.25, the same amount consume drops by.
    const double refund = SalesReturn::refund(walkIn ? 100 : 90, -returned, 12.5);
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from CustomerDetail where ActionMemo='R'")), walkIn ? 0.0 : 1.0);
    if (!walkIn)
        QCOMPARE(shop.scalar(QStringLiteral("select TotalMoney from CustomerDetail where ActionMemo='R' and Sale_ID='%1'").arg(returnBill)), -refund);
    // DrugRT keeps the refund and the quantity as positive figures.
    QCOMPARE(shop.scalar(QStringLiteral("select RtMoney from DrugRT")), refund);
    QCOMPARE(shop.scalar(QStringLiteral("select RtAmount from DrugRT")), -returned);
    if (scenario == SplitInSaleLines) {
        QCOMPARE(shop.scalar(QStringLiteral("select StockAmount from PartStockInfo where AutoIndex=%1").arg(pack)), 22.0);
        QCOMPARE(shop.scalar(QStringLiteral("select SaleAmount from PartSaleDetail where Sale_ID='%1'").arg(returnBill)), -2.0);
    }
}

// Of two workstations returning one line at once, the first posts and the second writes nothing.
void TestSalesReturn::twoWorkstationsReturnOneLine()
{
    test::TillFixture shop;
    const int batch = shop.addBatch(QStringLiteral("阿莫西林"), QStringLiteral("6901"), 10, 12.5, 8);
    const QString bill = sell(shop, batch, 2);
    // A second connection stands for another workstation on the same database.
    std::unique_ptr<SocketConnection> other = shop.set().connectAgain();
    SalesReturn here(shop.connection(), kUser, QStringLiteral("管理员"));
    SalesReturn there(*other, QStringLiteral("C01"), QStringLiteral("收银员"));
    here.startReturnBill();
    there.startReturnBill();
    const SoldLine line = soldLine(shop, bill); // both lists show it
    // Both objects hold the same SoldLine. The first return of 1 posts and marks the line
    // returned.
    here.returnWhole({line, QStringLiteral("1"), kUser, QString()});
    // The second workstation is refused even though its SoldLine was read before the first return.
    // Stock stays at 9, DrugRT keeps a single row, and its bill stays empty.
    QVERIFY_THROWS_EXCEPTION(DataError, there.returnWhole({line, QStringLiteral("2"), QStringLiteral("C01"), QString()}));
    QCOMPARE(shop.scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(batch)), 9.0);
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from DrugRT")), 1.0);
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from SaleDetail where Sale_ID='%1'").arg(there.returnBillNo())), 0.0);
    // Two returns from one window share its number.
    const QString second = sell(shop, batch, 1);
    here.returnWhole({soldLine(shop, second), QStringLiteral("1"), kUser, QString()});
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from SaleDetail where Sale_ID='%1'").arg(here.returnBillNo())), 2.0);
}

void TestSalesReturn::aFailedRecordMarksNothing()
{
    test::TillFixture shop;
    const int batch = shop.addBatch(QStringLiteral("阿莫西林"), QStringLiteral("6901"), 10, 12.5, 8);
    const QString bill = sell(shop, batch, 2);
    SalesReturn returns(shop.connection(), kUser, QStringLiteral("管理员"));
    returns.startReturnBill();
    const SoldLine line = soldLine(shop, bill);
    // Dropping DrugRT makes the record step fail. The sold line, stock and return bill must all
    // come out as they were, showing the earlier writes were undone with it.
    shop.connection().execute(QStringLiteral("CommandQry"), QStringLiteral("DROP TABLE DrugRT"));
    QVERIFY_THROWS_EXCEPTION(DataError, returns.returnWhole({line, QStringLiteral("2"), kUser, QString()}));
    QCOMPARE(shop.scalar(QStringLiteral("select IsNull(rt,0) from SaleDetail where Sale_ID='%1'").arg(bill)), 0.0);
    QCOMPARE(shop.scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(batch)), 8.0);
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from SaleDetail where Sale_ID='%1'").arg(returns.returnBillNo())), 0.0);
}

void TestSalesReturn::splitPackReturn()
{
    test::TillFixture shop;
    const int batch = shop.addBatch(QStringLiteral("阿莫西林"), QStringLiteral("6901"), 10, 12.5, 8);
    SocketConnection &c = shop.connection();
    // The line's split unit is 阿莫西林(板); its opened pack is the second one, so pack and unit
    // keys differ as they do in a shop.
    c.execute(QStringLiteral("CommandQry"), QStringLiteral("insert into DrugPart (Drug_ID,PartName,PartSpec,PartUnit,PartAmount) "
                                                           "values (1,'阿莫西林(板)','12粒','板',2)"));
    c.execute(QStringLiteral("CommandQry"), QStringLiteral("insert into DrugPart (Drug_ID,PartName,PartSpec,PartUnit,PartAmount) "
                                                           "values (1,'阿莫西林(粒)','1粒','粒',24)"));
    shop.addOpenPack(batch, 5, 1.5);
    // The first open pack is left unused, so the pack sold from has a different key.
    const int pack = shop.addOpenPack(batch, 20, 1.5);
    // A split sale of 4 at 1.5 each under bill LS1, with unit key 1 and pack key pack.
    c.execute(QStringLiteral("CommandQry"),
              QStringLiteral("insert into PartSaleDetail (Sale_ID,SaleTime,PartStock_ID,Stock_ID,Part_Id,DrugName,SaleAmount,SaleOnce,InPrice,"
                             "OutPrice,Customer_ID,Oper_ID,Discount) values ('LS1',getdate(),1,%1,%2,'阿莫西林',4,'8',0.5,1.5,0,"
                             "'741',100)")
                  .arg(batch)
                  .arg(pack));
    SalesReturn returns(c, kUser, QStringLiteral("管理员"));
    const QDate today = shop.serverNow().date();
    // The split list for the day filtered by pinyin offers this one sale.
    const ResultSet list = returns.run(SalesReturn::splitListSql(today, QStringLiteral("py")));
    QCOMPARE(list.rowCount(), 1);
    const SoldPart line = SoldPart::fromResult(list, 0);
    QCOMPARE(line.partId, pack);
    QCOMPARE(line.partName, QStringLiteral("阿莫西林(板)"));
    // No upper bound here: more than was sold goes back too.
    returns.returnSplit({line, QStringLiteral("6"), shop.serverNow(), QStringLiteral("拆错")});
    // A returned split row is marked Rt 2.
    QCOMPARE(shop.scalar(QStringLiteral("select Rt from PartSaleDetail where Sale_ID='LS1'")), 2.0);
    QCOMPARE(shop.scalar(QStringLiteral("select StockAmount from PartStockInfo where AutoIndex=%1").arg(pack)), 26.0);
    // TL000 is the return bill this fixture's first startReturnBill-free return posts under, and
    // it holds one line of -6.
    QCOMPARE(shop.scalar(QStringLiteral("select SaleAmount from PartSaleDetail where Sale_ID='TL000' and Rt=1")), -6.0);
    // DrugRT records the time of the original sale, taken from the split row.
    QCOMPARE(c.query(QStringLiteral("UserQry"), QStringLiteral("select SaleDate from DrugRT")).value(0, 0).toString(),
             c.query(QStringLiteral("UserQry"), QStringLiteral("select SaleTime from PartSaleDetail where Sale_ID='LS1'")).value(0, 0).toString());
    // 6 × 1.5 = 9.
    QCOMPARE(shop.scalar(QStringLiteral("select RtMoney from DrugRT")), 9.0);
    // DrugRT names the split unit, not the drug.
    QCOMPARE(c.query(QStringLiteral("UserQry"), QStringLiteral("select DrugName from DrugRT")).value(0, 0).toString(), QStringLiteral("阿莫西林(板)"));
    // Once returned, the sale leaves the list even with no pinyin filter.
    QCOMPARE(returns.run(SalesReturn::splitListSql(today, QString())).rowCount(), 0);
    // A second return of the same split line is refused, and DrugRT still holds one row.
    QVERIFY_THROWS_EXCEPTION(DataError, returns.returnSplit({line, QStringLiteral("1"), shop.serverNow(), QString()}));
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from DrugRT")), 1.0);
}

void TestSalesReturn::searches_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text"); // %1: the sale's bill number
    QTest::addColumn<int>("found");

    // A lower-case code still finds the line.
    QTest::newRow("pinyin, lower case") << int(SaleSearch::PinYin) << "py" << 1;
    // A quote in the text matches nothing and does not break the statement.
    QTest::newRow("pinyin with a quote") << int(SaleSearch::PinYin) << "p'y" << 0;
    // A pinyin code is letters: a typed "%" or "_" is the character, which no code here holds.
    QTest::newRow("pinyin, a percent") << int(SaleSearch::PinYin) << "%" << 0;
    QTest::newRow("pinyin, an underscore") << int(SaleSearch::PinYin) << "_y" << 0;
    // A bar code that itself contains a quote is found.
    QTest::newRow("bar code") << int(SaleSearch::BarCode) << "69'01" << 1;
    QTest::newRow("drug number") << int(SaleSearch::DrugNo) << "0100" << 1;
    QTest::newRow("name with a quote") << int(SaleSearch::DrugName) << "O'Brien" << 1;
    QTest::newRow("bill number") << int(SaleSearch::BillNo) << "%1" << 1;
    // The bill number with its first two characters dropped and in lower case still finds the
    // sale.
    QTest::newRow("bill number without LS, lower case") << int(SaleSearch::BillNo) << "-%1" << 1;
    // The bill number must match whole; a leading part finds nothing.
    QTest::newRow("part of a bill number") << int(SaleSearch::BillNo) << "LS20" << 0;
}

void TestSalesReturn::searches()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(int, found);
    test::TillFixture shop;
    // Both the name and the bar code carry a quote so that the escaping is exercised for each
    // field.
    const int batch = shop.addBatch(QStringLiteral("O'Brien氏液"), QStringLiteral("69'01"), 10, 12.5, 8);
    const QString bill = sell(shop, batch, 1);
    // Placeholder rows are replaced by the bill number just posted, or by its tail from the third
    // character in lower case.
    if (text == QLatin1String("%1"))
        text = bill;
    else if (text == QLatin1String("-%1"))
        text = bill.mid(2).toLower();
    SalesReturn returns(shop.connection(), kUser, QString());
    const QDate today = shop.serverNow().date();
    QCOMPARE(returns.run(SalesReturn::searchStatement(SaleSearch(type), text, today, today, QString())).rowCount(), found);
}

void TestSalesReturn::theDayListsThatDayAlone()
{
    test::TillFixture shop;
    const int batch = shop.addBatch(QStringLiteral("阿莫西林"), QStringLiteral("6901"), 10, 12.5, 8);
    // The four times are the last second before the queried day, its first moment, its last
    // second, and the first moment after it. Only the middle two belong to the day.
    const QStringList times = {QStringLiteral("2026-03-09 23:59:59"), QStringLiteral("2026-03-10 00:00:00"), QStringLiteral("2026-03-10 23:59:59"),
                               QStringLiteral("2026-03-11 00:00:00")};
    // A split unit for the drug, so that the split sales inserted below are listed.
    shop.connection().execute(QStringLiteral("CommandQry"), QStringLiteral("insert into DrugPart (Drug_ID,PartName,PartSpec,PartUnit,PartAmount) "
                                                                           "values (1,'阿莫西林(板)','12粒','板',2)"));
    const int pack = shop.addOpenPack(batch, 20, 1.5);
    // At each time, one till sale and one split sale of the same bill are placed.
    for (const QString &time : times) {
        const QString bill = sell(shop, batch, 1);
        shop.connection().execute(QStringLiteral("CommandQry"),
                                  QStringLiteral("update SaleDetail set SaleTime='%1' where Sale_ID='%2'").arg(time, bill));
        shop.connection().execute(QStringLiteral("CommandQry"),
                                  QStringLiteral("insert into PartSaleDetail (Sale_ID,SaleTime,PartStock_ID,Stock_ID,Part_Id,DrugName,SaleAmount,SaleOnce,"
                                                 "InPrice,OutPrice,Customer_ID,Oper_ID,Discount) values ('%1','%2',1,%3,%4,'阿莫西林',1,'8',0.5,1.5,0,"
                                                 "'741',100)")
                                      .arg(bill, time)
                                      .arg(batch)
                                      .arg(pack));
    }
    // The doubled quote stores a name that contains an apostrophe.
    shop.connection().execute(QStringLiteral("CommandQry"), QStringLiteral("insert into SupplyerInfo (Name) values ('康达''医药')"));
    shop.connection().execute(QStringLiteral("CommandQry"),
                              QStringLiteral("update Stock set Supplyer_ID=(select max(Supplyer_ID) from SupplyerInfo) where Stock_ID=%1").arg(batch));
    SalesReturn returns(shop.connection(), kUser, QString());
    QCOMPARE(returns.run(SalesReturn::dayStatement(QDate(2026, 3, 10))).rowCount(), 2);
    // The supplier filter must match the full name, apostrophe included; a leading part of it
    // finds nothing.
    QCOMPARE(returns.run(SalesReturn::supplierSql(QDate(2026, 3, 10), QStringLiteral("康达'医药"))).rowCount(), 2);
    QCOMPARE(returns.run(SalesReturn::supplierSql(QDate(2026, 3, 10), QStringLiteral("康达"))).rowCount(), 0);
    QCOMPARE(returns.run(SalesReturn::searchStatement(SaleSearch::PinYin, QStringLiteral("py"), QDate(2026, 3, 10), QDate(2026, 3, 10), QString()))
                 .rowCount(),
             2);
    QCOMPARE(returns.run(SalesReturn::splitListSql(QDate(2026, 3, 10), QStringLiteral("py"))).rowCount(), 2);
}

void TestSalesReturn::recordQuery_data()
{
    QTest::addColumn<QString>("cashier");
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("drug");
    QTest::addColumn<bool>("bySaleDate");
    QTest::addColumn<int>("found");

    // Of the seven rows, the three base rows and the two middle edge rows fall in the return
    // period, giving 5. 全部 leaves a filter off.
    QTest::newRow("all") << "全部" << "全部" << "" << "" << "" << false << 5;
    // The cashier filter matches OpUserName, and the operator filter matches UserName.
    QTest::newRow("cashier") << "张三" << "全部" << "" << "" << "" << false << 2;
    QTest::newRow("operator") << "全部" << "李四" << "" << "" << "" << false << 1;
    // Reason and drug match by the start of the text, so 质量 finds both 质量问题 and 质量不好.
    QTest::newRow("reason, by its start") << "全部" << "全部" << "质量" << "" << "" << false << 2;
    QTest::newRow("customer with a quote") << "全部" << "全部" << "" << "O'Neil" << "" << false << 1;
    QTest::newRow("drug, by its start") << "全部" << "全部" << "" << "" << "阿莫" << false << 2;
    // The sale dates are whole days: a sale late on the last day counts.
    QTest::newRow("sold on the 10th") << "全部" << "全部" << "" << "" << "" << true << 2;
}

void TestSalesReturn::recordQuery()
{
    QFETCH(QString, cashier);
    QFETCH(QString, operatorName);
    QFETCH(QString, reason);
    QFETCH(QString, customer);
    QFETCH(QString, drug);
    QFETCH(bool, bySaleDate);
    QFETCH(int, found);
    test::TillFixture shop;
    // The three base rows share one return time inside the queried day.
    const QString insert = QStringLiteral("insert into DrugRT (RTDate,SaleDate,DrugName,RtAmount,RtMoney,UserName,rtCase,OpUserName,CustomerName) "
                                          "values ('2026-03-11 10:00:00',%1)");
    for (const QString &values : {QStringLiteral("'2026-03-10 09:00:00','阿莫西林',1,10,'王五','质量问题','张三','O''Neil'"),
                                  QStringLiteral("'2026-03-10 22:30:00','阿莫西林胶囊',1,10,'李四','质量不好','张三','普通客户'"),
                                  QStringLiteral("'2026-03-09 10:00:00','维生素C',1,10,'王五','买错','赵六','普通客户'")})
        shop.connection().execute(QStringLiteral("CommandQry"), insert.arg(values));
    // Returns of a sale of the 9th on the edges of the return period: the last second before it,
    // its first moment, its last second and the first moment after it; the middle two count.
    for (const char *returned : {"2026-03-10 23:59:59", "2026-03-11 00:00:00", "2026-03-11 23:59:59", "2026-03-12 00:00:00"})
        shop.connection().execute(QStringLiteral("CommandQry"),
                                  QStringLiteral("insert into DrugRT (RTDate,SaleDate,DrugName,RtAmount,RtMoney,UserName,rtCase,OpUserName,CustomerName) "
                                                 "values ('%1','2026-03-09 10:00:00','维生素C',1,10,'王五','买错','赵六','普通客户')")
                                      .arg(QLatin1String(returned)));
    ReturnRecordQuery q;
    // The return period is one whole day, from its first moment to its last second.
    q.from = QDateTime(QDate(2026, 3, 11), QTime(0, 0));
    q.to = QDateTime(QDate(2026, 3, 11), QTime(23, 59, 59));
    q.bySaleDate = bySaleDate;
    // The sale-date range applies only when bySaleDate is set.
    q.saleFrom = QDate(2026, 3, 10);
    q.saleTo = QDate(2026, 3, 10);
    q.cashier = cashier;
    q.operatorName = operatorName;
    q.reason = reason;
    q.customer = customer;
    q.drugName = drug;
    SalesReturn returns(shop.connection(), kUser, QString());
    const ResultSet listed = returns.run(SalesReturn::recordQuerySql(q));
    QCOMPARE(listed.rowCount(), found);
    // Listed by the time of return, the earliest first.
    for (int r = 1; r < listed.rowCount(); ++r)
        QVERIFY(listed.value(r - 1, QStringLiteral("RTDate")).toString() <= listed.value(r, QStringLiteral("RTDate")).toString());
}

QWN_TEST_GUILESS_MAIN(TestSalesReturn)
#include "tst_salesreturn.moc"
