#include "server/sql/TsqlTranslator.h"

#include "server/sql/TsqlStatementForms.h"
#include "server/sql/TsqlStatementWork.h"

#include <algorithm>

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

StatementTokenStore::StatementTokenStore(const TsqlStatement &statement, std::vector<LiteralFact> *facts)
    : m_tokens{statement.text(), statement.tokens()}, m_written(statement.tokens()), m_facts(facts)
{
    if (!facts)
        return;
    // Every literal's text becomes its mark, a text's in its quotes (and after its N), in one
    // string that the tokens view once it is whole.
    QList<TsqlToken> &tokens = m_tokens.tokens;
    m_literalOf.assign(size_t(tokens.size()), -1);
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    int literals = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const TsqlToken &tok = tokens.at(i);
        if (tok.kind != Kind::String && tok.kind != Kind::Number)
            continue;
        m_literalOf[size_t(i)] = literals;
        const qsizetype from = m_marks.size();
        if (tok.kind == Kind::String) {
            if (tok.text.front() != u'\'')
                m_marks += tok.text.front();
            m_marks += QLatin1Char('\'') + literalmark::mark(literals, literalmark::Form::Written) + QLatin1Char('\'');
        } else {
            m_marks += literalmark::mark(literals, literalmark::Form::Written);
        }
        spans.emplace_back(from, m_marks.size() - from);
        ++literals;
    }
    size_t span = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (m_literalOf[size_t(i)] >= 0) {
            tokens[i].text = QStringView(m_marks.constData() + spans[span].first, spans[span].second);
            ++span;
        }
    }
}

void StatementWork::note(LiteralFact fact)
{
    if (std::find(m_facts->begin(), m_facts->end(), fact) == m_facts->end())
        m_facts->push_back(std::move(fact));
}

QString StatementWork::valueForMessage(int i) const
{
    const TsqlToken &written = m_written.at(i);
    return written.kind == Kind::String ? unquote(written.text) : written.text.toString();
}

QString StatementWork::literalValue(int i)
{
    const int literal = literalAt(i);
    if (literal >= 0) {
        const TsqlToken &written = m_written.at(i);
        LiteralFact fact;
        fact.literal = literal;
        fact.kind = LiteralFact::Kind::Written;
        fact.written = (written.kind == Kind::String ? literalmark::body(written.text) : written.text).toString();
        note(std::move(fact));
    }
    return valueForMessage(i);
}

std::optional<QString> StatementWork::convertedLiteral(int i, ColumnKind kind)
{
    const QString value = valueForMessage(i);
    const bool date = kind == ColumnKind::Date;
    std::optional<QString> converted = date ? dateLiteral(value) : numberLiteral(value);
    const int literal = literalAt(i);
    if (literal < 0)
        return converted;
    note({literal, date ? LiteralFact::Kind::Date : LiteralFact::Kind::Number, converted.has_value(), QString()});
    if (!converted)
        return std::nullopt;
    return literalmark::mark(literal, date ? literalmark::Form::Date : literalmark::Form::Number);
}

std::optional<PrefixRange> StatementWork::patternRange(int i)
{
    std::optional<PrefixRange> range = prefixRange(valueForMessage(i));
    const int literal = literalAt(i);
    if (literal < 0)
        return range;
    note({literal, LiteralFact::Kind::Prefix, range.has_value(), QString()});
    if (!range)
        return std::nullopt;
    return PrefixRange{literalmark::mark(literal, literalmark::Form::PrefixLow), literalmark::mark(literal, literalmark::Form::PrefixHigh)};
}

QString StatementWork::withValues(const QString &rendered)
{
    if (!m_facts)
        return rendered;
    QString out;
    qsizetype at = 0;
    for (literalmark::Found mark = literalmark::find(rendered, 0); mark.literal >= 0; mark = literalmark::find(rendered, at)) {
        out += QStringView(rendered).mid(at, mark.at - at);
        const auto token = std::find(m_literalOf.begin(), m_literalOf.end(), mark.literal);
        if (token == m_literalOf.end())
            return rendered; // not a mark of ours: nothing the translation reads
        // The value decides as written, whatever was made of it.
        const int i = int(token - m_literalOf.begin());
        literalValue(i);
        const TsqlToken &written = m_written.at(i);
        out += literalmark::hole(mark.form, written.kind == Kind::String ? literalmark::body(written.text) : written.text,
                                 written.kind == Kind::String);
        at = mark.end;
    }
    out += QStringView(rendered).mid(at);
    return out;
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

TsqlTranslator::Result TsqlTranslator::translateMarked(const TsqlStatement &statement, bool currentIsMaster, std::vector<LiteralFact> *facts)
{
    tsql::StatementWork work(statement, m_schema, currentIsMaster, false, facts);
    return work.translate(m_passCheck);
}

} // namespace qwn
