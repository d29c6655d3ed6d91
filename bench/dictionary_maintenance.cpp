// The dictionary's maintenance on 100,000 drugs of four-character names, each beside the same
// statements on raw SQLite in the same run (medians of several runs):
// - the pinyin batch over the whole list, from the click on "pyconfig" to its closing message,
//   window, progress bar and all; raw SQLite runs the same 100,000 updates of PY_Code, committed
//   500 at a time as the batch commits them;
// - the purge, with 300,000 batches, 1,000,000 sale lines and 10,000 approval records beside the
//   drugs; each run deletes the 10,000 drugs that nothing names, put back before the next run.
//
// Measured at landing (one run, a loaded machine): the batch 4.8 s (its statements alone 3.1 s;
// raw SQLite 2.1 s); the purge 12.5 s beside 10.3 s on raw SQLite: the statement's cost is
// SQLite's, mostly the NOT IN over a million sale lines that no index on SaleDetail.Drug_ID serves.
//
//   QT_QPA_PLATFORM=offscreen dictionary_maintenance [runs]

#include "bench/BenchShop.h"
#include "common/GbText.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "masterdata/DictionaryMaintenance.h"
#include "masterdata/DrugPartUnits.h"
#include "masterdata/DrugPinyin.h"
#include "masterdata/TfrmDrugInfo.h"
#include "server/sql/SqlFunctions.h"
#include "platform/grid/DataGrid.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace qwn;

namespace {

int g_runs = 3;
constexpr int kDrugs = 100000;
constexpr int kBatches = 300000;
constexpr int kSaleLines = 1000000;
constexpr int kApprovals = 10000;
constexpr int kStockedDrugs = 80000;   // the batches name drugs 1 .. 80,000
constexpr int kSoldDrugs = 50000;      // the sale lines drugs 1 .. 50,000
constexpr int kUnnamedFrom = 90001;    // approvals copy 80,001 .. 90,000; the rest nothing names
const QString kProvider = QStringLiteral("UserQry");
const QString kCharacters = QStringLiteral("阿莫西林胶囊维生素片颗粒板蓝根感冒灵清热解毒口服液");

QString drugName(int i)
{
    QString name;
    for (int k = 0, n = i; k < 4; ++k, n /= int(kCharacters.size()))
        name += kCharacters.at(n % kCharacters.size());
    return name;
}

QString drugRow(int i)
{
    return QStringLiteral("('%1','X','10片','药厂%2','1')").arg(drugName(i)).arg(i % 500);
}

const QString kDrugHead = QStringLiteral("insert into DrugInfo (DrugName, PY_Code, DrugSpec, Manufacturer, isChecked) values ");

void inThousands(int from, int to, const QString &head, const std::function<QString(int)> &row,
                 const std::function<void(const QString &)> &run)
{
    QStringList rows;
    for (int i = from; i <= to; ++i) {
        rows << row(i);
        if (rows.size() == 1000 || i == to) {
            run(head + rows.join(QLatin1Char(',')));
            rows.clear();
        }
    }
}

void fill(SocketConnection &c)
{
    const auto run = [&c](const QString &sql) { c.execute(kProvider, sql); };
    for (const QChar character : kCharacters)
        run(QStringLiteral("insert into hz_pym (hanzi, zjm) values ('%1', 'a')").arg(character));
    inThousands(1, kDrugs, kDrugHead, drugRow, run);
    inThousands(1, kBatches, QStringLiteral("insert into Stock (Stock_ID, Drug_ID) values "),
                [](int i) { return QStringLiteral("(%1,%2)").arg(i).arg((i - 1) % kStockedDrugs + 1); }, run);
    inThousands(1, kSaleLines, QStringLiteral("insert into SaleDetail (Drug_ID) values "),
                [](int i) { return QStringLiteral("(%1)").arg((i - 1) % kSoldDrugs + 1); }, run);
    inThousands(kUnnamedFrom - kApprovals, kUnnamedFrom - 1,
                QStringLiteral("insert into DrugCheck (DrugName, DrugSpec, Manufacturer) values "),
                [](int i) { return QStringLiteral("('%1','10片','药厂%2')").arg(drugName(i)).arg(i % 500); }, run);
}

struct Raw
{
    sqlite3 *db = nullptr;

    void run(const QString &sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "raw: %s\n%s\n", error, qPrintable(sql));
            std::exit(1);
        }
    }
};

// Times work over the runs; prepare runs untimed before each.
bench::Cost measure(const std::function<void()> &prepare, const std::function<void()> &work)
{
    return bench::medianOf(g_runs, [&](int) {
        prepare();
        return bench::timedCost(work);
    });
}

