#pragma once

#include "server/BackupFolder.h"
#include "server/DataFolderLock.h"
#include "server/LogonThrottle.h"
#include "server/OnlineUsers.h"
#include "server/ServerSettings.h"
#include "server/SessionRegistry.h"
#include "server/sql/SqlEngine.h"

#include <QString>

#include <atomic>
#include <memory>

namespace qwn {

class Session;

// The application server's shared state: its data folder (master.db and one file per account
// set), the lock that keeps a second server off that folder, and the online-user records.
// Sessions are created per client connection; each may run on its own thread.
class AppServer
{
public:
    explicit AppServer(const QString &dataFolder);
    ~AppServer();
    AppServer(const AppServer &) = delete;
    AppServer &operator=(const AppServer &) = delete;

    // Creates the folder and master.db when missing, takes the folder's lock and reads the
    // settings file (a bad value keeps its default and is named in *warnings).
    bool start(QString *error, QString *warnings = nullptr);

    QString dataFolder() const { return m_dataFolder; }
    const ServerSettings &settings() const { return m_settings; }
    // The program folder's Backup, where backups are written and restores read.
    BackupFolder backupFolder() const;
    // The file of a database by name; the name must pass isValidDatabaseName.
    QString databaseFile(const QString &name) const;
    static bool isValidDatabaseName(const QString &name);
    static bool isMaster(const QString &name);

    // How every session's connection sizes its memory for a database file.
    void setSizing(const SqlEngine::Sizing &sizing) { m_sizing = sizing; }
    SqlEngine::Sizing sizing() const { return m_sizing; }

    // What a client is told names no folder of this machine: the data and backup folders and the
    // program folder are left out of the text, so files are named relative to them.
    QString withoutFolders(QString text) const;
    // A line of the server's log (its error output).
    void log(const QString &line) const;

    LogonThrottle &logonThrottle() { return m_logonThrottle; }
    OnlineUsers &onlineUsers() { return m_onlineUsers; }
    SessionRegistry &sessions() { return m_sessions; }
    std::shared_ptr<Session> createSession();

    // Ends every session on a database but the caller's; throws SqlError naming the statement
    // when one of them cannot be ended (it stays busy with a request).
    void endSessionsOn(const QString &database, Session *except, const QString &reason, const QString &statement);
    // What a session that a restore of its set ended (the restore itself, or the killspid or the
    // offline before it) is told at its every later request.
    static QString restoredText(const QString &database);

private:
    QString m_dataFolder;
    DataFolderLock m_lock;
    ServerSettings m_settings;
    OnlineUsers m_onlineUsers;
    LogonThrottle m_logonThrottle;
    SessionRegistry m_sessions;
    SqlEngine::Sizing m_sizing;
    std::atomic<quint64> m_nextConnection{1};
    bool m_started = false;
};

} // namespace qwn
