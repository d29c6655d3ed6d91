#include "os/HeldFiles.h"

#include <QByteArrayView>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qwn::HeldFiles {

namespace {

std::mutex g_mutex;
std::vector<QByteArray> g_folders; // one entry per server holding the folder

// A set's file, master.db, or the log, index or journal SQLite keeps beside one.
bool isDatabaseFileName(QByteArrayView file)
{
    for (QByteArrayView suffix : {QByteArrayView(".db"), QByteArrayView(".db-wal"), QByteArrayView(".db-shm"),
                                  QByteArrayView(".db-journal")}) {
        if (file.size() > suffix.size() && file.last(suffix.size()).compare(suffix, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

FileId idOf(const struct stat &file)
{
    return FileId{file.st_dev, file.st_ino};
}

// A descriptor closed when it goes: only one that names a file (O_PATH), a folder's, or one of a
// file known not to be held.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Whether a file of this name in the folder would be one of a held folder's database files: a new
// log or journal there would be read as the set's own.
bool heldName(int folder, QByteArrayView name)
{
    if (!isDatabaseFileName(name))
        return false;
    struct stat dir;
    if (::fstat(folder, &dir) != 0)
        return true; // cannot be told apart: refused
    const std::lock_guard lock(g_mutex);
    for (const QByteArray &held : g_folders) {
        struct stat seen;
        if (::stat(held.constData(), &seen) == 0 && seen.st_dev == dir.st_dev && seen.st_ino == dir.st_ino)
            return true;
    }
    return false;
}

// The file a descriptor names (O_PATH), opened for real: the file looked at is the file opened,
// whatever its name is meanwhile. The open itself never waits (on a pipe nobody writes, a line
// without its device, a file another program holds a lease on); a descriptor asked for without
// O_NONBLOCK is made a blocking one once it is open.
int reopen(int look, int flags)
{
    char name[32];
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", look);
    // past the door: the door itself: the file it has looked at, opened through its look
    const int fd = ::open(name, (flags & ~(O_CREAT | O_EXCL | O_TRUNC | O_NOFOLLOW)) | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 && !(flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// ::openat() through the door, for one part of a name in a folder; regularOnly: anything but a
// regular file is refused from the look, before any open.
int openAt(int folder, const char *name, int flags, mode_t mode, bool regularOnly = false)
{
    for (int tries = 0; tries < 3; ++tries) {
        // past the door: the door itself: its look, which names a file and opens nothing (O_PATH)
        const int look = ::openat(folder, name, O_PATH | O_CLOEXEC | (flags & O_NOFOLLOW));
        if (look < 0) {
            if (errno != ENOENT || !(flags & O_CREAT))
                return -1;
            if (heldName(folder, name)) {
                errno = EBUSY;
                return -1;
            }
            // past the door: the door itself; made here, exclusively, so no held file
            const int fd = ::openat(folder, name, flags | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd >= 0 || errno != EEXIST || (flags & O_EXCL))
                return fd;
            continue; // made meanwhile by someone else: looked at as any file that is there
        }
        const Descriptor looked(look);
        struct stat seen;
        if ((flags & O_CREAT) && (flags & O_EXCL)) {
            errno = EEXIST;
            return -1;
        }
        if (::fstat(look, &seen) != 0)
            return -1;
        if (S_ISLNK(seen.st_mode)) {
            errno = ELOOP;
            return -1;
        }
        if (regularOnly && !S_ISREG(seen.st_mode)) {
            errno = kNotARegularFile;
            return -1;
        }
        if (S_ISREG(seen.st_mode) && isHeld(idOf(seen))) {
            errno = EBUSY;
            return -1;
        }
        const int fd = reopen(look, flags);
        if (fd >= 0 && (flags & O_TRUNC) && S_ISREG(seen.st_mode) && ::ftruncate(fd, 0) != 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return -1;
        }
        return fd;
    }
    errno = EEXIST; // a name that stays a link to nothing
    return -1;
}

// The parts of a name relative to a folder; false for an empty part, "." or "..".
bool relativeParts(const QString &relative, QList<QByteArray> *parts)
{
    *parts = QFile::encodeName(relative).split('/');
    return std::none_of(parts->cbegin(), parts->cend(),
                        [](const QByteArray &part) { return part.isEmpty() || part == "." || part == ".."; });
}

// The folder that holds the last part of a relative name below a folder (O_PATH), reached without
// following a link; its folders made on the way when asked.
int folderOf(const QString &folder, const QList<QByteArray> &parts, bool make)
{
    // past the door: the door itself: a folder on the way, named only (O_PATH)
    int dir = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (qsizetype i = 0; dir >= 0 && i + 1 < parts.size(); ++i) {
        const char *part = parts.at(i).constData();
        if (make && ::mkdirat(dir, part, 0777) != 0 && errno != EEXIST) {
            ::close(dir);
            return -1;
        }
        // past the door: the door itself: a folder on the way, named only (O_PATH)
        const int next = ::openat(dir, part, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        ::close(dir);
        errno = error;
        dir = next;
    }
    return dir;
}

void syncFolder(int folder)
{
    // past the door: the door itself: a folder, opened only to be flushed
    const Descriptor dir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

} // namespace

void hold(const QString &dataFolder)
{
    const std::lock_guard lock(g_mutex);
    g_folders.push_back(QFile::encodeName(dataFolder));
}

void release(const QString &dataFolder)
{
    const std::lock_guard lock(g_mutex);
    const auto it = std::find(g_folders.begin(), g_folders.end(), QFile::encodeName(dataFolder));
    if (it != g_folders.end())
        g_folders.erase(it);
}

// Read from the folders as they are now: a set created, restored or dropped since is counted as it is.
bool isHeld(const FileId &file)
{
    const std::lock_guard lock(g_mutex);
    for (const QByteArray &folder : g_folders) {
        DIR *dir = ::opendir(folder.constData());
        if (!dir)
            continue;
        bool found = false;
        while (const dirent *entry = ::readdir(dir)) {
            struct stat seen;
            if (isDatabaseFileName(entry->d_name) && ::fstatat(::dirfd(dir), entry->d_name, &seen, 0) == 0
                && seen.st_dev == file.device && seen.st_ino == file.inode) {
                found = true;
                break;
            }
        }
        ::closedir(dir);
        if (found)
            return true;
    }
    return false;
}

bool isHeld(const QString &path)
{
    struct stat file;
    return ::stat(QFile::encodeName(path).constData(), &file) == 0 && S_ISREG(file.st_mode) && isHeld(idOf(file));
}

int open(const QString &path, int flags, mode_t mode)
{
    QByteArray name = QFile::encodeName(path);
    while (name.size() > 1 && name.endsWith('/'))
        name.chop(1);
    const qsizetype slash = name.lastIndexOf('/');
    const QByteArray last = name.mid(slash + 1);
    if (last.isEmpty())
        return openAt(AT_FDCWD, name.constData(), flags, mode);
    // The folder as the path leads to it, so that a new file's name is weighed in its folder.
    // past the door: the door itself: a folder, named only (O_PATH)
    const Descriptor folder(::open(slash < 0 ? "." : slash == 0 ? "/" : name.left(slash).constData(),
                                   O_PATH | O_DIRECTORY | O_CLOEXEC));
    return folder.get() < 0 ? -1 : openAt(folder.get(), last.constData(), flags, mode);
}

bool open(QFile &file, QIODevice::OpenMode mode, QString *why)
{
    const bool writing = mode.testFlag(QIODevice::WriteOnly);
    const int fd = open(file.fileName(), writing ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY);
    if (fd < 0) {
        if (why)
            *why = whyText(errno);
        return false;
    }
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (why)
            *why = file.errorString();
        return false;
    }
    return true;
}

int openBelow(const QString &folder, const QString &relative, int flags, mode_t mode)
{
    QList<QByteArray> parts;
    if (!relativeParts(relative, &parts)) {
        errno = EINVAL;
        return -1;
    }
    const Descriptor dir(folderOf(folder, parts, false));
    return dir.get() < 0 ? -1 : openAt(dir.get(), parts.last().constData(), flags | O_NOFOLLOW, mode, true);
}

bool copy(int from, int to, qint64 bytes)
{
    qint64 left = bytes < 0 ? std::numeric_limits<qint64>::max() : bytes;
    const auto chunk = [&left](qint64 most) { return size_t(std::min(left, most)); };
    // In the kernel where it can (a copy on the disk itself, where the file system shares blocks).
    while (left > 0) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, chunk(qint64(1) << 30), 0);
        if (copied == 0)
            return true;
        if (copied > 0) {
            left -= copied;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return false;
        break; // files it cannot copy between: read and written below, from where it stopped
    }
    std::vector<char> buffer(size_t(1) << 20);
    while (left > 0) {
        const ssize_t read = ::read(from, buffer.data(), chunk(qint64(buffer.size())));
        if (read == 0)
            return true;
        if (read < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t done = 0; done < read;) {
            const ssize_t written = ::write(to, buffer.data() + done, size_t(read - done));
            if (written < 0 && errno != EINTR)
                return false;
            done += std::max<ssize_t>(written, 0);
        }
        left -= read;
    }
    return true;
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *why, mode_t mode)
{
    int error = 0;
    {
        Replacement file(path);
        if (mode)
            file.setMode(mode);
        bool written = file.create(why);
        for (qsizetype done = 0; written && done < bytes.size();) {
            const ssize_t wrote = ::write(file.handle(), bytes.constData() + done, size_t(bytes.size() - done));
            if (wrote < 0 && errno != EINTR) {
                if (why)
                    *why = whyText(errno);
                written = false;
            }
            done += std::max<ssize_t>(wrote, 0);
        }
        written = written && file.commit(why);
        error = written ? 0 : errno;
    } // a fresh file that was not committed goes here
    errno = error;
    return error == 0;
}

QString whyText(int error)
{
    switch (error) {
    case EBUSY:
        return QStringLiteral("a database file the server has open");
    case ELOOP:
        return QStringLiteral("a symbolic link");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString refusalText(const QString &shownName)
{
    return QStringLiteral("这个文件是服务器正在使用的数据库文件，不能作为备份\n%1 is a database file the server has open, under "
                          "this or another name: it is neither read nor written as a backup")
        .arg(shownName);
}

QString pickedFileText(const QString &path)
{
    return QStringLiteral("%1 是服务器正在使用的帐套数据库文件，不能读取或覆盖，请另选一个文件").arg(QDir::toNativeSeparators(path));
}

Replacement::Replacement(const QString &folder, const QString &relative) : m_folder(folder), m_relative(relative)
{
}

Replacement::Replacement(const QString &path) : m_folder(QFileInfo(path).absolutePath()), m_relative(QFileInfo(path).fileName())
{
}

Replacement::~Replacement()
{
    if (m_file >= 0)
        ::close(m_file); // the fresh file: made here, no held file
    if (!m_fresh.isEmpty())
        ::unlinkat(m_dir, m_fresh.constData(), 0);
    if (m_dir >= 0)
        ::close(m_dir);
}

bool Replacement::failed(QString *why, int error)
{
    if (error)
        errno = error;
    if (why)
        *why = whyText(errno);
    return false;
}

bool Replacement::create(QString *why)
{
    QList<QByteArray> parts;
    if (!relativeParts(m_relative, &parts))
        return failed(why, EINVAL);
    m_name = parts.last();
    m_dir = folderOf(m_folder, parts, true);
    if (m_dir < 0)
        return failed(why);
    // The target as it is now: a held file is refused under any name (a link is replaced itself).
    // past the door: the door itself: its look at the target (O_PATH)
    const Descriptor look(::openat(m_dir, m_name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat seen;
    if (look.get() < 0 && errno != ENOENT)
        return failed(why);
    if (look.get() >= 0 && ::fstat(look.get(), &seen) != 0)
        return failed(why);
    if (look.get() >= 0 && S_ISDIR(seen.st_mode))
        return failed(why, EISDIR);
    if ((look.get() >= 0 && S_ISREG(seen.st_mode) && isHeld(idOf(seen))) || heldName(m_dir, m_name))
        return failed(why, EBUSY);
    if (!m_modeAsked && look.get() >= 0 && S_ISREG(seen.st_mode))
        m_mode = seen.st_mode & 07777;
    // Made with its permissions (the umask may only narrow them), so that nobody the file is not
    // for opens it under its fresh name before they are set: a descriptor opened then would read,
    // or write, whatever the file is given later.
    const mode_t made = m_mode ? m_mode & 0777 : 0666;
    for (int tries = 0; m_file < 0; ++tries) {
        const QByteArray fresh = m_name + '.' + QByteArray::number(QRandomGenerator::system()->generate(), 36) + kSuffix;
        // past the door: the door itself: the fresh file, made here exclusively, so no held file
        m_file = ::openat(m_dir, fresh.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, made);
        if (m_file >= 0)
            m_fresh = fresh;
        else if (errno != EEXIST || tries == 8)
            return failed(why);
    }
    if (m_mode)
        ::fchmod(m_file, m_mode);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET; // the whole file
    ::fcntl(m_file, F_OFD_SETLK, &lock);
    return true;
}

void Replacement::setMode(mode_t mode)
{
    m_mode = mode;
    m_modeAsked = true;
    if (m_file >= 0)
        ::fchmod(m_file, m_mode);
}

bool Replacement::commit(QString *why)
{
    if (m_fresh.isEmpty())
        return failed(why, EBADF);
    if (m_file >= 0 && ::fsync(m_file) != 0)
        return failed(why);
    if (::renameat(m_dir, m_fresh.constData(), m_dir, m_name.constData()) != 0)
        return failed(why);
    m_fresh.clear();
    syncFolder(m_dir);
    return true;
}

bool Replacement::place(const QString &finished, QString *why)
{
    if (m_fresh.isEmpty())
        return failed(why, EBADF);
    const Descriptor from(HeldFiles::open(finished, O_RDONLY | O_NOFOLLOW));
    if (from.get() < 0 || ::fsync(from.get()) != 0)
        return failed(why);
    // Its permissions before it has a name in the target's folder, where its file system keeps
    // any: one that keeps no Unix modes (a stick, a share) refuses the change, and the file has
    // what that file system gives every file.
    if (m_mode && ::fchmod(from.get(), m_mode) != 0 && errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP)
        return failed(why);
    if (::renameat(AT_FDCWD, QFile::encodeName(finished).constData(), m_dir, m_fresh.constData()) == 0) {
        ::close(m_file); // what stood under the fresh name is gone; the moved file is on the disk
        m_file = -1;
    } else if (errno != EXDEV || !copy(from.get(), m_file)) {
        return failed(why);
    }
    return commit(why);
}

} // namespace qwn::HeldFiles
