/*
 * Renders the shipped report templates over the rows that the statistics statement builders return
 * for one seeded day, then checks the text of the exported PDF. The data function builds each
 * statement's SQL from the query classes. It pairs that SQL with a template file, the data-set
 * name the template reads, the administrator flag, and the strings that must and must not appear.
 * templatePrints copies the template in and opens a ClientDataSet on the SQL. It binds that data
 * set to the report under the given name, sets the variables the templates read, loads the
 * template and exports a PDF whose text it searches.
 */
#include "data/ClientDataSet.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "statistics/DailySalesStatistics.h"
#include "statistics/SaleLineList.h"
#include "statistics/SalesSummaryQuery.h"
#include "statistics/SalesAnalysis.h"
#include "statistics/SplitPackSales.h"
#include "statistics/TaxRateStatistics.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/GuardedTest.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace qwn;
using Rules = SalesStatisticsRules;

namespace {

// Every seeded row falls on this day, and every statement and the printed end time are bounded by
// it.
const QDate kDay(2026, 12, 1);

// One day of sales: a drug of one supplier sold whole and split, and an insurance header.
struct Shop
{
    test::AccountSetFixture set;

    Shop()
    {
        // The expected strings come from these figures. The sale line is 2 units at out price 12.5
        // and in price 5, 25.00 in all. The split-pack line is 3 pieces at 1.2 with in price 0.5.
        // The drug's ShlV is 13, and the stock-in is 100 units worth 500.
        for (const char *sql :
             {"insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,Manufacturer,ShlV,DrugType) values ('0101','AMXL','阿莫西林','0.25g','华北制药',13,'西药')",
              "insert into SupplyerInfo (Name) values ('华东医药')",
              "insert into UserInfo (UserID,UserName) values ('800','小李')",
              "insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,PasselNO,InStockTotal) values (1,1,1,'P1',100)",
              "insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,OutPrice,Customer_ID,Oper_ID,"
              "Discount,Rt) values ('B1','2026-12-01 10:00:00',1,1,'阿莫西林',2,'8',5,12.5,0,'800',100,0)",
              "insert into PartSaleDetail (Sale_ID,SaleTime,Stock_ID,Part_Id,DrugName,SaleAmount,InPrice,OutPrice,Discount,Oper_ID) "
              "values ('B1','2026-12-01 10:00:00',1,1,'阿莫西林',3,0.5,1.2,100,'800')",
              "insert into sale_yb_head (rq,sfr,ybzf,zje,xjzf) values ('2026-12-01','800',20,25,5)",
              "insert into StockInfo (Stock_ID,InStock_ID,Drug_ID,Supplyer_ID,InStockTime,InStockTotal,InPrice,InStockMoney,RetailMoney) "
              "values (1,'RK1',1,1,'2026-12-01',100,5,500,12.5)"})
            set.connection().execute(QStringLiteral("CommandQry"), QString::fromUtf8(sql));
        // The Reports folder under the fixture's home is created here, because QFile::copy in
        // templatePrints creates no directories of its own.
        QDir().mkpath(set.home().path() + QStringLiteral("Reports"));
    }
};

} // namespace

// The shipped sales templates print what the sales query window hands them.
class TestRetailStatPrints : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void templatePrints_data();
    void templatePrints();
};

