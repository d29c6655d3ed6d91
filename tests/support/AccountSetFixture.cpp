#include "tests/support/AccountSetFixture.h"
#include "app/AccountSetCatalog.h"
#include "common/login/RightsCodec.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace qwn::test {

const QString AccountSetFixture::kAdminId = QStringLiteral("741");
const QString AccountSetFixture::kAdminPassword = QStringLiteral("741");

AccountSetFixture::AccountSetFixture(const QString &databaseName)
    : m_home(std::make_unique<TestAppPath>()), m_connection(std::make_unique<SocketConnection>())
{
    QDir().mkpath(m_home->path() + QStringLiteral("sqldata"));
    const QString templateCopy = m_home->path() + QStringLiteral("sqldata/quorvaneDrugDB");
    if (!QFile::copy(QStringLiteral(QWN6100_TEMPLATE_FILE), templateCopy))
        qFatal("the template account set is missing: %s", QWN6100_TEMPLATE_FILE);

    m_connection->setLocal();
    m_connection->open();
    AccountSetCatalog catalog(*m_connection);
    catalog.ensureCatalogTable();
    catalog.create({QStringLiteral("测试帐套"), databaseName, QString(), QStringLiteral("2026-12-12 09:00:00"), m_home->path()});

    const ResultSet admin = m_connection->query(
        QStringLiteral("UserQry"), QStringLiteral("select UserID, UserName, UserPsw, ShopMan, Oper from UserInfo where UserID='741'"));
    if (admin.rowCount() != 1)
        qFatal("the template holds no administrator");
    m_login.FUserID = admin.value(0, QStringLiteral("UserID")).toString().trimmed();
    m_login.FUserName = admin.value(0, QStringLiteral("UserName")).toString().trimmed();
    m_login.FUserPassword = admin.value(0, QStringLiteral("UserPsw")).toString();
    m_login.FIsAdmin = admin.value(0, QStringLiteral("ShopMan")).toString().trimmed() == QStringLiteral("是");
    m_login.FUserMenuRights = HexToYN(admin.value(0, QStringLiteral("Oper")).toString());
    m_login.FLoggedIn = 1;
    m_login.gDatabaseName = databaseName;
    m_login.gAccountSetName = QStringLiteral("测试帐套");
}

AccountSetFixture::~AccountSetFixture()
{
    m_connection.reset();
    m_home.reset();
}

std::unique_ptr<SocketConnection> AccountSetFixture::connectAgain() const
{
    auto c = std::make_unique<SocketConnection>();
    c->setLocal();
    c->open();
    c->execute(QStringLiteral("UserQry"), QStringLiteral("Use ") + m_login.gDatabaseName);
    return c;
}

} // namespace qwn::test
