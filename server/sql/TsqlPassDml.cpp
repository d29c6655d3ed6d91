#include "server/sql/TsqlStatementWork.h"

// Joins, and the forms of DELETE, UPDATE and INSERT.

namespace qwn::tsql {

// A JOIN B JOIN C ON c1 ON c2: SQL Server nests the second join inside the first; SQLite needs
// the nested join in parentheses: A JOIN (B JOIN C ON c1) ON c2.
void StatementWork::parenthesizeNestedJoins()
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

bool StatementWork::isJoinStart(int i) const
{
    if (!valid(i) || t.at(i).kind != Kind::Word || isSymbol(next(i), u'('))
        return false;
    return t.at(i).isWord("join"_w) || t.at(i).isWord("inner"_w) || t.at(i).isWord("left"_w) || t.at(i).isWord("right"_w)
        || t.at(i).isWord("full"_w) || t.at(i).isWord("cross"_w);
}

bool StatementWork::endsFromClause(int i, int depth) const
{
    if (!valid(i) || t.at(i).depth < depth)
        return true;
    const TsqlToken &k = t.at(i);
    return k.isSymbol(u';') || k.isSymbol(u',') || k.isWord("where"_w) || k.isWord("group"_w) || k.isWord("order"_w)
        || k.isWord("having"_w) || k.isWord("union"_w) || k.isWord("except"_w) || k.isWord("intersect"_w)
        || k.isWord("select"_w) || k.isWord("insert"_w) || k.isWord("update"_w) || k.isWord("delete"_w);
}

// name [.name] [[AS] alias] or (query) [[AS] alias]; the token after it.
int StatementWork::primaryTable(int i, int depth, bool &ok) const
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
int StatementWork::joinedTable(int i, int depth, bool nested, QList<std::pair<int, int>> &wraps, bool &ok) const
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

// DELETE t and INSERT t, without FROM and INTO.
void StatementWork::addMissingKeywords()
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

// UPDATE t SET t.col = value, ...: targets unqualified, values converted to the column's kind.
void StatementWork::rewriteUpdate()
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
void StatementWork::rewriteInsert()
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
    if (isWord(source, "select"_w) || (isSymbol(source, u'(') && isWord(next(source), "select"_w)))
        convertSelectedRows(insert, source, targets);
}

// INSERT ... SELECT: the rows pass through a named query whose columns are converted.
void StatementWork::convertSelectedRows(int insert, int source, const QList<const SchemaCache::Column *> &targets)
{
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

// Deletes and updates over joined tables

// DELETE [FROM] t FROM <tables> [WHERE ...] -> DELETE FROM t WHERE rowid IN (SELECT t.rowid FROM ...).
// t is a table or an alias of the list; a table named only before FROM joins the list.
void StatementWork::rewriteJoinedDelete()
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
void StatementWork::qualifyTargetColumns(int set, int from, int where, QStringView table, QStringView schema)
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
void StatementWork::rewriteJoinedUpdate()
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

} // namespace qwn::tsql