void TestRetailStatPrints::templatePrints_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");

    // Both the supplier's name and its key are set, so the summary statement is built over that
    // one supplier, matching the supplier named in the end string.
    SalesSummaryInput summary;
    summary.start = Rules::dayStart(kDay);
    summary.end = Rules::dayEnd(kDay);
    summary.name = QStringLiteral("华东医药");
    summary.supplierId = QStringLiteral("1");
    SaleLineInput lines;
    lines.start = kDay;
    lines.end = kDay;
    SplitPackInput split;
    split.start = Rules::dayStart(kDay);
    split.end = Rules::dayEnd(kDay);
    // This is the end time the templates print, which printEndTime in templatePrints builds from
    // the day, the supplier and the note. The summary rows expect it verbatim.
    const QString end = QStringLiteral("2026-12-01(华东医药)[销售统计不包括冲销数据]");
    // 15.00 is the profit 2 × (12.5 − 5), shown to an administrator.
    QTest::newRow("summary, administrator") << "销售统计表.frf" << "UserQry" << SalesSummaryQuery::statement(summary).text() << true
                                            << QStringList{end, QStringLiteral("阿莫西林"), QStringLiteral("15.00")} << QStringList{};
    // With isShopMan false the profit prints as *** and 15.00 must be absent, while the sales
    // money of 25.00 still shows.
    QTest::newRow("summary, profit hidden") << "销售统计表.frf" << "UserQry" << SalesSummaryQuery::statement(summary).text() << false
                                            << QStringList{QStringLiteral("***"), QStringLiteral("25.00")} << QStringList{QStringLiteral("15.00")};
    QTest::newRow("sale lines") << "销售明细表.frf" << "UserQry" << SaleLineList::statement(lines, 1).text() << true
                                << QStringList{QStringLiteral("B1"), QStringLiteral("25.00")} << QStringList{};
    QTest::newRow("single-track register") << "单轨制处方药销售台帐.frf" << "UserQry" << SaleLineList::statement(lines, 1).text() << true
                                           << QStringList{QStringLiteral("P1"), QStringLiteral("华北制药")} << QStringList{};
    QTest::newRow("dual-track register") << "双轨制处方药登记销售记录表.frf" << "UserQry" << SaleLineList::statement(lines, 1).text() << true
                                         << QStringList{QStringLiteral("处方号"), QStringLiteral("P1")} << QStringList{};
    // 3.60 is 3 × 1.2, the split-pack sale's money.
    QTest::newRow("split-pack summary") << "拆零药品销售统计表.frf" << "UserQry" << SplitPackSales::summaryStatement(split, true).text() << false
                                        << QStringList{QStringLiteral("3.60"), QStringLiteral("***")} << QStringList{};
    // 2.10 equals 3 × (1.2 − 0.5) for the split-pack line.
    QTest::newRow("split-pack lines") << "拆零药品销售明细表.frf" << "UserQry" << SplitPackSales::linesStatement(split).text() << true
                                      << QStringList{QStringLiteral("2.10")} << QStringList{};
    // The insurance template reads the ybQry data set. 20.00 is the seeded header's ybzf, and the
    // cashier's name comes from UserInfo.
    QTest::newRow("insurance") << "医保统计输出.frf" << "ybQry"
                               << DailySalesStatistics::insuranceStatement(kDay, kDay, QString(), false).text() << true
                               << QStringList{QStringLiteral("小李"), QStringLiteral("20.00")} << QStringList{};
    // 付款方式 is not in the data: it comes from the report variable set in templatePrints.
    QTest::newRow("ordinary") << "前台收银员销售统计.frf" << "ptQry"
                              << DailySalesStatistics::ordinaryStatement(kDay, kDay, QString(), QString(), QString()).text() << true
                              << QStringList{QStringLiteral("付款方式: 现金"), QStringLiteral("25.00")} << QStringList{};

    CategoryTotalsInput categories;
    categories.start = categories.end = kDay;
    QTest::newRow("sales per category") << "销售统计分类报表.frf" << "UserQry2" << SalesAnalysis::categoryStatement(categories).text() << true
                                        << QStringList{QStringLiteral("付款方式: 现金"), QStringLiteral("西药"), QStringLiteral("25.00")}
                                        << QStringList{};
    TaxRateSalesInput sales;
    sales.start = sales.end = kDay;
    // 22.12 matches 25 / 1.13 for the drug's ShlV of 13.
    QTest::newRow("sales per tax rate") << "销售统计税率分类报表.frf" << "UserQry22" << TaxRateStatistics::salesStatement(sales).text() << true
                                        << QStringList{QStringLiteral("2026-12-01 至"), QStringLiteral("22.12"), QStringLiteral("25.00")}
                                        << QStringList{};
    TaxRatePurchaseInput purchases;
    purchases.start = purchases.end = kDay;
    purchases.category = purchases.category2 = purchases.kind = QStringLiteral("全部");
    // 565.00 matches the stock-in money of 500 × 1.13. 统计条件 is the variable set in templatePrints.
    QTest::newRow("purchases per tax rate") << "采购统计税率分类报表.frf" << "UserQry" << TaxRateStatistics::purchaseStatement(purchases).text() << true
                                            << QStringList{QStringLiteral("统计条件: 西药|"), QStringLiteral("565.00")} << QStringList{};
    TaxRateStockInput stock;
    stock.category = stock.category2 = stock.kind = QStringLiteral("全部");
    // 100 is the batch's stock quantity. The stock input carries no dates.
    QTest::newRow("stock per tax rate") << "库存统计税率分类报表.frf" << "UserQry2" << TaxRateStatistics::stockStatement(stock).text() << true
                                        << QStringList{QStringLiteral("库存药品税率分类统计"), QStringLiteral("100")} << QStringList{};
}

void TestRetailStatPrints::templatePrints()
{
    QFETCH(QString, name);
    QFETCH(QString, dataSet);
    QFETCH(QString, sql);
    QFETCH(bool, admin);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    Shop shop;
    // QFile::copy fails when the source is absent or the target already exists, and the check
    // stops the row at that point.
    QVERIFY(QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/") + name, Report::templatePath(name)));
    // The data set always runs under the UserQry command. The dataSet column only names it to the
    // report, matching the name the template reads.
    ClientDataSet data(&shop.set.connection(), QStringLiteral("UserQry"));
    data.setCommandText(sql);
    data.open();
    // An empty result would let every hidden-string check pass without testing anything, so rows
    // are required.
    QVERIFY(data.recordCount() > 0);
    DataSetReportSource source(data);
    Report report;
    report.setDataSource(dataSet, &source);
    // Every variable is set for every template, and each template reads only those it uses.
    // isShopMan decides whether profit figures print or are masked.
    report.setVariable(QStringLiteral("StartTime"), QStringLiteral("2026-12-01"));
    report.setVariable(QStringLiteral("EndTime"), SalesSummaryQuery::printEndTime(kDay, QStringLiteral("华东医药"), QStringLiteral("销售统计不包括冲销数据")));
    report.setVariable(QStringLiteral("DrugType"), QStringLiteral("全部"));
    report.setVariable(QStringLiteral("isShopMan"), admin);
    report.setVariable(QStringLiteral("付款方式"), QStringLiteral("现金"));
    report.setVariable(QStringLiteral("统计条件"), QStringLiteral("西药|"));
    // Fail turns a template that cannot be found into an error whose text the check prints.
    const ReportResult loaded = report.loadTemplate(name, Report::MissingTemplate::Fail);
    QVERIFY2(loaded, qPrintable(loaded.error()));
    const QString pdf = shop.set.home().path() + QStringLiteral("print.pdf");
    const ReportResult written = report.exportPdf(pdf);
    QVERIFY2(written, qPrintable(written.error()));
    const QString text = test::pdfText(pdf);
    // Each expected string must occur somewhere in the PDF text, and each hidden one nowhere.
    for (const QString &expected : shown)
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + text));
    for (const QString &unexpected : hidden)
        QVERIFY2(!text.contains(unexpected), qPrintable(unexpected));
}

QWN_TEST_MAIN(TestRetailStatPrints)
#include "tst_retailstatprints.moc"
