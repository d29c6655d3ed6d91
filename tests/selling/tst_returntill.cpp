/*
 * Qt tests that drive a return till against a fixture shop database and then read back what it
 * posted. Each test builds a TillFixture and adds batches, members and sometimes open packs to it.
 * It then opens a ReturnTill for kUser, starts a bill, and adds lines through addLine, which
 * prices them as RetailTill::linePrices would. Checkout totals are taken from the till's current
 * lines, so checkout can only follow the last line added. Some tests also post sales through
 * RetailTill and take them back through SalesReturn or SaleLineDeletion. Others create members
 * through MemberImport and read them back through MemberList, comparing balances with the return
 * till's.
 */
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "masterdata/MemberImport.h"
#include "masterdata/MemberList.h"
#include "selling/ReturnTill.h"
#include "selling/SalesReturn.h"
#include "statistics/SaleLineDeletion.h"
#include "tests/selling/TillFixture.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

// The return till's statements against a small shop: which batches the look-ups offer, what
// taking one and its quantity allow, and the checkout's posting to lines, stock and the member's
// ledger.
class TestReturnTill : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Per QTest, each slot ending in _data fills the rows that the slot of the same name then runs
    // once each.
    void lookUps_data();
    void lookUps();
    void takingAndQuantities_data();
    void takingAndQuantities();
    void linesCarryTheNoDiscountFlag();
    void linesListInTheOrderTaken();
    void checkout_data();
    void checkout();
    void aFailedStockUpdatePostsNothing();
    void saleBillsAreToldApart();
    void aMembersBalancesAreKeptToTheCent_data();
    void aMembersBalancesAreKeptToTheCent();
    void aMemberWithoutFiguresAddsUp_data();
    void aMemberWithoutFiguresAddsUp();
};

namespace {

// The operator ID passed to every till; the checkout test expects it back in
// CustomerDetail.Oper_ID.
const QString kUser = QStringLiteral("741");

// Prices a line as a retail till would: the batch's retail price, tradePrice2 as the member price,
// the member box ticked whenever customerId is non-zero, and the drug's no-discount flag. The bill
// discount defaults to "100", which the checkout figures treat as full price (2 × 12.50 gives
// 25.00 at 100 and 22.50 at 90).
void addLine(test::TillFixture &shop, ReturnTill &till, int stockId, const QString &quantity, int customerId = 0,
             const QString &billDiscount = QStringLiteral("100"))
{
    const StockRow row = shop.stockRow(stockId);
    LinePriceInput input;
    input.price = QString::number(row.retailMoney);
    input.memberPrice = QString::number(row.tradePrice2);
    input.memberTicked = customerId != 0;
    input.notZk = row.notZk;
    input.billDiscount = billDiscount;
    const std::optional<LinePrices> prices = RetailTill::linePrices(input);
    // On failure QVERIFY returns from this helper only; the failure is already recorded, and the
    // till gets no line.
    QVERIFY(prices);
    till.addLine(row, quantity, *prices, customerId);
}

// Two decimals, so a total compares as text with the data rows' "22.50" rather than as a raw
// double.
QString money(double value)
{
    return QString::number(value, 'f', 2);
}

// Totals come from the lines the till holds at this moment, so every addLine must come before this
// call. The member flag follows customerId being non-zero.
CheckoutInput inputFor(ReturnTill &till, const QString &cash, const QString &discount, int customerId)
{
    const BillTotals totals = RetailTill::totals(till.billLines());
    CheckoutInput input;
    input.totalBefore = totals.totalBefore;
    input.totalAfter = totals.totalAfter;
    input.discountRate = discount.toDouble();
    input.cash = cash.toDouble();
    input.member = customerId != 0;
    input.customerId = customerId;
    return input;
}

// Stored in the int "scenario" column of checkout_data and compared back as int.
enum Scenario { MemberInFull, OnAccount, OnAccountRefused, WalkIn, SameBatchTwice };

// How a member's sales come back.
enum class Back { ReturnTill, SalesReturn, LinesDeleted };

// A bill of a member at a till.
enum class Bill { CreditSale, CashSale, Return };

} // namespace

