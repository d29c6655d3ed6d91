/*
 * Tests the regulator export against a fresh account set for each test, which init creates and
 * cleanup drops, so rows inserted in one test never reach another. The tests cover how single
 * values are formatted, the XML file's element order (checked against kStructure and a golden
 * file), the bounds of the period, the mapping of prescription classes, how the interface tables
 * are refilled and cut, how a failed run rolls back, how stored conditions are applied, the
 * generate flow with its file-picking callback, and the cleaning of characters XML cannot carry.
 * Many tests compare three views of one selection: the file rendered into memory, the ztc_ tables
 * filled by generateInterfaceTables, and the preview statements wrapped as subqueries.
 */
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "gsp/RegulatorExportStatements.h"
#include "gsp/RegulatorFile.h"
#include "os/HeldFiles.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/HeldSet.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TestFiles.h"
#include "tests/support/GuardedTest.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <sys/stat.h>

using namespace qwn;
using namespace Qt::StringLiterals;

namespace {

// Provider name handed to execute with every raw statement the tests run.
const QString kProvider = QStringLiteral("CommandQry");
// Default period for fileText and the table runs; periodBounds shows that both days are inclusive,
// the last one through 23:59:59.
const ExportPeriod kMay{QDate(2026, 5, 1), QDate(2026, 5, 31)};

// Every kind's elements after cEnterpriseCode, in order, as the regulator's client reads them.
const QList<QPair<QString, QString>> kStructure{
    {u"tgyszl"_s, u"id inputTime Gys_syrq Gys_mc Gys_xkzhm Gys_xkzxq Gys_yyzzhm Gys_yyzzxq Gys_qylbjy Gys_jyfw Gys_gsphm Gys_gspxq "
                  "Gys_htksrq Gys_htjsrq gys_rq"_s},
    {u"tspzl"_s, u"id inputTime sp_syrq sp_tym sp_spm sp_gg sp_dw Sp_pzwh Sp_sccj Sp_xkzhm Sp_xkzxq Sp_yyzzhm Sp_yyzzxq sp_gsphm "
                 "Sp_gspxq sp_htksrq sp_htjsrq"_s},
    {u"tysjl"_s, u"id inputTime ys_rq Ys_gyslx Ys_gysmc Ys_tym Ys_spm Ys_spgg Ys_spdw Ys_sl Ys_sppzwh Ys_spsccj Ys_ph Ys_zlzk "
                 "Ys_zczhm Ys_xq Ys_jybgs Ys_cflb Ys_ysjl ys_ysr"_s},
    {u"tqxysjl"_s, u"id inputTime Qx_ysrq Qx_ghqymc Qx_gyslx Qx_cpmc Qx_gg Qx_dw qx_sl Qx_zczbh Qx_sccj Qx_mjph Qx_scph Qx_xq "
                   "Qx_ysjl qx_ysr"_s},
    {u"tyhjl"_s, u"id inputTime Yh_yhrq Yh_tym yh_spm Yh_gg Yh_scqy Yh_ph yh_xq Yh_dw Yh_yssl Yh_yhsl Yh_zlqk Yh_yhcs Yh_cljg "
                 "Yh_yhyqm"_s},
    {u"tjxqsp"_s, u"ID inputTime Jx_rq Jx_tym Jx_spm Jx_spgg Jx_spdw Jx_sl Jx_spsccj Jx_ph Js_yxq DrugType DrugKind Jx_clyj"_s},
    {u"tqxjxqkcsp"_s, u"ID inputTime Qq_jcrq Qq_kcrq Qq_zczbh Qq_cpmc Qq_gg Qq_dw Qq_sl Qq_scqy Qq_scph Qq_xq DrugType DrugKind "
                      "Qq_clyj"_s},
    {u"txsjl"_s, u"ID inputTime Xs_rq xs_tym xs_spm xs_spgg xs_spdw xs_sl xs_spsccj xs_ph Xs_cflb Xs_cfys xs_spid xs_zdysqm xs_cfdw "
                 "DrugType DrugKind"_s},
    {u"tghqyzl"_s, u"ID inputTime Gh_ksghrq gh_mc gh_xkzhm gh_xkzxq gh_yyzzhm gh_yyzzxq gh_yqlbjy gh_jyfw gh_frdb gh_zcdz gh_scdz "
                   "gh_htqdrq gh_lxr gh_lxdh"_s},
};

} // namespace

