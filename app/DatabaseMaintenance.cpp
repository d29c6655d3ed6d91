/*
 * Runs backup, restore and purge statements on the connection's current account set, reading its
 * name from the server each time. Backup, restore and the backup's log line go under the UserQry
 * provider; the purge's delete and log line go under UsersQuery.
 */
#include "app/DatabaseMaintenance.h"
#include "data/DataError.h"
#include "common/OperationLog.h"
#include "common/ServerTime.h"
#include "data/SocketConnection.h"
#include "data/Sql.h"

namespace qwn {

namespace {
const QString kUserQry = QStringLiteral("UserQry");
}

QString DatabaseMaintenance::currentDatabase()
{
    return m_connection.query(kUserQry, "Select Db_Name() as DbName").value(0, 0).toString();
}

void DatabaseMaintenance::backup(const QString &file)
{
    const Sql db = Sql::databaseName(currentDatabase());
    m_connection.execute(kUserQry, Sql("backup database ") + db + " to disk=" + Sql::text(file) + " with init");
}

void DatabaseMaintenance::logBackup(const QString &file)
{
    writeOperationLog(m_connection, m_userName, QStringLiteral("数据备份成功:") + file, LogWeight::Heavy, kUserQry);
}

void DatabaseMaintenance::restore(const QString &file)
{
    const QString name = currentDatabase();
    const Sql db = Sql::databaseName(name);
    // Master becomes current before killspid and the restore, since a database cannot be restored
    // while the connection stands in it; both paths switch back.
    m_connection.execute(kUserQry, "Use Master");
    try {
        m_connection.execute(kUserQry, Sql("exec killspid ") + Sql::text(name));
        m_connection.execute(kUserQry, Sql("Restore database ") + db + " from disk=" + Sql::text(file));
    } catch (const DataError &) {
        m_connection.execute(kUserQry, Sql("Use ") + db);
        throw;
    }
    m_connection.execute(kUserQry, Sql("Use ") + db);
}

bool DatabaseMaintenance::systemPasswordSet()
{
    // Asks with an empty password and "P"; only UserFound counts as a stored password.
    return m_connection.checkSystemPassword(QString(), QStringLiteral("P")) == LogonOutcome::UserFound;
}

DatabaseMaintenance::PurgeOutcome DatabaseMaintenance::purge(const QString &typedPassword, const std::function<bool()> &confirm)
{
    // Only LoggedOn goes on; every outcome other than WrongPassword is reported as no password.
    switch (m_connection.checkSystemPassword(typedPassword.trimmed())) {
    case LogonOutcome::LoggedOn:
        break;
    case LogonOutcome::WrongPassword:
        return PurgeOutcome::WrongPassword;
    default:
        return PurgeOutcome::NoPassword;
    }
    if (!confirm())
        return PurgeOutcome::NotConfirmed;
    // Deletes lines whose SaleTime falls before the server's date, so today's lines stay; the
    // server's clock, not this computer's, sets the cut.
    m_connection.execute(QStringLiteral("UsersQuery"), Sql("delete SaleDetail where  SaleTime<") + Sql::day(serverNow(m_connection).date()));
    writeOperationLog(m_connection, m_userName, QStringLiteral("【Alt+Ctl-X,<确定>】!"), LogWeight::Plain, QStringLiteral("UsersQuery"));
    return PurgeOutcome::Purged;
}

} // namespace qwn
