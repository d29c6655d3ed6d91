// The stock valuation, the stock register and the maintenance records on a shop-sized account set
// (100,000 drugs, 300,000 batches; warehouse "B" holds every twentieth batch, 15,000; 50,000
// maintenance records over one month), in-process, each beside the same statement on raw SQLite in
// the same run (medians of several runs):
// - the normal shape without filters (goal: within 1.5x raw) and a pinyin key release of a few
//   hundred rows (goal: under 300 ms), the batch-free and the maintenance shapes;
// - ticking every batch of warehouse B and generating their records (goal: under 2 s each);
// - the record list of the month.
// Raw SQLite runs the same statements as the engine translates them (with the engine's
// functions); each figure is the wall clock and the thread's processor time, with ratios.
//
//   stock_valuation [runs]

#include "bench/BenchShop.h"
#include "bench/TranslatedRaw.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "gsp/MaintenanceRecords.h"
#include "gsp/StockRegister.h"
#include "statistics/StockValuationQuery.h"
#include "tests/support/AccountSetFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace qwn;

namespace {

int g_runs = 5;
constexpr int kRecords = 50000;
const QString kProvider = QStringLiteral("CommandQry");

void report(const char *what, bench::Cost ours, bench::Cost raw, const char *goal)
{
    bench::printCosts(what, {{"in-process", ours}}, raw, goal);
}

// Warehouse B, prices and maintenance ways on the drugs, and a month of maintenance records.
void fillValuation(SocketConnection &c)
{
    c.execute(kProvider, QStringLiteral("insert into Cabinet (Name) values ('B')"));
    c.execute(kProvider, QStringLiteral("update Stock set CabinetName='B' where Stock_ID % 20 = 0"));
    c.execute(kProvider, QStringLiteral("update Stock set RetailMoney=12.5, Supplyer_ID=1"));
    c.execute(kProvider, QStringLiteral("update DrugInfo set yhfs=cast(Drug_ID % 3 as varchar(1)), ShlV=13"));
    c.execute(kProvider, QStringLiteral("insert into SupplyerInfo (Supplyer_ID, Name, PY_Code) values (1,'供应商','GYS')"));
    QStringList rows;
    const QString head = QStringLiteral("insert into yhRecord (yhrq,stock_id,sl,wgbz,zl,yhfs,cljg,yhy) values ");
    for (int i = 1; i <= kRecords; ++i) {
        rows << QStringLiteral("('2026-11-%1',%2,1000,'合格','合格','常规养护','继续销售','管理员')").arg(1 + i % 30, 2, 10, QLatin1Char('0')).arg(i * 6);
        if (rows.size() == 1000) {
            c.execute(kProvider, head + rows.join(QLatin1Char(',')));
            rows.clear();
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    bench::configureSqlite();
    QCoreApplication app(argc, argv);
    if (argc > 1)
        g_runs = std::max(1, std::atoi(argv[1]));
    test::AccountSetFixture set;
    SocketConnection &local = set.connection();
    std::printf("filling %d drugs, %d batches, %d maintenance records...\n", bench::kDrugs, bench::kBatches, kRecords);
    std::fflush(stdout);
    bench::fillShop(local);
    fillValuation(local);
    local.execute(kProvider, QStringLiteral("exec sp_updatestats"));

    QTemporaryDir rawFolder;
    local.execute(QStringLiteral("UserQry"), QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='valuation.bak'"));
    QFile::copy(set.home().path() + QStringLiteral("Backup/valuation.bak"), rawFolder.filePath(QStringLiteral("raw.db")));
    bench::TranslatedRaw translated(rawFolder.filePath(QStringLiteral("raw.db")));
    // A statement as the engine translates it, then on raw SQLite.
    const auto rawRun = [&](const QString &tsql) { translated.sqlite.run(translated.translated(tsql)); };

    ClientDataSet result(&local, QStringLiteral("UserQry"));
    const auto open = [&](const Sql &sql) {
        result.close();
        result.setIndexFieldNames(QStringLiteral("DrugName"));
        result.setCommandText(sql);
        result.open();
    };
    using Shape = StockValuationQuery::Shape;
    const auto both = [&](const char *what, const std::function<Sql(int)> &sql, const char *goal) {
        const bench::Cost ours = bench::medianCost(g_runs, [&](int run) { open(sql(run)); });
        const bench::Cost rawCost = bench::medianCost(g_runs, [&](int run) { rawRun(sql(run).text()); });
        report(what, ours, rawCost, goal);
    };
    both("normal shape, no filter", [](int) { return StockValuationQuery::statement(Shape::Normal, StockFilter()); }, "1.5x raw");
    both("normal shape, pinyin key release", [](int run) {
        StockFilter f;
        f.pinyinCode = QString(QChar(u'A' + run % 26)) + QChar(u'B');
        return StockValuationQuery::statement(Shape::Normal, f);
    }, "300 ms");
    std::printf("  (%d rows on the last key release)\n", result.recordCount());
    both("batch-free shape", [](int) { return StockValuationQuery::statement(Shape::BatchFree, StockFilter()); }, "-");
    both("maintenance shape", [](int) { return StockValuationQuery::statement(Shape::Maintenance, StockFilter()); }, "-");

    StockFilter warehouseB;
    warehouseB.cabinet = QStringLiteral("B");
    const Sql lastQuery = StockRegister::statement(warehouseB);
    StockRegister stockRegister(local);
    const bench::Cost tick = bench::medianCost(g_runs, [&](int run) { stockRegister.tickAll(lastQuery, run % 2 == 0); });
    const bench::Cost rawTick = bench::medianCost(g_runs, [&](int run) {
        rawRun(QStringLiteral("update stock set yhflag=%1 where stock_id in (select abc.stock_id from (").arg(run % 2 == 0 ? 1 : 0) + lastQuery.text()
                + QStringLiteral(")ABC)"));
    });
    report("tick-all over 15,000 batches", tick, rawTick, "2 s");
    stockRegister.tickAll(lastQuery, true);
    const bench::Cost generate =
        bench::medianCost(g_runs, [&](int) { stockRegister.generateRecords(lastQuery, QDate(2026, 12, 13), QStringLiteral("管理员")); });
    const bench::Cost rawGenerate = bench::medianCost(g_runs, [&](int) {
        rawRun(QStringLiteral("insert into yhRecord (yhrq,stock_id,sl,wgbz,zl,yhfs,cljg,yhy) select '2026-12-13',stock_id,InstockTotal,'合格','合格',"
                               "case when yhfs=0 then '常规养护' when yhfs=1 then '重点养护' else '不需养护' end,'继续销售','管理员' from (")
                + lastQuery.text() + QStringLiteral(")ABC where ABC.yhflag=1"));
    });
    report("generation for 15,000 batches", generate, rawGenerate, "2 s");

    MaintenanceRecordFilter month;
    month.from = QDate(2026, 11, 1);
    month.to = QDate(2026, 11, 30);
    const Sql records = MaintenanceRecords::statement(month);
    ClientDataSet list(&local, QStringLiteral("UserQry"));
    const bench::Cost listMs = bench::medianCost(g_runs, [&](int) {
        list.close();
        list.setCommandText(records);
        list.open();
    });
    const bench::Cost rawList = bench::medianCost(g_runs, [&](int) { rawRun(records.text()); });
    report("record list of a month (50,000)", listMs, rawList, "-");
    return 0;
}
