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
#include <vector>

namespace qwn {

class SocketConnection;

namespace bench {

constexpr int kDrugs = 100000;
constexpr int kBatches = 300000;

// Fills the account set: warehouse "A", kDrugs approved drugs (pinyin codes of three letters spread
// over the alphabet, bar codes "690" + the number as eight digits) and kBatches batches of 1000.
void fillShop(SocketConnection &c);

// Adds `count` customers "客户1".."客户N" (insurance numbers "K1".."KN", full price, nothing owed).
void fillCustomers(SocketConnection &c, int count);

// The engine's text order for raw SQLite (collation TSQL): letter case and trailing blanks
// ignored (ASCII is enough here).
int tsqlCollation(void *, int la, const void *a, int lb, const void *b);

// The median in milliseconds of `runs` runs of `work` (given the run's number).
inline double medianMs(int runs, const std::function<void(int)> &work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        work(run);
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Raw SQLite on a copy of the account set: runs a statement to its end, reading every value, and
// stops the benchmark on an error so that no figure is printed for work that was not done.
struct RawSqlite
{
    sqlite3 *db = nullptr;

    void run(const QString &sql)
    {
        sqlite3_stmt *statement = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), -1, &statement, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "raw: %s\n%s\n", sqlite3_errmsg(db), text.constData());
            std::exit(1);
        }
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                sqlite3_column_text(statement, c);
        if (rc != SQLITE_DONE) {
            std::fprintf(stderr, "raw: %s\n%s\n", sqlite3_errmsg(db), text.constData());
            std::exit(1);
        }
        sqlite3_finalize(statement);
    }
};

} // namespace bench
} // namespace qwn