// Each row creates one batch and runs four searches in a fixed order. "found" gives the row count
// each search must return. An empty filter list lets a batch from cabinet 2 be found; {1} does
// not.
void TestReturnTill::lookUps_data()
{
    QTest::addColumn<int>("validDays");
    QTest::addColumn<double>("stock");
    QTest::addColumn<int>("cabinet");
    QTest::addColumn<QList<int>>("filter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("found"); // bar code, pinyin, name, drug number

    QTest::newRow("valid tomorrow") << 1 << 5.0 << 1 << QList<int>{1} << "阿莫西林" << QList<int>{1, 1, 1, 1};
    // With 0 valid days the batch is no longer offered by bar code, pinyin or name, yet the
    // drug-number search still finds it.
    QTest::newRow("valid today: only by drug number") << 0 << 5.0 << 1 << QList<int>{1} << "阿莫西林" << QList<int>{0, 0, 0, 1};
    QTest::newRow("expired: only by drug number") << -3 << 5.0 << 1 << QList<int>{1} << "阿莫西林" << QList<int>{0, 0, 0, 1};
    QTest::newRow("no stock left") << 30 << 0.0 << 1 << QList<int>{1} << "阿莫西林" << QList<int>{1, 1, 1, 1};
    // Zero stock is still offered (a return adds to it), but a negative stock is hidden from all
    // four searches.
    QTest::newRow("below zero") << 30 << -1.0 << 1 << QList<int>{1} << "阿莫西林" << QList<int>{0, 0, 0, 0};
    QTest::newRow("another warehouse") << 30 << 5.0 << 2 << QList<int>{1} << "阿莫西林" << QList<int>{0, 0, 0, 0};
    QTest::newRow("单仓库操作 lifts the warehouse") << 30 << 5.0 << 2 << QList<int>() << "阿莫西林" << QList<int>{1, 1, 1, 1};
    // The apostrophe reaches the name search as "O'B", the first three characters, so the name
    // look-up must cope with a quote.
    QTest::newRow("a quote in the name") << 30 << 5.0 << 1 << QList<int>{1} << "O'Brien氏液" << QList<int>{1, 1, 1, 1};
}

void TestReturnTill::lookUps()
{
    QFETCH(int, validDays);
    QFETCH(double, stock);
    QFETCH(int, cabinet);
    QFETCH(QList<int>, filter);
    QFETCH(QString, name);
    QFETCH(QList<int>, found);

    test::TillFixture shop;
    // The bar code "69'01" carries a quote in every row, so the bar-code search always gets one
    // too.
    const int batch = shop.addBatch(name, QStringLiteral("69'01"), stock, 12.5, 8, validDays, cabinet);
    const StockRow row = shop.stockRow(batch);
    ReturnTill till(shop.connection(), kUser);
    till.setOpenedOn(shop.serverNow().date());
    // Pinyin is searched in lower case from the stored code, the name by its first three
    // characters, and the drug number in full.
    const QList<std::pair<StockLookUp, QString>> searches = {
        {StockLookUp::BarCode, QStringLiteral("69'01")},
        {StockLookUp::PinYin, row.pyCode.toLower()},
        {StockLookUp::DrugName, name.left(3)},
        {StockLookUp::DrugNo, row.drugNo},
    };
    for (int i = 0; i < searches.size(); ++i) {
        const ResultSet rows = till.lookUp(searches.at(i).first, searches.at(i).second, filter);
        // The message is the search's index, which tells which of the four look-ups failed.
        QVERIFY2(rows.rowCount() == found.at(i), qPrintable(QString::number(i)));
    }
    // A batch found by its drug number that is no longer valid is refused when it is taken.
    const bool expired = validDays <= 0;
    QCOMPARE(till.refuseStockRow(row, shop.serverNow()),
             expired ? QStringLiteral("此药品已经过期不能作销售退货处理！") : QString());
}

void TestReturnTill::takingAndQuantities_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("message"); // empty: accepted

    // Quantities above the batch's stock and fractions are both accepted, since a return adds to
    // stock. "0" and "0.00" are both zero, and text that is no number is refused.
    QTest::newRow("more than the batch holds") << "500" << QString();
    QTest::newRow("a fraction") << "0.5" << QString();
    QTest::newRow("zero") << "0" << QStringLiteral("数量不能为0！");
    QTest::newRow("zero written long") << "0.00" << QStringLiteral("数量不能为0！");
    QTest::newRow("no number") << "两盒" << QStringLiteral("数量输入的不是一个有效数量，请重输！");
}

