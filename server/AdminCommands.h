#pragma once

#include "server/sql/SqlEngine.h"

#include <QString>

#include <optional>

namespace qwn {

class AppServer;
class Session;

// The statements that are commands of the server rather than SQL for the database: changing
// the current database, backup and restore, creating, dropping and taking databases offline,
// the log clean-up, the log-file listing, and stored procedure calls. Database names are checked
// before anything runs; no statement ever reaches a shell.
class AdminCommands
{
public:
    AdminCommands(AppServer &server, Session &session) : m_server(server), m_session(session) {}

    // Runs one statement when it is such a command; nullopt when it is for the database. The
    // command is recognised from the statement's tokens, never from words inside its literals or
    // names. checkOnly: only recognised and checked (a malformed command throws), not run.
    std::optional<SqlEngine::Outcome> tryRun(const TsqlStatement &statement, bool checkOnly = false);
    // The restore of a set from a file of the server's own folder (PrivateFolder), which becomes
    // the set itself, with the checks of the command: the right to administer the set, an intact
    // backup of ours (a refusal names it as shownName), the set's other sessions ended. A backup
    // leaves the set its own identity; a set copied in from another server brings its own.
    enum class Origin { Backup, OtherServer };
    void restoreFromFile(const QString &name, const QString &backupFile, const QString &shownName, const QString &statement,
                         Origin origin = Origin::Backup);

private:
    void backupDatabase(const QString &name, const QString &file, const QString &statement);
    void restoreDatabase(const QString &name, const QString &file, const QString &statement);
    void createDatabase(const QString &name, const QString &statement);
    void dropDatabase(const QString &name, const QString &statement);
    void setOnline(const QString &name, bool online, const QString &statement);
    SqlEngine::Outcome callProcedure(const QString &name, const QString &arguments, const TsqlStatement &statement);
    SqlEngine::Outcome logFiles() const;
    QString checkedName(const QString &written, const QString &statement) const;
    QString existingDatabaseFile(const QString &name, const QString &statement) const;
    // Each throws SqlError naming the statement when the session's logon does not allow it.
    void requireBackup(const QString &name, const QString &statement) const;
    void requireAdministration(const QString &name, const QString &statement) const;
    void requireDatabaseLogin(const QString &statement) const;

    AppServer &m_server;
    Session &m_session;
};

} // namespace qwn
