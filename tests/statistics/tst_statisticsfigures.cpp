/*
 * Checks the SQL each statistics query builder produces by running it against an account set
 * filled from figures/shop.txt and comparing the result with figures written out by hand.
 * figures_data lists every .txt case in the figures directory except the shop itself. figures
 * parses a case's head into boxes, looks up the named builder in the queries() table, runs the
 * statement, then compares its [rows] block cell by cell and its [totals] block against column
 * sums. periodEdges runs a fixed list of dated queries over a second account set that adds
 * periodedges.txt to the shop, and checks that one chosen column sums to 110. Both account sets
 * live for the whole test case and are dropped in cleanupTestCase.
 */
#include "data/SocketConnection.h"
#include "statistics/CashierBusinessQuery.h"
#include "statistics/CashierSalesQuery.h"
#include "statistics/CommissionStatistics.h"
#include "statistics/DailySalesStatistics.h"
#include "statistics/MemberConsumption.h"
#include "statistics/MemberReceipts.h"
#include "statistics/PrescriptionStatistics.h"
#include "statistics/SaleLineList.h"
#include "statistics/SalesAnalysis.h"
#include "statistics/SalesSummaryQuery.h"
#include "statistics/SplitPackSales.h"
#include "statistics/StockValuationQuery.h"
#include "statistics/SupplierPayables.h"
#include "statistics/TaxRateStatistics.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/BillText.h"
#include "tests/support/RowsText.h"
#include "tests/support/GuardedTest.h"

#include <QDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace qwn;
using namespace qwn::test;
using Rules = SalesStatisticsRules;

// The statistics pinned by their figures. Each case under figures/ names a statistics window's
// query and its boxes, then the rows it must give ([rows], in the query's order) and the footer
// sums of its grid ([totals], one row), every figure written out by hand from figures/shop.txt.
class TestStatisticsFigures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void figures_data();
    void figures();
    void periodEdges_data();
    void periodEdges();

private:
    // Holds only the shop rows; it is made once in initTestCase and shared by every figures row,
    // so a row that wrote to it would change what later rows see.
    std::unique_ptr<AccountSetFixture> m_set;
    // Made on the first periodEdges row rather than in initTestCase, and kept for the remaining
    // rows.
    std::unique_ptr<AccountSetFixture> m_edges; // the shop with periodedges.txt added
};

