#include "app/AccountSetCatalog.h"
#include "passwordhash/PasswordHash.h"
#include "data/DataError.h"
#include "common/IniFile.h"
#include "data/SocketConnection.h"
#include "common/TextRoutines.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

namespace qwn {

namespace {

const QString kStatements = QStringLiteral("CommandQry");
const QString kDialog = QStringLiteral("UsersQuery");
// Folders in the file names of a new set, as the system writes them (and the work file records).
const QString kSeparator = QDir::separator();

QStringList restoreSequence(const QString &typedName, const QString &programDir)
{
    const QString t = typedName.trimmed();
    const QString p = programDir.trimmed();
    return {
        QStringLiteral("use Master"),
        QStringLiteral("ALTER DATABASE ") + t + QStringLiteral(" set offline with rollback immediate "),
        QStringLiteral(" RESTORE DATABASE ") + t + QStringLiteral(" FROM DISK =") + sqlTextLiteral(p + QStringLiteral("sqldata") + kSeparator + QStringLiteral("quorvaneDrugDB"))
            + QStringLiteral(" with file=1,replace, ") + QStringLiteral(" MOVE ") + sqlTextLiteral(QStringLiteral("DrugDB_data"))
            + QStringLiteral(" TO ") + sqlTextLiteral(p + QStringLiteral("Data") + kSeparator + typedName + QStringLiteral("_DrugDB_data.mdf"))
            + QStringLiteral(",") + QStringLiteral(" MOVE ") + sqlTextLiteral(QStringLiteral("DrugDB_Log")) + QStringLiteral(" TO ")
            + sqlTextLiteral(p + QStringLiteral("Data") + kSeparator + typedName + QStringLiteral("_DrugDB_log.ldf")),
        QStringLiteral(" alter database ") + typedName + QStringLiteral(" set online with rollback immediate "),
    };
}

} // namespace

bool AccountSetCatalog::isValidDatabaseName(const QString &databaseName)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,19}$"));
    return pattern.match(databaseName).hasMatch();
}

void AccountSetCatalog::ensureCatalogTable()
{
    m_connection.execute(kStatements, QStringLiteral("use Master "));
    m_connection.execute(kStatements,
                         QStringLiteral("if not exists (select * from master..sysobjects where id = object_id('Master..quorvaneDrugDB'))")
                             + QStringLiteral(" CREATE TABLE quorvaneDrugDB(ID int identity(1,1) not null,AccountName nvarchar(50),"
                                              "DatabaseName nvarchar(50),cDateTime DateTime,canUse char(1),Remark nvarchar(60))"));
}

bool AccountSetCatalog::databaseNameTaken(const QString &databaseName)
{
    m_connection.execute(kStatements, QStringLiteral("Use Master "));
    return m_connection
               .query(kStatements, QStringLiteral("Select databasename from quorvaneDrugDB where databasename=")
                                       + sqlTextLiteral(databaseName.trimmed()))
               .rowCount()
           > 0;
}

QString AccountSetCatalog::restoreStatements(const QString &databaseName, const QString &programDir)
{
    return restoreSequence(databaseName, programDir).join(QString()) + QStringLiteral(" Use ") + databaseName;
}

