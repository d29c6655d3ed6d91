/*
 * Tests the seasonal quality check: which stock batches come due again three months after their
 * drug was inspected, recording a month's inspections as one all-or-nothing write, and the
 * quarterly table that sp_SeasonCheck returns through a ClientDataSet. Each test builds its own
 * fixtures, and cleanup releases them afterwards. Account-set tests use m_shop with the helpers
 * addBatch and due. Client tests use connectToEmptySet, which fills m_home, and m_server as well
 * when the connection goes over TCP.
 */
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "gsp/SeasonalCheck.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestAppPath.h"
#include "tests/support/TestLogon.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;
using namespace Qt::StringLiterals;

namespace {

// Provider name passed with every statement these tests execute or query.
const QString kProvider = QStringLiteral("CommandQry");

} // namespace

// The seasonal quality check's rotation over the account set, and its quarterly table as the
// server's procedure builds it, called as a window calls it.
class TestSeasonCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();

    void rotation_data();
    void rotation();
    void oneInspectionCoversEveryBatchOfTheDrug();
    void recordingIsAllOrNothing();
    void quarterHeadings();
    void seasonTableThroughTheClient_data();
    void seasonTableThroughTheClient();
    void badStartingMonth_data();
    void badStartingMonth();

private:
    // Adds one drug and one batch of it: drug number 'D'+id, batch 'P'+id (id 3 gives D3 and P3).
    // Quotes in the name are doubled, and a null packing is written as SQL NULL. The stock row
    // takes max(Drug_ID), so it attaches to the drug just inserted.
    void addBatch(int id, const QString &name, const QString &packing, double quantity, const QString &pinyin = QStringLiteral("AMXL"));
    // A null pinyin asks for the plain due list; any non-null string, even an empty one, goes to
    // the pinyin overload.
    QStringList due(const QDate &month, const QString &pinyin = QString());
    // Opens a connection to a fresh empty ShopSet database, in process or through a started server
    // over TCP, and creates an unconstrained SeasonCheck table there.
    std::unique_ptr<SocketConnection> connectToEmptySet(bool tcp);

    // Used by the account-set tests; the client tests use m_home and m_server instead.
    std::unique_ptr<test::AccountSetFixture> m_shop;
    std::unique_ptr<test::TestAppPath> m_home;
    // Set only by TCP runs of connectToEmptySet.
    std::unique_ptr<test::ServerProcess> m_server;
};

void TestSeasonCheck::cleanup()
{
    // The server is released before m_home, whose data folder it was started on.
    m_shop.reset();
    m_server.reset();
    m_home.reset();
}

void TestSeasonCheck::addBatch(int id, const QString &name, const QString &packing, double quantity, const QString &pinyin)
{
    SocketConnection &c = m_shop->connection();
    c.execute(kProvider, QStringLiteral("insert into DrugInfo (DrugNo, DrugName, DrugSpec, PY_Code, Manufacturer, DrugType, DrugKind) "
                                        "values ('D%1', '%2', %3, '%4', '某药厂', '西药', '处方药')")
                             .arg(id)
                             .arg(QString(name).replace(QLatin1Char('\''), QStringLiteral("''")), packing.isNull() ? QStringLiteral("NULL") : QLatin1Char('\'') + packing + QLatin1Char('\''), pinyin));
    c.execute(kProvider, QStringLiteral("insert into Stock (Stock_ID, Drug_ID, PasselNO, InStockTotal) values (%1, (select max(Drug_ID) from DrugInfo), 'P%1', %2)")
                             .arg(id)
                             .arg(quantity));
}

// The due lines as name|packing|batch, in the order they come.
QStringList TestSeasonCheck::due(const QDate &month, const QString &pinyin)
{
    const Sql sql = pinyin.isNull() ? SeasonalCheck::dueListStatement(month) : SeasonalCheck::dueListStatement(month, pinyin);
    // Ordering by batch number makes the line order fixed (P1 before P2), so whole lists can be
    // compared.
    const ResultSet rows = m_shop->connection().query(kProvider, sql + QStringLiteral(" order by PasselNO"));
    QStringList lines;
    for (int row = 0; row < rows.rowCount(); ++row)
        lines << rows.value(row, QStringLiteral("DrugName")).toString() + QLatin1Char('|') + rows.value(row, QStringLiteral("DrugSpec")).toString()
                     + QLatin1Char('|') + rows.value(row, QStringLiteral("PasselNO")).toString();
    return lines;
}

