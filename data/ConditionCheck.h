#pragma once

#include <QString>

namespace qwn {

// Reads a condition that a user typed or stored (a free condition box, a stored export condition)
// with the application server's own T-SQL lexer, so that it sees the strings ('...', N'...'),
// quoted names ([name], "name") and comments (--, /* */) the server will see. It tells whether
// the condition is one expression that can stand in parentheses inside a statement of ours: no
// statement separator, no statement word, no parenthesis closing what the condition did not open,
// nothing left open at its end, and nothing that the database reads otherwise than the server (a
// `name`, a $name, a variable written against a parenthesis, a nul character), which could hide
// one of these from the server.
class ConditionCheck
{
public:
    explicit ConditionCheck(const QString &condition);

    // Why the condition cannot stand as one expression, in the user's words; empty when it can.
    const QString &refusal() const { return m_refusal; }
    // Whether the condition ends inside a line comment, which would swallow what follows it.
    bool endsInLineComment() const { return m_endsInLineComment; }

private:
    QString m_refusal;
    bool m_endsInLineComment = false;
};

} // namespace qwn
