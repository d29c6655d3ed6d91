/*
 * Exercises ClientDataSet's in-memory view over the shared drug packet: finding rows by one or
 * more fields, ordering them by index field names or by named indexes with descending fields, and
 * editing, appending, deleting and summing rows. init builds a fresh dataset before each test and
 * each data row, so the order, position and edits of one case never reach the next. Most checks
 * read Drug_ID through ids, which walks the view from first to eof, so each expected list is the
 * visible order of the packet rows. recNo counts from 1 in that visible order.
 */
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "tests/data/DrugPacket.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

using Ids = QList<qint64>;

// Searching, ordering and editing a dataset's rows in memory.
class TestDataSetView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void locate_data();
    void locate();
    void indexFieldNames_data();
    void indexFieldNames();
    void namedIndexes_data();
    void namedIndexes();
    void titleClicksAlternate();
    void orderKeepsTheCurrentRecord();
    void orderOnAFieldTheNewResultLacksIsDropped();
    void copyThenEdit();
    void editsFollowTheOrder();
    void refusedWritesChangeNothing();
    void sumOverTheRowsShown();

private:
    // Collects Drug_ID in the current visible order and leaves the cursor at eof, so a caller that
    // needs a position afterwards must locate again.
    static Ids ids(ClientDataSet &ds);
    std::unique_ptr<ClientDataSet> m_dataSet;
};

Ids TestDataSetView::ids(ClientDataSet &ds)
{
    Ids result;
    // Starts from the first visible row whatever the cursor's position was.
    ds.first();
    while (!ds.eof()) {
        result.append(ds.fieldByName(QStringLiteral("Drug_ID")).asInteger());
        ds.next();
    }
    return result;
}

void TestDataSetView::init()
{
    // Replacing the pointer destroys the previous test's dataset before the packet is loaded
    // again.
    m_dataSet = std::make_unique<ClientDataSet>();
    m_dataSet->setData(test::drugPacket());
}

void TestDataSetView::locate_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariant>("values");
    QTest::addColumn<int>("options");
    QTest::addColumn<qint64>("found"); // 0: none

    // The options are flags combined with |; the int column is turned back into LocateOptions in
    // locate.
    const int ci = ClientDataSet::CaseInsensitive;
    const int partial = ClientDataSet::PartialKey;
    QTest::newRow("text") << "DrugNo" << QVariant(QStringLiteral("B10")) << 0 << qint64(3);
    // "A02" misses by default but is found with CaseInsensitive in the next row, so the stored
    // DrugNo of row 2 differs from it only in case.
    QTest::newRow("case counts by default") << "DrugNo" << QVariant(QStringLiteral("A02")) << 0 << qint64(0);
    QTest::newRow("case-insensitive") << "DrugNo" << QVariant(QStringLiteral("A02")) << ci << qint64(2);
    QTest::newRow("whole value by default") << "DrugNo" << QVariant(QStringLiteral("A0")) << 0 << qint64(0);
    // PartialKey matches a leading part of the stored text; the row name says the first match in
    // the current order wins.
    QTest::newRow("partial: first in order") << "DrugNo" << QVariant(QStringLiteral("A01")) << partial << qint64(1);
    QTest::newRow("partial is a prefix") << "DrugNo" << QVariant(QStringLiteral("01")) << partial << qint64(0);
    QTest::newRow("partial, case-insensitive") << "drugno" << QVariant(QStringLiteral("a01")) << (ci | partial) << qint64(1);
    // A trailing blank in the key is not trimmed, so "A01 " finds nothing even with both flags.
    QTest::newRow("partial key with a blank") << "DrugNo" << QVariant(QStringLiteral("A01 ")) << (ci | partial) << qint64(0);
    QTest::newRow("Chinese prefix") << "DrugName" << QVariant(QStringLiteral("阿莫")) << partial << qint64(4);
    QTest::newRow("float") << "Price" << QVariant(7.25) << 0 << qint64(3);
    // The text "3" finds the row whose Price is 3.0: the key is converted to the field's type
    // before comparing.
    QTest::newRow("float as text") << "Price" << QVariant(QStringLiteral("3")) << 0 << qint64(2);
    QTest::newRow("integer") << "Drug_ID" << QVariant(4) << 0 << qint64(4);
    // A loosely written date matches the stored 2024-06-30 of row 2, the same value written in
    // full in the two-field row below.
    QTest::newRow("date text, loose form") << "ValidTime" << QVariant(QStringLiteral("2024-6-30")) << 0 << qint64(2);
    QTest::newRow("date-time") << "ValidTime" << QVariant(QDateTime(QDate(2026, 3, 1), QTime(8, 0))) << 0 << qint64(3);
    // An invalid QVariant matches only a null Remark (row 1), while the empty text in the next row
    // matches row 3 and not the null.
    QTest::newRow("null") << "Remark" << QVariant() << 0 << qint64(1);
    QTest::newRow("empty text is not null") << "Remark" << QVariant(QStringLiteral("")) << 0 << qint64(3);
    // Several fields are separated by ';' and their values come as a QVariantList in the same
    // order; a blank after ';' is tolerated, as the next row shows.
    QTest::newRow("two fields") << "isTj;ValidTime" << QVariant(QVariantList{0, QStringLiteral("2024-06-30")}) << 0
                                << qint64(2);
    QTest::newRow("two fields, one differs") << "DrugNo; isTj" << QVariant(QVariantList{QStringLiteral("B10"), 0}) << 0
                                             << qint64(0);
}

