#include "server/sql/TsqlTranslator.h"

#include "server/sql/TsqlStatementForms.h"
#include "server/sql/TsqlStatementWork.h"

#include <cmath>

namespace qwn {

namespace tsql {

// Words that end a table reference rather than name its alias.
bool isClauseWord(const TsqlToken &t)
{
    static const QLatin1StringView words[] = {
        "where"_w, "inner"_w, "left"_w,  "right"_w,  "full"_w,   "outer"_w,  "cross"_w,  "join"_w,
        "on"_w,    "group"_w, "order"_w, "having"_w, "union"_w,  "set"_w,    "values"_w, "select"_w,
        "from"_w,  "into"_w,  "with"_w,  "as"_w,     "except"_w, "intersect"_w, "default"_w,
    };
    if (t.kind != Kind::Word)
        return false;
    for (QLatin1StringView w : words) {
        if (isKeyword(t.text, w))
            return true;
    }
    return false;
}

QString unquote(QStringView literal)
{
    QStringView body = literal;
    if (!body.isEmpty() && (body.front() == u'N' || body.front() == u'n'))
        body = body.mid(1);
    body = body.mid(1, body.size() - 2);
    QString out = body.toString();
    out.replace(QStringLiteral("''"), QStringLiteral("'"));
    return out;
}

QString quote(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// A number as SQLite reads it, from a text SQL Server would convert to one.
std::optional<QString> numberLiteral(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("0");
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    for (QChar c : trimmed) {
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return std::nullopt;
    }
    return trimmed;
}

// The passes, in order; "reads" is what a pass looks at, "leaves" what the next passes see.
const StatementWork::Pass StatementWork::kPasses[] = {
    // reads CREATE TABLE / INDEX heads; leaves SQLite column types, COLLATE TSQL on texts, no storage clauses
    {"create", &StatementWork::rewriteCreate},
    // reads the table references; leaves the tables and aliases the kinds of columns come from
    {"tables", &StatementWork::collectTables},
    // reads #names; leaves them quoted, CREATE TABLE #t as a TEMP table
    {"temporary names", &StatementWork::rewriteTempNames},
    // reads SELECT @v = x items; leaves plain items and the variables to assign
    {"select assignments", &StatementWork::rewriteSelectAssignments},
    // reads function names and Convert / Cast types; leaves SQLite's or SqlFunctions' calls
    {"functions", &StatementWork::rewriteFunctions},
    // reads ORDER BY / GROUP BY items; leaves expressions and text columns in the Chinese collation
    {"collation of ordering", &StatementWork::collateOrdering},
    // reads TOP n [PERCENT]; leaves LIMIT n at the end of the query level (PERCENT: rewriteTopPercent)
    {"top", &StatementWork::rewriteTop},
    // reads alias = expression select items; leaves expression AS alias
    {"alias items", &StatementWork::rewriteAliasItems},
    // reads nested JOIN ... ON ... ON; leaves the inner joins in parentheses
    {"nested joins", &StatementWork::parenthesizeNestedJoins},
    // reads DELETE t FROM ...; leaves DELETE FROM t WHERE rowid IN (SELECT ...)
    {"joined delete", &StatementWork::rewriteJoinedDelete},
    // reads DELETE t / INSERT t; leaves DELETE FROM t / INSERT INTO t
    {"missing keywords", &StatementWork::addMissingKeywords},
    // reads + and - between terms; leaves || for texts, qwn_add where a kind is known only at run time,
    // qwn_adddays for a date and days
    {"plus", &StatementWork::rewritePlus},
    // reads SELECT ... INTO t; leaves the query, and t for the engine to create from its columns
    {"select into", &StatementWork::rewriteSelectInto},
    // reads literals compared with columns; leaves them converted to the column's kind or collated
    {"compared literals", &StatementWork::convertComparedLiterals},
    // reads / and %; leaves the divisor checked for zero
    {"divisions", &StatementWork::guardDivisions},
    // reads UPDATE t SET; leaves unqualified targets and converted values
    {"update", &StatementWork::rewriteUpdate},
    // reads UPDATE t SET ... FROM tables naming t; leaves UPDATE t AS qwn_target ... FROM a copy of t
    {"joined update", &StatementWork::rewriteJoinedUpdate},
    // reads INSERT ... VALUES / SELECT; leaves values converted to the columns' kinds
    {"insert", &StatementWork::rewriteInsert},
    // reads x LIKE 'prefix%' in conditions; leaves the range of x that holds the prefix before it
    {"prefix ranges", &StatementWork::rangeForPrefixes},
    // reads the recorded TOP n PERCENT queries; leaves LIMIT on a count of the query's rows
    {"top percent", &StatementWork::rewriteTopPercent},
};

TsqlTranslator::Result StatementWork::translate(const std::function<void()> &passCheck)
{
    TsqlTranslator::Result result;
    if (!valid(first()))
        return result;
    removePrefixes();
    rewriteStrings();
    StatementForms forms(m_tokens, *this);
    if (forms.skipGuards(result))
        return result;
    if (forms.translateSpecial(result) || forms.translateVariables(result)) {
        result.needsMaster = m_needsMaster;
        return result;
    }
    for (const Pass &pass : kPasses) {
        (this->*pass.run)();
        if (passCheck)
            passCheck();
    }
    result.sql.append(TsqlLexer::render(t, m_start, int(t.size())).trimmed());
    result.needsMaster = m_needsMaster;
    result.assignTo = m_assignTo;
    result.intoTable = m_intoTable;
    result.intoTemp = m_intoTemp;
    return result;
}

} // namespace tsql

TsqlTranslator::Result TsqlTranslator::translate(const QString &statement, bool currentIsMaster, bool checking)
{
    return translate(TsqlStatement(statement), currentIsMaster, checking);
}

TsqlTranslator::Result TsqlTranslator::translate(const TsqlStatement &statement, bool currentIsMaster, bool checking)
{
    tsql::StatementWork work(statement, m_schema, currentIsMaster, checking);
    return work.translate(m_passCheck);
}

} // namespace qwn
