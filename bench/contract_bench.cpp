// Purchase contracts on a shop-sized account set (100,000 drugs, 300,000 batches) with 20,000
// contracts of 10 lines over a year, half of them approved, through the client dataset
// in-process, each beside the same statement on raw SQLite in the same run (medians of several
// runs; goal: each list under 0.5 s, the storing under 1 s):
// - the approval list as the window opens and by mode within its dates;
// - the contract query's count and list of a year;
// - storing a contract of 99 lines.
//
//   contract_bench [runs]

#include "bench/BenchShop.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "purchasing/ContractApproval.h"
#include "purchasing/ContractPosting.h"
#include "purchasing/PurchaseBillQuery.h"
#include "tests/support/AccountSetFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

using namespace qwn;

namespace {

// Fills a shop-sized account set through the in-process connection and adds 20,000 ten-line
// purchase contracts. It then writes a backup of that database and opens a copy of the backup file
// as a raw SQLite database, so both sides time their statements on the same data. Each measurement
// pairs a median in-process cost with a median over the same number of runs on the raw copy, and
// report prints the pair. Every median reads g_runs, so main sets it from the command line before
// the first measurement. The raw handle stays open until the last report.
int g_runs = 5;
constexpr int kContracts = 20000;
constexpr int kLinesPerContract = 10;
// The newest contract falls on this day and the rest reach back 300 days from it. The 15-day and
// one-year windows in main are also counted back from it.
const QDate kLastDay(2026, 12, 13);

void report(const char *what, bench::Cost inProcess, bench::Cost raw)
{
    bench::printCosts(what, {{"in-process", inProcess}}, raw);
}

QString contractNumber(int contract)
{
    // "HT" followed by the index zero-padded to 16 digits, so contract 42 gives HT0000000000000042
    // and every number has the same length.
    return QStringLiteral("HT%1").arg(contract, 16, 10, QLatin1Char('0'));
}

// 20,000 contracts of ten lines, about 67 a day over 300 days; every other contract approved,
// every fourth one's first line received in full.
void fillContracts(SocketConnection &c)
{
    const QString p = QStringLiteral("CommandQry");
    // Every contract line below names supplier 1.
    c.execute(p, QStringLiteral("insert into SupplyerInfo (Name) values ('康达医药')"));
    // Gives every drug a ShlV of 13, the same value the stored 99-line contract carries as its tax
    // rate.
    c.execute(p, QStringLiteral("update DrugInfo set ShlV=13"));
    QStringList lines;
    QStringList numbers;
    for (int contract = 0; contract < kContracts; ++contract) {
        // Integer division spreads the contracts over 300 days, about 67 per day. For example,
        // contract 67 gives 67 × 300 / 20000 = 1, one day back, and contract 19999 gives 299 days
        // back.
        const QString day = kLastDay.addDays(-(contract * 300 / kContracts)).toString(QStringLiteral("yyyy-MM-dd"));
        const QString number = contractNumber(contract);
        numbers << QStringLiteral("('%1')").arg(number);
        for (int line = 0; line < kLinesPerContract; ++line) {
            const int key = contract * kLinesPerContract + line + 1;
            // Only the first line of every fourth contract counts as done. It gets finishAmount
            // 100, equal to its InStockTotal, and flag 1. All other lines get 0 and 0.
            const bool done = line == 0 && contract % 4 == 0;
            // The values follow the column list below in order. Drug_ID cycles through the drugs
            // via key % kDrugs + 1, and the final ispass is contract % 2, so odd contracts are
            // approved.
            lines << QStringLiteral("(%1,'%2',%3,1,'%4',100,5,500,'0','0','A','合格',1,'管理员',%5,%6,%7)")
                         .arg(key)
                         .arg(number)
                         .arg(key % bench::kDrugs + 1)
                         .arg(day)
                         .arg(done ? 100 : 0)
                         .arg(done ? 1 : 0)
                         .arg(contract % 2);
        }
        // Flushes every 1000 lines, which is 100 contracts per statement pair. The contract + 1 ==
        // kContracts test sends whatever remains after the last contract.
        if (lines.size() >= 1000 || contract + 1 == kContracts) {
            c.execute(p, QStringLiteral("insert into Stock_cght (Stock_id,inStock_ID,Drug_ID,Supplyer_ID,InStockTime,InStockTotal,Inprice,"
                                        "InStockMoney,InStockNO,InVoiceNo,CabinetName,Quality,Cabinet_ID,oper_ID,finishAmount,flag,ispass) values ")
                             + lines.join(QLatin1Char(',')));
            // The register rows for the same batch of contracts go in right after their lines.
            c.execute(p, QStringLiteral("insert into A_Instock_ID_ht (InStock_ID) values ") + numbers.join(QLatin1Char(',')));
            lines.clear();
            numbers.clear();
        }
    }
    // Staged keys go on after the contract lines' keys, as they would have.
    c.execute(p, QStringLiteral("insert into StockInfoTemp_cght (Stock_id, InStock_ID) values (%1, 'X')").arg(kContracts * kLinesPerContract));
    // The row is removed at once, so the staging table is empty when the later posting is timed.
    c.execute(p, QStringLiteral("delete from StockInfoTemp_cght"));
    // Statistics are refreshed once after the bulk fill, before any timing.
    c.execute(p, QStringLiteral("exec sp_updatestats"));
}

// Each run builds a fresh ClientDataSet on the UserQry statement, so opening the list is part of
// every timed run. *rows is left holding the record count from the last run.
bench::Cost openList(SocketConnection &c, const QString &sql, int *rows)
{
    return bench::medianCost(g_runs, [&](int) {
        ClientDataSet list(&c, QStringLiteral("UserQry"));
        list.setCommandText(sql);
        list.open();
        *rows = list.recordCount();
    });
}

bench::Cost rawRun(bench::RawSqlite &raw, const QString &sql)
{
    return bench::medianCost(g_runs, [&](int) { raw.run(sql); });
}

// The totals agree with the lines: 99 lines of quantity 10 make 990, and each line's amount 45 is
// 10 × 4.5.
StockInBill contractOf99Lines()
{
    StockInBill bill;
    bill.supplier = QStringLiteral("康达医药");
    bill.supplierId = 1;
    bill.warehouse = QStringLiteral("A");
    bill.warehouseId = 1;
    bill.date = kLastDay;
    bill.handler = QStringLiteral("张三");
    bill.totalQuantity = QStringLiteral("990");
    for (int i = 1; i <= 99; ++i) {
        StockInLine line;
        line.row = i;
        // With 100,000 drugs the product never wraps for i up to 99 (99 × 997 = 98,703), so the 99
        // lines name 99 different drugs; i = 1 gives drug 998.
        line.setCell(StockInColumn::DrugId, QString::number(i * 997 % bench::kDrugs + 1));
        line.setCell(StockInColumn::Quantity, QStringLiteral("10"));
        line.setCell(StockInColumn::Price, QStringLiteral("4.5"));
        line.setCell(StockInColumn::Amount, QStringLiteral("45"));
        line.setCell(StockInColumn::TaxRate, QStringLiteral("13"));
        // The retail, trade and member prices are all 9.
        for (int column : {StockInColumn::Retail, StockInColumn::Trade, StockInColumn::Member})
            line.setCell(column, QStringLiteral("9"));
        line.setCell(StockInColumn::Quality, QStringLiteral("合格"));
        line.setCell(StockInColumn::Cabinet, QStringLiteral("A"));
        bill.lines << line;
    }
    return bill;
}

// The same storing on raw SQLite: the staged lines, the copy, the staging delete and the register
// row in one transaction.
void rawStore(bench::RawSqlite &raw, const StockInBill &bill, int run)
{
    // The quoted number, with its quotes, differs for each run index. This keeps each run's staged
    // rows and register row apart, both as a value and in the where clauses.
    const QString number = QStringLiteral("'HTRAW%1'").arg(run);
    raw.run(QStringLiteral("begin"));
    // One insert per line. Only the drug id varies, taken from the bill's cells; every other value
    // is fixed.
    for (const StockInLine &line : bill.lines)
        raw.run(QStringLiteral("insert into StockInfoTemp_cght (InStock_ID,Drug_ID,Supplyer_ID,InStocktime,ManufacturerTime,PasselNO,ValidTime,"
                               "InStocktotal,InPrice,InStockMoney,InStockNO,InvoiceNo,RetailMoney,Retail1,Retail2,Retail3,Retail4,CabinetName,"
                               "Quality,TradePrice,TradePrice2,Cabinet_ID,Oper_ID,ProducingArea,DeDuctMoney,ReturnMoney,Shlv,saleAmount) values (")
                + number + QStringLiteral(",") + line.cell(StockInColumn::DrugId)
                + QStringLiteral(",1,'2026-12-13',NULL,'',NULL,10,4.5,45,'0','0',9,0,0,0,0,'A','合格',9,9,1,'管理员','',0,0,13,0)"));
    // The insert and the select share one column list, so the copy moves each column to the same
    // name in the same order.
    const QString columns = QStringLiteral("Stock_id,inStock_ID,Drug_ID,Supplyer_ID,InStockTime,ManufacturerTime,PasselNO,ValidTime,InStockTotal,"
                                           "Inprice,InStockMoney,InStockNO,InVoiceNo,CabinetName,Quality,Cabinet_ID,ProducingArea,oper_ID,saleAmount");
    raw.run(QStringLiteral("insert into Stock_cght (") + columns + QStringLiteral(") select ") + columns
            + QStringLiteral(" from StockInfoTemp_cght where InStock_ID=") + number);
    // Deleting only this run's staged rows leaves the staging table empty for the next run.
    raw.run(QStringLiteral("delete from StockInfoTemp_cght where InStock_ID=") + number);
    raw.run(QStringLiteral("insert into A_Instock_ID_ht (InStock_ID) values (") + number + QLatin1Char(')'));
    raw.run(QStringLiteral("commit"));
}

} // namespace

