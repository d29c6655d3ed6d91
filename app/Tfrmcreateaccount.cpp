/*
 * Creates a new account set in checked steps: every box must be filled, the typed database login
 * must be accepted on the connection, the database name must have a valid form, and the name must
 * not already exist. Only then is the Data folder beside the program made and
 * AccountSetCatalog::create run with the server's current time. The database name is also written
 * into the main window's login state as the checks proceed. On success the login window's account
 * set list is refreshed and the dialog accepts.
 */
#include "app/Tfrmcreateaccount.h"
#include "common/widgets/FormKit.h"

#include "app/AccountSetCatalog.h"
#include "os/AppPath.h"
#include "data/DataError.h"
#include "app/DatabaseLogin.h"
#include "platform/services/MessageService.h"
#include "common/ServerTime.h"
#include "app/TfrmMain.h"
#include "app/Tfrmlogin0.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

// Every box of the dialog is built here with a name, a length cap and forced lower case, so the
// login, password, account name, database name and remark are all typed in lower case.
QLineEdit *lowerCaseBox(const char *name, int maxLength, QWidget *parent)
{
    auto *box = named<QLineEdit>(name, parent);
    box->setMaxLength(maxLength);
    forceCase(box, LetterCase::Lower);
    return box;
}

} // namespace

Tfrmcreateaccount::Tfrmcreateaccount(TfrmMain &main, Tfrmlogin0 &login, QWidget *parent)
    : QDialog(parent), m_main(main), m_login(login)
{
    setObjectName(QStringLiteral("frmcreateaccount"));
    setWindowTitle(QStringLiteral("创建帐套"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *group = new QGroupBox(QStringLiteral("请录入帐套信息"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    m_loginName = lowerCaseBox("edtLoginName", 20, group);
    m_loginName->setText(QStringLiteral("sa"));
    m_password = lowerCaseBox("edtPassword", 20, group);
    m_password->setEchoMode(QLineEdit::Password);
    m_accountName = lowerCaseBox("edtAccountName", 20, group);
    m_databaseName = lowerCaseBox("edtDatabaseName", 20, group);
    m_remark = lowerCaseBox("edtRemark", 100, group);
    auto *fields = new QGridLayout(group);
    // Labels go in column 0 and boxes in column 1 on rows 0 to 4. The hint then takes row 5
    // (rows.size() is 5) across both columns.
    const QList<QPair<QString, QLineEdit *>> rows{{QStringLiteral("登录名"), m_loginName},
                                                  {QStringLiteral("密码"), m_password},
                                                  {QStringLiteral("帐套名称"), m_accountName},
                                                  {QStringLiteral("数据库名称"), m_databaseName},
                                                  {QStringLiteral("备注"), m_remark}};
    for (int i = 0; i < rows.size(); ++i) {
        fields->addWidget(new QLabel(rows.at(i).first, group), i, 0);
        fields->addWidget(rows.at(i).second, i, 1);
    }
    auto *hint = new QLabel(QStringLiteral("提示：数据库名称不要用中文"), group);
    hint->setObjectName(QStringLiteral("lblHint"));
    fields->addWidget(hint, int(rows.size()), 0, 1, 2);

    auto *ok = namedButton(QStringLiteral("确定"), "btnOk", this);
    auto *exit = namedButton(QStringLiteral("退出"), "btnExit", this);
    auto *buttons = buttonRow({ok, exit});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &Tfrmcreateaccount::okClicked);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrmcreateaccount::okClicked()
{
    LoginState &state = m_main.loginState();
    // Clearing first means a refusal in the required-field loop leaves gDatabaseName empty. From
    // the login check onward it holds the typed name, even when a later check refuses.
    state.gDatabaseName.clear();
    const struct
    {
        QLineEdit *box;
        const char *refusal;
    } required[] = {{m_loginName, "数据库连接用户不能为空 ! "},
                    {m_password, "数据库连接密码不能为空 ! "},
                    {m_accountName, "帐套名称不能为空 ! "},
                    {m_databaseName, "数据库名称不能为空 ! "}};
    // Boxes are checked in table order, and only the first empty one is reported and focused. With
    // both the login and the database name empty, only the login is named. The test is on the
    // untrimmed text, so a box holding only spaces passes here.
    for (const auto &r : required) {
        if (r.box->text().isEmpty()) {
            MessageService::error(QString::fromUtf8(r.refusal), QStringLiteral("错误"), this);
            r.box->setFocus();
            return;
        }
    }
    const QString databaseName = m_databaseName->text().trimmed();
    state.gDatabaseName = databaseName;
    bool accepted = false;
    // When reportDataError gives false the method stops. A false answer from checkDatabaseLogin
    // means the login or password was not accepted.
    if (!reportDataError(this, [&] { accepted = checkDatabaseLogin(m_main.connection(), m_loginName->text(), m_password->text()); }))
        return;
    if (!accepted) {
        MessageService::error(QStringLiteral("数据库用户或密码不正确，不能创建数据库 ！ "), QStringLiteral("错误"), this);
        return;
    }
    // The name goes into statements as it stands, so nothing else may pass.
    if (!AccountSetCatalog::isValidDatabaseName(databaseName)) {
        MessageService::error(QStringLiteral("数据库名称须以英文字母开头，只能由字母、数字和下划线组成，最多20个字符 ! "),
                              QStringLiteral("错误"), this);
        m_databaseName->setFocus();
        return;
    }

    AccountSetCatalog catalog(m_main.connection());
    try {
        // A taken name clears the database name box and focuses it, so the user types a different
        // name.
        if (catalog.databaseNameTaken(databaseName)) {
            MessageService::error(QStringLiteral("已经有相同的数据库名称存在，请重新输入数据库名 ! "), QStringLiteral("错误"), this);
            m_databaseName->clear();
            m_databaseName->setFocus();
            return;
        }
    } catch (const DataError &e) {
        MessageService::error(QStringLiteral("创建数据库失败1！") + QLatin1Char('\n') + e.message(), QStringLiteral("错误"), this);
        return;
    }
    // Makes the Data folder beside the program if it is missing. An existing folder is left as it
    // is.
    QDir().mkpath(appPath() + QStringLiteral("Data"));

    // create may move failedStep on. The catch shows the 还原 text only when the step is 2; any
    // other value gives the 创建 text.
    int failedStep = 1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The creation time comes from the server's clock, not the workstation's, formatted as
        // year-month-day and 24-hour time.
        const QString now = serverNow(m_main.connection()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        catalog.create({m_accountName->text(), databaseName, m_remark->text(), now, appPath()}, &failedStep);
    } catch (const DataError &e) {
        // The wait cursor is restored before each message on the failure path, as on the success
        // path.
        QApplication::restoreOverrideCursor();
        MessageService::error((failedStep == 2 ? QStringLiteral("还原数据库失败2！") : QStringLiteral("创建数据库失败1！"))
                                  + QLatin1Char('\n') + e.message(),
                              QStringLiteral("错误"), this);
        return;
    }
    m_loginName->clear();
    m_password->clear();
    // Refreshes the login window's grid so the new set shows at once. This happens before the
    // success message.
    m_login.refreshAccountSetList();
    QApplication::restoreOverrideCursor();
    MessageService::box(QStringLiteral("创建数据库成功!"), QStringLiteral("岚川素医药管理系统"), MessageButtons::Ok, MessageIcon::Warning, this);
    accept();
}

} // namespace qwn
