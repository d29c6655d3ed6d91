#include "app/DatabaseMaintenance.h"
#include "data/DataError.h"
#include "common/OperationLog.h"
#include "common/ServerTime.h"
#include "data/SocketConnection.h"
#include "common/TextRoutines.h"

namespace qwn {

namespace {
const QString kUserQry = QStringLiteral("UserQry");
}

QString DatabaseMaintenance::currentDatabase()
{
    return m_connection.query(kUserQry, QStringLiteral("Select Db_Name() as DbName")).value(0, 0).toString();
}

QString DatabaseMaintenance::suggestedBackupName(const QDate &serverDate)
{
    return serverDate.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("备份");
}

void DatabaseMaintenance::backup(const QString &file)
{
    const QString db = currentDatabase();
    m_connection.execute(kUserQry, QStringLiteral("backup database ") + db + QStringLiteral(" to disk='") + quoteSqlText(file)
                                       + QStringLiteral("' with init"));
}

void DatabaseMaintenance::logBackup(const QString &file)
{
    writeOperationLog(m_connection, m_userName, QStringLiteral("数据备份成功:") + file, LogWeight::Heavy, kUserQry);
}

void DatabaseMaintenance::restore(const QString &file)
{
    const QString db = currentDatabase();
    m_connection.execute(kUserQry, QStringLiteral("Use Master"));
    try {
        m_connection.execute(kUserQry, QStringLiteral("exec killspid '") + db + QLatin1Char('\''));
        m_connection.execute(kUserQry, QStringLiteral("Restore database ") + db + QStringLiteral(" from disk='") + quoteSqlText(file)
                                           + QLatin1Char('\''));
    } catch (const DataError &) {
        m_connection.execute(kUserQry, QStringLiteral("Use ") + db);
        throw;
    }
    m_connection.execute(kUserQry, QStringLiteral("Use ") + db);
}

bool DatabaseMaintenance::systemPasswordSet()
{
    return m_connection.checkSystemPassword(QString(), QStringLiteral("P")) == LogonOutcome::UserFound;
}

DatabaseMaintenance::PurgeOutcome DatabaseMaintenance::purge(const QString &typedPassword, const std::function<bool()> &confirm)
{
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
    const QString today = serverNow(m_connection).date().toString(QStringLiteral("yyyy-MM-dd"));
    m_connection.execute(QStringLiteral("UsersQuery"), QStringLiteral("delete SaleDetail where  SaleTime<'") + quoteSqlText(today)
                                                           + QLatin1Char('\''));
    writeOperationLog(m_connection, m_userName, QStringLiteral("【Alt+Ctl-X,<确定>】!"), LogWeight::Plain, QStringLiteral("UsersQuery"));
    return PurgeOutcome::Purged;
}

} // namespace qwn
