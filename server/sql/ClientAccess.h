#pragma once

#include "server/sql/TsqlStatement.h"

#include <QByteArray>
#include <QSet>
#include <QString>

namespace qwn {

// What a client's statements may touch, beyond the engine's own refusals. The session sets it
// from its logon; the authorizer asks checkClientAccess for every action of a client statement.
struct ClientAccess
{
    enum class Scope {
        CatalogueOnly, // not logged on here: only the login windows' select of the account-set catalogue
        AccountSet,    // logged on to the current set: everything but writing master
        Everything,    // the database login
    };
    Scope scope = Scope::Everything; // an engine of the server's own; sessions narrow it
    // AccountSet: the session's user, as stored in the set, may open the users window, so it may
    // change users, their rights and the system password.
    bool usersAndRights = false;
    // AccountSet: an administrator of the set has proved its password on this session, as the
    // structure upgrade, the database initialisation and the data maintenance ask, so it may drop,
    // alter or replace the set's own tables, views, indexes and triggers.
    bool setSchema = false;
    // Those objects by their lower-case names; every other object of a set (a work table, a
    // table made by select ... into) is free for whoever made it.
    const QSet<QByteArray> *setObjects = nullptr;

    bool operator==(const ClientAccess &) const = default;
};

// SQLITE_OK or SQLITE_DENY for one authorizer call of a client statement. Whatever the scope, no
// client statement reads UserInfo.UserPsw or SysPass.SysPassword: passwords are written by
// clients and read only by the server's checks. A refusal the client should hear about in words
// sets *refusal.
int checkClientAccess(const ClientAccess &access, int action, const char *table, const char *column,
                      const char *database, QString *refusal);

// The tables of users, their rights and the system password, which only those allowed write.
bool isUsersTable(const char *name);
// The action writes one of them (or takes its name, or changes its indexes or triggers).
bool writesUsersTables(int action, const char *detail, const char *detail2);
// Counts every change to those tables that a session may have read its rights from: a session
// reads its own again when the count has moved.
quint64 usersTablesVersion();
void usersTablesChanged();

// The login windows' select of the account-set catalogue, as they send it before anyone has
// logged on: its columns or *, conditions that compare a column with a constant, an order.
bool isCatalogueQuery(const TsqlStatement &statement);

} // namespace qwn
