// Out-stock bills on a shop-sized account set (100,000 drugs, 300,000 batches, 200,000 posted
// out-stock lines over a year), in-process and over TCP to the server program, each beside the
// same statements on raw SQLite in the same run (medians of several runs):
// - the posting of a 99-line purchase return (goal: under 1 s);
// - the out-stock records of a month and a pinyin key's query (goal: each under 0.5 s).
//
//   outstock_bench [runs]

#include "bench/BenchShop.h"
#include "bench/TranslatedRaw.h"
#include "data/SocketConnection.h"
#include "inventory/OutStockPosting.h"
#include "inventory/OutStockRecords.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestLogon.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

using namespace qwn;

namespace {

// Runs per figure, replaced by the first argument; each measure call repeats its work this many
// times and keeps the median.
int g_runs = 7;
// Lines in the return bill. Each line takes one unit at price 5, so the bill moves 99 units worth
// 495. The raw posting takes that 495 off the supplier's Pay.
constexpr int kLines = 99;
// Out-stock lines filled before measuring: one line per batch, with Stock_ID from 1 up to this
// bound.
constexpr int kOutLines = 200000;

// Process id of the server program, set once it has started. measure passes it only for TCP work,
// so the server's processor time is added to those figures.
qint64 g_serverPid = 0;

// The medians of the runs of one side; over TCP the server program's processor time counts too.
bench::Cost measure(const std::function<void(int)> &work, bool tcp = false)
{
    return bench::medianCost(g_runs, work, tcp ? g_serverPid : 0);
}

void report(const char *what, bench::Cost inProcess, bench::Cost tcp, bench::Cost raw)
{
    bench::printCosts(what, {{"in-process", inProcess}, {"TCP", tcp}}, raw);
}

// Spreads a bill's lines over the batches: each line steps 1009 and each run steps 997, taken
// modulo the batch count and shifted to start at 1. With 300,000 batches, run 0 gives 1010, 2019
// and so on, and run 1 starts at 2007.
int batchOf(int run, int line)
{
    return 1 + (run * 997 + line * 1009) % bench::kBatches;
}

// Builds the purchase return whose posting is timed. Receiver and warehouse both have id 1, and
// each line takes one unit from batch batchOf(run, line). The drug wraps the batch number over the
// drug count, so batch 100,001 is drug 1.
OutStockBill return99(int run)
{
    using namespace OutStockColumn;
    OutStockBill bill;
    bill.purchaseReturn = true;
    bill.date = QDate::currentDate();
    bill.receiver = QStringLiteral("康达医药");
    bill.receiverId = 1;
    bill.warehouse = QStringLiteral("A");
    bill.warehouseId = 1;
    bill.handler = QStringLiteral("张三");
    bill.outType = QStringLiteral("采购退货");
    // Matches the 99 lines of one unit each.
    bill.totalQuantity = QString::number(kLines);
    for (int i = 1; i <= kLines; ++i) {
        OutStockLine line;
        line.row = i;
        const int batch = batchOf(run, i);
        for (auto [column, text] : std::initializer_list<std::pair<int, QString>>{
                 {PasselNo, QStringLiteral("P%1").arg(batch)}, {ValidTime, QStringLiteral("2030-01-01")}, {Cabinet, QStringLiteral("A")},
                 {Quantity, QStringLiteral("1")}, {Price, QStringLiteral("5")}, {Amount, QStringLiteral("5.0000")}, {TaxRate, QStringLiteral("0")},
                 {TaxPrice, QStringLiteral("5.0000")}, {TaxAmount, QStringLiteral("5.0000")}, {Retail, QStringLiteral("12.5")},
                 {Trade, QStringLiteral("11")}, {Member, QStringLiteral("10")}, {DrugId, QString::number((batch - 1) % bench::kDrugs + 1)},
                 {StockId, QString::number(batch)}})
            line.setCell(column, text);
        bill.lines << line;
    }
    return bill;
}

// The posting's statements on raw SQLite, as the engine runs them.
void rawPosting(bench::RawSqlite &raw, int run)
{
    // The run is zero-padded to four digits, so run 3 gives 'CT20990101000003AB'. Each run
    // therefore inserts its own row into BillNumbers.
    const QString b = QStringLiteral("'CT2099010100%1AB'").arg(run, 4, 10, QLatin1Char('0'));
    // begin immediate takes the write lock at the start, so the whole posting is one transaction,
    // ended by the commit below.
    raw.run(QStringLiteral("begin immediate"));
    raw.run(QStringLiteral("insert into BillNumbers (BillNo, IssuedTime) values (") + b + QStringLiteral(", datetime('now'))"));
    // The lookup of the bill number, made before the lines are written.
    raw.run(QStringLiteral("select OutStock_ID from StockOutInfo where OutStock_ID=") + b);
    for (int i = 1; i <= kLines; ++i) {
        // The raw side takes its batches from runs offset by 50, while main uses offsets 0 and 100
        // for the in-process and TCP sides.
        const QString batch = QString::number(batchOf(run + 50, i));
        raw.run(QStringLiteral("insert into StockOutInfo (OutStock_ID,Stock_ID,StockOutDate,StockOutAmount,StockOutPrice,StockOutType,Oper_ID,"
                               "Actionmemo,Supplyer_ID) values (")
                + b + QLatin1Char(',') + batch + QStringLiteral(",'2099-01-01','1','5','采购退货','741','',1)"));
        // Each line takes one unit off the batch's stock and off the matching StockInfo row, which
        // main created for every batch; ifnull counts a missing change as 0.
        raw.run(QStringLiteral("update Stock set InStockTotal=InStockTotal-1 where Stock_ID=") + batch);
        raw.run(QStringLiteral("update StockInfo set Change_InStocktotal=ifnull(Change_InStocktotal,0)-1 where Stock_ID=") + batch);
    }
    raw.run(QStringLiteral("select InvoiceNo from SupplyerInfo where Supplyer_ID=1"));
    // One StockInfoTemp row per line, all with the same drug, the batch text 'P1', one unit out
    // and -5 as the money.
    for (int i = 1; i <= kLines; ++i)
        raw.run(QStringLiteral("insert into StockInfoTemp (InStock_ID,Drug_ID,Supplyer_ID,InStocktime,ManufacturerTime,PasselNO,ValidTime,"
                               "InStocktotal,InPrice,InStockMoney,InStockNO,InvoiceNo,RetailMoney,Retail1,Retail2,Retail3,Retail4,CabinetName,"
                               "Quality,TradePrice,TradePrice2,Cabinet_ID,Oper_ID,ProducingArea,DeDuctMoney,ReturnMoney,Shlv) values (")
                + b + QStringLiteral(",1,'1','2099-01-01',NULL,'P1','2030-01-01','-1','5','-5','0','0','12.5','0','0','0','0','A',' ','11','10',1,"
                                     "'741','','0','0','0')"));
    // Moves the bill's temporary rows into StockInfo; the delete after it empties StockInfoTemp
    // again for the next run.
    raw.run(QStringLiteral("insert into StockInfo (Stock_ID,InStock_ID,Drug_ID,Supplyer_ID,InStockTime,ManufacturerTime,PasselNO,ValidTime,"
                           "InStockTotal,InPrice,InStockMoney,InStockNO,InVoiceNo,RetailMoney,CabinetName,Quality,TradePrice,TradePrice2,"
                           "Oper_ID,ProducingArea) select Stock_ID,InStock_ID,Drug_ID,Supplyer_ID,InStocktime,ManufacturerTime,PasselNO,"
                           "ValidTime,InStocktotal,InPrice,InStockMoney,InStockNO,InvoiceNo,RetailMoney,CabinetName,Quality,TradePrice,"
                           "TradePrice2,Oper_ID,ProducingArea from StockInfoTemp where InStock_ID=")
            + b);
    raw.run(QStringLiteral("delete from StockInfoTemp where InStock_ID=") + b);
    raw.run(QStringLiteral("insert into A_Instock_ID (InStock_ID) values (") + b + QLatin1Char(')'));
    // 495 is 99 lines × 1 unit × price 5.
    raw.run(QStringLiteral("update SupplyerInfo set Pay=Pay-495 where Supplyer_ID=1"));
    raw.run(QStringLiteral("select Pay from SupplyerInfo where Supplyer_ID=1"));
    // The supplier's ledger line records the same 495 as a decrease, with the bill number as its
    // item.
    raw.run(QStringLiteral("insert into SupplyerDetail (PayTime,Supplyer_ID,Pay,NeedPay,IncPay,DecPay,Pay_Type,Pay_Items,PayMan,OpMan,Memo) "
                           "values ('2099-01-01',1,495,-495,0,495,'采购退货',")
            + b + QStringLiteral(",'张三','管理员','')"));
    raw.run(QStringLiteral("commit"));
}

// The filter covers June 2026. main's fill dates each line Stock_ID % 365 days after 2026-01-01,
// so June holds the lines whose remainder runs from 151 to 180. That is 548 lines for each
// remainder, 16,440 lines in all.
QString monthSql()
{
    OutStockRecordFilter filter;
    filter.start = QDate(2026, 6, 1);
    filter.end = QDate(2026, 6, 30);
    return outStockRecordsSql(filter).text();
}

QString pinyinSql(int run)
{
    OutStockRecordFilter filter;
    filter.start = QDate(2026, 6, 1);
    filter.end = QDate(2026, 6, 30);
    // The key is a letter picked by the run, then B: run 0 gives "AB" and run 27 gives "BB", so
    // successive runs query different keys until 26 runs have passed.
    filter.pinyin = QString(QChar(u'A' + run % 26)) + QChar(u'B');
    return outStockRecordsSql(filter).text();
}

} // namespace

