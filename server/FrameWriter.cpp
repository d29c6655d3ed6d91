#include "server/FrameWriter.h"
#include "wire/Message.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <poll.h>
#include <sys/socket.h>

namespace qwn {

namespace {

// How long the writer waits for a client that takes nothing before it looks at `meanwhile` again.
constexpr std::chrono::milliseconds kLookEvery{250};

} // namespace

// The header and parts go out in one call where the socket's buffer takes them: the socket object
// would copy each small part into a buffer of its own and switch its write notifier on and off
// around every answer, a wake-up call each time. Large parts are written from where they lie.
void FrameWriter::add(const QList<QByteArray> &parts, quint16 version)
{
    qsizetype size = 0;
    for (const QByteArray &part : parts)
        size += part.size();
    if (size > qsizetype(kMaxResponseBody)) {
        add(encodeResponseParts(Response::failure(QStringLiteral("the result is too large to send"))), version);
        return;
    }
    const auto hold = [this](const QByteArray &bytes) {
        if (bytes.isEmpty())
            return;
        m_held.push_back(bytes);
        m_pieces.push_back({const_cast<char *>(m_held.back().constData()), size_t(bytes.size())});
    };
    hold(frameHeader(quint32(size), version));
    for (const QByteArray &part : parts)
        hold(part);
}

void FrameWriter::dropWritten()
{
    // Only whole frames are let go, and only all of them at once: their buffers are then the
    // answer's alone again (the kept buffers take only those).
    m_held.clear();
    m_pieces.clear();
    m_first = 0;
}

FrameWriter::Outcome FrameWriter::flush(Clock::time_point deadline, std::chrono::milliseconds stalled,
                                        const std::function<bool()> &meanwhile)
{
    const Clock::time_point start = Clock::now();
    Clock::time_point lastProgress = start;
    Clock::time_point nextLook = start + kLookEvery;
    while (!empty()) {
        msghdr message{};
        message.msg_iov = m_pieces.data() + m_first;
        message.msg_iovlen = std::min(m_pieces.size() - m_first, size_t(IOV_MAX));
        const ssize_t written = ::sendmsg(m_descriptor, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return Outcome::Failed;
        const Clock::time_point now = Clock::now();
        if (written > 0) {
            lastProgress = now;
            // Past what went out; a piece written in part keeps its rest.
            for (size_t left = size_t(written); left > 0 && m_first < m_pieces.size();) {
                iovec &piece = m_pieces[m_first];
                const size_t taken = std::min(left, piece.iov_len);
                piece.iov_base = static_cast<char *>(piece.iov_base) + taken;
                piece.iov_len -= taken;
                left -= taken;
                if (piece.iov_len == 0)
                    ++m_first;
            }
            if (empty())
                break;
        }
        if (now >= nextLook) {
            nextLook = now + kLookEvery;
            if (meanwhile && meanwhile())
                return Outcome::Failed;
        }
        if (now >= deadline)
            return Outcome::Queued;
        if (now - lastProgress >= stalled)
            return Outcome::Failed;
        if (written < 0) {
            const Clock::time_point wakeAt = std::min({nextLook, deadline, lastProgress + stalled});
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wakeAt - now).count();
            pollfd p{m_descriptor, POLLOUT, 0};
            if (::poll(&p, 1, int(std::clamp<qint64>(wait, 1, kLookEvery.count()))) < 0 && errno != EINTR)
                return Outcome::Failed;
        }
    }
    dropWritten();
    return Outcome::Written;
}

} // namespace qwn
