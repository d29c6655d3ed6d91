/*
 * Tests RegulatorUpload's bookkeeping in the account set. This covers the hand-chosen stock list
 * in ztc_ypkc, the stored conditions in sqlSetStr, withdrawing check dates, the generation log in
 * sjscrq, and the enterprise code from FDAEnterprise. init builds two drugs and three batches,
 * batch 3 with no stock, plus an earlier hand choice for Stock_ID 9, which matches no batch. Each
 * test checks the results with raw queries through the fixture's connection.
 */
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "gsp/RegulatorUpload.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;
using namespace Qt::StringLiterals;

namespace {
const QString kProvider = QStringLiteral("CommandQry");
}

// What the regulator export keeps in the account set, over a small shop: two batches in stock of
// two categories and one sold out, one batch chosen by hand before.
class TestRegulatorUpload : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void chooseAllReplacesTheChoice_data();
    void chooseAllReplacesTheChoice();
    void failedChoiceKeepsTheEarlierOne();
    void oneBatchIsChosenAndTakenBack();
    void memosAreStoredOncePerName();
    void withdrawClearsTheRightCheckDate_data();
    void withdrawClearsTheRightCheckDate();
    void generationsAreLoggedAndCleared();
    void enterpriseCode();

private:
    // No catch here: a failing statement throws DataError out of the test.
    void run(const QString &sql) { m_shop->connection().execute(kProvider, sql); }
    QStringList rows(const QString &sql) { return test::queryRows(m_shop->connection(), sql); }

    std::unique_ptr<test::AccountSetFixture> m_shop;
};

void TestRegulatorUpload::init()
{
    m_shop = std::make_unique<test::AccountSetFixture>();
    run(u"insert into DrugInfo (Drug_ID,DrugName,DrugType,DrugKind,PassNo) values (1,'阿莫西林','西药','处方药','H1')"_s);
    run(u"insert into DrugInfo (Drug_ID,DrugName,DrugType,DrugKind,PassNo) values (2,'板蓝根','中成药','非处方药','Z2')"_s);
    run(u"insert into Stock (Stock_ID,Drug_ID,InStockTotal,PasselNO) values (1,1,5,'P1')"_s);
    run(u"insert into Stock (Stock_ID,Drug_ID,InStockTotal,PasselNO) values (2,2,6,'P2')"_s);
    // Batch 3 has zero stock; every chooseAll case shows it is never chosen.
    run(u"insert into Stock (Stock_ID,Drug_ID,InStockTotal,PasselNO) values (3,1,0,'P3')"_s);
    // The earlier hand choice. chooseAll must remove it, and a failed chooseAll must keep it.
    run(u"insert into ztc_ypkc (tym,Stock_ID) values ('手选',9)"_s);
}

void TestRegulatorUpload::cleanup()
{
    m_shop.reset();
}

void TestRegulatorUpload::chooseAllReplacesTheChoice_data()
{
    QTest::addColumn<QString>("condition"); // the drug-stock page's stored condition
    QTest::addColumn<QStringList>("chosen");
    // Columns are Stock_ID, name, stock, a second quantity (always 0 here), batch, approval number
    // and DrugKind. Row 9 is gone, so the old choice was replaced, not added to.
    QTest::newRow("no condition: every batch in stock")
        << QString() << QStringList{u"1|阿莫西林|5|0|P1|H1|处方药"_s, u"2|板蓝根|6|0|P2|Z2|非处方药"_s};
    // Batch 3 is also 西药 but has no stock. The single expected row shows the in-stock rule still
    // holds across both alternatives of the or.
    QTest::newRow("alternatives stay together") << u"DrugType='西药' or DrugType='中药'"_s << QStringList{u"1|阿莫西林|5|0|P1|H1|处方药"_s};
    // When nothing matches, the table ends up empty, which includes the earlier row 9.
    QTest::newRow("nothing matches") << u"DrugType='器械'"_s << QStringList{};
}

