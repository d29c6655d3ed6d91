/*
 * Checks the stock list's search and panel statements, the special-price statement, the
 * single-item count and the batch edit save against a shop fixture that init builds fresh before
 * every test and cleanup destroys. Most tests do not run the SQL the library builds directly: they
 * wrap it in a select of one key column and compare the rows as "a|b" texts. The refusal functions
 * are asked first, so a refusal test never reaches the database. Writes go through the fixture's
 * connection, and the tests read them back from the same tables.
 */
#include "data/DataError.h"
#include "inventory/LoseOver.h"
#include "inventory/StockList.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

// The stock list's searches, the special-price flag and the single-item count against a small shop.
class TestStockList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function, so each test starts from a new fixture with the same three
    // batches.
    void init();
    void cleanup();
    void searches_data();
    void searches();
    // Besides the merged panel row, checks that the panel refuses an unreadable upper profit bound
    // and that it filters once both bounds are numbers.
    void mergedPanelLeavesPriceZeroOut();
    void panelPurchaseDaysTakeBothEnds_data();
    void panelPurchaseDaysTakeBothEnds();
    // The log is read for a date range that holds a row whose batch no longer exists, and that row
    // must still be listed.
    void changeLogKeepsRowsOfGoneBatches();
    void specialPriceChangesOnlyThatDrug();
    void count_data();
    void count();
    void countRefusals_data();
    void countRefusals();
    void batchEditSave_data();
    void batchEditSave();
    void batchEditRefusals();
    void aFailedSaveLeavesNoLogRow();
};

namespace {

// Shared by the helpers below; reset in cleanup, so only init through cleanup may use it.
std::unique_ptr<test::AccountSetFixture> shop;

// Executes a statement that returns no rows through the fixture's connection, under the command
// name the other queries also use.
void run(const Sql &sql)
{
    shop->connection().execute(QStringLiteral("CommandQry"), sql);
}

// "a;b" as a list; an empty text as the empty list.
QStringList list(const char *items)
{
    const QString text = QString::fromUtf8(items);
    // Without the empty check, splitting "" would give one empty item instead of no items.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(';'));
}

// Each row comes back as its cells joined by '|', and the expected lists are written in that form.
QStringList rows(const Sql &sql)
{
    return test::queryRows(shop->connection(), sql.text());
}

} // namespace

void TestStockList::init()
{
    // A new account set per test, so rows inserted by one test never reach the next.
    shop = std::make_unique<test::AccountSetFixture>();
    // Two drugs alike in name, number, packing and maker; batches 1 (10 at 2.5, hidden invoice H),
    // 2 (none left) and 3 (4 at 0, of the second drug) in 甲.
    run(QStringLiteral("insert into Cabinet (Name) values ('甲')"));
    // Both inserts are identical, so the two drugs differ only in Drug_ID (1 and 2); the merged
    // rows must still keep them apart.
    for (int i = 0; i < 2; ++i)
        run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, Manufacturer, PY_Code, Item_Code, RetailMoney) "
                           "values ('0101', '阿莫西林', '0.25g', '甲厂', 'AMXL', '6901', 8)"));
    // Batch 1 has a retail of 8 and a cost of 2.5, so each unit makes 5.5. Batch 3 costs 0, so
    // each unit makes the full 8.
    run(QStringLiteral("insert into Stock (Stock_ID, Drug_ID, InStockTotal, InPrice, CabinetName, InVoiceNo) values (1, 1, 10, 2.5, '甲', 'H')"));
    run(QStringLiteral("insert into Stock (Stock_ID, Drug_ID, InStockTotal, InPrice, CabinetName) values (2, 1, 0, 2.5, '甲')"));
    run(QStringLiteral("insert into Stock (Stock_ID, Drug_ID, InStockTotal, InPrice, CabinetName) values (3, 2, 4, 0, '甲')"));
}

void TestStockList::cleanup()
{
    shop.reset();
}

