/*
 * Tests the operation-log viewer from end to end. A LogViewer fixture writes four log rows into a
 * fresh account set, builds a window context over a shown MDI area, and opens the viewer through
 * the registry's "查看日志" command. The tests read the viewer's dataset column by column, inspect its
 * grid titles and footer, trigger its actions by object name, and check which messages the
 * ScriptedAnswerer recorded. Each slot builds its own LogViewer, so every test starts from the
 * same four rows. init and cleanup give each slot a fresh answerer.
 */
#include "tests/support/AccountSetFixture.h"
#include "data/ClientDataSet.h"
#include "common/login/LoginState.h"
#include "common/OperationLog.h"
#include "tests/support/ScriptedAnswerer.h"
#include "platform/grid/DataGrid.h"
#include "app/admin/TfrmOperLog.h"
#include "common/widgets/WindowModes.h"
#include "app/ShellWindows.h"
#include "app/windows/ShellWindowRegistry.h"
#include "tests/support/GuardedTest.h"

#include <QAction>
#include <QHeaderView>
#include <QMdiArea>
#include <QTableView>
#include <QTest>

using namespace qwn;

namespace {

// The log viewer as the menu opens it, over an account set whose log holds four rows.
struct LogViewer
{
    // The rows are written before any window exists, so the viewer's first load sees all four. The
    // first and last rows use the default weight; the middle two pass Light and Medium. Insertion
    // order matters to the tests: UserName reads 甲, 甲, 乙, 乙.
    LogViewer()
    {
        SocketConnection &c = set.connection();
        writeOperationLog(c, QStringLiteral("甲"), QStringLiteral("登入系统!"));
        writeOperationLog(c, QStringLiteral("甲"), QStringLiteral("删除了销售记录：LS1"), LogWeight::Light);
        writeOperationLog(c, QStringLiteral("乙"), QStringLiteral("更改了购进记录信息：CR1"), LogWeight::Medium);
        writeOperationLog(c, QStringLiteral("乙"), QStringLiteral("未删除任何东西"));

        login = set.login();
        // Sets all 74 positions of the rights string to 'Y', so no menu flag the command checks is
        // missing.
        login.FUserMenuRights = QString(74, QLatin1Char('Y'));
        area.resize(1000, 700);
        area.show();
        // The context holds raw pointers into this fixture and its account set, so an opened
        // viewer must not outlive the fixture. The login is a copy taken above, so a test may
        // change its flags after construction, as long as it does so before open().
        context.mdiArea = &area;
        context.owner = &area;
        context.login = &login;
        context.connection = &c;
        context.modes = &modes;
        // Registers the shell windows so that the "查看日志" key resolves to a window factory.
        registerAllWindows(registry);
    }

    // Returns null when the registry reports Failed. Any other result falls through to a lookup of
    // the area's subwindows by object name, which also yields null if no frmOperLog window is
    // there or the widget found is not a TfrmOperLog.
    TfrmOperLog *open()
    {
        if (registry.open(QStringLiteral("查看日志"), context) == WindowRegistry::Result::Failed)
            return nullptr;
        return qobject_cast<TfrmOperLog *>(ShellWindowRegistry::findWindow(&area, QStringLiteral("frmOperLog")));
    }

    // Members are built in declaration order and torn down in reverse. The MDI area and its
    // windows therefore go before the account set whose connection they use, and the set exists
    // before login copies from it.
    test::AccountSetFixture set;
    LoginState login;
    QMdiArea area;
    WindowModes modes;
    WindowContext context;
    ShellWindowRegistry registry;
};

// Fires a window action as a menu or toolbar would. The name must match a QAction child of the
// window.
void trigger(TfrmOperLog *window, const char *action)
{
    window->findChild<QAction *>(QLatin1String(action))->trigger();
}

// Collects one field's display text for every record of the viewer's dataset, in record order.
// Right after opening, UserName gives 甲, 甲, 乙, 乙. It reads the dataset rather than the grid, so
// the tests rely on filtering and ordering being applied to the dataset itself.
QStringList column(TfrmOperLog *window, const QString &field)
{
    QStringList values;
    ClientDataSet *list = window->list();
    const int index = list->fieldIndex(field);
    for (int row = 0; row < list->recordCount(); ++row)
        values << list->text(row, index);
    return values;
}

} // namespace

class TestOperLogWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A fresh answerer per slot, so shown() and texts() hold only the messages of that test.
    void init() { m_messages = std::make_unique<test::ScriptedAnswerer>(); }
    void cleanup() { m_messages.reset(); }

    void listsTheLogWithItsColumns();
    void filters_data();
    void filters();
    void clearing_data();
    void clearing();

private:
    std::unique_ptr<test::ScriptedAnswerer> m_messages;
};

