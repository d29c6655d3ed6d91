// An account set's file belongs to the server program that has it open: another program that opens
// the file, or a second server that reaches it under another name, is refused for as long as a
// session has the set open, whatever the server did with the set meanwhile; every bill the server
// acknowledged is in the set afterwards, and the set is intact. Nor does the server let go of a
// set it has open, or write it, whatever a name in its backup folder is (another name of the set's
// file, a link named as a backup's unfinished file or journal, a name swapped while the server
// works with it), or when its data and backup folders lie one inside the other.
#include "data/Sql.h"
#include "data/SocketConnection.h"
#include "passwordhash/PasswordHash.h"
#include "server/KnownAddressesFile.h"
#include "server/PrivateFolder.h"
#include "wire/Logon.h"
#include "tests/server/CallOutcome.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestAppPath.h"
#include "tests/support/TestLogon.h"
#include "tests/support/GuardedTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <dirent.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace qwn;

namespace {

// What another program made of the set's file: "done", "busy" or "failed: ...".
QString otherProgram(const QString &file, const char *what)
{
    QProcess other;
    other.start(QStringLiteral(OTHERSQLITE_EXE), {file, QLatin1String(what)});
    if (!other.waitForFinished(test::kLeewayMs))
        return QStringLiteral("did not finish");
    return QString::fromUtf8(other.readAllStandardOutput()).trimmed();
}

// Read as a user's SQLite tool reads it once the server is gone: "<check> <bills> <stranger's tables>".
QString setAfterwards(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const auto scalar = [db](const char *sql) {
        sqlite3_stmt *stmt = nullptr;
        QString value = QStringLiteral("(%1)").arg(QString::fromUtf8(sqlite3_errmsg(db)));
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return value;
    };
    const QString text = scalar("pragma quick_check") + u' ' + scalar("select count(*) from bills") + u' '
                       + scalar("select count(*) from sqlite_schema where name = 'stranger'");
    sqlite3_close(db);
    return text;
}

// The descriptors a process has open.
int openDescriptors(qint64 pid)
{
    DIR *dir = ::opendir(QStringLiteral("/proc/%1/fd").arg(pid).toLatin1().constData());
    int count = 0;
    while (dir && ::readdir(dir))
        ++count;
    if (dir)
        ::closedir(dir);
    return count - 2; // . and ..
}

// A file that a name is given to: under another name of the same file, or as a symbolic link to it.
struct NameFor
{
    QString file;
    bool symbolic = false;
};

// Gives a name, again and again until it goes, to one file after another, each in one step (a
// rename over the name), so that the name always names one of them: what a program on the server's
// machine does that swaps a name under the server while it works with it.
class NameSwapper
{
public:
    NameSwapper(const QString &name, const QList<NameFor> &files) : m_name(QFile::encodeName(name))
    {
        for (const NameFor &file : files)
            m_files.append({QFile::encodeName(file.file), file.symbolic});
        give(0); // the name names the first file before the work begins
        m_thread = std::thread([this] { run(); });
    }
    ~NameSwapper()
    {
        m_stop = true;
        m_thread.join();
        ::unlink(spare().constData());
    }
    NameSwapper(const NameSwapper &) = delete;
    NameSwapper &operator=(const NameSwapper &) = delete;

private:
    QByteArray spare() const { return m_name + ".swap"; }
    void give(qsizetype i)
    {
        const QByteArray spareName = spare();
        ::unlink(spareName.constData());
        const File &file = m_files.at(i);
        if ((file.symbolic ? ::symlink(file.path.constData(), spareName.constData())
                           : ::link(file.path.constData(), spareName.constData())) == 0)
            std::rename(spareName.constData(), m_name.constData());
    }
    void run()
    {
        for (qsizetype i = 1; !m_stop; i = (i + 1) % m_files.size())
            give(i);
    }

