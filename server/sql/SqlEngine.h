#pragma once

#include "server/sql/ClientAccess.h"
#include "server/sql/SchemaCache.h"
#include "server/sql/SqlResult.h"
#include "server/sql/SqlError.h"
#include "server/sql/SqlFunctions.h"
#include "server/sql/StatementCache.h"
#include "server/sql/TsqlTranslator.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <chrono>
#include <functional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qwn {

struct ParameterizedStatement;

// One database connection of one session. It runs the T-SQL text a client sends, statement by
// statement, with SQL Server's meaning (TsqlTranslator), and keeps the connection settings every
// account set relies on.
class SqlEngine
{
public:
    SqlEngine();
    ~SqlEngine();
    SqlEngine(const SqlEngine &) = delete;
    SqlEngine &operator=(const SqlEngine &) = delete;

    // Process-wide SQLite settings; holds only before SQLite's first use in the process, so every
    // open of a database file calls it first.
    static void configureProcess();
    // SQLite's file system for a database file: every connection of the process to one file opens
    // it through the same one.
    static const char *fileSystemFor(const QString &path);
    // Throws SqlError for an account set's file that has another name (a hard link): such a file
    // is not written. Every open of a set for writing checks it first.
    static void refuseSecondName(const QString &path);
    // The most memory SQLite may hold in this process, all connections together (0: no limit).
    static void setHeapLimit(qint64 bytes);
    static qint64 heapLimit();
    // What SQLite holds now, as that limit counts it (up to two slices of 64 KiB a thread ahead).
    static qint64 heapHeld();
    // The most memory the answers of all engines of the process may hold at once (0: no limit
    // but each answer's own). An engine holds its share from the rows it reads until
    // releaseAnswer(), once its answer has been sent.
    static void setAnswerBudget(qint64 bytes);
    void releaseAnswer();
    // Counts a copy the answer needs besides its rows (the first rows sent ahead of it) in this
    // engine's share until releaseAnswer(); false, counting nothing, when the budget has no room.
    bool holdAnswerCopy(qint64 bytes);

    // Opens (creating when asked) the database file; closes the previous one first.
    // databaseName is what Db_Name() answers (the file's base name when empty); masterPath is
    // master.db, reached as master..x while another database is current.
    void openFile(const QString &path, bool create, const QString &databaseName = QString(),
                  const QString &masterPath = QString());
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString filePath() const { return m_path; }

    struct Outcome
    {
        bool hasRows = false; // some statement of the text returned columns
        SqlResult rows;       // the rows of the last such statement
        qint64 rowsAffected = 0;

        // Folds in the outcome of a later statement of the same text.
        void add(Outcome &&later)
        {
            rowsAffected += later.rowsAffected;
            if (later.hasRows) {
                hasRows = true;
                rows = std::move(later.rows);
            }
        }
    };
    // Runs one request: every statement of the text in order (splitRequest), after all of
    // them were checked; throws SqlError naming the one that failed. The rows are those of the
    // last statement that returned rows.
    Outcome run(const QString &text);
    // A new request: its variables start undeclared.
    void beginRequest();
    // Throws SqlError when the statement cannot be translated or read, without running it.
    void check(const TsqlStatement &statement);
    // No transaction is open, and the statements open one first and commit it last with no other
    // transaction command between: a failure anywhere in them can leave nothing behind.
    bool wholeTransaction(const QList<TsqlStatement> &tsqlStatements) const;
    // Translates one T-SQL statement and runs it; the SQLite statements it becomes either all
    // take effect or none does.
    Outcome runStatement(const TsqlStatement &statement);
    Outcome runStatement(const QString &tsqlStatement);
    // While set (count above 0), a statement run alone shows its rows to `sink` once it has one
    // more than `count`, before it reads the rest (the sink takes the first `count`): a long
    // answer's first screen goes ahead. A statement that several SQLite statements make, or that
    // another follows in the same text, shows none: a later one may answer instead.
    void setRowsAhead(int count, std::function<void(const SqlResult &)> sink);

    // What the client's statements may touch from now on (the session's logon).
    void setClientAccess(ClientAccess access) { m_access = access; }
    // Runs the server's own statements (the logon reading a password) past the client's limits,
    // for as long as the object lives.
    class Trusted
    {
    public:
        explicit Trusted(SqlEngine &engine) : m_engine(engine) { m_engine.m_trusted = true; }
        ~Trusted() { m_engine.m_trusted = false; }
        Trusted(const Trusted &) = delete;
        Trusted &operator=(const Trusted &) = delete;

    private:
        SqlEngine &m_engine;
    };
    // What stops a client's statement before it ends by itself: a time limit (none when zero),
    // a check that the client is still there, and the largest answer the client accepts.
    // Also the longest text or blob a statement may make and the longest SQL text it may be
    // (SQLite's own limits; 0 keeps SQLite's default).
    struct Limits
    {
        std::chrono::milliseconds statement{0};
        std::function<bool()> clientGone;
        qint64 answerBytes = qint64(1) << 30; // what a client's frame reader accepts
        qint64 textBytes = 0;
        qint64 sqlBytes = 0;
    };
    void setLimits(Limits limits)
    {
        // SQLite reads a statement within the length limits: one kept from other limits is not read again.
        if (limits.textBytes != m_limits.textBytes || limits.sqlBytes != m_limits.sqlBytes)
            m_kept.clear();
        m_limits = std::move(limits);
        applyTextLimits();
    }
    // Off, client SQL runs as it did before the allow-list and the limits: only the benchmark that
    // weighs them turns them off.
    void setGuarded(bool guarded);

