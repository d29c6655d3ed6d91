/*
 * The MDI main window. It builds the menu bar from the table in mainmenu, the tool bar and six
 * status panels, and routes every item and button through runHandler. runHandler calls either a
 * named handler or the window registry. formCreate connects to the server, and the first show runs
 * the login. applyLogin runs a login dialog modally and then shows the business items the user's
 * rights grant, and the tool buttons follow those items. A five-second timer keeps the clock and
 * the user's online row fresh. Closing asks for all child windows to be closed first, then offers
 * a backup.
 */
#include "app/TfrmMain.h"

#include "common/widgets/FormKit.h"
#include "platform/grid/GridColors.h"
#include "app/ShellWindows.h"

#include "app/AppInfo.h"
#include "os/AppPath.h"
#include "common/CredentialCheck.h"
#include "data/DataError.h"
#include "app/DatabaseMaintenance.h"
#include "wire/BackupName.h"
#include "common/login/DatabaseOptions.h"
#include "app/ExitBackup.h"
#include "common/widgets/BackupFileDialog.h"
#include "common/widgets/FileDialogs.h"
#include "common/widgets/InputQuery.h"
#include "common/IniFile.h"
#include "app/LoginChecks.h"
#include "app/LoginRights.h"
#include "app/MainMenuStyle.h"
#include "app/MainMenuTable.h"
#include "common/widgets/MdiChildren.h"
#include "platform/services/MessageService.h"
#include "common/ServerTime.h"
#include "os/ShellOpen.h"
#include "common/widgets/TAboutBox.h"
#include "common/widgets/TfrmConfiginfo.h"
#include "app/TfrmChangePass.h"
#include "app/TfrmSelectIPAddress.h"
#include "app/WindowArrangement.h"
#include "app/HelpWindow.h"
#include "common/widgets/TfrmWaitForm.h"
#include "app/Tfrmlogin.h"
#include "app/Tfrmlogin0.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace qwn {

namespace {

// The one live main window. Being a QPointer, it turns null by itself when that window is
// destroyed.
QPointer<TfrmMain> &theMainWindow()
{
    static QPointer<TfrmMain> window;
    return window;
}

// The menu, tool bar and status tables hold UTF-8 text, so each string goes through here.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(mainCaption());
    // The main window is not deleted when it closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    theMainWindow() = this;

    m_mdi = new QMdiArea(this);
    m_background.setArea(m_mdi);
    m_mdi->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(m_mdi);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(5000);
    connect(m_timer, &QTimer::timeout, this, &TfrmMain::clockAndHeartbeat);

    // Handler names map to functions. An item whose handler name is not in this map opens a
    // business window through the registry (see runHandler).
    auto bind = [this](const char *name, std::function<void(QAction *)> f) { m_handlers.insert(QString::fromLatin1(name), std::move(f)); };
    bind("UserEnterItemClick", [this](QAction *a) {
        const QString text = a ? a->text().trimmed() : QString();
        LoginMode mode = LoginMode::Relogin;
        // Buttons made in buildToolBar are reparented to the tool bar, so the tool bar's login
        // button always relogs. Only menu items choose a mode by their text.
        if (a && a->parent() != m_toolBar) {
            if (text == QStringLiteral("用户注销"))
                mode = LoginMode::LogOff;
            else if (text == QStringLiteral("更换帐套"))
                mode = LoginMode::ChangeAccountSet;
            else if (text == QStringLiteral("帐套管理"))
                mode = LoginMode::Management;
        }
        changeUser(mode);
    });
    bind("UserzhuxiaoItemClick", [this](QAction *) { logOff(); });
    bind("ChangePasswordItemClick", [this](QAction *) { changePassword(); });
    bind("MChangeServerItemClick", [this](QAction *) { chooseServer(); });
    bind("DispTools1Click", [this](QAction *a) { toggleToolBar(a); });
    bind("N31Click", [this](QAction *) { showDirectory(); });
    bind("N3Click", [this](QAction *) { backupDatabase(); });
    bind("N4Click", [this](QAction *) { restoreDatabase(); });
    bind("N82Click", [this](QAction *) { purgeOldSalesLines(); });
    bind("N33Click", [this](QAction *) { m_background.choosePicture(); });
    bind("N34Click", [this](QAction *) { m_background.clearPicture(); });
    bind("N29Click", [this](QAction *) { m_background.chooseColour(); });
    bind("H1Click", [this](QAction *) { openHelp(); });
    bind("W1Click", [this](QAction *) { writeToMaker(); });
    bind("P1Click", [this](QAction *) { openHomePage(); });
    bind("N37Click", [this](QAction *) { startInsuranceProgram(); });
    bind("HelpAbout1Execute", [this](QAction *) { showAbout(); });
    bind("FileExit1Execute", [this](QAction *) { quit(); });
    bind("WindowCascade", [this](QAction *) { arrangeChildren(0); });
    bind("WindowTileHorizontal", [this](QAction *) { arrangeChildren(1); });
    bind("WindowTileVertical", [this](QAction *) { arrangeChildren(2); });
    bind("WindowArrange", [this](QAction *) { arrangeChildren(3); });
    // Cut, copy and paste are called by name on whichever widget has focus. A widget without such
    // a slot ignores the call.
    auto clipboard = [](const char *member) {
        return [member](QAction *) {
            if (QWidget *focused = QApplication::focusWidget())
                QMetaObject::invokeMethod(focused, member);
        };
    };
    bind("EditCut", clipboard("cut"));
    bind("EditCopy", clipboard("copy"));
    bind("EditPaste", clipboard("paste"));

