#include "data/InProcessTransport.h"
#include "server/AppServer.h"
#include "data/DataError.h"
#include "server/Session.h"

#include <QDir>
#include <QMap>
#include <QMutex>

#include <exception>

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

Response InProcessTransport::send(const Request &request, const RowsAhead &rowsAhead)
{
    if (!m_session)
        throw DataError(QStringLiteral("the connection to the application server is closed"), QString(), DataError::Words::Engine);
    // What the client does with the rows ahead must not end the statement they came from: it
    // runs on, and what was thrown is thrown once it has answered.
    std::exception_ptr failed;
    Session::AnswerAhead ahead;
    if (rowsAhead) {
        ahead = [&](const Response &first) {
            if (failed)
                return;
            try {
                rowsAhead(ResultSet(first.rows));
            } catch (...) {
                failed = std::current_exception();
            }
        };
    }
    Response response = m_session->handle(request, ahead);
    m_session->answerDelivered(); // the rows are the client's now
    if (failed)
        std::rethrow_exception(failed);
    return response;
}

void InProcessTransport::close()
{
    m_session.reset();
}

} // namespace qwn