// Covers the first load, the visible column titles, the footer, a refresh and header-click
// ordering. It ends by checking that no message box appeared at any point.
void TestOperLogWindow::listsTheLogWithItsColumns()
{
    LogViewer viewer;
    TfrmOperLog *window = viewer.open();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("查看日志"));
    QCOMPARE(column(window, QStringLiteral("UserName")),
             (QStringList{QStringLiteral("甲"), QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("乙")}));
    // Compared by ending only, so any text the log stores before the memo does not matter.
    QVERIFY(column(window, QStringLiteral("Memo")).constFirst().endsWith(QStringLiteral("登入系统!")));

    DataGrid *grid = window->grid();
    QStringList titles;
    // Hidden columns are skipped, so only the three visible titles are compared.
    for (int section = 0; section < grid->model()->columnCount(); ++section) {
        if (!grid->isColumnHidden(section))
            titles << grid->model()->headerData(section, Qt::Horizontal).toString();
    }
    QCOMPARE(titles, (QStringList{QStringLiteral("序号"), QStringLiteral("操作用户"), QStringLiteral("操作信息")}));
    QCOMPARE(grid->model()->rowCount(), 4);
    // Footer row 0 carries the "合计" label under AutoIndex and the record count, 4, under UserName.
    QCOMPARE(grid->footerText(0, grid->columnOfField(QStringLiteral("AutoIndex"))), QStringLiteral("合计"));
    QCOMPARE(grid->footerText(0, grid->columnOfField(QStringLiteral("UserName"))), QStringLiteral("4"));

    // A row written after the window opened shows after 刷新.
    writeOperationLog(viewer.set.connection(), QStringLiteral("丙"), QStringLiteral("登入系统!"));
    trigger(window, "actRefresh");
    QCOMPARE(grid->model()->rowCount(), 5);
    QCOMPARE(column(window, QStringLiteral("UserName")).constLast(), QStringLiteral("丙"));

    // A click on a title orders by that column; a second click turns the order round.
    const QStringList inserted = column(window, QStringLiteral("UserName"));
    const int user = grid->columnOfField(QStringLiteral("UserName"));
    // Emitting the header's signal directly stands in for a mouse click on the title.
    grid->horizontalHeader()->sectionClicked(user);
    const QStringList ordered = column(window, QStringLiteral("UserName"));
    // Only a change from insertion order is required, not any particular order.
    QVERIFY(ordered != inserted);
    grid->horizontalHeader()->sectionClicked(user);
    QStringList reversed = column(window, QStringLiteral("UserName"));
    // Reversing the second click's result must give the first, so the second click orders the same
    // five rows the other way round.
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(reversed, ordered);
    QVERIFY(m_messages->shown().isEmpty());
}

// Each row names an action and the users whose rows remain after it. For actOnlyDeletions, both
// "删除了销售记录：LS1" (甲) and "未删除任何东西" (乙) contain "删除", so one row of each user stays.
void TestOperLogWindow::filters_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("users");
    // "删除" counts anywhere in the memo, inside other words too.
    QTest::newRow("仅删除操作") << QStringLiteral("actOnlyDeletions") << QStringList{QStringLiteral("甲"), QStringLiteral("乙")};
    // Only the row written as "更改了购进记录信息：CR1" by 乙 is expected.
    QTest::newRow("仅更改操作") << QStringLiteral("actOnlyChanges") << QStringList{QStringLiteral("乙")};
    QTest::newRow("全部") << QStringLiteral("actAll")
                          << QStringList{QStringLiteral("甲"), QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("乙")};
}

// Both lists are sorted, so row order is ignored but duplicates still count. For 全部, each list
// holds two 甲 and two 乙.
void TestOperLogWindow::filters()
{
    QFETCH(QString, action);
    QFETCH(QStringList, users);
    LogViewer viewer;
    // Filtering is open to every user who may open the viewer.
    viewer.login.FIsAdmin = false;
    TfrmOperLog *window = viewer.open();
    trigger(window, action.toLatin1().constData());
    QStringList shown = column(window, QStringLiteral("UserName"));
    shown.sort();
    users.sort();
    QCOMPARE(shown, users);
    // The grid's row count must match the dataset, so the filter reaches the view as well.
    QCOMPARE(window->grid()->model()->rowCount(), users.size());
}

// An answer of -1 means no answer is scripted, because a non-administrator only sees the refusal.
// usersAfter is the log's content afterwards; a confirmed clear leaves the single row written by
// the clearing user.
void TestOperLogWindow::clearing_data()
{
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("usersAfter");

    const QStringList untouched = {QStringLiteral("甲"), QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("乙")};
    QTest::newRow("not an administrator") << false << -1
                                          << QStringList{QStringLiteral("对不起!,只有高级管理员有权,你无权操作!")} << untouched;
    QTest::newRow("administrator cancels") << true << int(MsgCancel) << QStringList{QStringLiteral("你确实要清除所有的日志？")}
                                           << untouched;
    QTest::newRow("administrator confirms") << true << int(MsgOk) << QStringList{QStringLiteral("你确实要清除所有的日志？")}
                                            << QStringList{QStringLiteral("系统管理员")};
}

void TestOperLogWindow::clearing()
{
    QFETCH(bool, administrator);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, usersAfter);
    LogViewer viewer;
    viewer.login.FIsAdmin = administrator;
    // The user name is set so the row written by the clear is attributed to 系统管理员, which the
    // confirming row expects.
    viewer.login.FUserName = QStringLiteral("系统管理员");
    TfrmOperLog *window = viewer.open();
    // An answer is queued only for rows that expect the question box.
    if (answer >= 0)
        m_messages->answer(answer);
    trigger(window, "actClearLog");

    QCOMPARE(m_messages->texts(), messages);
    // Caption and icon are checked only for administrator rows, whose last message is the
    // question.
    if (administrator) {
        QCOMPARE(m_messages->last().caption(), QStringLiteral("注意"));
        QCOMPARE(m_messages->last().request.icon, MessageIcon::Question);
    }
    QCOMPARE(column(window, QStringLiteral("UserName")), usersAfter);
    // A single remaining row means the clear happened; its memo must record it.
    if (usersAfter.size() == 1)
        QVERIFY(column(window, QStringLiteral("Memo")).constFirst().endsWith(QStringLiteral("★★★清除了日志文件,可能是为掩盖罪行★★★")));
    // What the viewer shows is what the log holds.
    ClientDataSet log(&viewer.set.connection(), QStringLiteral("UserQry"));
    log.setCommandText(QStringLiteral("Select * from Operlog"));
    log.open();
    QCOMPARE(log.recordCount(), usersAfter.size());
}

QWN_TEST_MAIN(TestOperLogWindow)
#include "tst_operlogwindow.moc"
