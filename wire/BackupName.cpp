/*
 * Turns a backup file name written by a client into a path relative to the server's backup folder,
 * or into a refusal the user can read. It also builds and recognises the names the program gives
 * an account set's backups, and spots the account-set template path. parse first normalises
 * separators through slashed. It then refuses empty names, share or drive paths and any ".." part.
 * Next it strips an absolute prefix inside backupRoot, or a leading "Backup" folder, and finally
 * drops "." parts.
 */
#include "wire/BackupName.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

namespace qwn {

namespace {

QString slashed(const QString &written)
{
    // Trimming first means a name of only spaces counts as empty, and turning backslashes into "/"
    // lets every later check look for one separator only.
    QString path = written.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

BackupName refused(const QString &why)
{
    return BackupName{QString(), why};
}

} // namespace

BackupName BackupName::parse(const QString &written, const QString &backupRoot)
{
    QString path = slashed(written);
    const QString outside = outsideRefusal(written);
    if (path.isEmpty())
        return refused(QStringLiteral("没有给出备份文件名\nno backup file is named"));
    // After slashing, "\\\\host\\x" starts with "//", and "C:/x" has a colon second; both are
    // refused even when backupRoot is set.
    if (path.startsWith(QLatin1String("//")) || (path.size() > 1 && path.at(1) == QLatin1Char(':')))
        return refused(outside);
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // This is tested on the raw parts before cleanPath, so "a/../b" is refused rather than folded
    // into "b".
    if (parts.contains(QLatin1String("..")))
        return refused(outside);
    if (path.startsWith(QLatin1Char('/'))) {
        // The appended "/" stops a root "/srv/backup" from matching "/srv/backupX/a.bak". Example:
        // "/srv/backup/2026/a.bak" becomes "2026/a.bak". An empty backupRoot would give the root
        // "/", which matches everything, hence the isEmpty test.
        const QString root = QDir::cleanPath(slashed(backupRoot)) + QLatin1Char('/');
        path = QDir::cleanPath(path);
        if (backupRoot.isEmpty() || !path.startsWith(root))
            return refused(outside);
        path = path.mid(root.size());
    } else if (parts.size() > 1 && parts.first().compare(QLatin1String("Backup"), Qt::CaseInsensitive) == 0) {
        // "Backup\\2026\\a.bak" becomes "2026/a.bak"; a lone "Backup" has one part and is kept as
        // a file name.
        path = parts.mid(1).join(QLatin1Char('/'));
    }
    QStringList kept = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    kept.removeAll(QStringLiteral("."));
    // A trailing "/" names a folder, not a file, and a name of only "." parts leaves nothing to
    // keep.
    if (kept.isEmpty() || path.endsWith(QLatin1Char('/')))
        return refused(QStringLiteral("没有给出备份文件名\nno backup file is named in %1").arg(written.trimmed()));
    return BackupName{kept.join(QLatin1Char('/')), QString()};
}

QString BackupName::outsideRefusal(const QString &written)
{
    return QStringLiteral("备份文件只能放在服务器的备份文件夹里\npath outside the backup folder: %1").arg(written.trimmed());
}

QString exitBackupName(const QString &databaseName)
{
    return QStringLiteral("AutoBackup_") + databaseName.trimmed() + QStringLiteral(".bak");
}

QString datedBackupName(const QString &databaseName, const QDate &day)
{
    // The day's eight digits follow the trimmed name directly; ".bak" is left to the save dialog.
    return databaseName.trimmed() + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("备份");
}

QString databaseOfBackupName(const QString &relative)
{
    // A database's name as the server takes it; the dated name's eight digits are the last before
    // "备份", so a name that ends in digits keeps them.
    static const QRegularExpression names(QStringLiteral("^(?:AutoBackup_(%1)\\.bak|(%1)[0-9]{8}备份(?:\\.bak)?)$")
                                              .arg(QLatin1String(kDatabaseNamePattern)),
                                          QRegularExpression::CaseInsensitiveOption);
    // Only the last path part is matched. At most one group captures and the other is empty, so
    // the sum is the name, or empty when nothing matched.
    const QRegularExpressionMatch match = names.match(relative.section(QLatin1Char('/'), -1));
    return match.captured(1) + match.captured(2);
}

bool isAccountSetTemplate(const QString &written)
{
    // The "/" before the name keeps "mysqldata/quorvaneDrugDB" from matching, and cleanPath folds
    // "./" parts first.
    const QString path = QDir::cleanPath(slashed(written));
    const QString name = QLatin1String(kAccountSetTemplate);
    return path.compare(name, Qt::CaseInsensitive) == 0
        || path.endsWith(QLatin1Char('/') + name, Qt::CaseInsensitive);
}

} // namespace qwn
