/*
 * Resolves the exit backup's file from the BackupPath setting, backs the current database up there
 * and writes the exit's log row. backupAndLog catches DataError from the backup and from the log
 * row, and logDirectExit from its log row, so none of them stops the exit.
 */
#include "app/ExitBackup.h"

#include "common/BackupFolder.h"
#include "data/DataError.h"
#include "common/OperationLog.h"
#include "data/SocketConnection.h"
#include "data/Sql.h"
#include "wire/BackupName.h"

namespace qwn {

QString ExitBackup::chooserStartFolder()
{
    return backupChooserStartFolder();
}

std::optional<QString> ExitBackup::backupFile(const QString &backupPathSetting, const QString &databaseName, QString *refusal)
{
    const QString folder = backupPathSetting.trimmed();
    // An empty setting leaves the bare file name inside the backup folder; a setting of " Daily "
    // puts "Daily/" before AutoBackup_<database>.bak.
    const QString written = folder.isEmpty() ? QString() : folder + QLatin1Char('/');
    const BackupName name =
        BackupName::parse(written + exitBackupName(databaseName), chooserStartFolder());
    if (!name.ok()) {
        *refusal = QStringLiteral("BackupPath: ") + name.refusal;
        return std::nullopt;
    }
    return name.relative;
}

Sql ExitBackup::backupStatement(const QString &databaseName, const QString &file)
{
    return Sql("backup database ") + Sql::databaseName(databaseName) + " to disk=" + Sql::text(file) + " with init";
}

ExitBackup::Result ExitBackup::backupAndLog(SocketConnection &connection, const QString &backupPathSetting,
                                            const QString &userName)
{
    Result result;
    // Starts as the raw setting, so a failure before the name is resolved still reports what was
    // configured.
    result.file = backupPathSetting;
    try {
        const QString db = connection.query(QStringLiteral("UserQry"), "Select Db_Name() as DbName")
                               .value(0, 0).toString().trimmed();
        const std::optional<QString> file = backupFile(backupPathSetting, db, &result.error);
        if (!file)
            throw DataError(result.error);
        result.file = *file;
        connection.execute(QStringLiteral("UserQry"), backupStatement(db, result.file));
        result.ok = true;
    } catch (const DataError &e) {
        result.error = e.message();
    }
    try {
        // Written whichever way the backup went; the row's text tells which.
        writeOperationLog(connection, userName, result.ok ? QStringLiteral("备份退出系统!") : QStringLiteral("备份失败退出系统!"));
    } catch (const DataError &) {
        // The exit goes on: a log line that cannot be written keeps no user in.
    }
    return result;
}

void ExitBackup::logDirectExit(SocketConnection &connection, const QString &userName)
{
    try {
        writeOperationLog(connection, userName, QStringLiteral("直接退出系统!"));
    } catch (const DataError &) {
        // The exit goes on: a log line that cannot be written keeps no user in.
    }
}

} // namespace qwn
