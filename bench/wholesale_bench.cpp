// The wholesale order on a shop-sized account set (100,000 drugs, 300,000 batches, 1,000,000 sales
// lines of 2,000 customers), through the order's logic class in-process and over TCP to the server
// program, each beside the same statements on raw SQLite in the same run (medians of several runs):
// - a cell selection: the drug's stock over its batches, the customer's last price of the drug
//   and the exact drug-number look-up that keeps the picker closed;
// - the default price of a picked batch (the customer's last price, else TradePrice);
// - posting a 99-line order.
//
//   wholesale_bench [runs]

#include "bench/BenchShop.h"
#include "data/SocketConnection.h"
#include "selling/WholeSaleOrder.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestLogon.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace qwn;

namespace {

// Fills an account set with customers and a million sales lines, copies its backup both into a
// folder the server program serves and into a raw SQLite file, then times three order steps
// through WholeSaleOrder, in-process and over TCP, each beside hand-written statements on raw
// SQLite. Each timed step takes a run number that picks the drug, customer and batches, so every
// side looks up the same keys. The copies are taken before any timed work, so each side posts into
// its own database. The first argument replaces the run count, never below 1.
int g_runs = 7;
constexpr int kSales = 1000000;
constexpr int kCustomers = 2000;
constexpr int kLines = 99;

// The two engine sides are labelled for printCosts, and raw SQLite is passed on its own.
void report(const char *what, bench::Cost inProcess, bench::Cost tcp, bench::Cost raw)
{
    bench::printCosts(what, {{"in-process", inProcess}, {"TCP", tcp}}, raw);
}

// Sales rows go out 1,000 to an insert statement; kSales of 1,000,000 is a multiple of 1,000, so
// the last batch is sent inside the loop.
void fillCustomersAndSales(SocketConnection &c)
{
    bench::fillCustomers(c, kCustomers);
    QStringList rows;
    const QString head = QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime, Stock_ID, Drug_ID, DrugName, SaleAmount, SaleOnce, InPrice, "
                                        "OutPrice, Customer_ID, Oper_ID, Discount) values ");
    // Ten lines share a Sale_ID (i / 10), the batch cycles over kBatches, and the drug is derived
    // from the batch so a line's drug matches its batch: batch 150,001 with the header's 100,000
    // drugs gives drug 50,001. OutPrice cycles 10 to 16 and the customer cycles 1 to kCustomers.
    for (int i = 0; i < kSales; ++i) {
        const int stock = i % bench::kBatches + 1;
        rows << QStringLiteral("('XK%1','2025-06-01 10:00:00',%2,%3,'药品',2,'8',5,%4,%5,'741',100)")
                    .arg(i / 10)
                    .arg(stock)
                    .arg((stock - 1) % bench::kDrugs + 1)
                    .arg(10 + i % 7)
                    .arg(i % kCustomers + 1);
        if (rows.size() == 1000) {
            c.execute(QStringLiteral("CommandQry"), head + rows.join(QLatin1Char(',')));
            rows.clear();
        }
    }
}

// The step of 7919 spreads runs over the drugs: run 0 gives drug 1, run 1 drug 7920; the result
// stays within 1 to kDrugs.
int drugOf(int run)
{
    return 1 + (run * 7919) % bench::kDrugs;
}

// Run 0 gives customer 1 and run 2 customer 63, always within 1 to kCustomers.
int customerOf(int run)
{
    return 1 + (run * 31) % kCustomers;
}

// The drug number is "01" and the drug id zero-padded to six digits, so drug 7920 gives 01007920,
// the same number the raw side builds.
void cellSelection(WholeSaleOrder &order, int run)
{
    const int drug = drugOf(run);
    order.drugStock(drug);
    order.lastPrice(drug, customerOf(run));
    order.batchWithNumber(QStringLiteral("01%1").arg(drug, 6, 10, QLatin1Char('0')));
}

// The three statements stand for the order's three calls, in the same order and with the same
// keys.
void rawCellSelection(bench::RawSqlite &raw, int run)
{
    const int drug = drugOf(run);
    raw.run(QStringLiteral("select sum(InStockTotal) from Stock where Drug_ID=%1 and InStockTotal>0").arg(drug));
    raw.run(QStringLiteral("select OutPrice from SaleDetail where Drug_ID=%1 and Customer_ID=%2 order by AutoIndex desc limit 1")
                .arg(drug)
                .arg(customerOf(run)));
    raw.run(QStringLiteral("select S.Stock_ID from Stock S inner join DrugInfo D on D.Drug_ID=S.Drug_ID where D.DrugNo='01%1' limit 1")
                .arg(drug, 6, 10, QLatin1Char('0')));
}

SaleOrder orderOf(WholeSaleOrder &order, int run)
{
    SaleOrder sale;
    sale.customer = QStringLiteral("客户%1").arg(customerOf(run));
    sale.customerId = customerOf(run);
    sale.date = QDate(2026, 3, 1);
    sale.memo = QStringLiteral("bench");
    sale.salesman = QStringLiteral("张三");
    sale.salesmanId = QStringLiteral("E07");
    sale.cash = QStringLiteral("0");
    for (int line = 0; line < kLines; ++line) {
        SaleOrderLine l;
        l.row = line + 1;
        bool filled = false;
        order.fillFromBatch(l, 1 + (run * kLines + line) * 13 % bench::kBatches, 12.5, QDateTime(QDate(2026, 3, 1), QTime(9, 0)), &filled);
        sale.lines << l;
    }
    sale.totalQuantity = QString::number(kLines);
    return sale;
}

