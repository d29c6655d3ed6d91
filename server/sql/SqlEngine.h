#pragma once

#include "server/sql/SchemaCache.h"
#include "server/sql/SqlResult.h"
#include "server/sql/SqlError.h"
#include "server/sql/TsqlTranslator.h"

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace qwn {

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
    // Runs every statement of the text in order (splitStatements); throws SqlError naming the
    // one that failed. The rows are those of the last statement that returned rows.
    Outcome run(const QString &text);
    // Translates one T-SQL statement and runs it; the SQLite statements it becomes either all
    // take effect or none does.
    Outcome runStatement(const QString &tsqlStatement);

    bool inTransaction() const;
    // Ends an open transaction without keeping its work (a dropped client, a session's end).
    void rollbackIfOpen();

    static constexpr int kBusyTimeoutMs = 5000;

private:
    void exec(const char *sql);
    bool isMaster() const;
    QString transactionCommand(const QString &text) const;
    static int authorize(void *engine, int action, const char *, const char *, const char *, const char *);
    void attachMaster(const QString &statement);
    void runSqlite(const QString &sql, const QString &statement, Outcome &outcome);
    void stepStatement(sqlite3_stmt *stmt, const QString &statement, Outcome &outcome);

    sqlite3 *m_db = nullptr;
    QString m_path;
    QString m_databaseName;
    QString m_masterPath;
    bool m_masterAttached = false;
    SchemaCache m_schema;
    TsqlTranslator m_translator{m_schema};
    // While a client's SQL runs, it may not attach files, load extensions or change pragmas.
    bool m_guardClient = false;
};

} // namespace qwn
