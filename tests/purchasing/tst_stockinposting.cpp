/*
 * Exercises the stock-in bill's checks, posting, draft saving and loading, contract loading and
 * the latest-price lookup, each test against a fresh account set of two warehouses, one supplier
 * owing 100 and two drugs. Bills are built in memory from lines that pass every check; a test then
 * breaks one field or changes one setting, and afterwards reads the database tables directly. The
 * post helper runs the same check that must precede a posting and turns a refusal into a "refused:
 * " text, so one string holds either the new bill number or the refusal message. init rebuilds the
 * whole set, so no test sees another's rows.
 */
#include "common/ServerTime.h"
#include "data/Sql.h"
#include "data/DataError.h"
#include "data/NumberText.h"
#include "purchasing/StockInLookups.h"
#include "purchasing/StockInPosting.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/GuardedTest.h"

#include <QRegularExpression>

#include <tuple>
#include <QTest>

using namespace qwn;

// The stock-in bill's checks, posting and drafts against a small shop: two warehouses, one
// supplier owing 100, two drugs.
class TestStockInPosting : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void posting_data();
    void posting();
    void checks_data();
    void checks();
    void typedDatesAreStagedNormalised_data();
    void typedDatesAreStagedNormalised();
    void quotesInTypedTextsArePostedAsTyped();
    void twoPostingsInOneSecond();
    void aFailedPayableLeavesNothing();
    void contractLinesAreCompletedThenTheContract();
    void draftsLiveUntilPostedOrSavedAgain();
    void viewsOfThePostedLines();
    void loadingADraft();
    void aDraftCarriesItsRecorderOnce_data();
    void aDraftCarriesItsRecorderOnce();
    void loadingAContractsOpenLines();
    void aLoadedBillShowsAndPostsItsFigures_data();
    void aLoadedBillShowsAndPostsItsFigures();
    void aPickedDrugTakesItsLatestPurchasePrice_data();
    void aPickedDrugTakesItsLatestPurchasePrice();

private:
    StockInBill bill(const QList<StockInLine> &lines, bool purchase = true) const;
    StockInLine line(int drug, const QString &quantity, const QString &price, const QString &quality = QStringLiteral("合格"),
                     const QString &cabinet = QString()) const;
    double scalar(const QString &sql);
    void run(const QString &sql);
    QString post(StockInBill bill, bool changePrices = false);

    std::unique_ptr<test::AccountSetFixture> m_set;
    int m_supplier = 0;
    int m_drug1 = 0;
    int m_drug2 = 0;
};

namespace {

// The user every posting runs as: the name is what drafts store as their operator and ledger rows
// as OpMan, and it is the recorder that loaded drafts show in their memo.
const QString kUserId = QStringLiteral("741");
const QString kUserName = QStringLiteral("管理员");
// A validity one year ahead of today, so every default line passes the check that refuses a
// validity of today.
const QString kTomorrowPlusYear = QDate::currentDate().addYears(1).toString(QStringLiteral("yyyyMMdd"));

} // namespace

void TestStockInPosting::run(const QString &sql)
{
    m_set->connection().execute(QStringLiteral("CommandQry"), sql);
}

double TestStockInPosting::scalar(const QString &sql)
{
    // Reads the first cell of the first row as a double; callers cast counts and keys back to int.
    return m_set->connection().query(QStringLiteral("UserQry"), sql).value(0, 0).toDouble();
}

void TestStockInPosting::init()
{
    m_set = std::make_unique<test::AccountSetFixture>();
    // The fixture's own cabinets are removed, so only these two warehouses exist; the bills refer
    // to the first by key 1.
    run(QStringLiteral("delete Cabinet"));
    run(QStringLiteral("insert into Cabinet (Name) values ('药房')"));
    run(QStringLiteral("insert into Cabinet (Name) values ('仓库二')"));
    run(QStringLiteral("insert into SupplyerInfo (Name, Pay, InvoiceNo) values ('康达医药', 100, 'H7')"));
    // Keys are read back as the highest value after each insert rather than assumed.
    m_supplier = int(scalar(QStringLiteral("select max(Supplyer_ID) from SupplyerInfo")));
    // Only the first drug has a tax rate; the rejected-line view test relies on the second having
    // none.
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, Manufacturer, RetailMoney, TradePrice, TradePrice2, ShlV) "
                       "values ('0001', '阿莫西林', '0.25g*24', '某药厂', 20, 18, 19, 13)"));
    m_drug1 = int(scalar(QStringLiteral("select max(Drug_ID) from DrugInfo")));
    run(QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, Manufacturer, RetailMoney, TradePrice, TradePrice2) "
                       "values ('0002', '板蓝根', '10g*20', '某药厂', 12, 11, 10)"));
    m_drug2 = int(scalar(QStringLiteral("select max(Drug_ID) from DrugInfo")));
}

void TestStockInPosting::cleanup()
{
    m_set.reset();
}

