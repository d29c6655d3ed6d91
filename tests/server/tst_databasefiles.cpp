// Replacing a set by a checked copy that nobody reads afterwards: the copy itself becomes the set
// where nothing else holds it, and is copied in where something does; either way the set holds
// the copy's rows, keeps its log mode and is intact. A set's file that has a second name is not
// written at all.
#include "server/sql/DatabaseFiles.h"
#include "server/sql/SqlError.h"
#include "tests/support/GuardedTest.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <unistd.h>

using namespace qwn;

namespace {

class Db
{
public:
    explicit Db(const QString &path) { sqlite3_open(path.toUtf8().constData(), &m_db); }
    // Leaves what it wrote in the log when it closes, as a process that ended abruptly does.
    void keepLogOnClose() { sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr); }
    ~Db() { sqlite3_close(m_db); }
    void exec(const char *sql) { QCOMPARE(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), SQLITE_OK); }
    QString scalar(const char *sql)
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        QString value;
        if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return value;
    }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace

class TestDatabaseFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void replaceByChecked_data();
    void replaceByChecked();
    void setWithASecondNameIsNotWritten_data();
    void setWithASecondNameIsNotWritten();
};

void TestDatabaseFiles::replaceByChecked_data()
{
    QTest::addColumn<bool>("handleOpen");
    QTest::addColumn<bool>("moved");
    QTest::newRow("nothing else holds the set") << false << true;
    QTest::newRow("a handle still on the set") << true << false;
}

void TestDatabaseFiles::replaceByChecked()
{
    QFETCH(bool, handleOpen);
    QFETCH(bool, moved);
    QTemporaryDir dir;
    const QString set = dir.filePath(QStringLiteral("shop.db"));
    const QString source = dir.filePath(QStringLiteral("central.db"));
    const QString copy = dir.filePath(QStringLiteral("copy.transfer"));
    DatabaseFiles::create(set);
    DatabaseFiles::create(source);
    {
        Db s(source);
        s.exec("create table Mark (Note text); insert into Mark values ('from the server')");
    }
    DatabaseFiles::backup(source, copy, DatabaseFiles::Durability::Transient);
    DatabaseFiles::checkBackup(copy);
    auto holder = std::make_unique<Db>(set);
    holder->keepLogOnClose();
    // Rows in the set's log only: they must never be played into the set that replaces it.
    holder->exec("create table Old (Note text); insert into Old values ('before')");
    if (!handleOpen) {
        holder.reset();
        QVERIFY(QFileInfo(set + QStringLiteral("-wal")).size() > 0);
    }

    DatabaseFiles::replaceByChecked(copy, set);

    QCOMPARE(QFileInfo::exists(copy), !moved);
    holder.reset();
    Db after(set);
    QCOMPARE(after.scalar("select Note from Mark"), QStringLiteral("from the server"));
    QCOMPARE(after.scalar("select count(*) from sqlite_master where name='Old'"), QStringLiteral("0"));
    QCOMPARE(after.scalar("pragma journal_mode"), QStringLiteral("wal"));
    QCOMPARE(after.scalar("pragma integrity_check"), QStringLiteral("ok"));
}

void TestDatabaseFiles::setWithASecondNameIsNotWritten_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("its identity given") << QStringLiteral("ensureIdentity");
    QTest::newRow("its identity set") << QStringLiteral("setIdentity");
    QTest::newRow("its log cleaned up") << QStringLiteral("truncateLog");
    QTest::newRow("a backup restored over it") << QStringLiteral("restore");
    QTest::newRow("backed up") << QStringLiteral("backup");
}

// Each name of a set's file would have a log of its own, so the operations refuse the file under
// either name, and leave it as it was.
void TestDatabaseFiles::setWithASecondNameIsNotWritten()
{
    QFETCH(QString, operation);
    QTemporaryDir dir;
    const QString set = dir.filePath(QStringLiteral("shop.db"));
    const QString secondName = dir.filePath(QStringLiteral("link.db"));
    const QString other = dir.filePath(QStringLiteral("other.db"));
    const QString otherBackup = dir.filePath(QStringLiteral("other.bak"));
    for (const QString &path : {set, other}) {
        DatabaseFiles::create(path);
        Db(path).exec("create table Mark (Note text); insert into Mark values ('kept')");
    }
    DatabaseFiles::backup(other, otherBackup);
    QCOMPARE(::link(QFile::encodeName(set).constData(), QFile::encodeName(secondName).constData()), 0);
    const auto contents = [&set] {
        QFile file(set);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = contents();

    for (const QString &name : {set, secondName}) {
        try {
            if (operation == QLatin1String("ensureIdentity"))
                DatabaseFiles::ensureIdentity(name);
            else if (operation == QLatin1String("setIdentity"))
                DatabaseFiles::setIdentity(name, 12345);
            else if (operation == QLatin1String("truncateLog"))
                DatabaseFiles::truncateLog(name);
            else if (operation == QLatin1String("restore"))
                DatabaseFiles::restore(otherBackup, name);
            else
                DatabaseFiles::backup(name, dir.filePath(QStringLiteral("shop.bak")));
            QFAIL(qPrintable(name + QStringLiteral(" was opened")));
        } catch (const SqlError &e) {
            QVERIFY2(e.message().contains(QLatin1String("hard links")), qPrintable(e.message()));
        }
    }
    QCOMPARE(contents(), before);
    QVERIFY(!QFileInfo::exists(set + QStringLiteral("-wal")));
    QVERIFY(!QFileInfo::exists(secondName + QStringLiteral("-wal")));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("shop.bak"))));
}

QWN_TEST_GUILESS_MAIN(TestDatabaseFiles)
#include "tst_databasefiles.moc"
