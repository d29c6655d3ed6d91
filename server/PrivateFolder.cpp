/*
 * Manages the server's private folder inside the data folder. prepare creates it or takes over a
 * leftover one and empties it. requireRoom refuses work the data disk cannot hold. File reserves a
 * new, uniquely named empty file in the folder and deletes it when the File is destroyed.
 */
#include "server/PrivateFolder.h"
#include "os/HeldFiles.h"
#include "server/sql/DatabaseFiles.h"
#include "server/sql/SqlError.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace qwn {

QString PrivateFolder::path(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral(".qwn6100-private"));
}

bool PrivateFolder::prepare(const QString &dataFolder, QString *error)
{
    const QString folder = path(dataFolder);
    const QByteArray name = QFile::encodeName(folder);
    struct stat seen;
    // The steps run in order. mkdir with mode 0700 tolerates only EEXIST. lstat, which does not
    // follow a link, must then show a directory owned by the effective user. Finally chmod resets
    // the mode to 0700 in case an existing folder had a wider one.
    if ((::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) || ::lstat(name.constData(), &seen) != 0 || !S_ISDIR(seen.st_mode)
        || seen.st_uid != ::geteuid() || ::chmod(name.constData(), 0700) != 0) {
        *error = QStringLiteral("the server's own folder %1 cannot be made, or its name is taken by something that is not the "
                                "server's own folder; move that away")
                     .arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // What a server stopped in the middle of its work left.
    const QDir dir(folder);
    // Clears files, hidden ones included, but leaves any subfolder in place.
    for (const QString &file : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(dir.filePath(file));
    return true;
}

void PrivateFolder::requireRoom(const QString &dataFolder, qint64 bytes, const QString &shownName)
{
    struct statvfs disk;
    // A failed statvfs returns without a check rather than refusing the work.
    if (::statvfs(QFile::encodeName(dataFolder).constData(), &disk) != 0)
        return; // not told: the write itself will say so
    // f_bavail is the free block count available to an unprivileged process, and f_frsize is the
    // block size.
    const qint64 free = qint64(disk.f_bavail) * qint64(disk.f_frsize);
    if (bytes <= free)
        return;
    // The need is rounded up while the free space is rounded down. For example, 1048577 bytes
    // shows as 2 MB needed, and 1048575 bytes free shows as 0 MB.
    const auto megabytes = [](qint64 size) { return (size + (1 << 20) - 1) >> 20; };
    throw SqlError(QStringLiteral("%1\n%2 needs %3 MB on the data folder's disk, which has %4 MB free")
                       .arg(DatabaseFiles::dataDiskFullText(), shownName)
                       .arg(megabytes(bytes))
                       .arg(free >> 20),
                   QString());
}

PrivateFolder::File::File(const QString &dataFolder, const QString &kind, const QString &statement)
{
    const QString folder = PrivateFolder::path(dataFolder);
    // Each try uses a random base-36 name, and O_EXCL makes an existing name fail with EEXIST,
    // which triggers the next try. Any other error, or a clash on the ninth try (tries == 8),
    // throws.
    for (int tries = 0; m_path.isEmpty(); ++tries) {
        const QString name = QStringLiteral("%1/%2-%3").arg(folder, kind, QString::number(QRandomGenerator::system()->generate(), 36));
        const int fd = HeldFiles::open(name, O_WRONLY | O_CREAT | O_EXCL, 0600);
        // The descriptor is closed at once; the empty file only reserves the name for the work
        // that follows.
        if (fd >= 0) {
            ::close(fd);
            m_path = name;
        } else if (errno != EEXIST || tries == 8) {
            throw SqlError(QStringLiteral("cannot create a file in the server's own folder: %1").arg(HeldFiles::whyText(errno)), statement);
        }
    }
}

PrivateFolder::File::~File()
{
    // The result of the removal is not checked.
    QFile::remove(m_path);
}

} // namespace qwn
