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
    void datesTakenInTurn_data();
    void datesTakenInTurn();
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
    QTest::newRow("a shelf life below 0 makes nothing") << int(ManufacturerTime) << "20240115" << "" << "-12" << "" << "20240115" << "";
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
    QTest::newRow("another text that is no date stays")
        << int(ValidTime) << "202413" << "20271231" << "24" << "" << "202413" << "20271231";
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

void TestStockInLineMath::datesTakenInTurn_data()
{
    // Steps on an undated line of a drug of 24 months: "<column> <date>" types a date and takes it
    // as the window does when its cell is left; "write <column> <date>" writes the cell without
    // taking it; "drug <months>" gives the line another drug; "shelf <months>" is the drug's shelf
    // life changed in the dictionary while the bill is open.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("madeAfter");
    QTest::addColumn<QString>("validAfter");
    // A date typed over the one made from the other is the user's; its source stays.
    QTest::newRow("a package's validity after its production date") << L({"7 20250310", "8 20270228"}) << "20250310" << "20270228";
    QTest::newRow("a package's production date after its validity") << L({"8 20271231", "7 20250310"}) << "20250310" << "20271231";
    QTest::newRow("the validity corrected") << L({"8 18991231", "8 20271231"}) << "2026-01-01" << "20271231";
    // A made date passed through is still the made one: typed over next, it is a correction.
    QTest::newRow("a made date passed through, then typed over")
        << L({"8 20271231", "7 2026-01-01", "7 20250310"}) << "20250310" << "20271231";
    QTest::newRow("a made date follows its source whatever the shelf life is now")
        << L({"8 20271231", "shelf 12", "8 20280630"}) << "2027-07-01" << "20280630";
    // A date made from the validity 20981130 with 24 months, when the line's drug becomes one of
    // one month: made again with the new drug's shelf life, and then following its source.
    QTest::newRow("the made date follows the new drug") << L({"8 20981130", "drug 1"}) << "2098-10-31" << "20981130";
    QTest::newRow("the made date follows the new drug, then its corrected source")
        << L({"8 20981130", "drug 1", "8 20970131"}) << "2097-01-01" << "20970131";
    QTest::newRow("a date the user typed stays with the new drug")
        << L({"8 20981130", "7 20961215", "drug 1"}) << "20961215" << "20981130";
    QTest::newRow("a date the user typed stays with the new drug and its corrected source")
        << L({"8 20981130", "7 20961215", "drug 1", "8 20970131"}) << "20961215" << "20970131";
    // Only the dates the line still holds count as made.
    QTest::newRow("a made date written over stays with the new drug")
        << L({"8 20981130", "write 7 20961215", "drug 1"}) << "20961215" << "20981130";
    QTest::newRow("a made date whose source was written over stays with the new drug")
        << L({"8 20981130", "write 8 20990131", "drug 1"}) << "2096-12-01" << "20990131";
}

void TestStockInLineMath::datesTakenInTurn()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, madeAfter);
    QFETCH(QString, validAfter);
    StockInLine line;
    line.setCell(DrugId, QStringLiteral("7"));
    QString shelfLife = QStringLiteral("24");
    for (const QString &step : std::as_const(steps)) {
        const QStringList words = step.split(QLatin1Char(' '));
        if (words[0] == QLatin1String("write")) {
            line.setCell(words[1].toInt(), words[2]);
        } else if (words[0] == QLatin1String("shelf")) {
            shelfLife = words[1];
        } else if (words[0] == QLatin1String("drug")) {
            shelfLife = words[1];
            StockInLineMath::followDrug(line, shelfLife);
        } else {
            const int column = words[0].toInt();
            const QString before = line.cell(column);
            line.setCell(column, words[1]);
            StockInLineMath::followDate(line, column, before, shelfLife);
        }
    }
    QCOMPARE(line.cells[ManufacturerTime], madeAfter);
    QCOMPARE(line.cells[ValidTime], validAfter);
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
