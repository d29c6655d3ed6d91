/*
 * Empties and shrinks an account set's log file. It switches into the set, takes the first
 * non-primary file in sysfiles as the log, sets truncate-on-checkpoint from keepSmall, then
 * truncates and shrinks that file.
 */
#include "app/AccountSetLog.h"
#include "data/SocketConnection.h"
#include "data/Sql.h"

namespace qwn {

AccountSetLog::Outcome AccountSetLog::shrink(const QString &databaseName, const std::function<bool()> &keepSmall)
{
    const QString provider = QStringLiteral("UserQry");
    const Sql database = Sql::databaseName(databaseName.trimmed());
    m_connection.execute(provider, Sql("Use ") + database);
    const ResultSet files = m_connection.query(provider, "select * from sysfiles where fileid>1 order By fileid");
    // A set with only its primary file has nothing to shrink, and keepSmall is not asked.
    if (files.rowCount() == 0)
        return Outcome::NoLogFile;
    const QString logFile = files.value(0, QStringLiteral("Name")).toString().trimmed();
    const Sql option = keepSmall() ? Sql("'True'") : Sql("'False'");
    m_connection.execute(provider, Sql("exec sp_dboption ") + Sql::text(databaseName) + ", 'trunc. log on chkpt.', " + option);
    m_connection.execute(provider, Sql("BACKUP LOG ") + database + " WITH TRUNCATE_ONLY DBCC SHRINKFILE (" + Sql::name(logFile) + ", 10)");
    return Outcome::Shrunk;
}

} // namespace qwn
