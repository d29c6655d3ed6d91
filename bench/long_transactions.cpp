// The longest work a shop does in one go, over TCP to the server program as a workstation does it,
// on 100,000 drugs, 300,000 batches in one warehouse and a year of 330,000 sale lines; each figure
// beside the server's limits (server.ini [Limits]: TransactionSeconds for a transaction as a whole,
// StatementSeconds for one statement), which must stay well above them:
// - the structure upgrade, batch by batch (no transaction of its own): the whole and its longest batch;
// - the stock take of the whole warehouse: the snapshot (one transaction) and the posting of all
//   300,000 lines counted one less than the book (one transaction, five statements a line);
// - a year of sale lines saved into the archive and released back (one transaction each).
// The figures stand against the limits, not against SQLite: the same statements on raw SQLite are
// in stocktake_bench and data_maintenance.
//
//   long_transactions

#include "app/StructureUpgrade.h"
#include "app/admin/DataMaintenance.h"
#include "bench/BenchShop.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "inventory/StockTake.h"
#include "sqldata/ScriptFile.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestLogon.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace qwn;

namespace {

const QString kProvider = QStringLiteral("CommandQry");
constexpr int kSaleLines = 330000;
const DayRange kYear{QDate(2025, 1, 1), QDate(2025, 12, 31)};
// The server's defaults, which these figures are for.
constexpr double kTransactionLimitS = 600;
constexpr double kStatementLimitS = 120;

qint64 g_serverPid = 0;

// A year of sale lines spread evenly over 2025, three to a bill, over the shop's batches.
void fillYearOfSales(SocketConnection &c)
{
    const QString head = QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime, Stock_ID, Drug_ID, DrugName, SaleAmount, SaleOnce, "
                                        "InPrice, OutPrice, Customer_ID, Oper_ID, Discount, Rt, PayCode, ywy_ID) values ");
    const QDateTime start(kYear.first, QTime(0, 0));
    QStringList rows;
    for (int i = 0; i < kSaleLines; ++i) {
        rows << QStringLiteral("('LS%1','%2',%3,%4,'药品%4',1,'1',5,12.5,0,'741',100,0,'1','Y01')")
                    .arg(i / 3)
                    .arg(start.addSecs(qint64(i) * 365 * 86400 / kSaleLines).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                    .arg(i % bench::kBatches + 1)
                    .arg(i % bench::kDrugs + 1);
        if (rows.size() == 1000 || i + 1 == kSaleLines) {
            c.execute(kProvider, head + rows.join(QLatin1Char(',')));
            rows.clear();
        }
    }
}

// One piece of work's wall-clock seconds and the server program's processor seconds; a failure
// (such as the server ending the transaction at its limit) is printed in place of the figure.
void timed(const char *what, double limitS, const std::function<void()> &work)
{
    bench::Cost cost;
    try {
        cost = bench::timedCost(work, g_serverPid);
    } catch (const DataError &e) {
        std::printf("  %-58s FAILED: %s\n", what, qPrintable(e.message()));
        return;
    }
    std::printf("  %-58s %8.1f s (server %7.1f s processor) = %4.1f %% of the %.0f s limit\n", what, cost.wallMs / 1000,
                cost.cpuMs / 1000, 100 * cost.wallMs / 1000 / limitS, limitS);
}

// The upgrade as the structure upgrade runs it (each batch a request of its own, then the planner's
// statistics), each batch timed on its own.
void upgrade(SocketConnection &tcp, const QString &datFile)
{
    const QStringList batches = scriptBatches(StructureUpgrade::readScript(datFile));
    double longestMs = 0;
    QString longest;
    int failures = 0;
    const auto run = [&](const QString &batch) {
        const bench::Cost one = bench::timedCost([&] {
            try {
                tcp.execute(kProvider, batch);
            } catch (const DataError &) {
                ++failures;
            }
        });
        if (one.wallMs > longestMs) {
            longestMs = one.wallMs;
            longest = batch.simplified().left(70);
        }
    };
    const bench::Cost whole = bench::timedCost([&] {
        for (const QString &batch : batches)
            run(batch);
        run(QStringLiteral("exec sp_updatestats"));
    }, g_serverPid);
    std::printf("  %-58s %8.1f s (server %7.1f s processor), %lld batches, %d failed\n", "structure upgrade, whole", whole.wallMs / 1000,
                whole.cpuMs / 1000, qlonglong(batches.size()), failures);
    std::printf("  %-58s %8.1f s = %4.1f %% of the %.0f s statement limit: %s\n", "structure upgrade, longest batch", longestMs / 1000,
                100 * longestMs / 1000 / kStatementLimitS, kStatementLimitS, qPrintable(longest));
}

} // namespace

int main(int argc, char *argv[])
{
    bench::configureSqlite();
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    test::AccountSetFixture set;
    SocketConnection &local = set.connection();
    std::printf("filling %d drugs, %d batches and %d sale lines of a year...\n", bench::kDrugs, bench::kBatches, kSaleLines);
    bench::fillShop(local);
    fillYearOfSales(local);
    local.execute(kProvider, QStringLiteral("exec sp_updatestats"));

    QTemporaryDir remote;
    local.execute(QStringLiteral("UserQry"), QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='long.bak'"));
    QFile::copy(set.home().path() + QStringLiteral("Backup/long.bak"), remote.filePath(set.databaseName().toLower() + QStringLiteral(".db")));
    test::ServerProcess server;
    QString output;
    if (!server.start(remote.path(), &output)) {
        std::fprintf(stderr, "the server program did not start: %s\n", qPrintable(output));
        return 1;
    }
    g_serverPid = server.process().processId();
    SocketConnection tcp;
    server.connect(tcp);
    test::logOnDatabaseLogin(tcp);
    tcp.execute(QStringLiteral("UserQry"), QStringLiteral("Use ") + set.databaseName());

    set.home().installProgramFiles(); // the upgrade script beside the program
    std::printf("over TCP to the server program:\n");
    upgrade(tcp, set.home().path() + QStringLiteral("UpdateDrugDB.Dat"));

    int record = 0;
    timed("stock take, snapshot of the warehouse (300,000 lines)", kTransactionLimitS,
          [&] { record = takeSnapshot(tcp, QStringLiteral("A"), QStringLiteral("741"), false); });
    tcp.execute(kProvider, QStringLiteral("update saveStock set trueAmount=InStockTotal-1 where Rec_AutoID=%1").arg(record));
    timed("stock take, posting 300,000 changed lines", kTransactionLimitS,
          [&] { postStockTake(tcp, record, QStringLiteral("A"), PostingOptions{false, 0}); });
    const double changed = tcp.query(kProvider, QStringLiteral("select count(*) from saveStock where Rec_AutoID=%1 and flag=2").arg(record))
                               .value(0, 0)
                               .toDouble();
    std::printf("  (%.0f lines posted)\n", changed);

    DataMaintenance maintenance(tcp, QStringLiteral("741"));
    timed("a year of sale lines saved into the archive", kTransactionLimitS, [&] { maintenance.saveSales(kYear, true); });
    timed("the saved year's live lines cleared", kStatementLimitS, [&] { maintenance.clearSavedSales(kYear); });
    timed("the year released from the archive", kTransactionLimitS, [&] { maintenance.releaseSales(kYear); });
    return 0;
}
