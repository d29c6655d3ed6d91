/*
 * Exercises the purchase-planning statements against a fresh account set for each test: the
 * stock-limit work lists and plan, the purchase picker, the sales-driven list and plan, and the
 * shortage guide with its price comparison. Helper methods insert drugs, batches, sales and
 * suppliers with literal SQL. Each test then either drives the class under test (rebuild, confirm,
 * autoConfirm, generatePlan) or wraps one of its returned statements in an outer select and
 * compares the rows. Rows come back as texts whose columns are joined by '|', with null shown as
 * an empty field. init runs before each test, so the fixture exists and batch ids start at 1
 * again, which the sale() calls rely on.
 */
#include "data/DataError.h"
#include "purchasing/PlanPick.h"
#include "purchasing/SalesDrivenPlan.h"
#include "purchasing/ShortageGuide.h"
#include "purchasing/StockLimitPlan.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;
using namespace qwn::test;
using namespace Qt::StringLiterals;

// The statements of purchase planning against a small shop: the stock-limit lists and the plan,
// the sales-driven plan and the shortage guide.
class TestPurchasePlanning : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void overAndShortLists_data();
    void overAndShortLists();
    void confirmAutoConfirmAndGenerate();
    void typedQuantities_data();
    void typedQuantities();
    void aFailedGenerationKeepsThePlan();
    void searchesQuoteTheirText();
    void planListLastPrice();
    void planListLowestPrice_data();
    void planListLowestPrice();
    void pickerSuggestion_data();
    void pickerSuggestion();
    void pickerView();
    void salesDrivenList_data();
    void salesDrivenList();
    void salesDrivenConfirmationAndPlan();
    void shortageCheck_data();
    void shortageCheck();
    void shortageSuppliers();
    void priceComparison();

private:
    // Inserts a drug with the given number, lower limit and upper limit, and returns its Drug_ID;
    // extra is one "column=value" pair whose column and value are appended to the insert.
    int drug(const QString &no, double low, double upper, const QString &extra = QString());
    // Inserts a batch with the next Stock_ID from m_nextStock; supplier 0, price 1 and the default
    // cabinet apply when not given.
    void stock(int drugId, double quantity, double price = 1, int supplier = 0, const QString &cabinet = QStringLiteral("药房"));
    // Books a sold quantity against a batch at the given time; all sales share one sale number.
    void sale(int drugId, int stockId, double quantity, const QString &time);
    // Inserts a supplier, with disUse flagging it as no longer in use, and returns its id.
    int supplier(const QString &name, int disUse = 0);
    // Runs a statement that returns no rows through the fixture's connection.
    void run(const QString &sql) { m_set->connection().execute(QStringLiteral("CommandQry"), sql); }
    // Returns the rows of a statement as '|'-joined texts.
    QStringList rows(const Sql &sql) { return queryRows(m_set->connection(), sql.text()); }

    // Holds the account set for one test; it is created in init and dropped in cleanup, so no data
    // reaches the next test.
    std::unique_ptr<AccountSetFixture> m_set;
    // The Stock_ID the next stock() call uses; tests count on the first batch being 1, the second
    // 2, and so on.
    int m_nextStock = 1;
};

void TestPurchasePlanning::init()
{
    m_set = std::make_unique<AccountSetFixture>();
    // Reset here because sale() calls refer to batches by these ids.
    m_nextStock = 1;
}

void TestPurchasePlanning::cleanup()
{
    m_set.reset();
}

int TestPurchasePlanning::drug(const QString &no, double low, double upper, const QString &extra)
{
    // The column list gets ", column" and the values get ", value" from extra, after the fixed
    // ShlV of 13; with "DisUse=1" the insert gains ", DisUse" and ", 1". The number also builds
    // the name, pinyin and item code, so drug "A" gets pinyin YPA and item code 69A, which the
    // search tests match.
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, Manufacturer, PY_Code, Item_Code, LowLevel, UpperLevel, ShlV%1) "
                       "values ('%2', '药%2', '10片', '某厂', 'YP%2', '69%2', %3, %4, 13%5)")
            .arg(extra.isEmpty() ? QString() : QStringLiteral(", ") + extra.section(QLatin1Char('='), 0, 0), no)
            .arg(low)
            .arg(upper)
            .arg(extra.isEmpty() ? QString() : QStringLiteral(", ") + extra.section(QLatin1Char('='), 1)));
    // Ids grow, so the largest Drug_ID is the drug just inserted.
    return rows(QStringLiteral("select max(Drug_ID) from DrugInfo")).constFirst().toInt();
}

void TestPurchasePlanning::stock(int drugId, double quantity, double price, int supplierId, const QString &cabinet)
{
    // Post-increment: the first call in a test uses 1.
    const int id = m_nextStock++;
    // The day of month is 1 + id % 9, so it stays between 1 and 9 and fits the single-digit
    // pattern of the date literal.
    run(QStringLiteral("insert into Stock (Stock_ID, Drug_ID, Supplyer_ID, InStockTime, InStockTotal, InPrice, CabinetName) "
                       "values (%1, %2, %3, '2026-01-0%4', %5, %6, '%7')")
            .arg(id)
            .arg(drugId)
            .arg(supplierId)
            .arg(1 + id % 9)
            .arg(quantity)
            .arg(price)
            .arg(cabinet));
}

