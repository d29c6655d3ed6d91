// The maintenance actions of the parameters window on 100,000 drugs and 300,000 batches,
// in-process through DatabaseMaintenance, each beside the same work on raw SQLite in the same run
// (medians of several runs):
// - the repair of every drug's last purchase price and supplier from its latest batch, in groups
//   of drugs per statement, and, for the record, the one-statement-per-drug form on 2,000 drugs;
// - the database initialisation (34 tables emptied and the supplier balances set to 0 in one
//   transaction), every run starting from the 300,000 batches.
//
//   parameter_maintenance [runs]

#include "bench/BenchShop.h"
#include "data/SocketConnection.h"
#include "masterdata/DatabaseMaintenance.h"
#include "tests/support/AccountSetFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace qwn;

namespace {

int g_runs = 3;
const QString kProvider = QStringLiteral("CommandQry");

// Times work over the runs; prepare runs untimed before each.
bench::Cost measure(const std::function<void()> &prepare, const std::function<void()> &work)
{
    return bench::medianOf(g_runs, [&](int) {
        prepare();
        return bench::timedCost(work);
    });
}

void report(const char *what, bench::Cost inProcess, bench::Cost raw)
{
    bench::printCosts(what, {{"in-process", inProcess}}, raw);
}

void rawExec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "raw SQLite: %s\n", error);
        sqlite3_free(error);
    }
}

// The view's tax-inclusive price written out, as raw SQLite lacks the engine's functions.
const char *const kRawRepair =
    "update DrugInfo set lastjj=(select round(S.InPrice*(100+ifnull(DrugInfo.ShlV,0))*0.01,4) from Stock S "
    "where S.Drug_ID=DrugInfo.Drug_ID order by S.InStockTime desc limit 1), supplyer_id=(select S.Supplyer_ID "
    "from Stock S where S.Drug_ID=DrugInfo.Drug_ID order by S.InStockTime desc limit 1) "
    "where exists (select 1 from Stock S where S.Drug_ID=DrugInfo.Drug_ID)";

} // namespace

int main(int argc, char *argv[])
{
    bench::configureSqlite();
    QCoreApplication app(argc, argv);
    if (argc > 1)
        g_runs = std::max(1, std::atoi(argv[1]));
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    std::printf("filling %d drugs and %d batches...\n", bench::kDrugs, bench::kBatches);
    std::fflush(stdout);
    bench::fillShop(c);
    // Every third batch stocked later at another price and from another supplier.
    c.execute(kProvider, QStringLiteral("update Stock set InStockTime='2024-03-01', InPrice=7, Supplyer_ID=2 where Stock_ID % 3 = 0"));
    c.execute(kProvider, QStringLiteral("insert into SupplyerInfo (Name, Pay, Receive) values ('甲', 10, 20)"));
    c.execute(kProvider, QStringLiteral("select * into StockSaved from Stock"));
    c.execute(kProvider, QStringLiteral("exec sp_updatestats"));

    QTemporaryDir rawFolder;
    c.execute(QStringLiteral("UserQry"), QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='params.bak'"));
    QFile::copy(set.home().path() + QStringLiteral("Backup/params.bak"), rawFolder.filePath(QStringLiteral("raw.db")));
    sqlite3 *raw = bench::openRaw(rawFolder.filePath(QStringLiteral("raw.db")));

    DatabaseMaintenance maintenance(c);
    const auto none = [] {};
    report("price repair, 100,000 drugs in groups of 500",
           measure(none, [&] { maintenance.repairDrugPrices({}); }), measure(none, [&] { rawExec(raw, kRawRepair); }));

    // The same repair one statement per drug, as it was first written, on a sample.
    constexpr int kSample = 2000;
    const bench::Cost perDrug = measure(none, [&] {
        for (int drug = 1; drug <= kSample; ++drug) {
            const QString id = QString::number(drug);
            c.execute(kProvider, QStringLiteral("update druginfo set druginfo.lastjj=B.hshj,druginfo.supplyer_id=B.supplyer_id  from  "
                                                "(select top 1 * from viewstock where drug_id=") + id
                                     + QStringLiteral(" order by instocktime DESC) B where druginfo.Drug_id=B.Drug_id  AND druginfo.Drug_id=")
                                     + id);
        }
    });
    std::printf("%-56s in-process %9.2f ms (cpu %.2f)  (100,000 drugs: about %.0f s)\n",
                "price repair, one statement per drug, 2,000 drugs", perDrug.wallMs, perDrug.cpuMs,
                perDrug.wallMs * (bench::kDrugs / kSample) / 1000);

    const QList<Sql> statements = DatabaseMaintenance::initialisationStatements();
    QByteArray rawInitialise = "begin;";
    for (const Sql &statement : statements) {
        QString sql = statement.text();
        sql.replace(QStringLiteral("Truncate Table "), QStringLiteral("delete from "));
        rawInitialise += sql.toUtf8() + ';';
    }
    rawInitialise += "commit;";
    report("initialisation, 300,000 batches",
           measure([&] {
                       c.execute(kProvider, QStringLiteral("delete from Stock"));
                       c.execute(kProvider, QStringLiteral("insert into Stock select * from StockSaved"));
                   },
                   [&] { maintenance.initialise(); }),
           measure([&] { rawExec(raw, "delete from Stock; insert into Stock select * from StockSaved"); },
                   [&] { rawExec(raw, rawInitialise.constData()); }));
    sqlite3_close(raw);
    return 0;
}
