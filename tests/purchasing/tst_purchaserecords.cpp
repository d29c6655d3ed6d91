/*
 * Tests the purchase-record list statement with its filters, orderings and totals, and the
 * administrator's changes to one record: deletion, quantity and batch correction, and price
 * make-up, each with the supplier ledger rows it books. init builds a shop of five lines with
 * fixed Stock_IDs, all dated relative to kToday. record() reads a line back through the same list
 * statement and turns the current row into a PurchaseRecord, which changes() hands to
 * PurchaseRecordChanges acting as operator 741. After each change, the tests compare the ledger
 * rows, the supplier balance, the stock tables and the operation log. The supplier kangda starts
 * at a balance of 100, which the deletion cases expect to stay put when nothing is booked.
 */
#include "common/WorkstationCodes.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "purchasing/PurchaseReconciliation.h"
#include "purchasing/PurchaseRecordChanges.h"
#include "purchasing/PurchaseRecordQuery.h"
#include "tests/purchasing/PurchaseRecordShop.h"
#include "tests/support/QueryRows.h"
#include "tests/support/GuardedTest.h"

#include <QFile>
#include <QTest>

using namespace qwn;
using namespace Qt::StringLiterals;

// The purchase-record list's filters and the administrator's deletion, correction and price
// make-up of a record, with the supplier ledger they book, against a small shop.
class TestPurchaseRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void filters_data();
    void filters();
    void orderings_data();
    void orderings();
    void currentBatchesListTheQuantityOnHand();
    void summaryTotalsSumTheListedRows();
    void deletion_data();
    void deletion();
    void correction_data();
    void correction();
    void correctionOfTheBatchNumberOnly();
    void correctionTakesATypedSupplierOnlyWithoutOne();
    void madeUpPrices_data();
    void madeUpPrices();
    void makeUpWithTax();
    void makeUpAtTheSamePriceChangesNothing();
    void reconciliationFigures();
    void reconciliationPasswordFollowsTheSetting();

private:
    // Reads one line back from the list over the past year; currentBatches switches the list to
    // the current batches.
    PurchaseRecord record(int stockId, bool currentBatches = false);
    // Returns the Stock_IDs the list statement yields for a filter, in ascending order.
    QStringList ids(const PurchaseRecordFilter &filter);
    // The supplier ledger rows in booking order, with only the first two characters of Pay_Items.
    QStringList ledger();
    // Builds a fresh changes object on each call, acting as operator 741 under the administrator's
    // name.
    PurchaseRecordChanges changes() { return PurchaseRecordChanges(m_shop->connection(), QStringLiteral("741"), QStringLiteral("系统管理员")); }

    std::unique_ptr<test::PurchaseRecordShop> m_shop;
};

namespace {

// Read once when the program starts; the fixture's lines and the filters are all dated relative to
// it.
const QDate kToday = QDate::currentDate();

// A filter over the current day only, the base for most filter cases.
PurchaseRecordFilter todays()
{
    PurchaseRecordFilter f;
    f.start = kToday;
    f.end = kToday;
    return f;
}

} // namespace

void TestPurchaseRecords::init()
{
    m_shop = std::make_unique<test::PurchaseRecordShop>();
    auto &s = *m_shop;
    s.addLine(1, QStringLiteral("CR20261213090000A1"), s.amoxicillin, s.kangda, 10, 5, QStringLiteral("药房"), kToday, QStringLiteral("H7"));
    s.addLine(2, QStringLiteral("CT20261213091000A1"), s.amoxicillin, s.kangda, -2, 5);
    s.addLine(3, QStringLiteral("TB20261213092000A1"), s.banlangen, s.huabei, 4, 3, QStringLiteral("仓库二"));
    s.addLine(4, QStringLiteral("QR20261201090000A1"), s.banlangen, 0, 6, 2, QStringLiteral("仓库二"), kToday.addDays(-10));
    s.addLine(5, QStringLiteral("CR20261213093000A1"), s.quoted, s.huabei, 1, 8);
    s.run(QStringLiteral("update StockInfo set Oper_ID='742' where Stock_ID=5"));
}

void TestPurchaseRecords::cleanup()
{
    m_shop.reset();
}