void TestDataSetView::locate()
{
    QFETCH(QString, fields);
    QFETCH(QVariant, values);
    QFETCH(int, options);
    QFETCH(qint64, found);
    // Starting at row 5 lets a miss be told by the position staying 5; none of the expected hits
    // is row 5, so every hit moves the cursor.
    m_dataSet->setRecNo(5);
    const bool located = m_dataSet->locate(fields, values, ClientDataSet::LocateOptions(options));
    QCOMPARE(located, found != 0);
    if (located)
        QCOMPARE(m_dataSet->fieldByName(QStringLiteral("Drug_ID")).asInteger(), found);
    else
        QCOMPARE(m_dataSet->recNo(), 5); // a miss stays where it was
}

void TestDataSetView::indexFieldNames_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<Ids>("order");
    // An empty field list means no ordering: rows come in packet order.
    QTest::newRow("none: as they came") << "" << Ids{1, 2, 3, 4, 5};
    // Ascending, the null Price of row 4 sorts first; then 0.1, 3.0, 7.25 and 12.5 give rows 5, 2,
    // 3, 1.
    QTest::newRow("number, null first") << "Price" << Ids{4, 5, 2, 3, 1};
    QTest::newRow("text, case ignored") << "DrugNo" << Ids{1, 4, 2, 3, 5};
    QTest::newRow("Chinese by pinyin") << "DrugName" << Ids{5, 4, 1, 2, 3};
    QTest::newRow("date") << "ValidTime" << Ids{4, 2, 5, 1, 3};
    QTest::newRow("two fields") << "isTj;Price" << Ids{4, 5, 2, 3, 1};
    // The sort is stable: rows 2, 4, 5 share one isTj value and 1, 3 another, and each group keeps
    // packet order; sorting within groups by Price gives the two-field row above.
    QTest::newRow("ties keep their order") << "isTj" << Ids{2, 4, 5, 1, 3};
}

void TestDataSetView::indexFieldNames()
{
    QFETCH(QString, fields);
    QFETCH(Ids, order);
    m_dataSet->setIndexFieldNames(fields);
    QCOMPARE(ids(*m_dataSet), order);
}

void TestDataSetView::namedIndexes_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("descending");
    QTest::addColumn<Ids>("order");
    // The third argument names the fields to reverse; descending, the null Price moves to the end.
    QTest::newRow("descending number, null last") << "Price" << "Price" << Ids{1, 3, 2, 5, 4};
    // The descending list is matched to the field list without regard to case.
    QTest::newRow("descending text") << "DrugNo" << "drugno" << Ids{5, 3, 2, 4, 1};
    // isTj ascending keeps groups {2,4,5} and {1,3}; Price descending within them gives 3.0, 0.1,
    // null for 2, 5, 4 and 12.5, 7.25 for 1, 3.
    QTest::newRow("ascending then descending") << "isTj;Price" << "Price" << Ids{2, 5, 4, 1, 3};
    // An empty descending list leaves every field ascending, the same order as
    // setIndexFieldNames("Price").
    QTest::newRow("no descending field") << "Price" << "" << Ids{4, 5, 2, 3, 1};
}

