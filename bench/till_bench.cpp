// The till's work on a large shop's account set (300,000 drugs, 300,000 batches), through the
// till's logic class in-process and over TCP to the server program, each beside the same
// statements on raw SQLite in the same run (medians of several runs):
// - scan to line: what a scan sends before the line shows (the bar-code look-up, the server time,
//   the bill's sums of the batch, the line insert and the bill re-read);
// - a pinyin key release of one and of three letters, also with LikeSearchString "%";
// - the name look-up of a Chinese prefix;
// - the four drug-number modes;
// - the checkout posting of a 20-line bill;
// - the return till's look-ups (bar code, pinyin of one and three letters, drug number, name),
//   which offer batches of any stock valid after the day the till opened, and the posting of a
//   20-line return;
// - then in each shape of stock (every batch in stock, 10,000 or 1,000 in stock, one batch in 20
//   in the till's warehouse): the first screen of one letter, what the till shows of the list
//   while the whole of it is read, in a session that has sent it before and in a new one (the
//   first key after a logon: its statements translated and prepared anew, no page of the set in
//   the connection's cache), beside the best of raw SQLite's own plans for the same rows (see
//   FirstScreenPlans.h; in the new session each on a connection opened for it); and the whole
//   list of one letter.
// The look-ups run on raw SQLite as the engine translates the till's statements (with the
// engine's functions); the scan's other statements and the postings as a SQLite developer would
// write them. Each figure is the wall clock and the processor time (the calling thread's, and
// over TCP also the server program's), with its ratios to raw SQLite's. All of it runs on one
// processor, the server program's threads too (see main).
//
//   till_bench [runs]

#include "bench/BenchShop.h"
#include "bench/FirstScreenPlans.h"
#include "bench/TranslatedRaw.h"
#include "common/ServerTime.h"
#include "data/SocketConnection.h"
#include "selling/RetailTill.h"
#include "selling/ReturnTill.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestLogon.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace qwn;

