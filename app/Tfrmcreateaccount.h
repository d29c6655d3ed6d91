#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qwn {

class TfrmMain;
class Tfrmlogin0;

// A new account set from the template beside the program, after the database login is typed
// again. On success the login window's list shows it at once.
class Tfrmcreateaccount : public QDialog
{
    Q_OBJECT
public:
    Tfrmcreateaccount(TfrmMain &main, Tfrmlogin0 &login, QWidget *parent = nullptr);

private:
    void okClicked();

    TfrmMain &m_main;
    Tfrmlogin0 &m_login;
    QLineEdit *m_loginName;
    QLineEdit *m_password;
    QLineEdit *m_accountName;
    QLineEdit *m_databaseName;
    QLineEdit *m_remark;
};

} // namespace qwn
