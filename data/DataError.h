#pragma once

#include <QString>

#include <stdexcept>

namespace qwn {

// A failed call to the application server: an open, an execute, a method or the connection
// itself. The message is the server's, the statement the one that was sent.
class DataError : public std::runtime_error
{
public:
    // Whose words the message is in: the system's own (a refusal a user reads as it stands) or the
    // engine's (what the server, the database, the connection or the data layer said), which a
    // user reads under a first line in the system's words.
    enum class Words { System, Engine };

    explicit DataError(const QString &message, const QString &statement = QString(), Words words = Words::System)
        : std::runtime_error(message.toStdString()), m_message(message), m_statement(statement), m_words(words) {}
    QString message() const { return m_message; }
    QString statement() const { return m_statement; }
    Words words() const { return m_words; }

private:
    QString m_message;
    QString m_statement;
    Words m_words;
};

} // namespace qwn
