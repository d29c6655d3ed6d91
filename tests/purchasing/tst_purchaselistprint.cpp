/*
 * Posts stock-in bills through StockInPosting and prints them with PurchaseListPrint, then checks
 * the report's page count and template choice and the text that the exported PDF holds.
 * initTestCase builds one account set that every test shares: it copies both list templates into
 * its Reports folder and adds a warehouse, a supplier and a drug. Each test posts a fresh bill
 * through postBill, opens that bill's rows from viewStockNote by its number, and hands them to
 * PurchaseListPrint. prepare must succeed before report() can be exported. The missing-template
 * test runs last because it deletes the main template.
 */
#include "common/ServerTime.h"
#include "data/Sql.h"
#include "data/ClientDataSet.h"
#include "purchasing/PurchaseListPrint.h"
#include "purchasing/StockInPosting.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/GuardedTest.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace qwn;

// The purchase list of posted stock-in bills, printed to PDF through the shipped templates.
class TestPurchaseListPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void pages_data();
    void pages();
    void printedNumber_data();
    void printedNumber();
    void longNamesPrintWhole();
    void aMissingTemplatePrintsNothing(); // last: it takes the template away

private:
    // Posts a bill of that many lines of the drug (0: 阿莫西林胶囊); its number.
    QString postBill(int lines, bool purchase, int drug = 0);

    // Created once in initTestCase and shared by all tests, so the bills pile up. Each test reads
    // back only the bill it just posted, by its number.
    std::unique_ptr<test::AccountSetFixture> m_set;
    // The ids of the supplier and the drug added in initTestCase, taken as the highest ids after
    // the inserts.
    int m_supplier = 0;
    int m_drug = 0;
};

void TestPurchaseListPrint::initTestCase()
{
    m_set = std::make_unique<test::AccountSetFixture>();
    // The templates are looked up through Report::templatePath, so both are copied there before
    // any print is prepared.
    QDir().mkpath(m_set->home().path() + QStringLiteral("Reports"));
    for (const char *name : {kPurchaseListTemplate, kPurchaseListOnePageTemplate})
        QVERIFY(QFile::copy(QStringLiteral(REPORTS_SOURCE_DIR "/") + QString::fromUtf8(name), Report::templatePath(QString::fromUtf8(name))));
    SocketConnection &c = m_set->connection();
    c.execute(QStringLiteral("CommandQry"), QStringLiteral("insert into Cabinet (Name) values ('药房')"));
    c.execute(QStringLiteral("CommandQry"), QStringLiteral("insert into SupplyerInfo (Name) values ('康达医药')"));
    // The drug is stored with ShlV 13, matching the TaxRate and TaxPrice cells that postBill
    // fills.
    c.execute(QStringLiteral("CommandQry"), QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, DrugUnit, Manufacturer, ShlV) "
                                                           "values ('0001', '阿莫西林胶囊', '0.25g*24', '盒', '某药厂', 13)"));
    m_supplier = c.query(QStringLiteral("UserQry"), QStringLiteral("select max(Supplyer_ID) from SupplyerInfo")).value(0, 0).toInt();
    m_drug = c.query(QStringLiteral("UserQry"), QStringLiteral("select max(Drug_ID) from DrugInfo")).value(0, 0).toInt();
}

QString TestPurchaseListPrint::postBill(int lines, bool purchase, int drug)
{
    StockInBill bill;
    bill.purchase = purchase;
    bill.warehouse = QStringLiteral("药房");
    bill.warehouseId = int(m_set->connection().query(QStringLiteral("UserQry"), QStringLiteral("select max(Cabinet_ID) from Cabinet")).value(0, 0).toInt());
    bill.supplier = QStringLiteral("康达医药");
    bill.supplierId = m_supplier;
    bill.date = QDate::currentDate();
    bill.handler = QStringLiteral("张三");
    // Each line is 2 units at 10, so Amount is 20, and 11.3 is 10 with 13% tax. Only the batch
    // number P1, P2 … differs between lines.
    for (int i = 1; i <= lines; ++i) {
        StockInLine line;
        line.row = i;
        using namespace StockInColumn;
        for (auto [column, text] : std::initializer_list<std::pair<int, QString>>{
                 {DrugNo, QStringLiteral("0001")}, {ValidTime, QStringLiteral("20991231")}, {PasselNo, QStringLiteral("P%1").arg(i)},
                 {Quantity, QStringLiteral("2")}, {Price, QStringLiteral("10")}, {Amount, QStringLiteral("20")}, {TaxRate, QStringLiteral("13")},
                 {TaxPrice, QStringLiteral("11.3")}, {Retail, QStringLiteral("25")}, {Trade, QStringLiteral("22")}, {Member, QStringLiteral("23")},
                 {Quality, QStringLiteral("合格")}, {DrugId, QString::number(drug != 0 ? drug : m_drug)}})
            line.setCell(column, text);
        bill.lines << line;
    }
    // post returns the number of the posted bill, which the tests use to select its rows.
    return StockInPosting(m_set->connection(), QStringLiteral("741"), QStringLiteral("管理员")).post(bill, false);
}

