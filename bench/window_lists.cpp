// The cashier's and the manager's wait in the real windows, offscreen, over TCP to the server
// program, on the shop of the benchmarks (100,000 drugs, 300,000 batches) with a year of
// 1,000,000 sale lines:
// - the till's pinyin box: a key that makes one letter and the key that makes the third;
// - 显示全部 in the stock list (every batch with stock, 32 columns);
// - 所有药品 in the drug dictionary (every drug, 64 columns);
// - 查  询 of a month (June) in the sales query window.
// Each from the key or click to the first screen of the list painted and to the whole list
// painted, beside raw SQLite on a copy of the same file running the engine's translation of the
// window's statement: the time to as many rows as that first screen showed and to the last row
// (the till's first screen of a letter comes from a statement of its own, which reads the drugs in
// name order instead of sorting the whole list).
// The server program is held on a processor of its own, and raw SQLite runs on that processor while
// the server waits, in a thread that lives there and is woken for each statement as the server is
// (see RawBeside): a virtual machine's processor may be slowed for memory work from outside for
// seconds at a time, and raw SQLite on another processor would swing against the server by as much.
// Medians of several runs, ratios to raw SQLite's whole-list time; the processor time of the
// client's thread and of the server program beside raw SQLite's (which a busy machine disturbs
// less than the wall clock), and the pages the client and the server took fresh from the kernel
// for an open (memory touched again on every open shows there). On a busy machine the time each
// side stood ready to run while other programs held its processor tells a slower program from
// one that waited longer for its turn. Last, the first open of each in its window, untimed in the
// medians, beside its repeated open and raw SQLite's first read of the statement on a connection
// of its own: the memory a server and a client take for a long list when they have none to reuse.
// With cold, the server's and raw SQLite's copies of the set are put out of the system's file
// cache before their first open, as on the first list of the day after the computer started.
// QWN_BENCH_SERVER names another build of the server program to measure (an earlier one, say).
//
//   QT_QPA_PLATFORM=offscreen window_lists [runs] [cold]

#include "bench/BenchShop.h"
#include "bench/PaintWatch.h"
#include "bench/RowBatch.h"
#include "bench/ShopContext.h"
#include "bench/TranslatedRaw.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "inventory/StockList.h"
#include "inventory/TfrmChangePrice.h"
#include "masterdata/DrugDictionary.h"
#include "masterdata/TfrmDrugInfo.h"
#include "platform/grid/DataGrid.h"
#include "selling/RetailTill.h"
#include "selling/TfrmRetail2.h"
#include "statistics/TfrmRetailStat.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestLogon.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

using namespace qwn;
using bench::child;
using bench::PaintWatch;
using bench::showWindow;

