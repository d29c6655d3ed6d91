#include "server/sql/TsqlStatementWork.h"

// Select lists and query levels: TOP, variables and aliases in select lists, SELECT ... INTO, ordering.

namespace qwn::tsql {

// SELECT [DISTINCT] TOP n -> LIMIT n at the end of that query level, after its ORDER BY.
void StatementWork::rewriteTop()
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
            if (!(withValues(limit).toDouble(&number) >= 100 && number))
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

namespace {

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

} // namespace

// SELECT TOP n PERCENT: the share of the query's own rows, rounded up, as SQL Server counts it.
// It runs last, so that the counted copy of the query carries every other rewrite.
void StatementWork::rewriteTopPercent()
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

// SELECT ... INTO t FROM ... -> CREATE TABLE t AS SELECT ... FROM ...
void StatementWork::rewriteSelectInto()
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

// SELECT @v = x, @w = y [FROM ...]: the row's values go into the variables.
void StatementWork::rewriteSelectAssignments()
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

namespace {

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

} // namespace

// alias = expression in a select list -> expression AS alias.
void StatementWork::rewriteAliasItems()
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
            const QString alias = t.at(name).kind == Kind::String ? quoteName(literalValue(name)) : t.at(name).text.toString();
            t[name].remove();
            t[equals].remove();
            t[prev(to)].suffix() += QStringLiteral(" AS ") + alias;
        }
    }
}

// ORDER BY and GROUP BY items order texts in the Chinese collation. A plain column keeps its own
// collation (texts have it already; dates and numbers keep their indexes usable); a column
// number is left alone.
void StatementWork::collateOrdering()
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

} // namespace qwn::tsql
