#include "server/sql/TsqlTranslator.h"
#include "server/sql/DateText.h"
#include "server/sql/SqlError.h"
#include "server/sql/TsqlLexer.h"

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

struct TableRef
{
    QString alias;
    const SchemaCache::Table *table = nullptr;
};

// The work on one statement's tokens.
class Statement
{
public:
    Statement(const QString &text, SchemaCache &schema, bool currentIsMaster)
        : m_text(text), m_schema(schema), m_currentIsMaster(currentIsMaster), t(TsqlLexer::tokenize(m_text))
    {
    }

    TsqlTranslator::Result translate();

private:
    // Navigation that skips blanks, comments and removed tokens.
    bool gone(int i) const
    {
        const TsqlToken &k = t.at(i);
        return k.isSpace() || (k.replaced && k.replacement.isEmpty() && k.prefix.isEmpty() && k.suffix.isEmpty());
    }
    int next(int i) const
    {
        for (++i; i < t.size(); ++i) {
            if (!gone(i))
                return i;
        }
        return int(t.size());
    }
    int prev(int i) const
    {
        for (--i; i >= 0; --i) {
            if (!gone(i))
                return i;
        }
        return -1;
    }
    bool valid(int i) const { return i >= 0 && i < t.size(); }
    bool isWord(int i, QLatin1StringView w) const { return valid(i) && t.at(i).isWord(w); }
    bool isSymbol(int i, char16_t c) const { return valid(i) && t.at(i).isSymbol(c); }
    int first() const { return next(-1); }
    // The last token of the statement, before a closing ";".
    int last() const
    {
        int i = prev(int(t.size()));
        if (isSymbol(i, u';') && t.at(i).depth == 0)
            i = prev(i);
        return i;
    }
    [[noreturn]] void fail(const QString &message) const { throw SqlError(message, m_text); }

    // The rewrites, in the order they run.
    bool translateGuard(TsqlTranslator::Result &result);
    bool translateSpecial(TsqlTranslator::Result &result);
    void removePrefixes();
    void rewriteStrings();
    void rewriteFunctions();
    void rewriteConvert(int name);
    void rewriteTop();
    void parenthesizeNestedJoins();
    bool isJoinStart(int i) const;
    bool endsFromClause(int i, int depth) const;
    int stepOver(int i) const { return next(t.at(i).isSymbol(u'(') && t.at(i).match > 0 ? t.at(i).match : i); }
    int joinedTable(int i, int depth, bool nested, QList<std::pair<int, int>> &wraps, bool &ok) const;
    int primaryTable(int i, int depth, bool &ok) const;
    void guardDivisions();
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
        return t.at(name).prefix.startsWith(QLatin1StringView("master.")) ? QStringView(u"master") : QStringView(u"main");
    }

    QString render(int from, int to) const { return TsqlLexer::render(t, from, to); }
    QString renderToEnd(int from) const { return render(from, last() + 1); }

    const QString m_text;
    SchemaCache &m_schema;
    bool m_currentIsMaster;
    QList<TsqlToken> t;
    QList<TableRef> m_refs;
    bool m_needsMaster = false;
};

// ---------------------------------------------------------------------------------------------
// Statements that do not map to one SQLite statement

