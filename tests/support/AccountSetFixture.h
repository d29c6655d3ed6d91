#pragma once

#include "common/login/LoginState.h"
#include "data/SocketConnection.h"
#include "tests/support/TestAppPath.h"

#include <memory>

namespace qwn::test {

// What most tests start from: a fresh installation folder with the template beside the
// program, an in-process server on its data folder, an account set created from the template
// through the client's own statements on the database login, the connection standing in it and
// logged on as the administrator, and the login state of the administrator.
class AccountSetFixture
{
public:
    explicit AccountSetFixture(const QString &databaseName = QStringLiteral("TestShop"));
    ~AccountSetFixture();

    TestAppPath &home() { return *m_home; }
    SocketConnection &connection() { return *m_connection; }
    LoginState &login() { return m_login; }
    QString databaseName() const { return m_login.gDatabaseName; }

    // Another account set on the same server, made from the template as the first on the database
    // login: its administrator is 741 too.
    void addAccountSet(const QString &accountName, const QString &databaseName);
    // A second client on the same server, standing in the same account set (or the one named),
    // logged on as its administrator.
    std::unique_ptr<SocketConnection> connectAgain(const QString &databaseName = QString()) const;

    // Writes the logged-on user's rights row of a module with every right but print and export
    // as given; addPrintAndExportRows() adds the four cases of a test table over "print" and "exports".
    void grantPrintAndExport(const QString &module, bool print, bool exports);
    static void addPrintAndExportRows();

    static const QString kAdminId;       // "741"
    static const QString kAdminPassword; // "741"

private:
    std::unique_ptr<TestAppPath> m_home;
    std::unique_ptr<SocketConnection> m_connection;
    LoginState m_login;
};

} // namespace qwn::test
