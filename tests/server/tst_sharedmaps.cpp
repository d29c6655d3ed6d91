// The connections of the process to one file read it through one memory map, and each reads what
// the file holds whatever happened to it since another mapped it: grown by another connection,
// shrunk by a vacuum, another file moved over its name (a restore). The map goes with the last
// connection to the file, so a file moved away or deleted gives its room back. A new map is
// filled off the sessions' path, so that a new session finds the file's pages in it; a file cut
// while it is filled ends the filling, not the process.
#include "server/sql/SetReadAhead.h"
#include "server/sql/SqlEngine.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/Leeway.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <vector>

#include <sys/mman.h>

using namespace qwn;

namespace {

class Db
{
public:
    explicit Db(const QString &path, const QByteArray &journal = "WAL")
    {
        // As the server opens a set.
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, SqlEngine::fileSystemFor(path));
        exec("PRAGMA journal_mode=" + journal + "; PRAGMA cache_size=-64; PRAGMA mmap_size=1073741824");
    }
    ~Db() { sqlite3_close(m_db); }
    sqlite3 *handle() const { return m_db; }
    void exec(const QByteArray &sql) { QCOMPARE(sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK); }
    // Every row of Note read back, with the count of its rows (and so every page of it).
    QString rows()
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(m_db, "select count(*) || ' ' || coalesce(sum(length(Text) + Id), 0) from Note", -1, &stmt, nullptr);
        QString value;
        if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return value;
    }
    // Rows of 800 bytes, moved from the log into the file so that readers read them through maps.
    void add(int from, int to)
    {
        exec(QStringLiteral("with recursive n(i) as (select %1 union all select i + 1 from n where i < %2) "
                            "insert into Note select i, printf('%0800d', i) from n; PRAGMA wal_checkpoint(TRUNCATE)")
                 .arg(from)
                 .arg(to)
                 .toUtf8());
    }

private:
    sqlite3 *m_db = nullptr;
};

QString expected(int from, int to)
{
    qint64 sum = 0;
    for (int i = from; i <= to; ++i)
        sum += 800 + i;
    return QStringLiteral("%1 %2").arg(to - from + 1).arg(sum);
}

// The maps of the file in the process, deleted or not.
int mapsOf(const QString &path)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name = QFile::encodeName(path);
    const QByteArray deleted = name + QByteArray(" (deleted)");
    int found = 0;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        if (line.endsWith(name) || line.endsWith(deleted))
            ++found;
    }
    return found;
}

// What of the file's map is in the process's page tables, in KiB.
qint64 residentKiB(const QString &path)
{
    QFile maps(QStringLiteral("/proc/self/smaps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name = QFile::encodeName(path);
    bool inMap = false;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        if (line.endsWith(name))
            inMap = true;
        else if (inMap && line.startsWith("Rss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace

class TestSharedMaps : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { SqlEngine::configureProcess(); }
    void oneMapForAsLongAsConnectionsLast();
    void readsWhatTheFileHolds_data();
    void readsWhatTheFileHolds();
    void aNewMapIsFilled();
    void aFileCutWhileFilledEndsTheFilling();
};

void TestSharedMaps::oneMapForAsLongAsConnectionsLast()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shop.db"));
    Db(path).exec("create table Note (Id integer primary key, Text text)");
    Db(path).add(1, 2000);
    std::vector<std::unique_ptr<Db>> sessions;
    for (int i = 0; i < 3; ++i) {
        sessions.push_back(std::make_unique<Db>(path));
        QCOMPARE(sessions.back()->rows(), expected(1, 2000));
    }
    QCOMPARE(mapsOf(path), 1);
    QVERIFY(QFile::remove(path));
    sessions.pop_back();
    QCOMPARE(mapsOf(path), 1);
    sessions.clear();
    QCOMPARE(mapsOf(path), 0);
}

void TestSharedMaps::readsWhatTheFileHolds_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<QString>("readerSees");
    QTest::newRow("grown by another connection") << QStringLiteral("grow") << QByteArray("WAL") << expected(1, 6000);
    QTest::newRow("shrunk by a vacuum") << QStringLiteral("shrink") << QByteArray("WAL") << expected(1, 100);
    // Without a log, which would stay the old file's under the name.
    QTest::newRow("another file moved over its name") << QStringLiteral("replace") << QByteArray("DELETE") << expected(1, 2000);
}

// A reader that has read the file before the change reads it again, and a new connection too.
void TestSharedMaps::readsWhatTheFileHolds()
{
    QFETCH(QString, change);
    QFETCH(QByteArray, journal);
    QFETCH(QString, readerSees);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shop.db"));
    Db(path, journal).exec("create table Note (Id integer primary key, Text text)");
    Db(path, journal).add(1, 2000);
    Db reader(path, journal);
    QCOMPARE(reader.rows(), expected(1, 2000));
    QString newcomerSees = readerSees;
    if (change == QLatin1String("grow")) {
        Db(path, journal).add(2001, 6000);
    } else if (change == QLatin1String("shrink")) {
        Db writer(path, journal);
        writer.exec("delete from Note where Id > 100; VACUUM; PRAGMA wal_checkpoint(TRUNCATE)");
    } else {
        const QString other = dir.filePath(QStringLiteral("restored.db"));
        Db(other, journal).exec("create table Note (Id integer primary key, Text text)");
        Db(other, journal).add(1, 50);
        QCOMPARE(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
        newcomerSees = expected(1, 50);
    }
    QCOMPARE(reader.rows(), readerSees);
    QCOMPARE(Db(path, journal).rows(), newcomerSees);
    QCOMPARE(reader.rows(), readerSees);
}

// At the file's first open, and again once every connection to it had closed and its map gone;
// before the session has read a page.
void TestSharedMaps::aNewMapIsFilled()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shop.db"));
    Db(path).exec("create table Note (Id integer primary key, Text text)");
    Db(path).add(1, 10000);
    const qint64 fileKiB = QFileInfo(path).size() / 1024;
    for (int open = 0; open < 2; ++open) {
        Db session(path);
        readSetAhead(session.handle(), path, SqlEngine::fileSystemFor(path), 1 << 30);
        QTRY_VERIFY_WITH_TIMEOUT(residentKiB(path) >= fileKiB, test::kLeewayMs);
    }
}

// A page past the file's end, as a restore's copy may cut a set while its map is filled: the
// filling stops there and the process goes on.
void TestSharedMaps::aFileCutWhileFilledEndsTheFilling()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("cut.db")));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(4096 * 3));
    void *mapped = ::mmap(nullptr, 4096 * 3, PROT_READ, MAP_SHARED, file.handle(), 0);
    QVERIFY(mapped != MAP_FAILED);
    const char *pages = static_cast<const char *>(mapped);
    QVERIFY(touchMappedPages(pages, 4096 * 3));
    QVERIFY(file.resize(4096));
    QVERIFY(!touchMappedPages(pages, 4096 * 3));
    QVERIFY(touchMappedPages(pages, 4096));
    QVERIFY(!touchMappedPages(pages + 4096, 4096));
    ::munmap(mapped, 4096 * 3);
}

QWN_TEST_GUILESS_MAIN(TestSharedMaps)
#include "tst_sharedmaps.moc"
