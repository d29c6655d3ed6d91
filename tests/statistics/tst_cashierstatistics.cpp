/*
 * Checks the SQL built by the cashier, business, member, prescription and commission statistics
 * against rows seeded into a test account set. Shop inserts two drugs, a split unit of the first,
 * one supplier, a second cashier 800 and one stock batch per drug. Its sell and sellSplit helpers
 * add whole and split sale lines on kDay. Its query runs a built statement on the UserQry
 * connection, and its sum adds one column over every returned row. The input builders preset kDay,
 * and summary, lines and split also preset the user kMe, so each test changes only the field it is
 * about. Each slot starts from a fresh Shop, and each _data slot pairs a statement or filter with
 * the value expected back.
 */
#include "statistics/CashierBusinessQuery.h"
#include "statistics/CashierSalesQuery.h"
#include "statistics/CommissionStatistics.h"
#include "statistics/DailySalesStatistics.h"
#include "statistics/MemberConsumption.h"
#include "statistics/PrescriptionStatistics.h"
#include "tests/support/AccountSetFixture.h"
#include "wire/ResultSet.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;
using Rules = SalesStatisticsRules;

namespace {

// Connection name for the fixture's own inserts and updates; the statements under test run on
// UserQry instead.
const QString kCommand = QStringLiteral("CommandQry");
// Default sale day; sell and sellSplit stamp 10:00 of it unless given another time.
const QDate kDay(2026, 12, 1);
// The querying cashier; summary, lines and split fix their operator to it.
const QString kMe = QStringLiteral("741");
// Matches the UserInfo row the fixture inserts for the second cashier.
const QString kOther = QStringLiteral("800");

// Two cashiers selling one drug of one supplier, whole and split, on one day.
struct Shop
{
    // Owns the connection that every helper below goes through.
    test::AccountSetFixture set;

