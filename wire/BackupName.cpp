#include "wire/BackupName.h"

#include <QDir>
#include <QStringList>

namespace qwn {

namespace {

QString slashed(const QString &written)
{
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
    const QString outside = QStringLiteral("path outside the backup folder: %1").arg(written.trimmed());
    if (path.isEmpty())
        return refused(QStringLiteral("no backup file is named"));
    if (path.startsWith(QLatin1String("//")) || (path.size() > 1 && path.at(1) == QLatin1Char(':')))
        return refused(outside);
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.contains(QLatin1String("..")))
        return refused(outside);
    if (path.startsWith(QLatin1Char('/'))) {
        const QString root = QDir::cleanPath(slashed(backupRoot)) + QLatin1Char('/');
        path = QDir::cleanPath(path);
        if (backupRoot.isEmpty() || !path.startsWith(root))
            return refused(outside);
        path = path.mid(root.size());
    } else if (parts.size() > 1 && parts.first().compare(QLatin1String("Backup"), Qt::CaseInsensitive) == 0) {
        path = parts.mid(1).join(QLatin1Char('/'));
    }
    QStringList kept = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    kept.removeAll(QStringLiteral("."));
    if (kept.isEmpty() || path.endsWith(QLatin1Char('/')))
        return refused(QStringLiteral("no backup file is named in %1").arg(written.trimmed()));
    return BackupName{kept.join(QLatin1Char('/')), QString()};
}

bool isAccountSetTemplate(const QString &written)
{
    const QString path = QDir::cleanPath(slashed(written));
    const QString name = QLatin1String(kAccountSetTemplate);
    return path.compare(name, Qt::CaseInsensitive) == 0
        || path.endsWith(QLatin1Char('/') + name, Qt::CaseInsensitive);
}

} // namespace qwn
