// The sales-return window's look-ups on a shop-sized account set (100,000 drugs, 300,000 batches,
// 1,000,000 sale lines in 100,000 bills over a year), through the window's own statements on the
// client's connection in-process, each beside the engine's translation of the same statement on
// raw SQLite (a copy of the same file; medians of several runs):
// - a pinyin key release (one and three letters) over the sales of one day and of a month;
// - the bill-number search, with and without its "LS";
// - "←显示当日", the returnable sales of one day.
// Goal: a key release's search under 150 ms.
//
//   salesreturn_bench [runs]

#include "bench/BenchShop.h"
#include "bench/TranslatedRaw.h"
#include "data/SocketConnection.h"
#include "selling/SalesReturn.h"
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
const QDate kYearStart(2025, 1, 1);

QString billNo(int bill)
{
    return QStringLiteral("LS2025%1").arg(bill, 8, 10, QLatin1Char('0'));
}

void fillSales(SocketConnection &c)
{
    QStringList rows;
    const QString head = QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime, Stock_ID, Drug_ID, DrugName, SaleAmount, SaleOnce, InPrice, "
                                        "OutPrice, Customer_ID, Oper_ID, Discount) values ");
    for (int i = 0; i < kSales; ++i) {
        const int bill = i / kLinesPerBill;
        const int stock = int(qint64(i) * 7919 % bench::kBatches) + 1;
        const qint64 seconds = qint64(bill) * 365 * 86400 / (kSales / kLinesPerBill);
        rows << QStringLiteral("('%1','%2',%3,%4,'药品',2,'8',5,%5,0,'741',100)")
                    .arg(billNo(bill))
                    .arg(QDateTime(kYearStart, QTime(0, 0)).addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                    .arg(stock)
                    .arg((stock - 1) % bench::kDrugs + 1)
                    .arg(10 + i % 7);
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
    c.execute(QStringLiteral("UserQry"), QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='salesreturn.bak'"));
    QFile::copy(set.home().path() + QStringLiteral("Backup/salesreturn.bak"), rawFolder.filePath(QStringLiteral("raw.db")));
    bench::TranslatedRaw raw(rawFolder.filePath(QStringLiteral("raw.db")));

    const QDate day(2025, 6, 10);
    const QDate monthStart(2025, 6, 1);
    const QDate monthEnd(2025, 6, 30);
    const auto search = [&](SaleSearch type, const QString &text, const QDate &from, const QDate &to) {
        return SalesReturn::searchStatement(type, text, from, to, QString()).text();
    };
    bench::measureQuery(c, raw, g_runs, "pinyin, 1 letter, one day", search(SaleSearch::PinYin, QStringLiteral("a"), day, day), 150);
    bench::measureQuery(c, raw, g_runs, "pinyin, 3 letters, one day", search(SaleSearch::PinYin, QStringLiteral("abc"), day, day), 150);
    bench::measureQuery(c, raw, g_runs, "pinyin, 1 letter, a month", search(SaleSearch::PinYin, QStringLiteral("a"), monthStart, monthEnd), 150);
    bench::measureQuery(c, raw, g_runs, "pinyin, 3 letters, a month", search(SaleSearch::PinYin, QStringLiteral("abc"), monthStart, monthEnd), 150);
    bench::measureQuery(c, raw, g_runs, "bill number with LS, a month", search(SaleSearch::BillNo, billNo(44500), monthStart, monthEnd), 150);
    bench::measureQuery(c, raw, g_runs, "bill number without LS, a month", search(SaleSearch::BillNo, billNo(44500).mid(2), monthStart, monthEnd), 150);
    bench::measureQuery(c, raw, g_runs, "the day's returnable sales", SalesReturn::dayStatement(day).text(), 1000);
    return 0;
}
