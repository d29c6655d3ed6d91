/*
 * Connects the benchmark to a PostgreSQL server through libpq and, when the server's drug and
 * stock row counts differ from the shop set's, makes those tables again from the SQLite file and
 * streams their rows in with COPY's text form. open must come first: it checks the connection
 * string, brings the two tables level, builds two indexes, gathers statistics and closes its own
 * connection. Each Client then opens a connection of its own, prepares the key lookup once and
 * runs it or whole queries, reading every value returned. A failed connect, statement, prepare or
 * copy prints libpq's message and ends the program.
 */
#include "bench/PostgresPeer.h"

#include "bench/BenchShop.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>

#ifdef QWN_BENCH_LIBPQ
#include <libpq-fe.h>
#endif

namespace qwn::bench {

namespace {

// Prepared on each client's connection under the name "lookup"; $1 is the drug number, sent as
// text.
const char *const kLookup = "select * from drug where drugno = $1";

// Prints the failed step and its reason on stderr, then exits with status 1; it never returns, so
// a caller needs no error path after it.
[[noreturn]] void fail(const char *what, const QByteArray &why)
{
    std::fprintf(stderr, "PostgreSQL: %s: %s\n", what, why.constData());
    std::exit(1);
}

} // namespace

#ifdef QWN_BENCH_LIBPQ

namespace {

PGconn *connectTo(const QByteArray &conninfo)
{
    // PQconnectdb hands back a connection object even when connecting fails, so success is told by
    // the status, and the failure's message is read from that same object.
    PGconn *conn = PQconnectdb(conninfo.constData());
    if (PQstatus(conn) != CONNECTION_OK)
        fail("connect", PQerrorMessage(conn));
    return conn;
}

void exec(PGconn *conn, const QByteArray &sql)
{
    PGresult *r = PQexec(conn, sql.constData());
    // The status is taken before PQclear frees the result; a command's status and a query's both
    // count as success, so one helper serves DDL, vacuum and selects alike.
    const ExecStatusType status = PQresultStatus(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(sql.constData(), PQerrorMessage(conn));
}

qint64 count(PGconn *conn, const char *table)
{
    PGresult *r = PQexec(conn, QByteArray("select count(*) from ").append(table).constData());
    // -1 when the count fails, as it does before the table exists on the server; -1 then differs
    // from any real shop-set count, and the table gets copied.
    const qint64 n = PQresultStatus(r) == PGRES_TUPLES_OK ? QByteArray(PQgetvalue(r, 0, 0)).toLongLong() : -1;
    PQclear(r);
    return n;
}

qint64 sqliteCount(sqlite3 *db, const char *table)
{
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, QByteArray("select count(*) from ").append(table).constData(), -1, &stmt, nullptr);
    // The same count from the SQLite file, or -1 when no row comes back.
    const qint64 n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return n;
}

// The column types of the shop's tables as PostgreSQL names them.
QByteArray postgresType(const QByteArray &declared)
{
    // Matched on the lower-cased beginning of the declared type: "Float" becomes "double
    // precision", "BIT" becomes "smallint", and "VARCHAR(30)" falls through as "varchar(30)".
    const QByteArray type = declared.toLower();
    if (type.startsWith("integer"))
        return "integer";
    if (type.startsWith("float"))
        return "double precision";
    if (type.startsWith("datetime"))
        return "timestamp";
    if (type.startsWith("bit"))
        return "smallint";
    return type; // varchar(n)
}

// A value in COPY's text form.
void appendCopyValue(QByteArray &line, sqlite3_stmt *stmt, int c)
{
    // NULL is COPY's \N; the value is read as text, so numbers go in SQLite's text form.
    if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
        line += "\\N";
        return;
    }
    // The text is fetched before its byte count, so the count is that of the UTF-8 form.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
    for (int i = 0, n = sqlite3_column_bytes(stmt, c); i < n; ++i) {
        const char ch = text[i];
        // A backslash, tab, newline or carriage return gets a backslash before it: a tab becomes
        // backslash and 't', a backslash becomes two backslashes, so COPY can't mistake a value's
        // byte for a column or row end.
        if (ch == '\\' || ch == '\t' || ch == '\n' || ch == '\r')
            line += '\\';
        line += ch == '\t' ? 't' : ch == '\n' ? 'n' : ch == '\r' ? 'r' : ch;
    }
}

// The table made anew in PostgreSQL with the same columns and filled with COPY.
void copyTable(PGconn *conn, sqlite3 *db, const char *table)
{
    sqlite3_stmt *info = nullptr;
    sqlite3_prepare_v2(db, QByteArray("select name, type from pragma_table_info('").append(table).append("')").constData(), -1, &info,
                       nullptr);
    QList<QByteArray> columns;
    while (sqlite3_step(info) == SQLITE_ROW)
        columns << QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(info, 0))).toLower() + ' '
                       + postgresType(reinterpret_cast<const char *>(sqlite3_column_text(info, 1)));
    sqlite3_finalize(info);
    const QByteArray name = QByteArray(table).toLower();
    // Dropped and made anew, so rows of an earlier copy never remain beside the new ones.
    exec(conn, "drop table if exists " + name);
    exec(conn, "create table " + name + " (" + columns.join(", ") + ")");
    // After COPY FROM STDIN the connection takes only copy data until PQputCopyEnd; no other
    // command may run on it meanwhile.
    PGresult *r = PQexec(conn, QByteArray("copy " + name + " from stdin").constData());
    if (PQresultStatus(r) != PGRES_COPY_IN)
        fail("copy", PQerrorMessage(conn));
    PQclear(r);
    sqlite3_stmt *rows = nullptr;
    sqlite3_prepare_v2(db, QByteArray("select * from ").append(table).constData(), -1, &rows, nullptr);
    const int n = sqlite3_column_count(rows);
    QByteArray chunk;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            if (c > 0)
                chunk += '\t';
            appendCopyValue(chunk, rows, c);
        }
        chunk += '\n';
        // Sent whenever the buffer passes 1 << 20 = 1,048,576 bytes, so memory stays bounded
        // whatever the table's size; the rest, possibly empty, goes after the loop.
        if (chunk.size() > (1 << 20)) {
            PQputCopyData(conn, chunk.constData(), int(chunk.size()));
            chunk.clear();
        }
    }
    sqlite3_finalize(rows);
    PQputCopyData(conn, chunk.constData(), int(chunk.size()));
    if (PQputCopyEnd(conn, nullptr) != 1)
        fail("copy", PQerrorMessage(conn));
    // The copy's own outcome comes as the next result once the stream has ended.
    r = PQgetResult(conn);
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        fail("copy", PQerrorMessage(conn));
    PQclear(r);
}