void TestDataSetView::namedIndexes()
{
    QFETCH(QString, fields);
    QFETCH(QString, descending);
    QFETCH(Ids, order);
    m_dataSet->addIndex(QStringLiteral("ix"), fields, descending);
    // Index names are matched without regard to case, and indexName reports the spelling given to
    // addIndex.
    m_dataSet->setIndexName(QStringLiteral("IX"));
    QCOMPARE(m_dataSet->indexName(), QStringLiteral("ix"));
    QCOMPARE(ids(*m_dataSet), order);
    // A name differing only in case counts as a duplicate; neither failing call disturbs the
    // order, as the comparison at the end checks.
    QVERIFY_THROWS_EXCEPTION(DataError, m_dataSet->addIndex(QStringLiteral("iX"), QStringLiteral("DrugNo")));
    QVERIFY_THROWS_EXCEPTION(DataError, m_dataSet->setIndexName(QStringLiteral("nowhere")));
    QCOMPARE(ids(*m_dataSet), order);
}

// The grid's title click: a dataset ordered by index field names switches to the descending
// index "i" + field (made once), otherwise to the field ascending.
void TestDataSetView::titleClicksAlternate()
{
    ClientDataSet ds;
    ds.setData(test::drugPacket());
    // The lambda keeps at most one of the two settings non-empty, and the branch reads only
    // whether field names are set. Trace for Price: no field names, so ascending {4,5,2,3,1}; then
    // field names set, so index iPrice descending {1,3,2,5,4}; then field names empty again, so
    // ascending.
    const auto click = [&ds](const QString &field) {
        if (!ds.indexFieldNames().isEmpty()) {
            const QString name = QStringLiteral("i") + field;
            // The index is made only once; a second addIndex with the same name would throw.
            if (!ds.hasIndex(name))
                ds.addIndex(name, field, field);
            ds.setIndexFieldNames(QString());
            ds.setIndexName(name);
        } else {
            ds.setIndexName(QString());
            ds.setIndexFieldNames(field);
        }
        return ids(ds);
    };
    QCOMPARE(click(QStringLiteral("Price")), (Ids{4, 5, 2, 3, 1}));
    QCOMPARE(click(QStringLiteral("Price")), (Ids{1, 3, 2, 5, 4}));
    QCOMPARE(click(QStringLiteral("Price")), (Ids{4, 5, 2, 3, 1}));
    // DrugNo clicked while Price field names are set goes straight to its descending index,
    // because the branch does not check which field is ordered.
    QCOMPARE(click(QStringLiteral("DrugNo")), (Ids{5, 3, 2, 4, 1}));
    QCOMPARE(click(QStringLiteral("Price")), (Ids{4, 5, 2, 3, 1}));
    QCOMPARE(click(QStringLiteral("Price")), (Ids{1, 3, 2, 5, 4}));
    // "iprice" finds the "iPrice" made at the second click, since names ignore case.
    QVERIFY(ds.hasIndex(QStringLiteral("iprice")) && ds.hasIndex(QStringLiteral("iDrugNo")));
}

void TestDataSetView::orderKeepsTheCurrentRecord()
{
    // Row 3 has Price 7.25, the fourth value in ascending order, so the cursor stays on it at
    // recNo 4.
    QVERIFY(m_dataSet->locate(QStringLiteral("Drug_ID"), 3));
    m_dataSet->setIndexFieldNames(QStringLiteral("Price"));
    QCOMPARE(m_dataSet->fieldByName(QStringLiteral("Drug_ID")).asInteger(), 3);
    QCOMPARE(m_dataSet->recNo(), 4);
    // An unknown field throws and leaves both the order and the position as they were.
    QVERIFY_THROWS_EXCEPTION(DataError, m_dataSet->setIndexFieldNames(QStringLiteral("Nowhere")));
    QCOMPARE(m_dataSet->indexFieldNames(), QStringLiteral("Price"));
    QCOMPARE(m_dataSet->recNo(), 4);
}