// The regulator export's file and interface tables over a small shop: one record of every kind
// with the value cases, the period's bounds, the prescription classes and the stored conditions.
class TestRegulatorExport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void valueRules_data();
    void valueRules();
    void fileHasTheStructureAndTheValues();
    void emptyRunIsTheEmptyRoot();
    void periodBounds_data();
    void periodBounds();
    void prescriptionClasses_data();
    void prescriptionClasses();
    void tablesRefillAndCut();
    void tableFailureLeavesEveryTable();
    void conditionsRestrictAsAWhole();
    void generateAsksForTheFileLast();
    void xmlCarriedText_data();
    void xmlCarriedText();
    void badCharactersAreDroppedNotFatal_data();
    void badCharactersAreDroppedNotFatal();

private:
    // Turns a DataError from a fixture statement into a test failure that names both the message
    // and the SQL, rather than an uncaught exception.
    void run(const QString &sql)
    {
        try {
            m_shop->connection().execute(kProvider, sql);
        } catch (const DataError &e) {
            QFAIL(qPrintable(e.message() + u" in "_s + sql));
        }
    }
    // Each row comes back as one string with its columns joined by '|', as the expectations below
    // show, for example "42|A&B<医药>".
    QStringList rows(const QString &sql) { return test::queryRows(m_shop->connection(), sql); }
    // Renders the whole file in memory for enterprise code QY001, with no conditions and the May
    // period by default.
    QString fileText(const ExportConditions &conditions = {}, const ExportPeriod &period = kMay);
    void fillOneOfEach();

    // Recreated by init and dropped by cleanup, so each test function starts from an empty shop.
    std::unique_ptr<test::AccountSetFixture> m_shop;
};

void TestRegulatorExport::init()
{
    m_shop = std::make_unique<test::AccountSetFixture>();
}

void TestRegulatorExport::cleanup()
{
    m_shop.reset();
}

QString TestRegulatorExport::fileText(const ExportConditions &conditions, const ExportPeriod &period)
{
    // The file goes to an in-memory buffer and is decoded as UTF-8, so the tests can inspect the
    // exact text without touching disk.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    RegulatorFile(m_shop->connection()).write(buffer, u"QY001"_s, period, conditions);
    return QString::fromUtf8(buffer.data());
}

