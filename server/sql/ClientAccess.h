#pragma once

namespace qwn {

// What a client's statements may touch, beyond the engine's own refusals. The session sets it
// from its logon; the authorizer asks checkClientAccess for every action of a client statement.
struct ClientAccess
{
    enum class Scope {
        CatalogueOnly, // not logged on here: only reading the account-set catalogue
        AccountSet,    // logged on to the current set: everything but writing master
        Everything,    // the database login
    };
    Scope scope = Scope::Everything; // an engine of the server's own; sessions narrow it
};

// SQLITE_OK or SQLITE_DENY for one authorizer call of a client statement. Whatever the scope, no
// client statement reads UserInfo.UserPsw: passwords are written by clients and read only by the
// server's logon.
int checkClientAccess(const ClientAccess &access, int action, const char *table, const char *column,
                      const char *database);

} // namespace qwn
