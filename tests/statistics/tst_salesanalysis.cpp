/*
 * Checks the SQL built by SalesAnalysis and TaxRateStatistics by running each statement against a
 * seeded account set and comparing the rows it returns. Shop seeds three drugs at the tax rates
 * 13, 0 and 17, two suppliers, three batches with their purchase bills dated before the range, and
 * six sale lines over the three days from kFirst to kLast. rows() flattens a result into
 * "key|value" pairs and total() sums one column, so each expectation is one short string or
 * number. Data-driven tests vary one input field at a time from the defaults that days() and
 * taxSales() return.
 */
#include "data/DataError.h"
#include "statistics/SalesAnalysis.h"
#include "statistics/TaxRateStatistics.h"
#include "tests/support/AccountSetFixture.h"
#include "wire/ResultSet.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;
using Rules = SalesStatisticsRules;

namespace {

const QString kCommand = QStringLiteral("CommandQry");
const QDate kFirst(2026, 12, 1);
const QDate kLast(2026, 12, 3);

// Two drugs of two suppliers and makers, one taxed at 13 %, their batches bought on two invoices,
// sold over three days; one line written off, one sold through the insurance program.
struct Shop
{
    test::AccountSetFixture set;

    Shop()
    {
        run("insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,Manufacturer,DrugType,DrugKind,ShlV) "
            "values ('3101','AMXL','阿莫西林','0.25g','华北制药','西药','处方药',13)");
        run("insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,Manufacturer,DrugType,DrugKind,ShlV) "
            "values ('0201','BLF','布洛芬','0.1g','中美史克','中成药','处方药',0)");
        run("insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,Manufacturer,DrugType,DrugKind,ShlV) "
            "values ('0501','ZP','赠品','1盒','某厂','其它','赠品',17)");
        run("insert into SupplyerInfo (Name) values ('华东医药')");
        run("insert into SupplyerInfo (Name) values ('国药控股')");
        // Batch 1 is drug 1 of supplier 1 on invoice H1; batches 2 and 3 are of supplier 2 on
        // invoice N, and batch 3, the free drug, has none on hand.
        batch(1, 1, 1, "H1", 100, "2026-11-20");
        batch(2, 2, 2, "N", 100, "2026-11-20");
        batch(3, 3, 2, "N", 0, "2026-11-20");
        // Sale lines: day, batch, quantity, write-off, pay way, till (8) or insurance program (NULL).
        sell("2026-12-01 10:00:00", 1, 2, "0");
        sell("2026-12-01 11:00:00", 2, 1, "1");
        sell("2026-12-02 09:00:00", 1, 1, "0", 2);
        sell("2026-12-02 15:00:00", 2, 1, "0", 1, "NULL");
        sell("2026-12-03 09:00:00", 2, 3, "0");
        sell("2026-12-03 09:30:00", 3, 1, "0", 1, "'8'", 0);
    }
    void run(const char *sql) { run(QString::fromUtf8(sql)); }
    void run(const QString &sql) { set.connection().execute(kCommand, sql); }
    // Writes the batch into Stock at cost 5 and price 10 in the 药库 cabinet, plus its purchase bill
    // of 100 units at 5 in StockInfo with the id "RK" plus the batch id.
    void batch(int id, int drug, int supplier, const char *invoice, double onHand, const char *day)
    {
        run(QStringLiteral("insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,InVoiceNo,InStockTotal,InPrice,RetailMoney,CabinetName) "
                           "values (%1,%2,%3,'%4',%5,5,10,'药库')")
                .arg(id).arg(drug).arg(supplier).arg(QLatin1String(invoice)).arg(onHand));
        run(QStringLiteral("insert into StockInfo (Stock_ID,InStock_ID,Drug_ID,Supplyer_ID,InStockTime,InVoiceNo,InStockTotal,InPrice,"
                           "InStockMoney,RetailMoney) values (%1,'RK%1',%2,%3,'%4','%5',100,5,500,10)")
                .arg(id).arg(drug).arg(supplier).arg(QLatin1String(day), QLatin1String(invoice)));
    }
    // The batch id is used as the drug id too, so batch n sells drug n; cost is half the price, 5
    // against 10 by default and 0 against 0 for the free line.
    void sell(const char *time, int stock, double amount, const char *rt, int payCode = 1, const char *saleOnce = "'8'",
              double price = 10)
    {
        run(QStringLiteral("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,OutPrice,"
                           "Customer_ID,Oper_ID,Discount,Rt,PayCode) values ('XS','%1',%2,%2,'药',%3,%4,%5,%6,0,'741',100,%7,%8)")
                .arg(QLatin1String(time)).arg(stock).arg(amount).arg(QLatin1String(saleOnce)).arg(price / 2).arg(price)
                .arg(QLatin1String(rt)).arg(payCode));
    }
    // A failing statement is logged with its text before the error is thrown on, so a broken
    // statement shows its SQL in the output.
    ResultSet query(const Sql &sql)
    {
        try {
            return set.connection().query(QStringLiteral("UserQry"), sql);
        } catch (const DataError &error) {
            qWarning("%s\n%s", error.what(), qPrintable(sql.text()));
            throw;
        }
    }
    // The rows as "key|value;..." of two columns, numbers without trailing zeros.
    QString rows(const Sql &sql, const char *key, const char *value)
    {
        const ResultSet r = query(sql);
        QStringList out;
        for (int row = 0; row < r.rowCount(); ++row)
            out << r.value(row, r.columnIndex(QLatin1String(key))).toString().left(10) + QLatin1Char('|')
                       + QString::number(r.value(row, r.columnIndex(QLatin1String(value))).toDouble());
        return out.join(QLatin1Char(';'));
    }
    // Sums one column over all rows; no rows give 0.
    double total(const Sql &sql, const char *column)
    {
        const ResultSet r = query(sql);
        double sum = 0;
        for (int row = 0; row < r.rowCount(); ++row)
            sum += r.value(row, r.columnIndex(QLatin1String(column))).toDouble();
        return sum;
    }
};

// The defaults cover the three seeded days with the member class "全部" and no other filter.
SalesAnalysisInput days()
{
    SalesAnalysisInput input;
    input.start = kFirst;
    input.end = kLast;
    input.memberClass = QStringLiteral("全部");
    return input;
}

TaxRateSalesInput taxSales()
{
    TaxRateSalesInput input;
    input.start = kFirst;
    input.end = kLast;
    return input;
}

} // namespace