void TestPurchaseListPrint::pages_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("maxRow");
    QTest::addColumn<QString>("pages");
    QTest::addColumn<bool>("onePageLayout");
    // Pages are the lines divided by rows a page, rounded up: 8/7 gives 2 and 15/7 gives 3. The
    // one-page template is used only when all lines fit on one page.
    QTest::newRow("7 lines at 7 a page") << 7 << 7 << "1" << true;
    QTest::newRow("8 lines at 7 a page") << 8 << 7 << "2" << false;
    QTest::newRow("15 lines at 7 a page") << 15 << 7 << "3" << false;
    // A rows-a-page of 0 is read as 1, so 2 lines print on 2 pages.
    QTest::newRow("0 rows a page counts as 1") << 2 << 0 << "2" << false;
}

void TestPurchaseListPrint::pages()
{
    QFETCH(int, lines);
    QFETCH(int, maxRow);
    QFETCH(QString, pages);
    QFETCH(bool, onePageLayout);
    const QString number = postBill(lines, true);
    ClientDataSet rows(&m_set->connection(), QStringLiteral("UserQry"));
    rows.setCommandText(QStringLiteral("select * from viewStockNote where Instock_ID=") + Sql::text(number).text());
    rows.open();
    // The options carry the rows, the title word, a user field name, two money totals, the shop
    // name, a flag and the rows a page.
    PurchaseListPrint print({&rows, QStringLiteral("采购清单"), QStringLiteral("UserName"), QStringLiteral("45.20"), QStringLiteral("40.00"),
                             QStringLiteral("康泰大药房"), true, maxRow});
    QVERIFY(print.prepare());
    QCOMPARE(print.report().variable(QStringLiteral("总页数")).toString(), pages);
    QCOMPARE(print.report().fileName().endsWith(QString::fromUtf8(kPurchaseListOnePageTemplate)), onePageLayout);
    const QString pdf = m_set->home().path() + QStringLiteral("list.pdf");
    QVERIFY(print.report().exportPdf(pdf).ok());
    QCOMPARE(QString::number(test::pdfPageCount(pdf)), pages); // the pages its footer counts
    const QString text = test::pdfText(pdf);
    // The heading is the shop name followed by the title word.
    QVERIFY2(text.contains(QStringLiteral("康泰大药房采购清单")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("45.20")));
    // Each posted line prints the drug name once, so its count equals the line count.
    QVERIFY2(text.count(QStringLiteral("阿莫西林")) == lines, qPrintable(text.left(1500)));
}

void TestPurchaseListPrint::printedNumber_data()
{
    QTest::addColumn<bool>("purchase");
    QTest::newRow("CR with its serial") << true;
    QTest::newRow("QR without") << false;
}

void TestPurchaseListPrint::printedNumber()
{
    // purchaseListNumber joins the bill number and the serial with a dash.
    QCOMPARE(purchaseListNumber(QStringLiteral("CR20060101101010AB"), QStringLiteral("58")), QStringLiteral("CR20060101101010AB-58"));
    QFETCH(bool, purchase);
    const QString number = postBill(1, purchase);
    ClientDataSet rows(&m_set->connection(), QStringLiteral("UserQry"));
    rows.setCommandText(QStringLiteral("select * from viewStockNote where Instock_ID=") + Sql::text(number).text());
    rows.open();
    const QString serial = rows.fieldByName(QStringLiteral("AID")).asString();
    // Only the CR purchase bill gets an AID serial. The QR other stock-in has none.
    QCOMPARE(serial.isEmpty(), !purchase);
    PurchaseListPrint print({&rows, QStringLiteral("其它入库清单"), QStringLiteral("UserName"), QString(), QString(), QString(), false, 7});
    QVERIFY(print.prepare());
    const QString pdf = m_set->home().path() + QStringLiteral("number.pdf");
    QVERIFY(print.report().exportPdf(pdf).ok());
    const QString text = test::pdfText(pdf);
    QVERIFY2(text.contains(purchase ? number + QLatin1Char('-') + serial : number), qPrintable(text));
    // No dash follows the number unless a serial is printed after it.
    QCOMPARE(text.contains(number + QLatin1Char('-')), purchase);
}