    bool inTransaction() const;
    // Ends an open transaction without keeping its work (a dropped client, a session's end).
    void rollbackIfOpen();

    static constexpr int kBusyTimeoutMs = 5000;
    // How many virtual-machine steps pass between two looks at the limits.
    static constexpr int kProgressSteps = 2000;

    // Memory for a database file: each connection's own page cache, and how much of the file is
    // read through a memory map, whose pages every session shares. Taken at the next openFile().
    struct Sizing
    {
        qint64 cacheKiB = 32 * 1024;
        qint64 mmapBytes = 1024ll * 1024 * 1024;
    };
    void setSizing(const Sizing &sizing) { m_sizing = sizing; }
    // Gathers the planner's statistics of every table and index (after a schema is built or changed).
    void updateStatistics();

    // Off, every statement is translated and prepared anew, as the cache's tests compare (on by
    // default; see StatementCache).
    void setKeepingStatements(bool keep);
    const StatementCache &keptStatements() const { return m_kept; }

private:
    void exec(const char *sql);
    bool isMaster() const;
    QString transactionCommand(const QString &text) const;
    static int authorize(void *engine, int action, const char *, const char *, const char *, const char *);
    int authorizeRead(const char *table) const;
    static int progress(void *engine);
    static QString lastError(sqlite3 *db);
    void stopPastTimeLimit() const;
    QString timeLimitMessage() const;
    void applyTextLimits();
    void loadModuleNames();
    void appendRow(sqlite3_stmt *stmt, int columns, SqlResult &rows);
    void holdAnswer(qint64 holds);
    QString columnText(size_t slot, const char *utf8);
    [[noreturn]] void throwStepError(const QString &statement) const;
    void attachMaster(const QString &statement);
    void runSqlite(const QString &sql, const QString &statement, Outcome &outcome, bool *outdated = nullptr);
    // SqlEngineRun.cpp: the statements kept, and how one is prepared and bound.
    class Running;
    TsqlTranslator::Result translate(const TsqlStatement &statement);
    void syncKept();
    bool schemaMatchesLiterals();
    bool prepareNext(Running &run, const char *tail, const char *end, bool whole, const char **next);
    std::optional<StatementCache::Prepared> keptStatement(const ParameterizedStatement &shape);
    void bindVariables(sqlite3_stmt *stmt, const QString &statement, bool literalsBound);
    void assign(const QStringList &names, Outcome &outcome, const QString &statement);
    void createFromQuery(const TsqlTranslator::Result &translated, const QString &statement, Outcome &outcome);

    // A DECLAREd variable of the running request.
    struct Variable
    {
        QString type;
        QVariant value;
        static QVariant converted(const QString &type, const QVariant &value, const QString &statement);
    };
    QHash<QString, Variable> m_variables; // by lower-case name with its @

    Sizing m_sizing;
    sqlite3 *m_db = nullptr;
    QString m_path;
    QString m_databaseName;
    QString m_masterPath;
    bool m_masterAttached = false;
    SchemaCache m_schema;
    TsqlTranslator m_translator{m_schema};
    StatementCache m_kept;
    bool m_schemaTouched = false; // a statement of the session changed a schema (or its statistics)
    bool m_keepPrepared = true;   // false while a statement naming master's tables runs
    // While a client's SQL runs, it may not attach files, load extensions or change pragmas.
    bool m_guardClient = false;
    bool m_guarded = true;
    bool m_trusted = false;
    ClientAccess m_access;
    QString m_refusal;          // why the authorizer refused the statement being prepared, when it says
    bool m_changesUsers = false; // a statement wrote users or rights; told to the sessions once committed
    SqlFunctions::StopCheck m_stopCheck{&SqlEngine::progress, this};
    qint64 m_answerHeld = 0; // this engine's share of the answers' memory: its rows
    qint64 m_copiesHeld = 0; // and the copies sent ahead of them
    QSet<QByteArray> m_moduleNames; // virtual-table modules, which client SQL may not read
    // The names and declared types of the last columns answered (two slots a column), as SQLite
    // gave them and as texts: a till asks the same shape of statement again and again, and its
    // answers share these texts instead of converting and allocating them anew.
    struct ColumnText
    {
        QByteArray utf8;
        QString text;
    };
    std::vector<ColumnText> m_columnTexts;
    Limits m_limits;
    bool m_schemaReadForCheck = false; // within the request now being read
    int m_rowsAheadCount = 0;
    std::function<void(const SqlResult &)> m_rowsAhead;
    bool m_aloneRunning = false; // a statement run alone, whose rows are its answer's
    // Set while a client's statement runs; the progress handler ends the statement past it.
    std::chrono::steady_clock::time_point m_deadline;
    std::chrono::steady_clock::time_point m_nextClientCheck;
    enum class Stop { None, TimeLimit, ClientGone } m_stop = Stop::None;
};

} // namespace qwn