// IF [NOT] EXISTS (SELECT * FROM [master..|dbo.]sysobjects WHERE id = object_id('name') ...) stmt
// IF COL_LENGTH('table', 'column') IS NULL stmt
bool Statement::translateGuard(TsqlTranslator::Result &result)
{
    int i = first();
    if (!isWord(i, "if"_w))
        return false;
    i = next(i);
    bool exists = true;
    QString schema = QStringLiteral("main");
    QString object;
    QString column;
    bool tablesOnly = false;
    int body = -1;
    if (isWord(i, "not"_w)) {
        exists = false;
        i = next(i);
    }
    if (isWord(i, "exists"_w) && isSymbol(next(i), u'(')) {
        const int open = next(i);
        const int close = t.at(open).match;
        if (close < 0)
            return false;
        bool sysobjects = false;
        for (int k = open + 1; k < close; ++k) {
            const TsqlToken &tok = t.at(k);
            if (tok.isName() && tok.name().compare(u"sysobjects", Qt::CaseInsensitive) == 0)
                sysobjects = true;
            if (tok.isWord("object_id"_w) && isSymbol(next(k), u'(') && valid(next(next(k)))
                && t.at(next(next(k))).kind == Kind::String) {
                // 'Master..name', N'[dbo].[name]', 'name'
                QString name = unquote(t.at(next(next(k))).text);
                name.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
                const QStringList parts = name.split(QLatin1Char('.'));
                object = parts.last();
                if (parts.size() > 1 && parts.first().compare(QLatin1StringView("master"), Qt::CaseInsensitive) == 0
                    && !m_currentIsMaster)
                    schema = QStringLiteral("master");
            }
            if (tok.kind == Kind::String && unquote(tok.text).compare(QLatin1StringView("IsUserTable"), Qt::CaseInsensitive) == 0)
                tablesOnly = true;
        }
        if (!sysobjects || object.isEmpty())
            return false;
        body = next(close);
    } else if (exists && isWord(i, "col_length"_w) && isSymbol(next(i), u'(')) {
        const int open = next(i);
        const int close = t.at(open).match;
        QStringList args;
        for (int k = open + 1; k < close; ++k) {
            if (t.at(k).kind == Kind::String)
                args.append(unquote(t.at(k).text));
        }
        const int is = next(close);
        const int null = next(is);
        if (args.size() != 2 || !isWord(is, "is"_w) || !isWord(null, "null"_w))
            return false;
        object = args.at(0);
        object.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        object = object.split(QLatin1Char('.')).last();
        column = args.at(1);
        body = next(null);
        exists = false; // the statement runs when the column is missing
    } else {
        return false;
    }
    if (!valid(body))
        fail(QStringLiteral("the IF statement has no statement to run"));
    if (schema == QLatin1StringView("master"))
        m_needsMaster = true;

    bool found;
    if (!column.isEmpty()) {
        const SchemaCache::Table &table = m_schema.table(object);
        found = table.exists() && table.column(column);
    } else {
        const QString type = m_schema.objectType(object, schema);
        found = tablesOnly ? type == QLatin1StringView("table") : !type.isEmpty();
    }
    if (found == exists) {
        const QString guarded = m_text.mid(t.at(body).text.data() - m_text.constData());
        Statement inner(guarded, m_schema, m_currentIsMaster);
        result = inner.translate();
        result.needsMaster = result.needsMaster || m_needsMaster;
    } else {
        result.needsMaster = m_needsMaster;
    }
    return true;
}

