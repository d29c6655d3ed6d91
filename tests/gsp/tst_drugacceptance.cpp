/*
 * Tests DrugAcceptance on a fresh account-set database for each test function: init builds the
 * fixture and inserts the drugs, purchase lines and batches, and cleanup drops it. The list tests
 * take the SQL text from acceptanceListStatement or maintenanceListStatement, wrap it in a query
 * of its Stock_IDs in order, and compare these with the expected ids. The write tests call accept,
 * maintain, acceptAllUnaccepted or maintainAllBatches and read the rows back through column. Dates
 * count from m_today, so the data and the expectations agree on whatever day the test runs.
 */
#include "data/SocketConnection.h"
#include "gsp/DrugAcceptance.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;
using namespace Qt::StringLiterals;

namespace {

// The provider name passed to every execute and query on the fixture's connection.
const QString kProvider = QStringLiteral("CommandQry");

} // namespace

// Acceptance of purchase lines and maintenance of batches on a small shop: two drugs, four
// purchase lines (1, 3 and 4 today, 2 yesterday; 3 accepted earlier with an empty conclusion,
// 4 with none at all) and three batches (2 sold out).
class TestDrugAcceptance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void acceptanceList_data();
    void acceptanceList();
    void maintenanceList_data();
    void maintenanceList();
    void acceptTickedLines();
    void maintainTickedBatches();
    void acceptEverythingUnaccepted();
    void maintainEveryBatch();

private:
    // Runs a query and returns one string per row, its cells joined by '|'.
    QStringList column(const QString &sql);
    QString today() const { return m_today.toString(QStringLiteral("yyyy-MM-dd")); }

    std::unique_ptr<test::AccountSetFixture> m_shop;
    // Stock-in dates, filter bounds and expected dates are all derived from this one date.
    QDate m_today = QDate::currentDate();
};

void TestDrugAcceptance::init()
{
    // QTest calls init before each test function and each data row, so writes made by one case
    // never reach the next.
    m_shop = std::make_unique<test::AccountSetFixture>();
    const QString yesterday = m_today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    const QStringList statements{
        QStringLiteral("insert into DrugInfo (Drug_ID,DrugNo,DrugName,PY_Code,DrugType,DrugType1,DrugKind,DrugNation) "
                       "values (1,'0101001','阿莫西林胶囊','AMXLJN','西药','抗生素','处方药','1')"),
        QStringLiteral("insert into DrugInfo (Drug_ID,DrugNo,DrugName,PY_Code,DrugType,DrugType1,DrugKind,DrugNation) "
                       "values (2,'0201001','维C银翘片','WCYQP','中成药','感冒药','非处方药','0')"),
        QStringLiteral("insert into StockInfo (Stock_ID,Drug_ID,InStockTime,Quality) values (1,1,'%1','合格')").arg(today()),
        QStringLiteral("insert into StockInfo (Stock_ID,Drug_ID,InStockTime,Quality) values (2,2,'%1','不合格')").arg(yesterday),
        QStringLiteral("insert into StockInfo (Stock_ID,Drug_ID,InStockTime,Quality,CheckDate,CheckName,DoWay) "
                       "values (3,1,'%1','','2020-01-02 08:00:00','老王','目测')").arg(today()),
        QStringLiteral("insert into StockInfo (Stock_ID,Drug_ID,InStockTime) values (4,2,'%1')").arg(today()),
        QStringLiteral("insert into Stock (Stock_ID,Drug_ID,InStockTotal,CabinetName,DoWay) values (1,1,10,'冷库','通风')"),
        QStringLiteral("insert into Stock (Stock_ID,Drug_ID,InStockTotal,CabinetName) values (2,2,0,'常温库')"),
        QStringLiteral("insert into Stock (Stock_ID,Drug_ID,InStockTotal,CabinetName) values (3,1,5,'O''Neil库')")};
    for (const QString &sql : statements)
        m_shop->connection().execute(kProvider, sql);
}

