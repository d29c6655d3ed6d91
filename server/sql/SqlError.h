#pragma once

#include <QString>

#include <stdexcept>

namespace qwn {

// A statement that failed: the database's message and the statement it came from.
class SqlError : public std::runtime_error
{
public:
    SqlError(const QString &message, const QString &statement)
        : std::runtime_error(message.toStdString()), m_message(message), m_statement(statement) {}
    QString message() const { return m_message; }
    QString statement() const { return m_statement; }
    // What the client is shown: the message, then the statement.
    QString fullText() const;

private:
    QString m_message;
    QString m_statement;
};

} // namespace qwn