void TestRegulatorUpload::chooseAllReplacesTheChoice()
{
    QFETCH(QString, condition);
    QFETCH(QStringList, chosen);
    ExportConditions conditions;
    conditions.ypjxq = condition;
    RegulatorUpload(m_shop->connection()).chooseAll(conditions);
    QCOMPARE(rows(u"select Stock_ID, tym, kcsl, clsl, scph, pzwh, cflb from ztc_ypkc order by Stock_ID"_s), chosen);
}

void TestRegulatorUpload::failedChoiceKeepsTheEarlierOne()
{
    // The choice is emptied, then the condition fails the refill: the emptying is undone too.
    ExportConditions broken;
    broken.ypjxq = u"no_such_column=1"_s;
    // The table is emptied before it is refilled; the check below shows the emptying is rolled
    // back together with the failed refill.
    QVERIFY_THROWS_EXCEPTION(DataError, RegulatorUpload(m_shop->connection()).chooseAll(broken));
    QCOMPARE(rows(u"select Stock_ID, tym from ztc_ypkc"_s), QStringList{u"9|手选"_s});
}

void TestRegulatorUpload::oneBatchIsChosenAndTakenBack()
{
    RegulatorUpload upload(m_shop->connection());
    StockCandidate batch;
    // Leading and trailing spaces are trimmed on storage, and the quote is stored as written.
    batch.name = u" O'Brien 片 "_s;
    batch.packing = u"0.25g"_s;
    batch.unit = u"盒"_s;
    batch.quantity = 2.5;
    batch.manufacturer = u"甲厂"_s;
    batch.batch = u"P1"_s;
    batch.approval = u"H1"_s;
    batch.validTime = u"2027-06-30"_s;
    batch.kind = u"处方药"_s;
    batch.stockId = 1;
    upload.chooseOne(batch);
    // Fields that were not given (spm here, and every field of row 9) come back empty.
    QCOMPARE(rows(u"select Stock_ID, tym, spm, gg, dw, kcsl, clsl, scqy, scph, pzwh, substr(yxq,1,10), cflb from ztc_ypkc order by Stock_ID"_s),
             (QStringList{u"1|O'Brien 片||0.25g|盒|2.5|0|甲厂|P1|H1|2027-06-30|处方药"_s, u"9|手选||||||||||"_s}));

    // Opened through the UserQry provider; openChosen lists both the new choice and the earlier
    // row 9.
    ClientDataSet chosen(&m_shop->connection(), u"UserQry"_s);
    upload.openChosen(chosen);
    QCOMPARE(chosen.recordCount(), 2);
    // Unchoosing works by Stock_ID, here the row that matches no batch.
    upload.unchoose(9);
    QCOMPARE(rows(u"select Stock_ID from ztc_ypkc"_s), QStringList{u"1"_s});
    upload.clearChosen();
    QCOMPARE(rows(u"select count(*) from ztc_ypkc"_s), QStringList{u"0"_s});
}

void TestRegulatorUpload::memosAreStoredOncePerName()
{
    RegulatorUpload upload(m_shop->connection());
    QCOMPARE(upload.memo(u"ypys_set"_s), QString());
    upload.saveMemo(u"ypys_set"_s, u"DrugType='西药'"_s);
    upload.saveMemo(u"cfxs_set"_s, u"DrugKind='处方药'"_s);
    // A second save under the same name replaces the first, so sqlSetStr keeps one row per name.
    // The text is stored untrimmed, but memo returns it trimmed.
    upload.saveMemo(u"ypys_set"_s, u"DrugType='中''成药'  "_s);
    QCOMPARE(rows(u"select Name, sstring from sqlSetStr order by Name"_s),
             (QStringList{u"cfxs_set|DrugKind='处方药'"_s, u"ypys_set|DrugType='中''成药'  "_s}));
    QCOMPARE(upload.memo(u"ypys_set"_s), u"DrugType='中''成药'"_s);
}