// One immediate transaction reserves the bill number, looks it up in SaleDetail, inserts each line
// and takes one unit off its batch, then books the customer. Bill numbers RAW0, RAW1 and on differ
// by run, batches follow the same formula as orderOf, and 1237.5 is 99 lines at 12.5.
void rawPosting(bench::RawSqlite &raw, int run)
{
    const QString number = QStringLiteral("'RAW%1'").arg(run);
    raw.run(QStringLiteral("begin immediate"));
    raw.run(QStringLiteral("insert into BillNumbers (BillNo, IssuedTime) values (") + number + QStringLiteral(", datetime('now'))"));
    raw.run(QStringLiteral("select Sale_ID from SaleDetail where Sale_ID=") + number + QStringLiteral(" limit 1"));
    for (int line = 0; line < kLines; ++line) {
        const int stock = 1 + (run * kLines + line) * 13 % bench::kBatches;
        raw.run(QStringLiteral("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,OutPrice,"
                               "Customer_ID,Oper_ID,Discount,ywy_ID,Remarks) values (")
                + number + QStringLiteral(",'2026-03-01 09:00:00',%1,%2,'药品','1','8','5','12.5','1','741','100','E07','')")
                               .arg(stock)
                               .arg((stock - 1) % bench::kDrugs + 1));
        raw.run(QStringLiteral("update Stock set InStockTotal=InStockTotal-1 where Stock_ID=%1").arg(stock));
    }
    raw.run(QStringLiteral("insert into CustomerDetail (SaleTime,Customer_ID,TotalMoney,Discount,Cash,ActionMemo,Oper_ID,Sale_ID) values "
                           "('2026-03-01',1,1237.5,100,0,'bench','741',")
            + number + QLatin1Char(')'));
    raw.run(QStringLiteral("update Customer set Consume=Consume+1237.5 where Customer_ID=1"));
    raw.run(QStringLiteral("update Customer set Receive=Receive+1237.5 where Customer_ID=1"));
    raw.run(QStringLiteral("commit"));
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
    std::printf("filling %d drugs, %d batches and %d sales lines...\n", bench::kDrugs, bench::kBatches, kSales);
    std::fflush(stdout);
    bench::fillShop(local);
    fillCustomersAndSales(local);
    local.execute(QStringLiteral("CommandQry"), QStringLiteral("exec sp_updatestats"));

    // The same set behind the server program, and a raw copy for SQLite.
    QTemporaryDir remote;
    QTemporaryDir rawFolder;
    local.execute(QStringLiteral("UserQry"), QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='wholesale.bak'"));
    // The server program is pointed at this folder, where the backup is named after the set's
    // database in lower case with a .db suffix.
    QFile::copy(set.home().path() + QStringLiteral("Backup/wholesale.bak"), remote.filePath(set.databaseName().toLower() + QStringLiteral(".db")));
    QFile::copy(set.home().path() + QStringLiteral("Backup/wholesale.bak"), rawFolder.filePath(QStringLiteral("raw.db")));
    test::ServerProcess server;
    QString output;
    if (!server.start(remote.path(), &output)) {
        std::fprintf(stderr, "the server program did not start: %s\n", qPrintable(output));
        return 1;
    }
    // The TCP side's cost measures get the server's process id; the in-process side's get 0.
    const qint64 serverPid = server.process().processId();
    SocketConnection tcp;
    server.connect(tcp);
    // The TCP connection switches to the set's database and logs on before either order is made on
    // it.
    tcp.execute(QStringLiteral("UserQry"), QStringLiteral("Use ") + set.databaseName());
    test::logOnDatabaseLogin(tcp);
    bench::RawSqlite raw;
    raw.db = bench::openRaw(rawFolder.filePath(QStringLiteral("raw.db")));

    // Index 0 works in-process and index 1 over TCP, both as the same operator.
    std::unique_ptr<WholeSaleOrder> orders[2] = {std::make_unique<WholeSaleOrder>(local, QStringLiteral("741"), QStringLiteral("管理员")),
                                                 std::make_unique<WholeSaleOrder>(tcp, QStringLiteral("741"), QStringLiteral("管理员"))};
    bench::Cost times[2];
    for (int s = 0; s < 2; ++s)
        times[s] = bench::medianCost(g_runs, [&](int run) { cellSelection(*orders[s], run); }, s == 1 ? serverPid : 0);
    report("cell selection (goal under 20 ms)", times[0], times[1], bench::medianCost(g_runs, [&](int run) { rawCellSelection(raw, run); }));

    for (int s = 0; s < 2; ++s)
        times[s] = bench::medianCost(g_runs, [&](int run) { orders[s]->defaultPrice(drugOf(run), true, customerOf(run)); },
                                     s == 1 ? serverPid : 0);
    report("default price of a picked batch", times[0], times[1], bench::medianCost(g_runs, [&](int run) {
               raw.run(QStringLiteral("select OutPrice from SaleDetail where Drug_ID=%1 and Customer_ID=%2 order by AutoIndex desc limit 1")
                           .arg(drugOf(run))
                           .arg(customerOf(run)));
           }));

    for (int s = 0; s < 2; ++s) {
        times[s] = bench::medianOf(g_runs, [&](int run) {
            // The TCP side takes run numbers from g_runs on, so its customers and batches differ
            // from the in-process side's. The order is built outside timedCost, so only post is
            // timed.
            const SaleOrder sale = orderOf(*orders[s], run + s * g_runs);
            return bench::timedCost([&] { orders[s]->post(sale); }, s == 1 ? serverPid : 0);
        });
    }
    report("posting a 99-line order (goal under 1 s)", times[0], times[1], bench::medianCost(g_runs, [&](int run) { rawPosting(raw, run); }));
    // Closes the raw connection opened for the raw copy.
    sqlite3_close(raw.db);
    return 0;
}
