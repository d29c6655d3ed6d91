#include "server/sql/SqlEngine.h"
#include "server/sql/AnswerBuffers.h"
#include "server/sql/DateText.h"
#include "server/sql/DescriptorFolder.h"
#include "server/sql/SetReadAhead.h"
#include "server/sql/SharedFileMaps.h"
#include "server/sql/SqlFunctions.h"
#include "server/sql/SqliteHeap.h"
#include "server/sql/StatementSplitter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QRegularExpression>
#include <QVariant>
#include <QScopeGuard>

#include <sqlite3.h>

#include <atomic>
#include <climits>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace qwn {

namespace {

// Whether the heap limit has refused this thread an allocation for SQLite since its statement began:
// a statement out of memory without it found the system out of memory.
thread_local bool t_refusedByLimit = false;

} // namespace

QString SqlEngine::lastError(sqlite3 *db)
{
    const int code = sqlite3_extended_errcode(db);
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
        return QStringLiteral("the database is busy: another connection holds it; try again");
    // The server's limits: the statement ends, the session and the others go on.
    if ((code & 0xff) == SQLITE_TOOBIG)
        return QStringLiteral("语句或文本超出服务器的长度限制\n%1 (a text or blob up to %2 bytes, a statement up to %3 bytes: "
                              "[Limits] TextMegabytes and SqlMegabytes of server.ini)")
            .arg(QString::fromUtf8(sqlite3_errmsg(db)))
            .arg(sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1))
            .arg(sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, -1));
    // SQLite's own limits on a statement's form: stopped while it is read, before it is planned.
    static const char *const tooLarge[] = {"Expression tree is too large", "too many terms in compound SELECT", "too many arguments on function",
                                          "too many columns", "at most 64 tables in a join", "too many SQL variables"};
    const char *message = sqlite3_errmsg(db);
    for (const char *form : tooLarge) {
        if (std::strncmp(message, form, std::strlen(form)) == 0)
            return QStringLiteral("语句的条件或表达式过多，服务器拒绝执行\n%1").arg(QString::fromUtf8(message));
    }
    if ((code & 0xff) == SQLITE_NOMEM && t_refusedByLimit)
        return QStringLiteral("服务器的数据库内存已用完，语句已停止\nout of memory: the database's memory of the server (%1 MB, "
                              "[Limits] SqliteHeapMegabytes of server.ini) is used up")
            .arg(SqlEngine::heapLimit() >> 20);
    if ((code & 0xff) == SQLITE_NOMEM)
        return QStringLiteral("服务器的内存不足，语句已停止\nout of memory: the system gave the server no more memory (%1 MB of "
                              "[Limits] SqliteHeapMegabytes in use)")
            .arg(SqlEngine::heapHeld() >> 20);
    // A write that found no room: the disk of the data folder is full (or a file reached the
    // size the system allows the server).
    const int system = sqlite3_system_errno(db);
    if ((code & 0xff) == SQLITE_FULL
        || (((code & 0xff) == SQLITE_IOERR || (code & 0xff) == SQLITE_CANTOPEN) && (system == ENOSPC || system == EDQUOT || system == EFBIG)))
        return QStringLiteral("服务器的数据磁盘空间不足\n%1 (%2)").arg(QString::fromUtf8(sqlite3_errmsg(db)), QString::fromLocal8Bit(std::strerror(system)));
    return QString::fromUtf8(sqlite3_errmsg(db));
}

namespace {

// SQLite's own functions that client SQL may call: text, numbers, dates, aggregates and window
// functions. The server's functions are allowed by SqlFunctions' table.
bool isAllowedFunction(const char *name)
{
    static const QSet<QByteArray> builtIn = {
        "abs", "avg", "ceil", "ceiling", "changes", "char", "coalesce", "concat", "concat_ws", "count",
        "cume_dist", "date", "datetime", "dense_rank", "exp", "first_value", "format", "glob",
        "group_concat", "hex", "ifnull", "iif", "instr", "julianday", "lag", "last_insert_rowid",
        "last_value", "lead", "length", "like", "likelihood", "likely", "ln", "log", "log10", "log2",
        "lower", "ltrim", "max", "min", "mod", "nth_value", "ntile", "nullif", "octet_length",
        "percent_rank", "pi", "pow", "power", "printf", "quote", "random", "rank", "replace", "round",
        "row_number", "rtrim", "sign", "sqrt", "strftime", "string_agg", "substr", "substring", "sum",
        "time", "timediff", "total", "total_changes", "trim", "trunc", "typeof", "unhex", "unicode",
        "unixepoch", "unlikely", "upper", "zeroblob",
    };
    // What ALTER TABLE runs inside itself; SQL cannot call these directly.
    static const QSet<QByteArray> alterTable = {
        "sqlite_drop_column", "sqlite_rename_column", "sqlite_rename_quotefix", "sqlite_rename_table", "sqlite_rename_test",
    };
    const QByteArray lower = QByteArray(name).toLower();
    static const QSet<QByteArray> ours = [] {
        QSet<QByteArray> names;
        for (const QString &name : SqlFunctions::names())
            names.insert(name.toLatin1().toLower());
        return names;
    }();
    return builtIn.contains(lower) || alterTable.contains(lower) || ours.contains(lower);
}

} // namespace