StockInLine TestStockInPosting::line(int drug, const QString &quantity, const QString &price, const QString &quality,
                                     const QString &cabinet) const
{
    using namespace StockInColumn;
    // Fills a line that passes every check: the amount is quantity times price and the
    // tax-inclusive price adds 13 %, so 2 × 10 gives an amount of 20 and a tax price of 11.3.
    // Retail 25 is above the drug's stored 20, which shows whether a posting changed the drug's
    // prices.
    StockInLine l;
    double q = 0, p = 0;
    readNumberText(quantity, &q);
    readNumberText(price, &p);
    l.setCell(DrugNo, drug == m_drug1 ? QStringLiteral("0001") : QStringLiteral("0002"));
    l.setCell(DrugName, drug == m_drug1 ? QStringLiteral("阿莫西林") : QStringLiteral("板蓝根"));
    l.setCell(ValidTime, kTomorrowPlusYear);
    l.setCell(PasselNo, QStringLiteral("B01"));
    l.setCell(Quantity, quantity);
    l.setCell(Price, price);
    l.setCell(Amount, plainNumberText(q * p));
    l.setCell(TaxRate, QStringLiteral("13"));
    l.setCell(TaxPrice, plainNumberText(p * 1.13));
    l.setCell(Retail, QStringLiteral("25"));
    l.setCell(Trade, QStringLiteral("22"));
    l.setCell(Member, QStringLiteral("23"));
    l.setCell(Quality, quality);
    l.setCell(Cabinet, cabinet);
    l.setCell(DrugId, QString::number(drug));
    return l;
}

StockInBill TestStockInPosting::bill(const QList<StockInLine> &lines, bool purchase) const
{
    // Every bill goes to warehouse key 1 for the fixture's supplier, with a handler and a memo,
    // and a non-zero total quantity so the check sees it as entered. Rows are numbered from 1
    // because refusal messages name a line by its row.
    StockInBill b;
    b.purchase = purchase;
    b.warehouse = QStringLiteral("药房");
    b.warehouseId = 1;
    b.supplier = QStringLiteral("康达医药");
    b.supplierId = m_supplier;
    b.date = QDate::currentDate();
    b.handler = QStringLiteral("张三");
    b.memo = QStringLiteral("随货同行");
    b.totalQuantity = QStringLiteral("1");
    b.lines = lines;
    for (int i = 0; i < b.lines.size(); ++i)
        b.lines[i].row = i + 1;
    return b;
}

QString TestStockInPosting::post(StockInBill b, bool changePrices)
{
    // The check takes the server's current time, so validity is compared with the database's day.
    const StockInCheck check = StockInPosting::checkPosting(b, serverNow(m_set->connection()));
    if (!check.ok)
        return QStringLiteral("refused: ") + check.message;
    return StockInPosting(m_set->connection(), kUserId, kUserName).post(b, changePrices);
}

void TestStockInPosting::posting_data()
{
    QTest::addColumn<bool>("purchase");
    QTest::addColumn<QStringList>("qualities");
    QTest::addColumn<bool>("changePrices");
    QTest::addColumn<QString>("supplierInvoice");
    QTest::addColumn<QString>("lineCabinet");
    QTest::addColumn<int>("batches");
    QTest::addColumn<int>("rejected");
    QTest::addColumn<double>("payable"); // -1: no ledger row
    QTest::addColumn<int>("registered");
    QTest::addColumn<QString>("batchInvoice");
    QTest::addColumn<QString>("batchCabinet");
    QTest::addColumn<double>("retail");

    // Line 1: 2 × 10 at 13 % (22.6 with tax); line 2: 1 × 5 without tax.
    const QStringList both = {QStringLiteral("合格"), QStringLiteral("不合格")};
    // Only qualified lines become batches and only they are owed: 22.6 from the accepted line,
    // while the rejected 1 × 5 goes to the rejected table. A purchase bill is registered even when
    // every line is rejected, though then no ledger row is written.
    QTest::newRow("CR one accepted one rejected: only the accepted line is owed")
        << true << both << false << "H7" << "" << 1 << 1 << 22.6 << 1 << "H7" << "药房" << 20.0;
    QTest::newRow("CR only rejected lines: no payable, still registered")
        << true << QStringList{QStringLiteral("不合格"), QStringLiteral("拒收")} << false << "H7" << "" << 0 << 2 << -1.0 << 1 << "" << "" << 20.0;
    // The other mode posts both lines as batches but writes neither a ledger row nor a register
    // entry, and the supplier's balance stays at 100.
    QTest::newRow("QR: no ledger, no register")
        << false << QStringList{QStringLiteral("合格"), QStringLiteral("合格")} << false << "H7" << "" << 2 << 0 << -1.0 << 0 << "H7" << "药房" << 20.0;
    // A supplier invoice code of -1 is stored on the batch as 0.
    QTest::newRow("supplier invoice code -1 gives 0")
        << true << QStringList{QStringLiteral("合格")} << false << "-1" << "" << 1 << 0 << 22.6 << 1 << "0" << "药房" << 20.0;
    // With changePrices the drug's retail price becomes the line's 25; otherwise it stays at the
    // stored 20.
    QTest::newRow("sale prices follow the bill when the setting says so")
        << true << QStringList{QStringLiteral("合格")} << true << "H7" << "" << 1 << 0 << 22.6 << 1 << "H7" << "药房" << 25.0;
    QTest::newRow("a line naming another warehouse keeps its name")
        << true << QStringList{QStringLiteral("合格")} << false << "H7" << "仓库二" << 1 << 0 << 22.6 << 1 << "H7" << "仓库二" << 20.0;
}

