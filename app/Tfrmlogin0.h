#pragma once

#include "LoginChecks.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;

namespace qwn {

class ClientDataSet;
class TfrmMain;

// The first login: the account set from the catalogue, the user ID and password. The same window
// changes the account set (mode 111) and opens the account-set management (mode 222).
class Tfrmlogin0 : public QDialog
{
    Q_OBJECT
public:
    Tfrmlogin0(TfrmMain &main, int mode, QWidget *parent = nullptr);
    ~Tfrmlogin0() override;

    // Reads the catalogue again (enabled and closed sets on the login page, all on the others)
    // and stands on the set of the last login.
    void refreshAccountSetList();
    ClientDataSet &accountSets() { return *m_list; }
    const LoginChecks &checks() const { return m_checks; }

    // The rule of the one-second timer: without an account set the management is offered.
    void checkAccountSets();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void okClicked();
    void exitClicked();
    void shutdownClicked();
    void currentRowChanged(int row);

    TfrmMain &m_main;
    LoginChecks m_checks;
    ClientDataSet *m_list;
    QLabel *m_banner;
    QStackedWidget *m_pages;
    QTableView *m_grid;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QPushButton *m_ok;
    QPushButton *m_exit;
    QPushButton *m_shutdown;
    QPushButton *m_manage;
    QPushButton *m_backup;
    QPushButton *m_upgrade;
    QLabel *m_hint;
    QTimer *m_timer;
    QString m_lastDatabase;
    bool m_closeAllowed = false;
};

} // namespace qwn