// Each row gives the month of the inspection, the month asked about, and whether the inspected
// batches are due again then.
void TestSeasonCheck::rotation_data()
{
    QTest::addColumn<QDate>("inspected");
    QTest::addColumn<QDate>("asked");
    QTest::addColumn<bool>("due");
    const QDate march(2009, 3, 1);
    QTest::newRow("same month") << march << march << false;
    QTest::newRow("a month later") << march << QDate(2009, 4, 1) << false;
    QTest::newRow("two months later") << march << QDate(2009, 5, 1) << false;
    // A March inspection covers March to May, so June is the first month the batches are due
    // again.
    QTest::newRow("three months later") << march << QDate(2009, 6, 1) << true;
    QTest::newRow("a later inspection does not count back") << march << QDate(2009, 2, 1) << true;
    // December to February is two months across the year end, so the batches are not yet due.
    QTest::newRow("across the year") << QDate(2008, 12, 1) << QDate(2009, 2, 1) << false;
}

void TestSeasonCheck::rotation()
{
    QFETCH(QDate, inspected);
    QFETCH(QDate, asked);
    QFETCH(bool, due);
    // Batch 3 has no stock, so it never appears in any expected list; only batches 1 and 2 are
    // inspected.
    m_shop = std::make_unique<test::AccountSetFixture>();
    addBatch(1, QStringLiteral("阿莫西林胶囊"), QStringLiteral("0.25g*24粒"), 10);
    addBatch(2, QStringLiteral("维生素C片"), QString(), 5, QStringLiteral("WSSC")); // no packing at all
    addBatch(3, QStringLiteral("板蓝根颗粒"), QStringLiteral("10g*20袋"), 0, QStringLiteral("BLGKL")); // sold out
    const DueLine amoxicillin{QStringLiteral("阿莫西林胶囊"), QStringLiteral("0.25g*24粒"), QStringLiteral("P1"), QStringLiteral("某药厂")};
    const DueLine vitamin{QStringLiteral("维生素C片"), QString(), QStringLiteral("P2"), QStringLiteral("某药厂")};
    // The last argument holds quality, memo and the inspector's name.
    SeasonalCheck::record(m_shop->connection(), inspected, {amoxicillin, vitamin}, {QStringLiteral("合格"), QString(), QStringLiteral("系统管理员")});

    // A null packing comes back as an empty field, as in "维生素C片||P2".
    const QStringList expected = due ? QStringList{QStringLiteral("阿莫西林胶囊|0.25g*24粒|P1"), QStringLiteral("维生素C片||P2")} : QStringList();
    QCOMPARE(this->due(asked), expected);
    // The pinyin search keeps the rotation and finds the code whatever its case.
    QCOMPARE(this->due(asked, QStringLiteral(" amx ")), due ? QStringList{expected.first()} : QStringList());
}

// Batches P1 and P2 belong to one drug. Recording only P2, with the name padded by spaces, still
// clears P1, so names are compared trimmed.
void TestSeasonCheck::oneInspectionCoversEveryBatchOfTheDrug()
{
    m_shop = std::make_unique<test::AccountSetFixture>();
    addBatch(1, QStringLiteral("阿莫西林胶囊"), QStringLiteral("0.25g*24粒"), 10);
    // The batch is inserted directly so that it joins the drug added with batch 1 instead of
    // getting a new drug.
    m_shop->connection().execute(kProvider, QStringLiteral("insert into Stock (Stock_ID, Drug_ID, PasselNO, InStockTotal) values (2, (select max(Drug_ID) from DrugInfo), 'P2', 3)"));
    addBatch(3, QStringLiteral("O'Brien 软膏"), QStringLiteral("10g"), 1, QStringLiteral("OB"));
    const QDate month(2009, 3, 1);
    QCOMPARE(due(month).size(), 3);
    SeasonalCheck::record(m_shop->connection(), month,
                          {{QStringLiteral(" 阿莫西林胶囊 "), QStringLiteral("0.25g*24粒"), QStringLiteral("P2"), QStringLiteral("某药厂")},
                           {QStringLiteral("O'Brien 软膏"), QStringLiteral("10g"), QStringLiteral("P3"), QStringLiteral("某药厂")}},
                          {QStringLiteral("不合格"), QStringLiteral("包装破损"), QStringLiteral("张三")});
    QVERIFY(due(month).isEmpty());
    const ResultSet rows = m_shop->connection().query(kProvider, SeasonalCheck::inspectedStatement(month) + QStringLiteral(" order by PasselNo"));
    QCOMPARE(rows.rowCount(), 2);
    // DrugNameSpec is the trimmed name followed directly by the packing.
    QCOMPARE(rows.value(0, QStringLiteral("DrugNameSpec")).toString(), QStringLiteral("阿莫西林胶囊0.25g*24粒"));
    QCOMPARE(rows.value(1, QStringLiteral("DrugName")).toString(), QStringLiteral("O'Brien 软膏"));
    QCOMPARE(rows.value(0, QStringLiteral("Memo")).toString(), QStringLiteral("包装破损"));
    QCOMPARE(rows.value(0, QStringLiteral("UserName")).toString(), QStringLiteral("张三"));
}