// TRUNCATE TABLE, SET IDENTITY_INSERT, ALTER TABLE ... ALTER COLUMN / ADD.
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
        if (!TsqlTranslator::keepsIdentityOnTruncate(t.at(name).name()) && m_schema.table(u"sqlite_sequence").exists())
            result.sql.append(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ") + quote(t.at(name).name().toString())
                              + QStringLiteral(" COLLATE NOCASE"));
        return true;
    }
    if (isWord(i, "set"_w) && isWord(next(i), "identity_insert"_w))
        return true; // SQLite takes explicit identity values at any time
    if (isWord(i, "alter"_w) && isWord(next(i), "table"_w)) {
        const int name = next(next(i));
        const int action = next(name);
        if (isWord(action, "alter"_w) && isWord(next(action), "column"_w))
            return true; // column types are not enforced by SQLite: nothing to change
        if (isWord(action, "add"_w) && !isWord(next(action), "constraint"_w) && !isWord(next(action), "column"_w)) {
            // ALTER TABLE t ADD c1 type, c2 type: one SQLite statement per column.
            const QString head = QStringLiteral("ALTER TABLE ") + render(name, name + 1) + QStringLiteral(" ADD COLUMN ");
            int from = next(action);
            const int end = last() + 1;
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
                t[after].prefix = QStringLiteral("master.");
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

void Statement::rewriteFunctions()
{
    for (int i = 0; i < t.size(); ++i) {
        TsqlToken &tok = t[i];
        if (tok.kind != Kind::Word || tok.replaced)
            continue;
        const int open = next(i);
        if (!isSymbol(open, u'('))
            continue;
        if (tok.isWord("isnull"_w)) {
            tok.replace(QStringLiteral("ifnull")); // ISNULL is an operator word in SQLite
        } else if (tok.isWord("left"_w)) {
            tok.replace(QStringLiteral("qwn_left"));
        } else if (tok.isWord("convert"_w)) {
            rewriteConvert(i);
        } else if (tok.isWord("datediff"_w)) {
            const int part = next(open);
            if (valid(part) && t.at(part).kind == Kind::Word)
                t[part].replace(quote(t.at(part).text.toString().toLower()));
        }
    }
}

// Convert(type, x[, style]): the style of a date text is not needed, as dates have one form.
void Statement::rewriteConvert(int name)
{
    const int open = next(name);
    const int close = t.at(open).match;
    const int type = next(open);
    if (close < 0 || !valid(type) || t.at(type).kind != Kind::Word)
        return;
    int comma = next(type);
    if (isSymbol(comma, u'(') && t.at(comma).match > 0)
        comma = next(t.at(comma).match); // varchar(20)
    if (!isSymbol(comma, u','))
        return;
    int style = -1; // a comma at the argument level after the value
    for (int k = comma + 1; k < close; ++k) {
        if (t.at(k).isSymbol(u',') && t.at(k).depth == t.at(comma).depth)
            style = k;
    }
    const QStringView typeName = t.at(type).text;
    auto is = [&](const char16_t *w) { return typeName.compare(QStringView(w), Qt::CaseInsensitive) == 0; };
    QString function;
    if (is(u"datetime") || is(u"smalldatetime") || is(u"date"))
        function = QStringLiteral("qwn_datetime");
    else if (is(u"float") || is(u"real") || is(u"money") || is(u"decimal") || is(u"numeric"))
        function = QStringLiteral("qwn_float");
    else
        return; // other conversions are not on the list
    t[name].replace(function);
    for (int k = type; k <= comma; ++k)
        t[k].remove();
    if (style > 0) {
        for (int k = style; k < close; ++k)
            t[k].remove();
    }
}

// SELECT [DISTINCT] TOP n -> LIMIT n at the end of that query level, after its ORDER BY.
void Statement::rewriteTop()
{
    for (int i = 0; i < t.size(); ++i) {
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
            if (limit != QLatin1StringView("100"))
                continue; // a share of the rows is not on the list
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
            t[end].prefix += QStringLiteral(" LIMIT ") + limit;
        else
            t[prev(end)].suffix += QStringLiteral(" LIMIT ") + limit;
    }
}

// A JOIN B JOIN C ON c1 ON c2: SQL Server nests the second join inside the first; SQLite needs
// the nested join in parentheses: A JOIN (B JOIN C ON c1) ON c2.
void Statement::parenthesizeNestedJoins()
{
    for (int i = 0; i < t.size(); ++i) {
        if (!t.at(i).isWord("from"_w))
            continue;
        bool ok = true;
        QList<std::pair<int, int>> wraps;
        joinedTable(next(i), t.at(i).depth, false, wraps, ok);
        if (!ok)
            continue;
        for (const auto &[from, to] : wraps) {
            t[from].prefix.prepend(QLatin1Char('('));
            t[to].suffix += QLatin1Char(')');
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
    for (int i = 0; i < t.size(); ++i) {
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
        t[from].prefix.prepend(QStringLiteral("qwn_divisor("));
        t[to].suffix += QLatin1Char(')');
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
        t[target].prefix.prepend(QStringLiteral("FROM "));
    else if (isWord(i, "insert"_w) && !isWord(target, "into"_w) && t.at(target).isName())
        t[target].prefix.prepend(QStringLiteral("INTO "));
}

// The table named at i (after a FROM, JOIN, UPDATE, INTO, ...), or -1; the schema it lives in.
int Statement::tableReference(int i, QString *schema) const
{
    if (!valid(i) || !t.at(i).isName() || isClauseWord(t.at(i)))
        return -1;
    *schema = t.at(i).prefix.startsWith(QLatin1StringView("master.")) ? QStringLiteral("master") : QStringLiteral("main");
    return i;
}

void Statement::collectTables()
{
    for (int i = 0; i < t.size(); ++i) {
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
        if (valid(function) && t.at(function).replaced && t.at(function).replacement == QLatin1StringView("qwn_datetime"))
            return ColumnKind::Date;
        if (isWord(function, "getdate"_w))
            return ColumnKind::Date;
        return ColumnKind::Other;
    }
    if (!tok.isName())
        return ColumnKind::Other;
    if (!leftSide) {
        if (isWord(i, "getdate"_w) || (tok.replaced && tok.replacement == QLatin1StringView("qwn_datetime")))
            return ColumnKind::Date;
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
    if (tok.kind != Kind::String || (tok.replaced && tok.replacement.isEmpty()))
        return false;
    const QString value = unquote(tok.text);
    if (kind == ColumnKind::Date) {
        const std::optional<QString> date = DateText::normalize(value);
        if (!date) {
            if (strict)
                fail(QStringLiteral("conversion failed when converting date and/or time from character string '%1'").arg(value));
            return false;
        }
        tok.replace(QLatin1Char('\'') + *date + QLatin1Char('\''));
        return true;
    }
    if (kind == ColumnKind::Number) {
        const std::optional<QString> number = numberLiteral(value);
        if (!number) {
            if (strict)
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
    t[from].prefix.prepend(kind == ColumnKind::Date ? QStringLiteral("qwn_datetime(") : QStringLiteral("qwn_number("));
    t[end].suffix += QLatin1Char(')');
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
            t[select].prefix.prepend(QStringLiteral("CREATE TABLE ") + render(name, name + 1) + QStringLiteral(" AS "));
            t[i].remove();
            t[name].remove();
            t[name].prefix.clear();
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
    const SchemaCache::Table &table = m_schema.table(t.at(name).name(), schemaOf(name));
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
        if (const SchemaCache::Column *c = table.column(t.at(column).name()))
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
                    t[name].suffix += QStringLiteral(" (") + names.join(QLatin1Char(',')) + QLatin1Char(')');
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
    t[insert].prefix.prepend(QStringLiteral("WITH qwn_source(") + names.join(QLatin1Char(',')) + QStringLiteral(") AS (")
                             + render(source, end + 1) + QStringLiteral(") "));
    for (int k = source; k <= end; ++k) {
        t[k].remove();
        t[k].prefix.clear();
        t[k].suffix.clear();
    }
    t[end].suffix = QStringLiteral(" SELECT ") + values.join(QLatin1Char(',')) + QStringLiteral(" FROM qwn_source");
}

// A date or number column compared with a literal: the literal as SQL Server converts it.
void Statement::convertComparedLiterals()
{
    static const QLatin1StringView comparisons[] = {"="_w, "<>"_w, "!="_w, "<"_w, ">"_w, "<="_w, ">="_w};
    for (int i = 0; i < t.size(); ++i) {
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
            if (t.at(right).kind == Kind::String)
                convertLiteral(right, operandKind(left, true), false);
            else if (t.at(left).kind == Kind::String)
                convertLiteral(left, operandKind(right, false), false);
        } else if (tok.isWord("between"_w)) {
            const ColumnKind kind = operandKind(prev(i), true);
            const int low = next(i);
            const int high = next(next(low));
            if (valid(low) && isWord(next(low), "and"_w)) {
                convertLiteral(low, kind, false);
                if (valid(high))
                    convertLiteral(high, kind, false);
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
                    convertLiteral(k, kind, false);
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
    if (!valid(type) || type >= to || t.at(type).kind != Kind::Word)
        return;
    int typeEnd = type; // last token of the type
    if (isSymbol(next(type), u'(') && t.at(next(type)).match > 0 && t.at(next(type)).match < to)
        typeEnd = t.at(next(type)).match;
    auto is = [&](const char16_t *w) { return t.at(type).text.compare(QStringView(w), Qt::CaseInsensitive) == 0; };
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
                t[value].prefix.prepend(QLatin1Char('('));
                t[t.at(next(value)).match].suffix += QLatin1Char(')');
            }
        }
    }
    if (isText && !collated)
        t[typeEnd].suffix += QStringLiteral(" COLLATE TSQL");
}

TsqlTranslator::Result Statement::translate()
{
    TsqlTranslator::Result result;
    if (!valid(first()))
        return result;
    removePrefixes();
    rewriteStrings();
    if (translateGuard(result))
        return result;
    if (translateSpecial(result)) {
        result.needsMaster = m_needsMaster;
        return result;
    }
    const int head = first();
    if (isWord(head, "create"_w) && isWord(next(head), "table"_w)) {
        int open = next(next(next(head)));
        if (isSymbol(open, u'('))
            rewriteCreateTable(open);
    }
    rewriteFunctions();
    rewriteTop();
    parenthesizeNestedJoins();
    addMissingKeywords();
    collectTables();
    rewriteSelectInto();
    convertComparedLiterals();
    guardDivisions();
    rewriteUpdate();
    rewriteInsert();
    result.sql.append(TsqlLexer::render(t).trimmed());
    result.needsMaster = m_needsMaster;
    return result;
}

} // namespace

TsqlTranslator::Result TsqlTranslator::translate(const QString &statement, bool currentIsMaster)
{
    Statement work(statement, m_schema, currentIsMaster);
    return work.translate();
}

bool TsqlTranslator::keepsIdentityOnTruncate(QStringView table)
{
    static const QLatin1StringView staging[] = {"StockInfoTemp"_w, "StockInfoTemp_cght"_w};
    for (QLatin1StringView name : staging) {
        if (table.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace qwn
