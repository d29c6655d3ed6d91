/*
 * Lets the user pick a server account set and the local set it will replace. The constructor
 * builds two grids over two client data sets. prepare() must succeed before exec, because it loads
 * both lists and selects their first rows. FCanClose blocks Esc and the close button for as long
 * as the choice is open, so the dialog closes only through 确 定 or 取 消. 确 定 first confirms an
 * administrator of the chosen server set. The caller then reads the chosen database names.
 */
#include "app/TfServerSelect000.h"
#include "app/ServerDataImport.h"
#include "common/CredentialCheck.h"
#include "common/IniFile.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmConfiginfo.h"
#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "platform/grid/DataGrid.h"
#include "platform/services/MessageService.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qwn {

TfServerSelect000::TfServerSelect000(SocketConnection &server, SocketConnection &local, const QString &serverName,
                                     QWidget *parent)
    : QDialog(parent), m_server(server), m_local(local)
{
    setObjectName(QStringLiteral("fServerSelect000"));
    setWindowTitle(QStringLiteral("选择登录"));
    // The title bar keeps only the title and the close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_serverSets = new ClientDataSet(this);
    m_serverSets->setObjectName(QStringLiteral("Userqry1"));
    m_localSets = new ClientDataSet(this);
    m_localSets->setObjectName(QStringLiteral("Userqry0"));
    auto *edit1 = named<QLineEdit>("Edit1", this);
    auto *edit0 = named<QLineEdit>("Edit0", this);
    auto *serverLabel = named<QLabel>("lserver", this);
    serverLabel->setText(QStringLiteral("服务器：") + serverName);

    auto *lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("服务器帐套"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("本地帐套"), this), 0, 1);
    // Each grid is bound to its own data set and to the read-only edit beneath it.
    lists->addWidget(accountGrid(m_serverSets, edit1, "DBGrid1"), 1, 0);
    lists->addWidget(accountGrid(m_localSets, edit0, "DBGrid0"), 1, 1);
    lists->addWidget(edit1, 2, 0);
    lists->addWidget(edit0, 2, 1);
    lists->addWidget(serverLabel, 3, 0);
    lists->addWidget(new QLabel(QStringLiteral("本计算机：127.0.0.1"), this), 3, 1);

    auto *ok = namedButton(QStringLiteral("确 定"), "btnOk", this);
    ok->setDefault(true);
    auto *cancel = namedButton(QStringLiteral("取 消"), "btnCancel", this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(buttonRow({ok, cancel}));
    connect(ok, &QPushButton::clicked, this, &TfServerSelect000::okClicked);
    connect(cancel, &QPushButton::clicked, this, &TfServerSelect000::cancelClicked);
}

// One column of account names; the edit below shows the current one.
DataGrid *TfServerSelect000::accountGrid(ClientDataSet *sets, QLineEdit *shown, const char *name)
{
    shown->setReadOnly(true);
    auto *grid = named<DataGrid>(name, this);
    // Only AccountName is shown; currentDatabase reads DataBaseName from the same current row.
    grid->setColumns({GridColumn(QStringLiteral("AccountName"), QStringLiteral("帐套名"), 180)});
    grid->setDataSet(sets);
    // Guarded so that an inactive or empty set leaves the edit untouched.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [sets, shown] {
        if (sets->active() && !sets->isEmpty())
            shown->setText(sets->fieldByName(QStringLiteral("AccountName")).asString());
    });
    return grid;
}

bool TfServerSelect000::prepare()
{
    // The dialog stays closable until both lists have loaded; FCanClose becomes false only when
    // prepare succeeds.
    FCanClose = true;
    if (!QFileInfo::exists(iniFileName())) {
        MessageService::box(QStringLiteral("系统配置文件丢失，请重新安装！"), QStringLiteral("系统配置"), MessageButtons::Ok,
                            MessageIcon::Error, this);
        return false;
    }
    try {
        // A failure on either server gives the same notice.
        m_serverSets->setData(ServerDataImport::accountSets(m_server));
        m_localSets->setData(ServerDataImport::accountSets(m_local));
    } catch (const DataError &) {
        MessageService::notice(QStringLiteral("不能与服务器连接!"), this);
        return false;
    }
    for (auto *grid : findChildren<DataGrid *>())
        grid->setCurrentRow(0);
    FCanClose = false;
    return true;
}

QString TfServerSelect000::currentDatabase(ClientDataSet *sets) const
{
    // Without a loaded row the name is empty, which the caller reads as no choice.
    if (!sets->active() || sets->isEmpty())
        return QString();
    return sets->fieldByName(QStringLiteral("DataBaseName")).asString().trimmed();
}

bool TfServerSelect000::sourceAdministratorConfirmed()
{
    TfrmConfiginfo dialog(this);
    dialog.setWindowTitle(QStringLiteral("权限验证"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    try {
        // The chosen server set is made current before its users are checked.
        ServerDataImport::useSet(m_server, currentDatabase(m_serverSets));
    } catch (const DataError &) {
        MessageService::error(QStringLiteral("数据库不存在或是SQL SERVER 没有启动 ! "), QStringLiteral("错误"), this);
        return false;
    }
    CredentialResult result = CredentialResult::NoSuchUser;
    if (!reportDataError(this, [&] { result = userInfoCredentialCheck(m_server)(dialog.userId(), dialog.password()); }))
        return false;
    // Any result other than the three refusals counts as confirmed.
    const char *refusal = result == CredentialResult::NoSuchUser       ? "此用户不存在！"
                          : result == CredentialResult::NotAdministrator ? "此用户不是管理员不能进行此操作！"
                          : result == CredentialResult::WrongPassword    ? "密码不正确！"
                                                                         : nullptr;
    if (refusal)
        MessageService::box(QString::fromUtf8(refusal), QString(), MessageButtons::Ok, MessageIcon::None, this);
    return !refusal;
}

void TfServerSelect000::okClicked()
{
    // On a refusal the choice stays open.
    if (!sourceAdministratorConfirmed())
        return;
    m_sourceDb = currentDatabase(m_serverSets);
    m_targetDb = currentDatabase(m_localSets);
    // Marked closable together with the choice, so that nothing can block the dialog from leaving.
    FCanClose = true;
    accept();
}

void TfServerSelect000::cancelClicked()
{
    // Empty names tell the caller that the import was abandoned.
    m_sourceDb.clear();
    m_targetDb.clear();
    FCanClose = true;
    // Calls the base reject directly, so the FCanClose test in this class's reject is bypassed.
    QDialog::reject();
}

// Esc and the title bar's close button leave the choice only while it may close.
void TfServerSelect000::reject()
{
    if (FCanClose)
        QDialog::reject();
}

void TfServerSelect000::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the dialog open until a button has set FCanClose.
    if (FCanClose)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

} // namespace qwn