    // Stock 1 holds drug 1 and stock 2 holds drug 2, both from supplier 1. sell reuses its stock
    // number as the drug number, so stock and drug must keep this pairing. Drug 1's split unit has
    // PartAmount 2.
    Shop()
    {
        run("insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,Manufacturer,ShlV) values ('3101','AMXL','阿莫西林','0.25g','华北制药',0)");
        run("insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,Manufacturer,ShlV) values ('0201','BLF','布洛芬','0.1g','中美史克',0)");
        run("insert into DrugPart (Drug_ID,PartName,PartSpec,PartUnit,PartAmount) values (1,'阿莫西林(板)','12粒','板',2)");
        run("insert into SupplyerInfo (Name) values ('华东医药')");
        run("insert into UserInfo (UserID,UserName) values ('800','小李')");
        run("insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,PasselNO,InStockTotal) values (1,1,1,'P1',100)");
        run("insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,PasselNO,InStockTotal) values (2,2,1,'P2',100)");
    }
    void run(const char *sql) { run(QString::fromUtf8(sql)); }
    void run(const QString &sql) { set.connection().execute(kCommand, sql); }
    // Runs a built statement on the UserQry connection.
    ResultSet query(const Sql &sql) { return set.connection().query(QStringLiteral("UserQry"), sql); }
    // Looks the column up by name and adds it over every returned row, so a statement that spreads
    // one cashier's sales over several rows still totals the same. An empty result gives 0.
    double sum(const Sql &sql, const char *column)
    {
        const ResultSet r = query(sql);
        double total = 0;
        for (int row = 0; row < r.rowCount(); ++row)
            total += r.value(row, r.columnIndex(QLatin1String(column))).toDouble();
        return total;
    }
    // Inserts one whole-pack line at InPrice 5, OutPrice 10 and Discount 100, with the stock
    // number also written as Drug_ID. rt goes into the statement without quotes, so passing "Null"
    // stores SQL NULL rather than text.
    void sell(const QString &bill, const QString &oper, double amount, const QString &rt = QStringLiteral("0"), int customer = 0,
              const QString &time = QStringLiteral("2026-12-01 10:00:00"), int stock = 1)
    {
        run(QStringLiteral("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,OutPrice,"
                           "Customer_ID,Oper_ID,Discount,Rt) values ('%1','%2',%3,%3,'药',%4,'8',5,10,%5,'%6',100,%7)")
                .arg(bill, time).arg(stock).arg(amount).arg(customer).arg(oper, rt));
    }
    // Inserts one split-pack line of part 1 from stock 1 at InPrice 0.5. Every split line shares
    // bill number P, so tests tell them apart by operator, time, amount and price.
    void sellSplit(const QString &oper, double amount, double price, const QString &time = QStringLiteral("2026-12-01 10:00:00"))
    {
        run(QStringLiteral("insert into PartSaleDetail (Sale_ID,SaleTime,Stock_ID,PartStock_ID,Part_Id,DrugName,SaleAmount,InPrice,OutPrice,"
                           "Discount,Oper_ID) values ('P','%1',1,1,1,'阿莫西林',%2,0.5,%3,100,'%4')")
                .arg(time).arg(amount).arg(price).arg(oper));
    }
};

// Summary input from dayStart to dayEnd of kDay for the user; only ignoreTimeOfDay varies between
// callers.
SalesSummaryInput summary(bool ignoreTimeOfDay = true)
{
    SalesSummaryInput input;
    input.start = Rules::dayStart(kDay);
    input.end = Rules::dayEnd(kDay);
    input.ignoreTimeOfDay = ignoreTimeOfDay;
    input.oper = kMe;
    return input;
}

// The line-list input takes plain dates rather than the day bounds the summary uses.
SaleLineInput lines()
{
    SaleLineInput input;
    input.start = kDay;
    input.end = kDay;
    input.oper = kMe;
    return input;
}

// Split-pack input over the same day bounds as summary, for the user.
SplitPackInput split()
{
    SplitPackInput input;
    input.start = Rules::dayStart(kDay);
    input.end = Rules::dayEnd(kDay);
    input.oper = kMe;
    return input;
}

// Business input over kDay with no operator set; abandonedLinesOfTheEndDay counts kMe's open lines
// with it as it stands.
CashierBusinessInput business()
{
    CashierBusinessInput input;
    input.start = kDay;
    input.end = kDay;
    return input;
}

} // namespace

// Every test slot builds its own Shop, so no rows carry over between slots or data rows. A slot
// ending in _data supplies the rows of the slot of the same name without the suffix.
class TestCashierStatistics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cashierSeesOwnSales_data();
    void cashierSeesOwnSales();
    void summaryUnderDivisor();
    void orderedRequeryCoversWholeDays();
    void businessPanes_data();
    void businessPanes();
    void abandonedLinesOfTheEndDay();
    void membersSharingACardNumber();
    void memberSearchAndReprint();
    void prescriptionList_data();
    void prescriptionList();
    void deletingASharedPrescriptionNumber();
    void commissionStatistics_data();
    void commissionStatistics();
};