void TestReturnTill::takingAndQuantities()
{
    QFETCH(QString, quantity);
    QFETCH(QString, message);
    test::TillFixture shop;
    // A used-up batch can still be taken back.
    const int batch = shop.addBatch(QStringLiteral("阿莫西林"), QStringLiteral("6901"), 0, 12.5, 8);
    ReturnTill till(shop.connection(), kUser);
    till.startBill();
    const StockRow row = shop.stockRow(batch);
    QCOMPARE(till.refuseStockRow(row, shop.serverNow()), QString());
    const AmountCheck check = till.checkSaleAmount(row, quantity, true);
    // ok and the message agree: accepted exactly when no message comes back.
    QCOMPARE(check.ok, message.isEmpty());
    QCOMPARE(check.message, message);
}

// A return line leaves the held flag to the table (0, so the bill and the receipt's discount sum
// see it) and carries its drug's no-discount flag as a sale's line does: a member's rate reaches
// the other lines only, whether the card comes before the lines or after them.
void TestReturnTill::linesCarryTheNoDiscountFlag()
{
    test::TillFixture shop;
    // Only the first batch gets the trailing arguments; its repriced line shows an OutPrice of
    // 11.0.
    const int ordinary = shop.addBatch(QStringLiteral("阿莫西林"), QStringLiteral("6901"), 10, 12.5, 8, 365, 1, 11, false, true);
    const int noDiscount = shop.addBatch(QStringLiteral("庚液"), QStringLiteral("6902"), 10, 6, 4, 365, 1, 0, true);
    const int memberId = shop.addMember(QStringLiteral("8001"), 90);
    ReturnTill till(shop.connection(), kUser);
    const QString bill = till.startBill();
    // Bill numbers of the return till start with "TS".
    QVERIFY(bill.startsWith(QStringLiteral("TS")));
    addLine(shop, till, ordinary, QStringLiteral("2"));
    addLine(shop, till, noDiscount, QStringLiteral("1"));
    const ResultSet lines = till.billLines();
    QCOMPARE(lines.rowCount(), 2);
    QCOMPARE(lines.value(0, QStringLiteral("HangIt")).toInt(), 0);
    QCOMPARE(lines.value(0, QStringLiteral("DrugName")).toString(), QStringLiteral("阿莫西林")); // no special-price mark
    QCOMPARE(lines.value(0, QStringLiteral("NotZK")).toInt(), 0);
    QCOMPARE(lines.value(1, QStringLiteral("NotZK")).toInt(), 1);

    // The card after the lines.
    till.repriceForCustomer(true, memberId, 90);
    const ResultSet repriced = till.billLines();
    // The ordinary line takes 11.0 at a discount of 90. The no-discount line keeps 100.
    QCOMPARE(repriced.value(0, QStringLiteral("OutPrice")).toDouble(), 11.0);
    QCOMPARE(repriced.value(0, QStringLiteral("Discount")).toDouble(), 90.0);
    QCOMPARE(repriced.value(1, QStringLiteral("Discount")).toDouble(), 100.0);

    // The card before them.
    till.startBill();
    addLine(shop, till, ordinary, QStringLiteral("2"), memberId, QStringLiteral("90"));
    addLine(shop, till, noDiscount, QStringLiteral("1"), memberId, QStringLiteral("90"));
    const ResultSet priced = till.billLines();
    QCOMPARE(priced.value(0, QStringLiteral("OutPrice")).toDouble(), 11.0);
    QCOMPARE(priced.value(0, QStringLiteral("Discount")).toDouble(), 90.0);
    QCOMPARE(priced.value(1, QStringLiteral("Discount")).toDouble(), 100.0);
}

