#pragma once

#include "server/sql/ClientAccess.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QString>

#include <optional>

namespace qwn {

// What one session has proved: the user logon of the login windows (one account set, one user),
// the account sets in which it proved an administrator's password, and the database login. The
// rights of its statements follow from it.
class SessionLogon
{
public:
    // A user logon of the login windows: from now on the session has that user's rights only.
    void userLoggedOn(const QString &database, const QString &userId, bool administrator);
    // A credentials dialog proved the password of that administrator of the set.
    void administratorProved(const QString &database, const QString &userId);
    void databaseLoginProved() { m_databaseLogin = true; }

    bool loggedOn() const { return m_databaseLogin || !m_userDatabase.isEmpty(); }
    bool hasDatabaseLogin() const { return m_databaseLogin; }
    // The set of the user logon, in lower case; empty before one.
    const QString &userDatabase() const { return m_userDatabase; }
    // The users the session has proved in that set: its logged-on user, then the administrators
    // whose passwords it has given there.
    QStringList usersIn(const QString &database) const;
    // What client SQL may do while the database is current; nullopt: nothing (not logged on there).
    std::optional<ClientAccess> accessTo(const QString &database) const;
    // Backing a set up: the database login or a logon to that set.
    bool mayBackUp(const QString &database) const;
    // Restoring, taking offline, ending sessions, shrinking the log of a set: the database login
    // or an administrator's password proved in that set.
    bool mayAdminister(const QString &database) const;

private:
    bool loggedOnTo(const QString &database) const;

    QString m_userDatabase; // lower case; empty before a user logon
    QString m_userId;
    QSet<QString> m_administered; // lower case
    QHash<QString, QStringList> m_provedAdministrators; // by lower-case set
    bool m_databaseLogin = false;
};

} // namespace qwn
