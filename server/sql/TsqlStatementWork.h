#pragma once

// The translator's work on one statement's tokens, shared by the files of its passes
// (TsqlTranslator.cpp holds the list of them, TsqlPass*.cpp the passes by family, with the + and -
// chains in TsqlArithmeticRewrite and the statement-level forms in TsqlStatementForms). Only those
// files include it.

#include "server/sql/SchemaCache.h"
#include "server/sql/SqlError.h"
#include "server/sql/TsqlArithmeticRewrite.h"
#include "server/sql/TsqlLexer.h"
#include "server/sql/TsqlLiteralForms.h"
#include "server/sql/TsqlTokenWalk.h"
#include "server/sql/TsqlTranslator.h"
#include "server/sql/TranslationTemplate.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace qwn::tsql {

using Kind = TsqlToken::Kind;
using ColumnKind = SchemaCache::ColumnKind;

constexpr QLatin1StringView operator""_w(const char *s, size_t n)
{
    return QLatin1StringView(s, qsizetype(n));
}

// Words that end a table reference rather than name its alias.
bool isClauseWord(const TsqlToken &t);
// The text of a literal 'x' or N'x', quotes undoubled.
QString unquote(QStringView literal);
// text as a literal.
QString quote(const QString &text);
// Words that can never be part of an operand of + or -.
bool isOperatorWord(const TsqlToken &tok);

struct TableRef
{
    QString alias;
    const SchemaCache::Table *table = nullptr;
};

// Holds the statement's tokens for the walks over them; a base, so that they exist before the walk
// of StatementWork refers to them.
struct StatementTokenStore
{
    // The tokens are the statement's own, read once with its request; the rewrites go to a copy.
    // With facts, the literals of the copy are marks (TranslationTemplate.h), and the facts are
    // what the translation reads of their values.
    StatementTokenStore(const TsqlStatement &statement, std::vector<LiteralFact> *facts);
    StatementTokens m_tokens;
    QList<TsqlToken> m_written;   // the tokens as the client wrote them
    std::vector<LiteralFact> *m_facts = nullptr;
    QString m_marks;              // the literals' marks, which the copy's literals view
    std::vector<int> m_literalOf; // with facts: the literal each token is, or -1
};

// The work on one statement's tokens.
class StatementWork : private StatementTokenStore, private TokenWalk
{
public:
    // With facts, the statement is translated for a template (TranslationTemplate.h).
    StatementWork(const TsqlStatement &statement, SchemaCache &schema, bool currentIsMaster, bool checking,
                  std::vector<LiteralFact> *facts = nullptr)
        : StatementTokenStore(statement, facts), TokenWalk(m_tokens), m_schema(schema), m_currentIsMaster(currentIsMaster),
          m_checking(checking), m_arithmetic(m_tokens, *this)
    {
    }

    TsqlTranslator::Result translate(const std::function<void()> &passCheck);

    // The rewrites after the statement-level forms, in the order they run. Each reads the tokens
    // as the client wrote them (names and kinds, never another pass's rewritten text) and adds its
    // rewrite to them.
    struct Pass
    {
        const char *name;
        void (StatementWork::*run)();
    };
    static const Pass kPasses[];

private:
    friend class ArithmeticRewrite;
    friend class StatementForms;

    void removePrefixes();
    void rewriteStrings();

    // The passes (kPasses).
    void rewriteCreate();
    void rewriteTempNames();
    void rewriteSelectAssignments();
    void rewriteFunctions();
    void rewriteConvert(int name);
    void rewriteCast(int name);
    void rewriteTop();
    void rewriteTopPercent();
    void rewriteAliasItems();
    void collateOrdering();
    void rewriteJoinedDelete();
    void rewriteJoinedUpdate();
    void qualifyTargetColumns(int set, int from, int where, QStringView table, QStringView schema);
    void rewriteCreateIndex(int head);
    QString typedFunction(int type, int typeEnd, QString *extra) const;

    void rewritePlus() { m_arithmetic.rewritePlus(); }
    void guardDivisions() { m_arithmetic.guardDivisions(); }
    void parenthesizeNestedJoins();
    bool isJoinStart(int i) const;
    bool endsFromClause(int i, int depth) const;
    int joinedTable(int i, int depth, bool nested, QList<std::pair<int, int>> &wraps, bool &ok) const;
    int primaryTable(int i, int depth, bool &ok) const;
    void rangeForPrefixes();
    void addMissingKeywords();
    void collectTables();
    void rewriteSelectInto();
    void rewriteUpdate();
    void rewriteInsert();
    void convertSelectedRows(int insert, int source, const QList<const SchemaCache::Column *> &targets);
    void convertComparedLiterals();
    void rewriteCreateTable(int open);
    void rewriteColumnDefinition(int from, int to, QString *identityColumn);

    // Values written to or compared with typed columns.
    ColumnKind operandKind(int i, bool leftSide) const;
    ColumnKind columnKind(int nameToken) const;
    void writeValue(int from, int to, ColumnKind kind);
    bool convertLiteral(int i, ColumnKind kind, bool strict);
    bool evidentlyOfKind(int from, int to, ColumnKind kind) const;
    const SchemaCache::Table *tableNamed(QStringView name) const;
    int tableReference(int i, QString *schema) const;
    QStringView schemaOf(int name) const
    {
        return m_masterNames.contains(name) ? QStringView(u"master") : QStringView(u"main");
    }

    QString stringAfter(int k) { return valid(k) && t.at(k).kind == Kind::String ? literalValue(k) : QString(); }

    // A literal's value read for a decision, every read of it through these: translated for a
    // template, each read is a fact the template holds for, and what a pass writes from a value is
    // the mark of that computation; other passes see only the literals' marks, which they copy.
    // The value of the literal at i (a text's unquoted).
    QString literalValue(int i);
    // The literal at i written to or compared with a column of that kind (date or number): what
    // goes in its place, or nothing when its value is no date or number.
    std::optional<QString> convertedLiteral(int i, ColumnKind kind);
    // The range of texts the LIKE pattern at i bounds, or nothing when it is no plain prefix.
    std::optional<PrefixRange> patternRange(int i);
    // A rendered part of the statement with its literals as written, each read.
    QString withValues(const QString &rendered);
    // The value of the literal at i for a message, read for no decision.
    QString valueForMessage(int i) const;
    int literalAt(int i) const { return m_facts && i >= 0 && size_t(i) < m_literalOf.size() ? m_literalOf[size_t(i)] : -1; }
    void note(LiteralFact fact);

    SchemaCache &m_schema;
    bool m_currentIsMaster;
    bool m_checking;
    QList<TableRef> m_refs;
    QList<std::pair<int, QString>> m_percents; // SELECT tokens with TOP n PERCENT, and n
    QStringList m_assignTo;
    QString m_intoTable; // SELECT ... INTO
    bool m_intoTemp = false;
    QSet<int> m_masterNames; // names of master's tables while another database is current
    bool m_needsMaster = false;
    ArithmeticRewrite m_arithmetic;
};

} // namespace qwn::tsql
