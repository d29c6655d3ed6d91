#include "AccountSetFixture.h"
#include "IniFile.h"
#include "ModalDriver.h"
#include "ScriptedAnswerer.h"
#include "TestUsers.h"
#include "MdiChildren.h"
#include "TfrmMain.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

using namespace qwn;

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void frameAsTheUserSeesIt();
    void loginRightsReloginAndLogOff();
    void changeOfAccountSetAndPassword();
    void firstLoginLeftWithExit();
    void withoutAccountSetsTheManagementIsOffered();
    void leaving();
    void menuItemsOpenTheirWindows();
};

namespace {

const QString kAdminCaption = QStringLiteral("岚川素QWN6100药品经营管理系统[V8.12]【当前帐套：测试帐套】");

void writeIni(const QString &text)
{
    QFile file(iniFileName());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

QString states(const QAction *a)
{
    QString s;
    // A hidden action also reports itself disabled; only what is shown can be told disabled.
    if (!a->isVisible())
        s += QStringLiteral(" (hidden)");
    else if (!a->isEnabled())
        s += QStringLiteral(" (disabled)");
    if (a->isCheckable())
        s += a->isChecked() ? QStringLiteral(" (checked)") : QStringLiteral(" (unchecked)");
    return s;
}

void dumpMenu(const QAction *action, int depth, QStringList &lines)
{
    const QString indent(depth * 2, QLatin1Char(' '));
    if (action->isSeparator()) {
        lines << indent + QStringLiteral("-") + states(action);
        return;
    }
    QString line = indent + action->text();
    if (!action->shortcut().isEmpty())
        line += QStringLiteral(" [") + action->shortcut().toString() + QLatin1Char(']');
    const QString handler = action->property("handler").toString();
    if (!handler.isEmpty())
        line += QStringLiteral(" -> ") + handler;
    lines << line + states(action);
    if (action->menu())
        for (const QAction *child : action->menu()->actions())
            dumpMenu(child, depth + 1, lines);
}

// The menu tree, tool bar and status bar as text: what a person compares with the design.
QString frameSnapshot(TfrmMain &main)
{
    QStringList lines;
    lines << QStringLiteral("# menu");
    for (const QAction *top : main.menuBar()->actions())
        dumpMenu(top, 0, lines);
    lines << QStringLiteral("# tool bar");
    auto *toolBar = main.findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    for (const QAction *a : toolBar->actions()) {
        if (a->isSeparator()) {
            lines << QStringLiteral("-");
            continue;
        }
        lines << a->text() + QStringLiteral(" hint=") + a->toolTip() + QStringLiteral(" -> ") + a->property("handler").toString()
                + states(a);
        if (a->menu())
            for (const QAction *child : a->menu()->actions())
                dumpMenu(child, 1, lines);
    }
    lines << QStringLiteral("# status bar");
    for (int i = 0; i < 6; ++i) {
        auto *panel = main.statusBar()->findChild<QLabel *>(QStringLiteral("Panel%1").arg(i));
        const Qt::Alignment h = panel->alignment() & Qt::AlignHorizontal_Mask;
        const QString align = h == Qt::AlignHCenter ? QStringLiteral("centre") : h == Qt::AlignRight ? QStringLiteral("right") : QStringLiteral("left");
        lines << QStringLiteral("%1 width=%2 %3 \"%4\"").arg(i).arg(panel->minimumWidth()).arg(align, panel->text());
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

int countShown(const TfrmMain &main)
{
    int n = 0;
    for (const QAction *a : main.businessItems())
        if (a->isVisible() && a->isEnabled())
            ++n;
    return n;
}

// Types into the open login dialog and presses its OK button; when the dialog stays open the
// login failed, and the dialog is left so that the test goes on to report it.
std::function<void(QWidget *)> typeLogin(const QString &user, const QString &password, bool *timerWasActive = nullptr)
{
    return [=](QWidget *dialog) {
        if (timerWasActive)
            *timerWasActive = TfrmMain::instance()->findChild<QTimer *>(QStringLiteral("Timer1"))->isActive();
        dialog->findChild<QLineEdit *>(QStringLiteral("edtUserID"))->setText(user);
        dialog->findChild<QLineEdit *>(QStringLiteral("edtPassword"))->setText(password);
        dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        if (dialog->isVisible()) {
            for (const char *way : {"btnExit", "btnClose"})
                if (auto *b = dialog->findChild<QPushButton *>(QString::fromLatin1(way)); b && b->isVisible())
                    b->click();
        }
    };
}

// Starts the main window with its first login answered by action.
void start(TfrmMain &main, std::function<void(QWidget *)> action)
{
    QVERIFY(main.formCreate());
    test::onNextModal(std::move(action));
    main.show();
    QTRY_VERIFY(!main.loginState().FFirstActivate && !QApplication::activeModalWidget());
}

struct Session
{
    Session() { writeIni(QStringLiteral("[LOGON]\nShowLogon=0\nSelectLogon=0\n")); }
    test::AccountSetFixture set;
    test::ScriptedAnswerer answerer;
};

} // namespace

void TestMainWindow::frameAsTheUserSeesIt()
{
    Session s;
    TfrmMain main;
    QVERIFY(main.formCreate());
    const QString actual = frameSnapshot(main);
    const QString goldenFile = QStringLiteral(QWN6100_GOLDEN_DIR "/mainwindow_frame.txt");
    if (qEnvironmentVariableIsSet("QWN6100_WRITE_GOLDEN")) {
        QFile out(goldenFile);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(actual.toUtf8());
    }
    QFile golden(goldenFile);
    QVERIFY(golden.open(QIODevice::ReadOnly));
    const QStringList expected = QString::fromUtf8(golden.readAll()).split(QLatin1Char('\n'));
    const QStringList got = actual.split(QLatin1Char('\n'));
    for (int i = 0; i < qMax(expected.size(), got.size()); ++i)
        QCOMPARE(got.value(i), expected.value(i));
    QCOMPARE(main.businessItems().size(), 74);
}

void TestMainWindow::loginRightsReloginAndLogOff()
{
    Session s;
    test::addUser(s.set.connection(), QStringLiteral("CASH"), QStringLiteral("收银员"), QStringLiteral("cash1"), false, {2, 8, 17});
    const QString admin = s.set.login().FUserName;
    auto other = s.set.connectAgain(); // sees the online records as another workstation does
    TfrmMain main;
    bool timerDuringDialog = true;
    start(main, typeLogin(QStringLiteral("741"), QStringLiteral("741"), &timerDuringDialog));
    QCOMPARE(s.answerer.texts(), QStringList());
    QVERIFY(!timerDuringDialog); // no clock and no heartbeat while a login dialog is open
    QCOMPARE(main.loginState().FLoggedIn, 1);
    QCOMPARE(countShown(main), 74);
    for (const char *b : {"登录", "销售", "入库", "库存", "统计", "权限"})
        QVERIFY2(main.toolButton(QString::fromUtf8(b))->isEnabled(), b);
    QCOMPARE(main.windowTitle(), kAdminCaption);
    QCOMPARE(main.statusPanelText(0), QStringLiteral("操作员:") + admin);
    QCOMPARE(main.statusPanelText(3), main.loginState().FLogonTimeText);
    QVERIFY(main.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive());
    QVERIFY(other->allowLogon(admin));

    // The clock and heartbeat.
    main.timer1Timer();
    QVERIFY(QDateTime::fromString(main.statusPanelText(5), QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid());

    // Another user logs in: open windows close first, and the online records change hands.
    main.mdiArea()->addSubWindow(new QWidget)->show();
    test::onNextModal([](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("重新登录"));
        typeLogin(QStringLiteral("CASH"), QStringLiteral("cash1"))(dialog);
    });
    main.menuItem(QStringLiteral("用户登录"))->trigger();
    QCOMPARE(s.answerer.texts(), QStringList());
    QVERIFY(main.mdiArea()->subWindowList().isEmpty());
    QCOMPARE(main.loginState().FUserID, QStringLiteral("CASH"));
    QCOMPARE(countShown(main), 3);
    for (const char *item : {"批发销售", "药品采购入库", "库存药品信息"})
        QVERIFY2(main.menuItem(QString::fromUtf8(item))->isVisible(), item);
    QVERIFY(!main.menuItem(QStringLiteral("零售业务(POS)"))->isVisible());
    // 销售 shows with 批发销售 but works only with 零售业务(POS).
    QVERIFY(main.toolButton(QStringLiteral("销售"))->isVisible());
    QVERIFY(!main.toolButton(QStringLiteral("销售"))->isEnabled());
    QVERIFY(main.toolButton(QStringLiteral("入库"))->isEnabled());
    QVERIFY(!main.toolButton(QStringLiteral("库存"))->isVisible());
    QVERIFY(!main.toolButton(QStringLiteral("权限"))->isVisible());
    QCOMPARE(main.statusPanelText(0), QStringLiteral("操作员:收银员"));
    QCOMPARE(main.windowTitle(), kAdminCaption); // rebuilt, never grown
    QVERIFY(other->allowLogon(QStringLiteral("收银员")));
    QVERIFY(!other->allowLogon(admin));

    // Log-off: nobody is logged in, nothing of the business menus shows, no heartbeat.
    test::onNextModal([](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("注销"));
        dialog->findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
    });
    main.menuItem(QStringLiteral("用户注消"))->trigger();
    QCOMPARE(countShown(main), 0);
    for (const QAction *a : main.businessItems())
        QVERIFY(!a->isVisible());
    QCOMPARE(main.statusPanelText(0), QStringLiteral("操作员:未登入"));
    QVERIFY(main.menuBar()->isVisible()); // unlike leaving the first login
    QVERIFY(!other->allowLogon(QStringLiteral("收银员")));
    main.timer1Timer();
    QVERIFY(!other->allowLogon(QStringLiteral("收银员")));

    // And in again, by the tool button.
    test::onNextModal(typeLogin(QStringLiteral("741"), QStringLiteral("741")));
    main.toolButton(QStringLiteral("登录"))->trigger();
    QCOMPARE(countShown(main), 74);
    QCOMPARE(main.statusPanelText(0), QStringLiteral("操作员:") + admin);
    QVERIFY(other->allowLogon(admin));
}

void TestMainWindow::changeOfAccountSetAndPassword()
{
    Session s;
    TfrmMain main;
    start(main, typeLogin(QStringLiteral("741"), QStringLiteral("741")));
    QCOMPARE(main.loginState().FLoggedIn, 1);

    test::onNextModal([](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("更换帐套"));
        QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("btnExit"))->isVisible());
        QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("btnShutdown"))->isVisible());
        // The window ends only by a login: its close button waits.
        dialog->close();
        QVERIFY(dialog->isVisible());
        typeLogin(QStringLiteral("741"), QStringLiteral("741"))(dialog);
    });
    main.menuItem(QStringLiteral("更换帐套"))->trigger();
    QCOMPARE(s.answerer.texts(), QStringList());
    QCOMPARE(countShown(main), 74);
    QCOMPARE(main.windowTitle(), kAdminCaption);

    test::onNextModal([](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("密码修改"));
        const QStringList texts{QStringLiteral("741"), QStringLiteral("741"), QStringLiteral("n3w"), QStringLiteral("n3w")};
        const char *names[] = {"edtUserID", "edtOldPassword", "edtNewPassword", "edtConfirmation"};
        for (int i = 0; i < 4; ++i)
            dialog->findChild<QLineEdit *>(QString::fromLatin1(names[i]))->setText(texts.at(i));
        dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        QVERIFY(dialog->isVisible()); // the window stays for another change
        dialog->findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
    });
    main.menuItem(QStringLiteral("修改密码"))->trigger();
    QCOMPARE(s.answerer.texts(), QStringList{QStringLiteral("密码修改成功!")});
    QVERIFY(PasswordHash::verify(QStringLiteral("n3w"), main.loginState().FUserPassword));
}

