// The drug and stock-batch pickers on a shop-sized account set (100,000 drugs, 300,000 batches),
// in-process, from the key to the rows shown in the picker's grid, each beside the same statement
// on raw SQLite in the same run (medians of several runs):
// - the stock search picker: a pinyin key release of one and of three letters, also with
//   LikeSearchString "%"; a bar code on Enter; the search button with an empty box (every batch);
// - the stock finder's first list when it is shown for a new line;
// - a pinyin key release of the drug picker.
//
// Raw SQLite runs the statement the picker sent, as the engine translates it (with the engine's
// functions); each figure is the wall clock and the thread's processor time, with ratios.
//
//   picker_bench [runs]

#include "bench/BenchShop.h"
#include "bench/TranslatedRaw.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "masterdata/PickerSearchBox.h"
#include "masterdata/TfrmDruginfoSearch.h"
#include "masterdata/TfrmStockSearch.h"
#include "masterdata/TfrmfindDrug.h"
#include "platform/grid/DataGrid.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace qwn;

namespace {

int g_runs = 7;
using bench::kBatches;
using bench::kDrugs;

bench::Cost measure(const std::function<void()> &work)
{
    return bench::medianCost(g_runs, [&](int) { work(); });
}

void report(const char *what, int rows, bench::Cost picker, bench::Cost raw)
{
    bench::printCosts(QStringLiteral("%1 (%2 rows)").arg(QString::fromUtf8(what)).arg(rows).toUtf8().constData(), {{"picker", picker}},
                      raw);
}

// A key released in the picker's search box after the text before it was typed.
void release(QLineEdit *box, const QString &text, Qt::Key key)
{
    box->setText(text);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &press); // the first key down clears the guard
    QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier, key == Qt::Key_Return ? QString() : text.right(1));
    QCoreApplication::sendEvent(box, &event);
}

// Shows the rows: the grid paints what is visible.
int shown(DataGrid *grid)
{
    grid->viewport()->repaint();
    return grid->model()->rowCount();
}

} // namespace

int main(int argc, char *argv[])
{
    bench::configureSqlite();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1)
        g_runs = std::max(1, std::atoi(argv[1]));
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    std::printf("filling %d drugs and %d batches...\n", kDrugs, kBatches);
    std::fflush(stdout);
    bench::fillShop(c);
    c.execute(QStringLiteral("CommandQry"), QStringLiteral("exec sp_updatestats"));
    QTemporaryDir rawFolder;
    c.execute(QStringLiteral("UserQry"), QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='pickers.bak'"));
    QFile::copy(set.home().path() + QStringLiteral("Backup/pickers.bak"), rawFolder.filePath(QStringLiteral("raw.db")));
    bench::TranslatedRaw raw(rawFolder.filePath(QStringLiteral("raw.db")));
    // The statement a picker's list was last opened with, on raw SQLite.
    const auto rawOf = [&](const ClientDataSet *list) {
        const QString sql = raw.translated(list->commandText());
        return measure([&] { raw.sqlite.run(sql); });
    };

    WorkstationSettings plain;
    WorkstationSettings anywhere;
    anywhere.gLikePrefix = QStringLiteral("%");
    WindowContext context;
    context.connection = &c;
    context.login = &set.login();
    context.settings = &plain;
    TfrmStockSearch stock(context);
    context.settings = &anywhere;
    TfrmStockSearch stockAnywhere(context);
    context.settings = &plain;
    TfrmDruginfoSearch drugs(context);
    for (QDialog *picker : {static_cast<QDialog *>(&stock), static_cast<QDialog *>(&stockAnywhere), static_cast<QDialog *>(&drugs)})
        picker->show();

    const struct
    {
        const char *name;
        TfrmStockSearch *picker;
        QString text;
    } pinyin[] = {{"stock picker pinyin, 1 letter", &stock, QStringLiteral("a")},
                  {"stock picker pinyin, 3 letters", &stock, QStringLiteral("abc")},
                  {"stock picker pinyin, 1 letter, prefix %", &stockAnywhere, QStringLiteral("a")},
                  {"stock picker pinyin, 3 letters, prefix %", &stockAnywhere, QStringLiteral("abc")}};
    for (const auto &p : pinyin) {
        int rows = 0;
        const bench::Cost time = measure([&] {
            release(p.picker->searchBox()->edit(), p.text, Qt::Key_A);
            rows = shown(p.picker->grid());
        });
        report(p.name, rows, time, rawOf(p.picker->result()));
    }

    test::writeIni(QStringLiteral("[searchF3]\nDrugInfoSearch=1\n"));
    stock.hide();
    stock.show();
    int rows = 0;
    bench::Cost time = measure([&] {
        release(stock.searchBox()->edit(), QStringLiteral("69000012345"), Qt::Key_Return);
        rows = shown(stock.grid());
    });
    report("stock picker bar code on Enter", rows, time, rawOf(stock.result()));

    stock.setSearchText(QString());
    auto *searchButton = stock.findChild<QToolButton *>(QStringLiteral("SpeedButton1"));
    time = measure([&] {
        searchButton->click();
        rows = shown(stock.grid());
    });
    const bench::Cost rawEvery = rawOf(stock.result());
    report("stock picker every batch (empty box)", rows, time, rawEvery);

    // Where the time of the large list goes: the statement through the connection alone.
    const QString everyBatch = stock.result()->commandText();
    report("  of it: the statement through the connection", rows, measure([&] { c.query(QStringLiteral("UserQry"), everyBatch); }),
           rawEvery);

    TfrmfindDrug finder(c, plain);
    finder.setRequest(FinderRequest());
    finder.FCallerMode = kCallerRetailpf;
    time = measure([&] {
        finder.hide();
        finder.show();
        rows = shown(finder.grid());
    });
    const QString finderList = raw.translated(finder.result()->commandText());
    report("finder shown for a new line (first list)", rows, time, measure([&] {
               raw.sqlite.run(QStringLiteral("select * from Cabinet"));
               raw.sqlite.run(finderList);
           }));

    test::writeIni(QString());
    drugs.hide();
    drugs.show();
    time = measure([&] {
        release(drugs.searchBox()->edit(), QStringLiteral("abc"), Qt::Key_C);
        rows = shown(drugs.grid());
    });
    report("drug picker pinyin, 3 letters", rows, time, rawOf(drugs.result()));
    time = measure([&] {
        release(drugs.searchBox()->edit(), QStringLiteral("a"), Qt::Key_A);
        rows = shown(drugs.grid());
    });
    report("drug picker pinyin, 1 letter", rows, time, rawOf(drugs.result()));
    return 0;
}
