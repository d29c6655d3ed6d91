#include "server/sql/DatabaseFiles.h"
#include "os/HeldFiles.h"
#include "server/sql/SqlEngine.h"
#include "server/sql/SqlError.h"
#include "server/sql/SqlFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace qwn::DatabaseFiles {

namespace {

// A connection that closes itself, for the few statements these operations run.
class Handle
{
public:
    Handle(const QString &path, int flags)
    {
        SqlEngine::configureProcess();
        if (flags & SQLITE_OPEN_READWRITE)
            SqlEngine::refuseSecondName(path);
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, SqlEngine::fileSystemFor(path)) != SQLITE_OK) {
            const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
            sqlite3_close(m_db);
            m_db = nullptr;
            throw SqlError(QStringLiteral("cannot open %1: %2").arg(QDir::toNativeSeparators(path), message), QString());
        }
        sqlite3_busy_timeout(m_db, 5000);
        // Indexes on texts are kept in the text collation: checking them needs it.
        static const QString noName;
        SqlFunctions::registerAll(m_db, &noName);
    }
    ~Handle() { sqlite3_close_v2(m_db); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    sqlite3 *db() const { return m_db; }
    void exec(const QString &sql) const
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
            sqlite3_free(error);
            throw SqlError(message, sql);
        }
    }
    QString scalar(const QString &sql) const
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
            throw SqlError(QString::fromUtf8(sqlite3_errmsg(m_db)), sql);
        QString value;
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw SqlError(QString::fromUtf8(sqlite3_errmsg(m_db)), sql);
        return value;
    }

private:
    sqlite3 *m_db = nullptr;
};

// A write that found no room on the disk (or a file past the size the system allows).
bool diskFull(int rc, sqlite3 *db)
{
    const int system = sqlite3_system_errno(db);
    return (rc & 0xff) == SQLITE_FULL || ((rc & 0xff) == SQLITE_IOERR && isNoRoom(system));
}

