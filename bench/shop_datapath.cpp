// The data path on a shop-sized account set (100,000 drugs, 300,000 batches, a year of 330,000
// sale lines), each figure against raw SQLite or plain Qt in the same run, medians of several runs:
// - opening 300k x 10, 300k x 43 and 10k x 43 in-process and over TCP, as the first open of a
//   fresh process and repeated, with the peak memory of client and server; PostgreSQL's first
//   fetch on a connection of its own beside them where one is named (PostgresPeer.h);
// - key lookups: processor time per lookup, p50/p99 and throughput with 1, 8 and 20 clients
//   (raw SQLite's threads each on a connection of their own; raw SQLite behind a bare socket in a
//   program of its own, the best any server over TCP can do here), and a till's lookups while
//   another client opens the 43-column list;
// - (steady, named only) key lookups in steady state, 8 and 20 clients of 20,000 lookups each,
//   beside PostgreSQL where one is named (PostgresPeer.h);
// - (profile, named only) lookups for callgrind's instruction counts (see profile());
// Raw SQLite opens the same file as the server does (WAL, the server's page cache and memory
// map, no count of memory in the process, which the benchmark sets before SQLite's first use).
// - a 5-line posting in one request; the year's sales statistics statement;
// - the grid: title-click sort, saving 150k rows as text.
//
//   shop_datapath [runs] [open] [lookups] [posting] [grid] [steady]
//   shop_datapath 1 profile [count] [local|tcp|raw]
//
// Naming parts measures only those (all but steady when none is named).
// The set is built once beside the program (shopset.db) and reused by later runs.

#include "bench/BenchShop.h"
#include "bench/PostgresPeer.h"
#include "data/ClientDataSet.h"
#include "data/DataSetModel.h"
#include "data/SocketConnection.h"
#include "platform/grid/DataGrid.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestLogon.h"
#include "textorder/TextOrder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

using namespace qwn;

namespace {

int g_runs = 5;
// The copy of the shop set that the benchmark's other programs open (see main).
QString g_peerSet;
// The server program of the run: leaving on a failed raw statement skips the destructors, and
// the server would otherwise outlive the benchmark, holding its port and its copy of the set.
std::atomic<qint64> g_serverPid{0};

[[noreturn]] void fail(const char *what, const char *why)
{
    std::fprintf(stderr, "%s: %s\n", what, why);
    if (const qint64 pid = g_serverPid.load())
        ::kill(pid_t(pid), SIGKILL);
    std::exit(1);
}

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(what, sqlite3_errmsg(db));
}

// ---- the account set

const char *const kSchema = R"(
create table Drug(Drug_ID integer primary key autoincrement, DrugNo varchar(20), DrugName varchar(60),
  DrugSpec varchar(40), Unit varchar(10), Manufacturer varchar(60), PinYin varchar(20), RetailPrice float,
  Approval varchar(40), DrugType varchar(20));
create index ixDrugNo on Drug(DrugNo);
create table Stock(Stock_ID integer primary key autoincrement, DrugNo varchar(20), InStock_ID varchar(20),
  BatchNo varchar(20), ValidTime datetime, ProduceDate datetime, InPrice float, InStockTotal float, InTime datetime,
  Supplier varchar(60), Operator varchar(20), InVoiceNo varchar(20), isTj bit, DisUse bit, Remark varchar(40),
  StoreRoom varchar(20), Position varchar(20), CheckMan varchar(20), Quality varchar(20), TaxRate float,
  RetailPrice float, MemberPrice float, Discount float, Grade varchar(10), Place varchar(40), Origin varchar(20),
  Carrier varchar(20), Temperature varchar(20), Received float, Returned float, Sold float, Balance float,
  Note1 varchar(40), Note2 varchar(40), Note3 varchar(40));
create index ixStockDrug on Stock(DrugNo);
create table SaleMaster(Sale_ID integer primary key autoincrement, SaleNo varchar(20), SaleDate datetime,
  Operator varchar(20), Total float);
create index ixSaleDate on SaleMaster(SaleDate);
create table SaleDetail(Detail_ID integer primary key autoincrement, Sale_ID integer, DrugNo varchar(20),
  Stock_ID integer, Quantity float, Price float);
create index ixSaleDetailSale on SaleDetail(Sale_ID);
create index ixSaleDetailStock on SaleDetail(Stock_ID);
)";

const char *const kList10 =
    "select Stock_ID, DrugNo, BatchNo, ValidTime, InPrice, InStockTotal, Supplier, isTj, Remark, Balance from Stock";
const char *const kList43 =
    "select s.*, d.DrugName, d.DrugSpec, d.Unit, d.Manufacturer, d.PinYin, d.RetailPrice as DrugPrice, d.Approval, "
    "d.DrugType from Stock s inner join Drug d on d.DrugNo = s.DrugNo";
// The same list of 10,000 batches: what is left of an open beside SQLite's own work on it.
const char *const kList43Small =
    "select s.*, d.DrugName, d.DrugSpec, d.Unit, d.Manufacturer, d.PinYin, d.RetailPrice as DrugPrice, d.Approval, "
    "d.DrugType from Stock s inner join Drug d on d.DrugNo = s.DrugNo where s.Stock_ID <= 10000";
// The shape of the sales statistics: the drug of each sale line through its batch, sale lines
// without a batch kept (with empty drug fields), over one year.
const char *const kYear =
    "select d.DrugNo, d.DrugName, sum(s.Quantity) as Qty, sum(s.Quantity * s.Price) as Amount "
    "from Drug d INNER JOIN Stock st ON st.DrugNo = d.DrugNo RIGHT OUTER JOIN SaleDetail s ON s.Stock_ID = st.Stock_ID "
    "INNER JOIN SaleMaster m ON m.Sale_ID = s.Sale_ID "
    "where m.SaleDate >= '2025-01-01' and m.SaleDate < '2026-01-01' group by d.DrugNo, d.DrugName";

quint32 g_seed = 12345;
quint32 random(quint32 n)
{
    g_seed = g_seed * 1103515245u + 12345u;
    return ((g_seed >> 8) & 0xFFFFFF) % n;
}

QByteArray drugNo(quint32 i)
{
    return QByteArray("YP") + QByteArray::number(100000 + i);
}

void insertRows(sqlite3 *db, const char *sql, int rows, const std::function<void(sqlite3_stmt *, int)> &bind)
{
    sqlite3_stmt *stmt = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db, sql);
    for (int i = 0; i < rows; ++i) {
        bind(stmt, i);
        check(sqlite3_step(stmt), db, sql);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
}

void text(sqlite3_stmt *stmt, int column, const QByteArray &value)
{
    sqlite3_bind_text(stmt, column, value.constData(), int(value.size()), SQLITE_TRANSIENT);
}

