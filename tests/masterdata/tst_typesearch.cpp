/*
 * Exercises TfrmTypeSearch, a three-level category picker over DrugType, DrugType1 and DrugType2.
 * The account set is built and filled once for the whole test case, while init gives each test a
 * freshly shown picker and message recorder, so a choice or close in one test cannot carry over.
 * Tests click rows in the level grids to check that lower levels follow the selected parent,
 * double-click to choose, and then read the dialog result and the CategoryChoice the picker
 * reports.
 */
#include "data/ClientDataSet.h"
#include "masterdata/CategoryChoice.h"
#include "masterdata/TfrmTypeSearch.h"
#include "platform/grid/DataGrid.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

namespace {

// Two first-level categories; 01 has the children 01 and 02, and 01/02 the grandchild 01. A
// grandchild of another parent with the same child code must not show under 01/02.
void fillCategories(SocketConnection &connection)
{
    // 西药 has a trailing blank and 水溶性 a leading one; the chosen names come back trimmed. The last
    // row has son_CodeID 02 under parent 02, so it must not appear under 01/02.
    for (const char *statement :
         {"insert into DrugType (CodeID, Name) values ('01', '西药 ')", "insert into DrugType (CodeID, Name) values ('02', '中药')",
          "insert into DrugType1 (CodeID, parent_CodeID, Name) values ('01', '01', '抗生素')",
          "insert into DrugType1 (CodeID, parent_CodeID, Name) values ('02', '01', '维生素')",
          "insert into DrugType1 (CodeID, parent_CodeID, Name) values ('01', '02', '饮片')",
          "insert into DrugType2 (CodeID, parent_CodeID, son_CodeID, Name) values ('01', '01', '02', ' 水溶性')",
          "insert into DrugType2 (CodeID, parent_CodeID, son_CodeID, Name) values ('09', '02', '02', '别家的孙类')"})
        connection.execute(QStringLiteral("UserQry"), QString::fromUtf8(statement));
}

void doubleClickRow(DataGrid *grid, int row)
{
    // The click selects the row before the double click arrives at the same point.
    const QPoint centre = grid->visualRect(grid->model()->index(row, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
}

void selectRow(DataGrid *grid, int row)
{
    // A real click, so the reload of lower levels is set off the way a user's selection would set
    // it off.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
}

} // namespace

class TestTypeSearch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_set = std::make_unique<test::AccountSetFixture>();
        fillCategories(m_set->connection());
    }
    void cleanupTestCase() { m_set.reset(); }
    void init()
    {
        m_messages = std::make_unique<test::ScriptedAnswerer>();
        // Shown and exposed before any test, because visualRect needs a laid-out view to give
        // click points.
        m_picker = std::make_unique<TfrmTypeSearch>(m_set->connection());
        m_picker->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_picker.get()));
    }
    void cleanup()
    {
        // The picker goes before the answerer, so nothing it does while closing escapes the
        // recorder.
        m_picker.reset();
        m_messages.reset();
    }

    void levelsFollowTheirParents();
    void doubleClickChooses_data();
    void doubleClickChooses();
    void doubleClickOnAnEmptyLevel();
    void closesOnlyThroughAChoiceOrCancel();

private:
    std::unique_ptr<test::AccountSetFixture> m_set;
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
    std::unique_ptr<TfrmTypeSearch> m_picker;
};

void TestTypeSearch::levelsFollowTheirParents()
{
    QCOMPARE(m_picker->windowTitle(), QStringLiteral("种类查询"));
    // At the start the first rows are current: level 2 lists 01's two children and level 3 is
    // empty.
    QCOMPARE(m_picker->grid(1)->model()->rowCount(), 2);
    QCOMPARE(m_picker->grid(2)->model()->rowCount(), 2);
    QCOMPARE(m_picker->grid(3)->model()->rowCount(), 0); // 01/01 has no grandchildren
    // Choosing 维生素 (01/02) lists its one grandchild, 水溶性, but not the one under parent 02.
    selectRow(m_picker->grid(2), 1);
    QCOMPARE(m_picker->grid(3)->model()->rowCount(), 1);
    // Choosing 中药 leaves its one child 饮片 and empties level 3.
    selectRow(m_picker->grid(1), 1);
    QCOMPARE(m_picker->grid(2)->model()->rowCount(), 1);
    QCOMPARE(m_picker->grid(3)->model()->rowCount(), 0);
    // The golden snapshot is taken in the state left by the clicks above.
    test::compareWithGolden(test::windowSnapshot(m_picker.get()), QStringLiteral("tests/masterdata/golden/typesearch.txt"));
    QVERIFY(m_messages->shown().isEmpty());
}

void TestTypeSearch::doubleClickChooses_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("results"); // code, path, the three names
    QTest::newRow("level 1") << 1 << QStringList{QStringLiteral("01"), QStringLiteral("西药"), QStringLiteral("西药"), QString(), QString()};
    QTest::newRow("level 2") << 2
                             << QStringList{QStringLiteral("0102"), QStringLiteral("西药/维生素"), QStringLiteral("西药"),
                                            QStringLiteral("维生素"), QString()};
    QTest::newRow("level 3") << 3
                             << QStringList{QStringLiteral("010201"), QStringLiteral("西药/维生素/水溶性"), QStringLiteral("西药"),
                                            QStringLiteral("维生素"), QStringLiteral("水溶性")};
}

void TestTypeSearch::doubleClickChooses()
{
    QFETCH(int, level);
    QFETCH(QStringList, results);
    // Levels 2 and 3 need 维生素 selected; level 2 then double-clicks that row (row 1), the other
    // levels row 0.
    if (level >= 2)
        selectRow(m_picker->grid(2), 1);
    doubleClickRow(m_picker->grid(level), 0 + (level == 2 ? 1 : 0));
    QCOMPARE(m_picker->result(), int(QDialog::Accepted));
    QVERIFY(!m_picker->isVisible());
    const std::optional<CategoryChoice> picked = m_picker->picked();
    QVERIFY(picked);
    // The code joins each level's code, so level 3 gives 01+02+01 = 010201; the path joins the
    // names with '/', and levels below the chosen one are empty.
    QCOMPARE((QStringList{picked->code, picked->path, picked->level1, picked->level2, picked->level3}), results);
}

void TestTypeSearch::doubleClickOnAnEmptyLevel()
{
    QCOMPARE(m_picker->grid(3)->model()->rowCount(), 0);
    // Double-clicking an empty grid chooses nothing and leaves the picker open.
    QTest::mouseDClick(m_picker->grid(3)->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(m_picker->isVisible());
    QVERIFY(!m_picker->picked());
}

void TestTypeSearch::closesOnlyThroughAChoiceOrCancel()
{
    // close() returns false because the close is refused; only a choice or Escape ends the dialog.
    QVERIFY(!m_picker->close()); // the title bar's close and Alt+F4
    QVERIFY(m_picker->isVisible());
    QVERIFY(!m_picker->picked());

    QTest::keyClick(m_picker.get(), Qt::Key_Escape);
    QVERIFY(!m_picker->isVisible());
    QCOMPARE(m_picker->result(), int(QDialog::Rejected));
    QVERIFY(!m_picker->picked());
}

QWN_TEST_MAIN(TestTypeSearch)
#include "tst_typesearch.moc"
