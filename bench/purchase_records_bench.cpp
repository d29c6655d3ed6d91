// The purchase records and the purchase bill query on a shop-sized account set (100,000 drugs,
// 300,000 batches and as many posted purchase lines in 30,000 bills over a year), through the
// client dataset in-process, each beside the same statement on raw SQLite in the same run
// (medians of several runs; goal: each under 0.5 s):
// - the record list with the default filters (yesterday and today) and at a pinyin key-up;
// - the "请选择" list over the batches on hand;
// - the bill list of the year: its count and its first 10000 bills.
// Raw SQLite runs the same statements as the engine translates them (with the engine's
// functions); each figure is the wall clock and the thread's processor time, with ratios.
//
//   purchase_records_bench [runs]

#include "bench/BenchShop.h"
#include "bench/TranslatedRaw.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "purchasing/PurchaseBillQuery.h"
#include "purchasing/PurchaseRecordQuery.h"
#include "tests/support/AccountSetFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

using namespace qwn;

namespace {

int g_runs = 5;
constexpr int kLinesPerBill = 10;
constexpr int kDays = 300;
const QDate kLastDay(2026, 12, 13);

void report(const char *what, bench::Cost inProcess, bench::Cost raw)
{
    bench::printCosts(what, {{"in-process", inProcess}}, raw, "500 ms");
}

// Every batch gets its purchase line: a bill of ten lines, a thousand lines a day.
void fillPurchaseLines(SocketConnection &c)
{
    const QString p = QStringLiteral("CommandQry");
    c.execute(p, QStringLiteral("insert into SupplyerInfo (Name) values ('康达医药')"));
    c.execute(p, QStringLiteral("update DrugInfo set ShlV=13"));
    QStringList rows;
    for (int i = 1; i <= bench::kBatches; ++i) {
        const int bill = (i - 1) / kLinesPerBill;
        const QDate day = kLastDay.addDays(-((i - 1) / (bench::kBatches / kDays)));
        rows << QStringLiteral("(%1,'CR%2',%3,1,'%4','P%1','2030-01-01',1000,5,5000,'0',20,'A','合格','741')")
                    .arg(i)
                    .arg(bill, 10, 10, QLatin1Char('0'))
                    .arg((i - 1) % bench::kDrugs + 1)
                    .arg(day.toString(QStringLiteral("yyyy-MM-dd")));
        if (rows.size() == 1000 || i == bench::kBatches) {
            c.execute(p, QStringLiteral("insert into StockInfo (Stock_ID,InStock_ID,Drug_ID,Supplyer_ID,InStockTime,PasselNO,ValidTime,"
                                        "InStockTotal,InPrice,InStockMoney,InVoiceNo,RetailMoney,CabinetName,Quality,Oper_ID) values ")
                             + rows.join(QLatin1Char(',')));
            rows.clear();
        }
    }
    c.execute(p, QStringLiteral("update Stock set InStockTime=(select InStockTime from StockInfo where StockInfo.Stock_ID=Stock.Stock_ID),"
                                "Supplyer_ID=1,Oper_ID='741'"));
    c.execute(p, QStringLiteral("insert into A_Instock_ID (InStock_ID) select distinct InStock_ID from StockInfo order by InStock_ID"));
    c.execute(p, QStringLiteral("exec sp_updatestats"));
}

bench::Cost openList(SocketConnection &c, const QString &sql, int *rows)
{
    return bench::medianCost(g_runs, [&](int) {
        ClientDataSet list(&c, QStringLiteral("UserQry"));
        list.setCommandText(sql);
        list.open();
        *rows = list.recordCount();
    });
}

// The statement as the engine translates it, on raw SQLite.
bench::Cost rawRun(bench::TranslatedRaw &raw, const QString &tsql)
{
    return raw.cost(g_runs, tsql);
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
    std::printf("filling %d drugs, %d batches and their purchase lines...\n", bench::kDrugs, bench::kBatches);
    std::fflush(stdout);
    bench::fillShop(local);
    fillPurchaseLines(local);

    QTemporaryDir rawFolder;
    local.execute(QStringLiteral("UserQry"), QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='records.bak'"));
    QFile::copy(set.home().path() + QStringLiteral("Backup/records.bak"), rawFolder.filePath(QStringLiteral("raw.db")));
    bench::TranslatedRaw raw(rawFolder.filePath(QStringLiteral("raw.db")));

    PurchaseRecordFilter f;
    f.start = kLastDay.addDays(-1);
    f.end = kLastDay;
    int rows = 0;

    QString sql = (PurchaseRecordQuery::list(f) + PurchaseRecordQuery::ordering(0)).text();
    bench::Cost ours = openList(local, sql, &rows);
    std::printf("  (%d rows)\n", rows);
    report("record list, default filters", ours, rawRun(raw, sql));

    f.pinyin = QStringLiteral("AB");
    sql = (PurchaseRecordQuery::list(f) + PurchaseRecordQuery::ordering(0)).text();
    ours = openList(local, sql, &rows);
    std::printf("  (%d rows)\n", rows);
    report("record list, pinyin key-up", ours, rawRun(raw, sql));

    f.pinyin.clear();
    f.currentBatches = true;
    sql = (PurchaseRecordQuery::list(f) + PurchaseRecordQuery::ordering(0)).text();
    ours = openList(local, sql, &rows);
    std::printf("  (%d rows)\n", rows);
    report("record list over the batches on hand", ours, rawRun(raw, sql));

    PurchaseBillFilter b;
    b.from = QDateTime(kLastDay.addDays(-365), QTime(0, 0));
    b.to = QDateTime(kLastDay, QTime(23, 59, 59));
    sql = PurchaseBillQuery::billCount(PurchaseBillSource::Accepted, b).text();
    ours = bench::medianCost(g_runs, [&](int) { local.query(QStringLiteral("CommandQry"), sql); });
    report("bill list of a year, count", ours, rawRun(raw, sql));
    sql = PurchaseBillQuery::billList(PurchaseBillSource::Accepted, b).text();
    ours = openList(local, sql, &rows);
    std::printf("  (%d rows)\n", rows);
    report("bill list of a year, first 10000 bills", ours, rawRun(raw, sql));
    return 0;
}