void TestPurchasePlanning::sale(int drugId, int stockId, double quantity, const QString &time)
{
    run(QStringLiteral("insert into SaleDetail (Sale_ID, SaleTime, Stock_ID, Drug_ID, SaleAmount) values ('LS1', '%1', %2, %3, %4)")
            .arg(time)
            .arg(stockId)
            .arg(drugId)
            .arg(quantity));
}

int TestPurchasePlanning::supplier(const QString &name, int disUse)
{
    run(QStringLiteral("insert into SupplyerInfo (Name, DisUse) values ('%1', %2)").arg(name).arg(disUse));
    // As with drugs, the largest id is the supplier just inserted.
    return rows(QStringLiteral("select max(Supplyer_ID) from SupplyerInfo")).constFirst().toInt();
}

// Each row: a drug's limits and batches, and the Need it shows on the over-stock and the shortage
// list ("-": not listed).
void TestPurchasePlanning::overAndShortLists_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("upper");
    QTest::addColumn<QList<double>>("batches");
    QTest::addColumn<QString>("over");
    QTest::addColumn<QString>("shortage");

    // With no batches the drug has no row in either list.
    QTest::newRow("no batches") << 10.0 << 20.0 << QList<double>{} << u"-"_s << u"-"_s;
    // Need is the upper limit minus the summed stock: with upper limit 0 and 5 on hand, the over
    // list shows 0 - 5 = -5.
    QTest::newRow("upper limit 0") << 0.0 << 0.0 << QList<double>{5} << u"-5"_s << u"-"_s;
    // 15 is above the upper limit 10, so the over list shows 10 - 15 = -5; it is also below the
    // lower limit 20, yet the shortage list still leaves it out.
    QTest::newRow("inverted limits") << 20.0 << 10.0 << QList<double>{15} << u"-5"_s << u"-"_s;
    // 12 + 8 = 20 equals the upper limit, so the drug is not over, and it is not below the lower
    // limit 10.
    QTest::newRow("exactly at the upper limit") << 10.0 << 20.0 << QList<double>{12, 8} << u"-"_s << u"-"_s;
    // Stock equal to the lower limit is not short.
    QTest::newRow("exactly at the lower limit") << 10.0 << 20.0 << QList<double>{10} << u"-"_s << u"-"_s;
    // 1 + 2 = 3 is below 10, and the need fills up to the upper limit, not the lower: 20 - 3 = 17.
    QTest::newRow("short over two batches") << 10.0 << 20.0 << QList<double>{1, 2} << u"-"_s << u"17"_s;
    // A batch of 0 still gives the drug a row: need 20 - 0 = 20.
    QTest::newRow("empty batch") << 10.0 << 20.0 << QList<double>{0} << u"-"_s << u"20"_s;
    // 30 + 0.5 = 30.5 gives a need of 20 - 30.5 = -10.5; fractions are kept.
    QTest::newRow("above the upper limit") << 10.0 << 20.0 << QList<double>{30, 0.5} << u"-10.5"_s << u"-"_s;
}

void TestPurchasePlanning::overAndShortLists()
{
    QFETCH(double, low);
    QFETCH(double, upper);
    QFETCH(QList<double>, batches);
    QFETCH(QString, over);
    QFETCH(QString, shortage);
    const int id = drug(QStringLiteral("001"), low, upper);
    for (double quantity : batches)
        stock(id, quantity);
    StockLimitPlan plan(m_set->connection());
    // Both lists are rebuilt before either statement is read; the count check below reads the
    // LowLevel work list that the Short rebuild fills.
    plan.rebuild(StockLimitPlan::List::Over);
    plan.rebuild(StockLimitPlan::List::Short);
    // Reads the Need column of a list's statement: "-" when it has no row, several rows joined by
    // commas.
    const auto need = [this](StockLimitPlan::List list) {
        const QStringList found = rows(QStringLiteral("select Need from (") + StockLimitPlan::listSql(list) + QStringLiteral(") L"));
        return found.isEmpty() ? QStringLiteral("-") : found.join(QLatin1Char(','));
    };
    QCOMPARE(need(StockLimitPlan::List::Over), over);
    QCOMPARE(need(StockLimitPlan::List::Short), shortage);
    // A drug with batches has one row in each work list, with its limits and nothing confirmed.
    QCOMPARE(rows(QStringLiteral("select count(*), max(IsNull(InputCount,0)), max(IsNull(flag,0)) from LowLevel")).constFirst(),
             batches.isEmpty() ? QStringLiteral("0||") : QStringLiteral("1|0|0"));
}

