/*
 * Implements the first-login, change-account-set and account-set management dialog, with login,
 * management and backup/restore pages in a stack. One ClientDataSet over the main window's
 * connection feeds both grids through a shared DataSetModel, each with its own
 * AccountSetListModel. Row changes in the current page's grid write the chosen database and
 * account-set names into the main window's LoginState. okClicked, the management actions and done
 * read those names from there. done moves the connection to the chosen database, and the window
 * refuses to close until a login or 退出 sets m_closeAllowed.
 */
#include "app/Tfrmlogin0.h"
#include "app/LoginFocus.h"
#include "common/widgets/FormKit.h"

#include "app/AccountSetBackup.h"
#include "app/AccountSetCatalog.h"
#include "app/AccountSetLog.h"
#include "os/AppPath.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/DataSetModel.h"
#include "app/DatabaseLogin.h"
#include "common/widgets/BackupFileDialog.h"
#include "app/TfrmDatabaseLogin.h"
#include "common/widgets/FileDialogs.h"
#include "common/IniFile.h"
#include "common/widgets/InputQuery.h"
#include "app/LoginRights.h"
#include "platform/services/MessageService.h"
#include "os/PowerOff.h"
#include "app/TfrmMain.h"
#include "app/TfrmZTConfig.h"
#include "app/Tfrmcreateaccount.h"
#include "app/UpgradeAction.h"
#include "common/WorkstationCodes.h"

#include <QApplication>

#include <QCloseEvent>
#include <QFileInfo>
#include <QScreen>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace qwn {

namespace {

// The catalogue as a grid shows it: the columns named, odd rows light green, closed sets pale
// green with red text and, where hidden sets are listed, hidden sets silver with grey text.
class AccountSetListModel : public QSortFilterProxyModel
{
public:
    // columns lists the source fields to show, matched case-insensitively. hiddenSetsGrey turns on
    // the silver colouring of sets whose canUse is "2".
    AccountSetListModel(const QStringList &columns, bool hiddenSetsGrey, QObject *parent)
        : QSortFilterProxyModel(parent), m_columns(columns), m_hiddenSetsGrey(hiddenSetsGrey) {}

    // The title comes from the field actually shown in the column. A field with no entry in the
    // table keeps the source model's header.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            const QString field = sourceField(section);
            static const char *const titles[][2] = {{"id", "编号"}, {"accountname", "帐套名称"}, {"databasename", "数据库名称"},
                                                    {"cDateTime", "创建时间"}, {"remark", "备注"}};
            for (const auto &t : titles)
                if (field.compare(QLatin1String(t[0]), Qt::CaseInsensitive) == 0)
                    return QString::fromUtf8(t[1]);
        }
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Colours come from the row's trimmed canUse value: "0" is closed, and "2" is hidden only
        // where greying is on. Other rows alternate by view row: row 0 gives (0+1)%2 == 1, so
        // light green, then row 1 is white. An empty QVariant leaves the view's default text
        // colour.
        if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
            const QString state = canUse(mapToSource(index).row());
            const bool closed = state == QStringLiteral("0");
            const bool hidden = m_hiddenSetsGrey && state == QStringLiteral("2");
            if (role == Qt::ForegroundRole)
                return closed ? QVariant(QColor(Qt::red)) : hidden ? QVariant(QColor(Qt::gray)) : QVariant();
            if (closed)
                return QColor(235, 243, 217);
            if (hidden)
                return QColor(192, 192, 192);
            return (index.row() + 1) % 2 == 1 ? QColor(226, 239, 228) : QColor(Qt::white);
        }
        return QSortFilterProxyModel::data(index, role);
    }

