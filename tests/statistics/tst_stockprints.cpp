/*
 * Prints each shipped stock template as a PDF from a one-drug, one-batch, one-pack shop, and
 * checks which strings the printed text shows and which it keeps back. Each data row picks a
 * template, a valuation shape (or the split-pack list), whether the printing user is an
 * administrator, and the strings that must and must not appear. The test slot fills a fresh
 * account set, copies the template into place, opens the valuation query into a dataset, binds
 * that dataset and the template's variables to a report, exports the PDF and searches its
 * extracted text.
 */
#include "data/ClientDataSet.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "statistics/StockValuationQuery.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/GuardedTest.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace qwn;
using namespace Qt::StringLiterals;

// The shipped stock templates print what the stock valuation hands them, purchase prices, cost
// and profit only for an administrator.
class TestStockPrints : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void templatePrints_data();
    void templatePrints();
};

void TestStockPrints::templatePrints_data()
{
    QTest::addColumn<QString>("name");
    // A negative shape selects the split-pack statement and the PartQry data source. Any other
    // value is cast back to a StockValuationQuery::Shape.
    QTest::addColumn<int>("shape"); // -1 the split-pack list
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    const int normal = int(StockValuationQuery::Shape::Normal);
    const int batchFree = int(StockValuationQuery::Shape::BatchFree);
    const int maintenance = int(StockValuationQuery::Shape::Maintenance);
    // Batch P1 holds 10 units bought at 2.5 and retailed at 4. That gives cost 10 × 2.5 = 25.00,
    // money 10 × 4 = 40.00 and gain 40 − 25 = 15.00.
    QTest::newRow("stock, administrator") << u"药品库存报表.frf"_s << normal << true
                                          << QStringList{u"药品类型: 西药"_s, u"P1"_s, u"2.50"_s, u"25.00"_s, u"15.00"_s} << QStringList{};
    // A non-administrator still sees the retail value 40.00, while the purchase price, cost and
    // gain are replaced by "***".
    QTest::newRow("stock, others") << u"药品库存报表.frf"_s << normal << false << QStringList{u"***"_s, u"40.00"_s}
                                   << QStringList{u"2.50"_s, u"25.00"_s, u"15.00"_s};
    // The batch-free shape merges batches, so the batch number P1 must not be printed.
    QTest::newRow("stock count") << u"药品库存报表(无批号).frf"_s << batchFree << false << QStringList{u"实盘数量"_s, u"阿莫西林"_s, u"***"_s}
                                 << QStringList{u"2.50"_s, u"P1"_s};
    QTest::newRow("maintenance") << u"库存药品养护记录报表.frf"_s << maintenance << true
                                 << QStringList{u"某药店【重点养护】库存药品养护记录"_s, u"合格"_s, u"P1"_s, u"华北制药"_s} << QStringList{};
    // The pack holds 20 units at 0.1 bought and 0.2 sold. Its cost of 2.00 is hidden from others,
    // while its value of 4.00 is shown.
    QTest::newRow("split-pack, others") << u"拆零药品库存报表.frf"_s << -1 << false << QStringList{u"阿莫西林(粒)"_s, u"***"_s, u"4.00"_s}
                                        << QStringList{u"2.00"_s};
    QTest::newRow("split-pack, administrator") << u"拆零药品库存报表.frf"_s << -1 << true << QStringList{u"2.00"_s, u"4.00"_s} << QStringList{};
}

void TestStockPrints::templatePrints()
{
    QFETCH(QString, name);
    QFETCH(int, shape);
    QFETCH(bool, admin);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    // Each row gets its own account set, so rows never see each other's inserted data or copied
    // templates.
    test::AccountSetFixture shop;
    for (const char *sql :
         {"insert into DrugInfo (Drug_ID,DrugNo,PY_Code,DrugName,DrugSpec,Manufacturer,DrugType) values (1,'0101','AMXL','阿莫西林','0.25g','华北制药','西药')",
          "insert into Stock (Stock_ID,Drug_ID,PasselNO,InStockTotal,InPrice,RetailMoney,ValidTime,Quality) values (1,1,'P1',10,2.5,4,'2027-01-01','合格')",
          "insert into DrugPart (Part_ID,Drug_ID,PartName,PartUnit) values (1,1,'阿莫西林(粒)','粒')",
          "insert into PartStockInfo (Stock_ID,Part_ID,InPrince,OutPrice,StockAmount) values (1,1,0.1,0.2,20)"})
        shop.connection().execute(u"CommandQry"_s, QString::fromUtf8(sql));
    // The template copy below fails if the account's Reports directory does not exist yet.
    QDir().mkpath(shop.home().path() + u"Reports"_s);
    QVERIFY(QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/") + name, Report::templatePath(name)));
    ClientDataSet data(&shop.connection(), u"UserQry"_s);
    data.setCommandText(shape < 0 ? StockValuationQuery::splitPackStatement({})
                                  : StockValuationQuery::statement(StockValuationQuery::Shape(shape), StockFilter()));
    data.open();
    // If the query returned no rows, the report would print nothing and every "hidden" check would
    // pass vacuously.
    QVERIFY(data.recordCount() > 0);
    DataSetReportSource source(data);
    Report report;
    // The split-pack template reads from a source named PartQry and the stock templates from
    // StockQry.
    report.setDataSource(shape < 0 ? u"PartQry"_s : u"StockQry"_s, &source);
    report.setVariable(u"PartType"_s, u"西药"_s);
    report.setVariable(u"otcPartType"_s, u"全部"_s);
    report.setVariable(u"单位名称"_s, u"某药店【重点养护】"_s);
    report.setVariable(u"合格"_s, u"合格"_s);
    // The two template families spell the administrator flag differently (isShopMan and
    // isShopman), so the name must match the template.
    report.setVariable(shape < 0 ? u"isShopMan"_s : u"isShopman"_s, admin);
    const ReportResult loaded = report.loadTemplate(name, Report::MissingTemplate::Fail);
    QVERIFY2(loaded, qPrintable(loaded.error()));
    const QString pdf = shop.home().path() + u"print.pdf"_s;
    const ReportResult written = report.exportPdf(pdf);
    QVERIFY2(written, qPrintable(written.error()));
    // Checks are substring searches over the extracted PDF text, so a hidden value also fails if
    // it appears inside another number.
    const QString text = test::pdfText(pdf);
    for (const QString &expected : shown)
        QVERIFY2(text.contains(expected), qPrintable(expected + u" not in:\n"_s + text));
    for (const QString &unexpected : hidden)
        QVERIFY2(!text.contains(unexpected), qPrintable(unexpected + u" in:\n"_s + text));
}

QWN_TEST_MAIN(TestStockPrints)
#include "tst_stockprints.moc"
