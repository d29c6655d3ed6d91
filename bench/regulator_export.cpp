// The regulator export on a shop-sized account set (100,000 drugs, 300,000 batches with stock,
// 300,000 purchase lines and 1,000,000 sale lines over a year), in-process:
// - the XML file of a month (every kind, the stock kinds with all batches), with the peak memory
//   of the run beside the file's size (goal: under 60 s, memory independent of the file's size);
// - the interface tables of a month (goal: under 30 s).
// Beside each, raw SQLite on a copy of the filled set runs the same statements as the engine
// translates them (with the engine's functions), and for the file writes each row's values as
// the same XML elements. Wall clock and the thread's processor time, medians of several runs.
//
//   regulator_export [runs]

#include "bench/BenchShop.h"
#include "bench/TranslatedRaw.h"
#include "data/SocketConnection.h"
#include "gsp/RegulatorExportStatements.h"
#include "gsp/RegulatorFile.h"
#include "tests/support/AccountSetFixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <cstdio>

using namespace qwn;

namespace {

int g_runs = 3;
constexpr int kSales = 1000000;
const QDate kYearStart(2025, 1, 1);

// The process's resident peak so far, in MiB.
double peakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

void fillMovements(SocketConnection &c)
{
    const QString provider = QStringLiteral("CommandQry");
    QStringList rows;
    const auto flush = [&](const QString &head) {
        if (!rows.isEmpty())
            c.execute(provider, head + rows.join(QLatin1Char(',')));
        rows.clear();
    };
    c.execute(provider, QStringLiteral("insert into SupplyerInfo (Name, Tel) values ('华东医药','020-1'),('康达医药','020-2')"));
    const QString lineHead = QStringLiteral("insert into StockInfo (Stock_ID, Drug_ID, PasselNO, InStockTime, InStockTotal, InPrice, Quality, "
                                            "CheckDate, Supplyer_ID) values ");
    for (int i = 1; i <= bench::kBatches; ++i) {
        const QString day = kYearStart.addDays(i % 365).toString(QStringLiteral("yyyy-MM-dd"));
        rows << QStringLiteral("(%1,%2,'P%1','%3',1000,5,'合格','%3',%4)").arg(i).arg((i - 1) % bench::kDrugs + 1).arg(day).arg(1 + i % 2);
        if (rows.size() == 1000)
            flush(lineHead);
    }
    flush(lineHead);
    const QString saleHead = QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime, Stock_ID, Drug_ID, DrugName, SaleAmount, SaleOnce, InPrice, "
                                            "OutPrice, Oper_ID, Discount) values ");
    for (int i = 0; i < kSales; ++i) {
        const int stock = int(qint64(i) * 7919 % bench::kBatches) + 1;
        const qint64 seconds = qint64(i) * 365 * 86400 / kSales;
        rows << QStringLiteral("('LS%1','%2',%3,%4,'药品',1,'8',5,9,'741',100)")
                    .arg(i / 3)
                    .arg(QDateTime(kYearStart, QTime(0, 0)).addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                    .arg(stock)
                    .arg((stock - 1) % bench::kDrugs + 1);
        if (rows.size() == 1000)
            flush(saleHead);
    }
    flush(saleHead);
}

// The file's statements on raw SQLite, each row written as the same XML elements.
void rawFile(bench::TranslatedRaw &raw, QIODevice &out, const ExportPeriod &period)
{
    QXmlStreamWriter xml(&out);
    xml.writeStartElement(QStringLiteral("Data"));
    for (const ExportQuery &kind : RegulatorExportStatements::fileQueries(period, ExportConditions())) {
        const QByteArray sql = raw.translated(kind.statement.text()).toUtf8();
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(raw.sqlite.db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "raw: %s\n%s\n", sqlite3_errmsg(raw.sqlite.db), sql.constData());
            std::exit(1);
        }
        const int columns = sqlite3_column_count(statement);
        QStringList names;
        for (int c = 0; c < columns; ++c)
            names << QString::fromUtf8(sqlite3_column_name(statement, c));
        while (sqlite3_step(statement) == SQLITE_ROW) {
            xml.writeStartElement(kind.element);
            xml.writeTextElement(QStringLiteral("cEnterpriseCode"), QStringLiteral("0"));
            for (int c = 0; c < columns; ++c)
                xml.writeTextElement(names.at(c), QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, c))));
            xml.writeEndElement();
        }
        sqlite3_finalize(statement);
    }
    xml.writeEndElement();
}

} // namespace

int main(int argc, char *argv[])
{
    bench::configureSqlite();
    QCoreApplication app(argc, argv);
    if (argc > 1)
        g_runs = std::max(1, std::atoi(argv[1]));
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    std::printf("filling %d drugs, %d batches and purchase lines, %d sale lines...\n", bench::kDrugs, bench::kBatches, kSales);
    std::fflush(stdout);
    bench::fillShop(c);
    fillMovements(c);
    c.execute(QStringLiteral("CommandQry"), QStringLiteral("exec sp_updatestats"));
    QTemporaryDir rawFolder;
    c.execute(QStringLiteral("UserQry"), QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='regulator.bak'"));
    QFile::copy(set.home().path() + QStringLiteral("Backup/regulator.bak"), rawFolder.filePath(QStringLiteral("raw.db")));
    bench::TranslatedRaw raw(rawFolder.filePath(QStringLiteral("raw.db")));

    const ExportPeriod month{QDate(2025, 6, 1), QDate(2025, 6, 30)};
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("upload.xml")));
    const double before = peakMiB();
    const bench::Cost ours = bench::medianCost(g_runs, [&](int) {
        file.open(QIODevice::WriteOnly);
        RegulatorFile(c).write(file, QStringLiteral("0"), month, ExportConditions());
        file.close();
    });
    const double written = file.size() / 1048576.0;
    const double after = peakMiB();
    QFile rawXml(folder.filePath(QStringLiteral("raw.xml")));
    const bench::Cost bare = bench::medianCost(g_runs, [&](int) {
        rawXml.open(QIODevice::WriteOnly);
        rawFile(raw, rawXml, month);
        rawXml.close();
    });
    bench::printCosts("XML file of a month", {{"in-process", ours}}, bare, ours.wallMs <= 60000 ? "60 s, met" : "60 s, MISSED");
    std::printf("  %.1f MiB written (raw SQLite's file %.1f MiB); resident peak %.0f MiB before, %.0f MiB after\n", written,
                rawXml.size() / 1048576.0, before, after);
    std::fflush(stdout);
    const bench::Cost tables = bench::medianCost(g_runs, [&](int) { generateInterfaceTables(c, month, ExportConditions()); });
    const bench::Cost rawTables = bench::medianCost(g_runs, [&](int) {
        raw.sqlite.run(QStringLiteral("begin immediate"));
        for (const Sql &statement : RegulatorExportStatements::interfaceRefill(month, ExportConditions()))
            raw.exec(statement.text());
        raw.sqlite.run(QStringLiteral("commit"));
    });
    bench::printCosts("interface tables of a month", {{"in-process", tables}}, rawTables,
                      tables.wallMs <= 30000 ? "30 s, met" : "30 s, MISSED");
    return 0;
}
