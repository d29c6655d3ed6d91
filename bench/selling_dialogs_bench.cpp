// The till's dialogs and split-pack tab on a shop-sized account set (100,000 drugs, 300,000
// batches, 1,000,000 posted sales lines), in-process, each beside the same work on raw SQLite in
// the same run (medians of several runs):
// - the batch picker: the opening cascade for a bar code and for a text nothing matches, a pinyin
//   key release (Top 1000), the search button with an empty box (every batch);
// - the splitting tab's pinyin look-up of splittable batches;
// - the cashier handover's three sums for one cashier and day.
//
//   selling_dialogs_bench [runs]

#include "bench/BenchShop.h"
#include "bench/TranslatedRaw.h"
#include "data/SocketConnection.h"
#include "masterdata/PickerSearchType.h"
#include "selling/BatchPick.h"
#include "selling/CashierHandover.h"
#include "selling/SplitPackTill.h"
#include "tests/support/AccountSetFixture.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace qwn;

namespace {

// Runs per measurement; a first argument replaces it, raised to at least 1.
int g_runs = 7;
constexpr int kSales = 1000000;
constexpr int kCashiers = 10;
// Sales lines are spread over these days from kFirstDay, line i falling on day i % kDays.
constexpr int kDays = 100;
const QDate kFirstDay(2026, 1, 1);
const QString kQuery = QStringLiteral("UserQry");

// Median cost of g_runs runs of the work, through bench::medianCost; the run index it passes is
// ignored.
bench::Cost measure(const std::function<void()> &work)
{
    return bench::medianCost(g_runs, [&](int) { work(); });
}

// A goal of 0 prints no verdict; otherwise the in-process wall time is held against it, so a goal
// of 150 with 120 ms gives "150 ms, met". The raw cost is printed beside it and never judged.
void report(const char *what, bench::Cost inProcess, bench::Cost raw, double goal = 0)
{
    const QByteArray verdict = QByteArray::number(goal) + (inProcess.wallMs < goal ? " ms, met" : " ms, MISSED");
    bench::printCosts(what, {{"in-process", inProcess}}, raw, goal > 0 ? verdict.constData() : nullptr);
}

// Cashier 0 is "741", the operator the till and the handover use; the others are "C01" to "C09".
QString cashier(int i)
{
    return i == 0 ? QStringLiteral("741") : QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0'));
}

// Traced for i = 12345: day 45, seconds (12345 / 100) % 36000 = 123, so 08:02:03; Sale_ID LS4115
// (three lines a bill); Stock_ID and Drug_ID both 12346 (%3 is used twice); amount 2, since (12345
// / 100) % 20 = 3 is not 0; cashier C05.
void fillSales(SocketConnection &c)
{
    QStringList rows;
    const QString head = QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime, Stock_ID, Drug_ID, DrugName, SaleAmount, SaleOnce, InPrice, "
                                        "OutPrice, Customer_ID, Oper_ID, Discount, Rt) values ");
    for (int i = 0; i < kSales; ++i) {
        // Every twentieth line of a cashier's day a till return.
        const QDateTime at = QDateTime(kFirstDay.addDays(i % kDays), QTime(8, 0)).addSecs((i / kDays) % 36000);
        rows << QStringLiteral("('LS%1','%2',%3,%3,'药品',%4,'8',5,12.5,0,'%5',100,0)")
                    .arg(i / 3)
                    .arg(at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                    .arg(i % 300000 + 1)
                    .arg((i / kDays) % 20 == 0 ? -1 : 2)
                    .arg(cashier(i % kCashiers));
        // kSales is a multiple of 1000, so this loop leaves no rows behind.
        if (rows.size() == 1000) {
            c.execute(QStringLiteral("CommandQry"), head + rows.join(QLatin1Char(',')));
            rows.clear();
        }
    }
    rows.clear();
    // One insurance row per day and cashier, 1000 rows in one statement; ybzf is k + 1, so cashier
    // 741 gets 1 each day.
    for (int d = 0; d < kDays; ++d)
        for (int k = 0; k < kCashiers; ++k)
            rows << QStringLiteral("('%1','%2',%3)").arg(kFirstDay.addDays(d).toString(QStringLiteral("yyyy-MM-dd")), cashier(k)).arg(k + 1);
    c.execute(QStringLiteral("CommandQry"), QStringLiteral("insert into sale_yb_head (rq, sfr, ybzf) values ") + rows.join(QLatin1Char(',')));
    rows.clear();
    // Every fifth drug can be split into 10 units.
    for (int drug = 5; drug <= bench::kDrugs; drug += 5) {
        rows << QStringLiteral("(%1,'药品片','1片',10,'片')").arg(drug);
        if (rows.size() == 1000) {
            c.execute(QStringLiteral("CommandQry"),
                      QStringLiteral("insert into DrugPart (Drug_ID, PartName, PartSpec, PartAmount, PartUnit) values ") + rows.join(QLatin1Char(',')));
            rows.clear();
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    bench::configureSqlite();
    QCoreApplication app(argc, argv);
    if (argc > 1)
        g_runs = std::max(1, std::atoi(argv[1]));
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    std::printf("filling %d drugs, %d batches and %d sales lines...\n", bench::kDrugs, bench::kBatches, kSales);
    std::fflush(stdout);
    bench::fillShop(c);
    fillSales(c);
    // Statistics are refreshed before the backup, so the raw copy has them as well.
    c.execute(QStringLiteral("CommandQry"), QStringLiteral("exec sp_updatestats"));
    c.execute(kQuery, QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='selling.bak'"));
    // The dialogs' statements as the engine translates them, on raw SQLite.
    bench::TranslatedRaw translated(set.home().path() + QStringLiteral("Backup/selling.bak"));
    bench::RawSqlite &raw = translated.sqlite;

    // The picker's opening cascade: pinyin, bar code, drug number, name, until one finds a batch.
    auto cascade = [&](const QString &text) {
        // Stops at the first search that finds a row; for a text nothing matches, all four
        // statements run, which is the slow case measured.
        for (int type = 0; type < 4; ++type) {
            if (c.query(kQuery, BatchPick::searchSql(pickerSearchCondition(type, text, QString()), {1}, true)).rowCount() > 0)
                return;
        }
    };
    auto rawCascade = [&](const QString &text) {
        for (int type = 0; type < 4; ++type) {
            // Same cascade on raw SQLite, where run gives the row count of the translated
            // statement.
            if (raw.run(translated.translated(BatchPick::searchSql(pickerSearchCondition(type, text, QString()), {1}, true).text())) > 0)
                return;
        }
    };
    const QString code = QStringLiteral("69000012345");
    report("picker: cascade, a bar code", measure([&] { cascade(code); }), measure([&] { rawCascade(code); }));
    report("picker: cascade, nothing matches", measure([&] { cascade(QStringLiteral("zzz9")); }),
           measure([&] { rawCascade(QStringLiteral("zzz9")); }));
    report("picker: pinyin key release (Top 1000)",
           measure([&] { c.query(kQuery, BatchPick::searchSql(pickerSearchCondition(0, QStringLiteral("a"), QString()), {1}, false)); }),
           measure([&] {
               raw.run(translated.translated(
                   BatchPick::searchSql(pickerSearchCondition(0, QStringLiteral("a"), QString()), {1}, false).text()));
           }),
           150);
    // No goal is given, so only the costs are printed.
    report("picker: search button, every batch", measure([&] { c.query(kQuery, BatchPick::allBatchesSql({1})); }),
           measure([&] { raw.run(translated.translated(BatchPick::allBatchesSql({1}).text())); }));

    RetailTill till(c, QStringLiteral("741"));
    // The split-pack tab works on top of the till, so the till is built first and must outlive it.
    SplitPackTill split(till, c);
    report("splitting tab: pinyin look-up", measure([&] { split.splittable(SplittableLookUp::PinYin, QStringLiteral("a")); }), measure([&] {
               raw.run(translated.translated(SplitPackTill::splittableStatement(SplittableLookUp::PinYin, QStringLiteral("a")).text()));
           }));

    // Day index 40 means i % 100 = 40, which forces i % 10 = 0, so every line of that day is
    // cashier 741's and the sums are not empty.
    const QDate day = kFirstDay.addDays(40);
    CashierHandover handover(c, QStringLiteral("741"));
    const QString d = day.toString(QStringLiteral("yyyy-MM-dd"));
    const QString money = QStringLiteral("round(OutPrice*SaleAmount*Discount/100,2)");
    const QString ofDay = QStringLiteral(" from SaleDetail where substr(SaleTime,1,10)='%1' and Oper_ID='741' and ").arg(d);
    report("handover: the three sums", measure([&] { handover.figures(day); }), measure([&] {
               // Takings: lines whose money is positive; the returns written with SaleAmount -1
               // give negative money and fall to the next sum.
               raw.run(QStringLiteral("select round(sum(%1),2)").arg(money) + ofDay + money + QStringLiteral(">0"));
               raw.run(QStringLiteral("select round(sum(%1),2)").arg(money) + ofDay + money + QStringLiteral("<0"));
               // The insurance sum reads the one sale_yb_head row of cashier 741 for the day,
               // whose ybzf is 1.
               raw.run(QStringLiteral("select sum(ybzf) from sale_yb_head where rq='%1' and sfr='741'").arg(d));
           }),
           300);
    // One more untimed call, so the printed figures show the sums that were being measured.
    const HandoverFigures f = handover.figures(day);
    std::printf("(the day's figures: %s, %s, %s)\n", qPrintable(f.takings), qPrintable(f.reversals), qPrintable(f.insurance));
    return 0;
}