// One record of each kind, carrying the value cases: a supplier named with "&" and "<" that is
// disabled, an empty text, a text of spaces, a negative quantity, a missing date and a midnight.
void TestRegulatorExport::fillOneOfEach()
{
    // DisUse=1 makes this supplier disabled, yet the file still carries it as a tgyszl record. The
    // tables tests set DisUse=0 before they expect a ztc_syqy row.
    run(u"insert into SupplyerInfo (Name,SL_No,L_No,SL_SaleMode,L_Busiscope,isSyqy,DisUse,lrrq,Gys_htksrq,Tel) values "
        "('A&B<医药>','XK-1','YY-1','   ','',1,1,'2026-05-01 00:00:00','2026-05-31 23:59:00','020')"_s);
    run(u"insert into DrugInfo (DrugName,SecondName,DrugSpec,DrugUnit,PassNo,Manufacturer,DrugType,DrugKind,isSy,lrrq,cflb) values "
        "('阿莫西林','阿莫仙','0.25g*24','盒','国药准字H1','白云山','西药','处方药',1,'2026-05-02 08:30:00',NULL)"_s);
    // InStockTotal -5 is the negative-quantity case; valueRules shows negative numbers are written
    // as 0.
    run(u"insert into StockInfo (Stock_ID,Drug_ID,Supplyer_ID,InStockTime,InStockTotal,PasselNO,ValidTime,Quality,CheckDate,CheckName) "
        "values (7,1,1,'2026-05-03',-5,'P1','2028-01-31','合格','2026-05-03 10:00:00','张三')"_s);
    // Stock batches 7 and 8 are two batches of the same drug and supplier, which is why the stock
    // kinds each appear twice in the file.
    run(u"insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,InStockTotal,PasselNO,ValidTime,Quality,CheckDate,DoWay,CheckName) "
        "values (7,1,1,12.5,'P1','2028-01-31','合格','2026-05-04','外观检查','李四')"_s);
    // ValidTime NULL is the missing-date case, which valueRules shows falls back to 2007-01-01.
    run(u"insert into Stock (Stock_ID,Drug_ID,Supplyer_ID,InStockTotal,PasselNO,ValidTime) values (8,1,1,3,'P2',NULL)"_s);
    // A SaleTime at exactly midnight is the midnight case; the Salecf row below attaches a
    // prescription to this sale through Sale_ID LS1.
    run(u"insert into SaleDetail (Sale_ID,SaleTime,Stock_ID,Drug_ID,SaleAmount) values ('LS1','2026-05-05 00:00:00',7,1,2)"_s);
    run(u"insert into Salecf (sale_id,doctor,makeman,cf_source) values ('LS1','王医生','赵药师','市医院')"_s);
}

// Each row gives a declared SQL type, a stored value and the text the file must carry. Null and
// empty text both become "null", but text made only of spaces trims to an empty string. Negative
// numbers of any numeric type become "0". A null datetime becomes 2007-01-01 00:00:00. A date-only
// datetime gains 00:00:00. 0.1+0.2 prints as "0.3", not the binary tail.
void TestRegulatorExport::valueRules_data()
{
    QTest::addColumn<QString>("declared");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("text null") << u"varchar(20)"_s << QVariant() << u"null"_s;
    QTest::newRow("text empty") << u"varchar(20)"_s << QVariant(u""_s) << u"null"_s;
    QTest::newRow("text spaces") << u"text"_s << QVariant(u"   "_s) << QString();
    QTest::newRow("text trimmed") << u"nvarchar(5)"_s << QVariant(u" a b "_s) << u"a b"_s;
    QTest::newRow("integer negative") << u"int"_s << QVariant(-3) << u"0"_s;
    QTest::newRow("integer null") << u"smallint"_s << QVariant() << u"0"_s;
    QTest::newRow("integer") << u"int"_s << QVariant(42) << u"42"_s;
    QTest::newRow("boolean") << u"bit"_s << QVariant(1) << u"True"_s;
    QTest::newRow("boolean false") << u"bit"_s << QVariant(0) << u"False"_s;
    QTest::newRow("float zero") << u"float"_s << QVariant(0.0) << u"0"_s;
    QTest::newRow("float negative") << u"money"_s << QVariant(-1.5) << u"0"_s;
    QTest::newRow("float") << u"float"_s << QVariant(12.50) << u"12.5"_s;
    QTest::newRow("float digits") << u"decimal(18,4)"_s << QVariant(0.1 + 0.2) << u"0.3"_s;
    QTest::newRow("datetime null") << u"datetime"_s << QVariant() << u"2007-01-01 00:00:00"_s;
    QTest::newRow("datetime midnight") << u"datetime"_s << QVariant(u"2026-05-01"_s) << u"2026-05-01 00:00:00"_s;
    QTest::newRow("datetime") << u"datetime"_s << QVariant(u"2026-05-01 10:20:30"_s) << u"2026-05-01 10:20:30"_s;
    QTest::newRow("date null") << u"date"_s << QVariant() << u"2007-01-01"_s;
    QTest::newRow("time null") << u"time"_s << QVariant() << u"00:00:00"_s;
    QTest::newRow("other") << QString() << QVariant(u" 继续销售 "_s) << u"继续销售"_s;
}

