/*
 * Tests the quality-record classes directly against a new account set for each test: init builds
 * an AccountSetFixture and cleanup drops it, so rows written by one test never reach the next. The
 * tests drive FirstSupplierReview, RunCheckSheet, DocumentTreeText, GspDocuments,
 * resolveDocumentFile and purchaseLedgerStatement. They then check the tables with plain SQL
 * through the fixture's connection, using the rows helper. Statements the classes build are often
 * rewritten by replacing their "Select *" with one column, so each result row holds only the field
 * under test. The run helper turns a DataError into a test failure that names the statement.
 */
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "gsp/FirstSupplierReview.h"
#include "gsp/GspDocuments.h"
#include "gsp/PurchaseLedger.h"
#include "gsp/RunCheckSheet.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/HeldSet.h"
#include "tests/support/QueryRows.h"
#include "tests/support/GuardedTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace qwn;
using namespace Qt::StringLiterals;

namespace {

// Provider name passed with every statement this file executes.
const QString kProvider = QStringLiteral("CommandQry");

// Lets the tree literals in the data rows be written as nested calls, such as node("A",
// {node("B")}).
DocumentNode node(const QString &name, QList<DocumentNode> children = {})
{
    return {name, std::move(children)};
}

// Writes one byte and only then sets the permissions, so a mode without write access cannot block
// the write. The default leaves the file owner read/write; passing ExeOwner gives the
// executable-bit case. A failed open returns from this helper only, though the failure is still
// recorded.
void touch(const QString &path, QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    file.setPermissions(permissions);
}

} // namespace

// The registers of quality records over the account set: the first-supplier reviews, the monthly
// check sheet, the document tree's text and rows, the opening of documents and the purchase ledger.
class TestGspRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void reviewQueryByPrefixes_data();
    void reviewQueryByPrefixes();
    void reviewsListNewestFirst();
    void checkSheetMonthKeys_data();
    void checkSheetMonthKeys();
    void checkSheetInsertsThenUpdates();
    void checkSheetPrintsItsItemsInOrder();
    void checkSheetFailureLeavesTheMonthEmpty();
    void treeTextRoundTrip_data();
    void treeTextRoundTrip();
    void treeTextRefusesADeepJump();
    void documentChangesKeepTreeAndRowsTogether();
    void openingADocument_data();
    void openingADocument();
    void heldSetIsNotOpened_data();
    void heldSetIsNotOpened();
    void ledgerBoundsAndConditions_data();
    void ledgerBoundsAndConditions();

private:
    // Any DataError becomes a failure whose text carries the database message followed by the
    // statement. QFAIL returns from this helper only, not from the calling test.
    void run(const QString &sql)
    {
        try {
            m_shop->connection().execute(kProvider, sql);
        } catch (const DataError &e) {
            QFAIL(qPrintable(e.message() + u" in "_s + sql));
        }
    }
    // Each row comes back as one string with its fields joined by '|', as in "20|1|20" for a
    // three-column select.
    QStringList rows(const QString &sql) { return test::queryRows(m_shop->connection(), sql); }

    std::unique_ptr<test::AccountSetFixture> m_shop;
};

// A new account set before each test, so every test starts from the fixture's own tables.
void TestGspRecords::init()
{
    m_shop = std::make_unique<test::AccountSetFixture>();
}

void TestGspRecords::cleanup()
{
    m_shop.reset();
}

// Supplier and kind are both matched as prefixes, and the expected names are sorted. "康" finds
// only 康达药业 even though 华康医药 contains 康, because only the start of a name counts. The quote rows
// check that a typed ' does not break the built statement.
void TestGspRecords::reviewQueryByPrefixes_data()
{
    QTest::addColumn<QString>("supplier");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("empty boxes: every review") << QString() << QString() << QStringList{u"华康医药"_s, u"华润'三九"_s, u"康达药业"_s};
    QTest::newRow("first character") << u"华"_s << QString() << QStringList{u"华康医药"_s, u"华润'三九"_s};
    QTest::newRow("not inside the name") << u"康"_s << QString() << QStringList{u"康达药业"_s};
    QTest::newRow("kind prefix") << QString() << u"中成"_s << QStringList{u"华润'三九"_s};
    QTest::newRow("a quote typed") << u"华润'"_s << u"中"_s << QStringList{u"华润'三九"_s};
}

