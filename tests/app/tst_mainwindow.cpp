#include "tests/support/AccountSetFixture.h"
#include "common/IniFile.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "tests/app/TestUsers.h"
#include "app/MainMenuStyle.h"
#include "common/widgets/MdiChildren.h"
#include "os/HeldFiles.h"
#include "os/ShellOpen.h"
#include "app/AccountSetCatalog.h"
#include "app/TfrmMain.h"
#include "app/HelpWindow.h"
#include "app/WindowArrangement.h"
#include "common/CredentialCheck.h"
#include "tests/support/HeldSet.h"
#include "tests/support/TestLogon.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/Leeway.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QTest>

using namespace qwn;
using qwn::test::kLeewayMs;

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void frameAsTheUserSeesIt();
    void loginRightsReloginAndLogOff();
    void changeOfAccountSetAndPassword();
    void changeOfUserPastAWindowThatStays();
    void captionFollowsTheAccountSet();
    void firstLoginLeftWithExit();
    void firstLoginCentredUnderItsBanner();
    void withoutAccountSetsTheManagementIsOffered();
    void leaving();
    void menuBackup();
    void menuItemsOpenTheirWindows();
    void windowArrangementsAndKeys();
    void drawnMenu_data();
    void drawnMenu();
    void stripBands();
    void shortcutOnTheCaptionsBaseline();
    void backgroundPictureAndColour();
    void backgroundPictureOfTheHeldSet_data();
    void backgroundPictureOfTheHeldSet();
    void helpInsideLinksThroughTheDesktop();
    void insuranceProgramAskedOnceThenStarted();
    void insuranceProgramThatCannotStart();
};

namespace {

const QString kAdminCaption = QStringLiteral("岚川素QWN6100药品经营管理系统[V8.12]【当前帐套：测试帐套】");

// The menu tree, tool bar and status bar as text: what a person compares with the design.
QString frameSnapshot(TfrmMain &main)
{
    QStringList lines;
    lines << QStringLiteral("# menu");
    for (const QAction *top : main.menuBar()->actions())
        test::appendActionTree(top, 0, lines);
    lines << QStringLiteral("# tool bar");
    auto *toolBar = main.findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    for (const QAction *a : toolBar->actions()) {
        if (a->isSeparator()) {
            lines << QStringLiteral("-");
            continue;
        }
        // The picture by its name, and whether the program carries it at 32x32.
        const QString picture = a->property("picture").toString()
            + (a->icon().availableSizes().contains(QSize(32, 32)) ? QString() : QStringLiteral(" (missing)"));
        lines << a->text() + QStringLiteral(" hint=") + a->toolTip() + QStringLiteral(" -> ") + a->property("handler").toString()
                + QStringLiteral(" picture=") + picture + test::actionStates(a);
        if (a->menu())
            for (const QAction *child : a->menu()->actions())
                test::appendActionTree(child, 1, lines);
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
    Session() { test::writeIni(QStringLiteral("[LOGON]\nShowLogon=0\nSelectLogon=0\n")); }
    test::AccountSetFixture set;
    test::ScriptedAnswerer answerer;
};

// Answers the file dialog that opens next; *asked records that it opened.
void answerFileDialog(const QString &file, bool *asked = nullptr)
{
    test::answerNextFileDialog(file, [asked](QFileDialog *) {
        if (asked)
            *asked = true;
    });
}

QString iniValue(const char *section, const char *key)
{
    return IniFile(iniFileName()).read(QString::fromLatin1(section), QString::fromLatin1(key));
}

void writeBitmap(const QString &file, const QColor &colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(file, "BMP"));
}

// The colour of the tiled background picture; an invalid colour when the area shows no picture.
QColor pictureColour(const TfrmMain &main)
{
    const QBrush brush = main.mdiArea()->background();
    if (brush.texture().isNull())
        return QColor();
    return QColor::fromRgb(brush.texture().toImage().pixel(0, 0));
}

QMenu *topMenu(TfrmMain &main, const QString &text)
{
    for (QAction *a : main.menuBar()->actions())
        if (a->text() == text)
            return a->menu();
    return nullptr;
}

} // namespace