void TestStockInPosting::posting()
{
    QFETCH(bool, purchase);
    QFETCH(QStringList, qualities);
    QFETCH(bool, changePrices);
    QFETCH(QString, supplierInvoice);
    QFETCH(QString, lineCabinet);
    QFETCH(int, batches);
    QFETCH(int, rejected);
    QFETCH(double, payable);
    QFETCH(int, registered);
    QFETCH(QString, batchInvoice);
    QFETCH(QString, batchCabinet);
    QFETCH(double, retail);

    // The invoice code is set per row and quoted through Sql::text; the posted batch copies it.
    run(QStringLiteral("update SupplyerInfo set InvoiceNo=") + Sql::text(supplierInvoice).text());
    QList<StockInLine> lines = {line(m_drug1, QStringLiteral("2"), QStringLiteral("10"), qualities.value(0), lineCabinet)};
    if (qualities.size() > 1) {
        lines << line(m_drug2, QStringLiteral("1"), QStringLiteral("5"), qualities.value(1));
        lines.last().setCell(StockInColumn::TaxRate, QString());
        lines.last().setCell(StockInColumn::TaxPrice, QStringLiteral("5"));
    }
    const QString number = post(bill(lines, purchase), changePrices);
    // A bill number is the mode prefix, fourteen digits and the suffix 71.
    QVERIFY2(QRegularExpression(QStringLiteral("^(CR|QR)\\d{14}71$")).match(number).hasMatch(), qPrintable(number));
    QCOMPARE(number.left(2), purchase ? QStringLiteral("CR") : QStringLiteral("QR"));
    const QString of = QStringLiteral(" where InStock_ID=") + Sql::text(number).text();

    QCOMPARE(int(scalar(QStringLiteral("select count(*) from Stock") + of)), batches);
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from StockInfo") + of)), batches);
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from Stockinfo_js") + of)), rejected);
    // Staging rows are gone from StockInfoTemp once the posting is done.
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from StockInfoTemp"))), 0);
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from A_Instock_ID") + of)), registered);
    // Batches take the staging keys: no batch shares a key with a rejected line.
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from Stock S, Stockinfo_js J where S.Stock_ID=J.Stock_ID"))), 0);
    if (batches > 0) {
        const ResultSet batch = m_set->connection().query(
            QStringLiteral("UserQry"), QStringLiteral("select InVoiceNo, CabinetName, Cabinet_ID, Quality, InStockTotal from Stock") + of
                                           + QStringLiteral(" order by Stock_ID"));
        QCOMPARE(batch.value(0, 0).toString(), batchInvoice);
        QCOMPARE(batch.value(0, 1).toString(), batchCabinet);
        // The cabinet key stays the bill's warehouse key 1 even when the line names the second
        // warehouse, whose name the batch keeps as text.
        QCOMPARE(batch.value(0, 2).toInt(), 1);
        QCOMPARE(batch.value(0, 3).toString(), QStringLiteral("合格"));
        QCOMPARE(batch.value(0, 4).toDouble(), 2.0);
    }
    const int ledgerRows = int(scalar(QStringLiteral("select count(*) from SupplyerDetail where Pay_Items=") + Sql::text(number).text()));
    if (payable < 0) {
        QCOMPARE(ledgerRows, 0);
        QCOMPARE(scalar(QStringLiteral("select Pay from SupplyerInfo")), 100.0);
    } else {
        QCOMPARE(ledgerRows, 1);
        const ResultSet row = m_set->connection().query(
            QStringLiteral("UserQry"), QStringLiteral("select Pay, NeedPay, IncPay, DecPay, Pay_Type, PayMan, OpMan, Memo from SupplyerDetail"));
        QCOMPARE(row.value(0, 0).toDouble(), payable);
        // The ledger row records the payable and the balance after it: 100 owed before plus 22.6
        // gives 122.6, which is also written back to the supplier.
        QCOMPARE(row.value(0, 1).toDouble(), 100 + payable);
        QCOMPARE(row.value(0, 2).toDouble(), payable);
        QCOMPARE(row.value(0, 3).toDouble(), 0.0);
        QCOMPARE(row.value(0, 4).toString(), QStringLiteral("采购入库"));
        QCOMPARE(row.value(0, 5).toString(), QStringLiteral("张三"));
        QCOMPARE(row.value(0, 6).toString(), kUserName);
        QCOMPARE(row.value(0, 7).toString(), QStringLiteral("随货同行"));
        QCOMPARE(scalar(QStringLiteral("select Pay from SupplyerInfo")), 100 + payable);
    }
    // In every row, even when the drug's line was rejected or the bill is of the other mode, the
    // drug takes 11.3, the line's tax-inclusive price, as its last purchase price and the bill's
    // supplier as its own.
    QCOMPARE(scalar(QStringLiteral("select lastjj from DrugInfo where Drug_ID=%1").arg(m_drug1)), 11.3);
    QCOMPARE(int(scalar(QStringLiteral("select supplyer_id from DrugInfo where Drug_ID=%1").arg(m_drug1))), m_supplier);
    QCOMPARE(scalar(QStringLiteral("select RetailMoney from DrugInfo where Drug_ID=%1").arg(m_drug1)), retail);
}

