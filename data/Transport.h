#pragma once

#include "wire/Message.h"

namespace qwn {

// How requests reach the application server: inside this process or over TCP.
class Transport
{
public:
    virtual ~Transport() = default;
    // Throws DataError when the server cannot be reached or the connection is lost.
    virtual Response send(const Request &request) = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
};

} // namespace qwn
