#pragma once

#include "tests/support/TestUsers.h"
#include "data/SocketConnection.h"
#include "server/sql/SqlEngine.h"

#include <QDir>

#include <QList>
#include <QString>

namespace qwn::test {

// The password hash stored for a user, read from the set's file as only the server may read it.
inline QString storedPassword(const QString &dataFolder, const QString &database, const QString &userId)
{
    SqlEngine engine;
    const SqlEngine::Trusted trusted(engine);
    engine.openFile(QDir(dataFolder).filePath(database.toLower() + QStringLiteral(".db")), false);
    const SqlEngine::Outcome row = engine.runStatement(QStringLiteral("select UserPsw from UserInfo where UserID=")
                                                       + Sql::text(userId).text());
    return row.rows.rowCount() ? row.rows.value(0, 0).toString() : QString();
}

} // namespace qwn::test