    // The window registry gets the MDI area, this window, the login state, the connection, the
    // settings and callbacks for relogin, background and backup. It needs them before
    // registerAllWindows fills it.
    m_windows.setContext({m_mdi, this, &m_login, &m_connection, &m_modes, [this] { changeUser(LoginMode::Relogin); }, &m_windows, &m_settings,
                         [this] { m_background.apply(); }, [this] { backupDatabase(); }});
    registerAllWindows(m_windows);

    buildMenus();
    buildToolBar();
    buildStatusBar();
}

TfrmMain::~TfrmMain()
{
    m_timer->stop();
    if (theMainWindow() == this)
        theMainWindow() = nullptr;
}

TfrmMain *TfrmMain::instance()
{
    return theMainWindow().data();
}

QAction *TfrmMain::addItem(QMenu *menu, const QString &text, const QString &handler, const QKeySequence &shortcut)
{
    // The handler name is kept on the action, so menuItem can find it and buildMenus can spot
    // particular items.
    QAction *action = menu->addAction(text);
    action->setProperty("handler", handler);
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, [this, action, handler] { runHandler(handler, action); });
    return action;
}

void TfrmMain::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    using namespace mainmenu;
    const std::span<const MenuEntry> table = entries();
    // stack[d] is the open menu at depth d. An entry at depth d hangs under stack[d-1].
    QList<QMenu *> stack; // the open menu of each depth
    int topIndex = -1;
    const int count = int(table.size());
    for (int i = 0; i < count; ++i) {
        const MenuEntry &e = table[i];
        const QString text = u8(e.text);
        // An entry has children exactly when the next entry is deeper. Such an entry becomes a
        // submenu and not an item.
        const bool hasChildren = i + 1 < count && table[i + 1].depth > e.depth;
        // Cutting the stack to the entry's depth drops deeper menus that have ended. For an entry
        // at depth 2, stack keeps the top menu and the depth-1 submenu, and that submenu is its
        // parent.
        stack.resize(e.depth);
        QAction *action = nullptr;
        if (e.depth == 0) {
            ++topIndex;
            QMenu *menu = bar->addMenu(text);
            MainMenuStyle::apply(menu);
            stack.append(menu);
            // topIndex counts the top-level menus. Those from kFirstBusinessMenu on, for
            // kBusinessMenuCount menus, are the business menus whose items depend on rights.
            if (topIndex >= kFirstBusinessMenu && topIndex < kFirstBusinessMenu + kBusinessMenuCount)
                m_businessMenus.append(menu);
            continue;
        }
        QMenu *parentMenu = stack.constLast();
        if (text == QStringLiteral("-")) {
            action = parentMenu->addSeparator();
        } else if (hasChildren) {
            QMenu *sub = parentMenu->addMenu(text);
            MainMenuStyle::apply(sub);
            action = sub->menuAction();
            // A submenu carries an empty handler, so the handler checks below never match it.
            action->setProperty("handler", QString());
            stack.append(sub);
            if (text == QStringLiteral("窗口(&W)")) {
                m_windowMenu = sub;
                connect(sub, &QMenu::aboutToShow, this, &TfrmMain::fillWindowMenu);
            }
        } else {
            action = addItem(parentMenu, text, u8(e.handler), QKeySequence::fromString(u8(e.shortcut)));
        }
        if (e.flags & Checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (e.flags & Disabled)
            action->setEnabled(false);
        if (e.flags & Hidden)
            action->setVisible(false);
        if (e.flags & Plain)
            MainMenuStyle::markPlain(action);
        m_menuItems.append(action);
        // Only the direct items of business menus are collected, in table order. applyLogin maps
        // the k-th of them to rights flag k, so the table order is the rights order.
        if (e.depth == 1 && m_businessMenus.contains(parentMenu))
            m_businessItems.append(action);
        if (action->property("handler").toString() == QStringLiteral("DispTools1Click"))
            m_dispTools = action;
        else if (action->property("handler").toString() == QStringLiteral("N31Click"))
            m_outlookItem = action;
        else if (action->property("handler").toString() == QStringLiteral("N82Click")) {
            // The hidden item is still reached by its keys.
            auto *keys = new QShortcut(action->shortcut(), this);
            // The shortcut calls runHandler with no sender, so the disabled-sender check there
            // does not stop it.
            connect(keys, &QShortcut::activated, this, [this] { runHandler(QStringLiteral("N82Click"), nullptr); });
        }
    }
    addWindowKeys();
}