// Each cashier's sales differ in quantity: 2 whole and 3 split for the user, 5 and 7 for the
// other. Every tab but the split-pack line list keeps only the user's.
void TestCashierStatistics::cashierSeesOwnSales_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("column");
    QTest::addColumn<double>("expected");

    // Only kMe's two whole units count; the other cashier's five are left out by operator.
    QTest::newRow("summary") << CashierSalesQuery::summaryStatement(summary()).text() << QStringLiteral("SaleAmount") << 2.0;
    QTest::newRow("summary with times") << CashierSalesQuery::summaryStatement(summary(false)).text() << QStringLiteral("SaleAmount") << 2.0;
    SalesSummaryInput bySupplier = summary();
    bySupplier.name = QStringLiteral("华东医药");
    bySupplier.supplierId = QStringLiteral("1");
    // Stock 1 of both sales belongs to supplier 1, so the supplier filter still keeps the user's 2
    // units.
    QTest::newRow("supplier summary") << CashierSalesQuery::summaryStatement(bySupplier).text() << QStringLiteral("SaleAmount") << 2.0;
    SalesSummaryInput byMaker = summary(false);
    byMaker.nameKind = SalesSummaryInput::NameKind::Maker;
    byMaker.name = QStringLiteral("华北制药");
    // Drug 1 is made by 华北制药, so the full maker name keeps the 2 units.
    QTest::newRow("maker summary") << CashierSalesQuery::summaryStatement(byMaker).text() << QStringLiteral("SaleAmount") << 2.0;
    byMaker.name = QStringLiteral("华北"); // the maker is named exactly here
    QTest::newRow("maker named in part") << CashierSalesQuery::summaryStatement(byMaker).text() << QStringLiteral("SaleAmount") << 0.0;
    QTest::newRow("line list") << CashierSalesQuery::lineStatement(lines()).text() << QStringLiteral("SaleAmount") << 2.0;
    QTest::newRow("split summary") << SplitPackSales::summaryStatement(split(), true, SplitPackSales::NamedBy::SplitUnit).text()
                                   << QStringLiteral("SaleAmount") << 3.0;
    QTest::newRow("split summary ordered") << CashierSalesQuery::orderedSplitSummary(split(), QStringLiteral("PartName"), true).text()
                                           << QStringLiteral("SaleAmount") << 3.0;
    // The split line list is not limited to the user, so it totals 3 + 7 = 10.
    QTest::newRow("split lines") << SplitPackSales::linesStatement(split()).text() << QStringLiteral("SaleAmount") << 10.0;
    QTest::newRow("split lines ordered") << CashierSalesQuery::orderedSplitLines(split(), QStringLiteral("SaleTime"), false).text()
                                         << QStringLiteral("SaleAmount") << 10.0;
    // zje of the user's insurance header is 25; the other cashier's 50 is left out.
    QTest::newRow("insurance") << DailySalesStatistics::insuranceStatement(kDay, kDay, kMe, false).text() << QStringLiteral("zje") << 25.0;
    // The user's whole sale of 2 units at OutPrice 10 gives 20.
    QTest::newRow("insurance sales total") << DailySalesStatistics::salesTotalStatement(kDay, kDay, kMe, true).text() << QStringLiteral("totalMoney")
                                           << 20.0;
}

void TestCashierStatistics::cashierSeesOwnSales()
{
    QFETCH(QString, sql);
    QFETCH(QString, column);
    QFETCH(double, expected);
    Shop shop;
    shop.sell(QStringLiteral("B1"), kMe, 2);
    shop.sell(QStringLiteral("B2"), kOther, 5);
    shop.sellSplit(kMe, 3, 1);
    shop.sellSplit(kOther, 7, 1);
    // Insurance headers for both cashiers on kDay; only the insurance rows read them.
    shop.run("insert into sale_yb_head (rq,sfr,ybzf,zje,xjzf) values ('2026-12-01','741',20,25,5)");
    shop.run("insert into sale_yb_head (rq,sfr,ybzf,zje,xjzf) values ('2026-12-01','800',40,50,10)");
    // The column arrives as a QString but sum takes a C string, hence the Latin-1 round trip.
    QCOMPARE(shop.sum(sql, column.toLatin1().constData()), expected);
}

// The cashier's divisor always applies to the view summary: quantities and money divided, lines
// of less than one unit after division left out.
void TestCashierStatistics::summaryUnderDivisor()
{
    Shop shop;
    shop.sell(QStringLiteral("B1"), kMe, 7);
    shop.sell(QStringLiteral("B2"), kMe, 1);
    SalesSummaryInput input = summary();
    // B1 has 7 units, and 7 / 2 leaves 3 in SaleAmount, while its 70 of money (OutPrice 10) / 2
    // gives 35. B2 has 1 unit, and 1 / 2 falls below one, so its line is not returned and a single
    // row is left.
    input.salesDivisor = 2;
    const ResultSet r = shop.query(CashierSalesQuery::summaryStatement(input));
    QCOMPARE(r.rowCount(), 1);
    QCOMPARE(r.value(0, r.columnIndex(QStringLiteral("SaleAmount"))).toDouble(), 3.0);
    QCOMPARE(r.value(0, r.columnIndex(QStringLiteral("TotalMoney"))).toDouble(), 35.0);
    // The MLL and hshj columns are absent from a divided summary.
    QVERIFY(r.columnIndex(QStringLiteral("MLL")) < 0);
    QVERIFY(r.columnIndex(QStringLiteral("hshj")) < 0);
}

