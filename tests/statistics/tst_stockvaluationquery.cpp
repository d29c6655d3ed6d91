/*
 * Runs the stock valuation's SQL against a small shop, checking the WHERE clause built from a
 * StockFilter, the three statement shapes, the valued columns, the split-pack list and its delete.
 * initTestCase fills one shared account set, and most slots only read it through rows(), which
 * runs a statement and returns its rows as strings. splitPackDeleteTakesOnlyThePack deletes pack 1
 * from that shared shop, so it has to run after splitPack. The last slot builds its own shop to
 * value batches posted by a stock-in together with the tax-rate statistics.
 */
#include "common/ServerTime.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "purchasing/StockInPosting.h"
#include "statistics/StockValuationQuery.h"
#include "statistics/TaxRateStatistics.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;
using namespace Qt::StringLiterals;

// QTest::addColumn and QFETCH need these filter types registered as metatypes.
Q_DECLARE_METATYPE(qwn::StockFilter)
Q_DECLARE_METATYPE(qwn::SplitPackFilter)

namespace {

// Provider name passed with every direct SQL execution in these tests.
const QString kProvider = QStringLiteral("CommandQry");

} // namespace

// The stock valuation's statements on a small shop: three drugs, five batches in two warehouses
// from two suppliers (batches 1 and 2 share their prices, 1 and 3 their batch number and expiry),
// one opened pack of batch 1 and one of batch 4. Only the last case changes the shop.
class TestStockValuationQuery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void conditions_data();
    void conditions();
    void conditionsKeepTheirOrder();
    void advancedConditionErrorsReachTheCaller();
    void shapes_data();
    void shapes();
    void valuedColumns();
    void splitPack_data();
    void splitPack();
    void splitPackDeleteTakesOnlyThePack();
    void stockInBatchesAreValuedAtTheirDrugsPrice();

private:
    // Runs the statement's text on the shared shop and returns one string per row, as the expected
    // lists below spell them.
    QStringList rows(const Sql &sql) { return test::queryRows(m_shop->connection(), sql.text()); }
    // Created in initTestCase and released in cleanupTestCase, so every slot between them shares
    // the same data.
    std::unique_ptr<test::AccountSetFixture> m_shop;
};

