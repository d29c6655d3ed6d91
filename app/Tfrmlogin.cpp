/*
 * Implements the re-login and log-off dialog over the running main window. LoginChecks, built on
 * the main window's connection and login state, does the work: showEvent starts it with status
 * panels 0 and 3, okClicked hands it the user and password and acts on the outcome, and
 * closeClicked tells it the dialog was left without a login. The >>> button folds out a lower
 * panel with the database upgrade and the computer shutdown.
 */
#include "app/Tfrmlogin.h"
#include "app/LoginFocus.h"
#include "common/widgets/FormKit.h"

#include "platform/services/MessageService.h"
#include "os/PowerOff.h"
#include "app/TfrmMain.h"
#include "app/UpgradeAction.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qwn {

Tfrmlogin::Tfrmlogin(TfrmMain &main, LoginMode mode, QWidget *parent)
    : QDialog(parent), m_main(main), m_checks(main.connection(), main.loginState())
{
    setObjectName(QStringLiteral("frmlogin"));
    // LogOff gives 注销, Relogin gives 重新登录, and any other mode gives 登录.
    setWindowTitle(mode == LoginMode::LogOff ? QStringLiteral("注销") : mode == LoginMode::Relogin ? QStringLiteral("重新登录") : QStringLiteral("登录"));

    auto *upper = new QWidget(this);
    upper->setObjectName(QStringLiteral("Panel1"));
    m_more = namedButton(QStringLiteral(">>>"), "btnMore", upper);
    m_user = new QLineEdit(upper);
    m_user->setObjectName(QStringLiteral("edtUserID"));
    new SelectTextOnFocus(m_user);
    m_password = new QLineEdit(upper);
    m_password->setObjectName(QStringLiteral("edtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    auto *ok = namedButton(QStringLiteral("确定(&O)"), "btnOk", upper);
    auto *close = namedButton(QStringLiteral("关闭(&C)"), "btnClose", upper);
    auto *grid = new QGridLayout(upper);
    grid->addWidget(m_more, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("用  户"), upper), 1, 0);
    grid->addWidget(m_user, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("密  码"), upper), 2, 0);
    grid->addWidget(m_password, 2, 1, 1, 2);
    auto *buttons = buttonRow({ok, close});
    grid->addLayout(buttons, 3, 0, 1, 3);

    m_lower = new QWidget(this);
    m_lower->setObjectName(QStringLiteral("Panel2"));
    auto *upgrade = namedButton(QStringLiteral("★★★　升级最新的数据库结构(&N)"), "btnUpgrade", m_lower);
    auto *shutdown = namedButton(QStringLiteral("直接关闭计算机(&U)"), "btnShutdown", m_lower);
    // The memo is kept hidden; nothing in this dialog shows it.
    auto *memo = new QPlainTextEdit(m_lower);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setVisible(false);
    auto *lowerLayout = new QVBoxLayout(m_lower);
    lowerLayout->addWidget(upgrade);
    lowerLayout->addWidget(shutdown);
    lowerLayout->addWidget(memo);
    m_lower->setVisible(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(upper);
    layout->addWidget(m_lower);
    // The fixed size makes the dialog grow and shrink as the lower panel is shown and hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Return in the user box moves to the password box. Return in the password box logs in, the
    // same as 确定.
    connect(m_user, &QLineEdit::returnPressed, m_password, [this] { m_password->setFocus(); });
    connect(m_password, &QLineEdit::returnPressed, this, &Tfrmlogin::okClicked);
    connect(ok, &QPushButton::clicked, this, &Tfrmlogin::okClicked);
    connect(close, &QPushButton::clicked, this, &Tfrmlogin::closeClicked);
    connect(m_more, &QPushButton::clicked, this, &Tfrmlogin::moreClicked);
    connect(shutdown, &QPushButton::clicked, this, &Tfrmlogin::shutdownClicked);
    connect(upgrade, &QPushButton::clicked, this, &Tfrmlogin::upgradeClicked);
}

void Tfrmlogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs on every showing, so each dialog starts the checks with the operator and logon time
    // currently in the status bar.
    m_checks.beginDialog(m_main.statusPanelText(0), m_main.statusPanelText(3));
    m_user->setFocus();
}

void Tfrmlogin::okClicked()
{
    const LoginChecks::Outcome outcome = m_checks.relogin(m_user->text(), m_password->text());
    switch (outcome.result) {
    case LoginChecks::Result::LoggedIn:
        accept();
        return;
    case LoginChecks::Result::Quit:
        // Nobody can be logged in without the user table: the program ends.
        reject();
        // The event loop is told to end with code 1 after the dialog has been rejected.
        QCoreApplication::exit(1);
        return;
    // These two outcomes keep the dialog open. focusAfterRefusal uses the outcome to choose which
    // box gets the focus.
    case LoginChecks::Result::LeaveAsExit:
    case LoginChecks::Result::Refused:
        break;
    }
    focusAfterRefusal(outcome, m_user, m_password);
}

// Leaving is reported to LoginChecks before the dialog rejects.
void Tfrmlogin::closeClicked()
{
    m_checks.leaveWithoutLogin();
    reject();
}

void Tfrmlogin::moreClicked()
{
    // The button's own text holds the state: ">>>" means folded. The first click sets "<<<" and
    // shows the lower panel; the next click restores both.
    const bool open = m_more->text() == QStringLiteral(">>>");
    m_more->setText(open ? QStringLiteral("<<<") : QStringLiteral(">>>"));
    m_lower->setVisible(open);
}

void Tfrmlogin::upgradeClicked()
{
    // The upgrade button is only reachable while the panel is open, so calling moreClicked after a
    // successful upgrade folds the panel again.
    if (UpgradeAction::run(this, m_main.connection(), m_main.loginState().gDatabaseName, UpgradeAction::Caller::Relogin))
        moreClicked();
}

void Tfrmlogin::shutdownClicked()
{
    // The shutdown is only requested after Yes. A refusal is reported with the system's error
    // text, and the dialog stays open either way.
    if (MessageService::box(QStringLiteral("现在要关机吗？"), QStringLiteral("注意"), MessageButtons::YesNo,
                            MessageIcon::Warning, this) != MsgYes)
        return;
    QString error;
    if (!requestPowerOff(&error))
        MessageService::error(QStringLiteral("系统拒绝关机：") + error, QStringLiteral("错误"), this);
}

} // namespace qwn
