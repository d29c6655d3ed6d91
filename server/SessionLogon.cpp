#include "server/SessionLogon.h"

namespace qwn {

void SessionLogon::userLoggedOn(const QString &database, const QString &userId, bool administrator)
{
    // A user logon gives the session that user's rights and nothing it proved before: not the
    // database login of the account-set windows, not an administrator's password typed for
    // another user. Whoever logs on after them works as themselves.
    m_databaseLogin = false;
    m_administered.clear();
    m_provedAdministrators.clear();
    m_userDatabase = database.toLower();
    m_userId = userId;
    if (administrator)
        m_administered.insert(m_userDatabase);
}

void SessionLogon::administratorProved(const QString &database, const QString &userId)
{
    m_administered.insert(database.toLower());
    QStringList &proved = m_provedAdministrators[database.toLower()];
    if (!proved.contains(userId))
        proved.append(userId);
}

QStringList SessionLogon::usersIn(const QString &database) const
{
    QStringList users;
    if (!m_userDatabase.isEmpty() && m_userDatabase == database.toLower())
        users.append(m_userId);
    return users + m_provedAdministrators.value(database.toLower());
}

bool SessionLogon::loggedOnTo(const QString &database) const
{
    const QString name = database.toLower();
    return !name.isEmpty() && (name == m_userDatabase || m_administered.contains(name));
}

std::optional<ClientAccess> SessionLogon::accessTo(const QString &database) const
{
    if (m_databaseLogin)
        return ClientAccess{ClientAccess::Scope::Everything};
    if (!database.isEmpty() && loggedOnTo(database))
        return ClientAccess{ClientAccess::Scope::AccountSet};
    if (database.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0)
        return ClientAccess{ClientAccess::Scope::CatalogueOnly};
    return std::nullopt;
}

bool SessionLogon::mayBackUp(const QString &database) const
{
    return m_databaseLogin || loggedOnTo(database);
}

bool SessionLogon::mayAdminister(const QString &database) const
{
    return m_databaseLogin || m_administered.contains(database.toLower());
}

} // namespace qwn
