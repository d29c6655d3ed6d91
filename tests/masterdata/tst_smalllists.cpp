/*
 * Tests SmallList, which adds, renames and deletes entries of one small named list table, against
 * a fresh account set. Each test builds a ClientDataSet that SmallList lists into, writes through
 * SmallList, and then reads the table back by plain SQL in namesIn, so the checks do not rest on
 * what the dataset shows. The tests call reload before currentName, change or removeCurrent so the
 * shared dataset holds the rows just written. keepsEachList runs once for every entry of
 * smallListTables() and pairs it with the next table, so a name held by one table is shown not to
 * block another.
 */
#include "data/ClientDataSet.h"
#include "masterdata/SmallList.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

namespace {

// The names a table holds, in key order.
QStringList namesIn(SocketConnection &connection, const SmallListTable &table)
{
    // Sorted by the table's key field, so rows come back in the order they were stored: 现金, added
    // before 支票, comes first.
    const ResultSet rows = connection.query(QStringLiteral("UserQry"), QStringLiteral("Select ") + table.nameField
                                                                           + QStringLiteral(" from ") + table.table
                                                                           + QStringLiteral(" order by ") + table.keyField);
    QStringList names;
    for (int row = 0; row < rows.rowCount(); ++row)
        names << rows.value(row, 0).toString();
    return names;
}

// Empties a list: a new set holds some entries already (the conclusions 合格 and 不合格).
void empty(SocketConnection &connection, const SmallListTable &table)
{
    // Without a where clause every row goes, so the counts below start from zero.
    connection.execute(QStringLiteral("UserQry"), QStringLiteral("delete from ") + table.table);
}

// QVERIFY returns from this helper only, so on failure the test is marked failed but the caller
// goes on.
void moveTo(ClientDataSet &list, const SmallListTable &table, const QString &name)
{
    QVERIFY(list.locate(table.nameField, name));
}

} // namespace

class TestSmallLists : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keepsEachList_data();
    void keepsEachList();
    void blankInputWritesNothing();
    void quotesInNamesAreText();
};

void TestSmallLists::keepsEachList_data()
{
    QTest::addColumn<int>("index");
    // One data row per table, tagged with its table name; only the index goes in the column, and
    // the test looks the table up again.
    for (int i = 0; i < smallListTables().size(); ++i)
        QTest::newRow(qPrintable(smallListTables().at(i).table)) << i;
}

