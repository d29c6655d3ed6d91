/*
 * Sends the backup and restore statements for a named account-set database over the shared
 * connection and records them in DataWork.ini. The restore keeps a fixed order: offline, restore,
 * online, then a switch into the set. A failed restore still tries to bring the set back online
 * before its error goes on.
 */
#include "app/AccountSetBackup.h"
#include "data/DataError.h"
#include "common/IniFile.h"
#include "data/SocketConnection.h"
#include "data/Sql.h"

namespace qwn {

namespace {

const QString kCommand = QStringLiteral("CommandQry");

} // namespace

void AccountSetBackup::backup(const QString &databaseName, const QString &file)
{
    const Sql statement = Sql("BACKUP DATABASE ") + Sql::databaseName(databaseName.trimmed()) + " TO DISK =" + Sql::text(file) + "  with init";
    // Recorded before the statement runs, so the file holds it even when the backup then fails.
    writeDataWorkIni(QStringLiteral("BackupDatabase"), QStringLiteral("BackUP"), statement.text());
    m_connection.execute(kCommand, statement);
}

void AccountSetBackup::restore(const QString &databaseName, const QString &file)
{
    const Sql t = Sql::databaseName(databaseName.trimmed());
    const Sql offline = Sql("use Master ALTER DATABASE ") + t + " set offline with rollback immediate ";
    const Sql restore = Sql(" RESTORE DATABASE ") + t + " FROM DISK =" + Sql::text(file) + " with file=1,replace ";
    const Sql online = Sql(" alter database ") + t + " set online with rollback immediate ";
    const Sql use = Sql(" Use ") + t;
    m_connection.execute(kCommand, offline);
    try {
        m_connection.execute(kCommand, restore);
    } catch (const DataError &e) {
        // Never leave the set offline because its restore failed.
        QString after = QStringLiteral("数据库已恢复联机。");
        try {
            m_connection.execute(kCommand, online);
        } catch (const DataError &) {
            after = QStringLiteral("数据库未能恢复联机，请重新还原。");
        }
        // The original statement and words are kept; only the message gains a line saying whether
        // the set came back online.
        throw DataError(e.message() + QLatin1Char('\n') + after, e.statement(), e.words());
    }
    m_connection.execute(kCommand, online);
    writeDataWorkIni(QStringLiteral("BackupDatabase"), QStringLiteral("BackUP"), (offline + restore + online + use).text());
    m_connection.execute(kCommand, use);
}

} // namespace qwn
