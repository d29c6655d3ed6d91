// The quality registers on a shop-sized account set (100,000 drugs, 300,000 purchase lines and
// batches, 50,000 seasonal inspections), in-process, each beside the same statements on raw
// SQLite in the same run (medians of several runs):
// - a keystroke's reload of the acceptance list (top 1000; goal: under 300 ms);
// - the batch maintenance of every batch;
// - the seasonal due list of a month (goal: under 2 s);
// - sp_SeasonCheck over a year (goal: under 2 s);
// - the purchase ledger of a year, and of one supplier in that year (goal: under 1 s each).
//
//   gsp_registers [runs]

#include "bench/BenchShop.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "gsp/DrugAcceptance.h"
#include "gsp/PurchaseLedger.h"
#include "gsp/SeasonalCheck.h"
#include "tests/support/AccountSetFixture.h"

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

// Runs per median; a first argument replaces it and is raised to at least 1.
int g_runs = 5;
constexpr int kInspections = 50000;
constexpr int kSuppliers = 200;

// No process id is passed: every measurement here is in-process.
bench::Cost measure(const std::function<void(int)> &work)
{
    return bench::medianCost(g_runs, work);
}

// A goal of 0 prints no verdict; otherwise it is met only when strictly under the goal.
void report(const char *what, bench::Cost ours, bench::Cost raw, double goal)
{
    const QByteArray verdict = QByteArray::number(goal) + (ours.wallMs < goal ? " ms, met" : " ms, MISSED");
    bench::printCosts(what, {{"in-process", ours}}, raw, goal > 0 ? verdict.constData() : nullptr);
}

using Raw = bench::RawSqlite;

