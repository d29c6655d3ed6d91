/*
 * Drives the login windows Tfrmlogin0 and Tfrmlogin and the main window TfrmMain as a user would.
 * Each modal dialog is answered by a callback queued with test::onNextModal before the click that
 * opens it, because that click blocks until the dialog closes. test::ScriptedAnswerer records
 * every message box text in order and hands out queued answers, so slots compare those texts as
 * lists. Client writes the workstation ini and opens the main window's connection without running
 * its first login, and startLoggedIn runs that login as administrator 741. Controls are found by
 * object name through child, which aborts the whole run when a name is missing.
 */
#include "tests/support/AccountSetFixture.h"
#include "app/AccountSetCatalog.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestLogon.h"
#include "data/DataError.h"
#include "common/IniFile.h"
#include "tests/support/widgets/CredentialsAnswerer.h"
#include "tests/support/widgets/ModalDriver.h"
#include "tests/support/widgets/WindowSnapshot.h"
#include "sqldata/ScriptFile.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestFiles.h"
#include "tests/app/TestUsers.h"
#include "app/TfrmMain.h"
#include "app/Tfrmlogin.h"
#include "app/Tfrmlogin0.h"
#include "tests/support/GuardedTest.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QTableView>
#include <QTest>

using namespace qwn;

class TestAccountSetWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loginWindowsAsTheUserSeesThem_data();
    void loginWindowsAsTheUserSeesThem();
    void userBoxReplacesTheLastName_data();
    void userBoxReplacesTheLastName();
    void freshInstallationToLoggedInMainWindow();
    void managementPage();
    void logonAfterTheManagementPageIsTheUsersOwn_data();
    void logonAfterTheManagementPageIsTheUsersOwn();
    void creationRefusals_data();
    void creationRefusals();
    void backupPage();
    void structureUpgrade();
    void menuBackupAndRestore();
    void restoreStopsWhenItsBackupFails();
    void hiddenPurge();
};

namespace {

qint64 scalar(SocketConnection &c, const QString &sql)
{
    return c.query(QStringLiteral("UserQry"), sql).value(0, 0).toLongLong();
}

void run(SocketConnection &c, const QString &sql)
{
    c.execute(QStringLiteral("UserQry"), sql);
}

// Looks a descendant up by object name; qFatal ends the run because a helper cannot return from
// the test slot and every caller would dereference the null.
template <typename T>
T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no %s", name);
    return c;
}

void click(QWidget *w, const char *name)
{
    child<QPushButton>(w, name)->click();
}

// setText fills the box directly, without key events.
void type(QWidget *w, const char *name, const QString &text)
{
    child<QLineEdit>(w, name)->setText(text);
}

// Answers the next create dialog with the boxes given and presses 确定; a refused dialog is left
// with 退出.
void answerCreateDialog(const QString &password, const QString &accountName, const QString &databaseName)
{
    // The handler runs once the dialog is shown modally; it first checks that the title and the
    // preset login name are the ones expected.
    test::onNextModal([=](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("创建帐套"));
        QCOMPARE(child<QLineEdit>(dialog, "edtLoginName")->text(), QStringLiteral("sa"));
        type(dialog, "edtPassword", password);
        type(dialog, "edtAccountName", accountName);
        type(dialog, "edtDatabaseName", databaseName);
        type(dialog, "edtRemark", QStringLiteral("备注"));
        click(dialog, "btnOk");
        // A dialog that accepted its input has closed; one still visible showed a refusal, and 退出
        // closes it so that the click that opened it returns.
        if (dialog->isVisible())
            click(dialog, "btnExit");
    });
}

// Answers the database login that the management page asks for when it first opens; a refused
// login is left with 退出.
void answerDatabaseLogin(const QString &password)
{
    test::onNextModal([=](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("数据库登录"));
        QCOMPARE(child<QLineEdit>(dialog, "edtLoginName")->text(), QStringLiteral("sa"));
        type(dialog, "edtPassword", password);
        click(dialog, "btnOk");
        if (dialog->isVisible())
            click(dialog, "btnExit");
    });
}

// Answers the credentials dialog that opens next.
void answerCredentials(const QString &user, const QString &password, const QString &caption = QString())
{
    // The caption is checked only when one is given.
    test::answerNextCredentials(user, password, true, [caption](QWidget *dialog) {
        if (!caption.isEmpty())
            QCOMPARE(dialog->windowTitle(), caption);
    });
}

// Answers the file dialog that opens next; the suggested name and the filters it showed are kept.
void answerFileDialog(const QString &file, QString *suggested = nullptr, QStringList *filters = nullptr)
{
    // The callback copies what the dialog showed before it is answered, into whichever outputs are
    // not null.
    test::answerNextFileDialog(file, [suggested, filters](QFileDialog *dialog) {
        if (suggested)
            *suggested = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        if (filters)
            *filters = dialog->nameFilters();
    });
}

// Returns the trimmed text of one column for every row of the named grid, for comparing lists of
// sets.
QStringList listed(Tfrmlogin0 &login, const char *grid, int column)
{
    QStringList names;
    QAbstractItemModel *model = child<QTableView>(&login, grid)->model();
    for (int r = 0; r < model->rowCount(); ++r)
        names << model->index(r, column).data().toString().trimmed();
    return names;
}

// Making a row current is what chooses the set that the buttons and menu items act on.
void choose(Tfrmlogin0 &login, const char *grid, int row)
{
    auto *view = child<QTableView>(&login, grid);
    view->setCurrentIndex(view->model()->index(row, 0));
}

// The menu is opened through its button, as the user would, so its items are set up for the chosen
// row; it is hidden after the item runs.
void menuItem(Tfrmlogin0 &login, const char *name)
{
    click(&login, "btnProperties");
    auto *menu = child<QMenu>(&login, "pmProperties");
    menu->findChild<QAction *>(QString::fromLatin1(name))->trigger();
    menu->hide();
}