void TestMainWindow::frameAsTheUserSeesIt()
{
    Session s;
    TfrmMain main;
    QVERIFY(main.formCreate());
    test::compareWithGolden(frameSnapshot(main), QStringLiteral("tests/app/golden/mainwindow_frame.txt"));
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
    main.clockAndHeartbeat();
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
    main.clockAndHeartbeat();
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
    // The screen lock's check, made by the server, takes the new password at once.
    QCOMPARE(checkCredentials(QStringLiteral("741"), QStringLiteral("n3w")), CredentialResult::Ok);
    QCOMPARE(checkCredentials(QStringLiteral("741"), QStringLiteral("741")), CredentialResult::WrongPassword);
}

void TestMainWindow::changeOfUserPastAWindowThatStays()
{
    struct Stubborn : QWidget
    {
        void closeEvent(QCloseEvent *event) override { event->ignore(); }
    };
    Session s;
    test::addUser(s.set.connection(), QStringLiteral("CASH"), QStringLiteral("收银员"), QStringLiteral("cash1"), false, {2});
    TfrmMain main;
    start(main, typeLogin(QStringLiteral("741"), QStringLiteral("741")));
    main.mdiArea()->addSubWindow(new Stubborn)->show();
    bool asked = false;
    test::onNextModal([&asked](QWidget *dialog) {
        asked = true;
        typeLogin(QStringLiteral("CASH"), QStringLiteral("cash1"))(dialog);
    });
    main.menuItem(QStringLiteral("用户登录"))->trigger();
    QVERIFY(asked);
    QCOMPARE(main.loginState().FUserID, QStringLiteral("CASH"));
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
}

void TestMainWindow::captionFollowsTheAccountSet()
{
    Session s;
    SocketConnection &c = s.set.connection();
    c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into SysPara (ParaName, ParaContent) values ('UnitName', '仁和大药房')"));
    test::logOnDatabaseLogin(c);
    AccountSetCatalog(c).create({QStringLiteral("分店"), QStringLiteral("Branch"), QString(), QStringLiteral("2026-12-12 10:00:00"),
                                 s.set.home().path()});
    TfrmMain main;
    start(main, typeLogin(QStringLiteral("741"), QStringLiteral("741")));
    QCOMPARE(main.windowTitle(), QStringLiteral("岚川素QWN6100药品经营管理系统[V8.12](仁和大药房)【当前帐套：测试帐套】"));

    // The branch has no company row: its caption names no company, not even "xxx有限公司".
    test::onNextModal([](QWidget *dialog) {
        auto *grid = dialog->findChild<QTableView *>(QStringLiteral("gridAccountSets"));
        const QModelIndex branch = grid->model()->match(grid->model()->index(0, 1), Qt::DisplayRole, QStringLiteral("分店")).value(0);
        QVERIFY(branch.isValid());
        grid->setCurrentIndex(branch);
        typeLogin(QStringLiteral("741"), QStringLiteral("741"))(dialog);
    });
    main.menuItem(QStringLiteral("更换帐套"))->trigger();
    QCOMPARE(s.answerer.texts(), QStringList());
    QCOMPARE(main.windowTitle(), QStringLiteral("岚川素QWN6100药品经营管理系统[V8.12]【当前帐套：分店】"));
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

void TestMainWindow::firstLoginCentredUnderItsBanner()
{
    Session s;
    TfrmMain main;
    main.setGeometry(10, 10, 300, 200); // far from the screen's centre, as before it is maximised
    QPoint offset(-1000, -1000);
    bool banner = false;
    start(main, [&offset, &banner](QWidget *dialog) {
        offset = dialog->geometry().center() - dialog->screen()->availableGeometry().center();
        // No picture/system/LoginTop.jpg in this installation: the program's own banner.
        const QLabel *picture = dialog->findChild<QLabel *>(QStringLiteral("imgBanner"));
        banner = !picture->pixmap().isNull() && picture->pixmap().width() > 100;
        typeLogin(QStringLiteral("741"), QStringLiteral("741"))(dialog);
    });
    QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    QVERIFY(banner);
}

void TestMainWindow::withoutAccountSetsTheManagementIsOffered()
{
    test::TestAppPath home;
    test::writeIni(QStringLiteral("[LOGON]\nSelectLogon=0\n"));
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
    s.answerer.answer(MsgNo);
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
    s.answerer.answer(MsgYes);
    QVERIFY(failing.close());
    QVERIFY2(s.answerer.last().text().startsWith(QStringLiteral("数据备份失败!")), qPrintable(s.answerer.texts().join(QLatin1Char('|'))));
    const QString lastMemo = s.set.connection()
                                 .query(QStringLiteral("UserQry"), QStringLiteral("select Memo from OperLog order by AutoIndex desc"))
                                 .value(0, 0).toString();
    QVERIFY2(lastMemo.endsWith(QStringLiteral("备份失败退出系统!")), qPrintable(lastMemo));

}

void TestMainWindow::menuBackup()
{
    Session s;
    TfrmMain main;
    start(main, typeLogin(QStringLiteral("741"), QStringLiteral("741")));
    const QString file = s.set.home().path() + QStringLiteral("Backup/menu.bak");
    answerFileDialog(file);
    main.menuItem(QStringLiteral("数据备份"))->trigger();
    QCOMPARE(s.answerer.texts(), QStringList{QStringLiteral("数据备份成功!")});
    QVERIFY(QFile::exists(file));

    // The file is written but its log row cannot be: the success first, then the failure.
    s.answerer.clear();
    s.set.connection().execute(QStringLiteral("UserQry"), QStringLiteral("drop table OperLog"));
    answerFileDialog(file);
    main.menuItem(QStringLiteral("数据备份"))->trigger();
    const QStringList texts = s.answerer.texts();
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts.first(), QStringLiteral("数据备份成功!"));
    QVERIFY(texts.last().startsWith(QStringLiteral("数据备份失败!")));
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

void TestMainWindow::drawnMenu_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("submenu"); // empty: the drop-down itself
    QTest::addColumn<bool>("drawn");
    QTest::newRow("business menu") << QStringLiteral("库存管理") << QString() << true;
    QTest::newRow("system menu") << QStringLiteral("系统(&S)") << QString() << true;
    QTest::newRow("VIP items keep the desktop's look") << QStringLiteral("基本信息") << QStringLiteral("客户/会员信息设置") << false;
}

