// Opens a stock list of 300,000 rows of 10 columns through a client dataset, on the in-process
// server and on the server program over loopback TCP, each against the same SELECT on raw SQLite
// in the same run (raw SQLite opened as the server opens its connections); then orders the
// opened rows. Prints medians of wall and processor time (over TCP the server program's too) and
// the ratios.
//
//   dataset_open [rows] [repetitions]

#include "bench/BenchShop.h"
#include "data/ClientDataSet.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestLogon.h"
#include "data/SocketConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

using namespace qwn;

namespace {

// The one statement that all three paths run (the raw loop, the in-process dataset and the TCP
// dataset), so the three timings read the same ten columns of the same rows.
const char *const kSelect =
    "select Stock_ID, DrugNo, DrugName, DrugSpec, Manufacturer, InPrice, InStockTotal, ValidTime, isTj, Remark "
    "from Stock";

// Accepts SQLITE_DONE and SQLITE_ROW as well, because step results pass through it too. Any other
// code prints the connection's message and exits with 1, so a failed setup stops the run instead
// of timing a partial table.
void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void createDatabase(const QString &file, int rows)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(file.toUtf8().constData(), &db), db, "open");
    // The trailing "begin" puts every insert in one transaction, which the commit after the loop
    // closes. Without it, SQLite would commit each row on its own.
    check(sqlite3_exec(db,
                       "create table Stock(Stock_ID integer primary key, DrugNo varchar(20), DrugName varchar(60), "
                       "DrugSpec varchar(40), Manufacturer varchar(60), InPrice float, InStockTotal float, "
                       "ValidTime datetime, isTj bit, Remark varchar(40)); begin",
                       nullptr, nullptr, nullptr),
          db, "create");
    sqlite3_stmt *insert = nullptr;
    check(sqlite3_prepare_v2(db, "insert into Stock values (?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr), db, "prepare");
    // Each row appends a number from 0 to 49 to one of six names. That gives at most 300 distinct
    // DrugName values, so ordering by name meets many ties.
    const QStringList names = {QStringLiteral("阿司匹林肠溶片"), QStringLiteral("板蓝根颗粒"), QStringLiteral("穿心莲片"),
                               QStringLiteral("复方甘草片"), QStringLiteral("VC银翘片"), QStringLiteral("阿莫西林胶囊")};
    // A fixed seed makes every run build the same table. Each call keeps 24 bits of the new seed,
    // so results range from 0 to 16,777,215.
    quint32 seed = 12345;
    const auto random = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    };
    for (int i = 1; i <= rows; ++i) {
        // The fields draw from random() in a fixed order, so reordering these lines changes the
        // generated data.
        const QByteArray no = QByteArray("A") + QByteArray::number(random() % 100000);
        const QByteArray name = (names.at(int(random() % names.size())) + QString::number(random() % 50)).toUtf8();
        const QByteArray drugSpec = QByteArray::number(random() % 100) + "mg*" + QByteArray::number(random() % 60) + "s";
        const QByteArray maker = QStringLiteral("制药厂%1号").arg(random() % 300).toUtf8();
        // The year runs from 2020 to 2029, the month from 01 to 12 and the day from 01 to 28, so
        // every date exists. For example, draws of 3, 4 and 6 give "2023-05-07".
        const QByteArray valid = QStringLiteral("20%1-%2-%3")
                                     .arg(20 + random() % 10)
                                     .arg(1 + random() % 12, 2, 10, QLatin1Char('0'))
                                     .arg(1 + random() % 28, 2, 10, QLatin1Char('0'))
                                     .toUtf8();
        sqlite3_bind_int64(insert, 1, i);
        // SQLITE_TRANSIENT has SQLite copy the bytes, so the statement keeps no pointer into this
        // iteration's QByteArrays.
        sqlite3_bind_text(insert, 2, no.constData(), int(no.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, drugSpec.constData(), int(drugSpec.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 5, maker.constData(), int(maker.size()), SQLITE_TRANSIENT);
        // InPrice runs from 0.00 to 999.99 in hundredths. InStockTotal is a whole number from 0 to
        // 499.
        sqlite3_bind_double(insert, 6, (random() % 100000) / 100.0);
        sqlite3_bind_double(insert, 7, double(random() % 500));
        sqlite3_bind_text(insert, 8, valid.constData(), int(valid.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 9, random() % 2);
        // About one row in four gets a NULL Remark. The literal is static, so SQLITE_STATIC needs
        // no copy, and length -1 reads up to the terminating NUL.
        if (random() % 4 == 0)
            sqlite3_bind_null(insert, 10);
        else
            sqlite3_bind_text(insert, 10, "正常", -1, SQLITE_STATIC);
        check(sqlite3_step(insert), db, "insert");
        // Reset lets the prepared insert step again. Every column is bound afresh each row, so no
        // earlier value carries over.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// The same statement on SQLite's C API, reading every value of every row.
qint64 rawSelect(sqlite3 *db, qint64 *sink)
{
    sqlite3_stmt *stmt = nullptr;
    check(sqlite3_prepare_v2(db, kSelect, -1, &stmt, nullptr), db, "prepare");
    const int columns = sqlite3_column_count(stmt);
    qint64 rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            // Each value is folded into sink by its storage type so that every read has an effect.
            // NULLs fall to the default case and add nothing.
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER: *sink += sqlite3_column_int64(stmt, c); break;
            case SQLITE_FLOAT: *sink += qint64(sqlite3_column_double(stmt, c)); break;
            case SQLITE_TEXT: *sink += sqlite3_column_text(stmt, c)[0] + sqlite3_column_bytes(stmt, c); break;
            default: break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    return rows;
}

// The best of several runs, in milliseconds; prepare runs before each, untimed.
double best(int repetitions, const std::function<void()> &run, const std::function<void()> &prepare = {})
{
    // Any real timing replaces this starting value. With zero repetitions, 1e300 is returned.
    double fastest = 1e300;
    for (int i = 0; i < repetitions; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        run();
        fastest = std::min(fastest, timer.nsecsElapsed() / 1e6);
    }
    return fastest;
}

} // namespace

int main(int argc, char **argv)
{
    bench::configureSqlite();
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number. The defaults are 300,000 rows and 5 repetitions.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 300000;
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;

    // Each transport gets its own folder with its own copy of the same file, so the in-process and
    // TCP runs never share a database.
    QTemporaryDir local;
    QTemporaryDir remote;
    const QString localFile = QDir(local.path()).filePath(QStringLiteral("benchset.db"));
    createDatabase(localFile, rows);
    // The copy is taken after createDatabase, so both folders hold identical rows.
    QFile::copy(localFile, QDir(remote.path()).filePath(QStringLiteral("benchset.db")));
    qputenv("QWN6100_HOME", local.path().toLocal8Bit());
    for (const QTemporaryDir *folder : {&local, &remote})
        test::installDatabaseLogin(folder->path());

    SocketConnection inProcess;
    inProcess.setLocal(local.path());
    inProcess.open();
    test::ServerProcess server;
    QString output;
    // If the server program does not start, its output is printed and the benchmark exits with 1.
    if (!server.start(remote.path(), &output)) {
        std::fprintf(stderr, "the server program did not start: %s\n", qPrintable(output));
        return 1;
    }
    SocketConnection tcp;
    server.connect(tcp);
    // Both connections go through the same logon and the same Use statement, so their datasets
    // differ only in transport.
    for (SocketConnection *c : {&inProcess, &tcp}) {
        test::logOnDatabaseLogin(*c);
        c->execute(QStringLiteral("UserQry"), QStringLiteral("Use BenchSet"));
    }

    ClientDataSet ds(&inProcess, QStringLiteral("UsersQuery"));
    ds.setCommandText(QString::fromLatin1(kSelect));
    ClientDataSet remoteDs(&tcp, QStringLiteral("UsersQuery"));
    remoteDs.setCommandText(QString::fromLatin1(kSelect));

    qint64 sink = 0;
    // The raw connection reads the in-process folder's copy.
    sqlite3 *rawDb = bench::openRaw(localFile);
    // Opening a closed dataset; dropping the previous rows is not timed.
    const auto opening = [&](ClientDataSet &set, qint64 serverPid) {
        return bench::medianOf(repetitions, [&](int) {
            set.close();
            return bench::timedCost([&] { set.open(); }, serverPid);
        });
    };
    // The raw read runs first. Its values accumulate in sink alongside the later reads.
    const bench::Cost raw = bench::medianCost(repetitions, [&](int) { rawSelect(rawDb, &sink); });
    const bench::Cost viaInProcess = opening(ds, 0);
    const bench::Cost viaTcp = opening(remoteDs, server.process().processId());
    sqlite3_close(rawDb);

    // The counts come from ds, which the last in-process repetition left open.
    std::printf("open %d rows x %d columns (median of %d; goals 2x in-process, 3x over TCP)\n", ds.recordCount(), ds.fieldCount(),
                repetitions);
    bench::printCosts("  dataset", {{"in-process", viaInProcess}, {"TCP", viaTcp}}, raw);
    if (remoteDs.recordCount() != ds.recordCount())
        std::printf("  the two transports gave different row counts!\n");
    // This is a single timed run. It leaves remoteDs closed, while the ordering steps below use
    // ds, which is still open.
    std::printf("  closing an open dataset  %8.1f ms\n", best(1, [&] { remoteDs.close(); }));

    struct Step
    {
        const char *name;
        std::function<void()> run;
    };
    // The index is registered before the steps, so the InPrice step can select it by name.
    ds.addIndex(QStringLiteral("iInPrice"), QStringLiteral("InPrice"), QStringLiteral("InPrice"));
    // The steps run in this order on the same open dataset. Each starts from the ordering the
    // previous one left, and "unordered" clears the index name before the sum.
    const std::vector<Step> steps = {
        {"order by Manufacturer (text)", [&] { ds.setIndexFieldNames(QStringLiteral("Manufacturer")); }},
        {"order by DrugName (text)", [&] { ds.setIndexFieldNames(QStringLiteral("DrugName")); }},
        {"order by DrugNo;ValidTime", [&] { ds.setIndexFieldNames(QStringLiteral("DrugNo;ValidTime")); }},
        {"order by InPrice descending", [&] { ds.setIndexName(QStringLiteral("iInPrice")); }},
        {"unordered", [&] { ds.setIndexName(QString()); }},
        {"sum(InStockTotal)", [&] { sink += qint64(ds.sum(QStringLiteral("InStockTotal"))); }},
    };
    // This prints the rows argument, not the dataset's count.
    std::printf("order %d rows (goal under 500 ms each)\n", rows);
    for (const Step &step : steps) {
        const double ms = best(1, step.run);
        std::printf("  %-45s %8.1f ms   %d visible\n", step.name, ms, ds.recordCount());
    }
    // Returning on sink's value makes every read that fed it count toward the result.
    return sink == 42 ? 2 : 0; // keeps the reads from being optimised away
}