SqlEngine::SqlEngine()
{
    m_translator.setPassCheck([this] { stopPastTimeLimit(); });
}

// Our translation of a client's statement counts toward its time limit as SQLite's work does: a
// statement of megabytes is stopped between two passes over it.
void SqlEngine::stopPastTimeLimit() const
{
    if (m_trusted || !m_guarded || m_limits.statement.count() <= 0 || std::chrono::steady_clock::now() < m_deadline)
        return;
    throw SqlError(timeLimitMessage(), QString());
}

QString SqlEngine::timeLimitMessage() const
{
    return QStringLiteral("语句运行超过服务器的时间限制，已停止\nstatement interrupted after %1 s ([Limits] "
                          "StatementSeconds of server.ini)")
        .arg(m_limits.statement.count() / 1000.0);
}

SqlEngine::~SqlEngine()
{
    close();
    releaseAnswer();
}

namespace {

// SQLite's memory, counted without a lock: SQLite's own count (and so its heap limit) takes one
// lock of the whole process for every allocation, on which the sessions of many workstations
// queue. Nor does every allocation touch the shared count: a statement's prepare makes hundreds
// of small allocations, and sessions on different cores adding to one counter pass its cache
// line between them on each (eight sessions' lookups ran at a quarter of their speed). Each
// thread takes bytes from the shared count in slices and hands out its allocations from its
// slice; what it frees goes back to its slice, and a slice grown past two slices' worth gives
// the rest back. The count so runs ahead of what is allocated by at most two slices a thread.
// The allocations go to SQLite's own allocator; one that would pass the limit fails, and the
// statement that asked for it ends with an error.
sqlite3_mem_methods g_sqliteAllocator;
std::atomic<qint64> g_heapHeld{0};
std::atomic<qint64> g_heapLimit{0}; // 0: no limit
constexpr qint64 kSlice = 64 * 1024;

// Bytes this thread has counted in g_heapHeld and not yet handed out.
thread_local qint64 t_slice = 0;

// A thread that ends gives its slice back, or every session that came and went would leave
// its slice counted as held.
struct SliceReturn
{
    ~SliceReturn()
    {
        g_heapHeld.fetch_sub(t_slice, std::memory_order_relaxed);
        t_slice = 0;
    }
};
thread_local SliceReturn t_sliceReturn;

// Adds bytes to the shared count unless that would pass the limit; overLimit: added anyway.
bool counted(qint64 bytes, bool overLimit)
{
    const qint64 limit = g_heapLimit.load(std::memory_order_relaxed);
    if (g_heapHeld.fetch_add(bytes, std::memory_order_relaxed) + bytes <= limit || limit == 0 || overLimit)
        return true;
    g_heapHeld.fetch_sub(bytes, std::memory_order_relaxed);
    return false;
}

// Takes bytes (negative: gives them back) from this thread's slice, refilling it from the shared
// count when it runs short; near the limit it asks for no more than it needs. A correction after
// the fact (overLimit true) is counted even past the limit, as the bytes are already allocated.
bool heapTakes(qint64 bytes, bool overLimit = false)
{
    if (bytes <= t_slice) {
        t_slice -= bytes;
        if (t_slice > 2 * kSlice) {
            g_heapHeld.fetch_sub(t_slice - kSlice, std::memory_order_relaxed);
            t_slice = kSlice;
        }
        return true;
    }
    static_cast<void>(&t_sliceReturn); // the first refill of a thread sets up its return
    const qint64 missing = bytes - t_slice;
    if (counted(missing + kSlice, false)) {
        t_slice = kSlice;
        return true;
    }
    if (!counted(missing, overLimit)) {
        t_refusedByLimit = true;
        return false;
    }
    t_slice = 0;
    return true;
}

// What an allocation holds is counted as SQLite's allocator tells its size: taken ahead as the
// size asked for, rounded as that allocator rounds it, and set right once it is made.
void *countedMalloc(int bytes)
{
    const qint64 asked = g_sqliteAllocator.xRoundup(bytes);
    if (!heapTakes(asked))
        return nullptr;
    void *p = g_sqliteAllocator.xMalloc(bytes);
    heapTakes((p ? g_sqliteAllocator.xSize(p) : 0) - asked, true);
    return p;
}

void countedFree(void *p)
{
    heapTakes(-qint64(g_sqliteAllocator.xSize(p)));
    g_sqliteAllocator.xFree(p);
}

// SQLite hands over only allocations of its own here, never a null one.
void *countedRealloc(void *p, int bytes)
{
    const qint64 before = g_sqliteAllocator.xSize(p);
    const qint64 asked = g_sqliteAllocator.xRoundup(bytes);
    if (!heapTakes(asked - before))
        return nullptr;
    void *moved = g_sqliteAllocator.xRealloc(p, bytes);
    heapTakes((moved ? g_sqliteAllocator.xSize(moved) : before) - asked, true);
    return moved;
}

} // namespace