namespace {

// Case directory under the source tree; QWN6100_SOURCE_DIR is pasted in front as a string literal,
// so the cases are read where they are written.
const QString kFigures = QStringLiteral(QWN6100_SOURCE_DIR "/tests/statistics/figures");

// Every builder in queries() reads its from and to boxes through this helper.
QDate day(const BillText &boxes, const QString &key)
{
    return boxes.date(key);
}

// Fills the drug-filter fields from the boxes of the same names; each input type handed to it here
// is passed as a DrugFilter.
void readDrugFilter(DrugFilter &filter, const BillText &boxes)
{
    filter.pinyin = boxes.text(QStringLiteral("pinyin"));
    filter.drugNo = boxes.text(QStringLiteral("drugNo"));
    filter.drugName = boxes.text(QStringLiteral("drugName"));
    filter.category = boxes.text(QStringLiteral("category"));
    filter.kind = boxes.text(QStringLiteral("kind"));
    filter.oper = boxes.text(QStringLiteral("oper"));
}

// Input of the summary and cashiersummary queries. The from and to dates become date-times through
// Rules::dayStart and Rules::dayEnd, where lineInput and businessInput pass the dates as they are;
// insurance and memberClass fall back to 全部 when the case leaves them out.
SalesSummaryInput summaryInput(const BillText &boxes)
{
    SalesSummaryInput input;
    readDrugFilter(input, boxes);
    input.start = Rules::dayStart(day(boxes, QStringLiteral("from")));
    input.end = Rules::dayEnd(day(boxes, QStringLiteral("to")));
    input.writeOff = boxes.key(QStringLiteral("writeOff"));
    input.name = boxes.text(QStringLiteral("name"));
    input.supplierId = boxes.text(QStringLiteral("supplierId"));
    input.insurance = boxes.text(QStringLiteral("insurance"), QStringLiteral("全部"));
    input.memberClass = boxes.text(QStringLiteral("memberClass"), QStringLiteral("全部"));
    const QString mode = boxes.text(QStringLiteral("mode"));
    // Any mode other than commission or rebate, a missing mode box included, selects Profit.
    input.mode = mode == QLatin1String("commission") ? SalesSummaryInput::Mode::Commission
                 : mode == QLatin1String("rebate")   ? SalesSummaryInput::Mode::Rebate
                                                     : SalesSummaryInput::Mode::Profit;
    // salesDivisor is read from the box named limMax, so a case must write limMax to set it.
    input.salesDivisor = boxes.key(QStringLiteral("limMax"));
    return input;
}

// Input of the salelines and cashierlines queries: drug filter, plain dates, writeOff and
// insurance with the same 全部 fallback as the summary.
SaleLineInput lineInput(const BillText &boxes)
{
    SaleLineInput input;
    readDrugFilter(input, boxes);
    input.start = day(boxes, QStringLiteral("from"));
    input.end = day(boxes, QStringLiteral("to"));
    input.writeOff = boxes.key(QStringLiteral("writeOff"));
    input.insurance = boxes.text(QStringLiteral("insurance"), QStringLiteral("全部"));
    return input;
}

// Input of the splitsummary, splitlines and three cashier split queries. Only the drug filter and
// the period are read, so the unread check in figures reports any other box such a case gives.
SplitPackInput splitInput(const BillText &boxes)
{
    SplitPackInput input;
    readDrugFilter(input, boxes);
    input.start = Rules::dayStart(day(boxes, QStringLiteral("from")));
    input.end = Rules::dayEnd(day(boxes, QStringLiteral("to")));
    return input;
}

// Input of the bills, abandoned and cancelled queries: drug filter, plain dates and writeOff, with
// no insurance or name box.
CashierBusinessInput businessInput(const BillText &boxes)
{
    CashierBusinessInput input;
    readDrugFilter(input, boxes);
    input.start = day(boxes, QStringLiteral("from"));
    input.end = day(boxes, QStringLiteral("to"));
    input.writeOff = boxes.key(QStringLiteral("writeOff"));
    return input;
}

using Query = std::function<Sql(SocketConnection &, const BillText &)>;

// The statistics windows' queries by the name a case gives them.
QMap<QString, Query> queries()
{
    // Maps each case's query name to a builder from the connection and the boxes to a statement; a
    // name not listed here makes figures fail its known-query check.
    QMap<QString, Query> q;
    q.insert(QStringLiteral("summary"), [](SocketConnection &, const BillText &b) { return SalesSummaryQuery::statement(summaryInput(b)); });
    // Only builder that uses the connection: it first runs the count statement over the same
    // period and hands that count to the line statement, so this entry's result depends on a query
    // run before the one being checked. value(0, 0) takes the first cell of the count's result.
    q.insert(QStringLiteral("salelines"), [](SocketConnection &c, const BillText &b) {
        const SaleLineInput input = lineInput(b);
        const int count = c.query(QStringLiteral("UserQry"), SaleLineList::countStatement(input.start, input.end)).value(0, 0).toInt();
        return SaleLineList::statement(input, count);
    });
    // Passes true as the second argument, like the cashiersplitsummary entry, which differs only
    // in naming its rows by SplitUnit.
    q.insert(QStringLiteral("splitsummary"), [](SocketConnection &, const BillText &b) { return SplitPackSales::summaryStatement(splitInput(b), true); });
    q.insert(QStringLiteral("splitlines"), [](SocketConnection &, const BillText &b) { return SplitPackSales::linesStatement(splitInput(b)); });
    q.insert(QStringLiteral("insurance"), [](SocketConnection &, const BillText &b) {
        // insurance and salestotal take the same four values, from, to, cashier and the
        // reconciliation flag, and differ only in the statement they call.
        return DailySalesStatistics::insuranceStatement(day(b, QStringLiteral("from")), day(b, QStringLiteral("to")), b.text(QStringLiteral("cashier")),
                                                        b.flag(QStringLiteral("reconciliation")));
    });
    q.insert(QStringLiteral("salestotal"), [](SocketConnection &, const BillText &b) {
        return DailySalesStatistics::salesTotalStatement(day(b, QStringLiteral("from")), day(b, QStringLiteral("to")), b.text(QStringLiteral("cashier")),
                                                         b.flag(QStringLiteral("reconciliation")));
    });
    q.insert(QStringLiteral("ordinary"), [](SocketConnection &, const BillText &b) {
        // The last argument is always passed empty, so no case can set it.
        return DailySalesStatistics::ordinaryStatement(day(b, QStringLiteral("from")), day(b, QStringLiteral("to")), b.text(QStringLiteral("payCode")),
                                                       b.text(QStringLiteral("cashier")), QString());
    });
    q.insert(QStringLiteral("cashiersummary"), [](SocketConnection &, const BillText &b) { return CashierSalesQuery::summaryStatement(summaryInput(b)); });
    q.insert(QStringLiteral("cashiersplitsummary"), [](SocketConnection &, const BillText &b) {
        return SplitPackSales::summaryStatement(splitInput(b), true, SplitPackSales::NamedBy::SplitUnit);
    });
    q.insert(QStringLiteral("cashiersplitsummaryordered"), [](SocketConnection &, const BillText &b) {
        // Both ordered split entries sort by SaleAmount with false as the last argument; a case
        // can change neither.
        return CashierSalesQuery::orderedSplitSummary(splitInput(b), QStringLiteral("SaleAmount"), false);
    });
    q.insert(QStringLiteral("cashiersplitlinesordered"), [](SocketConnection &, const BillText &b) {
        return CashierSalesQuery::orderedSplitLines(splitInput(b), QStringLiteral("SaleAmount"), false);
    });
    q.insert(QStringLiteral("cashierlines"), [](SocketConnection &, const BillText &b) { return CashierSalesQuery::lineStatement(lineInput(b)); });
    q.insert(QStringLiteral("bills"), [](SocketConnection &, const BillText &b) { return CashierBusinessQuery::billsStatement(businessInput(b)); });
    q.insert(QStringLiteral("abandoned"), [](SocketConnection &, const BillText &b) { return CashierBusinessQuery::abandonedStatement(businessInput(b)); });
    q.insert(QStringLiteral("cancelled"), [](SocketConnection &, const BillText &b) { return CashierBusinessQuery::cancelledStatement(businessInput(b)); });
    q.insert(QStringLiteral("analysisdays"), [](SocketConnection &, const BillText &b) {
        SalesAnalysisInput input;
        readDrugFilter(input, b);
        input.start = day(b, QStringLiteral("from"));
        input.end = day(b, QStringLiteral("to"));
        input.memberClass = b.text(QStringLiteral("memberClass"), QStringLiteral("全部"));
        input.writeOff = b.key(QStringLiteral("writeOff"));
        input.name = b.text(QStringLiteral("name"));
        return SalesAnalysis::dayStatement(input);
    });
    q.insert(QStringLiteral("analysiscategories"), [](SocketConnection &, const BillText &b) {
        CategoryTotalsInput input;
        // Any by value other than kind, including a missing box, totals by category.
        input.by = b.text(QStringLiteral("by")) == QLatin1String("kind") ? CategoryTotalsInput::By::Kind : CategoryTotalsInput::By::Category;
        input.start = day(b, QStringLiteral("from"));
        input.end = day(b, QStringLiteral("to"));
        input.oper = b.text(QStringLiteral("oper"));
        input.writeOff = b.key(QStringLiteral("writeOff"));
        return SalesAnalysis::categoryStatement(input);
    });
    q.insert(QStringLiteral("commission"), [](SocketConnection &, const BillText &b) {
        CommissionInput input;
        readDrugFilter(input, b);
        input.start = Rules::dayStart(day(b, QStringLiteral("from")));
        input.end = Rules::dayEnd(day(b, QStringLiteral("to")));
        input.name = b.text(QStringLiteral("name"));
        return CommissionStatistics::statement(input);
    });
    q.insert(QStringLiteral("taxpurchases"), [](SocketConnection &, const BillText &b) {
        TaxRatePurchaseInput input;
        input.start = day(b, QStringLiteral("from"));
        input.end = day(b, QStringLiteral("to"));
        // The three category fields are set to 全部 by a chained assignment and never read from the
        // case.
        input.category = input.category2 = input.kind = QStringLiteral("全部");
        const QString lines = b.text(QStringLiteral("lines"));
        // Any lines value other than purchases or returns, a missing box included, takes All.
        input.lines = lines == QLatin1String("purchases") ? TaxRatePurchaseInput::Lines::Purchases
                      : lines == QLatin1String("returns") ? TaxRatePurchaseInput::Lines::Returns
                                                           : TaxRatePurchaseInput::Lines::All;
        return TaxRateStatistics::purchaseStatement(input);
    });
    q.insert(QStringLiteral("taxstock"), [](SocketConnection &, const BillText &b) {
        TaxRateStockInput input;
        // The stock statement takes no period: besides the fixed categories only the cabinet box
        // is read.
        input.category = input.category2 = input.kind = QStringLiteral("全部");
        input.cabinet = b.text(QStringLiteral("cabinet"));
        return TaxRateStatistics::stockStatement(input);
    });
    q.insert(QStringLiteral("taxsales"), [](SocketConnection &, const BillText &b) {
        TaxRateSalesInput input;
        input.start = day(b, QStringLiteral("from"));
        input.end = day(b, QStringLiteral("to"));
        input.oper = b.text(QStringLiteral("oper"));
        input.writeOff = b.key(QStringLiteral("writeOff"));
        // Unlike summaryInput, insurance here has no 全部 fallback.
        input.insurance = b.text(QStringLiteral("insurance"));
        // The reconciliation flag chooses which statement is built rather than being passed to it.
        return b.flag(QStringLiteral("reconciliation")) ? TaxRateStatistics::reconciliationStatement(input) : TaxRateStatistics::salesStatement(input);
    });
    // These builders return the statement's text, which becomes the Query's Sql result by
    // conversion.
    q.insert(QStringLiteral("memberbills"), [](SocketConnection &, const BillText &b) { return MemberConsumption::billsStatement(b.key(QStringLiteral("member"))).text(); });
    q.insert(QStringLiteral("memberlines"), [](SocketConnection &, const BillText &b) { return MemberConsumption::linesStatement(b.text(QStringLiteral("bill"))).text(); });
    q.insert(QStringLiteral("prescriptions"), [](SocketConnection &, const BillText &b) {
        // Passes true with a period; the search-box test calls it with false and two null dates.
        return PrescriptionStatistics::listStatement(true, day(b, QStringLiteral("from")), day(b, QStringLiteral("to")), b.text(QStringLiteral("number"))).text();
    });
    q.insert(QStringLiteral("stockvaluation"), [](SocketConnection &, const BillText &b) {
        StockFilter filter;
        filter.cabinet = b.text(QStringLiteral("cabinet"));
        filter.name = b.text(QStringLiteral("name"));
        filter.supplierId = b.text(QStringLiteral("supplierId"));
        return StockValuationQuery::statement(StockValuationQuery::Shape::Normal, filter);
    });
    // Reads no boxes at all: a default SplitPackFilter, so its case gives only the query box.
    q.insert(QStringLiteral("splitstock"), [](SocketConnection &, const BillText &) { return StockValuationQuery::splitPackStatement(SplitPackFilter()); });
    q.insert(QStringLiteral("payables"), [](SocketConnection &, const BillText &b) {
        PayableLedgerFilter filter;
        // The ledger is filtered by date only when the case has a from box; from and to are still
        // read either way.
        filter.byDate = b.has(QStringLiteral("from"));
        filter.from = day(b, QStringLiteral("from"));
        filter.to = day(b, QStringLiteral("to"));
        filter.payType = b.text(QStringLiteral("type"));
        return SupplierPayables::ledgerStatement(filter);
    });
    q.insert(QStringLiteral("receipts"), [](SocketConnection &, const BillText &b) {
        return MemberReceipts::receiptsSql(day(b, QStringLiteral("from")), day(b, QStringLiteral("to")));
    });
    // A fresh map is built on each call; figures and periodEdges each look one name up per row.
    return q;
}

} // namespace

