#include "Tfrmlogin0.h"
#include "LoginFocus.h"

#include "AppPath.h"
#include "ClientDataSet.h"
#include "DataError.h"
#include "DataSetModel.h"
#include "IniFile.h"
#include "LoginRights.h"
#include "MessageService.h"
#include "PowerOff.h"
#include "TfrmMain.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace qwn {

namespace {

// The catalogue as the login grid shows it: number, name and remark; odd rows light green,
// closed sets pale green with red text.
class AccountSetListModel : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            const QString field = sourceField(section);
            if (field.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("编号");
            if (field.compare(QLatin1String("accountname"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("帐套名称");
            if (field.compare(QLatin1String("remark"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("备注");
        }
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
            const bool closed = canUse(index.row()) == QStringLiteral("0");
            if (role == Qt::ForegroundRole)
                return closed ? QVariant(QColor(Qt::red)) : QVariant();
            if (closed)
                return QColor(235, 243, 217);
            return (index.row() + 1) % 2 == 1 ? QColor(226, 239, 228) : QColor(Qt::white);
        }
        return QSortFilterProxyModel::data(index, role);
    }

protected:
    bool filterAcceptsColumn(int column, const QModelIndex &) const override
    {
        const QString field = sourceModel()->headerData(column, Qt::Horizontal).toString();
        for (const char *shown : {"id", "accountname", "remark"})
            if (field.compare(QLatin1String(shown), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

private:
    QString sourceField(int section) const
    {
        return sourceModel()->headerData(mapToSource(index(0, section)).column(), Qt::Horizontal).toString();
    }
    QString canUse(int row) const
    {
        for (int c = 0; c < sourceModel()->columnCount(); ++c)
            if (sourceModel()->headerData(c, Qt::Horizontal).toString().compare(QLatin1String("canUse"), Qt::CaseInsensitive) == 0)
                return sourceModel()->index(row, c).data().toString().trimmed();
        return QString();
    }
};

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

Tfrmlogin0::Tfrmlogin0(TfrmMain &main, int mode, QWidget *parent)
    : QDialog(parent), m_main(main), m_checks(main.connection(), main.loginState())
{
    setObjectName(QStringLiteral("frmlogin0"));
    setWindowTitle(QStringLiteral("用户登录"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_list = new ClientDataSet(&main.connection(), QStringLiteral("UserQry"), this);

    m_banner = new QLabel(this);
    m_banner->setObjectName(QStringLiteral("imgBanner"));
    m_banner->setFixedHeight(68);
    m_banner->setScaledContents(true);
    m_banner->setStyleSheet(QStringLiteral("background-color: #1f4e79;"));

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    auto *loginPage = new QWidget(m_pages);
    loginPage->setObjectName(QStringLiteral("tsLogin"));
    m_grid = new QTableView(loginPage);
    m_grid->setObjectName(QStringLiteral("gridAccountSets"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    auto *model = new AccountSetListModel(this);
    model->setSourceModel(new DataSetModel(m_list, this));
    m_grid->setModel(model);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { currentRowChanged(current.row()); });
    connect(m_list, &ClientDataSet::reset, this, [this] { m_grid->resizeColumnsToContents(); });

    auto *userLabel = new QLabel(QStringLiteral("登录名称"), loginPage);
    m_user = new QLineEdit(loginPage);
    m_user->setObjectName(QStringLiteral("edtUserID"));
    connect(m_user, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int cursor = m_user->cursorPosition();
        m_user->setText(text.toUpper());
        m_user->setCursorPosition(cursor);
    });
    auto *passwordLabel = new QLabel(QStringLiteral("密码"), loginPage);
    m_password = new QLineEdit(loginPage);
    m_password->setObjectName(QStringLiteral("edtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_hint = new QLabel(QStringLiteral("提示：创建一个帐套后，用户名及初始密码都为：741"), loginPage);
    m_hint->setObjectName(QStringLiteral("lblHint"));
    m_hint->setStyleSheet(QStringLiteral("color: maroon;"));

    m_ok = button(QStringLiteral("确定"), "btnOk", loginPage);
    m_ok->setDefault(true);
    m_exit = button(QStringLiteral("退出"), "btnExit", loginPage);
    m_shutdown = button(QStringLiteral("关 机"), "btnShutdown", loginPage);
    m_manage = button(QStringLiteral("帐套管理"), "btnManage", loginPage);
    m_backup = button(QStringLiteral("备份/恢复"), "btnBackup", loginPage);
    m_upgrade = button(QStringLiteral("检测升级"), "btnUpgrade", loginPage);
    m_upgrade->setVisible(false);

    auto *form = new QGridLayout;
    form->addWidget(userLabel, 0, 0);
    form->addWidget(m_user, 0, 1);
    form->addWidget(passwordLabel, 1, 0);
    form->addWidget(m_password, 1, 1);
    form->addWidget(m_hint, 2, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_ok, m_exit, m_shutdown, m_manage, m_backup, m_upgrade})
        buttons->addWidget(b);
    auto *loginLayout = new QVBoxLayout(loginPage);
    loginLayout->addWidget(m_grid, 1);
    loginLayout->addLayout(form);
    loginLayout->addLayout(buttons);
    m_pages->addWidget(loginPage);
    // The management and backup pages come with the account-set administration.
    auto *managePage = new QWidget(m_pages);
    managePage->setObjectName(QStringLiteral("tsManage"));
    m_pages->addWidget(managePage);
    auto *backupPage = new QWidget(m_pages);
    backupPage->setObjectName(QStringLiteral("tsBackup"));
    m_pages->addWidget(backupPage);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(m_banner);
    layout->addWidget(m_pages, 1);
    resize(520, 400);

    connect(m_ok, &QPushButton::clicked, this, &Tfrmlogin0::okClicked);
    connect(m_exit, &QPushButton::clicked, this, &Tfrmlogin0::exitClicked);
    connect(m_shutdown, &QPushButton::clicked, this, &Tfrmlogin0::shutdownClicked);

    switch (mode) {
    case 0:
        setWindowTitle(QStringLiteral("用户登录"));
        m_shutdown->setEnabled(true);
        m_manage->setVisible(false);
        m_backup->setEnabled(false);
        m_upgrade->setVisible(true);
        break;
    case 111:
        setWindowTitle(QStringLiteral("更换帐套"));
        for (QWidget *w : std::initializer_list<QWidget *>{m_shutdown, m_manage, m_backup, m_exit, m_hint})
            w->setVisible(false);
        break;
    case 222:
        setWindowTitle(QStringLiteral("帐套管理"));
        m_shutdown->setEnabled(false);
        m_exit->setEnabled(false);
        m_manage->setVisible(true);
        m_backup->setVisible(true);
        m_hint->setVisible(true);
        break;
    default:
        break;
    }

    const IniFile ini(iniFileName());
    m_user->setText(ini.read(QStringLiteral("LastRun"), QStringLiteral("UserID")));
    m_lastDatabase = ini.read(QStringLiteral("LastRun"), QStringLiteral("AccountName"));
    m_pages->setCurrentIndex(0);
    m_password->setFocus();

    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &Tfrmlogin0::checkAccountSets);
}

Tfrmlogin0::~Tfrmlogin0() = default;

void Tfrmlogin0::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_checks.beginDialog(m_main.statusPanelText(0), m_main.statusPanelText(3));
    const QString banner = appPath() + QStringLiteral("picture/system/LoginTop.jpg");
    if (QFileInfo::exists(banner))
        m_banner->setPixmap(QPixmap(banner));
    refreshAccountSetList();
    m_password->setFocus();
    m_timer->start();
}

void Tfrmlogin0::refreshAccountSetList()
{
    m_list->close();
    try {
        m_main.connection().execute(QStringLiteral("UsersQuery"), QStringLiteral("Use Master"));
        m_list->setCommandText(m_pages->currentIndex() == 0
                                   ? QStringLiteral("Select * from [Master]..quorvaneDrugDB where canUse<2 order by Id")
                                   : QStringLiteral("Select * from [Master]..quorvaneDrugDB order by Id"));
        m_list->open();
    } catch (const DataError &) {
        // No catalogue yet, or the server refused: an empty list offers the management.
    }
    int row = 0;
    if (m_list->active() && m_list->locate(QStringLiteral("DataBaseName"), m_lastDatabase, ClientDataSet::CaseInsensitive))
        row = m_list->recNo() - 1;
    if (m_list->active() && !m_list->isEmpty())
        m_grid->setCurrentIndex(m_grid->model()->index(row, 0));
    else
        currentRowChanged(-1);
    checkAccountSets();
}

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
    if (m_list->active() && !m_list->isEmpty()) {
        set.databaseName = state.gDatabaseName;
        set.accountName = state.gAccountSetName;
        set.canUse = m_list->fieldByName(QStringLiteral("canUse")).asString();
    }
    const LoginChecks::Outcome outcome = m_checks.firstLogin(set, m_user->text(), m_password->text());
    switch (outcome.result) {
    case LoginChecks::Result::LoggedIn:
        m_main.setWindowTitle(LoginRights::caption(m_main.loginState()));
        m_closeAllowed = true;
        accept();
        return;
    case LoginChecks::Result::LeaveAsExit:
        exitClicked();
        return;
    case LoginChecks::Result::Quit:
    case LoginChecks::Result::Refused:
        break;
    }
    focusAfterRefusal(outcome, m_user, m_password);
}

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

void Tfrmlogin0::done(int result)
{
    if (!m_closeAllowed)
        return;
    m_timer->stop();
    LoginState &state = m_main.loginState();
    if (!state.gDatabaseName.isEmpty() || (m_list->active() && !m_list->isEmpty())) {
        m_main.setWindowTitle(LoginRights::caption(state));
        try {
            m_main.connection().execute(QStringLiteral("UsersQuery"), QStringLiteral("Use ") + state.gDatabaseName);
        } catch (const DataError &e) {
            MessageService::error(state.gDatabaseName + QStringLiteral("数据库不存在或是SQL SERVER 没有启动 ! ")
                                      + QLatin1Char('\n') + e.message(),
                                  QStringLiteral("错误"), this);
        }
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

void Tfrmlogin0::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_exit->isVisible() && m_exit->isEnabled())
            m_exit->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qwn
