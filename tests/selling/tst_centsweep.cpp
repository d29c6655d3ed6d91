#include "tests/support/GbDecoding.h"
#include "common/login/LoginState.h"
#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "money/Money.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/sheet/SheetReader.h"
#include "selling/BookedLine.h"
#include "selling/CashierHandover.h"
#include "selling/RawReceipt.h"
#include "selling/ReceiptComposer.h"
#include "selling/ReturnTill.h"
#include "selling/SplitPackTill.h"
#include "selling/TillBill.h"
#include "selling/WholesaleCashSale.h"
#include "statistics/CashierBusinessQuery.h"
#include "statistics/SaleLineList.h"
#include "tests/selling/TillFixture.h"
#include "tests/sheet/SheetConsumers.h"
#include "tests/support/GuardedTest.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace qwn;

// A bill's figures are the sums of its lines' booked cents, the same at every till and wherever a
// bill is read back. The bills of the table are those where rounding the sum and adding the
// rounded lines part: each is made at its till, printed, posted, and read back by the sales view,
// the sale-line list, the cashiers' bills and the handover, and every one gives the same cents.
class TestCentSweep : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void lineRule_data();
    void lineRule();
    void sqlRuleIsTheLineRule_data();
    void sqlRuleIsTheLineRule();
    void bills_data();
    void bills();
    void gridAndSheetShowTheBookedCent();

private:
    std::unique_ptr<test::TillFixture> m_shop;
};

namespace {

const QString kCashier = QStringLiteral("741");

enum class Till { Sale, SplitPack, Return, Wholesale };

// One line of a bill: its price (the member price where it has one and the member buys), quantity,
// and whether its drug takes the member's discount. A split-pack line sells units of an opened pack.
struct Line
{
    double price = 0;
    double quantity = 1;
    bool discounted = true;
    double memberPrice = 0;
    bool split = false;
};

// Every price of the cent from 0.01 to 3.00 and the prices that end in a half cent or finer.
QList<double> sweptPrices()
{
    QList<double> prices;
    for (int cent = 1; cent <= 300; ++cent)
        prices << cent / 100.0;
    prices << 0.125 << 0.285 << 0.334 << 0.335 << 1.005 << 1.125 << 2.675 << 7.05 << 12.345 << 15.85;
    return prices;
}

// The lines of a price list at the quantities and one discount, with each line's figures worked
// out by the SQL forms of the rule.
ResultSet sqlLines(SocketConnection &connection, const QList<double> &prices, const QList<double> &quantities, double discount)
{
    const auto values = [](const QList<double> &numbers, const char *name) -> QString {
        QStringList rows;
        for (double number : numbers)
            rows << QStringLiteral("select %1 as %2").arg(QString::number(number, 'f', 6), QLatin1String(name));
        return QLatin1Char('(') + rows.join(QStringLiteral(" union all ")) + QLatin1Char(')');
    };
    return connection.query(QStringLiteral("TempQry"),
                            QStringLiteral("select SaleAmount, OutPrice, Discount, ") + BookedLine::beforeExpression().text() + QStringLiteral(" as B, ")
                                + BookedLine::dueExpression().text() + QStringLiteral(" as D from ") + values(quantities, "SaleAmount") + QStringLiteral(" Q, ")
                                + values(prices, "OutPrice") + QStringLiteral(" P, ") + values({discount}, "Discount") + QStringLiteral(" R"));
}

// The figures a raw receipt prints: its lines' amounts and its 合计, 已优惠 (empty when it prints
// none) and the amount due.
struct Printed
{
    QStringList lineAmounts;
    QString total;
    QString discount;
    QString due;
};

Printed printedFigures(const QStringList &lines, const QString &dueLabel)
{
    Printed p;
    // The body runs from the rule below the heading to the "-" rule; each line is a name line and
    // a figures line whose last field is the amount.
    const qsizetype first = lines.indexOf(QString(32, QLatin1Char('='))) + 3;
    const qsizetype end = lines.indexOf(QString(32, QLatin1Char('-')));
    for (qsizetype at = first + 1; at < end; at += 2)
        p.lineAmounts << lines.at(at).split(QLatin1Char(' '), Qt::SkipEmptyParts).value(2);
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("合计:"))) {
            p.total = line.mid(3).section(QStringLiteral(" 已优惠:"), 0, 0).trimmed();
            p.discount = line.section(QStringLiteral(" 已优惠:"), 1).trimmed();
        } else if (line.startsWith(dueLabel)) {
            p.due = line.mid(dueLabel.size()).section(QStringLiteral(" 数量:"), 0, 0).trimmed();
        }
    }
    return p;
}

