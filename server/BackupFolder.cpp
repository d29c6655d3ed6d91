#include "server/BackupFolder.h"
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
#include <sys/stat.h>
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

// Another server writes the file: the lock of the file's fresh name (HeldFiles::Replacement), or
// SQLite's while an earlier server wrote pages into it. A held file is in use, and is not opened.
bool lockedElsewhere(const QString &path)
{
    const int fd = HeldFiles::open(path, O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return errno == EBUSY;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET; // the whole file, as far as it may ever grow
    const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// The names of sets in transit that earlier servers wrote in this folder.
constexpr char kTransferSuffix[] = ".transfer";

// SQLite's header of a file: its first 100 bytes; empty when it has fewer.
QByteArray header(int fd)
{
    QByteArray bytes(100, Qt::Uninitialized);
    return fd >= 0 && ::pread(fd, bytes.data(), size_t(bytes.size()), 0) == bytes.size() ? bytes : QByteArray();
}

bool isOurBackupHeader(const QByteArray &header)
{
    // The format text, the write version (1 = a rollback journal, no write-ahead log beside it)
    // and the application id at offset 68.
    return header.size() == 100 && header.startsWith("SQLite format 3") && header.at(18) == 1
        && qFromBigEndian<qint32>(header.constData() + 68) == DatabaseFiles::kApplicationId;
}

// What a name of the folder that could not be opened is refused with.
SqlError refusal(int error, const QString &shownName)
{
    switch (error) {
    case ENOENT:
        return SqlError(QStringLiteral("the backup file %1 does not exist").arg(shownName), QString());
    case EBUSY:
        return SqlError(HeldFiles::refusalText(shownName), QString());
    case ELOOP:
    case ENOTDIR:
        return SqlError(QStringLiteral("path outside the backup folder: %1").arg(shownName), QString());
    default:
        return SqlError(QStringLiteral("cannot read the backup file %1: %2").arg(shownName, HeldFiles::whyText(error)), QString());
    }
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
                           .arg(written.trimmed(), QLatin1String(HeldFiles::Replacement::kSuffix), QLatin1String(kTransferSuffix)),
                       QString());
    const QString path = m_root + QLatin1Char('/') + name.relative;
    QDir().mkpath(m_root);
    const QString real = resolved(path);
    const QString realRoot = resolved(m_root);
    const QString realData = resolved(m_dataFolder);
    // A link inside the folder may point anywhere: what counts is where the file really is. (The
    // name is looked at again, without following a link, when it is opened.)
    if (!within(real, realRoot) || real == realRoot || within(real, realData) || QFileInfo(path).isSymLink())
        throw SqlError(QStringLiteral("path outside the backup folder: %1").arg(written.trimmed()), QString());
    if (HeldFiles::isHeld(path))
        throw SqlError(HeldFiles::refusalText(written.trimmed()), QString());
    return name.relative;
}

BackupFolder::Target BackupFolder::target(const QString &written) const
{
    const QString relative = inside(written);
    const QString shown = written.trimmed();
    Target target;
    const int fd = HeldFiles::openBelow(m_root, relative, O_RDONLY);
    if (fd >= 0) {
        const QByteArray bytes = header(fd);
        ::close(fd);
        if (!isOurBackupHeader(bytes))
            throw SqlError(QStringLiteral("%1 exists and is not a backup of ours; it is left as it is").arg(shown), QString());
        target.replaces = true;
        target.replacedIdentity = DatabaseFiles::headerIdentity(bytes);
    } else if (errno != ENOENT) {
        throw refusal(errno, shown);
    }
    target.file = std::make_unique<HeldFiles::Replacement>(m_root, relative);
    QString why;
    if (!target.file->create(&why))
        throw SqlError(QStringLiteral("cannot write %1 in the backup folder: %2").arg(shown, why), QString());
    return target;
}

void BackupFolder::copySource(const QString &written, const QString &copy) const
{
    const QString shown = written.trimmed();
    const int from = isAccountSetTemplate(written) ? HeldFiles::open(m_template, O_RDONLY)
                                                   : HeldFiles::openBelow(m_root, inside(written), O_RDONLY);
    if (from < 0)
        throw refusal(errno, shown);
    struct stat seen;
    const bool file = ::fstat(from, &seen) == 0 && S_ISREG(seen.st_mode);
    const int to = file ? HeldFiles::open(copy, O_WRONLY | O_TRUNC) : -1;
    const bool copied = to >= 0 && HeldFiles::copy(from, to);
    const int error = errno;
    ::close(from);
    if (to >= 0)
        ::close(to);
    if (!file)
        throw refusal(ENOENT, shown);
    if (!copied)
        throw refusal(error, shown);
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
        if (isUnfinished(file) && !lockedElsewhere(file) && QFile::remove(file))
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
    return file.endsWith(QLatin1String(HeldFiles::Replacement::kSuffix), Qt::CaseInsensitive)
        || file.endsWith(QLatin1String(kTransferSuffix), Qt::CaseInsensitive);
}

bool BackupFolder::isOurBackup(const QString &path)
{
    const int fd = HeldFiles::open(path, O_RDONLY | O_NOFOLLOW);
    const bool ours = isOurBackupHeader(header(fd));
    if (fd >= 0)
        ::close(fd);
    return ours;
}

} // namespace qwn
