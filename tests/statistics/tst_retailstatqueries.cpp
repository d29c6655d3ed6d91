/*
 * Checks, without a GUI, the SQL that the retail statistics builders produce and the sale-line
 * deletion, against a seeded account set. Shop seeds two drugs, one supplier, one batch per drug
 * and a member. sell adds SaleDetail lines, summary gives whole-day bounds for kDay, and query
 * runs a statement under the UserQry command. Most tests add a few sales whose figures make each
 * expected number traceable, run one or more statements, and compare rows or totals. Some compare
 * two forms of the same summary, one of them rewritten onto the sales view. The deletion test also
 * checks stock, pack, bill, member and log rows afterwards.
 */
#include "statistics/CashierSalesQuery.h"
#include "statistics/DailySalesStatistics.h"
#include "statistics/SaleLineDeletion.h"
#include "statistics/SaleLineList.h"
#include "statistics/SalesSummaryQuery.h"
#include "statistics/SplitPackSales.h"
#include "statistics/SupplierChoices.h"
#include "tests/support/AccountSetFixture.h"
#include "data/DataError.h"
#include "wire/ResultSet.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

#include <utility>

using namespace qwn;
using namespace Qt::StringLiterals;
using Rules = SalesStatisticsRules;

namespace {

// Seeding and ad hoc changes run through this command, while queries use UserQry.
const QString kCommand = QStringLiteral("CommandQry");
// sell stamps this day by default, and summary bounds it.
const QDate kDay(2026, 12, 1);

// Two drugs (the first with a commission of 0.5 a unit, the second with a rebate of 0.3) in one
// batch each of one supplier, a member with a card, and a bill's cash row per sale. The batches
// carry neither, as a stock-in leaves them.
struct Shop
{
    test::AccountSetFixture set;

    Shop()
    {
        run("insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,Manufacturer,ShlV,DeDuctMoney) "
            "values ('0101','AMXL','阿莫西林','0.25g','华北制药',13,0.5)");
        run("insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,Manufacturer,ShlV,ReturnMoney) "
            "values ('0201','BLF','布洛芬','0.1g','中美史克',0,0.3)");
        run("insert into SupplyerInfo (Name) values ('华东医药')");
        run("insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,PasselNO,InStockTotal) values (1,1,1,'P1',100)");
        run("insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,PasselNO,InStockTotal) values (2,2,1,'P2',100)");
        // The member starts at Consume 100 and Receive 30, the base of deletion's expected member
        // figures.
        run("insert into Customer (Name,InsureID,Consume,Receive) values ('张三','C001',100,30)");
    }
    void run(const char *sql) { run(QString::fromUtf8(sql)); }
    void run(const QString &sql) { set.connection().execute(kCommand, sql); }
    ResultSet query(const Sql &sql) { return set.connection().query(QStringLiteral("UserQry"), sql); }
    double number(const QString &sql) { return query(sql).value(0, 0).toDouble(); }
    // Stock_ID and Drug_ID both take stock, so batch n always belongs to drug n, and stock 9 names
    // neither. Every line has InPrice 5, Oper_ID 741 and SaleOnce '8', and its time defaults to
    // 10:00 on kDay. A discount of 100 leaves the price whole, and rt 1 marks a write-off line.
    void sell(const QString &bill, int stock, double amount, double outPrice, double discount = 100, int rt = 0,
              int customer = 0, int partStock = 0, const QString &time = QStringLiteral("2026-12-01 10:00:00"))
    {
        run(QStringLiteral("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,OutPrice,"
                           "Customer_ID,Oper_ID,Discount,Rt,PartStock_ID) values ('%1','%2',%3,%3,'药',%4,'8',5,%5,%6,'741',%7,%8,%9)")
                .arg(bill, time).arg(stock).arg(amount).arg(outPrice).arg(customer).arg(discount).arg(rt).arg(partStock));
    }
    // Only the start and end are set, at kDay's first and last moments. Tests fill in the rest.
    SalesSummaryInput summary()
    {
        SalesSummaryInput input;
        input.start = Rules::dayStart(kDay);
        input.end = Rules::dayEnd(kDay);
        return input;
    }
};

} // namespace

class TestRetailStatQueries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void viewAndSupplierFormsAgree();
    void supplierChosenByName_data();
    void supplierChosenByName();
    void summaryOverSeveralDays_data();
    void summaryOverSeveralDays();
    void summaryAsOverTheSalesView_data();
    void summaryAsOverTheSalesView();
    void divisorSummary_data();
    void divisorSummary();
    void commissionMode_data();
    void commissionMode();
    void lineListCappedForLargePeriod();
    void deletion_data();
    void deletion();
    void splitSummaryAveragesPrice();
    void insuranceTotals();
    void ordinaryStatisticsCountWriteOffs();
};

