#include "data/InProcessTransport.h"
#include "server/AppServer.h"
#include "data/DataError.h"
#include "server/Session.h"

#include <QDir>
#include <QMap>
#include <QMutex>


namespace qwn {

std::shared_ptr<AppServer> InProcessTransport::sharedServer(const QString &dataFolder)
{
    static QMutex mutex;
    static QMap<QString, std::weak_ptr<AppServer>> servers;
    QMutexLocker lock(&mutex);
    const QString key = QDir(dataFolder).absolutePath();
    if (std::shared_ptr<AppServer> server = servers.value(key).lock())
        return server;
    auto server = std::make_shared<AppServer>(key);
    QString error;
    if (!server->start(&error))
        throw DataError(error, QString(), DataError::Words::Engine);
    servers.insert(key, server);
    return server;
}

InProcessTransport::InProcessTransport(const QString &dataFolder)
    : m_server(sharedServer(dataFolder)), m_session(m_server->createSession())
{
}

InProcessTransport::~InProcessTransport()
{
    close();
}

Response InProcessTransport::send(const Request &request)
{
    if (!m_session)
        throw DataError(QStringLiteral("the connection to the application server is closed"), QString(), DataError::Words::Engine);
    Response response = m_session->handle(request);
    m_session->answerDelivered(); // the rows are the client's now
    return response;
}

void InProcessTransport::close()
{
    m_session.reset();
}

} // namespace qwn