// Purchase lines for every batch, stocked in over two years; half of them accepted.
void fillRegisters(SocketConnection &c)
{
    const QString provider = QStringLiteral("CommandQry");
    QStringList rows;
    const auto flush = [&](const QString &head) {
        if (!rows.isEmpty())
            c.execute(provider, head + rows.join(QLatin1Char(',')));
        rows.clear();
    };
    // The 200 suppliers fit in one batch, so one flush sends them all.
    for (int i = 1; i <= kSuppliers; ++i)
        rows << QStringLiteral("('供货商%1','020-%1')").arg(i);
    flush(QStringLiteral("insert into SupplyerInfo (Name, Tel) values "));
    const QString lineHead = QStringLiteral("insert into StockInfo (Stock_ID, Drug_ID, PasselNO, InStockTime, InStockTotal, InPrice, Quality, "
                                            "CheckDate, Supplyer_ID) values ");
    const QDate first(2024, 1, 1);
    // Batch i stocks drug (i − 1) % kDrugs + 1 on day i % 730 after 1 January 2024, from supplier
    // i % 200 + 1. CheckDate is NULL for odd i and the stock day for even i. For example, i = 731
    // is 2 January 2024, unchecked, supplier 132.
    for (int i = 1; i <= bench::kBatches; ++i) {
        const QString day = first.addDays(i % 730).toString(QStringLiteral("yyyy-MM-dd"));
        // The first arg fills both %1s; the two-string arg fills %3 with the day and %4 with the
        // quoted day or NULL.
        rows << QStringLiteral("(%1,%2,'P%1','%3',1000,5,'合格',%4,%5)").arg(i).arg((i - 1) % bench::kDrugs + 1).arg(day,
                                                                                                        i % 2 ? QStringLiteral("NULL") : QLatin1Char('\'') + day + QLatin1Char('\''))
                    .arg(i % kSuppliers + 1);
        if (rows.size() == 1000)
            flush(lineHead);
    }
    // Sends the remainder before the inspection head is used.
    flush(lineHead);
    const QString checkHead = QStringLiteral("insert into SeasonCheck (CheckMonth, DrugName, DrugSpec, PasselNo, ManuFacturer, Quality, DrugNameSpec) values ");
    // Inspection i names drug (i × 7) % kDrugs + 1 in month i % 24 after January 2024, always on
    // the 1st. DrugNameSpec joins name and spec; for example, i = 3 gives drug 22, 2024-04-01 and
    // 药品2210片.
    for (int i = 1; i <= kInspections; ++i) {
        const int drug = (i * 7) % bench::kDrugs + 1;
        rows << QStringLiteral("('%1','药品%2','10片','P%2','药厂','合格','药品%210片')").arg(first.addMonths(i % 24).toString(QStringLiteral("yyyy-MM-dd"))).arg(drug);
        if (rows.size() == 1000)
            flush(checkHead);
    }
    flush(checkHead);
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
    std::printf("filling %d drugs, %d batches and purchase lines, %d inspections...\n", bench::kDrugs, bench::kBatches, kInspections);
    std::fflush(stdout);
    bench::fillShop(local);
    fillRegisters(local);
    // Statistics are refreshed once, after both fills.
    local.execute(QStringLiteral("CommandQry"), QStringLiteral("exec sp_updatestats"));

    QTemporaryDir rawFolder;
    // Raw SQLite opens a copy of the backup, so its updates below never touch the account set; it
    // is closed at the end.
    local.execute(QStringLiteral("UserQry"), QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='gsp.bak'"));
    QFile::copy(set.home().path() + QStringLiteral("Backup/gsp.bak"), rawFolder.filePath(QStringLiteral("raw.db")));
    Raw raw;
    raw.db = bench::openRaw(rawFolder.filePath(QStringLiteral("raw.db")));

    // A keystroke in the pinyin box over the acceptance list of a year.
    const auto keystroke = [](int run) {
        AcceptanceFilter filter;
        filter.from = QDate(2024, 1, 1);
        filter.to = QDate(2024, 12, 31);
        // Each run types a different first letter, run 0 giving "A".
        filter.pinyinCode = QString(QChar(u'A' + run % 26));
        return filter;
    };
    // One dataset is reused: closed, given the new statement, reopened each run.
    ClientDataSet list(&local, QStringLiteral("CommandQry"));
    const bench::Cost reload = measure([&](int run) {
        list.close();
        list.setCommandText(DrugAcceptance::acceptanceListStatement(keystroke(run)));
        list.open();
    });
    const bench::Cost rawReload = measure([&](int run) {
        // The raw peer keeps the top-1000 cap as limit 1000 and matches the key as a prefix.
        raw.run(QStringLiteral("select * from ViewStockNote where InStockTime>='2024-01-01' and InStockTime<='2024-12-31' and PY_Code like '%1%' limit 1000")
                    .arg(QChar(u'A' + run % 26)));
    });
    report("acceptance reload (top 1000)", reload, rawReload, 300);

    DrugAcceptance acceptance(local);
    // Each run stamps a different day, 1 + run; the raw peer writes the same day zero-padded, for
    // example run 4 gives 2026-01-05.
    const bench::Cost maintainAll = measure([&](int run) { acceptance.maintainAllBatches(QStringLiteral("管理员"), QDate(2026, 1, 1 + run)); });
    const bench::Cost rawMaintainAll = measure([&](int run) {
        raw.run(QStringLiteral("update Stock set CheckName='管理员', CheckDate='2026-01-%1', Quality='合格'").arg(1 + run, 2, 10, QLatin1Char('0')));
    });
    report("batch maintenance of every batch", maintainAll, rawMaintainAll, 0);

    ClientDataSet due(&local, QStringLiteral("CommandQry"));
    const bench::Cost dueList = measure([&](int run) {
        due.close();
        // Runs cycle through March to November 2024 (run % 9).
        due.setCommandText(SeasonalCheck::dueListStatement(QDate(2024, 3 + run % 9, 1)));
        due.open();
    });
    const bench::Cost rawDueList = measure([&](int run) {
        const QDate month(2024, 3 + run % 9, 1);
        // A drug spec is due unless inspected in the month or the two before; for 2024-03-01 those
        // are March, February and January. Equality works because every CheckMonth is a 1st.
        raw.run(QStringLiteral("select * from ViewStockinfo where InStockTotal>0 and DrugNameSpec not in (select DrugNameSpec from SeasonCheck "
                               "where CheckMonth='%1' or CheckMonth='%2' or CheckMonth='%3')")
                    .arg(month.toString(QStringLiteral("yyyy-MM-dd")), month.addMonths(-1).toString(QStringLiteral("yyyy-MM-dd")),
                         month.addMonths(-2).toString(QStringLiteral("yyyy-MM-dd"))));
    });
    report("seasonal due list of a month", dueList, rawDueList, 2000);

    // The season table goes through the UsersQuery provider, unlike the lists above.
    ClientDataSet table(&local, QStringLiteral("UsersQuery"));
    const bench::Cost season = measure([&](int run) {
        table.close();
        table.setCommandText(SeasonalCheck::seasonTableStatement(QDate(2024, 1 + run % 12, 1)));
        table.open();
    });
    const bench::Cost rawSeason = measure([&](int run) {
        const QDate start(2024, 1 + run % 12, 1);
        // Twelve months from the start, half-open, ordered by spec, month and then rowid so ties
        // keep insertion order.
        raw.run(QStringLiteral("select DrugNameSpec, DrugName, DrugSpec, PasselNo, ManuFacturer, Quality, CheckMonth from SeasonCheck "
                               "where CheckMonth>='%1' and CheckMonth<'%2' order by DrugNameSpec, CheckMonth, rowid")
                    .arg(start.toString(QStringLiteral("yyyy-MM-dd")), start.addMonths(12).toString(QStringLiteral("yyyy-MM-dd"))));
    });
    report("sp_SeasonCheck over a year", season, rawSeason, 2000);

    // The purchase ledger of a year (about half the lines), and of one supplier in that year.
    const QString rawLedger = QStringLiteral(
        "SELECT StockInfo.InStocktime, StockInfo.InStocktotal, DrugInfo.DrugName, DrugInfo.DrugSpec, SupplyerInfo.Name, SupplyerInfo.Tel, "
        "StockInfo.Remark FROM StockInfo LEFT OUTER JOIN SupplyerInfo ON StockInfo.Supplyer_ID = SupplyerInfo.Supplyer_ID "
        "LEFT OUTER JOIN DrugInfo ON StockInfo.Drug_ID = DrugInfo.Drug_ID where InStocktime>='2024-01-01' and instocktime<'2025-01-01'");
    // The same filter and raw text serve both passes; only the supplier condition differs.
    for (const bool oneSupplier : {false, true}) {
        PurchaseLedgerFilter filter;
        filter.from = QDate(2024, 1, 1);
        filter.to = QDate(2024, 12, 31);
        ClientDataSet ledger(&local, QStringLiteral("UserQry"));
        const bench::Cost ours = measure([&](int run) {
            // Each run picks the next supplier by name, 供货商1 first.
            filter.supplier = oneSupplier ? QStringLiteral("供货商%1").arg(run + 1) : QString();
            ledger.close();
            ledger.setCommandText(purchaseLedgerStatement(filter));
            ledger.open();
        });
        const bench::Cost rawTime = measure([&](int run) {
            // The raw peer narrows by supplier name, the same condition the filter is given.
            raw.run(rawLedger + (oneSupplier ? QStringLiteral(" and Name='供货商%1'").arg(run + 1) : QString()));
        });
        report(oneSupplier ? "purchase ledger of a supplier" : "purchase ledger of a year", ours, rawTime, 1000);
    }
    sqlite3_close(raw.db);
    return 0;
}
