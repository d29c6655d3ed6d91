/*
 * Builds and reshapes the benchmark account set through a SocketConnection, opens raw SQLite on a
 * copy the way the server opens its files, and measures work. fillShop and reshapeShop send
 * batched SQL through the CommandQry provider, while openRaw and readRows drive SQLite directly,
 * with the TSQL collation registered. The timing helpers pair QElapsedTimer wall time with thread
 * and process CPU clocks, take medians over runs, and read Linux /proc for threads and scheduler
 * waits. configureSqlite must run before any SQLite connection opens.
 */
#include "bench/BenchShop.h"

#include "data/SocketConnection.h"
#include "server/sql/SqlEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <thread>

#include <sched.h>
#include <unistd.h>

namespace qwn::bench {

void fillShop(SocketConnection &c, int drugs, int batches)
{
    const QString provider = QStringLiteral("CommandQry");
    // Warehouse A is made before any batch; the batch rows name it as 'A' with Cabinet_ID 1.
    c.execute(provider, QStringLiteral("insert into Cabinet (Name) values ('A')"));
    QStringList rows;
    // Sends the pending rows as one multi-row insert behind head and empties the list. An empty
    // list sends nothing, so a final flush after an exact multiple of 1000 rows is harmless.
    auto flush = [&](const QString &head) {
        if (!rows.isEmpty())
            c.execute(provider, head + rows.join(QLatin1Char(',')));
        rows.clear();
    };
    const QString drugHead = QStringLiteral("insert into DrugInfo (DrugNo, PY_Code, DrugName, DrugSpec, DrugUnit, Item_Code, Manufacturer, "
                                            "isChecked, RetailMoney, TradePrice, TradePrice2) values ");
    for (int i = 1; i <= drugs; ++i) {
        // Pinyin codes of three letters spread over the alphabet; bar codes 690 + the number.
        const QString py = QString(QChar(u'A' + i % 26)) + QChar(u'A' + (i / 26) % 26) + QChar(u'A' + (i / 676) % 26);
        // The placeholders fill in order: %1 the drug number "01" plus six digits, %2 the pinyin
        // code, %3 the name's number, %4 the eight-digit bar code, and %5 the maker i % 500. For i
        // = 27 this gives "01000027", "BBA" and bar code "69000000027".
        rows << QStringLiteral("('%1','%2','药品%3','10片','盒','690%4','药厂%5','1',12.5,11,10)")
                    .arg(QStringLiteral("01%1").arg(i, 6, 10, QLatin1Char('0')), py)
                    .arg(i)
                    .arg(i, 8, 10, QLatin1Char('0'))
                    .arg(i % 500);
        if (rows.size() == 1000)
            flush(drugHead);
    }
    flush(drugHead);
    const QString stockHead = QStringLiteral("insert into Stock (Stock_ID, Drug_ID, PasselNO, InStockTime, ValidTime, InStockTotal, InPrice, "
                                             "CabinetName, Cabinet_ID) values ");
    for (int i = 1; i <= batches; ++i) {
        // Batches go to drugs in turn, and drugs must be at least 1. With 100000 drugs, batch
        // 100001 belongs to drug 1 again, so each drug gets three of 300000 batches.
        rows << QStringLiteral("(%1,%2,'P%1','2024-01-01','2030-01-01',1000,5,'A',1)").arg(i).arg((i - 1) % drugs + 1);
        if (rows.size() == 1000)
            flush(stockHead);
    }
    flush(stockHead);
}

int tsqlCollation(void *, int la, const void *a, int lb, const void *b)
{
    // Length without trailing blanks: "ab  " of length 4 counts as 2.
    auto trimmed = [](const char *p, int n) {
        while (n > 0 && p[n - 1] == ' ')
            --n;
        return n;
    };
    la = trimmed(static_cast<const char *>(a), la);
    lb = trimmed(static_cast<const char *>(b), lb);
    const int common = std::min(la, lb);
    // Compares byte by byte after lowering ASCII case, so "Abc " equals "aBC". On a shared prefix
    // the shorter text sorts first: "ab" against "abc" returns -1.
    for (int i = 0; i < common; ++i) {
        const int ca = std::tolower(static_cast<const unsigned char *>(a)[i]);
        const int cb = std::tolower(static_cast<const unsigned char *>(b)[i]);
        if (ca != cb)
            return ca - cb;
    }
    return la - lb;
}

void fillAnalyzedShop(SocketConnection &c, const QString &databaseName, const QString &backup, int drugs, int batches)
{
    std::printf("filling %d drugs and %d batches...\n", drugs, batches);
    // Flushed so the message shows before the long fill starts.
    std::fflush(stdout);
    fillShop(c, drugs, batches);
    // Statistics are refreshed before the backup, so the copies taken from it carry them.
    c.execute(QStringLiteral("CommandQry"), QStringLiteral("exec sp_updatestats"));
    // The backup goes through the UserQry provider, not CommandQry, and the path is quoted as
    // given.
    c.execute(QStringLiteral("UserQry"), QStringLiteral("backup database ") + databaseName + QStringLiteral(" to disk='") + backup + QLatin1Char('\''));
}

const char *shapeName(StockShape shape)
{
    switch (shape) {
    case StockShape::EveryBatch: return "every batch in stock";
    case StockShape::InStock10000: return "10,000 in stock";
    case StockShape::InStock1000: return "1,000 in stock";
    case StockShape::OneIn20InTheWarehouse: return "1 in 20 in the warehouse";
    }
    return "";
}

QStringList shapeStatements(StockShape shape, int batches)
{
    // 7919 is a prime that divides no count of batches a benchmark fills, so the keys' multiples
    // by it, modulo the count, are the keys again in another order.
    const auto firstOf = [batches](int kept) { return QStringLiteral(" where (Stock_ID*7919)%%1>=%2").arg(batches).arg(kept); };
    // These three statements undo any earlier shape: every batch goes back to 1000 in A. Warehouse
    // B is deleted and made again, so the subselect on Name='B' finds one row.
    QStringList statements{QStringLiteral("update Stock set InStockTotal=1000,CabinetName='A',Cabinet_ID=(select Cabinet_ID from Cabinet where Name='A')"),
                           QStringLiteral("delete from Cabinet where Name='B'"), QStringLiteral("insert into Cabinet (Name) values ('B')")};
    switch (shape) {
    case StockShape::EveryBatch:
        break;
    case StockShape::InStock10000:
        statements << QStringLiteral("update Stock set InStockTotal=0") + firstOf(10000);
        break;
    case StockShape::InStock1000:
        statements << QStringLiteral("update Stock set InStockTotal=0") + firstOf(1000);
        break;
    case StockShape::OneIn20InTheWarehouse:
        statements << QStringLiteral("update Stock set CabinetName='B',Cabinet_ID=(select Cabinet_ID from Cabinet where Name='B')")
                          + firstOf(batches / 20);
        break;
    }
    return statements;
}

void reshapeShop(SocketConnection &c, StockShape shape, int batches)
{
    // Runs in list order, so the resets come before the shape's own update.
    for (const QString &statement : shapeStatements(shape, batches))
        c.execute(QStringLiteral("CommandQry"), statement);
    c.execute(QStringLiteral("CommandQry"), QStringLiteral("exec sp_updatestats"));
}

void fillCustomers(SocketConnection &c, int count)
{
    QStringList rows;
    // All customers go in one statement, without the 1000-row chunks that fillShop uses.
    for (int i = 1; i <= count; ++i)
        rows << QStringLiteral("('客户%1','K%1',100,0,0)").arg(i);
    c.execute(QStringLiteral("CommandQry"),
              QStringLiteral("insert into Customer (Name, InsureID, Discount, Consume, Receive) values ") + rows.join(QLatin1Char(',')));
}

void configureSqlite()
{
    SqlEngine::configureProcess();
}

sqlite3 *openRaw(const QString &file)
{
    sqlite3 *db = nullptr;
    // Opened without SQLite's own mutex, through the file system the engine picks for this file.
    // On failure the program ends with code 1, so no figure is printed without a database.
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        SqlEngine::fileSystemFor(file))
        != SQLITE_OK) {
        std::fprintf(stderr, "raw: cannot open %s: %s\n", qPrintable(file), sqlite3_errmsg(db));
        std::exit(1);
    }
    // A default Sizing gives the server's cache and map sizes. SQLite reads a negative cache_size
    // as KiB, not pages.
    const SqlEngine::Sizing sizing;
    const QByteArray settings = QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA temp_store=MEMORY; "
                                               "PRAGMA cache_size=-%1; PRAGMA mmap_size=%2")
                                    .arg(sizing.cacheKiB)
                                    .arg(sizing.mmapBytes)
                                    .toUtf8();
    sqlite3_busy_timeout(db, SqlEngine::kBusyTimeoutMs);
    if (sqlite3_exec(db, settings.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    // Registered as TSQL so that statements and tables asking for that collation can be prepared
    // here.
    sqlite3_create_collation(db, "TSQL", SQLITE_UTF8, nullptr, tsqlCollation);
    return db;
}

namespace {

void holdThread(pid_t thread, const std::function<bool(int)> &allowed)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // The mask takes the processors from 0 to hardware_concurrency()-1 that pass allowed. Thread 0
    // means the calling thread to sched_setaffinity.
    for (int p = 0; p < int(std::thread::hardware_concurrency()); ++p) {
        if (allowed(p))
            CPU_SET(p, &set);
    }
    sched_setaffinity(thread, sizeof set, &set);
}

} // namespace