void buildShopSet(const QString &file)
{
    const QString building = file + QStringLiteral(".building");
    QFile::remove(building);
    sqlite3 *db = nullptr;
    check(sqlite3_open(building.toUtf8().constData(), &db), db, "open");
    check(sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr), db, "schema");
    check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin");
    const QStringList names = {QStringLiteral("阿司匹林肠溶片"), QStringLiteral("板蓝根颗粒"), QStringLiteral("穿心莲片"),
                               QStringLiteral("复方甘草片"), QStringLiteral("VC银翘片"), QStringLiteral("阿莫西林胶囊")};
    insertRows(db, "insert into Drug values (null,?,?,?,?,?,?,?,?,?)", 100000, [&](sqlite3_stmt *s, int i) {
        text(s, 1, drugNo(quint32(i)));
        text(s, 2, (names.at(int(random(6))) + QString::number(i % 997)).toUtf8());
        text(s, 3, QByteArray::number(random(100)) + "mg*" + QByteArray::number(random(60)) + "s");
        text(s, 4, QStringLiteral("盒").toUtf8());
        text(s, 5, QStringLiteral("制药厂%1号").arg(random(300)).toUtf8());
        text(s, 6, "ASPL");
        sqlite3_bind_double(s, 7, random(10000) / 100.0);
        text(s, 8, "国药准字H" + QByteArray::number(20000000 + i));
        text(s, 9, QStringLiteral("西药").toUtf8());
    });
    insertRows(db, "insert into Stock values (null,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
               300000, [&](sqlite3_stmt *s, int i) {
                   text(s, 1, drugNo(random(100000)));
                   text(s, 2, "CR" + QByteArray::number(i / 5));
                   text(s, 3, QByteArray::number(20240000 + random(9999)));
                   text(s, 4, QStringLiteral("20%1-%2-%3").arg(26 + random(4)).arg(1 + random(12), 2, 10, QLatin1Char('0'))
                                  .arg(1 + random(28), 2, 10, QLatin1Char('0')).toUtf8());
                   text(s, 5, "2024-03-05");
                   sqlite3_bind_double(s, 6, random(100000) / 100.0);
                   sqlite3_bind_double(s, 7, double(random(500)));
                   text(s, 8, "2025-06-01 10:20:30");
                   text(s, 9, QStringLiteral("医药公司%1").arg(random(200)).toUtf8());
                   text(s, 10, QStringLiteral("张三").toUtf8());
                   text(s, 11, "");
                   sqlite3_bind_int(s, 12, int(random(2)));
                   sqlite3_bind_int(s, 13, 0);
                   if (random(4) == 0)
                       sqlite3_bind_null(s, 14);
                   else
                       text(s, 14, QStringLiteral("正常").toUtf8());
                   for (int c = 15; c <= 34; ++c) {
                       if (c >= 19 && c <= 22)
                           sqlite3_bind_double(s, c, random(1000) / 10.0);
                       else if (c >= 28 && c <= 31)
                           sqlite3_bind_double(s, c, double(random(100)));
                       else
                           text(s, c, "A" + QByteArray::number(random(50)));
                   }
               });
    insertRows(db, "insert into SaleMaster values (null,?,?,?,?)", 110000, [&](sqlite3_stmt *s, int i) {
        text(s, 1, "XS" + QByteArray::number(i));
        const QDate day = QDate(2025, 1, 1).addDays(i * 365 / 110000);
        text(s, 2, (day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00")).toUtf8());
        text(s, 3, "741");
        sqlite3_bind_double(s, 4, 0);
    });
    insertRows(db, "insert into SaleDetail values (null,?,?,?,?,?)", 330000, [&](sqlite3_stmt *s, int i) {
        sqlite3_bind_int(s, 1, 1 + i / 3);
        text(s, 2, drugNo(random(100000)));
        sqlite3_bind_int(s, 3, int(1 + random(300000)));
        sqlite3_bind_double(s, 4, double(1 + random(5)));
        sqlite3_bind_double(s, 5, random(10000) / 100.0);
    });
    check(sqlite3_exec(db, "commit; analyze", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
    QFile::remove(file);
    QFile::rename(building, file);
}

// A set cached by an earlier build of this program lacks the index of sale lines by batch, which
// the statistics statement needs as the account set has it.
void upgradeShopSet(const QString &file)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(file.toUtf8().constData(), &db), db, "open");
    sqlite3_stmt *stmt = nullptr;
    check(sqlite3_prepare_v2(db, "select 1 from sqlite_master where name = 'ixSaleDetailStock'", -1, &stmt, nullptr), db,
          "upgrade");
    const bool present = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    if (!present)
        check(sqlite3_exec(db, "create index ixSaleDetailStock on SaleDetail(Stock_ID); analyze SaleDetail", nullptr,
                           nullptr, nullptr), db, "upgrade");
    sqlite3_close(db);
}

// ---- measuring

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

double timed(const std::function<void()> &run)
{
    QElapsedTimer t;
    t.start();
    run();
    return double(t.nsecsElapsed()) / 1e6;
}

// The processor time the calling thread spends on run, in ms.
double cpuMs(const std::function<void()> &run)
{
    const double start = bench::threadCpuMs();
    run();
    return bench::threadCpuMs() - start;
}

std::vector<double> repeat(int n, const std::function<void()> &run, const std::function<void()> &after = {})
{
    std::vector<double> ms;
    for (int i = 0; i < n; ++i) {
        ms.push_back(timed(run));
        if (after)
            after();
    }
    return ms;
}

qint64 peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

qint64 statusKiB(const QString &process, const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

qint64 peakKiBOf(qint64 pid)
{
    return statusKiB(QString::number(pid), "VmHWM:");
}

// The peak of a process's own memory, its anonymous pages, sampled every millisecond: the
// resident peak also counts the pages of the database file that SQLite maps in, which are the
// file's, shared and dropped by the kernel at will.
class OwnPeak
{
public:
    explicit OwnPeak(const QString &process)
        : m_thread([this, process] {
              while (!m_stop.load()) {
                  m_peak = std::max(m_peak.load(), statusKiB(process, "RssAnon:"));
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    ~OwnPeak() { stop(); }
    qint64 stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_peak;
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_peak{0};
    std::thread m_thread;
};

qint64 rawSelect(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db, sql);
    const int columns = sqlite3_column_count(stmt);
    qint64 sink = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                sink += sqlite3_column_bytes(stmt, c) + sqlite3_column_text(stmt, c)[0];
            else
                sink += sqlite3_column_int64(stmt, c);
        }
    }
    sqlite3_finalize(stmt);
    return sink;
}

sqlite3 *openRaw(const QString &file)
{
    return bench::openRaw(file);
}

// A data folder of the set for a server: the cached file linked in, so nothing large is copied.
QString dataFolder(QTemporaryDir &dir, const QString &set)
{
    QFile::link(set, dir.filePath(QStringLiteral("shopset.db")));
    test::installDatabaseLogin(dir.path());
    return dir.path();
}

void connect(SocketConnection &c, const QString &folder, quint16 port)
{
    if (port == 0)
        c.setLocal(folder);
    else
        c.setServer(QStringLiteral("127.0.0.1"), port);
    c.open();
    test::logOnDatabaseLogin(c);
    c.execute(QStringLiteral("UserQry"), QStringLiteral("Use ShopSet"));
}

// ---- child: one open in a fresh process; prints "ms peakKiB ownPeakKiB resultBytes"

int openOnce(const QString &how, const QString &sql, const QString &where)
{
    OwnPeak own(QStringLiteral("self"));
    double ms = 0;
    qint64 bytes = 0;
    if (how == QLatin1String("raw")) {
        sqlite3 *db = openRaw(where);
        ms = timed([&] { rawSelect(db, sql.toUtf8().constData()); });
        sqlite3_close(db);
    } else if (how == QLatin1String("postgres")) {
        bench::PostgresPeer::Client c(where.toUtf8());
        ms = timed([&] { c.fetch(sql.toUtf8()); });
    } else {
        SocketConnection c;
        connect(c, where, how == QLatin1String("tcp") ? quint16(qEnvironmentVariableIntValue("QWN_BENCH_PORT")) : 0);
        ClientDataSet ds(&c, QStringLiteral("UsersQuery"));
        ds.setCommandText(sql);
        ms = timed([&] { ds.open(); });
        // Held while its columns are read: a loop over the columns of the temporary would read freed memory.
        const ResultSet rows = ds.data();
        for (const ValueColumn &col : rows.columnData())
            bytes += col.typeBuffer().size() + col.slotBuffer().size() + col.byteBuffer().size();
    }
    const qint64 ownKiB = own.stop();
    std::printf("%.2f %lld %lld %lld\n", ms, qint64(peakKiB()), ownKiB, bytes);
    return 0;
}

struct Fresh
{
    double ms;
    qint64 clientKiB;
    qint64 clientOwnKiB;
    qint64 serverKiB;
    qint64 serverOwnKiB;
    qint64 resultBytes;
};

Fresh freshOpen(const QString &how, const char *sql, const QString &set)
{
    QTemporaryDir dir;
    const QString folder = dataFolder(dir, set);
    test::ServerProcess server;
    std::unique_ptr<OwnPeak> serverOwn;
    if (how == QLatin1String("tcp")) {
        server.start(folder);
        qputenv("QWN_BENCH_PORT", QByteArray::number(server.port()));
        serverOwn = std::make_unique<OwnPeak>(QString::number(server.process().processId()));
    }
    QProcess child;
    const QString where = how == QLatin1String("raw") ? set : how == QLatin1String("postgres") ? QString::fromUtf8(qgetenv("QWN_BENCH_POSTGRES")) : folder;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--open-once"), how, QString::fromLatin1(sql), where});
    child.waitForFinished(600000);
    const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
    Fresh f{out.value(0).toDouble(), out.value(1).toLongLong(), out.value(2).toLongLong(), 0, 0, out.value(3).toLongLong()};
    if (serverOwn) {
        f.serverOwnKiB = serverOwn->stop();
        f.serverKiB = peakKiBOf(server.process().processId());
    }
    return f;
}

void openings(const QString &set, SocketConnection &local, SocketConnection &tcp)
{
    sqlite3 *db = openRaw(set);
    // PostgreSQL's first fetch of each list on a connection of its own, beside ours, where one is named.
    const bool postgres = bench::PostgresPeer::open(set) != nullptr;
    for (const char *sql : {kList10, kList43, kList43Small}) {
        std::printf("\nopen %s x %d\n", sql == kList43Small ? "10k" : "300k", sql == kList10 ? 10 : 43);
        std::vector<Fresh> fresh[4];
        const QStringList hows = {QStringLiteral("raw"), QStringLiteral("local"), QStringLiteral("tcp"), QStringLiteral("postgres")};
        for (int r = 0; r < g_runs; ++r) {
            for (int h = 0; h < (postgres ? 4 : 3); ++h)
                fresh[h].push_back(freshOpen(hows.at(h), sql, g_peerSet));
        }
        auto med = [](const std::vector<Fresh> &v, auto field) {
            std::vector<double> x;
            for (const Fresh &f : v)
                x.push_back(double(f.*field));
            return median(x);
        };
        const double rawFresh = med(fresh[0], &Fresh::ms);
        const double result = med(fresh[1], &Fresh::resultBytes) / 1048576;
        const auto mib = [&](int h, qint64 Fresh::*field) { return med(fresh[h], field) / 1024; };
        std::printf("  first open in a fresh process (median of %d); memory: resident peak / own peak (anonymous "
                    "pages, without the mapped database file); result %.0f MiB:\n", g_runs, result);
        std::printf("    raw SQLite     %8.1f ms         peak %4.0f / %4.0f MiB\n", rawFresh, mib(0, &Fresh::clientKiB),
                    mib(0, &Fresh::clientOwnKiB));
        std::printf("    in-process     %8.1f ms  %.2fx  peak %4.0f / %4.0f MiB (own %.2fx the result)\n",
                    med(fresh[1], &Fresh::ms), med(fresh[1], &Fresh::ms) / rawFresh, mib(1, &Fresh::clientKiB),
                    mib(1, &Fresh::clientOwnKiB), mib(1, &Fresh::clientOwnKiB) / result);
        std::printf("    TCP            %8.1f ms  %.2fx  client peak %4.0f / %4.0f MiB (own %.2fx), "
                    "server peak %4.0f / %4.0f MiB (own %.2fx)\n",
                    med(fresh[2], &Fresh::ms), med(fresh[2], &Fresh::ms) / rawFresh, mib(2, &Fresh::clientKiB),
                    mib(2, &Fresh::clientOwnKiB), mib(2, &Fresh::clientOwnKiB) / result, mib(2, &Fresh::serverKiB),
                    mib(2, &Fresh::serverOwnKiB), mib(2, &Fresh::serverOwnKiB) / result);
        if (postgres)
            std::printf("    PostgreSQL     %8.1f ms  %.2fx  client peak %4.0f / %4.0f MiB; TCP is %.2fx PostgreSQL's\n", med(fresh[3], &Fresh::ms),
                        med(fresh[3], &Fresh::ms) / rawFresh, mib(3, &Fresh::clientKiB), mib(3, &Fresh::clientOwnKiB),
                        med(fresh[2], &Fresh::ms) / med(fresh[3], &Fresh::ms));
        ClientDataSet a(&local, QStringLiteral("UsersQuery"));
        ClientDataSet b(&tcp, QStringLiteral("UsersQuery"));
        a.setCommandText(QString::fromLatin1(sql));
        b.setCommandText(QString::fromLatin1(sql));
        std::vector<double> rawCpu;
        std::vector<double> localCpu;
        std::vector<double> tcpCpu;
        const double raw = median(repeat(g_runs, [&] { rawCpu.push_back(cpuMs([&] { rawSelect(db, sql); })); }));
        const double viaLocal = median(repeat(g_runs, [&] { localCpu.push_back(cpuMs([&] { a.open(); })); },
                                              [&] { a.close(); }));
        const double viaTcp = median(repeat(g_runs, [&] {
            const double server = bench::processCpuMs(g_serverPid.load());
            tcpCpu.push_back(cpuMs([&] { b.open(); }) + bench::processCpuMs(g_serverPid.load()) - server);
        }, [&] { b.close(); }));
        std::printf("  repeated opens (median of %d; processor time of the thread, over TCP with the server "
                    "program's):\n", g_runs);
        std::printf("    raw SQLite     %8.1f ms          processor %8.1f ms\n", raw, median(rawCpu));
        std::printf("    in-process     %8.1f ms  %.2fx  processor %8.1f ms  %.2fx\n", viaLocal, viaLocal / raw,
                    median(localCpu), median(localCpu) / median(rawCpu));
        std::printf("    TCP            %8.1f ms  %.2fx  processor %8.1f ms  %.2fx\n", viaTcp, viaTcp / raw, median(tcpCpu),
                    median(tcpCpu) / median(rawCpu));
    }
    sqlite3_close(db);
}

// ---- lookups

QString lookupSql(quint32 key)
{
    return QStringLiteral("select * from Drug where DrugNo = '%1'").arg(QString::fromLatin1(drugNo(key)));
}

// What any answer over loopback TCP costs at least: a small message to another thread and back,
// with plain blocking sockets. The processor time is both threads' (the sender's system calls
// also carry the kernel's delivery to the other end), per round trip.
struct RoundTrip
{
    double p50Ms;
    double cpuUs;
};

// Small messages go out at once, as the client's and the server's do.
void sendAtOnce(int fd)
{
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// A socket listening on a free loopback port, and in address where to connect to it; -1 when
// none could be opened.
int listenOnLoopback(sockaddr_in &address)
{
    address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener >= 0 && ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::listen(listener, 64) == 0 && ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        return listener;
    if (listener >= 0)
        ::close(listener);
    return -1;
}

// A socket connected to address; -1 when the connection failed.
int connectTo(const sockaddr_in &address)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        sendAtOnce(fd);
        return fd;
    }
    if (fd >= 0)
        ::close(fd);
    return -1;
}

RoundTrip loopbackRoundTrip()
{
    sockaddr_in address;
    const int listener = listenOnLoopback(address);
    const int client = connectTo(address);
    if (listener < 0 || client < 0)
        fail("the loopback round trip", std::strerror(errno));
    const int server = ::accept(listener, nullptr, nullptr);
    sendAtOnce(server);
    constexpr int kRounds = 2000;
    double echoCpu = 0;
    std::thread echo([server, &echoCpu] {
        echoCpu = cpuMs([server] {
            char buffer[128];
            for (int i = 0; i < kRounds; ++i) {
                if (::read(server, buffer, sizeof buffer) <= 0 || ::write(server, buffer, 100) != 100)
                    return;
            }
        });
    });
    std::vector<double> ms;
    char buffer[128] = {};
    bool echoed = true;
    const double clientCpu = cpuMs([&] {
        for (int i = 0; i < kRounds && echoed; ++i)
            ms.push_back(timed([&] { echoed = ::write(client, buffer, 100) == 100 && ::read(client, buffer, sizeof buffer) > 0; }));
    });
    echo.join();
    ::close(client);
    ::close(server);
    ::close(listener);
    return {median(ms), (clientCpu + echoCpu) * 1000 / double(ms.size())};
}

// Raw SQLite behind the least a server can be: a program of its own, as the server is, with a
// thread per connection that reads a statement, runs it and writes the row's texts back over
// plain blocking loopback sockets. What raw's own lookup plus a round trip comes to when both run
// together, switching between two programs as a till and the server do; no server over TCP does
// better here. A length-prefixed message each way.
namespace bare {

bool readFully(int fd, char *into, size_t size)
{
    while (size > 0) {
        const ssize_t got = ::read(fd, into, size);
        if (got <= 0)
            return false;
        into += got;
        size -= size_t(got);
    }
    return true;
}

// The message's length and the message in one write.
bool sendMessage(int fd, const QByteArray &message)
{
    quint32 size = quint32(message.size());
    iovec parts[2] = {{&size, 4}, {const_cast<char *>(message.constData()), size_t(message.size())}};
    return ::writev(fd, parts, 2) == 4 + message.size();
}

// The length and, for a lookup's, the whole message in one read: each side sends one message and
// waits for the other's, so nothing comes after it.
bool receive(int fd, QByteArray &message)
{
    char start[4096];
    size_t got = 0;
    while (got < 4) {
        const ssize_t n = ::read(fd, start + got, sizeof start - got);
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    quint32 size = 0;
    std::memcpy(&size, start, 4);
    if (got - 4 > size)
        return false;
    message.resize(qsizetype(size));
    std::memcpy(message.data(), start + 4, got - 4);
    return readFully(fd, message.data() + got - 4, size - (got - 4));
}

void serve(int fd, const QString &set)
{
    sqlite3 *db = openRaw(set);
    QByteArray sql;
    QByteArray row;
    while (receive(fd, sql)) {
        row.clear();
        sqlite3_stmt *stmt = nullptr;
        check(sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr), db, sql.constData());
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                row.append(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)), sqlite3_column_bytes(stmt, c));
                row.append('\t');
            }
        }
        sqlite3_finalize(stmt);
        if (!sendMessage(fd, row))
            break;
    }
    sqlite3_close(db);
    ::close(fd);
}