// With no divisor and one supplier, the supplier summary computed from the base tables gives the
// view summary's figures.
void TestRetailStatQueries::viewAndSupplierFormsAgree()
{
    Shop shop;
    // Drug 1 has 2 units at 12.5 with discount 95 plus a write-off of 1. Drug 2 has 3 units at 8.
    // Both batches belong to supplier 1, so both forms see the same lines.
    shop.sell(QStringLiteral("B1"), 1, 2, 12.5, 95);
    shop.sell(QStringLiteral("B1"), 2, 3, 8);
    shop.sell(QStringLiteral("B2"), 1, -1, 12.5, 100, 1);
    SalesSummaryInput input = shop.summary();
    const ResultSet view = shop.query(SalesSummaryQuery::statement(input));
    input.name = QStringLiteral("华东医药");
    input.supplierId = QStringLiteral("1");
    // Setting both the name and the key selects the supplier form.
    QVERIFY(SalesSummaryQuery::bySupplierOrMaker(input));
    const ResultSet bySupplier = shop.query(SalesSummaryQuery::statement(input));
    QCOMPARE(view.rowCount(), 2);
    QCOMPARE(bySupplier.rowCount(), 2);
    // Each measure is summed over both rows, so a difference in row order between the forms does
    // not matter. The 0.001 tolerance absorbs rounding.
    for (const char *measure : {"SaleAmount", "inTotalMoney", "TotalMoney", "Gain", "hshj", "Gain2", "MLL"}) {
        double a = 0;
        double b = 0;
        for (int row = 0; row < 2; ++row) {
            a += view.value(row, view.columnIndex(QLatin1String(measure))).toDouble();
            b += bySupplier.value(row, bySupplier.columnIndex(QLatin1String(measure))).toDouble();
        }
        QVERIFY2(qAbs(a - b) < 0.001, measure);
    }
    // A supplier added after the window read its pairs has no key: nothing, rather than everything.
    input.supplierId.clear();
    QCOMPARE(shop.query(SalesSummaryQuery::statement(input)).rowCount(), 0);
}

void TestRetailStatQueries::supplierChosenByName_data()
{
    QTest::addColumn<QString>("name"); // as the name box holds it
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("rows"); // of the summary over that choice
    QTest::newRow("as the box shows it") << u"华东医药"_s << u"1"_s << 1;
    QTest::newRow("as stored, put there by the look-up") << u"华东医药  "_s << u"1"_s << 1;
    QTest::newRow("typed after a blank") << u" 华东医药"_s << u"1"_s << 1;
    // 康达医药 gets key 2 but has no sales.
    QTest::newRow("another supplier") << u"康达医药"_s << u"2"_s << 0;
    // An empty key under a name that is no supplier yields nothing. The blank head and 全部 leave
    // the supplier unfiltered and keep the one sale.
    QTest::newRow("not listed") << u"华东"_s << QString() << 0;
    QTest::newRow("the blank head") << u" "_s << QString() << 1;
    QTest::newRow("全部") << u"全部"_s << QString() << 1;
}

// The name boxes list the suppliers' names trimmed; one stored with trailing blanks is found
// under its name however the box holds it, and the summary sums that supplier's sales.
void TestRetailStatQueries::supplierChosenByName()
{
    QFETCH(QString, name);
    QFETCH(QString, key);
    QFETCH(int, rows);
    Shop shop;
    // The stored name carries trailing blanks. names() lists it trimmed, and keyOf finds it with
    // blanks before, after or none.
    shop.run("update SupplyerInfo set Name='华东医药  ' where Supplyer_ID=1");
    shop.run("insert into SupplyerInfo (Name) values ('康达医药')");
    shop.sell(QStringLiteral("B1"), 1, 2, 12.5);
    const SupplierChoices suppliers = SupplierChoices::read(shop.set.connection());
    QCOMPARE(suppliers.names(), (QStringList{u"华东医药"_s, u"康达医药"_s}));
    QCOMPARE(suppliers.keyOf(name), key);
    SalesSummaryInput input = shop.summary();
    input.name = name;
    input.supplierId = suppliers.keyOf(name);
    QCOMPARE(shop.query(SalesSummaryQuery::statement(input)).rowCount(), rows);
}

void TestRetailStatQueries::summaryOverSeveralDays_data()
{
    QTest::addColumn<int>("form"); // 0 the sales view, 1 by supplier, 2 the cashier's
    QTest::addColumn<bool>("ignoreTimeOfDay");
    for (const bool wholeDays : {true, false}) {
        const char *days = wholeDays ? "whole days" : "times of day";
        QTest::addRow("sales view, %s", days) << 0 << wholeDays;
        QTest::addRow("by supplier, %s", days) << 1 << wholeDays;
        QTest::addRow("cashier, %s", days) << 2 << wholeDays;
    }
}

