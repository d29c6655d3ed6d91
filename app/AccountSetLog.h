#pragma once

#include <QString>

#include <functional>

namespace qwn {

class SocketConnection;

// Empties an account set's transaction log and shrinks its file. The question whether the log
// should stop growing from now on stays with the window (keepSmall); it is asked only when the
// set has a log file.
class AccountSetLog
{
public:
    explicit AccountSetLog(SocketConnection &connection) : m_connection(connection) {}

    enum class Outcome { NoLogFile, Shrunk };
    // Leaves the connection standing in the set. Throws DataError.
    Outcome shrink(const QString &databaseName, const std::function<bool()> &keepSmall);

private:
    SocketConnection &m_connection;
};

} // namespace qwn
