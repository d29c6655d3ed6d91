#pragma once

#include "server/sql/TsqlTokenWalk.h"
#include "server/sql/TsqlTranslator.h"

#include <optional>

namespace qwn::tsql {

class StatementWork;

// Statements that do not map to one SQLite statement: the IF guards in front of a statement, the
// special commands (TRUNCATE, SET options, DBCC, ALTER TABLE) and the request's variables. Each
// form either translates the statement whole into the result or leaves it to the passes.
class StatementForms : private TokenWalk
{
public:
    StatementForms(StatementTokens &statement, StatementWork &work) : TokenWalk(statement), m_work(work) {}

    // True when a guard does not hold: the statement does nothing. The statement that runs then
    // begins after the guards.
    bool skipGuards(TsqlTranslator::Result &result);
    bool translateSpecial(TsqlTranslator::Result &result);
    bool translateVariables(TsqlTranslator::Result &result);

private:
    std::optional<bool> guardHolds(int &i);
    bool translateAlterAdd(int name, int action, TsqlTranslator::Result &result);

    StatementWork &m_work;
};

} // namespace qwn::tsql