// A main window whose connection is open but whose first login has not run, as the login window
// finds it at start-up.
struct Client
{
    // The server program at that port, else the in-process server.
    explicit Client(quint16 serverPort = 0)
    {
        test::writeIni(serverPort == 0 ? QStringLiteral("[LOGON]\nShowLogon=0\nSelectLogon=0\n")
                                       : QStringLiteral("[LOGON]\nShowLogon=0\nSelectLogon=1\n[System]\nServerIPAdress=127.0.0.1\n"
                                                        "ServerPort=%1\n").arg(serverPort));
        // The connection is open after formCreate; the first login runs only once the window is
        // shown.
        QVERIFY(main.formCreate());
    }
    TfrmMain main;
};

// Replaces the database-login file beside the program with the one from the build folder.
void installDatabaseLogin(const test::TestAppPath &home)
{
    QFile::remove(home.path() + QStringLiteral("Databaseset.ini"));
    QVERIFY(QFile::copy(QStringLiteral(QWN6100_BIN_DIR "/Databaseset.ini"), home.path() + QStringLiteral("Databaseset.ini")));
}

} // namespace

void TestAccountSetWindows::loginWindowsAsTheUserSeesThem_data()
{
    // mode is cast to LoginMode below, and the row names say which mode each number is; golden
    // names the file holding the expected snapshot.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("golden");
    QTest::newRow("first login") << 0 << QStringLiteral("login0_first.txt");
    QTest::newRow("account-set change") << 111 << QStringLiteral("login0_change.txt");
    QTest::newRow("management") << 222 << QStringLiteral("login0_management.txt");
    QTest::newRow("log-off") << 101 << QStringLiteral("login_logoff.txt");
    QTest::newRow("re-login") << 102 << QStringLiteral("login_relogin.txt");
}

// Every control of the login windows in each mode: names, texts, and what is hidden or disabled.
void TestAccountSetWindows::loginWindowsAsTheUserSeesThem()
{
    QFETCH(int, mode);
    QFETCH(QString, golden);
    test::TestAppPath home;
    home.installProgramFiles();
    Client client;
    std::unique_ptr<QDialog> login;
    const auto loginMode = LoginMode(mode);
    // Log-off and re-login use Tfrmlogin; the other modes use Tfrmlogin0.
    if (loginMode == LoginMode::LogOff || loginMode == LoginMode::Relogin)
        login = std::make_unique<Tfrmlogin>(client.main, loginMode, &client.main);
    else
        login = std::make_unique<Tfrmlogin0>(client.main, loginMode, &client.main);
    test::compareWithGolden(test::windowSnapshot(login.get()), QStringLiteral("tests/app/golden/") + golden);
}

void TestAccountSetWindows::userBoxReplacesTheLastName_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("byClick");
    QTest::newRow("first login, clicked") << 0 << true;
    QTest::newRow("first login, from the password box") << 0 << false;
    QTest::newRow("re-login, clicked") << 102 << true;
}

// The user box holds the last user's name; a name typed after the box takes the focus replaces it.
void TestAccountSetWindows::userBoxReplacesTheLastName()
{
    QFETCH(int, mode);
    QFETCH(bool, byClick);
    test::TestAppPath home;
    home.installProgramFiles();
    Client client;
    // The last user's ID is recorded as 741, which the user box shows.
    writeIniItem(QStringLiteral("LastRun"), QStringLiteral("UserID"), QStringLiteral("741"));
    std::unique_ptr<QDialog> login;
    const auto loginMode = LoginMode(mode);
    if (loginMode == LoginMode::Relogin)
        login = std::make_unique<Tfrmlogin>(client.main, loginMode, &client.main);
    else
        login = std::make_unique<Tfrmlogin0>(client.main, loginMode, &client.main);
    auto *user = child<QLineEdit>(login.get(), "edtUserID");
    auto *password = child<QLineEdit>(login.get(), "edtPassword");
    user->setText(QStringLiteral("741"));
    login->show();
    // The window must be active for the focus changes below to deliver focus-in events to the
    // boxes.
    QApplication::setActiveWindow(login.get());
    QVERIFY(QTest::qWaitForWindowActive(login.get()));
    // Focus goes to the password box first, so that returning to the user box is a fresh focus-in.
    password->setFocus();
    if (byClick)
        QTest::mouseClick(user, Qt::LeftButton, {}, QPoint(user->width() - 4, user->height() / 2));
    else
        user->setFocus();
    // Polled, because the selection may be applied after the focus event has been handled.
    QTRY_VERIFY(user->hasSelectedText());
    // The typed text replaces the selection, giving S01 rather than 741S01.
    QTest::keyClicks(user, QStringLiteral("S01"));
    QCOMPARE(user->text(), QStringLiteral("S01"));
}

