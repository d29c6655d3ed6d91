/*
 * Checks SalesStatisticsRules, which builds SQL fragments and values for the sales statistics,
 * together with the database views those fragments run over, without any window. Each test seeds a
 * fresh Shop with two drugs, two batches and one member, then inserts sale lines through sell. It
 * then runs a fragment either inside a full query or through count, which appends conditions after
 * "select count(*) from viewSaleRetail2 where 1=1". Condition helpers such as pinyinCondition
 * return text that begins with " and ". timeBounds does not, so its test adds the " and " itself.
 */
#include "tests/support/AccountSetFixture.h"
#include "statistics/SalesStatisticsRules.h"
#include "wire/ResultSet.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

#include <utility>

using namespace qwn;
using Rules = SalesStatisticsRules;

namespace {

// Writes go through the command connection name, reads through the query one.
const QString kCommand = QStringLiteral("CommandQry");
const QString kQuery = QStringLiteral("UserQry");

// One account set with two drugs (tax rate 13 and an empty one), a batch of each (the second on
// hidden invoice "H1", the first without invoice code) and no sales yet.
struct Shop
{
    test::AccountSetFixture set;

    Shop()
    {
        // Drug 1 carries commission 0.5, rebate 0.2, region 一区, shelf A1 and class 1, which the
        // fallback, line-measure and filter tests read.
        run("insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,ShlV,DeDuctMoney,ReturnMoney,QuYu,ShelfNumber,cflb) "
            "values ('0101','AMXL','阿莫西林','0.25g',13,0.5,0.2,'一区','A1',1)");
        run("insert into DrugInfo (DrugNo,PY_Code,DrugName,DrugSpec,ShlV) values ('0201','BLF','布洛芬','0.1g',NULL)");
        run("insert into SupplyerInfo (Name) values ('华东医药')");
        run("insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,PasselNO,InVoiceNo,InStockTotal) values (1,1,1,'P1',NULL,100)");
        run("insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,PasselNO,InVoiceNo,InStockTotal) values (2,2,1,'P2','H1',100)");
        run("insert into Customer (Name,InsureID) values ('张三','C001')");
    }
    void run(const char *sql) { set.connection().execute(kCommand, QString::fromUtf8(sql)); }
    void run(const QString &sql) { set.connection().execute(kCommand, sql); }
    ResultSet query(const Sql &sql) { return set.connection().query(kQuery, sql); }
    // saleOnce and rt are pasted as raw SQL. The default saleOnce therefore carries its own
    // quotes, and "NULL" stores a real null.
    void sell(int stock, int drug, double amount, double inPrice, double outPrice, double discount, const QString &rt,
              const QString &time = QStringLiteral("2026-12-01 10:00:00"), const QString &saleOnce = QStringLiteral("'8'"),
              int customer = 0)
    {
        run(QStringLiteral("insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,DrugName,SaleAmount,SaleOnce,InPrice,"
                           "OutPrice,Customer_ID,Oper_ID,Discount,Rt) values ('B1','%1',%2,%3,'x',%4,%5,%6,%7,%8,'741',%9,%10)")
                .arg(time).arg(stock).arg(drug).arg(amount).arg(saleOnce).arg(inPrice).arg(outPrice).arg(customer)
                .arg(discount).arg(rt));
    }
    // conditions must start with " and " or be empty, since they follow "where 1=1" directly.
    int count(const Sql &conditions)
    {
        return query(QStringLiteral("select count(*) from viewSaleRetail2 where 1=1") + conditions).value(0, 0).toInt();
    }
};

} // namespace

class TestSalesStatisticsRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lineMeasures_data();
    void lineMeasures();
    void lineWithoutBatchOrDrugStays();
    void batchFiguresFallBackToTheDrug_data();
    void batchFiguresFallBackToTheDrug();
    void splitPackMoneyAndGain();
    void divisorSummary_data();
    void divisorSummary();
    void marginOfGroupWithoutSales();
    void writeOffForms_data();
    void writeOffForms();
    void hiddenInvoiceAndInsurance();
    void endBoundSentInWholeSeconds();
    void customerNumber_data();
    void customerNumber();
    void filterTextsAreQuoted();
    void secondLevelCategoriesByTextCode();
};

void TestSalesStatisticsRules::lineMeasures_data()
{
    QTest::addColumn<int>("stock");
    QTest::addColumn<int>("drug");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("inPrice");
    QTest::addColumn<double>("outPrice");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("totalMoney");
    QTest::addColumn<double>("inTotalMoney");
    QTest::addColumn<double>("hshj");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("gain2");
    QTest::addColumn<double>("deduct");

    // 3 x 10.05 x 95% = 28.6425 -> 28.64; cost 3 x 6.3333 = 18.9999; with 13% tax 21.469887 -> 21.4699
    QTest::newRow("discount 95, tax 13") << 1 << 1 << 3.0 << 6.3333 << 10.05 << 95.0 << 28.64 << 18.9999 << 21.4699
                                         << 9.64 << 7.17 << 1.5;
    // An empty tax rate counts as 0, so the taxed cost equals the cost.
    QTest::newRow("tax rate empty") << 2 << 2 << 2.0 << 1.12345 << 3.0 << 100.0 << 6.0 << 2.2469 << 2.2469 << 3.75
                                    << 3.75 << 0.0;
    // A write-off line carries its negative quantity into every measure.
    QTest::newRow("write-off line") << 1 << 1 << -2.0 << 5.0 << 8.0 << 100.0 << -16.0 << -10.0 << -11.3 << -6.0 << -4.7
                                    << -1.0;
}

void TestSalesStatisticsRules::lineMeasures()
{
    QFETCH(int, stock);
    QFETCH(int, drug);
    QFETCH(double, amount);
    QFETCH(double, inPrice);
    QFETCH(double, outPrice);
    QFETCH(double, discount);
    Shop shop;
    // Rt is 1 for the negative write-off row and 0 otherwise.
    shop.sell(stock, drug, amount, inPrice, outPrice, discount, amount < 0 ? QStringLiteral("1") : QStringLiteral("0"));
    const ResultSet r = shop.query(QStringLiteral(
        "select TotalMoney,inTotalMoney,hshj,gain,gain2,DeDuctMoney,InVoiceNo,ST,SaleTime from viewSaleRetail2"));
    QCOMPARE(r.rowCount(), 1);
    QTEST(r.value(0, 0).toDouble(), "totalMoney");
    QTEST(r.value(0, 1).toDouble(), "inTotalMoney");
    QTEST(r.value(0, 2).toDouble(), "hshj");
    QTEST(r.value(0, 3).toDouble(), "gain");
    QTEST(r.value(0, 4).toDouble(), "gain2");
    QTEST(r.value(0, 5).toDouble(), "deduct");
    // ST keeps the full time to the second while SaleTime holds only the day.
    QCOMPARE(r.value(0, 7).toString().left(19), QStringLiteral("2026-12-01 10:00:00"));
    QCOMPARE(r.value(0, 8).toString(), QStringLiteral("2026-12-01"));
}

void TestSalesStatisticsRules::batchFiguresFallBackToTheDrug_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("batch"); // the batch's own value as the statement writes it
    QTest::addColumn<double>("read");
    // The drug carries commission 0.5, rebate 0.2 and trade price 9.
    for (const auto &[column, drug] : {std::pair{"DeDuctMoney", 0.5}, std::pair{"ReturnMoney", 0.2}, std::pair{"TradePrice", 9.0}}) {
        QTest::addRow("%s of a stock-in batch (none of its own)", column) << QString::fromLatin1(column) << QStringLiteral("NULL") << drug;
        QTest::addRow("%s of a batch with 0", column) << QString::fromLatin1(column) << QStringLiteral("0") << drug;
        QTest::addRow("%s of a transferred batch (its own)", column) << QString::fromLatin1(column) << QStringLiteral("0.7") << 0.7;
    }
}

