#include "common/BatchWithdrawal.h"
#include "common/BillNumber.h"
#include "data/DataError.h"
#include "data/NumberText.h"
#include "inventory/LoseOver.h"
#include "inventory/OutStockLookups.h"
#include "inventory/OutStockPosting.h"
#include "inventory/StockTransfer.h"
#include "selling/WholeSaleOrder.h"
#include "selling/WholesaleCashSale.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace qwn;

// Every bill that takes goods out of stock batches, posted against one batch of 48 on several
// lines: the lines together may take the batch down to nothing, never below, counting what
// another workstation took between the bill's entry and its posting, and a batch they empty holds
// exactly 0. A refused bill writes nothing; an overflow bill adds whatever its lines say.
class TestBatchWithdrawal : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void aBatchBelowItsLinesIsRefused_data();
    void aBatchBelowItsLinesIsRefused();
    void linesUpToTheBatchArePosted_data();
    void linesUpToTheBatchArePosted();
    void aBatchNoLongerInStockIsRefused();
};

namespace {

// The bills, each entered as its window hands it to its logic class, with the window's checks.
enum class Bill { Loss, Overflow, Transfer, PurchaseReturn, WholesaleOrder, CashSale };

std::unique_ptr<test::AccountSetFixture> shop;
const QString kUser = QStringLiteral("741");
const QString kProvider = QStringLiteral("CommandQry");
constexpr int kBatch = 1;

SocketConnection &db()
{
    return shop->connection();
}

void run(const QString &sql)
{
    db().execute(kProvider, sql);
}

double stockOfBatch()
{
    return db().query(kProvider, QStringLiteral("select InStockTotal from Stock where Stock_ID=1")).value(0, 0).toDouble();
}

// Batch 1 of 48 阿莫西林, batch number A01, at 2.5 in 甲; a supplier, a customer, warehouse 乙 to
// transfer to. New batches of a transfer are keyed above the shop's.
void addShop()
{
    run(QStringLiteral("insert into Cabinet (Name) values ('甲')"));
    run(QStringLiteral("insert into Cabinet (Name) values ('乙')"));
    run(QStringLiteral("insert into SupplyerInfo (Supplyer_ID, Name, Pay) values (1, '康达医药', 500)"));
    run(QStringLiteral("insert into Customer (Customer_ID, Name, Consume, Receive) values (1, '王芳', 0, 0)"));
    run(QStringLiteral("insert into DrugInfo (Drug_ID, DrugNo, DrugName, DrugSpec, Manufacturer, IsChecked, ShlV) "
                       "values (1, 'D1', '阿莫西林', '0.25g', '甲厂', '1', 0)"));
    run(QStringLiteral("insert into Stock (Stock_ID, InStock_ID, Drug_ID, Supplyer_ID, PasselNO, ValidTime, InStockTotal, InPrice, CabinetName, "
                       "Cabinet_ID) values (1, 'CR1', 1, 1, 'A01', '2099-12-31', 48, 2.5, '甲', 1)"));
    run(QStringLiteral("insert into StockInfo (Stock_ID, InStock_ID, Drug_ID, InStockTotal) values (1, 'CR1', 1, 48)"));
    for (int i = 0; i < 5; ++i)
        run(QStringLiteral("insert into StockInfoTemp (InStock_ID) values ('X')"));
    run(QStringLiteral("delete from StockInfoTemp"));
}

// Every row of every table a bill of these kinds writes, to see that a refused one wrote none.
QStringList written()
{
    QStringList rows;
    for (const char *table : {"Stock", "StockInfo", "StockInfoTemp", "StockTiaoBo", "LoseOverBill", "StockLoseOver", "StockOutInfo",
                              "A_Instock_ID", "SupplyerInfo", "SupplyerDetail", "SaleDetail", "CustomerDetail", "Customer", "BillNumbers"}) {
        rows << QString::fromLatin1(table);
        rows << test::queryRows(db(), QStringLiteral("select * from ") + QString::fromLatin1(table));
    }
    return rows;
}

// Another workstation's sale of the batch, posted while the bill was on screen.
void soldElsewhere(double quantity)
{
    if (quantity > 0)
        run(QStringLiteral("update Stock set InStockTotal=InStockTotal-%1 where Stock_ID=1").arg(quantity));
}

using Posting = std::function<void()>;

// Each bill entered as its window hands it to its logic class, through the window's checks; the
// posting is left for later.
void enterLoseOver(LoseOverKind kind, const QList<double> &quantities, Posting *post)
{
    QList<LoseOverLine> lines;
    for (double quantity : quantities) {
        LoseOverLine line;
        line.stockId = kBatch;
        line.amount = quantity;
        line.price = 2.5;
        line.money = quantity * 2.5;
        lines << line;
    }
    const LoseOverHeader header{QStringLiteral("甲"), 1, QStringLiteral("张三"), QStringLiteral("E1"), QStringLiteral("张三"), kUser, {}};
    QVERIFY(!loseOverRefusal(int(lines.size()), header));
    *post = [kind, lines, header] { postLoseOverBill(db(), kind, lines, header); };
}

void enterTransfer(const QList<double> &quantities, Posting *post)
{
    auto transfer = std::make_shared<StockTransfer>(db(), kUser);
    for (double quantity : quantities) {
        const TransferLine line{kBatch, quantity, 48, QStringLiteral("甲"), QStringLiteral("乙"), 2, QStringLiteral("管理员"), QStringLiteral("张三")};
        QVERIFY(!transferLineRefusal(line.quantity, line.listedTotal, line.receivingName));
        QCOMPARE(transfer->add(line).refusal, QString());
    }
    *post = [transfer] { QVERIFY(transfer->ship()); };
}

void enterPurchaseReturn(const QList<double> &quantities, Posting *post)
{
    using namespace OutStockColumn;
    OutStockBill bill;
    bill.purchaseReturn = true;
    bill.date = QDate::currentDate();
    bill.receiver = QStringLiteral("康达医药");
    bill.receiverId = 1;
    bill.warehouse = QStringLiteral("甲");
    bill.warehouseId = 1;
    bill.handler = QStringLiteral("张三");
    bill.outType = QStringLiteral("采购退货");
    for (double quantity : quantities) {
        OutStockLine line;
        line.row = int(bill.lines.size()) + 1;
        QVERIFY(OutStockLookups(db()).fillFromBatch(line, kBatch));
        line.setCell(Quantity, generalNumberText(quantity));
        OutStockLineMath::recalculate(line);
        bill.lines << line;
    }
    bill.totalQuantity = generalNumberText(billColumnTotal(bill.lines, Quantity).value_or(0));
    auto posting = std::make_shared<OutStockPosting>(db(), kUser, QStringLiteral("管理员"));
    const OutStockCheck check = posting->checkPosting(bill);
    QVERIFY2(check.ok, qPrintable(check.message));
    *post = [posting, bill] { posting->post(bill); };
}

void enterWholesaleOrder(const QList<double> &quantities, Posting *post)
{
    using namespace WholeSaleColumn;
    auto posting = std::make_shared<WholeSaleOrder>(db(), kUser, QStringLiteral("管理员"));
    SaleOrder order;
    order.customer = QStringLiteral("王芳");
    order.customerId = 1;
    order.date = QDate::currentDate();
    order.salesman = QStringLiteral("张三");
    order.cash = QStringLiteral("0");
    for (double quantity : quantities) {
        SaleOrderLine line;
        line.row = int(order.lines.size()) + 1;
        bool filled = false;
        QCOMPARE(posting->fillFromBatch(line, kBatch, 4, QDateTime::currentDateTime(), &filled), QString());
        QVERIFY(filled);
        line.setCell(Quantity, generalNumberText(quantity));
        WholeSaleOrder::recalculate(line, Quantity);
        order.lines << line;
    }
    order.totalQuantity = generalNumberText(billColumnTotal(order.lines, Quantity).value_or(0));
    order.totalMoney = generalNumberText(billColumnTotal(order.lines, Amount).value_or(0));
    const SaleOrderCheck check = WholeSaleOrder::checkPosting(order);
    QVERIFY2(check.ok, qPrintable(check.message));
    *post = [posting, order] { posting->post(order); };
}

void enterCashSale(const QList<double> &quantities, Posting *post)
{
    QList<CashSaleLine> lines;
    for (double quantity : quantities) {
        CashSaleLine line;
        line.stockId = kBatch;
        line.drugId = 1;
        line.drugName = QStringLiteral("阿莫西林");
        line.amount = quantity;
        line.price = 4;
        line.inPrice = 2.5;
        line.money = WholesaleCashSale::lineMoney(quantity, 4);
        lines << line;
    }
    auto sale = std::make_shared<WholesaleCashSale>(db(), kUser);
    const QString bill = sale->newBillNumber();
    const double due = WholesaleCashSale::amountDue(lines);
    QCOMPARE(int(WholesaleCashSale::checkCheckout(lines, generalNumberText(due), QString()).outcome), int(CashSaleCheck::Ok));
    *post = [sale, bill, lines, due] { sale->post(bill, lines, 0, due); };
}

Posting enter(Bill bill, const QList<double> &quantities)
{
    Posting post;
    switch (bill) {
    case Bill::Loss:
        enterLoseOver(LoseOverKind::Loss, quantities, &post);
        break;
    case Bill::Overflow:
        enterLoseOver(LoseOverKind::Overflow, quantities, &post);
        break;
    case Bill::Transfer:
        enterTransfer(quantities, &post);
        break;
    case Bill::PurchaseReturn:
        enterPurchaseReturn(quantities, &post);
        break;
    case Bill::WholesaleOrder:
        enterWholesaleOrder(quantities, &post);
        break;
    case Bill::CashSale:
        enterCashSale(quantities, &post);
        break;
    }
    return post;
}

} // namespace