namespace {

int g_runs = 7;
qint64 g_serverPid = 0;
using bench::Cost;
using Raw = bench::RawSqlite;

constexpr int kDrugs = 300000;
constexpr int kBatches = 300000;

// The medians of the runs of one side; over TCP the server program's processor time counts too.
Cost measure(const std::function<void(int)> &work, bool tcp = false)
{
    return bench::medianCost(g_runs, work, tcp ? g_serverPid : 0);
}

void report(const char *what, const Cost (&times)[2], Cost raw, const char *goal = nullptr)
{
    bench::printCosts(what, {{"in-process", times[0]}, {"TCP", times[1]}}, raw, goal);
}

// A list the till shows from the key: within 100 ms on both sides, and within three times the
// best of raw SQLite's plans.
const char *shownGoal(const Cost (&times)[2], Cost raw)
{
    const bool met = std::all_of(std::begin(times), std::end(times),
                                 [&](const Cost &c) { return c.wallMs <= 100 && c.wallMs <= 3 * raw.wallMs; });
    return met ? "100 ms and x3, met" : "100 ms and x3, MISSED";
}

QString letter(int run)
{
    return QString(QChar(u'a' + run % 26));
}

// The first screens of the runs' letters on the till's warehouse, on both sides and by each of raw
// SQLite's plans, one after another in each run: the machine's speed drifts during a benchmark
// (by half on a shared one, for a minute at a time), and a few milliseconds measured minutes
// apart would compare the drift. `ours` times a side's run, `raw` a plan's statement in a run.
// The raw figure is the lowest of the plans' medians; `plans` gets each plan's median.
struct FirstScreens
{
    Cost sides[2];
    Cost best;
    QByteArray plans;
};

FirstScreens firstScreens(const std::function<Cost(int, int)> &ours, const std::function<Cost(const QString &, int)> &raw)
{
    const auto plansOf = [](int run) {
        return bench::firstScreenPlans(letter(run).at(0), {1}, QString(), RetailTill::kFirstScreenRows);
    };
    const QList<bench::RawPlan> named = plansOf(0);
    const qsizetype count = named.size();
    std::vector<Cost> sides[2];
    std::vector<std::vector<Cost>> byPlan(static_cast<size_t>(count));
    for (int run = 0; run < g_runs; ++run) {
        for (int s = 0; s < 2; ++s)
            sides[s].push_back(ours(s, run));
        const QList<bench::RawPlan> plans = plansOf(run);
        for (qsizetype p = 0; p < count; ++p)
            byPlan[size_t(p)].push_back(raw(plans.at(p).sql, run));
    }
    const auto median = [](const std::vector<Cost> &costs) { return bench::medianOf(int(costs.size()), [&](int r) { return costs[size_t(r)]; }); };
    FirstScreens result;
    for (int s = 0; s < 2; ++s)
        result.sides[s] = median(sides[s]);
    result.plans = QByteArray("  raw SQLite's plans:");
    for (qsizetype p = 0; p < count; ++p) {
        const Cost cost = median(byPlan[size_t(p)]);
        result.plans += QByteArray("  ") + named.at(p).name + QByteArray(" ") + QByteArray::number(cost.wallMs, 'f', 2)
                        + QByteArray(" ms (cpu ") + QByteArray::number(cost.cpuMs, 'f', 2) + QByteArray(")");
        if (p == 0 || cost.wallMs < result.best.wallMs)
            result.best = cost;
    }
    return result;
}

QString barCode(int run)
{
    return QStringLiteral("690%1").arg(1000 + run * 7919 % 90000, 8, 10, QLatin1Char('0'));
}

// What a scan sends before the line shows, as the till window sends it.
void scanToLine(RetailTill &till, SocketConnection &c, const QString &code)
{
    const ResultSet rows = till.lookUp(StockLookUp::BarCode, code, {1});
    const StockRow row = StockRow::fromResult(rows, 0);
    till.refuseStockRow(row, serverNow(c));
    till.checkSaleAmount(row, QStringLiteral("1"), true);
    till.checkSaleAmount(row, QStringLiteral("1"), true);
    till.addLine(row, QStringLiteral("1"), LinePrices{12.5, 10, 12.5, 100}, 0);
    till.billLines();
}

void rawScanToLine(bench::TranslatedRaw &translated, const QString &code, const QString &bill)
{
    Raw &raw = translated.sqlite;
    raw.run(translated.translated(RetailTill::lookUpStatement(StockLookUp::BarCode, code, {1}).text()));
    raw.run(QStringLiteral("select datetime('now','localtime')"));
    for (int i = 0; i < 2; ++i)
        raw.run(QStringLiteral("select sum(SaleAmount) from SaleTemp where Sale_ID='") + bill
                + QStringLiteral("' and HangIt=0 and Stock_ID=1 and PartStock_ID is null"));
    raw.run(QStringLiteral("insert into SaleTemp (Sale_ID,SaleTime,Stock_ID,Drug_ID,Manufacturer,DrugSpec,SaleAmount,InPrice,OutPrice,"
                           "Customer_ID,Oper_ID,DrugName,Discount,OutPrice2,OutPriceTemp,SaleOnce,PasselNo,HangIt,DrugNo,DrugUnit,NotZK,isTj)"
                           " values ('")
            + bill + QStringLiteral("',datetime('now'),1,1,'药厂','10片',1,5,12.5,0,'741','药品',100,10,12.5,'8','P1',0,'01','盒',0,0)"));
    raw.run(QStringLiteral("select * from ViewSaleTemp where Sale_ID='") + bill + QStringLiteral("' and HangIt=0 order by Temp_ID"));
}

void rawCheckout(Raw &raw, const QString &bill)
{
    const QString b = QLatin1Char('\'') + bill + QLatin1Char('\'');
    raw.run(QStringLiteral("begin immediate"));
    raw.run(QStringLiteral("insert into BillNumbers (BillNo, IssuedTime) values (") + b + QStringLiteral(", datetime('now'))"));
    raw.run(QStringLiteral("insert into SaleTotal (sale_id,saleMoney,Discount,trueMoney,ShouMoney,ZhaoMoney,PayWay,SaleTime,userID) values (")
            + b + QStringLiteral(",250,100,250,250,0,'0',datetime('now'),'741')"));
    raw.run(QStringLiteral("select AutoID from SaleTotal where sale_id=") + b);
    raw.run(QStringLiteral("update SaleTemp set SaleTime=datetime('now') where Sale_ID=") + b + QStringLiteral(" and HangIt=0"));
    raw.run(QStringLiteral("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,OutPrice,"
                           "Customer_ID,Oper_ID,Discount,Rt,PartStock_ID) select Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,"
                           "SaleOnce,InPrice,OutPrice,Customer_ID,Oper_ID,Discount,Rt,Part_ID from SaleTemp where Sale_ID=")
            + b);
    raw.run(QStringLiteral("update SaleDetail set PayCode='1' where Sale_ID=") + b);
    raw.run(QStringLiteral("update Stock set InStockTotal=InStockTotal-Sale.AllSaleAmount from (select Stock_ID, sum(SaleAmount) as "
                           "AllSaleAmount from SaleTemp where Sale_ID=")
            + b + QStringLiteral(" and Part_ID is null group by Stock_ID) as Sale where Stock.Stock_ID=Sale.Stock_ID"));
    raw.run(QStringLiteral("insert into PartSaleDetail (Sale_ID,SaleTime,PartStock_ID,Stock_ID,Part_Id,DrugName,SaleAmount,SaleOnce,"
                           "InPrice,OutPrice,Customer_ID,Oper_ID,Discount) select Sale_ID,SaleTime,PartStock_ID,Stock_ID,Part_Id,DrugName,"
                           "SaleAmount,SaleOnce,InPrice,OutPrice,Customer_ID,Oper_ID,Discount from SaleTemp where Sale_ID=")
            + b + QStringLiteral(" and Part_ID>0"));
    raw.run(QStringLiteral("update PartStockInfo set StockAmount=StockAmount-Sale.AllSaleAmount from (select Part_ID, sum(SaleAmount) as "
                           "AllSaleAmount from SaleTemp where Sale_ID=")
            + b + QStringLiteral(" and Part_ID>0 group by Part_ID) as Sale where PartStockInfo.AutoIndex=Sale.Part_ID"));
    // The rests the sale left within the tolerance stored as 0, as the till stores them.
    raw.run(QStringLiteral("update Stock set InStockTotal=0 where Stock_ID in (select Stock_ID from SaleTemp where Sale_ID=") + b
            + QStringLiteral(" and Part_ID is null) and InStockTotal<>0 and abs(InStockTotal)<=0.000001"));
    raw.run(QStringLiteral("update PartStockInfo set StockAmount=0 where AutoIndex in (select Part_ID from SaleTemp where Sale_ID=") + b
            + QStringLiteral(" and Part_ID>0) and StockAmount<>0 and abs(StockAmount)<=0.000001"));
    raw.run(QStringLiteral("delete from SaleTemp where Sale_ID=") + b + QStringLiteral(" and HangIt=0"));
    raw.run(QStringLiteral("commit"));
}

void rawReturnCheckout(Raw &raw, const QString &bill)
{
    const QString b = QLatin1Char('\'') + bill + QLatin1Char('\'');
    raw.run(QStringLiteral("begin immediate"));
    raw.run(QStringLiteral("insert into BillNumbers (BillNo, IssuedTime) values (") + b + QStringLiteral(", datetime('now'))"));
    raw.run(QStringLiteral("update SaleTemp set SaleTime=datetime('now') where Sale_ID=") + b + QStringLiteral(" and (Part_ID is null or Part_ID>1)"));
    raw.run(QStringLiteral("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,OutPrice,"
                           "Customer_ID,Oper_ID,Discount,Rt) select Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,"
                           "OutPrice,Customer_ID,Oper_ID,Discount,Rt from SaleTemp where Sale_ID=")
            + b + QStringLiteral(" and Part_ID is null"));
    raw.run(QStringLiteral("update SaleDetail set SaleAmount=-SaleAmount,Rt=1 where Sale_ID=") + b);
    raw.run(QStringLiteral("update Stock set InStockTotal=InStockTotal+Sale.AllSaleAmount from (select Stock_ID, sum(SaleAmount) as "
                           "AllSaleAmount from SaleTemp where Sale_ID=")
            + b + QStringLiteral(" and Part_ID is null group by Stock_ID) as Sale where Stock.Stock_ID=Sale.Stock_ID"));
    raw.run(QStringLiteral("delete from SaleTemp where Sale_ID=") + b + QStringLiteral(" and (Part_ID is null or Part_ID>1)"));
    raw.run(QStringLiteral("commit"));
}

struct Side
{
    SocketConnection *connection;
    std::unique_ptr<RetailTill> till;
};

} // namespace

