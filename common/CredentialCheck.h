#pragma once

#include <QString>

#include <functional>

namespace qwn {

class SocketConnection;

// The answer of the account set to a user ID and password typed again for a privileged action
// or to unlock the screen. The password is checked before the administrator flag, so whether a
// user is an administrator is told only to someone who knows the password.
enum class CredentialResult {
    NoSuchUser,
    WrongPassword,
    NotAdministrator, // the password is right, but the user is no administrator
    Ok,               // the password is right and the user is an administrator
};

// Checks a user ID and password (both trimmed) against the users of the current account set.
using CredentialCheck = std::function<CredentialResult(const QString &userId, const QString &password)>;

// The check the dialogs use, installed by the login state once an account set is open. Until one is
// installed every user is refused as unknown.
void setCredentialCheck(CredentialCheck check);
// The check against the UserInfo rows of the account set the connection stands in, made by the
// server: the stored password hash, and only ShopMan "是" counting as an administrator.
CredentialCheck userInfoCredentialCheck(SocketConnection &connection);
CredentialResult checkCredentials(const QString &userId, const QString &password);

} // namespace qwn