// The title-button re-queries cover the tab's whole days, so sales in the morning and the evening
// of the end day are both there, and grouped lines show their average price.
void TestCashierStatistics::orderedRequeryCoversWholeDays()
{
    Shop shop;
    shop.sellSplit(kMe, 1, 2, QStringLiteral("2026-12-01 09:00:00"));
    shop.sellSplit(kMe, 1, 4, QStringLiteral("2026-12-01 18:00:00"));
    // This midnight opens the next day and lies outside the tab's range, so two of the three lines
    // count.
    shop.sellSplit(kMe, 1, 4, QStringLiteral("2026-12-02 00:00:00"));
    SplitPackInput input = split();
    const ResultSet tab = shop.query(SplitPackSales::linesStatement(input));
    // With true, the highest price comes first: 4.
    const ResultSet ordered = shop.query(CashierSalesQuery::orderedSplitLines(input, QStringLiteral("OutPrice"), true));
    QCOMPARE(tab.rowCount(), 2);
    QCOMPARE(ordered.rowCount(), 2);
    QCOMPARE(ordered.value(0, ordered.columnIndex(QStringLiteral("OutPrice"))).toDouble(), 4.0);
    const ResultSet grouped = shop.query(SplitPackSales::summaryStatement(input, true, SplitPackSales::NamedBy::SplitUnit));
    QCOMPARE(grouped.rowCount(), 1);
    // Both kDay lines of part 1 group into one row whose OutPrice is the plain average (2 + 4) / 2
    // = 3.
    QCOMPARE(grouped.value(0, grouped.columnIndex(QStringLiteral("OutPrice"))).toDouble(), 3.0);
    QCOMPARE(grouped.value(0, grouped.columnIndex(QStringLiteral("PartName"))).toString(), QStringLiteral("阿莫西林(板)"));
    // An order field that is not a column name orders nothing rather than reaching the statement.
    QVERIFY(!CashierSalesQuery::orderedSplitLines(input, QStringLiteral("1;drop table Stock"), false).text().contains(QStringLiteral("drop")));
}