QStringList TestPurchaseRecords::ids(const PurchaseRecordFilter &filter)
{
    QStringList rows = test::queryRows(m_shop->connection(), QStringLiteral("select Stock_ID from (") + PurchaseRecordQuery::list(filter).text()
                                                                  + QStringLiteral(") x order by Stock_ID"));
    return rows;
}

QStringList TestPurchaseRecords::ledger()
{
    return test::queryRows(m_shop->connection(), QStringLiteral("select Supplyer_ID,Pay,NeedPay,IncPay,DecPay,Pay_Type,substring(Pay_Items,1,2),"
                                                                "PayMan,OpMan,Memo from SupplyerDetail order by AutoIndex"));
}

PurchaseRecord TestPurchaseRecords::record(int stockId, bool currentBatches)
{
    PurchaseRecordFilter f;
    f.start = kToday.addYears(-1);
    f.end = kToday;
    f.currentBatches = currentBatches;
    ClientDataSet list(&m_shop->connection(), QStringLiteral("UserQry"));
    list.setCommandText(PurchaseRecordQuery::list(f));
    list.open();
    // Without the row the test would build its record from the wrong line, so the run stops.
    if (!list.locate(QStringLiteral("Stock_ID"), stockId))
        qFatal("no list row %d", stockId);
    return PurchaseRecord::fromCurrentRow(list);
}

void TestPurchaseRecords::filters_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("today's lines") << QString() << QString() << QStringList{u"1"_s, u"2"_s, u"3"_s, u"5"_s};
    QTest::newRow("from ten days back") << u"start"_s << u"-10"_s << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s};
    // Lower-case pinyin still matches.
    QTest::newRow("pinyin, lower case") << u"pinyin"_s << u"am"_s << QStringList{u"1"_s, u"2"_s};
    // "%" as the like prefix, with no pinyin, keeps every line of the day.
    QTest::newRow("pinyin after the like prefix") << u"likePrefix"_s << u"%"_s << QStringList{u"1"_s, u"2"_s, u"3"_s, u"5"_s};
    QTest::newRow("name") << u"drugName"_s << u"板蓝"_s << QStringList{u"3"_s};
    // A quote in the name is matched as part of the text.
    QTest::newRow("a quote in the name") << u"drugName"_s << u"康's"_s << QStringList{u"5"_s};
    // A drug number matches by its prefix.
    QTest::newRow("number, a category's prefix") << u"drugNo"_s << u"0101"_s << QStringList{u"1"_s, u"2"_s};
    QTest::newRow("supplier") << u"supplier"_s << u"华北医药"_s << QStringList{u"3"_s, u"5"_s};
    QTest::newRow("category") << u"drugType"_s << u"中成药"_s << QStringList{u"3"_s};
    QTest::newRow("kind") << u"drugKind"_s << u"处方药"_s << QStringList{u"1"_s, u"2"_s};
    QTest::newRow("imported") << u"nation"_s << u"1"_s << QStringList{u"3"_s};
    QTest::newRow("not imported") << u"nation"_s << u"2"_s << QStringList{u"1"_s, u"2"_s, u"5"_s};
    QTest::newRow("free condition") << u"free"_s << u"InStockTotal<0"_s << QStringList{u"2"_s};
    QTest::newRow("hidden invoice code") << u"hidden"_s << u"H7"_s << QStringList{u"2"_s, u"3"_s, u"5"_s};
    QTest::newRow("warehouse") << u"cabinet"_s << u"仓库二"_s << QStringList{u"3"_s};
    // 全部 turns the warehouse filter off.
    QTest::newRow("warehouse 全部") << u"cabinet"_s << u"全部"_s << QStringList{u"1"_s, u"2"_s, u"3"_s, u"5"_s};
    QTest::newRow("operator") << u"operator"_s << u"742"_s << QStringList{u"5"_s};
    // kind picks by line type: 1 purchases, 2 returns, 3 make-ups, 4 other stock-in, and the only
    // other stock-in line, 4, lies outside the day.
    QTest::newRow("purchases") << u"kind"_s << u"1"_s << QStringList{u"1"_s, u"5"_s};
    QTest::newRow("returns") << u"kind"_s << u"2"_s << QStringList{u"2"_s};
    QTest::newRow("make-ups") << u"kind"_s << u"3"_s << QStringList{u"3"_s};
    QTest::newRow("other stock-in") << u"kind"_s << u"4"_s << QStringList{};
    QTest::newRow("GSP imported drugs") << u"gsp"_s << u"3"_s << QStringList{u"3"_s};
    QTest::newRow("GSP ordinary drugs") << u"gsp"_s << u"1"_s << QStringList{u"1"_s, u"2"_s, u"5"_s};
}