protected:
    // Only whole columns are filtered, never rows, so a view row is always the same number as the
    // source row, which currentRowChanged relies on. Shown columns keep the source's order, not
    // the order of m_columns.
    bool filterAcceptsColumn(int column, const QModelIndex &) const override
    {
        const QString field = sourceModel()->headerData(column, Qt::Horizontal).toString();
        for (const QString &shown : m_columns)
            if (field.compare(shown, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

private:
    // The field shown in a column, also while the list has no row to map through.
    QString sourceField(int section) const
    {
        // Counts accepted source columns until the section is reached. For example, with id,
        // accountname and remark accepted from a source whose remark comes after databasename and
        // cDateTime, section 2 gives remark. A section beyond the last gives an empty string.
        int shown = -1;
        for (int c = 0; c < sourceModel()->columnCount(); ++c) {
            if (filterAcceptsColumn(c, QModelIndex()) && ++shown == section)
                return sourceModel()->headerData(c, Qt::Horizontal).toString();
        }
        return QString();
    }
    QString canUse(int row) const
    {
        // Finds the column whose header is canUse. Without one the result is empty, and the row
        // gets the ordinary colours.
        for (int c = 0; c < sourceModel()->columnCount(); ++c)
            if (sourceModel()->headerData(c, Qt::Horizontal).toString().compare(QLatin1String("canUse"), Qt::CaseInsensitive) == 0)
                return sourceModel()->index(row, c).data().toString().trimmed();
        return QString();
    }

    QStringList m_columns;
    bool m_hiddenSetsGrey;
};

} // namespace

// The data set and its model must exist before the pages are built, because makeGrid hooks each
// grid to them. applyMode must come after the pages, because it changes buttons made there.
Tfrmlogin0::Tfrmlogin0(TfrmMain &main, LoginMode mode, QWidget *parent)
    : QDialog(parent), m_main(main), m_checks(main.connection(), main.loginState())
{
    setObjectName(QStringLiteral("frmlogin0"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_list = new ClientDataSet(&main.connection(), QStringLiteral("UserQry"), this);
    m_source = new DataSetModel(m_list, this);

    m_banner = named<QLabel>("imgBanner", this);
    m_banner->setFixedHeight(68);
    m_banner->setScaledContents(true);
    m_banner->setStyleSheet(QStringLiteral("background-color: #1f4e79;"));
    m_pages = named<QStackedWidget>("PageControl1", this);
    buildLoginPage(addPage(m_pages, "tsLogin"));
    buildManagePage(addPage(m_pages, "tsManage"));
    buildBackupPage(addPage(m_pages, "tsBackup"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(m_banner);
    layout->addWidget(m_pages, 1);
    resize(520, 400);

    applyMode(mode);
    // The last user name fills the box. The last account name is kept and later matched against
    // the DataBaseName field to preselect a row.
    const IniFile ini(iniFileName());
    m_user->setText(ini.read(QStringLiteral("LastRun"), QStringLiteral("UserID")));
    m_lastDatabase = ini.read(QStringLiteral("LastRun"), QStringLiteral("AccountName"));
    m_pages->setCurrentIndex(LoginPage);
    // The password box gets the focus because the user box is already filled from the last run.
    m_password->setFocus();

    // The timer is only started in showEvent and stopped in done. Each second it re-runs
    // checkAccountSets.
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &Tfrmlogin0::checkAccountSets);
}

// The account sets a user may log in to, the user and the password.
void Tfrmlogin0::buildLoginPage(QWidget *page)
{
    // The login grid shows number, name and remark, without the silver colouring of hidden sets.
    m_grid = makeGrid(page, "gridAccountSets", {QStringLiteral("id"), QStringLiteral("accountname"), QStringLiteral("remark")}, false);
    auto *userLabel = new QLabel(QStringLiteral("登录名称"), page);
    m_user = named<QLineEdit>("edtUserID", page);
    forceCase(m_user, LetterCase::Upper);
    new SelectTextOnFocus(m_user);
    auto *passwordLabel = new QLabel(QStringLiteral("密码"), page);
    m_password = named<QLineEdit>("edtPassword", page);
    m_password->setEchoMode(QLineEdit::Password);
    m_hint = named<QLabel>("lblHint", page, QStringLiteral("提示：创建一个帐套后，用户名及初始密码都为：741"));
    m_hint->setStyleSheet(QStringLiteral("color: maroon;"));

    m_ok = namedButton(QStringLiteral("确定"), "btnOk", page);
    m_ok->setDefault(true);
    m_exit = namedButton(QStringLiteral("退出"), "btnExit", page);
    m_shutdown = namedButton(QStringLiteral("关 机"), "btnShutdown", page);
    m_manage = namedButton(QStringLiteral("帐套管理"), "btnManage", page);
    m_backup = namedButton(QStringLiteral("备份/恢复"), "btnBackup", page);
    m_upgrade = namedButton(QStringLiteral("检测升级"), "btnUpgrade", page);
    // Hidden by default; the First mode shows it, and checkAccountSets hides it again when no set
    // is usable.
    m_upgrade->setVisible(false);
    connect(m_ok, &QPushButton::clicked, this, &Tfrmlogin0::okClicked);
    connect(m_manage, &QPushButton::clicked, this, &Tfrmlogin0::manageClicked);
    connect(m_backup, &QPushButton::clicked, this, &Tfrmlogin0::backupPageClicked);
    connect(m_upgrade, &QPushButton::clicked, this, &Tfrmlogin0::upgradeClicked);
    connect(m_exit, &QPushButton::clicked, this, &Tfrmlogin0::exitClicked);
    connect(m_shutdown, &QPushButton::clicked, this, &Tfrmlogin0::shutdownClicked);

    auto *form = new QGridLayout;
    form->addWidget(userLabel, 0, 0);
    form->addWidget(m_user, 0, 1);
    form->addWidget(passwordLabel, 1, 0);
    form->addWidget(m_password, 1, 1);
    form->addWidget(m_hint, 2, 0, 1, 2);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_grid, 1);
    layout->addLayout(form);
    layout->addLayout(buttonRow({m_ok, m_exit, m_shutdown, m_manage, m_backup, m_upgrade}, RowAlign::Spread));
}

// Every set of the catalogue, hidden ones too, and what may be done with one.
void Tfrmlogin0::buildManagePage(QWidget *page)
{
    // The management grid shows five columns and colours hidden sets silver.
    m_manageGrid = makeGrid(page, "gridManage",
                            {QStringLiteral("id"), QStringLiteral("accountname"), QStringLiteral("databasename"), QStringLiteral("cDateTime"),
                             QStringLiteral("remark")},
                            true);
    auto *create = namedButton(QStringLiteral("创建帐套"), "btnCreate", page);
    auto *remove = namedButton(QStringLiteral("删除帐套"), "btnDelete", page);
    auto *upgrade = namedButton(QStringLiteral("检测升级"), "btnManageUpgrade", page);
    auto *back = namedButton(QStringLiteral("返回"), "btnManageBack", page);
    m_properties = namedButton(QStringLiteral("帐套属性"), "btnProperties", page);
    buildPropertiesMenu();
    connect(create, &QPushButton::clicked, this, &Tfrmlogin0::createClicked);
    connect(remove, &QPushButton::clicked, this, &Tfrmlogin0::deleteClicked);
    connect(upgrade, &QPushButton::clicked, this, &Tfrmlogin0::upgradeClicked);
    connect(back, &QPushButton::clicked, this, &Tfrmlogin0::backClicked);
    connect(m_properties, &QPushButton::clicked, this, &Tfrmlogin0::propertiesClicked);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_manageGrid, 1);
    layout->addLayout(buttonRow({create, remove, upgrade, back, m_properties}, RowAlign::Spread));
}

// The drop-down of 帐套属性.
void Tfrmlogin0::buildPropertiesMenu()
{
    // The menu is only parented to the button, not attached with setMenu. propertiesClicked pops
    // it up itself.
    m_propertiesMenu = named<QMenu>("pmProperties", m_properties);
    m_enableSet = namedAction(m_propertiesMenu, QStringLiteral("启用帐套"), "miEnable");
    m_propertiesMenu->addSeparator();
    m_closeSet = namedAction(m_propertiesMenu, QStringLiteral("禁用帐套(封帐)"), "miClose");
    m_propertiesMenu->addSeparator();
    m_hideSet = namedAction(m_propertiesMenu, QStringLiteral("隐藏帐套"), "miHide");
    m_propertiesMenu->addSeparator();
    m_editSet = namedAction(m_propertiesMenu, QStringLiteral("修改帐套"), "miEdit");
    m_propertiesMenu->addSeparator();
    // 取消操作 has no handler, so choosing it only closes the menu.
    namedAction(m_propertiesMenu, QStringLiteral("取消操作"), "miCancel");
    m_propertiesMenu->addSeparator();
    QAction *shrink = namedAction(m_propertiesMenu, QStringLiteral("清除SQL日志"), "miShrinkLog");
    // The characters passed are the same canUse values the model colours: '0' is closed and '2' is
    // hidden.
    connect(m_enableSet, &QAction::triggered, this, [this] { setStateClicked('1'); });
    connect(m_closeSet, &QAction::triggered, this, [this] { setStateClicked('0'); });
    connect(m_hideSet, &QAction::triggered, this, [this] { setStateClicked('2'); });
    connect(m_editSet, &QAction::triggered, this, &Tfrmlogin0::editClicked);
    connect(shrink, &QAction::triggered, this, &Tfrmlogin0::shrinkLogClicked);
}

// The backup or restore of the chosen set, under the database login.
void Tfrmlogin0::buildBackupPage(QWidget *page)
{
    m_backupAccount = named<QLabel>("lblAccount", page);
    m_optionBackup = named<QRadioButton>("rbBackup", page, QStringLiteral("备份数据库"));
    m_optionRestore = named<QRadioButton>("rbRestore", page, QStringLiteral("恢复数据库"));
    m_optionBackup->setChecked(true);
    m_fileLabel = named<QLabel>("lblFile", page, QStringLiteral("备份文件名"));
    m_backupUser = named<QLineEdit>("edtBackupUser", page);
    m_backupPassword = named<QLineEdit>("edtBackupPassword", page);
    m_backupPassword->setEchoMode(QLineEdit::Password);
    // The database login boxes here follow the create dialog's rules: at most 20 characters, in
    // lower case.
    for (QLineEdit *box : {m_backupUser, m_backupPassword}) {
        box->setMaxLength(20);
        forceCase(box, LetterCase::Lower);
    }
    m_fileName = named<QLineEdit>("edtFileName", page, QStringLiteral("dbstart"));
    auto *browse = namedButton(QStringLiteral("..."), "btnBrowse", page);
    m_start = namedButton(QStringLiteral("开始备份"), "btnStart", page);
    auto *back = namedButton(QStringLiteral("返回"), "btnBackupBack", page);
    connect(m_optionBackup, &QRadioButton::toggled, this, &Tfrmlogin0::backupOptionChanged);
    connect(browse, &QPushButton::clicked, this, &Tfrmlogin0::browseClicked);
    connect(m_start, &QPushButton::clicked, this, &Tfrmlogin0::startClicked);
    connect(back, &QPushButton::clicked, this, &Tfrmlogin0::backClicked);

    auto *form = new QGridLayout;
    form->addWidget(m_backupAccount, 0, 0, 1, 3);
    auto *options = buttonRow({m_optionBackup, m_optionRestore}, RowAlign::Spread);
    options->addStretch();
    form->addLayout(options, 1, 0, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("登录名"), page), 2, 0);
    form->addWidget(m_backupUser, 2, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("密码"), page), 3, 0);
    form->addWidget(m_backupPassword, 3, 1, 1, 2);
    form->addWidget(m_fileLabel, 4, 0);
    form->addWidget(m_fileName, 4, 1);
    form->addWidget(browse, 4, 2);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttonRow({m_start, back}));
}