void TestCashierStatistics::businessPanes_data()
{
    QTest::addColumn<int>("writeOff");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QStringList>("bills");
    QTest::addColumn<QStringList>("cancelled");

    // B1 sold, B2 a write-off line (RT 1), B3 a negative line without a return code, B4 and B5
    // lines returned whole (2) and in part (3).
    const QStringList all = {QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3"), QStringLiteral("B4"), QStringLiteral("B5")};
    // B3, with its negative amount and NULL Rt, is the cancelled bill whatever the write-off mode.
    QTest::newRow("with write-offs") << 0 << QString() << all << QStringList{QStringLiteral("B3")};
    // Mode 1 drops the lines with Rt 1, 2 and 3, keeping B1 and the NULL-coded B3.
    QTest::newRow("without write-offs") << 1 << QString() << QStringList{QStringLiteral("B1"), QStringLiteral("B3")}
                                        << QStringList{QStringLiteral("B3")};
    // Mode 2 keeps only the Rt 1 write-off, B2.
    QTest::newRow("only write-offs") << 2 << QString() << QStringList{QStringLiteral("B2")} << QStringList{QStringLiteral("B3")};
    // Only B1 is sold to customer 1, the C001 member. With a card given, no cancelled or abandoned
    // lines are listed.
    QTest::newRow("member found") << 0 << QStringLiteral("C001") << QStringList{QStringLiteral("B1")} << QStringList();
    // An unknown card matches no customer, so every pane is empty.
    QTest::newRow("no such member") << 0 << QStringLiteral("C999") << QStringList() << QStringList();
}

void TestCashierStatistics::businessPanes()
{
    QFETCH(int, writeOff);
    QFETCH(QString, card);
    QFETCH(QStringList, bills);
    QFETCH(QStringList, cancelled);
    Shop shop;
    shop.run("insert into Customer (Name,InsureID) values ('张三','C001')");
    shop.sell(QStringLiteral("B1"), kMe, 2, QStringLiteral("0"), 1);
    shop.sell(QStringLiteral("B2"), kMe, -1, QStringLiteral("1"));
    shop.sell(QStringLiteral("B3"), kMe, -1, QStringLiteral("Null"));
    shop.sell(QStringLiteral("B4"), kMe, 1, QStringLiteral("2"));
    shop.sell(QStringLiteral("B5"), kMe, 1, QStringLiteral("3"));
    // One open till line of the user; it is listed as abandoned only when no card is given.
    shop.run("insert into SaleTemp (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,OutPrice,Customer_ID,Oper_ID,Discount,HangIt) "
             "values ('LS1','2026-12-01 11:00:00',1,1,'阿莫西林',1,10,0,'741',100,0)");
    CashierBusinessInput input = business();
    input.writeOff = writeOff;
    input.card = card;
    input.customerNumber = Rules::customerNumber(shop.set.connection(), QStringLiteral("UserQry"), card, QString());
    // Sale_id of every row, sorted, so the comparison does not depend on the statement's row
    // order.
    const auto ids = [&](const Sql &sql) {
        const ResultSet r = shop.query(sql);
        QStringList found;
        for (int row = 0; row < r.rowCount(); ++row)
            found << r.value(row, r.columnIndex(QStringLiteral("Sale_id"))).toString();
        found.sort();
        return found;
    };
    QCOMPARE(ids(CashierBusinessQuery::billsStatement(input)), bills);
    QCOMPARE(ids(CashierBusinessQuery::cancelledStatement(input)), cancelled);
    QCOMPARE(ids(CashierBusinessQuery::abandonedStatement(input)).size(), card.isEmpty() ? 1 : 0);
}

// The tills stamp open lines with their full time: the end day's lines up to midnight are listed.
void TestCashierStatistics::abandonedLinesOfTheEndDay()
{
    Shop shop;
    // Only the two stamps inside kDay, 00:00 and 23:30, are listed. 23:59:59 of the day before and
    // the midnight after are not.
    for (const char *time : {"2026-11-30 23:59:59", "2026-12-01 00:00:00", "2026-12-01 23:30:00", "2026-12-02 00:00:00"})
        shop.run(QStringLiteral("insert into SaleTemp (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,OutPrice,Customer_ID,"
                                "Oper_ID,Discount,HangIt) values ('LS1','%1',1,1,'阿莫西林',1,10,0,'741',100,0)")
                     .arg(QLatin1String(time)));
    CashierBusinessInput input = business();
    QCOMPARE(shop.query(CashierBusinessQuery::abandonedStatement(input)).rowCount(), 2);
    // All four lines are stamped 741, so filtering on 800 leaves none.
    input.oper = kOther;
    QCOMPARE(shop.query(CashierBusinessQuery::abandonedStatement(input)).rowCount(), 0);
}

// Two members without a card number each see only their own bills; a bill booked on two days
// is two rows; a return is negative.
void TestCashierStatistics::membersSharingACardNumber()
{
    Shop shop;
    shop.run("insert into Customer (Name,InsureID) values ('张三','')");
    shop.run("insert into Customer (Name,InsureID) values ('李四','')");
    shop.run("insert into CustomerDetail (Sale_ID,Customer_ID,TotalMoney,SaleTime) values ('B1',1,30,'2026-12-01 10:00:00')");
    // The same bill booked on the next day is a second row and keeps its negative total.
    shop.run("insert into CustomerDetail (Sale_ID,Customer_ID,TotalMoney,SaleTime) values ('B1',1,-10,'2026-12-02 09:00:00')");
    shop.run("insert into CustomerDetail (Sale_ID,Customer_ID,TotalMoney,SaleTime) values ('B2',2,50,'2026-12-01 11:00:00')");
    const ResultSet first = shop.query(MemberConsumption::billsStatement(1));
    QCOMPARE(first.rowCount(), 2);
    // The checks expect time order: the 30 of kDay before the -10 of the next day.
    QCOMPARE(first.value(0, first.columnIndex(QStringLiteral("totalMoney"))).toDouble(), 30.0);
    QCOMPARE(first.value(1, first.columnIndex(QStringLiteral("totalMoney"))).toDouble(), -10.0);
    const ResultSet second = shop.query(MemberConsumption::billsStatement(2));
    QCOMPARE(second.rowCount(), 1);
    QCOMPARE(second.value(0, second.columnIndex(QStringLiteral("Sale_ID"))).toString(), QStringLiteral("B2"));
}

void TestCashierStatistics::memberSearchAndReprint()
{
    Shop shop;
    // The doubled quote stores the name O'Neil.
    shop.run("insert into Customer (Name,InsureID,PY_Code) values ('O''Neil','C001','ON')");
    shop.run("insert into Customer (Name,InsureID,PY_Code) values ('张三','C002','ZS')");
    QCOMPARE(shop.query(MemberConsumption::searchStatement(MemberConsumption::ByPinyin, QStringLiteral("zs"), QString())).rowCount(), 1);
    // With the % prefix the pinyin s matches inside ZS; ON has no s, so there is still one row.
    QCOMPARE(shop.query(MemberConsumption::searchStatement(MemberConsumption::ByPinyin, QStringLiteral("s"), QStringLiteral("%"))).rowCount(), 1);
    // Lower-case c00 still matches both cards, C001 and C002.
    QCOMPARE(shop.query(MemberConsumption::searchStatement(MemberConsumption::ByCard, QStringLiteral("c00"), QString())).rowCount(), 2);
    // A name holding a quote still finds O'Neil.
    QCOMPARE(shop.query(MemberConsumption::searchStatement(MemberConsumption::ByName, QStringLiteral("O'N"), QString())).rowCount(), 1);
    // Blank text builds no statement at all.
    QVERIFY(MemberConsumption::searchStatement(MemberConsumption::ByName, QStringLiteral("  "), QString()).isEmpty());
    // Three steps of nextSearchType bring 0 back to 0.
    QCOMPARE(MemberConsumption::nextSearchType(MemberConsumption::nextSearchType(MemberConsumption::nextSearchType(0))), 0);

    shop.sell(QStringLiteral("XT1"), kMe, -1, QStringLiteral("1"), 1);
    shop.sell(QStringLiteral("XT1"), kMe, 2, QStringLiteral("0"), 1, QStringLiteral("2026-12-01 10:00:00"), 9); // its batch is gone
    // Only the line whose stock exists is listed. The reprint below returns both lines, and the
    // trailing space of "XT1 " does not stop the match.
    QCOMPARE(shop.query(MemberConsumption::linesStatement(QStringLiteral("XT1"))).rowCount(), 1);
    QCOMPARE(shop.query(MemberConsumption::reprintStatement(QStringLiteral("XT1 "))).rowCount(), 2);
    QCOMPARE(shop.query(MemberConsumption::reprintStatement(QStringLiteral("LS9"))).rowCount(), 0);
    // XT1 gets the 【冲销】 suffix on the title; LS1 keeps the plain title.
    QCOMPARE(MemberConsumption::reprintTitle(QStringLiteral("好药房"), QStringLiteral("XT1")), QStringLiteral("好药房【冲销】"));
    QCOMPARE(MemberConsumption::reprintTitle(QStringLiteral("好药房"), QStringLiteral("LS1")), QStringLiteral("好药房"));
}

void TestCashierStatistics::prescriptionList_data()
{
    QTest::addColumn<bool>("byDate");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("expected");

    // Unfiltered, every registration is listed whatever its day.
    QTest::newRow("every registration") << false << QString() << QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"), QStringLiteral("B1")};
    // The range is kDay to the next day. A1 at 23:59:59 before it is out, and A3 at 23:59:59 of
    // the end day is in. B1 at the following midnight is out.
    QTest::newRow("from the first day up to the day after the last")
        << true << QString() << QStringList{QStringLiteral("A2"), QStringLiteral("A3")};
    QTest::newRow("number prefix") << false << QStringLiteral("A") << QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")};
    QTest::newRow("both") << true << QStringLiteral("A3") << QStringList{QStringLiteral("A3")};
    // A quote in the number gives an empty list.
    QTest::newRow("quote in the number") << false << QStringLiteral("A'") << QStringList();
}

void TestCashierStatistics::prescriptionList()
{
    QFETCH(bool, byDate);
    QFETCH(QString, number);
    QFETCH(QStringList, expected);
    Shop shop;
    const char *rows[][2] = {{"A1", "2026-11-30 23:59:59"}, {"A2", "2026-12-01 00:00:00"}, {"A3", "2026-12-02 23:59:59"},
                             {"B1", "2026-12-03 00:00:00"}};
    // Each registration's bill number is LS followed by its prescription number.
    for (const auto &row : rows)
        shop.run(QStringLiteral("insert into Salecf (sale_id,saletime,cf_id) values ('LS%1','%2','%1')")
                     .arg(QLatin1String(row[0]), QLatin1String(row[1])));
    const ResultSet r = shop.query(PrescriptionStatistics::listStatement(byDate, kDay, kDay.addDays(1), number));
    QStringList found;
    for (int row = 0; row < r.rowCount(); ++row)
        found << r.value(row, r.columnIndex(QStringLiteral("cf_id"))).toString();
    found.sort();
    QCOMPARE(found, expected);
}

void TestCashierStatistics::deletingASharedPrescriptionNumber()
{
    Shop shop;
    shop.run("insert into Salecf (sale_id,saletime,cf_id) values ('LS1','2026-12-01','CF''1')");
    shop.run("insert into Salecf (sale_id,saletime,cf_id) values ('LS2','2026-12-01','CF''1')");
    shop.run("insert into Salecf (sale_id,saletime,cf_id) values ('LS3','2026-12-01','CF2')");
    // Both rows sharing CF'1 are removed despite the quote and the trailing space; CF2 stays.
    PrescriptionStatistics::deleteRegistrations(shop.set.connection(), QStringLiteral("CF'1 "));
    // With byDate false every row is listed, so the kDay bounds do not matter.
    const ResultSet left = shop.query(PrescriptionStatistics::listStatement(false, kDay, kDay, QString()));
    QCOMPARE(left.rowCount(), 1);
    QCOMPARE(left.value(0, left.columnIndex(QStringLiteral("cf_id"))).toString(), QStringLiteral("CF2"));
}

void TestCashierStatistics::commissionStatistics_data()
{
    QTest::addColumn<bool>("wholeDays");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("member");
    QTest::addColumn<bool>("inPriceAboveZero");
    QTest::addColumn<QString>("maker");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("commission");

    const QDateTime morning(kDay, QTime(8, 0));
    // The whole-days row keeps all 31 units. Only drug 1 has DeDuctMoney 0.5, so commission is (1
    // + 2 + 4 + 8) × 0.5 = 7.5, and drug 2's 16 units add none. The other cashier's B3 counts too,
    // since the input names no operator.
    const QDateTime noon(kDay, QTime(12, 0));
    // Lines of 1, 2, 4, 8 and 16 units at 07:00, 09:00, 13:00 on the first day and 07:00 and
    // 11:00 on the second; the 16 of the second drug, bought at 0.
    QTest::newRow("whole days") << true << morning << noon.addDays(1) << QString() << false << QString() << 31.0 << 7.5;
    // Exact times 08:00 to 12:00 keep only B2: 2 units and commission 1.0.
    QTest::newRow("one morning") << false << morning << noon << QString() << false << QString() << 2.0 << 1.0;
    // 08:00 to the next noon drops B1 at 07:00. That leaves 2 + 4 + 8 + 16 = 30 units and
    // commission (2 + 4 + 8) × 0.5 = 7.
    QTest::newRow("from a morning to the next noon") << false << morning << noon.addDays(1) << QString() << false << QString() << 30.0
                                                     << 7.0;
    // B5 was bought at 0 and is left out, giving 15 units and commission 7.5.
    QTest::newRow("purchase price above zero") << true << morning << noon.addDays(1) << QString() << true << QString() << 15.0 << 7.5;
    // 张三 is customer 1 and bought only B1: 1 unit and commission 0.5.
    QTest::newRow("a member") << true << morning << noon.addDays(1) << QStringLiteral("张三") << false << QString() << 1.0 << 0.5;
    QTest::newRow("a member nobody is") << true << morning << noon.addDays(1) << QStringLiteral("王五") << false << QString() << 0.0 << 0.0;
    // Only drug 2 is made by 中美史克: B5's 16 units with no commission.
    QTest::newRow("maker named exactly") << true << morning << noon.addDays(1) << QString() << false << QStringLiteral("中美史克") << 16.0
                                         << 0.0;
}

void TestCashierStatistics::commissionStatistics()
{
    QFETCH(bool, wholeDays);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QString, member);
    QFETCH(bool, inPriceAboveZero);
    QFETCH(QString, maker);
    QFETCH(double, amount);
    QFETCH(double, commission);
    Shop shop;
    // Commission rate set on drug 1 only.
    shop.run("update DrugInfo set DeDuctMoney=0.5 where Drug_ID=1");
    shop.run("insert into Customer (Name,InsureID) values ('张三','C001')");
    shop.sell(QStringLiteral("B1"), kMe, 1, QStringLiteral("0"), 1, QStringLiteral("2026-12-01 07:00:00"));
    shop.sell(QStringLiteral("B2"), kMe, 2, QStringLiteral("0"), 0, QStringLiteral("2026-12-01 09:00:00"));
    shop.sell(QStringLiteral("B3"), kOther, 4, QStringLiteral("0"), 0, QStringLiteral("2026-12-01 13:00:00"));
    shop.sell(QStringLiteral("B4"), kMe, 8, QStringLiteral("0"), 0, QStringLiteral("2026-12-02 07:00:00"));
    // Stock 2, so this line is drug 2.
    shop.sell(QStringLiteral("B5"), kMe, 16, QStringLiteral("0"), 0, QStringLiteral("2026-12-02 11:00:00"), 2);
    // B5 bought at 0, for the purchase-price filter.
    shop.run("update SaleDetail set InPrice=0 where Sale_ID='B5'");
    CommissionInput input;
    input.ignoreTimeOfDay = wholeDays;
    input.start = start;
    input.end = end;
    input.customerName = member;
    // The customer number is looked up by the member's name with no card.
    input.customerNumber = Rules::customerNumber(shop.set.connection(), QStringLiteral("UserQry"), QString(), member);
    input.inPriceAboveZero = inPriceAboveZero;
    // Filters by maker; the rows with an empty name return all 31 units, so an empty name leaves
    // the sales unfiltered.
    input.nameKind = CommissionInput::NameKind::Maker;
    input.name = maker;
    const Sql sql = CommissionStatistics::statement(input);
    QCOMPARE(shop.sum(sql, "SaleAmount"), amount);
    QCOMPARE(shop.sum(sql, "tc"), commission);
}

QWN_TEST_GUILESS_MAIN(TestCashierStatistics)
#include "tst_cashierstatistics.moc"