void TestSeasonCheck::recordingIsAllOrNothing()
{
    m_shop = std::make_unique<test::AccountSetFixture>();
    // The table is rebuilt with DrugNameSpec UNIQUE, so writing the same line twice makes the
    // database refuse the second row.
    m_shop->connection().execute(kProvider, QStringLiteral("drop table SeasonCheck"));
    m_shop->connection().execute(kProvider, QStringLiteral("create table SeasonCheck (CheckMonth datetime, DrugName varchar(100) NOT NULL, DrugSpec varchar(50), "
                                                           "PasselNo varchar(50), ManuFacturer varchar(100), Quality varchar(50), Memo varchar(200), "
                                                           "UserName varchar(50), DrugNameSpec varchar(150) UNIQUE)"));
    const DueLine line{QStringLiteral("阿莫西林胶囊"), QStringLiteral("0.25g"), QStringLiteral("P1"), QString()};
    // The second line repeats the first drug, which this table refuses: neither stays.
    QVERIFY_THROWS_EXCEPTION(DataError, SeasonalCheck::record(m_shop->connection(), QDate(2009, 3, 1), {line, line}, {QStringLiteral("合格"), {}, {}}));
    // The refusal of the second row leaves no rows at all, so the first insert was undone with it.
    QCOMPARE(m_shop->connection().query(kProvider, QStringLiteral("select count(*) from SeasonCheck")).value(0, 0).toInt(), 0);
}

void TestSeasonCheck::quarterHeadings()
{
    // Four headings, each with a leading space, three months apart from the starting month:
    // November 2008 gives 11, 02, 05 and 08.
    QCOMPARE(SeasonalCheck::quarterHeadings(QDate(2008, 11, 1)),
             (QStringList{QStringLiteral(" 2008年11"), QStringLiteral(" 2009年02"), QStringLiteral(" 2009年05"), QStringLiteral(" 2009年08")}));
    // The starting month is passed as an ISO date inside quotes.
    QCOMPARE(SeasonalCheck::seasonTableStatement(QDate(2008, 11, 1)), QStringLiteral("exec sp_SeasonCheck '2008-11-01'"));
}

std::unique_ptr<SocketConnection> TestSeasonCheck::connectToEmptySet(bool tcp)
{
    m_home = std::make_unique<test::TestAppPath>();
    m_home->addEmptyDatabase(QStringLiteral("ShopSet"));
    auto c = std::make_unique<SocketConnection>();
    if (tcp) {
        m_server = std::make_unique<test::ServerProcess>();
        QString output;
        // The test stops at once with the server's output if it failed to start.
        if (!m_server->start(m_home->dataFolder(), &output))
            qFatal("the server did not start: %s", qPrintable(output));
        c->setServer(QStringLiteral("127.0.0.1"), m_server->port());
    } else {
        c->setLocal();
    }
    c->open();
    test::logOnDatabaseLogin(*c);
    c->execute(kProvider, QStringLiteral("Use ShopSet"));
    c->execute(kProvider, QStringLiteral("create table SeasonCheck (CheckMonth datetime, DrugName varchar(100), DrugSpec varchar(50), PasselNo varchar(50), "
                                         "ManuFacturer varchar(100), Quality varchar(50), Memo varchar(200), UserName varchar(50), DrugNameSpec varchar(150))"));
    return c;
}

void TestSeasonCheck::seasonTableThroughTheClient_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::newRow("in process") << false;
    QTest::newRow("over TCP") << true;
}

