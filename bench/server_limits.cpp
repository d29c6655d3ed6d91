// What the server's limits cost and what they hold, on the shop of the benchmarks (100,000 drugs,
// 300,000 batches; the stock list's 显示全部 is 300,000 rows of 32 columns), for the server program
// built with this benchmark and, with --against, other builds of it (earlier ones), each on a copy
// of the set of its own, in one run:
// - cost: a till's key look-up, a 5-line posting in one request, one user logon and the stock list
//   opened whole, the runs of the two programs interleaved: medians of the wall clock and of the
//   server's processor time (which a busy machine disturbs less);
// - memory: 20 clients open the stock list at once and read it at 4 MB/s: the server's resident
//   memory (its own peak, VmHWM, and its anonymous memory sampled every 10 ms) beside
//   AnswerMegabytes, and how each answer ended;
// - sessions: what SQLite holds for one session of the set, counted by the server's own count of
//   SQLite's memory (in-process), after its logon, a look-up and the stock list; then, over TCP,
//   sessions that each log on and look a drug up, one after another, until one is refused or 256
//   are in.
//
//   server_limits [runs] [--against NAME=PROGRAM]... [cost] [memory] [sessions]
//
// The set is built once beside the program (limits_shop.db) and reused by later runs. The other
// program is started from a folder laid out as build/bin (it installs Databaseset.ini from there).

#include "bench/BenchShop.h"
#include "data/SocketConnection.h"
#include "inventory/StockList.h"
#include "selling/RetailTill.h"
#include "server/sql/SqlEngine.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/FrameSocket.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestLogon.h"
#include "wire/Frame.h"
#include "wire/Logon.h"
#include "wire/Message.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>


#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace qwn;

namespace {

int g_runs = 7;
const QString kSet = QStringLiteral("LimitShop");
const QString kAdmin = QStringLiteral("741");
// A read waits for the server as long as its own limits and a busy machine may take.
constexpr qint64 kReadWaitMs = 600000;

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

void buildShop(const QString &file)
{
    test::AccountSetFixture set(kSet);
    SocketConnection &c = set.connection();
    bench::fillShop(c);
    c.execute(QStringLiteral("CommandQry"), QStringLiteral("exec sp_updatestats"));
    c.execute(QStringLiteral("UserQry"), QStringLiteral("backup database %1 to disk='limits.bak'").arg(kSet));
    const QString building = file + QStringLiteral(".building");
    QFile::remove(building);
    if (!QFile::copy(set.home().path() + QStringLiteral("Backup/limits.bak"), building) || !QFile::rename(building, file))
        fail(QStringLiteral("cannot write %1").arg(file));
}

QString stockListAll()
{
    StockListSearch search;
    return stockListAllStatement(search).text();
}

QString lookUp(int i)
{
    // In the shop's one warehouse, by its key as the till's warehouse box gives it.
    return RetailTill::lookUpStatement(StockLookUp::BarCode, QStringLiteral("690%1").arg(1 + i % bench::kDrugs, 8, 10, QLatin1Char('0')),
                                       {1})
        .text();
}

// A posting of five sale lines in one request, as a till writes them at its checkout.
QString posting(int run)
{
    QStringList lines{QStringLiteral("BEGIN TRAN")};
    for (int k = 0; k < 5; ++k) {
        const int batch = 1 + (run * 5 + k) % bench::kBatches;
        lines << QStringLiteral("insert into SaleTemp (Sale_ID, Stock_ID, Drug_ID, SaleAmount, OutPrice, SaleOnce, HangIt) "
                                "values ('LSBENCH%1', %2, %3, 1, 12.5, '8', 0)").arg(run).arg(batch).arg((batch - 1) % bench::kDrugs + 1)
              << QStringLiteral("update Stock set InStockTotal = InStockTotal - 1 where Stock_ID = %1").arg(batch);
    }
    lines << QStringLiteral("COMMIT TRAN");
    return lines.join(QLatin1Char('\n'));
}

// One server program on a copy of the set.
struct Served
{
    const char *name;
    QByteArray label; // where name points, for programs named on the command line
    QString program;
    QTemporaryDir folder;
    test::ServerProcess server;
    qint64 pid = 0;