void TestStockValuationQuery::initTestCase()
{
    m_shop = std::make_unique<test::AccountSetFixture>();
    // Drug 3 has a null ybflag, an empty yhfs, cflb 0 and no ShlV, and drug 2 has a null ShlV.
    // These gaps are what the insurance, maintenance and tax cases probe. The name O''Neil is
    // SQL-escaped to store a single quote.
    const QStringList statements{
        u"insert into SupplyerInfo (Supplyer_ID,Name,PY_Code) values (1,'甲公司','JGS')"_s,
        u"insert into SupplyerInfo (Supplyer_ID,Name,PY_Code) values (2,'乙公司','YGS')"_s,
        u"insert into DrugInfo (Drug_ID,DrugNo,DrugName,DrugSpec,PY_Code,Item_Code,DrugType,DrugType1,DrugKind,DrugNation,QuYu,"
        "ybflag,yhfs,cflb,Manufacturer,ShlV) values (1,'0101001','阿莫西林胶囊','0.25g','AMXLJN','6901','西药','抗生素','处方药','1',"
        "'A区','1','0',1,'甲药厂',13)"_s,
        u"insert into DrugInfo (Drug_ID,DrugNo,DrugName,DrugSpec,PY_Code,Item_Code,DrugType,DrugType1,DrugKind,DrugNation,QuYu,"
        "ybflag,yhfs,cflb,Manufacturer,ShlV) values (2,'0201001','维C银翘片','12片','WCYQP','6902','中成药','感冒药','非处方药','0',"
        "'B区','0','1',2,'乙药厂',null)"_s,
        u"insert into DrugInfo (Drug_ID,DrugNo,DrugName,DrugSpec,PY_Code,Item_Code,DrugType,DrugType1,DrugKind,DrugNation,QuYu,"
        "ybflag,yhfs,cflb,Manufacturer) values (3,'0202001','O''Neil丸','10丸','ONW','6903','中成药','补益药','非处方药','0',"
        "'B区',null,'',0,'丙药厂')"_s,
        u"insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,CabinetName,InStockTotal,InPrice,RetailMoney,InStockTime,ValidTime,"
        "PasselNO,InVoiceNo,DeDuctMoney,ReturnMoney) values (1,1,1,'冷库',10,2,3,'2026-01-05','2027-01-01','P1','X',0.5,0)"_s,
        u"insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,CabinetName,InStockTotal,InPrice,RetailMoney,InStockTime,ValidTime,"
        "PasselNO,InVoiceNo,DeDuctMoney,ReturnMoney) values (2,1,2,'常温库',5,2,3,'2026-02-10','2026-06-01','P2',null,0,0.3)"_s,
        u"insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,CabinetName,InStockTotal,InPrice,RetailMoney,InStockTime,ValidTime,"
        "PasselNO) values (3,1,1,'常温库',4,2.5,3,'2026-02-11','2027-01-01','P1')"_s,
        u"insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,CabinetName,InStockTotal,InPrice,RetailMoney,InStockTime,ValidTime,"
        "PasselNO) values (4,2,2,'常温库',7,1,2,'2026-03-01','2026-03-01','P4')"_s,
        u"insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,CabinetName,InStockTotal,InPrice,RetailMoney,InStockTime,ValidTime,"
        "PasselNO) values (5,3,1,'冷库',1,1,1.5,'2026-03-02','2028-01-01','P5')"_s,
        u"insert into DrugPart (Part_ID,Drug_ID,PartName,PartSpec,PartUnit,PartAmount) values (1,1,'阿莫西林胶囊(粒)','0.25g','粒',24)"_s,
        u"insert into DrugPart (Part_ID,Drug_ID,PartName,PartSpec,PartUnit,PartAmount) values (2,2,'维C银翘片(片)','1片','片',12)"_s,
        u"insert into PartStockInfo (AutoIndex,Stock_ID,Part_ID,InPrince,OutPrice,StockAmount,Cabinet) values (1,1,1,0.1,0.2,20,'冷库')"_s,
        u"insert into PartStockInfo (AutoIndex,Stock_ID,Part_ID,InPrince,OutPrice,StockAmount,Cabinet) values (2,4,2,0.1,0.25,6,'常温库')"_s};
    // All rows go through the command provider in order. Suppliers and drugs come before the
    // batches and packs that refer to them.
    for (const QString &sql : statements)
        m_shop->connection().execute(kProvider, sql);
}

void TestStockValuationQuery::cleanupTestCase()
{
    // Releases the shared shop after the last slot.
    m_shop.reset();
}

