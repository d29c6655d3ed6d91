// The stock-in bill on a shop-sized account set (100,000 drugs, 300,000 batches), through the
// posting class in-process and over TCP to the server program, each beside the same statements
// on raw SQLite in the same run (medians of several runs):
// - the posting of a 99-line purchase bill (goal: under 1 s);
// - a cell selection's look-ups: the stock figure of the line's drug and the drug by its number
//   (goal: under 20 ms).
//
//   stockin_bench [runs]

#include "bench/BenchShop.h"
#include "data/SocketConnection.h"
#include "purchasing/StockInPosting.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestLogon.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace qwn;

namespace {

int g_runs = 7;
// Stays 0 for in-process measurements; once the server program runs, its process id lets
// medianCost add the server's processor time.
qint64 g_serverPid = 0;
constexpr int kLines = 99;

// The medians of the runs of one side; over TCP the server program's processor time counts too.
bench::Cost measure(const std::function<void(int)> &work, bool tcp = false)
{
    return bench::medianCost(g_runs, work, tcp ? g_serverPid : 0);
}

void report(const char *what, bench::Cost inProcess, bench::Cost tcp, bench::Cost raw)
{
    bench::printCosts(what, {{"in-process", inProcess}, {"TCP", tcp}}, raw);
}

using Raw = bench::RawSqlite;

StockInBill bill99(int run)
{
    StockInBill bill;
    bill.warehouse = QStringLiteral("A");
    bill.warehouseId = 1;
    bill.supplier = QStringLiteral("康达医药");
    bill.supplierId = 1;
    bill.date = QDate::currentDate();
    bill.handler = QStringLiteral("张三");
    bill.totalQuantity = QString::number(kLines);
    using namespace StockInColumn;
    for (int i = 1; i <= kLines; ++i) {
        StockInLine line;
        line.row = i;
        const int drug = 1 + (run * 997 + i * 1009) % bench::kDrugs;
        for (auto [column, text] : std::initializer_list<std::pair<int, QString>>{
                 {ValidTime, QStringLiteral("20991231")}, {PasselNo, QStringLiteral("P%1").arg(i)}, {Quantity, QStringLiteral("10")},
                 {Price, QStringLiteral("5")}, {Amount, QStringLiteral("50")}, {TaxRate, QStringLiteral("13")}, {TaxPrice, QStringLiteral("5.65")},
                 {Retail, QStringLiteral("8")}, {Trade, QStringLiteral("7")}, {Member, QStringLiteral("7.5")}, {Quality, QStringLiteral("合格")},
                 {DrugId, QString::number(drug)}})
            line.setCell(column, text);
        bill.lines << line;
    }
    return bill;
}

// The posting's statements on raw SQLite, as the engine runs them.
void rawPosting(Raw &raw, int run)
{
    // The run is zero-padded to four digits, e.g. run 7 gives 'CR20990101000007AB'. Each raw
    // posting thus has its own bill number, and the staging, copy and delete statements only touch
    // that bill's rows.
    const QString b = QStringLiteral("'CR2099010100%1AB'").arg(run, 4, 10, QLatin1Char('0'));
    // An immediate transaction takes the write lock at the start; everything up to the commit is
    // measured as one transaction.
    raw.run(QStringLiteral("begin immediate"));
    raw.run(QStringLiteral("insert into BillNumbers (BillNo, IssuedTime) values (") + b + QStringLiteral(", datetime('now'))"));
    raw.run(QStringLiteral("select InStock_ID from StockInfo where InStock_ID=") + b);
    const StockInBill bill = bill99(run);
    for (const StockInLine &line : bill.lines)
        raw.run(QStringLiteral("update DrugInfo set lastjj=5.65, supplyer_id=1 where Drug_ID=") + line.cell(StockInColumn::DrugId));
    raw.run(QStringLiteral("select InvoiceNo from SupplyerInfo where Supplyer_ID=1"));
    // One staging row per bill line, all with the same fixed figures except the drug.
    for (const StockInLine &line : bill.lines)
        raw.run(QStringLiteral("insert into StockInfoTemp (InStock_ID,Drug_ID,Supplyer_ID,InStocktime,ManufacturerTime,PasselNO,ValidTime,"
                               "InStocktotal,InPrice,InStockMoney,InStockNO,InvoiceNo,RetailMoney,Retail1,Retail2,Retail3,Retail4,CabinetName,"
                               "Quality,TradePrice,TradePrice2,Cabinet_ID,Oper_ID,ProducingArea,DeDuctMoney,ReturnMoney,Shlv) values (")
                + b + QLatin1Char(',') + line.cell(StockInColumn::DrugId)
                + QStringLiteral(",1,'2099-01-01',NULL,'P1','2099-12-31',10,5,50,'0','0',8,0,0,0,0,'A','合格',7,7.5,1,'741','',0,0,13)"));
    const QString columns = QStringLiteral("Stock_ID,InStock_ID,Drug_ID,Supplyer_ID,InStockTime,ManufacturerTime,PasselNO,ValidTime,InStockTotal,"
                                           "InPrice,InStockMoney,InStockNO,InVoiceNo,CabinetName,Quality,Cabinet_ID,ProducingArea");
    // Only lines of quality 合格 reach StockInfo and Stock, and the rest go to Stockinfo_js. Every
    // bench line is 合格, so the last insert copies nothing but still costs its scan.
    raw.run(QStringLiteral("insert into StockInfo (Stock_ID,InStock_ID,Drug_ID,Supplyer_ID,InStockTime,ManufacturerTime,PasselNO,ValidTime,"
                           "InStockTotal,InPrice,InStockMoney,InStockNO,InVoiceNo,RetailMoney,CabinetName,Quality,TradePrice,TradePrice2,"
                           "Oper_ID,ProducingArea) select Stock_ID,InStock_ID,Drug_ID,Supplyer_ID,InStocktime,ManufacturerTime,PasselNO,"
                           "ValidTime,InStocktotal,InPrice,InStockMoney,InStockNO,InvoiceNo,RetailMoney,CabinetName,Quality,TradePrice,"
                           "TradePrice2,Oper_ID,ProducingArea from StockInfoTemp where InStock_ID=")
            + b + QStringLiteral(" and Quality='合格'"));
    raw.run(QStringLiteral("insert into Stock (") + columns + QStringLiteral(") select ") + columns
            + QStringLiteral(" from StockInfoTemp where InStock_ID=") + b + QStringLiteral(" and Quality='合格'"));
    raw.run(QStringLiteral("insert into Stockinfo_js (") + columns + QStringLiteral(") select ") + columns
            + QStringLiteral(" from StockInfoTemp where InStock_ID=") + b + QStringLiteral(" and Quality<>'合格'"));
    // The tax-inclusive total: 99 lines of 50 at 13% give 4950*1.13 = 5593.5, the figure
    // hard-coded into the supplier payment and balance below.
    raw.run(QStringLiteral("select InStock_ID,Supplyer_ID,sum(InStockMoney*(Shlv+100)*0.01) from StockInfoTemp where InStock_ID=") + b
            + QStringLiteral(" and Quality='合格' group by InStock_ID,Supplyer_ID"));
    raw.run(QStringLiteral("select Pay from SupplyerInfo where Supplyer_ID=1"));
    raw.run(QStringLiteral("insert into SupplyerDetail (PayTime,Supplyer_ID,Pay,NeedPay,IncPay,DecPay,Pay_Type,Pay_Items,PayMan,OpMan,Memo) "
                           "values ('2099-01-01',1,5593.5,5593.5,5593.5,0,'采购入库',")
            + b + QStringLiteral(",'张三','管理员','')"));
    raw.run(QStringLiteral("update SupplyerInfo set Pay=Pay+5593.5 where Supplyer_ID=1"));
    raw.run(QStringLiteral("insert into A_Instock_ID (InStock_ID) values (") + b + QLatin1Char(')'));
    // The staging rows are removed once copied, so the next run starts with an empty staging
    // table.
    raw.run(QStringLiteral("delete from StockInfoTemp where InStock_ID=") + b);
    raw.run(QStringLiteral("commit"));
}

QString stockFigureSql(int drug)
{
    return QStringLiteral("Select sum(InsTockTotal) as aaa from stock where Drug_ID=%1 and Instocktotal>0").arg(drug);
}

QString drugByNumberSql(int drug)
{
    // The number is zero-padded to six digits, e.g. drug 42 looks up DrugNo '000042'.
    return QStringLiteral("select * from druginfo where DrugNo='%1'").arg(drug, 6, 10, QLatin1Char('0'));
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
    std::printf("filling %d drugs and %d batches...\n", bench::kDrugs, bench::kBatches);
    std::fflush(stdout);
    bench::fillShop(local);
    local.execute(QStringLiteral("CommandQry"), QStringLiteral("insert into SupplyerInfo (Name) values ('康达医药')"));
    // The shop's batches were written with their keys directly; batch keys come from the staging
    // identity, so it is moved past them as the postings that made them would have.
    local.execute(QStringLiteral("CommandQry"), QStringLiteral("insert into StockInfoTemp (InStock_ID) select 'fill' from Stock"));
    local.execute(QStringLiteral("CommandQry"), QStringLiteral("delete from StockInfoTemp"));
    local.execute(QStringLiteral("CommandQry"), QStringLiteral("exec sp_updatestats"));

    QTemporaryDir remote;
    QTemporaryDir rawFolder;
    // One backup feeds both copies: the server program's folder gets it under the database name in
    // lower case with .db, and raw SQLite gets its own file.
    local.execute(QStringLiteral("UserQry"), QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='stockin.bak'"));
    QFile::copy(set.home().path() + QStringLiteral("Backup/stockin.bak"), remote.filePath(set.databaseName().toLower() + QStringLiteral(".db")));
    QFile::copy(set.home().path() + QStringLiteral("Backup/stockin.bak"), rawFolder.filePath(QStringLiteral("raw.db")));
    test::ServerProcess server;
    QString output;
    if (!server.start(remote.path(), &output)) {
        std::fprintf(stderr, "the server program did not start: %s\n", qPrintable(output));
        return 1;
    }
    g_serverPid = server.process().processId();
    SocketConnection tcp;
    server.connect(tcp);
    // The database is selected before logging on over the TCP connection.
    tcp.execute(QStringLiteral("UserQry"), QStringLiteral("Use ") + set.databaseName());
    test::logOnDatabaseLogin(tcp);
    Raw raw;
    raw.db = bench::openRaw(rawFolder.filePath(QStringLiteral("raw.db")));

    // Side 0 is in-process and side 1 is over TCP; only side 1 passes true, so the server's
    // processor time is included in its figures.
    SocketConnection *sides[2] = {&local, &tcp};
    bench::Cost posting[2];
    bench::Cost selection[2];
    for (int s = 0; s < 2; ++s) {
        StockInPosting poster(*sides[s], QStringLiteral("741"), QStringLiteral("管理员"));
        // Offsetting the run by 100 on the TCP side gives it different drugs than the in-process
        // postings.
        posting[s] = measure([&](int run) { poster.post(bill99(run + 100 * s), false); }, s == 1);
        selection[s] = measure([&](int run) {
            // Precedence gives 1+(run*7919%kDrugs), e.g. run 3 looks up drug 23758; the raw side
            // uses the same formula so both query the same drugs.
            const int drug = 1 + run * 7919 % bench::kDrugs;
            sides[s]->query(QStringLiteral("UserQry"), stockFigureSql(drug));
            sides[s]->query(QStringLiteral("UserQry"), drugByNumberSql(drug));
        }, s == 1);
    }
    // The raw side runs last, on its own file, so the engine's postings have no effect on it.
    const bench::Cost rawPost = measure([&](int run) { rawPosting(raw, run); });
    const bench::Cost rawSelection = measure([&](int run) {
        const int drug = 1 + run * 7919 % bench::kDrugs;
        raw.run(stockFigureSql(drug));
        raw.run(drugByNumberSql(drug));
    });
    report("posting a 99-line bill", posting[0], posting[1], rawPost);
    report("cell selection look-ups", selection[0], selection[1], rawSelection);
    sqlite3_close(raw.db);
    return 0;
}
