#include "server/sql/TsqlStatementForms.h"

#include "server/sql/TsqlStatementWork.h"

namespace qwn::tsql {

// Statements that do not map to one SQLite statement

// The guards in front of a statement, nested any number of times: each is decided on the tokens
// in place, so the cost grows with the statement, never with the square of its guards. True when
// a guard does not hold: the statement does nothing.
bool StatementForms::skipGuards(TsqlTranslator::Result &result)
{
    for (int i = first(); isWord(i, "if"_w); i = first()) {
        const std::optional<bool> holds = guardHolds(i);
        if (!holds)
            fail(QStringLiteral("this IF condition is not supported; only the existence tests of tables, views, "
                                "indexes and columns are"));
        if (!valid(i))
            fail(QStringLiteral("the IF statement has no statement to run"));
        if (!*holds) {
            result.needsMaster = m_work.m_needsMaster;
            return true;
        }
        m_start = i;
    }
    return false;
}

namespace {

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

} // namespace

// One guard at i ("IF"): whether its statement runs, or nothing for a condition not on the list.
// i moves to the guarded statement.
//   IF [NOT] EXISTS (SELECT ... FROM sysobjects | sysindexes WHERE id = object_id('t') | name = 't' ...)
//   IF OBJECT_ID('t'[, 'U']) IS [NOT] NULL
//   IF COL_LENGTH('t', 'c') IS [NOT] NULL
std::optional<bool> StatementForms::guardHolds(int &i)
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
                std::tie(object, schema) = objectName(m_work.stringAfter(next(next(k))), m_work.m_currentIsMaster);
            if ((isText(k, u"name") && isSymbol(next(k), u'=')) && !m_work.stringAfter(next(next(k))).isEmpty() && object.isEmpty())
                std::tie(object, schema) = objectName(m_work.stringAfter(next(next(k))), m_work.m_currentIsMaster);
            if ((isText(k, u"xtype") || isText(k, u"type")) && isSymbol(next(k), u'='))
                type = m_work.stringAfter(next(next(k))).trimmed().toUpper();
            if (tok.kind == Kind::String && m_work.literalValue(k).compare(QLatin1StringView("IsUserTable"), Qt::CaseInsensitive) == 0)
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
                args.append(m_work.literalValue(k));
        }
        int null = next(next(close));
        if (isWord(next(close), "is"_w) && isWord(null, "not"_w))
            null = next(null);
        else
            exists = false; // IS NULL: the statement runs when the object is missing
        if (args.isEmpty() || !isWord(next(close), "is"_w) || !isWord(null, "null"_w))
            return std::nullopt;
        std::tie(object, schema) = objectName(args.at(0), m_work.m_currentIsMaster);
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
        m_work.m_needsMaster = true;
    bool found;
    if (!column.isEmpty()) {
        const SchemaCache::Table &table = m_work.m_schema.table(object, schema);
        found = table.exists() && table.column(column);
    } else {
        const QString actual = m_work.m_schema.objectType(object, schema);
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
bool StatementForms::translateSpecial(TsqlTranslator::Result &result)
{
    const int i = first();
    if (isWord(i, "truncate"_w) && isWord(next(i), "table"_w)) {
        const int name = next(next(i));
        if (!valid(name) || !t.at(name).isName())
            fail(QStringLiteral("TRUNCATE TABLE needs a table name"));
        const QString table = render(name, last() + 1).trimmed();
        result.sql.append(QStringLiteral("DELETE FROM ") + table);
        // SQL Server starts the identity again; staging keys must stay unique for good.
        if (!m_work.m_schema.table(t.at(name).name(), m_work.schemaOf(name)).keepsIdentity && m_work.m_schema.table(u"sqlite_sequence").exists())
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
        const QString table = isSymbol(open, u'(') ? m_work.stringAfter(next(open)) : QString();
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
bool StatementForms::translateAlterAdd(int name, int action, TsqlTranslator::Result &result)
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
        m_work.rewriteColumnDefinition(from, to, nullptr);
        result.sql.append(head + render(from, to).trimmed());
        from = to < end ? next(to) : end;
    }
    return true;
}

// DECLARE @v type[, ...] and SET @v = value: the request's variables (the engine keeps them).
bool StatementForms::translateVariables(TsqlTranslator::Result &result)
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
        m_work.m_assignTo.append(t.at(variable).text.toString().toLower());
        t[i].replace(QStringLiteral("SELECT"));
        t[variable].remove();
        t[equals].remove();
    }
    return false;
}

} // namespace qwn::tsql