void TestStockValuationQuery::conditions_data()
{
    QTest::addColumn<StockFilter>("filter");
    QTest::addColumn<QStringList>("ids");
    // Starts from a filter whose category, sub-category, kind and zone are all "全部", which the
    // statements treat as no restriction. Each row then changes only the fields it tests.
    const auto with = [](auto change) {
        StockFilter f;
        f.drugType = f.drugType1 = f.drugKind = u"全部"_s;
        f.zone = u"全部"_s;
        change(f);
        return f;
    };
    const QStringList all{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s};
    QTest::newRow("nothing chosen") << with([](StockFilter &) {}) << all;
    // The leading space is dropped and the code matched case-insensitively as a prefix, so " amx"
    // finds AMXLJN, the code of batches 1–3.
    QTest::newRow("pinyin, any case") << with([](StockFilter &f) { f.pinyinCode = u" amx"_s; }) << QStringList{u"1"_s, u"2"_s, u"3"_s};
    // With "%" as the like prefix the code matches anywhere. "yq" then finds only WCYQP, which
    // belongs to batch 4.
    QTest::newRow("pinyin with the like prefix") << with([](StockFilter &f) { f.likePrefix = u"%"_s; f.pinyinCode = u"yq"_s; })
                                                 << QStringList{u"4"_s};
    QTest::newRow("bar code") << with([](StockFilter &f) { f.barCode = u"6902"_s; }) << QStringList{u"4"_s};
    // Filters on the stock-in date with both ends included: batch 2 arrives on the first day and
    // batch 4 on the last.
    QTest::newRow("购进日") << with([](StockFilter &f) {
        f.dateRange = true;
        f.from = QDate(2026, 2, 10);
        f.to = QDate(2026, 3, 1);
    }) << QStringList{u"2"_s, u"3"_s, u"4"_s};
    // Filters on expiry instead: batch 2 expires on the range's last day and is kept, so the end
    // is inclusive.
    QTest::newRow("有效日") << with([](StockFilter &f) {
        f.dateRange = true;
        f.dateKind = StockFilter::DateKind::Expiry;
        f.from = QDate(2026, 1, 1);
        f.to = QDate(2026, 6, 1);
    }) << QStringList{u"2"_s, u"4"_s};
    // A commission row keeps batches with a DeDuctMoney, and only batch 1 has one (0.5). A rebate
    // row keeps batches with a ReturnMoney, and only batch 2 has one (0.3).
    QTest::newRow("提成药品") << with([](StockFilter &f) { f.commission = StockFilter::Commission::Commission; }) << QStringList{u"1"_s};
    QTest::newRow("返利药品") << with([](StockFilter &f) { f.commission = StockFilter::Commission::Rebate; }) << QStringList{u"2"_s};
    QTest::newRow("number prefix") << with([](StockFilter &f) { f.drugNo = u"02"_s; }) << QStringList{u"4"_s, u"5"_s};
    // The quote must be escaped in the generated SQL, or the statement would break instead of
    // returning batch 5.
    QTest::newRow("a quote in a name") << with([](StockFilter &f) { f.drugName = u"O'Neil"_s; }) << QStringList{u"5"_s};
    QTest::newRow("category") << with([](StockFilter &f) { f.drugType = u"中成药"_s; }) << QStringList{u"4"_s, u"5"_s};
    QTest::newRow("sub-category") << with([](StockFilter &f) { f.drugType1 = u"补益药"_s; }) << QStringList{u"5"_s};
    QTest::newRow("kind") << with([](StockFilter &f) { f.drugKind = u"处方药"_s; }) << QStringList{u"1"_s, u"2"_s, u"3"_s};
    // imported 1 keeps drugs with DrugNation '1' (drug 1), and 2 keeps the others (drugs 2 and 3).
    QTest::newRow("进口药") << with([](StockFilter &f) { f.imported = 1; }) << QStringList{u"1"_s, u"2"_s, u"3"_s};
    QTest::newRow("非进口药") << with([](StockFilter &f) { f.imported = 2; }) << QStringList{u"4"_s, u"5"_s};
    QTest::newRow("warehouse") << with([](StockFilter &f) { f.cabinet = u"冷库"_s; }) << QStringList{u"1"_s, u"5"_s};
    QTest::newRow("zone") << with([](StockFilter &f) { f.zone = u"A区"_s; }) << QStringList{u"1"_s, u"2"_s, u"3"_s};
    // The surrounding spaces are dropped and the condition is used as typed. Batches 1, 2 and 4
    // hold 10, 5 and 7 units, all at least 5.
    QTest::newRow("高级 as typed") << with([](StockFilter &f) { f.advanced = u" InstockTotal>=5 "_s; })
                                   << QStringList{u"1"_s, u"2"_s, u"4"_s};
    // The advanced text is parenthesised, so its "or" cannot escape the warehouse condition.
    // Cold-store batch 1 passes on quantity, and batch 5 on DrugNo 0202001.
    QTest::newRow("高级 alternatives stay within the warehouse") << with([](StockFilter &f) {
        f.cabinet = u"冷库"_s;
        f.advanced = u"InstockTotal>=5 or DrugNo like '02%'"_s;
    }) << QStringList{u"1"_s, u"5"_s};
    // A trailing "--" comment must not swallow the invoice condition after it. Batch 1 (invoice X)
    // drops out, leaving batches 2 and 4 of the quantity rule.
    QTest::newRow("高级 ending in a comment keeps the conditions after it") << with([](StockFilter &f) {
        f.advanced = u"InstockTotal>=5 -- 库存多的"_s;
        f.userInvoiceNo = u"X"_s;
    }) << QStringList{u"2"_s, u"4"_s};
    // Batch 1 carries invoice X and is excluded. Batches with a null invoice survive, so the
    // comparison has to let nulls through.
    QTest::newRow("hidden invoice keeps batches without a code") << with([](StockFilter &f) { f.userInvoiceNo = u"X"_s; })
                                                                 << QStringList{u"2"_s, u"3"_s, u"4"_s, u"5"_s};
    // insurance 1 keeps ybflag '0' (drug 2) and also the null flag of drug 3.
    QTest::newRow("非医保药品, empty flag included") << with([](StockFilter &f) { f.insurance = 1; }) << QStringList{u"4"_s, u"5"_s};
    QTest::newRow("医保药品") << with([](StockFilter &f) { f.insurance = 2; }) << QStringList{u"1"_s, u"2"_s, u"3"_s};
    QTest::newRow("常规养护") << with([](StockFilter &f) { f.maintenanceWay = 1; }) << QStringList{u"1"_s, u"2"_s, u"3"_s};
    // maintenanceWay 1 matches yhfs '0' (drug 1) and 2 matches yhfs '1' (drug 2). Way 3 looks for
    // code 2, which no drug has, and drug 3's empty yhfs matches none of the three.
    QTest::newRow("重点养护") << with([](StockFilter &f) { f.maintenanceWay = 2; }) << QStringList{u"4"_s};
    QTest::newRow("不需养护 is the code 2 only") << with([](StockFilter &f) { f.maintenanceWay = 3; }) << QStringList{};
    QTest::newRow("双轨制处方") << with([](StockFilter &f) { f.prescriptionClass = 2; }) << QStringList{u"4"_s};
    // With a supplier key given, the rows come from supplier 1's batches 1, 3 and 5.
    QTest::newRow("supplier by its listed key") << with([](StockFilter &f) {
        f.name = u"甲公司"_s;
        f.supplierId = u"1"_s;
    }) << QStringList{u"1"_s, u"3"_s, u"5"_s};
    // A supplier name with no key and no matching supplier yields no batches at all, not every
    // batch.
    QTest::newRow("supplier not listed") << with([](StockFilter &f) { f.name = u"丁公司"_s; }) << QStringList{};
    // A maker name matches any part of Manufacturer, so "乙" finds drug 2 and its batch 4.
    QTest::newRow("maker by a part of its name") << with([](StockFilter &f) {
        f.nameKind = StockFilter::NameKind::Maker;
        f.name = u"乙"_s;
    }) << QStringList{u"4"_s};
}