void TestPurchasePlanning::confirmAutoConfirmAndGenerate()
{
    const int a = drug(QStringLiteral("A"), 10, 20);
    const int b = drug(QStringLiteral("B"), 10, 20);
    const int c = drug(QStringLiteral("C"), 10, 20);
    const int inverted = drug(QStringLiteral("D"), 20, 10);
    // A, B and C get 4 on hand, a need of 20 - 4 = 16; the inverted D gets 15, below its lower
    // limit 20 and above its upper limit 10.
    for (int id : {a, b, c, inverted})
        stock(id, id == inverted ? 15 : 4);
    StockLimitPlan plan(m_set->connection());
    plan.rebuild(StockLimitPlan::List::Short);
    using Typed = StockLimitPlan::Typed;
    // Typing 0 is written but leaves the flag at 0, so A stays out of the generated plan.
    QCOMPARE(plan.confirm(StockLimitPlan::List::Short, a, QStringLiteral("0")), Typed::Written);
    // Surrounding spaces are trimmed; -3 is written, also with flag 0.
    QCOMPARE(plan.confirm(StockLimitPlan::List::Short, b, QStringLiteral(" -3 ")), Typed::Written);
    // Text with anything after the number is refused whole and writes nothing.
    QCOMPARE(plan.confirm(StockLimitPlan::List::Short, c, QStringLiteral("5;delete LowLevel")), Typed::NotANumber);
    // Empty text is reported apart from text that is not a number.
    QCOMPARE(plan.confirm(StockLimitPlan::List::Short, c, QString()), Typed::Empty);
    // A quantity above 0 is written and flags the drug as confirmed.
    QCOMPARE(plan.confirm(StockLimitPlan::List::Short, c, QStringLiteral("5.5")), Typed::Written);
    const QString flags = QStringLiteral("select D.DrugNo, L.InputCount, L.flag from LowLevel L join DrugInfo D on D.Drug_ID=L.Drug_ID order by D.DrugNo");
    // D has a work-list row with no quantity and no flag, because it was never confirmed.
    QCOMPARE(rows(flags), (QStringList{u"A|0|0"_s, u"B|-3|0"_s, u"C|5.5|1"_s, u"D||"_s}));
    const QString planRows = QStringLiteral("select D.DrugNo, P.Need from UpperLowLevel P join DrugInfo D on D.Drug_ID=P.Drug_ID order by D.DrugNo");
    // Generation copies only flagged rows into UpperLowLevel, so only C goes in, with 5.5.
    plan.generatePlan();
    QCOMPARE(rows(planRows), QStringList{u"C|5.5"_s});

    // Every drug below its lower limit gets its need; the inverted one a need below 0, which the
    // generation leaves out.
    plan.autoConfirm();
    // autoConfirm writes each drug's need (20 - 4 = 16, and 10 - 15 = -5 for D) and flags every
    // row, overwriting C's typed 5.5.
    QCOMPARE(rows(flags), (QStringList{u"A|16|1"_s, u"B|16|1"_s, u"C|16|1"_s, u"D|-5|1"_s}));
    plan.generatePlan();
    // D's flagged -5 is not carried into the plan.
    QCOMPARE(rows(planRows), (QStringList{u"A|16"_s, u"B|16"_s, u"C|16"_s}));

    // A rebuild forgets what was confirmed; a generation without confirmed drugs empties the plan.
    plan.rebuild(StockLimitPlan::List::Short);
    QCOMPARE(rows(QStringLiteral("select count(*) from LowLevel where IsNull(flag,0)<>0 or IsNull(InputCount,0)<>0")), QStringList{u"0"_s});
    plan.generatePlan();
    // Generation empties UpperLowLevel before copying, so the earlier rows are gone.
    QCOMPARE(rows(planRows), QStringList{});
}

// A quantity typed into a list or the plan is written only when it is a plain number: the exponent
// form is refused as the list's other texts that are no number.
void TestPurchasePlanning::typedQuantities_data()
{
    QTest::addColumn<QString>("list"); // short: the shortage list; need: the plan; sales: the sales-driven list
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("stored"); // the quantity the list or the plan holds afterwards
    // Each of the three lists gets the same three cases.
    for (const char *list : {"short", "need", "sales"}) {
        const QString name = QString::fromLatin1(list);
        // After a refusal the plan row keeps its earlier 7, and the work lists keep an empty
        // quantity.
        QTest::addRow("%s, exponent form", list) << name << u"1e3"_s << false << (name == u"need"_s ? u"7"_s : QString());
        QTest::addRow("%s, exponent form with a fraction", list) << name << u"2.5E2"_s << false << (name == u"need"_s ? u"7"_s : QString());
        // A plain fractional number is written as typed.
        QTest::addRow("%s, plain number", list) << name << u"7.5"_s << true << u"7.5"_s;
    }
}

void TestPurchasePlanning::typedQuantities()
{
    QFETCH(QString, list);
    QFETCH(QString, typed);
    QFETCH(bool, written);
    QFETCH(QString, stored);
    const int a = drug(QStringLiteral("A"), 10, 20);
    stock(a, 4);
    const Sql key = Sql::key(a);
    bool wrote = false;
    Sql held;
    if (list == u"short"_s) {
        StockLimitPlan plan(m_set->connection());
        plan.rebuild(StockLimitPlan::List::Short);
        wrote = plan.confirm(StockLimitPlan::List::Short, a, typed) == StockLimitPlan::Typed::Written;
        held = Sql("select InputCount from LowLevel where Drug_ID=") + key;
    } else if (list == u"need"_s) {
        StockLimitPlan plan(m_set->connection());
        // The plan row starts at need 7, so a refused text must leave 7 behind.
        plan.addToPlan(a, 7);
        wrote = plan.setPlanNeed(a, typed) == StockLimitPlan::Typed::Written;
        held = Sql("select Need from UpperLowLevel where Drug_ID=") + key;
    } else {
        // The sale of 30 inside the range puts the drug into the sales-driven work list.
        sale(a, 1, 30, QStringLiteral("2026-03-02"));
        // false asks for stock over all warehouses rather than per warehouse.
        const Sql base = SalesDrivenPlan::salesBase(QDate(2026, 3, 1), QDate(2026, 3, 31), false);
        SalesDrivenPlan plan(m_set->connection());
        plan.rebuild(base, SalesPlanFilter());
        // The last argument is stored as the row's SaleAmount, as salesDrivenConfirmationAndPlan
        // shows.
        wrote = plan.confirm(a, typed, 30) == SalesDrivenPlan::Typed::Written;
        held = Sql("select InputCount from RetailInGoods where Drug_ID=") + key;
    }
    QCOMPARE(wrote, written);
    // Reading the column afterwards checks that a refusal writes nothing at all.
    QCOMPARE(rows(held), QStringList{stored});
}

