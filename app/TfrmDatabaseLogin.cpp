/*
 * The database login dialog. It checks that both the login name and the password are filled, asks
 * checkDatabaseLogin on the given connection whether the server accepts them, and accepts the
 * dialog only on a yes. The only other way out is the exit button.
 */
#include "app/TfrmDatabaseLogin.h"
#include "app/DatabaseLogin.h"
#include "platform/services/MessageService.h"
#include "common/widgets/FormKit.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qwn {

namespace {

// Lower case and 20 characters, as the account-set dialogs' login boxes.
QLineEdit *loginBox(const char *name, QWidget *parent)
{
    // Every box made here holds at most 20 characters and is forced to lower case, including the
    // password box.
    auto *box = named<QLineEdit>(name, parent);
    box->setMaxLength(20);
    forceCase(box, LetterCase::Lower);
    return box;
}

} // namespace

TfrmDatabaseLogin::TfrmDatabaseLogin(SocketConnection &connection, QWidget *parent)
    : QDialog(parent), m_connection(connection)
{
    setObjectName(QStringLiteral("frmDatabaseLogin"));
    setWindowTitle(QStringLiteral("数据库登录"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_loginName = loginBox("edtLoginName", this);
    m_loginName->setText(QStringLiteral("sa"));
    m_password = loginBox("edtPassword", this);
    m_password->setEchoMode(QLineEdit::Password);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("登录名"), m_loginName);
    fields->addRow(QStringLiteral("密码"), m_password);

    auto *ok = namedButton(QStringLiteral("确定"), "btnOk", this);
    ok->setDefault(true);
    auto *exit = namedButton(QStringLiteral("退出"), "btnExit", this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttonRow({ok, exit}));
    connect(ok, &QPushButton::clicked, this, &TfrmDatabaseLogin::okClicked);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // The login name comes preset, so the cursor starts in the password box.
    m_password->setFocus();
}

void TfrmDatabaseLogin::okClicked()
{
    // An empty login name is reported before an empty password; one message is shown per click.
    if (m_loginName->text().isEmpty() || m_password->text().isEmpty()) {
        MessageService::error(m_loginName->text().isEmpty() ? QStringLiteral("数据库连接用户不能为空 ! ")
                                                            : QStringLiteral("数据库连接密码不能为空 ! "),
                              QStringLiteral("错误"), this);
        return;
    }
    bool accepted = false;
    // The check runs under reportDataError. When it returns false, the click ends with no further
    // message here and the dialog stays open.
    if (!reportDataError(this, [&] { accepted = checkDatabaseLogin(m_connection, m_loginName->text(), m_password->text()); }))
        return;
    if (!accepted) {
        MessageService::error(QStringLiteral("数据库用户或密码不正确 ！ "), QStringLiteral("错误"), this);
        // After a wrong password the password is cleared and focused, while the login name is
        // kept.
        m_password->clear();
        m_password->setFocus();
        return;
    }
    accept();
}

} // namespace qwn