// The bill lists its lines in the order they were taken, as the receipt prints them, whatever
// the order of their batches.
void TestReturnTill::linesListInTheOrderTaken()
{
    test::TillFixture shop;
    const int first = shop.addBatch(QStringLiteral("阿莫西林"), QStringLiteral("6901"), 10, 12.5, 8);
    const int second = shop.addBatch(QStringLiteral("布洛芬"), QStringLiteral("6902"), 10, 6, 4);
    const int third = shop.addBatch(QStringLiteral("维C银翘片"), QStringLiteral("6903"), 10, 3, 2);
    ReturnTill till(shop.connection(), kUser);
    till.startBill();
    // Taken third, first, second, which is not batch-ID order, so any sorting by Stock_ID would
    // fail the comparison.
    for (int batch : {third, first, second})
        addLine(shop, till, batch, QStringLiteral("1"));
    const ResultSet lines = till.billLines();
    QList<int> taken;
    for (int r = 0; r < lines.rowCount(); ++r)
        taken << lines.value(r, QStringLiteral("Stock_ID")).toInt();
    QCOMPARE(taken, (QList<int>{third, first, second}));
}

// "due" is the bill's total after discount, and "lines" the SaleAmount of each posted line, stored
// negative. "stock", "consume" and "receive" are the batch's stock and the member's consumption
// and debt after the checkout.
void TestReturnTill::checkout_data()
{
    QTest::addColumn<int>("scenario");
    QTest::addColumn<bool>("posted");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QList<double>>("lines"); // posted quantities
    QTest::addColumn<double>("stock");
    QTest::addColumn<double>("consume");
    QTest::addColumn<double>("receive");

    // A batch of 10 at 12.50; the member has 90 %, 100 consumed and 50 owed.
    QTest::newRow("member, paid out in full") << int(MemberInFull) << true << "22.50" << QList<double>{-2} << 12.0 << 77.5 << 50.0;
    // Only 20 of the 22.50 is paid out, so the 2.50 comes off the debt: 50 − 2.5 = 47.5.
    QTest::newRow("member, less paid out, on account") << int(OnAccount) << true << "22.50" << QList<double>{-2} << 12.0 << 77.5 << 47.5;
    // Without the right to put the rest on account, the judgement refuses: no line is posted and
    // stock, consumption and debt are unchanged.
    QTest::newRow("member, less paid out, no right") << int(OnAccountRefused) << false << "22.50" << QList<double>{} << 10.0 << 100.0 << 50.0;
    QTest::newRow("walk-in") << int(WalkIn) << true << "25.00" << QList<double>{-2} << 12.0 << 100.0 << 50.0;
    // 2 + 15 = 17 units of one batch at 12.50 give 212.50 and a stock of 10 + 17 = 27. This is
    // more than the 10 the batch held, and a walk-in leaves the member's figures alone.
    QTest::newRow("the same batch twice, above its stock") << int(SameBatchTwice) << true << "212.50" << QList<double>{-2, -15} << 27.0
                                                           << 100.0 << 50.0;
}