void TestPurchasePlanning::aFailedGenerationKeepsThePlan()
{
    const int a = drug(QStringLiteral("A"), 10, 20);
    stock(a, 1);
    StockLimitPlan plan(m_set->connection());
    // The plan holds a row of 7 before the generation.
    plan.addToPlan(a, 7);
    plan.rebuild(StockLimitPlan::List::Short);
    plan.autoConfirm();
    // The work list is gone: the generation's insert fails after the plan was emptied.
    run(QStringLiteral("drop table LowLevel"));
    // The generation throws after emptying the plan, yet the row with 7 is still there: the
    // emptying and the refill are undone together.
    QVERIFY_THROWS_EXCEPTION(DataError, plan.generatePlan());
    QCOMPARE(rows(QStringLiteral("select Drug_ID, Need from UpperLowLevel")), QStringList{QString::number(a) + u"|7"_s});
    // Rebuilding the dropped work list throws the same error type.
    QVERIFY_THROWS_EXCEPTION(DataError, plan.rebuild(StockLimitPlan::List::Short));
}

void TestPurchasePlanning::searchesQuoteTheirText()
{
    // The doubled quote is SQL escaping inside drug()'s literal, so the number, pinyin, item code
    // and name all carry a single quote.
    const int a = drug(QStringLiteral("A''1"), 10, 20); // stored as A'1
    stock(a, 1);
    StockLimitPlan plan(m_set->connection());
    plan.rebuild(StockLimitPlan::List::Short);
    // Runs searchSql on the shortage list with a search type and a text, and returns the drug
    // numbers it finds.
    const auto found = [this](int type, const QString &text) {
        return rows(QStringLiteral("select DrugNo from (") + StockLimitPlan::searchSql(StockLimitPlan::List::Short, type, text, QString())
                    + QStringLiteral(") L"));
    };
    // Type 0 matches the pinyin YPA'1 with the text trimmed and case ignored.
    QCOMPARE(found(0, QStringLiteral(" ypa ")), QStringList{u"A'1"_s});
    // Type 1 matches the item code, quote included.
    QCOMPARE(found(1, QStringLiteral("69A'1")), QStringList{u"A'1"_s});
    // Type 2 matches part of the drug number, quote included.
    QCOMPARE(found(2, QStringLiteral("A'")), QStringList{u"A'1"_s});
    // Type 3 matches part of the name.
    QCOMPARE(found(3, QStringLiteral("药A")), QStringList{u"A'1"_s});
    // A text holding a quote and a condition finds nothing, so it is matched as plain text and
    // does not become part of the statement.
    QCOMPARE(found(3, QStringLiteral("' or 1=1 --")), QStringList{});
}

void TestPurchasePlanning::planListLastPrice()
{
    const int kept = supplier(QStringLiteral("康达"));
    // The extra column sets the drug's lastjj to 12.5, which the list shows as inprice.
    const int withSupplier = drug(QStringLiteral("A"), 0, 0, QStringLiteral("lastjj=12.5"));
    run(QStringLiteral("update DrugInfo set supplyer_id=%1 where Drug_ID=%2").arg(kept).arg(withSupplier));
    // The drug points at a supplier id that was never inserted.
    const int supplierGone = drug(QStringLiteral("B"), 0, 0, QStringLiteral("supplyer_id=999"));
    StockLimitPlan plan(m_set->connection());
    plan.addToPlan(withSupplier, 3);
    plan.addToPlan(supplierGone, 4);
    plan.addToPlan(8888, 5); // a drug deleted since
    // planListSql(false, ...) lists the last price, not the lowest; plan rows whose drug or
    // supplier is missing keep a row with empty fields.
    const QStringList found = rows(QStringLiteral("select DrugNo, Need, inprice, name from (")
                                   + StockLimitPlan::planListSql(false, 0, QDate(2026, 4, 1)) + QStringLiteral(") L order by Need"));
    // B keeps its row with no price and no supplier name; the plan row of the missing drug keeps
    // only its need.
    QCOMPARE(found, (QStringList{u"A|3|12.5|康达"_s, u"B|4||"_s, u"|5||"_s}));
    // One row per plan row for the contract entry as well.
    QCOMPARE(rows(QStringLiteral("select DrugNo, Need from viewjhCaiGou order by Need")), (QStringList{u"A|3"_s, u"B|4"_s, u"|5"_s}));
}