// Adds three reviews on the same day, runs the query narrowed to its Supperly column, and sorts
// the result, because only membership is checked here and not order.
void TestGspRecords::reviewQueryByPrefixes()
{
    QFETCH(QString, supplier);
    QFETCH(QString, kind);
    QFETCH(QStringList, found);
    FirstSupplierReview reviews(m_shop->connection());
    // The second supplier holds a single quote, so both storing and querying it depend on the
    // statement escaping it.
    const struct { const char *supplier, *kind; } stored[] = {{"华康医药", "西药"}, {"华润'三九", "中成药"}, {"康达药业", "器械"}};
    for (const auto &entry : stored) {
        SupplierReview review;
        review.date = QDate(2026, 5, 1);
        review.texts[SupplierReview::Supperly] = QString::fromUtf8(entry.supplier);
        review.texts[SupplierReview::DrugKind] = QString::fromUtf8(entry.kind);
        reviews.add(review);
    }
    // The replace keeps the query's conditions but returns only the supplier name for each row.
    QStringList names = rows(QString(FirstSupplierReview::queryStatement(supplier, kind).text()).replace(u"Select *"_s, u"Select Supperly"_s));
    names.sort();
    QCOMPARE(names, found);
}

// The review list shows the latest review on top, whatever order the reviews were entered in.
void TestGspRecords::reviewsListNewestFirst()
{
    FirstSupplierReview reviews(m_shop->connection());
    // Entered as days 1, 3 and 2; the list must come back as 3, 2, 1 (丙, 乙, 甲), so its order comes
    // from the date and not from the order of insertion.
    for (const auto &[day, supplier] : QList<std::pair<int, QString>>{{1, u"甲"_s}, {3, u"丙"_s}, {2, u"乙"_s}}) {
        SupplierReview review;
        review.date = QDate(2026, 5, day);
        review.texts[SupplierReview::Supperly] = supplier;
        reviews.add(review);
    }
    QCOMPARE(rows(QString(FirstSupplierReview::listStatement().text()).replace(u"Select *"_s, u"Select Supperly"_s)), (QStringList{u"丙"_s, u"乙"_s, u"甲"_s}));
}

// The key is the year text followed by the month number without zero padding: "2026" and "5" give
// "20265", "2026" and "11" give "202611".
void TestGspRecords::checkSheetMonthKeys_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("key");
    QTest::newRow("May") << u"5"_s << u"20265"_s;
    QTest::newRow("November") << u"11"_s << u"202611"_s;
}

void TestGspRecords::checkSheetMonthKeys()
{
    QFETCH(QString, month);
    QFETCH(QString, key);
    QCOMPARE(RunCheckSheet::monthKey(u"2026"_s, month), key);
    // An item edited in one month stays in that month.
    RunCheckSheet sheet(m_shop->connection());
    // newMonth gives the standard items of a month; the select below shows twenty rows stored
    // under the key.
    RunCheckSheet::Rows rows = RunCheckSheet::newMonth();
    rows[0].itemName = u"药品购进管理(修订)"_s;
    sheet.save(key, rows);
    QCOMPARE(this->rows(u"select ADate, count(*) from RunCheckNote group by ADate"_s), QStringList{key + u"|20"_s});
    // Picks the other month of the pair. load gives nothing for a month never saved, so an edit in
    // May is not seen in November.
    const QString otherKey = RunCheckSheet::monthKey(u"2026"_s, month == u"5"_s ? u"11"_s : u"5"_s);
    QVERIFY(!sheet.load(otherKey));
    QCOMPARE(sheet.load(key)->at(0).itemName, u"药品购进管理(修订)"_s);
}