// The child program: prints its port, then serves each connection until the benchmark ends it
// or leaves without ending it (its end of the pipe to the child closes).
int run(const QString &set)
{
    std::thread([] {
        char c;
        while (::read(STDIN_FILENO, &c, 1) > 0) {
        }
        std::_Exit(0);
    }).detach();
    sockaddr_in address;
    const int listener = listenOnLoopback(address);
    if (listener < 0)
        return 1;
    std::printf("%d\n", int(ntohs(address.sin_port)));
    std::fflush(stdout);
    for (;;) {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0)
            return 1;
        sendAtOnce(fd);
        std::thread([fd, set] { serve(fd, set); }).detach();
    }
}

// The benchmark's side: the child program and the clients' sockets.
class Peer
{
public:
    explicit Peer(const QString &set)
    {
        m_child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare-server"), set});
        m_child.waitForReadyRead(30000);
        m_address.sin_family = AF_INET;
        m_address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_address.sin_port = htons(quint16(m_child.readLine().trimmed().toUInt()));
        if (m_address.sin_port == 0)
            fail("raw SQLite behind a bare socket", "the program did not start");
    }
    ~Peer()
    {
        for (const int fd : m_clients)
            ::close(fd);
        m_child.kill();
        m_child.waitForFinished();
    }
    qint64 pid() const { return m_child.processId(); }
    int connectClient()
    {
        const int fd = connectTo(m_address);
        if (fd < 0)
            fail("raw SQLite behind a bare socket", std::strerror(errno));
        const std::lock_guard lock(m_mutex);
        m_clients.push_back(fd);
        return fd;
    }
    // One statement there and its row back.
    static void ask(int fd, const QByteArray &sql, QByteArray &answer)
    {
        if (!sendMessage(fd, sql) || !receive(fd, answer))
            fail("raw SQLite behind a bare socket", "a lookup got no answer");
    }

private:
    QProcess m_child;
    sockaddr_in m_address{};
    std::mutex m_mutex;
    std::vector<int> m_clients;
};

} // namespace bare