void TestStockInPosting::checks_data()
{
    QTest::addColumn<QString>("field");  // what the row changes
    QTest::addColumn<int>("lineNo");     // the line it changes (1 or 2)
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // empty: the bill posts

    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyyMMdd"));
    // Rows naming columns give their numbers in StockInColumn; a "+" between numbers sets the same
    // value in each of them on the chosen line.
    QTest::newRow("no warehouse") << "warehouse" << 0 << "" << "请选择存放仓库!";
    QTest::newRow("no supplier") << "supplier" << 0 << "" << "请选择供应商!";
    QTest::newRow("nothing entered") << "total" << 0 << "0" << "请填写入库单!";
    QTest::newRow("no handler") << "handler" << 0 << "" << "请选择经手人";
    QTest::newRow("quantity 0") << "10" << 2 << "0" << "第2行，入库单中有进货量小于等零的记录，请删除！";
    QTest::newRow("quantity -1") << "10" << 1 << "-1" << "第1行，入库单中有进货量小于等零的记录，请删除！";
    QTest::newRow("quantity abc") << "10" << 2 << "abc" << "第2行，入库单中进货量有非法字符，请查！";
    // Every line's quantity is checked before any price: line 2's quantity beats line 1's price.
    QTest::newRow("first check over all lines wins") << "10+11" << 2 << "x" << "第2行，入库单中进货量有非法字符，请查！";
    // A retail price of 0 is refused while the line has a price, but a line whose price and retail
    // are both 0 posts.
    QTest::newRow("retail 0 with a price") << "16" << 1 << "0" << "第1行，不允许入库单中有零售价小于等于零，请查！";
    QTest::newRow("price 0 retail 0 posts") << "11+16" << 1 << "0" << "";
    QTest::newRow("wholesale abc") << "17" << 2 << "abc" << "第2行，入库单中<进货单价><零售价><批发价><会员价>有非法字符，请查！";
    QTest::newRow("tax price abc") << "14" << 1 << "abc" << "第1行，入库单中<含税单价>有非法字符，请查！";
    // A rate that holds anything but a plain number is refused before any statement is built from
    // it.
    QTest::newRow("tax rate abc") << "13" << 1 << "1;drop" << "第1行，入库单中<税率>有非法字符，请查！";
    QTest::newRow("quantity in exponent form") << "10" << 1 << "1e3" << "第1行，入库单中进货量有非法字符，请查！";
    QTest::newRow("price in exponent form") << "11" << 2 << "1E1" << "第2行，入库单中<进货单价><零售价><批发价><会员价>有非法字符，请查！";
    QTest::newRow("negative price") << "11" << 1 << "-3" << "第1行，入库单中<进货单价><批发价><会员价>不能小于零，请查！";
    QTest::newRow("negative member price") << "18" << 2 << "-0.5" << "第2行，入库单中<进货单价><批发价><会员价>不能小于零，请查！";
    QTest::newRow("negative tax price") << "14" << 1 << "-1" << "第1行，入库单中<含税单价>不能小于零，请查！";
    // A validity of today is refused while tomorrow posts.
    QTest::newRow("validity today") << "8" << 1 << today << "第1行，有效期有误，请查证！";
    QTest::newRow("validity tomorrow") << "8" << 1 << tomorrow << "";
    QTest::newRow("validity no date") << "8" << 2 << "2099-13-45" << "第2行，生产日期或有效期有误，请查！";
    QTest::newRow("production no date") << "7" << 1 << "abc" << "第1行，生产日期或有效期有误，请查！";
    // A drug key that is no number is reported as a drug missing from the dictionary.
    QTest::newRow("drug key not a number") << "21" << 2 << "1 or 1=1" << "第2行，入库单中的药品不在药品字典中，请查！";
}

void TestStockInPosting::checks()
{
    QFETCH(QString, field);
    QFETCH(int, lineNo);
    QFETCH(QString, value);
    QFETCH(QString, message);

    StockInBill b = bill({line(m_drug1, QStringLiteral("2"), QStringLiteral("10")), line(m_drug2, QStringLiteral("3"), QStringLiteral("4"))});
    if (field == QLatin1String("warehouse"))
        b.warehouse = value;
    else if (field == QLatin1String("supplier"))
        b.supplier = value;
    else if (field == QLatin1String("total"))
        b.totalQuantity = value;
    else if (field == QLatin1String("handler"))
        b.handler = value;
    else if (field == QLatin1String("10+11")) {
        b.lines[0].setCell(StockInColumn::Price, QStringLiteral("x"));
        b.lines[1].setCell(StockInColumn::Quantity, value);
    } else {
        // Column numbers arrive as text and are read as ints.
        for (const QString &column : field.split(QLatin1Char('+')))
            b.lines[lineNo - 1].setCell(column.toInt(), value);
    }
    const QString result = post(b);
    if (message.isEmpty()) {
        QVERIFY2(result.startsWith(QStringLiteral("CR")), qPrintable(result));
        return;
    }
    // A refusal must leave no batch, bill row, staging row, ledger row or last purchase price
    // behind.
    QCOMPARE(result, QStringLiteral("refused: ") + message);
    for (const QString &table : {QStringLiteral("Stock"), QStringLiteral("StockInfo"), QStringLiteral("StockInfoTemp"), QStringLiteral("SupplyerDetail")})
        QCOMPARE(int(scalar(QStringLiteral("select count(*) from ") + table)), 0);
    QVERIFY(scalar(QStringLiteral("select count(*) from DrugInfo where lastjj is not null")) == 0);
}

void TestStockInPosting::typedDatesAreStagedNormalised_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("stored");
    QTest::newRow("eight digits") << "20991231" << QDate(2099, 12, 31);
    // A six-digit date is stored as the first of its month, and a dashed date with single-digit
    // month and day is read as written.
    QTest::newRow("six digits: first of the month") << "209912" << QDate(2099, 12, 1);
    QTest::newRow("as a date") << "2099-3-5" << QDate(2099, 3, 5);
}

void TestStockInPosting::typedDatesAreStagedNormalised()
{
    QFETCH(QString, typed);
    QFETCH(QDate, stored);
    StockInBill b = bill({line(m_drug1, QStringLiteral("2"), QStringLiteral("10"))});
    b.lines[0].setCell(StockInColumn::ValidTime, typed);
    b.lines[0].setCell(StockInColumn::ManufacturerTime, QStringLiteral("202401"));
    const QString number = post(b);
    QVERIFY2(number.startsWith(QStringLiteral("CR")), qPrintable(number));
    const ResultSet batch = m_set->connection().query(QStringLiteral("UserQry"), QStringLiteral("select ValidTime, ManufacturerTime from Stock"));
    QCOMPARE(batch.value(0, 0).toDateTime().date(), stored);
    // The six-digit production date 202401 is stored as the first of January 2024.
    QCOMPARE(batch.value(0, 1).toDateTime().date(), QDate(2024, 1, 1));
}