// Saving the same month twice updates the twenty rows in place: the count stays 20 with IDs 1 to
// 20. Row index 4 is stored as ID 5 and index 19 as ID 20, and the quote in the user name comes
// through the update.
void TestGspRecords::checkSheetInsertsThenUpdates()
{
    RunCheckSheet sheet(m_shop->connection());
    RunCheckSheet::Rows rows = RunCheckSheet::newMonth();
    rows[4].userName = u"张'三"_s;
    sheet.save(u"20263"_s, rows);
    rows[4].runThing = u"已执行"_s;
    rows[19].checkTable = u"合格"_s;
    sheet.save(u"20263"_s, rows);
    QCOMPARE(this->rows(u"select count(*), min(ID), max(ID) from RunCheckNote where ADate='20263'"_s), QStringList{u"20|1|20"_s});
    QCOMPARE(this->rows(u"select ItemName, UserName, RunThing from RunCheckNote where ID=5"_s),
             QStringList{u"处方药与非处方药分类管理|张'三|已执行"_s});
    const auto loaded = sheet.load(u"20263"_s);
    QVERIFY(loaded);
    QCOMPARE(loaded->at(19).checkTable, u"合格"_s);
    // Fields not edited keep the standard item text from newMonth.
    QCOMPARE(loaded->at(19).itemName, u"安全卫生"_s);
}

// The printed sheet lists the month's twenty items in their own order.
void TestGspRecords::checkSheetPrintsItsItemsInOrder()
{
    // A temporary sheet is enough, because saving writes straight to the table.
    RunCheckSheet(m_shop->connection()).save(u"20263"_s, RunCheckSheet::newMonth());
    QStringList ids;
    for (int id = 1; id <= RunCheckSheet::kItems; ++id)
        ids << QString::number(id);
    // The ids are compared unsorted, so the print statement itself must order the rows 1 to
    // kItems.
    QCOMPARE(rows(QString(RunCheckSheet::printStatement(u"20263"_s).text()).replace(u"Select *"_s, u"Select ID"_s)), ids);
}

void TestGspRecords::checkSheetFailureLeavesTheMonthEmpty()
{
    // Item numbers made unique across months, and item 12 taken by another month: the new
    // month's twelfth insert fails.
    run(u"drop table RunCheckNote"_s);
    run(u"CREATE TABLE RunCheckNote (ADate varchar(6), ID int UNIQUE, ItemName varchar(100), UserName varchar(50), "
        "RunThing varchar(500), CheckTable varchar(200))"_s);
    run(u"insert into RunCheckNote (ADate,ID) values ('20251',12)"_s);
    RunCheckSheet sheet(m_shop->connection());
    // The save throws at the clashing twelfth row.
    QVERIFY_THROWS_EXCEPTION(DataError, sheet.save(u"20266"_s, RunCheckSheet::newMonth()));
    // None of the eleven rows inserted before the failure remain, so the month's inserts are
    // undone as a whole.
    QCOMPARE(rows(u"select count(*) from RunCheckNote where ADate='20266'"_s), QStringList{u"0"_s});
    // Once the clash is cleared, the same save stores all twenty rows.
    run(u"delete from RunCheckNote"_s);
    sheet.save(u"20266"_s, RunCheckSheet::newMonth());
    QCOMPARE(rows(u"select count(*) from RunCheckNote where ADate='20266'"_s), QStringList{u"20"_s});
}

// Each node is one line ending in CR LF and indented by one tab per level. An empty tree writes as
// an empty string, and a quote in a name is written as it stands.
void TestGspRecords::treeTextRoundTrip_data()
{
    QTest::addColumn<QList<DocumentNode>>("tree");
    QTest::addColumn<QString>("text");
    QTest::newRow("A, TAB B, C") << QList<DocumentNode>{node(u"A"_s, {node(u"B"_s)}), node(u"C"_s)} << u"A\r\n\tB\r\nC\r\n"_s;
    QTest::newRow("empty tree") << QList<DocumentNode>{} << QString();
    QTest::newRow("a quote in a name") << QList<DocumentNode>{node(u"质量'制度"_s, {node(u"采购记录.doc"_s)})}
                                       << u"质量'制度\r\n\t采购记录.doc\r\n"_s;
    // After C at level 2, D returns to level 0, a step back of two levels that the reader accepts.
    QTest::newRow("back up two levels") << QList<DocumentNode>{node(u"A"_s, {node(u"B"_s, {node(u"C"_s)})}), node(u"D"_s)}
                                        << u"A\r\n\tB\r\n\t\tC\r\nD\r\n"_s;
}

