/*
 * Sets up a fresh installation folder, copies the template data file into its sqldata folder,
 * creates an account set from it on the database login, then logs on to that set as the
 * administrator and fills the login state from the returned user row. The constructor must create
 * the set before logging on, because the logon first switches into the named database.
 * connectAgain opens further clients through the same logon helper, and grantPrintAndExport writes
 * rights through the fixture's own connection.
 */
#include "tests/support/AccountSetFixture.h"
#include "app/AccountSetCatalog.h"
#include "common/login/RightsCodec.h"
#include "tests/support/TestLogon.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace qwn::test {

const QString AccountSetFixture::kAdminId = QStringLiteral("741");
const QString AccountSetFixture::kAdminPassword = QStringLiteral("741");

namespace {

// A connection on the fixture's server, standing in the set and logged on as the administrator.
std::unique_ptr<SocketConnection> logOnAsAdministrator(const QString &databaseName, ResultSet *user = nullptr)
{
    // Switches into the database with a "Use" statement before the user logon. Any outcome other
    // than LoggedOn with exactly one user row ends the test program through qFatal, so callers
    // never get back a half-logged-on connection.
    auto c = std::make_unique<SocketConnection>();
    c->setLocal();
    c->open();
    c->execute(QStringLiteral("UserQry"), QStringLiteral("Use ") + databaseName);
    SocketConnection::UserLogonAnswer answer
        = c->userLogon(AccountSetFixture::kAdminId, AccountSetFixture::kAdminPassword, QString());
    if (answer.outcome != LogonOutcome::LoggedOn || answer.user.rowCount() != 1)
        qFatal("the template's administrator cannot log on");
    // The user row is optional; connectAgain passes none and the row is dropped.
    if (user)
        *user = std::move(answer.user);
    return c;
}

} // namespace

// m_home comes first because every path below is built from it.
AccountSetFixture::AccountSetFixture(const QString &databaseName)
    : m_home(std::make_unique<TestAppPath>())
{
    QDir().mkpath(m_home->path() + QStringLiteral("sqldata"));
    const QString templateCopy = m_home->path() + QStringLiteral("sqldata/quorvaneDrugDB");
    // QFile::copy neither creates folders nor overwrites a file, so the mkpath above and a fresh
    // folder are both needed.
    if (!QFile::copy(QStringLiteral(QWN6100_TEMPLATE_FILE), templateCopy))
        qFatal("the template account set is missing: %s", QWN6100_TEMPLATE_FILE);
    // The set is made on the database login, as the management page makes it; the tests then work
    // on the administrator's user logon only.
    addAccountSet(QStringLiteral("测试帐套"), databaseName);
    ResultSet admin;
    m_connection = logOnAsAdministrator(databaseName, &admin);
    m_login.FUserID = admin.value(0, QStringLiteral("UserID")).toString().trimmed();
    m_login.FUserName = admin.value(0, QStringLiteral("UserName")).toString().trimmed();
    // Admin only when the trimmed ShopMan value equals that literal exactly; any other value
    // counts as not admin.
    m_login.FIsAdmin = admin.value(0, QStringLiteral("ShopMan")).toString().trimmed() == QStringLiteral("是");
    m_login.FUserMenuRights = HexToYN(admin.value(0, QStringLiteral("Oper")).toString());
    m_login.FLoggedIn = 1;
    // databaseName() and connectAgain() both default to this name.
    m_login.gDatabaseName = databaseName;
    m_login.gAccountSetName = QStringLiteral("测试帐套");
}

AccountSetFixture::~AccountSetFixture()
{
    // Closes the connection before the installation folder is released.
    m_connection.reset();
    m_home.reset();
}

void AccountSetFixture::addAccountSet(const QString &accountName, const QString &databaseName)
{
    // A separate connection on the database login that closes when this returns.
    // ensureCatalogTable runs before create so that the first set on a fresh server has its
    // catalog table.
    SocketConnection creator;
    creator.setLocal();
    creator.open();
    logOnDatabaseLogin(creator);
    AccountSetCatalog catalog(creator);
    catalog.ensureCatalogTable();
    catalog.create({accountName, databaseName, QString(), QStringLiteral("2026-12-12 09:00:00"), m_home->path()});
}

std::unique_ptr<SocketConnection> AccountSetFixture::connectAgain(const QString &databaseName) const
{
    // An empty name falls back to the fixture's own set.
    return logOnAsAdministrator(databaseName.isEmpty() ? m_login.gDatabaseName : databaseName);
}

void AccountSetFixture::grantPrintAndExport(const QString &module, bool print, bool exports)
{
    // Add, delete and config are always 1, and print and export go in as 1 or 0. The first arg
    // fills %1 and %2, the next two fill %3 and %4. Each call inserts a new row rather than
    // updating an existing one.
    m_connection->execute(QStringLiteral("CommandQry"),
                          QStringLiteral("insert into UserOperation (UserID, Menu_Item, Add_it, delete_it, config_it, print_it, exp_it, content) "
                                         "values ('%1', '%2', 1, 1, 1, %3, %4, '')")
                              .arg(m_login.FUserID, module)
                              .arg(print ? 1 : 0)
                              .arg(exports ? 1 : 0));
}

void AccountSetFixture::addPrintAndExportRows()
{
    // Meant for a Qt Test data function; the four rows cover every combination of the two flags.
    QTest::addColumn<bool>("print");
    QTest::addColumn<bool>("exports");
    QTest::newRow("both") << true << true;
    QTest::newRow("print only") << true << false;
    QTest::newRow("export only") << false << true;
    QTest::newRow("neither") << false << false;
}


} // namespace qwn::test
