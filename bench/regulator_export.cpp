// The regulator export on a shop-sized account set (100,000 drugs, 300,000 batches with stock,
// 300,000 purchase lines and 1,000,000 sale lines over a year), in-process:
// - the XML file of a month (every kind, the stock kinds with all batches), with the peak memory
//   of the run beside the file's size (goal: under 60 s, memory independent of the file's size);
// - the interface tables of a month (goal: under 30 s).
//
//   regulator_export

#include "bench/BenchShop.h"
#include "data/SocketConnection.h"
#include "gsp/RegulatorFile.h"
#include "tests/support/AccountSetFixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

using namespace qwn;

namespace {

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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    std::printf("filling %d drugs, %d batches and purchase lines, %d sale lines...\n", bench::kDrugs, bench::kBatches, kSales);
    std::fflush(stdout);
    bench::fillShop(c);
    fillMovements(c);
    c.execute(QStringLiteral("CommandQry"), QStringLiteral("exec sp_updatestats"));

    const ExportPeriod month{QDate(2025, 6, 1), QDate(2025, 6, 30)};
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("upload.xml")));
    file.open(QIODevice::WriteOnly);
    const double before = peakMiB();
    QElapsedTimer t;
    t.start();
    RegulatorFile(c).write(file, QStringLiteral("0"), month, ExportConditions());
    file.close();
    const double fileMs = t.nsecsElapsed() / 1e6;
    std::printf("XML file of a month: %.1f s, %.1f MiB written; resident peak %.0f MiB before, %.0f MiB after%s\n", fileMs / 1000,
                file.size() / 1048576.0, before, peakMiB(), fileMs <= 60000 ? "  goal met" : "  GOAL MISSED");
    std::fflush(stdout);
    t.restart();
    generateInterfaceTables(c, month, ExportConditions());
    const double tablesMs = t.nsecsElapsed() / 1e6;
    std::printf("interface tables of a month: %.1f s%s\n", tablesMs / 1000, tablesMs <= 30000 ? "  goal met" : "  GOAL MISSED");
    return 0;
}
