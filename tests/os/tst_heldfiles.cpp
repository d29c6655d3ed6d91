// The door through which the process opens files past SQLite: a file of a held folder is refused
// under any name, and the process's lock on it stays (another process is still kept off), with no
// descriptor left behind; a file written through the door replaces its target in one step, and
// never through a link; and no open waits on the file (a pipe, a folder at a backup's name).
#include "os/HeldFiles.h"
#include "tests/support/HeldSet.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/GuardedTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qwn;

namespace {

int openDescriptors()
{
    DIR *dir = ::opendir("/proc/self/fd");
    int count = 0;
    while (dir && ::readdir(dir))
        ++count;
    if (dir)
        ::closedir(dir);
    return count;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unread)");
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
}

// The names of a folder, links and unfinished files included.
QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestHeldFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void heldFileUnderAnyName_data();
    void heldFileUnderAnyName();
    void newDatabaseNamesInAHeldFolder_data();
    void newDatabaseNamesInAHeldFolder();
    void sameInodeOnAnotherDevice();
    void replacementTakesTheTargetsPlace_data();
    void replacementTakesTheTargetsPlace();
    void replacementHasItsModeFromItsFreshName_data();
    void replacementHasItsModeFromItsFreshName();
    void pipesAndFoldersNeverWait_data();
    void pipesAndFoldersNeverWait();

private:
    QString data(const QString &name) const { return m_set->file(name); }
    // A file beside the data folder, and one of the other folder beside it.
    QString root(const QString &name) const { return QDir::cleanPath(m_set->dataFolder() + QStringLiteral("/../") + name); }
    QString other(const QString &name) const { return root(QStringLiteral("Other/") + name); }

    std::unique_ptr<test::HeldSet> m_set;
};

void TestHeldFiles::init()
{
    m_set = std::make_unique<test::HeldSet>();
    QVERIFY(QDir().mkpath(other(QString())));
    QVERIFY(m_set->keepsOthersOff());
}

void TestHeldFiles::cleanup()
{
    m_set.reset();
}

void TestHeldFiles::heldFileUnderAnyName_data()
{
    QTest::addColumn<QString>("held");       // the file of the data folder the name leads to
    QTest::addColumn<QString>("name");       // in the other folder; empty: the file's own name
    QTest::addColumn<bool>("symbolic");      // the name is a symbolic link to it; else another name of the file
    QTest::newRow("the set's own name") << "shop.db" << "" << false;
    QTest::newRow("another name of the set's file") << "shop.db" << "x.bak" << false;
    QTest::newRow("a symbolic link to the set's file") << "shop.db" << "x.bak" << true;
    QTest::newRow("another name of the set's log") << "shop.db-wal" << "x.bak-journal" << false;
}

// Every way through the door refuses the held file and keeps nothing open; a symbolic link is
// followed by none of the ways below a folder, and a replacement replaces the link itself.
void TestHeldFiles::heldFileUnderAnyName()
{
    QFETCH(QString, held);
    QFETCH(QString, name);
    QFETCH(bool, symbolic);
    const QString path = name.isEmpty() ? data(held) : other(name);
    if (!name.isEmpty())
        QVERIFY(m_set->name(path, symbolic, held));
    const QString folder = QFileInfo(path).path();
    const QString relative = QFileInfo(path).fileName();
    const QByteArray before = m_set->bytes();
    const int descriptors = openDescriptors();
    QVERIFY(HeldFiles::isHeld(path));

    // Each way, and whether it follows a symbolic link at the name.
    const std::pair<std::function<int()>, bool> ways[] = {
        {[&] { return HeldFiles::open(path, O_RDONLY); }, true},
        {[&] { return HeldFiles::open(path, O_WRONLY | O_CREAT | O_TRUNC); }, true},
        {[&] { return HeldFiles::open(path, O_RDONLY | O_NOFOLLOW); }, false},
        {[&] { return HeldFiles::openBelow(folder, relative, O_RDONLY); }, false},
    };
    for (const auto &[way, follows] : ways) {
        errno = 0;
        QCOMPARE(way(), -1);
        QCOMPARE(errno, symbolic && !follows ? ELOOP : EBUSY);
    }
    QFile file(path);
    QString why;
    QVERIFY(!HeldFiles::open(file, QIODevice::WriteOnly, &why));
    QCOMPARE(why, QStringLiteral("a database file the server has open"));
    {
        HeldFiles::Replacement replacement(folder, relative);
        QCOMPARE(replacement.create(&why), symbolic);
        if (symbolic) {
            QVERIFY(::write(replacement.handle(), "new", 3) == 3);
            QVERIFY2(replacement.commit(&why), qPrintable(why));
            QCOMPARE(contents(path), QByteArray("new"));
            QVERIFY(!QFileInfo(path).isSymLink());
        } else {
            QCOMPARE(why, QStringLiteral("a database file the server has open"));
        }
    }

    QCOMPARE(m_set->bytes(), before);
    QCOMPARE(openDescriptors(), descriptors);
    QVERIFY(m_set->keepsOthersOff());
}

