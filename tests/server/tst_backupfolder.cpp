// The backup folder as a shop's server meets it, with a local user of the machine who may write
// there: whatever is at a name (a pipe, a folder, a file another user owns, a backup grown or cut
// short) is answered at once and leaves no session held, a backup is written on the backup
// folder's own disk for the server's user alone, and a restore's source is weighed before any of
// it is copied.
#include "app/AccountSetCatalog.h"
#include "server/PrivateFolder.h"
#include "server/sql/DatabaseFiles.h"
#include "tests/server/HostileServer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/GuardedTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace qwn;
using test::RawClient;

namespace {

// The names made or written in a folder while it is watched.
class FolderWatch
{
public:
    explicit FolderWatch(const QString &folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        m_watching = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MODIFY | IN_MOVED_TO) >= 0;
    }
    ~FolderWatch() { ::close(m_fd); }
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;

    bool watching() const { return m_watching; }
    QStringList seen() const
    {
        QStringList names;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t read; (read = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < read;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                names << QString::fromUtf8(event->len ? event->name : "");
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int m_fd;
    bool m_watching = false;
};

// A small file system of its own at a folder, for as long as the object lives.
class SmallDisk
{
public:
    // None for an empty folder.
    SmallDisk(const QString &folder, qint64 bytes) : m_folder(QFile::encodeName(folder))
    {
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool mounted() const { return m_mounted; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

qint64 freeBytes(const QString &folder)
{
    struct statvfs disk;
    return ::statvfs(QFile::encodeName(folder).constData(), &disk) == 0 ? qint64(disk.f_bavail) * qint64(disk.f_frsize) : -1;
}

mode_t permissions(const QString &path)
{
    struct stat seen;
    return ::stat(QFile::encodeName(path).constData(), &seen) == 0 ? seen.st_mode & 07777 : mode_t(-1);
}

} // namespace

class TestBackupFolder : public test::HostileServerTest
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void whatIsNoFileIsRefusedAtOnce_data();
    void whatIsNoFileIsRefusedAtOnce();
    void backupIsWrittenOnTheBackupFoldersDisk_data();
    void backupIsWrittenOnTheBackupFoldersDisk();
    void backupWithTheDataDiskNearlyFull();
    void restoreSourceIsWeighedBeforeItIsCopied_data();
    void restoreSourceIsWeighedBeforeItIsCopied();
    void aDiskWithoutRoomIsNamed_data();
    void aDiskWithoutRoomIsNamed();
    void anotherUsersFileNeedsTheDatabaseLogin_data();
    void anotherUsersFileNeedsTheDatabaseLogin();

private:
    // The server lives on with a write past the size the system allows it, as it does on a full
    // disk (the system's signal would end it).
    void startServerThatLivesOnAFullDisk();
    void limitServerFileSize(rlim_t bytes);
    QString backup(const QString &name) const { return m_home->path() + QStringLiteral("Backup/") + name; }
    QString privateFolder() const { return PrivateFolder::path(m_home->dataFolder()); }
    // ShopA's administrator, in ShopA; from master when asked (to restore).
    std::unique_ptr<RawClient> administrator(bool inMaster);
    // ShopA's own backup a.bak, made now.
    void backUpShopA();
};

void TestBackupFolder::init()
{
    startWithSetA();
    startServerThatLivesOnAFullDisk();
    createShops();
}

void TestBackupFolder::cleanup()
{
    stopServer();
}

void TestBackupFolder::startServerThatLivesOnAFullDisk()
{
    m_setUp.reset();
    m_server->stop();
    m_server->setChildSetUp([] { std::signal(SIGXFSZ, SIG_IGN); });
    QString output;
    QVERIFY2(m_server->start(m_home->dataFolder(), &output), qPrintable(output));
}

void TestBackupFolder::limitServerFileSize(rlim_t bytes)
{
    const rlimit limit{bytes, RLIM_INFINITY};
    QCOMPARE(::prlimit(pid_t(m_server->process().processId()), RLIMIT_FSIZE, &limit, nullptr), 0);
}

std::unique_ptr<RawClient> TestBackupFolder::administrator(bool inMaster)
{
    auto admin = std::make_unique<RawClient>(m_server->port());
    admin->greetAndLogOnAs(QStringLiteral("ShopA"), QStringLiteral("741"), QStringLiteral("741"));
    if (inMaster)
        [&] { QVERIFY(admin->sql(QStringLiteral("Use master")).ok); }();
    return admin;
}

void TestBackupFolder::backUpShopA()
{
    const Response answer = administrator(false)->sql(QStringLiteral("backup database ShopA to disk='a.bak' with init"));
    QVERIFY2(answer.ok, qPrintable(answer.error));
}

void TestBackupFolder::whatIsNoFileIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("name");      // what is made in the backup folder: a pipe, or a folder where it ends in "/"
    QTest::addColumn<QString>("statement"); // ShopA's administrator's; "list": the backup list
    QTest::addColumn<QString>("refusal");   // the start of the answer; empty: answered
    const QString noFile = QStringLiteral("这个名字不是一个普通文件，不能作为备份\n");
    QTest::newRow("a pipe as a restore's source") << "p.bak" << "restore database ShopA from disk='p.bak'" << noFile;
    QTest::newRow("a pipe at the exit backup's name")
        << "AutoBackup_ShopA.bak" << "backup database ShopA to disk='AutoBackup_ShopA.bak' with init" << noFile;
    QTest::newRow("a pipe at a backup's name in a folder") << "2026/p.bak" << "backup database ShopA to disk='2026\\p.bak' with init" << noFile;
    QTest::newRow("a pipe as a folder on the way")
        << "2026" << "backup database ShopA to disk='2026\\p.bak' with init" << QStringLiteral("path outside the backup folder");
    QTest::newRow("a folder at a backup's name") << "d.bak/" << "backup database ShopA to disk='d.bak' with init" << noFile;
    QTest::newRow("a folder as a restore's source") << "d.bak/" << "restore database ShopA from disk='d.bak'" << noFile;
    QTest::newRow("a pipe beside the listed backups") << "p.bak" << "list" << QString();
}

// A local user leaves a pipe or a folder at a name the server opens in the backup folder. The
// server answers at once, from a look at the name, and holds no session: the asker's next request
// is answered, and the set can be taken offline (which ends every session on it) and restored.
void TestBackupFolder::whatIsNoFileIsRefusedAtOnce()
{
    QFETCH(QString, name);
    QFETCH(QString, statement);
    QFETCH(QString, refusal);
    backUpShopA();
    const QString path = backup(name);
    const bool folder = name.endsWith(QLatin1Char('/'));
    QVERIFY(QDir().mkpath(folder ? path : QFileInfo(path).path()));
    if (!folder)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0666), 0);