void TestStockList::searches_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withEmpty");
    QTest::addColumn<QString>("invoice");
    // A nonempty text also switches profitBound on in searches, so the profit rows need no column
    // of their own.
    QTest::addColumn<QString>("profit"); // empty: no bound
    QTest::addColumn<bool>("merged");
    QTest::addColumn<QStringList>("result"); // Stock_IDs, the merged rows' Retail1, or the refusal
    // Batch 2 holds nothing and so is left out of the pinyin search, which gives 1 and 3.
    QTest::newRow("pinyin") << 0 << QStringLiteral("amx") << false << QString() << QString() << false << list("1;3");
    // Asking for empty stock with a pinyin search is refused before any SQL is built.
    QTest::newRow("pinyin with empty stock refused") << 0 << QStringLiteral("amx") << true << QString() << QString() << false
                                                     << QStringList{QStringLiteral("你选择了<显示库存量为\"0\"数据,系统禁用拼音码查询,请采用其它方法查询>")};
    QTest::newRow("bar code with empty stock") << 1 << QStringLiteral("6901") << true << QString() << QString() << false << list("1;2;3");
    // Batch 1 carries invoice H, the invoice being hidden, so only batch 3 is left.
    QTest::newRow("hidden invoice") << 2 << QStringLiteral("01") << false << QStringLiteral("H") << QString() << false << list("3");
    // A quote in the text must not break the statement: the query still runs and simply finds
    // nothing.
    QTest::newRow("a quote in a name") << 3 << QStringLiteral("阿'") << false << QString() << QString() << false << QStringList{};
    // Batch 1 makes 5.5 per unit and batch 3 makes 8, so a lower bound of 6 leaves only batch 3.
    QTest::newRow("profit from 6") << 3 << QStringLiteral("阿") << false << QString() << QStringLiteral("6") << false << list("3");
    QTest::newRow("profit no number") << 3 << QStringLiteral("阿") << false << QString() << QStringLiteral("abc") << false
                                      << QStringList{QStringLiteral("利润范围输入的不是一个有效数字！")};
    QTest::newRow("profit in exponent form") << 3 << QStringLiteral("阿") << false << QString() << QStringLiteral("1e0") << false
                                             << QStringList{QStringLiteral("利润范围输入的不是一个有效数字！")};
    // Merged rows give Retail1 values of 5.5 (8 minus 2.5 for drug 1) and 8 (8 minus 0 for drug
    // 2), sorted as text.
    QTest::newRow("merged") << 3 << QStringLiteral("阿") << false << QString() << QString() << true << list("5.5;8");
}

void TestStockList::searches()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(bool, withEmpty);
    QFETCH(QString, invoice);
    QFETCH(QString, profit);
    QFETCH(bool, merged);
    QFETCH(QStringList, result);
    StockListSearch search;
    search.type = StockListSearchType(type);
    search.text = text;
    search.withEmptyStock = withEmpty;
    search.invoiceCode = invoice;
    // The bound is on exactly when a lower profit was given, which makes the refusal check parse
    // profitFrom.
    search.profitBound = !profit.isEmpty();
    search.profitFrom = profit;
    search.merged = merged;
    // A refusal ends the row here, with its message as the single-item result; no statement is
    // built.
    if (const auto refusal = stockListSearchRefusal(search)) {
        QCOMPARE(QStringList{*refusal}, result);
        return;
    }
    // Merged rows are identified by their Retail1 value because they no longer stand for one
    // batch.
    const QString key = merged ? QStringLiteral("Retail1") : QStringLiteral("Stock_ID");
    QCOMPARE(rows(QStringLiteral("select ") + key + QStringLiteral(" from (") + stockListSearchStatement(search) + QStringLiteral(") S order by ") + key),
             result);
}

