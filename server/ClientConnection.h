#pragma once

#include <QtGlobal>

#include <atomic>
#include <memory>

namespace qwn {

class AppServer;

// Serves one client on the calling thread until the client leaves, breaks the protocol or the
// server stops: frames in, one session, frames out.
void serveClient(AppServer &server, qintptr descriptor, const std::shared_ptr<std::atomic<bool>> &stopping);

} // namespace qwn
