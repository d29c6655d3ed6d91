/*
 * Gives each test its own installation folder, with a Data folder and the installed database
 * login, and points QWN6100_HOME at it for the object's life.
 */
#include "tests/support/TestAppPath.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace qwn::test {

TestAppPath::TestAppPath() : m_previousHome(qgetenv("QWN6100_HOME"))
{
    QVERIFY2(m_dir.isValid(), "cannot create a temporary folder");
    QDir().mkpath(dataFolder());
    // The installed database login, which a server starting on this folder takes over.
    QVERIFY(QFile::copy(QStringLiteral(QWN6100_BIN_DIR "/Databaseset.ini"), path() + QStringLiteral("Databaseset.ini")));
    qputenv("QWN6100_HOME", m_dir.path().toLocal8Bit());
}

TestAppPath::~TestAppPath()
{
    // An empty saved value counts as no value, so the variable is removed rather than set to
    // nothing.
    if (m_previousHome.isEmpty())
        qunsetenv("QWN6100_HOME");
    else
        qputenv("QWN6100_HOME", m_previousHome);
}

void TestAppPath::addEmptyDatabase(const QString &name) const
{
    // The name is lower-cased, so "Shop" makes Data/shop.db; opening it for writing leaves zero
    // bytes.
    QFile file(QDir(dataFolder()).filePath(name.toLower() + QStringLiteral(".db")));
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void TestAppPath::installProgramFiles() const
{
    QDir().mkpath(path() + QStringLiteral("sqldata"));
    QDir().mkpath(path() + QStringLiteral("help"));
    const QString bin = QStringLiteral(QWN6100_BIN_DIR "/");
    for (const char *file : {"sqldata/quorvaneDrugDB", "UpdateDrugDB.Dat", "hzpym.Dat", "Databaseset.ini", "Ziva.Ini", "help/index.html"}) {
        const QString name = QString::fromLatin1(file);
        // QFile::copy does not overwrite, and the constructor already laid Databaseset.ini here,
        // so each target is removed first.
        QFile::remove(path() + name);
        QVERIFY2(QFile::copy(bin + name, path() + name), file);
    }
}

} // namespace qwn::test
