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

    // The user, as stored in the set the engine stands in, holds the menu right that opens the
    // users window (flag 67 of its menu rights): it may change users, rights and the system
    // password. False when the rights cannot be read.
    static bool mayOpenUsersWindow(SqlEngine &engine, const QString &userId);
    static constexpr int kUsersWindowFlag = 67;
    // The password routine: a user's new password replaces the old one, which must be right.
    // LoggedOn when it was changed, else NoSuchUser or WrongPassword. Throws SqlError.
    static LogonOutcome changePassword(SqlEngine &engine, const QString &userId, const QString &oldPassword,
                                       const QString &newPassword);
};

} // namespace qwn