void TestDrugAcceptance::cleanup()
{
    // Dropping the fixture after each case leaves the next init with a fresh database.
    m_shop.reset();
}

QStringList TestDrugAcceptance::column(const QString &sql)
{
    const ResultSet rows = m_shop->connection().query(kProvider, sql);
    QStringList values;
    // A null cell and an empty string both become empty text, so a row reads like "2||不合格|||".
    for (int row = 0; row < rows.rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < rows.columnCount(); ++c)
            cells << rows.value(row, c).toString();
        values << cells.join(QLatin1Char('|'));
    }
    return values;
}

void TestDrugAcceptance::acceptanceList_data()
{
    QTest::addColumn<int>("fromDaysBack");
    QTest::addColumn<int>("toDaysBack");
    QTest::addColumn<QString>("pinyin");
    QTest::addColumn<QString>("drugNo");
    QTest::addColumn<int>("conclusion");
    QTest::addColumn<QStringList>("ids");
    const int all = int(ConclusionFilter::All);
    QTest::newRow("today") << 0 << 0 << u""_s << u""_s << all << QStringList{u"1"_s, u"3"_s, u"4"_s};
    // A range of yesterday to yesterday must not reach today's lines.
    QTest::newRow("yesterday only: not the day after") << 1 << 1 << u""_s << u""_s << all << QStringList{u"2"_s};
    QTest::newRow("since yesterday") << 1 << 0 << u""_s << u""_s << all << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s};
    // The typed pinyin is trimmed and matched without regard to case, so " amx " finds drug 1's
    // AMXLJN lines, 1 and 3.
    QTest::newRow("pinyin, any case") << 0 << 0 << u" amx "_s << u""_s << all << QStringList{u"1"_s, u"3"_s};
    // "0201" is a prefix of drug 2's number, whose lines are 2 and 4.
    QTest::newRow("number prefix") << 1 << 0 << u""_s << u"0201"_s << all << QStringList{u"2"_s, u"4"_s};
    QTest::newRow("合格") << 1 << 0 << u""_s << u""_s << int(ConclusionFilter::Passed) << QStringList{u"1"_s};
    QTest::newRow("不合格") << 1 << 0 << u""_s << u""_s << int(ConclusionFilter::Failed) << QStringList{u"2"_s};
    QTest::newRow("不详: the empty conclusion, not none") << 1 << 0 << u""_s << u""_s << int(ConclusionFilter::Unknown) << QStringList{u"3"_s};
    // A quote in the pinyin must leave the statement runnable and simply match nothing.
    QTest::newRow("a quote typed") << 1 << 0 << u"A'"_s << u""_s << all << QStringList();
}

void TestDrugAcceptance::acceptanceList()
{
    QFETCH(int, fromDaysBack);
    QFETCH(int, toDaysBack);
    QFETCH(QString, pinyin);
    QFETCH(QString, drugNo);
    QFETCH(int, conclusion);
    QFETCH(QStringList, ids);
    // Each bound is today minus its days back; "since yesterday" runs from today-1 to today.
    AcceptanceFilter filter{m_today.addDays(-fromDaysBack), m_today.addDays(-toDaysBack), pinyin, drugNo, ConclusionFilter(conclusion)};
    const QString sql = DrugAcceptance::acceptanceListStatement(filter).text();
    QVERIFY(sql.startsWith(QStringLiteral("Select top 1000 * from viewStockNote Where InStockTime>='")));
    // Wrapping the statement as a subquery orders the ids whatever order the statement gives.
    QCOMPARE(column(QStringLiteral("select Stock_ID from (") + sql + QStringLiteral(") L order by Stock_ID")), ids);
}

