#pragma once

#include <QString>

#include <optional>

namespace qwn {

class SocketConnection;
class Sql;

// What leaving the program writes: the log row of the way out and, when asked, a backup of the
// account set's database to AutoBackup_<database>.bak: each set its own, since a backup replaces
// only one of its own set.
class ExitBackup
{
public:
    struct Result
    {
        bool ok = false;
        QString file;  // the backup file as sent to the server, inside its backup folder
        QString error; // why the backup failed
    };

    // AutoBackup_<database>.bak in the server's backup folder, or in the folder inside it that the
    // BackupPath setting names; nullopt (with *refusal) for a setting that leads outside the backup
    // folder.
    static std::optional<QString> backupFile(const QString &backupPathSetting, const QString &databaseName, QString *refusal);
    // The folder chooser of the BackupPath setting starts at the backup folder as this computer
    // sees it (a folder chosen there becomes the setting through backupPathForChosenFolder).
    static QString chooserStartFolder();
    static Sql backupStatement(const QString &databaseName, const QString &file);

    // Backs the current database up and logs the exit as done or failed. A failed log row is
    // left unreported: the program is on its way out.
    static Result backupAndLog(SocketConnection &connection, const QString &backupPathSetting, const QString &userName);
    // Logs the plain exit; a failure is ignored.
    static void logDirectExit(SocketConnection &connection, const QString &userName);
};

} // namespace qwn