void TestStockInPosting::quotesInTypedTextsArePostedAsTyped()
{
    // Quotes and statement text in the drug number, batch number, memo and handler pass the check;
    // the rejected list names the line by its row, drug number and name and its quantity, and ends
    // with a carriage return.
    StockInBill b = bill({line(m_drug1, QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("不合格"))});
    b.lines[0].setCell(StockInColumn::DrugNo, QStringLiteral("00'1"));
    b.lines[0].setCell(StockInColumn::PasselNo, QStringLiteral("B'); delete from Stock; --"));
    b.memo = QStringLiteral("O'Neil");
    b.handler = QStringLiteral("李'四");
    const StockInCheck check = StockInPosting::checkPosting(b, serverNow(m_set->connection()));
    QVERIFY(check.ok);
    QCOMPARE(check.rejectedList, QStringLiteral("第(1)行00'1/阿莫西林//【数量：2】\r"));
    StockInPosting(m_set->connection(), kUserId, kUserName).post(b, false);
    // The batch number comes back from the rejected table unchanged, quote and statement text
    // included.
    QCOMPARE(m_set->connection().query(QStringLiteral("UserQry"), QStringLiteral("select PasselNO from Stockinfo_js")).value(0, 0).toString(),
             QStringLiteral("B'); delete from Stock; --"));
}

void TestStockInPosting::twoPostingsInOneSecond()
{
    // Two postings of one bill in quick succession still get distinct numbers of the same form;
    // both are registered and become batches, and the supplier owes 22.6 twice more: 100 + 45.2.
    StockInPosting posting(m_set->connection(), kUserId, kUserName);
    const StockInBill b = bill({line(m_drug1, QStringLiteral("2"), QStringLiteral("10"))});
    const QString first = posting.post(b, false);
    const QString second = posting.post(b, false);
    QVERIFY(first != second);
    const QRegularExpression form(QStringLiteral("^CR\\d{14}71$"));
    QVERIFY(form.match(first).hasMatch());
    QVERIFY(form.match(second).hasMatch());
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from A_Instock_ID"))), 2);
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from Stock"))), 2);
    QCOMPARE(scalar(QStringLiteral("select Pay from SupplyerInfo")), 100 + 2 * 22.6);
}

void TestStockInPosting::aFailedPayableLeavesNothing()
{
    StockInPosting posting(m_set->connection(), kUserId, kUserName);
    StockInBill b = bill({line(m_drug1, QStringLiteral("2"), QStringLiteral("10"))});
    QVERIFY(StockInPosting::checkDraft(b).ok);
    const QString draft = posting.saveDraft(b);
    b.loadedDraft = draft;
    // Without its ledger table the posting fails at the payable, after everything before it ran.
    run(QStringLiteral("drop table SupplyerDetail"));
    QVERIFY_THROWS_EXCEPTION(DataError, posting.post(b, true));
    // Every earlier effect must be undone: no batches, bill rows, staging rows, rejected rows or
    // register entries, the supplier still at 100, the retail price still 20 although changePrices
    // was on, no last purchase price, and the loaded draft still saved.
    for (const QString &table : {QStringLiteral("Stock"), QStringLiteral("StockInfo"), QStringLiteral("StockInfoTemp"),
                                 QStringLiteral("Stockinfo_js"), QStringLiteral("A_Instock_ID")})
        QCOMPARE(int(scalar(QStringLiteral("select count(*) from ") + table)), 0);
    QCOMPARE(scalar(QStringLiteral("select Pay from SupplyerInfo")), 100.0);
    QCOMPARE(scalar(QStringLiteral("select RetailMoney from DrugInfo where Drug_ID=%1").arg(m_drug1)), 20.0);
    QVERIFY(scalar(QStringLiteral("select count(*) from DrugInfo where lastjj is not null")) == 0);
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from StockInfoCaoGao where InStock_ID=") + Sql::text(draft).text())), 1);
}

