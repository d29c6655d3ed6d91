// How steady the two widest lists are from one server process to the next, and whether the
// machine's processors are: 所有药品 (Select * from Druginfo, 100,000 x 64) and 显示全部 of the
// stock list (300,000 batches) over TCP, each in several fresh server processes, beside raw SQLite
// reading the same statement on a copy of the same file in the same run.
// Each server process is held on one processor of its own, the next one in turn, and every one
// opens the same copy of the file. The client stays on processor 0. Raw SQLite runs twice between
// the server's runs: on processor 0, and on the server's processor while the server waits.
// Before each process the program times a walk through 4 MB in random order on both processors:
// it stays in the cache and takes the same time on every processor of a machine whose caches are
// its own. A busy neighbour of a virtual machine slows such memory work on some processors for
// seconds at a time while a plain loop of arithmetic runs as fast as ever: raw SQLite on
// processor 0 then swings as much as the server does, though its process and memory never
// change, and only raw SQLite on the server's own processor is a peer that meets the same machine.
//
//   list_steadiness [processes] [runs]

#include "bench/BenchShop.h"
#include "bench/TranslatedRaw.h"
#include "data/SocketConnection.h"
#include "inventory/StockList.h"
#include "masterdata/DrugDictionary.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestLogon.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

using namespace qwn;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct ProcessorTimes
{
    double spinMs = 0; // a chain of multiplications, which needs no memory
    double walkNs = 0; // a load of the walk through 4 MB in random order
};

// Measured on a thread of its own held on the processor.
ProcessorTimes timeProcessor(int processor)
{
    ProcessorTimes times;
    std::thread probe([&] {
        bench::holdThreadOn(processor);
        QElapsedTimer timer;
        timer.start();
        quint64 x = 1;
        for (int i = 0; i < 100000000; ++i)
            x = x * 6364136223846793005ull + 1442695040888963407ull;
        times.spinMs = double(timer.nsecsElapsed()) / 1e6;
        // One cycle through every slot, so that the walk never settles in a small loop.
        std::vector<quint32> next(4u * 1024 * 1024 / sizeof(quint32));
        std::vector<quint32> order(next.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = quint32(i);
        for (size_t i = order.size() - 1; i > 0; --i) {
            x = x * 6364136223846793005ull + 1442695040888963407ull;
            std::swap(order[i], order[(x >> 33) % (i + 1)]);
        }
        for (size_t i = 0; i < order.size(); ++i)
            next[order[i]] = order[(i + 1) % order.size()];
        quint32 at = 0;
        for (size_t i = 0; i < next.size(); ++i) // once untimed, to bring it into the cache
            at = next[at];
        constexpr int kLoads = 5000000;
        timer.restart();
        for (int i = 0; i < kLoads; ++i)
            at = next[at];
        times.walkNs = double(timer.nsecsElapsed()) / kLoads + double(at & 1) * 1e-9;
    });
    probe.join();
    return times;
}

struct List
{
    const char *name;
    QString statement;
    // The medians of each process: the whole list, the server's processor time, raw SQLite on the
    // server's processor and on processor 0.
    std::vector<double> server, serverCpu, rawBeside, rawApart;
};

} // namespace