// A stock-in writes commission, rebate and trade price to the drug, a transfer to the batch it
// makes: the statistics read the batch's own figure where it has one, else its drug's.
void TestSalesStatisticsRules::batchFiguresFallBackToTheDrug()
{
    QFETCH(QString, column);
    QFETCH(QString, batch);
    QFETCH(double, read);
    Shop shop;
    shop.run(QStringLiteral("update DrugInfo set TradePrice=9 where Drug_ID=1"));
    // batch is pasted unquoted, so "NULL" stores a null and the others store numbers.
    shop.run(QStringLiteral("update Stock set %1=%2 where Stock_ID=1").arg(column, batch));
    // batchValue's expression is read over Stock joined with its drug, the same join the
    // statistics use.
    const ResultSet sold = shop.query(QStringLiteral("select ") + Rules::batchValue(column)
                                      + QStringLiteral(" from Stock join DrugInfo on DrugInfo.Drug_ID=Stock.Drug_ID where Stock_ID=1"));
    QCOMPARE(sold.value(0, 0).toDouble(), read);
    if (column != QLatin1String("TradePrice")) // the stock valuation's view
        QCOMPARE(shop.query(QStringLiteral("select %1 from ViewStockTotal_OK where stock_id=1").arg(column)).value(0, 0).toDouble(), read);
}

void TestSalesStatisticsRules::lineWithoutBatchOrDrugStays()
{
    Shop shop;
    // Neither stock 77 nor drug 99 exists. The line still appears, with the drug and batch columns
    // null and the taxed cost equal to the cost 2, since no tax rate applies.
    shop.sell(77, 99, 1, 2, 5, 100, QStringLiteral("NULL"));
    const ResultSet r = shop.query(QStringLiteral("select TotalMoney,hshj,DrugNo,PasselNo,shlv from viewSaleRetail2"));
    QCOMPARE(r.rowCount(), 1);
    QCOMPARE(r.value(0, 0).toDouble(), 5.0);
    QCOMPARE(r.value(0, 1).toDouble(), 2.0);
    QVERIFY(r.value(0, 2).isNull());
    QVERIFY(r.value(0, 3).isNull());
    // The older retail view keeps the orphan line as well.
    QCOMPARE(shop.query(QStringLiteral("select count(*) from ViewSaleRetail")).value(0, 0).toInt(), 1);
}

void TestSalesStatisticsRules::splitPackMoneyAndGain()
{
    Shop shop;
    shop.run("insert into DrugPart (Drug_ID,PartName,PartSpec,PartAmount,PartUnit) values (1,'阿莫西林','粒',24,'粒')");
    // The part sale points at stock 1, whose batch P1 and supplier 华东医药 the view reads back.
    shop.run("insert into PartSaleDetail (Sale_ID,SaleTime,PartStock_ID,Stock_ID,Part_Id,DrugName,SaleAmount,InPrice,"
             "OutPrice,Oper_ID,Discount) values ('B1','2026-12-01 10:00:00',1,1,5,'x',3,0.2,0.555,'741',90)");
    const ResultSet r = shop.query(QStringLiteral("select Money,Gain,PartUnit,PasselNO,Name from ViewPartSaleDetail"));
    QCOMPARE(r.rowCount(), 1);
    // 3 x 0.555 x 90% = 1.4985 -> 1.50; the profit takes the rounded amount less the cost 0.6.
    QCOMPARE(r.value(0, 0).toDouble(), 1.5);
    QCOMPARE(r.value(0, 1).toDouble(), 0.9);
    QCOMPARE(r.value(0, 2).toString(), QStringLiteral("粒"));
    QCOMPARE(r.value(0, 3).toString(), QStringLiteral("P1"));
    QCOMPARE(r.value(0, 4).toString(), QStringLiteral("华东医药"));
}

