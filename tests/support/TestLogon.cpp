/*
 * Gives a server's data folder, and then a connection, the installed database login; either one
 * failing ends the whole run through qFatal.
 */
#include "tests/support/TestLogon.h"
#include "data/SocketConnection.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

namespace qwn::test {

void installDatabaseLogin(const QString &dataFolder)
{
    const QString target = QDir(dataFolder).filePath(QStringLiteral("Databaseset.ini"));
    // QFile::copy will not replace an existing file.
    QFile::remove(target);
    if (!QFile::copy(QStringLiteral(QWN6100_BIN_DIR "/Databaseset.ini"), target))
        qFatal("cannot lay the database login into %s", qPrintable(dataFolder));
}

void logOnDatabaseLogin(SocketConnection &connection)
{
    if (!connection.databaseLogin(kDatabaseLoginName, kDatabaseLoginPassword))
        qFatal("the installed database login is refused");
}

} // namespace qwn::test