// The lowest purchase price with tax (rate 13) and its suppliers; months > 0 keeps the purchases
// after the cutoff (server date 2026-04-15), not those on the cutoff day itself; Sb's purchase at
// the lowest price lies on, or a day after, the two-month cutoff.
void TestPurchasePlanning::planListLowestPrice_data()
{
    QTest::addColumn<int>("months");
    QTest::addColumn<QString>("secondOn");
    QTest::addColumn<QStringList>("expected");
    const QString within = QStringLiteral("2026-03-01");
    // With no month limit, the purchases at 10 from both suppliers count, each shown with tax as
    // 10 × 1.13 = 11.3.
    QTest::newRow("all purchases") << 0 << within << QStringList{u"11.3|Sa"_s, u"11.3|Sb"_s};
    // Sa's purchase at 10 falls before the two-month cutoff and drops out; Sb's stays.
    QTest::newRow("two months") << 2 << within << QStringList{u"11.3|Sb"_s};
    QTest::newRow("two months, a day after the cutoff") << 2 << QStringLiteral("2026-02-16") << QStringList{u"11.3|Sb"_s};
    // A purchase on the cutoff day itself is excluded, which leaves one row with an empty price
    // and name.
    QTest::newRow("two months, on the cutoff") << 2 << QStringLiteral("2026-02-15") << QStringList{u"|"_s};
    // The row is empty here too, although the purchase at 12 lies within the month.
    QTest::newRow("one month") << 1 << within << QStringList{u"|"_s};
}

void TestPurchasePlanning::planListLowestPrice()
{
    QFETCH(int, months);
    QFETCH(QString, secondOn);
    QFETCH(QStringList, expected);
    const int first = supplier(QStringLiteral("Sa"));
    const int second = supplier(QStringLiteral("Sb"));
    const int a = drug(QStringLiteral("A"), 0, 0);
    // Writes a purchase line into StockInfo, not a batch into Stock.
    const auto purchase = [&](int id, int supplierId, double price, const QString &time) {
        run(QStringLiteral("insert into StockInfo (Stock_ID, Drug_ID, Supplyer_ID, InStockTime, InStockTotal, InPrice) values (%1, %2, %3, '%4', 1, %5)")
                .arg(id)
                .arg(a)
                .arg(supplierId)
                .arg(time)
                .arg(price));
    };
    purchase(1, first, 10, QStringLiteral("2026-01-10"));
    purchase(2, second, 10, secondOn);
    // The dearer purchase lies inside every window tested.
    purchase(3, first, 12, QStringLiteral("2026-04-10"));
    StockLimitPlan plan(m_set->connection());
    // The plan row gives the list its row for the drug.
    plan.addToPlan(a, 2);
    QCOMPARE(rows(QStringLiteral("select Round(InPrice,4), Name from (") + StockLimitPlan::planListSql(true, months, QDate(2026, 4, 15))
                  + QStringLiteral(") L order by Name")),
             expected);
}

void TestPurchasePlanning::pickerSuggestion_data()
{
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("stock");
    QTest::addColumn<int>("suggested");
    // A stock of -1 marks a drug never bought, so the whole upper limit is suggested.
    QTest::newRow("never bought") << 20.0 << -1.0 << 20;
    // At or above the upper limit nothing is suggested, never a negative count.
    QTest::newRow("at the upper limit") << 20.0 << 20.0 << 0;
    QTest::newRow("above the upper limit") << 20.0 << 25.0 << 0;
    // 10.7 - 3 = 7.7, cut to 7.
    QTest::newRow("fraction cut") << 10.7 << 3.0 << 7;
    // 10 - 9.5 = 0.5, cut to 0.
    QTest::newRow("half a piece missing") << 10.0 << 9.5 << 0;
    // An empty stock of 0 is not the never-bought case, but it also suggests the full 8.
    QTest::newRow("empty stock") << 8.0 << 0.0 << 8;
}

void TestPurchasePlanning::pickerSuggestion()
{
    QFETCH(double, upper);
    QFETCH(double, stock);
    QFETCH(int, suggested);
    QCOMPARE(PlanPick::suggestedQuantity(upper, stock), suggested);
}

void TestPurchasePlanning::pickerView()
{
    const int bought = drug(QStringLiteral("A"), 1, 9);
    drug(QStringLiteral("B"), 1, 9);
    stock(bought, 2);
    // Two batches, 2 and 0, sum to 2.
    stock(bought, 0);
    // B has no batch and shows -1, the value suggestedQuantity takes as never bought; shlv is the
    // 13 that drug() sets.
    QCOMPARE(rows(QStringLiteral("select DrugNo, instocktotal, shlv from (") + PlanPick::searchSql(QStringLiteral("DrugNo like '%'"))
                  + QStringLiteral(") L order by DrugNo")),
             (QStringList{u"A|2|13"_s, u"B|-1|13"_s}));
    // A category text with quotes matches no category instead of widening the condition.
    QCOMPARE(rows(QStringLiteral("select DrugNo from (") + PlanPick::categorySql(QStringLiteral("B' or '1'='1")) + QStringLiteral(") L")),
             QStringList{});
}

