#pragma once

#include "common/login/LoginState.h"
#include "data/SocketConnection.h"
#include "common/WorkstationSettings.h"

#include "common/widgets/WindowModes.h"
#include "app/MainBackground.h"
#include "app/windows/ShellWindowRegistry.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;

namespace qwn {

// The one main window of the program: the menus, the tool bar, the status bar and the MDI area
// in which every business window opens. It owns the connection to the application server and
// the login state for the whole run. Business windows never reach for the main window: the
// registry hands each one a window context with the connection, the login state and the MDI area.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The running main window (frmMain), for tests and the screenshot maker; nullptr before it is
    // made and after it has gone.
    static TfrmMain *instance();

    // Reads the workstation settings and opens the connection under the wait window. False
    // after the failure has been told and ShowLogon set, so the next start offers the choice.
    bool formCreate();

    SocketConnection &connection() { return m_connection; }
    LoginState &loginState() { return m_login; }
    const LoginState &loginState() const { return m_login; }
    const WorkstationSettings &settings() const { return m_settings; }
    WorkstationSettings &settings() { return m_settings; }
    QMdiArea *mdiArea() const { return m_mdi; }

    // Status panels 0 to 5: operator, maker, "登录时间:", logon time, clock title, server time.
    QString statusPanelText(int panel) const;
    void setStatusPanelText(int panel, const QString &text);

    // A menu item or tool button by its handler's name ("UserEnterItemClick") or its text.
    QAction *menuItem(const QString &text) const;
    QAction *toolButton(const QString &text) const;
    // The 74 items whose menu-right flags a login applies, in flag order.
    const QList<QAction *> &businessItems() const { return m_businessItems; }
    // Whether the main window does the work of a handler name itself; the items of every other
    // name open their window through the registry.
    bool hasOwnHandler(const QString &handler) const { return m_handlers.contains(handler); }

    // Runs the login dialog of loginState().FLoginMode and applies its result.
    void applyLogin();

    // The first login, once the window is first shown.
    void formActivate();
    // 用户登录, 更换帐套, 帐套管理 and the tool button 登录: closes the business windows and runs the
    // login dialog of the mode.
    void changeUser(LoginMode mode);
    void logOff();          // 用户注消
    void changePassword();  // 修改密码
    void chooseServer();    // 选择数据库服务器
    // Every five seconds: the server's time in the status bar and the renewal of this login's
    // online record.
    void clockAndHeartbeat();
    // 数据备份: true when the chosen file was written.
    bool backupDatabase();
    // 数据还原.
    void restoreDatabase();
    // The hidden item "..." (Ctrl+Alt+X): the purge of old sales lines.
    void purgeOldSalesLines();

    // The first page of the help beside the program, shown in the program's help window.
    static QString helpFileName();

    // The first login was left with 退出: nobody may log in again in this run, and the window
    // closes without a question.
    void leaveFirstLogin();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void addWindowKeys();
    void buildToolBar();
    void buildStatusBar();
    QAction *addItem(QMenu *menu, const QString &text, const QString &handler, const QKeySequence &shortcut = {});
    void runHandler(const QString &handler, QAction *sender);
    bool formCloseQuery();
    void openWindowOf(QAction *sender);
    void toggleToolBar(QAction *sender); // 显示工具栏(&DispTools), and 工具栏 of the notice button
    void showDirectory();                 // 操作目录, and 显示操作目录 of the notice button
    void openHelp();                // 帮助主题(&H), tool button 帮助
    void writeToMaker();            // 给我们写信(&W)
    void openHomePage();            // 访问我们的主页(&P)
    void startInsuranceProgram();   // 医保管理
    void showAbout();               // 关于(&A)..., tool button 关于
    void quit();                    // 退出
    void arrangeChildren(int how);
    void fillWindowMenu();
    void closeAllChildren();
    void exchangeOnlineRecords();

    SocketConnection m_connection;
    LoginState m_login;
    WorkstationSettings m_settings;
    QMdiArea *m_mdi = nullptr;
    QTimer *m_timer = nullptr;
    QToolBar *m_toolBar = nullptr;
    QList<QLabel *> m_panels;
    QList<QAction *> m_businessItems;
    QList<QMenu *> m_businessMenus;
    QList<QAction *> m_menuItems;
    QList<QAction *> m_toolButtons;
    QHash<QString, std::function<void(QAction *)>> m_handlers;
    QAction *m_dispTools = nullptr;
    QAction *m_outlookItem = nullptr;
    QMenu *m_windowMenu = nullptr;
    QList<QAction *> m_windowListActions;
    QPointer<QWidget> m_helpWindow;
    MainBackground m_background{m_settings, this};
    bool m_closing = false;
    ShellWindowRegistry m_windows;
    WindowModes m_modes;
};

} // namespace qwn
