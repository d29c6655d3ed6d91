/*
 * Tests the stock register and the maintenance records on one account set, which init rebuilds
 * before each test. The register ticks batches through Stock.yhflag and turns ticked batches into
 * yhRecord rows. MaintenanceRecords lists, corrects, clears and deletes those rows. Most
 * operations take the last query's Sql and act on the batches that query returns when it is run,
 * not when it was built; an empty query makes them do nothing.
 */
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "gsp/MaintenanceRecords.h"
#include "gsp/StockRegister.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;
using namespace Qt::StringLiterals;

namespace {

const QString kProvider = QStringLiteral("CommandQry");

// A stock filter that narrows by warehouse (cabinet) name only.
StockFilter warehouse(const QString &name)
{
    StockFilter f;
    f.cabinet = name;
    return f;
}

} // namespace

// The stock register's ticks and record generation and the maintenance records on a shop with
// three drugs of the three ways of maintenance (the third without one) and four batches in two
// warehouses; batch 4 carries the user's hidden-invoice code.
class TestStockRegister : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void registerLeavesNoBatchOut();
    void generationTakesTheTickedBatchesOfTheNewQuery();
    void tickAllActsOnTheQueryAsItStandsNow();
    void generatedRecordsAndRepeats();
    void nothingWithoutALastQuery();

    void recordList_data();
    void recordList();
    void correctionWritesAllSevenFields();
    void correctionRefusesANonDate();
    void clearTakesExactlyTheQuerysRecords();

private:
    // Column values come back joined with '|', and a NULL shows as an empty field (batch 4's unset
    // tick reads "4|").
    QStringList rows(const QString &sql) { return test::queryRows(m_shop->connection(), sql); }
    void execute(const QString &sql) { m_shop->connection().execute(kProvider, sql); }
    void addRecords();

    std::unique_ptr<test::AccountSetFixture> m_shop;
    std::unique_ptr<StockRegister> m_register;
    std::unique_ptr<MaintenanceRecords> m_records;
};

void TestStockRegister::init()
{
    // The register and the records share the fixture's connection, so cleanup releases them before
    // the fixture.
    m_shop = std::make_unique<test::AccountSetFixture>();
    m_register = std::make_unique<StockRegister>(m_shop->connection());
    m_records = std::make_unique<MaintenanceRecords>(m_shop->connection());
    // The drugs' yhfs values are '0', '1' and empty, which the generated records show as 常规养护,
    // 重点养护 and 不需养护. Drugs 1 and 3 are in 冷库. Drug 2 is in 常温库, and so is batch 4 of drug 1.
    const QStringList statements{
        u"insert into DrugInfo (Drug_ID,DrugNo,DrugName,PY_Code,DrugType,DrugKind,yhfs,ybflag,cflb) "
        "values (1,'0101001','阿莫西林胶囊','AMXLJN','西药','处方药','0','1',1)"_s,
        u"insert into DrugInfo (Drug_ID,DrugNo,DrugName,PY_Code,DrugType,DrugKind,yhfs,ybflag,cflb) "
        "values (2,'0201001','维C银翘片','WCYQP','中成药','非处方药','1','0',2)"_s,
        u"insert into DrugInfo (Drug_ID,DrugNo,DrugName,PY_Code,DrugType,DrugKind,yhfs) values (3,'0202001','O''Neil丸','ONW','中成药','非处方药','')"_s,
        u"insert into Stock (Stock_ID,Drug_ID,CabinetName,InStockTotal,PasselNO) values (1,1,'冷库',10,'P1')"_s,
        u"insert into Stock (Stock_ID,Drug_ID,CabinetName,InStockTotal,PasselNO) values (2,2,'常温库',5,'P2')"_s,
        u"insert into Stock (Stock_ID,Drug_ID,CabinetName,InStockTotal,PasselNO) values (3,3,'冷库',3,'P3')"_s,
        u"insert into Stock (Stock_ID,Drug_ID,CabinetName,InStockTotal,PasselNO,InVoiceNo) values (4,1,'常温库',2,'P4','X')"_s};
    for (const QString &sql : statements)
        execute(sql);
}