void TestPurchaseListPrint::aMissingTemplatePrintsNothing()
{
    const QString number = postBill(1, true);
    ClientDataSet rows(&m_set->connection(), QStringLiteral("UserQry"));
    rows.setCommandText(QStringLiteral("select * from viewStockNote where Instock_ID=") + Sql::text(number).text());
    rows.open();
    // With the main template gone, prepare returns false. Any later test would find the file
    // missing.
    QVERIFY(QFile::remove(Report::templatePath(QString::fromUtf8(kPurchaseListTemplate))));
    PurchaseListPrint print({&rows, QStringLiteral("采购清单"), QStringLiteral("UserName"), QString(), QString(), QString(), false, 7});
    QVERIFY(!print.prepare());
}

// A drug name and a manufacturer longer than their cells print whole, on more lines of a taller
// row, where they were cut at the cell's edge.
void TestPurchaseListPrint::longNamesPrintWhole()
{
    // A name and a maker longer than their cells, used on a drug added just for this test.
    const QString name = QStringLiteral("复方氨酚烷胺胶囊(感康)小儿氨酚黄那敏颗粒");
    const QString maker = QStringLiteral("吉林省吴太感康药业有限公司长春制药分厂");
    SocketConnection &c = m_set->connection();
    c.execute(QStringLiteral("CommandQry"), QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, DrugUnit, Manufacturer, ShlV) "
                                                           "values ('0002', %1, '10粒', '盒', %2, 13)")
                                                .arg(Sql::text(name).text(), Sql::text(maker).text()));
    const int drug = c.query(QStringLiteral("UserQry"), QStringLiteral("select max(Drug_ID) from DrugInfo")).value(0, 0).toInt();
    // Two lines, so each long text should print twice.
    const QString number = postBill(2, true, drug);
    ClientDataSet rows(&m_set->connection(), QStringLiteral("UserQry"));
    rows.setCommandText(QStringLiteral("select * from viewStockNote where Instock_ID=") + Sql::text(number).text());
    rows.open();
    // With 2 lines, 7 rows a page chooses the one-page template, and 1 row a page gives two pages
    // from the other template.
    for (const int maxRow : {7, 1}) { // the one-page layout and the other
        PurchaseListPrint print({&rows, QStringLiteral("采购清单"), QStringLiteral("UserName"), QString(), QString(), QString(), false, maxRow});
        QVERIFY(print.prepare());
        QVERIFY(print.report().prepare());
        PreparedPage items; // of every page (one line a page at 1 row a page), a copy: the export prepares again
        for (const PreparedPage &page : print.report().prepared().pages)
            items << page;
        QStringList printed;
        for (const PreparedItem &item : std::as_const(items))
            printed << QString(item.text).remove(QLatin1Char('\n'));
        // With line breaks removed, each wrapped text equals the stored value, once for each of
        // the two lines.
        QCOMPARE(printed.count(name), 2);
        QCOMPARE(printed.count(maker), 2);
        const QString pdf = m_set->home().path() + QStringLiteral("long.pdf");
        QVERIFY(print.report().exportPdf(pdf).ok());
        QString text = test::pdfText(pdf);
        // The PDF text is compared with all whitespace removed, so breaks and spacing from
        // extraction do not affect the match.
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        // Each takes more than one line, and each line it prints on is read from the PDF (which
        // holds a text cut at its cell's edge whole).
        for (const PreparedItem &item : std::as_const(items)) {
            const QString whole = QString(item.text).remove(QLatin1Char('\n'));
            // Only the cells that hold the long name or maker are checked.
            if (whole != name && whole != maker)
                continue;
            // A newline shows that the text was wrapped onto more than one line.
            QVERIFY2(item.text.contains(QLatin1Char('\n')), qPrintable(item.text));
            for (const QString &line : item.text.split(QLatin1Char('\n')))
                QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral(" not in:\n") + text));
        }
    }
}

QWN_TEST_MAIN(TestPurchaseListPrint)
#include "tst_purchaselistprint.moc"
