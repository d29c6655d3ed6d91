// The drug and stock-batch pickers on a shop-sized account set (100,000 drugs, 300,000 batches),
// in-process, from the key to the rows shown in the picker's grid, each beside the same statement
// on raw SQLite in the same run (medians of several runs):
// - the stock search picker: a pinyin key release of one and of three letters, also with
//   LikeSearchString "%"; a bar code on Enter; the search button with an empty box (every batch);
// - the stock finder's first list when it is shown for a new line;
// - a pinyin key release of the drug picker.
//
//   picker_bench [runs]

#include "bench/BenchShop.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "masterdata/PickerSearchBox.h"
#include "masterdata/StockFinderCaller.h"
#include "masterdata/TfrmDruginfoSearch.h"
#include "masterdata/TfrmStockSearch.h"
#include "masterdata/TfrmfindDrug.h"
#include "platform/grid/DataGrid.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QElapsedTimer>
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

double measure(const std::function<void()> &work)
{
    std::vector<double> times;
    for (int run = 0; run < g_runs; ++run) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char *what, int rows, double picker, double raw)
{
    std::printf("%-48s %7d rows  picker %9.2f ms  raw SQLite %9.3f ms  (x%.1f)\n", what, rows, picker, raw, raw > 0 ? picker / raw : 0);
    std::fflush(stdout);
}

// Runs a statement and reads every cell, as a client reads a result.
void rawRun(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), -1, &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw: %s\n%s\n", sqlite3_errmsg(db), text.constData());
        std::exit(1);
    }
    while (sqlite3_step(statement) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            sqlite3_column_text(statement, c);
    sqlite3_finalize(statement);
}

// The stock view's rows on its base tables (the view itself calls functions of the engine that raw
// SQLite lacks).
QString rawStock(const QString &columns, const QString &condition, const QString &tail)
{
    return QStringLiteral("select ") + columns
        + QStringLiteral(" from Stock S inner join DrugInfo D on D.Drug_ID=S.Drug_ID left join SupplyerInfo SU on "
                         "SU.Supplyer_ID=S.Supplyer_ID where S.InStockTotal>0 ")
        + condition + tail;
}

const QString kAllStock = QStringLiteral("S.*, D.*, SU.Name");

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
    sqlite3 *raw = nullptr;
    sqlite3_open(rawFolder.filePath(QStringLiteral("raw.db")).toUtf8().constData(), &raw);
    sqlite3_create_collation(raw, "TSQL", SQLITE_UTF8, nullptr, bench::tsqlCollation);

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
        QString pattern;
    } pinyin[] = {{"stock picker pinyin, 1 letter", &stock, QStringLiteral("a"), QStringLiteral("A%")},
                  {"stock picker pinyin, 3 letters", &stock, QStringLiteral("abc"), QStringLiteral("ABC%")},
                  {"stock picker pinyin, 1 letter, prefix %", &stockAnywhere, QStringLiteral("a"), QStringLiteral("%A%")},
                  {"stock picker pinyin, 3 letters, prefix %", &stockAnywhere, QStringLiteral("abc"), QStringLiteral("%ABC%")}};
    for (const auto &p : pinyin) {
        int rows = 0;
        const double time = measure([&] {
            release(p.picker->searchBox()->edit(), p.text, Qt::Key_A);
            rows = shown(p.picker->grid());
        });
        report(p.name, rows, time, measure([&] {
                   rawRun(raw, rawStock(kAllStock, QStringLiteral("and upper(D.PY_Code) like '") + p.pattern + QLatin1Char('\''),
                                        QStringLiteral(" limit 200")));
               }));
    }

    test::writeIni(QStringLiteral("[searchF3]\nDrugInfoSearch=1\n"));
    stock.hide();
    stock.show();
    int rows = 0;
    double time = measure([&] {
        release(stock.searchBox()->edit(), QStringLiteral("69000012345"), Qt::Key_Return);
        rows = shown(stock.grid());
    });
    report("stock picker bar code on Enter", rows, time, measure([&] {
               rawRun(raw, rawStock(kAllStock, QStringLiteral("and D.Item_Code='69000012345'"), QStringLiteral(" limit 200")));
           }));

    stock.setSearchText(QString());
    auto *searchButton = stock.findChild<QToolButton *>(QStringLiteral("SpeedButton1"));
    time = measure([&] {
        searchButton->click();
        rows = shown(stock.grid());
    });
    report("stock picker every batch (empty box)", rows, time, measure([&] {
               rawRun(raw, rawStock(QStringLiteral("D.DrugNo,D.DrugName,D.DrugSpec,S.InStockTime,S.ValidTime,S.PasselNO,S.InStockTotal,"
                                                   "D.Manufacturer,S.CabinetName,SU.Name,S.InPrice,D.MedicamentType,D.DrugUnit,"
                                                   "S.Drug_ID,S.Stock_ID"),
                                    QString(), QStringLiteral(" order by D.DrugName")));
           }));

    // Where the time of the large list goes: the statement through the connection alone.
    const QString everyBatch = stock.result()->commandText();
    report("  of it: the statement through the connection", rows, measure([&] { c.query(QStringLiteral("UserQry"), everyBatch); }),
           0);

    TfrmfindDrug finder(c, plain);
    StockFinderCaller caller;
    finder.setCaller(&caller);
    finder.FCallerMode = kCallerRetailpf;
    time = measure([&] {
        finder.hide();
        finder.show();
        rows = shown(finder.grid());
    });
    report("finder shown for a new line (first list)", rows, time, measure([&] {
               rawRun(raw, QStringLiteral("select * from Cabinet"));
               rawRun(raw, rawStock(kAllStock, QStringLiteral("and D.isChecked='1'"),
                                    QStringLiteral(" order by D.DrugName, S.ValidTime limit 100")));
           }));

    test::writeIni(QString());
    drugs.hide();
    drugs.show();
    time = measure([&] {
        release(drugs.searchBox()->edit(), QStringLiteral("abc"), Qt::Key_C);
        rows = shown(drugs.grid());
    });
    report("drug picker pinyin, 3 letters", rows, time, measure([&] {
               rawRun(raw, QStringLiteral("select * from DrugInfo where upper(PY_Code) like 'ABC%' limit 200"));
           }));
    time = measure([&] {
        release(drugs.searchBox()->edit(), QStringLiteral("a"), Qt::Key_A);
        rows = shown(drugs.grid());
    });
    report("drug picker pinyin, 1 letter", rows, time, measure([&] {
               rawRun(raw, QStringLiteral("select * from DrugInfo where upper(PY_Code) like 'A%' limit 200"));
           }));
    sqlite3_close(raw);
    return 0;
}
