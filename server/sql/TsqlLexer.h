#pragma once

#include "server/sql/TsqlToken.h"

#include <QList>
#include <QString>

namespace qwn {

// Splits one T-SQL text into tokens in a single pass and pairs its parentheses. String literals,
// bracketed names and comments are single tokens, so no rewrite ever looks inside them.
class TsqlLexer
{
public:
    // The tokens keep views into text, which must outlive them.
    static QList<TsqlToken> tokenize(const QString &text);
    // The tokens with their rewrites applied, as one text.
    static QString render(const QList<TsqlToken> &tokens);
    static QString render(const QList<TsqlToken> &tokens, int from, int to);
};

} // namespace qwn
