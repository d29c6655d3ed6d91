#include "app/AccountSetLog.h"
#include "data/SocketConnection.h"
#include "common/TextRoutines.h"

namespace qwn {

AccountSetLog::Outcome AccountSetLog::shrink(const QString &databaseName, const std::function<bool()> &keepSmall)
{
    const QString provider = QStringLiteral("UserQry");
    m_connection.execute(provider, QStringLiteral("Use ") + databaseName);
    const ResultSet files = m_connection.query(provider, QStringLiteral("select * from sysfiles where fileid>1 order By fileid"));
    if (files.rowCount() == 0)
        return Outcome::NoLogFile;
    const QString logFile = files.value(0, QStringLiteral("Name")).toString().trimmed();
    const QString option = keepSmall() ? QStringLiteral("True") : QStringLiteral("False");
    m_connection.execute(provider, QStringLiteral("exec sp_dboption '") + quoteSqlText(databaseName)
                                       + QStringLiteral("', 'trunc. log on chkpt.', '") + option + QLatin1Char('\''));
    m_connection.execute(provider, QStringLiteral("BACKUP LOG ") + databaseName + QStringLiteral(" WITH TRUNCATE_ONLY DBCC SHRINKFILE (")
                                       + logFile + QStringLiteral(", 10)"));
    return Outcome::Shrunk;
}

} // namespace qwn