void TestBatchWithdrawal::init()
{
    shop = std::make_unique<test::AccountSetFixture>();
    addShop();
}

void TestBatchWithdrawal::cleanup()
{
    shop.reset();
}

void TestBatchWithdrawal::aBatchBelowItsLinesIsRefused_data()
{
    QTest::addColumn<int>("bill");
    QTest::addColumn<QList<double>>("quantities");
    QTest::addColumn<double>("sold"); // by another workstation between entry and posting
    QTest::addColumn<double>("taken");
    QTest::addColumn<double>("held");
    const QList<double> beyond{1, 0.5, 1, 48, 1};
    QTest::newRow("loss, one batch on five lines") << int(Bill::Loss) << beyond << 0.0 << 51.5 << 48.0;
    QTest::newRow("loss, within the stock shown") << int(Bill::Loss) << QList<double>{20, 20} << 10.0 << 40.0 << 38.0;
    QTest::newRow("wholesale order, each line within the batch") << int(Bill::WholesaleOrder) << beyond << 0.0 << 51.5 << 48.0;
    QTest::newRow("wholesale order, sold meanwhile") << int(Bill::WholesaleOrder) << QList<double>{24, 24} << 1.0 << 48.0 << 47.0;
    QTest::newRow("wholesale cash sale") << int(Bill::CashSale) << beyond << 0.0 << 51.5 << 48.0;
    // These two check the lines together against the batch before the question; a sale may come after.
    QTest::newRow("purchase return, sold after its checks") << int(Bill::PurchaseReturn) << QList<double>{24, 24} << 1.0 << 48.0 << 47.0;
    QTest::newRow("transfer, sold after its lines were added") << int(Bill::Transfer) << QList<double>{24, 24} << 1.0 << 48.0 << 47.0;
    QTest::newRow("transfer, a fraction above the batch") << int(Bill::Transfer) << QList<double>{24, 23.4} << 1.0 << 47.4 << 47.0;
    // Each line counts, also the third of a batch, and a fraction of a unit is no rounding error.
    const QList<double> threeLines{20, 20, 7.7};
    QTest::newRow("loss, three lines a tenth above a rest of 47.6") << int(Bill::Loss) << threeLines << 0.4 << 47.7 << 47.6;
    QTest::newRow("wholesale cash sale, three lines a tenth above a rest of 47.6") << int(Bill::CashSale) << threeLines << 0.4 << 47.7 << 47.6;
}

