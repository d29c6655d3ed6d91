#include "server/sql/SetReadAhead.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

namespace qwn {

namespace {

std::mutex g_mutex;
std::set<std::pair<dev_t, ino_t>> g_readAhead; // the files asked for already
// The system is asked for a step at a time: one request for a whole large file would hold the
// file's cache for as long as it takes to ask for every page.
constexpr off_t kStep = 16 << 20;

} // namespace

void readSetAhead(const QString &path, qint64 bytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat seen;
    if (bytes <= 0 || ::stat(name.constData(), &seen) != 0 || !S_ISREG(seen.st_mode) || seen.st_size == 0)
        return;
    {
        std::lock_guard lock(g_mutex);
        if (!g_readAhead.insert({seen.st_dev, seen.st_ino}).second)
            return;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    const off_t end = std::min<off_t>(seen.st_size, off_t(bytes));
    try {
        std::thread([fd, end] {
            for (off_t at = 0; at < end; at += kStep)
                ::posix_fadvise(fd, at, std::min(kStep, end - at), POSIX_FADV_WILLNEED);
            ::close(fd);
        }).detach();
    } catch (const std::system_error &) {
        ::close(fd); // no thread to spare: the set is read as its lists ask for it
    }
}

} // namespace qwn
