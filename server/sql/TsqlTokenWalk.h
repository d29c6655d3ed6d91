#pragma once

#include "server/sql/SqlError.h"
#include "server/sql/TsqlLexer.h"

#include <QList>
#include <QString>

namespace qwn::tsql {

// One statement's text and tokens as the translator's passes rewrite them, and where the
// statement that runs begins (after its IF guards); the walks over the statement share them.
struct StatementTokens
{
    QString text;
    QList<TsqlToken> tokens;
    int start = 0;
};

// A walk over one statement's tokens that steps over blanks, comments and the tokens a rewrite
// removed, so that the translator's passes read the statement as the client wrote it. The passes'
// work on a statement builds on it.
class TokenWalk
{
protected:
    explicit TokenWalk(StatementTokens &statement) : m_text(statement.text), t(statement.tokens), m_start(statement.start) {}

    bool gone(int i) const
    {
        const TsqlToken &k = t.at(i);
        return k.isSpace() || (k.replaced && k.replacement().isEmpty() && k.prefix().isEmpty() && k.suffix().isEmpty());
    }
    int next(int i) const
    {
        for (i = qMax(i + 1, m_start); i < t.size(); ++i) {
            if (!gone(i))
                return i;
        }
        return int(t.size());
    }
    int prev(int i) const
    {
        for (--i; i >= m_start; --i) {
            if (!gone(i))
                return i;
        }
        return -1;
    }
    bool valid(int i) const { return i >= m_start && i < t.size(); }
    bool isWord(int i, QLatin1StringView w) const { return valid(i) && t.at(i).isWord(w); }
    bool isSymbol(int i, char16_t c) const { return valid(i) && t.at(i).isSymbol(c); }
    bool isText(int i, const char16_t *word) const
    {
        return valid(i) && t.at(i).name().compare(QStringView(word), Qt::CaseInsensitive) == 0;
    }
    int first() const { return next(m_start - 1); }
    // The last token of the statement, before a closing ";".
    int last() const
    {
        int i = prev(int(t.size()));
        if (isSymbol(i, u';') && t.at(i).depth == 0)
            i = prev(i);
        return i;
    }
    // The token after i, a parenthesized group taken as one.
    int stepOver(int i) const { return next(t.at(i).isSymbol(u'(') && t.at(i).match > 0 ? t.at(i).match : i); }
    // The END of the CASE at i, and the CASE of the END at i, at the same depth; -1 when none.
    int caseEnd(int i) const;
    int caseStart(int i) const;

    [[noreturn]] void fail(const QString &message) const { throw SqlError(message, m_text); }
    QString render(int from, int to) const { return TsqlLexer::render(t, from, to); }
    static QString quoteName(const QString &name)
    {
        QString out = name;
        out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + out + QLatin1Char('"');
    }

    const QString &m_text;
    QList<TsqlToken> &t;
    int &m_start; // the first token of the statement that runs (after its IF guards)
};

} // namespace qwn::tsql
