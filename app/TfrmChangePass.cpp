/*
 * A dialog that changes a user's password. It collects the employee number, old password, new
 * password and confirmation in four fields, then passes all four to PasswordChange together with
 * the main window's connection and login state. The outcome names the field to fix, and focus
 * moves there. No branch here closes the dialog after 确定; only 退出 closes it.
 */
#include "app/TfrmChangePass.h"
#include "common/widgets/FormKit.h"

#include "app/PasswordChange.h"
#include "app/TfrmMain.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qwn {

TfrmChangePass::TfrmChangePass(TfrmMain &main, QWidget *parent) : QDialog(parent), m_main(main)
{
    setObjectName(QStringLiteral("frmChangePass"));
    setWindowTitle(QStringLiteral("密码修改"));
    auto *grid = new QGridLayout(this);
    // Each call adds one label and box pair on the next free grid row, so the four fields appear
    // in call order, one row each, and the buttons go on the row after them.
    auto edit = [this, grid](const QString &label, const char *name, bool masked) {
        const int row = grid->rowCount();
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (masked)
            e->setEchoMode(QLineEdit::Password);
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(e, row, 1);
        return e;
    };
    m_userId = edit(QStringLiteral("员工编号"), "edtUserID", false);
    m_old = edit(QStringLiteral("旧 密 码"), "edtOldPassword", true);
    m_new = edit(QStringLiteral("新 密 码"), "edtNewPassword", true);
    m_confirmation = edit(QStringLiteral("确认密码"), "edtConfirmation", true);
    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto *close = namedButton(QStringLiteral(" 退出(&C)"), "btnClose", this);
    auto *buttons = buttonRow({ok, close});
    grid->addLayout(buttons, grid->rowCount(), 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, &TfrmChangePass::okClicked);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmChangePass::okClicked()
{
    PasswordChange change(m_main.connection(), m_main.loginState());
    const PasswordChange::Outcome outcome = change.change(m_userId->text(), m_old->text(), m_new->text(), m_confirmation->text());
    QLineEdit *focus = nullptr;
    // The outcome's field picks the box to focus. With Field::None the focus stays where it was.
    switch (outcome.focus) {
    case PasswordChange::Field::UserId:
        focus = m_userId;
        break;
    case PasswordChange::Field::OldPassword:
        focus = m_old;
        break;
    case PasswordChange::Field::NewPassword:
        focus = m_new;
        break;
    case PasswordChange::Field::Confirmation:
        focus = m_confirmation;
        break;
    case PasswordChange::Field::None:
        break;
    }
    if (focus)
        focus->setFocus();
}

} // namespace qwn