void TestStockList::mergedPanelLeavesPriceZeroOut()
{
    StockPanelQuery query;
    query.merged = true;
    // The expected numbers: a cost of 2.5 against a retail of 8 gives 5.5, which is 68.75 percent
    // of 8 and 2.2 times 2.5. Drug 2, whose cost is 0, has no row.
    QCOMPARE(rows(QStringLiteral("select Drug_ID, hshj, MLL, Retail1, Retail2, InstockTotal from (") + stockPanelStatement(query) + QStringLiteral(") P")),
             list("1|2.5|68.75|5.5|2.2|10"));
    // Each bound is checked on its own, so a valid lower bound does not save an unreadable upper
    // one.
    query.profitBound = true;
    query.profitFrom = QStringLiteral("5");
    query.profitTo = QStringLiteral("x");
    QCOMPARE(stockPanelRefusal(query).value_or(QString()), QStringLiteral("利润范围输入的不是一个有效数字！"));
    // Exponent notation is refused even though it would parse as 250.
    query.profitTo = QStringLiteral("2.5E2"); // the exponent form is none
    QCOMPARE(stockPanelRefusal(query).value_or(QString()), QStringLiteral("利润范围输入的不是一个有效数字！"));
    query.profitTo = QStringLiteral("5.5");
    QVERIFY(!stockPanelRefusal(query));
    // Drug 1 makes 5.5 per unit, which falls within 5 to 5.5, so the upper bound is inclusive.
    QCOMPARE(rows(QStringLiteral("select Drug_ID from (") + stockPanelStatement(query) + QStringLiteral(") P")), list("1"));
}

// The panel's purchase days take a batch stocked in on the first or the last of them: batch 1 came
// in on 2024-06-01, batch 3 on 2024-06-03.
void TestStockList::panelPurchaseDaysTakeBothEnds_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("the stock-in day first") << QDate(2024, 6, 1) << QDate(2024, 6, 2) << list("1");
    QTest::newRow("the stock-in day last") << QDate(2024, 5, 30) << QDate(2024, 6, 1) << list("1");
    // list("") gives the empty list, so no batch is expected.
    QTest::newRow("the day between") << QDate(2024, 6, 2) << QDate(2024, 6, 2) << list("");
    QTest::newRow("both days") << QDate(2024, 6, 1) << QDate(2024, 6, 3) << list("1;3");
}

void TestStockList::panelPurchaseDaysTakeBothEnds()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, listed);
    // Neither batch has a stock-in time in the fixture, so each test row sets them first.
    run(QStringLiteral("update Stock set InStockTime='2024-06-01' where Stock_ID=1"));
    run(QStringLiteral("update Stock set InStockTime='2024-06-03' where Stock_ID=3"));
    StockPanelQuery query;
    query.purchaseDays = true;
    query.purchaseFrom = from;
    query.purchaseTo = to;
    QCOMPARE(rows(QStringLiteral("select Stock_ID from (") + stockPanelStatement(query) + QStringLiteral(") P order by Stock_ID")), listed);
}

