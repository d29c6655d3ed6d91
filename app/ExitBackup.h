#pragma once

#include <QString>

namespace qwn {

class SocketConnection;

// What leaving the program writes: the log row of the way out and, when asked, a backup of the
// account set's database to AutoBackup.bak.
class ExitBackup
{
public:
    struct Result
    {
        bool ok = false;
        QString file;  // the backup file as sent to the server
        QString error; // why the backup failed
    };

    // The folder of the exit backup: the BackupPath setting, or the program folder's Backup.
    static QString backupFolder(const QString &backupPathSetting);
    static QString backupStatement(const QString &databaseName, const QString &file);

    // Backs the current database up and logs the exit as done or failed. A failed log row is
    // left unreported: the program is on its way out.
    static Result backupAndLog(SocketConnection &connection, const QString &backupPathSetting, const QString &userName);
    // Logs the plain exit; a failure is ignored.
    static void logDirectExit(SocketConnection &connection, const QString &userName);
};

} // namespace qwn