void TestStatisticsFigures::initTestCase()
{
    // The shop is loaded once for every figures row; a read error fails the whole test case here,
    // before insertRows runs, since QVERIFY2 returns from the function.
    m_set = std::make_unique<AccountSetFixture>();
    const RowsText shop = RowsText::read(kFigures + QStringLiteral("/shop.txt"));
    QVERIFY2(shop.error.isEmpty(), qPrintable(shop.error));
    insertRows(m_set->connection(), shop);
}

void TestStatisticsFigures::cleanupTestCase()
{
    // m_edges may never have been made if no periodEdges row ran; reset on an empty unique_ptr
    // does nothing.
    m_edges.reset();
    m_set.reset();
}

void TestStatisticsFigures::figures_data()
{
    QTest::addColumn<QString>("file");
    // Cases are taken in name order, shop.txt left out as it is the data rather than a case; each
    // row's tag is the file name less its four-character suffix, so summary_day.txt becomes
    // summary_day.
    for (const QString &name : QDir(kFigures).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        if (name != QLatin1String("shop.txt"))
            QTest::newRow(qPrintable(name.chopped(4))) << QDir(kFigures).filePath(name);
    }
}

void TestStatisticsFigures::figures()
{
    QFETCH(QString, file);
    const RowsText figures = RowsText::read(file);
    QVERIFY2(figures.error.isEmpty(), qPrintable(figures.error));
    // The head of the case file is parsed as its boxes, including the query box that picks the
    // builder.
    const BillText boxes = BillText::parse(figures.head);
    const Query query = queries().value(boxes.text(QStringLiteral("query")));
    // QMap::value gives a default-constructed, empty std::function for an unknown name, and that
    // tests false here.
    QVERIFY2(query, "the case names no known query");
    const Sql statement = query(m_set->connection(), boxes);
    const ResultSet rows = m_set->connection().query(QStringLiteral("UserQry"), statement);
    // Checked after the builder has run, so it lists every box the case gives that the chosen
    // builder never read, such as a misspelt box name.
    QVERIFY2(boxes.unread().isEmpty(), qPrintable(QStringLiteral("boxes no query reads: ") + boxes.unread().join(QStringLiteral(", "))));
    QStringList problems;
    // Differences are collected instead of failing at the first one, so a single run reports every
    // wrong cell and footer of the case.
    for (const TableRows &block : figures.blocks) {
        if (block.table == QLatin1String("rows")) {
            if (const QString difference = compareResult(rows, block, CellContext()); !difference.isEmpty())
                problems << difference;
            continue;
        }
        // The footer sums of the grid, over the rows the query gave.
        QVERIFY2(block.table == QLatin1String("totals") && block.rows.size() == 1, "a case holds [rows] and one row of [totals]");
        for (int c = 0; c < block.columns.size(); ++c) {
            // Each totals column is found by name in the result; a negative index means the query
            // gave no such column, which is recorded and skipped.
            const int column = rows.columnIndex(block.columns.at(c));
            if (column < 0) {
                problems << QStringLiteral("no column %1 to sum").arg(block.columns.at(c));
                continue;
            }
            // Sums the column over every result row, as the grid's footer would; for example cells
            // 10, 25.5 and 74.5 sum to 110, which cellMatches then compares with the written
            // figure.
            double sum = 0;
            for (int r = 0; r < rows.rowCount(); ++r)
                sum += rows.value(r, column).toDouble();
            if (!cellMatches(block.rows.first().at(c), sum, CellContext()))
                problems << QStringLiteral("footer of %1: expected %2, the rows sum to %3").arg(block.columns.at(c), block.rows.first().at(c), cellText(sum));
        }
    }
    // On failure the statement's text follows the differences, so the SQL can be run by hand.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n')) + QStringLiteral("\nthe statement: ") + statement.text()));
}