void TestDataSetView::orderOnAFieldTheNewResultLacksIsDropped()
{
    // The named index reverses Price, a field the new result below lacks.
    m_dataSet->addIndex(QStringLiteral("iPrice"), QStringLiteral("Price"), QStringLiteral("Price"));
    m_dataSet->setIndexName(QStringLiteral("iPrice"));
    ResultSet other;
    other.columns = {{QStringLiteral("Drug_ID"), QStringLiteral("int")}};
    other.appendValues({2, 1});
    // Loading data without Price drops the index name instead of failing, and rows come in packet
    // order.
    m_dataSet->setData(other);
    QVERIFY(m_dataSet->active());
    QCOMPARE(m_dataSet->indexName(), QString());
    QCOMPARE(ids(*m_dataSet), (Ids{2, 1}));
}

void TestDataSetView::copyThenEdit()
{
    m_dataSet->setIndexFieldNames(QStringLiteral("Price"));
    ClientDataSet copy;
    copy.setData(m_dataSet->data());
    QCOMPARE(ids(copy), (Ids{1, 2, 3, 4, 5})); // the packet holds the rows as they came, the order is the source's

    QVERIFY(copy.locate(QStringLiteral("Drug_ID"), 2));
    copy.edit();
    copy.fieldByName(QStringLiteral("Price")).setAsFloat(9.5);
    // Loose date text is stored in the full yyyy-MM-dd form read back below.
    copy.fieldByName(QStringLiteral("ValidTime")).setAsString(QStringLiteral("2027-1-2"));
    copy.post();
    QCOMPARE(copy.fieldByName(QStringLiteral("Price")).asString(), QStringLiteral("9.5"));
    QCOMPARE(copy.fieldByName(QStringLiteral("ValidTime")).asString(), QStringLiteral("2027-01-02"));

    // The copy has no ordering, so the appended row stays last at recNo 6, and its unset Price is
    // null and reads as 0.0.
    copy.append();
    copy.fieldByName(QStringLiteral("Drug_ID")).setAsInteger(6);
    copy.fieldByName(QStringLiteral("DrugName")).setAsString(QStringLiteral("新药"));
    copy.post();
    QCOMPARE(copy.recordCount(), 6);
    QCOMPARE(copy.recNo(), 6);
    QCOMPARE(copy.fieldByName(QStringLiteral("Price")).asFloat(), 0.0);

    QVERIFY(copy.locate(QStringLiteral("Drug_ID"), 1));
    // Deleting moves the cursor to the row that followed.
    copy.deleteRecord();
    QCOMPARE(copy.fieldByName(QStringLiteral("Drug_ID")).asInteger(), 2); // the next record
    QCOMPARE(ids(copy), (Ids{2, 3, 4, 5, 6}));

    // The source keeps its own rows.
    QCOMPARE(ids(*m_dataSet), (Ids{4, 5, 2, 3, 1}));
    // Row 2 keeps Price 3.0 in the source: edits to the copy do not reach it.
    QVERIFY(m_dataSet->locate(QStringLiteral("Drug_ID"), 2));
    QCOMPARE(m_dataSet->fieldByName(QStringLiteral("Price")).asFloat(), 3.0);

    // Moving posts an edit in progress; close drops one.
    copy.first();
    copy.edit();
    copy.fieldByName(QStringLiteral("Remark")).setAsString(QStringLiteral("moved"));
    // next() while editing posts the edit, so coming back with first() shows "moved".
    copy.next();
    copy.first();
    QCOMPARE(copy.fieldByName(QStringLiteral("Remark")).asString(), QStringLiteral("moved"));
    // Once the last row is gone, eof and bof are both true.
    while (!copy.isEmpty())
        copy.deleteRecord();
    QVERIFY(copy.eof() && copy.bof());
}

