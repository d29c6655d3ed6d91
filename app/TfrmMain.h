#pragma once

#include "common/login/LoginState.h"
#include "data/SocketConnection.h"
#include "app/WorkstationSettings.h"

#include "app/windows/WindowModes.h"
#include "app/windows/WindowRegistry.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPixmap>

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
// the login state for the whole run; every window reaches both through TfrmMain::instance().
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The running main window (frmMain); nullptr before it is made and after it has gone.
    static TfrmMain *instance();

    // Reads the workstation settings and opens the connection under the wait window. False
    // after the failure has been told and ShowLogon set, so the next start offers the choice.
    bool formCreate();

    SocketConnection &connection() { return m_connection; }
    LoginState &loginState() { return m_login; }
    const LoginState &loginState() const { return m_login; }
    const WorkstationSettings &settings() const { return m_settings; }
    QMdiArea *mdiArea() const { return m_mdi; }

    // Status panels 0 to 5: operator, maker, "登录时间:", logon time, clock title, server time.
    QString statusPanelText(int panel) const;
    void setStatusPanelText(int panel, const QString &text);

    // A menu item or tool button by its handler's name ("UserEnterItemClick") or its text.
    QAction *menuItem(const QString &text) const;
    QAction *toolButton(const QString &text) const;
    // The 74 items whose menu-right flags a login applies, in flag order.
    const QList<QAction *> &businessItems() const { return m_businessItems; }

    // Runs the login dialog of loginState().FLoginMode and applies its result.
    void applyLogin();

    // The handlers of the login items.
    void formActivate();
    void userEnterItemClick(int mode);
    void userzhuxiaoItemClick();
    void changePasswordItemClick();
    void mChangeServerItemClick();
    void timer1Timer();
    // 数据备份: true when the chosen file was written.
    bool n3Click();
    // 数据还原.
    void n4Click();
    // The hidden purge of old sales lines (Ctrl+Alt+X).
    void n82Click();

    // The help page beside the program.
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
    void dispTools1Click(QAction *sender);
    void n31Click();
    void applyBackground();
    void loadBackgroundPicture(const QString &setting);
    void n33Click();
    void n34Click();
    void n29Click();
    void h1Click();
    void w1Click();
    void p1Click();
    void n37Click();
    void helpAbout1Execute();
    void fileExit1Execute();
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
    QPixmap m_backgroundPicture; // tiled over the MDI area; null: the background colour
    bool m_closing = false;
    WindowRegistry m_windows;
    WindowModes m_modes;
};

} // namespace qwn