void TestStockValuationQuery::conditions()
{
    QFETCH(StockFilter, filter);
    QFETCH(QStringList, ids);
    // Appends the generated clause to a select over ViewStockTotal_OK. The clause must therefore
    // begin with its own " Where".
    QCOMPARE(rows(u"select stock_id from ViewStockTotal_OK"_s + StockValuationQuery::conditions(filter) + u" order by stock_id"_s), ids);
}

void TestStockValuationQuery::conditionsKeepTheirOrder()
{
    StockFilter f;
    f.pinyinCode = u"a"_s;
    f.cabinet = u"冷库"_s;
    f.advanced = u"1=1"_s;
    f.userInvoiceNo = u"X"_s;
    f.name = u"乙"_s;
    f.nameKind = StockFilter::NameKind::Maker;
    // The conditions come out in a fixed order, whatever order the fields were set in. A default
    // StockFilter adds no category or kind conditions.
    QCOMPARE(StockValuationQuery::conditions(f), u" Where Upper(PY_Code) like 'A%' and CabinetName='冷库' and (1=1) and InVoiceNo<>'X'"
                                                 " and Manufacturer like '%乙%'"_s);
}

void TestStockValuationQuery::advancedConditionErrorsReachTheCaller()
{
    StockFilter f;
    f.advanced = u"InstockTotal >>> 1"_s;
    // A malformed advanced condition is passed to the database unchanged, and its error reaches
    // the caller as a DataError when the statement runs.
    QVERIFY_THROWS_EXCEPTION(DataError, rows(StockValuationQuery::statement(StockValuationQuery::Shape::Normal, f)));
}