void TestDataSetView::editsFollowTheOrder()
{
    m_dataSet->setIndexFieldNames(QStringLiteral("Price"));
    QCOMPARE(ids(*m_dataSet), (Ids{4, 5, 2, 3, 1}));

    // Row 5, Price 0.1, is second in the order; raising it to 100 moves it last, and the cursor
    // follows to recNo 5.
    QVERIFY(m_dataSet->locate(QStringLiteral("Drug_ID"), 5));
    m_dataSet->edit();
    m_dataSet->fieldByName(QStringLiteral("Price")).setAsFloat(100);
    m_dataSet->post();
    QCOMPARE(m_dataSet->fieldByName(QStringLiteral("Drug_ID")).asInteger(), 5); // it moved, the cursor with it
    QCOMPARE(m_dataSet->recNo(), 5);

    m_dataSet->append();
    m_dataSet->fieldByName(QStringLiteral("Drug_ID")).setAsInteger(7);
    // The text "5" is converted to a float and places the new row between 3.0 (row 2) and 7.25
    // (row 3), so it lands at recNo 3 behind rows 4 and 2.
    m_dataSet->fieldByName(QStringLiteral("Price")).setAsString(QStringLiteral("5"));
    m_dataSet->post();
    QCOMPARE(m_dataSet->fieldByName(QStringLiteral("Drug_ID")).asInteger(), 7);
    QCOMPARE(m_dataSet->recNo(), 3);
    QCOMPARE(ids(*m_dataSet), (Ids{4, 2, 7, 3, 1, 5}));
}

void TestDataSetView::refusedWritesChangeNothing()
{
    // Writing outside edit mode throws.
    QVERIFY_THROWS_EXCEPTION(DataError, m_dataSet->fieldByName(QStringLiteral("Price")).setAsFloat(1)); // not editing
    m_dataSet->edit();
    m_dataSet->fieldByName(QStringLiteral("Remark")).setAsString(QStringLiteral("changed"));
    // The decimal comma is refused; the Remark change made just before stays pending until cancel.
    QVERIFY_THROWS_EXCEPTION(DataError, m_dataSet->fieldByName(QStringLiteral("Price")).setAsString(QStringLiteral("1,5")));
    // cancel drops every pending change: row 1 keeps Price 12.5 and its null Remark.
    m_dataSet->cancel();
    QCOMPARE(m_dataSet->fieldByName(QStringLiteral("Price")).asFloat(), 12.5);
    QVERIFY(m_dataSet->fieldByName(QStringLiteral("Remark")).isNull());
    QVERIFY_THROWS_EXCEPTION(DataError, m_dataSet->fieldByName(QStringLiteral("Nowhere")));
    // After close both field access and data() throw.
    m_dataSet->close();
    QVERIFY_THROWS_EXCEPTION(DataError, m_dataSet->fieldByName(QStringLiteral("Price")));
    QVERIFY_THROWS_EXCEPTION(DataError, m_dataSet->data());
}

void TestDataSetView::sumOverTheRowsShown()
{
    // The field name ignores case, and row 4's null Price adds 0.
    QCOMPARE(m_dataSet->sum(QStringLiteral("price")), 12.5 + 3.0 + 7.25 + 0.1); // null counts as 0
    QVERIFY(m_dataSet->locate(QStringLiteral("Drug_ID"), 1));
    m_dataSet->deleteRecord();
    // Only rows the dataset still holds are summed: row 1's 12.5 is gone.
    QCOMPARE(m_dataSet->sum(QStringLiteral("Price")), 3.0 + 7.25 + 0.1);
    // After the delete the first row is row 2, so its 3.0 is replaced by 2.
    m_dataSet->first();
    m_dataSet->edit();
    m_dataSet->fieldByName(QStringLiteral("Price")).setAsFloat(2);
    m_dataSet->post();
    QCOMPARE(m_dataSet->sum(QStringLiteral("Price")), 2.0 + 7.25 + 0.1);
    QVERIFY_THROWS_EXCEPTION(DataError, m_dataSet->sum(QStringLiteral("DrugNo"))); // texts that are no numbers
}

QWN_TEST_GUILESS_MAIN(TestDataSetView)
#include "tst_datasetview.moc"