void TestBatchWithdrawal::aBatchBelowItsLinesIsRefused()
{
    QFETCH(int, bill);
    QFETCH(QList<double>, quantities);
    QFETCH(double, sold);
    QFETCH(double, taken);
    QFETCH(double, held);
    const Posting post = enter(Bill(bill), quantities);
    QVERIFY(post);
    soldElsewhere(sold);
    // What entering wrote (a transfer's staged lines, a cash sale's reserved number) stays for the
    // bill's next attempt; the posting adds nothing to it.
    const QStringList before = written();
    try {
        post();
        QFAIL("posted");
    } catch (const DataError &e) {
        QCOMPARE(e.message(), BatchWithdrawal::shortText(QStringLiteral("阿莫西林"), QStringLiteral("A01"), taken, held));
    }
    QCOMPARE(stockOfBatch(), held);
    QCOMPARE(written(), before);
}

void TestBatchWithdrawal::linesUpToTheBatchArePosted_data()
{
    QTest::addColumn<int>("bill");
    QTest::addColumn<QList<double>>("quantities");
    QTest::addColumn<double>("sold");
    QTest::addColumn<double>("stockAfter");
    QTest::newRow("loss") << int(Bill::Loss) << QList<double>{1, 0.5, 46.5} << 0.0 << 0.0;
    QTest::newRow("loss of what is left after a sale") << int(Bill::Loss) << QList<double>{20, 20} << 8.0 << 0.0;
    QTest::newRow("loss, tenths adding up a hair above") << int(Bill::Loss) << QList<double>{47.7, 0.2, 0.1} << 0.0 << 0.0;
    QTest::newRow("transfer") << int(Bill::Transfer) << QList<double>{24, 24} << 0.0 << 0.0;
    QTest::newRow("purchase return") << int(Bill::PurchaseReturn) << QList<double>{24, 24} << 0.0 << 0.0;
    QTest::newRow("purchase return, tenths adding up a hair above") << int(Bill::PurchaseReturn) << QList<double>{47.7, 0.2, 0.1} << 0.0
                                                                     << 0.0;
    QTest::newRow("wholesale order") << int(Bill::WholesaleOrder) << QList<double>{24, 24} << 0.0 << 0.0;
    QTest::newRow("wholesale cash sale") << int(Bill::CashSale) << QList<double>{47, 1} << 0.0 << 0.0;
    QTest::newRow("loss, three lines of a rest of 47.6") << int(Bill::Loss) << QList<double>{20, 20, 7.6} << 0.4 << 0.0;
    QTest::newRow("wholesale cash sale, three lines of a rest of 47.6") << int(Bill::CashSale) << QList<double>{20, 20, 7.6} << 0.4 << 0.0;
    // Lines one after the other or their sum, a rest of 47.6 less 0.1, 34.2 and 13.3 is a hair off 0.
    const QList<double> tenths{0.1, 34.2, 13.3};
    QTest::newRow("transfer, tenths of a rest of 47.6") << int(Bill::Transfer) << tenths << 0.4 << 0.0;
    QTest::newRow("wholesale order, tenths of a rest of 47.6") << int(Bill::WholesaleOrder) << tenths << 0.4 << 0.0;
    QTest::newRow("wholesale cash sale, tenths of a rest of 47.6") << int(Bill::CashSale) << tenths << 0.4 << 0.0;
    QTest::newRow("overflow beyond the stock adds") << int(Bill::Overflow) << QList<double>{1, 0.5, 1, 48, 1} << 0.0 << 99.5;
}

