/*
 * Drives TfrmBasicInfoOther, a tabbed window with one SmallListTab per list table, through its
 * widgets: switching tabs, clicking grid rows, typing into the name box and pressing a tab's
 * buttons. SmallListWindow seeds an account set with known conclusions and areas, opens the
 * window, and offers helpers that find buttons by name and read a table back by SQL. A new
 * ScriptedAnswerer is made for every test in init, so each test sees only its own message boxes
 * and can script the answer to the next one. Checks look both at the window (its list's command
 * text, grid rows, boxes) and at the database.
 */
#include "data/ClientDataSet.h"
#include "masterdata/SmallListTab.h"
#include "masterdata/TfrmBasicInfoOther.h"
#include "platform/grid/DataGrid.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/KeyTyping.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/support/GuardedTest.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace qwn;

namespace {

// The window over an account set whose conclusions are 合格 and 不合格 and whose areas are 北京.
struct SmallListWindow
{
    SmallListWindow()
    {
        // Seeding happens before the window is built, so its first listing already holds these
        // rows; 不合格 is stored with a trailing blank to show the window trims it while the table
        // keeps it.
        for (const char *statement : {"delete from Conclusion", // a new set's own, written here with a trailing blank
                                      "insert into Conclusion (Name,PY_Code) values ('合格','HG')",
                                      "insert into Conclusion (Name,PY_Code) values ('不合格 ','BHG')",
                                      "insert into Area (Name,PY_Code) values ('北京','BJ')"})
            set.connection().execute(QStringLiteral("UserQry"), QString::fromUtf8(statement));
        window = std::make_unique<TfrmBasicInfoOther>(set.connection());
        window->resize(900, 600);
        window->show();
        // QVERIFY returns from the constructor only, so a window that never shows fails the test
        // while w is still built.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    SmallListTab *showTab(int index)
    {
        window->pages()->setCurrentIndex(index);
        return window->tab(index);
    }

    void press(SmallListTab *tab, const char *role)
    {
        // A tab's buttons are named after the tab: the prefix TabSheet (8 characters) is dropped
        // and the role appended, so a tab named TabSheetX gives XAdd for role "Add".
        const QString name = tab->objectName().mid(int(qstrlen("TabSheet"))) + QLatin1String(role);
        auto *button = tab->findChild<QPushButton *>(name);
        // The message names the button that was looked for, so a missing one is easy to find.
        QVERIFY2(button, qPrintable(name));
        button->click();
    }

    void clickRow(SmallListTab *tab, int row)
    {
        DataGrid *grid = tab->grid();
        // Clicks the centre of the row's first cell, as a user would, so the tab's row-click
        // handling runs.
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    QStringList names(const QString &table)
    {
        // Ordered by F_ID, so rows come back in the order they were inserted: 合格 before 不合格.
        const ResultSet rows = set.connection().query(QStringLiteral("UserQry"),
                                                      QStringLiteral("Select Name from ") + table + QStringLiteral(" order by F_ID"));
        QStringList result;
        for (int row = 0; row < rows.rowCount(); ++row)
            result << rows.value(row, 0).toString();
        return result;
    }

    test::AccountSetFixture set;
    std::unique_ptr<TfrmBasicInfoOther> window;
};

} // namespace

class TestSmallListWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A fresh answerer per test and its reset in cleanup keep scripted answers and recorded
    // messages from leaking between tests.
    void init() { m_messages = std::make_unique<test::ScriptedAnswerer>(); }
    void cleanup() { m_messages.reset(); }