class TestSalesAnalysis : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dayTable_data();
    void dayTable();
    void categoryAndKindTotals();
    void salesByTaxRate_data();
    void salesByTaxRate();
    void reconciliationWithoutInsuranceData();
    void purchasesByTaxRate_data();
    void purchasesByTaxRate();
    void stockByTaxRate();
};

void TestSalesAnalysis::dayTable_data()
{
    QTest::addColumn<SalesAnalysisInput>("input");
    QTest::addColumn<QString>("quantities");

    SalesAnalysisInput input = days();
    // Per day: 2 + 1 = 3 on the first (the write-off included), 1 + 1 = 2 on the second, 3 + 1 = 4
    // on the third.
    QTest::newRow("view, every line") << input << "2026-12-01|3;2026-12-02|2;2026-12-03|4";
    input.writeOff = Rules::WithoutWriteOffs;
    // Dropping the write-off leaves 2 on the first day.
    QTest::newRow("view without write-offs") << input << "2026-12-01|2;2026-12-02|2;2026-12-03|4";
    // Hiding invoice H1 removes batch 1 on top of the write-off, which empties the first day and
    // leaves 1 on the second.
    input.invoiceNo = QStringLiteral("H1");
    QTest::newRow("view, hidden invoice too") << input << "2026-12-02|1;2026-12-03|4";
    input.name = QStringLiteral("全部");
    QTest::newRow("全部 reads the sale lines: no write-off, no hidden invoice")
        << input << "2026-12-01|3;2026-12-02|2;2026-12-03|4";
    // The prefix 31 matches only drug 3101, sold by supplier 1: 2 units on the first day and 1 on
    // the second.
    input.name = QStringLiteral("华东医药");
    input.supplierId = QStringLiteral("1");
    input.drugNo = QStringLiteral("31");
    QTest::newRow("a supplier with a number prefix") << input << "2026-12-01|2;2026-12-02|1";
    // The prefix 02 belongs to 布洛芬, which supplier 1 never sold, so no rows.
    input.drugNo = QStringLiteral("02");
    QTest::newRow("a prefix the supplier never sold") << input << "";
    input = days();
    // 中美史克 makes 布洛芬: its write-off on the first day, then 1 and 3 units.
    input.name = QStringLiteral("中美史克");
    input.nameKind = SalesAnalysisInput::NameKind::Maker;
    QTest::newRow("a maker") << input << "2026-12-01|1;2026-12-02|1;2026-12-03|3";
    input = days();
    input.card = QStringLiteral("nobody's card");
    QTest::newRow("a card of nobody") << input << "";
    input = days();
    input.memberClass = QStringLiteral("无此人");
    QTest::newRow("a member name of nobody") << input << "";
    for (int limMax : {1, 2}) {
        input = days();
        // Both limMax values are expected to give the same rows.
        input.divisor = Rules::divisor(limMax);
        // Lines below two units drop out, and with them the day of single units.
        QTest::addRow("report divisor %d", limMax) << input << "2026-12-01|1;2026-12-03|1";
    }
}