void TestAccountSetWindows::freshInstallationToLoggedInMainWindow()
{
    test::TestAppPath home;
    home.installProgramFiles();
    // With the data folder gone, the server starts with no catalogue and no sets.
    QDir(home.dataFolder()).removeRecursively(); // nothing but the program's own files
    test::ScriptedAnswerer answerer;
    TfrmMain main;
    QVERIFY(main.formCreate());
    // The login window stays modal for the whole session, so everything runs in one handler; the
    // answers for the database login and the create dialog are queued before the clicks that open
    // them.
    test::onNextModal([](QWidget *dialog) {
        // No account set yet: the management is offered on the login page.
        QVERIFY(child<QPushButton>(dialog, "btnManage")->isVisible());
        answerDatabaseLogin(QStringLiteral("qwn6100"));
        click(dialog, "btnManage");
        answerCreateDialog(QStringLiteral("qwn6100"), QStringLiteral("总店"), QStringLiteral("shop"));
        click(dialog, "btnCreate");
        click(dialog, "btnManageBack");
        type(dialog, "edtUserID", QStringLiteral("741"));
        type(dialog, "edtPassword", QStringLiteral("741"));
        click(dialog, "btnOk");
        if (dialog->isVisible())
            click(dialog, "btnExit");
    });
    main.show();
    // Waits until the first activation has run and no modal widget is left.
    QTRY_VERIFY(!main.loginState().FFirstActivate && !QApplication::activeModalWidget());
    QCOMPARE(answerer.texts(), QStringList{QStringLiteral("创建数据库成功!")});
    QCOMPARE(main.loginState().FLoggedIn, 1);
    QCOMPARE(main.loginState().gDatabaseName, QStringLiteral("shop"));
    QVERIFY(main.windowTitle().endsWith(QStringLiteral("【当前帐套：总店】")));
    QVERIFY(main.menuItem(QStringLiteral("数据备份"))->isEnabled());
    const QString recorded = IniFile(home.path() + QStringLiteral("DataWork.ini")).read(QStringLiteral("RestoreDatabase"), QStringLiteral("RestoreDB"));
    // The recorded restore statement ends by switching to the new set's database.
    QVERIFY(recorded.endsWith(QStringLiteral(" Use shop")));
    // The files in the system's own spelling of folders.
    QVERIFY2(recorded.contains(QStringLiteral("sqldata") + QDir::separator() + QStringLiteral("quorvaneDrugDB")), qPrintable(recorded));
    // No separator of the other platform's kind appears in the recorded paths.
    QVERIFY2(!recorded.contains(QLatin1Char(QDir::separator() == QLatin1Char('/') ? '\\' : '/')), qPrintable(recorded));
}