// The sales of March 2026 per drug; each row: the filters and the listed rows (DrugNo, stock,
// sold, ratio, plan quantity).
void TestPurchasePlanning::salesDrivenList_data()
{
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");
    // A: stock 6 + 4 = 10 (the -2 batch is not counted), sold 20 + 10 = 30, ratio 30 / (30 + 10) =
    // 75 %, need 30 - 10 = 20. E: ratio 10 / (10 + 50) = 16.7 %, need 10 - 50 = -40.
    const QStringList all = {u"A|10|30|75|20"_s, u"E|50|10|16.7|-40"_s};
    QTest::newRow("all warehouses") << u"全部"_s << -1 << u""_s << all;
    // An empty warehouse box counts as all warehouses.
    QTest::newRow("empty warehouse box") << u""_s << -1 << u""_s << all;
    // Only A's batch in that warehouse counts: stock 4, ratio 30 / 34 = 88.2 %, need 30 - 4 = 26.
    QTest::newRow("one warehouse") << u"西库"_s << -1 << u""_s << QStringList{u"A|4|30|88.2|26"_s};
    // The threshold keeps only drugs sold more than it, so E, sold exactly 10, is left out.
    QTest::newRow("sold more than 10") << u"全部"_s << 10 << u""_s << QStringList{u"A|10|30|75|20"_s};
    QTest::newRow("sold more than 30") << u"全部"_s << 30 << u""_s << QStringList{};
    // The search matches E's pinyin YPE, and the warehouse is stock()'s default cabinet.
    QTest::newRow("search and warehouse") << u"药房"_s << -1 << u"ype"_s << QStringList{u"E|50|10|16.7|-40"_s};
}

void TestPurchasePlanning::salesDrivenList()
{
    QFETCH(QString, warehouse);
    QFETCH(int, threshold);
    QFETCH(QString, search);
    QFETCH(QStringList, expected);
    const int a = drug(QStringLiteral("A"), 0, 0);
    const int noStock = drug(QStringLiteral("B"), 0, 0);
    const int midnight = drug(QStringLiteral("C"), 0, 0);
    const int e = drug(QStringLiteral("E"), 0, 0);
    stock(a, 6);
    stock(a, 4, 1, 0, QStringLiteral("西库"));
    // A batch below zero, left out of the listed stock.
    stock(a, -2);
    stock(midnight, 5);
    stock(e, 50);
    // A second after the start day's midnight: counted.
    sale(a, 1, 20, QStringLiteral("2026-03-01 00:00:01"));
    // The last second of the end day: counted.
    sale(a, 1, 10, QStringLiteral("2026-03-31 23:59:59"));
    // A day after the range: not counted.
    sale(a, 1, 99, QStringLiteral("2026-04-01"));
    // Sold but never stocked: in the work list, not in the shown list.
    sale(noStock, 0, 5, QStringLiteral("2026-03-10 10:00:00"));
    // Stamped exactly at the start day's midnight: C is listed in no case, so this sale does not
    // count.
    sale(midnight, 4, 7, QStringLiteral("2026-03-01"));
    sale(e, 5, 10, QStringLiteral("2026-03-05 09:00:00"));

    SalesPlanFilter filter;
    filter.warehouse = warehouse;
    filter.searchText = search;
    // perWarehouse(filter) decides from the filter whether stock is summed per warehouse; the same
    // base statement feeds both the rebuild and the list.
    const Sql base = SalesDrivenPlan::salesBase(QDate(2026, 3, 1), QDate(2026, 3, 31), SalesDrivenPlan::perWarehouse(filter));
    SalesDrivenPlan plan(m_set->connection());
    plan.rebuild(base, filter);
    // A threshold below 0 turns the sold-more-than condition off.
    const Sql list = SalesDrivenPlan::listSql(base, filter, threshold >= 0, threshold);
    QCOMPARE(rows(QStringLiteral("select DrugNo, InstockTotal, saleAmount, wcl, Need from (") + list + QStringLiteral(") L order by DrugNo")),
             expected);
    // The work list holds every drug sold in the range that passes the filters, stock or not.
    if (warehouse.isEmpty() && search.isEmpty())
        QCOMPARE(rows(QStringLiteral("select count(*) from RetailInGoods where Drug_ID in (%1,%2,%3)").arg(a).arg(noStock).arg(e)),
                 QStringList{u"3"_s});
}