void TestRegulatorExport::valueRules()
{
    QFETCH(QString, declared);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    // exportValueType reduces the declared type to a kind, and exportValueText formats the value
    // by that kind. An empty declared type takes the "other" path, which only trims.
    QCOMPARE(exportValueText(value, exportValueType(declared)), text);
}

void TestRegulatorExport::fileHasTheStructureAndTheValues()
{
    fillOneOfEach();
    const QString text = fileText();
    // The file is written with no XML declaration and no line breaks, as one line that starts at
    // the root element.
    QVERIFY(!text.startsWith(u"<?xml"_s));
    QVERIFY(!text.contains(u'\n'));

    // Read back: the root, each kind in order with every element in order.
    QXmlStreamReader reader(text);
    QVERIFY(reader.readNextStartElement());
    QCOMPARE(reader.name(), u"Data"_s);
    QStringList kinds;
    while (reader.readNextStartElement()) {
        const QString kind = reader.name().toString();
        kinds << kind;
        QStringList elements;
        while (reader.readNextStartElement()) {
            elements << reader.name().toString();
            // Skipping each child keeps its text and any markup inside it from being read as
            // further elements of the record.
            reader.skipCurrentElement();
        }
        const auto expected = std::find_if(kStructure.begin(), kStructure.end(), [&kind](const auto &pair) { return pair.first == kind; });
        QVERIFY2(expected != kStructure.end(), qPrintable(kind));
        // Every record starts with cEnterpriseCode, followed by its kind's element list from
        // kStructure in exactly that order.
        QCOMPARE(elements, QString(u"cEnterpriseCode "_s + expected->second).split(u' '));
    }
    QVERIFY(!reader.hasError());
    QStringList order;
    for (const auto &pair : kStructure)
        order << pair.first;
    // Two stock batches with stock give two records of each stock kind.
    QStringList expectedKinds = order;
    // Order indexes are 0 tgyszl through 8 tghqyzl. Inserting at 6 places a second tjxqsp just
    // after the first one at 5. After that, tqxjxqkcsp sits at 7, so inserting at 8 puts its
    // second copy right behind it.
    expectedKinds.insert(6, u"tjxqsp"_s);
    expectedKinds.insert(8, u"tqxjxqkcsp"_s);
    QCOMPARE(kinds, expectedKinds);

    // Byte for byte, with the stock date (the server's clock) taken out.
    QCOMPARE(text.count(QRegularExpression(u"<Qq_kcrq>\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d</Qq_kcrq>"_s)), 2);
    QString stable = text;
    // Replaces each stock date with a fixed marker so the rest of the file can be compared byte
    // for byte with the golden file.
    stable.replace(QRegularExpression(u"<Qq_kcrq>[^<]*</Qq_kcrq>"_s), u"<Qq_kcrq>(now)</Qq_kcrq>"_s);
    test::compareWithGolden(stable, u"tests/gsp/golden/regulator_file.xml"_s);
}

void TestRegulatorExport::emptyRunIsTheEmptyRoot()
{
    // With no rows at all, the file is only the self-closed root, with no kind elements.
    QCOMPARE(fileText(), u"<Data/>"_s);
}

void TestRegulatorExport::periodBounds_data()
{
    // The same timestamp is used as the acceptance CheckDate and as the maintenance date, so one
    // bound decides both. The start day counts from 00:00:00, the end day counts through its last
    // second, and 00:00:00 on the following day is left out.
    QTest::addColumn<QString>("accepted");
    QTest::addColumn<bool>("taken");
    QTest::newRow("the last second before the start day") << u"2026-04-30 23:59:59"_s << false;
    QTest::newRow("00:00 on the start day") << u"2026-05-01 00:00:00"_s << true;
    QTest::newRow("the last second of the end day") << u"2026-05-31 23:59:59"_s << true;
    QTest::newRow("the day after") << u"2026-06-01 00:00:00"_s << false;
}