void TestAccountSetWindows::managementPage()
{
    test::TestAppPath home;
    home.installProgramFiles();
    test::ScriptedAnswerer answerer;
    Client client;
    SocketConnection &c = client.main.connection();
    Tfrmlogin0 login(client.main, LoginMode::Management, &client.main);
    login.show();
    // The page opens only on the database login, which the server checks.
    answerDatabaseLogin(QStringLiteral("qwn610"));
    click(&login, "btnManage");
    QCOMPARE(answerer.texts(), QStringList{QStringLiteral("数据库用户或密码不正确 ！ ")});
    QCOMPARE(login.currentPage(), int(Tfrmlogin0::LoginPage));
    // A refused login grants nothing: creating a database is still refused.
    QVERIFY_THROWS_EXCEPTION(DataError, run(c, QStringLiteral("Create DataBase Other")));
    answerer.clear();
    answerDatabaseLogin(QStringLiteral("qwn6100"));
    click(&login, "btnManage");
    QCOMPARE(login.currentPage(), int(Tfrmlogin0::ManagePage));
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from [Master]..quorvaneDrugDB")), 0); // the catalogue is there, empty

    // Two sets are created in turn; each success shows one message.
    answerCreateDialog(QStringLiteral("qwn6100"), QStringLiteral("总店"), QStringLiteral("shop"));
    click(&login, "btnCreate");
    answerCreateDialog(QStringLiteral("qwn6100"), QStringLiteral("分店"), QStringLiteral("branch"));
    click(&login, "btnCreate");
    QCOMPARE(answerer.texts(), (QStringList{QStringLiteral("创建数据库成功!"), QStringLiteral("创建数据库成功!")}));
    QCOMPARE(listed(login, "gridManage", 2), (QStringList{QStringLiteral("shop"), QStringLiteral("branch")}));
    // The second manage click finds the catalogue and leaves it alone.
    click(&login, "btnManage");
    QCOMPARE(listed(login, "gridManage", 1), (QStringList{QStringLiteral("总店"), QStringLiteral("分店")}));

    // Close 分店, hide 总店: the login list shows only the closed one.
    choose(login, "gridManage", 1);
    click(&login, "btnProperties");
    QCOMPARE(child<QMenu>(&login, "pmProperties")->findChild<QAction *>(QStringLiteral("miClose"))->text(),
             QStringLiteral("禁用帐套[分店]"));
    child<QMenu>(&login, "pmProperties")->hide();
    menuItem(login, "miClose");
    choose(login, "gridManage", 0);
    menuItem(login, "miHide");
    // The menu items leave distinct states in the catalogue: miClose stores 0, miHide stores 2.
    QCOMPARE(scalar(c, QStringLiteral("select canUse from [Master]..quorvaneDrugDB where DatabaseName='branch'")), 0);
    QCOMPARE(scalar(c, QStringLiteral("select canUse from [Master]..quorvaneDrugDB where DatabaseName='shop'")), 2);
    // The hidden set's row is painted grey in the management grid.
    QCOMPARE(child<QTableView>(&login, "gridManage")->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(),
             QColor(192, 192, 192));
    click(&login, "btnManageBack");
    // The login list leaves out the hidden set but keeps the closed one.
    QCOMPARE(listed(login, "gridAccountSets", 1), QStringList{QStringLiteral("分店")});

    // The closed set: a cashier is refused, an administrator admitted after the question.
    run(c, QStringLiteral("Use branch"));
    test::addUser(c, QStringLiteral("CASH"), QStringLiteral("收银员"), QStringLiteral("cash1"), false, {1});
    answerer.clear();
    // Yes is queued for the question that a closed set asks before the user's rights are checked.
    answerer.answer(MsgYes);
    type(&login, "edtUserID", QStringLiteral("CASH"));
    type(&login, "edtPassword", QStringLiteral("cash1"));
    click(&login, "btnOk");
    // The cashier gets the question first and only then the refusal; the window stays open and no
    // one is logged in.
    QCOMPARE(answerer.texts(), (QStringList{QStringLiteral("本帐套被禁用(封帐)，仅供系统管理员查帐用 !确实要登录？"),
                                            QStringLiteral("对不起，你不是管理员，不能登录被标志为《封用》帐套！")}));
    QVERIFY(login.isVisible());
    QCOMPARE(client.main.loginState().FLoggedIn, 0);
    answerer.clear();
    answerer.answer(MsgYes);
    type(&login, "edtUserID", QStringLiteral("741"));
    type(&login, "edtPassword", QStringLiteral("741"));
    click(&login, "btnOk");
    QCOMPARE(answerer.texts(), QStringList{QStringLiteral("本帐套被禁用(封帐)，仅供系统管理员查帐用 !确实要登录？")});
    QCOMPARE(client.main.loginState().FLoggedIn, 1);
    QVERIFY(!login.isVisible());
    // A successful login hides the window, so it is shown again for the steps that follow.
    login.show();

    // Rename 分店; an emptied name changes nothing, not even the remark. The login has ended the
    // database login: the page asks for it again.
    answerDatabaseLogin(QStringLiteral("qwn6100"));
    click(&login, "btnManage");
    choose(login, "gridManage", 1);
    test::onNextModal([](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("帐套"));
        QVERIFY(child<QLineEdit>(dialog, "edtDatabaseName")->isReadOnly());
        // Surrounding spaces and a quote, as in the catalogue test; the stored name comes back
        // trimmed with its quote.
        type(dialog, "edtAccountName", QStringLiteral(" 二号'店 "));
        child<QPlainTextEdit>(dialog, "memRemark")->setPlainText(QStringLiteral("新备注"));
        click(dialog, "btnOk");
    });
    menuItem(login, "miEdit");
    choose(login, "gridManage", 1);
    test::onNextModal([](QWidget *dialog) {
        // A name of blanks only: the check below shows that the remark typed with it was not
        // written either.
        type(dialog, "edtAccountName", QStringLiteral("  "));
        child<QPlainTextEdit>(dialog, "memRemark")->setPlainText(QStringLiteral("不该写入"));
        click(dialog, "btnOk");
    });
    menuItem(login, "miEdit");
    const ResultSet renamed = c.query(QStringLiteral("UserQry"),
                                      QStringLiteral("select AccountName, Remark from [Master]..quorvaneDrugDB where DatabaseName='branch'"));
    QCOMPARE(renamed.value(0, 0).toString(), QStringLiteral("二号'店"));
    QCOMPARE(renamed.value(0, 1).toString(), QStringLiteral("新备注"));

    // Deletion: a wrong code deletes nothing; a set in use elsewhere keeps its row; a free one goes.
    auto remove = [&](const QString &code) {
        choose(login, "gridManage", 1);
        answerer.clear();
        answerer.answer(MsgYes);
        test::onNextModal([code](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("请确认！"));
            type(dialog, "Value", code);
            click(dialog, "OKButton");
        });
        click(&login, "btnDelete");
    };
    remove(QStringLiteral("QWNZTS610"));
    // value(1) is the second message, the one after the confirmation question.
    QCOMPARE(answerer.texts().value(1), QStringLiteral("验证码输入有误，你不能删除帐套，请重新输入！"));
    // A separate local session sitting in branch keeps the database in use.
    auto clerk = std::make_unique<SocketConnection>();
    clerk->setLocal();
    clerk->open();
    run(*clerk, QStringLiteral("Use branch"));
    // Spaces around the code are trimmed; the code is accepted, so the refusal comes from the
    // database being in use.
    remove(QStringLiteral(" QWNZTS6100 "));
    QVERIFY2(answerer.texts().value(1).startsWith(QStringLiteral("(可能)数据库正在使用中，数据库文件不能删除 ！ \n\r")),
             qPrintable(answerer.texts().join(QLatin1Char('|'))));
    QCOMPARE(listed(login, "gridManage", 2), (QStringList{QStringLiteral("shop"), QStringLiteral("branch")}));
    // Closing the session leaves branch free for the next attempt.
    clerk.reset();
    // The code is a setting of the workstation.
    IniFile(iniFileName()).write(QStringLiteral("System"), QStringLiteral("AccountSetDeletionCode"), QStringLiteral("ABC123"));
    remove(QStringLiteral("ABC123"));
    QCOMPARE(answerer.texts().value(1), QStringLiteral("数据库branch删除成功 ! "));
    QCOMPARE(answerer.last().caption(), QStringLiteral("翎泽汇远"));
    QCOMPARE(listed(login, "gridManage", 2), QStringList{QStringLiteral("shop")});
    QVERIFY_THROWS_EXCEPTION(DataError, run(c, QStringLiteral("Use branch")));
    login.hide();
}

// A cashier who logs on through the window after its management page works with the cashier's
// rights on the connection; the page then asks for the database login again and works as before.
void TestAccountSetWindows::logonAfterTheManagementPageIsTheUsersOwn_data()
{
    // The same steps run once against the in-process server and once against the server program
    // over TCP.
    QTest::addColumn<bool>("overTcp");
    QTest::newRow("in-process") << false;
    QTest::newRow("server program") << true;
}