// Checks that write gives the text, that read gives the tree back without an error, and that the
// text stored through saveTree and read back through storedTree parses to the same tree.
void TestGspRecords::treeTextRoundTrip()
{
    QFETCH(QList<DocumentNode>, tree);
    QFETCH(QString, text);
    QCOMPARE(DocumentTreeText::write(tree), text);
    const DocumentTreeText::ReadResult read = DocumentTreeText::read(text);
    QVERIFY(read.error.isEmpty());
    QCOMPARE(read.nodes, tree);
    // Stored and read back through the database, quotes and all.
    GspDocuments documents(m_shop->connection());
    documents.saveTree(text);
    QCOMPARE(DocumentTreeText::read(*documents.storedTree()).nodes, tree);
}

void TestGspRecords::treeTextRefusesADeepJump()
{
    // Spaces count as levels too, names are trimmed, and the end-of-file character is skipped.
    const DocumentTreeText::ReadResult read = DocumentTreeText::read(u"A\r\n B \r\n\x1a\r\nC\r\n\t\t\tD\r\nE\r\n"_s);
    QCOMPARE(read.error, u"Invalid item level assignment"_s);
    QCOMPARE(read.nodes, (QList<DocumentNode>{node(u"A"_s, {node(u"B"_s)}), node(u"C"_s)}));
}

void TestGspRecords::documentChangesKeepTreeAndRowsTogether()
{
    GspDocuments documents(m_shop->connection());
    // nodePath joins the names with backslashes and ends with one, giving 质量\采购记录.doc\.
    const QString path = GspDocuments::nodePath({u"质量"_s, u"采购记录.doc"_s});
    QCOMPARE(path, u"质量\\采购记录.doc\\"_s);
    // The tree text, the node path and the memo and file-path pair are passed together, so the
    // tree row and the document row change in one call.
    documents.addDocument(u"质量\r\n\t采购记录.doc\r\n"_s, path, {u"摘要"_s, u"表格\\采购记录.doc"_s});
    QCOMPARE(rows(u"select count(*) from GspTreeFile"_s), QStringList{u"1"_s});
    QCOMPARE(documents.document(path)->filePath, u"表格\\采购记录.doc"_s);
    // A lookup on the folder's own path finds nothing, because only the document's full path has a
    // row.
    QVERIFY(!documents.document(u"质量\\"_s));

    // A rename moves the row to the new path and stores the tree with the new name.
    const QString renamed = GspDocuments::nodePath({u"质量"_s, u"验收记录.doc"_s});
    documents.changeDocument(u"质量\r\n\t验收记录.doc\r\n"_s, path, renamed, {u"新摘要"_s, u"验收记录.doc"_s});
    QVERIFY(!documents.document(path));
    QCOMPARE(documents.document(renamed)->memo, u"新摘要"_s);
    QCOMPARE(rows(u"select count(*) from GspTreeFile"_s), QStringList{u"1"_s});
    QCOMPARE(*documents.storedTree(), u"质量\r\n\t验收记录.doc\r\n"_s);

    // A second document of the same path is refused, and the tree stays as it was stored.
    QVERIFY_THROWS_EXCEPTION(DataError, documents.addDocument(u"质量\r\n\t验收记录.doc\r\n\t验收记录.doc\r\n"_s, renamed, {}));
    QCOMPARE(*documents.storedTree(), u"质量\r\n\t验收记录.doc\r\n"_s);

    // Deleting takes the tree text to store without the node, and removes the node's row from
    // GspFilePath.
    documents.deleteDocument(u"质量\r\n"_s, renamed);
    QCOMPARE(rows(u"select count(*) from GspFilePath"_s), QStringList{u"0"_s});
    QCOMPARE(*documents.storedTree(), u"质量\r\n"_s);
}