// A client's i-th key: each client goes its own way through the drugs, and no key comes twice
// in its first 100,000 lookups.
quint32 clientKey(int c, int i)
{
    return quint32(c * 7919 + i * 13) % 100000;
}

// One lookup by its number; its wall-clock time in ms.
using Lookup = std::function<double(int)>;

struct Together
{
    std::vector<double> times; // ms, every timed lookup of every client
    double rate = 0;           // lookups a second, all clients together
    double cpuUs = 0;          // processor time per lookup, clients and what serves them
};

// `clients` clients at once: each connects (and logs on) first and makes `warm` untimed lookups;
// the clock runs from the moment all of them are ready, for `each` lookups of each. Processor
// time: the whole benchmark process (raw SQLite's threads, or the clients) and serverCpu(), the
// processor time so far of the programs that serve them.
Together together(int clients, int warm, int each, const std::function<Lookup(int)> &connectClient,
                  const std::function<double()> &serverCpu)
{
    std::latch ready(clients + 1);
    std::latch go(1);
    std::vector<std::vector<double>> times(static_cast<size_t>(clients));
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            const Lookup lookup = connectClient(c);
            for (int i = 0; i < warm; ++i)
                lookup(each + i);
            times[size_t(c)].reserve(size_t(each));
            ready.count_down();
            go.wait();
            for (int i = 0; i < each; ++i)
                times[size_t(c)].push_back(lookup(i));
        });
    }
    ready.arrive_and_wait();
    const double cpuBefore = bench::processCpuMs(::getpid()) + serverCpu();
    QElapsedTimer wall;
    wall.start();
    go.count_down();
    for (std::thread &t : threads)
        t.join();
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = bench::processCpuMs(::getpid()) + serverCpu() - cpuBefore;
    Together result;
    for (const auto &t : times)
        result.times.insert(result.times.end(), t.begin(), t.end());
    result.rate = double(result.times.size()) / seconds;
    result.cpuUs = cpu * 1000 / double(result.times.size());
    return result;
}

