// The backup folder as a shop's server meets it, with a local user of the machine who may write
// there: whatever is at a name (a pipe, a folder, a file another user owns, a backup grown or cut
// short) is answered at once and leaves no session held, a backup is written on the backup
// folder's own disk for the server's user alone, and a restore's source is weighed before any of
// it is copied.
#include "app/AccountSetCatalog.h"
#include "server/PrivateFolder.h"
#include "server/sql/DatabaseFiles.h"
#include "tests/server/HostileServer.h"
#include "tests/support/FuseMount.h"
#include "tests/support/TestFiles.h"
#include "tests/support/GuardedTest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QtEndian>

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
    void backupsOnADiskWithoutModes_data();
    void backupsOnADiskWithoutModes();
    void aFullStickKeepsTheOlderBackup();
    void eachSetsBackupNamesAreItsOwn_data();
    void eachSetsBackupNamesAreItsOwn();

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
    // A stick or a share at Backup/ (or at "stick", Backup/ a link to it): bindfs over the folder
    // "stick-files", showing it as its options say, or fusefat serving a FAT image made for it;
    // null, and the case skipped, where this machine cannot mount it.
    std::unique_ptr<test::FuseMount> stickAtBackup(const QString &program, const QStringList &options, bool linked);
    // The names in the backup folder that a server's work leaves only while it works.
    QStringList workLeftovers() const;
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

std::unique_ptr<test::FuseMount> TestBackupFolder::stickAtBackup(const QString &program, const QStringList &options, bool linked)
{
    // The stick comes in place of the backup folder's files, which are set aside.
    const QString folder = backup(QString()).chopped(1);
    const QString at = linked ? m_home->path() + QStringLiteral("stick") : folder;
    const QString files = m_home->path() + QStringLiteral("stick-files");
    [&] { QVERIFY(QFile::rename(folder, folder + QStringLiteral("-local")) && QDir().mkpath(at) && QDir().mkpath(files)); }();
    if (linked)
        [&] { QVERIFY(QFile::link(at, folder)); }();
    QStringList arguments = QStringList(options) << files << at;
    if (program == QLatin1String("fusefat")) {
        const QString image = m_home->path() + QStringLiteral("stick.img");
        QFile made(image);
        QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"));
        if (mkfs.isEmpty()) // a user's path may leave the system's programs out
            mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (!made.open(QIODevice::WriteOnly) || !made.resize(qint64(64) << 20) || mkfs.isEmpty()
            || QProcess::execute(mkfs, {QStringLiteral("-n"), QStringLiteral("STICK"), image}) != 0) {
            qInfo("no FAT image here (mkfs.vfat is missing)");
            return nullptr;
        }
        arguments = QStringList(options) << image << at;
    }
    auto stick = std::make_unique<test::FuseMount>(program, arguments);
    if (!stick->mounted()) {
        qInfo("no %s mount here: %s", qPrintable(program), qPrintable(stick->output()));
        return nullptr;
    }
    return stick;
}

QStringList TestBackupFolder::workLeftovers() const
{
    QStringList left;
    QDirIterator it(backup(QString()), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = it.next();
        if (name.contains(QLatin1String(".qwn6100-work-")) || name.endsWith(QLatin1String(".part")))
            left << name;
    }
    return left;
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
        << "2026" << "backup database ShopA to disk='2026\\p.bak' with init" << QStringLiteral("备份文件只能放在服务器的备份文件夹里\n");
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
    QTest::addColumn<qint64>("size");      // a.bak's copy cut or grown (sparse) to this size; -1: as it is; -2: past the
                                           // data disk's free room by a gigabyte
    QTest::addColumn<bool>("header");      // the copy keeps the backup's header; else it holds nothing but zeros
    QTest::addColumn<bool>("statesSize");  // the header is made to state the size the copy has
    QTest::addColumn<QString>("refusal");  // the start of the answer; empty: restored
    const QString damaged = QStringLiteral("备份文件不完整或已损坏\n");
    QTest::newRow("a whole backup") << qint64(-1) << true << false << QString();
    QTest::newRow("a backup cut short") << qint64(8192) << true << false << damaged;
    QTest::newRow("a backup grown sparse to 21.5 GB") << qint64(21500000000) << true << false << damaged;
    QTest::newRow("21.5 GB of nothing") << qint64(21500000000) << false << false << QStringLiteral("这个文件不是帐套的备份\n");
    QTest::newRow("a sparse backup past the data disk's room that states its size")
        << qint64(-2) << true << true << QStringLiteral("服务器的数据磁盘空间不足\n");
}