void TestPurchasePlanning::salesDrivenConfirmationAndPlan()
{
    const int a = drug(QStringLiteral("A"), 0, 0);
    const int e = drug(QStringLiteral("E"), 0, 0);
    stock(a, 10);
    stock(e, 50);
    // A: 10 on hand and sold 30; E: 50 on hand and sold 10.
    sale(a, 1, 30, QStringLiteral("2026-03-02"));
    sale(e, 2, 10, QStringLiteral("2026-03-02"));
    const SalesPlanFilter filter;
    const Sql base = SalesDrivenPlan::salesBase(QDate(2026, 3, 1), QDate(2026, 3, 31), false);
    SalesDrivenPlan plan(m_set->connection());
    plan.rebuild(base, filter);
    const QString workList = QStringLiteral("select D.DrugNo, W.InputCount, W.flag, W.SaleAmount from RetailInGoods W join DrugInfo D on D.Drug_ID=W.Drug_ID order by D.DrugNo");
    const QString planRows = QStringLiteral("select D.DrugNo, P.Need, P.SaleAmount from UpperLowLevel P join DrugInfo D on D.Drug_ID=P.Drug_ID order by D.DrugNo");

    QCOMPARE(plan.confirm(e, QStringLiteral("x"), 10), SalesDrivenPlan::Typed::NotANumber);
    // The third argument is stored as the row's SaleAmount; a written quantity above 0 sets the
    // flag.
    QCOMPARE(plan.confirm(e, QStringLiteral("3"), 10), SalesDrivenPlan::Typed::Written);
    // A's row holds no quantity, flag or sale amount until it is confirmed.
    QCOMPARE(rows(workList), (QStringList{u"A|||"_s, u"E|3|1|10"_s}));

    // Only the drugs of the list with its threshold are confirmed; the others lose their flag.
    plan.autoConfirm(SalesDrivenPlan::listSql(base, filter, true, 10));
    // A gets 30 - 10 = 20; E, sold exactly 10, is not above the threshold and keeps its typed 3
    // with flag 0.
    QCOMPARE(rows(workList), (QStringList{u"A|20|1|30"_s, u"E|3|0|10"_s}));
    plan.generatePlan();
    // The plan row carries the sale amount along with the need.
    QCOMPARE(rows(planRows), QStringList{u"A|20|30"_s});

    // Without the threshold the drug with more stock than sales is confirmed below 0 and left out.
    plan.autoConfirm(SalesDrivenPlan::listSql(base, filter, false, 0));
    // E is now confirmed at 10 - 50 = -40.
    QCOMPARE(rows(workList), (QStringList{u"A|20|1|30"_s, u"E|-40|1|10"_s}));
    plan.generatePlan();
    // Negative needs are left out, so the plan is unchanged.
    QCOMPARE(rows(planRows), QStringList{u"A|20|30"_s});
    // Rebuilding clears every confirmation, so the next generation leaves the plan empty.
    plan.rebuild(base, filter);
    plan.generatePlan();
    QCOMPARE(rows(planRows), QStringList{});
}

// The shortage check on 2026-04-02 with a lower limit of 10; each row: the options and the top
// and bottom lists (DrugNo and summed stock).
void TestPurchasePlanning::shortageCheck_data()
{
    QTest::addColumn<bool>("custom");
    QTest::addColumn<bool>("split");
    QTest::addColumn<QStringList>("top");
    QTest::addColumn<QStringList>("bottom");
    // Against each drug's own lower limit, A 3, B 0, C 4, E 3 - 1 = 2 and F 9 are below 10. G's 9
    // is above its 5, H's 10 is at its limit, N sums to 2 - 5 = -3, and D is out of use.
    QTest::newRow("lower limit") << false << false << QStringList{u"A|3"_s, u"B|0"_s, u"C|4"_s, u"E|2"_s, u"F|9"_s} << QStringList{};
    // The custom level of 10 replaces each drug's lower limit, so G's 9 now counts.
    QTest::newRow("custom 10") << true << false << QStringList{u"A|3"_s, u"B|0"_s, u"C|4"_s, u"E|2"_s, u"F|9"_s, u"G|9"_s} << QStringList{};
    // With the split, only drugs sold within the months stay on top, which is A alone. C's sale is
    // older, E's is booked on its batch below zero, and B was never sold.
    QTest::newRow("unsold for 3 months") << false << true << QStringList{u"A|3"_s} << QStringList{u"B|0"_s, u"C|4"_s, u"E|2"_s, u"F|9"_s};
}

void TestPurchasePlanning::shortageCheck()
{
    QFETCH(bool, custom);
    QFETCH(bool, split);
    QFETCH(QStringList, top);
    QFETCH(QStringList, bottom);
    const int a = drug(QStringLiteral("A"), 10, 20);  // sold three month boundaries ago
    const int b = drug(QStringLiteral("B"), 10, 20);  // empty, never sold
    const int c = drug(QStringLiteral("C"), 10, 20);  // sold four month boundaries ago
    const int d = drug(QStringLiteral("D"), 10, 20, QStringLiteral("DisUse=1"));
    const int e = drug(QStringLiteral("E"), 10, 20);  // sold recently from a batch below zero
    const int f = drug(QStringLiteral("F"), 10, 20);
    const int g = drug(QStringLiteral("G"), 5, 20);   // above its own lower limit
    const int n = drug(QStringLiteral("N"), 10, 20);  // negative in sum
    const int h = drug(QStringLiteral("H"), 10, 20);  // at its limit
    stock(a, 3);
    stock(b, 0);
    stock(c, 4);
    stock(d, 1);
    stock(e, 3);
    // E's second batch, id 6, is below zero, and E's sale below is booked against it.
    stock(e, -1);
    stock(f, 9);
    stock(g, 9);
    stock(n, 2);
    // N sums below zero and is listed in no case.
    stock(n, -5);
    stock(h, 10);
    // Sales against A's batch 1, C's batch 3 and E's batch 6.
    sale(a, 1, 1, QStringLiteral("2026-01-15 10:00:00"));
    sale(c, 3, 1, QStringLiteral("2025-12-31 23:00:00"));
    sale(e, 6, 1, QStringLiteral("2026-04-01 10:00:00"));
    ShortageCheck check;
    check.customLevel = custom;
    // level applies only when customLevel is set.
    check.level = 10;
    check.splitBySales = split;
    // The split counts sales in this many months back from serverDate.
    check.months = 3;
    check.serverDate = QDate(2026, 4, 2);
    const auto list = [&](bool lower) {
        return rows(QStringLiteral("select DrugNo, InstockTotal from (") + ShortageGuide::shortageSql(check, lower)
                    + QStringLiteral(") L order by DrugNo"));
    };
    QCOMPARE(list(false), top);
    // The bottom list is read only with the split.
    if (split)
        QCOMPARE(list(true), bottom);
}