int main(int argc, char *argv[])
{
    bench::configureSqlite();
    QCoreApplication app(argc, argv);
    // At least one run: a non-numeric argument makes atoi return 0, which becomes 1.
    if (argc > 1)
        g_runs = std::max(1, std::atoi(argv[1]));
    test::AccountSetFixture set;
    SocketConnection &local = set.connection();
    std::printf("filling %d drugs, %d batches and %d contracts of %d lines...\n", bench::kDrugs, bench::kBatches, kContracts, kLinesPerContract);
    std::fflush(stdout);
    // The shop's drugs must exist before fillContracts, because its ShlV update and the lines'
    // Drug_IDs refer to them.
    bench::fillShop(local);
    fillContracts(local);

    QTemporaryDir rawFolder;
    // The backup lands in the set's Backup folder, and its file is copied as the raw database,
    // contracts included.
    local.execute(QStringLiteral("UserQry"), QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='contracts.bak'"));
    QFile::copy(set.home().path() + QStringLiteral("Backup/contracts.bak"), rawFolder.filePath(QStringLiteral("raw.db")));
    bench::RawSqlite raw;
    raw.db = bench::openRaw(rawFolder.filePath(QStringLiteral("raw.db")));

    // Groups the view's rows into one row per contract with its summed ShlvMoney rounded to 4
    // places. Each case inserts its own condition between this head and rawGroup.
    const QString rawList = QStringLiteral("select InStocktime,Oper_ID,InStock_ID,Name,round(sum(ShlvMoney),4) as ShlvMoney from viewStock_cght where ");
    const QString rawGroup = QStringLiteral(" group by InStocktime,Oper_ID,InStock_ID,Name");
    int rows = 0;
    bench::Cost ours = openList(local, ContractApproval::openContracts().text(), &rows);
    // The raw counterpart of the opening list: contracts not yet approved, not finished, with
    // cgAmount above zero.
    bench::Cost theirs = rawRun(raw, rawList + QStringLiteral("ispass=0 and flag=0 and cgAmount>0") + rawGroup);
    std::printf("  (%d rows)\n", rows);
    report("approval list at show", ours, theirs);

    // The window covers 15 days before kLastDay up to kLastDay, and the raw query includes both
    // ends.
    const QDate from = kLastDay.addDays(-15);
    for (const auto mode : {ContractApproval::Mode::Approve, ContractApproval::Mode::Withdraw}) {
        ours = openList(local, ContractApproval::contracts(mode, from, kLastDay, QString()).text(), &rows);
        // Approve mode lists ispass=0 and Withdraw mode lists ispass=1. The date bounds are
        // compared as yyyy-MM-dd text.
        theirs = rawRun(raw, rawList + QStringLiteral("instocktime>='") + from.toString(QStringLiteral("yyyy-MM-dd"))
                                 + QStringLiteral("' and instocktime<='") + kLastDay.toString(QStringLiteral("yyyy-MM-dd"))
                                 + QStringLiteral("' and ispass=") + (mode == ContractApproval::Mode::Approve ? QStringLiteral("0") : QStringLiteral("1"))
                                 + QStringLiteral(" and flag=0 and cgAmount>0") + rawGroup);
        std::printf("  (%d rows)\n", rows);
        report(mode == ContractApproval::Mode::Approve ? "approval list by mode, 15 days" : "withdrawal list by mode, 15 days", ours, theirs);
    }

    // The year runs from midnight 365 days before kLastDay to its last second.
    PurchaseBillFilter b;
    b.from = QDateTime(kLastDay.addDays(-365), QTime(0, 0));
    b.to = QDateTime(kLastDay, QTime(23, 59, 59));
    // The inner select groups lines into one row per bill. The time window is applied to the
    // grouped rows, and the count and the list share this tail.
    const QString rawBills = QStringLiteral(" from (select AID,InStock_ID,Name,Oper_ID,InStockTime,flag2,passman,sum(ShlvMoney) as shlvMoney "
                                            "from viewStock_cght group by AID,InStock_ID,Name,Oper_ID,passman,InStockTime,flag2) where InStockTime>='")
                             + b.from.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral("' and InStockTime<='")
                             + b.to.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1Char('\'');
    ours = bench::medianCost(g_runs, [&](int) { local.query(QStringLiteral("CommandQry"), PurchaseBillQuery::billCount(PurchaseBillSource::Contract, b)); });
    theirs = rawRun(raw, QStringLiteral("select count(*)") + rawBills);
    report("contract query of a year, count", ours, theirs);
    ours = openList(local, PurchaseBillQuery::billList(PurchaseBillSource::Contract, b).text(), &rows);
    // Limited to 10,000 rows to match the in-process list it is reported against.
    theirs = rawRun(raw, QStringLiteral("select *") + rawBills + QStringLiteral(" limit 10000"));
    std::printf("  (%d rows)\n", rows);
    report("contract query of a year, first 10000", ours, theirs);

    const StockInBill bill = contractOf99Lines();
    ContractPosting posting(local, QStringLiteral("741"), QStringLiteral("管理员"));
    ours = bench::medianCost(g_runs, [&](int) { posting.store(bill, true); });
    // The run index gives each raw run its own number, HTRAW0, HTRAW1 and so on.
    theirs = bench::medianCost(g_runs, [&](int run) { rawStore(raw, bill, run); });
    report("storing a contract of 99 lines", ours, theirs);
    sqlite3_close(raw.db);
    return 0;
}
