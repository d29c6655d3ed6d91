#include "app/TfrmDatabaseLogin.h"
#include "app/DatabaseLogin.h"
#include "common/MessageService.h"
#include "common/NamedButton.h"
#include "data/DataError.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qwn {

QLineEdit *lowerCaseBox(const char *name, int maxLength, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaxLength(maxLength);
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString &text) {
        const int cursor = box->cursorPosition();
        box->setText(text.toLower());
        box->setCursorPosition(cursor);
    });
    return box;
}

TfrmDatabaseLogin::TfrmDatabaseLogin(SocketConnection &connection, QWidget *parent)
    : QDialog(parent), m_connection(connection)
{
    setObjectName(QStringLiteral("frmDatabaseLogin"));
    setWindowTitle(QStringLiteral("数据库登录"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_loginName = lowerCaseBox("edtLoginName", 20, this);
    m_loginName->setText(QStringLiteral("sa"));
    m_password = lowerCaseBox("edtPassword", 20, this);
    m_password->setEchoMode(QLineEdit::Password);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("登录名"), m_loginName);
    fields->addRow(QStringLiteral("密码"), m_password);

    auto *ok = namedButton(QStringLiteral("确定"), "btnOk", this);
    ok->setDefault(true);
    auto *exit = namedButton(QStringLiteral("退出"), "btnExit", this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TfrmDatabaseLogin::okClicked);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    m_password->setFocus();
}

void TfrmDatabaseLogin::okClicked()
{
    if (m_loginName->text().isEmpty() || m_password->text().isEmpty()) {
        MessageService::error(m_loginName->text().isEmpty() ? QStringLiteral("数据库连接用户不能为空 ! ")
                                                            : QStringLiteral("数据库连接密码不能为空 ! "),
                              QStringLiteral("错误"), this);
        return;
    }
    try {
        if (!checkDatabaseLogin(m_connection, m_loginName->text(), m_password->text())) {
            MessageService::error(QStringLiteral("数据库用户或密码不正确 ！ "), QStringLiteral("错误"), this);
            m_password->clear();
            m_password->setFocus();
            return;
        }
    } catch (const DataError &e) {
        MessageService::error(e.message(), QStringLiteral("错误"), this);
        return;
    }
    accept();
}

} // namespace qwn
