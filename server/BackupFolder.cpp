#include "server/BackupFolder.h"
#include "os/HeldFiles.h"
#include "server/DataTransfer.h"
#include "server/sql/DatabaseFiles.h"
#include "server/sql/SqlError.h"
#include "wire/BackupName.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qwn {

namespace {

// The real path of a file that may not exist yet: its nearest existing folder resolved, the rest
// appended.
QString resolved(const QString &path)
{
    QFileInfo info(path);
    QStringList rest;
    while (!info.exists() && !info.isSymLink()) {
        rest.prepend(info.fileName());
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            break;
        info = QFileInfo(parent);
    }
    QString real = info.canonicalFilePath();
    if (real.isEmpty())
        real = info.absoluteFilePath();
    for (const QString &part : rest)
        real += QLatin1Char('/') + part;
    return real;
}

bool within(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// Another program holds a lock on the file: SQLite's, while it writes pages into it. A held file
// is in use, and is not opened.
bool lockedElsewhere(const QString &path)
{
    const int fd = HeldFiles::open(path, O_RDONLY);
    if (fd < 0)
        return errno == EBUSY;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET; // the whole file, as far as it may ever grow
    const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

} // namespace

BackupFolder::BackupFolder(const QString &root, const QString &dataFolder, const QString &templateFile)
    : m_root(QDir::cleanPath(QDir(root).absolutePath())), m_dataFolder(dataFolder), m_template(templateFile)
{
}

bool BackupFolder::overlapsDataFolder() const
{
    const QString root = resolved(m_root);
    const QString data = resolved(m_dataFolder);
    return within(root, data) || within(data, root);
}

QString BackupFolder::inside(const QString &written) const
{
    const BackupName name = BackupName::parse(written, m_root);
    if (!name.ok())
        throw SqlError(name.refusal, QString());
    if (isUnfinished(name.relative))
        throw SqlError(QStringLiteral("这个文件名留给未完成的备份，请换一个文件名\n%1: names ending in %2 or %3 are those of "
                                      "unfinished files, which the backup list leaves out")
                           .arg(written.trimmed(), QLatin1String(DatabaseFiles::kUnfinishedSuffix),
                                QLatin1String(TransferFile::kSuffix)),
                       QString());
    const QString path = m_root + QLatin1Char('/') + name.relative;
    QDir().mkpath(m_root);
    const QString real = resolved(path);
    const QString realRoot = resolved(m_root);
    const QString realData = resolved(m_dataFolder);
    // A link inside the folder may point anywhere: what counts is where the file really is.
    if (!within(real, realRoot) || real == realRoot || within(real, realData) || QFileInfo(path).isSymLink())
        throw SqlError(QStringLiteral("path outside the backup folder: %1").arg(written.trimmed()), QString());
    if (HeldFiles::isHeld(path))
        throw SqlError(HeldFiles::refusalText(written.trimmed()), QString());
    return path;
}

QString BackupFolder::target(const QString &written) const
{
    const QString path = inside(written);
    const QFileInfo info(path);
    if (info.exists() && (!info.isFile() || !isOurBackup(path)))
        throw SqlError(QStringLiteral("%1 exists and is not a backup of ours; it is left as it is").arg(written.trimmed()), QString());
    if (!QDir().mkpath(info.absolutePath()))
        throw SqlError(QStringLiteral("cannot create the folder of %1 in the backup folder").arg(written.trimmed()), QString());
    return path;
}

QString BackupFolder::source(const QString &written) const
{
    if (isAccountSetTemplate(written))
        return m_template;
    const QString path = inside(written);
    if (!QFileInfo(path).isFile())
        throw SqlError(QStringLiteral("the backup file %1 does not exist").arg(written.trimmed()), QString());
    return path;
}

QStringList BackupFolder::files() const
{
    QStringList names;
    const QDir root(m_root);
    QDirIterator it(m_root, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!isUnfinished(file) && !HeldFiles::isHeld(file))
            names.append(root.relativeFilePath(file));
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

QStringList BackupFolder::removeUnfinished() const
{
    QStringList removed;
    const QDir root(m_root);
    QDirIterator it(m_root, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // A copy between servers stays: it is read chunk by chunk, with no lock to tell it is in use.
        if (isUnfinished(file) && !file.endsWith(QLatin1String(TransferFile::kSuffix)) && !lockedElsewhere(file)
            && QFile::remove(file))
            removed.append(root.relativeFilePath(file));
    }
    return removed;
}

bool BackupFolder::isUnfinished(const QString &name)
{
    QStringView file(name);
    for (QStringView journal : {u"-journal", u"-wal", u"-shm"}) {
        if (file.endsWith(journal, Qt::CaseInsensitive)) {
            file.chop(journal.size());
            break;
        }
    }
    return file.endsWith(QLatin1String(DatabaseFiles::kUnfinishedSuffix), Qt::CaseInsensitive)
        || file.endsWith(QLatin1String(TransferFile::kSuffix), Qt::CaseInsensitive);
}

bool BackupFolder::isOurBackup(const QString &path)
{
    QFile file(path);
    if (!HeldFiles::open(file, QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(100);
    // SQLite's header: the format text, the write version (1 = a rollback journal, no
    // write-ahead log beside it) and the application id at offset 68.
    return header.size() == 100 && header.startsWith("SQLite format 3") && header.at(18) == 1
        && qFromBigEndian<qint32>(header.constData() + 68) == DatabaseFiles::kApplicationId;
}

} // namespace qwn