    bool start(const QString &shop, const QByteArray &limits = QByteArray())
    {
        QFile::copy(shop, folder.filePath(kSet.toLower() + QStringLiteral(".db")));
        test::installDatabaseLogin(folder.path());
        if (!limits.isEmpty())
            test::writeFile(folder.filePath(QStringLiteral("server.ini")), "[Limits]\n" + limits);
        server.setProgram(program);
        QString output;
        if (!server.start(folder.path(), &output)) {
            std::fprintf(stderr, "%s did not start: %s\n", name, qPrintable(output));
            return false;
        }
        pid = server.process().processId();
        return true;
    }
};

void logOn(SocketConnection &c)
{
    if (c.userLogon(kAdmin, kAdmin, QString()).outcome != LogonOutcome::LoggedOn)
        fail(QStringLiteral("the administrator's logon was refused"));
}

std::unique_ptr<SocketConnection> tillOf(Served &s)
{
    auto c = std::make_unique<SocketConnection>();
    s.server.connect(*c);
    c->execute(QStringLiteral("UserQry"), QStringLiteral("Use ") + kSet);
    logOn(*c);
    return c;
}

void cost(std::vector<Served *> programs)
{
    std::printf("\ncost: medians of %d runs, the programs' runs interleaved; wall clock and the server's processor time\n", g_runs);
    std::vector<std::unique_ptr<SocketConnection>> tills;
    for (Served *s : programs)
        tills.push_back(tillOf(*s));
    struct Work
    {
        const char *what;
        int repeat; // within one timed run, for work of a few microseconds
        std::function<void(SocketConnection &, int)> run;
    };
    const std::vector<Work> works = {
        {"key look-up (bar code at the till)", 200,
         [](SocketConnection &c, int i) { c.query(QStringLiteral("UserQry"), lookUp(i)); }},
        {"5-line posting, one request", 20, [](SocketConnection &c, int i) { c.execute(QStringLiteral("CommandQry"), posting(i)); }},
        {"one user logon", 3, [](SocketConnection &c, int) { logOn(c); }},
        {"stock list 显示全部, 300,000 rows", 1,
         [](SocketConnection &c, int) {
             if (c.query(QStringLiteral("UserQry"), stockListAll()).rowCount() < bench::kBatches)
                 fail(QStringLiteral("the stock list came short"));
         }},
    };
    int serial = 0;
    for (const Work &work : works) {
        for (size_t p = 0; p < programs.size(); ++p)
            work.run(*tills[p], serial++); // the first run of each, untimed
        std::vector<std::vector<bench::Cost>> costs(programs.size());
        for (int run = 0; run < g_runs; ++run) {
            // Each run in the other order, so neither program always goes first.
            for (size_t k = 0; k < programs.size(); ++k) {
                const size_t p = run % 2 == 0 ? k : programs.size() - 1 - k;
                const int first = serial;
                serial += work.repeat;
                bench::Cost c = bench::timedCost([&] {
                    for (int i = 0; i < work.repeat; ++i)
                        work.run(*tills[p], first + i);
                }, programs[p]->pid);
                c.wallMs /= work.repeat;
                c.cpuMs /= work.repeat;
                costs[p].push_back(c);
            }
        }
        std::printf("%-36s", work.what);
        std::vector<bench::Cost> medians;
        for (size_t p = 0; p < programs.size(); ++p) {
            auto &list = costs[p];
            const auto median = [&](auto field) {
                std::vector<double> v;
                for (const bench::Cost &c : list)
                    v.push_back(c.*field);
                std::sort(v.begin(), v.end());
                return v[v.size() / 2];
            };
            medians.push_back({median(&bench::Cost::wallMs), median(&bench::Cost::cpuMs)});
            std::printf("  %s %.3f ms (cpu %.3f)", programs[p]->name, medians.back().wallMs, medians.back().cpuMs);
        }
        for (size_t p = 1; p < medians.size(); ++p)
            std::printf("  this/%s x%.3f (cpu x%.3f)", programs[p]->name, medians[0].wallMs / medians[p].wallMs,
                        medians[0].cpuMs / medians[p].cpuMs);
        std::printf("\n");
    }
}

// A client that logs on as the administrator over a socket of its own.
std::unique_ptr<test::FrameSocket> loggedOnClient(quint16 port)
{
    auto c = std::make_unique<test::FrameSocket>(port, kReadWaitMs);
    if (!c->connected() || !c->ask(Request::hello(QLatin1String(kServerName), QLatin1String(kServerClassId))).ok
        || !c->ask(Request::execute(QStringLiteral("UserQry"), QStringLiteral("Use ") + kSet)).ok)
        fail(QStringLiteral("a client could not say hello"));
    const Response logon = c->ask(Request::call(QLatin1String(LogonMethod::kUserLogon), {kAdmin, kAdmin, QString()}));
    if (!logon.ok || logon.outputs.value(0).toInt() != int(LogonOutcome::LoggedOn))
        fail(QStringLiteral("a client's logon failed: ") + logon.error);
    return c;
}

// A line of /proc/<pid>/status in KiB ("VmRSS", "VmHWM", "RssAnon").
qint64 statusKiB(qint64 pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

void memory(Served &s, int clients, double bytesPerSecond)
{
    std::vector<std::unique_ptr<test::FrameSocket>> readers;
    for (int i = 0; i < clients; ++i)
        readers.push_back(loggedOnClient(s.server.port()));
    const qint64 baseRss = statusKiB(s.pid, "VmRSS");
    const qint64 baseAnon = statusKiB(s.pid, "RssAnon");
    std::atomic<bool> done{false};
    qint64 peakAnon = baseAnon;
    qint64 peakRss = baseRss;
    std::thread sampler([&] {
        while (!done) {
            peakAnon = std::max(peakAnon, statusKiB(s.pid, "RssAnon"));
            peakRss = std::max(peakRss, statusKiB(s.pid, "VmRSS"));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    std::mutex mutex;
    QMap<QString, int> endings;
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> threads;
    for (auto &reader : readers) {
        threads.emplace_back([&, client = reader.get()] {
            client->send(Request::open(QStringLiteral("UserQry"), stockListAll()));
            const Response answer = client->read(bytesPerSecond);
            const std::lock_guard lock(mutex);
            ++endings[answer.ok ? QStringLiteral("the whole list") : answer.error.section(QLatin1Char('\n'), 0, 0)];
        });
    }
    for (std::thread &t : threads)
        t.join();
    done = true;
    sampler.join();
    std::printf("  %s: %d lists at %.0f MB/s in %.1f s; resident before %lld MB (anonymous %lld MB), peak %lld MB (VmHWM; "
                "sampled every 10 ms: %lld MB, anonymous %lld MB)\n",
                s.name, clients, bytesPerSecond / 1e6, double(clock.elapsed()) / 1000, baseRss >> 10, baseAnon >> 10,
                statusKiB(s.pid, "VmHWM") >> 10, peakRss >> 10, peakAnon >> 10);
    for (auto it = endings.cbegin(); it != endings.cend(); ++it)
        std::printf("    %2d x %s\n", it.value(), qPrintable(it.key()));
}

// SQLite's memory for sessions of the set in this process, as the server counts it.
void sessionHeap(const QString &shop)
{
    QTemporaryDir folder;
    QFile::copy(shop, folder.filePath(kSet.toLower() + QStringLiteral(".db")));
    test::installDatabaseLogin(folder.path());
    std::vector<std::unique_ptr<SocketConnection>> sessions;
    const auto held = [] { return double(SqlEngine::heapHeld()) / (1 << 20); };
    std::printf("\nSQLite's memory of one session of the set, in-process (MB, as the server counts it)\n");
    for (int i = 0; i < 4; ++i) {
        const double before = held();
        auto c = std::make_unique<SocketConnection>();
        c->setLocal(folder.path());
        c->open();
        c->execute(QStringLiteral("UserQry"), QStringLiteral("Use ") + kSet);
        const double used = held();
        logOn(*c);
        const double loggedOn = held();
        c->query(QStringLiteral("UserQry"), lookUp(i));
        const double lookedUp = held();
        c->query(QStringLiteral("UserQry"), stockListAll());
        const double listed = held();
        std::printf("  session %d: Use %+.2f, logon %+.2f, look-up %+.2f, stock list %+.2f: %.2f MB in all\n", i + 1, used - before,
                    loggedOn - used, lookedUp - loggedOn, listed - lookedUp, listed - before);
        sessions.push_back(std::move(c));
    }
}

// Sessions one after another, each logged on and looking a drug up (and opening the stock list
// when asked), until one is refused, 256 are in or the server holds 4 GB more than before.
void sessionCount(Served &s, bool withList)
{
    constexpr qint64 kMostKiB = 4ll << 20;
    std::vector<std::unique_ptr<test::FrameSocket>> sessions;
    QString stopped;
    const qint64 base = statusKiB(s.pid, "RssAnon");
    QElapsedTimer clock;
    clock.start();
    while (sessions.size() < 256 && stopped.isEmpty()) {
        auto c = std::make_unique<test::FrameSocket>(s.server.port(), kReadWaitMs);
        Response answer = c->ask(Request::hello(QLatin1String(kServerName), QLatin1String(kServerClassId)));
        if (answer.ok)
            answer = c->ask(Request::execute(QStringLiteral("UserQry"), QStringLiteral("Use ") + kSet));
        if (answer.ok)
            answer = c->ask(Request::call(QLatin1String(LogonMethod::kUserLogon), {kAdmin, kAdmin, QString()}));
        if (answer.ok)
            answer = c->ask(Request::open(QStringLiteral("UserQry"), lookUp(int(sessions.size()))));
        if (answer.ok && withList)
            answer = c->ask(Request::open(QStringLiteral("UserQry"), stockListAll()));
        if (!answer.ok) {
            stopped = QStringLiteral("the next refused: ") + answer.error.section(QLatin1Char('\n'), 0, 0);
            break;
        }
        sessions.push_back(std::move(c));
        if (statusKiB(s.pid, "RssAnon") - base > kMostKiB)
            stopped = QStringLiteral("stopped at 4 GB more");
    }
    const qint64 anon = statusKiB(s.pid, "RssAnon");
    std::printf("  %s: %zu sessions in %.1f s, %s; anonymous memory %lld MB more, %.2f MB a session\n", s.name, sessions.size(),
                double(clock.elapsed()) / 1000, stopped.isEmpty() ? "none refused" : qPrintable(stopped), (anon - base) >> 10,
                sessions.empty() ? 0.0 : double(anon - base) / 1024 / double(sessions.size()));
}

} // namespace

int main(int argc, char *argv[])
{
    bench::configureSqlite();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    QList<QPair<QByteArray, QString>> against;
    QStringList parts;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QStringLiteral("--against") && i + 1 < argc) {
            const QString named = QString::fromLocal8Bit(argv[++i]);
            against.append({named.section(QLatin1Char('='), 0, 0).toLocal8Bit(), named.section(QLatin1Char('='), 1)});
        } else if (arg.toInt() > 0) {
            g_runs = arg.toInt();
        } else {
            parts << arg;
        }
    }
    const auto wanted = [&](const char *part) { return parts.isEmpty() || parts.contains(QLatin1String(part)); };
    const QString shop = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("limits_shop.db"));
    if (!QFile::exists(shop)) {
        std::printf("building the shop once: %s\n", qPrintable(shop));
        buildShop(shop);
    }
    std::printf("load average at the start: %s", qPrintable(QString::fromLatin1([] {
                    QFile f(QStringLiteral("/proc/loadavg"));
                    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?\n");
                }())));
    const auto programsFor = [&](const QByteArray &limits) {
        std::vector<std::unique_ptr<Served>> programs;
        programs.push_back(std::make_unique<Served>());
        programs.back()->name = "this";
        programs.back()->program = QStringLiteral(QWN6100_SERVER_EXE);
        for (const auto &[name, program] : against) {
            programs.push_back(std::make_unique<Served>());
            programs.back()->label = name;
            programs.back()->name = programs.back()->label.constData();
            programs.back()->program = program;
        }
        for (auto &p : programs) {
            if (!p->start(shop, limits))
                std::exit(1);
        }
        return programs;
    };
    if (wanted("cost")) {
        auto programs = programsFor({});
        std::vector<Served *> list;
        for (auto &p : programs)
            list.push_back(p.get());
        cost(list);
    }
    if (wanted("memory")) {
        std::printf("\nmemory: 20 clients open the stock list at once and read it at 4 MB/s; the default limits (AnswerMegabytes "
                    "1024)\n");
        for (auto &p : programsFor({})) {
            memory(*p, 20, 4e6);
            p->server.stop();
        }
    }
    if (wanted("sessions")) {
        sessionHeap(shop);
        for (const bool withList : {false, true}) {
            std::printf("\nsessions over TCP, one account, the default heap limit (SqliteHeapMegabytes 1024), each %s\n",
                        withList ? "logged on, looking a drug up and opening the stock list" : "logged on and looking a drug up");
            for (auto &p : programsFor("SessionsPerUser=256\nConnectionsPerAddress=256\n")) {
                sessionCount(*p, withList);
                p->server.stop();
            }
        }
    }
    return 0;
}