void TestStockInPosting::contractLinesAreCompletedThenTheContract()
{
    // Two approved lines of contract HT1; the view lists a line as open while its flag is 0 and
    // cgAmount, what is still to receive, is above 0.
    run(QStringLiteral("insert into Stock_cght (Stock_id, inStock_ID, Drug_ID, Supplyer_ID, InStockTotal, Inprice, InStockMoney, oper_ID, ispass) "
                       "values (501, 'HT1', %1, %2, 10, 10, 100, '管理员', 1)").arg(m_drug1).arg(m_supplier));
    run(QStringLiteral("insert into Stock_cght (Stock_id, inStock_ID, Drug_ID, Supplyer_ID, InStockTotal, Inprice, InStockMoney, oper_ID, ispass) "
                       "values (502, 'HT1', %1, %2, 5, 4, 20, '管理员', 1)").arg(m_drug2).arg(m_supplier));
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from viewStock_cght where InStock_ID='HT1' and flag=0 and cgAmount>0"))), 2);
    // Columns left out of the insert take defaults: nothing finished, both flags 0, and a pass-man
    // text that is empty but not null.
    const ResultSet defaults = m_set->connection().query(
        QStringLiteral("UserQry"), QStringLiteral("select finishAmount, flag, flag2, passman from Stock_cght where Stock_id=501"));
    QCOMPARE(defaults.value(0, 0).toDouble(), 0.0);
    QCOMPARE(defaults.value(0, 1).toInt(), 0);
    QCOMPARE(defaults.value(0, 2).toInt(), 0);
    QCOMPARE(defaults.value(0, 3).toString(), QString());
    QVERIFY(!defaults.isNull(0, 3));

    StockInBill b = bill({line(m_drug1, QStringLiteral("10"), QStringLiteral("10"))});
    b.contractNo = QStringLiteral("HT1");
    b.lines[0].setCell(StockInColumn::ContractLineId, QStringLiteral("501"));
    QVERIFY(post(b).startsWith(QStringLiteral("CR")));
    QCOMPARE(int(scalar(QStringLiteral("select flag from Stock_cght where Stock_id=501"))), 1);
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from Stock_cght where flag2=1"))), 0);
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from viewStock_cght where InStock_ID='HT1' and flag=0 and cgAmount>0"))), 1);

    // Part of the second line, then the rest: the contract is done with its last line.
    b.lines = {line(m_drug2, QStringLiteral("2"), QStringLiteral("4"))};
    b.lines[0].row = 1;
    b.lines[0].setCell(StockInColumn::ContractLineId, QStringLiteral("502"));
    // Receiving 2 of 5 leaves 3 open; receiving those 3 completes the last line, and then both
    // lines of the contract get flag2 1.
    QVERIFY(post(b).startsWith(QStringLiteral("CR")));
    QCOMPARE(scalar(QStringLiteral("select cgAmount from viewStock_cght where Stock_ID=502")), 3.0);
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from Stock_cght where flag2=1"))), 0);
    b.lines[0].setCell(StockInColumn::Quantity, QStringLiteral("3"));
    QVERIFY(post(b).startsWith(QStringLiteral("CR")));
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from Stock_cght where flag2=1"))), 2);
}

void TestStockInPosting::draftsLiveUntilPostedOrSavedAgain()
{
    StockInPosting posting(m_set->connection(), kUserId, kUserName);
    // checkDraft refuses a zero retail price just as posting does, but accepts a bill without a
    // warehouse.
    StockInBill b = bill({line(m_drug1, QStringLiteral("2"), QStringLiteral("10")), line(m_drug2, QStringLiteral("1"), QStringLiteral("0"))});
    b.lines[1].setCell(StockInColumn::Retail, QStringLiteral("0"));
    QCOMPARE(StockInPosting::checkDraft(b).message, QStringLiteral("第2行，不允许入库单中有零售价小于等于零，请查！"));
    b.lines[1].setCell(StockInColumn::Retail, QStringLiteral("12"));
    b.warehouse.clear();
    b.warehouseId = 0;
    QVERIFY(StockInPosting::checkDraft(b).ok); // a draft needs no warehouse

    const QString first = posting.saveDraft(b);
    QVERIFY(first.startsWith(QStringLiteral("CR")));
    // The draft is saved under a new number with the mode prefix, one row per line, and with the
    // user's name, not the id, as Oper_ID.
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from viewInStockCaoGao where InStock_ID=") + Sql::text(first).text())), 2);
    QCOMPARE(m_set->connection().query(QStringLiteral("UserQry"), QStringLiteral("select Oper_ID from StockInfoCaoGao")).value(0, 0).toString(),
             kUserName);

    // Saved again after loading: one draft, under a new number.
    b.loadedDraft = first;
    const QString second = posting.saveDraft(b);
    QVERIFY(second != first);
    // Saving a loaded draft again removes the old number: one draft remains, holding both lines
    // under the new number.
    QCOMPARE(int(scalar(QStringLiteral("select count(distinct InStock_ID) from StockInfoCaoGao"))), 1);
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from StockInfoCaoGao where InStock_ID=") + Sql::text(second).text())), 2);

    // Posted after loading: the draft is gone.
    b.loadedDraft = second;
    b.warehouse = QStringLiteral("药房");
    b.warehouseId = 1;
    // Posting a bill loaded from a draft deletes that draft.
    QVERIFY(post(b).startsWith(QStringLiteral("CR")));
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from StockInfoCaoGao"))), 0);
}

void TestStockInPosting::viewsOfThePostedLines()
{
    StockInBill b = bill({line(m_drug1, QStringLiteral("2"), QStringLiteral("10")), line(m_drug2, QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("不合格"))});
    const QString number = post(b);
    QVERIFY(number.startsWith(QStringLiteral("CR")));
    // The accepted line's row in the note view: 22.6 is 2 × 11.3, 11.3 the tax price, 20 the
    // amount 2 × 10, and the gain (25 − 10) × 2 = 30 from retail minus purchase price.
    const ResultSet note = m_set->connection().query(
        QStringLiteral("UserQry"), QStringLiteral("select AID, UserName, Name, ShlvMoney, hshj, FactMoney, Gain, DrugNo from ViewStockNote where InStock_ID=")
                                       + Sql::text(number).text());
    QCOMPARE(note.rowCount(), 1);
    QVERIFY(note.value(0, 0).toInt() > 0);
    QCOMPARE(note.value(0, 2).toString(), QStringLiteral("康达医药"));
    QCOMPARE(note.value(0, 3).toDouble(), 22.6);
    QCOMPARE(note.value(0, 4).toDouble(), 11.3);
    QCOMPARE(note.value(0, 5).toDouble(), 20.0);
    QCOMPARE(note.value(0, 6).toDouble(), (25 - 10) * 2.0);
    QCOMPARE(note.value(0, 7).toString(), QStringLiteral("0001"));
    QVERIFY(!note.value(0, 1).toString().isEmpty());
    // The rejected line's drug has no tax rate: it counts as 0.
    const ResultSet js = m_set->connection().query(QStringLiteral("UserQry"), QStringLiteral("select ShlvMoney, AID from viewStockNote_js"));
    QCOMPARE(js.rowCount(), 1);
    QCOMPARE(js.value(0, 0).toDouble(), 5.0);
    // The rejected line's view row shares the posted bill's AID.
    QCOMPARE(js.value(0, 1).toInt(), note.value(0, 0).toInt());
}