// From one day to another: every sale of both days and of none beside them, the first second of
// the start day and the last second of the end day included.
void TestRetailStatQueries::summaryOverSeveralDays()
{
    QFETCH(int, form);
    QFETCH(bool, ignoreTimeOfDay);
    Shop shop;
    // Amounts are powers of two, so the total identifies exactly which sales were counted. 14 is 2
    // + 4 + 8: the start day's first second, mid-period and the end day's last second. The
    // neighbours, 1 and 16, are left out.
    const std::pair<double, const char *> sales[] = {{1, "2026-11-30 23:59:59"}, {2, "2026-12-01 00:00:00"},
                                                     {4, "2026-12-02 12:00:00"}, {8, "2026-12-03 23:59:59"},
                                                     {16, "2026-12-04 00:00:00"}};
    int bill = 0;
    for (const auto &[amount, time] : sales)
        shop.sell(QStringLiteral("B%1").arg(++bill), 1, amount, 10, 100, 0, 0, 0, QString::fromLatin1(time));
    SalesSummaryInput input = shop.summary();
    input.start = Rules::dayStart(QDate(2026, 12, 1));
    input.end = Rules::dayEnd(QDate(2026, 12, 3));
    input.ignoreTimeOfDay = ignoreTimeOfDay;
    // Only form 1 sets both the name and the key, which selects the supplier form. Form 2 uses the
    // cashier's statement.
    if (form == 1) {
        input.name = QStringLiteral("华东医药");
        input.supplierId = QStringLiteral("1");
    }
    const ResultSet rows = shop.query(form == 2 ? CashierSalesQuery::summaryStatement(input) : SalesSummaryQuery::statement(input));
    QCOMPARE(rows.rowCount(), 1);
    QCOMPARE(rows.value(0, QStringLiteral("SaleAmount")).toDouble(), 14.0);
    // 140 is 14 units at out price 10.
    QCOMPARE(rows.value(0, QStringLiteral("TotalMoney")).toDouble(), 140.0);
}

void TestRetailStatQueries::divisorSummary_data()
{
    QTest::addColumn<int>("limMax");
    QTest::addColumn<QString>("insurance");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("money");
    // Lines of 1 and 3 units at 10 and a write-off of 1 unit.
    QTest::newRow("no divisor") << 0 << QString() << 3.0 << 30.0;
    // Divisors 1 and 2 are expected to give the same figures.
    QTest::newRow("1 halves") << 1 << QString() << 1.0 << 15.0;
    QTest::newRow("2 halves") << 2 << QString() << 1.0 << 15.0;
    // The undivided 3 units and 30 become 1 and 10.
    QTest::newRow("3 divides by 3") << 3 << QString() << 1.0 << 10.0;
    // With 医保 requested and SaleOnce cleared on every line, the divisor 3 leaves the figures at 3
    // and 30.
    QTest::newRow("insurance sales undivided") << 3 << QStringLiteral("医保") << 3.0 << 30.0;
}

void TestRetailStatQueries::divisorSummary()
{
    QFETCH(int, limMax);
    QFETCH(QString, insurance);
    QFETCH(double, amount);
    QFETCH(double, money);
    Shop shop;
    shop.sell(QStringLiteral("B1"), 1, 1, 10);
    shop.sell(QStringLiteral("B1"), 1, 3, 10);
    shop.sell(QStringLiteral("B2"), 1, -1, 10, 100, 1);
    // SaleOnce is cleared on every line, but only in the insurance row.
    if (!insurance.isEmpty())
        shop.run("update SaleDetail set SaleOnce=NULL");
    SalesSummaryInput input = shop.summary();
    input.salesDivisor = limMax;
    input.insurance = insurance;
    const ResultSet r = shop.query(SalesSummaryQuery::statement(input));
    QCOMPARE(r.rowCount(), 1);
    QCOMPARE(r.value(0, r.columnIndex(QStringLiteral("SaleAmount"))).toDouble(), amount);
    QCOMPARE(r.value(0, r.columnIndex(QStringLiteral("TotalMoney"))).toDouble(), money);
}