// The year from 2008-11 has quarters A (Nov to Jan), B (Feb to Apr), C (May to Jul) and D (Aug to
// Oct). Rows outside it are dropped. Within a quarter the later month wins over the order of
// writing (A2 over A1), and within one month the row written last wins (C2 over C1).
void TestSeasonCheck::seasonTableThroughTheClient()
{
    QFETCH(bool, tcp);
    const auto c = connectToEmptySet(tcp);
    // month, name, packing, batch, maker, quality; in the order written
    const char *const inspections[][6] = {
        {"2008-10-01", "阿莫西林", "0.25g", "OLD", "甲厂", "合格"},      // before the year
        {"2008-12-01", "阿莫西林", "0.25g", "A2", "乙厂", "不合格"},     // quarter A, the later month
        {"2008-11-01", "阿莫西林", "0.25g", "A1", "甲厂", "合格"},       // quarter A, written later, earlier month
        {"2009-02-01", "阿莫西林", "0.25g", "B1", "甲厂", "合格"},       // quarter B
        {"2009-10-01", "阿莫西林", "0.25g", "D1", "甲厂", "霉变"},       // quarter D, last month of the year
        {"2009-11-01", "阿莫西林", "0.25g", "NEXT", "甲厂", "合格"},     // the next year
        {"2009-06-01", "维生素C", "", "C1", "丙厂", "合格"},             // quarter C, no packing
        {"2009-06-01", "维生素C", "", "C2", "丙厂", "不合格"},           // same month, written last
    };
    for (const auto &row : inspections) {
        QStringList values;
        for (const char *value : row)
            values << QLatin1Char('\'') + QString::fromUtf8(value) + QLatin1Char('\'');
        // DrugNameSpec becomes the SQL expression 'name'+'packing', so the database joins the two.
        c->execute(kProvider, QStringLiteral("insert into SeasonCheck (CheckMonth,DrugName,DrugSpec,PasselNo,ManuFacturer,Quality,DrugNameSpec) values (%1,%2)")
                                  .arg(values.join(QLatin1Char(',')), values[1] + QLatin1Char('+') + values[2]));
    }
    ClientDataSet table(c.get(), QStringLiteral("UsersQuery"));
    table.setCommandText(SeasonalCheck::seasonTableStatement(QDate(2008, 11, 1)));
    table.open();
    QCOMPARE(table.recordCount(), 2);
    // Only quarter A carries name and packing; B to D have batch, maker and quality only, so there
    // are 14 fields per drug row.
    QCOMPARE(table.fieldNames(), (QStringList{u"A_DrugName"_s, u"A_DrugSpec"_s, u"A_PasselNo"_s, u"A_ManuFacturer"_s, u"A_Quality"_s, u"B_PasselNo"_s, u"B_ManuFacturer"_s,
                                              u"B_Quality"_s, u"C_PasselNo"_s, u"C_ManuFacturer"_s, u"C_Quality"_s, u"D_PasselNo"_s, u"D_ManuFacturer"_s, u"D_Quality"_s}));
    QMap<QString, QStringList> rows;
    for (table.first(); !table.eof(); table.next()) {
        QStringList cells;
        // Field 0, the name, is skipped here because it becomes the map key.
        for (int field = 1; field < table.fieldCount(); ++field)
            cells << table.field(field).asString();
        rows.insert(table.field(0).asString(), cells);
    }
    // Amoxicillin has nothing in quarter C, so those three cells are empty; the OLD and NEXT rows
    // do not appear.
    QCOMPARE(rows.value(QStringLiteral("阿莫西林")).join(QLatin1Char('|')), QStringLiteral("0.25g|A2|乙厂|不合格|B1|甲厂|合格||||D1|甲厂|霉变"));
    // Vitamin C has no packing and only the later C2 inspection of June.
    QCOMPARE(rows.value(QStringLiteral("维生素C")).join(QLatin1Char('|')), QStringLiteral("|||||||C2|丙厂|不合格|||"));
}

// Each argument is a starting month that the procedure must reject: not the 1st, an impossible
// month, not a date, or empty.
void TestSeasonCheck::badStartingMonth_data()
{
    QTest::addColumn<QString>("argument");
    QTest::newRow("not the first day") << u"2008-11-02"_s;
    QTest::newRow("no such month") << u"2008-13-01"_s;
    QTest::newRow("no date") << u"abc"_s;
    QTest::newRow("empty") << u""_s;
}

void TestSeasonCheck::badStartingMonth()
{
    QFETCH(QString, argument);
    const auto c = connectToEmptySet(false);
    ClientDataSet table(c.get(), QStringLiteral("UsersQuery"));
    // The statement is built by hand so that the text reaches the procedure without passing
    // through seasonTableStatement.
    table.setCommandText(QStringLiteral("exec sp_SeasonCheck '") + argument + QLatin1Char('\''));
    try {
        table.open();
        QFAIL("the call went through");
    } catch (const DataError &e) {
        // The error must name the procedure; the message is printed when it does not.
        QVERIFY2(e.message().contains(QStringLiteral("sp_SeasonCheck")), qPrintable(e.message()));
    }
    // A failed open must leave the data set inactive.
    QVERIFY(!table.active());
}

QWN_TEST_GUILESS_MAIN(TestSeasonCheck)
#include "tst_seasoncheck.moc"