// The keys users of MDI programs expect: Ctrl+F4 closes the active window, Ctrl+Tab and
// Ctrl+Shift+Tab go to the next and the previous one.
void TfrmMain::addWindowKeys()
{
    // Ctrl+F4 is kept as a value, because the activation handler below compares against the same
    // sequence.
    const QKeySequence closeKey(Qt::CTRL | Qt::Key_F4);
    const std::pair<QKeySequence, void (QMdiArea::*)()> keys[] = {
        {closeKey, &QMdiArea::closeActiveSubWindow},
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), &QMdiArea::activateNextSubWindow},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), &QMdiArea::activatePreviousSubWindow},
    };
    for (const auto &[sequence, slot] : keys) {
        auto *shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, m_mdi, slot);
    }
    // Every frame's own menu closes that frame by the same key; with several frames open the
    // key would belong to none of them. The main window's key closes whichever is active.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [closeKey](QMdiSubWindow *sub) {
        if (!sub || !sub->systemMenu())
            return;
        for (QAction *action : sub->systemMenu()->actions()) {
            QList<QKeySequence> shortcuts = action->shortcuts();
            // Only the close key is taken off an action of the sub-window's own menu. Any other
            // keys of that action stay.
            if (shortcuts.removeAll(closeKey) > 0)
                action->setShortcuts(shortcuts);
        }
    });
}

void TfrmMain::buildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("ToolBar1"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Icons are 32 by 32 with their text beneath.
    m_toolBar->setIconSize(QSize(32, 32));
    struct Button
    {
        const char *text;
        const char *hint;
        const char *handler;
        bool enabled;
        const char *picture; // a picture built into the program
    };
    const Button buttons[] = {
        {"登录", "注消用户", "UserEnterItemClick", true, "system-log-out"},
        {"-", "", "", true, ""},
        {"销售", "批发销售", "RetailAllClick", false, "accessories-calculator"},
        {"入库", "药品入库", "InStockItemClick", false, "package-x-generic"},
        {"库存", "库存统计", "StockTotalItemClick", false, "system-file-manager"},
        {"统计", "销售统计", "RetailTotalItemClick", false, "x-office-spreadsheet"},
        {"权限", "用户管理", "UserItemClick", false, "system-users"},
        {"-", "", "", true, ""},
        {"帮助", "帮助", "H1Click", true, "help-browser"},
        {"关于", "关于", "HelpAbout1Execute", true, "dialog-information"},
        {"公告", "显示工具栏", "N111Click", true, "internet-news-reader"},
    };
    for (const Button &b : buttons) {
        QAction *action;
        if (u8(b.text) == QStringLiteral("-")) {
            action = m_toolBar->addSeparator();
        } else {
            action = m_toolBar->addAction(u8(b.text));
            // Tool button actions are parented to the tool bar. That is how the login handler
            // tells a button from a menu item, and how openWindowOf picks a tool button through
            // m_toolButtons.
            action->setParent(m_toolBar);
            action->setToolTip(u8(b.hint));
            action->setProperty("handler", u8(b.handler));
            action->setProperty("picture", u8(b.picture));
            // The picture name also forms the icon's resource path under :/qwn6100/icons/, with
            // .png added.
            action->setIcon(QIcon(QStringLiteral(":/qwn6100/icons/") + u8(b.picture) + QStringLiteral(".png")));
            action->setEnabled(b.enabled);
            const QString handler = u8(b.handler);
            connect(action, &QAction::triggered, this, [this, action, handler] { runHandler(handler, action); });
            // The buttons keep one width, as wide as the design's 75 pixels.
            if (QWidget *button = m_toolBar->widgetForAction(action))
                button->setMinimumWidth(75);
        }
        // Separators are stored too, so the list holds one action per table row and not one per
        // button.
        m_toolButtons.append(action);
    }
    // The notice button's drop-down: the directory item and the tool bar switch.
    QAction *notice = toolButton(QStringLiteral("公告"));
    auto *dropDown = new QMenu(m_toolBar);
    dropDown->setObjectName(QStringLiteral("PopupMenu1"));
    // Both drop-down items come through addItem and runHandler. toggleToolBar sees that this
    // sender is not m_dispTools and turns the checked state over itself.
    addItem(dropDown, QStringLiteral("显示操作目录"), QStringLiteral("N31Click"));
    addItem(dropDown, QStringLiteral("工具栏"), QStringLiteral("DispTools1Click"));
    notice->setMenu(dropDown);
    // MenuButtonPopup lets a click on the button run its own handler while the arrow opens the
    // drop-down.
    if (auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(notice)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
}

void TfrmMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    struct Panel
    {
        int width;
        Qt::Alignment alignment;
        const char *text;
    };
    const Panel panels[] = {
        {120, Qt::AlignLeft, "操作员:未登入"},
        {200, Qt::AlignHCenter, "岚川昊软件技术有限公司(yb)"},
        {60, Qt::AlignRight, "登录时间:"},
        {170, Qt::AlignLeft, ""},
        {135, Qt::AlignLeft, "当前时间【服务器同步】:"},
        {50, Qt::AlignLeft, ""},
    };
    int i = 0;
    for (const Panel &p : panels) {
        auto *label = new QLabel(u8(p.text), bar);
        // The panels are named Panel0 to Panel5. The status panel numbers used elsewhere index
        // m_panels in this order.
        label->setObjectName(QStringLiteral("Panel%1").arg(i++));
        label->setAlignment(p.alignment | Qt::AlignVCenter);
        label->setMinimumWidth(p.width);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // i is already incremented here, so i == 6 picks the last panel (index 5, the clock). That
        // panel alone takes the spare width with stretch 1.
        bar->addWidget(label, i == 6 ? 1 : 0);
        m_panels.append(label);
    }
}

