#include "CredentialCheck.h"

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

} // namespace qwn
