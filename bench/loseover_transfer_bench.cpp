// Loss and overflow statistics and warehouse transfers on 300,000 batches, 50,000 loss and
// overflow bills (100,000 lines) and 200,000 transfer lines over two years, through the windows'
// own statements and postings in-process and over TCP to the server program, each beside the same
// work on raw SQLite in the same run (medians of the runs):
// - the bill list and the merged detail of a year (goal: under 1 s each);
// - the transfer bill count and the first 10,000 bills of a year (goal: under 1 s);
// - shipping a bill of 200 lines, half whole batches and half parts (goal: under 2 s).
//
//   loseover_transfer_bench [runs]

#include "bench/BenchShop.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "inventory/LoseOver.h"
#include "inventory/StockTransfer.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestLogon.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace qwn;

namespace {

// Number of timed runs for each figure; a first argument replaces it, raised to at least 1.
int g_runs = 3;
const QString kProvider = QStringLiteral("CommandQry");
const QString kUser = QStringLiteral("741");
const QDate kFrom(2026, 1, 1);
const QDate kTo(2026, 12, 31);

void report(const char *what, bench::Cost inProcess, bench::Cost tcp, bench::Cost raw)
{
    // Prints the in-process and TCP costs, each beside the same work on raw SQLite.
    bench::printCosts(what, {{"in-process", inProcess}, {"TCP", tcp}}, raw);
}

// Bills and transfer lines dated over two years back from the end of 2026.
void fillBills(SocketConnection &c)
{
    // The one employee every loss and overflow bill names, so the bills' left join to employee
    // finds a name.
    c.execute(kProvider, QStringLiteral("insert into employee (UserID, UserName) values ('E1', '张三')"));
    // One bill per batch 1..50,000, numbered BS plus the batch key, even keys '-1' and odd ones
    // '1', dated key % 730 days back from 2026-12-31. For example, batch 400 is dated 2025-11-26,
    // so about half the bills fall in 2026.
    c.execute(kProvider, QStringLiteral("insert into LoseOverBill (BillNo,Type_Flag,bAmount,Money,BillDateTime,CaBinet_ID,emplMan,UserMan,Remark) "
                                        "select 'BS'+cast(Stock_ID as varchar(10)), case when Stock_ID % 2 = 0 then '-1' else '1' end, 2, 10, "
                                        "dateadd(day, -(Stock_ID % 730), '2026-12-31'), 1, 'E1', '741', '' from Stock where Stock_ID<=50000"));
    // Two lines per bill over batches 1..100,000: (Stock_ID+1)/2 puts batches 1 and 2 on BS1 and 3
    // and 4 on BS2. The type flag is worked out from the bill number the same way as in the bill
    // insert, so each line matches its bill.
    c.execute(kProvider, QStringLiteral("insert into StockLoseOver (BillNo,Type_Flag,Stock_ID,Amount) select 'BS'+cast((Stock_ID+1)/2 as varchar(10)), "
                                        "case when ((Stock_ID+1)/2) % 2 = 0 then '-1' else '1' end, Stock_ID, 1 from Stock where Stock_ID<=100000"));
    // 200,000 transfer lines, ten to a bill numbered DB plus Stock_ID/10, each bill dated
    // (Stock_ID/10) % 730 days back. Roughly half of the about 20,000 bills fall in 2026.
    c.execute(kProvider, QStringLiteral("insert into StockTiaoBo (InStock_ID,Stock_ID,DrugName,DrugSpec,Manufacturer,PasselNO,TiaoBototal,InPrice,"
                                        "TiaoBoMoney,fCabinetName,sCabinetName,Oper_Man,S_Man,TiaoBoDate,TiaoBoTime) select "
                                        "'DB'+cast(Stock_ID/10 as varchar(10)), Stock_ID, '药品', '10片', '药厂', PasselNO, 1, 5, 5, 'A', 'B', "
                                        "'系统管理员', '张三', dateadd(day, -((Stock_ID/10) % 730), '2026-12-31'), '2026-12-31 10:00:00' "
                                        "from Stock where Stock_ID<=200000"));
    // The staging keys become batch keys: they start beyond the batches, as the stock-in leaves them.
    c.execute(kProvider, QStringLiteral("insert into StockInfoTemp (InStock_ID) select 'fill' from Stock"));
    // The staging table is emptied again, so the shipping starts with no staged rows.
    c.execute(kProvider, QStringLiteral("delete from StockInfoTemp"));
    // The receiving warehouse B that the staged lines name.
    c.execute(kProvider, QStringLiteral("insert into Cabinet (Name) values ('B')"));
}

QString yearCondition()
{
    // Covers every second of 2026, up to 23:59:59 on the last day, under the type text 全部. The
    // same condition text feeds both the bill list and the merged detail on both sides.
    LoseOverFilter filter;
    filter.from = QDateTime(kFrom, QTime(0, 0));
    filter.to = QDateTime(kTo, QTime(23, 59, 59));
    filter.typeText = QStringLiteral("全部");
    return loseOverCondition(filter).text();
}

// 200 lines on batches first + 0..199: the even ones whole, the odd ones 300 of 1000.
void stage(StockTransfer &transfer, int first)
{
    for (int i = 0; i < 200; ++i) {
        TransferLine line;
        line.stockId = first + i;
        // The parity of i, not of the batch key, picks whole or part. With first 200001, batch
        // 200001 moves whole and 200002 sends 300.
        line.quantity = i % 2 == 0 ? 1000 : 300;
        line.listedTotal = 1000;
        line.sendingName = QStringLiteral("A");
        line.receivingName = QStringLiteral("B");
        line.receivingId = 2;
        line.userName = QStringLiteral("系统管理员");
        transfer.add(line);
    }
}

// The detail join as a derived table filtered to 2026. Inner joins keep only lines with a bill,
// batch and drug; left joins keep bills without a cabinet, employee or user.
const char *kRawJoin =
    "select * from (SELECT StockLoseOver.BillNo, LoseOverBill.BillDateTime, LoseOverBill.Type_Flag, LoseOverBill.CaBinet_ID, "
    "LoseOverBill.emplMan, Stock.Stock_ID, LoseOverBill.userMan, DrugInfo.DrugName, DrugInfo.DrugSpec, DrugInfo.Manufacturer, Stock.InPrice, "
    "StockLoseOver.Amount, StockLoseOver.Remark, ROUND(Stock.InPrice * StockLoseOver.Amount, 2) AS Money, UserInfo.UserName, "
    "employee.UserName AS eUserName, DrugInfo.DrugNO, DrugInfo.MedicamentType, Stock.PasselNO, DrugInfo.DrugUnit FROM LoseOverBill "
    "INNER JOIN StockLoseOver ON LoseOverBill.BillNo = StockLoseOver.BillNo INNER JOIN Stock ON StockLoseOver.Stock_ID = Stock.Stock_ID "
    "INNER JOIN DrugInfo ON Stock.Drug_ID = DrugInfo.Drug_ID LEFT OUTER JOIN CaBinet ON LoseOverBill.CaBinet_ID = CaBinet.CaBinet_ID "
    "LEFT OUTER JOIN employee ON LoseOverBill.emplMan = employee.UserID LEFT OUTER JOIN UserInfo ON LoseOverBill.userMan = UserInfo.UserID) "
    "DERIVEDTBL where BillDateTime>='2026-01-01' and BillDateTime<='2026-12-31 23:59:59'";

// The shipping's statements as SQLite runs them.
void rawShip(bench::RawSqlite &raw, const QString &number)
{
    // The bill number as a quoted SQL literal, spliced into each statement.
    const QString n = QLatin1Char('\'') + number + QLatin1Char('\'');
    // Takes the write lock at the start, so every step below commits or fails as one transaction.
    raw.run(QStringLiteral("begin immediate"));
    // Staged rows with Flag=2 are whole batches: the batch itself moves to the receiving cabinet.
    raw.run(QStringLiteral("update Stock set CabinetName=T.CabinetName, Cabinet_ID=T.Cabinet_ID from StockInfoTemp T where Stock.Stock_ID=T.Stock_ID2 "
                           "and T.Flag=2 and T.InStock_ID=") + n);
    // The whole-batch rows are dropped before the subtraction and insert below. Otherwise those
    // steps would also take quantity from the moved batches and copy them as new batches.
    raw.run(QStringLiteral("delete from StockInfoTemp where InStock_ID=") + n + QStringLiteral(" and Flag=2"));
    // The remaining part rows, summed per source batch, come off the source batch's total.
    raw.run(QStringLiteral("update Stock set InStockTotal=InStockTotal-ST.AllInStockTotal from (select Stock_ID2, sum(InStockTotal) as AllInStockTotal "
                           "from StockInfoTemp where InStock_ID=") + n + QStringLiteral(" group by Stock_ID2) as ST where ST.Stock_ID2=Stock.Stock_ID"));
    const QString columns = QStringLiteral("Stock_id,inStock_ID,Drug_ID,Supplyer_ID,InStockTime,ManufacturerTime,PasselNO,ValidTime,InStockTotal,Inprice,"
                                           "InStockMoney,InStockNO,InVoiceNo,CabinetName,Quality,Cabinet_ID,ProducingArea,RetailMoney,TradePrice,"
                                           "DeDuctMoney,ReturnMoney");
    // Each remaining part becomes a new batch, copied column for column from its staging row.
    raw.run(QStringLiteral("insert into Stock (") + columns + QStringLiteral(") select ") + columns + QStringLiteral(" from StockInfoTemp where InStock_ID=") + n);
    raw.run(QStringLiteral("delete from StockInfoTemp where InStock_ID=") + n);
    // Dates the bill's transfer lines, which rawStage leaves undated.
    raw.run(QStringLiteral("update StockTiaoBo set TiaoBoDate='2026-12-31', TiaoBoTime='2026-12-31 10:00:00' where InStock_ID=") + n);
    raw.run(QStringLiteral("commit"));
}

// Stages a 200-line bill on raw SQLite as the window's additions leave it.
void rawStage(bench::RawSqlite &raw, const QString &number, int first)
{
    // Flags mirror stage(): with first 270001, batch 270001 gets 1000 and Flag 2, and 270002 gets
    // 300 and Flag 0. The doubled signs become SQL's modulo after the placeholders are filled.
    raw.run(QStringLiteral("insert into StockInfoTemp (InStock_ID,Stock_ID2,Drug_ID,InStocktotal,InPrice,InStockMoney,CabinetName,Cabinet_ID,Flag) "
                           "select '%1', Stock_ID, Drug_ID, case when Stock_ID %% 2 = %2 %% 2 then 1000 else 300 end, InPrice, InPrice, 'B', 2, "
                           "case when Stock_ID %% 2 = %2 %% 2 then 2 else 0 end from Stock where Stock_ID>=%2 and Stock_ID<%3")
                .arg(number)
                .arg(first)
                .arg(first + 200)
                .replace(QStringLiteral("%%"), QStringLiteral("%")));
    // One transfer line per staged batch, so the shipping's date update has rows to change.
    raw.run(QStringLiteral("insert into StockTiaoBo (InStock_ID,Stock_ID) select '%1', Stock_ID from Stock where Stock_ID>=%2 and Stock_ID<%3")
                .arg(number)
                .arg(first)
                .arg(first + 200));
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
    std::printf("filling %d drugs, %d batches, 50,000 loss and overflow bills and 200,000 transfer lines...\n", bench::kDrugs, bench::kBatches);
    // Flushed so the message shows before the long fill.
    std::fflush(stdout);
    bench::fillShop(local);
    fillBills(local);
    // Refreshes the statistics after the fill, so the backup below carries them to every copy.
    local.execute(kProvider, QStringLiteral("exec sp_updatestats"));

    QTemporaryDir remote;
    QTemporaryDir rawFolder;
    // One backup copied twice, into the server program's folder under the lower-case database name
    // and as raw.db, so all three sides start from the same filled data.
    local.execute(QStringLiteral("UserQry"), QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='loseover.bak'"));
    const QString backup = set.home().path() + QStringLiteral("Backup/loseover.bak");
    QFile::copy(backup, remote.filePath(set.databaseName().toLower() + QStringLiteral(".db")));
    QFile::copy(backup, rawFolder.filePath(QStringLiteral("raw.db")));
    test::ServerProcess server;
    QString output;
    if (!server.start(remote.path(), &output)) {
        std::fprintf(stderr, "the server program did not start: %s\n", qPrintable(output));
        return 1;
    }
    // Passed for the TCP side only, so its costs include the server program's processor time. The
    // in-process side passes 0.
    const qint64 serverPid = server.process().processId();
    SocketConnection tcp;
    server.connect(tcp);
    test::logOnDatabaseLogin(tcp);
    tcp.execute(QStringLiteral("UserQry"), QStringLiteral("Use ") + set.databaseName());
    bench::RawSqlite raw;
    raw.db = bench::openRaw(rawFolder.filePath(QStringLiteral("raw.db")));

    const QString condition = yearCondition();
    TransferQuery year{kFrom, kTo, QString(), QString(), QString()};
    SocketConnection *sides[2] = {&local, &tcp};
    // Index 0 is in-process and 1 is TCP, as in sides.
    bench::Cost billList[2], merged[2], transferCount[2], transferList[2], shipping[2];
    for (int s = 0; s < 2; ++s) {
        SocketConnection &c = *sides[s];
        const qint64 pid = s == 1 ? serverPid : 0;
        // One dataset is reused by the three lists; each run sets its statement and opens it
        // again.
        ClientDataSet list(&c, QStringLiteral("UsersQuery"));
        billList[s] = bench::medianCost(g_runs, [&](int) {
            list.setCommandText(loseOverBillListStatement(condition));
            list.open();
        }, pid);
        merged[s] = bench::medianCost(g_runs, [&](int) {
            list.setCommandText(loseOverDetailStatement(condition, QString(), true));
            list.open();
        }, pid);
        transferCount[s] =
            bench::medianCost(g_runs, [&](int) { c.query(QStringLiteral("UsersQuery"), transferBillCountStatement(year)); }, pid);
        transferList[s] = bench::medianCost(g_runs, [&](int) {
            list.setCommandText(transferBillListStatement(year));
            list.open();
        }, pid);
        // After the loop, the dataset still holds the transfer list; a count other than the limit
        // is printed.
        if (list.recordCount() != kTransferListLimit)
            std::printf("the transfer list holds %d bills\n", list.recordCount());
        // Only the shipping is timed; the bill is staged before each run.
        shipping[s] = bench::medianOf(g_runs, [&](int run) {
            StockTransfer transfer(c, kUser);
            // Each side and run ships its own 200 batches: with 3 runs, the in-process side uses
            // 200001..200600 and TCP uses 200601..201800. None of these batches has transfer
            // lines, which stop at 200,000.
            stage(transfer, 200001 + (s * g_runs + run) * 200);
            return bench::timedCost([&] { transfer.ship(); }, pid);
        });
    }

    // The bill list's raw counterpart: the 2026 bill headers in date order.
    const bench::Cost rawList = bench::medianCost(g_runs, [&](int) {
        raw.run(QStringLiteral("select * from LoseOverBill where BillDateTime>='2026-01-01' and BillDateTime<='2026-12-31 23:59:59' order by BillDateTime"));
    });
    const bench::Cost rawMerged = bench::medianCost(g_runs, [&](int) {
        raw.run(QStringLiteral("select DrugNo,DrugName,MedicamentType,DrugSpec,sum(Amount) as Amount,InPrice,sum(Money) as Money,Manufacturer,DrugUnit "
                               "from (") + QString::fromUtf8(kRawJoin)
                + QStringLiteral(") AAA group by DrugNo,DrugName,MedicamentType,DrugSpec,InPrice,Manufacturer,DrugUnit"));
    });
    // Groups the 2026 transfer lines into one row per bill, shared by the raw count and the raw
    // first 10,000.
    const QString rawBills = QStringLiteral(" from (select InStock_ID,TiaoBoDate,Oper_Man,S_Man,sum(TiaoBoMoney) as Money from StockTiaoBo where "
                                            "TiaoBoDate>='2026-01-01' and TiaoBoDate<='2026-12-31' group by InStock_ID,TiaoBoDate,Oper_Man,S_Man) D");
    const bench::Cost rawCount = bench::medianCost(g_runs, [&](int) { raw.run(QStringLiteral("select count(*)") + rawBills); });
    const bench::Cost rawTop = bench::medianCost(g_runs, [&](int) {
        raw.run(QStringLiteral("select *") + rawBills + QStringLiteral(" order by InStock_ID limit 10000"));
    });
    const bench::Cost rawShipping = bench::medianOf(g_runs, [&](int run) {
        // A bill number per run, so each run stages and ships only its own rows. The runs start at
        // batch 270001, apart from the windows' batches.
        const QString number = QStringLiteral("DBRAW%1").arg(run);
        rawStage(raw, number, 270001 + run * 200);
        return bench::timedCost([&] { rawShip(raw, number); });
    });

    report("loss and overflow bills of a year", billList[0], billList[1], rawList);
    report("merged loss and overflow lines of a year", merged[0], merged[1], rawMerged);
    report("transfer bills of a year, count", transferCount[0], transferCount[1], rawCount);
    report("transfer bills of a year, first 10,000", transferList[0], transferList[1], rawTop);
    report("shipping a 200-line transfer", shipping[0], shipping[1], rawShipping);
    sqlite3_close(raw.db);
    return 0;
}
