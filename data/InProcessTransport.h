#pragma once

#include "data/Transport.h"

#include <QString>

#include <memory>

namespace qwn {

class AppServer;
class Session;

// The "local computer" choice: the application server runs inside the client. Every connection
// of the process on one data folder shares one server, as clients of one server program would.
class InProcessTransport : public Transport
{
public:
    // Throws DataError when the server cannot start on that folder (another server holds it).
    explicit InProcessTransport(const QString &dataFolder);
    ~InProcessTransport() override;

    using Transport::send;
    Response send(const Request &request, const RowsAhead &rowsAhead) override;
    bool isOpen() const override { return m_session != nullptr; }
    void close() override;

    static std::shared_ptr<AppServer> sharedServer(const QString &dataFolder);

private:
    std::shared_ptr<AppServer> m_server;
    std::shared_ptr<Session> m_session;
};

} // namespace qwn