QString sumOf(const QStringList &amounts)
{
    double sum = 0;
    for (const QString &amount : amounts)
        sum += amount.toDouble();
    return money::text(sum);
}

QString scalarText(SocketConnection &connection, const QString &sql)
{
    const ResultSet rows = connection.query(QStringLiteral("UserQry"), sql);
    return money::text(rows.rowCount() ? rows.value(0, 0).toDouble() : 0.0);
}

LoginState cashier()
{
    LoginState login;
    login.FUserID = kCashier;
    login.FCompanyName = QStringLiteral("岚川大药房");
    return login;
}

} // namespace

void TestCentSweep::initTestCase()
{
    m_shop = std::make_unique<test::TillFixture>();
}

// A line's figures as the bill books them: each to the cent, half a cent up whatever the binary
// value, the discount between them.
void TestCentSweep::lineRule_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("percent");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("due");
    QTest::newRow("19.00 x 2 at 90 %") << 19.0 << 2.0 << 90.0 << "38.00" << "3.80" << "34.20";
    QTest::newRow("half cent exact (12.50 x 0.1 at 90 %)") << 12.5 << 0.1 << 90.0 << "1.25" << "0.12" << "1.13";
    QTest::newRow("half cent below in binary (15.85 at 50 %)") << 15.85 << 1.0 << 50.0 << "15.85" << "7.92" << "7.93";
    QTest::newRow("7 x 12.345, no discount") << 12.345 << 7.0 << 100.0 << "86.42" << "0.00" << "86.42";
    QTest::newRow("13 x 1.125 at 90 %") << 1.125 << 13.0 << 90.0 << "14.63" << "1.47" << "13.16";
    QTest::newRow("2 x 0.285 at 88 %") << 0.285 << 2.0 << 88.0 << "0.57" << "0.07" << "0.50";
    QTest::newRow("returned line, negative quantity") << 7.05 << -1.0 << 90.0 << "-7.05" << "-0.70" << "-6.35";
}

void TestCentSweep::lineRule()
{
    QFETCH(double, price);
    QFETCH(double, quantity);
    QFETCH(double, percent);
    QFETCH(QString, before);
    QFETCH(QString, discount);
    QFETCH(QString, due);
    const BookedLine line = BookedLine::of(quantity, price, percent);
    QCOMPARE(money::text(line.before), before);
    QCOMPARE(money::text(line.discount), discount);
    QCOMPARE(money::text(line.due), due);
}

// The statements that read lines back work them out with the SQL forms of the rule: for every
// swept price, quantity and discount they give the till's cents exactly.
void TestCentSweep::sqlRuleIsTheLineRule_data()
{
    QTest::addColumn<double>("discount");
    for (double discount : {100.0, 90.0, 88.0, 95.0, 85.0, 70.0})
        QTest::addRow("%g %%", discount) << discount;
}

void TestCentSweep::sqlRuleIsTheLineRule()
{
    QFETCH(double, discount);
    const ResultSet lines = sqlLines(m_shop->connection(), sweptPrices(), {1, 2, 3, 7, 13, 0.5, -3}, discount);
    QVERIFY(lines.rowCount() > 2000);
    for (int row = 0; row < lines.rowCount(); ++row) {
        const BookedLine line = BookedLine::of(lines.value(row, 0).toDouble(), lines.value(row, 1).toDouble(), discount);
        const QString where = QStringLiteral("%1 x %2 at %3 %").arg(lines.value(row, 0).toDouble()).arg(lines.value(row, 1).toDouble()).arg(discount);
        QVERIFY2(lines.value(row, 3).toDouble() == line.before, qPrintable(where));
        QVERIFY2(lines.value(row, 4).toDouble() == line.due, qPrintable(where));
    }
}

