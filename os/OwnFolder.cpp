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

// Whether the folder is the user's and for nobody else. A file system that keeps no Unix modes
// (a stick's exFAT or FAT, a share) shows a folder the process made as every user's (0777, 0755)
// or as the mount's owner's, and cannot give it to the process alone.
bool isOwn(int folder)
{
    struct stat seen;
    return ::fstat(folder, &seen) == 0 && S_ISDIR(seen.st_mode) && seen.st_uid == ::geteuid() && (seen.st_mode & 077) == 0;
}

// A folder of parent, open without following a link; -1 with errno for anything else.
int openFolder(int parent, const char *name)
{
    // past the door: a folder the server makes for itself, opened as a folder only
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Locks the open folder for this holder; false with errno (EWOULDBLOCK: another holder has it).
bool lock(int folder)
{
    return ::flock(folder, LOCK_EX | LOCK_NB) == 0;
}

void closeKeepingErrno(int fd)
{
    const int error = errno;
    ::close(fd);
    errno = error;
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
        const int folder = openFolder(m_parent, name.constData());
        if (folder < 0) {
            if (errno == ENOENT)
                continue; // another process's tidy-up took it: another name
            const int error = errno;
            ::unlinkat(m_parent, name.constData(), AT_REMOVEDIR);
            errno = error;
            break;
        }
        if (!names(m_parent, name, folder)) {
            ::close(folder); // taken and replaced meanwhile: another name
            continue;
        }
        // A folder that cannot be the process's alone, or cannot be locked against a tidy-up, is
        // of no use: it goes at once, as it came, and no other name would fare better.
        const bool own = isOwn(folder);
        if (!own || !lock(folder)) {
            const int error = own ? errno : EPERM;
            if (error == EWOULDBLOCK) {
                ::close(folder); // another process's tidy-up holds it, and removes it
                continue;
            }
            if (names(m_parent, name, folder))
                ::unlinkat(m_parent, name.constData(), AT_REMOVEDIR);
            ::close(folder);
            errno = error;
            break;
        }
        // Still what the name leads to once it is locked (a tidy-up may have taken it before).
        if (names(m_parent, name, folder)) {
            m_folder = folder;
            m_name = name;
        } else {
            ::close(folder);
        }
    }
    if (m_folder < 0 && m_parent >= 0) {
        closeKeepingErrno(m_parent);
        m_parent = -1;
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
        const int folder = openFolder(dir, name.constData());
        if (folder < 0)
            continue;
        if (lock(folder)) { // else another holder works in it
            if (isOwn(folder)) {
                for (const QByteArray &file : remove(dir, name, folder))
                    removed.append(QFile::decodeName(name + '/' + file));
            } else if (names(dir, name, folder)) {
                // One made where no folder can be the process's alone (a disk without modes),
                // which nothing was written in: removed only while it is empty.
                ::unlinkat(dir, name.constData(), AT_REMOVEDIR);
            }
        }
        ::close(folder);
    }
    ::close(dir);
    return removed;
}

} // namespace qwn