void TestMainWindow::firstLoginLeftWithExit()
{
    Session s;
    TfrmMain main;
    start(main, [](QWidget *dialog) { dialog->findChild<QPushButton *>(QStringLiteral("btnExit"))->click(); });
    QCOMPARE(main.loginState().FUserName, QStringLiteral("未登入"));
    QVERIFY(main.menuBar()->isHidden());
    QVERIFY(main.findChild<QToolBar *>(QStringLiteral("ToolBar1"))->isHidden());
    QVERIFY(!main.toolButton(QStringLiteral("登录"))->isVisible());
    QCOMPARE(main.statusPanelText(0), QStringLiteral("操作员:未登入"));
    // Nobody to say goodbye to: the window closes without a question.
    QVERIFY(main.close());
    QCOMPARE(s.answerer.texts(), QStringList());
}

void TestMainWindow::withoutAccountSetsTheManagementIsOffered()
{
    test::TestAppPath home;
    writeIni(QStringLiteral("[LOGON]\nSelectLogon=0\n"));
    test::ScriptedAnswerer answerer;
    TfrmMain main;
    bool offered = false;
    start(main, [&offered](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("用户登录"));
        offered = dialog->findChild<QPushButton *>(QStringLiteral("btnManage"))->isVisible()
            && dialog->findChild<QPushButton *>(QStringLiteral("btnBackup"))->isEnabled()
            && !dialog->findChild<QPushButton *>(QStringLiteral("btnUpgrade"))->isVisible();
        typeLogin(QStringLiteral("741"), QStringLiteral("741"))(dialog);
    });
    QVERIFY(offered);
    QCOMPARE(answerer.texts(), QStringList{QStringLiteral("请先指定一个帐套名称 !")});
    QCOMPARE(main.loginState().FLoggedIn, 0);
}