// The clients of each side: how one connects and looks up, its connection held in `held` (sized
// for every client) until the side's run is over.
std::function<Lookup(int)> rawTextClients(const QString &set, std::vector<sqlite3 *> &held)
{
    return [&set, &held](int c) -> Lookup {
        sqlite3 *db = held[size_t(c)] = openRaw(set);
        return [db, c](int i) { return timed([&, sql = lookupSql(clientKey(c, i)).toUtf8()] { rawSelect(db, sql.constData()); }); };
    };
}

std::function<Lookup(int)> bareClients(bare::Peer &served)
{
    return [&served](int c) -> Lookup {
        const int fd = served.connectClient();
        return [fd, c](int i) {
            const QByteArray sql = lookupSql(clientKey(c, i)).toUtf8();
            QByteArray answer;
            return timed([&] { bare::Peer::ask(fd, sql, answer); });
        };
    };
}

std::function<Lookup(int)> ourClients(quint16 port, std::vector<std::unique_ptr<SocketConnection>> &held)
{
    return [port, &held](int c) -> Lookup {
        SocketConnection *conn = (held[size_t(c)] = std::make_unique<SocketConnection>()).get();
        connect(*conn, QString(), port);
        return [conn, c](int i) {
            const QString sql = lookupSql(clientKey(c, i));
            return timed([&] { conn->query(QStringLiteral("UsersQuery"), sql); });
        };
    };
}

void keyLookups(const QString &set, quint16 port)
{
    std::printf("\nkey lookups (select * from Drug where DrugNo = '...')\n");
    const RoundTrip floor = loopbackRoundTrip();
    std::printf("  the floor: a 100-byte message to another thread and back over loopback TCP, p50 %.3f ms, "
                "processor %.1f us (both threads)\n", floor.p50Ms, floor.cpuUs);
    constexpr int kEach = 1000;
    // One program for all of them: the sessions of earlier clients sleep in their reads meanwhile.
    bare::Peer served(g_peerSet);
    {
        // Processor time per lookup, which a busy machine does not stretch as it does the wall
        // clock: raw SQLite's thread against our client's thread and the whole server program.
        sqlite3 *db = openRaw(set);
        const double raw = cpuMs([&] {
            for (int i = 0; i < 5 * kEach; ++i)
                rawSelect(db, lookupSql(quint32(i * 13) % 100000).toUtf8().constData());
        });
        sqlite3_close(db);
        const int fd = served.connectClient();
        QByteArray answer;
        const double bareBefore = bench::processCpuMs(served.pid());
        double bareCpu = cpuMs([&] {
            for (int i = 0; i < 5 * kEach; ++i)
                bare::Peer::ask(fd, lookupSql(quint32(i * 13) % 100000).toUtf8(), answer);
        });
        bareCpu += bench::processCpuMs(served.pid()) - bareBefore;
        SocketConnection conn;
        connect(conn, QString(), port);
        const double serverBefore = bench::processCpuMs(g_serverPid.load());
        const double client = cpuMs([&] {
            for (int i = 0; i < 5 * kEach; ++i)
                conn.query(QStringLiteral("UsersQuery"), lookupSql(quint32(i * 13) % 100000));
        });
        const double server = bench::processCpuMs(g_serverPid.load()) - serverBefore;
        const double rawUs = raw * 1000 / (5 * kEach);
        const double oursUs = (client + server) * 1000 / (5 * kEach);
        const double bareUs = bareCpu * 1000 / (5 * kEach);
        std::printf("  processor time per lookup: raw SQLite %.1f us | raw behind a bare socket %.1f us (%.2fx) | "
                    "TCP client %.1f us + server %.1f us (%.2fx); above raw and a round trip's %.1f us: %.1f us\n",
                    rawUs, bareUs, bareUs / rawUs, client * 1000 / (5 * kEach), server * 1000 / (5 * kEach),
                    oursUs / rawUs, floor.cpuUs, oursUs - rawUs - floor.cpuUs);
    }
    for (int clients : {1, 8, 20}) {
        std::vector<sqlite3 *> raws(static_cast<size_t>(clients));
        const Together raw = together(clients, 0, kEach, rawTextClients(set, raws), [] { return 0.0; });
        for (sqlite3 *db : raws)
            sqlite3_close(db);
        const Together bareRun = together(clients, 0, kEach, bareClients(served), [&] { return bench::processCpuMs(served.pid()); });
        std::vector<std::unique_ptr<SocketConnection>> conns(static_cast<size_t>(clients));
        const Together ours = together(clients, 0, kEach, ourClients(port, conns), [] { return bench::processCpuMs(g_serverPid.load()); });
        std::printf("  %2d client(s): raw SQLite p50 %.3f ms p99 %.3f ms %6.0f/s %5.1f us processor | TCP p50 %.3f ms (%.2fx) "
                    "p99 %.3f ms %6.0f/s (%.2fx) %5.1f us processor (%.2fx) | round trip + 1.5x raw p50 %.3f ms\n",
                    clients, percentile(raw.times, 0.5), percentile(raw.times, 0.99), raw.rate, raw.cpuUs, percentile(ours.times, 0.5),
                    percentile(ours.times, 0.5) / percentile(raw.times, 0.5), percentile(ours.times, 0.99), ours.rate,
                    ours.rate / raw.rate, ours.cpuUs, ours.cpuUs / raw.cpuUs, floor.p50Ms + 1.5 * percentile(raw.times, 0.5));
        std::printf("                raw behind a bare socket p50 %.3f ms p99 %.3f ms %6.0f/s (%.2fx raw) %5.1f us "
                    "processor (%.2fx)\n",
                    percentile(bareRun.times, 0.5), percentile(bareRun.times, 0.99), bareRun.rate, bareRun.rate / raw.rate,
                    bareRun.cpuUs, bareRun.cpuUs / raw.cpuUs);
    }
    // A till's lookups while another workstation opens the 43-column list again and again.
    std::atomic<bool> done{false};
    std::thread opener([&] {
        SocketConnection conn;
        connect(conn, QString(), port);
        ClientDataSet ds(&conn, QStringLiteral("UsersQuery"));
        ds.setCommandText(QString::fromLatin1(kList43));
        while (!done.load()) {
            ds.open();
            ds.close();
        }
    });
    SocketConnection till;
    connect(till, QString(), port);
    std::vector<double> busy;
    for (int i = 0; i < 2000; ++i)
        busy.push_back(timed([&] { till.query(QStringLiteral("UsersQuery"), lookupSql(quint32(i * 31) % 100000)); }));
    done = true;
    opener.join();
    std::printf("  a till while another client opens the 300k x 43 list: p50 %.3f ms p99 %.3f ms\n",
                percentile(busy, 0.5), percentile(busy, 0.99));
}

