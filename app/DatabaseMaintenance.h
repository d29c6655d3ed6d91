#pragma once

#include <QString>

#include <functional>

namespace qwn {

class SocketConnection;

// The main window's work on the whole current account set: the backup to a chosen file, the
// restore from one, and the purge of old sales lines behind the system password. Questions
// and messages stay with the window; this class only runs the statements.
class DatabaseMaintenance
{
public:
    DatabaseMaintenance(SocketConnection &connection, const QString &userName)
        : m_connection(connection), m_userName(userName) {}

    QString currentDatabase();

    // Backs the current set up into the file; throws DataError.
    void backup(const QString &file);
    // Logs "★★★数据备份成功:" with the file; throws DataError.
    void logBackup(const QString &file);
    // Ends the other sessions on the current set and restores it from the file; the connection
    // stands in the set again afterwards, whatever happened. Throws DataError on failure.
    void restore(const QString &file);

    // Whether a system password is stored; the purge is refused without one. The server alone
    // reads it and checks the typed one.
    bool systemPasswordSet();

    enum class PurgeOutcome { NoPassword, WrongPassword, NotConfirmed, Purged };
    // Deletes the sales lines before the server's today after the system password and the
    // question; refused while no system password is set.
    PurgeOutcome purge(const QString &typedPassword, const std::function<bool()> &confirm);

private:
    SocketConnection &m_connection;
    QString m_userName;
};

} // namespace qwn
