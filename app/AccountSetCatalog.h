#pragma once

#include <QString>

namespace qwn {

class SocketConnection;
class Sql;

// The account-set catalogue in the server's master database and the statements that create and
// delete an account set: what the login window's management page sends, without its widgets.
class AccountSetCatalog
{
public:
    explicit AccountSetCatalog(SocketConnection &connection) : m_connection(connection) {}

    // A database name the server accepts: a letter, then up to 19 letters, digits or "_". Every
    // statement that names a set's database is refused for any other name.
    static bool isValidDatabaseName(const QString &databaseName);

    // The login's statements on the management connection: the master database made current (the
    // catalogue's home), a set's database made current, and the catalogue as the login lists it,
    // by catalogue ID; usableOnly leaves out the hidden sets.
    void useMaster();
    void use(const QString &databaseName);
    static Sql listStatement(bool usableOnly);

    // Creates the catalogue table when it is missing.
    void ensureCatalogTable();
    bool databaseNameTaken(const QString &databaseName);

    struct NewAccountSet
    {
        QString accountName;
        QString databaseName;
        QString remark;
        QString createdAt;  // the server time in the forced formats
        QString programDir; // the program folder with its trailing separator
    };
    // Registers the set, creates its database and restores the template into it, then makes it
    // the current database, with a freshly salted hash of the initial password. Throws DataError; a
    // creation that fails leaves neither its database nor its catalogue row behind, so the same name
    // can be created again. failedStep tells which step failed (1 create, 2 restore), as the
    // window words its message by it.
    void create(const NewAccountSet &set, int *failedStep = nullptr);
    // Enable ('1'), close ('0') or hide ('2') the set with that catalogue ID.
    void setState(int id, char state);
    void rename(int id, const QString &accountName, const QString &remark);
    // Drops the set's database, then removes its catalogue row; a database still in use is not
    // dropped and its row stays (DataError).
    void remove(const QString &databaseName);

    // The template's built-in administrator: user ID and initial password alike.
    static inline const QString kInitialAdmin = QStringLiteral("741");

    // The restore statements of a creation, joined as the work file records them.
    static QString restoreStatements(const QString &databaseName, const QString &programDir);

private:
    void dropUnfinishedDatabase(const QString &databaseName);
    void removeCatalogRow(const QString &databaseName);
    void saltInitialPassword();

    SocketConnection &m_connection;
};

} // namespace qwn
