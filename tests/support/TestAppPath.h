#pragma once

#include <QString>
#include <QTemporaryDir>

namespace qwn::test {

// A fresh installation folder for one test, with the installed database login beside the program:
// QWN6100_HOME points at it while the object lives.
class TestAppPath
{
public:
    TestAppPath();
    ~TestAppPath();
    QString path() const { return m_dir.path() + QLatin1Char('/'); }
    QString dataFolder() const { return path() + QStringLiteral("Data"); }
    // An empty account-set file in the data folder, which the server opens as an empty database.
    void addEmptyDatabase(const QString &name) const;
    // The files the build lays beside the program (template, upgrade script, database login,
    // default settings), as a fresh installation has them.
    void installProgramFiles() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previousHome;
};

} // namespace qwn::test