// huge.bak, made from ShopA's backup by a local user, is restored on the database login (no check
// of whose it is): one that is not as long as its header states, has no header, or states a size
// the data disk has no room for (a file of holes that takes nothing where it lies) is refused
// before anything is copied into the data folder, whose disk keeps its room. The server may not
// write past 64 MB meanwhile, so that a copy begun would end there.
void TestBackupFolder::restoreSourceIsWeighedBeforeItIsCopied()
{
    QFETCH(qint64, size);
    QFETCH(bool, header);
    QFETCH(bool, statesSize);
    QFETCH(QString, refusal);
    backUpShopA();
    const QString huge = backup(QStringLiteral("huge.bak"));
    QVERIFY(QFile::copy(backup(QStringLiteral("a.bak")), huge));
    if (!header)
        QVERIFY(QFile::resize(huge, 0));
    if (size == -2) {
        const qint64 pageSize = qFromBigEndian<quint16>(test::readFile(huge).constData() + 16);
        size = (freeBytes(m_home->dataFolder()) + (qint64(1) << 30)) / pageSize * pageSize;
    }
    if (size >= 0)
        QVERIFY(QFile::resize(huge, size));
    if (statesSize) {
        QFile file(huge);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(16));
        const qint64 pageSize = qFromBigEndian<quint16>(file.read(2).constData());
        const quint32 pages = qToBigEndian(quint32(size / pageSize));
        QVERIFY(file.seek(28) && file.write(reinterpret_cast<const char *>(&pages), 4) == 4);
    }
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
        QVERIFY2(!answer.ok && answer.error.startsWith(QStringLiteral("这个备份文件不属于服务器的用户，还原它需要数据库登录：请在登录窗口的“备份/恢复”中")),
                 qPrintable(answer.error));
    else
        QVERIFY2(answer.ok, qPrintable(answer.error));
}

void TestBackupFolder::backupsOnADiskWithoutModes_data()
{
    QTest::addColumn<QString>("program");     // what mounts the stick
    QTest::addColumn<QStringList>("options"); // bindfs's: the modes the stick shows, and what a change of them does
    QTest::addColumn<bool>("linked");         // Backup/ a link to the stick
    QTest::addColumn<QString>("copy");        // the name the menu backup is given
    const QString bindfs = QStringLiteral("bindfs");
    const QString dated = QStringLiteral("ShopA20261212备份.bak");
    const QStringList exFat{QStringLiteral("-p"), QStringLiteral("a+rwx"), QStringLiteral("--chmod-ignore")};
    QTest::newRow("exFAT: every folder every user's, modes ignored") << bindfs << exFat << false << dated;
    QTest::newRow("Backup a link to an exFAT stick") << bindfs << exFat << true << dated;
    QTest::newRow("FAT as a desktop mounts it: all the user's, every mode change refused")
        << bindfs << QStringList{QStringLiteral("-p"), QStringLiteral("u=rwx:go="), QStringLiteral("--chmod-deny")} << false << dated;
    // Its folders show as the server's own, so the backup is written on the stick itself, which can
    // map no file as shared memory (and takes short Latin names only).
    QTest::newRow("FAT served by fusefat: no shared memory")
        << QStringLiteral("fusefat") << QStringList{QStringLiteral("-o"), QStringLiteral("rw+")} << false << QStringLiteral("ShopA-copy.bak");
}