bool sqliteheap::hold(qint64 bytes)
{
    return counted(bytes, false);
}

void sqliteheap::release(qint64 bytes)
{
    g_heapHeld.fetch_sub(bytes, std::memory_order_relaxed);
}

void SqlEngine::configureProcess()
{
    static const bool configured = [] {
        // Nothing here reads SQLite's own count of its memory: the count below keeps the limit.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_sqliteAllocator) != SQLITE_OK)
            return false;
        sqlite3_mem_methods counted = g_sqliteAllocator;
        counted.xMalloc = countedMalloc;
        counted.xFree = countedFree;
        counted.xRealloc = countedRealloc;
        return sqlite3_config(SQLITE_CONFIG_MALLOC, &counted) == SQLITE_OK;
    }();
    Q_UNUSED(configured);
    shareFileMaps(); // after the allocator: SQLite starts up on its first use
}

namespace {

constexpr char kHeldFileSystem[] = "unix-excl";

} // namespace

// An account set is held by the process for itself (one server at a time uses a data folder)
// and its log's index kept in the process's own memory: every read transaction of every session
// otherwise locks and unlocks a slot of the index file with a system call on the one descriptor
// that the sessions' threads share, where eight clients' lookups queued (raw SQLite behind
// sockets in one program: 50,000-93,000 lookups a second, 244,000-262,000 so held).
// Another program that opens a set the server has open is refused as busy, for as long as the
// process has the file open through SQLite: the process's locks on a file go with the close of
// any of its descriptors of the file, so nothing opens one past SQLite's file system. Master stays
// as SQLite opens any file: every hello opens it, and a disk without room shows there first (its
// index file cannot be written).
const char *SqlEngine::fileSystemFor(const QString &path)
{
    if (DescriptorFolder::isPath(path))
        return DescriptorFolder::fileSystem();
    return QFileInfo(path).completeBaseName().compare(QLatin1StringView("master"), Qt::CaseInsensitive) == 0 ? "unix" : kHeldFileSystem;
}

// SQLite names a set's log after the name the set is opened under. Were a set's file written
// under two names (a hard link, say in the data folder of a second server), each name would have
// a log of its own: what one server committed into its log, and had not yet moved into the file
// when it stopped, would be missed under the other name and later played over the other's work.
// A symbolic link is no second name: SQLite opens the file it points at, under that file's name.
void SqlEngine::refuseSecondName(const QString &path)
{
    struct stat seen;
    if (std::strcmp(fileSystemFor(path), kHeldFileSystem) != 0 || ::stat(QFile::encodeName(path).constData(), &seen) != 0
        || !S_ISREG(seen.st_mode) || seen.st_nlink <= 1)
        return;
    throw SqlError(QStringLiteral("帐套文件另有名字（硬链接），服务器不打开它\nthe database file %1 has %2 names (hard links): an account "
                                  "set is written under one name only; remove its other names")
                       .arg(QDir::toNativeSeparators(path))
                       .arg(seen.st_nlink),
                   QString());
}

void SqlEngine::setHeapLimit(qint64 bytes)
{
    configureProcess();
    g_heapLimit.store(qMax<qint64>(bytes, 0), std::memory_order_relaxed);
    // The statements the sessions keep take at most an eighth of it, all together.
    StatementCache::setProcessLimit(bytes > 0 ? bytes / 8 : 128ll * 1024 * 1024);
}

qint64 SqlEngine::heapLimit()
{
    return g_heapLimit.load(std::memory_order_relaxed);
}

qint64 SqlEngine::heapHeld()
{
    return g_heapHeld.load(std::memory_order_relaxed);
}

void SqlEngine::applyTextLimits()
{
    if (!m_db)
        return;
    if (m_limits.textBytes > 0)
        sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, int(qMin<qint64>(m_limits.textBytes, INT_MAX)));
    if (m_limits.sqlBytes > 0)
        sqlite3_limit(m_db, SQLITE_LIMIT_SQL_LENGTH, int(qMin<qint64>(m_limits.sqlBytes, INT_MAX)));
}