// The drop-downs as they are painted: the picture band beside the first six items only, the
// selected item shaded from black to blue, the others on the light colour; the two VIP items plain.
void TestMainWindow::drawnMenu()
{
    QFETCH(QString, menu);
    QFETCH(QString, submenu);
    QFETCH(bool, drawn);
    Session s;
    TfrmMain main;
    QVERIFY(main.formCreate());
    for (QAction *a : main.businessItems())
        a->setVisible(true); // as after an administrator's login
    QMenu *dropDown = topMenu(main, menu);
    QVERIFY(dropDown);
    if (!submenu.isEmpty()) {
        QMenu *sub = nullptr;
        for (QAction *a : dropDown->actions())
            if (a->text() == submenu && a->menu())
                sub = a->menu();
        QVERIFY(sub);
        dropDown = sub;
    }
    dropDown->popup(QPoint(0, 0));
    QTRY_VERIFY(dropDown->isVisible());
    const QList<QAction *> items = dropDown->actions();
    QAction *selected = items.at(0);
    dropDown->setActiveAction(selected);
    const QImage image = dropDown->grab().toImage();
    dropDown->hide();

    const QRgb light = dropDown->palette().color(QPalette::Active, QPalette::Midlight).rgb();
    const auto bottomRight = [&](QAction *a) {
        const QRect r = dropDown->actionGeometry(a);
        return image.pixel(r.right() - 1, r.bottom() - 1);
    };
    const auto stripPixel = [&](QAction *a) {
        const QRect r = dropDown->actionGeometry(a);
        return image.pixel(r.left() + MainMenuStyle::stripWidth(r.height()) / 2, r.center().y());
    };
    if (!drawn) {
        QVERIFY(bottomRight(selected) != qRgb(0, 0, 225));
        // As wide as the desktop's own menu makes them, so no caption is cut short.
        QMenu desktop;
        desktop.setFont(dropDown->font());
        for (QAction *a : items) {
            QAction *same = desktop.addAction(a->text());
            QVERIFY2(dropDown->actionGeometry(a).width() >= desktop.actionGeometry(same).width(), qPrintable(a->text()));
        }
        return;
    }
    // The last of the ten bands of the selection, below the caption.
    QCOMPARE(bottomRight(selected), qRgb(0, 0, 225));
    const QRect first = dropDown->actionGeometry(selected);
    const int strip = MainMenuStyle::stripWidth(first.height());
    QCOMPARE(image.pixel(first.left() + strip + 1, first.bottom() - 1), qRgb(0, 0, 0));
    QCOMPARE(bottomRight(items.at(1)), light);
    for (int i = 0; i < items.size(); ++i) {
        if (!items.at(i)->isVisible())
            continue;
        const bool band = i < MainMenuStyle::kBandCount;
        QVERIFY2((stripPixel(items.at(i)) != light) == band, qPrintable(QStringLiteral("item %1").arg(i)));
    }
}