void TestSalesAnalysis::dayTable()
{
    QFETCH(SalesAnalysisInput, input);
    QFETCH(QString, quantities);
    Shop shop;
    QCOMPARE(shop.rows(SalesAnalysis::dayStatement(input), "SaleTime", "SaleAmount"), quantities);
}

void TestSalesAnalysis::categoryAndKindTotals()
{
    Shop shop;
    CategoryTotalsInput input;
    input.start = kFirst;
    input.end = kLast;
    // Grouped by drug type first, then by kind.
    const Sql a = SalesAnalysis::categoryStatement(input);
    input.by = CategoryTotalsInput::By::Kind;
    const Sql b = SalesAnalysis::categoryStatement(input);
    // 其它 is the free line; 西药 is 阿莫西林, 2 + 1; 中成药 is 布洛芬, 1 + 1 + 3 with the write-off.
    QCOMPARE(shop.rows(a, "DrugType", "SaleAmount"), QStringLiteral("其它|1;西药|3;中成药|5"));
    // 处方药 is 3 + 5 = 8 units across both drugs; 赠品 the free line.
    QCOMPARE(shop.rows(b, "DrugType", "SaleAmount"), QStringLiteral("处方药|8;赠品|1"));
    QCOMPARE(shop.total(a, "TotalMoney"), shop.total(b, "TotalMoney"));
    // [A] costs the purchases with their tax, [B] as booked: 13 % on three units bought at 5.
    QCOMPARE(shop.total(b, "Gain") - shop.total(a, "Gain"), 1.95);
    QCOMPARE(shop.total(a, "CB") - shop.total(b, "CB"), 1.95);

    // Pay code 2 matches only the second-day sale of batch 1, one unit of a 处方药 drug.
    input.payCode = QStringLiteral("2");
    QCOMPARE(shop.rows(SalesAnalysis::categoryStatement(input), "DrugType", "SaleAmount"), QStringLiteral("处方药|1"));
    // A pay code with text after the number gives no rows, not all of them.
    input.payCode = QStringLiteral("2 or 1=1");
    QCOMPARE(shop.rows(SalesAnalysis::categoryStatement(input), "DrugType", "SaleAmount"), QString());
}

void TestSalesAnalysis::salesByTaxRate_data()
{
    QTest::addColumn<TaxRateSalesInput>("input");
    QTest::addColumn<QString>("quantities");
    QTest::addColumn<QString>("margins");

    TaxRateSalesInput input = taxSales();
    // The free line of the 17 % rate has neither amount nor profit: its margin is 0.
    QTest::newRow("every line, the insurance program's too") << input << "0|5;13|3;17|1" << "0|50;13|43.5;17|0";
    // Only the line with a NULL SaleOnce counts as an insurance-program sale: one unit of 布洛芬.
    input.insurance = QStringLiteral("医保药品");
    QTest::newRow("医保药品") << input << "0|1" << "0|50";
    input.insurance = QStringLiteral("非医保药品");
    QTest::newRow("非医保药品") << input << "0|4;13|3;17|1" << "0|50;13|43.5;17|0";
    input = taxSales();
    input.writeOff = Rules::WithoutWriteOffs;
    input.drugNo = QStringLiteral("02");
    // Without the write-off 布洛芬 has 5 − 1 = 4 units.
    QTest::newRow("without write-offs, a number prefix") << input << "0|4" << "0|50";
    input = taxSales();
    input.invoiceNo = QStringLiteral("N");
    // Hiding invoice N drops batches 2 and 3, leaving the 13 % drug.
    QTest::newRow("hidden invoice") << input << "13|3" << "13|43.5";
}

