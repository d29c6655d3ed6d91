#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace qwn {

class AppServer;

// What the connection's server decides about its place: whether a logon (of a user key, such as
// "shopa/741") may have a place among the logged-on connections (nullopt: it has one now; else the
// refusal the client is told), and whether its place before logon was given to a newer connection,
// which closes it, and if so what a logon still waiting for its turn is told. The peer's address is
// the key its server counts the connection by, which the session's wrong and right passwords are
// counted by too, so that an address the throttle knows is the one the pool asks about.
struct ConnectionPlace
{
    std::function<std::optional<QString>(const QString &user)> logOn;
    std::function<bool()> takenForAnother;
    std::function<QString()> takenRefusal;
    QString peerAddress;
};

// Serves one client on the calling thread until the client leaves, breaks the protocol, overstays
// or the server stops: frames in, one session, frames out.
void serveClient(AppServer &server, qintptr descriptor, const std::shared_ptr<std::atomic<bool>> &stopping,
                 const ConnectionPlace &place);
// Tells a client that is not served why, as the answer to its hello, and ends the connection's
// sending side; waits for nothing. The caller closes the descriptor once the client has had time
// to read it: closed at once, a hello arriving after it would reset the connection and with it
// the refusal the client has not read yet.
void refuseClient(qintptr descriptor, const QString &message);

} // namespace qwn