void AccountSetCatalog::create(const NewAccountSet &set, int *failedStep)
{
    const QString d = set.databaseName;
    const QString p = set.programDir;
    if (!isValidDatabaseName(d)) {
        if (failedStep)
            *failedStep = 1;
        throw DataError(QStringLiteral("invalid database name"), d, DataError::Words::Engine);
    }
    auto fail = [&](int step) {
        if (failedStep)
            *failedStep = step;
        // A set without its database is no account set: take away what was made, the database
        // first (it may stand offline from the restore) and then the catalogue row. A database
        // that will not go keeps its row, so that 删除帐套 can still find and remove it.
        try {
            if (step == 2)
                dropUnfinishedDatabase(d);
            removeCatalogRow(d);
        } catch (const DataError &) {
            // The failure that follows is the one reported; what is left 删除帐套 removes.
        }
    };
    try {
        m_connection.execute(kStatements,
                             QStringLiteral("Insert into [Master]..quorvaneDrugDB(accountname,databasename,cDateTime,canUse,remark) values(")
                                 + sqlTextLiteral(set.accountName.trimmed()) + QLatin1Char(',') + sqlTextLiteral(d.trimmed()) + QLatin1Char(',')
                                 + sqlTextLiteral(set.createdAt) + QLatin1Char(',') + sqlTextLiteral(QStringLiteral("1")) + QLatin1Char(',')
                                 + sqlTextLiteral(set.remark.trimmed()) + QLatin1Char(')'));
        m_connection.execute(kStatements, QStringLiteral("Use Master "));
        m_connection.execute(kStatements,
                             QStringLiteral("Create DataBase ") + d + QStringLiteral(" on ") + QStringLiteral(" (") + QStringLiteral("name=")
                                 + d + QStringLiteral("_Data,") + QStringLiteral("filename=")
                                 + sqlTextLiteral(p + QStringLiteral("Data") + kSeparator + d + QStringLiteral("_data.mdf ")) + QStringLiteral(")")
                                 + QStringLiteral("log on ") + QStringLiteral("( ") + QStringLiteral("name=") + d + QStringLiteral("_Log,")
                                 + QStringLiteral("filename=") + sqlTextLiteral(p + QStringLiteral("Data") + kSeparator + d + QStringLiteral("_Log.ldf "))
                                 + QStringLiteral(")"));
    } catch (const DataError &) {
        fail(1);
        throw;
    }
    try {
        for (const QString &statement : restoreSequence(d, p))
            m_connection.execute(kDialog, statement);
        writeDataWorkIni(QStringLiteral("RestoreDatabase"), QStringLiteral("RestoreDB"), restoreStatements(d, p));
        m_connection.execute(kDialog, QStringLiteral(" Use ") + d);
        saltInitialPassword();
    } catch (const DataError &) {
        fail(2);
        throw;
    }
}

// Every copy of the template holds the same hash of the built-in administrator's initial password;
// each new set gets a hash of its own salt.
void AccountSetCatalog::saltInitialPassword()
{
    m_connection.execute(kDialog, QStringLiteral("Update UserInfo Set UserPsw=") + sqlTextLiteral(PasswordHash::hash(kInitialAdmin))
                                      + QStringLiteral(" where UserID=") + sqlTextLiteral(kInitialAdmin));
}

void AccountSetCatalog::setState(int id, char state)
{
    m_connection.execute(kStatements, QStringLiteral("update quorvaneDrugDB set canUse='%1' where ID=%2").arg(QLatin1Char(state)).arg(id));
}

void AccountSetCatalog::rename(int id, const QString &accountName, const QString &remark)
{
    m_connection.execute(kStatements, QStringLiteral("update quorvaneDrugDB set AccountName=") + sqlTextLiteral(accountName.trimmed())
                                          + QStringLiteral(",Remark=") + sqlTextLiteral(remark.trimmed()) + QStringLiteral(" where ID=")
                                          + QString::number(id));
}

void AccountSetCatalog::remove(const QString &databaseName)
{
    if (!isValidDatabaseName(databaseName))
        throw DataError(QStringLiteral("invalid database name"), databaseName, DataError::Words::Engine);
    m_connection.execute(kStatements, QStringLiteral("Use Master "));
    m_connection.execute(kStatements, QStringLiteral("drop database ") + databaseName + QStringLiteral(" select 1"));
    removeCatalogRow(databaseName);
}

void AccountSetCatalog::dropUnfinishedDatabase(const QString &databaseName)
{
    m_connection.execute(kStatements, QStringLiteral("Use Master "));
    m_connection.execute(kStatements, QStringLiteral("alter database ") + databaseName + QStringLiteral(" set online"));
    m_connection.execute(kStatements, QStringLiteral("drop database ") + databaseName);
}

void AccountSetCatalog::removeCatalogRow(const QString &databaseName)
{
    m_connection.execute(kStatements, QStringLiteral("Use Master "));
    m_connection.execute(kStatements,
                         QStringLiteral("Delete from [Master]..quorvaneDrugDB where databasename=") + sqlTextLiteral(databaseName.trimmed()));
}

} // namespace qwn