void TestSalesAnalysis::salesByTaxRate()
{
    QFETCH(TaxRateSalesInput, input);
    QFETCH(QString, quantities);
    QFETCH(QString, margins);
    Shop shop;
    const Sql sql = TaxRateStatistics::salesStatement(input);
    QCOMPARE(shop.rows(sql, "shlv", "SaleAmount"), quantities);
    QCOMPARE(shop.rows(sql, "shlv", "mll"), margins);
}

void TestSalesAnalysis::reconciliationWithoutInsuranceData()
{
    Shop shop;
    TaxRateSalesInput input = taxSales();
    // Only one row, at rate 0.
    QCOMPARE(shop.rows(TaxRateStatistics::reconciliationStatement(input), "shlv", "TotalMoney"), QStringLiteral("0|10"));
    // Without the view ViewshlvGain2 the statement fails, so it depends on that view.
    shop.run("drop view ViewshlvGain2");
    QVERIFY_THROWS_EXCEPTION(DataError, shop.query(TaxRateStatistics::reconciliationStatement(input)));
}

void TestSalesAnalysis::purchasesByTaxRate_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("quantities");
    // The Lines value travels as an int through the test data and is cast back below.
    QTest::addRow("全部") << int(TaxRatePurchaseInput::Lines::All) << "13|8";
    QTest::addRow("进货统计") << int(TaxRatePurchaseInput::Lines::Purchases) << "13|10";
    QTest::addRow("退货统计") << int(TaxRatePurchaseInput::Lines::Returns) << "13|-2";
}

void TestSalesAnalysis::purchasesByTaxRate()
{
    QFETCH(int, lines);
    QFETCH(QString, quantities);
    Shop shop;
    // A bill on the range's last day counts; one the day before the range does not.
    shop.run("insert into StockInfo (Stock_ID,InStock_ID,Drug_ID,InStockTime,InStockTotal,InPrice,InStockMoney,RetailMoney) "
             "values (10,'RK10',1,'2026-12-03',10,5,50,10)");
    shop.run("insert into StockInfo (Stock_ID,InStock_ID,Drug_ID,InStockTime,InStockTotal,InPrice,InStockMoney,RetailMoney) "
             "values (11,'CT11',1,'2026-12-02',-2,5,-10,10)");
    shop.run("insert into StockInfo (Stock_ID,InStock_ID,Drug_ID,InStockTime,InStockTotal,InPrice,InStockMoney,RetailMoney) "
             "values (12,'RK12',1,'2026-11-30',7,5,35,10)");
    TaxRatePurchaseInput input;
    input.start = kFirst;
    input.end = kLast;
    input.category = input.category2 = input.kind = QStringLiteral("全部");
    // 全部 counts both bills of the range, 10 − 2 = 8; 进货统计 only the 10 received; 退货统计 only the
    // return of −2.
    input.lines = TaxRatePurchaseInput::Lines(lines);
    QCOMPARE(shop.rows(TaxRateStatistics::purchaseStatement(input), "shlv", "InstockTotal"), quantities);
}

void TestSalesAnalysis::stockByTaxRate()
{
    Shop shop;
    // With batch 2 at −1 and batch 3 at 0, neither has stock left.
    shop.run("update Stock set InStockTotal=-1 where Stock_ID=2");
    TaxRateStockInput input;
    input.category = input.category2 = input.kind = QStringLiteral("全部");
    // Only the 13 % batch has stock left: 100 bought at 5, priced at 10.
    const Sql sql = TaxRateStatistics::stockStatement(input);
    QCOMPARE(shop.rows(sql, "shlv", "InstockTotal"), QStringLiteral("13|100"));
    // Cost with tax is 100 × 5 × 1.13 = 565, and the gain is 100 × 10 − 565 = 435.
    QCOMPARE(shop.rows(sql, "shlv", "shlvcost"), QStringLiteral("13|565"));
    QCOMPARE(shop.rows(sql, "shlv", "Gain2"), QStringLiteral("13|435"));
    // The batches are all in 药库, so the cabinet 门店 matches none of them.
    input.cabinet = QStringLiteral("门店");
    QCOMPARE(shop.rows(TaxRateStatistics::stockStatement(input), "shlv", "InstockTotal"), QString());
}

// Runs without a GUI application, as these tests only build and run statements.
QWN_TEST_GUILESS_MAIN(TestSalesAnalysis)
#include "tst_salesanalysis.moc"