void TestSmallLists::keepsEachList()
{
    QFETCH(int, index);
    const SmallListTable table = smallListTables().at(index);
    // Another list, which must not stop a name of this one.
    const SmallListTable other = smallListTables().at((index + 1) % smallListTables().size());
    test::AccountSetFixture set;
    empty(set.connection(), table);
    empty(set.connection(), other);
    // Both lists share one dataset, as the reload and recordCount checks below rely on.
    ClientDataSet shared(&set.connection(), QStringLiteral("CommandQuery"));
    SmallList list(shared, set.connection(), table);
    SmallList neighbour(shared, set.connection(), other);

    // The neighbour takes 现金 first, so the next add succeeding shows duplicates are looked for in
    // one table only.
    QCOMPARE(neighbour.add(QStringLiteral("现金"), QStringLiteral("XJ")), SmallList::AddOutcome::Added);
    // Blanks around name and code are trimmed: the table then holds plain 现金, and the third add of
    // 现金 is refused as AlreadyThere.
    QCOMPARE(list.add(QStringLiteral("  现金 "), QStringLiteral(" XJ ")), SmallList::AddOutcome::Added);
    QCOMPARE(list.add(QStringLiteral("支票"), QStringLiteral("ZP")), SmallList::AddOutcome::Added);
    QCOMPARE(list.add(QStringLiteral("现金"), QStringLiteral("XJ")), SmallList::AddOutcome::AlreadyThere);
    QCOMPARE(namesIn(set.connection(), table), (QStringList{QStringLiteral("现金"), QStringLiteral("支票")}));

    list.reload();
    // Two rows, not three, so reload lists only this table, not the neighbour's 现金.
    QCOMPARE(shared.recordCount(), 2);
    moveTo(shared, table, QStringLiteral("支票"));
    QCOMPARE(list.currentName(), QStringLiteral("支票"));
    // Tables without a code column give an empty code instead of ZP.
    QCOMPARE(list.currentCode(), table.hasCode() ? QStringLiteral("ZP") : QString());

    // A change to the name of another entry is saved.
    QVERIFY(list.change(QStringLiteral("现金"), QStringLiteral("XJ")));
    // Renaming the current row, 支票, to a name another row holds is not refused, so the table now
    // holds 现金 twice.
    QCOMPARE(namesIn(set.connection(), table), (QStringList{QStringLiteral("现金"), QStringLiteral("现金")}));

    list.reload();
    // Removes whichever row reload made current; the neighbour table keeps its own 现金.
    QVERIFY(list.removeCurrent());
    QCOMPARE(namesIn(set.connection(), table), QStringList{QStringLiteral("现金")});
    QCOMPARE(namesIn(set.connection(), other), QStringList{QStringLiteral("现金")});
    if (table.hasCode()) {
        const ResultSet codes = set.connection().query(QStringLiteral("UserQry"),
                                                       QStringLiteral("Select PY_Code from ") + table.table);
        QCOMPARE(codes.value(0, 0).toString(), QStringLiteral("XJ"));
    }
}

void TestSmallLists::blankInputWritesNothing()
{
    test::AccountSetFixture set;
    // Table 1 is emptied so change and removeCurrent meet a list with no rows.
    empty(set.connection(), smallListTables().at(1));
    ClientDataSet shared(&set.connection(), QStringLiteral("CommandQuery"));
    SmallList list(shared, set.connection(), smallListTables().at(1));
    list.reload();
    // An empty list: change and delete have no row to act on.
    QVERIFY(!list.change(QStringLiteral("结论"), QString()));
    QVERIFY(!list.removeCurrent());
    // A name of blanks only counts as no name, even with a code given.
    QCOMPARE(list.add(QStringLiteral("   "), QStringLiteral("X")), SmallList::AddOutcome::NothingToAdd);

    QCOMPARE(list.add(QStringLiteral("合格"), QStringLiteral("HG")), SmallList::AddOutcome::Added);
    list.reload();
    // A blank new name is refused on change as well, and the stored 合格 stays as it was.
    QVERIFY(!list.change(QStringLiteral("  "), QStringLiteral("HG")));
    QCOMPARE(namesIn(set.connection(), list.table()), QStringList{QStringLiteral("合格")});
}

void TestSmallLists::quotesInNamesAreText()
{
    test::AccountSetFixture set;
    ClientDataSet shared(&set.connection(), QStringLiteral("CommandQuery"));
    SmallList list(shared, set.connection(), smallListTables().at(2));
    // The name holds quotes and text shaped like a statement; the checks below show it is stored
    // verbatim and the table keeps its other row.
    const QString name = QStringLiteral("O'Neil'); delete from Area; --");
    QCOMPARE(list.add(QStringLiteral("北京"), QStringLiteral("BJ")), SmallList::AddOutcome::Added);
    QCOMPARE(list.add(name, QStringLiteral("O'")), SmallList::AddOutcome::Added);
    // The same quoted name is matched as text when looking for duplicates, so the second add is
    // AlreadyThere.
    QCOMPARE(list.add(name, QStringLiteral("O'")), SmallList::AddOutcome::AlreadyThere);
    QCOMPARE(namesIn(set.connection(), list.table()), (QStringList{QStringLiteral("北京"), name}));
}

QWN_TEST_GUILESS_MAIN(TestSmallLists)
#include "tst_smalllists.moc"
