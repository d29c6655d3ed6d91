#pragma once

// The translator's work on one statement's tokens, shared by the files of its passes
// (TsqlTranslator.cpp holds the list of them, TsqlPass*.cpp the passes by family). Only those
// files include it.

#include "server/sql/SchemaCache.h"
#include "server/sql/SqlError.h"
#include "server/sql/TsqlLexer.h"
#include "server/sql/TsqlTranslator.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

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
// A number as SQLite reads it, from a text SQL Server would convert to one.
std::optional<QString> numberLiteral(const QString &text);
// Words that can never be part of an operand of + or -.
bool isOperatorWord(const TsqlToken &tok);

struct TableRef
{
    QString alias;
    const SchemaCache::Table *table = nullptr;
};

// The work on one statement's tokens.
class StatementWork
{
public:
    // The tokens are the statement's own, read once with its request; the rewrites go to a copy.
    StatementWork(const TsqlStatement &statement, SchemaCache &schema, bool currentIsMaster, bool checking)
        : m_text(statement.text()), m_schema(schema), m_currentIsMaster(currentIsMaster), m_checking(checking),
          t(statement.tokens())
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
    // Navigation that skips blanks, comments and removed tokens.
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
    int first() const { return next(m_start - 1); }
    // The last token of the statement, before a closing ";".
    int last() const
    {
        int i = prev(int(t.size()));
        if (isSymbol(i, u';') && t.at(i).depth == 0)
            i = prev(i);
        return i;
    }
    [[noreturn]] void fail(const QString &message) const { throw SqlError(message, m_text); }

    // Statement-level forms.
    bool skipGuards(TsqlTranslator::Result &result);
    std::optional<bool> guardHolds(int &i);
    bool translateSpecial(TsqlTranslator::Result &result);
    bool translateVariables(TsqlTranslator::Result &result);
    bool translateAlterAdd(int name, int action, TsqlTranslator::Result &result);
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
    void rewritePlus();
    void rewriteJoinedDelete();
    void rewriteJoinedUpdate();
    void qualifyTargetColumns(int set, int from, int where, QStringView table, QStringView schema);
    void rewriteCreateIndex(int head);
    QString typedFunction(int type, int typeEnd, QString *extra) const;

    // + and - chains: terms and their kinds.
    enum class TermKind { Unknown, Text, Number, Date };
    bool endsTerm(int i) const;
    bool isBinarySign(int i) const;
    int termStartBefore(int last) const;
    int termEndAfter(int first) const;
    TermKind termKind(int from, int to) const;
    TermKind functionKind(int name) const;
    void rewriteChain(const QList<std::pair<int, int>> &terms, const QList<int> &ops);
    int caseEnd(int i) const;
    int caseStart(int i) const;
    void parenthesizeNestedJoins();
    bool isJoinStart(int i) const;
    bool endsFromClause(int i, int depth) const;
    int stepOver(int i) const { return next(t.at(i).isSymbol(u'(') && t.at(i).match > 0 ? t.at(i).match : i); }
    int joinedTable(int i, int depth, bool nested, QList<std::pair<int, int>> &wraps, bool &ok) const;
    int primaryTable(int i, int depth, bool &ok) const;
    void guardDivisions();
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

    QString render(int from, int to) const { return TsqlLexer::render(t, from, to); }
    QString stringAfter(int k) const { return valid(k) && t.at(k).kind == Kind::String ? unquote(t.at(k).text) : QString(); }
    static QString quoteName(const QString &name)
    {
        QString out = name;
        out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + out + QLatin1Char('"');
    }
    QString renderToEnd(int from) const { return render(from, last() + 1); }
    bool isText(int i, const char16_t *word) const
    {
        return valid(i) && t.at(i).name().compare(QStringView(word), Qt::CaseInsensitive) == 0;
    }

    const QString m_text;
    SchemaCache &m_schema;
    bool m_currentIsMaster;
    bool m_checking;
    QList<TsqlToken> t;
    int m_start = 0; // the first token of the statement that runs (after its IF guards)
    QList<TableRef> m_refs;
    QList<std::pair<int, QString>> m_percents; // SELECT tokens with TOP n PERCENT, and n
    QStringList m_assignTo;
    QString m_intoTable; // SELECT ... INTO
    bool m_intoTemp = false;
    QSet<int> m_masterNames; // names of master's tables while another database is current
    bool m_needsMaster = false;
};

} // namespace qwn::tsql
