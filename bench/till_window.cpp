// The till window's pinyin box on a large shop (300,000 drugs and 300,000 batches) with the server
// inside the client, as a shop runs by default: from the key of one letter to the stock list
// painted with its rows (its first screen: the grid's paint, and the window's paint it was part of
// ended, when the screen shows it) and to the whole list painted, offscreen; in each shape of stock
// (every batch in stock, 10,000 or 1,000 in stock, one batch in 20 in the till's warehouse).
// - warm: in a till that has looked letters up before, the cashier gives the last look-up up (Esc),
//   goes to the pinyin box (F4) and types a letter;
// - the first letter after the till opens: a new logon (its statements not yet prepared, no page
//   of the set in its connection's cache), the till opened on it and settled, F4 and a letter.
// Beside them raw SQLite gives the same letter's first screen by the best of its own plans (the
// median of the fastest; see FirstScreenPlans.h) and runs the engine's translation of the till's
// whole list, in the same run: on a connection that has run them before, and on one opened for the
// run. Medians and the longest of the runs, each run another letter, with the pixels the window's
// controls painted until the list was shown; the goal is the list shown within 100 ms of the key.
//
//   till_window [runs]

#include "bench/BenchShop.h"
#include "bench/FirstScreenPlans.h"
#include "bench/PaintWatch.h"
#include "bench/ShopContext.h"
#include "bench/TranslatedRaw.h"
#include "data/SocketConnection.h"
#include "platform/grid/DataGrid.h"
#include "selling/RetailTill.h"
#include "selling/TfrmRetail2.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/widgets/EventsSeen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace qwn;
using bench::child;
using bench::PaintWatch;

namespace {

int g_runs = 9;

constexpr int kDrugs = 300000;
constexpr int kBatches = 300000;

// Another letter each run, so that no run reads only what the last one left in the caches.
QChar letter(int run)
{
    return QChar(u'a' + ((run * 7 + 3) % 26 + 26) % 26);
}

struct Figures
{
    std::vector<double> listPainted, shown, whole, rawWhole, cpu, painted;
    std::vector<std::vector<double>> rawPlans; // each of SQLite's plans for the first screen
    std::vector<const char *> planNames;

    static double median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    static double longest(const std::vector<double> &v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

    // The plan whose median is the lowest.
    size_t bestPlan() const
    {
        size_t best = 0;
        for (size_t p = 1; p < rawPlans.size(); ++p) {
            if (median(rawPlans[p]) < median(rawPlans[best]))
                best = p;
        }
        return best;
    }

    void print(const char *what) const
    {
        const bool met = longest(shown) <= 100;
        const size_t best = bestPlan();
        const double rawFirst = rawPlans.empty() ? 0 : median(rawPlans[best]);
        std::printf("%-54s list painted %6.1f ms, window %6.1f ms (longest %6.1f; %5.0f kpx painted)  whole list %7.1f ms (longest %7.1f)"
                    "  processor %7.1f ms  | raw SQLite first screen %6.1f ms (%s; longest %6.1f), whole list %7.1f ms (longest %7.1f)"
                    "  | shown x%.1f raw's first screen  | 100 ms, %s\n",
                    what, median(listPainted), median(shown), longest(shown), median(painted), median(whole), longest(whole), median(cpu), rawFirst,
                    rawPlans.empty() ? "" : planNames[best], rawPlans.empty() ? 0.0 : longest(rawPlans[best]), median(rawWhole),
                    longest(rawWhole), rawFirst > 0 ? median(shown) / rawFirst : 0.0, met ? "met" : "MISSED");
        std::printf("%-54s raw SQLite's plans for the first screen:", "");
        for (size_t p = 0; p < rawPlans.size(); ++p)
            std::printf("  %s %.1f ms", planNames[p], median(rawPlans[p]));
        std::printf("\n");
        std::fflush(stdout);
    }
};

double timedMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Waits until the till has settled after it was shown: its tab timer has brought the sale tab and
// put the cursor in the bar-code box, where a cashier starts, and the window has laid itself out
// for it, as it has long before the cashier's first key.
void settle(TfrmRetail2 &till)
{
    auto *tabTimer = child<QTimer>(&till, "Timer1");
    while (tabTimer->isActive())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    test::settleLayouts(&till);
}

// F4, as a cashier goes to the pinyin box; the box must then hold the focus.
QLineEdit *toPinyinBox(TfrmRetail2 &till)
{
    auto *pinyin = child<QLineEdit>(&till, "EdtPY_Code");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    QApplication::processEvents();
    if (QApplication::focusWidget() != pinyin)
        std::fprintf(stderr, "the pinyin box does not have the focus\n");
    return pinyin;
}

// The offscreen platform's notes that it cannot raise a window or pass on size hints would bury
// the figures.
QtMessageHandler g_messages = nullptr;
void quietPlatform(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.startsWith(QLatin1String("This plugin does not support")))
        g_messages(type, context, message);
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_messages = qInstallMessageHandler(quietPlatform);
    bench::configureSqlite();
    QApplication app(argc, argv);
    if (argc > 1)
        g_runs = std::max(1, std::atoi(argv[1]));
    test::AccountSetFixture set;
    SocketConnection &local = set.connection();
    bench::fillAnalyzedShop(local, set.databaseName(), QStringLiteral("till.bak"), kDrugs, kBatches);

