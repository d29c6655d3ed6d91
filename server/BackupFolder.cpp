#include "server/BackupFolder.h"
#include "server/sql/DatabaseFiles.h"
#include "server/sql/DescriptorFolder.h"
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
// The start of a work folder's name (a hidden folder: the file dialogs do not show it).
constexpr char kWorkFolderPrefix[] = ".qwn6100-work-";

bool isWorkFolderName(QStringView name)
{
    return name.startsWith(QLatin1String(kWorkFolderPrefix), Qt::CaseInsensitive);
}

SqlError damaged(const QString &shownName, qint64 size, qint64 stated)
{
    return SqlError(QStringLiteral("备份文件不完整或已损坏\nthe backup file %1 is %2 bytes long, where its header states %3 bytes: "
                                   "it is damaged or not a backup")
                        .arg(shownName)
                        .arg(size)
                        .arg(stated),
                    QString());
}

// What a name of the folder that could not be opened is refused with.
SqlError refusal(int error, const QString &shownName)
{
    switch (error) {
    case ENOENT:
        return SqlError(QStringLiteral("备份文件不存在\nthe backup file %1 does not exist").arg(shownName), QString());
    case EBUSY:
        return SqlError(HeldFiles::refusalText(shownName), QString());
    case ELOOP:
    case ENOTDIR:
        return SqlError(BackupName::outsideRefusal(shownName), QString());
    case HeldFiles::kNotARegularFile:
        return SqlError(QStringLiteral("这个名字不是一个普通文件，不能作为备份\n%1 is not a regular file (a folder, a pipe or a "
                                       "device): it is not opened as a backup")
                            .arg(shownName),
                        QString());
    default:
        return SqlError(QStringLiteral("不能读取备份文件\ncannot read the backup file %1: %2").arg(shownName, HeldFiles::whyText(error)),
                        QString());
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
        throw SqlError(BackupName::outsideRefusal(written), QString());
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
        const QByteArray bytes = DatabaseFiles::fileHeader(fd);
        ::close(fd);
        if (!isOurBackupHeader(bytes))
            throw SqlError(QStringLiteral("这个文件名已有一个不是帐套备份的文件，它不会被覆盖，请换一个文件名\n%1 exists and is not a "
                                          "backup of ours; it is left as it is")
                               .arg(shown),
                           QString());
        target.replaces = true;
        target.replacedIdentity = DatabaseFiles::headerIdentity(bytes);
    } else if (errno != ENOENT) {
        throw refusal(errno, shown);
    }
    target.file = std::make_unique<HeldFiles::Replacement>(m_root, relative);
    target.file->setMode(0600); // from the fresh name's first moment, which another user may watch for
    QString why;
    if (!target.file->create(&why))
        throw SqlError((DatabaseFiles::isNoRoom(errno) ? DatabaseFiles::backupDiskFullText() : QStringLiteral("不能在备份文件夹里写入备份文件"))
                           + QStringLiteral("\ncannot write %1 in the backup folder: %2").arg(shown, why),
                       QString());
    return target;
}

BackupFolder::WorkFolder::WorkFolder(const BackupFolder &folder, qint64 setBytes)
    : m_folder(folder.m_root, kWorkFolderPrefix)
{
    if (m_folder.isValid())
        return;
    if (DatabaseFiles::isNoRoom(errno))
        throw SqlError(DatabaseFiles::backupDiskFullText() + QStringLiteral("\nno room for the server's work folder in the backup folder"),
                       QString());
    // The backup folder cannot give the server a folder of its own: the backup is written where the
    // server's own files are, as long as that disk has room for it, and copied into its place.
    PrivateFolder::requireRoom(folder.m_dataFolder, setBytes, QStringLiteral("the backup"));
    m_onDataDisk.emplace(folder.m_dataFolder, QStringLiteral("backup"));
}

QString BackupFolder::WorkFolder::file() const
{
    return m_onDataDisk ? m_onDataDisk->path() : DescriptorFolder::path(m_folder.descriptor(), QStringLiteral("backup"));
}