void SqlEngine::openFile(const QString &path, bool create, const QString &databaseName, const QString &masterPath)
{
    configureProcess();
    close();
    refuseSecondName(path);
    // URI names reach only master's attachment (attachMaster); a path is never one.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, fileSystemFor(path));
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw SqlError(QStringLiteral("cannot open database %1: %2").arg(path, message), QString());
    }
    m_db = db;
    m_path = path;
    m_databaseName = databaseName.isEmpty() ? QFileInfo(path).completeBaseName() : databaseName;
    m_masterPath = masterPath;
    m_masterAttached = false;
    m_schema.setDatabase(m_db);
    SqlFunctions::registerAll(m_db, &m_databaseName, &m_stopCheck);
    applyTextLimits();
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    try {
        // The first statements read the file and its log: a disk without room fails here.
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=FULL");
        exec("PRAGMA foreign_keys=ON");
        // Sorts and temporary tables of large lists stay in memory.
        exec("PRAGMA temp_store=MEMORY");
        exec(QStringLiteral("PRAGMA cache_size=-%1").arg(m_sizing.cacheKiB).toUtf8().constData());
        exec(QStringLiteral("PRAGMA mmap_size=%1").arg(m_sizing.mmapBytes).toUtf8().constData());
        // No write to the schema or a file's pages by SQL, whatever a statement manages to say.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
        loadModuleNames();
    } catch (const SqlError &) {
        close(); // no connection stays without its settings and guards
        throw;
    }
    sqlite3_set_authorizer(m_db, &SqlEngine::authorize, this);
    setGuarded(m_guarded);
    // As far as the memory map reaches, the set's pages go into the system's cache and the
    // process's map off the requests' path, from the first open of the day on (see
    // SetReadAhead.h). Not master's: every hello opens it, often with no other session on it, and
    // it would be filled anew each time for the few pages a logon reads.
    if (!isMaster())
        readSetAhead(m_db, path, fileSystemFor(path), m_sizing.mmapBytes);
}

// The actions client SQL may take. Anything else (ATTACH, pragmas, virtual tables, a new action
// of a later SQLite) is refused. The engine's own statements (attaching master, reading the
// schema, the logon reading a password) run unguarded.
int SqlEngine::authorize(void *engine, int action, const char *detail, const char *detail2, const char *database,
                         const char *)
{
    auto *self = static_cast<SqlEngine *>(engine);
    // Whoever changes a schema or its statistics, the statements the session keeps may no
    // longer read it as they were prepared to.
    switch (action) {
    case SQLITE_CREATE_INDEX: case SQLITE_CREATE_TABLE: case SQLITE_CREATE_TEMP_INDEX: case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER: case SQLITE_CREATE_TEMP_VIEW: case SQLITE_CREATE_TRIGGER: case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX: case SQLITE_DROP_TABLE: case SQLITE_DROP_TEMP_INDEX: case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER: case SQLITE_DROP_TEMP_VIEW: case SQLITE_DROP_TRIGGER: case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE: case SQLITE_REINDEX: case SQLITE_ANALYZE:
        self->m_schemaTouched = true;
        break;
    default:
        break;
    }
    if (!self->m_guardClient || self->m_trusted || !self->m_guarded)
        return SQLITE_OK;
    if (checkClientAccess(self->m_access, action, detail, detail2, database, &self->m_refusal) != SQLITE_OK)
        return SQLITE_DENY;
    if (writesUsersTables(action, detail, detail2))
        self->m_changesUsers = true;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
    case SQLITE_RECURSIVE:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_ALTER_TABLE:
    case SQLITE_REINDEX: // the structure upgrade rebuilds indexes
    case SQLITE_ANALYZE: // and refreshes the planner's statistics
        return SQLITE_OK;
    case SQLITE_READ:
        return self->authorizeRead(detail);
    case SQLITE_FUNCTION:
        return detail2 && isAllowedFunction(detail2) ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}

void SqlEngine::setGuarded(bool guarded)
{
    m_guarded = guarded;
    if (m_db)
        sqlite3_progress_handler(m_db, guarded ? kProgressSteps : 0, guarded ? &SqlEngine::progress : nullptr, this);
}

// A column a client's statement reads. Tables and views are open to it; virtual tables, which
// reach past the database (json_each aside, nothing the system needs), are not.
int SqlEngine::authorizeRead(const char *table) const
{
    if (!table)
        return SQLITE_OK;
    // Called for every column a statement reads: the name is lowered on the stack, not copied.
    char lower[64];
    const size_t length = std::strlen(table);
    if (length >= sizeof lower)
        return m_moduleNames.contains(QByteArray(table).toLower()) ? SQLITE_DENY : SQLITE_OK;
    for (size_t i = 0; i < length; ++i)
        lower[i] = table[i] >= 'A' && table[i] <= 'Z' ? char(table[i] + ('a' - 'A')) : table[i];
    return m_moduleNames.contains(QByteArray::fromRawData(lower, qsizetype(length))) ? SQLITE_DENY : SQLITE_OK;
}

// The virtual-table modules this SQLite knows: an eponymous one is read as a table of its name.
void SqlEngine::loadModuleNames()
{
    m_moduleNames.clear();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, "PRAGMA module_list", -1, &stmt, nullptr) != SQLITE_OK)
        return;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        m_moduleNames.insert(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))).toLower());
    sqlite3_finalize(stmt);
}

bool SqlEngine::isMaster() const
{
    return m_databaseName.compare(QLatin1StringView("master"), Qt::CaseInsensitive) == 0;
}