// Every dated query over 2024-06-01 to 2024-06-03 takes the rows of its first moment and of the
// last second of its last day, and none of the second before or the moment after
// (periodedges.txt): the column named sums to 110.
void TestStatisticsFigures::periodEdges_data()
{
    // Each row carries the whole box text, query name included, and the name of the column to sum.
    QTest::addColumn<QString>("boxes");
    QTest::addColumn<QString>("column");
    // Extra boxes are written one per line separated by a newline; an empty string adds none.
    const struct
    {
        const char *query, *column, *boxes;
    } cases[] = {
        {"summary", "SaleAmount", ""},
        {"summary", "SaleAmount", "name: 康达医药\nsupplierId: 1"},
        {"salelines", "SaleAmount", ""},
        {"splitsummary", "SaleAmount", ""},
        {"splitlines", "SaleAmount", ""},
        {"insurance", "zje", "cashier: 全部"},
        {"salestotal", "totalMoney", "cashier: 741"},
        {"ordinary", "zje", ""},
        {"cashiersummary", "SaleAmount", "oper: 741"},
        {"cashierlines", "SaleAmount", "oper: 741"},
        {"cashiersplitsummary", "SaleAmount", "oper: 741"},
        {"cashiersplitsummaryordered", "SaleAmount", "oper: 741"},
        {"cashiersplitlinesordered", "SaleAmount", ""},
        {"bills", "TotalMoney", ""},
        {"analysisdays", "SaleAmount", ""},
        {"analysiscategories", "SaleAmount", ""},
        {"commission", "SaleAmount", ""},
        {"taxpurchases", "InstockTotal", ""},
        {"taxsales", "SaleAmount", ""},
        {"prescriptions", "cf_id", ""},
        {"payables", "IncPay", ""},
        {"receipts", "ReceiveMoney", ""},
    };
    for (const auto &c : cases) {
        // Every row gets the same three-day period; extra boxes go after it with their own
        // trailing newline.
        QString boxes = QStringLiteral("query: %1\nfrom: 2024-06-01\nto: 2024-06-03\n").arg(QString::fromLatin1(c.query));
        if (*c.boxes)
            boxes += QString::fromUtf8(c.boxes) + QLatin1Char('\n');
        // Newlines in the extra boxes become commas in the tag, so the two summary rows get
        // distinct tags; salestotal with cashier 741 is tagged salestotal (cashier: 741).
        const QString tag = QString::fromLatin1(c.query)
                            + (*c.boxes ? QStringLiteral(" (%1)").arg(QString::fromUtf8(c.boxes).replace(QLatin1Char('\n'), QStringLiteral(", "))) : QString());
        QTest::newRow(qPrintable(tag)) << boxes << QString::fromLatin1(c.column);
    }
}

