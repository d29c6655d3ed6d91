#pragma once

#include "Message.h"
#include "SqlEngine.h"

#include <QString>

namespace qwn {

class AppServer;

// One client connection: its own database connection and current database, shared by every
// provider the client names, so that a "Use" on one provider holds for all of them.
class Session
{
public:
    Session(AppServer &server, quint64 id);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    Response handle(const Request &request);

    quint64 id() const { return m_id; }
    bool greeted() const { return m_greeted; }
    QString currentDatabase() const { return m_database; }

private:
    Response hello(const Request &request);
    Response runSql(const Request &request);
    Response callMethod(const Request &request);
    bool tryUse(const QString &text);
    void use(const QString &name);

    AppServer &m_server;
    quint64 m_id;
    bool m_greeted = false;
    SqlEngine m_engine;
    QString m_database;
};

} // namespace qwn
