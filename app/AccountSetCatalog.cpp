/*
 * Keeps the catalogue of account sets in a table of the server's master database and sends the
 * statements that create, change and delete a set's database. Creation runs in two guarded steps:
 * first a catalogue row with an empty database, then the template backup restored over it. A
 * failure in either step removes what was made, through dropUnfinishedDatabase and
 * removeCatalogRow. Several statements make master current first, since the catalogue and the
 * drops work from there.
 */
#include "app/AccountSetCatalog.h"
#include "passwordhash/PasswordHash.h"
#include "data/DataError.h"
#include "common/IniFile.h"
#include "data/SocketConnection.h"
#include "data/Sql.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

namespace qwn {

namespace {

// Provider names sent with each statement. Catalogue and creation statements go under the first;
// the restore sequence, the set switches and the password update go under the second.
const QString kStatements = QStringLiteral("CommandQry");
const QString kDialog = QStringLiteral("UsersQuery");
// Folders in the file names of a new set, as the system writes them (and the work file records).
const QString kSeparator = QDir::separator();

QList<Sql> restoreSequence(const QString &typedName, const QString &programDir)
{
    const Sql t = Sql::databaseName(typedName.trimmed());
    const QString p = programDir.trimmed();
    return {
        "use Master",
        Sql("ALTER DATABASE ") + t + " set offline with rollback immediate ",
        Sql(" RESTORE DATABASE ") + t + " FROM DISK =" + Sql::text(p + QStringLiteral("sqldata") + kSeparator + QStringLiteral("quorvaneDrugDB"))
            + " with file=1,replace,  MOVE 'DrugDB_data' TO "
            + Sql::text(p + QStringLiteral("Data") + kSeparator + typedName + QStringLiteral("_DrugDB_data.mdf")) + ", MOVE 'DrugDB_Log' TO "
            + Sql::text(p + QStringLiteral("Data") + kSeparator + typedName + QStringLiteral("_DrugDB_log.ldf")),
        Sql(" alter database ") + t + " set online with rollback immediate ",
    };
}

} // namespace

// Anchored at both ends, so the whole name must match: a letter and at most 19 more, 20 characters
// in all. An empty name, a leading digit or a space fails.
bool AccountSetCatalog::isValidDatabaseName(const QString &databaseName)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,19}$"));
    return pattern.match(databaseName).hasMatch();
}

void AccountSetCatalog::useMaster()
{
    m_connection.execute(kDialog, "Use Master");
}

void AccountSetCatalog::use(const QString &databaseName)
{
    m_connection.execute(kDialog, Sql("Use ") + Sql::databaseName(databaseName.trimmed()));
}

// canUse<2 keeps enabled and closed sets and leaves out hidden ones ('2').
Sql AccountSetCatalog::listStatement(bool usableOnly)
{
    return usableOnly ? Sql("Select * from [Master]..quorvaneDrugDB where canUse<2 order by Id") : Sql("Select * from [Master]..quorvaneDrugDB order by Id");
}

void AccountSetCatalog::ensureCatalogTable()
{
    m_connection.execute(kStatements, "use Master ");
    // The existence check makes repeated calls harmless; the identity ID is the catalogue ID that
    // setState and rename take.
    m_connection.execute(kStatements, "if not exists (select * from master..sysobjects where id = object_id('Master..quorvaneDrugDB'))"
                                      " CREATE TABLE quorvaneDrugDB(ID int identity(1,1) not null,AccountName nvarchar(50),"
                                      "DatabaseName nvarchar(50),cDateTime DateTime,canUse char(1),Remark nvarchar(60))");
}

bool AccountSetCatalog::databaseNameTaken(const QString &databaseName)
{
    m_connection.execute(kStatements, "Use Master ");
    return m_connection.query(kStatements, Sql("Select databasename from quorvaneDrugDB where databasename=") + Sql::trimmedText(databaseName))
               .rowCount()
           > 0;
}

QString AccountSetCatalog::restoreStatements(const QString &databaseName, const QString &programDir)
{
    // The statements are joined with nothing between them, then the switch into the set is added,
    // giving one text for DataWork.ini.
    return (Sql::join(restoreSequence(databaseName, programDir), "") + " Use " + Sql::databaseName(databaseName.trimmed())).text();
}