// The caption and the buttons each way of opening the window offers.
void Tfrmlogin0::applyMode(LoginMode mode)
{
    // First enables shutdown, hides 帐套管理, disables 备份/恢复 and shows 检测升级. ChangeAccountSet hides
    // 退出, so Escape does nothing and only a login closes the window; Management disables 退出 with
    // the same effect. Any other mode sets only the title. checkAccountSets may later show 帐套管理
    // and enable 备份/恢复 in any mode.
    switch (mode) {
    case LoginMode::First:
        setWindowTitle(QStringLiteral("用户登录"));
        m_shutdown->setEnabled(true);
        m_manage->setVisible(false);
        m_backup->setEnabled(false);
        m_upgrade->setVisible(true);
        break;
    case LoginMode::ChangeAccountSet:
        setWindowTitle(QStringLiteral("更换帐套"));
        for (QWidget *w : std::initializer_list<QWidget *>{m_shutdown, m_manage, m_backup, m_exit, m_hint})
            w->setVisible(false);
        break;
    case LoginMode::Management:
        setWindowTitle(QStringLiteral("帐套管理"));
        m_shutdown->setEnabled(false);
        m_exit->setEnabled(false);
        m_manage->setVisible(true);
        m_backup->setVisible(true);
        m_hint->setVisible(true);
        break;
    default:
        setWindowTitle(QStringLiteral("用户登录"));
        break;
    }
}