void TestStockList::changeLogKeepsRowsOfGoneBatches()
{
    // This entry names batch 1, which exists, so the log can join it to drug 1's name.
    run(QStringLiteral("insert into ChangePriceLog (ChangeDate, Stock_ID, PriceBefore, PriceAfter, TradePriceBefore, TradePriceAfter, "
                       "TradePrice2Before, TradePrice2After, Oper_ID, ChangeCase) values ('2026-03-01', 1, 8, 9, 7, 7, 6, 6, '741', 2)"));
    // Batch 99 does not exist, yet its entry must still be listed; its drug name comes back empty.
    run(QStringLiteral("insert into ChangePriceLog (ChangeDate, Stock_ID, PriceBefore, PriceAfter, TradePriceBefore, TradePriceAfter, "
                       "TradePrice2Before, TradePrice2After, Oper_ID, ChangeCase) values ('2026-03-02', 99, 8, 8, 7, 7, 6, 6, '741', 1)"));
    ChangeLogFilter filter;
    filter.from = QDate(2026, 3, 1);
    filter.to = QDate(2026, 3, 2);
    filter.cabinet = QStringLiteral("全部");
    filter.operatorId = QStringLiteral("全部");
    // In the order the changes were made.
    const ResultSet log = shop->connection().query(QStringLiteral("CommandQry"), changeLogStatement(filter));
    QStringList listed;
    // Reads cells by column name from the result set, so the order of the statement's columns does
    // not matter.
    for (int r = 0; r < log.rowCount(); ++r)
        listed << log.value(r, QStringLiteral("DrugName")).toString() + QLatin1Char('|') + log.value(r, QStringLiteral("PriceAfter")).toString();
    // The entry of the missing batch appears as "|8": no name, with its price after the change.
    QCOMPARE(listed, list("阿莫西林|9;|8"));
    filter.anyPriceChanged = true;
    filter.pinyin = QStringLiteral("amx");
    // The 99 entry left its price at 8, so "any price changed" (or the pinyin) drops it, and one
    // entry remains.
    QCOMPARE(rows(changeLogStatement(filter)).size(), 1);
    filter.to = QDate(2026, 2, 28);
    // An end day before the first entry empties the result, so the end day does bound the range.
    QCOMPARE(rows(changeLogStatement(filter)).size(), 0);
}

void TestStockList::specialPriceChangesOnlyThatDrug()
{
    // Marks only Drug_ID 2, even though drug 1 is identical to it in every other field.
    run(specialPriceStatement(2, true));
    // isnull maps a never-set flag to 0, so drug 1 reads 0 rather than an empty cell.
    QCOMPARE(rows(QStringLiteral("select Drug_ID, isnull(istj,0) from DrugInfo order by Drug_ID")), (list("1|0;2|1")));
    run(specialPriceStatement(2, false));
    QCOMPARE(rows(QStringLiteral("select isnull(istj,0) from DrugInfo where Drug_ID=2")), list("0"));
}

void TestStockList::count_data()
{
    QTest::addColumn<double>("shown");
    QTest::addColumn<double>("saleBefore"); // sold after the list was shown
    QTest::addColumn<double>("counted");
    QTest::addColumn<int>("cabinetId");     // the map's key of the batch's warehouse
    QTest::addColumn<bool>("posted");
    QTest::addColumn<QString>("stock");     // quantity|mark of batch 1
    QTest::addColumn<QStringList>("bill");  // type|amount|money|CaBinet_ID|emplMan|UserMan of the PD bill
    // When the count matches, nothing is posted, but batch 1's flag is still set to 1.
    QTest::newRow("equal: only the mark") << 10.0 << 0.0 << 10.0 << 1 << true << QStringLiteral("10|1") << QStringList{};
    // The loss is the counted 8 less the shown 10, so the amount is -2 and the money is -2 × 2.5 =
    // -5, with type -1.
    QTest::newRow("10 to 8: a loss") << 10.0 << 0.0 << 8.0 << 1 << true << QStringLiteral("8|1") << list("-1|-2|-5|1|741|741");
    QTest::newRow("10 to 12: an overflow") << 10.0 << 0.0 << 12.0 << 1 << true << QStringLiteral("12|1") << list("1|2|5|1|741|741");
    // A cabinet id of 0 is written to the bill as it stands; no lookup replaces it.
    QTest::newRow("a warehouse not in the map") << 10.0 << 0.0 << 8.0 << 0 << true << QStringLiteral("8|1") << list("-1|-2|-5|0|741|741");
    // The sale takes stock to 9, which no longer matches the shown 10, so the post is refused and
    // neither the quantity nor the flag changes.
    QTest::newRow("a sale since the list") << 10.0 << 1.0 << 8.0 << 1 << false << QStringLiteral("9|") << QStringList{};
}