// The summaries read the lines and their drugs without the sales view's other joins, and bound
// whole days on the sale time alone: every row, its order among equal names and every figure stay
// what the same statement over the view with the day column's bounds gives.
void TestRetailStatQueries::summaryAsOverTheSalesView_data()
{
    QTest::addColumn<bool>("cashier");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("writeOff");
    QTest::addColumn<QString>("invoiceNo");
    QTest::addColumn<int>("limMax");
    QTest::addColumn<QString>("insurance");
    QTest::addColumn<bool>("inPriceAboveZero");
    QTest::addColumn<bool>("wholeDays");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QString>("memberClass");
    using Mode = SalesSummaryInput::Mode;
    const int all = Rules::WithWriteOffs;
    const QString none;
    QTest::newRow("profit") << false << int(Mode::Profit) << all << none << 0 << none << false << true << false << none;
    QTest::newRow("names downwards") << false << int(Mode::Profit) << all << none << 0 << none << false << true << true << none;
    QTest::newRow("times of day") << false << int(Mode::Profit) << all << none << 0 << none << false << false << false << none;
    QTest::newRow("commission") << false << int(Mode::Commission) << all << none << 0 << none << false << true << false << none;
    QTest::newRow("rebate") << false << int(Mode::Rebate) << all << none << 0 << none << false << true << false << none;
    QTest::newRow("hidden invoice") << false << int(Mode::Profit) << all << QStringLiteral("INV9") << 0 << none << false << true
                                    << false << none;
    QTest::newRow("without write-offs, divided") << false << int(Mode::Profit) << int(Rules::WithoutWriteOffs) << none << 3 << none
                                                 << false << true << false << none;
    QTest::newRow("insurance, in-price above zero") << false << int(Mode::Profit) << all << QStringLiteral("INV9") << 0
                                                    << QStringLiteral("非医保") << true << true << false << none;
    QTest::newRow("members") << false << int(Mode::Profit) << all << none << 0 << none << false << true << false
                             << QStringLiteral("会员");
    QTest::newRow("cashier") << true << int(Mode::Profit) << all << none << 0 << none << false << true << false << none;
    QTest::newRow("cashier, times of day, downwards") << true << int(Mode::Profit) << all << none << 0 << none << false << false
                                                      << true << none;
    QTest::newRow("cashier, commission") << true << int(Mode::Commission) << int(Rules::WithoutWriteOffs) << none << 0 << none
                                         << false << true << false << none;
    QTest::newRow("cashier, hidden invoice") << true << int(Mode::Profit) << all << QStringLiteral("INV9") << 0 << none << false
                                             << true << false << none;
}

void TestRetailStatQueries::summaryAsOverTheSalesView()
{
    QFETCH(bool, cashier);
    QFETCH(int, mode);
    QFETCH(int, writeOff);
    QFETCH(QString, invoiceNo);
    QFETCH(int, limMax);
    QFETCH(QString, insurance);
    QFETCH(bool, inPriceAboveZero);
    QFETCH(bool, wholeDays);
    QFETCH(bool, descending);
    QFETCH(QString, memberClass);
    Shop shop;
    // A third drug like the first in all but its number and figures, its batch under an invoice
    // number of its own.
    shop.run("insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,Manufacturer,ShlV,DeDuctMoney,ReturnMoney) "
             "values ('0102','AMXL','阿莫西林','0.25g','华北制药',17,0.2,0.1)");
    // Batch 3 alone carries INV9, so the hidden-invoice rows filter on it. The next statement
    // gives the other batches INV1.
    shop.run("insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,PasselNO,InStockTotal,InVoiceNo) values (3,3,1,'P3',100,'INV9')");
    shop.run("update Stock set InVoiceNo='INV1' where Stock_ID<3");
    // There are five times: one second before kDay, its first second, mid-morning, its last
    // second, and one second after.
    const QString times[] = {QStringLiteral("2026-11-30 23:59:59"), QStringLiteral("2026-12-01 00:00:00"),
                             QStringLiteral("2026-12-01 09:30:00"), QStringLiteral("2026-12-01 23:59:59"),
                             QStringLiteral("2026-12-02 00:00:00")};
    int n = 0;
    // This loop writes 20 lines, with n from 1 to 20. The amount is 1.005 × (1 + n % 4) and the
    // out price 12.35 + n. Discount is 95 when n is a multiple of 3, a write-off occurs when n is
    // a multiple of 5, and the member is set on odd n. For n = 3 that gives 4.02 units at 15.35,
    // discount 95, no write-off, member 1.
    for (const QString &time : times) {
        for (int stock : {1, 2, 3, 9}) { // the ninth: a line whose batch and drug are gone
            ++n;
            shop.sell(QStringLiteral("B%1").arg(n), stock, 1.005 * (1 + n % 4), 12.35 + n, n % 3 ? 100 : 95, n % 5 == 0 ? 1 : 0, n % 2,
                      0, time);
        }
    }
    // Every seventh line by AutoIndex gets an in-price just above zero.
    shop.run("update SaleDetail set InPrice=0.004 where AutoIndex % 7 = 0");

    SalesSummaryInput input = shop.summary();
    // The times-of-day rows run from 09:00 to kDay's last second. This keeps the 09:30 and
    // last-second lines and drops the first-second one.
    if (!wholeDays) {
        input.start = QDateTime(kDay, QTime(9, 0));
        input.end = QDateTime(kDay, QTime(23, 59, 59));
    }
    input.ignoreTimeOfDay = wholeDays;
    input.mode = SalesSummaryInput::Mode(mode);
    input.writeOff = writeOff;
    input.userInvoiceNo = invoiceNo;
    input.salesDivisor = limMax;
    input.insurance = insurance;
    input.inPriceAboveZero = inPriceAboveZero;
    input.memberClass = memberClass;
    const Qt::SortOrder order = descending ? Qt::DescendingOrder : Qt::AscendingOrder;
    const QString sql = (cashier ? CashierSalesQuery::summaryStatement(input, order) : SalesSummaryQuery::statement(input, order)).text();

    // The expected statement is the same text with the sale-lines source, in both its forms,
    // replaced by the view's name.
    QString overView = sql;
    overView.replace(SalesSummaryQuery::saleLines(true).text(), QStringLiteral("ViewSaleRetail2"))
        .replace(SalesSummaryQuery::saleLines(false).text(), QStringLiteral("ViewSaleRetail2"));
    const QString a = QStringLiteral("A.");
    // Only the sales summary over whole days bounds the sale time this way. Its bounds are swapped
    // for the form built with true over the same input.
    if (!cashier && wholeDays)
        overView.replace(Rules::timeBounds(Rules::dayStart(kDay), Rules::dayEnd(kDay), false, a).text(),
                         Rules::timeBounds(input.start, input.end, true, a).text());
    // If no replacement matched, both statements would be the same text and the comparison would
    // pass on its own, so a change is required.
    QVERIFY2(overView != sql && overView.contains(QStringLiteral("ViewSaleRetail2")), qPrintable(sql));

    const ResultSet rows = shop.query(sql);
    const ResultSet expected = shop.query(overView);
    // More than one row is needed so that the order of the two drugs sharing a name is actually
    // compared.
    QVERIFY(expected.rowCount() > 1);
    QCOMPARE(rows.rowCount(), expected.rowCount());
    QCOMPARE(rows.columnCount(), expected.columnCount());
    // Every cell must match in order, so row order counts as much as the figures.
    for (int row = 0; row < rows.rowCount(); ++row) {
        for (int column = 0; column < rows.columnCount(); ++column)
            QCOMPARE(rows.value(row, column), expected.value(row, column));
    }
}

