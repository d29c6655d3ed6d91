#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>

namespace qwn {

class AppServer;

// Serves one client on the calling thread until the client leaves, breaks the protocol or the
// server stops: frames in, one session, frames out. loggedOn is called once, when the session
// first logs on.
void serveClient(AppServer &server, qintptr descriptor, const std::shared_ptr<std::atomic<bool>> &stopping,
                 const std::function<void()> &loggedOn);
// Tells a client that is not served why, as the answer to its hello, and ends the connection's
// sending side; waits for nothing. The caller closes the descriptor once the client has had time
// to read it: closed at once, a hello arriving after it would reset the connection and with it
// the refusal the client has not read yet.
void refuseClient(qintptr descriptor, const QString &message);

} // namespace qwn
