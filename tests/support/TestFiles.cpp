#include "tests/support/TestFiles.h"

#include "common/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTest>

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

QString copyOfServedSet(const QString &dataFolder, const QString &database, const QString &folder)
{
    const QString file = database.toLower() + QStringLiteral(".db");
    const QString copy = QDir(folder).filePath(file);
    const QString original = QDir(dataFolder).filePath(file);
    // The server removes the log once it has moved every page of it into the file (its last
    // session on the set closed): a log gone between the look and the copy means the file copied
    // just before may lack those pages, so the file is copied again with whatever log is left.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QFile::remove(copy);
        QFile::remove(copy + QStringLiteral("-wal"));
        if (!QFile::copy(original, copy))
            break;
        const QString log = original + QStringLiteral("-wal");
        if (!QFileInfo::exists(log) || QFile::copy(log, copy + QStringLiteral("-wal")))
            return copy;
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