void TestPurchaseRecords::filters()
{
    QFETCH(QString, box);
    QFETCH(QString, value);
    QFETCH(QStringList, expected);
    PurchaseRecordFilter f = todays();
    // Each box name sets one field of the day's filter; an empty box leaves the filter as it is.
    if (box == QLatin1String("start"))
        f.start = kToday.addDays(value.toInt());
    else if (box == QLatin1String("pinyin"))
        f.pinyin = value;
    else if (box == QLatin1String("likePrefix"))
        f.likePrefix = value;
    else if (box == QLatin1String("drugName"))
        f.drugName = value;
    else if (box == QLatin1String("drugNo"))
        f.drugNo = value;
    else if (box == QLatin1String("supplier"))
        f.supplier = value;
    else if (box == QLatin1String("drugType"))
        f.drugType = value;
    else if (box == QLatin1String("drugKind"))
        f.drugKind = value;
    else if (box == QLatin1String("nation"))
        f.nation = value.toInt();
    else if (box == QLatin1String("free"))
        f.freeCondition = value;
    else if (box == QLatin1String("hidden"))
        f.hiddenInvoice = value;
    else if (box == QLatin1String("cabinet"))
        f.cabinet = value;
    else if (box == QLatin1String("operator"))
        f.operatorId = value;
    else if (box == QLatin1String("kind"))
        f.kind = value.toInt();
    else if (box == QLatin1String("gsp"))
        f.gspType = value.toInt();
    QCOMPARE(ids(f), expected);
}

void TestPurchaseRecords::orderings_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("入库次序") << 0 << u"Stock_ID"_s << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s};
    QTest::newRow("入库时间") << 1 << u"Stock_ID"_s << QStringList{u"4"_s};
    QTest::newRow("编号") << 2 << u"DrugNo"_s << QStringList{u"0202001"_s, u"0202001"_s, u"0303001"_s, u"0909001"_s, u"0909001"_s};
    QTest::newRow("通用名") << 3 << u"DrugName"_s << QStringList{u"板蓝根"_s, u"板蓝根"_s, u"康's胶囊"_s, u"注射用水"_s, u"注射用水"_s};
}

void TestPurchaseRecords::orderings()
{
    QFETCH(int, order);
    QFETCH(QString, column);
    QFETCH(QStringList, expected);
    // The first drug renamed and renumbered last, so that no ordering follows the batch keys.
    m_shop->run(QStringLiteral("update DrugInfo set DrugName='注射用水',DrugNo='0909001' where Drug_ID=") + QString::number(m_shop->amoxicillin));
    PurchaseRecordFilter f = todays();
    f.start = kToday.addDays(-10);
    const QStringList rows = test::queryRows(m_shop->connection(), QStringLiteral("select ") + column + QStringLiteral(" from (")
                                                                       + PurchaseRecordQuery::list(f).text() + QStringLiteral(") x")
                                                                       + PurchaseRecordQuery::ordering(order).text());
    // Only as many leading rows as expected are compared, so order 1 is checked on its first row
    // alone.
    QCOMPARE(rows.mid(0, expected.size()), expected);
}

void TestPurchaseRecords::currentBatchesListTheQuantityOnHand()
{
    // On hand becomes 7, while the purchase line still says 10.
    m_shop->run(QStringLiteral("update Stock set InStockTotal=7 where Stock_ID=1"));
    m_shop->run(QStringLiteral("delete StockInfo where Stock_ID=5"));
    PurchaseRecordFilter f = todays();
    f.currentBatches = true;
    f.kind = 1;
    QCOMPARE(test::queryRows(m_shop->connection(), QStringLiteral("select Stock_ID,InStocktotal,hshj,Name,UserName from (")
                                                      + PurchaseRecordQuery::list(f).text() + QStringLiteral(") x order by Stock_ID")),
             QStringList({u"1|7|5.65|康达医药|系统管理员"_s, u"5|1|8|华北医药|系统管理员"_s}));
}

