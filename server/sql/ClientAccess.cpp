#include "server/sql/ClientAccess.h"

#include <sqlite3.h>

namespace qwn {

namespace {

bool named(const char *text, const char *name)
{
    return text && sqlite3_stricmp(text, name) == 0;
}

bool readsPassword(int action, const char *table, const char *column)
{
    return action == SQLITE_READ && named(table, "UserInfo") && named(column, "UserPsw");
}

// Reading the catalogue is all a session may do before it logs on (the login window's list).
bool catalogueRead(int action, const char *table)
{
    return action == SQLITE_SELECT || action == SQLITE_FUNCTION
        || (action == SQLITE_READ && named(table, "quorvaneDrugDB"));
}

bool writesMaster(int action, const char *database)
{
    return named(database, "master") && action != SQLITE_READ && action != SQLITE_SELECT && action != SQLITE_FUNCTION;
}

} // namespace

int checkClientAccess(const ClientAccess &access, int action, const char *table, const char *column,
                      const char *database)
{
    if (readsPassword(action, table, column))
        return SQLITE_DENY;
    switch (access.scope) {
    case ClientAccess::Scope::CatalogueOnly:
        return catalogueRead(action, table) ? SQLITE_OK : SQLITE_DENY;
    case ClientAccess::Scope::AccountSet:
        return writesMaster(action, database) ? SQLITE_DENY : SQLITE_OK;
    case ClientAccess::Scope::Everything:
        break;
    }
    return SQLITE_OK;
}

} // namespace qwn