QString TfrmMain::statusPanelText(int panel) const
{
    // QList::value gives null for an index out of range, so an unknown panel reads as empty text.
    return m_panels.value(panel) ? m_panels.at(panel)->text() : QString();
}

void TfrmMain::setStatusPanelText(int panel, const QString &text)
{
    if (QLabel *label = m_panels.value(panel))
        label->setText(text);
}

// The first item is returned whose text or handler name equals the argument. Callers then use the
// result without checking for null.
QAction *TfrmMain::menuItem(const QString &text) const
{
    for (QAction *a : m_menuItems)
        if (a->text() == text || a->property("handler").toString() == text)
            return a;
    return nullptr;
}

QAction *TfrmMain::toolButton(const QString &text) const
{
    for (QAction *a : m_toolButtons)
        if (a->text() == text)
            return a;
    return nullptr;
}

void TfrmMain::runHandler(const QString &handler, QAction *sender)
{
    // A disabled item or button does nothing, also when reached by its keys.
    if (sender && !sender->isEnabled())
        return;
    // An item with a handler name not in the map opens a business window. Either call runs under
    // reportDataError.
    const auto it = m_handlers.constFind(handler);
    reportDataError(this, [&] {
        if (it == m_handlers.constEnd())
            openWindowOf(sender); // a business window, opened through the registry
        else
            it.value()(sender);
    });
}

// A tool button stands for a menu item; every other sender is the item itself.
void TfrmMain::openWindowOf(QAction *sender)
{
    if (!sender)
        return;
    static const QHash<QString, QString> toolButtonItems = {
        {QStringLiteral("销售"), QStringLiteral("批发销售")},       {QStringLiteral("入库"), QStringLiteral("药品采购入库")},
        {QStringLiteral("库存"), QStringLiteral("库存药品查询")},   {QStringLiteral("统计"), QStringLiteral("药品销售查询")},
        {QStringLiteral("权限"), QStringLiteral("用户及权限管理")}, {QStringLiteral("公告"), QStringLiteral("公告板")},
    };
    QString key = sender->text();
    // A tool button's text is mapped to the menu item's text it stands for. Texts missing from the
    // map are used as they are.
    if (m_toolButtons.contains(sender))
        key = toolButtonItems.value(key, key);
    // The registry opens the window by the item text alone.
    m_windows.open(key);
}