// The view summary lists only drugs that carry a commission (a rebate); the supplier summaries of
// the sales statistics and of the cashier statistics every drug, with 0 where there is none.
void TestRetailStatQueries::commissionMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("drugNo");
    QTest::addColumn<QList<double>>("bySupplier");
    QTest::newRow("提成") << int(SalesSummaryInput::Mode::Commission) << QStringLiteral("提成") << QStringLiteral("0101")
                        << QList<double>{1.0, 0.0};
    QTest::newRow("返利") << int(SalesSummaryInput::Mode::Rebate) << QStringLiteral("返利") << QStringLiteral("0201")
                        << QList<double>{0.0, 0.6};
}

void TestRetailStatQueries::commissionMode()
{
    QFETCH(int, mode);
    QFETCH(QString, title);
    QFETCH(QString, drugNo);
    QFETCH(QList<double>, bySupplier);
    Shop shop;
    // Each drug sells 2 units at 10. The commission on drug 0101 is 2 × 0.5 = 1.0, and the rebate
    // on drug 0201 is 2 × 0.3 = 0.6.
    shop.sell(QStringLiteral("B1"), 1, 2, 10);
    shop.sell(QStringLiteral("B1"), 2, 2, 10);
    SalesSummaryInput input = shop.summary();
    input.mode = SalesSummaryInput::Mode(mode);
    const ResultSet view = shop.query(SalesSummaryQuery::statement(input));
    QCOMPARE(view.rowCount(), 1);
    QCOMPARE(view.value(0, view.columnIndex(QStringLiteral("DrugNo"))).toString(), drugNo);
    // The view's single row is the drug that carries the figure. Its expected value is taken from
    // the list by that drug's position.
    QCOMPARE(view.value(0, view.columnIndex(QStringLiteral("Gain"))).toDouble(), bySupplier.value(drugNo == QLatin1String("0101") ? 0 : 1));
    input.name = QStringLiteral("华东医药");
    input.supplierId = QStringLiteral("1");
    for (const Sql &sql : {SalesSummaryQuery::statement(input), CashierSalesQuery::summaryStatement(input)}) {
        const ResultSet rows = shop.query(sql); // by name, then pinyin code: 0101 before 0201
        QCOMPARE(rows.rowCount(), 2);
        for (int row = 0; row < 2; ++row)
            QCOMPARE(rows.value(row, rows.columnIndex(QStringLiteral("Gain"))).toDouble(), bySupplier.at(row));
    }
    // The gain column's title follows the mode, and the last column's title names the supplier
    // once one is chosen.
    QCOMPARE(SalesSummaryQuery::gainTitle(input.mode), title);
    QCOMPARE(SalesSummaryQuery::lastColumnTitle(input), QStringLiteral("供应商"));
}