void TestBatchWithdrawal::linesUpToTheBatchArePosted()
{
    QFETCH(int, bill);
    QFETCH(QList<double>, quantities);
    QFETCH(double, sold);
    QFETCH(double, stockAfter);
    const Posting post = enter(Bill(bill), quantities);
    QVERIFY(post);
    soldElsewhere(sold);
    post();
    // Exactly: a batch left a hair below 0 drops out of every list of stock 0 or more, and one a
    // hair above stays among the batches with stock.
    QVERIFY2(stockOfBatch() == stockAfter, qPrintable(QString::number(stockOfBatch())));
}

void TestBatchWithdrawal::aBatchNoLongerInStockIsRefused()
{
    // The batch's purchase was deleted while the loss bill was on screen.
    LoseOverLine line;
    line.stockId = 7;
    line.amount = 1;
    const LoseOverHeader header{QStringLiteral("甲"), 1, QStringLiteral("张三"), QStringLiteral("E1"), QStringLiteral("张三"), kUser, {}};
    const QStringList before = written();
    try {
        postLoseOverBill(db(), LoseOverKind::Loss, {line}, header);
        QFAIL("posted");
    } catch (const DataError &e) {
        QCOMPARE(e.message(), BatchWithdrawal::goneText(7));
    }
    QCOMPARE(written(), before);
}

QWN_TEST_GUILESS_MAIN(TestBatchWithdrawal)
#include "tst_batchwithdrawal.moc"
