/*
 * Builds the credentials dialog and the confirmAdministrator() flow that uses it. The dialog only
 * collects a trimmed user ID and password. Its event filter makes Enter step from the user field
 * to the password field and then press OK. confirmAdministrator() runs the dialog modally and
 * stops on anything but acceptance. It then passes both values to checkCredentials() and turns
 * each refusal into a notice shown over the owner.
 */
#include "common/widgets/TfrmConfiginfo.h"

#include "common/CredentialCheck.h"
#include "platform/services/MessageService.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qwn {

TfrmConfiginfo::TfrmConfiginfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConfiginfo"));
    setWindowTitle(QStringLiteral("登录对话框"));
    resize(327, 98);

    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    m_edtUser = new QLineEdit(group);
    m_edtUser->setObjectName(QStringLiteral("EdtUser"));
    m_edtPassword = new QLineEdit(group);
    m_edtPassword->setObjectName(QStringLiteral("EdtPassword"));
    m_edtPassword->setEchoMode(QLineEdit::Password);
    auto *fields = new QGridLayout(group);
    fields->addWidget(new QLabel(QStringLiteral("用  户"), group), 0, 0);
    fields->addWidget(m_edtUser, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("密  码"), group), 1, 0);
    fields->addWidget(m_edtPassword, 1, 1);

    m_btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    m_btnOk->setObjectName(QStringLiteral("BtnOk"));
    // With auto-default off on both buttons, neither becomes the dialog's default when it gets
    // focus. Enter is then left to eventFilter instead of closing the dialog.
    m_btnOk->setAutoDefault(false);
    connect(m_btnOk, &QPushButton::clicked, this, &QDialog::accept);
    m_btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    m_btnClose->setObjectName(QStringLiteral("BtnClose"));
    m_btnClose->setAutoDefault(false);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnClose);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);

    // Enter moves from the user to the password and from the password to the OK button; a second
    // Enter presses it.
    m_edtUser->installEventFilter(this);
    m_edtPassword->installEventFilter(this);
    m_btnOk->installEventFilter(this);
    m_edtUser->setFocus();
}

QString TfrmConfiginfo::userId() const
{
    return m_edtUser->text().trimmed();
}

QString TfrmConfiginfo::password() const
{
    return m_edtPassword->text().trimmed();
}

void TfrmConfiginfo::useCancelCaption()
{
    m_btnClose->setText(QStringLiteral("取 消(&C)"));
}

bool TfrmConfiginfo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The filter is installed on exactly these three widgets, so one branch always
            // matches. The key is then consumed, so neither line edit nor the button handles that
            // Enter itself.
            if (watched == m_edtUser)
                m_edtPassword->setFocus();
            else if (watched == m_edtPassword)
                m_btnOk->setFocus();
            else if (watched == m_btnOk)
                m_btnOk->click();
            return true;
        }
    }
    // Other keys and event types go on to the base class unchanged.
    return QDialog::eventFilter(watched, event);
}

bool confirmAdministrator(QWidget *owner, const QString &caption, const QString &notAdministratorText,
                          bool cancelCaption, QString *userId)
{
    // The dialog lives on the stack, so its values must be read before the function returns.
    TfrmConfiginfo dialog(owner);
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    if (cancelCaption)
        dialog.useCancelCaption();
    // The close button, Esc or the title bar's close all reject, and then nothing is checked and
    // no notice is shown.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The typed ID is handed back as soon as the dialog is accepted, before the check runs. A
    // caller therefore also gets it when the credentials are refused.
    if (userId)
        *userId = dialog.userId();
    // Each listed CredentialResult returns from inside the switch. The final return false covers
    // any other value.
    switch (checkCredentials(dialog.userId(), dialog.password())) {
    case CredentialResult::NoSuchUser:
        MessageService::notice(QStringLiteral("此用户不存在！"), owner);
        return false;
    case CredentialResult::WrongPassword:
        MessageService::notice(QStringLiteral("密码不正确！"), owner);
        return false;
    case CredentialResult::NotAdministrator:
        MessageService::notice(notAdministratorText, owner);
        return false;
    case CredentialResult::Ok:
        return true;
    }
    return false;
}

} // namespace qwn
