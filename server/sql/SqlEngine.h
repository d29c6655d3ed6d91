#pragma once

#include "ResultSet.h"
#include "SqlError.h"

#include <QString>

struct sqlite3;

namespace qwn {

// One database connection of one session. It runs the SQL text a client sends, statement by
// statement, and keeps the connection settings every account set relies on.
class SqlEngine
{
public:
    SqlEngine();
    ~SqlEngine();
    SqlEngine(const SqlEngine &) = delete;
    SqlEngine &operator=(const SqlEngine &) = delete;

    // Opens (creating when asked) the database file; closes the previous one first.
    void openFile(const QString &path, bool create);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString filePath() const { return m_path; }

    struct Outcome
    {
        bool hasRows = false; // some statement of the text returned columns
        ResultSet rows;       // the rows of the last such statement
        qint64 rowsAffected = 0;
    };
    // Runs every statement of the text in order; throws SqlError naming the one that failed.
    Outcome run(const QString &text);

    bool inTransaction() const;
    // Ends an open transaction without keeping its work (a dropped client, a session's end).
    void rollbackIfOpen();

    static constexpr int kBusyTimeoutMs = 5000;

private:
    void exec(const char *sql);
    QString transactionCommand(const QString &text) const;
    static int authorize(void *engine, int action, const char *, const char *, const char *, const char *);

    sqlite3 *m_db = nullptr;
    QString m_path;
    // While a client's SQL runs, it may not attach files, load extensions or change pragmas.
    bool m_guardClient = false;
};

} // namespace qwn