void TestStockList::count()
{
    QFETCH(double, shown);
    QFETCH(double, saleBefore);
    QFETCH(double, counted);
    QFETCH(int, cabinetId);
    QFETCH(bool, posted);
    QFETCH(QString, stock);
    QFETCH(QStringList, bill);
    // Simulates a sale that happened after the list was read, by lowering the stored quantity
    // directly.
    if (saleBefore > 0)
        run(QStringLiteral("update Stock set InStockTotal=InStockTotal-%1 where Stock_ID=1").arg(saleBefore));
    // The fields are the batch 1 id, the quantity shown, the quantity counted, the cost of 2.5,
    // the cabinet id and the operator id.
    SingleItemCount c{1, shown, counted, 2.5, cabinetId, QStringLiteral("741")};
    QString number;
    QCOMPARE(postSingleItemCount(shop->connection(), c, &number), posted);
    QCOMPARE(rows(QStringLiteral("select InStockTotal, flag from Stock where Stock_ID=1")), QStringList{stock});
    QCOMPARE(rows(QStringLiteral("select rtrim(Type_Flag), bAmount, Money, CaBinet_ID, rtrim(emplMan), rtrim(UserMan) from LoseOverBill")), bill);
    // A bill number is handed back exactly when a bill was written.
    QCOMPARE(number.isEmpty(), bill.isEmpty());
    if (bill.isEmpty())
        return;
    QVERIFY(number.startsWith(QStringLiteral("PD")));
    // The detail row is found by the returned number and carries the same amount as the bill.
    QCOMPARE(rows(QStringLiteral("select Stock_ID, Amount from StockLoseOver where BillNo=") + Sql::text(number).text()),
             QStringList{QStringLiteral("1|") + bill.first().section(QLatin1Char('|'), 1, 1)});
    QCOMPARE(rows(QStringLiteral("select Remark from LoseOverBill")), QStringList{QStringLiteral("库存量盘点(单品盘盈盘亏)")});
}

void TestStockList::countRefusals_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("no number") << QStringLiteral("abc") << QStringLiteral("输入的不是数量！");
    QTest::newRow("below zero") << QStringLiteral("-1") << QStringLiteral("输入的数量必须大于或等于零！");
    QTest::newRow("exponent form") << QStringLiteral("1e3") << QStringLiteral("输入的不是数量！");
    QTest::newRow("exponent form with a fraction") << QStringLiteral("2.5E2") << QStringLiteral("输入的不是数量！");
    QTest::newRow("zero") << QStringLiteral("0") << QString();
}

void TestStockList::countRefusals()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    // The preset -5 must be overwritten with 0 for the zero row, which shows that an accepted
    // count is always written out.
    double counted = -5;
    const auto refused = countRefusal(typed, &counted);
    QCOMPARE(refused.value_or(QString()), refusal);
    // The count is checked only when nothing was refused; on a refusal its value is not checked.
    if (!refused)
        QCOMPARE(counted, 0.0);
}

namespace {

// The dialog on batch 1 as the list shows it, nothing changed yet.
BatchEdit unchangedEdit()
{
    // The "Before" fields hold what the list showed, and the plain fields hold what the dialog
    // holds. Keeping them equal means a save changes nothing until a test alters one.
    BatchEdit e;
    e.stockId = 1;
    e.drugId = 1;
    e.retailBefore = 8;
    e.tradeBefore = 7;
    e.memberBefore = 0; // the row's member price was empty
    e.stockBefore = QStringLiteral("10");
    e.passelBefore = QStringLiteral("P1");
    e.validBefore = QDate(2030, 1, 1);
    e.inStockBefore = QDate(2026, 1, 5);
    e.drugName = QStringLiteral("阿莫西林");
    e.stockAmount = QStringLiteral("10");
    e.inPrice = QStringLiteral("2.5");
    e.retail = QStringLiteral("8");
    e.trade = QStringLiteral("7");
    e.member = QStringLiteral("0");
    // Zero rather than empty, because batchEditRefusals shows that an empty price is refused.
    e.retail1 = e.retail2 = e.retail3 = e.retail4 = QStringLiteral("0");
    e.deduct = e.rebate = e.taxRate = QStringLiteral("0");
    e.passelNo = QStringLiteral("P1");
    e.inStockTime = QDate(2026, 1, 5);
    e.validTime = QDate(2030, 1, 1);
    e.cabinetName = QStringLiteral("甲");
    e.userId = QStringLiteral("741");
    return e;
}

void prepareBatchEdit()
{
    // Gives batch 1 the batch number, the dates and the purchase line that the "Before" fields
    // describe.
    run(QStringLiteral("update Stock set PasselNO='P1', ValidTime='2030-01-01', InStockTime='2026-01-05' where Stock_ID=1"));
    // The purchase line in StockInfo; a save must update it as well, and if writing it fails, the
    // save throws.
    run(QStringLiteral("insert into StockInfo (Stock_ID, Drug_ID, PasselNO, ValidTime, InStockTime, InPrice, CabinetName) "
                       "values (1, 1, 'P1', '2030-01-01', '2026-01-05', 2.5, '甲')"));
}

} // namespace

