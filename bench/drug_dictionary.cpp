// The drug dictionary window on 100,000 drugs, in-process, each beside the same SELECT on raw
// SQLite in the same run (medians of several runs):
// - a pinyin key release of two letters and of one letter, from the key to the grid painted;
// - the bar-code search (a number that is no drug-number prefix, then the exact bar code);
// - "所有药品", every drug into the list, painted.
//
//   QT_QPA_PLATFORM=offscreen drug_dictionary [runs]

#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "masterdata/TfrmDrugInfo.h"
#include "platform/grid/DataGrid.h"
#include "tests/support/AccountSetFixture.h"

#include <QApplication>
#include <QElapsedTimer>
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

int g_runs = 7;
constexpr int kDrugs = 100000;

double measure(const std::function<void(int)> &work)
{
    std::vector<double> times;
    for (int run = 0; run < g_runs; ++run) {
        QElapsedTimer t;
        t.start();
        work(run);
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char *what, double window, double raw)
{
    std::printf("%-36s window %9.2f ms   raw SQLite %8.2f ms   (x%.1f)\n", what, window, raw, raw > 0 ? window / raw : 0);
    std::fflush(stdout);
}

void fill(SocketConnection &c)
{
    const QString head = QStringLiteral("insert into DrugInfo (DrugNo, PY_Code, DrugName, DrugSpec, DrugUnit, Item_Code, Manufacturer, "
                                        "isChecked, DisUse, ybflag, lrrq, RetailMoney) values ");
    QStringList rows;
    for (int i = 1; i <= kDrugs; ++i) {
        // Pinyin codes of four letters spread over the alphabet; bar codes 690 + the number.
        const QString py = QString(QChar(u'A' + i % 26)) + QChar(u'A' + (i / 26) % 26) + QChar(u'A' + (i / 676) % 26)
                           + QChar(u'A' + (i / 17576) % 26);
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

// The engine's text order for raw SQLite: letter case and trailing blanks ignored.
int tsqlCollation(void *, int la, const void *a, int lb, const void *b)
{
    auto trimmed = [](const char *p, int n) {
        while (n > 0 && p[n - 1] == ' ')
            --n;
        return n;
    };
    la = trimmed(static_cast<const char *>(a), la);
    lb = trimmed(static_cast<const char *>(b), lb);
    const int common = std::min(la, lb);
    for (int i = 0; i < common; ++i) {
        const int ca = std::tolower(static_cast<const unsigned char *>(a)[i]);
        const int cb = std::tolower(static_cast<const unsigned char *>(b)[i]);
        if (ca != cb)
            return ca - cb;
    }
    return la - lb;
}

// Runs a SELECT and reads every cell as text, as a client needs it.
int rawRows(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw: %s\n%s\n", sqlite3_errmsg(db), sql);
        std::exit(1);
    }
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            sqlite3_column_text(statement, c);
    }
    sqlite3_finalize(statement);
    return rows;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc > 1)
        g_runs = std::max(1, std::atoi(argv[1]));
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    std::printf("filling %d drugs...\n", kDrugs);
    std::fflush(stdout);
    fill(c);
    c.execute(QStringLiteral("CommandQry"), QStringLiteral("exec sp_updatestats"));
    c.execute(QStringLiteral("UserQry"), QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='dict.bak'"));
    QTemporaryDir rawFolder;
    QFile::copy(set.home().path() + QStringLiteral("Backup/dict.bak"), rawFolder.filePath(QStringLiteral("raw.db")));
    sqlite3 *db = nullptr;
    sqlite3_open(rawFolder.filePath(QStringLiteral("raw.db")).toUtf8().constData(), &db);
    sqlite3_create_collation(db, "TSQL", SQLITE_UTF8, nullptr, tsqlCollation);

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
    const auto painted = [&] {
        app.processEvents();
        window.grid()->viewport()->repaint();
    };
    const auto keyRelease = [&](const QString &text) {
        pinyin->setText(text);
        QKeyEvent release(QEvent::KeyRelease, text.isEmpty() ? int(Qt::Key_A) : int(text.back().unicode()), Qt::NoModifier, text.right(1));
        QApplication::sendEvent(pinyin, &release);
        painted();
    };

    const char *letters[] = {"BC", "DE", "FG", "HI", "JK", "LM", "NO", "PQ", "RS"};
    const double twoWindow = measure([&](int run) { keyRelease(QLatin1String(letters[run % 9])); });
    const double twoRaw = measure([&](int run) {
        rawRows(db, QStringLiteral("Select * from Druginfo Where  Upper(PY_Code) like '%1%'").arg(QLatin1String(letters[run % 9])).toUtf8());
    });
    report("pinyin key release, two letters", twoWindow, twoRaw);
    std::printf("  (%d rows)\n", window.grid()->model()->rowCount());

    const double oneWindow = measure([&](int run) { keyRelease(QString(QChar(u'B' + run % 20))); });
    const double oneRaw = measure([&](int run) {
        rawRows(db, QStringLiteral("Select * from Druginfo Where  Upper(PY_Code) like '%1%'").arg(QChar(u'B' + run % 20)).toUtf8());
    });
    report("pinyin key release, one letter", oneWindow, oneRaw);
    std::printf("  (%d rows)\n", window.grid()->model()->rowCount());

    const auto code = [](int run) { return QStringLiteral("690%1").arg(1000 + run * 7919 % 90000, 8, 10, QLatin1Char('0')); };
    const double barWindow = measure([&](int run) {
        number->setText(code(run));
        window.searchNumber();
        painted();
    });
    const double barRaw = measure([&](int run) {
        rawRows(db, (QStringLiteral("Select * from Druginfo Where  DrugNo like '") + code(run) + QStringLiteral("%' Order by DrugNo")).toUtf8());
        rawRows(db, (QStringLiteral("Select * from Druginfo Where  Item_Code='") + code(run) + QStringLiteral("' Order by DrugName limit 200"))
                        .toUtf8());
    });
    report("bar code", barWindow, barRaw);

    const double allWindow = measure([&](int) {
        all->click();
        painted();
    });
    const double allRaw = measure([&](int) { rawRows(db, "Select * from Druginfo "); });
    report("所有药品", allWindow, allRaw);
    ClientDataSet plain(&c, QStringLiteral("UserQry"));
    plain.setCommandText(QStringLiteral("Select * from Druginfo "));
    const double allDataSet = measure([&](int) { plain.close(); plain.open(); });
    report("  of it, the dataset's open alone", allDataSet, allRaw);
    std::printf("  (%d rows)\n", window.grid()->model()->rowCount());
    sqlite3_close(db);
    return 0;
}