void SqlEngine::close()
{
    if (!m_db)
        return;
    rollbackIfOpen();
    // Statistics for tables whose queries would use them, bounded so that closing stays quick;
    // a file busy with another connection's writing is not waited for.
    sqlite3_busy_timeout(m_db, 0);
    sqlite3_exec(m_db, "PRAGMA analysis_limit=1000; PRAGMA optimize", nullptr, nullptr, nullptr);
    m_kept.clear();
    m_schema.setDatabase(nullptr);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_path.clear();
    m_masterAttached = false;
}

void SqlEngine::exec(const char *sql)
{
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw SqlError(lastError(m_db), QString::fromUtf8(sql));
}

void SqlEngine::updateStatistics()
{
    if (!m_db)
        throw SqlError(QStringLiteral("no database is open"), QStringLiteral("ANALYZE"));
    exec("PRAGMA analysis_limit=0");
    exec("ANALYZE");
    m_kept.clear(); // prepared for the statistics before
}

bool SqlEngine::inTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

void SqlEngine::rollbackIfOpen()
{
    if (inTransaction())
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (m_changesUsers) {
        m_changesUsers = false;
        usersTablesChanged();
    }
}

// The client's transaction statements, in SQL Server's words, as SQLite runs them. A transaction
// takes the write lock at its start so that two postings never deadlock half-way.
QString SqlEngine::transactionCommand(const QString &text) const
{
    // Nearly every statement is something else: its first word tells, without three matches.
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    const QStringView head = QStringView(text).mid(start);
    if (!head.startsWith(u"begin", Qt::CaseInsensitive) && !head.startsWith(u"commit", Qt::CaseInsensitive)
        && !head.startsWith(u"rollback", Qt::CaseInsensitive))
        return text;
    static const QRegularExpression begin(QStringLiteral("^\\s*BEGIN\\s+TRAN(SACTION)?(\\s+\\w+)?\\s*;?\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression commit(QStringLiteral("^\\s*COMMIT(\\s+TRAN(SACTION)?(\\s+\\w+)?)?\\s*;?\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rollback(QStringLiteral("^\\s*ROLLBACK(\\s+TRAN(SACTION)?(\\s+\\w+)?)?\\s*;?\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (begin.match(text).hasMatch())
        return QStringLiteral("BEGIN IMMEDIATE");
    if (commit.match(text).hasMatch())
        return QStringLiteral("COMMIT");
    if (rollback.match(text).hasMatch())
        return QStringLiteral("ROLLBACK");
    return text;
}

SqlEngine::Outcome SqlEngine::run(const QString &text)
{
    if (!m_db)
        throw SqlError(QStringLiteral("no database is open"), text);
    beginRequest();
    const QList<TsqlStatement> statements = splitRequest(text);
    for (const TsqlStatement &statement : statements)
        check(statement);
    Outcome outcome;
    for (const TsqlStatement &statement : statements)
        outcome.add(runStatement(statement));
    return outcome;
}

void SqlEngine::beginRequest()
{
    // Reading the whole request before it runs counts as one statement's time.
    m_deadline = std::chrono::steady_clock::now() + m_limits.statement;
    m_variables.clear();
    m_schemaReadForCheck = false;
}

// SQL Server reads a whole batch before it runs any of it: a statement it cannot read stops the
// batch before its first statement. Names are resolved only when a statement runs (an earlier
// statement may create the table), so only what cannot be translated or parsed fails here.
void SqlEngine::check(const TsqlStatement &statement)
{
    const QString &tsqlStatement = statement.text();
    if (!m_db)
        throw SqlError(QStringLiteral("no database is open"), tsqlStatement);
    if (transactionCommand(tsqlStatement) != tsqlStatement)
        return;
    // Nothing runs while a request is read, so the schema's version is read once for all of it:
    // outside a transaction each reading costs a read transaction of its own.
    if (!m_schemaReadForCheck)
        m_schema.refresh();
    m_schemaReadForCheck = true;
    const TsqlTranslator::Result translated = m_translator.translate(statement, isMaster(), true);
    for (const QString &sql : translated.sql) {
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, &tail);
        sqlite3_finalize(stmt);
        if (rc == SQLITE_OK)
            continue;
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        if (message.contains(QLatin1StringView("syntax error")) || message.contains(QLatin1StringView("incomplete input"))
            || message.contains(QLatin1StringView("unrecognized token")))
            throw SqlError(message, tsqlStatement);
    }
}

bool SqlEngine::wholeTransaction(const QList<TsqlStatement> &tsqlStatements) const
{
    if (inTransaction() || tsqlStatements.size() < 2
        || transactionCommand(tsqlStatements.first().text()) != QLatin1StringView("BEGIN IMMEDIATE")
        || transactionCommand(tsqlStatements.last().text()) != QLatin1StringView("COMMIT"))
        return false;
    for (qsizetype i = 1; i + 1 < tsqlStatements.size(); ++i) {
        if (transactionCommand(tsqlStatements.at(i).text()) != tsqlStatements.at(i).text())
            return false;
    }
    return true;
}

void SqlEngine::setRowsAhead(int count, std::function<void(const SqlResult &)> sink)
{
    m_rowsAheadCount = count;
    m_rowsAhead = count > 0 ? std::move(sink) : nullptr;
}

SqlEngine::Outcome SqlEngine::runStatement(const QString &tsqlStatement)
{
    return runStatement(TsqlStatement(tsqlStatement));
}

SqlEngine::Outcome SqlEngine::runStatement(const TsqlStatement &statement)
{
    const QString &tsqlStatement = statement.text();
    if (!m_db)
        throw SqlError(QStringLiteral("no database is open"), tsqlStatement);
    Outcome outcome;
    m_stop = Stop::None;
    t_refusedByLimit = false;
    m_deadline = std::chrono::steady_clock::now() + m_limits.statement;
    const QString transaction = transactionCommand(tsqlStatement);
    if (transaction != tsqlStatement) {
        runSqlite(transaction, tsqlStatement, outcome);
        return outcome;
    }
    // Outside a transaction, reading the schema's version first would cost a read transaction of
    // its own, with the file's locks taken and given back, before the statement's. A lone
    // statement reads it inside its own transaction instead, and is translated and run again in
    // the rare case that the schema has changed meanwhile.
    bool checkLater = !inTransaction() && m_schema.hasVersion();
    if (!checkLater)
        m_schema.refresh();
    TsqlTranslator::Result translated;
    try {
        translated = translate(statement);
    } catch (const SqlError &) {
        if (!checkLater || !m_schema.refresh())
            throw;
        checkLater = false;
        translated = translate(statement);
    }
    const bool lone = translated.sql.size() == 1 && translated.assignTo.isEmpty() && translated.intoTable.isEmpty();
    if (checkLater && (!lone || translated.needsMaster)) {
        checkLater = false;
        if (m_schema.refresh())
            translated = translate(statement);
    }
    if (translated.needsMaster && !m_masterAttached) {
        // Master's tables must be known while the statement is translated.
        attachMaster(tsqlStatement);
        translated = translate(statement);
    }
    for (const auto &[name, type] : translated.declared)
        m_variables.insert(name, Variable{type, QVariant()});
    // Master's statements are prepared for each run: master is shared, and its schema is not
    // the one the session's statements are kept for.
    m_keepPrepared = !translated.needsMaster;
    const auto keepAgain = qScopeGuard([this] { m_keepPrepared = true; });
    if (lone) {
        m_aloneRunning = true;
        const auto alone = qScopeGuard([this] { m_aloneRunning = false; });
        bool outdated = false;
        runSqlite(translated.sql.first(), tsqlStatement, outcome, checkLater ? &outdated : nullptr);
        if (!outdated)
            return outcome;
        outcome = Outcome();
        translated = translate(statement);
        if (translated.sql.size() == 1 && translated.assignTo.isEmpty() && translated.intoTable.isEmpty()) {
            runSqlite(translated.sql.first(), tsqlStatement, outcome);
            return outcome;
        }
    }
    // Several SQLite statements for one of SQL Server: all or nothing.
    exec("SAVEPOINT qwn_statement");
    try {
        for (qsizetype k = 0; k < translated.sql.size(); ++k) {
            if (k + 1 == translated.sql.size() && !translated.intoTable.isEmpty())
                createFromQuery(translated, tsqlStatement, outcome);
            else
                runSqlite(translated.sql.at(k), tsqlStatement, outcome);
        }
        if (!translated.assignTo.isEmpty())
            assign(translated.assignTo, outcome, tsqlStatement);
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK TO qwn_statement; RELEASE qwn_statement", nullptr, nullptr, nullptr);
        throw;
    }
    exec("RELEASE qwn_statement");
    return outcome;
}

// SELECT ... INTO t: t gets the query's columns with their declared types, texts in the Chinese
// collation as every text column has it, then the query's rows.
void SqlEngine::createFromQuery(const TsqlTranslator::Result &translated, const QString &statement, Outcome &outcome)
{
    const QString query = translated.sql.last();
    const QByteArray utf8 = query.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK || !stmt)
        throw SqlError(lastError(m_db), statement);
    QStringList columns;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        QString name = QString::fromUtf8(sqlite3_column_name(stmt, c));
        const char *declared = sqlite3_column_decltype(stmt, c);
        const QString type = declared ? QString::fromUtf8(declared) : QString();
        name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        columns.append(QLatin1Char('"') + name + QStringLiteral("\" ") + type
                       + (SchemaCache::kindOf(type) == SchemaCache::ColumnKind::Text ? QStringLiteral(" COLLATE TSQL") : QString()));
    }
    sqlite3_finalize(stmt);
    runSqlite(QStringLiteral("CREATE ") + (translated.intoTemp ? QStringLiteral("TEMP ") : QString()) + QStringLiteral("TABLE ")
                  + translated.intoTable + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')'),
              statement, outcome);
    runSqlite(QStringLiteral("INSERT INTO ") + translated.intoTable + QLatin1Char(' ') + query, statement, outcome);
}