bool TfrmMain::formCreate()
{
    // Login starts in First mode. FFirstActivate lets formActivate run exactly once.
    m_login.FLoginMode = LoginMode::First;
    m_login.FFirstActivate = true;
    m_login.FUnitInfoFound = false;
    const IniFile ini(iniFileName());
    m_settings = WorkstationSettings::load(ini);
    m_background.load(ini.read(QStringLiteral("SYSTEM"), QStringLiteral("BackGround")));
    // The tool bar's visibility and its menu check both come from the saved settings.
    m_toolBar->setVisible(m_settings.toolBarShown);
    m_dispTools->setChecked(m_settings.toolBarShown);

    const ConnectionTarget target = ConnectionTarget::fromSettings(ini);
    if (target.local)
        m_connection.setLocal();
    else
        m_connection.setServer(target.host, target.port);

    TfrmWaitForm wait(this);
    wait.showWait(QStringLiteral("正在登录服务器,请稍候......"));
    // Any earlier connection is closed before opening, so this can also run again on a connection
    // that is already open.
    try {
        m_connection.close();
        m_connection.open();
    } catch (const DataError &) {
        wait.close();
        MessageService::box(QStringLiteral("数据库服务器登录失败，请检查：\n\n1.输入是否正确。\n2.数据库服务是否正常运行。\n3.网络连接是否正确。"),
                            QStringLiteral("错误"), MessageButtons::Ok, MessageIcon::None, this);
        m_connection.close();
        // A failed connection records ShowLogon=1 in the ini file, and the false result tells the
        // caller to end.
        writeIniItem(QStringLiteral("LOGON"), QStringLiteral("ShowLogon"), QStringLiteral("1"));
        return false;
    }
    wait.close();
    // Privileged actions and the screen lock check typed credentials against the users of the
    // account set this connection stands in.
    setCredentialCheck(userInfoCredentialCheck(m_connection));
    // The clock and heartbeat start only after a connection has succeeded.
    m_timer->start();
    return true;
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The first login runs once the window is up, so the user sees it behind the dialog.
    if (m_login.FFirstActivate && m_connection.connected())
        QTimer::singleShot(0, this, [this] {
            if (m_login.FFirstActivate)
                formActivate();
        });
}

void TfrmMain::formActivate()
{
    if (!m_login.FFirstActivate)
        return;
    m_login.FFirstActivate = false;
    applyLogin();
    // Only a successful first login stamps the logon time from the server clock into panel 3 and
    // records the user's online row.
    if (m_login.FLoggedIn == 1) {
        m_login.FLogonTimeText = LoginChecks::logonTimeText(serverNow(m_connection));
        setStatusPanelText(3, m_login.FLogonTimeText);
        m_connection.addUserLogin(m_login.FOnlineUser, m_login.FOnlineHost, m_login.FOnlineIP, m_login.FLogonTimeText);
    }
}