void TestRegulatorUpload::withdrawClearsTheRightCheckDate_data()
{
    QTest::addColumn<int>("page");
    // The first value is the StockInfo check date of batch 1, the second the Stock check date of
    // batch 1. Acceptance pages clear StockInfo's, drug maintenance clears Stock's, and
    // FirstSuppliers clears neither.
    QTest::addColumn<QString>("cleared"); // StockInfo's and Stock's check date of batch 1 still set
    using Page = RegulatorExportStatements::Page;
    QTest::newRow("drug acceptance") << int(Page::DrugAcceptance) << u"0|1"_s;
    QTest::newRow("device acceptance") << int(Page::DeviceAcceptance) << u"0|1"_s;
    QTest::newRow("drug maintenance") << int(Page::DrugMaintenance) << u"1|0"_s;
    QTest::newRow("a page without 取消") << int(Page::FirstSuppliers) << u"1|1"_s;
}

void TestRegulatorUpload::withdrawClearsTheRightCheckDate()
{
    QFETCH(int, page);
    QFETCH(QString, cleared);
    run(u"insert into StockInfo (Stock_ID,Drug_ID,CheckDate) values (1,1,'2026-05-03')"_s);
    run(u"insert into StockInfo (Stock_ID,Drug_ID,CheckDate) values (2,2,'2026-05-03')"_s);
    run(u"update Stock set CheckDate='2026-05-04'"_s);
    RegulatorUpload(m_shop->connection()).withdraw(RegulatorExportStatements::Page(page), 1);
    QCOMPARE(rows(u"select (select CheckDate is not null from StockInfo where Stock_ID=1), "
                  "(select CheckDate is not null from Stock where Stock_ID=1)"_s),
             QStringList{cleared});
    // Batch 2's check dates stay set on every page, so withdraw touches only the batch it is
    // given.
    QCOMPARE(rows(u"select count(*) from StockInfo where CheckDate is null and Stock_ID<>1 union all "
                  "select count(*) from Stock where CheckDate is null and Stock_ID<>1"_s),
             (QStringList{u"0"_s, u"0"_s}));
}

void TestRegulatorUpload::generationsAreLoggedAndCleared()
{
    RegulatorUpload upload(m_shop->connection());
    QVERIFY(!upload.lastGeneration().isValid());
    // Arguments are the generation time, the start, the end and the operator. Midnight values are
    // stored as a date alone, and the operator is trimmed, as the expected rows show.
    upload.logGeneration(QDateTime(QDate(2026, 3, 1), QTime(9, 0)), QDateTime(QDate(2026, 2, 1), QTime(0, 0)),
                         QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59)), u" 甲 "_s);
    upload.logGeneration(QDateTime(QDate(2026, 4, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 1), QTime(0, 0)),
                         QDateTime(QDate(2026, 3, 31), QTime(0, 0)), u"乙"_s);
    QCOMPARE(rows(u"select sj_scrq, sj_ksrq, sj_jsrq, sj_czr from sjscrq order by aid"_s),
             (QStringList{u"2026-03-01 09:00:00|2026-02-01|2026-02-28 23:59:59|甲"_s, u"2026-04-01|2026-03-01|2026-03-31|乙"_s}));
    // Equals the generation time of the second log row.
    QCOMPARE(upload.lastGeneration(), QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
    ClientDataSet log(&m_shop->connection(), u"UserQry"_s);
    upload.openLog(log);
    QCOMPARE(log.recordCount(), 2);
    upload.clearLog();
    QCOMPARE(rows(u"select count(*) from sjscrq"_s), QStringList{u"0"_s});
    QVERIFY(!upload.lastGeneration().isValid());
}

void TestRegulatorUpload::enterpriseCode()
{
    RegulatorUpload upload(m_shop->connection());
    run(u"delete from FDAEnterprise"_s);
    // With no FDAEnterprise row the code is empty; a stored code comes back trimmed.
    QCOMPARE(upload.enterpriseCode(), QString());
    run(u"insert into FDAEnterprise (cEnterpriseCode) values (' QY9 ')"_s);
    QCOMPARE(upload.enterpriseCode(), u"QY9"_s);
}

QWN_TEST_MAIN(TestRegulatorUpload)
#include "tst_regulatorupload.moc"
