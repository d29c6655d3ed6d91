#pragma once

#include "common/login/LoginState.h"
#include "app/LoginChecks.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QWidget;

namespace qwn {

class TfrmMain;

// The re-login (LoginMode::Relogin) and log-off (LoginMode::LogOff) window: another user logs in to the account set
// already chosen, or nobody stays logged in.
class Tfrmlogin : public QDialog
{
    Q_OBJECT
public:
    Tfrmlogin(TfrmMain &main, LoginMode mode, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void okClicked();
    void closeClicked();
    void moreClicked();
    void shutdownClicked();
    void upgradeClicked();

    TfrmMain &m_main;
    LoginChecks m_checks;
    QPushButton *m_more;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QWidget *m_lower;
};

} // namespace qwn
