// Another program on an account set's file, as a user's SQLite tool opens it: plain SQLite on the
// path, without waiting for a lock. "read" counts the set's tables; "write" adds 200 rows of its
// own. Prints what happened: "done", "busy" (refused for a lock) or "failed: <SQLite's message>".
#include <sqlite3.h>

#include <cstdio>
#include <cstring>

namespace {

int finish(sqlite3 *db, int rc)
{
    const int code = rc & 0xff;
    if (code == SQLITE_OK || code == SQLITE_DONE || code == SQLITE_ROW)
        std::printf("done\n");
    else if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        std::printf("busy\n");
    else
        std::printf("failed: %s\n", db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3)
        return 2;
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        return finish(db, rc);
    if (std::strcmp(argv[2], "read") == 0) {
        sqlite3_stmt *stmt = nullptr;
        rc = sqlite3_prepare_v2(db, "select count(*) from sqlite_schema", -1, &stmt, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        return finish(db, rc);
    }
    rc = sqlite3_exec(db,
                      "begin immediate;"
                      "create table if not exists stranger(x);"
                      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 200)"
                      " insert into stranger select i from n;"
                      "commit;",
                      nullptr, nullptr, nullptr);
    return finish(db, rc);
}