void TestCentSweep::bills_data()
{
    QTest::addColumn<int>("till");
    QTest::addColumn<double>("rate"); // the member's discount; 0 for the walk-in customer
    QTest::addColumn<bool>("cardFirst");
    QTest::addColumn<QList<Line>>("lines");
    QTest::addColumn<double>("cash");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("saved"); // 已优惠 on the receipt: the bill at the ordinary prices less the due
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("change");

    const int sale = int(Till::Sale);
    // Rounding the sums would give 合计 103.72 and 应付 102.25.
    QTest::newRow("member at 90 %: 7 x 12.345 and 2.675 without the discount, 13 x 1.125 with it")
        << sale << 90.0 << true << QList<Line>{{12.345, 7, false}, {2.675, 1, false}, {1.125, 13, true}} << 200.0 << "103.73" << "1.47" << "1.47"
        << "102.26" << "97.74";
    QTest::newRow("the same bill, the card after the lines")
        << sale << 90.0 << false << QList<Line>{{12.345, 7, false}, {2.675, 1, false}, {1.125, 13, true}} << 200.0 << "103.73" << "1.47" << "1.47"
        << "102.26" << "97.74";
    // 15.02 rounded as one sum: no 已优惠 of -0.01.
    QTest::newRow("walk-in 12.345 + 2.675, no discount") << sale << 0.0 << true << QList<Line>{{12.345, 1}, {2.675, 1}} << 20.0 << "15.03"
                                                         << "0.00" << "0.00" << "15.03" << "4.97";
    // 1.79 as one sum.
    QTest::newRow("member at 88 %: 1.125, 2 x 0.285, 0.334") << sale << 88.0 << true << QList<Line>{{1.125, 1}, {0.285, 2}, {0.334, 1}}
                                                             << 2.0 << "2.03" << "0.25" << "0.25" << "1.78" << "0.22";
    QTest::newRow("walk-in 3 x 0.335, 7 x 0.285, 13 x 0.125") << sale << 0.0 << true << QList<Line>{{0.335, 3}, {0.285, 7}, {0.125, 13}}
                                                              << 5.0 << "4.64" << "0.00" << "0.00" << "4.64" << "0.36";
    QTest::newRow("member prices at 90 %") << sale << 90.0 << true
                                           << QList<Line>{{20, 1, true, 12.345}, {1.5, 3, true, 1.125}, {0.5, 7, true, 0.335}} << 20.0
                                           << "18.08" << "1.82" << "11.74" << "16.26" << "3.74";
    QTest::newRow("split-pack till: 7 x 0.285 at 90 %, 13 units at 0.125")
        << int(Till::SplitPack) << 90.0 << true << QList<Line>{{0.285, 7}, {0.125, 13, true, 0, true}} << 5.0 << "3.63" << "0.20" << "0.20"
        << "3.43" << "1.57";
    QTest::newRow("return till: member at 90 %, 3 x 12.345, 7 x 1.125")
        << int(Till::Return) << 90.0 << true << QList<Line>{{12.345, 3}, {1.125, 7}} << 40.42 << "44.92" << "4.50" << "4.50" << "40.42" << "0.00";
    QTest::newRow("wholesale cash sale: 7 x 12.345, 13 x 1.125, 3 x 0.335")
        << int(Till::Wholesale) << 0.0 << true << QList<Line>{{12.345, 7}, {1.125, 13}, {0.335, 3}} << 110.0 << "102.06" << "0.00" << "0.00"
        << "102.06" << "7.94";
}