void TestAccountSetWindows::logonAfterTheManagementPageIsTheUsersOwn()
{
    QFETCH(bool, overTcp);
    test::TestAppPath home;
    home.installProgramFiles();
    // Created in both rows but started only over TCP.
    test::ServerProcess server;
    SocketConnection admin;
    if (overTcp) {
        QString output;
        QVERIFY2(server.start(home.dataFolder(), &output), qPrintable(output));
        server.connect(admin);
    } else {
        admin.setLocal();
        admin.open();
    }
    // The admin session builds the catalogue, TestShop and its cashier before the window opens.
    test::logOnDatabaseLogin(admin);
    AccountSetCatalog catalog(admin);
    catalog.ensureCatalogTable();
    catalog.create({QStringLiteral("测试帐套"), QStringLiteral("TestShop"), QString(), QStringLiteral("2026-12-12 09:00:00"), home.path()});
    run(admin, QStringLiteral("Use TestShop"));
    test::addUser(admin, QStringLiteral("CASH"), QStringLiteral("收银员"), QStringLiteral("cash1"), false, {1});
    test::ScriptedAnswerer answerer;
    Client client(overTcp ? server.port() : 0);
    SocketConnection &c = client.main.connection();
    // The window's connection uses the transport of the row.
    QCOMPARE(c.isLocal(), !overTcp);
    {
        Tfrmlogin0 login(client.main, LoginMode::Management, &client.main);
        login.show();
        answerDatabaseLogin(QStringLiteral("qwn6100"));
        click(&login, "btnManage");
        QCOMPARE(login.currentPage(), int(Tfrmlogin0::ManagePage));
        click(&login, "btnManageBack");
        type(&login, "edtUserID", QStringLiteral("CASH"));
        type(&login, "edtPassword", QStringLiteral("cash1"));
        click(&login, "btnOk");
        // The scope closes the first login window, so that the one below starts afresh.
        QCOMPARE(client.main.loginState().FUserID, QStringLiteral("CASH"));
    }
    // Statements that the cashier's rights must refuse, each in its own database: raising the
    // cashier's role, adding a manager, creating a database and changing catalogue states.
    const struct
    {
        const char *database;
        const char *statement;
    } refused[] = {
        {"TestShop", "update UserInfo set ShopMan='是' where UserID='CASH'"},
        {"TestShop", "insert into UserInfo (UserID, UserName, ShopMan) values ('BOSS', '老板', '是')"},
        {"Master", "create database Third"},
        {"Master", "update quorvaneDrugDB set canUse='2'"},
    };
    for (const auto &r : refused) {
        run(c, QStringLiteral("Use ") + QString::fromUtf8(r.database));
        QVERIFY_THROWS_EXCEPTION(DataError, run(c, QString::fromUtf8(r.statement)));
    }
    // Checked through the admin session: every catalogue row still has canUse '1'.
    QCOMPARE(scalar(admin, QStringLiteral("select count(*) from [Master]..quorvaneDrugDB where canUse<>'1'")), 0);

    Tfrmlogin0 login(client.main, LoginMode::Management, &client.main);
    login.show();
    bool asked = false;
    // asked proves that the page requests the database login again after the cashier's logon.
    test::onNextModal([&asked](QWidget *dialog) {
        asked = true;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("数据库登录"));
        type(dialog, "edtPassword", QStringLiteral("qwn6100"));
        click(dialog, "btnOk");
    });
    click(&login, "btnManage");
    QVERIFY(asked);
    QCOMPARE(login.currentPage(), int(Tfrmlogin0::ManagePage));
    menuItem(login, "miClose");
    QCOMPARE(scalar(admin, QStringLiteral("select canUse from [Master]..quorvaneDrugDB where DatabaseName='TestShop'")), 0);
    // No message box appeared at all.
    QCOMPARE(answerer.texts(), QStringList());
    login.hide();
}

void TestAccountSetWindows::creationRefusals_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("databaseName");
    QTest::addColumn<QString>("message");
    // Each row pairs one bad input with the one message it produces; TESTSHOP collides with the
    // fixture's TestShop despite its case, and the last two rows break the naming rule given in
    // the message.
    QTest::newRow("no password") << QString() << QStringLiteral("other") << QStringLiteral("数据库连接密码不能为空 ! ");
    QTest::newRow("no database name") << QStringLiteral("qwn6100") << QString() << QStringLiteral("数据库名称不能为空 ! ");
    QTest::newRow("wrong login") << QStringLiteral("qwn610") << QStringLiteral("other")
                                 << QStringLiteral("数据库用户或密码不正确，不能创建数据库 ！ ");
    QTest::newRow("name taken") << QStringLiteral("qwn6100") << QStringLiteral("TESTSHOP")
                                << QStringLiteral("已经有相同的数据库名称存在，请重新输入数据库名 ! ");
    QTest::newRow("name with a quote") << QStringLiteral("qwn6100") << QStringLiteral("a';drop")
                                       << QStringLiteral("数据库名称须以英文字母开头，只能由字母、数字和下划线组成，最多20个字符 ! ");
    QTest::newRow("name of digits first") << QStringLiteral("qwn6100") << QStringLiteral("2shop")
                                          << QStringLiteral("数据库名称须以英文字母开头，只能由字母、数字和下划线组成，最多20个字符 ! ");
}

void TestAccountSetWindows::creationRefusals()
{
    QFETCH(QString, password);
    QFETCH(QString, databaseName);
    QFETCH(QString, message);
    test::AccountSetFixture set;
    installDatabaseLogin(set.home());
    test::ScriptedAnswerer answerer;
    Client client;
    Tfrmlogin0 login(client.main, LoginMode::Management, &client.main);
    login.show();
    answerDatabaseLogin(QStringLiteral("qwn6100"));
    click(&login, "btnManage");
    answerCreateDialog(password, QStringLiteral("另一个"), databaseName);
    click(&login, "btnCreate");
    QCOMPARE(answerer.texts(), QStringList{message});
    // Only the fixture's own row remains in the catalogue after each refusal.
    QCOMPARE(scalar(client.main.connection(), QStringLiteral("select count(*) from [Master]..quorvaneDrugDB")), 1);
    login.hide();
}