// A Chinese caption and a Latin shortcut are drawn in different fonts; both stand on one line.
void TestMainWindow::shortcutOnTheCaptionsBaseline()
{
    QMenu menu;
    MainMenuStyle::apply(&menu);
    QAction *item = menu.addAction(QStringLiteral("剪切X"));
    item->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    menu.popup(QPoint(0, 0));
    QTRY_VERIFY(menu.isVisible());
    const QImage image = menu.grab().toImage();
    const QRect r = menu.actionGeometry(item);
    // The lowest inked row under the rightmost glyph between left and right: an "X" in both.
    const auto footOfLastGlyph = [&](int left, int right) {
        auto inked = [&](int x, int y) { return qGray(image.pixel(x, y)) < 100; };
        int last = -1;
        for (int x = left; x < right; ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                if (inked(x, y))
                    last = x;
        int foot = -1;
        for (int x = last - 4; x <= last; ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                if (inked(x, y))
                    foot = qMax(foot, y);
        return foot;
    };
    const int middle = r.left() + r.width() / 2;
    const int caption = footOfLastGlyph(r.left() + MainMenuStyle::stripWidth(r.height()), middle);
    const int shortcut = footOfLastGlyph(middle, r.right() - 2);
    QVERIFY(caption > r.top() && shortcut > r.top());
    QCOMPARE(shortcut, caption);
    menu.hide();
}

// How the strip picture is cut and shrunk; halves round to the even neighbour.
void TestMainWindow::stripBands()
{
    const struct
    {
        int index;
        QRect source;
    } bands[] = {
        {0, QRect(0, 0, 31, 14)}, {1, QRect(0, 14, 31, 14)}, {3, QRect(0, 40, 31, 14)},
        {5, QRect(0, 68, 31, 14)}, {6, QRect(0, 81, 31, 14)},
    };
    for (const auto &b : bands)
        QCOMPARE(MainMenuStyle::bandSource(b.index), b.source);
    // Item height to strip width. An item so tall that six of them exceed twice the picture would
    // divide by zero; it keeps the whole picture width.
    const int widths[][2] = {{24, 31}, {27, 31}, {40, 31}, {7, 16}, {5, 10}};
    for (const auto &w : widths)
        QVERIFY2(MainMenuStyle::stripWidth(w[0]) == w[1], qPrintable(QString::number(w[0])));
}

void TestMainWindow::backgroundPictureAndColour()
{
    Session s;
    const QString home = s.set.home().path();
    writeBitmap(home + QStringLiteral("bkpicture.bmp"), Qt::red);
    writeBitmap(home + QStringLiteral("green.bmp"), Qt::green);
    {
        QFile jpeg(home + QStringLiteral("photo.jpg"));
        QVERIFY(jpeg.open(QIODevice::WriteOnly));
    }

    // What a start shows, by the stored setting.
    const struct
    {
        const char *setting; // nullptr: no such key
        QColor shown;        // invalid: no picture
    } starts[] = {
        {nullptr, Qt::red}, {"0", QColor()}, {"photo.jpg", Qt::red}, {"green.bmp", Qt::green}, {"missing.bmp", Qt::red},
    };
    for (const auto &c : starts) {
        test::writeIni(QStringLiteral("[LOGON]\nShowLogon=0\nSelectLogon=0\n"));
        if (c.setting) {
            const QString setting = QString::fromLatin1(c.setting);
            IniFile(iniFileName()).write(QStringLiteral("SYSTEM"), QStringLiteral("BackGround"),
                                         setting == QStringLiteral("0") ? setting : home + setting);
        }
        TfrmMain main;
        QVERIFY(main.formCreate());
        QVERIFY2(pictureColour(main) == c.shown, qPrintable(QStringLiteral("%1: %2").arg(QString::fromLatin1(c.setting ? c.setting : "none"), pictureColour(main).name())));
    }

    test::writeIni(QStringLiteral("[LOGON]\nShowLogon=0\nSelectLogon=0\n[SYSTEM]\nBackGround=0\n"));
    TfrmMain main;
    QVERIFY(main.formCreate());
    QVERIFY(!pictureColour(main).isValid());

    // 设置: a bitmap is shown and kept.
    answerFileDialog(home + QStringLiteral("green.bmp"));
    main.menuItem(QStringLiteral("N33Click"))->trigger();
    QCOMPARE(pictureColour(main), QColor(Qt::green));
    QCOMPARE(iniValue("SYSTEM", "BackGround"), home + QStringLiteral("green.bmp"));

    // Anything but a bitmap is refused, and the picture stays.
    answerFileDialog(home + QStringLiteral("photo.jpg"));
    main.menuItem(QStringLiteral("N33Click"))->trigger();
    QCOMPARE(s.answerer.texts(), QStringList{QStringLiteral("只能加载BMP文件!")});
    QCOMPARE(s.answerer.last().caption(), QString());
    QCOMPARE(iniValue("SYSTEM", "BackGround"), home + QStringLiteral("green.bmp"));

    // The colour is stored as Windows keeps it, blue in the high byte; the picture stays over it.
    test::onNextModal([](QWidget *w) {
        auto *dialog = qobject_cast<QColorDialog *>(w);
        QVERIFY(dialog);
        dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
        dialog->accept();
    });
    main.menuItem(QStringLiteral("N29Click"))->trigger();
    QCOMPARE(iniValue("system", "BackGroundColor"), QString::number(0x563412));
    QCOMPARE(main.settings().FBackgroundColor, 0x563412);
    QCOMPARE(pictureColour(main), QColor(Qt::green));

    // 取消: the colour shows again, and the next start shows no picture.
    main.menuItem(QStringLiteral("N34Click"))->trigger();
    QCOMPARE(iniValue("SYSTEM", "BackGround"), QStringLiteral("0"));
    QVERIFY(!pictureColour(main).isValid());
    QCOMPARE(main.mdiArea()->background().color(), QColor(0x12, 0x34, 0x56));
    TfrmMain next;
    QVERIFY(next.formCreate());
    QVERIFY(!pictureColour(next).isValid());
    QCOMPARE(next.mdiArea()->background().color(), QColor(0x12, 0x34, 0x56));
}

void TestMainWindow::backgroundPictureOfTheHeldSet_data()
{
    QTest::addColumn<bool>("symbolic"); // the bitmap is a symbolic link to the set's file; else another name of it
    QTest::newRow("another name of the set's file") << false;
    QTest::newRow("a symbolic link to it") << true;
}

// Where the server runs inside the client, the bitmap picked may be the set's own file under
// another name: it is not read, the set keeps its lock, and the user is told why; a start that
// names it shows the picture beside the program.
void TestMainWindow::backgroundPictureOfTheHeldSet()
{
    QFETCH(bool, symbolic);
    Session s;
    const QString home = s.set.home().path();
    writeBitmap(home + QStringLiteral("bkpicture.bmp"), Qt::red);
    const test::HeldSet set;
    const QString bitmap = home + QStringLiteral("held.bmp");
    QVERIFY(set.name(bitmap, symbolic));
    const QByteArray before = set.bytes();

    TfrmMain main;
    QVERIFY(main.formCreate());
    answerFileDialog(bitmap);
    main.menuItem(QStringLiteral("N33Click"))->trigger();
    QCOMPARE(s.answerer.texts(), QStringList{HeldFiles::pickedFileText(bitmap)});
    QCOMPARE(pictureColour(main), QColor(Qt::red));
    QCOMPARE(iniValue("SYSTEM", "BackGround"), QString());

    IniFile(iniFileName()).write(QStringLiteral("SYSTEM"), QStringLiteral("BackGround"), bitmap);
    TfrmMain next;
    QVERIFY(next.formCreate());
    QCOMPARE(pictureColour(next), QColor(Qt::red));
    QCOMPARE(s.answerer.texts().size(), 1);
    QCOMPARE(set.bytes(), before);
    QVERIFY(set.keepsOthersOff());
}

// Help, mail and the home page go to the desktop; when it cannot open them the user is told.
void TestMainWindow::helpInsideLinksThroughTheDesktop()
{
    Session s;
    TfrmMain main;
    QVERIFY(main.formCreate());
    QList<QUrl> opened;
    bool desktopWorks = true;
    setShellOpenHandler([&](const QUrl &url) {
        opened << url;
        return desktopWorks;
    });

    // Without its pages the help says where it looked.
    QVERIFY(TfrmMain::helpFileName().endsWith(QStringLiteral("/help/index.html")));
    main.menuItem(QStringLiteral("H1Click"))->trigger();
    QVERIFY2(s.answerer.last().text().startsWith(QStringLiteral("无法打开帮助文件")), qPrintable(s.answerer.last().text()));

    // With them: one window of the program, links, back and home; outside addresses go out.
    QDir().mkpath(s.set.home().path() + QStringLiteral("help"));
    const auto writePage = [&](const char *name, const char *body) {
        QFile page(s.set.home().path() + QStringLiteral("help/") + QLatin1String(name));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write(body);
    };
    writePage("index.html", "<html><body><h1>Start</h1><a href=\"sales.html\">sales</a></body></html>");
    writePage("sales.html", "<html><body><h1>Sales</h1></body></html>");
    s.answerer.clear();
    main.menuItem(QStringLiteral("H1Click"))->trigger();
    auto *help = main.findChild<HelpWindow *>(QStringLiteral("frmHelp"));
    QVERIFY(help && help->isVisible());
    QTextBrowser *browser = help->browser();
    QCOMPARE(browser->source(), QUrl::fromLocalFile(TfrmMain::helpFileName()));
    Q_EMIT browser->anchorClicked(QUrl(QStringLiteral("sales.html")));
    QVERIFY(browser->source().toString().endsWith(QStringLiteral("help/sales.html")));
    QVERIFY(browser->toPlainText().contains(QStringLiteral("Sales")));
    auto *back = help->findChild<QAction *>(QStringLiteral("actBack"));
    QVERIFY(back->isEnabled());
    back->trigger();
    QCOMPARE(browser->source(), QUrl::fromLocalFile(TfrmMain::helpFileName()));
    Q_EMIT browser->anchorClicked(QUrl(QStringLiteral("http://www.example.com/qwn6100")));
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("http://www.example.com/qwn6100"))});
    main.toolButton(QStringLiteral("帮助"))->trigger();
    QCOMPARE(main.findChildren<HelpWindow *>().size(), 1);
    QVERIFY(s.answerer.texts().isEmpty());
    delete help;

    // Mail and the home page through the desktop; without a program for them, the address to copy.
    const struct
    {
        QAction *sender;
        QUrl url;
        QString address;
    } links[] = {
        {main.menuItem(QStringLiteral("W1Click")), QUrl(QStringLiteral("mailto:support@example.com?subject=%E6%8A%80%E6%9C%AF%E6%94%AF%E6%8C%81")),
         QStringLiteral("support@example.com")},
        {main.menuItem(QStringLiteral("P1Click")), QUrl(QStringLiteral("http://www.example.com/qwn6100")),
         QStringLiteral("http://www.example.com/qwn6100")},
    };
    for (bool works : {true, false}) {
        desktopWorks = works;
        for (const auto &link : links) {
            opened.clear();
            s.answerer.clear();
            link.sender->trigger();
            QCOMPARE(opened, QList<QUrl>{link.url});
            QCOMPARE(s.answerer.texts().size(), works ? 0 : 1);
            if (!works)
                QVERIFY(s.answerer.last().text().contains(link.address));
        }
    }
    setShellOpenHandler({});
}