void TestRegulatorExport::periodBounds()
{
    QFETCH(QString, accepted);
    QFETCH(bool, taken);
    run(u"insert into DrugInfo (DrugName,DrugUnit) values ('阿莫西林','盒')"_s);
    // InStockTime is in April, before the period, so only CheckDate can bring the acceptance
    // record into May.
    run(u"insert into StockInfo (Stock_ID,Drug_ID,InStockTime,InStockTotal,CheckDate) values (1,1,'2026-04-01',10,'"_s + accepted + u"')"_s);
    run(u"insert into Stock (Stock_ID,Drug_ID,InStockTotal) values (1,1,0)"_s);
    run(u"insert into yhRecord (yhrq,stock_id,sl,yhy) values ('"_s + accepted + u"',1,10,'李四')"_s);
    const QString count = taken ? u"1"_s : u"0"_s;
    // The file, both interface tables and both preview statements must agree: either all of them
    // take the record or none do.
    QCOMPARE(fileText().count(u"<tysjl>"_s), taken ? 1 : 0);
    generateInterfaceTables(m_shop->connection(), kMay, {});
    QCOMPARE(rows(u"select count(*) from ztc_ypys"_s), QStringList{count});
    QCOMPARE(rows(u"select count(*) from ztc_ypyh"_s), QStringList{count});
    using Page = RegulatorExportStatements::Page;
    for (const Page page : {Page::DrugAcceptance, Page::DrugMaintenance})
        QCOMPARE(rows(u"select count(*) from ("_s + RegulatorExportStatements::previewStatement(page, kMay, {}).text() + u") P"_s), QStringList{count});
}

void TestRegulatorExport::prescriptionClasses_data()
{
    // cflb 0, 1 and NULL all read 单轨制; only 2 reads 双轨制.
    QTest::addColumn<QString>("cflb");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << u"0"_s << u"单轨制"_s;
    QTest::newRow("1") << u"1"_s << u"单轨制"_s;
    QTest::newRow("2") << u"2"_s << u"双轨制"_s;
    QTest::newRow("NULL") << u"NULL"_s << u"单轨制"_s;
}

void TestRegulatorExport::prescriptionClasses()
{
    QFETCH(QString, cflb);
    QFETCH(QString, text);
    // The value is spliced into the SQL unquoted, so the "NULL" row stores an SQL NULL rather than
    // the word.
    run(u"insert into DrugInfo (DrugName,cflb) values ('阿莫西林',"_s + cflb + u")"_s);
    run(u"insert into SaleDetail (Sale_ID,SaleTime,Drug_ID,SaleAmount) values ('LS1','2026-05-05 12:00:00',1,2)"_s);
    QVERIFY(fileText().contains(u"<Xs_cflb>"_s + text + u"</Xs_cflb>"_s));
    generateInterfaceTables(m_shop->connection(), kMay, {});
    // The same class text must appear in the file, in ztc_cfxs.cflb and in the preview's Xs_cflb
    // column.
    QCOMPARE(rows(u"select cflb from ztc_cfxs"_s), QStringList{text});
    const QString preview = RegulatorExportStatements::previewStatement(RegulatorExportStatements::Page::PrescriptionSales, kMay, {}).text();
    QCOMPARE(rows(u"select Xs_cflb from ("_s + preview + u") P"_s), QStringList{text});
}