void TestPurchaseRecords::summaryTotalsSumTheListedRows()
{
    PurchaseRecordFilter f = todays();
    f.kind = 1;
    const Sql list = PurchaseRecordQuery::list(f);
    QCOMPARE(m_shop->scalar(PurchaseRecordQuery::taxInclusiveTotalSql(list).text()), 10 * 5.65 + 8);
    // 10 + 1 = 11 pieces at a retail price of 20.
    QCOMPARE(m_shop->scalar(PurchaseRecordQuery::retailTotalSql(list).text()), 11 * 20.0);
}

// Deleting a record: the supplier ledger of purchase lines (amounts with tax), the checks against
// sales, and all or nothing.
void TestPurchaseRecords::deletion_data()
{
    QTest::addColumn<int>("stockId");
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QStringList>("ledger");
    QTest::addColumn<double>("balance");
    const QStringList none;
    // 10 × 5 × 1.13 = 56.5 comes off the supplier balance of 100, leaving 43.5.
    QTest::newRow("purchase at 5 with tax 13, × 10")
        << 1 << QString() << true << QStringList{u"1|56.5|43.5|0|56.5|采购记录删除|TB|系统管理员|系统管理员|采购数量-原数量:10"_s} << 43.5;
    // At price 0 nothing is booked and the balance stays 100.
    QTest::newRow("purchase at price 0") << 1 << u"update StockInfo set InPrice=0 where Stock_ID=1"_s << true << none << 100.0;
    // Returns, make-up lines and other stock-in book no ledger row.
    QTest::newRow("purchase return") << 2 << QString() << true << none << 100.0;
    QTest::newRow("make-up line") << 3 << QString() << true << none << 100.0;
    QTest::newRow("other stock-in") << 4 << QString() << true << none << 100.0;
    // A sale posted against the batch refuses the deletion.
    QTest::newRow("a posted sale") << 1
                                   << u"insert into SaleDetail (Sale_ID,Stock_ID,SaleAmount,SaleTime) values ('LS1',1,1,'2026-12-13')"_s
                                   << false << none << 100.0;
    QTest::newRow("a posted split-pack sale")
        << 1 << u"insert into PartSaleDetail (Sale_ID,Stock_ID,SaleAmount,SaleTime) values ('LS1',1,1,'2026-12-13')"_s << false << none
        << 100.0;
    // Open till lines do not block the deletion; they are deleted with the batch.
    QTest::newRow("open till lines only")
        << 1 << u"insert into SaleTemp (Sale_ID,Stock_ID,SaleAmount) values ('LS2',1,1)"_s << true
        << QStringList{u"1|56.5|43.5|0|56.5|采购记录删除|TB|系统管理员|系统管理员|采购数量-原数量:10"_s} << 43.5;
    // Without the log table the deletion throws and everything is kept, ledger included.
    QTest::newRow("the log row fails") << 1 << u"drop table OperLog"_s << false << none << 100.0;
}

void TestPurchaseRecords::deletion()
{
    QFETCH(int, stockId);
    QFETCH(QString, setUp);
    QFETCH(bool, deleted);
    QFETCH(QStringList, ledger);
    QFETCH(double, balance);
    auto &s = *m_shop;
    // Each case gets an out row and a split-pack row on the batch, which a deletion must remove as
    // well.
    s.run(QStringLiteral("insert into StockOutInfo (OutStock_ID,Stock_ID,StockOutAmount) values ('QT1',") + QString::number(stockId)
          + QStringLiteral(",1)"));
    s.run(QStringLiteral("insert into PartStockInfo (Stock_ID,StockAmount) values (") + QString::number(stockId) + QStringLiteral(",3)"));
    // The record is read before setUp, so a sale added afterwards is found only by the check
    // inside deleteRecord.
    const PurchaseRecord r = record(stockId);
    if (!setUp.isEmpty())
        s.run(setUp);
    // Only the price-0 case reads the record again, so that it carries the changed price.
    const PurchaseRecord current = setUp.contains(QLatin1String("InPrice=0")) ? record(stockId) : r;
    // This initial value is only seen if the call throws.
    PurchaseRecordChanges::Deletion outcome = PurchaseRecordChanges::Deletion::RefusedSold;
    bool failed = false;
    try {
        outcome = changes().deleteRecord(current);
    } catch (const DataError &) {
        failed = true;
    }
    const QString id = QString::number(stockId);
    int left = 0;
    // Counts what is left of the batch in every table a deletion clears; after a deletion it is 0.
    for (const char *table : {"StockInfo", "Stock", "StockOutInfo", "PartStockInfo", "SaleTemp"})
        left += int(s.scalar(QStringLiteral("select count(*) from ") + QLatin1String(table) + QStringLiteral(" where Stock_ID=") + id));
    if (deleted) {
        QVERIFY(!failed);
        QCOMPARE(outcome, PurchaseRecordChanges::Deletion::Deleted);
        QCOMPARE(left, 0);
        // The log memo after the ★★★ separator names the drug and its number.
        QCOMPARE(s.text(QStringLiteral("select Memo from OperLog order by AutoIndex desc")).section(QStringLiteral("★★★"), 1),
                 QStringLiteral("删除了与购进一同的所有记录：") + current.drugName + QLatin1Char('(') + current.drugNo + QLatin1Char(')'));
    } else {
        // Only the dropped log table makes the call throw; a sale refuses without throwing.
        QCOMPARE(failed, setUp.contains(QLatin1String("OperLog")));
        // At least StockInfo, Stock, StockOutInfo and PartStockInfo still hold their rows.
        QVERIFY(left >= 4);
    }
    QCOMPARE(this->ledger(), ledger);
    QCOMPARE(s.scalar(QStringLiteral("select Pay from SupplyerInfo where Supplyer_ID=") + QString::number(s.kangda)), balance);
}

