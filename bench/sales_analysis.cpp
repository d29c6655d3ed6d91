// The sales analysis, the commission statistics and the tax-rate statistics on a year of sales
// (1,000,000 sale lines over 100,000 drugs and 300,000 batches, each batch also a purchase line),
// through the client's connection in-process, each beside the same statement on raw SQLite in the
// same run (the engine's translation of it, on a copy of the same file; medians of several runs):
// - the view day query of the year (goal under 10 s), the sale-line day query of a month with a
//   supplier (goal under 2 s);
// - 统 计[A] of the year and the tax-rate statistic of the year (goal under 10 s);
// - the commission statistics of a month (goal under 2 s);
// - the tax-rate window's purchases of the year, its stock and its sales of the year;
// - the chart drawn from the 366 days of a year (goal under 300 ms): bound, built and painted.
//
//   sales_analysis [runs] [chart]   (chart: the chart alone)

#include "bench/BenchShop.h"
#include "bench/TranslatedRaw.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "wire/ResultSet.h"
#include "platform/chart/DataSetDayChart.h"
#include "statistics/CommissionStatistics.h"
#include "statistics/SalesAnalysis.h"
#include "statistics/TaxRateStatistics.h"
#include "tests/support/AccountSetFixture.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

using namespace qwn;

namespace {

int g_runs = 3;
constexpr int kSales = 1000000;
const QDate kYearStart(2025, 1, 1);
const QDate kYearEnd(2025, 12, 31);
const QDate kMonthStart(2025, 6, 1);
const QDate kMonthEnd(2025, 6, 30);
const QString kProvider = QStringLiteral("UserQry");

void fill(SocketConnection &c)
{
    bench::fillShop(c);
    c.execute(kProvider, QStringLiteral("insert into SupplyerInfo (Name,PY_Code) values ('华东医药','HDYY'),('康达医药','KDYY')"));
    c.execute(kProvider, QStringLiteral("update DrugInfo set ShlV=CASE WHEN Drug_ID % 3=0 THEN 0 WHEN Drug_ID % 3=1 THEN 13 ELSE 17 END,"
                                        " DrugType=CASE WHEN Drug_ID % 2=0 THEN '西药' ELSE '中成药' END,"
                                        " DrugKind=CASE WHEN Drug_ID % 4=0 THEN '处方药' ELSE '非处方药' END"));
    c.execute(kProvider, QStringLiteral("update Stock set Supplyer_ID=1+Stock_ID % 2, RetailMoney=12.5,"
                                        " InVoiceNo=CASE WHEN Stock_ID % 10=0 THEN 'H' ELSE 'A' END"));
    // Every batch came in on a purchase line of the year, one in fifty of them a return.
    c.execute(kProvider, QStringLiteral("insert into StockInfo (Stock_ID,InStock_ID,Drug_ID,Supplyer_ID,InStockTime,InStockTotal,InPrice,"
                                        "InStockMoney,InVoiceNo,RetailMoney) select Stock_ID,'RK',Drug_ID,Supplyer_ID,'2025-01-01',1000,5,5000,"
                                        "InVoiceNo,12.5 from Stock"));
    c.execute(kProvider, QStringLiteral("update StockInfo set InStockTime=DateAdd(day, Stock_ID % 365, '2025-01-01')"));
    c.execute(kProvider, QStringLiteral("update StockInfo set InStockTotal=-10 where Stock_ID % 50=0"));
    QStringList rows;
    const QString head = QStringLiteral("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,"
                                        "OutPrice,Customer_ID,Oper_ID,Discount,Rt,PayCode) values ");
    for (int i = 0; i < kSales; ++i) {
        const int stock = i % bench::kBatches + 1;
        const qint64 seconds = qint64(i) * 365 * 86400 / kSales;
        rows << QStringLiteral("('LS%1','%2',%3,%4,'药品',%5,%6,5,12.5,0,'%7',%8,%9,1)")
                    .arg(i / 3)
                    .arg(QDateTime(kYearStart, QTime(0, 0)).addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                    .arg(stock)
                    .arg((stock - 1) % bench::kDrugs + 1)
                    .arg(i % 50 ? 1 + i % 4 : -1)
                    .arg(i % 7 ? QStringLiteral("'8'") : QStringLiteral("NULL"))
                    .arg(i % 2 ? QStringLiteral("801") : QStringLiteral("802"))
                    .arg(i % 5 ? 100 : 95)
                    .arg(i % 50 ? 0 : 1);
        if (rows.size() == 1000) {
            c.execute(kProvider, head + rows.join(QLatin1Char(',')));
            rows.clear();
        }
    }
    c.execute(kProvider, QStringLiteral("exec sp_updatestats"));
}

void measure(SocketConnection &c, bench::TranslatedRaw &raw, const char *what, const Sql &tsql, double goalMs = 0)
{
    bench::measureQuery(c, raw, g_runs, what, tsql.text(), goalMs);
}

SalesAnalysisInput days(const QDate &start, const QDate &end)
{
    SalesAnalysisInput input;
    input.start = start;
    input.end = end;
    input.memberClass = QStringLiteral("全部");
    input.writeOff = SalesStatisticsRules::WithoutWriteOffs;
    input.invoiceNo = QStringLiteral("H");
    return input;
}

// The chart of a year's days in each shape: bound to a day table, built and painted.
void measureChart()
{
    ResultSet days;
    days.columns = {{QStringLiteral("SaleTime"), QStringLiteral("datetime")}, {QStringLiteral("TotalMoney"), QStringLiteral("float")}};
    for (int day = 0; day < 366; ++day)
        days << QVariant(QDate(2024, 1, 1).addDays(day).toString(QStringLiteral("yyyy-MM-dd"))) << QVariant(1000.0 + day % 37 * 25.5);
    ClientDataSet table;
    table.setData(days);
    for (int shape = 0; shape < 3; ++shape) {
        DataSetDayChart chart;
        chart.resize(1200, 600);
        chart.setShape(DataSetDayChart::Shape(shape));
        QPixmap picture(chart.size());
        const bench::Cost cost = bench::medianCost(g_runs, [&](int) {
            chart.bind(&table, QStringLiteral("SaleTime"), QStringLiteral("TotalMoney"));
            QPainter painter(&picture);
            chart.render(&painter);
        });
        std::printf("chart of %d days, shape %d: bound, built and painted %.2f ms (cpu %.2f)%s\n", table.recordCount(), shape,
                    cost.wallMs, cost.cpuMs, cost.wallMs <= 300 ? "  goal met" : "  GOAL MISSED");
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    bench::configureSqlite();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1)
        g_runs = std::max(1, std::atoi(argv[1]));
    if (argc > 2 && QByteArray(argv[2]) == "chart") {
        measureChart();
        return 0;
    }
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    std::printf("filling %d drugs, %d batches and purchase lines, %d sale lines...\n", bench::kDrugs, bench::kBatches, kSales);
    std::fflush(stdout);
    fill(c);
    QTemporaryDir rawFolder;
    c.execute(kProvider, QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='analysis.bak'"));
    QFile::copy(set.home().path() + QStringLiteral("Backup/analysis.bak"), rawFolder.filePath(QStringLiteral("raw.db")));
    bench::TranslatedRaw raw(rawFolder.filePath(QStringLiteral("raw.db")));

    const Sql yearDays = SalesAnalysis::dayStatement(days(kYearStart, kYearEnd));
    measure(c, raw, "day query on the view, the year", yearDays, 10000);
    SalesAnalysisInput bySupplier = days(kMonthStart, kMonthEnd);
    bySupplier.name = QStringLiteral("华东医药");
    bySupplier.supplierId = QStringLiteral("1");
    measure(c, raw, "day query on the sale lines, a month, a supplier", SalesAnalysis::dayStatement(bySupplier), 2000);
    CategoryTotalsInput categories;
    categories.start = kYearStart;
    categories.end = kYearEnd;
    categories.writeOff = SalesStatisticsRules::WithoutWriteOffs;
    categories.invoiceNo = QStringLiteral("H");
    measure(c, raw, "统计[A], the year", SalesAnalysis::categoryStatement(categories), 10000);
    TaxRateSalesInput sales;
    sales.start = kYearStart;
    sales.end = kYearEnd;
    sales.writeOff = SalesStatisticsRules::WithoutWriteOffs;
    sales.invoiceNo = QStringLiteral("H");
    measure(c, raw, "sales by tax rate, the year", TaxRateStatistics::salesStatement(sales), 10000);
    measure(c, raw, "reconciliation by tax rate, the year", TaxRateStatistics::reconciliationStatement(sales), 10000);
    CommissionInput commission;
    commission.start = QDateTime(kMonthStart, QTime(0, 0));
    commission.end = QDateTime(kMonthEnd, QTime(23, 59, 59));
    measure(c, raw, "commission statistics, a month", CommissionStatistics::statement(commission), 2000);
    TaxRatePurchaseInput purchases;
    purchases.start = kYearStart;
    purchases.end = kYearEnd;
    purchases.category = purchases.category2 = purchases.kind = QStringLiteral("全部");
    purchases.invoiceNo = QStringLiteral("H");
    measure(c, raw, "purchases by tax rate, the year", TaxRateStatistics::purchaseStatement(purchases), 10000);
    TaxRateStockInput stock;
    stock.category = stock.category2 = stock.kind = QStringLiteral("全部");
    stock.invoiceNo = QStringLiteral("H");
    measure(c, raw, "stock by tax rate", TaxRateStatistics::stockStatement(stock), 10000);
    TaxRateSalesInput ordinary = sales;
    ordinary.insurance = QStringLiteral("非医保药品");
    ordinary.writeOff = SalesStatisticsRules::WithWriteOffs;
    measure(c, raw, "sales by tax rate, ordinary lines, the year", TaxRateStatistics::salesStatement(ordinary), 10000);

    measureChart();
    return 0;
}