void TestStockList::batchEditSave_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("editInPrice");
    QTest::addColumn<QString>("log");   // ChangeCase|PriceBefore|PriceAfter|TradePrice2Before|Remark
    QTest::addColumn<QString>("stock"); // InPrice|PasselNO|ValidTime|InStockTime|ReturnMoney of the batch
    QTest::addColumn<QString>("drug");  // RetailMoney|DeDuctMoney|ReturnMoney|shlv of the drug
    // The new cost needs the right, so InPrice stays at 2.5. The tax rate of 13 is still stored on
    // the drug.
    QTest::newRow("cost without the right") << QStringLiteral("cost") << false << QStringLiteral("1|8|8|0|")
                                            << QStringLiteral("2.5|P1|2030-01-01|2026-01-05|0") << QStringLiteral("8|0|0|13");
    QTest::newRow("cost with the right") << QStringLiteral("cost") << true << QStringLiteral("1|8|8|0|")
                                         << QStringLiteral("3|P1|2030-01-01|2026-01-05|0") << QStringLiteral("8|0|0|13");
    // Change case 2 together with the new retail price: both the log and DrugInfo show 8 to 9.5.
    QTest::newRow("price change") << QStringLiteral("price") << false << QStringLiteral("2|8|9.5|0|")
                                  << QStringLiteral("2.5|P1|2030-01-01|2026-01-05|0") << QStringLiteral("9.5|0|0|0");
    // Only batch data changes, so the log keeps case 1 and the same prices, and its remark lists
    // each field before and after.
    QTest::newRow("batch data") << QStringLiteral("batch") << false
                                << QStringLiteral("1|8|8|0|批号：前P1,后P2;效期：前2030-01-01,后2031-01-01;购日：前2026-01-05,后2026-02-01;")
                                << QStringLiteral("2.5|P2|2031-01-01|2026-01-05|0") << QStringLiteral("8|0|0|0");
    // The commission is stored on the drug; the rebate is stored on both the drug and the batch.
    QTest::newRow("commission and rebate") << QStringLiteral("rebate") << false << QStringLiteral("1|8|8|0|")
                                           << QStringLiteral("2.5|P1|2030-01-01|2026-01-05|0.2") << QStringLiteral("8|0.5|0.2|0");
}

