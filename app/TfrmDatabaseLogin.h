#pragma once

#include <QDialog>

class QLineEdit;

namespace qwn {

class SocketConnection;

// A box that forces what is typed into lower case, as the account-set dialogs' boxes do.
QLineEdit *lowerCaseBox(const char *name, int maxLength, QWidget *parent);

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