// The backup folder on a stick whose file system keeps no Unix modes: the menu backup to a new
// name, the exit backup twice (the second replacing the first) and a restore from either work as
// on a local disk, and the server leaves none of its work folders, neither after its work nor
// after a restart (one an earlier server left there included).
void TestBackupFolder::backupsOnADiskWithoutModes()
{
    QFETCH(QString, program);
    QFETCH(QStringList, options);
    QFETCH(bool, linked);
    QFETCH(QString, copy);
    const auto stick = stickAtBackup(program, options, linked);
    if (!stick)
        QSKIP("this machine cannot mount such a file system here (FUSE, its mounting program or the right is missing)");
    const auto admin = administrator(false);
    m_setUp->execute(QStringLiteral("UserQry"), QStringLiteral("Use ShopA"));
    m_setUp->execute(QStringLiteral("UserQry"), QStringLiteral("create table mark(x int)"));
    for (const QString &file : {copy, QStringLiteral("AutoBackup_ShopA.bak"), QStringLiteral("mark"), QStringLiteral("AutoBackup_ShopA.bak")}) {
        if (file == QLatin1String("mark")) { // what only the second exit backup holds
            m_setUp->execute(QStringLiteral("UserQry"), QStringLiteral("insert into mark values (1)"));
            continue;
        }
        const Response answer = admin->sql(QStringLiteral("backup database ShopA to disk='%1' with init").arg(file));
        QVERIFY2(answer.ok, qPrintable(answer.error));
        QCOMPARE(workLeftovers(), QStringList());
    }
    m_setUp->execute(QStringLiteral("UserQry"), QStringLiteral("Use master"));
    const auto restorer = administrator(true);
    for (const auto &[file, hasMark] : {std::pair{copy, false}, std::pair{QStringLiteral("AutoBackup_ShopA.bak"), true}}) {
        const Response restored = restorer->sql(QStringLiteral("restore database ShopA from disk='%1'").arg(file));
        QVERIFY2(restored.ok, qPrintable(restored.error));
        const auto reader = connect(QStringLiteral("ShopA"));
        QCOMPARE(reader->query(QStringLiteral("UserQry"), QStringLiteral("select count(*) from mark")).value(0, 0).toInt(), hasMark ? 1 : 0);
    }
    QCOMPARE(workLeftovers(), QStringList());

    QVERIFY(QDir().mkpath(backup(QStringLiteral(".qwn6100-work-left"))));
    m_setUp.reset();
    m_server->stop();
    QString output;
    QVERIFY2(m_server->start(m_home->dataFolder(), &output), qPrintable(output));
    QCOMPARE(workLeftovers(), QStringList());
}

// A stick with room for one backup: the exit backup's second time is refused in the system's words
// naming the backup disk, and the first stays whole under its name.
void TestBackupFolder::aFullStickKeepsTheOlderBackup()
{
    backUpShopA();
    const qint64 size = QFileInfo(backup(QStringLiteral("a.bak"))).size();
    const SmallDisk disk(m_home->path() + QStringLiteral("stick-files"), size * 3 / 2);
    if (!disk.mounted())
        QSKIP("no right to mount a file system here");
    const auto stick = stickAtBackup(QStringLiteral("bindfs"), {QStringLiteral("-p"), QStringLiteral("a+rwx"), QStringLiteral("--chmod-ignore")}, false);
    if (!stick)
        QSKIP("this machine cannot mount such a file system here (FUSE, bindfs or the right is missing)");
    const auto admin = administrator(false);
    const QString statement = QStringLiteral("backup database ShopA to disk='AutoBackup_ShopA.bak' with init");
    const Response first = admin->sql(statement);
    QVERIFY2(first.ok, qPrintable(first.error));
    const QByteArray kept = test::readFile(backup(QStringLiteral("AutoBackup_ShopA.bak")));

    const Response second = admin->sql(statement);

    QVERIFY2(!second.ok && second.error.startsWith(QStringLiteral("服务器的备份磁盘空间不足\n")), qPrintable(second.error));
    QCOMPARE(test::readFile(backup(QStringLiteral("AutoBackup_ShopA.bak"))), kept);
    QCOMPARE(workLeftovers(), QStringList());
}

