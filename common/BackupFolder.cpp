/*
 * Maps a folder picked in the chooser to the BackupPath setting, relative to the backup folder
 * under the application path.
 */
#include "common/BackupFolder.h"

#include "os/AppPath.h"
#include "wire/BackupName.h"

#include <QDir>

namespace qwn {

QString backupChooserStartFolder()
{
    return appPath() + QStringLiteral("Backup");
}

std::optional<QString> backupPathForChosenFolder(const QString &chosenFolder, QString *refusal)
{
    if (QDir::cleanPath(chosenFolder) == QDir::cleanPath(backupChooserStartFolder()))
        return QString();
    // A file name placed inside the chosen folder lets BackupName::parse judge the folder, and
    // section then drops that file name from the relative path.
    const BackupName name = BackupName::parse(chosenFolder + QStringLiteral("/AutoBackup.bak"), backupChooserStartFolder());
    if (!name.ok()) {
        *refusal = QStringLiteral("请选择备份文件夹(%1)之内的文件夹。").arg(QDir::toNativeSeparators(backupChooserStartFolder()));
        return std::nullopt;
    }
    return name.relative.section(QLatin1Char('/'), 0, -2);
}

} // namespace qwn