void TestSalesStatisticsRules::divisorSummary_data()
{
    QTest::addColumn<int>("limMax");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("money");

    // Lines of 1 and 3 units at 10.00 and a write-off of 2 units.
    QTest::newRow("none") << 0 << 0 << 2.0 << 20.0;
    // divisor maps 0 to 0, 1 and 2 to 2, 3 to 3, 7 to 7 and 8 to 0. With a divisor, the figures
    // match the 3-unit line alone: 30 over 2 gives 15, and 3 units over 2 give a whole 1.
    QTest::newRow("1 halves") << 1 << 2 << 1.0 << 15.0;
    QTest::newRow("2 halves") << 2 << 2 << 1.0 << 15.0;
    QTest::newRow("3 divides by 3") << 3 << 3 << 1.0 << 10.0;
    QTest::newRow("7 divides by 7") << 7 << 7 << 0.0 << 0.0;
    QTest::newRow("8 is no divisor") << 8 << 0 << 2.0 << 20.0;
}

void TestSalesStatisticsRules::divisorSummary()
{
    QFETCH(int, limMax);
    QFETCH(int, divisor);
    QCOMPARE(Rules::divisor(limMax), divisor);
    Shop shop;
    shop.sell(1, 1, 1, 4, 10, 100, QStringLiteral("0"));
    shop.sell(1, 1, 3, 4, 10, 100, QStringLiteral("0"));
    shop.sell(1, 1, -2, 4, 10, 100, QStringLiteral("1"));
    // Column 0 of the measure list is the quantity and column 1 the money.
    const ResultSet r = shop.query(QStringLiteral("select ") + Rules::measureList(divisor, {QStringLiteral("TotalMoney")}, true)
                                   + QStringLiteral(" from viewSaleRetail2 As A where 1=1")
                                   + Rules::divisorRowCondition(divisor));
    QCOMPARE(r.rowCount(), 1);
    QTEST(r.value(0, 0).toDouble(), "amount");
    QTEST(r.value(0, 1).toDouble(), "money");
}

void TestSalesStatisticsRules::marginOfGroupWithoutSales()
{
    Shop shop;
    shop.sell(1, 1, 1, 4, 10, 100, QStringLiteral("0"));
    // The sale and its write-off cancel, leaving a group with no net sales.
    shop.sell(1, 1, -1, 4, 10, 100, QStringLiteral("1"));
    const ResultSet r = shop.query(QStringLiteral("select ") + Rules::measureList(0, {QStringLiteral("TotalMoney")}, true)
                                   + QStringLiteral(" from viewSaleRetail2 As A"));
    // Columns 1 and 2 of the measure list must come out as 0 for such a group.
    QCOMPARE(r.value(0, 1).toDouble(), 0.0);
    QCOMPARE(r.value(0, 2).toDouble(), 0.0);
}

void TestSalesStatisticsRules::writeOffForms_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("lines");

    // A normal line, a line later returned (2) and the write-off line itself (1).
    QTest::newRow("all lines") << 0 << int(Rules::FormA) << 3;
    QTest::newRow("without write-offs, form A") << 1 << int(Rules::FormA) << 1;
    QTest::newRow("without write-offs, form B") << 1 << int(Rules::FormB) << 2;
    QTest::newRow("only write-offs") << 2 << int(Rules::FormB) << 1;
}

void TestSalesStatisticsRules::writeOffForms()
{
    Shop shop;
    shop.sell(1, 1, 1, 4, 10, 100, QStringLiteral("NULL"));
    shop.sell(1, 1, 2, 4, 10, 100, QStringLiteral("2"));
    shop.sell(1, 1, -2, 4, 10, 100, QStringLiteral("1"));
    QFETCH(int, item);
    QFETCH(int, form);
    // item and form are turned back into the rule's types and appended as a condition to count.
    QTEST(shop.count(Rules::writeOffCondition(item, Rules::WriteOffForm(form))), "lines");
    // Text that is not a number gives item 0, the one keeping every line.
    QCOMPARE(Rules::writeOffItemFromText(QStringLiteral("x")), 0);
    QCOMPARE(Rules::writeOffItemFromText(QStringLiteral("2")), 2);
}

