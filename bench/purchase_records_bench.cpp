// The purchase records and the purchase bill query on a shop-sized account set (100,000 drugs,
// 300,000 batches and as many posted purchase lines in 30,000 bills over a year), through the
// client dataset in-process, each beside the same statement on raw SQLite in the same run
// (medians of several runs; goal: each under 0.5 s):
// - the record list with the default filters (yesterday and today) and at a pinyin key-up;
// - the "请选择" list over the batches on hand;
// - the bill list of the year: its count and its first 10000 bills.
//
//   purchase_records_bench [runs]

#include "bench/BenchShop.h"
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

void report(const char *what, double inProcess, double raw)
{
    std::printf("%-40s in-process %8.2f ms  raw SQLite %8.2f ms  (x%.1f)\n", what, inProcess, raw, raw > 0 ? inProcess / raw : 0);
    std::fflush(stdout);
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

double openList(SocketConnection &c, const QString &sql, int *rows)
{
    return bench::medianMs(g_runs, [&](int) {
        ClientDataSet list(&c, QStringLiteral("UserQry"));
        list.setCommandText(sql);
        list.open();
        *rows = list.recordCount();
    });
}

double rawRun(bench::RawSqlite &raw, const QString &sql)
{
    return bench::medianMs(g_runs, [&](int) { raw.run(sql); });
}

QString rawDate(const QDate &d)
{
    return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

} // namespace

int main(int argc, char *argv[])
{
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
    bench::RawSqlite raw;
    sqlite3_open(rawFolder.filePath(QStringLiteral("raw.db")).toUtf8().constData(), &raw.db);
    sqlite3_create_collation(raw.db, "TSQL", SQLITE_UTF8, nullptr, bench::tsqlCollation);

    PurchaseRecordFilter f;
    f.start = kLastDay.addDays(-1);
    f.end = kLastDay;
    const QString rawRange = QStringLiteral(" where InStockTime>=") + rawDate(f.start) + QStringLiteral(" and InStockTime<=") + rawDate(f.end);
    int rows = 0;

    double ours = openList(local, PurchaseRecordQuery::listSql(f) + PurchaseRecordQuery::orderClause(0), &rows);
    double theirs = rawRun(raw, QStringLiteral("select * from ViewStockNote") + rawRange
                                    + QStringLiteral(" and upper(PY_Code) like '%' order by Stock_ID"));
    std::printf("  (%d rows)\n", rows);
    report("record list, default filters", ours, theirs);

    f.pinyin = QStringLiteral("AB");
    ours = openList(local, PurchaseRecordQuery::listSql(f) + PurchaseRecordQuery::orderClause(0), &rows);
    theirs = rawRun(raw, QStringLiteral("select * from ViewStockNote") + rawRange
                             + QStringLiteral(" and upper(PY_Code) like 'AB%' order by Stock_ID"));
    std::printf("  (%d rows)\n", rows);
    report("record list, pinyin key-up", ours, theirs);

    f.pinyin.clear();
    f.currentBatches = true;
    ours = openList(local, PurchaseRecordQuery::listSql(f) + PurchaseRecordQuery::orderClause(0), &rows);
    theirs = rawRun(raw, QStringLiteral("select S.*, D.DrugName, D.PY_Code, U.UserName, SU.Name, round((ifnull(D.ShlV,0)+100)*S.InPrice*0.01,4) as hshj "
                                        "from Stock S left join UserInfo U on S.Oper_ID=U.UserID left join SupplyerInfo SU on "
                                        "S.Supplyer_ID=SU.Supplyer_ID left join DrugInfo D on S.Drug_ID=D.Drug_ID where S.InStockTime>=")
                             + rawDate(f.start) + QStringLiteral(" and S.InStockTime<=") + rawDate(f.end)
                             + QStringLiteral(" and upper(D.PY_Code) like '%' order by S.Stock_ID"));
    std::printf("  (%d rows)\n", rows);
    report("record list over the batches on hand", ours, theirs);

    PurchaseBillFilter b;
    b.from = QDateTime(kLastDay.addDays(-365), QTime(0, 0));
    b.to = QDateTime(kLastDay, QTime(23, 59, 59));
    const QString rawBills = QStringLiteral(" from (select AID,InStock_ID,Name,UserName,InStockTime,round(sum(ShlvMoney),2) as shlvMoney "
                                            "from ViewStockNote group by AID,InStock_ID,Name,UserName,InStockTime) where InStockTime>=")
        + rawDate(b.from.date()) + QStringLiteral(" and InStockTime<='") + b.to.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1Char('\'');
    ours = bench::medianMs(g_runs, [&](int) {
        local.query(QStringLiteral("CommandQry"), PurchaseBillQuery::billCountSql(PurchaseBillSource::Accepted, b));
    });
    theirs = rawRun(raw, QStringLiteral("select count(*)") + rawBills);
    report("bill list of a year, count", ours, theirs);
    ours = openList(local, PurchaseBillQuery::billListSql(PurchaseBillSource::Accepted, b), &rows);
    theirs = rawRun(raw, QStringLiteral("select *") + rawBills + QStringLiteral(" limit 10000"));
    std::printf("  (%d rows)\n", rows);
    report("bill list of a year, first 10000 bills", ours, theirs);
    sqlite3_close(raw.db);
    return 0;
}
