#pragma once

#include <QDialog>

class QLineEdit;

namespace qwn {

class SocketConnection;

// The database login asked once when the account-set management opens: login name (preset
// "sa") and password, checked by the server. The dialog closes only when the server accepted it
// or the user left.
class TfrmDatabaseLogin : public QDialog
{
    Q_OBJECT
public:
    TfrmDatabaseLogin(SocketConnection &connection, QWidget *parent = nullptr);

private:
    void okClicked();

    SocketConnection &m_connection;
    QLineEdit *m_loginName;
    QLineEdit *m_password;
};

} // namespace qwn
