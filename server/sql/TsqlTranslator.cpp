#include "server/sql/TsqlTranslator.h"
#include "server/sql/DateText.h"
#include "server/sql/SqlError.h"
#include "server/sql/TsqlLexer.h"

#include <QSet>

#include <cmath>

namespace qwn {

namespace {

using Kind = TsqlToken::Kind;
using ColumnKind = SchemaCache::ColumnKind;

constexpr QLatin1StringView operator""_w(const char *s, size_t n)
{
    return QLatin1StringView(s, qsizetype(n));
}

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
        if (t.text.compare(w, Qt::CaseInsensitive) == 0)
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

bool isOperatorWord(const TsqlToken &tok);

struct TableRef
{
    QString alias;
    const SchemaCache::Table *table = nullptr;
};

// The work on one statement's tokens.
class Statement
{
public:
    // The tokens are the statement's own, read once with its request; the rewrites go to a copy.
    Statement(const TsqlStatement &statement, SchemaCache &schema, bool currentIsMaster, bool checking)
        : m_text(statement.text()), m_schema(schema), m_currentIsMaster(currentIsMaster), m_checking(checking),
          t(statement.tokens())
    {
    }

    TsqlTranslator::Result translate();

    // The rewrites after the statement-level forms, in the order they run. Each reads the tokens
    // as the client wrote them (names and kinds, never another pass's rewritten text) and adds its
    // rewrite to them.
    struct Pass
    {
        const char *name;
        void (Statement::*run)();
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

// ---------------------------------------------------------------------------------------------
// Statements that do not map to one SQLite statement

// The guards in front of a statement, nested any number of times: each is decided on the tokens
// in place, so the cost grows with the statement, never with the square of its guards. True when
// a guard does not hold: the statement does nothing.
bool Statement::skipGuards(TsqlTranslator::Result &result)
{
    for (int i = first(); isWord(i, "if"_w); i = first()) {
        const std::optional<bool> holds = guardHolds(i);
        if (!holds)
            fail(QStringLiteral("this IF condition is not supported; only the existence tests of tables, views, "
                                "indexes and columns are"));
        if (!valid(i))
            fail(QStringLiteral("the IF statement has no statement to run"));
        if (!*holds) {
            result.needsMaster = m_needsMaster;
            return true;
        }
        m_start = i;
    }
    return false;
}

// The name an object_id / col_length argument or a name = '...' test gives: 'Master..t',
// N'[dbo].[t]', 'tempdb..#t'; its schema.
std::pair<QString, QString> objectName(const QString &literal, bool currentIsMaster)
{
    QString name = literal;
    name.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    const QStringList parts = name.split(QLatin1Char('.'));
    QString schema = QStringLiteral("main");
    if (parts.last().startsWith(QLatin1Char('#')))
        schema = QStringLiteral("temp");
    else if (parts.size() > 1 && parts.first().compare(QLatin1StringView("master"), Qt::CaseInsensitive) == 0 && !currentIsMaster)
        schema = QStringLiteral("master");
    return {parts.last(), schema};
}

// One guard at i ("IF"): whether its statement runs, or nothing for a condition not on the list.
// i moves to the guarded statement.
//   IF [NOT] EXISTS (SELECT ... FROM sysobjects | sysindexes WHERE id = object_id('t') | name = 't' ...)
//   IF OBJECT_ID('t'[, 'U']) IS [NOT] NULL
//   IF COL_LENGTH('t', 'c') IS [NOT] NULL
std::optional<bool> Statement::guardHolds(int &i)
{
    i = next(i);
    bool exists = true;
    QString object, column, schema = QStringLiteral("main"), type;
    if (isWord(i, "not"_w)) {
        exists = false;
        i = next(i);
    }
    if (isWord(i, "exists"_w) && isSymbol(next(i), u'(')) {
        const int open = next(i);
        const int close = t.at(open).match;
        if (close < 0)
            return std::nullopt;
        QString catalogue;
        for (int k = open + 1; k < close; ++k) {
            const TsqlToken &tok = t.at(k);
            if (tok.isName() && (isText(k, u"sysobjects") || isText(k, u"sysindexes")))
                catalogue = tok.name().toString().toLower();
            if (tok.isWord("object_id"_w) && isSymbol(next(k), u'('))
                std::tie(object, schema) = objectName(stringAfter(next(next(k))), m_currentIsMaster);
            if ((isText(k, u"name") && isSymbol(next(k), u'=')) && !stringAfter(next(next(k))).isEmpty() && object.isEmpty())
                std::tie(object, schema) = objectName(stringAfter(next(next(k))), m_currentIsMaster);
            if ((isText(k, u"xtype") || isText(k, u"type")) && isSymbol(next(k), u'='))
                type = stringAfter(next(next(k))).trimmed().toUpper();
            if (tok.kind == Kind::String && unquote(tok.text).compare(QLatin1StringView("IsUserTable"), Qt::CaseInsensitive) == 0)
                type = QStringLiteral("U");
        }
        if (catalogue.isEmpty() || object.isEmpty())
            return std::nullopt;
        if (catalogue == QLatin1StringView("sysindexes"))
            type = QStringLiteral("index");
        i = next(close);
    } else if (exists && (isWord(i, "object_id"_w) || isWord(i, "col_length"_w)) && isSymbol(next(i), u'(')) {
        const int open = next(i);
        const int close = t.at(open).match;
        QStringList args;
        for (int k = open + 1; k < close; ++k) {
            if (t.at(k).kind == Kind::String)
                args.append(unquote(t.at(k).text));
        }
        int null = next(next(close));
        if (isWord(next(close), "is"_w) && isWord(null, "not"_w))
            null = next(null);
        else
            exists = false; // IS NULL: the statement runs when the object is missing
        if (args.isEmpty() || !isWord(next(close), "is"_w) || !isWord(null, "null"_w))
            return std::nullopt;
        std::tie(object, schema) = objectName(args.at(0), m_currentIsMaster);
        if (isWord(i, "col_length"_w)) {
            if (args.size() != 2)
                return std::nullopt;
            column = args.at(1);
        } else if (args.size() > 1) {
            type = args.at(1).trimmed().toUpper();
        }
        i = next(null);
    } else {
        return std::nullopt;
    }
    if (schema == QLatin1StringView("master"))
        m_needsMaster = true;
    bool found;
    if (!column.isEmpty()) {
        const SchemaCache::Table &table = m_schema.table(object, schema);
        found = table.exists() && table.column(column);
    } else {
        const QString actual = m_schema.objectType(object, schema);
        if (type == QLatin1StringView("U"))
            found = actual == QLatin1StringView("table");
        else if (type == QLatin1StringView("V"))
            found = actual == QLatin1StringView("view");
        else if (type == QLatin1StringView("index"))
            found = actual == QLatin1StringView("index");
        else if (type.isEmpty())
            found = !actual.isEmpty();
        else
            found = false; // procedures, triggers and the like are not objects of the database here
    }
    return found == exists;
}

// TRUNCATE TABLE, SET IDENTITY_INSERT, DBCC DBREINDEX, ALTER TABLE ... ALTER COLUMN / ADD.
bool Statement::translateSpecial(TsqlTranslator::Result &result)
{
    const int i = first();
    if (isWord(i, "truncate"_w) && isWord(next(i), "table"_w)) {
        const int name = next(next(i));
        if (!valid(name) || !t.at(name).isName())
            fail(QStringLiteral("TRUNCATE TABLE needs a table name"));
        const QString table = render(name, last() + 1).trimmed();
        result.sql.append(QStringLiteral("DELETE FROM ") + table);
        // SQL Server starts the identity again; staging keys must stay unique for good.
        if (!m_schema.table(t.at(name).name(), schemaOf(name)).keepsIdentity && m_schema.table(u"sqlite_sequence").exists())
            result.sql.append(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ") + quote(t.at(name).name().toString())
                              + QStringLiteral(" COLLATE NOCASE"));
        return true;
    }
    if (isWord(i, "set"_w) && isWord(next(i), "identity_insert"_w))
        return true; // SQLite takes explicit identity values at any time
    if (isWord(i, "set"_w) && valid(next(i)) && t.at(next(i)).kind == Kind::Word && !t.at(next(i)).text.startsWith(u'@')) {
        // The options that scripts set first: accepted where they describe how this database
        // behaves anyway (NOCOUNT only changes messages).
        static const QLatin1StringView alwaysOn[] = {"ansi_nulls"_w, "quoted_identifier"_w, "ansi_padding"_w, "ansi_warnings"_w,
                                                     "concat_null_yields_null"_w, "arithabort"_w};
        const int value = next(next(i));
        const bool on = isWord(value, "on"_w);
        if (!on && !isWord(value, "off"_w))
            return false;
        if (isWord(next(i), "nocount"_w))
            return true;
        for (QLatin1StringView option : alwaysOn) {
            if (isWord(next(i), option) && on)
                return true;
        }
        fail(QStringLiteral("SET %1 %2 is not supported").arg(t.at(next(i)).text, t.at(value).text));
    }
    if (isWord(i, "dbcc"_w) && isWord(next(i), "dbreindex"_w)) {
        // Indexes are built again in the current order of texts (after the collation changed).
        const int open = next(next(i));
        const QString table = isSymbol(open, u'(') ? stringAfter(next(open)) : QString();
        result.sql.append(table.isEmpty() ? QStringLiteral("REINDEX") : QStringLiteral("REINDEX ") + quoteName(table));
        return true;
    }
    if (isWord(i, "alter"_w) && isWord(next(i), "table"_w)) {
        const int name = next(next(i));
        int action = next(name);
        if (isWord(action, "with"_w) && (isWord(next(action), "nocheck"_w) || isWord(next(action), "check"_w)))
            action = next(next(action)); // existing rows are not checked again here anyway
        if (isWord(action, "alter"_w) && isWord(next(action), "column"_w))
            return true; // column types are not enforced by SQLite: nothing to change
        if (isWord(action, "add"_w))
            return translateAlterAdd(name, action, result);
    }
    return false;
}

// ALTER TABLE t ADD c1 type, c2 type: one SQLite statement per column. ADD CONSTRAINT k PRIMARY
// KEY | UNIQUE (cols): a unique index of that name.
bool Statement::translateAlterAdd(int name, int action, TsqlTranslator::Result &result)
{
    const int end = last() + 1;
    if (isWord(next(action), "constraint"_w)) {
        const int key = next(next(next(action)));
        int list = next(key);
        if (isWord(key, "primary"_w))
            list = next(list);
        while (isWord(list, "clustered"_w) || isWord(list, "nonclustered"_w))
            list = next(list);
        if (!(isWord(key, "primary"_w) || isWord(key, "unique"_w)) || !isSymbol(list, u'('))
            fail(QStringLiteral("only keys and unique constraints can be added to an existing table here"));
        result.sql.append(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ") + quoteName(t.at(next(next(action))).name().toString())
                          + QStringLiteral(" ON ") + render(name, name + 1).trimmed() + render(list, t.at(list).match + 1));
        return true;
    }
    if (isWord(next(action), "column"_w))
        return false;
    const QString head = QStringLiteral("ALTER TABLE ") + render(name, name + 1) + QStringLiteral(" ADD COLUMN ");
    int from = next(action);
    while (from < end) {
        int to = from;
        while (to < end && !(t.at(to).isSymbol(u',') && t.at(to).depth == t.at(from).depth))
            ++to;
        rewriteColumnDefinition(from, to, nullptr);
        result.sql.append(head + render(from, to).trimmed());
        from = to < end ? next(to) : end;
    }
    return true;
}

// DECLARE @v type[, ...] and SET @v = value: the request's variables (the engine keeps them).
bool Statement::translateVariables(TsqlTranslator::Result &result)
{
    const int i = first();
    if (isWord(i, "declare"_w)) {
        for (int k = next(i); valid(k); k = next(k)) {
            if (t.at(k).kind != Kind::Word || !t.at(k).text.startsWith(u'@'))
                fail(QStringLiteral("DECLARE names variables that begin with @"));
            int type = next(k);
            if (isWord(type, "as"_w))
                type = next(type);
            if (!valid(type) || !t.at(type).isName())
                fail(QStringLiteral("the variable %1 has no type").arg(t.at(k).text));
            int end = next(type);
            if (isSymbol(end, u'('))
                end = next(t.at(end).match);
            result.declared.append({t.at(k).text.toString().toLower(), render(type, end).trimmed()});
            if (isSymbol(end, u'='))
                fail(QStringLiteral("a variable gets its value with SET or SELECT, not in DECLARE"));
            if (!isSymbol(end, u','))
                break;
            k = end;
        }
        return true;
    }
    if (isWord(i, "set"_w) && valid(next(i)) && t.at(next(i)).text.startsWith(u'@') && isSymbol(next(next(i)), u'=')) {
        const int variable = next(i);
        const int equals = next(variable);
        m_assignTo.append(t.at(variable).text.toString().toLower());
        t[i].replace(QStringLiteral("SELECT"));
        t[variable].remove();
        t[equals].remove();
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Token rewrites

// dbo.x and [dbo].x lose the owner; master..x names master's table, directly when master is
// the current database, else through master attached under that name.
void Statement::removePrefixes()
{
    for (int i = 0; i < t.size(); ++i) {
        TsqlToken &tok = t[i];
        if (!tok.isName())
            continue;
        const QStringView name = tok.name();
        const int dot = next(i);
        if (!isSymbol(dot, u'.') || dot != i + 1)
            continue;
        if (name.compare(u"master", Qt::CaseInsensitive) == 0) {
            int after = next(dot);
            if (isSymbol(after, u'.')) {
                after = next(after);
            } else if (valid(after) && t.at(after).isName() && t.at(after).name().compare(u"dbo", Qt::CaseInsensitive) == 0
                       && isSymbol(next(after), u'.')) {
                after = next(next(after));
            } else {
                continue;
            }
            for (int k = i; k < after; ++k)
                t[k].remove();
            if (!m_currentIsMaster) {
                t[after].prefix() = QStringLiteral("master.");
                m_masterNames.insert(after);
                m_needsMaster = true;
            }
            i = after - 1;
        } else if (name.compare(u"dbo", Qt::CaseInsensitive) == 0 && !isSymbol(prev(i), u'.')) {
            tok.remove();
            t[dot].remove();
        }
    }
}

void Statement::rewriteStrings()
{
    for (TsqlToken &tok : t) {
        if (tok.kind == Kind::String && tok.text.front() != u'\'')
            tok.replace(tok.text.mid(1).toString()); // N'...': every SQLite text is Unicode
    }
}

// SQL Server's names of functions that SQLite knows under another name, or that clash with one of
// SQLite's words. A function on neither list is called by the name the client wrote: SQLite's own
// when it means the same (upper, lower, ltrim, rtrim, replace, abs, sum, count, ...), else one of
// SqlFunctions under SQL Server's name.
struct Rename
{
    QLatin1StringView tsql;
    const char *sqlite;
};
const Rename kRenames[] = {
    {"isnull"_w, "ifnull"},                // ISNULL is an operator word in SQLite
    {"left"_w, "qwn_left"},                // LEFT and RIGHT are join words
    {"right"_w, "qwn_right"},
    {"scope_identity"_w, "last_insert_rowid"},
};

// Functions whose first argument is a bare date-part word: it becomes a text.
const QLatin1StringView kDatePartFunctions[] = {"datediff"_w, "dateadd"_w, "datepart"_w, "datename"_w};

void Statement::rewriteFunctions()
{
    for (int i = m_start; i < t.size(); ++i) {
        TsqlToken &tok = t[i];
        if (tok.kind == Kind::Word && tok.text.compare(u"@@identity", Qt::CaseInsensitive) == 0) {
            tok.replace(QStringLiteral("last_insert_rowid()"));
            continue;
        }
        if (tok.kind != Kind::Word || tok.replaced)
            continue;
        const int open = next(i);
        if (!isSymbol(open, u'('))
            continue;
        for (const Rename &r : kRenames) {
            if (tok.isWord(r.tsql))
                tok.replace(QString::fromLatin1(r.sqlite));
        }
        if (tok.isWord("convert"_w)) {
            rewriteConvert(i);
        } else if (tok.isWord("cast"_w)) {
            rewriteCast(i);
        } else {
            for (QLatin1StringView f : kDatePartFunctions) {
                const int part = next(open);
                if (tok.isWord(f) && valid(part) && t.at(part).kind == Kind::Word)
                    t[part].replace(quote(t.at(part).text.toString().toLower()));
            }
        }
    }
}

// The conversion function for SQL Server's type at [type, typeEnd] and its arguments after the
// value (", 20, 0"); empty for a type that is not on the list.
QString Statement::typedFunction(int type, int typeEnd, QString *extra) const
{
    const QStringView name = t.at(type).name();
    auto is = [&](const char16_t *w) { return name.compare(QStringView(w), Qt::CaseInsensitive) == 0; };
    QStringList args; // the numbers in parentheses after the type
    for (int k = type + 1; k < typeEnd; ++k) {
        if (t.at(k).kind == Kind::Number || t.at(k).isWord("max"_w))
            args.append(t.at(k).isWord("max"_w) ? QStringLiteral("1000000000") : t.at(k).text.toString());
    }
    if (is(u"datetime") || is(u"smalldatetime") || is(u"date"))
        return QStringLiteral("qwn_datetime");
    if (is(u"float") || is(u"real"))
        return QStringLiteral("qwn_float");
    if (is(u"int") || is(u"integer") || is(u"bigint") || is(u"smallint") || is(u"tinyint") || is(u"bit"))
        return QStringLiteral("qwn_int");
    if (is(u"decimal") || is(u"numeric") || is(u"money") || is(u"smallmoney")) {
        const bool money = is(u"money") || is(u"smallmoney");
        *extra = QStringLiteral(", ") + (money ? QStringLiteral("4") : args.value(1, QStringLiteral("0")));
        return QStringLiteral("qwn_decimal");
    }
    const bool fixed = is(u"char") || is(u"nchar");
    if (fixed || is(u"varchar") || is(u"nvarchar")) {
        *extra = QStringLiteral(", ") + args.value(0, QStringLiteral("-1")) + (fixed ? QStringLiteral(", 1") : QStringLiteral(", 0"));
        return QStringLiteral("qwn_text");
    }
    return QString();
}

// Convert(type, x[, style]); a style matters only for a date written as text.
void Statement::rewriteConvert(int name)
{
    const int open = next(name);
    const int close = t.at(open).match;
    const int type = next(open);
    if (close < 0 || !valid(type) || !t.at(type).isName())
        return;
    int typeEnd = type;
    if (isSymbol(next(type), u'(') && t.at(next(type)).match > 0)
        typeEnd = t.at(next(type)).match; // varchar(20)
    const int comma = next(typeEnd);
    if (!isSymbol(comma, u','))
        return;
    int style = -1; // a comma at the argument level after the value
    for (int k = comma + 1; k < close; ++k) {
        if (t.at(k).isSymbol(u',') && t.at(k).depth == t.at(comma).depth)
            style = k;
    }
    QString extra;
    const QString function = typedFunction(type, typeEnd, &extra);
    if (function.isEmpty())
        fail(QStringLiteral("conversion to %1 is not supported").arg(t.at(type).name()));
    if (function == QLatin1StringView("qwn_text"))
        extra += QStringLiteral(", ") + (style > 0 ? render(next(style), close).trimmed() : QStringLiteral("-1"));
    t[name].replace(function);
    for (int k = type; k <= comma; ++k)
        t[k].remove();
    for (int k = style; style > 0 && k < close; ++k)
        t[k].remove();
    // Before the closing parenthesis, not after the value's last token: a later rewrite may still
    // wrap the value's end (a divisor's check), and the arguments must stay outside it.
    t[close].prefix() += extra;
}

// Cast(x AS type), as Convert(type, x).
void Statement::rewriteCast(int name)
{
    const int open = next(name);
    const int close = t.at(open).match;
    int as = -1;
    for (int k = open + 1; k < close && close > 0; ++k) {
        if (t.at(k).isWord("as"_w) && t.at(k).depth == t.at(open).depth + 1)
            as = k;
    }
    const int type = next(as);
    if (as < 0 || !valid(type) || !t.at(type).isName())
        return;
    int typeEnd = type;
    if (isSymbol(next(type), u'(') && t.at(next(type)).match > 0)
        typeEnd = t.at(next(type)).match;
    QString extra;
    const QString function = typedFunction(type, typeEnd, &extra);
    if (function.isEmpty())
        fail(QStringLiteral("conversion to %1 is not supported").arg(t.at(type).name()));
    if (function == QLatin1StringView("qwn_text"))
        extra += QStringLiteral(", -1");
    t[name].replace(function);
    t[close].prefix() += extra; // as in Convert: outside whatever later wraps the value
    for (int k = as; k <= typeEnd; ++k)
        t[k].remove();
}

// SELECT [DISTINCT] TOP n -> LIMIT n at the end of that query level, after its ORDER BY.
void Statement::rewriteTop()
{
    for (int i = m_start; i < t.size(); ++i) {
        if (!t.at(i).isWord("select"_w))
            continue;
        int top = next(i);
        if (isWord(top, "distinct"_w) || isWord(top, "all"_w))
            top = next(top);
        if (!isWord(top, "top"_w))
            continue;
        int count = next(top);
        int lastOfTop = count;
        QString limit;
        if (isSymbol(count, u'(') && t.at(count).match > 0) {
            lastOfTop = t.at(count).match;
            limit = render(count + 1, lastOfTop).trimmed();
        } else if (valid(count) && t.at(count).kind == Kind::Number) {
            limit = t.at(count).text.toString();
        } else {
            continue;
        }
        const int percent = next(lastOfTop);
        if (isWord(percent, "percent"_w)) {
            // All the rows (100 percent or more) need no count of them; a smaller share is known
            // only when the query runs.
            bool number = false;
            if (!(limit.toDouble(&number) >= 100 && number))
                m_percents.append({i, limit});
            lastOfTop = percent;
            limit.clear();
        }
        for (int k = top; k <= lastOfTop; ++k)
            t[k].remove();
        if (limit.isEmpty())
            continue;
        const int depth = t.at(i).depth;
        int end = i + 1;
        while (end < t.size() && t.at(end).depth >= depth && !(t.at(end).depth == depth && t.at(end).isSymbol(u';')))
            ++end;
        if (end < t.size() && t.at(end).isSymbol(u')'))
            t[end].prefix() += QStringLiteral(" LIMIT ") + limit;
        else
            t[prev(end)].suffix() += QStringLiteral(" LIMIT ") + limit;
    }
}

// The index after the last token of the query level that starts at the SELECT token i.
int queryEnd(const QList<TsqlToken> &t, int i)
{
    const int depth = t.at(i).depth;
    int end = i + 1;
    while (end < t.size() && t.at(end).depth >= depth && !(t.at(end).depth == depth && t.at(end).isSymbol(u';')))
        ++end;
    if (end < t.size() && t.at(end).isSymbol(u')') && t.at(end).depth < depth)
        return end;
    return end;
}

// SELECT TOP n PERCENT: the share of the query's own rows, rounded up, as SQL Server counts it.
// It runs last, so that the counted copy of the query carries every other rewrite.
void Statement::rewriteTopPercent()
{
    for (qsizetype p = m_percents.size() - 1; p >= 0; --p) {
        const auto &[select, percent] = m_percents.at(p);
        const int end = queryEnd(t, select);
        QString query = (t.at(select).replaced ? t.at(select).replacement() : t.at(select).text.toString()) + t.at(select).suffix()
            + render(select + 1, end);
        const QString limit = QStringLiteral(" LIMIT (SELECT ceiling(count(*) * ") + percent
            + QStringLiteral(" / 100.0) FROM (") + query.trimmed() + QStringLiteral("))");
        int lastToken = end - 1;
        while (lastToken > select && (t.at(lastToken).isSpace() || t.at(lastToken).isSymbol(u';')))
            --lastToken;
        t[lastToken].suffix() += limit;
    }
}

// A JOIN B JOIN C ON c1 ON c2: SQL Server nests the second join inside the first; SQLite needs
// the nested join in parentheses: A JOIN (B JOIN C ON c1) ON c2.
void Statement::parenthesizeNestedJoins()
{
    for (int i = m_start; i < t.size(); ++i) {
        if (!t.at(i).isWord("from"_w))
            continue;
        bool ok = true;
        QList<std::pair<int, int>> wraps;
        joinedTable(next(i), t.at(i).depth, false, wraps, ok);
        if (!ok)
            continue;
        for (const auto &[from, to] : wraps) {
            t[from].prefix().prepend(QLatin1Char('('));
            t[to].suffix() += QLatin1Char(')');
        }
    }
}

bool Statement::isJoinStart(int i) const
{
    if (!valid(i) || t.at(i).kind != Kind::Word || isSymbol(next(i), u'('))
        return false;
    return t.at(i).isWord("join"_w) || t.at(i).isWord("inner"_w) || t.at(i).isWord("left"_w) || t.at(i).isWord("right"_w)
        || t.at(i).isWord("full"_w) || t.at(i).isWord("cross"_w);
}

bool Statement::endsFromClause(int i, int depth) const
{
    if (!valid(i) || t.at(i).depth < depth)
        return true;
    const TsqlToken &k = t.at(i);
    return k.isSymbol(u';') || k.isSymbol(u',') || k.isWord("where"_w) || k.isWord("group"_w) || k.isWord("order"_w)
        || k.isWord("having"_w) || k.isWord("union"_w) || k.isWord("except"_w) || k.isWord("intersect"_w)
        || k.isWord("select"_w) || k.isWord("insert"_w) || k.isWord("update"_w) || k.isWord("delete"_w);
}

// name [.name] [[AS] alias] or (query) [[AS] alias]; the token after it.
int Statement::primaryTable(int i, int depth, bool &ok) const
{
    if (!valid(i) || t.at(i).depth != depth || !(t.at(i).isName() || t.at(i).isSymbol(u'('))) {
        ok = false;
        return i;
    }
    i = stepOver(i);
    while (isSymbol(i, u'.') && valid(next(i)) && t.at(next(i)).isName())
        i = next(next(i));
    if (isWord(i, "as"_w))
        i = next(i);
    if (valid(i) && t.at(i).isName() && !isClauseWord(t.at(i)) && !isJoinStart(i) && !endsFromClause(i, depth))
        i = next(i);
    return i;
}

// A table and the joins that follow it. nested: the right side of a join, which ends at an ON
// that belongs to the join around it; when it holds joins of its own it is put in parentheses.
int Statement::joinedTable(int i, int depth, bool nested, QList<std::pair<int, int>> &wraps, bool &ok) const
{
    const int start = i;
    i = primaryTable(i, depth, ok);
    int lastToken = prev(i);
    bool hasJoin = false;
    while (ok && isJoinStart(i)) {
        hasJoin = true;
        const bool cross = t.at(i).isWord("cross"_w);
        while (valid(i) && !t.at(i).isWord("join"_w))
            i = next(i);
        i = joinedTable(next(i), depth, true, wraps, ok);
        lastToken = prev(i);
        if (isWord(i, "on"_w)) {
            i = next(i);
            while (!endsFromClause(i, depth) && !isJoinStart(i) && !isWord(i, "on"_w))
                i = stepOver(i);
            lastToken = prev(i);
        } else if (!cross) {
            ok = false;
        }
        if (!nested && isWord(i, "on"_w))
            ok = false;
    }
    if (ok && nested && hasJoin)
        wraps.append({start, lastToken});
    return i;
}

// SQLite gives NULL for a division by zero; SQL Server fails the statement.
void Statement::guardDivisions()
{
    for (int i = m_start; i < t.size(); ++i) {
        if (!t.at(i).isSymbol(u'/') && !t.at(i).isSymbol(u'%'))
            continue;
        int from = next(i);
        while (isSymbol(from, u'-') || isSymbol(from, u'+'))
            from = next(from);
        if (!valid(from))
            continue;
        int to = from;
        const TsqlToken &op = t.at(from);
        if (op.isSymbol(u'(')) {
            to = op.match;
        } else if (op.isName()) {
            while (isSymbol(next(to), u'.') && valid(next(next(to))) && t.at(next(next(to))).isName())
                to = next(next(to));
            if (isSymbol(next(to), u'(') && t.at(next(to)).match > 0)
                to = t.at(next(to)).match;
        } else if (op.kind != Kind::Number && op.kind != Kind::String) {
            continue;
        }
        if (to < 0)
            continue;
        from = next(i);
        t[from].prefix().prepend(QStringLiteral("qwn_divisor("));
        t[to].suffix() += QLatin1Char(')');
    }
}

// x LIKE 'abc%' and Upper(x) LIKE 'abc%' on a text column, in a condition: the rows lie in the
// range of texts that begin with abc in the column's order, which an index of x can read instead
// of every row. The LIKE stays and decides; the range only narrows. It holds for a prefix of
// plain ASCII without wildcards, whose letters the order folds to capitals: the prefix in
// capitals and the same with its last character one higher bound every text it begins. A
// backquote is left out, as one higher it would be a letter that folds below it.
void Statement::rangeForPrefixes()
{
    static const QLatin1StringView before[] = {"where"_w, "and"_w, "or"_w, "on"_w, "when"_w, "having"_w};
    static const QLatin1StringView after[] = {"and"_w, "or"_w, "then"_w, "order"_w, "group"_w, "having"_w, "union"_w};
    auto isOneOf = [&](int i, const auto &words) {
        for (QLatin1StringView w : words) {
            if (isWord(i, w))
                return true;
        }
        return false;
    };
    for (int like = m_start; like < t.size(); ++like) {
        if (!t.at(like).isWord("like"_w))
            continue;
        const int pattern = next(like);
        const int following = next(pattern);
        if (!valid(pattern) || t.at(pattern).kind != Kind::String
            || !(following >= t.size() || isSymbol(following, u')') || isSymbol(following, u';') || isOneOf(following, after)))
            continue;
        // The operand: a column, qualified or not, or Upper() of one.
        int column = prev(like);
        int open = -1;
        if (isSymbol(column, u')') && t.at(column).match > 0) {
            open = t.at(column).match;
            if (!isWord(prev(open), "upper"_w))
                continue;
            column = prev(column);
        }
        if (!valid(column) || !t.at(column).isName() || columnKind(column) != ColumnKind::Text)
            continue;
        int columnStart = column;
        while (isSymbol(prev(columnStart), u'.') && valid(prev(prev(columnStart))) && t.at(prev(prev(columnStart))).isName())
            columnStart = prev(prev(columnStart));
        if (open >= 0 && prev(columnStart) != open)
            continue; // Upper() of more than the column
        const int first = open >= 0 ? prev(open) : columnStart;
        if (!(isSymbol(prev(first), u'(') || isOneOf(prev(first), before)))
            continue;
        const QString prefix = unquote(t.at(pattern).text);
        if (prefix.size() < 2 || !prefix.endsWith(u'%'))
            continue;
        QString low = prefix.chopped(1).toUpper();
        bool plain = true;
        for (QChar c : low)
            plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7e && c != u'%' && c != u'_' && c != u'[' && c != u'`';
        if (!plain)
            continue;
        QString high = low;
        high.back() = QChar(high.back().unicode() + 1);
        const QString name = render(columnStart, column + 1).trimmed() + QStringLiteral(" COLLATE TSQL ");
        t[first].prefix().prepend(name + QStringLiteral(">= ") + quote(low) + QStringLiteral(" AND ") + name + QStringLiteral("< ")
                                  + quote(high) + QStringLiteral(" AND "));
    }
}

// DELETE t and INSERT t, without FROM and INTO.
void Statement::addMissingKeywords()
{
    const int i = first();
    const int target = next(i);
    if (!valid(target))
        return;
    if (isWord(i, "delete"_w) && !isWord(target, "from"_w) && t.at(target).isName())
        t[target].prefix().prepend(QStringLiteral("FROM "));
    else if (isWord(i, "insert"_w) && !isWord(target, "into"_w) && t.at(target).isName())
        t[target].prefix().prepend(QStringLiteral("INTO "));
}

// The table named at i (after a FROM, JOIN, UPDATE, INTO, ...), or -1; the schema it lives in.
int Statement::tableReference(int i, QString *schema) const
{
    if (!valid(i) || !t.at(i).isName() || isClauseWord(t.at(i)))
        return -1;
    *schema = schemaOf(i).toString();
    return i;
}

void Statement::collectTables()
{
    for (int i = m_start; i < t.size(); ++i) {
        const TsqlToken &tok = t.at(i);
        if (!(tok.isWord("from"_w) || tok.isWord("join"_w) || tok.isWord("update"_w) || tok.isWord("into"_w)
              || (tok.isWord("delete"_w) && !isWord(next(i), "from"_w)) || tok.isWord("table"_w)))
            continue;
        int k = next(i);
        for (;;) {
            QString schema;
            const int name = tableReference(k, &schema);
            if (name < 0)
                break;
            TableRef ref;
            const SchemaCache::Table &table = m_schema.table(t.at(name).name(), schema);
            ref.table = table.exists() ? &table : nullptr;
            ref.alias = t.at(name).name().toString();
            int after = next(name);
            if (isWord(after, "as"_w))
                after = next(after);
            if (valid(after) && t.at(after).isName() && !isClauseWord(t.at(after)) && !isWord(after, "where"_w)) {
                TableRef aliased = ref;
                aliased.alias = t.at(after).name().toString();
                m_refs.append(aliased);
                after = next(after);
            }
            m_refs.append(ref);
            if (!tok.isWord("from"_w) || !isSymbol(after, u','))
                break;
            k = next(after);
        }
    }
}

const SchemaCache::Table *Statement::tableNamed(QStringView name) const
{
    for (const TableRef &ref : m_refs) {
        if (ref.table && ref.alias.compare(name, Qt::CaseInsensitive) == 0)
            return ref.table;
    }
    return nullptr;
}

// The kind of the column named by the name token at i ("col" or "alias.col").
ColumnKind Statement::columnKind(int i) const
{
    if (!valid(i) || !t.at(i).isName() || (t.at(i).kind == Kind::Word && isClauseWord(t.at(i))))
        return ColumnKind::Other;
    const QStringView column = t.at(i).name();
    const int dot = prev(i);
    if (isSymbol(dot, u'.') && valid(prev(dot)) && t.at(prev(dot)).isName()) {
        if (const SchemaCache::Table *table = tableNamed(t.at(prev(dot)).name())) {
            if (const SchemaCache::Column *c = table->column(column))
                return c->kind;
        }
        return ColumnKind::Other;
    }
    for (const TableRef &ref : m_refs) {
        if (!ref.table)
            continue;
        if (const SchemaCache::Column *c = ref.table->column(column))
            return c->kind;
    }
    return ColumnKind::Other;
}

// The kind of the operand that ends (leftSide) or starts at token i.
ColumnKind Statement::operandKind(int i, bool leftSide) const
{
    if (!valid(i))
        return ColumnKind::Other;
    const TsqlToken &tok = t.at(i);
    if (leftSide && tok.isSymbol(u')') && tok.match > 0) {
        const int function = prev(tok.match);
        if (!valid(function) || t.at(function).kind != Kind::Word || isOperatorWord(t.at(function)))
            return ColumnKind::Other;
        const TermKind kind = functionKind(function);
        return kind == TermKind::Date ? ColumnKind::Date : kind == TermKind::Number ? ColumnKind::Number : ColumnKind::Other;
    }
    if (!tok.isName())
        return ColumnKind::Other;
    if (!leftSide) {
        if (tok.kind == Kind::Word && isSymbol(next(i), u'(') && !isOperatorWord(tok)) {
            const TermKind kind = functionKind(i);
            return kind == TermKind::Date ? ColumnKind::Date : kind == TermKind::Number ? ColumnKind::Number : ColumnKind::Other;
        }
        int end = i;
        while (isSymbol(next(end), u'.') && valid(next(next(end))) && t.at(next(next(end))).isName())
            end = next(next(end));
        if (isSymbol(next(end), u'('))
            return ColumnKind::Other;
        return columnKind(end);
    }
    return columnKind(i);
}

// A string literal written to or compared with a column of that kind, converted as SQL Server
// converts it. strict: a text that is no date or number fails the statement.
bool Statement::convertLiteral(int i, ColumnKind kind, bool strict)
{
    TsqlToken &tok = t[i];
    if (tok.kind != Kind::String || (tok.replaced && tok.replacement().isEmpty()))
        return false;
    const QString value = unquote(tok.text);
    if (kind == ColumnKind::Date) {
        const std::optional<QString> date = DateText::normalize(value);
        if (!date) {
            if (strict && !m_checking)
                fail(QStringLiteral("conversion failed when converting date and/or time from character string '%1'").arg(value));
            return false;
        }
        tok.replace(QLatin1Char('\'') + *date + QLatin1Char('\''));
        return true;
    }
    if (kind == ColumnKind::Number) {
        const std::optional<QString> number = numberLiteral(value);
        if (!number) {
            if (strict && !m_checking)
                fail(QStringLiteral("error converting data type varchar to numeric: '%1'").arg(value));
            return false;
        }
        tok.replace(*number);
        return true;
    }
    return false;
}

bool Statement::evidentlyOfKind(int from, int to, ColumnKind kind) const
{
    for (int k = from; k < to; k = next(k)) {
        if (gone(k))
            continue;
        const TsqlToken &tok = t.at(k);
        if (tok.isWord("null"_w))
            continue;
        if (kind == ColumnKind::Number && (tok.kind == Kind::Number || (tok.kind == Kind::Symbol && !tok.isSymbol(u'/') && !tok.isSymbol(u'%'))))
            continue;
        if (tok.isSymbol(u'.'))
            continue;
        if (tok.isName() && (isSymbol(next(k), u'.') || columnKind(k) == kind))
            continue;
        return false;
    }
    return true;
}

// The value expression [from, to) is written into a column of that kind.
void Statement::writeValue(int from, int to, ColumnKind kind)
{
    if (kind != ColumnKind::Date && kind != ColumnKind::Number)
        return;
    from = gone(from) ? next(from) : from;
    int end = prev(to);
    if (!valid(from) || from >= to || end < from)
        return;
    if (from == end && t.at(from).kind == Kind::String) {
        convertLiteral(from, kind, true);
        return;
    }
    if (evidentlyOfKind(from, to, kind))
        return;
    t[from].prefix().prepend(kind == ColumnKind::Date ? QStringLiteral("qwn_datetime(") : QStringLiteral("qwn_number("));
    t[end].suffix() += QLatin1Char(')');
}

// SELECT ... INTO t FROM ... -> CREATE TABLE t AS SELECT ... FROM ...
void Statement::rewriteSelectInto()
{
    const int select = first();
    if (!isWord(select, "select"_w))
        return;
    for (int i = select; valid(i); i = next(i)) {
        if (t.at(i).depth != 0)
            continue;
        if (t.at(i).isWord("from"_w))
            return;
        if (t.at(i).isWord("into"_w)) {
            const int name = next(i);
            if (!valid(name) || !t.at(name).isName())
                return;
            m_intoTable = render(name, name + 1).trimmed();
            m_intoTemp = t.at(name).text.startsWith(u'#');
            t[i].remove();
            t[name].remove();
            t[name].prefix().clear();
            return;
        }
    }
}

// UPDATE t SET t.col = value, ...: targets unqualified, values converted to the column's kind.
void Statement::rewriteUpdate()
{
    const int update = first();
    if (!isWord(update, "update"_w))
        return;
    const int name = next(update);
    if (!valid(name) || !t.at(name).isName())
        return;
    const int set = next(name);
    if (!isWord(set, "set"_w))
        return;
    const SchemaCache::Table *table = &m_schema.table(t.at(name).name(), schemaOf(name));
    if (const SchemaCache::Table *aliased = tableNamed(t.at(name).name()); !table->exists() && aliased)
        table = aliased; // UPDATE alias SET ... FROM table alias
    int item = next(set);
    while (valid(item)) {
        // target [qualifier.]column
        int column = item;
        if (isSymbol(next(item), u'.') && valid(next(next(item)))) {
            column = next(next(item));
            t[item].remove();
            t[next(item)].remove();
        }
        const int equals = next(column);
        if (!isSymbol(equals, u'='))
            return;
        int end = next(equals);
        while (valid(end) && !(t.at(end).depth == t.at(update).depth
                               && (t.at(end).isSymbol(u',') || t.at(end).isWord("from"_w) || t.at(end).isWord("where"_w)
                                   || t.at(end).isSymbol(u';'))))
            end = next(end);
        if (const SchemaCache::Column *c = table->column(t.at(column).name()))
            writeValue(next(equals), valid(end) ? end : last() + 1, c->kind);
        if (!isSymbol(end, u','))
            return;
        item = next(end);
    }
}

// INSERT INTO t [(columns)] VALUES (...) | SELECT ...: values converted to the columns' kinds.
void Statement::rewriteInsert()
{
    const int insert = first();
    if (!isWord(insert, "insert"_w))
        return;
    int name = next(insert);
    if (isWord(name, "into"_w))
        name = next(name);
    if (!valid(name) || !t.at(name).isName())
        return;
    const SchemaCache::Table &table = m_schema.table(t.at(name).name(), schemaOf(name));
    if (!table.exists())
        return;
    QList<const SchemaCache::Column *> targets;
    int source = next(name);
    if (isSymbol(source, u'(')) {
        const int close = t.at(source).match;
        for (int k = next(source); valid(k) && k < close; k = next(k)) {
            if (t.at(k).isName() && !isSymbol(next(k), u'.'))
                targets.append(table.column(t.at(k).name()));
        }
        source = next(close);
    } else {
        for (const SchemaCache::Column &c : table.columns)
            targets.append(&c);
    }
    if (isWord(source, "values"_w)) {
        for (int row = next(source); isSymbol(row, u'('); row = next(next(t.at(row).match))) {
            const int close = t.at(row).match;
            // SQL Server numbers the identity itself when the list leaves it out.
            if (targets.size() == table.columns.size() && table.identityColumn >= 0 && row == next(source)
                && !isSymbol(next(name), u'(')) {
                int values = 1;
                for (int k = row + 1; k < close; ++k)
                    values += t.at(k).isSymbol(u',') && t.at(k).depth == t.at(row).depth + 1;
                if (values == targets.size() - 1) {
                    targets.removeAt(table.identityColumn);
                    QStringList names;
                    for (const SchemaCache::Column *c : targets)
                        names.append(c->name);
                    t[name].suffix() += QStringLiteral(" (") + names.join(QLatin1Char(',')) + QLatin1Char(')');
                }
            }
            int from = row + 1;
            int index = 0;
            for (int k = row + 1; k <= close; ++k) {
                if (k == close || (t.at(k).isSymbol(u',') && t.at(k).depth == t.at(row).depth + 1)) {
                    if (index < targets.size() && targets.at(index))
                        writeValue(from, k, targets.at(index)->kind);
                    ++index;
                    from = k + 1;
                }
            }
            if (!isSymbol(next(close), u','))
                break;
        }
        return;
    }
    if (!isWord(source, "select"_w) && !(isSymbol(source, u'(') && isWord(next(source), "select"_w)))
        return;
    // INSERT ... SELECT: the rows pass through a named query whose columns are converted.
    bool convert = false;
    for (const SchemaCache::Column *c : targets)
        convert = convert || (c && (c->kind == ColumnKind::Date || c->kind == ColumnKind::Number));
    if (!convert)
        return;
    QStringList names, values;
    for (int k = 0; k < targets.size(); ++k) {
        const QString column = QStringLiteral("c%1").arg(k);
        names.append(column);
        const ColumnKind kind = targets.at(k) ? targets.at(k)->kind : ColumnKind::Other;
        values.append(kind == ColumnKind::Date     ? QStringLiteral("qwn_datetime(") + column + QLatin1Char(')')
                      : kind == ColumnKind::Number ? QStringLiteral("qwn_number(") + column + QLatin1Char(')')
                                                   : column);
    }
    const int end = last();
    t[insert].prefix().prepend(QStringLiteral("WITH qwn_source(") + names.join(QLatin1Char(',')) + QStringLiteral(") AS (")
                             + render(source, end + 1) + QStringLiteral(") "));
    for (int k = source; k <= end; ++k) {
        t[k].remove();
        t[k].prefix().clear();
        t[k].suffix().clear();
    }
    t[end].suffix() = QStringLiteral(" SELECT ") + values.join(QLatin1Char(',')) + QStringLiteral(" FROM qwn_source");
}

// A date or number column compared with a literal: the literal as SQL Server converts it.
void Statement::convertComparedLiterals()
{
    static const QLatin1StringView comparisons[] = {"="_w, "<>"_w, "!="_w, "<"_w, ">"_w, "<="_w, ">="_w};
    for (int i = m_start; i < t.size(); ++i) {
        const TsqlToken &tok = t.at(i);
        if (tok.kind == Kind::Symbol) {
            bool comparison = false;
            for (QLatin1StringView c : comparisons)
                comparison = comparison || tok.text == c;
            if (!comparison)
                continue;
            const int left = prev(i);
            const int right = next(i);
            if (!valid(left) || !valid(right))
                continue;
            // A literal compared with an expression (not a column, which has its own collation)
            // compares in the Chinese collation too.
            if (t.at(right).kind == Kind::String) {
                const ColumnKind kind = operandKind(left, true);
                if (!convertLiteral(right, kind, kind == ColumnKind::Date) && !t.at(left).isName())
                    t[right].suffix() += QStringLiteral(" COLLATE TSQL");
            } else if (t.at(left).kind == Kind::String) {
                const ColumnKind kind = operandKind(right, false);
                if (!convertLiteral(left, kind, kind == ColumnKind::Date) && !t.at(right).isName())
                    t[left].suffix() += QStringLiteral(" COLLATE TSQL");
            }
        } else if (tok.isWord("between"_w)) {
            const ColumnKind kind = operandKind(prev(i), true);
            const int low = next(i);
            const int high = next(next(low));
            if (valid(low) && isWord(next(low), "and"_w)) {
                convertLiteral(low, kind, kind == ColumnKind::Date);
                if (valid(high))
                    convertLiteral(high, kind, kind == ColumnKind::Date);
            }
        } else if (tok.isWord("in"_w) && isSymbol(next(i), u'(')) {
            int left = prev(i);
            if (isWord(left, "not"_w))
                left = prev(left);
            const ColumnKind kind = operandKind(left, true);
            if (kind != ColumnKind::Date && kind != ColumnKind::Number)
                continue;
            const int open = next(i);
            if (isWord(next(open), "select"_w))
                continue;
            for (int k = next(open); valid(k) && k < t.at(open).match; k = next(k)) {
                if (t.at(k).depth == t.at(open).depth + 1)
                    convertLiteral(k, kind, kind == ColumnKind::Date);
            }
        }
    }
}

// CREATE TABLE with SQL Server's column types: identities, texts that compare as SQL Server
// compares them, floating-point money, and no storage clauses.
void Statement::rewriteCreateTable(int open)
{
    const int close = t.at(open).match;
    if (close < 0)
        return;
    const int depth = t.at(open).depth + 1;
    QString identity;
    QList<std::pair<int, int>> constraints;
    int from = next(open);
    while (valid(from) && from < close) {
        int to = from;
        while (to < close && !(t.at(to).isSymbol(u',') && t.at(to).depth == depth))
            ++to;
        const TsqlToken &head = t.at(from);
        if (head.isWord("constraint"_w) || head.isWord("primary"_w) || head.isWord("unique"_w) || head.isWord("foreign"_w)
            || head.isWord("check"_w))
            constraints.append({from, to});
        else
            rewriteColumnDefinition(from, to, &identity);
        from = next(to);
    }
    for (const auto &[cFrom, cTo] : constraints) {
        for (int k = cFrom; k < cTo; ++k) {
            if (t.at(k).isWord("clustered"_w) || t.at(k).isWord("nonclustered"_w))
                t[k].remove();
        }
        if (identity.isEmpty())
            continue;
        // The identity is SQLite's integer key: a key on it alone is said already; a key on
        // other columns stays as a unique constraint.
        for (int k = cFrom; k < cTo; ++k) {
            if (!t.at(k).isWord("primary"_w) || !isWord(next(k), "key"_w))
                continue;
            const int list = next(next(k));
            QStringList names;
            for (int n = list + 1; isSymbol(list, u'(') && n < t.at(list).match; ++n) {
                if (t.at(n).isName() && !t.at(n).isWord("asc"_w) && !t.at(n).isWord("desc"_w))
                    names.append(t.at(n).name().toString());
            }
            if (names.size() == 1 && names.first().compare(identity, Qt::CaseInsensitive) == 0) {
                int comma = prev(cFrom);
                for (int n = comma; n < cTo; ++n)
                    t[n].remove();
            } else {
                t[k].replace(QStringLiteral("UNIQUE"));
                t[next(k)].remove();
            }
            break;
        }
    }
    // ON [PRIMARY], TEXTIMAGE_ON [PRIMARY] after the column list
    for (int k = next(close); valid(k); k = next(k)) {
        if (t.at(k).isWord("on"_w) || t.at(k).isWord("textimage_on"_w)) {
            t[k].remove();
            if (valid(next(k)))
                t[next(k)].remove();
        }
    }
}

void Statement::rewriteColumnDefinition(int from, int to, QString *identityColumn)
{
    const int type = next(from);
    if (!valid(type) || type >= to || !t.at(type).isName())
        return;
    if (t.at(type).kind == Kind::Bracketed)
        t[type].replace(t.at(type).name().toString()); // [int], [varchar] as SQL Server's scripting writes them
    int typeEnd = type; // last token of the type
    if (isSymbol(next(type), u'(') && t.at(next(type)).match > 0 && t.at(next(type)).match < to)
        typeEnd = t.at(next(type)).match;
    auto is = [&](const char16_t *w) { return t.at(type).name().compare(QStringView(w), Qt::CaseInsensitive) == 0; };
    auto replaceType = [&](const QString &with) {
        t[type].replace(with);
        for (int k = type + 1; k <= typeEnd; ++k)
            t[k].remove();
    };
    bool isText = false;
    int identity = -1;
    for (int k = typeEnd + 1; k < to; ++k) {
        if (t.at(k).isWord("identity"_w))
            identity = k;
    }
    if (identity >= 0) {
        replaceType(QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"));
        int end = identity;
        if (isSymbol(next(identity), u'(') && t.at(next(identity)).match > 0)
            end = t.at(next(identity)).match;
        for (int k = identity; k <= end; ++k)
            t[k].remove();
        for (int k = typeEnd + 1; k < to; ++k) {
            if (t.at(k).isWord("primary"_w) && isWord(next(k), "key"_w)) {
                t[k].remove();
                t[next(k)].remove();
            }
        }
        if (identityColumn)
            *identityColumn = t.at(from).name().toString();
    } else if (is(u"money") || is(u"smallmoney") || is(u"decimal") || is(u"numeric")) {
        replaceType(QStringLiteral("REAL"));
    } else if (is(u"bit")) {
        replaceType(QStringLiteral("INTEGER"));
    } else if (is(u"varchar") || is(u"nvarchar") || is(u"char") || is(u"nchar") || is(u"text") || is(u"ntext")) {
        isText = true;
        if (typeEnd != type && t.at(typeEnd - 1).isWord("max"_w)) {
            for (int k = type + 1; k <= typeEnd; ++k)
                t[k].remove();
        }
    }
    bool collated = false;
    for (int k = typeEnd + 1; k < to; ++k) {
        TsqlToken &tok = t[k];
        if (tok.isWord("clustered"_w) || tok.isWord("nonclustered"_w) || tok.isWord("rowguidcol"_w)) {
            tok.remove();
        } else if (tok.isWord("collate"_w) && valid(next(k))) {
            t[next(k)].replace(QStringLiteral("TSQL"));
            collated = true;
        } else if (tok.isWord("default"_w)) {
            // DEFAULT getdate() needs parentheses in SQLite.
            const int value = next(k);
            if (valid(value) && t.at(value).kind == Kind::Word && isSymbol(next(value), u'(')) {
                t[value].prefix().prepend(QLatin1Char('('));
                t[t.at(next(value)).match].suffix() += QLatin1Char(')');
            }
        }
    }
    if (isText && !collated)
        t[typeEnd].suffix() += QStringLiteral(" COLLATE TSQL");
}

// The passes, in order; "reads" is what a pass looks at, "leaves" what the next passes see.
const Statement::Pass Statement::kPasses[] = {
    // reads CREATE TABLE / INDEX heads; leaves SQLite column types, COLLATE TSQL on texts, no storage clauses
    {"create", &Statement::rewriteCreate},
    // reads the table references; leaves the tables and aliases the kinds of columns come from
    {"tables", &Statement::collectTables},
    // reads #names; leaves them quoted, CREATE TABLE #t as a TEMP table
    {"temporary names", &Statement::rewriteTempNames},
    // reads SELECT @v = x items; leaves plain items and the variables to assign
    {"select assignments", &Statement::rewriteSelectAssignments},
    // reads function names and Convert / Cast types; leaves SQLite's or SqlFunctions' calls
    {"functions", &Statement::rewriteFunctions},
    // reads ORDER BY / GROUP BY items; leaves expressions and text columns in the Chinese collation
    {"collation of ordering", &Statement::collateOrdering},
    // reads TOP n [PERCENT]; leaves LIMIT n at the end of the query level (PERCENT: rewriteTopPercent)
    {"top", &Statement::rewriteTop},
    // reads alias = expression select items; leaves expression AS alias
    {"alias items", &Statement::rewriteAliasItems},
    // reads nested JOIN ... ON ... ON; leaves the inner joins in parentheses
    {"nested joins", &Statement::parenthesizeNestedJoins},
    // reads DELETE t FROM ...; leaves DELETE FROM t WHERE rowid IN (SELECT ...)
    {"joined delete", &Statement::rewriteJoinedDelete},
    // reads DELETE t / INSERT t; leaves DELETE FROM t / INSERT INTO t
    {"missing keywords", &Statement::addMissingKeywords},
    // reads + and - between terms; leaves || for texts, qwn_add where a kind is known only at run time,
    // qwn_adddays for a date and days
    {"plus", &Statement::rewritePlus},
    // reads SELECT ... INTO t; leaves the query, and t for the engine to create from its columns
    {"select into", &Statement::rewriteSelectInto},
    // reads literals compared with columns; leaves them converted to the column's kind or collated
    {"compared literals", &Statement::convertComparedLiterals},
    // reads / and %; leaves the divisor checked for zero
    {"divisions", &Statement::guardDivisions},
    // reads UPDATE t SET; leaves unqualified targets and converted values
    {"update", &Statement::rewriteUpdate},
    // reads UPDATE t SET ... FROM tables naming t; leaves UPDATE t AS qwn_target ... FROM a copy of t
    {"joined update", &Statement::rewriteJoinedUpdate},
    // reads INSERT ... VALUES / SELECT; leaves values converted to the columns' kinds
    {"insert", &Statement::rewriteInsert},
    // reads x LIKE 'prefix%' in conditions; leaves the range of x that holds the prefix before it
    {"prefix ranges", &Statement::rangeForPrefixes},
    // reads the recorded TOP n PERCENT queries; leaves LIMIT on a count of the query's rows
    {"top percent", &Statement::rewriteTopPercent},
};

TsqlTranslator::Result Statement::translate()
{
    TsqlTranslator::Result result;
    if (!valid(first()))
        return result;
    removePrefixes();
    rewriteStrings();
    if (skipGuards(result))
        return result;
    if (translateSpecial(result) || translateVariables(result)) {
        result.needsMaster = m_needsMaster;
        return result;
    }
    for (const Pass &pass : kPasses)
        (this->*pass.run)();
    result.sql.append(TsqlLexer::render(t, m_start, int(t.size())).trimmed());
    result.needsMaster = m_needsMaster;
    result.assignTo = m_assignTo;
    result.intoTable = m_intoTable;
    result.intoTemp = m_intoTemp;
    return result;
}

// ---------------------------------------------------------------------------------------------
// + and -: texts concatenate, numbers add, a date moves by days

// Words that can never be part of an operand of + or -.
bool isOperatorWord(const TsqlToken &tok)
{
    static const QLatin1StringView words[] = {
        "select"_w, "from"_w, "where"_w, "and"_w, "or"_w, "not"_w, "when"_w, "then"_w, "else"_w, "end"_w, "case"_w,
        "as"_w, "on"_w, "set"_w, "by"_w, "having"_w, "between"_w, "like"_w, "in"_w, "is"_w, "values"_w, "into"_w,
        "union"_w, "all"_w, "distinct"_w, "top"_w, "order"_w, "group"_w, "asc"_w, "desc"_w, "exists"_w, "join"_w,
        "inner"_w, "outer"_w, "cross"_w, "collate"_w, "escape"_w, "if"_w, "update"_w, "delete"_w, "insert"_w,
    };
    if (tok.kind != Kind::Word)
        return false;
    for (QLatin1StringView w : words) {
        if (tok.text.compare(w, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Whether token i can end an operand (a name, literal, closing parenthesis or END).
bool Statement::endsTerm(int i) const
{
    if (!valid(i))
        return false;
    const TsqlToken &tok = t.at(i);
    if (tok.isWord("end"_w))
        return true;
    if (tok.kind == Kind::Word)
        return !isOperatorWord(tok) || tok.isWord("null"_w);
    return tok.isName() || tok.kind == Kind::String || tok.kind == Kind::Number || tok.isSymbol(u')');
}

bool Statement::isBinarySign(int i) const
{
    return (isSymbol(i, u'+') || isSymbol(i, u'-')) && endsTerm(prev(i)) && !gone(i);
}

int Statement::caseEnd(int i) const
{
    int open = 0;
    for (int k = i; valid(k); k = next(k)) {
        if (t.at(k).depth != t.at(i).depth)
            continue;
        open += t.at(k).isWord("case"_w) ? 1 : t.at(k).isWord("end"_w) ? -1 : 0;
        if (open == 0)
            return k;
    }
    return -1;
}

int Statement::caseStart(int i) const
{
    int open = 0;
    for (int k = i; valid(k); k = prev(k)) {
        if (t.at(k).depth != t.at(i).depth)
            continue;
        open += t.at(k).isWord("end"_w) ? 1 : t.at(k).isWord("case"_w) ? -1 : 0;
        if (open == 0)
            return k;
    }
    return -1;
}

// The first token of the operand that ends at last: factors joined by * / %, with their signs.
int Statement::termStartBefore(int last) const
{
    int k = last;
    for (;;) {
        if (isSymbol(k, u')') && t.at(k).match >= 0) {
            k = t.at(k).match;
            if (valid(prev(k)) && t.at(prev(k)).kind == Kind::Word && !isOperatorWord(t.at(prev(k))))
                k = prev(k); // a function call
        } else if (isWord(k, "end"_w)) {
            const int start = caseStart(k);
            if (start < 0)
                return -1;
            k = start;
        } else if (!endsTerm(k)) {
            return -1;
        }
        while (isSymbol(prev(k), u'.') && valid(prev(prev(k))) && t.at(prev(prev(k))).isName())
            k = prev(prev(k));
        while ((isSymbol(prev(k), u'-') || isSymbol(prev(k), u'+')) && !endsTerm(prev(prev(k))))
            k = prev(k); // a sign
        const int before = prev(k);
        if (isSymbol(before, u'*') || isSymbol(before, u'/') || isSymbol(before, u'%'))
            k = prev(before);
        else
            return k;
    }
}

// The last token of the operand that starts at first.
int Statement::termEndAfter(int first) const
{
    int k = first;
    for (;;) {
        while (isSymbol(k, u'-') || isSymbol(k, u'+'))
            k = next(k);
        if (!valid(k))
            return -1;
        if (isSymbol(k, u'(')) {
            k = t.at(k).match;
        } else if (t.at(k).isWord("case"_w)) {
            k = caseEnd(k);
        } else if (t.at(k).kind == Kind::Word && isSymbol(next(k), u'(') && !isOperatorWord(t.at(k))) {
            k = t.at(next(k)).match;
        } else if (endsTerm(k) && !t.at(k).isSymbol(u')')) {
            while (isSymbol(next(k), u'.') && valid(next(next(k))) && t.at(next(next(k))).isName())
                k = next(next(k));
        } else {
            return -1;
        }
        if (k < 0)
            return -1;
        const int after = next(k);
        if (isSymbol(after, u'*') || isSymbol(after, u'/') || isSymbol(after, u'%'))
            k = next(after);
        else
            return k;
    }
}

Statement::TermKind Statement::functionKind(int name) const
{
    static const QLatin1StringView texts[] = {"left"_w, "right"_w, "substring"_w, "ltrim"_w, "rtrim"_w, "replace"_w, "upper"_w,
                                              "lower"_w, "char"_w, "nchar"_w, "space"_w, "str"_w, "newid"_w, "db_name"_w,
                                              "datename"_w, "reverse"_w, "replicate"_w, "stuff"_w};
    static const QLatin1StringView numbers[] = {"len"_w, "charindex"_w, "datediff"_w, "datepart"_w, "year"_w, "month"_w,
                                                "day"_w, "round"_w, "floor"_w, "ceiling"_w, "abs"_w, "power"_w, "sign"_w,
                                                "sum"_w, "count"_w, "avg"_w, "scope_identity"_w, "ident_current"_w, "sqrt"_w};
    static const QLatin1StringView dates[] = {"getdate"_w, "dateadd"_w};
    const TsqlToken &tok = t.at(name);
    for (QLatin1StringView w : texts)
        if (tok.isWord(w))
            return TermKind::Text;
    for (QLatin1StringView w : numbers)
        if (tok.isWord(w))
            return TermKind::Number;
    for (QLatin1StringView w : dates)
        if (tok.isWord(w))
            return TermKind::Date;
    const int open = next(name);
    const int close = t.at(open).match;
    // The type as the client wrote it, also when the conversion is rewritten already.
    auto written = [&](int k) {
        for (++k; k < close && t.at(k).isSpace(); ++k) {
        }
        return k;
    };
    int type = -1;
    if (tok.isWord("convert"_w)) {
        type = written(open);
    } else if (tok.isWord("cast"_w)) {
        for (int k = open + 1; k < close; ++k) {
            if (t.at(k).isWord("as"_w) && t.at(k).depth == t.at(open).depth + 1)
                type = written(k);
        }
    } else if (tok.isWord("isnull"_w) || tok.isWord("coalesce"_w) || tok.isWord("max"_w) || tok.isWord("min"_w)) {
        int end = next(open);
        while (valid(end) && end < close && !(t.at(end).isSymbol(u',') && t.at(end).depth == t.at(open).depth + 1))
            end = next(end);
        return termEndAfter(next(open)) == prev(end) ? termKind(next(open), end) : TermKind::Unknown;
    }
    if (!valid(type) || !t.at(type).isName())
        return TermKind::Unknown;
    const QString typeName = t.at(type).name().toString().toLower();
    if (typeName.contains(QLatin1StringView("char")))
        return TermKind::Text;
    if (typeName.contains(QLatin1StringView("date")))
        return TermKind::Date;
    return TermKind::Number;
}

// The kind of the operand [from, to).
Statement::TermKind Statement::termKind(int from, int to) const
{
    const int last = prev(to);
    for (int k = from; k <= last; k = next(k)) {
        if (t.at(k).depth == t.at(from).depth && (isSymbol(k, u'*') || isSymbol(k, u'/') || isSymbol(k, u'%')))
            return TermKind::Number;
    }
    int k = from;
    if (isSymbol(k, u'-') || isSymbol(k, u'+'))
        return TermKind::Number;
    const TsqlToken &tok = t.at(k);
    if (tok.kind == Kind::String)
        return TermKind::Text;
    if (tok.kind == Kind::Number)
        return TermKind::Number;
    if (tok.kind == Kind::Word && isSymbol(next(k), u'('))
        return functionKind(k);
    if (tok.isSymbol(u'(')) {
        const int inner = next(k);
        if (termEndAfter(inner) == prev(tok.match) && !isWord(inner, "select"_w))
            return termKind(inner, tok.match);
        return TermKind::Unknown;
    }
    if (tok.isName() && !tok.text.startsWith(u'@')) {
        switch (columnKind(last)) {
        case ColumnKind::Text: return TermKind::Text;
        case ColumnKind::Number: return TermKind::Number;
        case ColumnKind::Date: return TermKind::Date;
        case ColumnKind::Other: break;
        }
    }
    return TermKind::Unknown;
}

void Statement::rewritePlus()
{
    QList<bool> done(t.size(), false);
    for (int i = m_start; i < t.size(); ++i) {
        if (done.at(i) || !(t.at(i).isSymbol(u'+') || t.at(i).isSymbol(u'-')) || !isBinarySign(i))
            continue;
        // The whole chain a op b op c at this level, from its first operand.
        int start = termStartBefore(prev(i));
        if (start < 0)
            continue;
        while (isBinarySign(prev(start)) && termStartBefore(prev(prev(start))) >= 0)
            start = termStartBefore(prev(prev(start)));
        QList<std::pair<int, int>> terms;
        QList<int> ops;
        int from = start;
        for (;;) {
            const int end = termEndAfter(from);
            if (end < 0) {
                terms.clear();
                break;
            }
            terms.append({from, end});
            const int op = next(end);
            if (!isBinarySign(op) || t.at(op).depth != t.at(i).depth)
                break;
            ops.append(op);
            done[op] = true;
            from = next(op);
        }
        if (terms.size() >= 2)
            rewriteChain(terms, ops);
    }
}

// One chain: all texts -> ||; a date with numbers -> qwn_adddays; any operand known only at run
// time (and no minus) -> qwn_add; numbers stay as they are.
void Statement::rewriteChain(const QList<std::pair<int, int>> &terms, const QList<int> &ops)
{
    QList<TermKind> kinds;
    for (const auto &[from, to] : terms)
        kinds.append(termKind(from, next(to)));
    const bool minus = std::any_of(ops.begin(), ops.end(), [&](int op) { return t.at(op).isSymbol(u'-'); });
    const bool allText = std::all_of(kinds.begin(), kinds.end(), [](TermKind k) { return k == TermKind::Text; });
    const bool allNumber = std::all_of(kinds.begin(), kinds.end(), [](TermKind k) { return k == TermKind::Number; });
    const bool dateFirst = kinds.first() == TermKind::Date
        && std::none_of(kinds.begin() + 1, kinds.end(), [](TermKind k) { return k == TermKind::Text || k == TermKind::Date; });
    if (allNumber)
        return;
    if (allText && !minus) {
        for (int op : ops)
            t[op].replace(QStringLiteral("||"));
        return;
    }
    if (!dateFirst && minus)
        return;
    const QString function = dateFirst ? QStringLiteral("qwn_adddays(") : QStringLiteral("qwn_add(");
    t[terms.first().first].prefix().prepend(function.repeated(ops.size()));
    for (qsizetype k = 0; k < ops.size(); ++k) {
        const bool subtract = t.at(ops.at(k)).isSymbol(u'-');
        t[ops.at(k)].replace(subtract ? QStringLiteral(", -(") : QStringLiteral(","));
        t[terms.at(k + 1).second].suffix() += subtract ? QStringLiteral("))") : QStringLiteral(")");
    }
}

// ---------------------------------------------------------------------------------------------
// Deletes and updates over joined tables

// DELETE [FROM] t FROM <tables> [WHERE ...] -> DELETE FROM t WHERE rowid IN (SELECT t.rowid FROM ...).
// t is a table or an alias of the list; a table named only before FROM joins the list.
void Statement::rewriteJoinedDelete()
{
    const int head = first();
    if (!isWord(head, "delete"_w))
        return;
    int target = next(head);
    if (isWord(target, "from"_w))
        target = next(target);
    const int from = next(target);
    if (!valid(target) || !t.at(target).isName() || !isWord(from, "from"_w))
        return;
    QString table = render(target, target + 1).trimmed();
    const QString ref = table;
    bool listed = false;
    for (int k = next(from); valid(k) && !endsFromClause(k, t.at(from).depth); k = next(k)) {
        if (!t.at(k).isName() || t.at(k).depth != t.at(from).depth || isClauseWord(t.at(k)) || isJoinStart(k))
            continue;
        const int before = prev(k);
        if (!(before == from || isSymbol(before, u',') || isWord(before, "join"_w)))
            continue;
        int alias = next(k);
        if (isWord(alias, "as"_w))
            alias = next(alias);
        const bool hasAlias = valid(alias) && t.at(alias).isName() && !isClauseWord(t.at(alias)) && !isJoinStart(alias)
            && !endsFromClause(alias, t.at(from).depth);
        if (hasAlias && t.at(alias).name().compare(t.at(target).name(), Qt::CaseInsensitive) == 0) {
            table = render(k, k + 1).trimmed();
            listed = true;
        } else if (!hasAlias && t.at(k).name().compare(t.at(target).name(), Qt::CaseInsensitive) == 0) {
            listed = true;
        }
    }
    t[head].replace(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE rowid IN (SELECT ") + ref
                    + QStringLiteral(".rowid "));
    for (int k = head + 1; k < from; ++k) {
        t[k].remove();
        t[k].prefix().clear();
    }
    if (!listed)
        t[next(from)].prefix().prepend(ref + QStringLiteral(", "));
    t[last()].suffix() += QLatin1Char(')');
}

// Unqualified columns of the updated table in the SET values and the WHERE clause name the
// updated row, as on SQL Server; in SQLite both it and its copy would offer them.
void Statement::qualifyTargetColumns(int set, int from, int where, QStringView table, QStringView schema)
{
    const SchemaCache::Table &target = m_schema.table(table, schema);
    auto ownedByAnother = [&](QStringView column) {
        for (const TableRef &ref : m_refs) {
            if (ref.table && ref.table != &target && ref.table->column(column))
                return true;
        }
        return false;
    };
    auto qualify = [&](int begin, int end) {
        for (int k = begin; valid(k) && k < end; k = next(k)) {
            const TsqlToken &tok = t.at(k);
            if (!tok.isName() || isSymbol(prev(k), u'.') || isSymbol(next(k), u'.') || isSymbol(next(k), u'(')
                || tok.text.startsWith(u'@') || (tok.kind == Kind::Word && (isOperatorWord(tok) || isClauseWord(tok))))
                continue;
            const bool setTarget = isSymbol(next(k), u'=') && (isWord(prev(k), "set"_w) || isSymbol(prev(k), u','))
                && t.at(k).depth == t.at(set).depth;
            if (!setTarget && target.column(tok.name()) && !ownedByAnother(tok.name()))
                t[k].prefix() += QStringLiteral("qwn_target.");
        }
    };
    qualify(set, from);
    if (where >= 0)
        qualify(next(where), int(t.size()));
}

// UPDATE t SET ... FROM <tables> where the list names t (as a table without alias or as an alias):
// SQL Server updates the rows of that entry. SQLite's UPDATE ... FROM joins a second copy of the
// table, so the entry becomes a copy with its row ids, tied to the updated row.
void Statement::rewriteJoinedUpdate()
{
    const int head = first();
    if (!isWord(head, "update"_w))
        return;
    const int target = next(head);
    if (!valid(target) || !t.at(target).isName())
        return;
    const int depth = t.at(head).depth;
    int from = -1, where = -1;
    for (int k = next(target); valid(k); k = next(k)) {
        if (t.at(k).depth != depth)
            continue;
        if (t.at(k).isWord("from"_w) && from < 0)
            from = k;
        else if (t.at(k).isWord("where"_w) && from >= 0)
            where = k;
    }
    if (from < 0)
        return;
    for (int k = next(from); valid(k) && (where < 0 || k < where); k = next(k)) {
        if (!t.at(k).isName() || t.at(k).depth != depth || isClauseWord(t.at(k)) || isJoinStart(k))
            continue;
        const int before = prev(k);
        if (!(before == from || isSymbol(before, u',') || isWord(before, "join"_w)))
            continue;
        int alias = next(k);
        const bool as = isWord(alias, "as"_w);
        if (as)
            alias = next(alias);
        const bool hasAlias = valid(alias) && t.at(alias).isName() && !isClauseWord(t.at(alias)) && !isJoinStart(alias)
            && !endsFromClause(alias, depth);
        const QStringView name = hasAlias ? t.at(alias).name() : t.at(k).name();
        if (name.compare(t.at(target).name(), Qt::CaseInsensitive) != 0)
            continue;
        const QString table = render(k, k + 1).trimmed();
        const QString ref = name.toString();
        t[target].replace(table + QStringLiteral(" AS qwn_target"));
        t[target].prefix().clear();
        t[k].replace(QStringLiteral("(SELECT rowid AS qwn_rowid, * FROM ") + table + QStringLiteral(") AS ") + ref);
        t[k].prefix().clear();
        for (int n = k + 1; hasAlias && n <= alias; ++n)
            t[n].remove();
        qualifyTargetColumns(next(target), from, where, t.at(k).name(), schemaOf(k));
        const QString tie = QStringLiteral("qwn_target.rowid = ") + ref + QStringLiteral(".qwn_rowid");
        if (where >= 0) {
            t[where].suffix() += QStringLiteral(" (");
            t[last()].suffix() += QStringLiteral(") AND ") + tie;
        } else {
            t[last()].suffix() += QStringLiteral(" WHERE ") + tie;
        }
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// CREATE, temporary tables, variables in select lists, aliases, ordering

void Statement::rewriteCreate()
{
    const int head = first();
    if (!isWord(head, "create"_w))
        return;
    int what = next(head);
    if (isWord(what, "table"_w)) {
        const int open = next(next(what));
        if (isSymbol(open, u'('))
            rewriteCreateTable(open);
        return;
    }
    if (isWord(what, "unique"_w))
        what = next(what);
    while (isWord(what, "clustered"_w) || isWord(what, "nonclustered"_w)) {
        t[what].remove();
        what = next(what);
    }
    if (isWord(what, "index"_w))
        rewriteCreateIndex(what);
}

// CREATE INDEX name ON t (cols) [WITH ...] [ON filegroup]: the storage options go.
void Statement::rewriteCreateIndex(int index)
{
    int on = next(index);
    while (valid(on) && !isWord(on, "on"_w))
        on = next(on);
    int list = next(next(on));
    if (!isSymbol(list, u'(') || t.at(list).match < 0)
        return;
    for (int k = next(t.at(list).match); valid(k); k = next(k))
        t[k].remove();
}

void Statement::rewriteTempNames()
{
    bool any = false;
    for (int i = m_start; i < t.size(); ++i) {
        TsqlToken &tok = t[i];
        if (tok.kind == Kind::Word && tok.text.startsWith(u'#')) {
            tok.replace(quoteName(tok.text.toString()));
            any = true;
        }
    }
    const int head = first();
    if (any && isWord(head, "create"_w) && isWord(next(head), "table"_w) && t.at(next(next(head))).text.startsWith(u'#'))
        t[next(head)].replace(QStringLiteral("TEMP TABLE"));
}

// SELECT @v = x, @w = y [FROM ...]: the row's values go into the variables.
void Statement::rewriteSelectAssignments()
{
    const int select = first();
    if (!isWord(select, "select"_w))
        return;
    int item = next(select);
    while (valid(item) && t.at(item).kind == Kind::Word && t.at(item).text.startsWith(u'@') && isSymbol(next(item), u'=')) {
        m_assignTo.append(t.at(item).text.toString().toLower());
        const int equals = next(item);
        t[item].remove();
        t[equals].remove();
        int end = next(equals);
        while (valid(end) && !(t.at(end).depth == t.at(select).depth && (t.at(end).isSymbol(u',') || isClauseWord(t.at(end)))))
            end = next(end);
        if (!isSymbol(end, u','))
            break;
        item = next(end);
    }
}

// Items of a select list, each [from, to): the list of the SELECT token at i.
QList<std::pair<int, int>> selectItems(const QList<TsqlToken> &t, int i, int limit)
{
    QList<std::pair<int, int>> items;
    const int depth = t.at(i).depth;
    int from = i + 1;
    int k = i + 1;
    for (; k < limit; ++k) {
        const TsqlToken &tok = t.at(k);
        // AS names an item inside the list; every other clause word ends it.
        if (tok.depth < depth
            || (tok.depth == depth && (tok.isSymbol(u';') || (isClauseWord(tok) && !tok.isWord("as"_w)) || tok.isWord("order"_w))))
            break;
        if (tok.depth == depth && tok.isSymbol(u',')) {
            items.append({from, k});
            from = k + 1;
        }
    }
    items.append({from, k});
    return items;
}

// alias = expression in a select list -> expression AS alias.
void Statement::rewriteAliasItems()
{
    for (int i = m_start; i < t.size(); ++i) {
        if (!t.at(i).isWord("select"_w))
            continue;
        for (const auto &[from, to] : selectItems(t, i, int(t.size()))) {
            int name = from;
            while (name < to && (gone(name) || t.at(name).isWord("distinct"_w) || t.at(name).isWord("all"_w)))
                ++name;
            const int equals = next(name);
            if (name >= to || equals >= to || !isSymbol(equals, u'=') || t.at(name).text.startsWith(u'@'))
                continue;
            if (!(t.at(name).isName() || t.at(name).kind == Kind::String) || isClauseWord(t.at(name)))
                continue;
            const QString alias = t.at(name).kind == Kind::String ? quoteName(unquote(t.at(name).text)) : t.at(name).text.toString();
            t[name].remove();
            t[equals].remove();
            t[prev(to)].suffix() += QStringLiteral(" AS ") + alias;
        }
    }
}

// ORDER BY and GROUP BY items order texts in the Chinese collation. A plain column keeps its own
// collation (texts have it already; dates and numbers keep their indexes usable); a column
// number is left alone.
void Statement::collateOrdering()
{
    for (int i = m_start; i < t.size(); ++i) {
        if (!(t.at(i).isWord("order"_w) || t.at(i).isWord("group"_w)) || !isWord(next(i), "by"_w))
            continue;
        const int depth = t.at(i).depth;
        int from = next(next(i));
        while (valid(from)) {
            int to = from;
            while (valid(to) && !(t.at(to).depth < depth
                                  || (t.at(to).depth == depth
                                      && (t.at(to).isSymbol(u',') || t.at(to).isSymbol(u';') || t.at(to).isWord("having"_w)
                                          || t.at(to).isWord("order"_w) || t.at(to).isWord("union"_w)
                                          || t.at(to).isWord("asc"_w) || t.at(to).isWord("desc"_w)))))
                to = next(to);
            const int lastToken = prev(to);
            bool plain = true;
            bool collated = false;
            for (int k = from; k <= lastToken; k = next(k)) {
                plain = plain && (t.at(k).isName() || t.at(k).isSymbol(u'.'));
                collated = collated || t.at(k).isWord("collate"_w);
            }
            const bool number = from == lastToken && t.at(from).kind == Kind::Number;
            const ColumnKind kind = plain ? columnKind(lastToken) : ColumnKind::Other;
            if (!collated && !number && kind != ColumnKind::Date && kind != ColumnKind::Number)
                t[lastToken].suffix() += QStringLiteral(" COLLATE TSQL");
            while (valid(to) && (t.at(to).isWord("asc"_w) || t.at(to).isWord("desc"_w)))
                to = next(to);
            if (!isSymbol(to, u',') || t.at(to).depth != depth)
                break;
            from = next(to);
        }
    }
}

} // namespace

TsqlTranslator::Result TsqlTranslator::translate(const QString &statement, bool currentIsMaster, bool checking)
{
    return translate(TsqlStatement(statement), currentIsMaster, checking);
}

TsqlTranslator::Result TsqlTranslator::translate(const TsqlStatement &statement, bool currentIsMaster, bool checking)
{
    Statement work(statement, m_schema, currentIsMaster, checking);
    return work.translate();
}

} // namespace qwn
