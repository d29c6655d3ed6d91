// The drug dictionary window on 100,000 drugs, in-process, each beside the same SELECT on raw
// SQLite in the same run (medians of several runs):
// - a pinyin key release of two letters and of one letter, from the key to the grid painted;
// - the bar-code search (a number that is no drug-number prefix, then the exact bar code);
// - "所有药品", every drug into the list, painted.
//
//   QT_QPA_PLATFORM=offscreen drug_dictionary [runs]

#include "bench/TranslatedRaw.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "masterdata/TfrmDrugInfo.h"
#include "platform/grid/DataGrid.h"
#include "tests/support/AccountSetFixture.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <vector>

using namespace qwn;

namespace {

// The default of seven runs is replaced by the first argument, never going below one.
int g_runs = 7;
constexpr int kDrugs = 100000;

// work receives the run's index, so each run can pick different search text.
bench::Cost measure(const std::function<void(int)> &work)
{
    return bench::medianCost(g_runs, work);
}

void report(const char *what, bench::Cost window, bench::Cost raw)
{
    bench::printCosts(what, {{"window", window}}, raw);
}

// Rows go out only once 1,000 have gathered, so all 100,000 arrive because kDrugs is a multiple of
// 1,000.
void fill(SocketConnection &c)
{
    const QString head = QStringLiteral("insert into DrugInfo (DrugNo, PY_Code, DrugName, DrugSpec, DrugUnit, Item_Code, Manufacturer, "
                                        "isChecked, DisUse, ybflag, lrrq, RetailMoney) values ");
    QStringList rows;
    for (int i = 1; i <= kDrugs; ++i) {
        // Pinyin codes of four letters spread over the alphabet; bar codes 690 + the number.
        const QString py = QString(QChar(u'A' + i % 26)) + QChar(u'A' + (i / 26) % 26) + QChar(u'A' + (i / 676) % 26)
                           + QChar(u'A' + (i / 17576) % 26);
        // For drug 27 this gives DrugNo "01000027", PY_Code "BBAA" and Item_Code "69000000027".
        // Every tenth drug has isChecked '0', the rest '1'.
        rows << QStringLiteral("('01%1','%2','药品%3','10片','盒','690%4','药厂%5','%6',0,'0','2024-05-03',12.5)")
                    .arg(i, 6, 10, QLatin1Char('0'))
                    .arg(py)
                    .arg(i)
                    .arg(i, 8, 10, QLatin1Char('0'))
                    .arg(i % 500)
                    .arg(i % 10 ? QLatin1Char('1') : QLatin1Char('0'));
        if (rows.size() == 1000) {
            c.execute(QStringLiteral("CommandQry"), head + rows.join(QLatin1Char(',')));
            rows.clear();
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    bench::configureSqlite();
    QApplication app(argc, argv);
    if (argc > 1)
        g_runs = std::max(1, std::atoi(argv[1]));
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    std::printf("filling %d drugs...\n", kDrugs);
    std::fflush(stdout);
    fill(c);
    // Statistics are updated before the backup, so the raw copy is taken after them.
    c.execute(QStringLiteral("CommandQry"), QStringLiteral("exec sp_updatestats"));
    // The backup file is copied as raw.db, so raw SQLite reads the same 100,000 rows.
    c.execute(QStringLiteral("UserQry"), QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='dict.bak'"));
    QTemporaryDir rawFolder;
    QFile::copy(set.home().path() + QStringLiteral("Backup/dict.bak"), rawFolder.filePath(QStringLiteral("raw.db")));
    // The window's statements as the engine translates them, on raw SQLite.
    bench::TranslatedRaw raw(rawFolder.filePath(QStringLiteral("raw.db")));
    // Each T-SQL statement is translated as the engine would translate it, then run on the raw
    // copy.
    const auto rawRows = [&](const QString &tsql) { raw.sqlite.run(raw.translated(tsql)); };

    LoginState login = set.login();
    WorkstationSettings settings;
    WindowContext context;
    context.login = &login;
    context.connection = &c;
    context.settings = &settings;
    TfrmDrugInfo window(context);
    window.resize(1280, 800);
    window.show();
    app.processEvents();
    auto *pinyin = window.findChild<QLineEdit *>(QStringLiteral("cPyCode"));
    auto *number = window.findChild<QLineEdit *>(QStringLiteral("cNoItem"));
    auto *all = window.findChild<QPushButton *>(QStringLiteral("BitBtn2"));
    // Pending events are processed, then the grid viewport is repainted at once, so each timing
    // includes painting the results.
    const auto painted = [&] {
        app.processEvents();
        window.grid()->viewport()->repaint();
    };
    const auto keyRelease = [&](const QString &text) {
        pinyin->setText(text);
        // The event carries the last character, whose code matches Qt's letter key (for "BC",
        // 'C'). Empty text falls back to Key_A.
        QKeyEvent release(QEvent::KeyRelease, text.isEmpty() ? int(Qt::Key_A) : int(text.back().unicode()), Qt::NoModifier, text.right(1));
        QApplication::sendEvent(pinyin, &release);
        painted();
    };

    // Nine pairs are cycled by run index, so consecutive runs search different text.
    const char *letters[] = {"BC", "DE", "FG", "HI", "JK", "LM", "NO", "PQ", "RS"};
    const bench::Cost twoWindow = measure([&](int run) { keyRelease(QLatin1String(letters[run % 9])); });
    const bench::Cost twoRaw = measure([&](int run) {
        rawRows(QStringLiteral("Select * from Druginfo Where  Upper(PY_Code) like '%1%'").arg(QLatin1String(letters[run % 9])));
    });
    report("pinyin key release, two letters", twoWindow, twoRaw);
    std::printf("  (%d rows)\n", window.grid()->model()->rowCount());

    // Runs cycle through the letters 'B' to 'U'.
    const bench::Cost oneWindow = measure([&](int run) { keyRelease(QString(QChar(u'B' + run % 20))); });
    const bench::Cost oneRaw = measure([&](int run) {
        rawRows(QStringLiteral("Select * from Druginfo Where  Upper(PY_Code) like '%1%'").arg(QChar(u'B' + run % 20)));
    });
    report("pinyin key release, one letter", oneWindow, oneRaw);
    std::printf("  (%d rows)\n", window.grid()->model()->rowCount());

    // The multiplication and modulo bind before the addition, giving 1,000 to 90,999. For run 1
    // that is 1000 + 7919 = 8919, so "69000008919", the bar code of drug 8919. Every DrugNo starts
    // with "01", so no DrugNo begins with this number.
    const auto code = [](int run) { return QStringLiteral("690%1").arg(1000 + run * 7919 % 90000, 8, 10, QLatin1Char('0')); };
    const bench::Cost barWindow = measure([&](int run) {
        number->setText(code(run));
        window.searchNumber();
        painted();
    });
    // The two statements mirror the window's search: first the DrugNo prefix, which finds nothing,
    // then the exact Item_Code.
    const bench::Cost barRaw = measure([&](int run) {
        rawRows(QStringLiteral("Select * from Druginfo Where  DrugNo like '") + code(run) + QStringLiteral("%' Order by DrugNo"));
        rawRows(QStringLiteral("Select top 200 * from Druginfo Where  Item_Code='") + code(run) + QStringLiteral("' Order by DrugName"));
    });
    report("bar code", barWindow, barRaw);

    const bench::Cost allWindow = measure([&](int) {
        all->click();
        painted();
    });
    const bench::Cost allRaw = measure([&](int) { rawRows(QStringLiteral("Select * from Druginfo ")); });
    report("所有药品", allWindow, allRaw);
    // A dataset with the same statement as the "所有药品" button separates the dataset's own cost from
    // the window's.
    ClientDataSet plain(&c, QStringLiteral("UserQry"));
    plain.setCommandText(QStringLiteral("Select * from Druginfo "));
    // Unlike dataset_open, close() here is inside the timed work.
    const bench::Cost allDataSet = measure([&](int) { plain.close(); plain.open(); });
    report("  of it, the dataset's open alone", allDataSet, allRaw);
    // The grid still shows what the last "所有药品" click loaded.
    std::printf("  (%d rows)\n", window.grid()->model()->rowCount());
    return 0;
}