void TestMainWindow::insuranceProgramAskedOnceThenStarted()
{
    Session s;
    const QString home = s.set.home().path();
    const QString marker = home + QStringLiteral("started");
    const QString program = home + QStringLiteral("insurance.sh");
    {
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho started > '%1'\n").arg(marker).toUtf8());
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    TfrmMain main;
    QVERIFY(main.formCreate());
    QAction *item = main.menuItem(QStringLiteral("N37Click"));

    // Cancelled: nothing is kept and nothing runs.
    bool asked = false;
    answerFileDialog(QString(), &asked);
    item->trigger();
    QVERIFY(asked);
    QCOMPARE(iniValue("System", "ybRunExeFile"), QString());
    QCOMPARE(s.answerer.texts(), QStringList());

    // Chosen: kept and started.
    asked = false;
    answerFileDialog(program, &asked);
    item->trigger();
    QVERIFY(asked);
    QCOMPARE(iniValue("System", "ybRunExeFile"), program);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), kLeewayMs); // the program starts, on a busy machine too
    QCOMPARE(s.answerer.texts(), QStringList());

    // Next time it starts without a question.
    QVERIFY(QFile::remove(marker));
    item->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), kLeewayMs);
    QCOMPARE(s.answerer.texts(), QStringList());
    QVERIFY(!QApplication::activeModalWidget());
}

