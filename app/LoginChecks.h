#pragma once

#include "data/SocketConnection.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace qwn {

class ClientDataSet;
struct LoginState;

// The checks of the two login windows, from the typed user ID and password to a filled login
// state: the first login into an account set (also the account-set change) and the re-login in
// the chosen set. Messages go through the message service; the window only moves the focus.
class LoginChecks
{
public:
    LoginChecks(SocketConnection &connection, LoginState &state);

    enum class Result {
        LoggedIn,
        Refused,     // the window stays open for another try
        LeaveAsExit, // the attempts are used up: the window ends as its 退出 does
        Quit,        // the user table cannot be read: the program ends
    };
    enum class Focus { None, User, Password };
    struct Outcome
    {
        Result result = Result::Refused;
        Focus focus = Focus::None;
        bool selectText = false;
    };

    struct AccountSet
    {
        QString databaseName;
        QString accountName;
        QString canUse; // "0" closed, "1" enabled
    };

    // A login window opens: nobody is logged in through it yet, and the user and logon time shown
    // until now (the status panels) are the ones whose online record a new login replaces.
    void beginDialog(const QString &operatorPanelText, const QString &logonTimePanelText);

    // The first-login window's 确定. Password checks are counted from beginDialog on; the
    // eleventh ends the window before the password is tested.
    Outcome firstLogin(const AccountSet &set, const QString &userId, const QString &password);
    // The re-login window's 确定, in the account set already chosen.
    Outcome relogin(const QString &userId, const QString &password);
    // Leaving a login window without a login.
    void leaveWithoutLogin();

    int attempts() const { return m_attempts; }
    static constexpr int kMaxAttempts = 10;

    // "2004-03-05 14:07:09,星期五": the time as the online-user records and status bar show it.
    static QString logonTimeText(const QDateTime &time);

private:
    // Reads the user's row into the login state; a missing column the state needs throws.
    void takeUser(ClientDataSet &user);
    // The server's answer on the password, then whether the user is logged in elsewhere; a
    // refusal, or nothing after the user's row has filled the login state.
    std::optional<Outcome> admit(const SocketConnection::UserLogonAnswer &answer, QString *userName);
    // The log row and the LastRun keys after a successful check.
    void finishLogin(bool writeAccountName);

    SocketConnection &m_connection;
    LoginState &m_state;
    int m_attempts = 0;
};

} // namespace qwn
