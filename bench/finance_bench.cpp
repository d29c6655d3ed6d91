// The supplier payables and member receivables on 5,000 suppliers, 300,000 ledger rows of a year
// and 100,000 members, beside the same statements on raw SQLite in the same run (the engine's
// translation of each, on a copy of the same file; medians of several runs):
// - the ledger query of the year and of one supplier (goal under 1 s);
// - a pinyin key released in the supplier list and in the member list (goal under 1 s);
// - a payment posted in-process and over TCP against a started qwn6100-server (goal under
//   100 ms); raw SQLite runs the balance update, its read-back and the ledger row in one
//   transaction.
//
//   finance_bench [runs]

#include "bench/BenchShop.h"
#include "bench/TranslatedRaw.h"
#include "data/SocketConnection.h"
#include "statistics/MemberReceipts.h"
#include "statistics/SupplierPayables.h"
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

// Number of timed runs per measurement; a first argument replaces it and is raised to at least 1,
// so a non-numeric argument (atoi gives 0) runs once.
int g_runs = 5;
constexpr int kSuppliers = 5000;
constexpr int kLedgerRows = 300000;
constexpr int kMembers = 100000;
// Every execute and query in this benchmark goes through this one provider name.
const QString kProvider = QStringLiteral("UserQry");

// Three letters in base 26, least significant first, repeating every 17,576 values; for example i
// = 36 gives 10, 1, 0, which is "KBA", one of the rows the "KB" searches below can find.
QString pinyinOf(int i)
{
    return QString(QChar(u'A' + i % 26)) + QChar(u'A' + (i / 26) % 26) + QChar(u'A' + (i / 676) % 26);
}

// Batches rows into multi-row inserts of 1000; the two lambdas share rows, so every batch must be
// flushed with the head it was built for before the next table starts.
void fill(SocketConnection &c)
{
    QStringList rows;
    // Does nothing on an empty batch, so a trailing flush after a count that divides by 1000 sends
    // nothing.
    const auto flush = [&](const QString &head) {
        if (!rows.isEmpty())
            c.execute(kProvider, head + rows.join(QLatin1Char(',')));
        rows.clear();
    };
    const auto add = [&](const QString &head, const QString &row) {
        rows << row;
        if (rows.size() == 1000)
            flush(head);
    };
    const QString supplierHead = QStringLiteral("insert into SupplyerInfo (Name,PY_Code,Address,Tel,Pay) values ");
    for (int i = 1; i <= kSuppliers; ++i)
        add(supplierHead, QStringLiteral("('供应商%1','%2','地址%1','0571-%1',%3)").arg(i).arg(pinyinOf(i)).arg(i % 100 * 10.5));
    // Sends the last partial batch before the ledger head takes over.
    flush(supplierHead);
    const char *types[] = {"付款", "采购入库", "采购退货", "应付减少", "应付增加"};
    const QString ledgerHead = QStringLiteral("insert into SupplyerDetail (PayTime,Supplyer_ID,Pay,NeedPay,IncPay,DecPay,Pay_Type,Pay_Items,"
                                              "PayMan,OpMan,Memo) values ");
    // Row i is dated day i % 365 of 2025, goes to supplier i % 5000 + 1 (60 rows each), and has
    // IncPay 100 when odd and DecPay 100 when even; for example i = 5001 is supplier 2, 256 days
    // after 1 January, type 采购入库 and item RK5001.
    for (int i = 0; i < kLedgerRows; ++i)
        add(ledgerHead, QStringLiteral("('%1',%2,100,%3,%4,%5,'%6','%7%8','张三','管理员','')")
                            .arg(QDate(2025, 1, 1).addDays(i % 365).toString(QStringLiteral("yyyy-MM-dd")))
                            .arg(i % kSuppliers + 1)
                            .arg(i % 1000)
                            .arg(i % 2 ? 100 : 0)
                            .arg(i % 2 ? 0 : 100)
                            .arg(QString::fromUtf8(types[i % 5]))
                            .arg(i % 5 == 1 ? QStringLiteral("RK") : i % 5 == 2 ? QStringLiteral("CT") : QStringLiteral("FK"))
                            .arg(i));
    flush(ledgerHead);
    const QString memberHead = QStringLiteral("insert into Customer (InsureID,Name,PY_Code,Receive) values ");
    for (int i = 1; i <= kMembers; ++i)
        add(memberHead, QStringLiteral("('%1','会员%2','%3',%4)").arg(i, 8, 10, QLatin1Char('0')).arg(i).arg(pinyinOf(i)).arg(i % 50));
    flush(memberHead);
    c.execute(kProvider, QStringLiteral("exec sp_updatestats"));
}

// Stays 0 until the server starts; only the TCP side passes it on.
qint64 g_serverPid = 0;

// The verdict compares only the TCP side's median wall time with the goal (met at equal); the
// in-process side is printed without one.
void report(const char *what, int rows, const bench::Cost (&sides)[2], bench::Cost raw, double goalMs)
{
    const QByteArray goal = QByteArray::number(goalMs) + (sides[1].wallMs <= goalMs ? " ms over TCP, met" : " ms over TCP, MISSED");
    bench::printCosts(QStringLiteral("%1 (%2 rows)").arg(QString::fromUtf8(what)).arg(rows).toUtf8().constData(),
                      {{"in-process", sides[0]}, {"TCP", sides[1]}}, raw, goal.constData());
}

