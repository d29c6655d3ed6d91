/*
 * Holds the one process-wide credential check that the dialogs call, and builds the check that
 * asks the server about a user.
 */
#include "common/CredentialCheck.h"
#include "data/SocketConnection.h"

namespace qwn {

namespace {
CredentialCheck &installed()
{
    static CredentialCheck check;
    return check;
}
} // namespace

void setCredentialCheck(CredentialCheck check)
{
    installed() = std::move(check);
}

CredentialResult checkCredentials(const QString &userId, const QString &password)
{
    if (!installed())
        return CredentialResult::NoSuchUser;
    return installed()(userId, password);
}

CredentialCheck userInfoCredentialCheck(SocketConnection &connection)
{
    // The connection is captured by reference and must outlive the installed check; only the ID is
    // trimmed here.
    return [&connection](const QString &userId, const QString &password) {
        switch (connection.checkUser(userId.trimmed(), password)) {
        case LogonOutcome::LoggedOn:
            return CredentialResult::Ok;
        case LogonOutcome::NotAdministrator:
            return CredentialResult::NotAdministrator;
        case LogonOutcome::WrongPassword:
            return CredentialResult::WrongPassword;
        // Any other logon outcome counts as an unknown user.
        default:
            return CredentialResult::NoSuchUser;
        }
    };
}

} // namespace qwn