void TestStatisticsFigures::periodEdges()
{
    QFETCH(QString, boxes);
    QFETCH(QString, column);
    // Built on the first row only, as a separate set named EdgeShop, so m_set keeps exactly the
    // shop's rows for figures.
    if (!m_edges) {
        m_edges = std::make_unique<AccountSetFixture>(QStringLiteral("EdgeShop"));
        // shop.txt is inserted first and periodedges.txt on top of it.
        for (const QString &file : {QDir(kFigures).filePath(QStringLiteral("shop.txt")),
                                    QStringLiteral(QWN6100_SOURCE_DIR "/tests/statistics/periodedges.txt")}) {
            const RowsText rows = RowsText::read(file);
            QVERIFY2(rows.error.isEmpty(), qPrintable(rows.error));
            insertRows(m_edges->connection(), rows);
        }
    }
    const BillText b = BillText::parse(boxes);
    const Sql statement = queries().value(b.text(QStringLiteral("query")))(m_edges->connection(), b);
    const ResultSet rows = m_edges->connection().query(QStringLiteral("UserQry"), statement);
    QVERIFY2(b.unread().isEmpty(), qPrintable(b.unread().join(QStringLiteral(", "))));
    // A missing column fails with the statement's text as the message.
    const int index = rows.columnIndex(column);
    QVERIFY2(index >= 0, qPrintable(statement.text()));
    // 110 is the total of the edge rows inside the period; a row from just outside it, or a
    // boundary row left out, moves the sum off 110.
    double sum = 0;
    for (int r = 0; r < rows.rowCount(); ++r)
        sum += rows.value(r, index).toDouble();
    // qFuzzyCompare compares relatively, which works against a nonzero expected sum such as 110.
    QVERIFY2(qFuzzyCompare(sum, 110.0), qPrintable(QStringLiteral("%1 sums to %2; the statement: %3").arg(column).arg(sum).arg(statement.text())));
}

QWN_TEST_GUILESS_MAIN(TestStatisticsFigures)
#include "tst_statisticsfigures.moc"