void TestReturnTill::checkout()
{
    QFETCH(int, scenario);
    QFETCH(bool, posted);
    QFETCH(QString, due);
    QFETCH(QList<double>, lines);
    QFETCH(double, stock);
    QFETCH(double, consume);
    QFETCH(double, receive);

    test::TillFixture shop;
    const int batch = shop.addBatch(QStringLiteral("阿莫西林"), QStringLiteral("6901"), 10, 12.5, 8);
    // An opened pack of 20 on the batch, to show that a return leaves it untouched.
    const int pack = shop.addOpenPack(batch, 20, 1.5);
    const int memberId = shop.addMember(QStringLiteral("8001"), 90, true, 10, 100);
    // The debt is set to 50 directly, so the on-account case has a visible amount to lower.
    shop.connection().execute(QStringLiteral("CommandQry"), QStringLiteral("update Customer set Receive=50 where Customer_ID=%1").arg(memberId));
    const bool member = scenario == MemberInFull || scenario == OnAccount || scenario == OnAccountRefused;
    ReturnTill till(shop.connection(), kUser);
    const QString bill = till.startBill();
    // A member's card is read first: the lines take the member's rate as the bill's discount.
    const int customer = member ? memberId : 0;
    const QString rate = member ? QStringLiteral("90") : QStringLiteral("100");
    addLine(shop, till, batch, QStringLiteral("2"), customer, rate);
    if (scenario == SameBatchTwice)
        addLine(shop, till, batch, QStringLiteral("15"), customer, rate);

    // The on-account cases pay out 20 against 22.50; every other case pays exactly the amount due.
    const QString cash = scenario == OnAccount || scenario == OnAccountRefused ? QStringLiteral("20") : due;
    const CheckoutInput input = inputFor(till, cash, rate, customer);
    QCOMPARE(money(input.totalAfter), due);
    // The last argument grants the on-account right only in the OnAccount case.
    const CashJudgement judgement = RetailTill::judgeCash(cash.toDouble(), due.toDouble(), member, scenario == OnAccount);
    // The test itself calls checkout only when the judgement would let the bill through.
    QCOMPARE(judgement == CashJudgement::Enough || judgement == CashJudgement::AskOnAccount, posted);
    if (posted)
        QCOMPARE(till.checkout(input), QString());

    // Ordered by AutoIndex, so row i must match the i-th quantity in "lines".
    const ResultSet detail = shop.connection().query(
        QStringLiteral("UserQry"), QStringLiteral("select SaleAmount, Rt, Customer_ID from SaleDetail where Sale_ID='%1' order by AutoIndex").arg(bill));
    QCOMPARE(detail.rowCount(), lines.size());
    for (int row = 0; row < detail.rowCount(); ++row) {
        QCOMPARE(detail.value(row, 0).toDouble(), lines.at(row));
        // Each posted line carries Rt = 1.
        QCOMPARE(detail.value(row, 1).toInt(), 1);
        QCOMPARE(detail.value(row, 2).toInt(), member ? memberId : 0);
    }
    QCOMPARE(shop.scalar(QStringLiteral("select InStockTotal from Stock where Stock_ID=%1").arg(batch)), stock);
    // Unposted, the bill's single temporary line stays in SaleTemp (the refused case has one
    // line). Posted, it is cleared and the bill number is recorded in BillNumbers.
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from SaleTemp where Sale_ID='%1'").arg(bill)), posted ? 0.0 : double(1));
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from BillNumbers where BillNo='%1'").arg(bill)), posted ? 1.0 : 0.0);
    // A return writes no cash row and touches no opened pack.
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from SaleTotal")), 0.0);
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from PartSaleDetail")), 0.0);
    QCOMPARE(shop.scalar(QStringLiteral("select StockAmount from PartStockInfo where AutoIndex=%1").arg(pack)), 20.0);

    // A ledger row exists only for a posted member bill. It holds the due as a negative
    // TotalMoney, the rate 90, the cash paid out, and the memo "a".
    const bool ledger = posted && member;
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from CustomerDetail")), ledger ? 1.0 : 0.0);
    if (ledger) {
        const ResultSet row = shop.connection().query(
            QStringLiteral("UserQry"), QStringLiteral("select TotalMoney, Discount, Cash, ActionMemo, Oper_ID, Customer_ID from CustomerDetail"));
        QCOMPARE(row.value(0, 0).toDouble(), -due.toDouble());
        QCOMPARE(row.value(0, 1).toDouble(), 90.0);
        QCOMPARE(row.value(0, 2).toDouble(), cash.toDouble());
        QCOMPARE(row.value(0, 3).toString(), QStringLiteral("a"));
        QCOMPARE(row.value(0, 4).toString(), kUser);
        QCOMPARE(row.value(0, 5).toInt(), memberId);
    }
    QCOMPARE(shop.scalar(QStringLiteral("select Consume from Customer where Customer_ID=%1").arg(memberId)), consume);
    QCOMPARE(shop.scalar(QStringLiteral("select Receive from Customer where Customer_ID=%1").arg(memberId)), receive);
}