namespace {

int g_runs = 5;
qint64 g_serverPid = 0;

constexpr int kSaleLines = 1000000;
const QDate kYearStart(2025, 1, 1);

// Sale line i is sold at its share of the year, from batch i (so a month's lines are of distinct
// drugs, and a month's summary has about as many rows as the month has lines).
void fillSales(SocketConnection &c)
{
    bench::RowBatch inserts(c, QStringLiteral("CommandQry"));
    const QString head = QStringLiteral("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,"
                                        "OutPrice,Customer_ID,Oper_ID,Discount,Rt,PayCode) values ");
    for (int i = 0; i < kSaleLines; ++i) {
        const int stock = i % bench::kBatches + 1;
        const int drug = (stock - 1) % bench::kDrugs + 1;
        const QString time = QDateTime(kYearStart, QTime(0, 0))
                                 .addSecs(qint64(i) * 365 * 86400 / kSaleLines)
                                 .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        inserts.add(head, QStringLiteral("('LS%1','%2',%3,%4,'药品%4',%5,'8',5,12.5,0,'741',100,0,'1')")
                              .arg(i / 3)
                              .arg(time)
                              .arg(stock)
                              .arg(drug)
                              .arg(1 + i % 4));
    }
    inserts.flush(head);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Raw SQLite started as the server is: a thread that lives on the server's processor and sleeps
// until it is handed a statement, while the caller sleeps on another processor until the rows are
// read. Moving the calling thread onto that processor for each run instead carries the caller's
// recent load with it, and the scheduler then moves the busy programs sharing that processor away
// to where the caller came from: raw SQLite ran alone for much of its run while the server, woken
// there, shared its processor for the whole answer.
class RawBeside
{
public:
    struct Run
    {
        bench::RawTimes times;
        double cpuMs = 0;
        double waitMs = 0;
    };

    // db: the connection the runs share; file: its file, which a first open reads on a connection
    // of its own.
    RawBeside(sqlite3 *db, QString file) : m_db(db), m_file(std::move(file)), m_thread([this] { serve(); }) {}
    ~RawBeside()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    // fresh: on a connection opened for this run, as a program's first open of the day.
    Run read(const QString &sql, int firstRows, bool fresh = false)
    {
        std::unique_lock lock(m_mutex);
        m_sql = sql;
        m_firstRows = firstRows;
        m_fresh = fresh;
        m_run.reset();
        m_wake.notify_all();
        m_done.wait(lock, [this] { return m_run.has_value(); });
        return *m_run;
    }

private:
    void serve()
    {
        bench::holdThreadOn(bench::serverProcessor());
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_sql.isEmpty(); });
            if (m_stop)
                return;
            const QString sql = std::exchange(m_sql, QString());
            const bool fresh = m_fresh;
            lock.unlock();
            Run run;
            std::unique_ptr<bench::TranslatedRaw> own = fresh ? std::make_unique<bench::TranslatedRaw>(m_file) : nullptr;
            const double cpuBefore = bench::threadCpuMs();
            const double waitBefore = bench::waitedForProcessorMs(0);
            run.times = bench::readRows(own ? own->sqlite.db : m_db, sql, m_firstRows);
            run.cpuMs = bench::threadCpuMs() - cpuBefore;
            run.waitMs = bench::waitedForProcessorMs(0) - waitBefore;
            lock.lock();
            m_run = run;
            m_done.notify_all();
        }
    }

    sqlite3 *m_db;
    QString m_file;
    bool m_fresh = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    QString m_sql;
    int m_firstRows = 1;
    std::optional<Run> m_run;
    bool m_stop = false;
    std::thread m_thread; // last: it starts once the rest is there
};

// One action measured `g_runs` times in the window and on raw SQLite, alternating, then printed.
void measure(const char *what, PaintWatch &watch, const std::function<void()> &prepare, const std::function<void()> &action,
             const std::function<QString()> &statement, bench::TranslatedRaw &raw, RawBeside &beside)
{
    std::vector<double> first, whole, rawFirst, rawWhole, rawCpu, clientFaults, serverFaults, clientCpu, serverCpu, rawWait, clientWait,
        serverWait;
    int firstRows = 0;
    int rows = 0;
    PaintWatch::Times firstOpen;
    RawBeside::Run rawFirstOpen;
    // A first run of each side untimed: the till may still be settling its boxes after it was shown,
    // and both sides start with the same pages in memory.
    for (int run = -1; run < g_runs; ++run) {
        const QString sql = raw.translated(statement());
        if (run < 0)
            rawFirstOpen = beside.read(sql, 1, true);
        const RawBeside::Run rawRun = beside.read(sql, std::max(1, firstRows));
        const bench::RawTimes &r = rawRun.times;
        const double rawCpuMs = rawRun.cpuMs;
        const double rawWaitMs = rawRun.waitMs;
        rows = r.rows;
        if (prepare)
            prepare();
        const PaintWatch::Times t = watch.measure(action, rows);
        firstRows = std::max(firstRows, t.firstRows);
        if (run < 0) {
            firstOpen = t;
            continue;
        }
        rawCpu.push_back(rawCpuMs);
        first.push_back(t.firstMs);
        whole.push_back(t.wholeMs);
        rawFirst.push_back(r.firstMs);
        rawWhole.push_back(r.wholeMs);
        clientFaults.push_back(t.clientFaults);
        serverFaults.push_back(t.serverFaults);
        clientCpu.push_back(t.clientCpuMs);
        serverCpu.push_back(t.serverCpuMs);
        rawWait.push_back(rawWaitMs);
        clientWait.push_back(t.clientWaitMs);
        serverWait.push_back(t.serverWaitMs);
    }
    const double rawAll = median(rawWhole);
    std::printf("%-30s %7d rows  first screen %8.1f ms  whole %8.1f ms (x%.2f)  | raw SQLite first %d rows %7.1f ms, whole %8.1f ms"
                "  | processor client %.1f ms, server %.1f ms, raw %.1f ms  | page faults client %.0f, server %.0f"
                "  | waited for a processor client %.1f ms, server %.1f ms, raw %.1f ms"
                "  | the first open %.1f ms (x%.2f the repeated), processor client %.1f ms, server %.1f ms, page faults client %.0f, "
                "server %.0f; raw SQLite's first on a connection of its own %.1f ms\n",
                what, rows, median(first), median(whole), rawAll > 0 ? median(whole) / rawAll : 0.0, firstRows, median(rawFirst), rawAll,
                median(clientCpu), median(serverCpu), median(rawCpu), median(clientFaults), median(serverFaults),
                median(clientWait), median(serverWait), median(rawWait), firstOpen.wholeMs,
                median(whole) > 0 ? firstOpen.wholeMs / median(whole) : 0.0, firstOpen.clientCpuMs, firstOpen.serverCpuMs,
                firstOpen.clientFaults, firstOpen.serverFaults, rawFirstOpen.times.wholeMs);
    std::fflush(stdout);
}