// Quantity corrections of the purchase line at 5 without tax (5.65 with tax), 10 received, of
// which 3 were sold (on hand 7).
void TestPurchaseRecords::correction_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<bool>("purchaseOnly");
    QTest::addColumn<QString>("ledger");
    QTest::addColumn<double>("balance");
    QTest::addColumn<double>("onHand");
    // 2 fewer × 5.65 = 11.3 comes off the 100 owed, leaving 88.7; only the purchase line changes,
    // so 7 stay on hand.
    QTest::newRow("10 to 8") << 8.0 << true << u"1|11.3|88.7|0|11.3|采购数量更改|TB|系统管理员|系统管理员|采购数量-原数量:10"_s << 88.7 << 7.0;
    // 2 more × 5.65 = 11.3 is added, booked as IncPay with Pay -11.3.
    QTest::newRow("10 to 12") << 12.0 << true << u"1|-11.3|111.3|11.3|0|采购数量更改|TB|系统管理员|系统管理员|采购数量-原数量:10"_s << 111.3
                              << 7.0;
    // With the stock included, on hand also drops by 2: 7 - 2 = 5.
    QTest::newRow("10 to 8 with the stock") << 8.0 << false << u"1|11.3|88.7|0|11.3|采购数量更改|TB|系统管理员|系统管理员|采购数量-原数量:10"_s
                                            << 88.7 << 5.0;
}

void TestPurchaseRecords::correction()
{
    QFETCH(double, quantity);
    QFETCH(bool, purchaseOnly);
    QFETCH(QString, ledger);
    QFETCH(double, balance);
    QFETCH(double, onHand);
    auto &s = *m_shop;
    // 3 of the 10 have been sold.
    s.run(QStringLiteral("update Stock set InStockTotal=7 where Stock_ID=1"));
    const PurchaseRecord r = record(1);
    PurchaseCorrection c;
    c.validTime = QDate(2031, 5, 1);
    // A batch number with a quote is stored as typed.
    c.passelNo = QStringLiteral("B'02");
    c.invoiceNo = QStringLiteral("H7");
    c.quantity = quantity;
    c.purchaseOnly = purchaseOnly;
    // An empty list of returned texts means the correction went through.
    QVERIFY(changes().correct(r, c).isEmpty());
    QCOMPARE(this->ledger(), QStringList{ledger});
    QCOMPARE(s.scalar(QStringLiteral("select Pay from SupplyerInfo where Supplyer_ID=") + QString::number(s.kangda)), balance);
    // Change_InStocktotal holds the difference from the original 10, and Remark the original
    // quantity.
    QCOMPARE(test::queryRows(s.connection(), QStringLiteral("select InStockTotal,Change_InStocktotal,Remark,PasselNO,ValidTime from StockInfo where Stock_ID=1")),
             QStringList{generalNumberText(quantity) + QStringLiteral("|") + generalNumberText(quantity - 10)
                         + QStringLiteral("|/原数量:10|B'02|2031-05-01")});
    QCOMPARE(test::queryRows(s.connection(), QStringLiteral("select InStockTotal,PasselNO,ValidTime from Stock where Stock_ID=1")),
             QStringList{generalNumberText(onHand) + QStringLiteral("|B'02|2031-05-01")});
    QVERIFY(s.text(QStringLiteral("select Memo from OperLog order by AutoIndex desc"))
                .endsWith(QStringLiteral("★★更改了购进记录信息：阿莫西林(0101001)前：10,后:") + generalNumberText(quantity)
                          + (purchaseOnly ? QStringLiteral(",仅购进记录") : QStringLiteral(",包括所有库存记录"))));
}