void TestHeldFiles::newDatabaseNamesInAHeldFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inHeldFolder"); // else in the other folder, which no server holds
    QTest::addColumn<bool>("refused");
    QTest::newRow("a journal for the set") << "shop.db-journal" << true << true;
    QTest::newRow("a log for a set to come") << "Other.DB-WAL" << true << true;
    QTest::newRow("a file of another kind") << "notes.txt" << true << false;
    QTest::newRow("a journal's name in a folder no server holds") << "shop.db-journal" << false << false;
}

// A new file that would take a database file's name in a held folder is refused: SQLite would read
// a journal or log of that name as the set's own. Elsewhere such a name is a file like any other.
void TestHeldFiles::newDatabaseNamesInAHeldFolder()
{
    QFETCH(QString, name);
    QFETCH(bool, inHeldFolder);
    QFETCH(bool, refused);
    const QString folder = inHeldFolder ? m_set->dataFolder() : other(QString());
    const QString path = folder + QLatin1Char('/') + name;
    const int fd = HeldFiles::open(path, O_WRONLY | O_CREAT | O_TRUNC);
    QCOMPARE(fd < 0, refused);
    if (fd >= 0)
        ::close(fd);
    QFile::remove(path);
    {
        HeldFiles::Replacement replacement(folder, name);
        const bool created = replacement.create(nullptr);
        QCOMPARE(!created, refused);
        QVERIFY(!created || replacement.commit(nullptr));
    }
    QCOMPARE(QFileInfo::exists(path), !refused);
}

// A file is told by its device and its inode together: another disk's file of the same inode
// number is not the held set.
void TestHeldFiles::sameInodeOnAnotherDevice()
{
    struct stat set;
    QCOMPARE(::stat(QFile::encodeName(data(QStringLiteral("shop.db"))).constData(), &set), 0);
    QVERIFY(HeldFiles::isHeld(HeldFiles::FileId{set.st_dev, set.st_ino}));
    QVERIFY(!HeldFiles::isHeld(HeldFiles::FileId{set.st_dev + 1, set.st_ino}));
}

void TestHeldFiles::replacementTakesTheTargetsPlace_data()
{
    QTest::addColumn<QString>("target"); // below the other folder
    QTest::addColumn<QString>("before"); // "", "file", "link" (to a file elsewhere) or "linked folder" on the way
    QTest::addColumn<QString>("from");   // "written" through the handle, "moved" (a file of one disk), "copied" (another disk's)
    QTest::addColumn<bool>("committed");
    QTest::newRow("a new name in new folders") << "a/b/x.bak" << "" << "written" << true;
    QTest::newRow("an existing file") << "x.bak" << "file" << "moved" << true;
    QTest::newRow("a symbolic link, replaced itself") << "x.bak" << "link" << "moved" << true;
    QTest::newRow("a file of another disk") << "x.bak" << "file" << "copied" << true;
    QTest::newRow("given up") << "x.bak" << "file" << "written" << false;
    QTest::newRow("a folder on the way that is a link") << "a/x.bak" << "linked folder" << "written" << false;
}

