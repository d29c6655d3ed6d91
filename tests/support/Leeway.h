#pragma once

namespace qwn::test {

// What a busy machine may add before another process, a thread or the server has acted (an answer
// sent, a connection closed, a file removed, a program started): a wait on one is the other's own
// limit and this, never a guess of how long the work takes.
constexpr int kLeewayMs = 120000;

} // namespace qwn::test