Tfrmlogin0::~Tfrmlogin0() = default;

void Tfrmlogin0::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // On the screen's centre, also at the first login, while the main window behind it is still
    // taking its maximised size.
    if (const QScreen *screen = m_main.screen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    // Runs on each showing with the current status-bar operator and logon time, as in the re-login
    // dialog.
    m_checks.beginDialog(m_main.statusPanelText(0), m_main.statusPanelText(3));
    // The installation's banner, else the one the program carries.
    const QString banner = appPath() + QStringLiteral("picture/system/LoginTop.jpg");
    // past the door: the installation's banner beside the program
    m_banner->setPixmap(QPixmap(QFileInfo::exists(banner) ? banner : QStringLiteral(":/qwn6100/LoginTop.jpg")));
    // The list is loaded only when the window is shown, not when it is constructed.
    refreshAccountSetList();
    m_password->setFocus();
    m_timer->start();
}

// Reloads the catalogue from master, listing what the current page asks for: the login page's
// statement or the management page's. A DataError leaves the list closed, and the steps below then
// treat it as empty.
void Tfrmlogin0::refreshAccountSetList()
{
    m_list->close();
    try {
        AccountSetCatalog(m_main.connection()).useMaster();
        m_list->setCommandText(AccountSetCatalog::listStatement(currentPage() == LoginPage));
        m_list->open();
    } catch (const DataError &) {
        // No catalogue yet, or the server refused: an empty list offers the management.
    }
    // recNo counts from 1 while grid rows count from 0, so a last database found at the third
    // record selects row 2. Without a match, row 0 is selected.
    int row = 0;
    if (m_list->active() && m_list->locate(QStringLiteral("DataBaseName"), m_lastDatabase, ClientDataSet::CaseInsensitive))
        row = m_list->recNo() - 1;
    // Setting the current index fires the grid's currentRowChanged connection, which fills the
    // login state. With no rows the state is cleared directly.
    if (m_list->active() && !m_list->isEmpty())
        currentGrid()->setCurrentIndex(currentGrid()->model()->index(row, 0));
    else
        currentRowChanged(-1);
    // Checks straight away instead of waiting up to a second for the timer, so an empty catalogue
    // shows the management buttons at once.
    checkAccountSets();
}

