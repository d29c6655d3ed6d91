#include "app/ExitBackup.h"

#include "platform/os/AppPath.h"
#include "data/DataError.h"
#include "common/OperationLog.h"
#include "data/SocketConnection.h"
#include "common/TextRoutines.h"

namespace qwn {

QString ExitBackup::backupFolder(const QString &backupPathSetting)
{
    QString folder = backupPathSetting.trimmed();
    if (folder.isEmpty())
        folder = appPath() + QStringLiteral("Backup");
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

QString ExitBackup::backupStatement(const QString &databaseName, const QString &file)
{
    return QStringLiteral("backup database ") + databaseName + QStringLiteral(" to disk='") + quoteSqlText(file)
        + QStringLiteral("' with init");
}

ExitBackup::Result ExitBackup::backupAndLog(SocketConnection &connection, const QString &backupPathSetting,
                                            const QString &userName)
{
    Result result;
    result.file = backupFolder(backupPathSetting) + QStringLiteral("/AutoBackup.bak");
    try {
        const QString db = connection.query(QStringLiteral("UserQry"), QStringLiteral("Select Db_Name() as DbName"))
                               .value(0, 0).toString().trimmed();
        connection.execute(QStringLiteral("UserQry"), backupStatement(db, result.file));
        result.ok = true;
    } catch (const DataError &e) {
        result.error = e.message();
    }
    try {
        writeOperationLog(connection, userName, result.ok ? QStringLiteral("备份退出系统!") : QStringLiteral("备份失败退出系统!"));
    } catch (const DataError &) {
    }
    return result;
}

void ExitBackup::logDirectExit(SocketConnection &connection, const QString &userName)
{
    try {
        writeOperationLog(connection, userName, QStringLiteral("直接退出系统!"));
    } catch (const DataError &) {
    }
}

} // namespace qwn