void holdThreadOn(int processor)
{
    holdThread(0, [processor](int p) { return p == processor; });
}

void holdThreadOffOf(int processor)
{
    holdThread(0, [processor](int p) { return p != processor; });
}

void holdProcessOn(qint64 pid, int processor)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &thread : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        holdThread(pid_t(thread.toInt()), [processor](int p) { return p == processor; });
}

int serverProcessor()
{
    // With 8 processors this is 7; when hardware_concurrency() reports 0, max makes it processor
    // 0.
    return std::max(1, int(std::thread::hardware_concurrency())) - 1;
}

RawTimes readRows(sqlite3 *db, const QString &sql, int firstRows)
{
    QElapsedTimer timer;
    // The timer starts before prepare, so both times include preparing the statement.
    timer.start();
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), -1, &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw: %s\n%s\n", sqlite3_errmsg(db), text.constData());
        std::exit(1);
    }
    RawTimes times;
    int rc;
    // Each value is read in its own type and folded into sink; a text adds its byte length and its
    // first byte.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER: times.sink += sqlite3_column_int64(statement, c); break;
            case SQLITE_FLOAT: times.sink += qint64(sqlite3_column_double(statement, c)); break;
            case SQLITE_TEXT: times.sink += sqlite3_column_bytes(statement, c) + *sqlite3_column_text(statement, c); break;
            default: break;
            }
        }
        if (++times.rows == firstRows)
            times.firstMs = double(timer.nsecsElapsed()) / 1e6;
    }
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "raw: %s\n%s\n", sqlite3_errmsg(db), text.constData());
        std::exit(1);
    }
    sqlite3_finalize(statement);
    times.wholeMs = double(timer.nsecsElapsed()) / 1e6;
    // A result shorter than firstRows takes the whole time as its first time. With firstRows 0,
    // firstMs stays 0, since the count never equals it.
    if (times.rows < firstRows)
        times.firstMs = times.wholeMs;
    return times;
}

