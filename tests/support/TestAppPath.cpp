#include "TestAppPath.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace qwn::test {

TestAppPath::TestAppPath() : m_previousHome(qgetenv("QWN6100_HOME"))
{
    QVERIFY2(m_dir.isValid(), "cannot create a temporary folder");
    QDir().mkpath(dataFolder());
    qputenv("QWN6100_HOME", m_dir.path().toLocal8Bit());
}

TestAppPath::~TestAppPath()
{
    if (m_previousHome.isEmpty())
        qunsetenv("QWN6100_HOME");
    else
        qputenv("QWN6100_HOME", m_previousHome);
}

void TestAppPath::addEmptyDatabase(const QString &name) const
{
    QFile file(QDir(dataFolder()).filePath(name.toLower() + QStringLiteral(".db")));
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace qwn::test