// A period of more lines than the list shows is cut to its first 15000, however few lines the
// other filters leave; the status text names the period's count.
void TestRetailStatQueries::lineListCappedForLargePeriod()
{
    Shop shop;
    shop.sell(QStringLiteral("B1"), 1, 1, 10);
    // Each pass copies every SaleDetail row, so 14 passes turn one line into 2^14 = 16384, and B2
    // makes 16385.
    for (int k = 0; k < 14; ++k)
        shop.run("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,OutPrice,Customer_ID,"
                 "Oper_ID,Discount,Rt) select Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,OutPrice,"
                 "Customer_ID,Oper_ID,Discount,Rt from SaleDetail");
    shop.sell(QStringLiteral("B2"), 2, 1, 8);
    const int count = shop.query(SaleLineList::countStatement(kDay, kDay)).value(0, 0).toInt();
    QCOMPARE(count, 16385);
    SaleLineInput input;
    input.start = kDay;
    input.end = kDay;
    // Given a period count above kLimit, the list statement returns exactly kLimit rows.
    QCOMPARE(shop.query(SaleLineList::statement(input, count)).rowCount(), SaleLineList::kLimit);
    // Renaming only B2's line lets the name filter leave exactly one line, though the period count
    // passed in still exceeds the limit.
    input.drugName = QStringLiteral("布洛");
    shop.run("update SaleDetail set DrugName='布洛芬' where Stock_ID=2");
    QCOMPARE(shop.query(SaleLineList::statement(input, count)).rowCount(), 1);
    QCOMPARE(SaleLineList::cappedMessage(count),
             QStringLiteral("提示：本时间段共计【16385】条记录，若查询结果大于15000,则仅显示前15000条记录！"));
    // Of these three calls, refused returns true only for 2 with 全部.
    QVERIFY(SaleLineList::refused(2, QStringLiteral("全部")));
    QVERIFY(!SaleLineList::refused(2, QStringLiteral("医保")));
    QVERIFY(!SaleLineList::refused(0, QStringLiteral("全部")));
}

void TestRetailStatQueries::deletion_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("failAtLog");
    QTest::addColumn<double>("stock");     // batch 1 afterwards
    QTest::addColumn<double>("pool");      // the opened pack afterwards
    QTest::addColumn<double>("trueMoney"); // the bill's cash row afterwards
    QTest::addColumn<double>("consume");
    QTest::addColumn<double>("receive");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<double>("firstLine"); // the units of bill B1's first line (a return's are below 0)
    // Bill B1: 2 units at 10 with 90 % (18.00) and 1 at 10 (10.00), 28.00 due. Member bill B2 on
    // account: due 28.00, paid 20.00, 8.00 owed. Split sale B3: 4 pieces at 1.00 from pack 1.
    QTest::newRow("walk-in whole pack") << "walkIn" << false << 102.0 << 6.0 << 10.0 << 100.0 << 30.0
                                        << QStringLiteral("★删除了销售记录：阿莫西林") << 2.0;
    // Consume drops by the line's 18.00 to 82, and Receive goes from 30 to 22.
    QTest::newRow("member on account") << "member" << false << 102.0 << 6.0 << 10.0 << 82.0 << 22.0
                                       << QStringLiteral("★删除了销售记录：阿莫西林") << 2.0;
    // A return line's amounts are below 0: taking them off the bill and the member's figures
    // subtracts a negative number.
    QTest::newRow("member's return line") << "member" << false << 98.0 << 6.0 << 10.0 << 118.0 << 30.0
                                          << QStringLiteral("★删除了销售记录：阿莫西林") << -2.0;
    // Deleting the SaleDetail copy of a split sale returns nothing to the batch or the pack and
    // leaves the bill at 4. deleteSaleLine reports this case with true.
    QTest::newRow("split copy only deleted") << "splitCopy" << false << 100.0 << 6.0 << 4.0 << 100.0 << 30.0
                                             << QStringLiteral("★删除了销售记录销售明细(拆零药)：阿莫西林") << 2.0;
    // Reversing the split line returns its 4 pieces to the pack (6 → 10) and its 4.00 to the bill,
    // while the SaleDetail copy stays.
    QTest::newRow("split line reversed") << "splitLine" << false << 100.0 << 10.0 << 0.0 << 100.0 << 30.0
                                         << QStringLiteral("★删除了销售记录拆零明细(拆零药)：阿莫西林") << 2.0;
    // With OperLog dropped, the deletion throws DataError and every figure stays as seeded,
    // including the bill's 28.00 and the member entry's 28.00.
    QTest::newRow("failure at the log row") << "member" << true << 100.0 << 6.0 << 28.0 << 100.0 << 30.0 << QString() << 2.0;
}

