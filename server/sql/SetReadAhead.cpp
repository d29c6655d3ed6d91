#include "server/sql/SetReadAhead.h"

#include "server/sql/SharedFileMaps.h"

#include <QFile>

#include <sqlite3.h>

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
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

// A connection of its own to the set, opened as the sessions open it (through the same file
// system and for writing, though it writes nothing: the process holds its lock on a held set for
// as long as a connection that may write has it open, while a read-only one locks and unlocks
// the file by its own calls, which would drop the process's lock), reading the file through its
// memory map in a read transaction: while that lasts, no checkpoint cuts the file below the size
// it reads, so no page it touches lies past the file's end.
class SetReader
{
public:
    SetReader(const QByteArray &path, const char *fileSystem, qint64 bytes)
    {
        if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, fileSystem) != SQLITE_OK)
            return;
        const QByteArray map = "PRAGMA mmap_size=" + QByteArray::number(bytes);
        if (sqlite3_exec(m_db, map.constData(), nullptr, nullptr, nullptr) != SQLITE_OK
            || sqlite3_exec(m_db, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
            return;
        sqlite3_file *file = nullptr;
        if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods
            || file->pMethods->iVersion < 3)
            return;
        m_file = file;
        m_end = std::min<sqlite3_int64>(number("PRAGMA page_count") * number("PRAGMA page_size"), bytes);
    }
    ~SetReader() { sqlite3_close(m_db); } // ends the read transaction
    SetReader(const SetReader &) = delete;
    SetReader &operator=(const SetReader &) = delete;

    // Asks the system for the pages, where `askSystem`, and touches each page where this reader is
    // the first to fill the shared map; as far as SQLite maps the file.
    void read(bool askSystem)
    {
        if (!m_file || m_end <= 0)
            return;
        bool fill = false;
        eachStep([&](sqlite3_int64 at, char *pages, int step) {
            if (at == 0)
                fill = takeFilling(pages);
            if (askSystem)
                ::madvise(pages, size_t(step), MADV_WILLNEED);
            return askSystem || fill;
        });
        if (fill) {
            eachStep([](sqlite3_int64, char *pages, int step) {
                const volatile char *touched = pages;
                for (int at = 0; at < step; at += int(kPage))
                    (void)touched[at];
                return true;
            });
        }
    }

private:
    sqlite3_int64 number(const char *pragma) const
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_int64 value = 0;
        if (sqlite3_prepare_v2(m_db, pragma, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return value;
    }
    // Calls `work` with each step of the file as SQLite maps it, until it returns false.
    template <class Work>
    void eachStep(Work work) const
    {
        for (sqlite3_int64 at = 0; at < m_end; at += kStep) {
            const int step = int(std::min(kStep, m_end - at));
            void *pages = nullptr;
            if (m_file->pMethods->xFetch(m_file, at, step, &pages) != SQLITE_OK || !pages)
                return; // past what SQLite maps: the rest is read as the lists ask for it
            const bool more = work(at, static_cast<char *>(pages), step);
            m_file->pMethods->xUnfetch(m_file, at, pages);
            if (!more)
                return;
        }
    }

    sqlite3 *m_db = nullptr;
    sqlite3_file *m_file = nullptr;
    sqlite3_int64 m_end = 0;
};

// The connection's main file mapped, as SQLite maps it at the first page it reads through the map.
void mapFile(sqlite3 *db)
{
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods
        || file->pMethods->iVersion < 3)
        return;
    void *pages = nullptr;
    if (file->pMethods->xFetch(file, 0, int(kPage), &pages) == SQLITE_OK && pages)
        file->pMethods->xUnfetch(file, 0, pages);
}

} // namespace

void readSetAhead(sqlite3 *db, const QString &path, const char *fileSystem, qint64 bytes)
{
    const QByteArray name = path.toUtf8(); // as the connections name it
    struct stat seen;
    if (bytes <= 0 || ::stat(QFile::encodeName(path).constData(), &seen) != 0 || !S_ISREG(seen.st_mode) || seen.st_size == 0)
        return;
    mapFile(db);
    bool askSystem = false;
    {
        std::lock_guard lock(g_mutex);
        askSystem = g_readAhead.insert({seen.st_dev, seen.st_ino}).second;
    }
    if (!askSystem && !sharedMapWantsFilling(seen.st_dev, seen.st_ino))
        return;
    try {
        std::thread([name, fileSystem, bytes, askSystem] { SetReader(name, fileSystem, bytes).read(askSystem); }).detach();
    } catch (const std::system_error &) {
        // no thread to spare: the set is read as its lists ask for it
    }
}

} // namespace qwn
