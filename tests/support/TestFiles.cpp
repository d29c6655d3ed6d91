#include "tests/support/TestFiles.h"

#include "common/IniFile.h"
#include "tests/support/Leeway.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <ctime>

#include <sys/stat.h>

namespace qwn::test {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QTest::qFail(qPrintable(QStringLiteral("cannot read %1").arg(path)), __FILE__, __LINE__);
        return {};
    }
    return file.readAll();
}

namespace {

// What a copy must not miss of a file: whether it is there, its size and the moment of its last
// write, to the nanosecond.
struct FileState
{
    bool exists = false;
    qint64 size = 0;
    qint64 modified = 0;
    bool operator==(const FileState &) const = default;
};

FileState stateOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true, qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// Whether neither file was written in the last tenth of a second: the system stamps a write with a
// coarse clock, so two writes a moment apart may leave the same stamp.
bool quiet(const FileState &file, const FileState &log)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 nowNs = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    return nowNs - qMax(file.modified, log.modified) > 100000000;
}

} // namespace

QString copyOfServedSet(const QString &dataFolder, const QString &database, const QString &folder)
{
    const QString file = database.toLower() + QStringLiteral(".db");
    const QString copy = QDir(folder).filePath(file);
    const QString original = QDir(dataFolder).filePath(file);
    const QString log = original + QStringLiteral("-wal");
    // The server may still be moving the log's pages into the file, and removes the log after,
    // when its last session on the set has closed, a moment after the client has gone: a file
    // copied before that with a log copied after lacks those pages. The copy is taken once both
    // have been quiet a moment, and again until neither changed while it was taken.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kLeewayMs) {
        const FileState fileBefore = stateOf(original);
        const FileState logBefore = stateOf(log);
        if (!quiet(fileBefore, logBefore)) {
            QThread::msleep(20);
            continue;
        }
        QFile::remove(copy);
        QFile::remove(copy + QStringLiteral("-wal"));
        const bool copied = QFile::copy(original, copy) && (!logBefore.exists || QFile::copy(log, copy + QStringLiteral("-wal")));
        if (copied && stateOf(original) == fileBefore && stateOf(log) == logBefore)
            return copy;
        QThread::msleep(20);
    }
    QTest::qFail(qPrintable(QStringLiteral("cannot copy %1").arg(original)), __FILE__, __LINE__);
    return copy;
}

void writeIni(const QString &text)
{
    writeFile(iniFileName(), text.toUtf8());
}

void compareWithGolden(const QString &actual, const QString &relativePath)
{
    const QString goldenFile = QStringLiteral(QWN6100_SOURCE_DIR "/") + relativePath;
    if (qEnvironmentVariableIsSet("QWN6100_WRITE_GOLDEN"))
        writeFile(goldenFile, actual.toUtf8());
    const QStringList expected = QString::fromUtf8(readFile(goldenFile)).split(QLatin1Char('\n'));
    const QStringList got = actual.split(QLatin1Char('\n'));
    for (int i = 0; i < qMax(expected.size(), got.size()); ++i) {
        if (got.value(i) == expected.value(i))
            continue;
        const QString message = QStringLiteral("%1, line %2:\n   actual: %3\n   golden: %4\n(QWN6100_WRITE_GOLDEN=1 rewrites it)")
                                    .arg(relativePath)
                                    .arg(i + 1)
                                    .arg(got.value(i), expected.value(i));
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
        return;
    }
}

} // namespace qwn::test