void TestStockRegister::cleanup()
{
    m_records.reset();
    m_register.reset();
    m_shop.reset();
}

void TestStockRegister::registerLeavesNoBatchOut()
{
    // GSP records are complete whoever is logged in: neither the hidden-invoice code nor the
    // commission choice narrows the register.
    StockFilter f;
    f.userInvoiceNo = u"X"_s;
    f.commission = StockFilter::Commission::Commission;
    const QString sql = StockRegister::statement(f).text();
    QVERIFY(sql.startsWith(u"SELECT yhflag,DrugNo,DrugName,DrugSpec,PassNo,CabinetName,InstockTotal,"_s));
    QVERIFY(sql.contains(u",ybflag,stock_id,yhfs  FROM ViewStockTotal_OK"_s));
    // Batch 4, carrying the hidden-invoice code, is listed too.
    QCOMPARE(rows(u"select stock_id from ("_s + sql + u") R order by stock_id"_s), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
}

void TestStockRegister::generationTakesTheTickedBatchesOfTheNewQuery()
{
    m_register->tick(1, true);
    m_register->tick(2, true);
    m_register->tick(3, true);
    // Unticking batch 3 leaves batch 1 as the only ticked batch in 冷库; batch 2 is ticked but
    // outside the query.
    m_register->tick(3, false);
    const Sql lastQuery = StockRegister::statement(warehouse(u"冷库"_s));
    m_register->generateRecords(lastQuery, QDate(2026, 12, 13), u"张三"_s);
    QCOMPARE(rows(u"select stock_id from yhRecord"_s), QStringList{u"1"_s});
    // Generating records leaves the ticks as they were; batch 4 was never ticked, so its flag
    // stays NULL.
    QCOMPARE(rows(u"select stock_id,yhflag from Stock order by stock_id"_s),
             (QStringList{u"1|1"_s, u"2|1"_s, u"3|0"_s, u"4|"_s}));
}

void TestStockRegister::tickAllActsOnTheQueryAsItStandsNow()
{
    const Sql lastQuery = StockRegister::statement(warehouse(u"常温库"_s));
    // A batch that came after the list was loaded.
    execute(u"insert into Stock (Stock_ID,Drug_ID,CabinetName,InStockTotal) values (5,3,'常温库',1)"_s);
    // Batch 5 was added after the query was built, yet it is ticked, because the query is run at
    // the time of the call.
    m_register->tickAll(lastQuery, true);
    QCOMPARE(rows(u"select stock_id from Stock where yhflag=1 order by stock_id"_s), (QStringList{u"2"_s, u"4"_s, u"5"_s}));
    // An unfiltered query unticks every batch.
    m_register->tickAll(StockRegister::statement(StockFilter()), false);
    QCOMPARE(rows(u"select count(*) from Stock where yhflag=1"_s), QStringList{u"0"_s});
}

void TestStockRegister::generatedRecordsAndRepeats()
{
    const Sql lastQuery = StockRegister::statement(StockFilter());
    m_register->tickAll(lastQuery, true);
    m_register->generateRecords(lastQuery, QDate(2026, 12, 13), u"O'Brien"_s);
    execute(u"update Stock set InStockTotal=0 where Stock_ID=1"_s); // a sale after the record
    // Generating again appends a second set instead of replacing the first. The new record takes
    // the current quantity, so batch 1 has records with 10 and 0.
    m_register->generateRecords(lastQuery, QDate(2026, 12, 13), u"O'Brien"_s);
    // Defaults: both quality fields 合格, the way taken from the drug, 继续销售, the user as inspector,
    // an empty remark.
    const QStringList first{u"1|10|合格|合格|常规养护|继续销售|O'Brien|"_s, u"2|5|合格|合格|重点养护|继续销售|O'Brien|"_s,
                            u"3|3|合格|合格|不需养护|继续销售|O'Brien|"_s, u"4|2|合格|合格|常规养护|继续销售|O'Brien|"_s};
    QStringList both = first;
    both[0] = u"1|0|合格|合格|常规养护|继续销售|O'Brien|"_s;
    both += first;
    // Sorted as strings, "1|0|..." comes before "1|10|...", which matches the order by
    // stock_id,sl.
    std::sort(both.begin(), both.end());
    QCOMPARE(rows(u"select stock_id,sl,wgbz,zl,yhfs,cljg,yhy,remark from yhRecord order by stock_id,sl"_s), both);
    QCOMPARE(rows(u"select distinct yhrq from yhRecord"_s).size(), 1);
    QVERIFY(rows(u"select yhrq from yhRecord"_s).constFirst().startsWith(u"2026-12-13"_s));
}

void TestStockRegister::nothingWithoutALastQuery()
{
    // All four batches are ticked, so an unticking call that acted on anything would show.
    execute(u"update Stock set yhflag=1"_s);
    m_register->tickAll(QString(), false);
    m_register->generateRecords(QString(), QDate(2026, 12, 13), u"张三"_s);
    m_records->clear(QString());
    QCOMPARE(rows(u"select count(*) from Stock where yhflag=1"_s), QStringList{u"4"_s});
    QCOMPARE(rows(u"select count(*) from yhRecord"_s), QStringList{u"0"_s});
}

// Records of 12-12 and 12-13 for batches 1 to 3 and one of 12-01 for batch 4; the record of
// batch 2 was corrected by hand to 常规养护.
void TestStockRegister::addRecords()
{
    const Sql lastQuery = StockRegister::statement(StockFilter());
    m_register->tickAll(lastQuery, true);
    // The first run records all four ticked batches on 12-12. Batch 4 is then unticked, so the
    // 12-13 run covers batches 1 to 3 only.
    m_register->generateRecords(StockRegister::statement(StockFilter()), QDate(2026, 12, 12), u"张三"_s);
    execute(u"update Stock set yhflag=0 where stock_id=4"_s);
    m_register->generateRecords(lastQuery, QDate(2026, 12, 13), u"李四"_s);
    execute(u"update yhRecord set yhrq='2026-12-01' where stock_id=4"_s);
    // After this, batch 2's 12-13 record reads 常规养护, although its drug's way is 重点养护.
    execute(u"update yhRecord set yhfs='常规养护' where stock_id=2 and yhrq='2026-12-13'"_s);
}

void TestStockRegister::recordList_data()
{
    QTest::addColumn<int>("fromDay");
    QTest::addColumn<int>("toDay");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("drugName");
    QTest::addColumn<int>("insurance");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("yesterday and today") << 12 << 13 << QString() << QString() << 0
        << QStringList{u"1|12"_s, u"1|13"_s, u"2|12"_s, u"2|13"_s, u"3|12"_s, u"3|13"_s};
    QTest::newRow("the first day alone") << 12 << 12 << QString() << QString() << 0 << QStringList{u"1|12"_s, u"2|12"_s, u"3|12"_s};
    QTest::newRow("the days between") << 2 << 11 << QString() << QString() << 0 << QStringList{};
    QTest::newRow("hidden invoice batch listed") << 1 << 13 << QString() << QString() << 0
        << QStringList{u"1|12"_s, u"1|13"_s, u"2|12"_s, u"2|13"_s, u"3|12"_s, u"3|13"_s, u"4|01"_s};
    // Batch 2 matches only on 12-13, so the filter reads the way stored in the record, not the
    // drug's.
    QTest::newRow("the record's own way") << 12 << 13 << u"常规养护"_s << QString() << 0 << QStringList{u"1|12"_s, u"1|13"_s, u"2|13"_s};
    QTest::newRow("a quote in a name") << 12 << 13 << QString() << u"O'Neil"_s << 0 << QStringList{u"3|12"_s, u"3|13"_s};
    // Insurance 1 leaves out drug 1, whose ybflag is '1', and keeps drugs 2 and 3.
    QTest::newRow("非医保药品") << 13 << 13 << QString() << QString() << 1 << QStringList{u"2|13"_s, u"3|13"_s};
}

void TestStockRegister::recordList()
{
    QFETCH(int, fromDay);
    QFETCH(int, toDay);
    QFETCH(QString, way);
    QFETCH(QString, drugName);
    QFETCH(int, insurance);
    QFETCH(QStringList, expected);
    addRecords();
    MaintenanceRecordFilter f;
    f.from = QDate(2026, 12, fromDay);
    f.to = QDate(2026, 12, toDay);
    // Every category filter is set to 全部, and an empty way also becomes 全部, so only the dates, the
    // name and insurance narrow the list.
    f.drugType = f.drugType1 = f.drugKind = f.zone = u"全部"_s;
    f.maintenanceWay = way.isEmpty() ? u"全部"_s : way;
    f.drugName = drugName;
    f.insurance = insurance;
    const QString sql = MaintenanceRecords::statement(f).text();
    QVERIFY(sql.startsWith(u"SELECT yhrq,DrugNo,DrugName,"_s));
    // The hidden-invoice code plays no part in the record list.
    QVERIFY(!sql.contains(u"InVoiceNo"_s));
    // substr(yhrq,9,2) takes the day from the stored date: 2026-12-13 gives "13".
    QCOMPARE(rows(u"select stock_id,substr(yhrq,9,2) from ("_s + sql + u") R order by 1,2"_s), expected);
}

void TestStockRegister::correctionWritesAllSevenFields()
{
    addRecords();
    const QString id = rows(u"select AutoID from yhRecord where stock_id=1 and yhrq>='2026-12-13'"_s).constFirst();
    // The day "2026-12-5" is stored as 2026-12-05, the quality " 不合格 " is stored trimmed, and
    // quotes are kept. The quantity sl stays 10.
    m_records->correct(id.toLongLong(), {u"2026-12-5"_s, u"不合格"_s, u" 不合格 "_s, u"重点养护"_s, u"禁止销售"_s, u"O'Hara"_s, u"破损'"_s});
    QCOMPARE(rows(u"select substr(yhrq,1,10),wgbz,zl,yhfs,cljg,yhy,remark,sl from yhRecord where AutoID="_s + id),
             QStringList{u"2026-12-05|不合格|不合格|重点养护|禁止销售|O'Hara|破损'|10"_s});
    // Only the corrected record changed.
    QCOMPARE(rows(u"select count(*) from yhRecord where wgbz='不合格'"_s), QStringList{u"1"_s});
}

void TestStockRegister::correctionRefusesANonDate()
{
    addRecords();
    // Eight digits are read as a day; an impossible date gives a null string.
    QCOMPARE(MaintenanceRecords::typedDayText(u"20261205"_s), u"2026-12-05"_s);
    QCOMPARE(MaintenanceRecords::typedDayText(u"2026-02-30"_s), QString());
    // A day that is not a date makes correct throw, and the record is left unchanged.
    QVERIFY_THROWS_EXCEPTION(DataError, m_records->correct(1, {u"明天"_s, u"合格"_s, u"合格"_s, u"常规养护"_s, u"继续销售"_s, u"x"_s, {}}));
    QCOMPARE(rows(u"select count(*) from yhRecord where yhy='x'"_s), QStringList{u"0"_s});
}

void TestStockRegister::clearTakesExactlyTheQuerysRecords()
{
    addRecords();
    MaintenanceRecordFilter f;
    f.from = QDate(2026, 12, 12);
    f.to = QDate(2026, 12, 13);
    f.cabinet = u"冷库"_s;
    // The range covers 12-12 and 12-13 in 冷库, so the records of batches 1 and 3 go. Batch 2 is in
    // 常温库, and batch 4's record is dated 12-01, so both stay.
    m_records->clear(MaintenanceRecords::statement(f));
    QCOMPARE(rows(u"select stock_id,substr(yhrq,9,2) from yhRecord order by 1,2"_s), (QStringList{u"2|12"_s, u"2|13"_s, u"4|01"_s}));
    // remove deletes the single record with that AutoID.
    m_records->remove(rows(u"select AutoID from yhRecord where stock_id=4"_s).constFirst().toLongLong());
    QCOMPARE(rows(u"select count(*) from yhRecord"_s), QStringList{u"2"_s});
    // Neither clearing nor deleting touches the ticks.
    QCOMPARE(rows(u"select count(*) from Stock where yhflag=1"_s), QStringList{u"3"_s});
}

QWN_TEST_GUILESS_MAIN(TestStockRegister)
#include "tst_stockregister.moc"
