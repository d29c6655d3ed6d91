#pragma once

#include "wire/Message.h"

#include <QtGlobal>

#include <cstddef>

namespace qwn::test {

// A client of the server program over a plain socket, without Qt's socket object, so that any
// thread may use it: frames out and in, each read waiting at most as long as the server may take.
class FrameSocket
{
public:
    // Connects to the server on this computer (127.0.0.1); a read waits at most readWaitMs for its
    // next bytes (the server's statement limit and the leeway a busy machine needs).
    FrameSocket(quint16 port, qint64 readWaitMs);
    ~FrameSocket();
    FrameSocket(const FrameSocket &) = delete;
    FrameSocket &operator=(const FrameSocket &) = delete;

    bool connected() const { return m_connected; }
    int descriptor() const { return m_fd; }

    void send(const Request &request);
    Response ask(const Request &request)
    {
        send(request);
        return read();
    }
    // The next answer, read at most bytesPerSecond (0: as fast as it comes). An answer longer than
    // a megabyte tells only whether it came: its rows are read and set aside.
    Response read(double bytesPerSecond = 0);
    // The beginning of the next answer: a refusal read whole; an answer that comes, nothing more
    // of it read (ok, no rows).
    Response readBeginning();
    bool readExactly(char *into, size_t size);

private:
    int m_fd = -1;
    bool m_connected = false;
};

} // namespace qwn::test
