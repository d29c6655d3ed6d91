#include "os/OwnFolder.h"
#include "os/HeldFiles.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qwn {

namespace {

// One of the user's own folders of parent, open and locked; -1 for anything else, or one that
// another holder has locked.
int openOwn(int parent, const char *name)
{
    // past the door: a folder the server makes for itself, opened as a folder only
    const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat seen;
    if (folder >= 0 && ::fstat(folder, &seen) == 0 && seen.st_uid == ::geteuid() && (seen.st_mode & 077) == 0
        && ::flock(folder, LOCK_EX | LOCK_NB) == 0)
        return folder;
    const int error = errno;
    if (folder >= 0)
        ::close(folder);
    errno = error;
    return -1;
}

// Whether the name in parent still leads to the folder.
bool names(int parent, const QByteArray &name, int folder)
{
    struct stat held, named;
    return ::fstat(folder, &held) == 0 && ::fstatat(parent, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Removes the folder's files, and the folder where its name still leads to it; the files' names.
QList<QByteArray> remove(int parent, const QByteArray &name, int folder)
{
    QList<QByteArray> files;
    if (DIR *dir = ::fdopendir(::dup(folder))) {
        while (const dirent *entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0
                && ::unlinkat(folder, entry->d_name, 0) == 0)
                files.append(entry->d_name);
        }
        ::closedir(dir);
    }
    if (names(parent, name, folder))
        ::unlinkat(parent, name.constData(), AT_REMOVEDIR);
    return files;
}

} // namespace

OwnFolder::OwnFolder(const QString &parent, const QByteArray &prefix)
    : m_parent(HeldFiles::open(parent, O_RDONLY | O_DIRECTORY))
{
    for (int tries = 0; m_parent >= 0 && m_folder < 0 && tries < 9; ++tries) {
        const QByteArray name = prefix + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
        if (::mkdirat(m_parent, name.constData(), 0700) != 0) {
            if (errno != EEXIST)
                break;
            continue; // somebody else's name: another
        }
        // Made here, and still what the name leads to once it is locked (another process's tidy-up
        // may have taken it before): else another name.
        m_folder = openOwn(m_parent, name.constData());
        if (m_folder >= 0 && names(m_parent, name, m_folder)) {
            m_name = name;
        } else if (m_folder >= 0) {
            ::close(m_folder);
            m_folder = -1;
        }
    }
    if (m_folder < 0 && m_parent >= 0) {
        const int error = errno;
        ::close(m_parent);
        m_parent = -1;
        errno = error;
    }
}

OwnFolder::~OwnFolder()
{
    if (m_folder < 0)
        return;
    remove(m_parent, m_name, m_folder);
    ::close(m_folder);
    ::close(m_parent);
}

QStringList OwnFolder::removeLeftovers(const QString &parent, const QByteArray &prefix)
{
    QStringList removed;
    const int dir = HeldFiles::open(parent, O_RDONLY | O_DIRECTORY);
    if (dir < 0)
        return removed;
    QList<QByteArray> leftovers; // read whole before any goes
    if (DIR *entries = ::fdopendir(::dup(dir))) {
        while (const dirent *entry = ::readdir(entries)) {
            if (QByteArrayView(entry->d_name).startsWith(prefix))
                leftovers.append(entry->d_name);
        }
        ::closedir(entries);
    }
    for (const QByteArray &name : std::as_const(leftovers)) {
        const int folder = openOwn(dir, name.constData());
        if (folder < 0)
            continue;
        for (const QByteArray &file : remove(dir, name, folder))
            removed.append(QFile::decodeName(name + '/' + file));
        ::close(folder);
    }
    ::close(dir);
    return removed;
}

} // namespace qwn
