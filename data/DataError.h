#pragma once

#include <QString>

#include <stdexcept>

namespace qwn {

// A failed call to the application server: an open, an execute, a method or the connection
// itself. The message is the server's, the statement the one that was sent.
class DataError : public std::runtime_error
{
public:
    explicit DataError(const QString &message, const QString &statement = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_statement(statement) {}
    QString message() const { return m_message; }
    QString statement() const { return m_statement; }

private:
    QString m_message;
    QString m_statement;
};

} // namespace qwn