void TestAccountSetWindows::backupPage()
{
    test::AccountSetFixture set;
    installDatabaseLogin(set.home());
    SocketConnection &c = set.connection();
    test::ScriptedAnswerer answerer;
    Client client;
    Tfrmlogin0 login(client.main, LoginMode::Management, &client.main);
    login.show();
    // The backup page opens without a database login being asked; its credentials are typed on the
    // page.
    click(&login, "btnBackup");
    QCOMPARE(child<QLabel>(&login, "lblAccount")->text(), QStringLiteral("对TestShop进行如下操作:"));
    QCOMPARE(child<QLineEdit>(&login, "edtFileName")->text(), QStringLiteral("dbstart"));

    // Refusals before anything is sent.
    type(&login, "edtBackupUser", QStringLiteral("sa"));
    type(&login, "edtBackupPassword", QStringLiteral("wrong"));
    click(&login, "btnStart");
    QCOMPARE(answerer.texts(), QStringList{QStringLiteral("数据库用户或密码不正确，不能备份或是还原数据库 ！ ")});

    // A backup to a file chosen through "..." (its name holds a quote).
    const QString file = set.home().path() + QStringLiteral("Backup/it's.bak");
    QDir().mkpath(set.home().path() + QStringLiteral("Backup"));
    answerFileDialog(file);
    click(&login, "btnBrowse");
    QCOMPARE(child<QLineEdit>(&login, "edtFileName")->text(), file);
    type(&login, "edtBackupPassword", QStringLiteral("qwn6100"));
    answerer.clear();
    click(&login, "btnStart");
    QCOMPARE(answerer.texts(), QStringList{QStringLiteral("备份数据库TestShop成功 ! ")});
    QVERIFY(QFile::exists(file));
    // After a success the password box is emptied.
    QVERIFY(child<QLineEdit>(&login, "edtBackupPassword")->text().isEmpty());

    // Restore: the row added since is gone, the other session ended.
    run(c, QStringLiteral("insert into DrugUnit (Name) values ('盒')"));
    child<QRadioButton>(&login, "rbRestore")->setChecked(true);
    QCOMPARE(child<QPushButton>(&login, "btnStart")->text(), QStringLiteral("开始还原"));
    QCOMPARE(child<QLabel>(&login, "lblFile")->text(), QStringLiteral("还原文件名"));
    type(&login, "edtBackupUser", QStringLiteral("sa"));
    type(&login, "edtBackupPassword", QStringLiteral("qwn6100"));
    answerer.clear();
    click(&login, "btnStart");
    QCOMPARE(answerer.texts(), QStringList{QStringLiteral("还原数据库TestShop成功 ! ")});
    // The restore ended every other session, including the fixture's own connection.
    QVERIFY_THROWS_EXCEPTION(DataError, run(c, QStringLiteral("select 1")));
    auto later = set.connectAgain();
    QCOMPARE(scalar(*later, QStringLiteral("select count(*) from DrugUnit")), 0);
    // The recorded restore statement starts by taking the set offline.
    QVERIFY(IniFile(set.home().path() + QStringLiteral("DataWork.ini"))
                .read(QStringLiteral("BackupDatabase"), QStringLiteral("BackUP"))
                .startsWith(QStringLiteral("use Master ALTER DATABASE TestShop set offline")));

    // A restore that fails says so and leaves the set online.
    type(&login, "edtFileName", set.home().path() + QStringLiteral("missing.bak"));
    type(&login, "edtBackupUser", QStringLiteral("sa"));
    type(&login, "edtBackupPassword", QStringLiteral("qwn6100"));
    answerer.clear();
    click(&login, "btnStart");
    // The failure message starts with a fixed text and goes on to say that the set is back online.
    QVERIFY2(answerer.last().text().startsWith(QStringLiteral("操件文件名不正确，您的操件即将终止! \n\r")), qPrintable(answerer.last().text()));
    QVERIFY(answerer.last().text().contains(QStringLiteral("数据库已恢复联机")));
    QVERIFY(!child<QLineEdit>(&login, "edtBackupPassword")->text().isEmpty()); // the boxes keep their contents
    // The set is online again and still holds its administrator.
    QCOMPARE(scalar(*set.connectAgain(), QStringLiteral("select count(*) from UserInfo where UserID='741'")), 1);

    // 清除SQL日志 from the properties menu, after its question.
    click(&login, "btnBackupBack");
    click(&login, "btnManage");
    answerer.clear();
    // Yes to the first question and No to the second, which per its text clears only the current
    // log file.
    answerer.answer(MsgYes);
    answerer.answer(MsgNo);
    menuItem(login, "miShrinkLog");
    QCOMPARE(answerer.texts(), (QStringList{QStringLiteral("你选择的帐套是:TestShop,要继续点击【是】！"),
                                            QStringLiteral("选择【是】，日志文件以后不再增大，【否】则仅清除当前的日志文件！"),
                                            QStringLiteral("数据库清理成功!")}));
    // The page's statements still reach the catalogue.
    menuItem(login, "miClose");
    QCOMPARE(scalar(*set.connectAgain(), QStringLiteral("select canUse from [Master]..quorvaneDrugDB where DatabaseName='TestShop'")), 0);
    login.hide();
}

