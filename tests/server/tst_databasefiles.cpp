// Replacing a set by a checked copy that nobody reads afterwards: the copy itself becomes the set
// where nothing else holds it, and is copied in where something does; either way the set holds
// the copy's rows, keeps its log mode and is intact.
#include "server/sql/DatabaseFiles.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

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

QTEST_GUILESS_MAIN(TestDatabaseFiles)
#include "tst_databasefiles.moc"