// Dropping Stock makes the checkout's stock update throw DataError. The asserts then show that
// nothing else was posted: no SaleDetail, no ledger, consumption still 100, the temporary line
// kept, no bill number recorded, and the till still on the same bill.
void TestReturnTill::aFailedStockUpdatePostsNothing()
{
    test::TillFixture shop;
    const int batch = shop.addBatch(QStringLiteral("阿莫西林"), QStringLiteral("6901"), 10, 12.5, 8);
    const int memberId = shop.addMember(QStringLiteral("8001"), 90, true, 10, 100);
    ReturnTill till(shop.connection(), kUser);
    const QString bill = till.startBill();
    // The member is on the line, but the discount stays at its default of "100".
    addLine(shop, till, batch, QStringLiteral("2"), memberId);
    const CheckoutInput input = inputFor(till, QStringLiteral("50"), QStringLiteral("100"), memberId);
    shop.connection().execute(QStringLiteral("CommandQry"), QStringLiteral("DROP TABLE Stock"));
    QVERIFY_THROWS_EXCEPTION(DataError, till.checkout(input));
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from SaleDetail")), 0.0);
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from CustomerDetail")), 0.0);
    QCOMPARE(shop.scalar(QStringLiteral("select Consume from Customer where Customer_ID=%1").arg(memberId)), 100.0);
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from SaleTemp where Sale_ID='%1'").arg(bill)), 1.0);
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from BillNumbers where BillNo='%1'").arg(bill)), 0.0);
    QCOMPARE(till.billNo(), bill);
}

// The raw reprint of the return till takes back only returns: a posted sale sums above zero.
void TestReturnTill::saleBillsAreToldApart()
{
    test::TillFixture shop;
    const int batch = shop.addBatch(QStringLiteral("阿莫西林"), QStringLiteral("6901"), 10, 12.5, 8);
    RetailTill sale(shop.connection(), kUser);
    sale.startBill();
    // A plain sale of one unit at 12.50 with a discount of 100, posted through the retail till.
    sale.addLine(shop.stockRow(batch), QStringLiteral("1"), LinePrices{12.5, 12.5, 12.5, 100}, 0);
    CheckoutInput paid{12.5, 100, 12.5, 12.5, 0, QString(), false, 0, false, true};
    sale.checkout(paid);
    ReturnTill till(shop.connection(), kUser);
    till.startBill();
    addLine(shop, till, batch, QStringLiteral("1"));
    till.checkout(inputFor(till, QStringLiteral("12.5"), QStringLiteral("100"), 0));
    // reprintSums gives (quantity, amount). The sale's bill sums above zero, while the return's
    // comes to −1 and −12.50.
    QVERIFY(till.reprintSums(sale.billNo()).first > 0);
    const auto [quantity, amount] = till.reprintSums(till.billNo());
    QCOMPARE(quantity, -1.0);
    QCOMPARE(amount, -12.5);
}

// The return till and the deleting of sale lines both clear the 30.3 owed; a sales return leaves
// it owed.
void TestReturnTill::aMembersBalancesAreKeptToTheCent_data()
{
    QTest::addColumn<int>("back");
    QTest::addColumn<double>("receive"); // what the member owes afterwards
    QTest::newRow("the return till") << int(Back::ReturnTill) << 0.0;
    QTest::newRow("销售药品退货") << int(Back::SalesReturn) << 30.3;
    QTest::newRow("the sale lines deleted") << int(Back::LinesDeleted) << 0.0;
}