void TestCentSweep::bills()
{
    QFETCH(int, till);
    QFETCH(double, rate);
    QFETCH(bool, cardFirst);
    QFETCH(QList<Line>, lines);
    QFETCH(double, cash);
    QFETCH(QString, before);
    QFETCH(QString, discount);
    QFETCH(QString, saved);
    QFETCH(QString, due);
    QFETCH(QString, change);

    test::TillFixture shop;
    SocketConnection &c = shop.connection();
    const bool returnTill = till == int(Till::Return);
    const QDate today = shop.serverNow().date();
    QString billNo;

    if (till == int(Till::Wholesale)) {
        WholesaleCashSale sale(c, kCashier);
        QList<CashSaleLine> cashLines;
        for (const Line &line : lines) {
            const int stock = shop.addBatch(QStringLiteral("药%1").arg(cashLines.size()), QString(), 100, line.price, 0.01);
            cashLines << CashSaleLine{stock, shop.drugOf(stock), QStringLiteral("药%1").arg(cashLines.size()), QString(), QString(),
                                      line.quantity, line.price, 0.01, WholesaleCashSale::lineMoney(line.quantity, line.price)};
        }
        QCOMPARE(money::text(WholesaleCashSale::amountDue(cashLines)), due);
        billNo = sale.newBillNumber();
        sale.post(billNo, cashLines, 0, cash);
    } else {
        std::unique_ptr<RetailTill> retail = returnTill ? std::make_unique<ReturnTill>(c, kCashier) : std::make_unique<RetailTill>(c, kCashier);
        SplitPackTill split(*retail, c);
        TillBill bill(*retail, split);
        bill.startNew();
        CustomerData member;
        if (rate > 0)
            member = {shop.addMember(QStringLiteral("8001"), rate), QStringLiteral("8001"), QStringLiteral("会员8001"), rate};
        if (cardFirst)
            bill.setCustomer(member);
        for (const Line &line : lines) {
            const int stock = shop.addBatch(QStringLiteral("药%1").arg(bill.lineCount()), QString(), 100, line.price, 0.01, 365, 1,
                                            line.memberPrice, !line.discounted);
            if (line.split) {
                const ResultSet pool = c.query(QStringLiteral("UserQry"), QStringLiteral("select * from ViewPartOutinfo where AutoIndex=%1")
                                                                              .arg(shop.addOpenPack(stock, 100, line.price)));
                bill.addSplitLine(PoolRow::fromResult(pool, 0), generalNumberText(line.quantity), generalNumberText(line.price));
                continue;
            }
            LinePriceInput input;
            input.price = generalNumberText(line.price);
            input.memberPrice = generalNumberText(line.memberPrice);
            input.memberTicked = bill.member();
            input.notZk = !line.discounted && !returnTill;
            input.billDiscount = generalNumberText(bill.discountRate());
            bill.addLine(shop.stockRow(stock), generalNumberText(line.quantity), *RetailTill::linePrices(input));
        }
        if (!cardFirst)
            bill.setCustomer(member);

        // The document: each figure the sum of the lines' booked figures.
        const BillTotals &totals = bill.totals();
        QCOMPARE(money::text(totals.totalBefore), before);
        QCOMPARE(money::text(totals.discountTotal), discount);
        QCOMPARE(money::text(totals.totalAfter), due);
        double lineSums[3] = {0, 0, 0};
        for (int row = 0; row < bill.lineCount(); ++row) {
            lineSums[0] += bill.bookedLine(row).before;
            lineSums[1] += bill.bookedLine(row).discount;
            lineSums[2] += bill.bookedLine(row).due;
            // The list shows each line as the document books it.
            QCOMPARE(bill.rows().value(row, QStringLiteral("SaleMoney")).toDouble(), bill.bookedLine(row).before);
            QCOMPARE(bill.rows().value(row, QStringLiteral("FactMoeny")).toDouble(), bill.bookedLine(row).due);
        }
        QCOMPARE(money::text(lineSums[0]), before);
        QCOMPARE(money::text(lineSums[1]), discount);
        QCOMPARE(money::text(lineSums[2]), due);
        bill.setCash(cash);
        QCOMPARE(money::text(bill.change()), change);

        // The receipt's bytes: its lines add up to its 合计; 已优惠 is the bill at its ordinary prices
        // less its amount due.
        const LoginState login = cashier();
        const ReceiptComposer composer(login, returnTill, ReceiptLayout());
        TillScreen screen;
        screen.member = bill.member();
        screen.cardText = bill.customer().CardNo;
        const RawReceipt receipt = composer.checkout(bill.billNo(), bill.rows(), totals, cash, screen);
        const QString text = fromGb18030(receiptBytes(rawReceiptLines(receipt)));
        const Printed printed = printedFigures(text.split(QStringLiteral("\r\n")), receipt.dueLabel);
        const QString sign = returnTill ? QStringLiteral("-") : QString();
        QCOMPARE(sumOf(printed.lineAmounts), sign.isEmpty() ? before : money::text(-before.toDouble()));
        QCOMPARE(printed.total, before);
        QCOMPARE(printed.discount, saved == QLatin1String("0.00") ? QString() : saved);
        QCOMPARE(printed.due, due);
        QVERIFY(text.contains(QStringLiteral("找还:") + QString(8 - change.size(), QLatin1Char(' ')) + change));

        billNo = bill.billNo();
        bill.checkout(false, true);
        // The next bill is the walk-in customer's.
        QVERIFY(!bill.member());
        QCOMPARE(bill.discountRate(), 100.0);
        QVERIFY(bill.billNo() != billNo);

        // The stored bill: the cash row and the member's ledger carry the same cents.
        if (!returnTill) {
            QCOMPARE(scalarText(c, QStringLiteral("select saleMoney from SaleTotal where sale_id='%1'").arg(billNo)), before);
            QCOMPARE(scalarText(c, QStringLiteral("select trueMoney from SaleTotal where sale_id='%1'").arg(billNo)), due);
            QCOMPARE(scalarText(c, QStringLiteral("select ZhaoMoney from SaleTotal where sale_id='%1'").arg(billNo)), change);
        }
        if (rate > 0)
            QCOMPARE(scalarText(c, QStringLiteral("select abs(TotalMoney) from CustomerDetail where Sale_ID='%1'").arg(billNo)), due);

        // A reprint: its lines (after discount) add up to its 合计, the amount due.
        const auto [quantity, amount] = retail->reprintSums(billNo);
        const QStringList reprint = rawReprintLines(composer.reprint(billNo, 1, retail->reprintLines(billNo, false), quantity, amount, screen));
        const Printed reprinted = printedFigures(reprint, QStringLiteral("应付:"));
        QCOMPARE(reprinted.total, money::text(returnTill ? -due.toDouble() : due.toDouble()));
        QCOMPARE(sumOf(reprinted.lineAmounts), reprinted.total);
    }

    // Read back: the sales view, the sale-line list of 药品销售查询, the cashiers' bills and the
    // handover all add the same cents.
    const QString signedDue = money::text(returnTill ? -due.toDouble() : due.toDouble());
    QCOMPARE(scalarText(c, QStringLiteral("select sum(TotalMoney) from viewSaleRetail where Sale_id='%1'").arg(billNo)), signedDue);
    SaleLineInput lineInput;
    lineInput.start = lineInput.end = today;
    const ResultSet listed = c.query(QStringLiteral("UserQry"), SaleLineList::statement(lineInput, 0));
    double listedSum = 0;
    for (int row = 0; row < listed.rowCount(); ++row)
        listedSum += listed.value(row, QStringLiteral("TotalMoney")).toDouble();
    QCOMPARE(money::text(listedSum), signedDue);
    CashierBusinessInput business;
    business.start = business.end = today;
    business.saleId = billNo;
    const ResultSet bills = c.query(QStringLiteral("UserQry"), CashierBusinessQuery::billsStatement(business));
    QCOMPARE(bills.rowCount(), 1);
    QCOMPARE(money::text(bills.value(0, QStringLiteral("TotalMoney")).toDouble()), signedDue);
    const HandoverFigures handover = CashierHandover(c, kCashier).figures(today);
    QCOMPARE(money::text((returnTill ? handover.reversals : handover.takings).toDouble()), due);
    QCOMPARE(money::text(handover.receivedRaw().toDouble()), signedDue);
}