void TestRegulatorExport::tablesRefillAndCut()
{
    fillOneOfEach();
    // A business scope of 50 characters, which ztc_syqy cuts to 42. DisUse=0 makes the first
    // supplier eligible for the tables.
    run(u"update SupplyerInfo set L_Busiscope='"_s + QString(50, u'药') + u"', DisUse=0"_s);
    // A second supplier that is in the period but disabled; the count of 1 for ztc_syqy shows the
    // tables leave it out.
    run(u"insert into SupplyerInfo (Name,isSyqy,DisUse,lrrq) values ('停用供货商',1,1,'2026-05-02')"_s);
    // A unit of three characters, which ztc_sypz, ztc_ypys and ztc_cfxs cut to two while ztc_ypyh
    // keeps it whole.
    run(u"update DrugInfo set DrugUnit='瓶装盒'"_s);
    // A maintainer name of twelve characters, which ztc_ypyh cuts to ten.
    run(u"insert into yhRecord (yhrq,stock_id,sl,yhy) values ('2026-05-31',7,10,'一二三四五六七八九十甲乙')"_s);
    // A hand-made row in ztc_ypkc; the last check shows generation leaves this table alone.
    run(u"insert into ztc_ypkc (tym,Stock_ID) values ('手选',8)"_s);
    generateInterfaceTables(m_shop->connection(), kMay, {});
    const QStringList once = rows(u"select count(*) from ztc_syqy union all select count(*) from ztc_sypz union all "
                                  "select count(*) from ztc_ypys union all select count(*) from ztc_qxys union all "
                                  "select count(*) from ztc_ypyh union all select count(*) from ztc_qxkc union all "
                                  "select count(*) from ztc_cfxs union all select count(*) from ztc_qxghqy"_s);
    // ztc_qxkc holds 2 because both stock batches 7 and 8 are listed.
    QCOMPARE(once, (QStringList{u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"2"_s, u"1"_s, u"1"_s}));
    // A second run over the same data gives the same counts, so each table is emptied and refilled
    // rather than added to.
    generateInterfaceTables(m_shop->connection(), kMay, {});
    QCOMPARE(rows(u"select count(*) from ztc_syqy union all select count(*) from ztc_sypz union all "
                  "select count(*) from ztc_ypys union all select count(*) from ztc_qxys union all "
                  "select count(*) from ztc_ypyh union all select count(*) from ztc_qxkc union all "
                  "select count(*) from ztc_cfxs union all select count(*) from ztc_qxghqy"_s),
             once);
    // The supplier name reaches the table with "&" and "<" as stored; escaping belongs to the file
    // only.
    QCOMPARE(rows(u"select length(scjyfw), qymc from ztc_syqy"_s), QStringList{u"42|A&B<医药>"_s});
    QCOMPARE(rows(u"select dw from ztc_sypz union all select dw from ztc_ypys union all select dw from ztc_cfxs"_s),
             (QStringList{u"瓶装"_s, u"瓶装"_s, u"瓶装"_s}));
    QCOMPARE(rows(u"select dw, yhyqm from ztc_ypyh"_s), QStringList{u"瓶装盒|一二三四五六七八九十"_s});
    // The acceptance date comes from the 2026-05-03 check, not from the in-stock time.
    QCOMPARE(rows(u"select substr(spysrq,1,10) from ztc_ypys"_s), QStringList{u"2026-05-03"_s});
    QCOMPARE(rows(u"select tym from ztc_ypkc"_s), QStringList{u"手选"_s});
}

void TestRegulatorExport::tableFailureLeavesEveryTable()
{
    fillOneOfEach();
    run(u"update SupplyerInfo set DisUse=0"_s);
    // The first run fills the tables; these counts are the state that the failed run must leave in
    // place.
    generateInterfaceTables(m_shop->connection(), kMay, {});
    const QString counts = u"select count(*) from ztc_syqy union all select count(*) from ztc_ypys union all "
                           "select count(*) from ztc_qxkc union all select count(*) from ztc_qxghqy"_s;
    const QStringList before = rows(counts);
    // The sixth table's condition is not valid SQL: the run fails as a whole.
    run(u"update SupplyerInfo set isSyqy=0"_s);
    ExportConditions broken;
    broken.qxjxq = u"no_such_column=1"_s;
    QVERIFY_THROWS_EXCEPTION(DataError, generateInterfaceTables(m_shop->connection(), kMay, broken));
    // Every table still holds what the first run wrote, including those that come before the
    // failing one.
    QCOMPARE(rows(counts), before);
}