void TestPurchaseRecords::correctionOfTheBatchNumberOnly()
{
    auto &s = *m_shop;
    const PurchaseRecord r = record(1);
    PurchaseCorrection c;
    c.validTime = r.validTime;
    c.passelNo = QStringLiteral("B09");
    c.invoiceNo = r.invoiceNo;
    // With the same quantity there is no ledger row, a change of 0 and no remark, but still one
    // log row.
    c.quantity = r.quantity;
    changes().correct(r, c);
    QVERIFY(ledger().isEmpty());
    QCOMPARE(test::queryRows(s.connection(), QStringLiteral("select PasselNO,Change_InStocktotal,IsNull(Remark,'') from StockInfo where Stock_ID=1")),
             QStringList{u"B09|0|"_s});
    QCOMPARE(s.scalar(QStringLiteral("select count(*) from OperLog where Memo like '%更改了购进记录信息%'")), 1.0);
}

void TestPurchaseRecords::correctionTakesATypedSupplierOnlyWithoutOne()
{
    auto &s = *m_shop;
    for (int id : {1, 4}) {
        const PurchaseRecord r = record(id);
        PurchaseCorrection c;
        c.validTime = r.validTime;
        c.passelNo = r.passelNo;
        c.quantity = r.quantity;
        c.typedSupplier = QStringLiteral("华北医药");
        changes().correct(r, c);
    }
    QCOMPARE(test::queryRows(s.connection(), QStringLiteral("select a.Supplyer_ID,b.Supplyer_ID from StockInfo a join Stock b on a.Stock_ID=b.Stock_ID"
                                                            " where a.Stock_ID in (1,4) order by a.Stock_ID")),
             QStringList({QString::number(s.kangda) + QLatin1Char('|') + QString::number(s.kangda),
                          QString::number(s.huabei) + QLatin1Char('|') + QString::number(s.huabei)}));
}

void TestPurchaseRecords::madeUpPrices_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("withTax");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<double>("price");
    QTest::newRow("without tax, as typed") << u"4.5"_s << false << QString() << 4.5;
    // 6.78 / 1.13 = 6.
    QTest::newRow("with tax at 13") << u"6.78"_s << true << QString() << 6.0;
    // 1 / 1.13 = 0.884955752…, kept to eight decimals.
    QTest::newRow("with tax, eight decimals") << u"1"_s << true << QString() << 0.88495575;
    // A refusal returns its message and leaves the price at 0.
    QTest::newRow("negative") << u"-1"_s << false << u"价格不能小于零！"_s << 0.0;
    QTest::newRow("no number") << u"5元"_s << true << u"价格输入错误！"_s << 0.0;
    // Exponent forms are refused as not a number.
    QTest::newRow("exponent form") << u"1e3"_s << false << u"价格输入错误！"_s << 0.0;
    QTest::newRow("exponent form, with tax") << u"2.5E2"_s << true << u"价格输入错误！"_s << 0.0;
}

void TestPurchaseRecords::madeUpPrices()
{
    QFETCH(QString, typed);
    QFETCH(bool, withTax);
    QFETCH(QString, refusal);
    QFETCH(double, price);
    MadeUpPrice madeUp;
    QCOMPARE(madeUpPrice(typed, withTax, 13, &madeUp), refusal);
    QCOMPARE(madeUp.price, price);
}

