#pragma once

// The shop-sized account set that the benchmarks measure on, and what raw SQLite needs to run the
// same statements.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace qwn {

class SocketConnection;

namespace bench {

constexpr int kDrugs = 100000;
constexpr int kBatches = 300000;

// Fills the account set: warehouse "A", kDrugs approved drugs (pinyin codes of three letters spread
// over the alphabet, bar codes "690" + the number as eight digits) and kBatches batches of 1000,
// given to the drugs in turn; or as many drugs and batches as given.
void fillShop(SocketConnection &c, int drugs = kDrugs, int batches = kBatches);

// The large shop the till's benchmarks run on: fillShop with `drugs` and `batches` (said first on
// the output), analyzed as a shop analyzes itself, and backed up as `backup` in the set's Backup
// folder, the file that the copies for the server program and raw SQLite are taken from.
void fillAnalyzedShop(SocketConnection &c, const QString &databaseName, const QString &backup, int drugs, int batches);

// The shapes of stock the till's look-ups are measured in on the large shop: every batch in stock;
// 10,000 or 1,000 batches in stock, the others sold out and kept at 0 as a shop keeps them; or
// every batch in stock and one in 20 in the till's warehouse "A", the others in a warehouse "B".
enum class StockShape { EveryBatch, InStock10000, InStock1000, OneIn20InTheWarehouse };
inline constexpr StockShape kStockShapes[] = {StockShape::EveryBatch, StockShape::InStock10000, StockShape::InStock1000,
                                              StockShape::OneIn20InTheWarehouse};
const char *shapeName(StockShape shape);
// The statements that bring the shop fillShop filled with `batches` batches to a shape, from any
// other. The batches kept in stock or in "A" are chosen by a permutation of their keys, so that
// every letter and every part of the name order has its share.
QStringList shapeStatements(StockShape shape, int batches);
// Brings the set a connection stands in to a shape and analyzes it, as a shop analyzes itself.
void reshapeShop(SocketConnection &c, StockShape shape, int batches);

// Adds `count` customers "客户1".."客户N" (insurance numbers "K1".."KN", full price, nothing owed).
void fillCustomers(SocketConnection &c, int count);

// The engine's text order for raw SQLite (collation TSQL): letter case and trailing blanks
// ignored (ASCII is enough here).
int tsqlCollation(void *, int la, const void *a, int lb, const void *b);

// Sets SQLite up for the whole process as the server program does (no global count of memory,
// which would make every thread queue on one lock). Call it first in main, before anything opens
// SQLite: later it has no effect.
void configureSqlite();

// Raw SQLite on a file, opened as the server opens its connections: through the same file system
// (the process holds the file for itself: another program opens a copy), WAL journal, synchronous
// FULL, temporary data in memory, the server's page cache and memory map, no lock of its own
// around the connection; with the engine's text order as a plain collation (ASCII is enough
// here). A file left in another journal mode is switched to WAL.
sqlite3 *openRaw(const QString &file);

// What one piece of work cost: wall-clock time, and the processor time of the calling thread
// plus, for work done by a server program, that program's.
struct Cost
{
    double wallMs = 0;
    double cpuMs = 0;
};

// The processor time a whole process (every thread) has spent so far, in ms.
double processCpuMs(qint64 pid);
// The processor time the calling thread has spent so far, in ms.
double threadCpuMs();
// The time a process's threads (pid 0: this thread) stood ready to run while others held the
// processor, from the scheduler's own count.
double waitedForProcessorMs(qint64 pid);

// The medians of `runs` runs of `work` (given the run's number): wall clock and processor time
// (the thread's, and the server program's when serverPid is not 0).
Cost medianCost(int runs, const std::function<void(int)> &work, qint64 serverPid = 0);
// The same for work timed by itself, such as a posting after untimed preparation: `work` returns
// the part to measure as a Cost (see timedCost).
Cost medianOf(int runs, const std::function<Cost(int)> &work);
// The cost of one run of work.
Cost timedCost(const std::function<void()> &work, qint64 serverPid = 0);

// One line: each side's wall and processor time and its ratio to raw SQLite's, two decimals.
void printCosts(const char *what, const std::vector<std::pair<const char *, Cost>> &ours, Cost raw, const char *goal = nullptr);

// The median in milliseconds of `runs` runs of `work` (given the run's number).
inline double medianMs(int runs, const std::function<void(int)> &work)
{
    return medianCost(runs, work).wallMs;
}

// Raw SQLite on a copy of the account set: runs a statement to its end, reading every value, and
// stops the benchmark on an error so that no figure is printed for work that was not done.
struct RawSqlite
{
    sqlite3 *db = nullptr;

    // Returns the number of rows.
    int run(const QString &sql)
    {
        sqlite3_stmt *statement = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), -1, &statement, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "raw: %s\n%s\n", sqlite3_errmsg(db), text.constData());
            std::exit(1);
        }
        int rc;
        int rows = 0;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                sqlite3_column_text(statement, c);
        }
        if (rc != SQLITE_DONE) {
            std::fprintf(stderr, "raw: %s\n%s\n", sqlite3_errmsg(db), text.constData());
            std::exit(1);
        }
        sqlite3_finalize(statement);
        return rows;
    }
};

// Where work runs. On a virtual machine a processor may be slowed for memory work from outside for
// seconds at a time, so raw SQLite is a fair peer of the server only on the server's processor:
// the server program is held on one processor and raw SQLite runs there while the server waits.
// The calling thread, on one processor or on every processor but one:
void holdThreadOn(int processor);
void holdThreadOffOf(int processor);
// Every thread a process has now, on one processor.
void holdProcessOn(qint64 pid, int processor);
// The processor that a server program is held on: the last one.
int serverProcessor();

// Raw SQLite on a statement as the server reads it: every value in its own type. The time to its
// `firstRows`-th row and to its end; a failed statement ends the program.
struct RawTimes
{
    double firstMs = 0;
    double wholeMs = 0;
    int rows = 0;
    qint64 sink = 0; // keeps the reads from being optimised away
};
RawTimes readRows(sqlite3 *db, const QString &sql, int firstRows = 1);

} // namespace bench
} // namespace qwn