// Sales of 10.1 and 20.2 on account, then all of it back: the member's consumption and debt are
// sums of cents and stored to the cent. Added as binary values they came to 30.299999999999997
// and then -3.55E-15, which a box shows in exponent form and no box takes back.
void TestReturnTill::aMembersBalancesAreKeptToTheCent()
{
    QFETCH(int, back);
    QFETCH(double, receive);
    test::TillFixture shop;
    const int first = shop.addBatch(QStringLiteral("甲片"), QStringLiteral("6911"), 10, 10.1, 5);
    const int second = shop.addBatch(QStringLiteral("乙液"), QStringLiteral("6912"), 10, 20.2, 5);
    const int member = shop.addMember(QStringLiteral("8001"), 100);
    QStringList bills;
    // Two sales of one unit each to the member, with no cash paid, so each adds its price to both
    // consumption and debt.
    for (const auto &[batch, price] : {std::pair{first, 10.1}, std::pair{second, 20.2}}) {
        RetailTill sale(shop.connection(), kUser);
        sale.startBill();
        sale.addLine(shop.stockRow(batch), QStringLiteral("1"), LinePrices{price, price, price, 100}, member);
        sale.checkout(CheckoutInput{price, 100, price, 0, 0, QString(), true, member, false, true});
        bills << sale.billNo();
    }
    // Every digit a double holds.
    const auto stored = [&](const char *column) {
        return QString::number(shop.scalar(QStringLiteral("select %1 from Customer where Customer_ID=%2").arg(QLatin1String(column)).arg(member)),
                               'g', 17);
    };
    // The expected text is the literal's own 17-digit form, so the stored sum must be exactly the
    // double 30.3.
    const QString sold = QString::number(30.3, 'g', 17);
    QCOMPARE(stored("Consume"), sold);
    QCOMPARE(stored("Receive"), sold);

    if (back == int(Back::ReturnTill)) {
        ReturnTill till(shop.connection(), kUser);
        till.startBill();
        addLine(shop, till, first, QStringLiteral("1"), member);
        addLine(shop, till, second, QStringLiteral("1"), member);
        till.checkout(inputFor(till, QStringLiteral("0"), QStringLiteral("100"), member));
    } else if (back == int(Back::SalesReturn)) {
        SalesReturn returns(shop.connection(), kUser, QStringLiteral("管理员"));
        returns.startReturnBill();
        // Each sales bill is returned whole, from its first row in viewSaleRetail2.
        for (const QString &bill : std::as_const(bills)) {
            const ResultSet line = shop.connection().query(QStringLiteral("UserQry"),
                                                           QStringLiteral("select * from viewSaleRetail2 where Sale_id='%1'").arg(bill));
            returns.returnWhole({SoldLine::fromResult(line, 0), QStringLiteral("1"), QStringLiteral("C01"), QString()});
        }
    } else {
        SaleLineDeletion deletion(shop.connection(), QStringLiteral("管理员"));
        // Each bill holds a single line, whose AutoIndex is read back and deleted.
        for (const QString &bill : std::as_const(bills))
            deletion.deleteSaleLine(int(shop.scalar(QStringLiteral("select AutoIndex from SaleDetail where Sale_ID='%1'").arg(bill))));
    }
    // Consumption must be an exact zero, not a tiny remainder of the two subtractions.
    QCOMPARE(stored("Consume"), QStringLiteral("0"));
    QCOMPARE(stored("Receive"), QString::number(receive, 'g', 17));
}

void TestReturnTill::aMemberWithoutFiguresAddsUp_data()
{
    QTest::addColumn<bool>("imported"); // through the member import, else stored empty as older imports left it
    QTest::addColumn<int>("bill");      // 11.00 of a member at 100 %
    QTest::addColumn<QString>("consume");
    QTest::addColumn<QString>("receive");
    for (const bool imported : {true, false}) {
        const char *member = imported ? "imported with blank cells" : "stored without figures";
        // Credit sale: 11 is bought and 5 paid, so consumption 11 and debt 11 − 5 = 6. Cash sale:
        // 11 paid, no debt. Return: consumption −11, with the 11 paid out, so no debt.
        QTest::addRow("%s: a sale on account, 5 paid", member) << imported << int(Bill::CreditSale) << "11" << "6";
        QTest::addRow("%s: a cash sale", member) << imported << int(Bill::CashSale) << "11" << "0";
        QTest::addRow("%s: a return at the return till", member) << imported << int(Bill::Return) << "-11" << "0";
    }
}