void TestDrugAcceptance::maintenanceList_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("type1");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("imported");
    QTest::addColumn<QString>("cabinet");
    QTest::addColumn<QStringList>("ids");
    const QString all = QStringLiteral("全部");
    // With every filter at 全部 and a blank cabinet, the sold-out batch 2 (InStockTotal 0) is still
    // listed.
    QTest::newRow("everything, also sold out") << all << all << all << 0 << u" "_s << QStringList{u"1"_s, u"2"_s, u"3"_s};
    QTest::newRow("category") << u"西药"_s << all << all << 0 << u""_s << QStringList{u"1"_s, u"3"_s};
    QTest::newRow("typed sub-category") << all << u"感冒药"_s << all << 0 << u""_s << QStringList{u"2"_s};
    QTest::newRow("kind") << all << all << u"处方药"_s << 0 << u""_s << QStringList{u"1"_s, u"3"_s};
    // Batches 1 and 3 belong to drug 1, whose DrugNation is '1'; batch 2's drug has '0'.
    QTest::newRow("imported") << all << all << all << int(ImportFilter::Imported) << u""_s << QStringList{u"1"_s, u"3"_s};
    QTest::newRow("domestic") << all << all << all << int(ImportFilter::Domestic) << u""_s << QStringList{u"2"_s};
    // A cabinet name with a quote must still match exactly batch 3.
    QTest::newRow("warehouse with a quote") << all << all << all << 0 << u"O'Neil库"_s << QStringList{u"3"_s};
}

void TestDrugAcceptance::maintenanceList()
{
    QFETCH(QString, type);
    QFETCH(QString, type1);
    QFETCH(QString, kind);
    QFETCH(int, imported);
    QFETCH(QString, cabinet);
    QFETCH(QStringList, ids);
    // The pinyin and any other unset fields keep their defaults, so only the fields below narrow
    // the list.
    MaintenanceFilter filter;
    filter.drugType = type;
    filter.drugType1 = type1;
    filter.drugKind = kind;
    filter.imported = ImportFilter(imported);
    filter.cabinet = cabinet;
    const QString sql = DrugAcceptance::maintenanceListStatement(filter).text();
    QCOMPARE(column(QStringLiteral("select Stock_ID from (") + sql + QStringLiteral(") L order by Stock_ID")), ids);
}