void TestSalesStatisticsRules::hiddenInvoiceAndInsurance()
{
    Shop shop;
    shop.sell(1, 1, 1, 4, 10, 100, QStringLiteral("0"));                                            // no invoice code
    shop.sell(2, 2, 1, 4, 10, 100, QStringLiteral("0"));                                            // hidden invoice H1
    // A later line of the hidden-invoice batch with a null saleOnce.
    shop.sell(2, 2, 1, 4, 10, 100, QStringLiteral("0"), QStringLiteral("2026-12-01 11:00:00"), QStringLiteral("NULL"));
    QCOMPARE(shop.count(Rules::hiddenInvoiceCondition(QString())), 3);
    // A batch without invoice code is left out as well while the condition applies.
    QCOMPARE(shop.count(Rules::hiddenInvoiceCondition(QStringLiteral("H1"))), 0);
    // With H2 the two H1 lines remain and only the invoice-less batch's line drops out, so 3 - 1 =
    // 2.
    QCOMPARE(shop.count(Rules::hiddenInvoiceCondition(QStringLiteral("H2"))), 2);
    QCOMPARE(shop.count(Rules::insuranceCondition(QStringLiteral("医保"))), 1);
    QCOMPARE(shop.count(Rules::insuranceCondition(QStringLiteral("非医保"))), 2);
    // 全部 applies no insurance filter.
    QCOMPARE(shop.count(Rules::insuranceCondition(QStringLiteral("全部"))), 3);
}

void TestSalesStatisticsRules::endBoundSentInWholeSeconds()
{
    Shop shop;
    // A line at the next midnight, which the end bound must leave out.
    shop.sell(1, 1, 1, 4, 10, 100, QStringLiteral("0"), QStringLiteral("2026-12-02 00:00:00"));
    shop.sell(1, 1, 1, 4, 10, 100, QStringLiteral("0"), QStringLiteral("2026-12-01 23:59:59"));
    const QDateTime start(QDate(2026, 12, 1), QTime(0, 0));
    // dayEnd gives the last whole second of the day, as the expected bound text shows.
    const QDateTime end = Rules::dayEnd(QDate(2026, 12, 1));
    QCOMPARE(Rules::timeBounds(start, end, false), QStringLiteral("ST>='2026-12-01' and ST<='2026-12-01 23:59:59'"));
    QCOMPARE(shop.count(QStringLiteral(" and ") + Rules::timeBounds(start, end, false)), 1);
    // With the time of day ignored the day column counts whole days.
    QCOMPARE(shop.count(QStringLiteral(" and ") + Rules::timeBounds(start, start.addDays(1), true)), 2);
}

void TestSalesStatisticsRules::customerNumber_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("lines");

    QTest::newRow("card") << "C001" << "" << 1 << 1;
    QTest::newRow("name") << "" << "张三" << 1 << 1;
    // An unknown card yields kNoCustomer, which the condition then matches against no line.
    QTest::newRow("unknown card") << "C999" << "" << Rules::kNoCustomer << 0;
    // The known card finds the member even though the name matches nobody.
    QTest::newRow("known card, unknown name") << "C001" << "李四" << 1 << 1;
    // A quote in the card neither breaks the lookup query nor finds anyone.
    QTest::newRow("quote in card") << "C'1" << "" << Rules::kNoCustomer << 0;
}