void TestGspRecords::openingADocument_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("verdict");
    // The verdict is stored as an int because the data table holds it by column type; an empty
    // opened value means no file is handed out.
    QTest::addColumn<QString>("opened"); // relative to the document folder
    using V = DocumentFile::Verdict;
    QTest::newRow("in the folder") << u"制度.doc"_s << int(V::Open) << u"制度.doc"_s;
    QTest::newRow("a stored backslash") << u"表格\\记录.xls"_s << int(V::Open) << u"表格/记录.xls"_s;
    QTest::newRow("up and out") << u"..\\x.doc"_s << int(V::NotInFolder) << QString();
    QTest::newRow("absolute") << u"OUTSIDE/x.doc"_s << int(V::NotInFolder) << QString();
    // link.doc is created below as a symbolic link to x.doc, which lies beside the folder and not
    // in it.
    QTest::newRow("link leading out") << u"link.doc"_s << int(V::NotInFolder) << QString();
    QTest::newRow("missing") << u"无此文件.doc"_s << int(V::NotInFolder) << QString();
    // 表格 names a directory, which does not count as a document in the folder.
    QTest::newRow("the folder itself") << u"表格"_s << int(V::NotInFolder) << QString();
    QTest::newRow("a program") << u"setup.exe"_s << int(V::Executable) << QString();
    QTest::newRow("a script") << u"run.sh"_s << int(V::Executable) << QString();
    // tool has no extension; only its owner execute bit marks it.
    QTest::newRow("executable bit") << u"tool"_s << int(V::Executable) << QString();
    QTest::newRow("a launcher") << u"app.desktop"_s << int(V::Executable) << QString();
}

void TestGspRecords::openingADocument()
{
    QFETCH(QString, stored);
    QFETCH(int, verdict);
    QFETCH(QString, opened);
    QTemporaryDir base;
    // The document folder sits inside the temporary directory, so x.doc written at the base is a
    // real file outside the folder.
    const QString folder = base.path() + u"/GSP文档"_s;
    QVERIFY(QDir().mkpath(folder + u"/表格"_s));
    touch(folder + u"/制度.doc"_s);
    touch(folder + u"/表格/记录.xls"_s);
    touch(base.path() + u"/x.doc"_s);
    touch(folder + u"/setup.exe"_s);
    touch(folder + u"/run.sh"_s);
    touch(folder + u"/app.desktop"_s);
    touch(folder + u"/tool"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(QFile::link(base.path() + u"/x.doc"_s, folder + u"/link.doc"_s));
    // Turns the absolute case into a full path to x.doc beside the folder.
    stored.replace(u"OUTSIDE"_s, base.path());

    const DocumentFile file = resolveDocumentFile(folder, stored);
    QCOMPARE(int(file.verdict), verdict);
    // Expected files are compared by canonical path, so 表格\记录.xls stored with a backslash must
    // resolve to the same file as 表格/记录.xls.
    QCOMPARE(file.file, opened.isEmpty() ? QString() : QFileInfo(folder + u"/"_s + opened).canonicalFilePath());
}

void TestGspRecords::heldSetIsNotOpened_data()
{
    // Where the server runs inside the client, a document may be the set's own file under some
    // name, or the document folder the set's data folder.
    QTest::addColumn<bool>("dataFolder"); // the document folder is the set's data folder
    QTest::addColumn<QString>("stored");
    // With an empty naming, the stored name must already be the set's own file, as shop.db is in
    // its data folder.
    QTest::addColumn<QString>("naming"); // "": a file already there; "hard" or "symbolic": a link to the set's file; "plain": a file of its own
    QTest::addColumn<int>("verdict");
    using V = DocumentFile::Verdict;
    QTest::newRow("the set's own file") << true << u"shop.db"_s << QString() << int(V::Held);
    QTest::newRow("another name of it") << false << u"账套"_s << u"hard"_s << int(V::Held);
    QTest::newRow("another name of it that reads as a document") << false << u"制度.doc"_s << u"hard"_s << int(V::Held);
    QTest::newRow("a symbolic link to it in the data folder") << true << u"制度.doc"_s << u"symbolic"_s << int(V::Held);
    QTest::newRow("a file of its own beside the set") << true << u"说明"_s << u"plain"_s << int(V::Open);
}

// The set is not read, it keeps its lock, and it is not handed to the desktop.
void TestGspRecords::heldSetIsNotOpened()
{
    QFETCH(bool, dataFolder);
    QFETCH(QString, stored);
    QFETCH(QString, naming);
    QFETCH(int, verdict);
    QTemporaryDir base;
    const test::HeldSet set;
    // Chooses between the held set's data folder and an unrelated temporary folder as the document
    // folder.
    const QString folder = dataFolder ? set.dataFolder() : base.path();
    const QString path = folder + u"/"_s + stored;
    // "plain" makes an ordinary file; "hard" or "symbolic" asks the set to create a link of that
    // kind at the path.
    if (naming == u"plain"_s)
        touch(path);
    else if (!naming.isEmpty())
        QVERIFY(set.name(path, naming == u"symbolic"_s));
    // The set's bytes are taken before resolving, so the comparison after it shows that resolving
    // left the set as it was.
    const QByteArray before = set.bytes();

    const DocumentFile file = resolveDocumentFile(folder, stored);
    QCOMPARE(int(file.verdict), verdict);
    // Even a Held verdict reports the canonical path of what was named.
    QCOMPARE(file.file, QFileInfo(path).canonicalFilePath());
    QCOMPARE(set.bytes(), before);
    QVERIFY(set.keepsOthersOff());
}

void TestGspRecords::ledgerBoundsAndConditions_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("supplier");
    QTest::addColumn<QStringList>("found");
    // 全部 leaves the category open, so both lines inside the range appear, ordered by date.
    QTest::newRow("全部") << u"全部"_s << QString() << QStringList{u"2026-05-01|阿莫西林|华康医药"_s, u"2026-05-31|板蓝根|康'达"_s};
    QTest::newRow("category") << u"中成药"_s << QString() << QStringList{u"2026-05-31|板蓝根|康'达"_s};
    QTest::newRow("supplier with a quote") << u"全部"_s << u"康'达"_s << QStringList{u"2026-05-31|板蓝根|康'达"_s};
}