double processCpuMs(qint64 pid)
{
    // The process's own processor clock, which counts every thread to the nanosecond (the tick
    // counts of /proc are ten milliseconds coarse).
    clockid_t clock{};
    timespec t{};
    // Returns 0 when the process's clock cannot be had or read.
    if (clock_getcpuclockid(pid_t(pid), &clock) != 0 || clock_gettime(clock, &t) != 0)
        return 0;
    // For example, 2 s and 500000 ns give 2000.5 ms.
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double waitedForProcessorMs(qint64 pid)
{
    const auto waited = [](const QString &path) {
        QFile stat(path);
        if (!stat.open(QIODevice::ReadOnly))
            return 0.0;
        const QList<QByteArray> fields = stat.readAll().split(' ');
        // The second schedstat field is the time spent waiting on a run queue, in nanoseconds, and
        // / 1e6 makes it ms. A missing or short file counts as 0.
        return fields.size() > 1 ? fields.at(1).toDouble() / 1e6 : 0.0;
    };
    if (pid == 0)
        return waited(QStringLiteral("/proc/thread-self/schedstat"));
    double sum = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &thread : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        sum += waited(tasks.filePath(thread) + QStringLiteral("/schedstat"));
    return sum;
}

Cost timedCost(const std::function<void()> &work, qint64 serverPid)
{
    // serverPid 0 means no server, and only the calling thread's time counts.
    const double serverBefore = serverPid ? processCpuMs(serverPid) : 0;
    const double cpuBefore = threadCpuMs();
    QElapsedTimer t;
    t.start();
    work();
    Cost cost;
    cost.wallMs = double(t.nsecsElapsed()) / 1e6;
    // Adds the calling thread's CPU and the server process's CPU spent during work.
    cost.cpuMs = threadCpuMs() - cpuBefore + (serverPid ? processCpuMs(serverPid) - serverBefore : 0);
    return cost;
}

Cost medianOf(int runs, const std::function<Cost(int)> &work)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int run = 0; run < runs; ++run) {
        const Cost cost = work(run);
        wall.push_back(cost.wallMs);
        cpu.push_back(cost.cpuMs);
    }
    // Wall and CPU are sorted apart, so the two medians may come from different runs. Index size/2
    // takes the middle of an odd count and the upper middle of an even one: of 4 runs, the third
    // smallest. It needs at least one run.
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

Cost medianCost(int runs, const std::function<void(int)> &work, qint64 serverPid)
{
    // Each run's number is passed on to work, and each run is timed by timedCost against the same
    // server.
    return medianOf(runs, [&](int run) { return timedCost([&] { work(run); }, serverPid); });
}

void printCosts(const char *what, const std::vector<std::pair<const char *, Cost>> &ours, Cost raw, const char *goal)
{
    // A raw time of 0 gives ratio 0 rather than a division by zero.
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("%-40s", what);
    for (const auto &[side, cost] : ours)
        std::printf("  %s %.2f ms (cpu %.2f) x%.2f (cpu x%.2f)", side, cost.wallMs, cost.cpuMs, ratio(cost.wallMs, raw.wallMs),
                    ratio(cost.cpuMs, raw.cpuMs));
    std::printf("  | raw SQLite %.2f ms (cpu %.2f)", raw.wallMs, raw.cpuMs);
    if (goal)
        std::printf("  goal %s", goal);
    std::printf("\n");
    // Flushed so each line appears at once when output is piped.
    std::fflush(stdout);
}

} // namespace qwn::bench