void TestStockList::batchEditSave()
{
    QFETCH(QString, change);
    QFETCH(bool, editInPrice);
    QFETCH(QString, log);
    QFETCH(QString, stock);
    QFETCH(QString, drug);
    prepareBatchEdit();
    BatchEdit e = unchangedEdit();
    // The cost rows differ only in this right.
    e.editInPrice = editInPrice;
    if (change == QLatin1String("cost")) {
        e.inPrice = QStringLiteral("3");
        e.taxRate = QStringLiteral("13");
    } else if (change == QLatin1String("price")) {
        e.retail = QStringLiteral("9.5");
        e.changeCase = 2;
    } else if (change == QLatin1String("batch")) {
        e.passelNo = QStringLiteral("P2");
        e.validTime = QDate(2031, 1, 1);
        e.inStockTime = QDate(2026, 2, 1);
    } else {
        e.deduct = QStringLiteral("0.5");
        e.rebate = QStringLiteral("0.2");
    }
    // Each case must be valid input, so that the save itself is what gets tested.
    QVERIFY(!batchEditRefusal(e));
    saveBatchEdit(shop->connection(), e);
    // Exactly one log row is written per save, even when the prices do not change.
    QCOMPARE(rows(QStringLiteral("select ChangeCase, PriceBefore, PriceAfter, TradePrice2Before, Remark from ChangePriceLog")), QStringList{log});
    QCOMPARE(rows(QStringLiteral("select InPrice, PasselNO, ValidTime, InStockTime, isnull(ReturnMoney,0) from Stock where Stock_ID=1")), QStringList{stock});
    QCOMPARE(rows(QStringLiteral("select RetailMoney, DeDuctMoney, ReturnMoney, shlv from DrugInfo where Drug_ID=1")), QStringList{drug});
    // The purchase line follows the batch's data.
    QCOMPARE(rows(QStringLiteral("select PasselNO from StockInfo where Stock_ID=1")), QStringList{stock.section(QLatin1Char('|'), 1, 1)});
}

void TestStockList::batchEditRefusals()
{
    BatchEdit e = unchangedEdit();
    // A price that is only a space counts as missing.
    e.trade = QStringLiteral(" ");
    QCOMPARE(batchEditRefusal(e).value_or(QString()), QStringLiteral("批发价?"));
    e = unchangedEdit();
    e.member.clear();
    QCOMPARE(batchEditRefusal(e).value_or(QString()), QStringLiteral("会员价?"));
    e = unchangedEdit();
    // Text after the number makes the whole field invalid.
    e.retail = QStringLiteral("8元");
    QCOMPARE(batchEditRefusal(e).value_or(QString()), QStringLiteral("输入的不是一个有效的数字,请重输！"));
    // A pointer to member lets the same exponent checks run over three different fields of a fresh
    // edit.
    for (QString BatchEdit::*field : {&BatchEdit::retail, &BatchEdit::stockAmount, &BatchEdit::taxRate}) {
        for (const QString &typed : {QStringLiteral("1e3"), QStringLiteral("2.5E2")}) {
            BatchEdit exponent = unchangedEdit();
            exponent.*field = typed;
            QCOMPARE(batchEditRefusal(exponent).value_or(QString()), QStringLiteral("输入的不是一个有效的数字,请重输！"));
        }
    }
    // e still holds the invalid retail "8元", so a missing drug name is refused before the numbers
    // are checked.
    e.drugName.clear();
    QCOMPARE(batchEditRefusal(e).value_or(QString()), QStringLiteral("请选择药品记录！"));
}

void TestStockList::aFailedSaveLeavesNoLogRow()
{
    prepareBatchEdit();
    // The purchase line cannot be written: the log row written before it goes too.
    run(QStringLiteral("drop table StockInfo"));
    BatchEdit e = unchangedEdit();
    e.passelNo = QStringLiteral("P2");
    // Writing the purchase line fails, and the save throws DataError instead of returning.
    QVERIFY_THROWS_EXCEPTION(DataError, saveBatchEdit(shop->connection(), e));
    QCOMPARE(rows(QStringLiteral("select count(*) from ChangePriceLog")), list("0"));
    // The batch keeps its old batch number, so the change to Stock was undone together with the
    // log row.
    QCOMPARE(rows(QStringLiteral("select PasselNO from Stock where Stock_ID=1")), list("P1"));
}

// Runs the tests without a GUI application, since no window is opened here.
QWN_TEST_GUILESS_MAIN(TestStockList)
#include "tst_stocklist.moc"
