/*
 * Holds a non-blocking exclusive flock on a lock file inside the data folder, creating the file
 * when needed, and keeps its descriptor until release() or destruction; acquire() releases any
 * earlier lock first, so one object locks one folder at a time.
 */
#include "server/DataFolderLock.h"
#include "os/HeldFiles.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qwn {

DataFolderLock::~DataFolderLock()
{
    release();
}

bool DataFolderLock::acquire(const QString &folder, QString *error)
{
    release();
    const QString path = QDir(folder).filePath(QStringLiteral(".qwn6100-server.lock"));
    const int fd = HeldFiles::open(path, O_RDWR | O_CREAT, 0644);
    if (fd < 0) {
        *error = QStringLiteral("cannot open the lock file %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Non-blocking: a second server fails at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        *error = QStringLiteral("the data folder %1 is already used by another server").arg(folder);
        return false;
    }
    m_fd = fd;
    return true;
}

void DataFolderLock::release()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        // Resetting to -1 makes a later release() or the destructor do nothing.
        m_fd = -1;
    }
}

} // namespace qwn