void TestRegulatorExport::conditionsRestrictAsAWhole()
{
    run(u"insert into DrugInfo (DrugName,DrugType) values ('阿莫西林','西药')"_s);
    run(u"insert into DrugInfo (DrugName,DrugType) values ('板蓝根','中成药')"_s);
    run(u"insert into DrugInfo (DrugName,DrugType) values ('创可贴','器械')"_s);
    // Accepted in the period: drugs 1 and 3; drug 2 accepted before it.
    const char *lines[] = {"(1,1,'2026-05-03')", "(2,2,'2026-04-03')", "(3,3,'2026-05-03')"};
    for (const char *line : lines)
        run(u"insert into StockInfo (Stock_ID,Drug_ID,CheckDate) values "_s + QString::fromLatin1(line));
    ExportConditions conditions;
    // If the condition were not bracketed as a whole, "or DrugType='中成药'" could admit drug 2
    // despite its April date; the expected count of 1 rules that out.
    conditions.ypys = u"DrugType='西药'  or DrugType='中成药'"_s;
    QCOMPARE(fileText(conditions).count(u"<tysjl>"_s), 1);
    generateInterfaceTables(m_shop->connection(), kMay, conditions);
    QCOMPARE(rows(u"select tym from ztc_ypys"_s), QStringList{u"阿莫西林"_s});
    // A name with a quote is a name.
    conditions.ypys = u"DrugType='西''药'"_s;
    QCOMPARE(fileText(conditions).count(u"<tysjl>"_s), 0);
}

void TestRegulatorExport::generateAsksForTheFileLast()
{
    fillOneOfEach();
    QTemporaryDir folder;
    const QString target = folder.filePath(u"ZTCClient.xml"_s);
    RegulatorFile file(m_shop->connection());
    bool asked = false;
    // A callback that returns an empty path means no file was picked: the result is NoFile and
    // nothing is written.
    QCOMPARE(file.generate(u"QY001"_s, kMay, {}, [&] { asked = true; return QString(); }), RegulatorFile::Result::NoFile);
    QVERIFY(asked);
    QVERIFY(!QFile::exists(target));
    QCOMPARE(file.generate(u"QY001"_s, kMay, {}, [&] { return target; }), RegulatorFile::Result::Saved);
    // The saved file starts with the root, then the first kind, then the enterprise code passed
    // in.
    QVERIFY(QString::fromUtf8(test::readFile(target)).startsWith(u"<Data><tgyszl><cEnterpriseCode>QY001</cEnterpriseCode>"_s));

    // A condition that is not SQL fails before anyone is asked, and no file is left.
    ExportConditions broken;
    broken.cfxs = u"no_such_column=1"_s;
    QFile::remove(target);
    asked = false;
    QString error;
    // A bad condition fails while the data is read, so the callback is never called. The error
    // names the kind (txsjl) before the cause.
    QCOMPARE(file.generate(u"QY001"_s, kMay, broken, [&] { asked = true; return target; }, &error), RegulatorFile::Result::Failed);
    QVERIFY(!asked);
    QVERIFY2(error.startsWith(u"读取txsjl数据失败："_s), qPrintable(error)); // the kind and the cause
    QVERIFY(!QFile::exists(target));

    // A new file gets the permissions the user's files get, not those of a private work file.
    QCOMPARE(file.generate(u"QY001"_s, kMay, {}, [&] { return target; }), RegulatorFile::Result::Saved);
    // umask can only be read by setting it, so the mask is set to 0 and restored right away.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat written{};
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &written), 0);
    // Example: with a umask of 022, the file must be 0644.
    QCOMPARE(written.st_mode & 0777, 0666 & ~mask);

    // A set's file the server holds, under the name the user picked, is neither written nor let go of.
    const test::HeldSet set;
    // The held set's file is offered as the picked target; generation must refuse it with
    // HeldFiles' message and leave its bytes and its hold as they were.
    const QString setName = folder.filePath(u"set.xml"_s);
    QVERIFY(set.name(setName, false));
    const QByteArray before = set.bytes();
    QCOMPARE(file.generate(u"QY001"_s, kMay, {}, [&] { return setName; }, &error), RegulatorFile::Result::Failed);
    QCOMPARE(error, HeldFiles::pickedFileText(setName));
    QCOMPARE(set.bytes(), before);
    QVERIFY(set.keepsOthersOff());
}