// The booked cents of a sweep of lines in the till's list, its text export and its sheet, as a
// spreadsheet program shows them.
void TestCentSweep::gridAndSheetShowTheBookedCent()
{
    const ResultSet lines = sqlLines(m_shop->connection(), sweptPrices(), {1, 3, 7, 13}, 90);
    ClientDataSet bill;
    bill.setData(lines);
    DataGrid grid;
    grid.setDataSet(&bill);
    grid.setColumns({GridColumn(QStringLiteral("SaleAmount"), QStringLiteral("数量"), 70),
                     GridColumn(QStringLiteral("OutPrice"), QStringLiteral("单价"), 70),
                     GridColumn(QStringLiteral("D"), QStringLiteral("折后金额"), 80, QStringLiteral("0.00"))});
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
        const QString booked = money::text(BookedLine::of(lines.value(line, 0).toDouble(), lines.value(line, 1).toDouble(), 90).due);
        QCOMPARE(grid.gridModel()->index(line, 2).data().toString(), booked);
        QCOMPARE(csvRows.value(line + 1).section(QLatin1Char(','), 2, 2).remove(QLatin1Char('"')).trimmed(), booked);
        QCOMPARE(stored.value(line + 1).value(2), QString::number(booked.toDouble(), 'g', 15));
        if (shown)
            QCOMPARE(shown->value(line + 1).section(QLatin1Char(','), 2, 2).remove(QLatin1Char('"')).trimmed(), booked);
    }
    if (!shown)
        qInfo("LibreOffice is not on this machine or did not convert the .xlsx: it was not opened");
}

QWN_TEST_MAIN(TestCentSweep)
#include "tst_centsweep.moc"