    struct File
    {
        QByteArray path;
        bool symbolic;
    };
    QByteArray m_name;
    QList<File> m_files;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Takes every folder the server makes in a folder away as soon as it is there (renamed to
// stolen-<n>) and puts a symbolic link to another folder in its place, until it goes: what a
// program on the server's machine does that watches the backup folder.
class FolderThief
{
public:
    FolderThief(const QString &folder, const QString &linkTo)
        : m_folder(QFile::encodeName(folder)), m_linkTo(QFile::encodeName(linkTo)), m_watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        ::inotify_add_watch(m_watch, m_folder.constData(), IN_CREATE | IN_ONLYDIR);
        m_thread = std::thread([this] { run(); });
    }
    ~FolderThief()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_watch);
    }
    FolderThief(const FolderThief &) = delete;
    FolderThief &operator=(const FolderThief &) = delete;
    int taken() const { return m_taken; }

private:
    void run()
    {
        alignas(inotify_event) char buffer[4096];
        while (!m_stop) {
            pollfd watch{m_watch, POLLIN, 0};
            if (::poll(&watch, 1, 50) <= 0)
                continue;
            for (ssize_t read = ::read(m_watch, buffer, sizeof buffer), at = 0; read > 0 && at < read;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (!(event->mask & IN_ISDIR) || !event->len || std::strncmp(event->name, "stolen-", 7) == 0)
                    continue;
                const QByteArray name = m_folder + '/' + QByteArray(event->name);
                const QByteArray stolen = m_folder + "/stolen-" + QByteArray::number(m_taken.load());
                if (std::rename(name.constData(), stolen.constData()) == 0) {
                    ++m_taken;
                    ::symlink(m_linkTo.constData(), name.constData());
                }
            }
        }
    }

