#include "server/sql/SetReadAhead.h"

#include <QFile>

#include <sqlite3.h>

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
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
constexpr sqlite3_int64 kStep = 16 << 20;

// The file as SQLite's file system opens it for a connection. SQLite keeps one record of each
// file's locks in the process and closes a descriptor of a file that the process holds locks on
// only once it holds none, so this descriptor leaves the sessions' locks as they are.
class SetFile
{
public:
    SetFile(sqlite3_vfs *vfs, const QByteArray &path) : m_storage(std::make_unique<char[]>(size_t(vfs->szOsFile)))
    {
        m_file = reinterpret_cast<sqlite3_file *>(m_storage.get());
        // The name a connection opens: a link's target (the file system opens no link itself, and
        // says it followed one with a code of its own beside SQLITE_OK).
        QByteArray full(vfs->mxPathname + 1, '\0');
        if ((vfs->xFullPathname(vfs, path.constData(), int(full.size()), full.data()) & 0xff) != SQLITE_OK)
            return;
        m_name = sqlite3_create_filename(full.constData(), "", "", 0, nullptr);
        if (m_name)
            vfs->xOpen(vfs, m_name, m_file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY, nullptr);
    }
    ~SetFile()
    {
        if (m_file->pMethods)
            m_file->pMethods->xClose(m_file);
        sqlite3_free_filename(m_name);
    }
    SetFile(const SetFile &) = delete;
    SetFile &operator=(const SetFile &) = delete;

    // Asks for the pages through a memory map of the file, as far as SQLite maps it.
    void askForPages(sqlite3_int64 bytes) const
    {
        const sqlite3_io_methods *io = m_file->pMethods;
        if (!io || io->iVersion < 3)
            return;
        sqlite3_int64 size = 0;
        if (io->xFileSize(m_file, &size) != SQLITE_OK)
            return;
        const sqlite3_int64 end = std::min(size, bytes);
        sqlite3_int64 mapped = end;
        io->xFileControl(m_file, SQLITE_FCNTL_MMAP_SIZE, &mapped);
        for (sqlite3_int64 at = 0; at < end; at += kStep) {
            const int step = int(std::min(kStep, end - at));
            void *pages = nullptr;
            if (io->xFetch(m_file, at, step, &pages) != SQLITE_OK || !pages)
                return; // past what SQLite maps: the rest is read as the lists ask for it
            ::madvise(pages, size_t(step), MADV_WILLNEED);
            io->xUnfetch(m_file, at, pages);
        }
    }

private:
    sqlite3_filename m_name = nullptr;
    std::unique_ptr<char[]> m_storage;
    sqlite3_file *m_file = nullptr;
};

} // namespace

void readSetAhead(const QString &path, const char *fileSystem, qint64 bytes)
{
    const QByteArray name = path.toUtf8(); // as the connections name it
    struct stat seen;
    if (bytes <= 0 || ::stat(QFile::encodeName(path).constData(), &seen) != 0 || !S_ISREG(seen.st_mode) || seen.st_size == 0)
        return;
    sqlite3_vfs *vfs = sqlite3_vfs_find(fileSystem);
    if (!vfs)
        return;
    {
        std::lock_guard lock(g_mutex);
        if (!g_readAhead.insert({seen.st_dev, seen.st_ino}).second)
            return;
    }
    try {
        std::thread([vfs, name, bytes] { SetFile(vfs, name).askForPages(bytes); }).detach();
    } catch (const std::system_error &) {
        // no thread to spare: the set is read as its lists ask for it
    }
}

} // namespace qwn