void TestPurchaseRecords::makeUpWithTax()
{
    auto &s = *m_shop;
    const PurchaseRecord r = record(1);
    MadeUpPrice price;
    // 6.78 with tax gives 6 without, at the line's tax rate.
    QVERIFY(madeUpPrice(QStringLiteral("6.78"), true, r.taxRate, &price).isEmpty());
    QStringList notices;
    QVERIFY(changes().makeUp(r, price.price, price.taxPrice, &notices));
    QVERIFY(notices.isEmpty());
    // Price 5 to 6 on 10 pieces: 10 × (6 - 5) × 1.13 = 11.3 more owed, a balance of 111.3; the
    // memo keeps the old price.
    QCOMPARE(ledger(), QStringList{u"1|-11.3|111.3|11.3|0|采购退补|TB|系统管理员|系统管理员|采购退补-原进价:5"_s});
    // The purchase line and the batch both get the new price, and Remark keeps the old one.
    QCOMPARE(test::queryRows(s.connection(), QStringLiteral("select a.InPrice,a.Remark,b.InPrice from StockInfo a join Stock b on a.Stock_ID=b.Stock_ID where a.Stock_ID=1")),
             QStringList{u"6|/原价:5|6"_s});
}

void TestPurchaseRecords::makeUpAtTheSamePriceChangesNothing()
{
    auto &s = *m_shop;
    for (int id : {1, 3}) {
        const PurchaseRecord r = record(id);
        MadeUpPrice price;
        madeUpPrice(generalNumberText(r.price), false, r.taxRate, &price);
        // makeUp returns false when nothing changes, and no notices list is needed.
        QVERIFY(!changes().makeUp(r, price.price, price.taxPrice, nullptr));
    }
    s.run(QStringLiteral("update StockInfo set InStockTotal=0 where Stock_ID=1"));
    // With a purchase quantity of 0, even a new price changes nothing.
    QVERIFY(!changes().makeUp(record(1), 9, 9 * 1.13, nullptr));
    QVERIFY(ledger().isEmpty());
    QCOMPARE(s.text(QStringLiteral("select IsNull(Remark,'') from StockInfo where Stock_ID=1")), QString());
}

void TestPurchaseRecords::reconciliationFigures()
{
    auto &s = *m_shop;
    s.run(QStringLiteral("update StockInfo set Change_InStocktotal=-1 where Stock_ID=1"));
    s.run(QStringLiteral("update Stock set InStockTotal=4 where Stock_ID=1"));
    s.run(QStringLiteral("insert into StockOutInfo (OutStock_ID,Stock_ID,StockOutAmount) values ('QT1',1,2)"));
    s.run(QStringLiteral("insert into StockOutInfo (OutStock_ID,Stock_ID,StockOutAmount) values ('CT1',1,5)"));
    s.run(QStringLiteral("insert into SaleDetail (Sale_ID,Stock_ID,SaleAmount) values ('LS1',1,3)"));
    const PurchaseReconciliation r = PurchaseReconciliation::read(s.connection(), 1, QStringLiteral("B01"), QStringLiteral("2030-01-01"), s.amoxicillin);
    QCOMPARE(QStringList({r.purchased, r.returned, r.changed, r.otherOut, r.sold, r.onHand}),
             QStringList({u"10"_s, u"-2"_s, u"-1"_s, u"2"_s, u"3"_s, u"4"_s}));
    const PurchaseReconciliation none = PurchaseReconciliation::read(s.connection(), 3, QStringLiteral("B01"), QStringLiteral("2030-01-01"), s.banlangen);
    // Figures with no rows behind them are empty texts, not 0.
    QCOMPARE(QStringList({none.returned, none.otherOut, none.sold}), QStringList({u""_s, u""_s, u""_s}));
}

void TestPurchaseRecords::reconciliationPasswordFollowsTheSetting()
{
    // Without the setting, a built-in default is returned.
    QCOMPARE(reconciliationPassword(), QStringLiteral("HWQLN7265"));
    QFile ini(m_shop->set().home().path() + QStringLiteral("Ziva.Ini"));
    QVERIFY(ini.open(QIODevice::Append));
    // Appending a [System] section with the key to the set's Ziva.Ini changes what the next call
    // returns.
    ini.write("\n[System]\nReconciliationPassword=Zq9\n");
    ini.close();
    QCOMPARE(reconciliationPassword(), QStringLiteral("Zq9"));
}

QWN_TEST_GUILESS_MAIN(TestPurchaseRecords)
#include "tst_purchaserecords.moc"