// The load average of the last minute, which the steady figures are printed beside.
double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : 0;
}

// Key lookups in steady state: 8 and 20 clients, each 20,000 lookups after 2,000 untimed ones on a
// connection made for them, every side in turn in each round so that all meet the same machine:
// raw SQLite (a statement text prepared for each lookup, as the server is sent one; and the
// statement prepared once and bound to each key, SQLite's own floor), raw SQLite behind a bare
// socket, our server over TCP, and PostgreSQL over loopback with the lookup prepared (as pgbench
// -M prepared runs it) where one is named (see PostgresPeer.h).
void steadyLookups(const QString &set, quint16 port)
{
    constexpr int kEach = 20000;
    constexpr int kWarm = 2000;
    std::printf("\nkey lookups in steady state (select * from Drug where DrugNo = '...'), %d per client after %d untimed, "
                "%d rounds of every side in turn\n", kEach, kWarm, g_runs);
    bare::Peer served(g_peerSet);
    const std::unique_ptr<bench::PostgresPeer> postgres = bench::PostgresPeer::open(set);
    if (postgres)
        std::printf("  PostgreSQL %s over loopback, the lookup prepared\n", qPrintable(postgres->version()));
    struct Side
    {
        const char *name;
        std::function<Together(int clients)> run;
        std::vector<Together> rounds;
    };
    std::vector<Side> sides;
    sides.push_back({"raw SQLite, text", [&](int clients) {
        std::vector<sqlite3 *> dbs(static_cast<size_t>(clients));
        Together t = together(clients, kWarm, kEach, rawTextClients(set, dbs), [] { return 0.0; });
        for (sqlite3 *db : dbs)
            sqlite3_close(db);
        return t;
    }, {}});
    sides.push_back({"raw SQLite, prepared", [&](int clients) {
        std::vector<std::pair<sqlite3 *, sqlite3_stmt *>> dbs(static_cast<size_t>(clients));
        Together t = together(clients, kWarm, kEach, [&](int c) -> Lookup {
            auto &[db, stmt] = dbs[size_t(c)];
            db = openRaw(set);
            check(sqlite3_prepare_v2(db, "select * from Drug where DrugNo = ?1", -1, &stmt, nullptr), db, "prepare");
            return [db, stmt, c](int i) {
                const QByteArray key = drugNo(clientKey(c, i));
                return timed([&] {
                    sqlite3_bind_text(stmt, 1, key.constData(), int(key.size()), SQLITE_STATIC);
                    const int columns = sqlite3_column_count(stmt);
                    qint64 sink = 0;
                    while (sqlite3_step(stmt) == SQLITE_ROW) {
                        for (int col = 0; col < columns; ++col)
                            sink += sqlite3_column_type(stmt, col) == SQLITE_TEXT ? sqlite3_column_bytes(stmt, col) : sqlite3_column_int64(stmt, col);
                    }
                    sqlite3_reset(stmt);
                    if (sink == 42)
                        std::printf(" ");
                });
            };
        }, [] { return 0.0; });
        for (auto [db, stmt] : dbs) {
            sqlite3_finalize(stmt);
            sqlite3_close(db);
        }
        return t;
    }, {}});
    sides.push_back({"raw behind a bare socket", [&](int clients) {
        return together(clients, kWarm, kEach, bareClients(served), [&] { return bench::processCpuMs(served.pid()); });
    }, {}});
    sides.push_back({"ours over TCP", [&](int clients) {
        std::vector<std::unique_ptr<SocketConnection>> conns(static_cast<size_t>(clients));
        return together(clients, kWarm, kEach, ourClients(port, conns), [] { return bench::processCpuMs(g_serverPid.load()); });
    }, {}});
    if (postgres) {
        sides.push_back({"PostgreSQL, prepared", [&](int clients) {
            std::vector<std::unique_ptr<bench::PostgresPeer::Client>> conns(static_cast<size_t>(clients));
            return together(clients, kWarm, kEach, [&](int c) -> Lookup {
                bench::PostgresPeer::Client *conn = (conns[size_t(c)] = postgres->connect()).get();
                return [conn, c](int i) {
                    const QByteArray key = drugNo(clientKey(c, i));
                    return timed([&] { conn->lookUp(key); });
                };
            }, [&] {
                double cpu = 0;
                for (const auto &conn : conns)
                    cpu += bench::processCpuMs(conn->backendPid());
                return cpu;
            });
        }, {}});
    }
    // QWN_BENCH_CLIENTS="1 4" measures other numbers of clients.
    std::vector<int> counts = {8, 20};
    if (qEnvironmentVariableIsSet("QWN_BENCH_CLIENTS")) {
        counts.clear();
        for (const QByteArray &n : qgetenv("QWN_BENCH_CLIENTS").split(' '))
            counts.push_back(std::max(1, n.toInt()));
    }
    for (int clients : counts) {
        for (Side &side : sides)
            side.rounds.clear();
        for (int round = 0; round < g_runs; ++round) {
            std::printf("  %d clients, round %d, load %.1f:\n", clients, round + 1, loadAverage());
            for (Side &side : sides) {
                side.rounds.push_back(side.run(clients));
                const Together &t = side.rounds.back();
                std::printf("    %-26s %7.0f/s  p50 %.3f ms  p99 %.3f ms  processor %5.1f us a lookup\n", side.name, t.rate,
                            percentile(t.times, 0.5), percentile(t.times, 0.99), t.cpuUs);
            }
        }
        const auto medianOf = [](const Side &side, double Together::*field) {
            std::vector<double> v;
            for (const Together &t : side.rounds)
                v.push_back(t.*field);
            return median(v);
        };
        const Side &raw = sides[0];
        const Side &ours = sides[3];
        std::printf("  %d clients, medians of %d rounds (load now %.1f):\n", clients, g_runs, loadAverage());
        for (const Side &side : sides) {
            std::printf("    %-26s %7.0f/s (ours %.2fx)  processor %5.1f us a lookup (%.2fx raw SQLite's text)\n", side.name,
                        medianOf(side, &Together::rate), medianOf(ours, &Together::rate) / medianOf(side, &Together::rate),
                        medianOf(side, &Together::cpuUs), medianOf(side, &Together::cpuUs) / medianOf(raw, &Together::cpuUs));
        }
    }
}