void TestRegulatorExport::xmlCarriedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("carried");
    QTest::addColumn<bool>("dropped");
    // Tab, CR and LF are kept, as are DEL (0x7f) and a character outside the 16-bit range written
    // as a surrogate pair. Other control characters, NUL, lone surrogates, U+FFFE and U+FFFF are
    // dropped, and the flag reports the drop.
    QTest::newRow("plain") << u"阿莫西林 0.25g"_s << u"阿莫西林 0.25g"_s << false;
    QTest::newRow("tab and line breaks stay") << u"甲\t乙\r\n丙"_s << u"甲\t乙\r\n丙"_s << false;
    QTest::newRow("control characters") << u"王\x01医\x1b生\x7f"_s << u"王医生\x7f"_s << true;
    QTest::newRow("nul") << u"a"_s + QChar(0) + u"b"_s << u"ab"_s << true;
    QTest::newRow("a character beyond 16 bits stays") << u"𠀀号"_s << u"𠀀号"_s << false;
    QTest::newRow("unpaired surrogates") << QString(QChar(0xD840)) + u"甲"_s + QChar(0xDC00) << u"甲"_s << true;
    QTest::newRow("noncharacters") << u"甲"_s + QChar(0xFFFE) + QChar(0xFFFF) << u"甲"_s << true;
}

void TestRegulatorExport::xmlCarriedText()
{
    QFETCH(QString, text);
    QFETCH(QString, carried);
    QFETCH(bool, dropped);
    // The flag starts as the opposite of the expected result, so the test only passes if
    // xmlCarriedText sets it either way.
    bool wasDropped = !dropped;
    QCOMPARE(qwn::xmlCarriedText(text, &wasDropped), carried);
    QCOMPARE(wasDropped, dropped);
}

void TestRegulatorExport::badCharactersAreDroppedNotFatal_data()
{
    QTest::addColumn<QString>("doctor");
    QTest::addColumn<QString>("written");
    QTest::newRow("a control character") << u"王\x01医生"_s << u"王医生"_s;
    QTest::newRow("form feed and escape") << u"王\x0c医\x1b生"_s << u"王医生"_s;
}

// A text that XML cannot carry loses those characters and the file is written: it parses, the
// window learns how many records were cleaned and the program's log names each.
void TestRegulatorExport::badCharactersAreDroppedNotFatal()
{
    QFETCH(QString, doctor);
    QFETCH(QString, written);
    fillOneOfEach();
    // Sql::text turns the doctor's name into an SQL literal, so the control characters reach the
    // database as they are.
    run(u"update Salecf set doctor="_s + Sql::text(doctor).text());
    const QString sale = rows(u"select AutoIndex from SaleDetail"_s).value(0);
    // The warning must name the sale's AutoIndex as its ID; QTest fails if that message is never
    // emitted.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"txsjl ID=%1 含有XML不能容纳的字符"_s.arg(sale)));
    QTemporaryDir folder;
    const QString target = folder.filePath(u"ZTCClient.xml"_s);
    // Starts at -1 so that the check of 1 proves generate wrote the count.
    int cleaned = -1;
    QString error;
    QCOMPARE(RegulatorFile(m_shop->connection()).generate(u"QY001"_s, kMay, {}, [&] { return target; }, &error, &cleaned),
             RegulatorFile::Result::Saved);
    QCOMPARE(cleaned, 1);
    QXmlStreamReader xml(test::readFile(target));
    QStringList doctors;
    // Reads the whole file with the stream reader, so any character that XML cannot carry would
    // surface as a parse error.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"Xs_cfys"_s)
            doctors << xml.readElementText();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(doctors, QStringList{written});
}

QWN_TEST_GUILESS_MAIN(TestRegulatorExport)
#include "tst_regulatorexport.moc"