void TestStockInPosting::loadingADraft()
{
    StockInPosting posting(m_set->connection(), kUserId, kUserName);
    StockInBill b = bill({line(m_drug1, QStringLiteral("2"), QStringLiteral("10")), line(m_drug2, QStringLiteral("3"), QStringLiteral("4"))});
    b.lines[0].setCell(StockInColumn::ManufacturerTime, QStringLiteral("20240115"));
    QVERIFY(StockInPosting::checkDraft(b).ok);
    const QString number = posting.saveDraft(b);

    // A limit of 1 reports tooMany for this two-line draft; with 99 it loads the supplier, the
    // memo with its recorder in front, dates in dashed form and tax figures with four decimals.
    QVERIFY(posting.loadDraft(number, 1).tooMany);
    const LoadedBill loaded = posting.loadDraft(number, 99);
    QVERIFY(loaded.found && !loaded.tooMany);
    QCOMPARE(loaded.supplier, QStringLiteral("康达医药"));
    QCOMPARE(loaded.memo, QStringLiteral("【录单人：管理员】随货同行"));
    QCOMPARE(loaded.lines.size(), 2);
    const StockInLine &first = loaded.lines[0];
    QCOMPARE(first.cells[StockInColumn::DrugNo], QStringLiteral("0001"));
    QCOMPARE(first.cells[StockInColumn::ManufacturerTime], QStringLiteral("2024-01-15"));
    QCOMPARE(first.cells[StockInColumn::Quantity].toDouble(), 2.0);
    QCOMPARE(first.cells[StockInColumn::TaxPrice], QStringLiteral("11.3000"));
    QCOMPARE(first.cells[StockInColumn::TaxAmount], QStringLiteral("22.6000"));
    QCOMPARE(first.cells[StockInColumn::DrugId], QString::number(m_drug1));
    // Loading leaves the draft listed until its bill is posted or saved again.
    QCOMPARE(int(scalar(QStringLiteral("select count(*) from StockInfoCaoGao where InStock_ID=") + Sql::text(number).text())), 2);
    // A number carrying quotes finds nothing rather than matching every draft.
    QVERIFY(!posting.loadDraft(QStringLiteral("CR' or ''='"), 99).found);
}

// The memo of a loaded draft or contract starts with its recorder; saved again as a draft, it
// comes back with one recorder, the one who saved it, before what the user typed.
void TestStockInPosting::aDraftCarriesItsRecorderOnce_data()
{
    QTest::addColumn<QString>("memo");
    QTest::newRow("typed") << QStringLiteral("随货同行");
    QTest::newRow("as a loaded draft shows it") << QStringLiteral("【录单人：管理员】随货同行");
    QTest::newRow("a loaded contract's, another recorder's") << QStringLiteral("【录单人：王五】 随货同行");
    QTest::newRow("doubled by an earlier version") << QStringLiteral("【录单人：管理员】【录单人：管理员】随货同行");
}

void TestStockInPosting::aDraftCarriesItsRecorderOnce()
{
    QFETCH(QString, memo);
    StockInPosting posting(m_set->connection(), kUserId, kUserName);
    StockInBill b = bill({line(m_drug1, QStringLiteral("2"), QStringLiteral("10"))});
    b.memo = memo;
    const QString number = posting.saveDraft(b);
    // The stored remark holds only the typed text: any recorder prefix, another's with a trailing
    // space or one written twice, is stripped before saving.
    QCOMPARE(m_set->connection().query(QStringLiteral("UserQry"), QStringLiteral("select remark from StockInfoCaoGao where InStock_ID=")
                                                                      + Sql::text(number).text()).value(0, 0).toString(),
             QStringLiteral("随货同行"));
    QCOMPARE(posting.loadDraft(number, 99).memo, QStringLiteral("【录单人：管理员】随货同行"));
}

void TestStockInPosting::loadingAContractsOpenLines()
{
    for (const auto &[key, total, finished, flag] : {std::tuple{601, 10, 10, 1}, std::tuple{602, 5, 2, 0}})
        run(QStringLiteral("insert into Stock_cght (Stock_id, inStock_ID, Drug_ID, Supplyer_ID, InStockTotal, finishAmount, flag, Inprice, "
                           "InStockMoney, oper_ID, ispass, CabinetName) values (%1, 'HT9', %2, %3, %4, %5, %6, 10, 100, '王五', 1, '药房')")
                .arg(key)
                .arg(m_drug2)
                .arg(m_supplier)
                .arg(total)
                .arg(finished)
                .arg(flag));
    const LoadedBill loaded = StockInPosting(m_set->connection(), kUserId, kUserName).loadContractLines(QStringLiteral("HT9"), 99);
    QCOMPARE(loaded.lines.size(), 1);
    QCOMPARE(loaded.contractNo, QStringLiteral("HT9"));
    QCOMPARE(loaded.supplier, QStringLiteral("康达医药"));
    QCOMPARE(loaded.memo, QStringLiteral("【录单人：王五】"));
    QCOMPARE(loaded.lines[0].cells[StockInColumn::Quantity].toDouble(), 3.0);
    QCOMPARE(loaded.lines[0].cells[StockInColumn::ContractLineId], QStringLiteral("602"));
}

