#include "server/sql/SetReadAhead.h"

#include "server/sql/SharedFileMaps.h"

#include <QFile>

#include <sqlite3.h>

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <csetjmp>
#include <csignal>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

namespace qwn {

namespace {

std::mutex g_mutex;
std::set<std::pair<dev_t, ino_t>> g_readAhead; // the files whose pages the system was asked for
// The system is asked for a step at a time: one request for a whole large file would hold the
// file's cache for as long as it takes to ask for every page.
constexpr sqlite3_int64 kStep = 16 << 20;
constexpr sqlite3_int64 kPage = 4096;

// A page touched past the file's end (the file cut while it was being filled, as a restore's copy
// may cut a set) raises SIGBUS: on the thread that fills a map it ends the filling; anywhere else
// the signal does what it did before.
// Volatile, so that setting it before the touches is neither dropped nor moved past them.
thread_local sigjmp_buf *volatile t_filling = nullptr;
struct sigaction g_before;

void onBusError(int, siginfo_t *, void *)
{
    if (sigjmp_buf *filling = t_filling) {
        t_filling = nullptr;
        siglongjmp(*filling, 1);
    }
    // As before: the access faults again on return, under the signal's former disposition.
    ::sigaction(SIGBUS, &g_before, nullptr);
}

bool guardFilling()
{
    static const bool guarded = [] {
        struct sigaction guard = {};
        guard.sa_sigaction = onBusError;
        guard.sa_flags = SA_SIGINFO;
        sigemptyset(&guard.sa_mask);
        return ::sigaction(SIGBUS, &guard, &g_before) == 0;
    }();
    return guarded;
}

// The file as SQLite's file system opens it for a connection. SQLite keeps one record of each
// file's locks in the process and closes a descriptor of a file that the process holds locks on
// only once it holds none, so this descriptor leaves the sessions' locks as they are. It opens
// no log and takes no lock of its own: a connection would, and could play a log that a restore
// moved under it or, as the last one to close, remove the log of the file that replaced the set.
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

    // Asks the system for the pages, where `askSystem`, and touches each page where this is the
    // first to fill the shared map; as far as SQLite maps the file.
    void read(sqlite3_int64 bytes, bool askSystem) const
    {
        const sqlite3_io_methods *io = m_file->pMethods;
        sqlite3_int64 size = 0;
        if (!io || io->iVersion < 3 || io->xFileSize(m_file, &size) != SQLITE_OK)
            return;
        const sqlite3_int64 end = std::min(size, bytes);
        sqlite3_int64 mapped = end;
        io->xFileControl(m_file, SQLITE_FCNTL_MMAP_SIZE, &mapped);
        bool fill = false;
        eachStep(end, [&](sqlite3_int64 at, char *pages, int step) {
            if (at == 0)
                fill = takeFilling(pages);
            if (askSystem)
                ::madvise(pages, size_t(step), MADV_WILLNEED);
            return askSystem || fill;
        });
        if (fill)
            eachStep(end, [](sqlite3_int64, char *pages, int step) { return touchMappedPages(pages, step); });
    }

private:
    // Calls `work` with each step of the file as SQLite maps it, until it returns false.
    template <class Work>
    void eachStep(sqlite3_int64 end, Work work) const
    {
        const sqlite3_io_methods *io = m_file->pMethods;
        for (sqlite3_int64 at = 0; at < end; at += kStep) {
            const int step = int(std::min(kStep, end - at));
            void *pages = nullptr;
            if (io->xFetch(m_file, at, step, &pages) != SQLITE_OK || !pages)
                return; // past what SQLite maps: the rest is read as the lists ask for it
            const bool more = work(at, static_cast<char *>(pages), step);
            io->xUnfetch(m_file, at, pages);
            if (!more)
                return;
        }
    }

    sqlite3_filename m_name = nullptr;
    std::unique_ptr<char[]> m_storage;
    sqlite3_file *m_file = nullptr;
};

// The connection's main file mapped, as SQLite maps it at the first page it reads through the map.
void mapForSession(sqlite3 *db)
{
    sqlite3_file *file = nullptr;
    void *pages = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file && file->pMethods
        && file->pMethods->iVersion >= 3 && file->pMethods->xFetch(file, 0, int(kPage), &pages) == SQLITE_OK && pages)
        file->pMethods->xUnfetch(file, 0, pages);
}

} // namespace

bool touchMappedPages(const char *pages, qint64 bytes)
{
    if (!guardFilling())
        return false;
    sigjmp_buf back;
    if (sigsetjmp(back, 1) != 0)
        return false;
    t_filling = &back;
    const volatile char *touched = pages;
    for (qint64 at = 0; at < bytes; at += kPage)
        (void)touched[at];
    t_filling = nullptr;
    return true;
}

void readSetAhead(sqlite3 *db, const QString &path, const char *fileSystem, qint64 bytes)
{
    const QByteArray name = path.toUtf8(); // as the connections name it
    struct stat seen;
    if (bytes <= 0 || ::stat(QFile::encodeName(path).constData(), &seen) != 0 || !S_ISREG(seen.st_mode) || seen.st_size == 0)
        return;
    mapForSession(db);
    bool askSystem = false;
    {
        std::lock_guard lock(g_mutex);
        askSystem = g_readAhead.insert({seen.st_dev, seen.st_ino}).second;
    }
    if (!askSystem && !sharedMapWantsFilling(seen.st_dev, seen.st_ino))
        return;
    sqlite3_vfs *vfs = sqlite3_vfs_find(fileSystem);
    if (!vfs)
        return;
    try {
        std::thread([vfs, name, bytes, askSystem] { SetFile(vfs, name).read(bytes, askSystem); }).detach();
    } catch (const std::system_error &) {
        // no thread to spare: the set is read as its lists ask for it
    }
}

} // namespace qwn