// Moves the data set to the chosen record (row 0 is recNo 1) and stores that record's trimmed
// database and account-set names. Any row outside the open list clears both names.
void Tfrmlogin0::currentRowChanged(int row)
{
    LoginState &state = m_main.loginState();
    if (row < 0 || !m_list->active() || row >= m_list->recordCount()) {
        state.gDatabaseName.clear();
        state.gAccountSetName.clear();
        return;
    }
    m_list->setRecNo(row + 1);
    state.gDatabaseName = m_list->fieldByName(QStringLiteral("DataBasename")).asString().trimmed();
    state.gAccountSetName = m_list->fieldByName(QStringLiteral("AccountName")).asString().trimmed();
}

// As long as a set is chosen and the list has rows, nothing changes. Otherwise 帐套管理 is shown and
// enabled, 检测升级 is hidden and 备份/恢复 is enabled, whatever the mode. Because this runs every second,
// the buttons follow the list.
void Tfrmlogin0::checkAccountSets()
{
    if (!m_main.loginState().gDatabaseName.isEmpty() && m_list->active() && !m_list->isEmpty())
        return;
    m_manage->setVisible(true);
    m_manage->setEnabled(true);
    m_upgrade->setVisible(false);
    m_backup->setEnabled(true);
}

void Tfrmlogin0::okClicked()
{
    LoginChecks::AccountSet set;
    const LoginState &state = m_main.loginState();
    // Without rows, LoginChecks receives an empty set. canUse is read from the current record,
    // which currentRowChanged has already positioned.
    if (m_list->active() && !m_list->isEmpty()) {
        set.databaseName = state.gDatabaseName;
        set.accountName = state.gAccountSetName;
        set.canUse = m_list->fieldByName(QStringLiteral("canUse")).asString();
    }
    const LoginChecks::Outcome outcome = m_checks.firstLogin(set, m_user->text(), m_password->text());
    switch (outcome.result) {
    case LoginChecks::Result::LoggedIn:
        m_main.setWindowTitle(LoginRights::caption(m_main.loginState()));
        // The flag is set before accept because done refuses to close the window without it.
        m_closeAllowed = true;
        accept();
        return;
    // LoginChecks can end the first login as if 退出 had been pressed.
    case LoginChecks::Result::LeaveAsExit:
        exitClicked();
        return;
    case LoginChecks::Result::Quit:
    case LoginChecks::Result::Refused:
        break;
    }
    focusAfterRefusal(outcome, m_user, m_password);
}

// The order matters: LoginChecks and the main window learn that the first login was left, then the
// flag allows done to close the window on reject.
void Tfrmlogin0::exitClicked()
{
    m_checks.leaveWithoutLogin();
    m_main.leaveFirstLogin();
    m_closeAllowed = true;
    reject();
}

void Tfrmlogin0::shutdownClicked()
{
    if (MessageService::box(QStringLiteral("现在要关机吗？"), QStringLiteral("注意"), MessageButtons::YesNo,
                            MessageIcon::Warning, this) != MsgYes)
        return;
    QString error;
    if (!requestPowerOff(&error))
        MessageService::error(QStringLiteral("系统拒绝关机：") + error, QStringLiteral("错误"), this);
}

