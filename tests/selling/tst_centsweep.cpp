#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "money/Money.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "platform/sheet/SheetReader.h"
#include "selling/RawReceipt.h"
#include "selling/RetailTill.h"
#include "tests/selling/TillFixture.h"
#include "tests/sheet/SheetConsumers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include <memory>

using namespace qwn;

// Discounted lines swept over prices, quantities and discounts, each amount worked out by the
// till's own statement: the till's screen, the receipt, the report print, the grid and its sheet
// export all show the same cent, and a receipt's lines add up to its total wherever the till's do.
class TestCentSweep : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void sweep_data();
    void sweep();

private:
    std::unique_ptr<test::TillFixture> m_shop;
};

namespace {

constexpr int kLinesPerBill = 3;

// The bill lines as the till's statement gives them: SaleAmount*OutPrice*Discount*0.01.
ResultSet tillLines(SocketConnection &connection, const QList<double> &prices, const QList<double> &quantities, double discount)
{
    const auto values = [](const QList<double> &numbers, const char *name) -> QString {
        QStringList rows;
        for (double number : numbers)
            rows << QStringLiteral("select %1 as %2").arg(generalNumberText(number), QLatin1String(name));
        return QLatin1Char('(') + rows.join(QStringLiteral(" union all ")) + QLatin1Char(')');
    };
    return connection.query(QStringLiteral("TempQry"),
                            QStringLiteral("select SaleAmount, OutPrice, Discount, SaleAmount*OutPrice*Discount*0.01 as SaleMoney from ")
                                + values(quantities, "SaleAmount") + QStringLiteral(" Q, ") + values(prices, "OutPrice")
                                + QStringLiteral(" P, ") + values({discount}, "Discount") + QStringLiteral(" D"));
}

ResultSet rowsOf(const ResultSet &lines, int first, int count)
{
    ResultSet part;
    part.columns = lines.columns;
    for (int row = first; row < first + count && row < lines.rowCount(); ++row)
        part.appendValues(lines.row(row));
    return part;
}

// What the till's cash panel shows as the amount due of a bill made of these lines.
QString screenText(const ResultSet &lines)
{
    return money::text(RetailTill::totals(lines).totalAfter);
}

// The amounts printed on the figures lines of a reprint (lines after discount) and its total.
QStringList receiptAmounts(const ResultSet &lines, QString *total)
{
    RawReprint reprint;
    for (int row = 0; row < lines.rowCount(); ++row) {
        ReceiptLine line;
        line.drugName = QStringLiteral("药%1").arg(row);
        line.amount = lines.value(row, 0).toDouble();
        line.price = lines.value(row, 1).toDouble();
        line.money = lines.value(row, 3).toDouble();
        reprint.lines << line;
        reprint.amount += line.money;
    }
    const QStringList printed = rawReprintLines(reprint);
    QStringList amounts;
    for (int row = 0; row < lines.rowCount(); ++row) {
        const qsizetype at = printed.indexOf(QStringLiteral("药%1").arg(row));
        amounts << printed.value(at + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts).value(2);
    }
    for (const QString &line : printed) {
        if (line.startsWith(QStringLiteral("合计:")))
            *total = line.mid(3).trimmed();
    }
    return amounts;
}

const char *const kBillTemplate = R"([report]
title = 小票
paper = A4
margins = 10 10 10 10

[band masterData]
height = 5
dataset = Bill
[text]
rect = 0 0 40 5
text = [Bill."SaleMoney"]
numberformat = 0.00
)";

// The amounts of the report print, in the order of the lines.
QStringList reportAmounts(ClientDataSet &bill)
{
    Report report;
    DataSetReportSource source(bill);
    report.setDataSource(QStringLiteral("Bill"), &source);
    if (!report.loadFromText(QString::fromUtf8(kBillTemplate)).ok() || !report.prepare().ok())
        return {};
    QStringList amounts;
    for (const PreparedPage &page : report.prepared().pages) {
        for (const PreparedItem &item : page)
            amounts << item.text;
    }
    return amounts;
}

double sumOfTexts(const QStringList &texts)
{
    double sum = 0;
    for (const QString &text : texts)
        sum += text.toDouble();
    return money::cents(sum);
}

} // namespace

void TestCentSweep::initTestCase()
{
    m_shop = std::make_unique<test::TillFixture>();
}

// Each row sweeps every price from 0.01 to 3.00 by the cent, and the prices that end in a half
// cent, at four quantities and the row's discount.
void TestCentSweep::sweep_data()
{
    QTest::addColumn<double>("discount");
    for (double discount : {90.0, 95.0, 85.0, 70.0})
        QTest::addRow("%g %%", discount) << discount;
}