// Runs the same statement on both connections and its text through the translated raw copy. The
// row count printed is the last TCP run's.
void measure(SocketConnection *sides[2], bench::TranslatedRaw &raw, const char *what, const Sql &tsql, double goalMs)
{
    int rows = 0;
    bench::Cost costs[2];
    for (int s = 0; s < 2; ++s)
        costs[s] = bench::medianCost(g_runs, [&](int) { rows = sides[s]->query(kProvider, tsql).rowCount(); }, s == 1 ? g_serverPid : 0);
    report(what, rows, costs, raw.cost(g_runs, tsql.text()), goalMs);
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
    std::printf("filling %d suppliers, %d ledger rows, %d members...\n", kSuppliers, kLedgerRows, kMembers);
    std::fflush(stdout);
    // Fills through the in-process connection, so the server and raw copies below start from the
    // same rows.
    fill(local);

    QTemporaryDir remote;
    QTemporaryDir rawFolder;
    // The backup is copied twice: under the lowercased database name for the server to open from
    // remote.path(), and as raw.db. Postings on one copy never reach the others.
    local.execute(kProvider, QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='finance.bak'"));
    QFile::copy(set.home().path() + QStringLiteral("Backup/finance.bak"), remote.filePath(set.databaseName().toLower() + QStringLiteral(".db")));
    QFile::copy(set.home().path() + QStringLiteral("Backup/finance.bak"), rawFolder.filePath(QStringLiteral("raw.db")));
    test::ServerProcess server;
    QString output;
    // Without a server the TCP side cannot run, so the program stops with the server's output.
    if (!server.start(remote.path(), &output)) {
        std::fprintf(stderr, "the server program did not start: %s\n", qPrintable(output));
        return 1;
    }
    g_serverPid = server.process().processId();
    SocketConnection tcp;
    server.connect(tcp);
    // Selects the database and logs on before any timed query.
    tcp.execute(kProvider, QStringLiteral("Use ") + set.databaseName());
    test::logOnDatabaseLogin(tcp);
    bench::TranslatedRaw raw(rawFolder.filePath(QStringLiteral("raw.db")));
    SocketConnection *sides[2] = {&local, &tcp};

    // All ledger dates fall in 2025 (day 364 is 31 December), so this covers all 300,000 rows.
    PayableLedgerFilter year;
    year.byDate = true;
    year.from = QDate(2025, 1, 1);
    year.to = QDate(2025, 12, 31);
    measure(sides, raw, "ledger of the year", SupplierPayables::ledgerStatement(year), 1000);
    PayableLedgerFilter one;
    // Rows with supplier id 4321 are those with i % 5000 = 4320, 60 of them.
    one.supplier = QStringLiteral("供应商4321");
    measure(sides, raw, "ledger of one supplier", SupplierPayables::ledgerStatement(one), 1000);
    measure(sides, raw, "supplier list on a pinyin key", SupplierPayables::supplierListStatement(0, QStringLiteral("KB"), QString()), 1000);
    measure(sides, raw, "member list on a pinyin key", MemberReceipts::searchStatement(0, QStringLiteral("KB"), QString()), 1000);

    bench::Cost posting[2];
    // Each run posts to a new supplier: in-process to 1 + run, TCP to 101 + run. With at most 100
    // runs, the two ranges do not overlap.
    for (int s = 0; s < 2; ++s) {
        SupplierPayables payables(*sides[s]);
        posting[s] = bench::medianCost(g_runs, [&](int run) {
            PayableEntry entry;
            entry.supplierId = 1 + run + 100 * s;
            entry.amount = 10;
            entry.payDate = QDate(2025, 12, 31);
            entry.payMan = QStringLiteral("张三");
            entry.opMan = QStringLiteral("管理员");
            entry.userId = QStringLiteral("741");
            payables.post(entry);
        }, s == 1 ? g_serverPid : 0);
    }
    // Raw posting uses suppliers 2000 + run, taking 10 off Pay and writing a DecPay ledger row
    // inside one begin/commit.
    const bench::Cost rawPosting = bench::medianCost(g_runs, [&](int run) {
        const QString key = QString::number(2000 + run);
        raw.sqlite.run(QStringLiteral("begin"));
        raw.sqlite.run(QStringLiteral("update SupplyerInfo set Pay=Pay-10 where Supplyer_ID=") + key);
        raw.sqlite.run(QStringLiteral("select ifnull(Pay,0) from SupplyerInfo where Supplyer_ID=") + key);
        raw.sqlite.run(QStringLiteral("insert into SupplyerDetail (PayTime,Supplyer_ID,Pay,NeedPay,IncPay,DecPay,Pay_Type,Pay_Items,PayMan,"
                                      "OpMan,Memo) values ('2025-12-31',%1,10,0,0,10,'付款','FK9','张三','管理员','')").arg(key));
        raw.sqlite.run(QStringLiteral("commit"));
    });
    report("a payment posted", 1, posting, rawPosting, 100);
    return 0;
}
