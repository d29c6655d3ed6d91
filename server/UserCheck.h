#pragma once

#include "wire/Logon.h"
#include "wire/ResultSet.h"

#include <QString>

namespace qwn {

class SqlEngine;

// A user ID and password checked against UserInfo of the account set the engine stands in. The
// server alone reads the stored hash; the row handed back leaves it out.
struct UserCheck
{
    enum class Order {
        Login,      // the login windows: the user, a closed set, then the password
        Credentials // the credentials dialogs: the password, then the administrator flag
    };
    struct Options
    {
        Order order = Order::Login;
        bool refuseClosedSet = false; // Login: a closed set admits administrators only
        bool testPassword = true;     // Login: false stops at UserFound
    };

    LogonOutcome outcome = LogonOutcome::NoSuchUser;
    bool administrator = false;
    QString userId; // as stored, trimmed
    ResultSet row;  // the user's row without UserPsw, when the user exists

    // Throws SqlError when UserInfo cannot be read.
    static UserCheck run(SqlEngine &engine, const QString &database, const QString &userId, const QString &password, const Options &options);

    // What the user, as stored in the set the engine stands in, may do beyond the set's business:
    // with the menu right that opens the users window (flag 67 of its menu rights) change users,
    // rights and the system password; as an administrator change the set's own tables (the
    // structure upgrade). Nothing when the rights cannot be read.
    struct StoredRights
    {
        bool usersWindow = false;
        bool administrator = false;
    };
    static StoredRights storedRights(SqlEngine &engine, const QString &userId);
    static constexpr int kUsersWindowFlag = 67;
    // The system password of that set, which only the server reads: LoggedOn when the password is
    // right, WrongPassword, NoSuchUser while none is set; with testPassword false UserFound when
    // one is set. Throws SqlError when SysPass cannot be read.
    static LogonOutcome checkSystemPassword(SqlEngine &engine, const QString &password, bool testPassword);
    // The password routine: a user's new password replaces the old one, which must be right.
    // LoggedOn when it was changed, else NoSuchUser or WrongPassword. Throws SqlError.
    static LogonOutcome changePassword(SqlEngine &engine, const QString &userId, const QString &oldPassword,
                                       const QString &newPassword);
};

} // namespace qwn