    {
        const auto admin = administrator(statement.startsWith(QLatin1String("restore")));
        if (statement == QLatin1String("list")) {
            const Response listed = admin->call("BackupFiles", {});
            QVERIFY2(listed.ok, qPrintable(listed.error));
            QCOMPARE(listed.outputs, QVariantList{QStringLiteral("a.bak")});
        } else {
            const Response answer = admin->sql(statement);
            QVERIFY2(!answer.ok && answer.error.startsWith(refusal), qPrintable(answer.error));
        }
        QVERIFY(admin->sql(QStringLiteral("Use ShopA")).ok);
        QVERIFY(admin->open(QStringLiteral("select count(*) from DrugUnit")).ok);
    } // and the client goes

    struct stat seen;
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &seen), 0);
    QVERIFY(folder ? S_ISDIR(seen.st_mode) : S_ISFIFO(seen.st_mode)); // left as it was
    RawClient login(m_server->port());
    login.greetAndLogOn();
    for (const char *next : {"alter database ShopA set offline with rollback immediate", "alter database ShopA set online",
                             "restore database ShopA from disk='a.bak'"}) {
        const Response answer = login.sql(QLatin1String(next));
        QVERIFY2(answer.ok, qPrintable(QLatin1String(next) + QStringLiteral(": ") + answer.error));
    }
}

void TestBackupFolder::backupIsWrittenOnTheBackupFoldersDisk_data()
{
    QTest::addColumn<bool>("overAReadableOne"); // the backup replaces one every local user could read
    QTest::newRow("a new backup") << false;
    QTest::newRow("over a backup readable by all") << true;
}