void TestRetailStatQueries::deletion()
{
    QFETCH(QString, line);
    QFETCH(bool, failAtLog);
    QFETCH(double, stock);
    QFETCH(double, pool);
    QFETCH(double, trueMoney);
    QFETCH(double, consume);
    QFETCH(double, receive);
    QFETCH(QString, memo);
    QFETCH(double, firstLine);
    Shop shop;
    shop.run("update SaleDetail set DrugName='阿莫西林'");
    // Pack 1 of batch 1 holds 6 pieces at 1.00.
    shop.run("insert into PartStockInfo (Stock_ID,Part_ID,OutPrice,StockAmount) values (1,1,1,6)");
    const int customer = line == QLatin1String("member") ? 1 : 0;
    const QString bill = line.startsWith(QLatin1String("split")) ? QStringLiteral("B3") : QStringLiteral("B1");
    if (bill == QLatin1String("B1")) {
        shop.sell(bill, 1, firstLine, 10, 90, firstLine < 0 ? 1 : 0, customer);
        shop.sell(bill, 1, 1, 10, 100, 0, customer);
        // due is firstLine × 10 × 0.9 + 10: 28 for 2 units, −8 for a return of 2.
        const double due = firstLine * 9 + 10;
        // saleMoney is the amount before discount. A member paid 20, anyone else exactly the
        // amount due.
        shop.run(QStringLiteral("insert into SaleTotal (sale_id,saleMoney,trueMoney,ShouMoney,ZhaoMoney) values ('B1',%1,%2,%3,0)")
                     .arg(firstLine * 10 + 10).arg(due).arg(customer ? 20 : due));
        if (customer)
            shop.run(QStringLiteral("insert into CustomerDetail (Customer_ID,TotalMoney,Sale_ID) values (1,%1,'B1')").arg(due));
    } else {
        // The split sale's SaleDetail copy points at pack 1 through PartStock_ID, and its
        // PartSaleDetail line follows.
        shop.sell(bill, 1, 4, 1, 100, 0, 0, 1);
        shop.run("insert into PartSaleDetail (Sale_ID,SaleTime,PartStock_ID,Stock_ID,Part_Id,DrugName,SaleAmount,InPrice,OutPrice,"
                 "Customer_ID,Oper_ID,Discount) values ('B3','2026-12-01 10:00:00',1,1,1,'阿莫西林',4,0.5,1,0,'741',100)");
        shop.run("insert into SaleTotal (sale_id,saleMoney,trueMoney,ShouMoney,ZhaoMoney) values ('B3',4,4,4,0)");
    }
    // Names are set once the bill's lines exist, so the log memo can name the drug.
    shop.run("update SaleDetail set DrugName='阿莫西林'");
    // Without OperLog the log write fails, which lets the failAtLog row check that no earlier
    // change survives.
    if (failAtLog)
        shop.run("drop table OperLog");
    const int before = shop.query(QStringLiteral("select count(*) from SaleDetail")).value(0, 0).toInt();
    SaleLineDeletion deletion(shop.set.connection(), QStringLiteral("管理员"));
    bool splitCopy = false;
    bool failed = false;
    try {
        if (line == QLatin1String("splitLine"))
            deletion.deleteSplitPackLine(1);
        else
            splitCopy = deletion.deleteSaleLine(1);
    } catch (const DataError &) {
        failed = true;
    }
    // Only the dropped log table makes the deletion throw.
    QCOMPARE(failed, failAtLog);
    QCOMPARE(splitCopy, line == QLatin1String("splitCopy"));
    const int lines = shop.query(QStringLiteral("select count(*) from SaleDetail")).value(0, 0).toInt();
    // Whole-line and split-copy deletions remove one SaleDetail line. Reversing the split line, or
    // a failed deletion, leaves the count unchanged.
    QCOMPARE(lines, before - (failAtLog || line == QLatin1String("splitLine") ? 0 : 1));
    // PartSaleDetail keeps its one row on bill B3 unless the split line itself is reversed. Bill
    // B1 has none.
    QCOMPARE(shop.number(QStringLiteral("select count(*) from PartSaleDetail")), line.startsWith(QLatin1String("split")) ? (line == QLatin1String("splitLine") ? 0.0 : 1.0) : 0.0);
    QCOMPARE(shop.number(QStringLiteral("select InStockTotal from Stock where Stock_ID=1")), stock);
    QCOMPARE(shop.number(QStringLiteral("select StockAmount from PartStockInfo")), pool);
    QCOMPARE(shop.number(QStringLiteral("select trueMoney from SaleTotal")), trueMoney);
    QCOMPARE(shop.number(QStringLiteral("select Consume from Customer")), consume);
    QCOMPARE(shop.number(QStringLiteral("select Receive from Customer")), receive);
    if (customer)
        QCOMPARE(shop.number(QStringLiteral("select TotalMoney from CustomerDetail")), failAtLog ? 28.0 : 10.0);
    if (!failAtLog) {
        // The newest OperLog row must end with the memo for the deleted line.
        const QString logged = shop.query(QStringLiteral("select Memo from OperLog order by ADate desc")).value(0, 0).toString();
        QVERIFY2(logged.endsWith(memo), qPrintable(logged));
    }
}