    void opensOnTheFirstTab();
    void tabChangeListsThatTable();
    void clickedRowAndTypedName();
    void addRefusesAnExistingName();
    void deleteAsksAndReloadsEitherWay_data();
    void deleteAsksAndReloadsEitherWay();

private:
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
};

void TestSmallListWindow::opensOnTheFirstTab()
{
    SmallListWindow w;
    QCOMPARE(w.window->windowTitle(), QStringLiteral("其它信息设置"));
    QCOMPARE(w.window->pages()->currentIndex(), 0);
    // The first tab lists the DoWay table, which shows in the shared list's command text.
    QCOMPARE(w.window->list()->commandText(), QStringLiteral("Select * from DoWay"));
    // The snapshot of the opened window must match the stored golden text file.
    test::compareWithGolden(test::windowSnapshot(w.window.get()), QStringLiteral("tests/masterdata/golden/smalllists.txt"));
}

void TestSmallListWindow::tabChangeListsThatTable()
{
    SmallListWindow w;
    SmallListTab *conclusions = w.showTab(1);
    QCOMPARE(w.window->list()->commandText(), QStringLiteral("Select * from Conclusion"));
    // The conclusions tab lists the two seeded rows.
    QCOMPARE(conclusions->grid()->model()->rowCount(), 2);
    // Text typed here is dropped when the tab is left: after coming back the name box is empty.
    conclusions->nameBox()->setText(QStringLiteral("待定"));
    SmallListTab *payWays = w.showTab(4);
    QCOMPARE(w.window->list()->commandText(), QStringLiteral("Select * from PayWay"));
    // The PayWay tab has no code box, so codeBox returns null.
    QVERIFY(!payWays->codeBox());
    w.showTab(1);
    QVERIFY(conclusions->nameBox()->text().isEmpty());
    // Returning to the tab lists the conclusions again, so the grid still shows both rows.
    QCOMPARE(conclusions->grid()->model()->rowCount(), 2);
}

void TestSmallListWindow::clickedRowAndTypedName()
{
    SmallListWindow w;
    SmallListTab *conclusions = w.showTab(1);
    w.clickRow(conclusions, 1);
    // Row 1 is the stored 不合格 with its trailing blank; the name box shows it trimmed.
    QCOMPARE(conclusions->nameBox()->text(), QStringLiteral("不合格"));
    QCOMPARE(conclusions->codeBox()->text(), QStringLiteral("BHG"));

    conclusions->nameBox()->clear();
    // The code box follows the typed name, here JBHG for the name and its trailing blank.
    test::typeText(conclusions->nameBox(), QStringLiteral("基本合格 "));
    QCOMPARE(conclusions->codeBox()->text(), QStringLiteral("JBHG"));
    QTest::keyClick(conclusions->nameBox(), Qt::Key_Backspace);
    QTest::keyClick(conclusions->nameBox(), Qt::Key_Backspace);
    // Two backspaces drop the trailing blank and the last character, and the code follows: JBHG
    // becomes JBH.
    QCOMPARE(conclusions->codeBox()->text(), QStringLiteral("JBH"));
}

void TestSmallListWindow::addRefusesAnExistingName()
{
    SmallListWindow w;
    SmallListTab *conclusions = w.showTab(1);
    conclusions->nameBox()->setText(QStringLiteral("合格"));
    w.press(conclusions, "Add");
    // Adding a name the conclusions already hold shows one message and writes nothing, so the
    // table keeps its two rows.
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("[合格]已经存在！")});
    QCOMPARE(w.names(QStringLiteral("Conclusion")).size(), 2);

    // Another list takes the name; the boxes empty and the list shows it.
    SmallListTab *areas = w.showTab(2);
    areas->nameBox()->setText(QStringLiteral("合格"));
    areas->codeBox()->setText(QStringLiteral("HG"));
    w.press(areas, "Add");
    // The areas table, seeded with 北京, takes 合格 because names are checked per table.
    QCOMPARE(w.names(QStringLiteral("Area")), (QStringList{QStringLiteral("北京"), QStringLiteral("合格")}));
    QVERIFY(areas->nameBox()->text().isEmpty());
    QCOMPARE(areas->grid()->model()->rowCount(), 2);
    // Only the one message from the refused add was shown in the whole test.
    QCOMPARE(m_messages->shown().size(), 1);
}

void TestSmallListWindow::deleteAsksAndReloadsEitherWay_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("left");
    // With OK the trailing-blank row 不合格 is deleted; with Cancel both seeded rows stay, blank
    // included.
    QTest::newRow("OK") << int(MsgOk) << QStringList{QStringLiteral("合格")};
    QTest::newRow("cancel") << int(MsgCancel) << QStringList{QStringLiteral("合格"), QStringLiteral("不合格 ")};
}

void TestSmallListWindow::deleteAsksAndReloadsEitherWay()
{
    QFETCH(int, answer);
    QFETCH(QStringList, left);
    SmallListWindow w;
    SmallListTab *conclusions = w.showTab(1);
    w.clickRow(conclusions, 1);
    QCOMPARE(conclusions->nameBox()->text(), QStringLiteral("不合格"));
    // The answer is scripted before the press, since the question is asked in a modal box.
    m_messages->answer(answer);
    w.press(conclusions, "Delete");
    // The question quotes the name as the box shows it, trimmed.
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("你真的要删除[不合格]吗？")});
    QCOMPARE(m_messages->last().caption(), QStringLiteral("警告"));
    QCOMPARE(m_messages->last().request.icon, MessageIcon::Warning);
    QCOMPARE(m_messages->last().request.buttons, MessageButtons::OkCancel);
    QCOMPARE(w.names(QStringLiteral("Conclusion")), left);
    // Reloaded: the boxes are empty and the grid shows what the table holds.
    QVERIFY(conclusions->nameBox()->text().isEmpty());
    // The grid is reloaded whether or not the row was deleted, so its row count matches what the
    // table holds.
    QCOMPARE(conclusions->grid()->model()->rowCount(), left.size());
}

QWN_TEST_MAIN(TestSmallListWindow)
#include "tst_smalllistwindow.moc"
