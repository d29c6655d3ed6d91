// The sales-list query of the wholesale cash sale on a shop-sized account set (100,000 drugs,
// 300,000 batches, 1,000,000 sale lines in 100,000 bills over a year), through the query's own
// statements on the client's connection in-process, each beside the engine's translation of the
// same statement on raw SQLite (a copy of the same file; medians of several runs):
// - the bill list of a month: its count and its first 10000 bills (goal: under 1 s);
// - the lines of one bill (goal: under 50 ms).
//
//   saleslist_bench [runs]

#include "bench/BenchShop.h"
#include "bench/TranslatedRaw.h"
#include "data/SocketConnection.h"
#include "selling/WholesaleCashSale.h"
#include "tests/support/AccountSetFixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace qwn;

namespace {

int g_runs = 5;
constexpr int kSales = 1000000;
constexpr int kLinesPerBill = 10;
constexpr int kCustomers = 2000;
const QDate kYearStart(2025, 1, 1);

void fillSales(SocketConnection &c)
{
    bench::fillCustomers(c, kCustomers);
    QStringList rows;
    const QString head = QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime, Stock_ID, Drug_ID, DrugName, SaleAmount, SaleOnce, InPrice, "
                                        "OutPrice, Customer_ID, Oper_ID, Discount) values ");
    for (int i = 0; i < kSales; ++i) {
        const int bill = i / kLinesPerBill;
        const int stock = int(qint64(i) * 7919 % bench::kBatches) + 1;
        const qint64 seconds = qint64(bill) * 365 * 86400 / (kSales / kLinesPerBill);
        rows << QStringLiteral("('PF%1','%2',%3,%4,'药品',2,'8',5,%5,%6,'741',100)")
                    .arg(bill, 8, 10, QLatin1Char('0'))
                    .arg(QDateTime(kYearStart, QTime(0, 0)).addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                    .arg(stock)
                    .arg((stock - 1) % bench::kDrugs + 1)
                    .arg(10 + i % 7)
                    .arg(bill % kCustomers + 1);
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
    QCoreApplication app(argc, argv);
    if (argc > 1)
        g_runs = std::max(1, std::atoi(argv[1]));
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    std::printf("filling %d drugs, %d batches and %d sale lines...\n", bench::kDrugs, bench::kBatches, kSales);
    std::fflush(stdout);
    bench::fillShop(c);
    fillSales(c);
    c.execute(QStringLiteral("CommandQry"), QStringLiteral("exec sp_updatestats"));
    QTemporaryDir rawFolder;
    c.execute(QStringLiteral("UserQry"), QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='saleslist.bak'"));
    QFile::copy(set.home().path() + QStringLiteral("Backup/saleslist.bak"), rawFolder.filePath(QStringLiteral("raw.db")));
    bench::TranslatedRaw raw(rawFolder.filePath(QStringLiteral("raw.db")));

    WholesaleCashSale::QueryInput month;
    month.from = QDateTime(QDate(2025, 6, 1), QTime(0, 0));
    month.to = QDateTime(QDate(2025, 6, 30), QTime(23, 59, 59));
    bench::measureQuery(c, raw, g_runs, "bill list of a month: count", WholesaleCashSale::countStatement(month).text(), 1000);
    bench::measureQuery(c, raw, g_runs, "bill list of a month: first 10000", WholesaleCashSale::billListStatement(month).text(), 1000);
    bench::measureQuery(c, raw, g_runs, "lines of one bill",
                        WholesaleCashSale::billLinesStatement(QStringLiteral("PF00041234"), WholesaleCashSale::WriteOffs::Included).text(), 50);
    return 0;
}