void TestStockValuationQuery::shapes_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("expected");
    const int batchFree = int(StockValuationQuery::Shape::BatchFree);
    const int maintenance = int(StockValuationQuery::Shape::Maintenance);
    // For batch-free rows, batches 1 and 2 merge into 15 units at 2, giving cost 30 and gain 15 ×
    // 3 − 30 = 15. Batch 3 gives 4 × 2.5 = 10 with gain 12 − 10 = 2, drug 2 gives 7 with gain 7,
    // and drug 3 gives 1 with gain 0.5.
    const int normal = int(StockValuationQuery::Shape::Normal);
    // Batches 1 and 2 share the prices across warehouses and suppliers; 3 is dearer.
    QTest::newRow("batch-free merges equal prices") << batchFree << QString()
        << u"select DrugNo,InstockTotal,InPrice,Cost,Gain from (%1) R order by DrugNo,InPrice"_s
        << QStringList{u"0101001|15|2|30|15"_s, u"0101001|4|2.5|10|2"_s, u"0201001|7|1|7|7"_s, u"0202001|1|1|1|0.5"_s};
    // Batches 1 and 3 share batch number and expiry in two warehouses.
    QTest::newRow("maintenance merges warehouses of a batch") << maintenance << QString()
        << u"select DrugNo,PasselNO,InstockTotal from (%1) R order by DrugNo,PasselNO"_s
        << QStringList{u"0101001|P1|14"_s, u"0101001|P2|5"_s, u"0201001|P4|7"_s, u"0202001|P5|1"_s};
    // Without merging, each of the five batches keeps its own row and warehouse.
    QTest::newRow("normal: one row per batch") << normal << QString() << u"select DrugNo,CabinetName,InstockTotal from (%1) R order by InstockTotal"_s
        << QStringList{u"0202001|冷库|1"_s, u"0101001|常温库|4"_s, u"0101001|常温库|5"_s, u"0201001|常温库|7"_s, u"0101001|冷库|10"_s};
    // Dropping batch 1's invoice X removes it from every shape. Normal keeps 4 batches, batch-free
    // sums 5 + 4 + 7 + 1 = 17, and maintenance leaves P1 with batch 3's 4 units only.
    QTest::newRow("normal without the hidden invoice") << normal << u"X"_s << u"select count(*) from (%1) R"_s << QStringList{u"4"_s};
    QTest::newRow("batch-free without the hidden invoice") << batchFree << u"X"_s << u"select Sum(InstockTotal) from (%1) R"_s
                                                           << QStringList{u"17"_s};
    QTest::newRow("maintenance without the hidden invoice") << maintenance << u"X"_s
        << u"select InstockTotal from (%1) R where PasselNO='P1'"_s << QStringList{u"4"_s};
}

void TestStockValuationQuery::shapes()
{
    QFETCH(int, shape);
    QFETCH(QString, invoice);
    QFETCH(QString, sql);
    QFETCH(QStringList, expected);
    StockFilter filter;
    filter.userInvoiceNo = invoice;
    // Each sql template wraps the shape's statement as a subquery through %1.
    QCOMPARE(rows(sql.arg(StockValuationQuery::statement(StockValuationQuery::Shape(shape), filter).text())), expected);
}

void TestStockValuationQuery::valuedColumns()
{
    // The normal shape's columns and their values: tax-inclusive price from the drug's rate, an
    // empty rate as 0.
    const QString sql = StockValuationQuery::statement(StockValuationQuery::Shape::Normal, StockFilter()).text();
    // Both the column list's start and its ending before FROM are fixed, because report templates
    // bind to these column names.
    QVERIFY(sql.startsWith(u"SELECT DrugNo,DrugName,DrugSpec,CabinetName,InstockTotal,InPrice,shlv,hshj,RetailMoney,"_s));
    QVERIFY(sql.contains(u",ybflag,zfbl  FROM ViewStockTotal_OK"_s));
    // hshj is InPrice × (1 + shlv/100): 2 × 1.13 = 2.26 and 2.5 × 1.13 = 2.825, while drug 2's
    // null rate counts as 0 and gives 1. Cost and Moeny are quantity times the purchase and retail
    // prices, for example 10 × 2 = 20 and 10 × 3 = 30 with gain 10.
    QCOMPARE(rows(u"select shlv,hshj,Cost,Moeny,Gain,Supplyer from ("_s + sql + u") R where PasselNO in ('P1','P4') order by Cost"_s),
             (QStringList{u"0|1|7|14|7|乙公司"_s, u"13|2.825|10|12|2|甲公司"_s, u"13|2.26|20|30|10|甲公司"_s}));
}