void TestMainWindow::leaving()
{
    Session s;
    TfrmMain main;
    start(main, typeLogin(QStringLiteral("741"), QStringLiteral("741")));

    // Not while a window is open, even a minimised one.
    QMdiSubWindow *child = main.mdiArea()->addSubWindow(new QWidget);
    child->showMinimized();
    QVERIFY(!main.close());
    QCOMPARE(s.answerer.texts(), QStringList{QStringLiteral("请关闭所有子窗口，再退出系统！")});
    delete child;

    // The question with its countdown; cancel (also the countdown's end) stays.
    s.answerer.clear();
    s.answerer.answer(MsgCancel);
    QVERIFY(!main.close());
    const auto question = s.answerer.last().request;
    QCOMPARE(question.caption, QStringLiteral("岚川素QWN6100"));
    QCOMPARE(question.countdownSeconds, 10);
    QCOMPARE(question.buttonTexts.mid(0, 3),
             (QStringList{QStringLiteral("退出并备份数据"), QStringLiteral("直接退出系统"), QStringLiteral("取   消")}));
    QVERIFY(main.isVisible());

    // 直接退出系统 logs the way out and closes.
    s.answerer.clear();
    s.answerer.answer(7);
    QVERIFY(main.close());
    QVERIFY(s.set.connection()
                .query(QStringLiteral("UserQry"), QStringLiteral("select Memo from OperLog order by AutoIndex desc"))
                .value(0, 0).toString().endsWith(QStringLiteral("直接退出系统!")));

    // A backup that fails is said and logged as failed; the program still ends.
    // A folder that cannot be made: its parent is a file.
    QFile blocker(s.set.home().path() + QStringLiteral("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    IniFile(iniFileName()).write(QStringLiteral("System"), QStringLiteral("BackupPath"), blocker.fileName() + QStringLiteral("/Backup"));
    TfrmMain failing;
    start(failing, typeLogin(QStringLiteral("741"), QStringLiteral("741")));
    s.answerer.clear();
    s.answerer.answer(6);
    QVERIFY(failing.close());
    QVERIFY2(s.answerer.last().text().startsWith(QStringLiteral("数据备份失败!")), qPrintable(s.answerer.texts().join(QLatin1Char('|'))));
    const QString lastMemo = s.set.connection()
                                 .query(QStringLiteral("UserQry"), QStringLiteral("select Memo from OperLog order by AutoIndex desc"))
                                 .value(0, 0).toString();
    QVERIFY2(lastMemo.endsWith(QStringLiteral("备份失败退出系统!")), qPrintable(lastMemo));

}

// The menu and the tool bar open business windows through the window registry: once, then to
// the front; a tool button stands for its item.
void TestMainWindow::menuItemsOpenTheirWindows()
{
    Session s;
    TfrmMain main;
    start(main, typeLogin(QStringLiteral("741"), QStringLiteral("741")));
    QCOMPARE(main.loginState().FLoggedIn, 1);
    const auto children = [&] {
        QStringList names;
        for (QMdiSubWindow *w : main.mdiArea()->subWindowList())
            names << w->widget()->objectName();
        return names;
    };
    main.menuItem(QStringLiteral("查看日志"))->trigger();
    main.menuItem(QStringLiteral("查看日志"))->trigger();
    QCOMPARE(children(), QStringList{QStringLiteral("frmOperLog")});
    main.toolButton(QStringLiteral("库存"))->trigger();
    QCOMPARE(children().size(), 2);
    QVERIFY(main.mdiArea()->activeSubWindow());
    QCOMPARE(main.mdiArea()->activeSubWindow()->widget()->objectName(),
             main.mdiArea()->subWindowList().last()->widget()->objectName());
    closeAllChildren(main.mdiArea());
    QTRY_VERIFY(main.mdiArea()->subWindowList().isEmpty());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
