#pragma once

#include "wire/Message.h"

#include <functional>

namespace qwn {

// How requests reach the application server: inside this process or over TCP.
class Transport
{
public:
    virtual ~Transport() = default;
    // Throws DataError when the server cannot be reached or the connection is lost.
    // rowsAhead: for an open that asked for its first rows ahead, called with them while the rest
    // of the answer is still coming (it must send nothing meanwhile). Whatever it throws is thrown
    // once the whole answer has come, so the connection stays in step.
    using RowsAhead = std::function<void(ResultSet &&)>;
    virtual Response send(const Request &request, const RowsAhead &rowsAhead) = 0;
    Response send(const Request &request) { return send(request, {}); }
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
};

} // namespace qwn