// SET @v = x / SELECT @v = x ...: the variables take the last row's values, as on SQL Server; no
// row leaves them as they were. The rows are not the client's.
void SqlEngine::assign(const QStringList &names, Outcome &outcome, const QString &statement)
{
    const SqlResult rows = std::move(outcome.rows);
    outcome.rows = SqlResult();
    outcome.hasRows = false;
    if (rows.rowCount() == 0)
        return;
    for (qsizetype c = 0; c < names.size() && c < rows.columnCount(); ++c) {
        auto it = m_variables.find(names.at(c));
        if (it == m_variables.end())
            throw SqlError(QStringLiteral("must declare the scalar variable \"%1\"").arg(names.at(c)), statement);
        it->value = Variable::converted(it->type, rows.value(rows.rowCount() - 1, int(c)), statement);
    }
}

// A value as a variable of that SQL Server type holds it.
QVariant SqlEngine::Variable::converted(const QString &type, const QVariant &value, const QString &statement)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    const QString kind = type.section(QLatin1Char('('), 0, 0).trimmed().toLower();
    const SchemaCache::ColumnKind columnKind = SchemaCache::kindOf(kind);
    bool ok = true;
    if (columnKind == SchemaCache::ColumnKind::Date) {
        const std::optional<QString> date = DateText::normalize(value.toString());
        if (!date)
            throw SqlError(QStringLiteral("conversion failed when converting date and/or time from character string '%1'")
                               .arg(value.toString()),
                           statement);
        return *date;
    }
    if (kind.contains(QLatin1StringView("int")) || kind == QLatin1StringView("bit")) {
        const qint64 n = value.typeId() == QMetaType::QString ? value.toString().trimmed().toLongLong(&ok) : qint64(value.toDouble(&ok));
        if (!ok)
            throw SqlError(QStringLiteral("conversion failed when converting the varchar value '%1' to data type int").arg(value.toString()),
                           statement);
        return n;
    }
    if (columnKind == SchemaCache::ColumnKind::Number) {
        const double x = value.toDouble(&ok);
        if (!ok)
            throw SqlError(QStringLiteral("error converting data type varchar to numeric: '%1'").arg(value.toString()), statement);
        return x;
    }
    if (columnKind == SchemaCache::ColumnKind::Text)
        return value.toString();
    return value;
}

