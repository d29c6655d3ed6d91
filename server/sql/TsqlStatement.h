#pragma once

#include "server/sql/TsqlToken.h"

#include <QList>
#include <QString>

namespace qwn {

// One T-SQL statement as the client wrote it (trimmed), with its tokens. A request is read into
// tokens once, when it is split into statements; the access checks, the server's commands and
// the translator all work on these tokens instead of reading the text again.
class TsqlStatement
{
public:
    TsqlStatement() = default;
    // Reads the text into tokens itself: a statement that does not come from a split request.
    explicit TsqlStatement(const QString &text);
    // Tokens already read from text (views into it), with the parentheses paired within them.
    TsqlStatement(const QString &text, QList<TsqlToken> tokens) : m_text(text), m_tokens(std::move(tokens)) {}

    // The tokens view this text's characters: a copy of the statement shares them, and nothing
    // here ever changes the text, so they stay valid as long as any copy lives.
    const QString &text() const { return m_text; }
    const QList<TsqlToken> &tokens() const { return m_tokens; }

private:
    QString m_text;
    QList<TsqlToken> m_tokens;
};

} // namespace qwn
