#include "purchasing/StockInLineMath.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;
using namespace qwn::StockInColumn;

// What the bill grid computes on a stock-in line while the user types.
class TestStockInLineMath : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void recalculation_data();
    void recalculation();
    void dateFill_data();
    void dateFill();
    void bothDatesTyped_data();
    void bothDatesTyped();
    void drugChanged_data();
    void drugChanged();
    void pickedPrice_data();
    void pickedPrice();
    void totals();
};

namespace {

QStringList L(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

StockInLine lineOf(const QString &quantity, const QString &price, const QString &rate, const QString &inclusive)
{
    StockInLine line;
    line.setCell(Quantity, quantity);
    line.setCell(Price, price);
    line.setCell(TaxRate, rate);
    line.setCell(TaxPrice, inclusive);
    return line;
}

} // namespace

void TestStockInLineMath::recalculation_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("before"); // quantity, price, rate, tax-inclusive price
    QTest::addColumn<QStringList>("after");  // price, amount, tax-inclusive price, tax-inclusive amount

    QTest::newRow("tax-inclusive price 11.3 at 13 % for 2")
        << int(TaxPrice) << L({"2", "1", "13", "11.3"}) << L({"10.00000000", "20.0000", "11.3", "22.6000"});
    QTest::newRow("tax-inclusive price leaves an empty price empty")
        << int(TaxPrice) << L({"2", "", "13", "11.3"}) << L({"", "20.0000", "11.3", "22.6000"});
    QTest::newRow("quantity typed")
        << int(Quantity) << L({"3", "10", "13", ""}) << L({"10", "30.0000", "11.3000", "33.9000"});
    QTest::newRow("price typed without quantity")
        << int(Price) << L({"", "10", "13", ""}) << L({"10", "", "11.3000", ""});
    QTest::newRow("a quantity that is no number changes nothing")
        << int(Quantity) << L({"3a", "10", "0", "9"}) << L({"10", "", "10.0000", ""});
    // The exponent form is a spreadsheet's rounding, never a typed number.
    QTest::newRow("a quantity in exponent form changes nothing")
        << int(Quantity) << L({"1e3", "10", "13", ""}) << L({"10", "", "11.3000", ""});
    QTest::newRow("a price in exponent form changes nothing")
        << int(Price) << L({"3", "2.5E2", "13", ""}) << L({"2.5E2", "", "", ""});
    QTest::newRow("a tax-inclusive price in exponent form changes nothing")
        << int(TaxPrice) << L({"2", "1", "13", "1e1"}) << L({"1", "", "1e1", ""});
    QTest::newRow("other columns compute nothing")
        << int(Retail) << L({"3", "10", "13", "1"}) << L({"10", "", "1", ""});
}

void TestStockInLineMath::recalculation()
{
    QFETCH(int, column);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    StockInLine line = lineOf(before[0], before[1], before[2], before[3]);
    StockInLineMath::recalculate(line, column);
    QCOMPARE((QStringList{line.cells[Price], line.cells[Amount], line.cells[TaxPrice], line.cells[TaxAmount]}), after);
}

void TestStockInLineMath::dateFill_data()
{
    QTest::addColumn<int>("column"); // the date that changed from before to its text in the line
    QTest::addColumn<QString>("made");
    QTest::addColumn<QString>("valid");
    QTest::addColumn<QString>("shelfLife"); // of the line's drug; empty: no drug on the line
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("madeAfter");
    QTest::addColumn<QString>("validAfter");

    QTest::newRow("six digits, 24 months") << int(ManufacturerTime) << "202403" << "" << "24" << "" << "202403" << "2026-02-28";
    QTest::newRow("a validity typed stays")
        << int(ManufacturerTime) << "20240315" << "2026-02-28" << "24" << "" << "20240315" << "2026-02-28";
    QTest::newRow("shelf life 0 is one month") << int(ManufacturerTime) << "20240115" << "" << "0" << "" << "20240115" << "2024-02-14";
    QTest::newRow("not yet a date") << int(ManufacturerTime) << "2024" << "" << "24" << "" << "2024" << "";
    QTest::newRow("no drug on the line") << int(ManufacturerTime) << "20240115" << "" << "" << "" << "20240115" << "";
    QTest::newRow("validity back to production") << int(ValidTime) << "" << "20251231" << "24" << "" << "2024-01-01" << "20251231";
    // The other date counts as made when the text before makes it with the line's shelf life.
    QTest::newRow("a corrected validity makes its own production date")
        << int(ValidTime) << "1899-07-01" << "20271231" << "6" << "18991231" << "2027-07-01" << "20271231";
    QTest::newRow("a corrected production date makes its own validity")
        << int(ManufacturerTime) << "20240315" << "2026-01-14" << "24" << "2024-01-15" << "20240315" << "2026-03-14";
    QTest::newRow("a production date typed over the made one stays")
        << int(ValidTime) << "2027-06-15" << "20271231" << "6" << "18991231" << "2027-06-15" << "20271231";
    QTest::newRow("an earlier text that is no date made nothing")
        << int(ValidTime) << "1899-07-01" << "20271231" << "6" << "1899123" << "1899-07-01" << "20271231";
    QTest::newRow("a made date goes with its source")
        << int(ManufacturerTime) << "" << "2026-01-14" << "24" << "2024-01-15" << "" << "";
    QTest::newRow("without a drug a made date stays")
        << int(ValidTime) << "1899-07-01" << "20271231" << "" << "18991231" << "1899-07-01" << "20271231";
    // The same date, however written, is no change: what another shelf life made stays.
    QTest::newRow("the same date again changes nothing")
        << int(ValidTime) << "2027-12-01" << "20271231" << "24" << "2027-12-31" << "2027-12-01" << "20271231";
}