int main(int argc, char *argv[])
{
    bench::configureSqlite();
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and max raises that to one run.
    if (argc > 1)
        g_runs = std::max(1, std::atoi(argv[1]));
    test::AccountSetFixture set;
    SocketConnection &local = set.connection();
    std::printf("filling %d drugs, %d batches and %d out-stock lines...\n", bench::kDrugs, bench::kBatches, kOutLines);
    std::fflush(stdout);
    bench::fillShop(local);
    const QString command = QStringLiteral("CommandQry");
    // The supplier the return goes to; the bill and the raw posting both use id 1.
    local.execute(command, QStringLiteral("insert into SupplyerInfo (Name) values ('康达医药')"));
    local.execute(command, QStringLiteral("update Stock set Supplyer_ID=1"));
    // Gives every batch a StockInfo row with InStock_ID 'CR1', so the posting's
    // Change_InStocktotal updates find a row to change.
    local.execute(command, QStringLiteral("insert into StockInfo (Stock_ID, InStock_ID, Drug_ID, Supplyer_ID, InStockTotal, InPrice) "
                                          "select Stock_ID, 'CR1', Drug_ID, 1, InStockTotal, InPrice from Stock"));
    // A year of out-stock lines: two bills of 100 lines a day and the rest spread over the batches.
    local.execute(command, QStringLiteral("insert into StockOutInfo (OutStock_ID,Stock_ID,StockOutDate,StockOutAmount,StockOutPrice,StockOutType,"
                                          "Oper_ID,Supplyer_ID) select 'QT' + Convert(varchar(10), Stock_ID / 100), Stock_ID, "
                                          "DateAdd(day, Stock_ID % 365, '2026-01-01'), 1, 5, '普通出库', '741', 1 from Stock where Stock_ID<=")
                                + QString::number(kOutLines));
    // Fills StockInfoTemp with one row per batch, and the next line empties it again; rawPosting's
    // final delete also leaves it empty.
    local.execute(command, QStringLiteral("insert into StockInfoTemp (InStock_ID) select 'fill' from Stock"));
    local.execute(command, QStringLiteral("delete from StockInfoTemp"));
    local.execute(command, QStringLiteral("exec sp_updatestats"));

    QTemporaryDir remote;
    QTemporaryDir rawFolder;
    // One backup feeds two copies. The server's folder gets it under the lower-case database name
    // with .db, and raw SQLite gets raw.db. Both therefore start from the filled account set,
    // before any bill is posted.
    local.execute(QStringLiteral("UserQry"), QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='outstock.bak'"));
    QFile::copy(set.home().path() + QStringLiteral("Backup/outstock.bak"), remote.filePath(set.databaseName().toLower() + QStringLiteral(".db")));
    QFile::copy(set.home().path() + QStringLiteral("Backup/outstock.bak"), rawFolder.filePath(QStringLiteral("raw.db")));
    test::ServerProcess server;
    QString output;
    // Without the server there are no TCP figures, so the run stops with status 1 and prints what
    // the server wrote.
    if (!server.start(remote.path(), &output)) {
        std::fprintf(stderr, "the server program did not start: %s\n", qPrintable(output));
        return 1;
    }
    g_serverPid = server.process().processId();
    SocketConnection tcp;
    server.connect(tcp);
    // The TCP connection selects the account set by name and logs on before any bill is posted
    // over it.
    tcp.execute(QStringLiteral("UserQry"), QStringLiteral("Use ") + set.databaseName());
    test::logOnDatabaseLogin(tcp);
    bench::TranslatedRaw translated(rawFolder.filePath(QStringLiteral("raw.db")));
    bench::RawSqlite &raw = translated.sqlite;

    // Index 0 is in-process and index 1 is TCP; s == 1 asks measure to add the server's processor
    // time.
    SocketConnection *sides[2] = {&local, &tcp};
    bench::Cost posting[2];
    bench::Cost month[2];
    bench::Cost pinyin[2];
    for (int s = 0; s < 2; ++s) {
        // The operator id 741 and the name are the same ones the raw posting writes as Oper_ID and
        // OpMan.
        OutStockPosting poster(*sides[s], QStringLiteral("741"), QStringLiteral("管理员"));
        // run + 100 * s gives the TCP bills other batches than the in-process ones: TCP run 0
        // starts where batchOf's run 100 does.
        posting[s] = measure([&](int run) { poster.post(return99(run + 100 * s)); }, s == 1);
        month[s] = measure([&](int) { sides[s]->query(QStringLiteral("UserQry"), monthSql()); }, s == 1);
        pinyin[s] = measure([&](int run) { sides[s]->query(QStringLiteral("UserQry"), pinyinSql(run)); }, s == 1);
    }
    // The records queries as the engine translates them; the posting as a SQLite developer writes it.
    const bench::Cost rawPost = measure([&](int run) { rawPosting(raw, run); });
    // The month statement is translated once, outside the timed work. The pinyin key changes with
    // each run, so its translation happens inside the timed lambda and counts in that figure.
    const QString rawMonthSql = translated.translated(monthSql());
    const bench::Cost rawMonth = measure([&](int) { raw.run(rawMonthSql); });
    const bench::Cost rawPinyin = measure([&](int run) { raw.run(translated.translated(pinyinSql(run))); });
    // Each report sets the in-process and TCP medians beside the raw one.
    report("posting a 99-line purchase return", posting[0], posting[1], rawPost);
    report("records of a month", month[0], month[1], rawMonth);
    report("records on a pinyin key", pinyin[0], pinyin[1], rawPinyin);
    return 0;
}