void TestGspRecords::ledgerBoundsAndConditions()
{
    QFETCH(QString, type);
    QFETCH(QString, supplier);
    QFETCH(QStringList, found);
    run(u"insert into SupplyerInfo (Name) values ('华康医药')"_s);
    run(u"insert into SupplyerInfo (Name) values ('康''达')"_s);
    run(u"insert into DrugInfo (DrugName,DrugType) values ('阿莫西林','西药')"_s);
    run(u"insert into DrugInfo (DrugName,DrugType) values ('板蓝根','中成药')"_s);
    // The days before the first and after the last stay out; both end days are whole.
    const char *lines[] = {"1,'2026-04-30',1,1)", "2,'2026-05-01',1,1)", "3,'2026-05-31',2,2)", "4,'2026-06-01',2,2)"};
    for (const char *line : lines)
        run(u"insert into StockInfo (Stock_ID,InStockTime,Drug_ID,Supplyer_ID) values ("_s + QString::fromLatin1(line));
    PurchaseLedgerFilter filter;
    filter.from = QDate(2026, 5, 1);
    filter.to = QDate(2026, 5, 31);
    filter.drugType = type;
    // The other two category filters are set to 全部 so that only type and supplier narrow the
    // result.
    filter.drugType1 = u"全部"_s;
    filter.drugKind = u"全部"_s;
    filter.supplier = supplier;
    // The ledger statement runs as a subquery, cut to date, drug and supplier and ordered by
    // stock-in time, so the rows can be compared in order.
    const QString sql = u"select substr(InStocktime,1,10), DrugName, Name from ("_s + purchaseLedgerStatement(filter).text()
                      + u") L order by InStocktime"_s;
    QCOMPARE(rows(sql), found);
}

QWN_TEST_GUILESS_MAIN(TestGspRecords)
#include "tst_gsprecords.moc"
