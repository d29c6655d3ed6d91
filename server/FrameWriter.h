#pragma once

#include "wire/Frame.h"

#include <QByteArray>
#include <QList>

#include <chrono>
#include <deque>
#include <functional>
#include <vector>

#include <sys/uio.h>

namespace qwn {

// The frames on their way to one client, written on its socket straight from the buffers they lie
// in and never waited on longer than the caller allows: what the client has not taken yet stays
// queued, in order, for the next flush.
class FrameWriter
{
public:
    using Clock = std::chrono::steady_clock;

    explicit FrameWriter(int descriptor) : m_descriptor(descriptor) {}

    // Queues one frame: its body in parts, as encodeResponseParts() gives it, which are kept alive
    // until written. A body past what a client accepts is replaced by a refusal. version: only to
    // answer a peer of another version in words it reads.
    void add(const QList<QByteArray> &parts, quint16 version = kProtocolVersion);

    enum class Outcome {
        Written, // everything queued has gone
        Queued,  // the deadline came first; the rest waits for the next flush
        Failed,  // the client has gone, took no byte for too long, or was given up
    };
    // Writes what is queued. While the client takes nothing, the writer waits at most a quarter of
    // a second at a time and then runs `meanwhile`, which gives the client up by answering true.
    // A client that has taken no byte for `stalled` is given up too.
    Outcome flush(Clock::time_point deadline, std::chrono::milliseconds stalled,
                  const std::function<bool()> &meanwhile = {});
    bool empty() const { return m_first == m_pieces.size(); }

private:
    void dropWritten();

    int m_descriptor;
    std::deque<QByteArray> m_held; // what the pieces point into
    std::vector<iovec> m_pieces;
    size_t m_first = 0;
};

} // namespace qwn
