#include "os/HeldFiles.h"

#include <QByteArrayView>

#include <algorithm>
#include <cerrno>
#include <cstring>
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
bool isDatabaseFileName(const char *name)
{
    const QByteArrayView file(name);
    for (QByteArrayView suffix : {QByteArrayView(".db"), QByteArrayView(".db-wal"), QByteArrayView(".db-shm"),
                                  QByteArrayView(".db-journal")}) {
        if (file.size() > suffix.size() && file.last(suffix.size()).compare(suffix, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Read from the folders as they are now: a set created, restored or dropped since is counted as it is.
bool held(const struct stat &file)
{
    if (!S_ISREG(file.st_mode))
        return false;
    const std::lock_guard lock(g_mutex);
    for (const QByteArray &folder : g_folders) {
        DIR *dir = ::opendir(folder.constData());
        if (!dir)
            continue;
        bool found = false;
        while (const dirent *entry = ::readdir(dir)) {
            struct stat seen;
            if (isDatabaseFileName(entry->d_name) && ::fstatat(::dirfd(dir), entry->d_name, &seen, 0) == 0
                && seen.st_dev == file.st_dev && seen.st_ino == file.st_ino) {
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

bool isHeld(const QString &path)
{
    struct stat file;
    return ::stat(QFile::encodeName(path).constData(), &file) == 0 && held(file);
}

int open(const QString &path, int flags, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat file;
    if (::stat(name.constData(), &file) == 0 && held(file)) {
        errno = EBUSY;
        return -1;
    }
    const int fd = ::open(name.constData(), (flags & ~O_TRUNC) | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &file) == 0 && held(file)) {
        // The name was given to a held file between the look and the open: closing this
        // descriptor would give up the locks, so it stays open for the process's life.
        errno = EBUSY;
        return -1;
    }
    if ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool open(QFile &file, QIODevice::OpenMode mode, QString *why)
{
    const bool writing = mode.testFlag(QIODevice::WriteOnly);
    const int fd = open(file.fileName(), writing ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY);
    if (fd < 0) {
        if (why)
            *why = errno == EBUSY ? QStringLiteral("a database file the server has open")
                                  : QString::fromLocal8Bit(std::strerror(errno));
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

QString refusalText(const QString &shownName)
{
    return QStringLiteral("这个文件是服务器正在使用的数据库文件，不能作为备份\n%1 is a database file the server has open, under "
                          "this or another name: it is neither read nor written as a backup")
        .arg(shownName);
}

} // namespace qwn::HeldFiles