// Every accept and reject passes through here and is ignored until a login or 退出 sets the flag.
// With a set chosen, or rows listed, the main window's caption is updated and the connection moves
// to gDatabaseName. This also happens on 退出. A failure names the database in its message.
void Tfrmlogin0::done(int result)
{
    if (!m_closeAllowed)
        return;
    m_timer->stop();
    LoginState &state = m_main.loginState();
    if (!state.gDatabaseName.isEmpty() || (m_list->active() && !m_list->isEmpty())) {
        m_main.setWindowTitle(LoginRights::caption(state));
        reportDataError(
            this, [&] { AccountSetCatalog(m_main.connection()).use(state.gDatabaseName); },
            state.gDatabaseName + QStringLiteral("数据库不存在或是SQL SERVER 没有启动 ! ") + QLatin1Char('\n'));
    }
    QDialog::done(result);
}

void Tfrmlogin0::closeEvent(QCloseEvent *event)
{
    // Only a login or 退出 ends the window; its close button waits for one of them.
    if (!m_closeAllowed) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape only acts as 退出 when that button is visible and enabled. Otherwise the key is swallowed,
// so the base dialog never rejects on Escape.
void Tfrmlogin0::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_exit->isVisible() && m_exit->isEnabled())
            m_exit->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Each grid is a read-only, single-row view over its own filter model of the shared source.
QTableView *Tfrmlogin0::makeGrid(QWidget *page, const char *name, const QStringList &columns, bool hiddenSetsGrey)
{
    auto *grid = new QTableView(page);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    auto *model = new AccountSetListModel(columns, hiddenSetsGrey, grid);
    model->setSourceModel(m_source);
    grid->setModel(model);
    // Both grids follow the same data set, but only the grid of the current page may change the
    // login state. This keeps the hidden grid's index changes from overwriting the choice.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, grid](const QModelIndex &current) {
        if (grid == currentGrid())
            currentRowChanged(current.row());
    });
    connect(m_list, &ClientDataSet::reset, grid, [grid] { grid->resizeColumnsToContents(); });
    return grid;
}

int Tfrmlogin0::currentPage() const
{
    return m_pages->currentIndex();
}

// The backup page has no grid of its own, so it goes by the login grid.
QTableView *Tfrmlogin0::currentGrid() const
{
    return currentPage() == ManagePage ? m_manageGrid : m_grid;
}

void Tfrmlogin0::showPage(Page page)
{
    m_pages->setCurrentIndex(page);
}

void Tfrmlogin0::manageClicked()
{
    // The page's catalogue changes, deletions and log clean-up run on the database login, asked
    // again once a user has logged on through the connection since.
    if (!m_main.connection().holdsDatabaseLogin()) {
        TfrmDatabaseLogin login(m_main.connection(), this);
        if (login.exec() != QDialog::Accepted)
            return;
    }
    // The page is switched before the refresh, so the management statement is used and the
    // management grid receives the preselected row. The refresh runs even when ensuring the
    // catalogue table fails.
    showPage(ManagePage);
    reportDataError(this, [this] { AccountSetCatalog(m_main.connection()).ensureCatalogTable(); });
    refreshAccountSetList();
}

// Returning reloads the list with the login page's statement.
void Tfrmlogin0::backClicked()
{
    showPage(LoginPage);
    refreshAccountSetList();
}

void Tfrmlogin0::createClicked()
{
    // The login window is passed in so that a successful creation refreshes this window's list.
    Tfrmcreateaccount dialog(m_main, *this, this);
    dialog.exec();
}

// The set to delete is the one currently held in the login state. It takes a Yes, then a
// verification code that must equal accountSetDeletionCode() after trimming; anything else stops
// before the server is touched.
void Tfrmlogin0::deleteClicked()
{
    const QString database = m_main.loginState().gDatabaseName;
    if (MessageService::box(QStringLiteral("您是否确认删除帐套:") + database, QStringLiteral("警告！"), MessageButtons::YesNo,
                            MessageIcon::Warning, this)
        != MsgYes)
        return;
    QString code;
    inputBoxEx(QStringLiteral("请确认！"), QStringLiteral("验证码：                 "), QString(), code);
    if (code.trimmed() != accountSetDeletionCode()) {
        MessageService::notice(QStringLiteral("验证码输入有误，你不能删除帐套，请重新输入！"), this);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        AccountSetCatalog(m_main.connection()).remove(database);
    } catch (const DataError &e) {
        QApplication::restoreOverrideCursor();
        // The database is dropped before its row goes, so a set still in use stays listed.
        MessageService::error(QStringLiteral("(可能)数据库正在使用中，数据库文件不能删除 ！ ") + QStringLiteral("\n\r") + e.message(),
                              QStringLiteral("错误"), this);
        // The list is refreshed after a failure too, so the grid shows what the catalogue now
        // holds.
        refreshAccountSetList();
        return;
    }
    QApplication::restoreOverrideCursor();
    MessageService::box(QStringLiteral("数据库") + database.trimmed() + QStringLiteral("删除成功 ! "), QStringLiteral("翎泽汇远"),
                        MessageButtons::Ok, MessageIcon::Warning, this);
    refreshAccountSetList();
}