// Lookups for a profiler (instruction counts, which a busy machine leaves as they are):
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*profiledLookups*' shop_datapath 1 profile [count] [how]
// how: local (the default; the client's and the server's work in one thread, without sockets), tcp
// (the client's part; QWN_BENCH_PROFILE_SERVER=file runs the server program under callgrind too,
// counting its work for the connection into that file, its logon included: two counts of
// different lengths give a lookup's), raw (raw SQLite's lookup). Each after 200 untimed lookups
// that read the pages and the schema.
[[gnu::noinline]] void profiledLookups(const std::function<void(int)> &lookup, int from, int count)
{
    for (int i = from; i < from + count; ++i)
        lookup(i);
}

[[gnu::noinline]] void warmLookups(const std::function<void(int)> &lookup, int count)
{
    for (int i = 0; i < count; ++i)
        lookup(i);
}

int profile(const QString &set, SocketConnection &local, int count, const QByteArray &how)
{
    std::function<void(int)> lookup;
    SocketConnection tcp;
    QProcess server;
    QTemporaryDir dir;
    sqlite3 *db = nullptr;
    if (how == "raw") {
        db = openRaw(set);
        lookup = [db](int i) { rawSelect(db, lookupSql(clientKey(0, i)).toUtf8().constData()); };
    } else if (how == "tcp") {
        const QByteArray serverOut = qgetenv("QWN_BENCH_PROFILE_SERVER");
        const QString program = qEnvironmentVariableIsSet("QWN_BENCH_SERVER") ? qEnvironmentVariable("QWN_BENCH_SERVER")
                                                                               : QStringLiteral(QWN6100_SERVER_EXE);
        QStringList args = {program, QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dataFolder(dir, g_peerSet)};
        if (!serverOut.isEmpty())
            args = QStringList{QStringLiteral("--tool=callgrind"), QStringLiteral("--collect-atstart=no"),
                               QStringLiteral("--toggle-collect=*serveClient*"),
                               QStringLiteral("--callgrind-out-file=") + QString::fromLocal8Bit(serverOut)} + args;
        server.start(serverOut.isEmpty() ? args.takeFirst() : QStringLiteral("valgrind"), args);
        QByteArray seen;
        static const QRegularExpression listening(QStringLiteral("listening on [^:]+:(\\d+)"));
        QRegularExpressionMatch match;
        while (!match.hasMatch() && server.waitForReadyRead(120000)) {
            seen += server.readAllStandardOutput();
            match = listening.match(QString::fromUtf8(seen));
        }
        if (!match.hasMatch())
            fail("profile", "the server program did not start");
        connect(tcp, QString(), quint16(match.captured(1).toUInt()));
        lookup = [&tcp](int i) { tcp.query(QStringLiteral("UsersQuery"), lookupSql(clientKey(0, i))); };
    } else {
        lookup = [&local](int i) { local.query(QStringLiteral("UsersQuery"), lookupSql(clientKey(0, i))); };
    }
    warmLookups(lookup, 200);
    profiledLookups(lookup, 200, count);
    if (db)
        sqlite3_close(db);
    if (server.state() != QProcess::NotRunning) {
        tcp.close();
        ::kill(pid_t(server.processId()), SIGTERM); // callgrind writes its counts as the program ends
        server.waitForFinished(120000);
    }
    return 0;
}

// ---- posting and statistics

QStringList postingLines(int n)
{
    QStringList lines;
    for (int i = 0; i < 5; ++i)
        lines << QStringLiteral("insert into SaleDetail (Sale_ID, DrugNo, Stock_ID, Quantity, Price) values (%1, '%2', %3, 1, 12.5)")
                     .arg(200000 + n).arg(QString::fromLatin1(drugNo(quint32(n * 5 + i)))).arg(n * 5 + i);
    return lines;
}

QList<Sql> postingStatements(int n)
{
    const QStringList lines = postingLines(n);
    return QList<Sql>(lines.cbegin(), lines.cend());
}