    // A copy of the set for raw SQLite.
    QTemporaryDir rawFolder;
    const QString rawFile = rawFolder.filePath(QStringLiteral("raw.db"));
    QFile::copy(set.home().path() + QStringLiteral("Backup/till.bak"), rawFile);
    bench::TranslatedRaw raw(rawFile);

    test::ScriptedAnswerer messages;
    bench::ShopContext shell(set.login());
    WindowContext &context = shell.context;
    const WorkstationSettings &settings = shell.settings;

    // Raw SQLite on a letter: each of its plans for the first screen (on a connection of its own
    // when fresh, so that none reads pages another plan left), then the engine's translation of
    // the till's whole list. Returns the whole list's rows.
    const auto rawRun = [&](bench::TranslatedRaw *warmRaw, TfrmRetail2 &till, QChar typed, Figures &figures) {
        const QList<int> cabinets = till.bill().cabinetFilter();
        const QList<bench::RawPlan> plans = bench::firstScreenPlans(typed, cabinets, settings.gLikePrefix, RetailTill::kFirstScreenRows);
        figures.rawPlans.resize(size_t(plans.size()));
        figures.planNames.clear();
        for (qsizetype p = 0; p < plans.size(); ++p) {
            std::unique_ptr<bench::TranslatedRaw> fresh = warmRaw ? nullptr : std::make_unique<bench::TranslatedRaw>(rawFile);
            bench::TranslatedRaw &on = warmRaw ? *warmRaw : *fresh;
            figures.planNames.push_back(plans[p].name);
            figures.rawPlans[size_t(p)].push_back(timedMs([&] { on.sqlite.run(plans[p].sql); }));
        }
        std::unique_ptr<bench::TranslatedRaw> fresh = warmRaw ? nullptr : std::make_unique<bench::TranslatedRaw>(rawFile);
        bench::TranslatedRaw &on = warmRaw ? *warmRaw : *fresh;
        const QString whole = on.translated(RetailTill::lookUpStatement(StockLookUp::PinYin, typed, cabinets, settings.gLikePrefix).text());
        int rows = 0;
        figures.rawWhole.push_back(timedMs([&] { rows = on.sqlite.run(whole); }));
        return rows;
    };
    std::printf("in-process, %d runs\n", g_runs);

    for (const bench::StockShape shape : bench::kStockShapes) {
        bench::reshapeShop(local, shape, kBatches);
        raw.reshape(shape, kBatches);
        Figures warm;
        {
            context.connection = &local;
            TfrmRetail2 till(context);
            bench::showWindow(&till);
            settle(till);
            PaintWatch watch(child<DataGrid>(&till, "DBGridStock"));
            // A first run of each side untimed: both start with the statements prepared and the pages read.
            Figures untimed;
            for (int run = -1; run < g_runs; ++run) {
                const QChar typed = letter(run);
                Figures &into = run < 0 ? untimed : warm;
                const int rows = rawRun(&raw, till, typed, into);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                QApplication::processEvents();
                QLineEdit *pinyin = toPinyinBox(till);
                const PaintWatch::Times t = watch.measure([&] { QTest::keyClick(pinyin, typed.toLatin1()); }, rows);
                if (run < 0)
                    continue;
                warm.listPainted.push_back(t.firstMs);
                warm.shown.push_back(t.windowMs);
                warm.whole.push_back(t.wholeMs);
                warm.cpu.push_back(t.clientCpuMs);
                warm.painted.push_back(t.paintedKpx);
            }
        }
        warm.print(qPrintable(QStringLiteral("%1: one letter, warm").arg(QLatin1String(bench::shapeName(shape)))));

        Figures opened;
        for (int run = 0; run < g_runs; ++run) {
            const QChar typed = letter(run);
            const std::unique_ptr<SocketConnection> session = set.connectAgain();
            context.connection = session.get();
            auto till = std::make_unique<TfrmRetail2>(context);
            bench::showWindow(till.get());
            settle(*till);
            {
                const int rows = rawRun(nullptr, *till, typed, opened);
                PaintWatch watch(child<DataGrid>(till.get(), "DBGridStock"));
                QLineEdit *pinyin = toPinyinBox(*till);
                const PaintWatch::Times t = watch.measure([&] { QTest::keyClick(pinyin, typed.toLatin1()); }, rows);
                opened.listPainted.push_back(t.firstMs);
                opened.shown.push_back(t.windowMs);
                opened.whole.push_back(t.wholeMs);
                opened.cpu.push_back(t.clientCpuMs);
                opened.painted.push_back(t.paintedKpx);
            }
            till->close();
            till.reset();
            QApplication::processEvents();
        }
        opened.print(qPrintable(QStringLiteral("%1: first letter after the till opens").arg(QLatin1String(bench::shapeName(shape)))));
    }
    return 0;
}
