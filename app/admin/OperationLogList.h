#pragma once

#include <QString>

namespace qwn {

class ClientDataSet;
class SocketConnection;
class Sql;

// What the log viewer lists and how an administrator clears the log, without its widgets.
class OperationLogList
{
public:
    enum class Filter { Ordered, Deletions, Changes, All };

    OperationLogList(ClientDataSet &list, SocketConnection &connection) : m_list(list), m_connection(connection) {}

    static Sql statement(Filter filter);
    // Opens the list with the filter's statement; reopen() repeats the last one.
    void open(Filter filter);
    void reopen();

    // Empties the log and records who did it, in one transaction, so the cleared log holds the
    // clearing row and nothing is lost when the row cannot be written. Throws DataError.
    void clear(const QString &userName);

private:
    ClientDataSet &m_list;
    SocketConnection &m_connection;
};

} // namespace qwn