int main(int argc, char *argv[])
{
    bench::configureSqlite();
    QCoreApplication app(argc, argv);
    const int processes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const int processors = int(std::max(2u, std::thread::hardware_concurrency()));

    test::AccountSetFixture set;
    std::printf("filling %d drugs and %d batches...\n", bench::kDrugs, bench::kBatches);
    std::fflush(stdout);
    bench::fillShop(set.connection());
    set.connection().execute(QStringLiteral("CommandQry"), QStringLiteral("exec sp_updatestats"));
    set.connection().execute(QStringLiteral("UserQry"),
                             QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='steadiness.bak'"));
    const QString backup = set.home().path() + QStringLiteral("Backup/steadiness.bak");
    QTemporaryDir remote;
    QTemporaryDir rawFolder;
    QFile::copy(backup, remote.filePath(set.databaseName().toLower() + QStringLiteral(".db")));
    QFile::copy(backup, rawFolder.filePath(QStringLiteral("raw.db")));
    bench::TranslatedRaw raw(rawFolder.filePath(QStringLiteral("raw.db")));
    bench::holdThreadOn(0);

    std::printf("each processor: a loop of arithmetic (ms) / a load of a walk through 4 MB (ns)\n ");
    for (int p = 0; p < processors; ++p) {
        const ProcessorTimes t = timeProcessor(p);
        std::printf(" %d: %.0f / %.1f", p, t.spinMs, t.walkNs);
    }
    std::printf("\nmedians of %d runs per process; raw SQLite reads in its own types, as the server reads, on the server's "
                "processor (beside) and on processor 0 (apart)\n",
                runs);
    std::fflush(stdout);

    StockListSearch all;
    all.invoiceCode = set.login().FUserInvoiceNo;
    std::vector<List> lists = {{"所有药品", DrugDictionary::everyDrugStatement().text(), {}, {}, {}, {}},
                               {"显示全部", stockListAllStatement(all).text(), {}, {}, {}, {}}};
    for (int p = 0; p < processes; ++p) {
        test::ServerProcess server;
        QString output;
        if (!server.start(remote.path(), &output)) {
            std::fprintf(stderr, "the server program did not start: %s\n", qPrintable(output));
            return 1;
        }
        const qint64 pid = server.process().processId();
        const int processor = 1 + p % (processors - 1);
        bench::holdProcessOn(pid, processor);
        SocketConnection tcp;
        server.connect(tcp);
        tcp.execute(QStringLiteral("UserQry"), QStringLiteral("Use ") + set.databaseName());
        test::logOnDatabaseLogin(tcp);
        // Threads the server starts for the connection are held too.
        bench::holdProcessOn(pid, processor);
        const ProcessorTimes ours = timeProcessor(0);
        const ProcessorTimes its = timeProcessor(processor);
        std::printf("process %d on processor %d (walk %.1f ns, processor 0 %.1f ns):", p + 1, processor, its.walkNs, ours.walkNs);
        for (List &list : lists) {
            const QString sql = raw.translated(list.statement);
            std::vector<double> wall, cpu, beside, apart;
            for (int run = -1; run < runs; ++run) { // a first run of each side untimed
                const double rawApart = bench::readRows(raw.sqlite.db, sql).wholeMs;
                bench::holdThreadOn(processor);
                const double rawBeside = bench::readRows(raw.sqlite.db, sql).wholeMs;
                bench::holdThreadOn(0);
                const double serverBefore = bench::processCpuMs(pid);
                QElapsedTimer timer;
                timer.start();
                tcp.query(QStringLiteral("UserQry"), list.statement);
                if (run < 0)
                    continue;
                wall.push_back(double(timer.nsecsElapsed()) / 1e6);
                cpu.push_back(bench::processCpuMs(pid) - serverBefore);
                beside.push_back(rawBeside);
                apart.push_back(rawApart);
            }
            list.server.push_back(median(wall));
            list.serverCpu.push_back(median(cpu));
            list.rawBeside.push_back(median(beside));
            list.rawApart.push_back(median(apart));
            std::printf("  %s %.0f ms (server's processor %.0f ms), raw beside %.0f ms x%.2f, apart %.0f ms x%.2f", list.name,
                        median(wall), median(cpu), median(beside), median(wall) / median(beside), median(apart),
                        median(wall) / median(apart));
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    const auto spread = [](const std::vector<double> &values, int decimals) {
        const auto [least, most] = std::minmax_element(values.begin(), values.end());
        return QStringLiteral("%1 (%2-%3)")
            .arg(median(values), 0, 'f', decimals)
            .arg(*least, 0, 'f', decimals)
            .arg(*most, 0, 'f', decimals);
    };
    const auto ratios = [](const std::vector<double> &ours, const std::vector<double> &theirs) {
        std::vector<double> r;
        for (size_t i = 0; i < ours.size(); ++i)
            r.push_back(ours[i] / theirs[i]);
        return r;
    };
    std::printf("over the processes, median (least-most):\n");
    for (const List &list : lists) {
        std::printf("  %s: server %s ms, server's processor %s ms, raw beside %s ms, raw apart %s ms;\n", list.name,
                    qPrintable(spread(list.server, 0)), qPrintable(spread(list.serverCpu, 0)), qPrintable(spread(list.rawBeside, 0)),
                    qPrintable(spread(list.rawApart, 0)));
        std::printf("    the whole list to raw beside x%s, to raw apart x%s\n", qPrintable(spread(ratios(list.server, list.rawBeside), 2)),
                    qPrintable(spread(ratios(list.server, list.rawApart), 2)));
    }
    return 0;
}
