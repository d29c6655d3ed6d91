#pragma once

#include "server/sql/SchemaCache.h"
#include "server/sql/TsqlTokenWalk.h"

#include <QList>

#include <utility>

namespace qwn::tsql {

class StatementWork;

// + and - between texts, numbers and dates, and / and % by zero, in one statement's tokens: a
// chain of texts concatenates, a date moves by days, a kind known only at run time is left to
// qwn_add; a divisor is checked for zero. The kinds of columns come from the statement's work.
class ArithmeticRewrite : private TokenWalk
{
public:
    ArithmeticRewrite(StatementTokens &statement, const StatementWork &work) : TokenWalk(statement), m_work(work) {}

    void rewritePlus();
    void guardDivisions();
    // What the function call at name gives, as far as the function or its conversion tells.
    SchemaCache::ColumnKind callKind(int name) const;

private:
    enum class TermKind { Unknown, Text, Number, Date };
    bool endsTerm(int i) const;
    bool isBinarySign(int i) const;
    int termStartBefore(int last) const;
    int termEndAfter(int first) const;
    TermKind termKind(int from, int to) const;
    TermKind functionKind(int name) const;
    void rewriteChain(const QList<std::pair<int, int>> &terms, const QList<int> &ops);

    const StatementWork &m_work;
};

} // namespace qwn::tsql