void Tfrmlogin0::upgradeClicked()
{
    // After a successful upgrade the connection is returned to master.
    if (UpgradeAction::run(this, m_main.connection(), m_main.loginState().gDatabaseName, UpgradeAction::Caller::AccountSetList))
        backToMaster();
}

// A failure here is ignored; the next catalogue statement of the page reports what is wrong with
// the server.
void Tfrmlogin0::backToMaster()
{
    try {
        AccountSetCatalog(m_main.connection()).useMaster();
    } catch (const DataError &) {
        // The next statement of the page says what is wrong with the server.
    }
}

// Each item's caption carries the current set's trimmed name; a set named Shop gives "启用帐套[Shop]".
// The menu opens at the button's bottom-left corner.
void Tfrmlogin0::propertiesClicked()
{
    if (!m_list->active() || m_list->isEmpty())
        return;
    const QString name = m_list->fieldByName(QStringLiteral("AccountName")).asString().trimmed();
    const struct
    {
        QAction *item;
        const char *caption;
    } captions[] = {{m_enableSet, "启用帐套["}, {m_closeSet, "禁用帐套["}, {m_hideSet, "隐藏帐套["}, {m_editSet, "修改帐套["}};
    for (const auto &c : captions)
        c.item->setText(QString::fromUtf8(c.caption) + name + QLatin1Char(']'));
    m_propertiesMenu->popup(m_properties->mapToGlobal(m_properties->rect().bottomLeft()));
}

// The trimmed ID of the current record as a number. Text that is not a number gives 0, as
// QString::toInt does.
int Tfrmlogin0::currentId() const
{
    return m_list->fieldByName(QStringLiteral("ID")).asString().trimmed().toInt();
}

// Reopens with the statement already set and selects the first row, not the last database, or
// clears the state when no row is left.
void Tfrmlogin0::reopenList()
{
    m_list->close();
    m_list->open();
    if (!m_list->isEmpty())
        currentGrid()->setCurrentIndex(currentGrid()->model()->index(0, 0));
    else
        currentRowChanged(-1);
}

// Writes the new canUse character for the current record's ID, then reopens the list so the grid
// shows the new colours.
void Tfrmlogin0::setStateClicked(char state)
{
    if (!m_list->active() || m_list->isEmpty())
        return;
    AccountSetCatalog(m_main.connection()).setState(currentId(), state);
    reopenList();
}

void Tfrmlogin0::editClicked()
{
    if (!m_list->active() || m_list->isEmpty())
        return;
    // The fields are cleared first, so 取 消, or an accepted empty name, leaves the name empty and
    // skips the rename.
    m_editedAccountName.clear();
    m_editedRemark.clear();
    TfrmZTConfig dialog({m_list->fieldByName(QStringLiteral("ID")).asString().trimmed(),
                         m_list->fieldByName(QStringLiteral("AccountName")).asString().trimmed(),
                         m_list->fieldByName(QStringLiteral("DatabaseName")).asString().trimmed(),
                         m_list->fieldByName(QStringLiteral("cDateTime")).asString().trimmed(),
                         m_list->fieldByName(QStringLiteral("Remark")).asString().trimmed()},
                        this);
    if (dialog.exec() == QDialog::Accepted) {
        m_editedAccountName = dialog.editedAccountName();
        m_editedRemark = dialog.editedRemark();
    }
    if (m_editedAccountName.trimmed().isEmpty())
        return;
    AccountSetCatalog(m_main.connection()).rename(currentId(), m_editedAccountName, m_editedRemark);
    reopenList();
}