void TestAccountSetWindows::structureUpgrade()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    test::addUser(c, QStringLiteral("CASH"), QStringLiteral("收银员"), QStringLiteral("cash1"), false, {1});
    // Dropping SysPass gives the upgrade something to restore; its count of 0 afterwards shows the
    // table exists again.
    run(c, QStringLiteral("drop table SysPass"));
    // With the upgrade file beside the program, the window shows its upgrade button.
    QVERIFY(QFile::copy(QStringLiteral(QWN6100_UPGRADE_FILE), set.home().path() + QStringLiteral("UpdateDrugDB.Dat")));
    test::ScriptedAnswerer answerer;
    Client client;
    Tfrmlogin0 login(client.main, LoginMode::First, &client.main);
    login.show();
    QVERIFY(child<QPushButton>(&login, "btnUpgrade")->isVisible());

    // Only an administrator of the chosen set may upgrade it.
    answerCredentials(QStringLiteral("CASH"), QStringLiteral("cash1"), QStringLiteral("检测升级"));
    click(&login, "btnUpgrade");
    QCOMPARE(answerer.texts(), QStringList{QStringLiteral("此用户不是管理员不能进行此操作！")});

    answerer.clear();
    // Yes answers the question after the update-date message.
    answerer.answer(MsgYes);
    answerCredentials(QStringLiteral("741"), QStringLiteral("741"));
    click(&login, "btnUpgrade");
    QCOMPARE(answerer.texts().size(), 2);
    QVERIFY(answerer.texts().at(0).startsWith(QStringLiteral("更新日期为：")));
    QCOMPARE(answerer.texts().at(1), QStringLiteral("对帐套:(TestShop)升级成功!"));
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from SysPass")), 0); // the table is back
    login.hide();

    // The re-login window's button with a script of which one batch fails: reported, no success.
    QFile plain(set.home().path() + QStringLiteral("plain.sql"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    // Three batches separated by GO; only the middle one names a missing table.
    plain.write("insert into DrugUnit (Name) values ('A')\nGO\ninsert into NoSuchTable (X) values (1)\nGO\n"
                "insert into DrugUnit (Name) values ('B')\nGO\n");
    plain.close();
    // Writes the plain script in the encoded form that the upgrade reads.
    XorCopyFile(plain.fileName(), set.home().path() + QStringLiteral("UpdateDrugDB.Dat"), kScriptXorKey, 1);
    // The re-login window works on the connection's current database, so it is set to the
    // fixture's set.
    run(client.main.connection(), QStringLiteral("Use TestShop"));
    Tfrmlogin relogin(client.main, LoginMode::Relogin, &client.main);
    relogin.show();
    // btnMore opens the extra controls holding the upgrade button; the check at the end finds
    // Panel2 hidden again.
    click(&relogin, "btnMore");
    answerer.clear();
    answerer.answer(MsgYes);
    answerCredentials(QStringLiteral("741"), QStringLiteral("741"));
    click(&relogin, "btnUpgrade");
    QCOMPARE(answerer.texts().size(), 2);
    QVERIFY2(answerer.last().text().contains(QStringLiteral("NoSuchTable")), qPrintable(answerer.last().text()));
    QVERIFY(!answerer.texts().contains(QStringLiteral("执行完成!")));
    // The failing batch did not stop the batch after it.
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from DrugUnit where Name in ('A','B')")), 2); // the rest still ran
    QVERIFY(!child<QWidget>(&relogin, "Panel2")->isVisible());
    relogin.hide();
}

namespace {

// A main window logged in as the administrator of the fixture's set.
void startLoggedIn(TfrmMain &main)
{
    // The in-process server, with no logon choices shown.
    test::writeIni(QStringLiteral("[LOGON]\nShowLogon=0\nSelectLogon=0\n"));
    QVERIFY(main.formCreate());
    test::onNextModal([](QWidget *dialog) {
        type(dialog, "edtUserID", QStringLiteral("741"));
        type(dialog, "edtPassword", QStringLiteral("741"));
        click(dialog, "btnOk");
    });
    main.show();
    // Polled until the first activation has finished and no modal widget remains.
    QTRY_VERIFY(!main.loginState().FFirstActivate && !QApplication::activeModalWidget());
    QCOMPARE(main.loginState().FLoggedIn, 1);
}

} // namespace

void TestAccountSetWindows::menuBackupAndRestore()
{
    test::AccountSetFixture set;
    SocketConnection &c = set.connection();
    test::ScriptedAnswerer answerer;
    TfrmMain main;
    startLoggedIn(main);
    answerer.clear();

    // 数据备份: the set's database name and the server's date as the name in the Backup folder;
    // ".bak" added to a bare name.
    QString suggested;
    const QString folder = set.home().path() + QStringLiteral("Backup/");
    answerFileDialog(folder + QStringLiteral("before"), &suggested);
    main.menuItem(QStringLiteral("数据备份"))->trigger();
    // The suggested name is the database name, today's date as yyyyMMdd and 备份; the check takes
    // the date on the client.
    QCOMPARE(suggested, set.databaseName() + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("备份"));
    QCOMPARE(answerer.texts(), QStringList{QStringLiteral("数据备份成功!")});
    // ".bak" was added to the bare name that was chosen.
    QVERIFY(QFile::exists(folder + QStringLiteral("before.bak")));
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from OperLog where Memo like '%★★★数据备份成功:%before.bak'")), 1);

    // 数据还原 by an administrator: the rows since are gone, the other session ended, no log row.
    run(c, QStringLiteral("insert into DrugUnit (Name) values ('盒')"));
    answerer.clear();
    answerer.answer(MsgYes);
    QStringList restoreFilters;
    // The restore dialog holds both the file choice and the credentials; the file-dialog answer is
    // queued before the credentials are typed, because typing them submits the dialog.
    test::onNextModal([folder, &restoreFilters](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("请输入并验证（数据还原）"));
        answerFileDialog(folder + QStringLiteral("before.bak"), nullptr, &restoreFilters);
        test::typeCredentials(dialog, QStringLiteral("741"), QStringLiteral("741"));
    });
    main.menuItem(QStringLiteral("数据还原"))->trigger();
    QVERIFY2(restoreFilters.value(0).contains(QStringLiteral("Sql Server数据库备份文件")), qPrintable(restoreFilters.join(u';')));
    QCOMPARE(answerer.texts().size(), 2);
    QVERIFY(answerer.texts().at(0).contains(QStringLiteral("还原前最好先备份数据")));
    QCOMPARE(answerer.texts().at(1), QStringLiteral("数据还原成功!"));
    QVERIFY_THROWS_EXCEPTION(DataError, run(c, QStringLiteral("select 1")));
    SocketConnection &m = main.connection();
    QCOMPARE(scalar(m, QStringLiteral("select count(*) from DrugUnit")), 0);
    QCOMPARE(m.query(QStringLiteral("UserQry"), QStringLiteral("select Db_Name()")).value(0, 0).toString(), QStringLiteral("TestShop"));
    // The restore added no log row of its own.
    QCOMPARE(scalar(m, QStringLiteral("select count(*) from OperLog where Memo like '%还原%'")), 0);

    // 备份并还原数据: the backup, then the restore of the chosen file.
    run(m, QStringLiteral("insert into DrugUnit (Name) values ('瓶')"));
    answerer.clear();
    // No to the question makes the restore take a backup first; mid(1) skips that question's text.
    answerer.answer(MsgNo);
    test::onNextModal([folder](QWidget *dialog) {
        // Handlers run in the order their dialogs open: the open dialog for the restore file
        // first, then the save dialog of the backup.
        test::onNextModal([folder](QWidget *) {
            // the open dialog; the save dialog of the backup follows the question
            answerFileDialog(folder + QStringLiteral("safety.bak"));
        });
        answerFileDialog(folder + QStringLiteral("before.bak"));
        test::typeCredentials(dialog, QStringLiteral("741"), QStringLiteral("741"));
    });
    main.menuItem(QStringLiteral("数据还原"))->trigger();
    QCOMPARE(answerer.texts().mid(1), (QStringList{QStringLiteral("数据备份成功!"), QStringLiteral("数据还原成功!")}));
    QVERIFY(QFile::exists(folder + QStringLiteral("safety.bak")));
    QCOMPARE(scalar(m, QStringLiteral("select count(*) from DrugUnit")), 0);
}