// The file's pages out of the system's cache, written first where they are not yet on the disk.
void putOutOfFileCache(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0 || ::fdatasync(fd) != 0 || ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0)
        std::fprintf(stderr, "%s stays in the file cache\n", qPrintable(path));
    if (fd >= 0)
        ::close(fd);
}

} // namespace

int main(int argc, char *argv[])
{
    bench::configureSqlite();
    QApplication app(argc, argv);
    if (argc > 1)
        g_runs = std::max(1, std::atoi(argv[1]));
    const bool cold = argc > 2 && QByteArray(argv[2]) == "cold";
    test::AccountSetFixture set;
    SocketConnection &local = set.connection();
    std::printf("filling %d drugs, %d batches and %d sale lines...\n", bench::kDrugs, bench::kBatches, kSaleLines);
    std::fflush(stdout);
    bench::fillShop(local);
    fillSales(local);
    local.execute(QStringLiteral("CommandQry"), QStringLiteral("exec sp_updatestats"));

    // The same set behind the server program, and a copy for raw SQLite.
    QTemporaryDir remote;
    QTemporaryDir rawFolder;
    local.execute(QStringLiteral("UserQry"), QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='lists.bak'"));
    const QString backup = set.home().path() + QStringLiteral("Backup/lists.bak");
    QFile::copy(backup, remote.filePath(set.databaseName().toLower() + QStringLiteral(".db")));
    QFile::copy(backup, rawFolder.filePath(QStringLiteral("raw.db")));
    if (cold) {
        putOutOfFileCache(remote.filePath(set.databaseName().toLower() + QStringLiteral(".db")));
        putOutOfFileCache(rawFolder.filePath(QStringLiteral("raw.db")));
    }
    test::ServerProcess server;
    if (qEnvironmentVariableIsSet("QWN_BENCH_SERVER"))
        server.setProgram(qEnvironmentVariable("QWN_BENCH_SERVER"));
    QString output;
    if (!server.start(remote.path(), &output)) {
        std::fprintf(stderr, "the server program did not start: %s\n", qPrintable(output));
        return 1;
    }
    g_serverPid = server.process().processId();
    SocketConnection tcp;
    server.connect(tcp);
    tcp.execute(QStringLiteral("UserQry"), QStringLiteral("Use ") + set.databaseName());
    test::logOnDatabaseLogin(tcp);
    // Once the connection's threads are there; the window's work keeps off the server's processor.
    bench::holdProcessOn(g_serverPid, bench::serverProcessor());
    bench::holdThreadOffOf(bench::serverProcessor());
    bench::TranslatedRaw raw(rawFolder.filePath(QStringLiteral("raw.db")));
    RawBeside beside(raw.sqlite.db, rawFolder.filePath(QStringLiteral("raw.db")));

    test::ScriptedAnswerer messages;
    bench::ShopContext shell(set.login(), &tcp);
    WindowContext &context = shell.context;
    LoginState &login = shell.login;
    WindowModes &modes = shell.modes;
    std::printf("over TCP, medians of %d runs; the ratio is the whole list's to raw SQLite's whole statement%s\n", g_runs,
                cold ? "; the set's files out of the system's cache before their first open" : "");

    {
        TfrmRetail2 till(context);
        showWindow(&till);
        auto *pinyin = child<QLineEdit>(&till, "EdtPY_Code");
        PaintWatch watch(child<DataGrid>(&till, "DBGridStock"), g_serverPid);
        // The till puts the focus into the bar-code box once it has loaded its lists after it was
        // shown; a key sent to the pinyin box before that went to a box without the focus, which
        // the till does not take keys from (a cashier's key goes to the focused box).
        auto *settling = child<QTimer>(&till, "Timer1");
        while (settling->isActive())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const auto key = [&](const QString &before, char letter) {
            return std::pair{std::function<void()>([&, before] {
                                 pinyin->setFocus();
                                 pinyin->setText(before);
                                 QApplication::processEvents();
                             }),
                             std::function<void()>([&, letter] {
                                 if (QApplication::focusWidget() != pinyin)
                                     std::fprintf(stderr, "the pinyin box does not have the focus\n");
                                 QTest::keyClick(QApplication::focusWidget(), letter);
                             })};
        };
        const auto [oneBefore, oneKey] = key(QString(), 'a');
        measure("till, pinyin 1 letter", watch, oneBefore, oneKey,
                [] { return RetailTill::lookUpStatement(StockLookUp::PinYin, QStringLiteral("a"), {}).text(); }, raw, beside);
        const auto [threeBefore, threeKey] = key(QStringLiteral("ab"), 'c');
        measure("till, pinyin 3 letters", watch, threeBefore, threeKey,
                [] { return RetailTill::lookUpStatement(StockLookUp::PinYin, QStringLiteral("abc"), {}).text(); }, raw, beside);
    }
    {
        modes.FChangePriceMode = 0;
        TfrmChangePrice stock(context);
        showWindow(&stock);
        DataGrid *grid = child<DataGrid>(&stock, "DBGrid1");
        PaintWatch watch(grid, g_serverPid);
        auto *all = child<QPushButton>(&stock, "Button3");
        StockListSearch search;
        search.invoiceCode = login.FUserInvoiceNo;
        measure("stock list, 显示全部", watch, {}, [&] { all->click(); }, [&] { return stockListAllStatement(search).text(); }, raw, beside);
    }
    {
        TfrmDrugInfo dictionary(context);
        showWindow(&dictionary);
        PaintWatch watch(dictionary.grid(), g_serverPid);
        auto *all = child<QPushButton>(&dictionary, "BitBtn2");
        measure("drug dictionary, 所有药品", watch, {}, [&] { all->click(); },
                [] { return DrugDictionary::everyDrugStatement().text(); }, raw, beside);
    }
    {
        TfrmRetailStat sales(context);
        showWindow(&sales);
        child<QDateEdit>(&sales, "DTP1StartTime")->setDate(QDate(2025, 6, 1));
        child<QDateEdit>(&sales, "Dtp1EndTime")->setDate(QDate(2025, 6, 30));
        DataGrid *grid = child<DataGrid>(&sales, "DBGridEh1");
        PaintWatch watch(grid, g_serverPid);
        auto *search = child<QPushButton>(&sales, "BtnTotalSearch");
        // The statement of the first run, which the raw runs repeat.
        QString statement;
        measure("sales query, 查  询 of June", watch, {}, [&] { search->click(); },
                [&] {
                    if (statement.isEmpty()) {
                        search->click();
                        statement = grid->dataSet()->commandText();
                    }
                    return statement;
                },
                raw, beside);
    }
    return 0;
}