void AccountSetCatalog::create(const NewAccountSet &set, int *failedStep)
{
    const QString d = set.databaseName;
    const QString p = set.programDir;
    // Checked before anything is sent, so a refused name leaves no row or database behind; it
    // counts as step 1.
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
            // Only step 2 has a database to drop; step 1 failed at or before its creation.
            if (step == 2)
                dropUnfinishedDatabase(d);
            removeCatalogRow(d);
        } catch (const DataError &) {
            // The failure that follows is the one reported; what is left 删除帐套 removes.
        }
    };
    try {
        const Sql database = Sql::databaseName(d);
        m_connection.execute(kStatements, Sql("Insert into [Master]..quorvaneDrugDB(accountname,databasename,cDateTime,canUse,remark) values(")
                                              + Sql::trimmedText(set.accountName) + "," + Sql::trimmedText(d) + "," + Sql::text(set.createdAt)
                                              + ",'1'," + Sql::trimmedText(set.remark) + ")");
        m_connection.execute(kStatements, "Use Master ");
        // The empty database gets data and log files named after d in the program's Data folder;
        // the restore below replaces its contents.
        m_connection.execute(kStatements, Sql("Create DataBase ") + database + " on  (name=" + database + "_Data,filename="
                                              + Sql::text(p + QStringLiteral("Data") + kSeparator + d + QStringLiteral("_data.mdf ")) + ")log on ( name="
                                              + database + "_Log,filename=" + Sql::text(p + QStringLiteral("Data") + kSeparator + d + QStringLiteral("_Log.ldf "))
                                              + ")");
    } catch (const DataError &) {
        fail(1);
        throw;
    }
    try {
        // The work file is written only after all four restore statements have succeeded.
        for (const Sql &statement : restoreSequence(d, p))
            m_connection.execute(kDialog, statement);
        writeDataWorkIni(QStringLiteral("RestoreDatabase"), QStringLiteral("RestoreDB"), restoreStatements(d, p));
        // Makes the new set current so the password update reaches its UserInfo table, not
        // master's.
        m_connection.execute(kDialog, Sql(" Use ") + Sql::databaseName(d));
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
    // kInitialAdmin serves twice: as the password hashed by PasswordHash::hash and as the UserID
    // that picks the row.
    m_connection.execute(kDialog, Sql("Update UserInfo Set UserPsw=") + Sql::text(PasswordHash::hash(kInitialAdmin)) + " where UserID="
                                      + Sql::text(kInitialAdmin));
}

void AccountSetCatalog::setState(int id, char state)
{
    m_connection.execute(kStatements, Sql("update quorvaneDrugDB set canUse=") + Sql::text(QString(QLatin1Char(state))) + " where ID=" + Sql::key(id));
}

void AccountSetCatalog::rename(int id, const QString &accountName, const QString &remark)
{
    m_connection.execute(kStatements, Sql("update quorvaneDrugDB set AccountName=") + Sql::trimmedText(accountName) + ",Remark="
                                          + Sql::trimmedText(remark) + " where ID=" + Sql::key(id));
}

void AccountSetCatalog::remove(const QString &databaseName)
{
    if (!isValidDatabaseName(databaseName))
        throw DataError(QStringLiteral("invalid database name"), databaseName, DataError::Words::Engine);
    m_connection.execute(kStatements, "Use Master ");
    m_connection.execute(kStatements, Sql("drop database ") + Sql::databaseName(databaseName) + " select 1");
    removeCatalogRow(databaseName);
}

void AccountSetCatalog::dropUnfinishedDatabase(const QString &databaseName)
{
    const Sql database = Sql::databaseName(databaseName);
    // Master becomes current first because a database cannot be dropped while the connection
    // stands in it.
    m_connection.execute(kStatements, "Use Master ");
    m_connection.execute(kStatements, Sql("alter database ") + database + " set online");
    m_connection.execute(kStatements, Sql("drop database ") + database);
}

void AccountSetCatalog::removeCatalogRow(const QString &databaseName)
{
    m_connection.execute(kStatements, "Use Master ");
    m_connection.execute(kStatements, Sql("Delete from [Master]..quorvaneDrugDB where databasename=") + Sql::trimmedText(databaseName));
}

} // namespace qwn