void TestSalesStatisticsRules::customerNumber()
{
    Shop shop;
    // Only this line belongs to the member; the other carries customer 0.
    shop.sell(1, 1, 1, 4, 10, 100, QStringLiteral("0"), QStringLiteral("2026-12-01 10:00:00"), QStringLiteral("'8'"), 1);
    shop.sell(1, 1, 1, 4, 10, 100, QStringLiteral("0"));
    QFETCH(QString, card);
    QFETCH(QString, name);
    const int number = Rules::customerNumber(shop.set.connection(), kQuery, card, name);
    QTEST(number, "number");
    QTEST(shop.count(Rules::customerCondition(number)), "lines");
    QCOMPARE(shop.count(Rules::memberClassCondition(QStringLiteral("会员"))), 1);
    QCOMPARE(shop.count(Rules::memberClassCondition(QStringLiteral("非会员"))), 1);
}

void TestSalesStatisticsRules::filterTextsAreQuoted()
{
    Shop shop;
    shop.sell(1, 1, 1, 4, 10, 100, QStringLiteral("0"));
    // The typed text is trimmed, upper-cased and wrapped in %, so " mx " becomes '%MX%'.
    QCOMPARE(Rules::pinyinCondition(QStringLiteral(" % "), QStringLiteral(" mx ")),
             QStringLiteral(" and Upper(PY_Code) like '%MX%'"));
    // "am" matches drug 1's code AMXL.
    QCOMPARE(shop.count(Rules::pinyinCondition(QString(), QStringLiteral("am"))), 1);
    QCOMPARE(shop.count(Rules::startsWithCondition(QStringLiteral("DrugNo"), QStringLiteral("01"))), 1);
    QCOMPARE(shop.count(Rules::equalsCondition(QStringLiteral("QuYu"), QStringLiteral("一区"))), 1);
    // 全部 imposes no filter on the column.
    QCOMPARE(shop.count(Rules::equalsCondition(QStringLiteral("QuYu"), QStringLiteral("全部"))), 1);
    QCOMPARE(shop.count(Rules::prescriptionClassCondition(2)), 0);
    // Drug 1 is of prescription class 1.
    QCOMPARE(shop.count(Rules::prescriptionClassCondition(1)), 1);
    // Typed quotes stay text; a pay-way code that is no number matches nothing.
    QCOMPARE(shop.count(Rules::equalsCondition(QStringLiteral("ShelfNumber"), QStringLiteral("A1' or '1'='1"))), 0);
    QCOMPARE(shop.count(Rules::startsWithCondition(QStringLiteral("DrugName"), QStringLiteral("x' or 1=1 --"))), 0);
    QCOMPARE(shop.count(Rules::numberCondition(QStringLiteral("PayCode"), QStringLiteral("1 or 1=1"))), 0);
    // The optional third argument prefixes the column with a table alias.
    QCOMPARE(Rules::numberCondition(QStringLiteral("PayCode"), QStringLiteral("3"), QStringLiteral("A.")),
             QStringLiteral(" and A.PayCode=3"));
}

void TestSalesStatisticsRules::secondLevelCategoriesByTextCode()
{
    Shop shop;
    shop.run("insert into DrugType (CodeID,Name) values ('01','西药')");
    shop.run("insert into DrugType1 (CodeID,Parent,Name,parent_CodeID) values ('01',1,'抗生素','01')");
    // Shares the CodeID but has parent_CodeID '1', so the text match on '01' leaves it out.
    shop.run("insert into DrugType1 (CodeID,Parent,Name,parent_CodeID) values ('01',2,'丸剂','1')");
    // 全部 comes first, followed by the categories whose parent code text equals the one given.
    QCOMPARE(Rules::secondLevelCategories(shop.set.connection(), QStringLiteral("01")),
             QStringList({QStringLiteral("全部"), QStringLiteral("抗生素")}));
}

// Runs this test class without a GUI application.
QWN_TEST_GUILESS_MAIN(TestSalesStatisticsRules)
#include "tst_salesstatisticsrules.moc"