QString BackupFolder::WorkFolder::diskFullText() const
{
    return m_onDataDisk ? DatabaseFiles::dataDiskFullText() : DatabaseFiles::backupDiskFullText();
}

BackupFolder::Source::Source(const BackupFolder &folder, const QString &written)
    : m_shown(written.trimmed())
{
    // The template beside the program is opened as its path leads (it may be installed as a link).
    m_fd = isAccountSetTemplate(written) ? HeldFiles::open(folder.m_template, O_RDONLY)
                                         : HeldFiles::openBelow(folder.m_root, folder.inside(written), O_RDONLY);
    if (m_fd < 0)
        throw refusal(errno, m_shown);
    struct stat seen = {};
    const bool looked = ::fstat(m_fd, &seen) == 0;
    if (!looked || !S_ISREG(seen.st_mode)) {
        const int error = looked ? HeldFiles::kNotARegularFile : errno;
        ::close(m_fd);
        throw refusal(error, m_shown);
    }
    m_size = seen.st_size;
    m_ownedByServer = seen.st_uid == ::geteuid();
    m_header = DatabaseFiles::fileHeader(m_fd);
    const qint64 stated = DatabaseFiles::headerFileSize(m_header);
    try {
        if (stated < 0)
            throw SqlError(DatabaseFiles::notABackupText(m_shown), QString());
        if (stated != m_size)
            throw damaged(m_shown, m_size, stated);
        // A file of holes takes no room where it lies but all of it in its copy.
        PrivateFolder::requireRoom(folder.m_dataFolder, m_size, m_shown);
    } catch (const SqlError &) {
        ::close(m_fd);
        throw;
    }
}

BackupFolder::Source::~Source()
{
    ::close(m_fd);
}

void BackupFolder::Source::copyTo(const QString &copy) const
{
    // From the start (the header was read without moving the descriptor), no further than the
    // size that was weighed, whatever the file grows to meanwhile.
    const int to = HeldFiles::open(copy, O_WRONLY | O_TRUNC);
    const bool copied = to >= 0 && HeldFiles::copy(m_fd, to, m_size);
    const int error = errno;
    struct stat written = {};
    if (to >= 0) {
        ::fstat(to, &written);
        ::close(to);
    }
    if (!copied && DatabaseFiles::isNoRoom(error))
        throw SqlError(QStringLiteral("%1\nno room on the data folder's disk for a copy of the backup file %2 (%3 MB)")
                           .arg(DatabaseFiles::dataDiskFullText(), m_shown)
                           .arg((m_size + (1 << 20) - 1) >> 20),
                       QString());
    if (!copied)
        throw refusal(error, m_shown);
    if (written.st_size != m_size) // cut short while it was read
        throw damaged(m_shown, written.st_size, m_size);
}

QStringList BackupFolder::files() const
{
    QStringList names;
    const QDir root(m_root);
    QDirIterator it(m_root, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = root.relativeFilePath(file);
        if (!isUnfinished(relative) && !HeldFiles::isHeld(file))
            names.append(relative);
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

QStringList BackupFolder::removeUnfinished() const
{
    // The work folders first: one another server works in is locked, and left alone.
    QStringList removed = OwnFolder::removeLeftovers(m_root, kWorkFolderPrefix);
    const QDir root(m_root);
    QDirIterator it(m_root, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = root.relativeFilePath(file);
        if (isUnfinished(relative) && !isWorkFolderName(relative) && !lockedElsewhere(file) && QFile::remove(file))
            removed.append(relative);
    }
    return removed;
}

bool BackupFolder::isUnfinished(const QString &name)
{
    if (isWorkFolderName(name))
        return true;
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

bool BackupFolder::isOurBackupHeader(const QByteArray &header)
{
    // The format text, the write version (1 = a rollback journal, no write-ahead log beside it)
    // and the application id at offset 68.
    return header.size() == 100 && header.startsWith("SQLite format 3") && header.at(18) == 1
        && qFromBigEndian<qint32>(header.constData() + 68) == DatabaseFiles::kApplicationId;
}

bool BackupFolder::isOurBackup(const QString &path)
{
    return isOurBackupHeader(DatabaseFiles::fileHeader(path));
}

} // namespace qwn