// A stored program that is not there or is no program is not run, and the user is told.
void TestMainWindow::insuranceProgramThatCannotStart()
{
    Session s;
    const QString home = s.set.home().path();
    const QString plain = home + QStringLiteral("notes.txt");
    {
        QFile file(plain);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("rm -rf nothing\n");
    }
    TfrmMain main;
    QVERIFY(main.formCreate());
    for (const QString &program : QStringList{home + QStringLiteral("missing"), plain, home, QStringLiteral("/bin/true")}) {
        IniFile(iniFileName()).write(QStringLiteral("System"), QStringLiteral("ybRunExeFile"), program);
        s.answerer.clear();
        main.menuItem(QStringLiteral("N37Click"))->trigger();
        const bool runs = program == QStringLiteral("/bin/true");
        QVERIFY2(s.answerer.texts().isEmpty() == runs, qPrintable(program));
        if (!runs)
            QVERIFY(s.answerer.last().text().startsWith(QStringLiteral("医保程序无法启动:\n")));
    }
}


void TestMainWindow::windowArrangementsAndKeys()
{
    Session s;
    TfrmMain main;
    main.resize(1024, 700);
    start(main, typeLogin(QStringLiteral("741"), QStringLiteral("741")));
    QApplication::setActiveWindow(&main);
    QMdiArea *area = main.mdiArea();
    const QRect room = area->viewport()->rect();
    // Each window opens maximised over the ones before it.
    for (const char *item : {"药品字典管理", "仓库信息", "查看日志"}) {
        main.menuItem(QString::fromUtf8(item))->trigger();
        QMdiSubWindow *opened = area->activeSubWindow();
        QVERIFY(opened->isMaximized());
        QCOMPARE(opened->size(), room.size());
    }
    QCOMPARE(area->subWindowList().size(), 3);

    // Cascaded: restored, one below and right of the other, none squeezed, the active on top.
    QMdiSubWindow *active = area->activeSubWindow();
    main.menuItem(QStringLiteral("层叠排列(&C)"))->trigger();
    const QList<QMdiSubWindow *> stack = area->subWindowList(QMdiArea::StackingOrder);
    const QSize usable = WindowArrangement::usableSize(room.size());
    QVERIFY(usable.width() >= room.width() * 2 / 3 && usable.height() >= room.height() * 2 / 3);
    for (int i = 0; i < stack.size(); ++i) {
        QMdiSubWindow *sub = stack.at(i);
        QVERIFY(!sub->isMaximized());
        QVERIFY2(sub->width() >= usable.width() && sub->height() >= usable.height(), qPrintable(sub->windowTitle()));
        QVERIFY(room.contains(sub->geometry()));
        if (i > 0) {
            QVERIFY(sub->x() > stack.at(i - 1)->x());
            QVERIFY(sub->y() > stack.at(i - 1)->y());
        }
    }
    QCOMPARE(stack.last(), active);
    QCOMPARE(area->activeSubWindow(), active);

    // 重新排列 lines the minimised windows up along the bottom; the others stay.
    stack.at(0)->showMinimized();
    stack.at(1)->showMinimized();
    stack.at(0)->move(300, 100);
    const QRect untouched = stack.at(2)->geometry();
    main.menuItem(QStringLiteral("重新排列(&A)"))->trigger();
    QCOMPARE(stack.at(0)->geometry().bottom(), room.bottom());
    QCOMPARE(stack.at(1)->geometry().bottom(), room.bottom());
    const int left = qMin(stack.at(0)->x(), stack.at(1)->x());
    QCOMPARE(left, 0);
    QCOMPARE(qMax(stack.at(0)->x(), stack.at(1)->x()), stack.at(left == stack.at(0)->x() ? 0 : 1)->width());
    QCOMPARE(stack.at(2)->geometry(), untouched);

    // Ctrl+Tab goes to the next window, Ctrl+F4 closes the active one.
    for (QMdiSubWindow *sub : stack)
        sub->showNormal();
    area->setActiveSubWindow(stack.at(0));
    QTest::keyClick(&main, Qt::Key_Tab, Qt::ControlModifier);
    QMdiSubWindow *next = area->activeSubWindow();
    QVERIFY(next && next != stack.at(0));
    QTest::keyClick(&main, Qt::Key_F4, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(area->subWindowList().size(), 2);
    QVERIFY(!area->subWindowList().contains(next));
}

QWN_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