void Tfrmlogin0::shrinkLogClicked()
{
    // Works on the database held in the login state, after a Yes naming it.
    const QString database = m_main.loginState().gDatabaseName;
    if (!MessageService::question(QStringLiteral("你选择的帐套是:") + database + QStringLiteral(",要继续点击【是】！"), QStringLiteral("提示"), this))
        return;
    bool shrunk = false;
    try {
        // shrink may ask the second question through the callback; per its text, Yes stops the log
        // from growing and No only clears the current log. Only the Shrunk outcome is reported as
        // a success.
        shrunk = AccountSetLog(m_main.connection()).shrink(database, [this] {
            return MessageService::question(QStringLiteral("选择【是】，日志文件以后不再增大，【否】则仅清除当前的日志文件！"),
                                            QStringLiteral("提示"), this);
        }) == AccountSetLog::Outcome::Shrunk;
    } catch (const DataError &) {
        MessageService::box(QStringLiteral("数据库清理失败!"), QStringLiteral("提示"), MessageButtons::Ok, MessageIcon::Information, this);
        backToMaster();
        return;
    }
    if (shrunk)
        MessageService::box(QStringLiteral("数据库清理成功!"), QStringLiteral("提示"), MessageButtons::Ok, MessageIcon::Information, this);
    // Both the failure path and the normal path return the connection to master.
    backToMaster();
}

// Refuses when no set is chosen or the list is empty, so the backup page always has a database to
// work on.
void Tfrmlogin0::backupPageClicked()
{
    const QString database = m_main.loginState().gDatabaseName;
    if (database.isEmpty() || !m_list->active() || m_list->isEmpty()) {
        MessageService::error(QStringLiteral("请选择一个帐套 ! "), QStringLiteral("错误"), this);
        return;
    }
    m_backupAccount->setText(QStringLiteral("对") + database.trimmed() + QStringLiteral("进行如下操作:"));
    showPage(BackupPage);
    m_optionBackup->setChecked(true);
    // setChecked(true) on a button that is already checked emits no toggled signal, so the labels
    // are reset directly. The password box then takes the focus from the file box.
    backupOptionChanged();
    m_backupPassword->setFocus();
}

// Switches the file label and the start button between backup and restore wording to match the
// checked option.
void Tfrmlogin0::backupOptionChanged()
{
    const bool backup = m_optionBackup->isChecked();
    m_fileLabel->setText(backup ? QStringLiteral("备份文件名") : QStringLiteral("还原文件名"));
    m_start->setText(backup ? QStringLiteral("开始备份") : QStringLiteral("开始还原"));
    m_fileName->setFocus();
}

void Tfrmlogin0::browseClicked()
{
    SocketConnection &connection = m_main.connection();
    // Backup asks for a file name to save, and restore asks for a file to open. Cancelling returns
    // empty and keeps the typed name.
    const QString file = m_optionBackup->isChecked() ? askBackupSaveName(this, connection, QString(), QString())
                                                     : askBackupOpenName(this, connection, QString());
    if (!file.isEmpty())
        m_fileName->setText(file);
}

void Tfrmlogin0::startClicked()
{
    const struct
    {
        QLineEdit *box;
        const char *refusal;
    } required[] = {{m_backupUser, "数据库连接用户不能为空 ! "}, {m_backupPassword, "数据库连接密码不能为空 ! "}, {m_fileName, "操件文件名不能为空 ! "}};
    // The user, password and file name are checked in that order; only the first empty box is
    // reported.
    for (const auto &r : required) {
        if (r.box->text().isEmpty()) {
            MessageService::error(QString::fromUtf8(r.refusal), QStringLiteral("错误"), this);
            return;
        }
    }
    // The typed database login must be accepted on the connection before anything is backed up or
    // restored.
    bool accepted = false;
    if (!reportDataError(this, [&] { accepted = checkDatabaseLogin(m_main.connection(), m_backupUser->text(), m_backupPassword->text()); }))
        return;
    if (!accepted) {
        MessageService::error(QStringLiteral("数据库用户或密码不正确，不能备份或是还原数据库 ！ "), QStringLiteral("错误"), this);
        return;
    }
    const QString database = m_main.loginState().gDatabaseName;
    AccountSetBackup page(m_main.connection());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The option and the file name are read as they stand when the button is pressed, and act
        // on gDatabaseName.
        if (m_optionBackup->isChecked())
            page.backup(database, m_fileName->text());
        else
            page.restore(database, m_fileName->text());
    } catch (const DataError &e) {
        QApplication::restoreOverrideCursor();
        MessageService::error(QStringLiteral("操件文件名不正确，您的操件即将终止! ") + QStringLiteral("\n\r") + e.message(),
                              QStringLiteral("错误"), this);
        return;
    }
    QApplication::restoreOverrideCursor();
    MessageService::box((m_optionBackup->isChecked() ? QStringLiteral("备份数据库") : QStringLiteral("还原数据库")) + database
                            + QStringLiteral("成功 ! "),
                        QStringLiteral("提示"), MessageButtons::Ok, MessageIcon::Warning, this);
    // After success the login and password are cleared, while the file name is kept for the next
    // run.
    m_backupUser->clear();
    m_backupPassword->clear();
}

} // namespace qwn