int main(int argc, char *argv[])
{
    bench::configureSqlite();
    QCoreApplication app(argc, argv);
    if (argc > 1)
        g_runs = std::max(1, std::atoi(argv[1]));
    test::AccountSetFixture set;
    SocketConnection &local = set.connection();
    bench::fillAnalyzedShop(local, set.databaseName(), QStringLiteral("till.bak"), kDrugs, kBatches);

    // The same set behind the server program, and a raw copy for SQLite.
    QTemporaryDir remote;
    QTemporaryDir rawFolder;
    QFile::copy(set.home().path() + QStringLiteral("Backup/till.bak"), remote.filePath(set.databaseName().toLower() + QStringLiteral(".db")));
    QFile::copy(set.home().path() + QStringLiteral("Backup/till.bak"), rawFolder.filePath(QStringLiteral("raw.db")));
    test::ServerProcess server;
    QString output;
    if (!server.start(remote.path(), &output)) {
        std::fprintf(stderr, "the server program did not start: %s\n", qPrintable(output));
        return 1;
    }
    g_serverPid = server.process().processId();
    SocketConnection tcp;
    server.connect(tcp);
    tcp.execute(QStringLiteral("UserQry"), QStringLiteral("Use ") + set.databaseName());
    test::logOnDatabaseLogin(tcp);
    // The server program, the in-process side and raw SQLite all on one processor: the time each
    // takes is compared, and this machine's processors differ in speed by up to half, each for
    // minutes at a time. The server's threads for later connections are held there with it. The
    // client waits while the server answers, so over TCP the two take turns on it.
    bench::holdProcessOn(g_serverPid, bench::serverProcessor());
    bench::holdThreadOn(bench::serverProcessor());
    bench::TranslatedRaw translated(rawFolder.filePath(QStringLiteral("raw.db")));
    Raw &raw = translated.sqlite;
    const auto rawQuery = [&](const QString &tsql) {
        const QString sql = translated.translated(tsql);
        return measure([&](int) { raw.run(sql); });
    };

    Side sides[2] = {{&local, std::make_unique<RetailTill>(local, QStringLiteral("741"))},
                     {&tcp, std::make_unique<RetailTill>(tcp, QStringLiteral("741"))}};
    for (Side &side : sides)
        side.till->startBill();

    Cost times[2];
    for (int s = 0; s < 2; ++s)
        times[s] = measure([&](int run) { scanToLine(*sides[s].till, *sides[s].connection, barCode(run)); }, s == 1);
    report("scan to line", times, measure([&](int run) { rawScanToLine(translated, barCode(run), QStringLiteral("RAW1")); }));

    const struct
    {
        const char *name;
        QString text;
        QString prefix;
    } pinyin[] = {{"pinyin key release, 1 letter", QStringLiteral("a"), QString()},
                  {"pinyin key release, 3 letters", QStringLiteral("abc"), QString()},
                  {"pinyin key release, 1 letter, prefix %", QStringLiteral("a"), QStringLiteral("%")},
                  {"pinyin key release, 3 letters, prefix %", QStringLiteral("abc"), QStringLiteral("%")}};
    for (const auto &p : pinyin) {
        for (int s = 0; s < 2; ++s)
            times[s] = measure([&](int) { sides[s].till->lookUp(StockLookUp::PinYin, p.text, {1}, p.prefix); }, s == 1);
        report(p.name, times, rawQuery(RetailTill::lookUpStatement(StockLookUp::PinYin, p.text, {1}, p.prefix).text()));
    }

    const QList<int> warehouse{1};
    const QString chinese = QStringLiteral("药品123");
    for (int s = 0; s < 2; ++s)
        times[s] = measure([&](int) { sides[s].till->lookUp(StockLookUp::DrugName, chinese, warehouse); }, s == 1);
    report("name, Chinese prefix", times, rawQuery(RetailTill::lookUpStatement(StockLookUp::DrugName, chinese, warehouse).text()));

    const struct
    {
        const char *name;
        DrugNoMatch match;
        QString text;
    } numbers[] = {{"drug number, whole", DrugNoMatch::Whole, QStringLiteral("01012345")},
                   {"drug number, from the left", DrugNoMatch::Left, QStringLiteral("010123")},
                   {"drug number, from the right", DrugNoMatch::Right, QStringLiteral("2345")},
                   {"drug number, anywhere", DrugNoMatch::Part, QStringLiteral("1234")}};
    for (const auto &n : numbers) {
        for (int s = 0; s < 2; ++s)
            times[s] = measure([&](int) { sides[s].till->lookUp(StockLookUp::DrugNo, n.text, {1}, QString(), n.match); },
                               s == 1);
        report(n.name, times, rawQuery(RetailTill::lookUpStatement(StockLookUp::DrugNo, n.text, {1}, QString(), n.match).text()));
    }

    // A 20-line bill posted, each run a new bill; only the checkout is timed.
    for (int s = 0; s < 2; ++s) {
        times[s] = bench::medianOf(g_runs, [&](int run) {
            RetailTill &till = *sides[s].till;
            till.startBill();
            for (int line = 0; line < 20; ++line) {
                const ResultSet rows = till.lookUp(StockLookUp::BarCode, barCode(run * 20 + line), {1});
                till.addLine(StockRow::fromResult(rows, 0), QStringLiteral("1"), LinePrices{12.5, 10, 12.5, 100}, 0);
            }
            CheckoutInput input{250, 100, 250, 250, 0, QStringLiteral("1"), false, 0, true, true};
            return bench::timedCost([&] { till.checkout(input); }, s == 1 ? g_serverPid : 0);
        });
    }
    report("checkout posting, 20 lines", times, bench::medianOf(g_runs, [&](int run) {
               const QString bill = QStringLiteral("RAWBILL%1").arg(run);
               raw.run(QStringLiteral("begin"));
               for (int line = 0; line < 20; ++line)
                   raw.run(QStringLiteral("insert into SaleTemp (Sale_ID,SaleTime,Stock_ID,Drug_ID,SaleAmount,InPrice,OutPrice,Customer_ID,"
                                          "Oper_ID,DrugName,Discount,SaleOnce,HangIt,NotZK) values ('")
                           + bill + QStringLiteral("',datetime('now'),%1,%1,1,5,12.5,0,'741','药品',100,'8',0,0)").arg(run * 20 + line + 1));
               raw.run(QStringLiteral("commit"));
               return bench::timedCost([&] { rawCheckout(raw, bill); });
           }));

    // The return till on the same set.
    const QDate today = serverNow(local).date();
    std::unique_ptr<ReturnTill> returns[2] = {std::make_unique<ReturnTill>(local, QStringLiteral("741")),
                                              std::make_unique<ReturnTill>(tcp, QStringLiteral("741"))};
    for (auto &till : returns)
        till->setOpenedOn(today);
    const struct
    {
        const char *name;
        StockLookUp kind;
        QString text;
    } returnLookUps[] = {
        {"return: bar code", StockLookUp::BarCode, barCode(3)},
        {"return: pinyin, 1 letter", StockLookUp::PinYin, QStringLiteral("a")},
        {"return: pinyin, 3 letters", StockLookUp::PinYin, QStringLiteral("abc")},
        {"return: drug number", StockLookUp::DrugNo, QStringLiteral("01012345")},
        {"return: name", StockLookUp::DrugName, QStringLiteral("药品1234")},
    };
    for (const auto &l : returnLookUps) {
        for (int s = 0; s < 2; ++s)
            times[s] = measure([&](int) { returns[s]->lookUp(l.kind, l.text, {1}); }, s == 1);
        report(l.name, times, rawQuery(ReturnTill::lookUpStatement(l.kind, l.text, {1}, QString(), today).text()));
    }
    for (int s = 0; s < 2; ++s) {
        times[s] = bench::medianOf(g_runs, [&](int run) {
            ReturnTill &till = *returns[s];
            till.startBill();
            for (int line = 0; line < 20; ++line) {
                const ResultSet rows = till.lookUp(StockLookUp::BarCode, barCode(run * 20 + line), {1});
                till.addLine(StockRow::fromResult(rows, 0), QStringLiteral("1"), LinePrices{12.5, 10, 12.5, 100}, 0);
            }
            CheckoutInput input{250, 100, 250, 250, 0, QString(), false, 0, false, true};
            return bench::timedCost([&] { till.checkout(input); }, s == 1 ? g_serverPid : 0);
        });
    }
    report("return posting, 20 lines", times, bench::medianOf(g_runs, [&](int run) {
               const QString bill = QStringLiteral("RAWRETURN%1").arg(run);
               raw.run(QStringLiteral("begin"));
               for (int line = 0; line < 20; ++line)
                   raw.run(QStringLiteral("insert into SaleTemp (Sale_ID,SaleTime,Stock_ID,Drug_ID,SaleAmount,InPrice,OutPrice,Customer_ID,"
                                          "Oper_ID,DrugName,Discount,SaleOnce) values ('")
                           + bill + QStringLiteral("',datetime('now'),%1,%1,1,5,12.5,0,'741','药品',100,'8')").arg(run * 20 + line + 1));
               raw.run(QStringLiteral("commit"));
               return bench::timedCost([&] { rawReturnCheckout(raw, bill); });
           }));

    // The first screen of one letter in each shape of stock, on the till's warehouse: warm and in a
    // new session, each run another letter, beside the best of raw SQLite's plans for its rows;
    // then the whole list of one letter beside the engine's translation of it on raw SQLite.
    const QString rawFile = rawFolder.filePath(QStringLiteral("raw.db"));
    const auto newSession = [&](int s) {
        if (s == 0)
            return set.connectAgain();
        auto c = std::make_unique<SocketConnection>();
        server.connect(*c);
        c->execute(QStringLiteral("UserQry"), QStringLiteral("Use ") + set.databaseName());
        test::logOnDatabaseLogin(*c);
        return c;
    };
    for (const bench::StockShape shape : bench::kStockShapes) {
        bench::reshapeShop(local, shape, kBatches);
        bench::reshapeShop(tcp, shape, kBatches);
        translated.reshape(shape, kBatches);
        const auto named = [shape](const char *what) -> QByteArray { return QByteArray(what) + ", " + bench::shapeName(shape); };
        // Each side and each plan reads the run's letter once untimed, then again timed: all are timed
        // with the statement prepared and the letter's pages read, as at a till in use.
        const FirstScreens warm = firstScreens(
            [&](int s, int run) {
                const auto screen = [&] { sides[s].till->lookUpFirstScreen(StockLookUp::PinYin, letter(run), warehouse); };
                screen();
                return bench::timedCost(screen, s == 1 ? g_serverPid : 0);
            },
            [&](const QString &sql, int) {
                const auto plan = [&] { raw.run(sql); };
                plan();
                return bench::timedCost(plan);
            });
        report(named("first screen, 1 letter").constData(), warm.sides, warm.best, shownGoal(warm.sides, warm.best));
        std::printf("%-40s%s\n", "", warm.plans.constData());
        const FirstScreens fresh = firstScreens(
            [&](int s, int run) {
                const std::unique_ptr<SocketConnection> session = newSession(s);
                RetailTill till(*session, QStringLiteral("741"));
                return bench::timedCost([&] { till.lookUpFirstScreen(StockLookUp::PinYin, letter(run), warehouse); },
                                        s == 1 ? g_serverPid : 0);
            },
            [&](const QString &sql, int) {
                bench::TranslatedRaw opened(rawFile);
                return bench::timedCost([&] { opened.sqlite.run(sql); });
            });
        report(named("first screen, 1 letter, new session").constData(), fresh.sides, fresh.best, shownGoal(fresh.sides, fresh.best));
        std::printf("%-40s%s\n", "", fresh.plans.constData());
        for (int s = 0; s < 2; ++s)
            times[s] = measure([&](int run) { sides[s].till->lookUp(StockLookUp::PinYin, letter(run), warehouse); }, s == 1);
        report(named("whole list, 1 letter").constData(), times, measure([&](int run) {
                   raw.run(translated.translated(RetailTill::lookUpStatement(StockLookUp::PinYin, letter(run), warehouse).text()));
               }));
    }
    return 0;
}