// A backup is written in the backup folder, not first in the data folder's private folder (whose
// disk it would need room on), and is for the server's user alone; the server's work folder goes
// with the backup.
void TestBackupFolder::backupIsWrittenOnTheBackupFoldersDisk()
{
    QFETCH(bool, overAReadableOne);
    if (overAReadableOne) {
        backUpShopA();
        QVERIFY(QFile::setPermissions(backup(QStringLiteral("a.bak")), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                             | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    const FolderWatch watch(privateFolder());
    QVERIFY(watch.watching());

    backUpShopA();

    QCOMPARE(watch.seen(), QStringList());
    QCOMPARE(permissions(backup(QStringLiteral("a.bak"))), mode_t(0600));
    QCOMPARE(QDir(backup(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("a.bak"), QStringLiteral("good.bak"), QStringLiteral("notes.txt")}));
    const Response restored = administrator(true)->sql(QStringLiteral("restore database ShopA from disk='a.bak'"));
    QVERIFY2(restored.ok, qPrintable(restored.error));
}

// The data folder on a small disk of its own with less room left than the set takes, the backup
// folder on another: a backup is made, and the tills post meanwhile. (A small disk needs the
// right to mount one.)
void TestBackupFolder::backupWithTheDataDiskNearlyFull()
{
    stopServer();
    m_home = std::make_unique<test::TestAppPath>();
    const SmallDisk dataDisk(m_home->dataFolder(), 32 << 20);
    if (!dataDisk.mounted())
        QSKIP("no right to mount a file system here");
    startServer();
    AccountSetCatalog(*connect(QStringLiteral("master"))).ensureCatalogTable();
    createShops();
    auto till = connect(QStringLiteral("ShopA"));
    till->execute(QStringLiteral("UserQry"), QStringLiteral("create table t(x int)"));
    till->execute(QStringLiteral("UserQry"), QStringLiteral("insert into t values (7)"));
    const qint64 set = QFileInfo(QDir(m_home->dataFolder()).filePath(QStringLiteral("shopa.db"))).size();
    const qint64 free = freeBytes(m_home->dataFolder());
    QVERIFY2(set > 0 && free > set, qPrintable(QStringLiteral("set %1, free %2").arg(set).arg(free)));
    test::writeFile(QDir(m_home->dataFolder()).filePath(QStringLiteral("filler")), QByteArray(free - set / 2, 'x'));
    QVERIFY(freeBytes(m_home->dataFolder()) < set);

    backUpShopA();
    tillPosts(*till);
    QCOMPARE(QFileInfo(backup(QStringLiteral("a.bak"))).size() >= set, true);
}

void TestBackupFolder::restoreSourceIsWeighedBeforeItIsCopied_data()
{
    QTest::addColumn<qint64>("size");      // a.bak's copy cut or grown (sparse) to this size; -1: as it is
    QTest::addColumn<bool>("header");      // the copy keeps the backup's header; else it holds nothing but zeros
    QTest::addColumn<QString>("refusal");  // the start of the answer; empty: restored
    const QString damaged = QStringLiteral("备份文件不完整或已损坏\n");
    QTest::newRow("a whole backup") << qint64(-1) << true << QString();
    QTest::newRow("a backup cut short") << qint64(8192) << true << damaged;
    QTest::newRow("a backup grown sparse to 21.5 GB") << qint64(21500000000) << true << damaged;
    QTest::newRow("21.5 GB of nothing") << qint64(21500000000) << false << QStringLiteral("这个文件不是帐套的备份\n");
}

// huge.bak, made from ShopA's backup by a local user, is restored on the database login (no check
// of whose it is): one that is not as long as its header states, or has no header, is refused
// before anything is copied into the data folder. The server may not write past 64 MB meanwhile,
// so that a copy begun would end there.
void TestBackupFolder::restoreSourceIsWeighedBeforeItIsCopied()
{
    QFETCH(qint64, size);
    QFETCH(bool, header);
    QFETCH(QString, refusal);
    backUpShopA();
    const QString huge = backup(QStringLiteral("huge.bak"));
    QVERIFY(QFile::copy(backup(QStringLiteral("a.bak")), huge));
    if (!header)
        QVERIFY(QFile::resize(huge, 0));
    if (size >= 0)
        QVERIFY(QFile::resize(huge, size));
    RawClient login(m_server->port());
    login.greetAndLogOn();
    const FolderWatch watch(privateFolder());
    limitServerFileSize(64 << 20);

    const Response answer = login.sql(QStringLiteral("restore database ShopA from disk='huge.bak'"));

    limitServerFileSize(RLIM_INFINITY);
    if (refusal.isEmpty()) {
        QVERIFY2(answer.ok, qPrintable(answer.error));
        return;
    }
    QVERIFY2(!answer.ok && answer.error.startsWith(refusal), qPrintable(answer.error));
    QCOMPARE(watch.seen(), QStringList());
    tillPosts(*connect(QStringLiteral("SetA")));
}

void TestBackupFolder::aDiskWithoutRoomIsNamed_data()
{
    QTest::addColumn<QString>("statement"); // ShopA's administrator's, from master
    QTest::addColumn<bool>("smallDisk");    // the folder "small" of the backup folder is a disk of 64 KB; else
                                            // the server writes no more than 64 KB into a file
    QTest::addColumn<QString>("refusal");
    const QString backupDisk = QStringLiteral("服务器的备份磁盘空间不足\n");
    QTest::newRow("a backup") << "backup database ShopA to disk='b.bak' with init" << false << backupDisk;
    QTest::newRow("a backup into a folder on a small disk of its own")
        << "backup database ShopA to disk='small\\b.bak' with init" << true << backupDisk;
    QTest::newRow("a restore") << "restore database ShopA from disk='a.bak'" << false << QStringLiteral("服务器的数据磁盘空间不足\n");
}

// A write that finds no room names the disk that has none: the backup folder's where a backup is
// written (in the server's work folder, or copied from there into a folder on another disk), the
// data folder's where a restore copies its source. (A small disk needs the right to mount one.)
void TestBackupFolder::aDiskWithoutRoomIsNamed()
{
    QFETCH(QString, statement);
    QFETCH(bool, smallDisk);
    QFETCH(QString, refusal);
    backUpShopA();
    const SmallDisk disk(smallDisk ? backup(QStringLiteral("small")) : QString(), 64 << 10);
    if (smallDisk && !disk.mounted())
        QSKIP("no right to mount a file system here");
    const auto admin = administrator(true);
    if (!smallDisk)
        limitServerFileSize(64 << 10);
    const Response answer = admin->sql(statement);
    limitServerFileSize(RLIM_INFINITY);
    QVERIFY2(!answer.ok && answer.error.startsWith(refusal), qPrintable(answer.error));
    QVERIFY2(admin->sql(QStringLiteral("restore database ShopA from disk='a.bak'")).ok, "the set is restored once there is room");
}

void TestBackupFolder::anotherUsersFileNeedsTheDatabaseLogin_data()
{
    QTest::addColumn<bool>("anotherUsers"); // the copy of ShopA's backup belongs to another user of the computer
    QTest::addColumn<bool>("databaseLogin"); // restored on the database login; else by ShopA's administrator
    QTest::addColumn<bool>("refused");
    QTest::newRow("the server's user's copy, the administrator") << false << false << false;
    QTest::newRow("another user's copy, the administrator") << true << false << true;
    QTest::newRow("another user's copy, the database login") << true << true << false;
}

// A local user who may write in the backup folder can make a file that carries the set's identity
// (a copy of one of its backups, or any set's backup with the identity written in): a restore from a
// file that the server's user does not own needs the database login, as a restore into another set
// does.
void TestBackupFolder::anotherUsersFileNeedsTheDatabaseLogin()
{
    QFETCH(bool, anotherUsers);
    QFETCH(bool, databaseLogin);
    QFETCH(bool, refused);
    if (anotherUsers && ::geteuid() != 0)
        QSKIP("giving a file to another user needs root");
    backUpShopA();
    const QString forged = backup(QStringLiteral("AutoBackup_ShopA.bak"));
    QVERIFY(QFile::copy(backup(QStringLiteral("a.bak")), forged));
    // Another user's file, left in the server's own group: its owner, not its group, says whose it is.
    if (anotherUsers)
        QCOMPARE(::chown(QFile::encodeName(forged).constData(), 65534, gid_t(-1)), 0);
    std::unique_ptr<RawClient> asker;
    if (databaseLogin) {
        asker = std::make_unique<RawClient>(m_server->port());
        asker->greetAndLogOn();
    } else {
        asker = administrator(true);
    }

    const Response answer = asker->sql(QStringLiteral("restore database ShopA from disk='AutoBackup_ShopA.bak'"));

    if (refused)
        QVERIFY2(!answer.ok && answer.error.startsWith(QStringLiteral("这个备份文件不属于服务器的用户，还原它需要数据库登录\n")),
                 qPrintable(answer.error));
    else
        QVERIFY2(answer.ok, qPrintable(answer.error));
}

QWN_TEST_GUILESS_MAIN(TestBackupFolder)
#include "tst_backupfolder.moc"