void TestAccountSetWindows::restoreStopsWhenItsBackupFails()
{
    test::AccountSetFixture set;
    test::ScriptedAnswerer answerer;
    TfrmMain main;
    startLoggedIn(main);
    SocketConnection &m = main.connection();
    const QString folder = set.home().path() + QStringLiteral("Backup/");
    answerFileDialog(folder + QStringLiteral("good.bak"));
    main.menuItem(QStringLiteral("数据备份"))->trigger();
    run(m, QStringLiteral("insert into DrugUnit (Name) values ('盒')"));
    // A plain file, so a path beneath it cannot be written.
    QFile blocker(set.home().path() + QStringLiteral("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // First the backup's dialog is cancelled, then its file cannot be written: no restore either time.
    for (const QString &backupFile : QStringList{QString(), blocker.fileName() + QStringLiteral("/x.bak")}) {
        answerer.clear();
        answerer.answer(MsgNo);
        test::onNextModal([folder, backupFile](QWidget *dialog) {
            test::onNextModal([backupFile](QWidget *) { answerFileDialog(backupFile); });
            answerFileDialog(folder + QStringLiteral("good.bak"));
            test::typeCredentials(dialog, QStringLiteral("741"), QStringLiteral("741"));
        });
        main.menuItem(QStringLiteral("数据还原"))->trigger();
        QVERIFY2(!answerer.texts().contains(QStringLiteral("数据还原成功!")), qPrintable(answerer.texts().join(QLatin1Char('|'))));
        QCOMPARE(scalar(m, QStringLiteral("select count(*) from DrugUnit")), 1);
    }
    // The last message comes from the second pass, the unwritable file.
    QVERIFY(answerer.last().text().startsWith(QStringLiteral("数据备份失败!")));
}

void TestAccountSetWindows::hiddenPurge()
{
    test::AccountSetFixture set;
    test::ScriptedAnswerer answerer;
    TfrmMain main;
    startLoggedIn(main);
    SocketConnection &m = main.connection();
    run(m, QStringLiteral("insert into SaleDetail (SaleTime) values ('2004-03-04 23:59:59')"));
    run(m, QStringLiteral("insert into SaleDetail (SaleTime) values (GetDate())"));
    // Finds the main window's Ctrl+Alt+X shortcut among its children.
    QShortcut *keys = nullptr;
    for (QShortcut *s : main.findChildren<QShortcut *>())
        if (s->key() == QKeySequence(QStringLiteral("Ctrl+Alt+X")))
            keys = s;
    QVERIFY(keys);

    // No system password: nothing is asked and nothing deleted. The one dialog answerer below
    // would notice a password box asked for too early.
    bool passwordSet = false;
    bool askedTooEarly = false;
    test::onNextModal([&](QWidget *dialog) {
        askedTooEarly = !passwordSet;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("System Password"));
        type(dialog, "Value", QStringLiteral("Sys1"));
        click(dialog, "OKButton");
    });
    // The signal is emitted directly instead of sending key presses.
    Q_EMIT keys->activated();
    QCOMPARE(scalar(m, QStringLiteral("select count(*) from SaleDetail")), 2);

    run(m, QStringLiteral("insert into SysPass (SysPassword) values ('%1')").arg(PasswordHash::hash(QStringLiteral("Sys1"))));
    passwordSet = true;
    answerer.clear();
    // OK answers the 确定？ question.
    answerer.answer(MsgOk);
    Q_EMIT keys->activated();
    // The password box appeared only after a system password existed.
    QVERIFY(!askedTooEarly);
    QCOMPARE(answerer.texts(), QStringList{QStringLiteral("确定？")});
    QCOMPARE(scalar(m, QStringLiteral("select count(*) from SaleDetail")), 1);
    QCOMPARE(scalar(m, QStringLiteral("select count(*) from OperLog where Memo like '%【Alt+Ctl-X,<确定>】!'")), 1);
}

QWN_TEST_MAIN(TestAccountSetWindows)
#include "tst_accountsetwindows.moc"
