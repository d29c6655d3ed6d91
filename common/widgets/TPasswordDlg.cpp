/*
 * Keeps a lock dialog open until checkCredentials() accepts the typed password for the user given
 * to lockFor(). Call lockFor() before showing the dialog so m_userId is set. OK and Enter go to
 * accept(), which closes the dialog and emits unlocked() only after tryUnlock() succeeds. Cancel,
 * Esc and the title-bar close never close it by themselves: reject() only empties the field, and
 * closeEvent() hands over to accept().
 */
#include "common/widgets/TPasswordDlg.h"
#include "common/widgets/FormKit.h"

#include "common/CredentialCheck.h"
#include "platform/services/MessageService.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qwn {

TPasswordDlg::TPasswordDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowTitle(QStringLiteral("本系统已锁定,要使用,请输入密码"));
    resize(233, 93);

    m_label1 = new QLabel(QStringLiteral("请输入密码:"), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Password"));
    m_password->setEchoMode(QLineEdit::Password);

    auto *okBtn = new QPushButton(QStringLiteral("确 定"), this);
    okBtn->setObjectName(QStringLiteral("OKBtn"));
    okBtn->setDefault(true);
    connect(okBtn, &QPushButton::clicked, this, &TPasswordDlg::accept);
    auto *cancelBtn = namedButton(QStringLiteral("取 消"), "CancelBtn", this);
    connect(cancelBtn, &QPushButton::clicked, this, &TPasswordDlg::reject);

    auto *buttons = buttonRow({okBtn, cancelBtn});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label1);
    layout->addWidget(m_password);
    layout->addLayout(buttons);
}

void TPasswordDlg::lockFor(const QString &userId)
{
    // The id is trimmed here and the password in tryUnlock(), so spaces around either never count.
    m_userId = userId.trimmed();
    m_label1->setText(QLatin1Char('"') + m_userId + QStringLiteral("\" 用户请输入密码:"));
    m_password->clear();
    m_password->setFocus();
}

bool TPasswordDlg::tryUnlock()
{
    const CredentialResult result = checkCredentials(m_userId, m_password->text().trimmed());
    // Ok and NotAdministrator both unlock. Every other result shows the refusal, keeps the lock
    // and puts focus back in the field.
    if (result == CredentialResult::Ok || result == CredentialResult::NotAdministrator)
        return true;
    MessageService::box(QStringLiteral("对不起,你无权操作本系统!"), QString(), MessageButtons::Ok, MessageIcon::None, this);
    m_password->setFocus();
    return false;
}

void TPasswordDlg::accept()
{
    if (!tryUnlock())
        return;
    // QDialog::accept() runs before unlocked() is emitted, so the modal exec is already set to
    // return when listeners react.
    QDialog::accept();
    Q_EMIT unlocked();
}

// QDialog::reject() is deliberately not called, so Esc and 取 消 never close the lock.
void TPasswordDlg::reject()
{
    m_password->clear();
    m_password->setFocus();
}

void TPasswordDlg::closeEvent(QCloseEvent *event)
{
    // The title bar and Alt+F4 close only with the right password, as the OK button does.
    event->ignore();
    // With the right password, accept() hides the dialog through QDialog::accept() even though the
    // close event itself was ignored.
    accept();
}

} // namespace qwn
