#include "app/ShellWindows.h"
#include "app/TfrmMain.h"
#include "app/windows/MenuItemTable.h"
#include "app/windows/ShellWindowRegistry.h"
#include "tests/support/TestAppPath.h"
#include "tests/support/GuardedTest.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>

using namespace qwn;

// The main menu, the menu commands with their right flags, and the registered windows are three
// tables keyed by captions and class names; these tests keep them in step.
class TestWindowTables : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void menuItemsAndCommandsAgree();
    void commandFlagsAreTheirItemsFlags();
    void everyCommandOpensARegisteredWindow();
};

namespace {

void collectLeaves(const QMenu *menu, QList<QAction *> &leaves)
{
    for (QAction *a : menu->actions()) {
        if (a->menu())
            collectLeaves(a->menu(), leaves);
        else if (!a->isSeparator())
            leaves << a;
    }
}

QList<QAction *> menuLeaves(const TfrmMain &main)
{
    QList<QAction *> leaves;
    for (const QAction *top : main.menuBar()->actions())
        collectLeaves(top->menu(), leaves);
    return leaves;
}

// The flag of the business item that holds the action, itself or through its sub-menus; 0 when
// it lies outside the business items.
int flagOf(const TfrmMain &main, const QAction *action)
{
    const QList<QAction *> &items = main.businessItems();
    for (int k = 0; k < items.size(); ++k) {
        if (items.at(k) == action)
            return k + 1;
        if (const QMenu *sub = items.at(k)->menu()) {
            QList<QAction *> leaves;
            collectLeaves(sub, leaves);
            if (leaves.contains(action))
                return k + 1;
        }
    }
    return 0;
}

QAction *leafWithText(const TfrmMain &main, const QString &text)
{
    for (QAction *a : menuLeaves(main))
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

void TestWindowTables::menuItemsAndCommandsAgree()
{
    test::TestAppPath home;
    TfrmMain main;
    // Every item that the main window leaves to the registry has a command...
    for (const QAction *a : menuLeaves(main)) {
        const QString handler = a->property("handler").toString();
        if (handler.isEmpty() || main.hasOwnHandler(handler))
            continue;
        QVERIFY2(menuCommand(a->text()), qPrintable(a->text() + QStringLiteral(" opens nothing")));
    }
    // ...and every command an item.
    for (const MenuCommand &command : menuItemTable())
        QVERIFY2(leafWithText(main, command.key), qPrintable(command.key + QStringLiteral(" is no item of the main menu")));
}

void TestWindowTables::commandFlagsAreTheirItemsFlags()
{
    test::TestAppPath home;
    TfrmMain main;
    QCOMPARE(main.businessItems().size(), 74);
    for (const MenuCommand &command : menuItemTable()) {
        const QAction *item = leafWithText(main, command.key);
        QVERIFY2(item, qPrintable(command.key));
        QCOMPARE(flagOf(main, item), command.flag);
    }
}

void TestWindowTables::everyCommandOpensARegisteredWindow()
{
    ShellWindowRegistry registry;
    registerAllWindows(registry);
    const QStringList registered = registry.registeredClasses();
    QVERIFY(registered.contains(QStringLiteral("TfrmOperLog")));
    for (const MenuCommand &command : menuItemTable()) {
        QVERIFY2(registered.contains(command.className),
                 qPrintable(command.key + QStringLiteral(": no window for ") + command.className));
    }
}

QWN_TEST_MAIN(TestWindowTables)
#include "tst_windowtables.moc"