void TestBackupFolder::eachSetsBackupNamesAreItsOwn_data()
{
    QTest::addColumn<QString>("set");    // whose backup: ShopA's by its clerk, ShopB's by its administrator
    QTest::addColumn<QString>("file");   // the name it is written to
    QTest::addColumn<bool>("lying");     // a backup of ShopA lies at the name before
    QTest::addColumn<bool>("refused");
    QTest::newRow("another set's exit name") << "ShopA" << "AutoBackup_ShopB.bak" << false << true;
    QTest::newRow("another set's dated name") << "ShopA" << QStringLiteral("ShopB20261213备份.bak") << false << true;
    QTest::newRow("another set's exit name in a folder") << "ShopA" << QStringLiteral("每日/AutoBackup_ShopB.bak") << false << true;
    QTest::newRow("another set's dated name in a folder, in other letters")
        << "ShopA" << QStringLiteral("每日/shopb20261213备份.BAK") << false << true;
    QTest::newRow("a name only alike") << "ShopA" << "ShopB-copy.bak" << false << false;
    QTest::newRow("the exit name of no set") << "ShopA" << "AutoBackup_ShopC.bak" << false << false;
    QTest::newRow("the exit name of the server's catalogue, no set") << "ShopA" << "AutoBackup_master.bak" << false << false;
    QTest::newRow("the set's own name over another set's backup") << "ShopB" << "AutoBackup_ShopB.bak" << true << false;
    QTest::newRow("another set's backup at no set's name") << "ShopB" << "ShopA-copy.bak" << true << true;
}

// The names the program gives a set's backups are that set's: another set's backup, a clerk's too,
// never takes one, at the top of the backup folder or in a folder of it, and nothing is written;
// the set's own backup replaces what lies there, whose ever backup it was, and is then the set's
// own to restore.
void TestBackupFolder::eachSetsBackupNamesAreItsOwn()
{
    QFETCH(QString, set);
    QFETCH(QString, file);
    QFETCH(bool, lying);
    QFETCH(bool, refused);
    AccountSetCatalog(*m_setUp).create({QStringLiteral("ShopB"), QStringLiteral("ShopB"), QString(), QStringLiteral("2026-12-12 09:00:00"),
                                        m_home->path()});
    const QString path = backup(file);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    if (lying) {
        backUpShopA();
        QVERIFY(QFile::copy(backup(QStringLiteral("a.bak")), path));
    }
    const QByteArray before = lying ? test::readFile(path) : QByteArray();
    RawClient asker(m_server->port());
    if (set == QLatin1String("ShopA"))
        asker.greetAndLogOnAs(set, QStringLiteral("CLERK"), QStringLiteral("c1"));
    else
        asker.greetAndLogOnAs(set, QStringLiteral("741"), QStringLiteral("741"));

    const Response answer = asker.sql(QStringLiteral("backup database %1 to disk='%2' with init").arg(set, file));

    if (!refused) {
        QVERIFY2(answer.ok, qPrintable(answer.error));
        const auto restorer = std::make_unique<RawClient>(m_server->port());
        restorer->greetAndLogOnAs(set, QStringLiteral("741"), QStringLiteral("741"));
        QVERIFY(restorer->sql(QStringLiteral("Use master")).ok);
        const Response restored = restorer->sql(QStringLiteral("restore database %1 from disk='%2'").arg(set, file));
        QVERIFY2(restored.ok, qPrintable(restored.error));
        return;
    }
    QVERIFY2(!answer.ok && answer.error.startsWith(lying ? QStringLiteral("不能覆盖其它帐套的备份") : QStringLiteral("备份文件名"))
                 && !answer.error.contains(QLatin1String("backup database")),
             qPrintable(answer.error));
    QCOMPARE(QFile::exists(path), lying);
    if (lying)
        QCOMPARE(test::readFile(path), before);
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".part")), QStringList());
}

QWN_TEST_GUILESS_MAIN(TestBackupFolder)
#include "tst_backupfolder.moc"