void TfrmMain::applyLogin()
{
    // Every business button and item is switched off before the dialog, so a failed or cancelled
    // login leaves none reachable.
    for (const char *text : {"销售", "入库", "库存", "统计", "权限"})
        toolButton(u8(text))->setEnabled(false);
    for (QAction *item : m_businessItems) {
        item->setEnabled(false);
        item->setVisible(false);
    }

    const LoginMode mode = m_login.FLoginMode;
    // First login, account-set change and management use Tfrmlogin0; every other mode uses
    // Tfrmlogin. In either case the timer is stopped while the modal dialog runs.
    if (mode == LoginMode::First || mode == LoginMode::ChangeAccountSet || mode == LoginMode::Management) {
        m_timer->stop();
        if (mode != LoginMode::First) {
            // Leaving the current set drops the user's rights and the online row before the set is
            // chosen again.
            m_login.FUserMenuRights = LoginState::kNoMenuRights;
            m_connection.delUserLogin(m_login.FOnlineUser, m_login.FOnlineHost, m_login.FOnlineIP, m_login.FLogonTimeText);
        }
        auto *dialog = new Tfrmlogin0(*this, mode, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->exec();
    } else {
        m_timer->stop();
        auto *dialog = new Tfrmlogin(*this, mode, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->exec();
    }

    // The rights string is normalised to flags and stored back, so later reads see the same form.
    const QString flags = LoginRights::asFlags(m_login.FUserMenuRights);
    m_login.FUserMenuRights = flags;
    // k runs from 1 because LoginRights::granted counts rights from 1. m_businessItems is indexed
    // from 0.
    for (int k = 1; k <= m_businessItems.size(); ++k) {
        const bool on = LoginRights::granted(flags, k);
        m_businessItems.at(k - 1)->setEnabled(on);
        m_businessItems.at(k - 1)->setVisible(on);
    }
    auto follow = [this](const char *button, const char *item) {
        QAction *b = toolButton(u8(button));
        QAction *i = menuItem(u8(item));
        // Each button copies its menu item's state, so a button is usable exactly when its item
        // is.
        b->setEnabled(i->isEnabled());
        b->setVisible(i->isVisible());
    };
    follow("入库", "药品采购入库");
    follow("库存", "库存药品查询");
    follow("统计", "药品销售查询");
    follow("权限", "用户及权限管理");
    // The sale button takes its enabled state from the POS item but its visibility from the
    // wholesale item.
    toolButton(QStringLiteral("销售"))->setEnabled(menuItem(QStringLiteral("零售业务(POS)"))->isEnabled());
    toolButton(QStringLiteral("销售"))->setVisible(menuItem(QStringLiteral("批发销售"))->isVisible());

    // The company row and the per-database options; a reading that stops early leaves the caption
    // base as it was.
    if (readDatabaseOptions(m_connection, m_login))
        m_login.gBaseCaption = LoginRights::baseCaption(m_login);
    setWindowTitle(LoginRights::caption(m_login));
    // The timer restarts after every login, whatever its outcome, and panel 0 shows the operator's
    // name.
    m_timer->start();
    setStatusPanelText(0, QStringLiteral("操作员:") + m_login.FUserName);
}

void TfrmMain::closeAllChildren()
{
    qwn::closeAllChildren(m_mdi);
}

void TfrmMain::changeUser(LoginMode mode)
{
    // The mode is set before applyLogin reads it.
    m_login.FLoginMode = mode;
    // A window that keeps itself open (its own question answered "no") stays open; the change
    // of user goes on all the same.
    closeAllChildren();
    applyLogin();
    exchangeOnlineRecords();
}

void TfrmMain::logOff()
{
    changeUser(LoginMode::LogOff);
}

void TfrmMain::exchangeOnlineRecords()
{
    LoginState &s = m_login;
    // If the new state is not logged in, the current online row is removed.
    if (s.FUserName == LoginState::kNotLoggedIn)
        m_connection.delUserLogin(s.FOnlineUser, s.FOnlineHost, s.FOnlineIP, s.FLogonTimeText);
    if (s.FLoggedIn != 1)
        return;
    // After a successful login the previous user's row, under its own logon time, is replaced by
    // the new user's row and time.
    m_connection.delUserLogin(s.FPrevUserName, s.FOnlineHost, s.FOnlineIP, s.FPrevLogonTime);
    setStatusPanelText(3, s.FLogonTimeText);
    m_connection.addUserLogin(s.FOnlineUser, s.FOnlineHost, s.FOnlineIP, s.FLogonTimeText);
}

void TfrmMain::changePassword()
{
    TfrmChangePass dialog(*this, this);
    dialog.exec();
}

void TfrmMain::chooseServer()
{
    TfrmSelectIPAddress dialog(this);
    dialog.exec();
}

void TfrmMain::clockAndHeartbeat()
{
    try {
        // Each tick shows the server's time in panel 5, as yyyy-MM-dd hh:mm:ss.
        setStatusPanelText(5, serverNow(m_connection).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        const QString user = m_login.FUserName.trimmed();
        // The online row is refreshed only while a real user is logged in.
        if (!user.isEmpty() && user != LoginState::kNotLoggedIn)
            m_connection.addUserLogin(m_login.FOnlineUser, m_login.FOnlineHost, m_login.FOnlineIP, m_login.FLogonTimeText);
    } catch (const DataError &) {
        // A lost connection shows as a clock that stands still.
    }
}

void TfrmMain::leaveFirstLogin()
{
    // The hidden login button is the mark that formCloseQuery checks in order to skip the farewell
    // box.
    toolButton(QStringLiteral("登录"))->setVisible(false);
    for (const char *text : {"用户登录", "用户注消", "修改密码"})
        menuItem(u8(text))->setVisible(false);
    m_toolBar->setVisible(false);
    menuBar()->setVisible(false);
}

void TfrmMain::toggleToolBar(QAction *sender)
{
    // The menu item checks and unchecks itself; the drop-down item turns it over.
    if (sender != m_dispTools)
        m_dispTools->setChecked(!m_dispTools->isChecked());
    // The tool bar follows the item's checked state, and that state is saved as ToolsBar 1 or 0.
    m_toolBar->setVisible(m_dispTools->isChecked());
    writeIniItem(QStringLiteral("system"), QStringLiteral("ToolsBar"), m_dispTools->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void TfrmMain::showDirectory()
{
    // Checking the directory item also records OutlookBar=1 in the ini file.
    m_outlookItem->setChecked(true);
    writeIniItem(QStringLiteral("system"), QStringLiteral("OutlookBar"), QStringLiteral("1"));
}

QString TfrmMain::helpFileName()
{
    // appPath() is joined directly with help/index.html, so it is expected to end in a separator.
    return appPath() + QStringLiteral("help/index.html");
}

void TfrmMain::openHelp()
{
    const QString file = helpFileName();
    if (!QFileInfo::exists(file)) {
        MessageService::error(QStringLiteral("无法打开帮助文件:\n") + QDir::toNativeSeparators(file), QStringLiteral("错误"), this);
        return;
    }
    // One help window: a second F1 brings it to the front.
    if (!m_helpWindow)
        m_helpWindow = new HelpWindow(file, this);
    m_helpWindow->show();
    m_helpWindow->raise();
    m_helpWindow->activateWindow();
}

void TfrmMain::writeToMaker()
{
    QUrl mail(QStringLiteral("mailto:") + makerSupportMail());
    // The subject is percent-encoded so the Chinese text survives inside the mailto query.
    mail.setQuery(QStringLiteral("subject=") + QString::fromUtf8(QUrl::toPercentEncoding(QStringLiteral("技术支持"))));
    if (!shellOpen(mail))
        MessageService::error(QStringLiteral("无法打开邮件程序，请将邮件发往:\n") + makerSupportMail(), QStringLiteral("错误"), this);
}

void TfrmMain::openHomePage()
{
    if (!shellOpen(QUrl(makerWebAddress())))
        MessageService::error(QStringLiteral("无法打开浏览器，请访问:\n") + makerWebAddress(), QStringLiteral("错误"), this);
}

void TfrmMain::startInsuranceProgram()
{
    const IniFile ini(iniFileName());
    // The program path comes from the System section's ybRunExeFile. When that is empty the user
    // picks a file, which is stored for next time. A cancelled pick does nothing.
    QString program = ini.read(QStringLiteral("System"), QStringLiteral("ybRunExeFile")).trimmed();
    if (program.isEmpty()) {
        program = askOpenFileName(this, appPath(), QStringLiteral("所有文件|*.*"), QString());
        if (program.isEmpty())
            return;
        writeIniItem(QStringLiteral("System"), QStringLiteral("ybRunExeFile"), program);
    }
    // The program runs as the file it names, with no arguments and no shell between, and only
    // when it is a program at all.
    const QFileInfo info(program);
    // The checks are short-circuited: a missing file or one that is not executable is reported
    // without trying to start it. The working directory is the program's own folder.
    if (!info.isFile() || !info.isExecutable()
        || !QProcess::startDetached(info.absoluteFilePath(), {}, info.absolutePath())) {
        MessageService::error(QStringLiteral("医保程序无法启动:\n") + QDir::toNativeSeparators(program)
                                  + QStringLiteral("\n请检查系统设置中的医保运行文件。"),
                              QStringLiteral("错误"), this);
    }
}

void TfrmMain::showAbout()
{
    TAboutBox box(this);
    box.exec();
}

void TfrmMain::quit()
{
    close();
}

void TfrmMain::arrangeChildren(int how)
{
    // Values 0 and 3 go to WindowArrangement. Value 1 tiles in rows and 2 in columns, as computed
    // below.
    switch (how) {
    case 0:
        WindowArrangement::cascade(m_mdi);
        return;
    case 3:
        WindowArrangement::arrangeIcons(m_mdi);
        return;
    default:
        break;
    }
    const QList<QMdiSubWindow *> children = m_mdi->subWindowList();
    if (children.isEmpty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    const int n = int(children.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *w = children.at(i);
        w->showNormal();
        if (how == 1)
            w->setGeometry(0, area.height() * i / n, area.width(), area.height() / n);
        else
            w->setGeometry(area.width() * i / n, 0, area.width() / n, area.height());
    }
}

void TfrmMain::fillWindowMenu()
{
    // The list from the last opening is deleted first, which also removes those actions from the
    // menu, so repeated openings do not pile up entries.
    qDeleteAll(m_windowListActions);
    m_windowListActions.clear();
    const QList<QMdiSubWindow *> children = m_mdi->subWindowList();
    if (children.isEmpty())
        return;
    m_windowListActions.append(m_windowMenu->addSeparator());
    int i = 0;
    for (QMdiSubWindow *child : children) {
        // Entries are numbered from 1 with an & mnemonic, and the active window's entry is
        // checked.
        QAction *a = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(++i).arg(child->windowTitle()));
        a->setCheckable(true);
        a->setChecked(child == m_mdi->activeSubWindow());
        connect(a, &QAction::triggered, m_mdi, [this, child] { m_mdi->setActiveSubWindow(child); });
        m_windowListActions.append(a);
    }
    // The list of open windows is the desktop's own and keeps its look.
    for (QAction *a : std::as_const(m_windowListActions))
        MainMenuStyle::markPlain(a);
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // m_closing lets a close that has already been agreed pass again without asking. The
    // connection closes only on an accepted close.
    if (m_closing || formCloseQuery()) {
        m_closing = true;
        m_timer->stop();
        m_connection.close();
        event->accept();
    } else {
        event->ignore();
    }
}

bool TfrmMain::formCloseQuery()
{
    // Any open child window stops the exit.
    if (!m_mdi->subWindowList().isEmpty()) {
        MessageService::notice(QStringLiteral("请关闭所有子窗口，再退出系统！"), this);
        return false;
    }
    if (!toolButton(QStringLiteral("登录"))->isVisible())
        return true; // the first login was left: nobody to say goodbye to
    const QString text = QStringLiteral("系统提示:\n    欢迎您使用岚川素QWN6100管理系统\n    网址:") + makerWebAddress() + QLatin1Char('\n');
    const int answer = ShowMsgBox(text, QStringLiteral("岚川素QWN6100"), QString(), MsgBoxThreeButtons, 1, 10,
                                  QStringLiteral("退出并备份数据"), QStringLiteral("直接退出系统"), QStringLiteral("取   消"));
    // MsgNo is the second button. It logs a direct exit and leaves.
    if (answer == MsgNo) { // 直接退出系统
        ExitBackup::logDirectExit(m_connection, m_login.FUserName);
        return true;
    }
    // Anything but the first button, including the 10-second default of 1, decides by the answer
    // value alone. Only MsgYes goes on to the backup, and any other answer cancels.
    if (answer != MsgYes) // 退出并备份数据
        return false;
    m_timer->stop();
    ExitBackup::Result result;
    {
        WaitWindowScope wait(QStringLiteral("正在备份数据......"));
        result = ExitBackup::backupAndLog(m_connection, m_settings.FBackupPath, m_login.FUserName);
    }
    // A failed backup is reported, but the program still exits.
    if (!result.ok)
        MessageService::error(QStringLiteral("数据备份失败!\n") + result.file + QLatin1Char('\n') + result.error,
                              QStringLiteral("错误"), this);
    return true;
}

bool TfrmMain::backupDatabase()
{
    DatabaseMaintenance maintenance(m_connection, m_login.FUserName);
    // The suggested name joins the current database name with the server's date.
    const QString suggested = datedBackupName(maintenance.currentDatabase(), serverNow(m_connection).date());
    const QString file = askBackupSaveName(this, m_connection, suggested, QStringLiteral(".bak"));
    if (file.isEmpty())
        return false;
    QString error;
    {
        WaitWindowScope wait(QStringLiteral("正在备份数据......"));
        try {
            maintenance.backup(file);
        } catch (const DataError &e) {
            error = e.message();
        }
    }
    // A failed backup returns false, and restoreDatabase relies on that to stop.
    if (!error.isEmpty()) {
        MessageService::notice(QStringLiteral("数据备份失败!\n") + error, this);
        return false;
    }
    // The file is written: that is said first. A log row that cannot be written is said after.
    MessageService::notice(QStringLiteral("数据备份成功!"), this);
    // A backup whose log row fails to write still returns true, because the file exists.
    try {
        maintenance.logBackup(file);
    } catch (const DataError &e) {
        MessageService::notice(QStringLiteral("数据备份失败!\n") + e.message(), this);
    }
    return true;
}

void TfrmMain::restoreDatabase()
{
    if (!confirmAdministrator(this, QStringLiteral("请输入并验证（数据还原）"), QStringLiteral("此用户不是管理员不能进行数据还原操作！")))
        return;
    const QString file = askBackupOpenName(this, m_connection, QStringLiteral(".bak"),
                                           QStringLiteral("(*.bak)Sql Server数据库备份文件|*.bak|(*.*)显示所有文件|*.*"));
    if (file.isEmpty())
        return;
    const int answer = ShowMsgBox(QStringLiteral("系统提示:\n还原前最好先备份数据，一旦还原无法恢复，请慎重考虑！\nQWN6100药品经营管理系统\n"),
                                  QStringLiteral("岚川素QWN6100"), QString(), MsgBoxThreeButtons, 1, 10,
                                  QStringLiteral("直接还原数据"), QStringLiteral("备份并还原数据"), QStringLiteral("取   消"));
    // MsgYes restores directly and MsgNo backs up first. Any other answer cancels.
    if (answer != MsgYes && answer != MsgNo) // 直接还原数据, 备份并还原数据
        return;
    // Replacing the set is only safe once the backup asked for is really there.
    if (answer == MsgNo && !backupDatabase())
        return;
    DatabaseMaintenance maintenance(m_connection, m_login.FUserName);
    QString error;
    {
        WaitWindowScope wait(QStringLiteral("正在还原数据......"));
        // The wait cursor is restored inside the scope, after the catch, so it is reset whether
        // the restore succeeds or fails.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            maintenance.restore(file);
        } catch (const DataError &e) {
            error = e.message();
        }
        QApplication::restoreOverrideCursor();
    }
    if (error.isEmpty())
        MessageService::notice(QStringLiteral("数据还原成功!"), this);
    else
        MessageService::notice(QStringLiteral("数据还原失败!\n") + error, this);
}

void TfrmMain::purgeOldSalesLines()
{
    DatabaseMaintenance maintenance(m_connection, m_login.FUserName);
    try {
        // Without a system password there is nothing to prove: the purge is not offered at all.
        if (!maintenance.systemPasswordSet())
            return;
        QString typed;
        inputBoxEx(QStringLiteral("System Password"), QStringLiteral("请输入系统密码：       "), QString(), typed, InputPassword);
        // The purge receives the typed password and a confirmation callback that yields true only
        // for OK on the warning box.
        maintenance.purge(typed, [this] {
            return MessageService::box(QStringLiteral("确定？"), QStringLiteral("提示"), MessageButtons::OkCancel, MessageIcon::Warning, this)
                   == MsgOk;
        });
    } catch (const DataError &) {
        // The hidden purge says nothing about why it did not run.
    }
}

} // namespace qwn