// The target holds either what it held or the whole new file, never a part; what a link pointed
// at is left as it was, and no fresh name stays behind.
void TestHeldFiles::replacementTakesTheTargetsPlace()
{
    QFETCH(QString, target);
    QFETCH(QString, before);
    QFETCH(QString, from);
    QFETCH(bool, committed);
    const QString elsewhere = root(QStringLiteral("elsewhere"));
    write(elsewhere, "elsewhere");
    if (before == QLatin1String("file"))
        write(other(target), "old");
    else if (before == QLatin1String("link"))
        QVERIFY(QFile::link(elsewhere, other(target)));
    else if (before == QLatin1String("linked folder"))
        QVERIFY(QFile::link(root(QString()), other(QStringLiteral("a"))));
    QTemporaryDir anotherDisk(QStringLiteral("/dev/shm/qwn-XXXXXX"));
    QString finished = root(QStringLiteral("finished"));
    if (from == QLatin1String("copied")) {
        struct stat here, there;
        if (!anotherDisk.isValid() || ::stat(QFile::encodeName(root(QString())).constData(), &here) != 0
            || ::stat(QFile::encodeName(anotherDisk.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
            QSKIP("no second file system at hand");
        finished = anotherDisk.filePath(QStringLiteral("finished"));
    }
    write(finished, "new");

    {
        HeldFiles::Replacement replacement(other(QString()), target);
        QString why;
        const bool created = replacement.create(&why);
        QVERIFY2(created || !committed, qPrintable(why));
        if (created && committed) {
            if (from == QLatin1String("written"))
                QVERIFY(::write(replacement.handle(), "new", 3) == 3 && replacement.commit(&why));
            else
                QVERIFY2(replacement.place(finished, &why), qPrintable(why));
        } else if (created) {
            QVERIFY(::write(replacement.handle(), "new", 3) == 3);
        }
    }

    const QByteArray expected = committed ? "new" : before == QLatin1String("file") ? "old" : "(unread)";
    QCOMPARE(contents(other(target)), expected);
    QCOMPARE(contents(elsewhere), QByteArray("elsewhere"));
    QCOMPARE(QFileInfo::exists(root(QStringLiteral("x.bak"))), false); // nothing through the linked folder
    QCOMPARE(QFileInfo::exists(finished), from != QLatin1String("moved"));
    const QStringList left = namesIn(QFileInfo(other(target)).path());
    QVERIFY2(std::none_of(left.cbegin(), left.cend(), [](const QString &name) { return name.endsWith(QLatin1String(".part")); }),
             qPrintable(left.join(QLatin1Char(' '))));
}

void TestHeldFiles::replacementHasItsModeFromItsFreshName_data()
{
    QTest::addColumn<int>("target"); // the permissions of the file there now; 0: none
    QTest::addColumn<int>("asked");  // the permissions given before the fresh file is made; 0: none
    QTest::addColumn<int>("mode");   // the fresh file's and then the target's
    QTest::newRow("a target for its owner alone") << 0600 << 0 << 0600;
    QTest::newRow("the owner's alone asked, over a target readable by all") << 0644 << 0600 << 0600;
    QTest::newRow("the owner's alone asked, a new name") << 0 << 0600 << 0600;
}

// Permissions asked for, or taken from the target, are the fresh file's as soon as it has a name:
// another user who opens it then would read (or write) what it is given afterwards.
void TestHeldFiles::replacementHasItsModeFromItsFreshName()
{
    QFETCH(int, target);
    QFETCH(int, asked);
    QFETCH(int, mode);
    const QString path = other(QStringLiteral("x.bak"));
    if (target) {
        write(path, "old");
        QVERIFY(QFile::exists(path));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(target)), 0);
    }
    const auto modeOf = [](const QString &file) {
        struct stat seen;
        return ::stat(QFile::encodeName(file).constData(), &seen) == 0 ? int(seen.st_mode & 07777) : -1;
    };

    HeldFiles::Replacement replacement(other(QString()), QStringLiteral("x.bak"));
    if (asked)
        replacement.setMode(mode_t(asked));
    QString why;
    QVERIFY2(replacement.create(&why), qPrintable(why));
    const QStringList fresh = namesIn(other(QString())).filter(QLatin1String(HeldFiles::Replacement::kSuffix));
    QCOMPARE(fresh.size(), 1);
    QCOMPARE(modeOf(other(fresh.constFirst())), mode);
    QVERIFY2(::write(replacement.handle(), "new", 3) == 3 && replacement.commit(&why), qPrintable(why));
    QCOMPARE(modeOf(path), mode);
}

void TestHeldFiles::pipesAndFoldersNeverWait_data()
{
    QTest::addColumn<QString>("kind");   // "pipe" (nobody at its other end) or "folder"
    QTest::addColumn<bool>("below");     // reached below a folder (a backup's name); else by its path
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("error");      // 0: opened
    QTest::newRow("a pipe read below a folder") << "pipe" << true << int(O_RDONLY) << HeldFiles::kNotARegularFile;
    QTest::newRow("a pipe written below a folder") << "pipe" << true << int(O_WRONLY | O_CREAT | O_TRUNC) << HeldFiles::kNotARegularFile;
    QTest::newRow("a folder below a folder") << "folder" << true << int(O_RDONLY) << HeldFiles::kNotARegularFile;
    QTest::newRow("a pipe read by its path") << "pipe" << false << int(O_RDONLY) << 0;
    QTest::newRow("a pipe written by its path") << "pipe" << false << int(O_WRONLY) << int(ENXIO);
}

// Below a folder only a regular file is opened, the rest refused from the look; by its path, a pipe
// is opened without waiting for its other end (the descriptor then blocks as asked) or refused when
// nobody reads it. (A wait is ended from here after the leeway, by opening the pipe's other end.)
void TestHeldFiles::pipesAndFoldersNeverWait()
{
    QFETCH(QString, kind);
    QFETCH(bool, below);
    QFETCH(int, flags);
    QFETCH(int, error);
    const QString path = other(QStringLiteral("p.bak"));
    if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QDir().mkpath(path));
    const int descriptors = openDescriptors();

    auto opened = std::async(std::launch::async, [&] {
        const int fd = below ? HeldFiles::openBelow(other(QString()), QStringLiteral("p.bak"), flags) : HeldFiles::open(path, flags);
        return std::make_pair(fd, fd < 0 ? errno : 0);
    });
    if (opened.wait_for(std::chrono::milliseconds(test::kLeewayMs)) == std::future_status::timeout) {
        const int otherEnd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        opened.wait();
        ::close(otherEnd);
        QFAIL("the open waited for the pipe's other end");
    }
    const auto [fd, why] = opened.get();
    QCOMPARE(why, error);
    if (fd >= 0) {
        QCOMPARE(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        ::close(fd);
    }
    QCOMPARE(openDescriptors(), descriptors);
    QVERIFY(m_set->keepsOthersOff());
}

QWN_TEST_GUILESS_MAIN(TestHeldFiles)
#include "tst_heldfiles.moc"