void TestDrugAcceptance::acceptTickedLines()
{
    DrugAcceptance acceptance(m_shop->connection());
    // One second early, because the server's stamp is read back at whole seconds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // Ids ticked out of order, 4 then 1; both lines get the same fields, and the quote in the
    // registration number is stored as typed.
    acceptance.accept({4, 1}, {QStringLiteral("张三"), QStringLiteral("合格"), QStringLiteral("抽样"), QStringLiteral("国药准字'H1'"), QStringLiteral("报告1")});
    QCOMPARE(column(QStringLiteral("select Stock_ID, CheckName, Quality, DoWay, Ys_zczhm, Ys_jybgs from StockInfo order by Stock_ID")),
             (QStringList{QStringLiteral("1|张三|合格|抽样|国药准字'H1'|报告1"), QStringLiteral("2||不合格|||"), QStringLiteral("3|老王||目测||"),
                          QStringLiteral("4|张三|合格|抽样|国药准字'H1'|报告1")}));
    // Each line carries the server's date and time of its own acceptance.
    for (const QString &stamp : column(QStringLiteral("select CheckDate from StockInfo where Stock_ID in (1,4)"))) {
        // left(19) keeps "yyyy-MM-dd hh:mm:ss" and drops any fraction of a second the server
        // returns.
        const QDateTime accepted = QDateTime::fromString(stamp.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        QVERIFY2(accepted.isValid() && accepted >= before && accepted <= QDateTime::currentDateTime().addSecs(1), qPrintable(stamp));
    }
    // Nothing ticked: nothing written.
    acceptance.accept({}, {QStringLiteral("李四"), QStringLiteral("合格"), {}, {}, {}});
    QCOMPARE(column(QStringLiteral("select count(*) from StockInfo where CheckName='李四'")), QStringList{u"0"_s});

    // A line found wanting is recorded 不合格 and listed among the failed acceptances, no longer
    // among the passed ones.
    acceptance.accept({1}, {QStringLiteral("李四"), QStringLiteral("不合格"), QStringLiteral("目测"), {}, QStringLiteral("包装破损")});
    QCOMPARE(column(QStringLiteral("select CheckName, Quality, DoWay, Ys_jybgs from StockInfo where Stock_ID=1")),
             QStringList{QStringLiteral("李四|不合格|目测|包装破损")});
    // Lists the lines stocked in since yesterday that carry the given conclusion.
    const auto listed = [this](ConclusionFilter conclusion) {
        const AcceptanceFilter filter{m_today.addDays(-1), m_today, {}, {}, conclusion};
        return column(QStringLiteral("select Stock_ID from (") + DrugAcceptance::acceptanceListStatement(filter).text()
                      + QStringLiteral(") L order by Stock_ID"));
    };
    QCOMPARE(listed(ConclusionFilter::Failed), (QStringList{u"1"_s, u"2"_s}));
    QCOMPARE(listed(ConclusionFilter::Passed), QStringList{u"4"_s});
}

void TestDrugAcceptance::maintainTickedBatches()
{
    // Only batch 2 is ticked; batches 1 and 3 keep their fields, batch 1 its DoWay 通风.
    DrugAcceptance(m_shop->connection()).maintain({2}, {QStringLiteral("王五"), QStringLiteral("不合格"), QStringLiteral("翻垛")});
    QCOMPARE(column(QStringLiteral("select Stock_ID, CheckName, Quality, DoWay, CheckDate is not null from Stock order by Stock_ID")),
             (QStringList{QStringLiteral("1|||通风|0"), QStringLiteral("2|王五|不合格|翻垛|1"), QStringLiteral("3||||0")}));
}

void TestDrugAcceptance::acceptEverythingUnaccepted()
{
    DrugAcceptance acceptance(m_shop->connection());
    QCOMPARE(acceptance.acceptAllUnaccepted(QStringLiteral(" 系统管理员 ")), 3);
    const QString yesterday = m_today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(column(QStringLiteral("select Stock_ID, CheckName, CheckDate, Quality, DoWay from StockInfo order by Stock_ID")),
             (QStringList{QStringLiteral("1|系统管理员|%1|合格|").arg(today()), QStringLiteral("2|系统管理员|%1|合格|").arg(yesterday),
                          QStringLiteral("3|老王|2020-01-02 08:00:00||目测"), QStringLiteral("4|系统管理员|%1|合格|").arg(today())}));

    // A line whose acceptance the export withdrew is taken up again, on its own stock-in date.
    m_shop->connection().execute(kProvider, QStringLiteral("update StockInfo set CheckDate=NULL where Stock_ID=3"));
    QCOMPARE(acceptance.acceptAllUnaccepted(QStringLiteral("李四")), 1);
    QCOMPARE(column(QStringLiteral("select CheckName, CheckDate, Quality, DoWay from StockInfo where Stock_ID=3")),
             QStringList{QStringLiteral("李四|%1|合格|目测").arg(today())});
}

void TestDrugAcceptance::maintainEveryBatch()
{
    // Every batch, the sold-out one too, gets the given date and Quality 合格, while an existing
    // DoWay stays.
    QCOMPARE(DrugAcceptance(m_shop->connection()).maintainAllBatches(QStringLiteral("系统管理员"), QDate(2026, 5, 4)), 3);
    QCOMPARE(column(QStringLiteral("select Stock_ID, CheckName, CheckDate, Quality, DoWay from Stock order by Stock_ID")),
             (QStringList{QStringLiteral("1|系统管理员|2026-05-04|合格|通风"), QStringLiteral("2|系统管理员|2026-05-04|合格|"),
                          QStringLiteral("3|系统管理员|2026-05-04|合格|")}));
}

QWN_TEST_GUILESS_MAIN(TestDrugAcceptance)
#include "tst_drugacceptance.moc"