void report(const char *what, bench::Cost inProcess, bench::Cost raw)
{
    bench::printCosts(what, {{"in-process", inProcess}}, raw);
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
    std::printf("filling %d drugs, %d batches, %d sale lines, %d approvals...\n", kDrugs, kBatches, kSaleLines, kApprovals);
    std::fflush(stdout);
    fill(c);
    c.execute(kProvider, QStringLiteral("exec sp_updatestats"));
    c.execute(kProvider, QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='dictmaint.bak'"));
    QTemporaryDir rawFolder;
    QFile::copy(set.home().path() + QStringLiteral("Backup/dictmaint.bak"), rawFolder.filePath(QStringLiteral("raw.db")));
    Raw raw;
    raw.db = bench::openRaw(rawFolder.filePath(QStringLiteral("raw.db")));
    // The engine's functions and text order, which the tables' indexes are built with.
    const QString rawName = set.databaseName();
    SqlFunctions::registerAll(raw.db, &rawName);

    test::ScriptedAnswerer messages;
    LoginState login = set.login();
    login.FIsAdmin = true;
    WorkstationSettings settings;
    WindowContext context;
    context.login = &login;
    context.connection = &c;
    context.settings = &settings;
    TfrmDrugInfo window(context);
    window.resize(1280, 800);
    window.show();
    app.processEvents();
    window.findChild<QPushButton *>(QStringLiteral("BitBtn2"))->click();
    window.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("plivex"));
    auto *batch = window.findChild<QPushButton *>(QStringLiteral("Button1"));
    const bench::Cost batchWindow = measure([&] { window.grid()->setCurrentRow(0); }, [&] { batch->click(); });
    const bench::Cost batchRaw = measure([] {}, [&] {
        // Committed 500 rows at a time, as the batch does.
        const PinyinCodeTable codes(c);
        for (int i = 1; i <= kDrugs; ++i) {
            if (i % 500 == 1)
                raw.run(QStringLiteral("begin immediate"));
            raw.run(QStringLiteral("Update DrugInfo Set PY_Code='%1' Where Drug_ID=%2").arg(leftGbBytes(codes.codeOf(drugName(i)), 20).trimmed()).arg(i));
            if (i % 500 == 0 || i == kDrugs)
                raw.run(QStringLiteral("commit"));
        }
    });
    report("pinyin batch, 100,000 drugs", batchWindow, batchRaw);
    ClientDataSet plain(&c, kProvider);
    plain.setCommandText(QStringLiteral("select * from DrugInfo"));
    plain.open();
    report("  of it, the statements alone", measure([&] { plain.first(); }, [&] { regeneratePinyinCodes(plain, c, {}); }), batchRaw);
    std::printf("  (last message: %s)\n", qPrintable(messages.last().text()));

    // Each run finds the 10,000 drugs that nothing names; from the second run on they are put back
    // (with new keys) before it.
    const auto putBack = [](const std::function<void(const QString &)> &run) {
        return [run, first = true]() mutable {
            if (!first)
                inThousands(kUnnamedFrom, kDrugs, kDrugHead, drugRow, run);
            first = false;
        };
    };
    const bench::Cost purge = measure(putBack([&](const QString &sql) { c.execute(kProvider, sql); }), [&] { purgeDictionary(c); });
    const bench::Cost purgeRaw = measure(putBack([&](const QString &sql) { raw.run(sql); }), [&] {
        raw.run(QStringLiteral(
            "Delete from Druginfo Where (Drug_id not in (Select Drug_id from Stockinfo Where Drug_id is not null))"
            " and (Drug_ID not in (Select Drug_id from Stock Where Drug_id is not null))"
            " and (Drug_ID not in (Select Drug_id from DrugPart Where Drug_id is not null))"
            " and (Drug_ID not in (Select Drug_id from SaleDetail Where Drug_id is not null))"
            " and not exists (Select 1 from DrugCheck C Where C.DrugName=Druginfo.DrugName"
            " and ifnull(C.DrugSpec,'')=ifnull(Druginfo.DrugSpec,'') and ifnull(C.Manufacturer,'')=ifnull(Druginfo.Manufacturer,''))"));
    });
    report("purge, 10,000 of 100,000 drugs go", purge, purgeRaw);
    std::printf("  (%d drugs left, %d expected)\n",
                c.query(kProvider, QStringLiteral("select count(*) from DrugInfo")).value(0, 0).toInt(), kUnnamedFrom - 1);
    sqlite3_close(raw.db);
    return 0;
}
