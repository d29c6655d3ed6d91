#include "common/CredentialCheck.h"
#include "common/login/PasswordHash.h"
#include "data/SocketConnection.h"
#include "common/TextRoutines.h"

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
    return [&connection](const QString &userId, const QString &password) {
        const ResultSet user = connection.query(
            QStringLiteral("CommandQry"),
            QStringLiteral("select UserPsw, ShopMan from UserInfo where UserID='") + quoteSqlText(userId.trimmed()) + QLatin1Char('\''));
        if (user.rowCount() == 0)
            return CredentialResult::NoSuchUser;
        if (!PasswordHash::verify(password, user.value(0, 0).toString()))
            return CredentialResult::WrongPassword;
        return user.value(0, 1).toString().trimmed() == QStringLiteral("是") ? CredentialResult::Ok
                                                                              : CredentialResult::NotAdministrator;
    };
}

} // namespace qwn