// A member whose sheet row left every figure blank buys and returns like any other: each bill adds
// to the consumption and the debt, which the member list and the editor then show. A balance the
// import stored as NULL would swallow every bill added to it, and the member would owe nothing.
void TestReturnTill::aMemberWithoutFiguresAddsUp()
{
    QFETCH(bool, imported);
    QFETCH(int, bill);
    QFETCH(QString, consume);
    QFETCH(QString, receive);
    test::TillFixture shop;
    SocketConnection &c = shop.connection();
    const int batch = shop.addBatch(QStringLiteral("甲片"), QStringLiteral("6911"), 10, 11, 5);
    if (imported) {
        // The card, the name and the pinyin code (the columns in the order MemberImport::read gives
        // them), every other cell blank; the card is then put in use.
        QStringList row(11);
        row[0] = QStringLiteral("9003");
        row[1] = QStringLiteral("会员9003");
        row[10] = QStringLiteral("HY");
        const SheetRows sheet(QList<QStringList>{row});
        // The import reports how many members it added; exactly one is expected.
        QCOMPARE(MemberImport::importNew(c, MemberImport::checked(sheet)).added, qint64(1));
        c.execute(QStringLiteral("CommandQry"), QStringLiteral("update Customer set Useable=1 where InsureID='9003'"));
    } else {
        // Every figure column is written as NULL, so each bill has to be added to a missing value.
        c.execute(QStringLiteral("CommandQry"), QStringLiteral("insert into Customer (PY_Code,Name,InsureID,Useable,Receive,Pay,Credit,DisCount,Consume,"
                                                               "LowPoint,CountPoint,ConsumePoint) values ('HY','会员9003','9003',1,NULL,NULL,NULL,"
                                                               "NULL,NULL,NULL,NULL,NULL)"));
    }
    // Both branches give the card 9003, and the member's ID is found by it.
    const int member = int(shop.scalar(QStringLiteral("select Customer_ID from Customer where InsureID='9003'")));
    if (bill == int(Bill::Return)) {
        ReturnTill till(c, kUser);
        till.startBill();
        addLine(shop, till, batch, QStringLiteral("1"), member);
        till.checkout(inputFor(till, QStringLiteral("11"), QStringLiteral("100"), member));
    } else {
        RetailTill sale(c, kUser);
        sale.startBill();
        sale.addLine(shop.stockRow(batch), QStringLiteral("1"), LinePrices{11, 11, 11, 100}, member);
        sale.checkout(CheckoutInput{11, 100, 11, bill == int(Bill::CreditSale) ? 5.0 : 11.0, 0, QString(), true, member, false, true});
    }
    // Whatever the bill, exactly one ledger row for the member.
    QCOMPARE(shop.scalar(QStringLiteral("select count(*) from CustomerDetail where Customer_ID=%1").arg(member)), 1.0);
    // What the member list and the editor show of the member, and the receivables (Receive) too.
    ClientDataSet data(&c, QStringLiteral("CommandQuery"));
    MemberList list(data, c);
    list.showAll();
    const MemberRecord shown = list.currentRecord();
    // Joined with '|', so one comparison checks both figures and a failure prints both.
    QCOMPARE(shown.text("Consume") + QLatin1Char('|') + shown.text("Receive"), consume + QLatin1Char('|') + receive);
    // Saving the shown record against the stored one is not refused, so the editor accepts the
    // figures as shown.
    QCOMPARE(MemberSaving(c).change(shown, list.currentStored()).kind, MemberRefusal::None);
    // The stored columns hold the same numbers the list shows as text.
    QCOMPARE(shop.scalar(QStringLiteral("select Consume from Customer where Customer_ID=%1").arg(member)), consume.toDouble());
    QCOMPARE(shop.scalar(QStringLiteral("select Receive from Customer where Customer_ID=%1").arg(member)), receive.toDouble());
}

QWN_TEST_GUILESS_MAIN(TestReturnTill)
#include "tst_returntill.moc"
