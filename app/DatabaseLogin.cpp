#include "app/DatabaseLogin.h"
#include "platform/os/AppPath.h"
#include "common/IniFile.h"
#include "common/login/PasswordHash.h"

namespace qwn {

bool checkDatabaseLogin(const QString &userName, const QString &password)
{
    const IniFile file(appPath() + QStringLiteral("Databaseset.ini"));
    const QString storedUser = file.read(QStringLiteral("Login"), QStringLiteral("UserName")).trimmed();
    const QString storedHash = file.read(QStringLiteral("Login"), QStringLiteral("PassWord")).trimmed();
    if (storedUser.isEmpty() || storedHash.isEmpty())
        return false;
    return userName.trimmed() == storedUser && PasswordHash::verify(password.trimmed(), storedHash);
}

} // namespace qwn