void TestStockValuationQuery::splitPack_data()
{
    QTest::addColumn<SplitPackFilter>("filter");
    QTest::addColumn<QStringList>("packs");
    const auto with = [](auto change) {
        SplitPackFilter f;
        f.drugType = f.drugType1 = f.drugKind = u"全部"_s;
        change(f);
        return f;
    };
    // Pack 1 has 20 units at 0.1 and 0.2, giving cost 2, money 4 and gain 2. Pack 2 has 6 units at
    // 0.1 and 0.25, giving 0.6, 1.5 and 0.9. Each pack's supplier comes from its batch.
    QTest::newRow("all") << with([](SplitPackFilter &) {}) << QStringList{u"1|阿莫西林胶囊(粒)|2|4|2|甲公司"_s, u"2|维C银翘片(片)|0.6|1.5|0.9|乙公司"_s};
    QTest::newRow("name") << with([](SplitPackFilter &f) { f.partName = u"维C"_s; }) << QStringList{u"2|维C银翘片(片)|0.6|1.5|0.9|乙公司"_s};
    QTest::newRow("category") << with([](SplitPackFilter &f) { f.drugType = u"西药"_s; }) << QStringList{u"1|阿莫西林胶囊(粒)|2|4|2|甲公司"_s};
    QTest::newRow("kind") << with([](SplitPackFilter &f) { f.drugKind = u"非处方药"_s; }) << QStringList{u"2|维C银翘片(片)|0.6|1.5|0.9|乙公司"_s};
    QTest::newRow("pinyin") << with([](SplitPackFilter &f) { f.pinyinCode = u"amx"_s; }) << QStringList{u"1|阿莫西林胶囊(粒)|2|4|2|甲公司"_s};
    QTest::newRow("number") << with([](SplitPackFilter &f) { f.drugNo = u"0201"_s; }) << QStringList{u"2|维C银翘片(片)|0.6|1.5|0.9|乙公司"_s};
}

void TestStockValuationQuery::splitPack()
{
    QFETCH(SplitPackFilter, filter);
    QFETCH(QStringList, packs);
    // No hidden-invoice condition on this tab: pack 1 sits on batch 1 of the code "X".
    const QString sql = StockValuationQuery::splitPackStatement(filter).text();
    // The split-pack statement must not filter on the hidden invoice, or pack 1, which sits on
    // batch 1 with invoice X, would vanish.
    QVERIFY(!sql.contains(u"InVoiceNo"_s));
    QCOMPARE(rows(u"select AutoIndex,PartName,Round(Cost,2),Round(Money,2),Round(Gain,2),Name from ("_s + sql + u") R order by AutoIndex"_s),
             packs);
}

void TestStockValuationQuery::splitPackDeleteTakesOnlyThePack()
{
    // Runs after splitPack in slot order, because it removes pack 1 from the shared shop. The
    // batch's own quantity of 10 must stay untouched.
    StockValuationQuery::deleteSplitPack(m_shop->connection(), 1);
    QCOMPARE(rows(u"select AutoIndex from PartStockInfo"_s), QStringList{u"2"_s});
    QCOMPARE(rows(u"select InStockTotal from Stock where Stock_ID=1"_s), QStringList{u"10"_s});
}

