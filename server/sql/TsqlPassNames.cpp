/*
 * Rewrites a tokenized SQL Server statement in place so that SQLite can run it: owner prefixes and
 * master references, N'' strings, temporary table names, and CREATE TABLE / CREATE INDEX with SQL
 * Server's types and storage clauses. Each pass edits the shared token list t through replace()
 * and remove(), and later steps go on using indices found before those edits, so a removed token
 * keeps its place. rewriteCreate looks at the statement's head and hands a table's column list to
 * rewriteCreateTable. That function splits the list at its top-level commas and passes each column
 * to rewriteColumnDefinition, which reports the identity column so that table constraints can be
 * adjusted afterwards. removePrefixes records in m_masterNames and m_needsMaster the names that
 * must be read through an attached master.
 */
#include "server/sql/TsqlStatementWork.h"

// Names and literals as SQLite reads them, and CREATE TABLE / INDEX with SQL Server's types.

namespace qwn::tsql {

// Token rewrites

// dbo.x and [dbo].x lose the owner; master..x names master's table, directly when master is
// the current database, else through master attached under that name.
void StatementWork::removePrefixes()
{
    // Scans from the first token, not from m_start.
    for (int i = 0; i < t.size(); ++i) {
        TsqlToken &tok = t[i];
        if (!tok.isName())
            continue;
        const QStringView name = tok.name();
        const int dot = next(i);
        // next() may step over spacing, so requiring dot == i + 1 keeps only a name written
        // directly against its dot.
        if (!isSymbol(dot, u'.') || dot != i + 1)
            continue;
        if (name.compare(u"master", Qt::CaseInsensitive) == 0) {
            int after = next(dot);
            // For both master..x and master.dbo.x, after ends on x; master.x alone matches neither
            // form and is left as written.
            if (isSymbol(after, u'.')) {
                after = next(after);
            } else if (valid(after) && t.at(after).isName() && t.at(after).name().compare(u"dbo", Qt::CaseInsensitive) == 0
                       && isSymbol(next(after), u'.')) {
                after = next(next(after));
            } else {
                continue;
            }
            // Removes master, the dots and any dbo, while x keeps its index.
            for (int k = i; k < after; ++k)
                t[k].remove();
            if (!m_currentIsMaster) {
                t[after].prefix() = QStringLiteral("master.");
                m_masterNames.insert(after);
                m_needsMaster = true;
            }
            // The loop's increment resumes at x itself.
            i = after - 1;
        } else if (name.compare(u"dbo", Qt::CaseInsensitive) == 0 && !isSymbol(prev(i), u'.')) {
            tok.remove();
            t[dot].remove();
        }
    }
}

void StatementWork::rewriteStrings()
{
    for (TsqlToken &tok : t) {
        // A string that does not start with a quote is N'...': N'abc' becomes 'abc'.
        if (tok.kind == Kind::String && tok.text.front() != u'\'')
            tok.replace(tok.text.mid(1).toString()); // N'...': every SQLite text is Unicode
    }
}

// CREATE, temporary tables, variables in select lists, aliases, ordering

void StatementWork::rewriteCreate()
{
    const int head = first();
    if (!isWord(head, "create"_w))
        return;
    int what = next(head);
    if (isWord(what, "table"_w)) {
        // The table name is expected as the single token between TABLE and the opening
        // parenthesis; otherwise nothing is rewritten.
        const int open = next(next(what));
        if (isSymbol(open, u'('))
            rewriteCreateTable(open);
        return;
    }
    // UNIQUE is kept, since SQLite also writes CREATE UNIQUE INDEX.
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
void StatementWork::rewriteCreateIndex(int index)
{
    int on = next(index);
    while (valid(on) && !isWord(on, "on"_w))
        on = next(on);
    // next(next(on)) steps over the table name to its column list.
    int list = next(next(on));
    if (!isSymbol(list, u'(') || t.at(list).match < 0)
        return;
    // Every token after the column list goes, WITH (...) options and ON filegroup alike.
    for (int k = next(t.at(list).match); valid(k); k = next(k))
        t[k].remove();
}

void StatementWork::rewriteTempNames()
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
    // replace() sets a replacement, so text still holds the name as written and the '#' test holds
    // after quoting; CREATE TABLE #t becomes CREATE TEMP TABLE with the quoted name.
    if (any && isWord(head, "create"_w) && isWord(next(head), "table"_w) && t.at(next(next(head))).text.startsWith(u'#'))
        t[next(head)].replace(QStringLiteral("TEMP TABLE"));
}

// CREATE TABLE with SQL Server's column types: identities, texts that compare as SQL Server
// compares them, floating-point money, and no storage clauses.
void StatementWork::rewriteCreateTable(int open)
{
    const int close = t.at(open).match;
    if (close < 0)
        return;
    // This is the depth directly inside the column list; commas in varchar(20) or in a DEFAULT
    // call's arguments sit deeper and do not split.
    const int depth = t.at(open).depth + 1;
    QString identity;
    QList<std::pair<int, int>> constraints;
    int from = next(open);
    // Each element is [from, to), ending at a top-level comma or at close; next(to) steps past the
    // comma, and stepping past close ends the loop.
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
    // Constraints are handled only after every column, because the identity column may be declared
    // after the constraint that names it.
    for (const auto &[cFrom, cTo] : constraints) {
        for (int k = cFrom; k < cTo; ++k) {
            if (t.at(k).isWord("clustered"_w) || t.at(k).isWord("nonclustered"_w))
                t[k].remove();
        }
        // Without an identity column, a constraint only loses its clustered words.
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
            // With id INT IDENTITY and PRIMARY KEY (id), the column already says INTEGER PRIMARY
            // KEY and SQLite allows one primary key, so the constraint goes together with the
            // comma before it; PRIMARY KEY (a, id) becomes UNIQUE (a, id).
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

void StatementWork::rewriteColumnDefinition(int from, int to, QString *identityColumn)
{
    // from is the column's name; its type is the next token.
    const int type = next(from);
    if (!valid(type) || type >= to || !t.at(type).isName())
        return;
    if (t.at(type).kind == Kind::Bracketed)
        t[type].replace(t.at(type).name().toString()); // [int], [varchar] as SQL Server's scripting writes them
    int typeEnd = type; // last token of the type
    // typeEnd moves to the closing parenthesis only when that parenthesis lies inside this
    // column's element.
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
    // IDENTITY anywhere after the type turns the column into SQLite's rowid alias. The type's
    // arguments, IDENTITY with its (seed, step), and any PRIMARY KEY on the column are removed,
    // since the new type already says them. With several identity columns, *identityColumn holds
    // the last one.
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
        // Precision and scale are dropped along with the type's parentheses.
        replaceType(QStringLiteral("REAL"));
    } else if (is(u"bit")) {
        replaceType(QStringLiteral("INTEGER"));
    } else if (is(u"varchar") || is(u"nvarchar") || is(u"char") || is(u"nchar") || is(u"text") || is(u"ntext")) {
        isText = true;
        // typeEnd - 1 is the token before the closing parenthesis: varchar(max) loses "(max)" and
        // with it any length, while varchar(20) keeps its length.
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
            // Only the collation's name is replaced; the COLLATE word stays.
            t[next(k)].replace(QStringLiteral("TSQL"));
            collated = true;
        } else if (tok.isWord("default"_w)) {
            // DEFAULT getdate() needs parentheses in SQLite.
            const int value = next(k);
            // SQLite needs parentheses around an expression default, so DEFAULT getdate() becomes
            // DEFAULT (getdate()); a literal default is left as it is.
            if (valid(value) && t.at(value).kind == Kind::Word && isSymbol(next(value), u'(')) {
                t[value].prefix().prepend(QLatin1Char('('));
                t[t.at(next(value)).match].suffix() += QLatin1Char(')');
            }
        }
    }
    // A text column without its own COLLATE gets COLLATE TSQL after its type, so it compares in
    // the same way as the columns whose collation was renamed.
    if (isText && !collated)
        t[typeEnd].suffix() += QStringLiteral(" COLLATE TSQL");
}

} // namespace qwn::tsql
