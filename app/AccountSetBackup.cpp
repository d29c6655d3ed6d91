#include "app/AccountSetBackup.h"
#include "data/DataError.h"
#include "common/IniFile.h"
#include "data/SocketConnection.h"
#include "common/TextRoutines.h"

namespace qwn {

namespace {

const QString kCommand = QStringLiteral("CommandQry");

} // namespace

void AccountSetBackup::backup(const QString &databaseName, const QString &file)
{
    const QString statement = QStringLiteral("BACKUP DATABASE ") + databaseName.trimmed() + QStringLiteral(" TO DISK =") + sqlTextLiteral(file)
                              + QStringLiteral("  with init");
    writeDataWorkIni(QStringLiteral("BackupDatabase"), QStringLiteral("BackUP"), statement);
    m_connection.execute(kCommand, statement);
}

void AccountSetBackup::restore(const QString &databaseName, const QString &file)
{
    const QString t = databaseName.trimmed();
    const QString offline = QStringLiteral("use Master ALTER DATABASE ") + t + QStringLiteral(" set offline with rollback immediate ");
    const QString restore = QStringLiteral(" RESTORE DATABASE ") + t + QStringLiteral(" FROM DISK =") + sqlTextLiteral(file)
                            + QStringLiteral(" with file=1,replace ");
    const QString online = QStringLiteral(" alter database ") + databaseName + QStringLiteral(" set online with rollback immediate ");
    const QString use = QStringLiteral(" Use ") + databaseName;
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
        throw DataError(e.message() + QLatin1Char('\n') + after, e.statement(), e.words());
    }
    m_connection.execute(kCommand, online);
    writeDataWorkIni(QStringLiteral("BackupDatabase"), QStringLiteral("BackUP"), offline + restore + online + use);
    m_connection.execute(kCommand, use);
}

} // namespace qwn