// A stock-in writes the line's retail price to the stock-in record and, when asked, to the drug,
// but none to the batch: its batches are valued at the drug's price, a batch that carries a price
// of its own (as a transfer's part batch does) at that one.
void TestStockValuationQuery::stockInBatchesAreValuedAtTheirDrugsPrice()
{
    // Uses its own shop, so the stock-in posting does not disturb the shared fixture.
    test::AccountSetFixture shop;
    SocketConnection &c = shop.connection();
    for (const QString &sql : {u"insert into SupplyerInfo (Supplyer_ID,Name) values (1,'康达医药')"_s,
                               u"insert into DrugInfo (Drug_ID,DrugNo,DrugName,DrugType,RetailMoney,ShlV,DeDuctMoney) "
                               "values (1,'0001','阿莫西林','西药',20,13,1.5)"_s,
                               u"insert into DrugInfo (Drug_ID,DrugNo,DrugName,DrugType,RetailMoney) values (2,'0002','板蓝根','中成药',12)"_s})
        c.execute(kProvider, sql);
    StockInBill bill;
    bill.warehouse = u"药房"_s;
    bill.warehouseId = 1;
    bill.supplier = u"康达医药"_s;
    bill.supplierId = 1;
    bill.date = QDate::currentDate();
    bill.handler = u"张三"_s;
    bill.totalQuantity = u"15"_s;
    const auto line = [&bill](const QString &drug, const QString &quantity, const QString &price, const QString &amount,
                              const QString &taxRate, const QString &taxPrice) {
        using namespace StockInColumn;
        StockInLine l;
        // Line numbers follow the order the lines are added, starting at 1.
        l.row = int(bill.lines.size()) + 1;
        l.setCell(DrugId, drug);
        l.setCell(DrugNo, u"000"_s + drug);
        l.setCell(ValidTime, QDate::currentDate().addYears(2).toString(u"yyyyMMdd"_s));
        l.setCell(PasselNo, u"B"_s + drug);
        l.setCell(Quantity, quantity);
        l.setCell(Price, price);
        l.setCell(Amount, amount);
        l.setCell(TaxRate, taxRate);
        l.setCell(TaxPrice, taxPrice);
        l.setCell(Retail, u"25"_s); // the line's prices, kept in the stock-in record only
        l.setCell(Trade, u"22"_s);
        l.setCell(Member, u"23"_s);
        l.setCell(Quality, u"合格"_s);
        bill.lines << l;
    };
    // Drug 1 takes 10 units at 8.5 (85) with a 13 % rate. Drug 2 takes 5 units at 6 (30) untaxed.
    line(u"1"_s, u"10"_s, u"8.5"_s, u"85"_s, u"13"_s, u"9.605"_s);
    line(u"2"_s, u"5"_s, u"6"_s, u"30"_s, u"0"_s, u"6"_s);
    // Posting is attempted only after the bill passes its check against the server's time.
    const StockInCheck check = StockInPosting::checkPosting(bill, serverNow(c));
    QVERIFY2(check.ok, qPrintable(check.message));
    StockInPosting(c, test::AccountSetFixture::kAdminId, u"管理员"_s).post(bill, false);
    // Both posted batches have no retail price of their own, so the valuation has to fall back on
    // the drug's price.
    QCOMPARE(test::queryRows(c, u"select count(*) from Stock where RetailMoney is null"_s), QStringList{u"2"_s});
    // A batch with its own retail price of 22 and the same batch number B1 as the posted drug-1
    // batch.
    c.execute(kProvider, u"insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,CabinetName,InStockTotal,InPrice,RetailMoney,PasselNO) "
                         "values (900,1,1,'药房',2,8.5,22,'B1')"_s);

    const auto valued = [&c](const Sql &sql, const QString &columns) {
        return test::queryRows(c, u"select "_s + columns + u" from ("_s + sql.text() + u") R order by DrugNo, RetailMoney"_s);
    };
    StockFilter all;
    // The posted batch is valued at the drug's 20: 10 × 20 = 200 against cost 85, gain 115. Batch
    // 900 uses its own 22: 2 × 22 = 44 against 17, gain 27. Drug 2 gives 5 × 12 = 60 against 30.
    QCOMPARE(valued(StockValuationQuery::statement(StockValuationQuery::Shape::Normal, all), u"DrugNo,RetailMoney,Cost,Moeny,Gain"_s),
             (QStringList{u"0001|20|85|200|115"_s, u"0001|22|17|44|27"_s, u"0002|12|30|60|30"_s}));
    // The batch-free shape keeps the two drug-1 batches apart, because their retail prices differ
    // (20 and 22).
    QCOMPARE(valued(StockValuationQuery::statement(StockValuationQuery::Shape::BatchFree, all), u"DrugNo,RetailMoney,InstockTotal,Gain"_s),
             (QStringList{u"0001|20|10|115"_s, u"0001|22|2|27"_s, u"0002|12|5|30"_s}));
    // 提成药品: the drug's commission marks its stock-in batches.
    StockFilter commission;
    commission.commission = StockFilter::Commission::Commission;
    // Drug 1's DeDuctMoney of 1.5 marks both its batches, the posted one and batch 900, which
    // share the number B1.
    QCOMPARE(valued(StockValuationQuery::statement(StockValuationQuery::Shape::Normal, commission), u"DrugNo,PasselNO"_s),
             (QStringList{u"0001|B1"_s, u"0001|B1"_s}));
    // The stock per tax rate: retail value less the cost with tax, 13 % of 102 on 244 at 13 %.
    TaxRateStockInput everything;
    everything.category = everything.category2 = everything.kind = u"全部"_s;
    // At 13 % the retail value is 200 + 44 = 244 and the cost 85 + 17 = 102. Gain is 244 − 102 =
    // 142, and Gain2 is 244 − 102 × 1.13 = 128.74. The untaxed drug's two gains are equal.
    QCOMPARE(test::queryRows(c, u"select shlv,Gain,Gain2 from ("_s + TaxRateStatistics::stockStatement(everything).text() + u") R order by shlv"_s),
             (QStringList{u"0|30|30"_s, u"13|142|128.74"_s}));
}

QWN_TEST_GUILESS_MAIN(TestStockValuationQuery)
#include "tst_stockvaluationquery.moc"