void TestPurchasePlanning::shortageSuppliers()
{
    const int inUse = supplier(QStringLiteral("在用"));
    const int stopped = supplier(QStringLiteral("停用"), 1);
    const int a = drug(QStringLiteral("A"), 10, 20);
    const int b = drug(QStringLiteral("B"), 10, 20);
    // A: batch 1 at 10 from the stopped supplier and batch 2 at 12 from the one in use; B: batches
    // 3 and 4 at 5, one from each supplier.
    stock(a, 1, 10, stopped);
    stock(a, 1, 12, inUse);
    stock(b, 1, 5, inUse);
    stock(b, 1, 5, stopped);
    // B is sold against batch 3.
    sale(b, 3, 1, QStringLiteral("2026-04-01"));
    ShortageCheck check;
    // withSupplier adds the supplier name and the lowest price with tax, 5 × 1.13 = 5.65 for B and
    // 10 × 1.13 = 11.3 for A.
    check.withSupplier = true;
    check.splitBySales = true;
    check.serverDate = QDate(2026, 4, 2);
    const auto list = [&](bool lower) {
        return rows(QStringLiteral("select DrugNo, Name, Round(InPrice,2) from (") + ShortageGuide::shortageSql(check, lower)
                    + QStringLiteral(") L order by DrugNo, Name"));
    };
    // Top: sold lately, only the supplier in use of its two at the cheapest price; bottom: never
    // sold, cheapest from a supplier no longer in use, shown all the same.
    QCOMPARE(list(false), QStringList{u"B|在用|5.65"_s});
    QCOMPARE(list(true), QStringList{u"A|停用|11.3"_s});
    check.splitBySales = false;
    // Without the split, A's row has no supplier or price, while B's still shows the supplier in
    // use.
    QCOMPARE(list(false), (QStringList{u"A||"_s, u"B|在用|5.65"_s}));
}

void TestPurchasePlanning::priceComparison()
{
    const int kept = supplier(QStringLiteral("康达"));
    const int a = drug(QStringLiteral("A"), 0, 0);
    // Batches 1 and 2 come from the supplier at 12 and 10; batch 3 is at 10 with supplier 0.
    stock(a, 1, 12, kept);
    stock(a, 1, 10, kept);
    stock(a, 1, 10, 0);
    // Every invoice number is set to a text first, since with a null number the <> condition below
    // would exclude the row as well.
    run(QStringLiteral("update Stock set InVoiceNo=''"));
    // Batch 3 gets invoice X, the one hidden below.
    run(QStringLiteral("update Stock set InVoiceNo='X' where Stock_ID=3"));
    const QString fields = u"InStocktime,DrugNo,InPrice,hshj,Supplyer"_s;
    // Type and kind set to 全部 add no condition, so only the hidden invoice filters.
    DrugListFilter nothing;
    nothing.type1 = QStringLiteral("全部");
    nothing.kind = QStringLiteral("全部");
    const Sql hiddenOnly = ShortageGuide::priceComparisonSql(fields, nothing, QStringLiteral("X"), 100);
    // The statement ends with the hidden-invoice condition and orders by drug, price and time.
    QVERIFY(hiddenOnly.text().endsWith(QStringLiteral("  FROM ViewStockinfo Where InVoiceNo<>'X' order by Drug_ID,inprice,instocktime")));
    // Batch 3 is gone; hshj is the price with tax, 10 × 1.13 = 11.3 and 12 × 1.13 = 13.56,
    // cheapest first.
    QCOMPARE(rows(QStringLiteral("select InPrice, hshj, Supplyer from (") + hiddenOnly + QStringLiteral(") L")),
             (QStringList{u"10|11.3|康达"_s, u"12|13.56|康达"_s}));
    DrugListFilter pinyin;
    pinyin.pinyin = QStringLiteral("ypa");
    // With no hidden invoice, all three batches match the pinyin.
    QCOMPARE(rows(QStringLiteral("select count(*) from (") + ShortageGuide::priceComparisonSql(fields, pinyin, QString(), 100)
                  + QStringLiteral(") L")),
             QStringList{u"3"_s});
    // The catalogue lists the drug once, not once per batch.
    QCOMPARE(rows(QStringLiteral("select DrugNo from (") + ShortageGuide::catalogueSql(pinyin) + QStringLiteral(") L")), QStringList{u"A"_s});
    DrugListFilter quote;
    quote.drugName = QStringLiteral("药'");
    // A name with a quote runs and matches nothing.
    QCOMPARE(rows(QStringLiteral("select count(*) from (") + ShortageGuide::catalogueSql(quote) + QStringLiteral(") L")), QStringList{u"0"_s});
}

QWN_TEST_GUILESS_MAIN(TestPurchasePlanning)
#include "tst_purchaseplanning.moc"