// Every value of a result read, as our clients read theirs.
qint64 readAll(PGresult *r)
{
    // Each value's length and first byte are added up, as a client that reads every field would
    // touch them; an empty value's first byte is the zero that ends the string.
    qint64 sink = 0;
    const int rows = PQntuples(r);
    const int columns = PQnfields(r);
    for (int i = 0; i < rows; ++i) {
        for (int c = 0; c < columns; ++c)
            sink += PQgetlength(r, i, c) + PQgetvalue(r, i, c)[0];
    }
    return sink;
}

} // namespace

std::unique_ptr<PostgresPeer> PostgresPeer::open(const QString &shopSet)
{
    const QByteArray conninfo = qgetenv("QWN_BENCH_POSTGRES");
    if (conninfo.isEmpty()) {
        std::printf("  PostgreSQL: none (QWN_BENCH_POSTGRES names one; bench/postgres_peer.sh starts one on loopback)\n");
        return nullptr;
    }
    // The constructor is private, so the peer is made with new inside this member rather than with
    // make_unique.
    std::unique_ptr<PostgresPeer> peer(new PostgresPeer);
    peer->m_conninfo = conninfo;
    PGconn *conn = connectTo(conninfo);
    peer->m_version = QString::fromUtf8(PQparameterStatus(conn, "server_version"));
    sqlite3 *db = openRaw(shopSet);
    // Only a table whose counts differ is copied; a later run on a filled server copies nothing.
    for (const char *table : {"Drug", "Stock"}) {
        if (count(conn, QByteArray(table).toLower().constData()) != sqliteCount(db, table)) {
            std::printf("  PostgreSQL: copying %s from the shop set...\n", table);
            std::fflush(stdout);
            copyTable(conn, db, table);
        }
    }
    sqlite3_close(db);
    // The shop set's indexes; the statistics gathered as the shop set has its own.
    exec(conn, "create index if not exists ixdrugno on drug(drugno)");
    exec(conn, "create index if not exists ixstockdrug on stock(drugno)");
    exec(conn, "vacuum analyze drug");
    exec(conn, "vacuum analyze stock");
    // open's own connection ends here; each benchmark client makes its own through connect().
    PQfinish(conn);
    return peer;
}

PostgresPeer::~PostgresPeer() = default;

PostgresPeer::Client::Client(const QByteArray &conninfo)
{
    PGconn *conn = connectTo(conninfo);
    // Kept as void *, so the header needs no libpq; each use casts it back.
    m_conn = conn;
    m_backend = PQbackendPID(conn);
    // A prepared statement belongs to one connection, so every Client prepares "lookup" on its
    // own.
    PGresult *r = PQprepare(conn, "lookup", kLookup, 1, nullptr);
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        fail("prepare", PQerrorMessage(conn));
    PQclear(r);
}

PostgresPeer::Client::~Client()
{
    PQfinish(static_cast<PGconn *>(m_conn));
}

void PostgresPeer::Client::lookUp(const QByteArray &drugNo)
{
    auto *conn = static_cast<PGconn *>(m_conn);
    const char *values[] = {drugNo.constData()};
    // Text parameters and text results; exactly one row must come back, or the benchmark ends.
    PGresult *r = PQexecPrepared(conn, "lookup", 1, values, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1)
        fail("lookup", PQerrorMessage(conn));
    readAll(r);
    PQclear(r);
}

int PostgresPeer::Client::fetch(const QByteArray &sql)
{
    auto *conn = static_cast<PGconn *>(m_conn);
    // The simple protocol: the query is parsed and planned anew on every call.
    PGresult *r = PQexec(conn, sql.constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        fail(sql.constData(), PQerrorMessage(conn));
    readAll(r);
    const int rows = PQntuples(r);
    PQclear(r);
    return rows;
}

#else

std::unique_ptr<PostgresPeer> PostgresPeer::open(const QString &)
{
    std::printf("  PostgreSQL: none (the benchmark was built without libpq: libpq-dev)\n");
    return nullptr;
}

PostgresPeer::~PostgresPeer() = default;
// Without libpq, making a client ends the program.
PostgresPeer::Client::Client(const QByteArray &) { fail("connect", "built without libpq"); }
PostgresPeer::Client::~Client() = default;
// These do nothing, as no Client can exist to call them.
void PostgresPeer::Client::lookUp(const QByteArray &) {}
int PostgresPeer::Client::fetch(const QByteArray &) { return 0; }

#endif

} // namespace qwn::bench