void TestCentSweep::sweep()
{
    QFETCH(double, discount);
    QList<double> prices;
    for (int cent = 1; cent <= 300; ++cent)
        prices << cent / 100.0;
    prices << 0.285 << 0.335 << 1.005 << 2.675 << 7.05 << 15.85;
    const QList<double> quantities{1, 2, 3, 0.5};
    const ResultSet lines = tillLines(m_shop->connection(), prices, quantities, discount);
    QCOMPARE(lines.rowCount(), int(prices.size() * quantities.size()));

    ClientDataSet bill;
    bill.setData(lines);
    DataGrid grid;
    grid.setDataSet(&bill);
    grid.setColumns({GridColumn(QStringLiteral("SaleAmount"), QStringLiteral("数量"), 70),
                     GridColumn(QStringLiteral("OutPrice"), QStringLiteral("单价"), 70),
                     GridColumn(QStringLiteral("SaleMoney"), QStringLiteral("金额"), 80, QStringLiteral("0.00"))});
    const QStringList printed = reportAmounts(bill);
    QCOMPARE(printed.size(), lines.rowCount());

    int halfCents = 0;
    for (int first = 0; first < lines.rowCount(); first += kLinesPerBill) {
        const ResultSet part = rowsOf(lines, first, kLinesPerBill);
        QStringList screen;
        for (int row = 0; row < part.rowCount(); ++row)
            screen << screenText(rowsOf(part, row, 1));
        QString receiptTotal;
        const QStringList receipt = receiptAmounts(part, &receiptTotal);
        for (int row = 0; row < part.rowCount(); ++row) {
            const int line = first + row;
            const QString where = QStringLiteral("%1 x %2 at %3 %: ").arg(part.value(row, 0).toDouble()).arg(part.value(row, 1).toDouble()).arg(discount);
            QVERIFY2(receipt.at(row) == screen.at(row), qPrintable(where + receipt.at(row) + QStringLiteral(" on the receipt, ") + screen.at(row) + QStringLiteral(" on screen")));
            QVERIFY2(printed.at(line) == screen.at(row), qPrintable(where + printed.at(line) + QStringLiteral(" printed, ") + screen.at(row) + QStringLiteral(" on screen")));
            const QString cell = grid.gridModel()->index(line, 2).data().toString();
            QVERIFY2(cell == screen.at(row), qPrintable(where + cell + QStringLiteral(" in the grid, ") + screen.at(row) + QStringLiteral(" on screen")));
            const double exact = part.value(row, 3).toDouble() * 100;
            if (std::abs(exact - std::round(exact) - 0.5) < 1e-6 || std::abs(exact - std::round(exact) + 0.5) < 1e-6)
                ++halfCents;
        }
        // The receipt's total is the till's; its lines add up to it wherever the till's lines do.
        QCOMPARE(receiptTotal, screenText(part));
        if (money::text(sumOfTexts(screen)) == screenText(part))
            QCOMPARE(money::text(sumOfTexts(receipt)), receiptTotal);
    }
    QVERIFY(halfCents > 0); // the sweep reaches the half cents it is about

    // The sheet export: as text files write it, and as a spreadsheet program shows the .xlsx.
    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("bill.csv"));
    QVERIFY(grid.saveRows(csv));
    QFile csvFile(csv);
    QVERIFY(csvFile.open(QIODevice::ReadOnly));
    const QStringList csvRows = QString::fromUtf8(csvFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString xlsx = folder.filePath(QStringLiteral("bill.xlsx"));
    QVERIFY(grid.saveRows(xlsx));
    const QList<QStringList> stored = SheetReader::read(xlsx);
    const std::optional<QStringList> shown = test::libreOfficeRows(xlsx);
    for (int line = 0; line < lines.rowCount(); ++line) {
        const QString cell = grid.gridModel()->index(line, 2).data().toString();
        QCOMPARE(csvRows.value(line + 1).section(QLatin1Char(','), 2, 2).remove(QLatin1Char('"')).trimmed(), cell);
        // The sheet holds the cent shown, not a binary value a spreadsheet program would round down.
        QCOMPARE(stored.value(line + 1).value(2), QString::number(cell.toDouble(), 'g', 15));
        if (shown)
            QCOMPARE(shown->value(line + 1).section(QLatin1Char(','), 2, 2).remove(QLatin1Char('"')).trimmed(), cell);
    }
    if (!shown)
        qInfo("LibreOffice is not on this machine or did not convert the .xlsx: it was not opened");
}

QTEST_MAIN(TestCentSweep)
#include "tst_centsweep.moc"
