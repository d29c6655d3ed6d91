#include "AppServer.h"
#include "Session.h"
#include "SqlEngine.h"

#include <QDir>
#include <QRegularExpression>

namespace qwn {

AppServer::AppServer(const QString &dataFolder) : m_dataFolder(QDir(dataFolder).absolutePath())
{
}

AppServer::~AppServer() = default;

bool AppServer::start(QString *error)
{
    if (!QDir().mkpath(m_dataFolder)) {
        *error = QStringLiteral("cannot create the data folder %1").arg(m_dataFolder);
        return false;
    }
    if (!m_lock.acquire(m_dataFolder, error))
        return false;
    try {
        SqlEngine master;
        master.openFile(databaseFile(QStringLiteral("master")), true);
    } catch (const SqlError &e) {
        *error = e.message();
        m_lock.release();
        return false;
    }
    m_started = true;
    return true;
}

bool AppServer::isValidDatabaseName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,19}$"));
    return pattern.match(name).hasMatch();
}

bool AppServer::isMaster(const QString &name)
{
    return name.compare(QStringLiteral("master"), Qt::CaseInsensitive) == 0;
}

QString AppServer::databaseFile(const QString &name) const
{
    Q_ASSERT(isValidDatabaseName(name));
    // Account sets are named without regard to case, as on SQL Server; files are lower case.
    return QDir(m_dataFolder).filePath(name.toLower() + QStringLiteral(".db"));
}

std::unique_ptr<Session> AppServer::createSession()
{
    Q_ASSERT(m_started);
    return std::make_unique<Session>(*this, m_nextConnection.fetch_add(1));
}

} // namespace qwn