// master..x while another database is current: master.db is attached under the name master.
void SqlEngine::attachMaster(const QString &statement)
{
    if (m_masterAttached)
        return;
    if (m_masterPath.isEmpty())
        throw SqlError(QStringLiteral("the master database is not reachable from here"), statement);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(m_db, "ATTACH DATABASE ?1 AS master", -1, &stmt, nullptr);
    // Master as every connection of the process opens it, not as this set is (fileSystemFor).
    const QByteArray path = QUrl::fromLocalFile(m_masterPath).toEncoded() + "?vfs=unix";
    sqlite3_bind_text(stmt, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw SqlError(lastError(m_db), statement);
    m_masterAttached = true;
    m_schema.clear();
}

// Ends a client's statement past its time limit or once its client has gone; the client check
// costs a system call, so it runs a few times a second at most.
int SqlEngine::progress(void *engine)
{
    auto *self = static_cast<SqlEngine *>(engine);
    if (!self->m_guardClient)
        return 0;
    const auto now = std::chrono::steady_clock::now();
    if (self->m_limits.statement.count() > 0 && now >= self->m_deadline) {
        self->m_stop = Stop::TimeLimit;
        return 1;
    }
    if (self->m_limits.clientGone && now >= self->m_nextClientCheck) {
        self->m_nextClientCheck = now + std::chrono::milliseconds(200);
        if (self->m_limits.clientGone()) {
            self->m_stop = Stop::ClientGone;
            return 1;
        }
    }
    return 0;
}

void SqlEngine::throwStepError(const QString &statement) const
{
    const int code = sqlite3_errcode(m_db);
    // A statement prepared again while it runs (its schema changed) is refused as a new one is.
    QString message = code == SQLITE_AUTH && !m_refusal.isEmpty() ? m_refusal : lastError(m_db);
    if (code == SQLITE_INTERRUPT && m_stop == Stop::TimeLimit)
        message = timeLimitMessage();
    else if (code == SQLITE_INTERRUPT && m_stop == Stop::ClientGone)
        message = QStringLiteral("statement interrupted: the client has gone");
    throw SqlError(message, statement);
}

namespace {

// The memory that the answers of every session hold together, taken as they grow and given back
// once they have been sent.
std::atomic<qint64> g_answerBudget{0}; // 0: no cap but each answer's own
std::atomic<qint64> g_answersHeld{0};

// Answers of at most this much (a logon's row, a till's look-up, a posting's answer) may take the
// last of the budget, which larger answers leave to them: however many long lists readers hold,
// the tills are answered.
constexpr qint64 kSmallAnswer = qint64(1) << 20;

qint64 reserveOf(qint64 budget)
{
    return std::min(budget / 8, qint64(64) << 20);
}

// Takes bytes for an answer that holds `answerAfter` with them.
bool takeAnswerMemory(qint64 bytes, qint64 answerAfter)
{
    const qint64 cap = g_answerBudget.load(std::memory_order_relaxed);
    const qint64 held = g_answersHeld.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    if (cap <= 0)
        return true;
    const qint64 room = answerAfter <= kSmallAnswer ? cap : cap - reserveOf(cap);
    if (held + AnswerBuffers::held() > room) {
        // The buffers kept from answers already sent are given up before an answer is refused.
        AnswerBuffers::release();
        if (held > room) {
            g_answersHeld.fetch_sub(bytes, std::memory_order_relaxed);
            return false;
        }
    }
    return true;
}

SqlError answersMemoryUsedUp()
{
    const qint64 cap = g_answerBudget.load(std::memory_order_relaxed);
    return SqlError(QStringLiteral("服务器为查询结果留出的内存已用完，请稍后再试\nthe answers being sent hold all the memory the server "
                                   "keeps for them (%1 MB, [Limits] AnswerMegabytes of server.ini, of which %2 MB is left to "
                                   "answers of up to 1 MB)")
                        .arg(cap >> 20)
                        .arg(reserveOf(cap) >> 20),
                    QString());
}

} // namespace

void SqlEngine::setAnswerBudget(qint64 bytes)
{
    g_answerBudget.store(bytes, std::memory_order_relaxed);
}

void SqlEngine::releaseAnswer()
{
    g_answersHeld.fetch_sub(m_answerHeld + m_copiesHeld, std::memory_order_relaxed);
    m_answerHeld = 0;
    m_copiesHeld = 0;
}

bool SqlEngine::holdAnswerCopy(qint64 bytes)
{
    if (!takeAnswerMemory(bytes, m_answerHeld + m_copiesHeld + bytes))
        return false;
    m_copiesHeld += bytes;
    return true;
}

// One row into the answer: an answer larger than a client accepts, or one that would pass what the
// answers of all sessions may hold together, fails here, before it fills the server's memory. The
// answer is counted at what its buffers hold, as they grow.
void SqlEngine::appendRow(sqlite3_stmt *stmt, int columns, SqlResult &rows)
{
    // Each value is fetched once and read through the value interface: the column functions
    // would look the value up again for its type, its bytes and its length. The value is SQLite's
    // unprotected kind, which is safe to read here: the connection is this engine's alone and is
    // used by one thread at a time.
    for (int c = 0; c < columns; ++c) {
        sqlite3_value *value = sqlite3_column_value(stmt, c);
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            rows.setInteger(c, sqlite3_value_int64(value));
            break;
        case SQLITE_FLOAT:
            rows.setFloat(c, sqlite3_value_double(value));
            break;
        case SQLITE_TEXT: {
            const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
            rows.setText(c, QByteArrayView(text, sqlite3_value_bytes(value)));
            break;
        }
        case SQLITE_BLOB: {
            const auto *blob = static_cast<const char *>(sqlite3_value_blob(value));
            rows.setBlob(c, QByteArrayView(blob, sqlite3_value_bytes(value)));
            break;
        }
        default:
            rows.setNull(c);
        }
    }
    rows.endRow();
    if (rows.byteSize() > m_limits.answerBytes) {
        throw SqlError(QStringLiteral("the answer exceeds the %1 MB a client accepts; ask for fewer rows or columns")
                           .arg(m_limits.answerBytes / (1024 * 1024)), QString());
    }
    holdAnswer(rows.residentBytes());
}

// The answer's share grows to what its rows hold: before a buffer of theirs grows (see
// SqlResult::setGrowthCheck), and after it, where a buffer taken from the kept ones brought pages
// of an earlier answer along.
void SqlEngine::holdAnswer(qint64 holds)
{
    if (holds <= m_answerHeld)
        return;
    if (!takeAnswerMemory(holds - m_answerHeld, holds + m_copiesHeld))
        throw answersMemoryUsedUp();
    m_answerHeld = holds;
}

// A column's name or declared type (none: a null text) as a text, sharing the last answer's
// where SQLite gives the same bytes. A copy, not a reference into the list: the next call may
// grow the list.
QString SqlEngine::columnText(size_t slot, const char *utf8)
{
    if (!utf8)
        return QString();
    if (slot >= m_columnTexts.size())
        m_columnTexts.resize(slot + 1);
    ColumnText &known = m_columnTexts[slot];
    if (known.utf8.isNull() || std::strcmp(known.utf8.constData(), utf8) != 0) {
        known.utf8 = QByteArray(utf8);
        known.text = QString::fromUtf8(known.utf8);
    }
    return known.text;
}

} // namespace qwn
