// Purchase planning on 100,000 drugs, 300,000 batches and 1,000,000 sale lines over a year,
// through the planning statements on the client's connection in-process, each beside the same
// work on raw SQLite (the engine's translation of it, on a copy of the same file; medians):
// - the shortage list: its rebuild and its list (goal: each under 2 s);
// - the sales-driven plan of a month: its rebuild and its list (goal: under 2 s);
// - the shortage check with "不包括" 3 months, top and bottom lists (goal: under 2 s).
//
//   planning_bench [runs]

#include "bench/BenchShop.h"
#include "bench/TranslatedRaw.h"
#include "bench/RowBatch.h"
#include "data/SocketConnection.h"
#include "purchasing/SalesDrivenPlan.h"
#include "purchasing/ShortageGuide.h"
#include "purchasing/StockLimitPlan.h"
#include "tests/support/AccountSetFixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace qwn;

namespace {

// Runs per figure, replaced by the first argument and never below 1.
int g_runs = 3;
// Each drug gets kBatches / kDrugs = 3 batches, and the kSales lines are spread evenly over the
// year from kYearStart.
constexpr int kDrugs = 100000;
constexpr int kBatches = 300000;
constexpr int kSales = 1000000;
const QDate kYearStart(2025, 1, 1);
// Every statement here, the backup included, goes through this provider.
const QString kProvider = QStringLiteral("UserQry");

// Adds two suppliers and then the drugs, batches and sale lines through RowBatch. Each table's
// pending rows are flushed before the next table starts, and statistics are updated at the end.
void fill(SocketConnection &c)
{
    bench::RowBatch inserts(c, kProvider);
    c.execute(kProvider, QStringLiteral("insert into SupplyerInfo (Name,PY_Code,DisUse) values ('华东医药','HDYY',0),('康达医药','KDYY',1)"));
    const QString drugHead = QStringLiteral("insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,Manufacturer,ShlV,LowLevel,UpperLevel,DisUse) values ");
    // Drug i gets DrugNo zero-padded to six digits (42 gives '000042') and one of 300
    // manufacturers. Its limits are 50 and 200, except every seventh drug, which gets 0 and 0.
    // Every hundredth drug has DisUse 1.
    for (int i = 1; i <= kDrugs; ++i)
        inserts.add(drugHead, QStringLiteral("('%1','YP%2','药品%2','10片','药厂%3',13,%4,%5,%6)")
                          .arg(i, 6, 10, QLatin1Char('0'))
                          .arg(i)
                          .arg(i % 300)
                          .arg(i % 7 ? 50 : 0)
                          .arg(i % 7 ? 200 : 0)
                          .arg(i % 100 ? 0 : 1));
    inserts.flush(drugHead);
    const QString stockHead = QStringLiteral("insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,InStockTotal,InPrice,CabinetName) values ");
    // Batch i belongs to drug (i - 1) % kDrugs + 1, so drug 1 holds batches 1, 100,001 and
    // 200,001. Odd batches are from supplier 2 in 药房, even ones from supplier 1 in 西库. Stock is i
    // % 11 * 7, 0 on every eleventh batch, at a price of 5 to 7.
    for (int i = 1; i <= kBatches; ++i)
        inserts.add(stockHead, QStringLiteral("(%1,%2,%3,%4,%5,'%6')")
                           .arg(i)
                           .arg((i - 1) % kDrugs + 1)
                           .arg(1 + i % 2)
                           .arg(i % 11 * 7)
                           .arg(5 + i % 3)
                           .arg(i % 2 ? QStringLiteral("药房") : QStringLiteral("西库")));
    inserts.flush(stockHead);
    const QString saleHead = QStringLiteral("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,SaleAmount) values ");
    for (int i = 0; i < kSales; ++i) {
        // The product is taken in 64 bits, as 999,999 × 7919 exceeds an int; the batch is then
        // brought into 1 to kBatches.
        const int batch = int(qint64(i) * 7919 % kBatches) + 1;
        const qint64 seconds = qint64(i) * 365 * 86400 / kSales;
        // Three lines share each Sale_ID (i / 3), and the amount cycles from 1 to 4.
        inserts.add(saleHead, QStringLiteral("('LS%1','%2',%3,%4,%5)")
                          .arg(i / 3)
                          .arg(QDateTime(kYearStart, QTime(0, 0)).addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                          .arg(batch)
                          .arg((batch - 1) % kDrugs + 1)
                          .arg(1 + i % 4));
    }
    inserts.flush(saleHead);
    c.execute(kProvider, QStringLiteral("exec sp_updatestats"));
}

// Every statement's translation in one transaction, as the connection runs a posting.
void runAll(bench::TranslatedRaw &raw, const QStringList &tsql)
{
    raw.sqlite.run(QStringLiteral("begin immediate"));
    for (const QString &statement : tsql)
        raw.exec(statement);
    raw.sqlite.run(QStringLiteral("commit"));
}

void measureQuery(SocketConnection &c, bench::TranslatedRaw &raw, const char *what, const Sql &tsql)
{
    // Passes the shared helper 2000, the goal in milliseconds that the header gives these lists.
    bench::measureQuery(c, raw, g_runs, what, tsql.text(), 2000);
}

void measureWork(bench::TranslatedRaw &raw, const char *what, const std::function<void()> &work, const QStringList &tsql)
{
    // Only the in-process median is held to the 2000 ms goal; the raw median is printed beside it.
    const bench::Cost client = bench::medianCost(g_runs, [&](int) { work(); });
    bench::printCosts(what, {{"in-process", client}}, bench::medianCost(g_runs, [&](int) { runAll(raw, tsql); }),
                      client.wallMs <= 2000 ? "2000 ms, met" : "2000 ms, MISSED");
}

} // namespace

int main(int argc, char *argv[])
{
    bench::configureSqlite();
    QCoreApplication app(argc, argv);
    if (argc > 1)
        g_runs = std::max(1, std::atoi(argv[1]));
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    std::printf("filling %d drugs, %d batches, %d sale lines...\n", kDrugs, kBatches, kSales);
    std::fflush(stdout);
    fill(c);
    QTemporaryDir rawFolder;
    c.execute(kProvider, QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='planning.bak'"));
    QFile::copy(set.home().path() + QStringLiteral("Backup/planning.bak"), rawFolder.filePath(QStringLiteral("raw.db")));
    bench::TranslatedRaw raw(rawFolder.filePath(QStringLiteral("raw.db")));

    StockLimitPlan limits(c);
    // The raw side runs this statement written out here, not what rebuild sends, so its figure
    // compares like with like only while the two agree.
    const QString rebuildShort =
        QStringLiteral("Insert Into LowLevel(Drug_ID, LowLevel, UpperLevel) select Drug_ID, LowLevel, UpperLevel from (SELECT Drug_ID, LowLevel, "
                       "UpperLevel  FROM (SELECT dbo.DrugInfo.Drug_ID, dbo.DrugInfo.LowLevel, dbo.DrugInfo.UpperLevel, dbo.Stock.InStocktotal "
                       "FROM dbo.DrugInfo RIGHT OUTER JOIN dbo.Stock ON dbo.DrugInfo.Drug_ID = dbo.Stock.Drug_ID) DERIVEDTBL GROUP BY Drug_ID, "
                       "LowLevel, UpperLevel) DERIVEDTBL");
    // The truncate before the insert empties LowLevel, so each raw run rebuilds the list from
    // nothing.
    measureWork(raw, "shortage list: rebuild", [&] { limits.rebuild(StockLimitPlan::List::Short); },
                {QStringLiteral("TrunCate Table LowLevel"), rebuildShort});
    measureQuery(c, raw, "shortage list: list", StockLimitPlan::listSql(StockLimitPlan::List::Short));

    SalesDrivenPlan sales(c);
    const SalesPlanFilter filter;
    // June 2025 lies inside the filled year, whose sale lines run from kYearStart to its end.
    const Sql base = SalesDrivenPlan::salesBase(QDate(2025, 6, 1), QDate(2025, 6, 30), false);
    // The raw insert wraps the base statement as a derived table grouped by Drug_ID, after
    // truncating RetailInGoods.
    measureWork(raw, "sales-driven plan of a month: rebuild", [&] { sales.rebuild(base, filter); },
                {QStringLiteral("TrunCate Table RetailInGoods"),
                 QStringLiteral("Insert Into RetailInGoods(Drug_ID) select Drug_ID from (SELECT Drug_ID from (") + base.text()
                     + QStringLiteral(") viewRetailInGoods group by Drug_ID ) DERIVEDTBL")});
    measureQuery(c, raw, "sales-driven plan of a month: list", SalesDrivenPlan::listSql(base, filter, false, 0));

    // serverDate is the last day of the filled year, so the three months count back from the end
    // of the sales rather than from today.
    ShortageCheck check;
    check.splitBySales = true;
    check.months = 3;
    check.serverDate = QDate(2025, 12, 31);
    measureQuery(c, raw, "shortage check, not sold 3 months: top", ShortageGuide::shortageSql(check, false));
    measureQuery(c, raw, "shortage check, not sold 3 months: bottom", ShortageGuide::shortageSql(check, true));
    // The same check with withSupplier set; check keeps its other fields from the lines above.
    check.withSupplier = true;
    measureQuery(c, raw, "the same with suppliers: top", ShortageGuide::shortageSql(check, false));
    return 0;
}