void TestStockInLineMath::dateFill()
{
    QFETCH(int, column);
    QFETCH(QString, made);
    QFETCH(QString, valid);
    QFETCH(QString, shelfLife);
    QFETCH(QString, before);
    QFETCH(QString, madeAfter);
    QFETCH(QString, validAfter);
    StockInLine line;
    line.setCell(ManufacturerTime, made);
    line.setCell(ValidTime, valid);
    StockInLineMath::followDate(line, column, before, shelfLife);
    QCOMPARE(line.cells[ManufacturerTime], madeAfter);
    QCOMPARE(line.cells[ValidTime], validAfter);
}

void TestStockInLineMath::bothDatesTyped_data()
{
    QTest::addColumn<int>("first"); // typed into an undated line of a 24-month drug; the other date is made
    QTest::addColumn<QString>("firstText");
    QTest::addColumn<int>("second"); // typed next
    QTest::addColumn<QString>("secondText");
    QTest::addColumn<QString>("madeAfter");
    QTest::addColumn<QString>("validAfter");
    // A date typed over the one made from the other is the user's; its source stays.
    QTest::newRow("a package's validity after its production date")
        << int(ManufacturerTime) << "20250310" << int(ValidTime) << "20270228" << "20250310" << "20270228";
    QTest::newRow("a package's production date after its validity")
        << int(ValidTime) << "20271231" << int(ManufacturerTime) << "20250310" << "20250310" << "20271231";
    QTest::newRow("the validity corrected") << int(ValidTime) << "18991231" << int(ValidTime) << "20271231" << "2026-01-01" << "20271231";
}

// Dates typed one after the other into a line, as the window takes them when each cell is left.
void TestStockInLineMath::bothDatesTyped()
{
    QFETCH(int, first);
    QFETCH(QString, firstText);
    QFETCH(int, second);
    QFETCH(QString, secondText);
    QFETCH(QString, madeAfter);
    QFETCH(QString, validAfter);
    StockInLine line;
    line.setCell(DrugId, QStringLiteral("7"));
    for (const auto &[column, text] : {std::pair{first, firstText}, std::pair{second, secondText}}) {
        const QString before = line.cell(column);
        line.setCell(column, text);
        StockInLineMath::followDate(line, column, before, QStringLiteral("24"));
    }
    QCOMPARE(line.cells[ManufacturerTime], madeAfter);
    QCOMPARE(line.cells[ValidTime], validAfter);
}

void TestStockInLineMath::drugChanged_data()
{
    QTest::addColumn<QString>("typedProduction"); // typed over the made one before the change; empty: none
    QTest::addColumn<QString>("madeAfter");       // the production date after the change
    QTest::addColumn<QString>("corrected");       // and after the validity is corrected to 20970131
    QTest::newRow("the made date follows the new drug") << "" << "2098-10-31" << "2097-01-01";
    QTest::newRow("a date the user typed stays") << "20961215" << "20961215" << "20961215";
}

// The line's production date was made from its validity 20981130 with the shelf life of its drug
// (24 months); then the line's drug changes to one of one month.
void TestStockInLineMath::drugChanged()
{
    QFETCH(QString, typedProduction);
    QFETCH(QString, madeAfter);
    QFETCH(QString, corrected);
    StockInLine line;
    line.setCell(ValidTime, QStringLiteral("20981130"));
    StockInLineMath::followDate(line, ValidTime, QString(), QStringLiteral("24"));
    QCOMPARE(line.cells[ManufacturerTime], QStringLiteral("2096-12-01"));
    if (!typedProduction.isEmpty()) {
        line.setCell(ManufacturerTime, typedProduction);
        StockInLineMath::followDate(line, ManufacturerTime, QStringLiteral("2096-12-01"), QStringLiteral("24"));
    }
    StockInLineMath::followDrug(line, QStringLiteral("1"));
    QCOMPARE(line.cells[ManufacturerTime], madeAfter);
    line.setCell(ValidTime, QStringLiteral("20970131"));
    StockInLineMath::followDate(line, ValidTime, QStringLiteral("20981130"), QStringLiteral("1"));
    QCOMPARE(line.cells[ManufacturerTime], corrected);
}

void TestStockInLineMath::pickedPrice_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("never bought") << 0.0 << L({"0", "0", "0", "0"});
    QTest::newRow("last purchase price") << 10.0 << L({"10.00000000", "20.0000", "11.3000", "22.6000"});
}

void TestStockInLineMath::pickedPrice()
{
    QFETCH(double, price);
    QFETCH(QStringList, after);
    StockInLine line = lineOf(QStringLiteral("2"), QString(), QStringLiteral("13"), QString());
    StockInLineMath::applyPickedPrice(line, price);
    QCOMPARE((QStringList{line.cells[Price], line.cells[Amount], line.cells[TaxPrice], line.cells[TaxAmount]}), after);
}

void TestStockInLineMath::totals()
{
    QList<StockInLine> lines = {lineOf(QStringLiteral("2"), {}, {}, {}), lineOf(QStringLiteral("0.1"), {}, {}, {}), lineOf(QStringLiteral("0.2"), {}, {}, {})};
    QCOMPARE(billColumnTotal(lines, Quantity).value_or(-1), 2.3);
    lines[1].setCell(Quantity, QStringLiteral("x"));
    QVERIFY(!billColumnTotal(lines, Quantity));
}

QWN_TEST_GUILESS_MAIN(TestStockInLineMath)
#include "tst_stockinlinemath.moc"