void postingAndStatistics(const QString &rawSet, SocketConnection &tcp)
{
    sqlite3 *db = openRaw(rawSet);
    int n = 0;
    // Taken in turns, so that both see the same disk: a commit's wait for the disk dominates.
    std::vector<double> raw;
    std::vector<double> ours;
    std::vector<double> rawCpu;
    std::vector<double> oursCpu;
    const qint64 server = g_serverPid.load();
    for (int i = 0; i < g_runs * 10; ++i) {
        const bench::Cost r = bench::timedCost([&] {
            const QString text = QStringLiteral("BEGIN IMMEDIATE;") + postingLines(n++).join(QLatin1Char(';'))
                                 + QStringLiteral(";COMMIT");
            const QByteArray sql = text.toUtf8();
            check(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), db, "posting");
        });
        const bench::Cost o = bench::timedCost([&] { tcp.executeInTransaction(QStringLiteral("CommandQry"), postingStatements(n++)); }, server);
        raw.push_back(r.wallMs);
        rawCpu.push_back(r.cpuMs);
        ours.push_back(o.wallMs);
        oursCpu.push_back(o.cpuMs);
    }
    std::printf("\n5-line posting, synchronous=FULL: raw SQLite %.2f ms (processor %.3f) | one request over TCP %.2f ms "
                "(%.2fx; processor, client and server, %.3f, %.2fx)\n",
                median(raw), median(rawCpu), median(ours), median(ours) / median(raw), median(oursCpu),
                median(oursCpu) / median(rawCpu));
    const bench::Cost rawYear = bench::medianCost(g_runs, [&](int) { rawSelect(db, kYear); });
    ClientDataSet ds(&tcp, QStringLiteral("UsersQuery"));
    ds.setCommandText(QString::fromLatin1(kYear));
    const bench::Cost oursYear = bench::medianOf(g_runs, [&](int) {
        ds.close();
        return bench::timedCost([&] { ds.open(); }, server);
    });
    std::printf("year statistics (INNER JOIN ... RIGHT OUTER JOIN SaleDetail): raw SQLite %.2f ms (processor %.2f) | TCP %.2f ms "
                "(%.2fx; processor %.2f, %.2fx)\n",
                rawYear.wallMs, rawYear.cpuMs, oursYear.wallMs, oursYear.wallMs / rawYear.wallMs, oursYear.cpuMs,
                oursYear.cpuMs / rawYear.cpuMs);
    sqlite3_close(db);
}

// ---- the grid

void grid(SocketConnection &local)
{
    ClientDataSet ds(&local, QStringLiteral("UsersQuery"));
    const QString stock = QStringLiteral("select s.Stock_ID, d.DrugName, s.InPrice, s.InStockTotal from Stock s "
                                         "inner join Drug d on d.DrugNo = s.DrugNo");
    ds.setCommandText(stock);
    ds.open();
    const int rows = ds.recordCount();
    std::printf("\ngrid on %d rows\n", rows);

    const double sortOurs = median(repeat(g_runs, [&] { ds.setIndexFieldNames(QStringLiteral("DrugName")); },
                                          [&] { ds.setIndexFieldNames(QString()); }));
    std::vector<QString> names(static_cast<size_t>(rows));
    const double sortPeer = median(repeat(g_runs, [&] {
        for (int r = 0; r < rows; ++r)
            names[size_t(r)] = ds.text(r, 1);
        std::stable_sort(names.begin(), names.end(),
                         [](const QString &a, const QString &b) { return TextOrder::compare(a, b, Qt::CaseInsensitive) < 0; });
    }));
    std::printf("  title-click sort by name: dataset %.1f ms | std::stable_sort, same text order %.1f ms (%.2fx)\n", sortOurs,
                sortPeer, sortOurs / sortPeer);

    ds.setCommandText(stock + QStringLiteral(" where s.Stock_ID <= 150000"));
    ds.open();
    DataSetModel model(&ds);
    DataGrid view;
    view.setDataSetModel(&model);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rows.txt"));
    const double saveOurs = median(repeat(g_runs, [&] { view.saveRows(path); }));
    const QString peerPath = dir.filePath(QStringLiteral("peer.txt"));
    // The same text through QTextStream, into a file saved as safely as the grid saves (written
    // beside the old one and put in its place once on the disk), so that the disk's part is alike.
    const double savePeer = median(repeat(g_runs, [&] {
        QSaveFile file(peerPath);
        file.open(QIODevice::WriteOnly);
        {
            QTextStream out(&file);
            for (int r = 0; r < ds.recordCount(); ++r) {
                for (int c = 0; c < 4; ++c)
                    out << ds.text(r, c) << (c < 3 ? '\t' : '\n');
            }
        }
        file.commit();
    }));
    std::printf("  save %d rows as text: grid %.1f ms | QTextStream into a save file %.1f ms (%.2fx)\n", ds.recordCount(),
                saveOurs, savePeer, saveOurs / savePeer);
}

} // namespace

int main(int argc, char **argv)
{
    // Before anything opens SQLite, as the server program does: raw SQLite's threads and the
    // in-process server then run without the process-wide count of memory.
    bench::configureSqlite();
    if (argc > 2 && QByteArray(argv[1]) == "--bare-server")
        return bare::run(QString::fromUtf8(argv[2]));
    if (argc > 4 && QByteArray(argv[1]) == "--open-once") {
        QCoreApplication app(argc, argv);
        return openOnce(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]), QString::fromUtf8(argv[4]));
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is measured
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString set = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("shopset.db"));
    if (!QFile::exists(set)) {
        std::printf("building the shop-sized set once: %s\n", qPrintable(set));
        std::fflush(stdout);
        buildShopSet(set);
    }
    upgradeShopSet(set);
    // Postings write: they go to a copy, so the cached set stays as built.
    QTemporaryDir work;
    const QString postingSet = work.filePath(QStringLiteral("shopset.db"));
    QFile::copy(set, postingSet);
    // Each program has a copy of its own: the server holds a set's file for itself while it has it
    // open. The programs started one after another for a run (fresh opens, raw SQLite behind a bare
    // socket, a server under the profiler) share one.
    QTemporaryDir peers;
    g_peerSet = peers.filePath(QStringLiteral("shopset.db"));
    QFile::copy(set, g_peerSet);
    const QString rawPostingSet = peers.filePath(QStringLiteral("posting.db"));
    QFile::copy(set, rawPostingSet);
    test::installDatabaseLogin(work.path());

    QTemporaryDir localDir;
    SocketConnection local;
    connect(local, dataFolder(localDir, set), 0);
    if (argc > 2 && QByteArray(argv[2]) == "profile")
        return profile(set, local, argc > 3 ? std::atoi(argv[3]) : 2000, argc > 4 ? QByteArray(argv[4]) : QByteArray("local"));
    test::ServerProcess server;
    // QWN_BENCH_SERVER names another build of the server program to measure (an earlier one, say).
    if (qEnvironmentVariableIsSet("QWN_BENCH_SERVER"))
        server.setProgram(qEnvironmentVariable("QWN_BENCH_SERVER"));
    QString output;
    if (!server.start(work.path(), &output)) {
        std::fprintf(stderr, "the server program did not start: %s\n", qPrintable(output));
        return 1;
    }
    g_serverPid = server.process().processId();
    SocketConnection tcp;
    connect(tcp, QString(), server.port());

    QStringList parts;
    for (int i = 2; i < argc; ++i)
        parts << QString::fromLocal8Bit(argv[i]);
    const auto wanted = [&](const char *part) { return parts.isEmpty() || parts.contains(QLatin1String(part)); };
    if (wanted("open"))
        openings(set, local, tcp);
    if (wanted("lookups"))
        keyLookups(set, server.port());
    if (parts.contains(QLatin1String("steady")))
        steadyLookups(set, server.port());
    if (wanted("posting"))
        postingAndStatistics(rawPostingSet, tcp);
    if (wanted("grid"))
        grid(local);
    return 0;
}