// onFull: what a disk of the target without room is said with, before SQLite's words.
void copyPages(const Handle &from, const Handle &to, const QString &what, const QString &onFull)
{
    // The source's pages are read through a memory map: a read call for every page took much of
    // a large copy's time. Where the map is refused, pages are read as before.
    sqlite3_exec(from.db(), "PRAGMA mmap_size=2147418112", nullptr, nullptr, nullptr);
    sqlite3_backup *job = sqlite3_backup_init(to.db(), "main", from.db(), "main");
    if (!job)
        throw SqlError(QStringLiteral("%1 failed: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(to.db()))), QString());
    const int rc = sqlite3_backup_step(job, -1);
    sqlite3_backup_finish(job);
    if (rc != SQLITE_DONE && diskFull(rc, to.db()))
        throw SqlError(QStringLiteral("%1\n%2 failed: %3").arg(onFull, what, QString::fromUtf8(sqlite3_errstr(rc))), QString());
    if (rc != SQLITE_DONE) {
        const QString message = (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                                    ? QStringLiteral("the database is busy")
                                    : QString::fromUtf8(sqlite3_errstr(rc));
        throw SqlError(QStringLiteral("%1 failed: %2").arg(what, message), QString());
    }
}

void removeSidecars(const QString &path)
{
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    QFile::remove(path + QStringLiteral("-journal"));
}

} // namespace

bool isNoRoom(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

QString dataDiskFullText()
{
    return QStringLiteral("服务器的数据磁盘空间不足");
}

QString backupDiskFullText()
{
    return QStringLiteral("服务器的备份磁盘空间不足");
}

void create(const QString &path)
{
    if (QFileInfo::exists(path))
        throw SqlError(QStringLiteral("the database file %1 already exists").arg(QDir::toNativeSeparators(path)), QString());
    Handle db(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    db.exec(QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId));
    db.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
}

qint32 identity(const QString &path)
{
    try {
        // Read-write, as the sessions open the set: a read-only connection locks the file as
        // another program does, and gives up the process's hold on it when it closes.
        Handle db(path, SQLITE_OPEN_READWRITE);
        return db.scalar(QStringLiteral("PRAGMA user_version")).toInt();
    } catch (const SqlError &) {
        return 0;
    }
}

qint32 backupIdentity(const QString &path)
{
    return headerIdentity(fileHeader(path));
}

QByteArray fileHeader(int fd)
{
    QByteArray bytes(100, Qt::Uninitialized);
    return fd >= 0 && ::pread(fd, bytes.data(), size_t(bytes.size()), 0) == bytes.size() ? bytes : QByteArray();
}

QByteArray fileHeader(const QString &path)
{
    const QFileInfo file(path);
    const int fd = HeldFiles::openBelow(file.absolutePath(), file.fileName(), O_RDONLY); // a regular file only
    const QByteArray bytes = fileHeader(fd);
    if (fd >= 0)
        ::close(fd);
    return bytes;
}

qint64 headerFileSize(const QByteArray &header)
{
    if (header.size() != 100 || !header.startsWith(QByteArrayView("SQLite format 3", 16)))
        return -1;
    // The page size (1 stands for 65536) and the page count, which counts only where the file's
    // change counter is the one the count was written with.
    const quint16 pageSize = qFromBigEndian<quint16>(header.constData() + 16);
    const quint32 pages = qFromBigEndian<quint32>(header.constData() + 28);
    if (qFromBigEndian<quint32>(header.constData() + 24) != qFromBigEndian<quint32>(header.constData() + 92) || pages == 0)
        return -1;
    return qint64(pageSize == 1 ? 65536 : pageSize) * pages;
}

qint32 headerIdentity(const QByteArray &header)
{
    // SQLite's user version, where the set keeps its identity.
    return header.size() == 100 ? qFromBigEndian<qint32>(header.constData() + 60) : 0;
}

qint32 ensureIdentity(const QString &databasePath)
{
    Handle db(databasePath, SQLITE_OPEN_READWRITE);
    // One step, so that two sessions giving a set its identity at once agree on it.
    db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    qint32 id = db.scalar(QStringLiteral("PRAGMA user_version")).toInt();
    if (id == 0) {
        id = qint32(QRandomGenerator::system()->bounded(1u, 0x7FFFFFFFu));
        db.exec(QStringLiteral("PRAGMA user_version=%1").arg(id));
    }
    db.exec(QStringLiteral("COMMIT"));
    return id;
}

void setIdentity(const QString &databasePath, qint32 identity)
{
    Handle db(databasePath, SQLITE_OPEN_READWRITE);
    db.exec(QStringLiteral("PRAGMA user_version=%1").arg(identity));
}

void backup(const QString &databasePath, const QString &backupPath, Durability durability, const QString &onFull)
{
    const QFileInfo target(backupPath);
    if (!QDir().mkpath(target.absolutePath()))
        throw SqlError(QStringLiteral("不能建立备份的文件夹\ncannot create the folder %1").arg(QDir::toNativeSeparators(target.absolutePath())),
                       QString());
    const QString part = backupPath + QLatin1String(kUnfinishedSuffix);
    QFile::remove(part);
    try {
        {
            Handle from(databasePath, SQLITE_OPEN_READWRITE); // as the sessions open it (see identity)
            Handle to(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            // The copy is the server's alone. Held exclusively, it keeps the index of the log the
            // set's own mode gives it in the server's memory, not in a file beside it mapped as
            // shared memory, which some sticks' and shares' file systems cannot map.
            to.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
            if (durability == Durability::Transient) {
                // Read once and removed: no journal, and nothing waits for the disk.
                to.exec(QStringLiteral("PRAGMA synchronous=OFF"));
                to.exec(QStringLiteral("PRAGMA journal_mode=OFF"));
            }
            copyPages(from, to, QStringLiteral("the backup"), onFull);
            // A backup is one self-contained file.
            to.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            to.exec(QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId));
        }
        QFile::remove(backupPath);
        if (!QFile::rename(part, backupPath))
            throw SqlError(QStringLiteral("不能写入备份文件\ncannot write the backup file %1").arg(QDir::toNativeSeparators(backupPath)),
                           QString());
    } catch (...) {
        QFile::remove(part);
        removeSidecars(part);
        throw;
    }
}

QString notABackupText(const QString &shownName)
{
    return QStringLiteral("这个文件不是帐套的备份\n%1 is not a backup of a QWN6100 database").arg(shownName);
}

void checkBackup(const QString &backupPath, const QString &shownName)
{
    const QString shown = shownName.isEmpty() ? QDir::toNativeSeparators(backupPath) : shownName;
    if (!QFileInfo(backupPath).isFile())
        throw SqlError(QStringLiteral("备份文件不存在\nthe backup file %1 does not exist").arg(shown), QString());
    QString refusal = notABackupText(shown);
    try {
        Handle file(backupPath, SQLITE_OPEN_READONLY);
        // The check reads indexes, which may be ordered by the server's collation.
        static const QString noName;
        SqlFunctions::registerAll(file.db(), &noName);
        if (file.scalar(QStringLiteral("PRAGMA application_id")).toInt() != kApplicationId)
            throw SqlError(refusal, QString());
        const QString check = file.scalar(QStringLiteral("PRAGMA quick_check"));
        if (check != QLatin1String("ok")) {
            refusal = QStringLiteral("备份文件不完整或已损坏\nthe backup file %1 is damaged: %2").arg(shown, check);
            throw SqlError(refusal, QString());
        }
    } catch (const SqlError &) {
        // What SQLite could not read at all is no backup of ours.
        throw SqlError(refusal, QString());
    }
}

void restore(const QString &backupPath, const QString &databasePath)
{
    checkBackup(backupPath);
    restoreChecked(backupPath, databasePath);
}

void restoreChecked(const QString &backupPath, const QString &databasePath)
{
    Handle from(backupPath, SQLITE_OPEN_READONLY);
    Handle to(databasePath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // Pages copied into the write-ahead log are written twice, there and again at its checkpoint.
    // The set's sessions are ended, so the copy goes through a rollback journal instead, which
    // still gives the set back as it was should the copy break off. Where another handle keeps
    // the log, the copy goes through it as before.
    try {
        to.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    } catch (const SqlError &) {
        // Another handle keeps the log: the copy goes through it.
    }
    copyPages(from, to, QStringLiteral("the restore"), dataDiskFullText());
    to.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
}

namespace {

bool syncFile(const QString &path, int flags)
{
    const int fd = HeldFiles::open(path, flags);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

void replaceByChecked(const QString &backupPath, const QString &databasePath)
{
    bool single = false;
    try {
        // Folds the log into the set and leaves it as one file: a log left beside the set would
        // be played into the file that replaces it. Refused while another handle holds the set.
        Handle set(databasePath, SQLITE_OPEN_READWRITE);
        single = set.scalar(QStringLiteral("PRAGMA journal_mode=DELETE")).compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0;
    } catch (const SqlError &) {
        // Held by another handle: not single, so the set is copied page by page below.
    }
    const QFileInfo set(databasePath);
    if (!single || QFileInfo::exists(databasePath + QStringLiteral("-wal")) || QFileInfo::exists(databasePath + QStringLiteral("-journal"))
        || !syncFile(backupPath, O_RDONLY)) {
        restoreChecked(backupPath, databasePath);
        return;
    }
    QFile::setPermissions(backupPath, set.permissions());
    // One step: a break-off leaves either the old set or the new one, never part of each.
    if (std::rename(QFile::encodeName(backupPath).constData(), QFile::encodeName(databasePath).constData()) != 0) {
        restoreChecked(backupPath, databasePath);
        return;
    }
    syncFile(set.absolutePath(), O_RDONLY | O_DIRECTORY);
    QFile::remove(databasePath + QStringLiteral("-shm"));
    Handle restored(databasePath, SQLITE_OPEN_READWRITE);
    restored.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
}

void remove(const QString &path)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw SqlError(QStringLiteral("cannot delete the database file %1").arg(QDir::toNativeSeparators(path)), QString());
    removeSidecars(path);
}

void truncateLog(const QString &path)
{
    Handle db(path, SQLITE_OPEN_READWRITE);
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

} // namespace qwn::DatabaseFiles
