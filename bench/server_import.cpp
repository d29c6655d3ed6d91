// The import of a server's account set at start-up: a large set copied from the server program on
// loopback into the in-process server (relayed chunk by chunk through the client, then restored),
// against copying the same file on disk. Goals: within 3x the plain copy, and the client's memory
// (which holds the in-process server) growing by less than 64 MiB while it runs.
//
//   server_import [megabytes, default 1024]

#include "app/AccountSetCatalog.h"
#include "app/ServerDataImport.h"
#include "bench/BenchShop.h"
#include "data/SocketConnection.h"
#include "os/AppPath.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestLogon.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace qwn;

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// Resident memory of this process in KiB.
qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The set "Central" in a catalogue of its own, grown to the size asked with rows of random bytes
// written straight into its file (the server is not running on it yet).
void makeSource(const QString &dataFolder, int megabytes)
{
    {
        SocketConnection creator;
        creator.setLocal(dataFolder);
        creator.open();
        test::logOnDatabaseLogin(creator);
        AccountSetCatalog catalog(creator);
        catalog.ensureCatalogTable();
        catalog.create({QStringLiteral("服务器帐套"), QStringLiteral("Central"), QString(), QStringLiteral("2026-12-12 09:00:00"), appPath()});
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open(QDir(dataFolder).filePath(QStringLiteral("central.db")).toUtf8().constData(), &db) != SQLITE_OK)
        fail("cannot open the source set");
    sqlite3_exec(db, "create table Bulk (Filler blob); begin", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "insert into Bulk values (?)", -1, &insert, nullptr);
    QByteArray row(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < megabytes; ++i) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(row.data()), row.size() / 4);
        sqlite3_bind_blob(insert, 1, row.constData(), int(row.size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "commit; pragma wal_checkpoint(truncate)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The copy, and the copy until it is on the disk (the restore's writes are).
std::pair<double, double> plainCopySeconds(const QString &file, const QString &target)
{
    QFile::remove(target);
    QElapsedTimer timer;
    timer.start();
    if (!QFile::copy(file, target))
        fail("cannot copy the file");
    const double copied = double(timer.nsecsElapsed()) / 1e9;
    QFile written(target);
    written.open(QIODevice::ReadWrite);
    ::fsync(written.handle());
    return {copied, double(timer.nsecsElapsed()) / 1e9};
}

} // namespace

int main(int argc, char *argv[])
{
    bench::configureSqlite();
    QCoreApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1024;
    test::AccountSetFixture local(QStringLiteral("Shop"));
    QTemporaryDir serverHome;
    test::installDatabaseLogin(serverHome.path());
    const QString sourceData = serverHome.path() + QStringLiteral("/Data");
    makeSource(sourceData, megabytes);
    const QString sourceFile = QDir(sourceData).filePath(QStringLiteral("central.db"));
    std::printf("source set: %.0f MiB\n", double(QFileInfo(sourceFile).size()) / (1 << 20));

    const auto [plain, plainOnDisk] = plainCopySeconds(sourceFile, serverHome.path() + QStringLiteral("/plain-copy.db"));
    QFile::remove(serverHome.path() + QStringLiteral("/plain-copy.db"));

    test::ServerProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QWN6100_HOME"), serverHome.path());
    server.process().setProcessEnvironment(env);
    if (!server.start(sourceData))
        fail("the server program does not start");
    SocketConnection source;
    server.connect(source);
    SocketConnection target;
    target.setLocal();
    target.open();
    ServerDataImport import(source, target);
    if (!import.logOn(test::kDatabaseLoginName, test::kDatabaseLoginPassword))
        fail("the database login is refused");

    const qint64 before = residentKiB();
    qint64 peak = before;
    QElapsedTimer timer;
    timer.start();
    double firstChunk = 0;
    import.copy(QStringLiteral("Central"), QStringLiteral("Shop"), [&] {
        if (firstChunk == 0)
            firstChunk = double(timer.nsecsElapsed()) / 1e9;
        peak = std::max(peak, residentKiB());
    });
    const double copied = double(timer.nsecsElapsed()) / 1e9;
    import.endTargetSessions(QStringLiteral("Shop"));
    import.restore(QStringLiteral("Shop"));
    const double whole = double(timer.nsecsElapsed()) / 1e9;
    peak = std::max(peak, residentKiB());

    std::printf("plain file copy                 %7.2f s\n", plain);
    std::printf("plain file copy, on the disk    %7.2f s\n", plainOnDisk);
    std::printf("first chunk (the source's backup) %5.2f s\n", firstChunk);
    std::printf("copy through both servers       %7.2f s  (%.1fx the plain copy)\n", copied, copied / plain);
    std::printf("copy and restore                %7.2f s  (%.1fx the plain copy)%s\n", whole, whole / plain,
                whole > 3 * plain ? "   OVER 3x" : "");
    std::printf("client memory growth            %7.1f MiB%s\n", double(peak - before) / 1024,
                peak - before > 64 * 1024 ? "   OVER 64 MiB" : "");
    return 0;
}