// A bill loaded from a draft or from a contract's open lines shows its stored figures as they were
// typed, and posts them: a figure of 100000 or a fine price came back in the exponent form, which
// the posting refused as no number.
void TestStockInPosting::aLoadedBillShowsAndPostsItsFigures_data()
{
    QTest::addColumn<bool>("contract");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("amount");
    QTest::newRow("draft of 100000") << false << "100000" << "50" << "5000000";
    QTest::newRow("draft of a price finer than a ten-thousandth") << false << "3" << "0.00001" << "0.00003";
    QTest::newRow("contract's open line of 100000") << true << "100000" << "50" << "5000000";
}

void TestStockInPosting::aLoadedBillShowsAndPostsItsFigures()
{
    QFETCH(bool, contract);
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, amount);
    StockInPosting posting(m_set->connection(), kUserId, kUserName);
    LoadedBill loaded;
    QString draft;
    if (contract) {
        // The contract line carries a validity a year ahead and a batch number, so the loaded line
        // passes the posting check unchanged.
        run(QStringLiteral("insert into Stock_cght (Stock_id, inStock_ID, Drug_ID, Supplyer_ID, ValidTime, PasselNO, InStockTotal, Inprice, "
                           "InStockMoney, Quality, oper_ID, ispass, CabinetName) values (701, 'HT7', %1, %2, '%3', 'B01', %4, %5, %6, '合格', "
                           "'王五', 1, '药房')")
                .arg(m_drug1)
                .arg(m_supplier)
                .arg(QDate::currentDate().addYears(1).toString(QStringLiteral("yyyy-MM-dd")), quantity, price, amount));
        loaded = posting.loadContractLines(QStringLiteral("HT7"), 99);
    } else {
        StockInBill b = bill({line(m_drug1, quantity, price)});
        const StockInCheck check = StockInPosting::checkDraft(b);
        QVERIFY2(check.ok, qPrintable(check.message));
        draft = posting.saveDraft(b);
        loaded = posting.loadDraft(draft, 99);
    }
    QCOMPARE(loaded.lines.size(), 1);
    const StockInLine &shown = loaded.lines[0];
    // Each figure must read back exactly as it was stored, digit for digit, not in a rounded or
    // exponent form.
    QCOMPARE(shown.cells[StockInColumn::Quantity], quantity);
    QCOMPARE(shown.cells[StockInColumn::Price], price);
    QCOMPARE(shown.cells[StockInColumn::Amount], amount);

    StockInBill b = bill(loaded.lines);
    b.contractNo = loaded.contractNo;
    b.loadedDraft = draft;
    // The total quantity is the loaded one, since the check refuses a bill whose total is 0.
    b.totalQuantity = quantity;
    const QString number = post(b);
    QVERIFY2(number.startsWith(QStringLiteral("CR")), qPrintable(number));
    // The batch and the bill row carry the full figures: 100000 × 50 = 5000000, or 3 × 0.00001 =
    // 0.00003.
    QCOMPARE(scalar(QStringLiteral("select InStockTotal from Stock where InStock_ID=") + Sql::text(number).text()), quantity.toDouble());
    QCOMPARE(scalar(QStringLiteral("select InStockMoney from StockInfo where InStock_ID=") + Sql::text(number).text()), amount.toDouble());
}

// A drug picked onto a new line is priced at its latest stock-in, whatever order its batches were
// stored in: days apart, a second apart on one day, none at all.
void TestStockInPosting::aPickedDrugTakesItsLatestPurchasePrice_data()
{
    QTest::addColumn<QStringList>("batches"); // stock-in time=purchase price, in the order stored
    QTest::addColumn<QString>("price");
    QTest::newRow("latest stored first") << QStringList{QStringLiteral("2026-01-05=3"), QStringLiteral("2026-01-04=2"), QStringLiteral("2026-01-03=1")}
                                         << QStringLiteral("3");
    QTest::newRow("latest stored last") << QStringList{QStringLiteral("2026-01-03=1"), QStringLiteral("2026-01-05=3"), QStringLiteral("2026-01-04=2")}
                                        << QStringLiteral("3");
    QTest::newRow("a second apart") << QStringList{QStringLiteral("2026-01-05 10:00:01=5"), QStringLiteral("2026-01-05 10:00:00=4")}
                                    << QStringLiteral("5");
    QTest::newRow("never stocked") << QStringList{} << QStringLiteral("0");
}

void TestStockInPosting::aPickedDrugTakesItsLatestPurchasePrice()
{
    QFETCH(QStringList, batches);
    QFETCH(QString, price);
    int stockId = 100;
    // Keys count up from 101 in the listed order, so key order and time order differ in most rows;
    // the lookup must go by stock-in time, down to the second.
    for (const QString &batch : batches)
        run(QStringLiteral("insert into Stock (Stock_ID, Drug_ID, PasselNO, InStockTime, InStockTotal, InPrice, CabinetName) "
                           "values (%1, %2, 'P', '%3', 1, %4, '药房')")
                .arg(++stockId)
                .arg(m_drug1)
                .arg(batch.section(QLatin1Char('='), 0, 0), batch.section(QLatin1Char('='), 1)));
    StockInLine picked;
    // fillFromDrug succeeds even for a drug never stocked, which then gets a price of 0; prices
    // are compared as numbers.
    QVERIFY(StockInLookups(m_set->connection()).fillFromDrug(picked, m_drug1, QStringLiteral("药房")));
    QCOMPARE(picked.cell(StockInColumn::Price).toDouble(), price.toDouble());
}

QWN_TEST_GUILESS_MAIN(TestStockInPosting)
#include "tst_stockinposting.moc"