    QByteArray m_folder;
    QByteArray m_linkTo;
    int m_watch;
    std::atomic<int> m_taken{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

class TestSetFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void anotherProgramIsRefused_data();
    void anotherProgramIsRefused();
    void secondServerUnderAnotherName_data();
    void secondServerUnderAnotherName();
    void heldFileUnderABackupName_data();
    void heldFileUnderABackupName();
    void linksBesideABackupName_data();
    void linksBesideABackupName();
    void restoreSourceSwappedDuringTheWork_data();
    void restoreSourceSwappedDuringTheWork();
    void listingRaceKeepsNoDescriptor();
    void workFolderTakenAwayDuringABackup();
    void dataFolderApartFromTheBackupFolder_data();
    void dataFolderApartFromTheBackupFolder();

private:
    std::unique_ptr<SocketConnection> connect(const test::ServerProcess &server);
    // A till on SetA of the server, which has posted its first five bills.
    std::unique_ptr<SocketConnection> tillOnSetA();
    // Posts bills one request each; every one the server answered is acknowledged. A refusal
    // fails the case.
    void post(SocketConnection &c, int count);
    // SetB beside SetA, with its administrator (741, 741), a table marks holding "SetB" and a
    // backup, kept.bak; a connection in SetB of that administrator or of the database login.
    std::unique_ptr<SocketConnection> askerOnSetB(bool administrator);
    // What SetB holds now: "SetB" for its own rows, else the error of reading them.
    QString setBMark(SocketConnection &asker);
    // The set stays held and whole, with every bill the server acknowledged, its till posting on.
    void setAStaysWhole(SocketConnection &till);
    QString setFile() const { return QDir(m_home->dataFolder()).filePath(QStringLiteral("seta.db")); }
    QString backupFile(const QString &name) const { return m_home->path() + QStringLiteral("Backup/") + name; }

    std::unique_ptr<test::TestAppPath> m_home;
    std::unique_ptr<test::ServerProcess> m_server;
    int m_acknowledged = 0;
};

void TestSetFile::init()
{
    m_home = std::make_unique<test::TestAppPath>();
    m_home->addEmptyDatabase(QStringLiteral("SetA"));
    m_server = std::make_unique<test::ServerProcess>();
    QString output;
    QVERIFY2(m_server->start(m_home->dataFolder(), &output), qPrintable(output));
    m_acknowledged = 0;
}

void TestSetFile::cleanup()
{
    m_server.reset();
    m_home.reset();
}

std::unique_ptr<SocketConnection> TestSetFile::connect(const test::ServerProcess &server)
{
    auto c = std::make_unique<SocketConnection>();
    server.connect(*c);
    test::logOnDatabaseLogin(*c);
    return c;
}

std::unique_ptr<SocketConnection> TestSetFile::tillOnSetA()
{
    auto till = connect(*m_server);
    till->execute(QStringLiteral("UserQry"), QStringLiteral("Use SetA"));
    till->execute(QStringLiteral("UserQry"), QStringLiteral("create table bills (id integer primary key, amount int)"));
    post(*till, 5);
    return till;
}

void TestSetFile::post(SocketConnection &c, int count)
{
    for (int i = 0; i < count; ++i) {
        QVERIFY_THROWS_NO_EXCEPTION(
            c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into bills (amount) values (%1)").arg(m_acknowledged + 1)));
        ++m_acknowledged;
    }
}

std::unique_ptr<SocketConnection> TestSetFile::askerOnSetB(bool administrator)
{
    m_home->addEmptyDatabase(QStringLiteral("SetB"));
    auto setB = connect(*m_server);
    setB->execute(QStringLiteral("UserQry"), QStringLiteral("Use SetB"));
    setB->execute(QStringLiteral("UserQry"), QStringLiteral("create table UserInfo (UserID text, UserName text, UserPsw text, ShopMan text, Oper text)"));
    setB->execute(QStringLiteral("UserQry"), Sql("insert into UserInfo values ('741', 'boss', ") + Sql::text(PasswordHash::hash(QStringLiteral("741")))
                                                 + ", '是', '')");
    setB->execute(QStringLiteral("UserQry"), QStringLiteral("create table marks (Note text)"));
    setB->execute(QStringLiteral("UserQry"), QStringLiteral("insert into marks values ('SetB')"));
    setB->execute(QStringLiteral("UserQry"), QStringLiteral("backup database SetB to disk='kept.bak'"));
    auto asker = std::make_unique<SocketConnection>();
    m_server->connect(*asker);
    if (administrator) {
        asker->execute(QStringLiteral("UserQry"), QStringLiteral("Use SetB"));
        const LogonOutcome outcome = asker->userLogon(QStringLiteral("741"), QStringLiteral("741"), QString()).outcome;
        if (outcome != LogonOutcome::LoggedOn)
            throw std::runtime_error("SetB's administrator was not logged on");
    } else {
        test::logOnDatabaseLogin(*asker);
        asker->execute(QStringLiteral("UserQry"), QStringLiteral("Use SetB"));
    }
    return asker;
}

QString TestSetFile::setBMark(SocketConnection &asker)
{
    try {
        return asker.query(QStringLiteral("UserQry"), QStringLiteral("select Note from marks")).value(0, 0).toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

void TestSetFile::setAStaysWhole(SocketConnection &till)
{
    QCOMPARE(otherProgram(setFile(), "write"), QStringLiteral("busy"));
    post(till, 20);
    m_server->stop(); // killed, as a power cut would stop it
    QCOMPARE(setAfterwards(setFile()), QStringLiteral("ok %1 0").arg(m_acknowledged));
}

void TestSetFile::anotherProgramIsRefused_data()
{
    // What the server did with the set before the other program came, on the session that keeps
    // the set open; then, where asked, a second session opened the set and left it.
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<bool>("sessionLeft");
    QTest::newRow("the first open of the day") << QStringList() << false;
    QTest::newRow("the first list") << QStringList{QStringLiteral("select * from bills")} << false;
    QTest::newRow("a backup") << QStringList{QStringLiteral("backup database SetA to disk='seta.bak'")} << false;
    QTest::newRow("the log clean-up") << QStringList{QStringLiteral("backup log SetA with truncate_only")} << false;
    QTest::newRow("a second session came and left") << QStringList() << true;
}

void TestSetFile::anotherProgramIsRefused()
{
    QFETCH(QStringList, statements);
    QFETCH(bool, sessionLeft);
    auto c = tillOnSetA();
    for (const QString &statement : statements) {
        if (statement.startsWith(QLatin1String("select")))
            c->query(QStringLiteral("UserQry"), statement);
        else
            c->execute(QStringLiteral("UserQry"), statement);
    }
    if (sessionLeft) {
        auto other = connect(*m_server);
        other->execute(QStringLiteral("UserQry"), QStringLiteral("Use SetA"));
        QCOMPARE(other->query(QStringLiteral("UserQry"), QStringLiteral("select count(*) from bills")).value(0, 0).toInt(), 5);
        other->execute(QStringLiteral("UserQry"), QStringLiteral("Use master"));
    }

    QCOMPARE(otherProgram(setFile(), "read"), QStringLiteral("busy"));
    QCOMPARE(otherProgram(setFile(), "write"), QStringLiteral("busy"));
    post(*c, 20);
    m_server->stop(); // killed, as a power cut would stop it
    QCOMPARE(setAfterwards(setFile()), QStringLiteral("ok 25 0"));
}

void TestSetFile::secondServerUnderAnotherName_data()
{
    QTest::addColumn<bool>("hardLink");
    QTest::addColumn<bool>("firstLeft"); // the first server's sessions have left the set
    QTest::addColumn<QString>("refusal"); // none: the second server may write the set
    QTest::newRow("a hard link, the set open") << true << false << QStringLiteral("hard links");
    QTest::newRow("a hard link, the set left") << true << true << QStringLiteral("hard links");
    QTest::newRow("a symbolic link, the set open") << false << false << QStringLiteral("busy");
    // The second server writes through the link into the log beside the file itself, which the
    // first finds there when it opens the set again after the second was killed.
    QTest::newRow("a symbolic link, the set left") << false << true << QString();
}

// A second server, on a data folder of its own, whose set is another name of the first server's
// set file.
void TestSetFile::secondServerUnderAnotherName()
{
    QFETCH(bool, hardLink);
    QFETCH(bool, firstLeft);
    QFETCH(QString, refusal);
    auto c = tillOnSetA();
    if (firstLeft)
        c->execute(QStringLiteral("UserQry"), QStringLiteral("Use master"));

    QTemporaryDir folder;
    test::installDatabaseLogin(folder.path());
    const QString otherName = folder.filePath(QStringLiteral("seta.db"));
    if (hardLink)
        QCOMPARE(::link(QFile::encodeName(setFile()).constData(), QFile::encodeName(otherName).constData()), 0);
    else
        QVERIFY(QFile::link(setFile(), otherName));
    test::ServerProcess second;
    QString output;
    QVERIFY2(second.start(folder.path(), &output), qPrintable(output));
    auto d = connect(second);
    const QString refused = test::refusalOf([&] {
        d->execute(QStringLiteral("UserQry"), QStringLiteral("Use SetA"));
        d->execute(QStringLiteral("UserQry"), QStringLiteral("insert into bills (amount) values (%1)").arg(m_acknowledged + 1));
        ++m_acknowledged;
    });
    if (refusal.isEmpty())
        QCOMPARE(refused, QStringLiteral("(not refused)"));
    else
        QVERIFY2(refused.contains(refusal), qPrintable(refused));
    if (!firstLeft)
        QCOMPARE(otherProgram(otherName, "write"), QStringLiteral("busy"));
    second.stop();
    // The other name goes: the first server, too, opens a set again only once no hard link is left.
    QVERIFY(QFile::remove(otherName));
    if (firstLeft)
        c->execute(QStringLiteral("UserQry"), QStringLiteral("Use SetA"));
    post(*c, 20);
    m_server->stop();
    QCOMPARE(setAfterwards(setFile()), QStringLiteral("ok %1 0").arg(m_acknowledged));
}

void TestSetFile::heldFileUnderABackupName_data()
{
    QTest::addColumn<QString>("linked"); // the file of the data folder that the backup folder names
    QTest::addColumn<QString>("action"); // on the other set, SetB
    QTest::addColumn<bool>("administrator"); // SetB's administrator; else the database login
    QTest::newRow("the list, SetB's administrator: the set") << "seta.db" << "list" << true;
    QTest::newRow("the list, the database login: the set") << "seta.db" << "list" << false;
    QTest::newRow("the list, the database login: the set's log") << "seta.db-wal" << "list" << false;
    QTest::newRow("the list, the database login: master") << "master.db" << "list" << false;
    QTest::newRow("a restore, SetB's administrator: the set") << "seta.db" << "restore" << true;
    QTest::newRow("a restore, the database login: the set") << "seta.db" << "restore" << false;
    QTest::newRow("a restore, the database login: master") << "master.db" << "restore" << false;
    QTest::newRow("a backup over it, SetB's administrator: the set") << "seta.db" << "backup" << true;
    QTest::newRow("a backup over it, the database login: the set") << "seta.db" << "backup" << false;
}

// While a till posts in SetA, a file of the data folder gets a second name (a hard link) in the
// backup folder, and the other set's users list their backups, restore from that name or back up
// over it. The list leaves the name out, and the restore and the backup are refused, without the
// server opening the file: closing a descriptor of SetA's file would give up the locks that keep
// other programs off the set.
void TestSetFile::heldFileUnderABackupName()
{
    QFETCH(QString, linked);
    QFETCH(QString, action);
    QFETCH(bool, administrator);
    auto till = tillOnSetA();
    auto asker = askerOnSetB(administrator);
    QCOMPARE(::link(QFile::encodeName(QDir(m_home->dataFolder()).filePath(linked)).constData(),
                    QFile::encodeName(backupFile(QStringLiteral("seta.bak"))).constData()),
             0);

    if (action == QLatin1String("list")) {
        QStringList listed;
        QVERIFY_THROWS_NO_EXCEPTION(listed = asker->backupFiles());
        QCOMPARE(listed, QStringList{QStringLiteral("kept.bak")});
    } else {
        const QString statement = action == QLatin1String("restore") ? QStringLiteral("restore database SetB from disk='seta.bak'")
                                                                     : QStringLiteral("backup database SetB to disk='seta.bak'");
        if (action == QLatin1String("restore"))
            asker->execute(QStringLiteral("UserQry"), QStringLiteral("Use master"));
        const QString refusal = test::refusalOf([&] { asker->execute(QStringLiteral("UserQry"), statement); });
        QVERIFY2(refusal.contains(QLatin1String("a database file the server has open")), qPrintable(refusal));
    }
    setAStaysWhole(*till);
}

void TestSetFile::linksBesideABackupName_data()
{
    // A name of the backup folder beside the one a statement names is made a link to SetA's file
    // before the statement runs: a symbolic link, or a hard link (another name of the file).
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("symbolic");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("onSetA"); // run by SetA's till (a one-set shop's exit backup); else by SetB's administrator
    QTest::addColumn<bool>("done");   // the statement is to succeed
    QTest::newRow("a backup's unfinished file, a symbolic link")
        << "X.bak.part" << true << "backup database SetB to disk='X.bak' with init" << false << true;
    QTest::newRow("an unfinished file's journal, a hard link")
        << "X.bak.part-journal" << false << "backup database SetB to disk='X.bak' with init" << false << true;
    QTest::newRow("a backup's journal, a hard link, restored from")
        << "kept.bak-journal" << false << "restore database SetB from disk='kept.bak'" << false << true;
    QTest::newRow("the exit backup's unfinished file, a symbolic link")
        << "AutoBackup.bak.part" << true << "backup database SetA to disk='AutoBackup.bak' with init" << true << true;
    QTest::newRow("the exit backup itself, a symbolic link")
        << "AutoBackup.bak" << true << "backup database SetA to disk='AutoBackup.bak' with init" << true << false;
}

// A backup or a restore of the backup folder opens none of the names beside the one it names, nor
// the one it names when that is a link: SetA's file is neither written nor let go of, and the
// backup or restore of a name beside such links is made as ever.
void TestSetFile::linksBesideABackupName()
{
    QFETCH(QString, name);
    QFETCH(bool, symbolic);
    QFETCH(QString, statement);
    QFETCH(bool, onSetA);
    QFETCH(bool, done);
    auto till = tillOnSetA();
    auto asker = askerOnSetB(true);
    const QByteArray link = QFile::encodeName(backupFile(name));
    QCOMPARE(symbolic ? ::symlink(QFile::encodeName(setFile()).constData(), link.constData())
                      : ::link(QFile::encodeName(setFile()).constData(), link.constData()),
             0);
    post(*till, 5);
    if (!onSetA)
        asker->execute(QStringLiteral("UserQry"), QStringLiteral("Use master"));

    const QString refusal = test::refusalOf([&] { (onSetA ? *till : *asker).execute(QStringLiteral("UserQry"), statement); });

    QVERIFY2((refusal == QLatin1String("(not refused)")) == done, qPrintable(refusal));
    if (!onSetA) {
        asker->execute(QStringLiteral("UserQry"), QStringLiteral("Use SetB"));
        QCOMPARE(setBMark(*asker), QStringLiteral("SetB"));
    }
    setAStaysWhole(*till);
    QCOMPARE(QFileInfo(QString::fromUtf8(link)).isSymLink(), symbolic); // a name the server did not make is left as it was
}

void TestSetFile::restoreSourceSwappedDuringTheWork_data()
{
    // What the name SetB's administrator restores from is given to, in turns with SetB's backup.
    QTest::addColumn<QString>("swappedIn");
    QTest::addColumn<bool>("symbolic");
    QTest::newRow("a symbolic link to SetA's file") << "seta.db" << true;
    QTest::newRow("another name of SetA's file") << "seta.db" << false;
    QTest::newRow("a backup of SetA") << "seta.bak" << false;
}

// While the name a restore reads is swapped, again and again, between a backup of SetB and another
// file, SetB's administrator restores from it time after time, with SetA's till posting between:
// each restore takes SetB's backup or is refused, SetB never holds anything else, and SetA is
// neither read nor let go of.
void TestSetFile::restoreSourceSwappedDuringTheWork()
{
    QFETCH(QString, swappedIn);
    QFETCH(bool, symbolic);
    auto till = tillOnSetA();
    till->execute(QStringLiteral("UserQry"), QStringLiteral("backup database SetA to disk='seta.bak'"));
    auto asker = askerOnSetB(true);
    const QString swappedFile = swappedIn == QLatin1String("seta.db") ? setFile() : backupFile(swappedIn);
    asker->execute(QStringLiteral("UserQry"), QStringLiteral("Use master"));
    {
        const NameSwapper swapper(backupFile(QStringLiteral("Y.bak")),
                                  {{backupFile(QStringLiteral("kept.bak")), false}, {swappedFile, symbolic}});
        for (int i = 0; i < 40; ++i) {
            const QString refusal = test::refusalOf(
                [&] { asker->execute(QStringLiteral("UserQry"), QStringLiteral("restore database SetB from disk='Y.bak'")); });
            QVERIFY2(refusal == QLatin1String("(not refused)") || refusal.contains(QLatin1String("a database file the server has open"))
                         || refusal.contains(QLatin1String("path outside the backup folder"))
                         || refusal.contains(QLatin1String("is a backup of another account set")),
                     qPrintable(refusal));
            asker->execute(QStringLiteral("UserQry"), QStringLiteral("Use SetB"));
            QCOMPARE(setBMark(*asker), QStringLiteral("SetB"));
            asker->execute(QStringLiteral("UserQry"), QStringLiteral("Use master"));
            post(*till, 1);
        }
    }
    setAStaysWhole(*till);
}

// While a name of the backup folder is swapped, again and again, between a backup of SetB and
// another name of SetA's file, SetB's administrator lists the backups time after time: the server
// keeps no descriptor of a file it looked at, however a race with the name ended, and SetA stays
// held.
void TestSetFile::listingRaceKeepsNoDescriptor()
{
    auto till = tillOnSetA();
    auto asker = askerOnSetB(true);
    const qint64 server = m_server->process().processId();
    QCOMPARE(asker->backupFiles(), QStringList{QStringLiteral("kept.bak")});
    const int before = openDescriptors(server);
    {
        const NameSwapper swapper(backupFile(QStringLiteral("L.bak")), {{backupFile(QStringLiteral("kept.bak")), false}, {setFile(), false}});
        for (int i = 0; i < 1000; ++i)
            QVERIFY(asker->backupFiles().contains(QStringLiteral("kept.bak")));
    }
    // Not more than before: the server may meanwhile close what earlier work left open (3 of 24
    // here once), where each race a kept descriptor would add one.
    const int after = openDescriptors(server);
    QVERIFY2(after <= before, qPrintable(QStringLiteral("%1 descriptors open after the listings, %2 before").arg(after).arg(before)));
    setAStaysWhole(*till);
}

// While SetA's till posts and backs the set up, time after time, a program on the machine that may
// write in the backup folder takes the folder the server writes a backup in away as soon as it is
// made and leaves a link to the data folder in its place: each backup is made where the server's
// own descriptor leads, or refused, nothing is written in the data folder, and SetA stays held and
// whole.
void TestSetFile::workFolderTakenAwayDuringABackup()
{
    auto till = tillOnSetA();
    const QString backups = m_home->path() + QStringLiteral("Backup");
    QVERIFY(QDir().mkpath(backups));
    // The till's address, known since its logon, is written in the data folder on a thread of the
    // server's own: that is done before the folder is looked at.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(KnownAddressesFile::path(m_home->dataFolder())), test::kLeewayMs);
    const QStringList dataBefore = QDir(m_home->dataFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    int made = 0;
    {
        const FolderThief thief(backups, m_home->dataFolder());
        for (int i = 0; i < 20; ++i) {
            const QString refusal = test::refusalOf(
                [&] { till->execute(QStringLiteral("UserQry"), QStringLiteral("backup database SetA to disk='seta.bak' with init")); });
            QVERIFY2(refusal == QLatin1String("(not refused)") || refusal.contains(QLatin1String("cannot make the server's own folder")),
                     qPrintable(refusal));
            made += refusal == QLatin1String("(not refused)");
            post(*till, 1);
        }
        QVERIFY(thief.taken() > 0);
    }
    QCOMPARE(QDir(m_home->dataFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), dataBefore);
    QVERIFY(QDir(PrivateFolder::path(m_home->dataFolder())).isEmpty());
    if (made > 0)
        QCOMPARE(setAfterwards(backupFile(QStringLiteral("seta.bak"))).section(QLatin1Char(' '), 0, 0), QStringLiteral("ok"));
    setAStaysWhole(*till);
}

void TestSetFile::dataFolderApartFromTheBackupFolder_data()
{
    // The data folder, relative to the program's folder (with the backup folder Backup in it);
    // "link" is a symbolic link to the backup folder, "home" one to the program's folder.
    QTest::addColumn<QString>("dataFolder");
    QTest::addColumn<bool>("refused");
    QTest::newRow("inside the backup folder") << "Backup/Data" << true;
    QTest::newRow("inside it, named with .. and a trailing slash") << "Data/../Backup/Data/" << true;
    QTest::newRow("inside it, through a symbolic link") << "link/Data" << true;
    QTest::newRow("the backup folder itself") << "Backup" << true;
    QTest::newRow("the program's folder, which holds the backup folder") << "." << true;
    QTest::newRow("the program's folder, through a symbolic link") << "home/" << true;
    QTest::newRow("beside it, under a longer name") << "BackupData" << false;
}

// A data folder inside the backup folder, or one that holds it, would show the sets' files to the
// backup list and to restores: both the server program and the server inside the client refuse to
// start on it.
void TestSetFile::dataFolderApartFromTheBackupFolder()
{
    QFETCH(QString, dataFolder);
    QFETCH(bool, refused);
    m_server.reset();
    QDir().mkpath(m_home->path() + QStringLiteral("Backup"));
    QVERIFY(QFile::link(m_home->path() + QStringLiteral("Backup"), m_home->path() + QStringLiteral("link")));
    QVERIFY(QFile::link(m_home->path(), m_home->path() + QStringLiteral("home")));
    const QString folder = m_home->path() + dataFolder;
    const QString told = QStringLiteral("the backup folder");

    {
        test::ServerProcess program;
        QString output;
        QCOMPARE(!program.start(folder, &output), refused);
        QVERIFY2(!refused || output.contains(told), qPrintable(output));
    }
    SocketConnection local;
    local.setLocal(folder);
    if (refused) {
        const QString refusal = test::refusalOf([&] { local.open(); });
        QVERIFY2(refusal.contains(told), qPrintable(refusal));
    } else {
        QVERIFY_THROWS_NO_EXCEPTION(local.open());
    }
}

QWN_TEST_GUILESS_MAIN(TestSetFile)
#include "tst_setfile.moc"
