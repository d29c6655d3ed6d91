// A folder the process makes for itself in a folder others may write: its own user's alone, reached
// through its descriptor whatever is done to the names around it, gone with its files when done;
// the tidy-up of what a stopped process left takes only such folders that nobody holds, and follows
// no link.
#include "os/OwnFolder.h"
#include "tests/support/GuardedTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qwn;

namespace {

constexpr char kPrefix[] = ".work-";

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool writeAt(int folder, const char *name)
{
    const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool written = fd >= 0 && ::write(fd, "x", 1) == 1;
    if (fd >= 0)
        ::close(fd);
    return written;
}

} // namespace

class TestOwnFolder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void heldThroughItsDescriptor_data();
    void heldThroughItsDescriptor();
    void leftoversOnlyAreRemoved_data();
    void leftoversOnlyAreRemoved();
};

void TestOwnFolder::heldThroughItsDescriptor_data()
{
    QTest::addColumn<bool>("renamedAway"); // the folder is renamed and a link to elsewhere put under its name
    QTest::newRow("left in place") << false;
    QTest::newRow("renamed away, a link in its place") << true;
}

// What is written through the descriptor lands in the folder itself, made for its user alone; when
// the object goes, the folder's files go, and the folder with its name where that still leads to it
// (never what a link put in its place leads to).
void TestOwnFolder::heldThroughItsDescriptor()
{
    QFETCH(bool, renamedAway);
    QTemporaryDir parent;
    const QString elsewhere = parent.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    QString name;
    {
        const OwnFolder folder(parent.path(), kPrefix);
        QVERIFY(folder.isValid());
        const QStringList made = namesIn(parent.path()).filter(QLatin1String(kPrefix));
        QCOMPARE(made.size(), 1);
        name = made.constFirst();
        struct stat seen;
        QCOMPARE(::fstat(folder.descriptor(), &seen), 0);
        QCOMPARE(seen.st_mode & 0777, mode_t(0700));
        if (renamedAway) {
            QVERIFY(QFile::rename(parent.filePath(name), parent.filePath(QStringLiteral("moved"))));
            QVERIFY(QFile::link(elsewhere, parent.filePath(name)));
        }
        QVERIFY(writeAt(folder.descriptor(), "backup"));
        QCOMPARE(namesIn(elsewhere), QStringList());
        QCOMPARE(namesIn(parent.filePath(renamedAway ? QStringLiteral("moved") : name)), QStringList{QStringLiteral("backup")});
    }
    QStringList left = renamedAway ? QStringList{QStringLiteral("elsewhere"), QStringLiteral("moved"), name}
                                   : QStringList{QStringLiteral("elsewhere")};
    left.sort();
    QStringList found = namesIn(parent.path());
    found.sort();
    QCOMPARE(found, left);
    if (renamedAway)
        QCOMPARE(namesIn(parent.filePath(QStringLiteral("moved"))), QStringList());
}

void TestOwnFolder::leftoversOnlyAreRemoved_data()
{
    QTest::addColumn<QString>("kind"); // what stands under a name that starts like the process's folders
    QTest::addColumn<bool>("removed");
    QTest::newRow("a folder a stopped process left") << "left" << true;
    QTest::newRow("a folder another holder works in") << "held" << false;
    QTest::newRow("a link to another folder") << "link" << false;
    QTest::newRow("a folder others may enter") << "open" << false;
    // What a disk without Unix modes shows a folder the process made as (or one an earlier
    // version left there, failing to use it).
    QTest::newRow("an empty folder every user's") << "empty, every user's" << true;
}

void TestOwnFolder::leftoversOnlyAreRemoved()
{
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    QTemporaryDir parent;
    const QString elsewhere = parent.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    QFile(elsewhere + QStringLiteral("/kept")).open(QIODevice::WriteOnly);
    std::unique_ptr<OwnFolder> holder;
    QString name = QLatin1String(kPrefix) + QStringLiteral("x");
    if (kind == QLatin1String("held")) {
        holder = std::make_unique<OwnFolder>(parent.path(), kPrefix);
        QVERIFY(writeAt(holder->descriptor(), "backup"));
        name = namesIn(parent.path()).filter(QLatin1String(kPrefix)).value(0);
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(elsewhere, parent.filePath(name)));
    } else {
        const bool empty = kind.startsWith(QLatin1String("empty"));
        QVERIFY(QDir().mkpath(parent.filePath(name)));
        QCOMPARE(::chmod(QFile::encodeName(parent.filePath(name)).constData(), kind == QLatin1String("open") ? 0755 : empty ? 0777 : 0700), 0);
        if (!empty)
            QFile(parent.filePath(name) + QStringLiteral("/backup")).open(QIODevice::WriteOnly);
    }

    const QStringList listed = OwnFolder::removeLeftovers(parent.path(), kPrefix);

    QCOMPARE(listed, removed && kind != QLatin1String("empty, every user's") ? QStringList{name + QStringLiteral("/backup")} : QStringList());
    QCOMPARE(namesIn(parent.path()).contains(name), !removed);
    QCOMPARE(namesIn(elsewhere), QStringList{QStringLiteral("kept")});
}

QWN_TEST_GUILESS_MAIN(TestOwnFolder)
#include "tst_ownfolder.moc"