void TestRetailStatQueries::splitSummaryAveragesPrice()
{
    Shop shop;
    // 2 pieces at 1.0 fall inside the 08:00–12:00 window, and a return of 1 at 1.5 falls at the
    // day's last second.
    shop.run("insert into PartSaleDetail (SaleTime,Stock_ID,Part_Id,DrugName,SaleAmount,InPrice,OutPrice,Discount,Oper_ID) "
             "values ('2026-12-01 09:00:00',1,1,'阿莫西林',2,0.5,1.0,100,'741')");
    shop.run("insert into PartSaleDetail (SaleTime,Stock_ID,Part_Id,DrugName,SaleAmount,InPrice,OutPrice,Discount,Oper_ID) "
             "values ('2026-12-01 23:59:59',1,1,'阿莫西林',-1,0.5,1.5,100,'741')");
    SplitPackInput input;
    input.start = QDateTime(kDay, QTime(8, 0));
    input.end = QDateTime(kDay, QTime(12, 0));
    QCOMPARE(shop.query(SplitPackSales::summaryStatement(input, false)).rowCount(), 1);
    // With true both lines count: 2 − 1 = 1 unit, and the out price is (1.0 + 1.5) / 2 = 1.25.
    const ResultSet r = shop.query(SplitPackSales::summaryStatement(input, true));
    QCOMPARE(r.rowCount(), 1);
    QCOMPARE(r.value(0, r.columnIndex(QStringLiteral("OutPrice"))).toDouble(), 1.25);
    QCOMPARE(r.value(0, r.columnIndex(QStringLiteral("SaleAmount"))).toDouble(), 1.0);
    // The line list also returns both lines, including the one after 12:00.
    QCOMPARE(shop.query(SplitPackSales::linesStatement(input)).rowCount(), 2);
}

// The total is the chosen cashier's; the reconciliation leaves out flagged headers and takes the
// amount before discount.
void TestRetailStatQueries::insuranceTotals()
{
    Shop shop;
    shop.run("insert into UserInfo (UserID,UserName) values ('800','小李')");
    shop.sell(QStringLiteral("B1"), 1, 2, 10, 90);
    // Only B1 exists at this point, so it alone moves to cashier 800, while B2, added next, stays
    // with 741.
    shop.run("update SaleDetail set Oper_ID='800'");
    shop.sell(QStringLiteral("B2"), 1, 1, 10);
    shop.run("insert into sale_yb_head (rq,sfr,ybzf,zje,xjzf,bz) values ('2026-12-01','800',12,18,6,NULL)");
    shop.run("insert into sale_yb_head (rq,sfr,ybzf,zje,xjzf,bz) values ('2026-12-01','800',5,5,0,'9')");
    SocketConnection &c = shop.set.connection();
    const QString p = QStringLiteral("UserQry");
    // 28 covers both cashiers: B1's 18 (2 × 10 at 90) and B2's 10. Cashier 800 alone has 18, or 20
    // with the flag, the amount before discount. The next day has nothing.
    QCOMPARE(DailySalesStatistics::salesTotal(c, p, kDay, kDay, QStringLiteral("全部"), false), 28.0);
    QCOMPARE(DailySalesStatistics::salesTotal(c, p, kDay, kDay, QStringLiteral("800"), false), 18.0);
    QCOMPARE(DailySalesStatistics::salesTotal(c, p, kDay, kDay, QStringLiteral("800"), true), 20.0);
    QCOMPARE(DailySalesStatistics::salesTotal(c, p, kDay.addDays(1), kDay.addDays(1), QString(), false), 0.0);
    const ResultSet all = shop.query(DailySalesStatistics::insuranceStatement(kDay, kDay, QStringLiteral("800"), false));
    QCOMPARE(all.rowCount(), 1);
    // 17 sums both headers' ybzf, 12 + 5. The reconciled form drops the header with bz '9',
    // leaving 12.
    QCOMPARE(all.value(0, all.columnIndex(QStringLiteral("ybzf"))).toDouble(), 17.0);
    const ResultSet reconciled = shop.query(DailySalesStatistics::insuranceStatement(kDay, kDay, QStringLiteral("800"), true));
    QCOMPARE(reconciled.value(0, reconciled.columnIndex(QStringLiteral("ybzf"))).toDouble(), 12.0);
}

void TestRetailStatQueries::ordinaryStatisticsCountWriteOffs()
{
    Shop shop;
    shop.sell(QStringLiteral("B1"), 1, 3, 10);
    shop.sell(QStringLiteral("B2"), 1, -1, 10, 100, 1, 0, 0, QStringLiteral("2026-12-01 18:00:00"));
    shop.sell(QStringLiteral("B3"), 1, 5, 10, 100, 0, 0, 0, QStringLiteral("2026-12-02 09:00:00"));
    // B3 alone gets pay code 2, on the following day.
    shop.run("update SaleDetail set PayCode='2' where Sale_ID='B3'");
    const ResultSet r = shop.query(DailySalesStatistics::ordinaryStatement(kDay, kDay.addDays(1), QString(), QStringLiteral("全部"), QString()));
    QCOMPARE(r.rowCount(), 2);
    // 20 is kDay's 30 less the write-off's 10.
    QCOMPARE(r.value(0, r.columnIndex(QStringLiteral("zje"))).toDouble(), 20.0);
    const ResultSet byPay = shop.query(DailySalesStatistics::ordinaryStatement(kDay, kDay.addDays(1), QStringLiteral("2"), QString(), QString()));
    QCOMPARE(byPay.rowCount(), 1);
    // Only B3's 5 × 10 carries pay code 2.
    QCOMPARE(byPay.value(0, byPay.columnIndex(QStringLiteral("zje"))).toDouble(), 50.0);
}

QWN_TEST_GUILESS_MAIN(TestRetailStatQueries)
#include "tst_retailstatqueries.moc"
