#include "server/sql/TsqlStatementWork.h"

// The tables of a statement, the kinds of its columns and the values written to or compared with them.

namespace qwn::tsql {

// The table named at i (after a FROM, JOIN, UPDATE, INTO, ...), or -1; the schema it lives in.
int StatementWork::tableReference(int i, QString *schema) const
{
    if (!valid(i) || !t.at(i).isName() || isClauseWord(t.at(i)))
        return -1;
    *schema = schemaOf(i).toString();
    return i;
}

void StatementWork::collectTables()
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

const SchemaCache::Table *StatementWork::tableNamed(QStringView name) const
{
    for (const TableRef &ref : m_refs) {
        if (ref.table && ref.alias.compare(name, Qt::CaseInsensitive) == 0)
            return ref.table;
    }
    return nullptr;
}

// The kind of the column named by the name token at i ("col" or "alias.col").
ColumnKind StatementWork::columnKind(int i) const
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
ColumnKind StatementWork::operandKind(int i, bool leftSide) const
{
    if (!valid(i))
        return ColumnKind::Other;
    const TsqlToken &tok = t.at(i);
    if (leftSide && tok.isSymbol(u')') && tok.match > 0) {
        const int function = prev(tok.match);
        if (!valid(function) || t.at(function).kind != Kind::Word || isOperatorWord(t.at(function)))
            return ColumnKind::Other;
        return m_arithmetic.callKind(function);
    }
    if (!tok.isName())
        return ColumnKind::Other;
    if (!leftSide) {
        if (tok.kind == Kind::Word && isSymbol(next(i), u'(') && !isOperatorWord(tok)) {
            return m_arithmetic.callKind(i);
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
bool StatementWork::convertLiteral(int i, ColumnKind kind, bool strict)
{
    TsqlToken &tok = t[i];
    if (tok.kind != Kind::String || (tok.replaced && tok.replacement().isEmpty()))
        return false;
    if (kind != ColumnKind::Date && kind != ColumnKind::Number)
        return false;
    const std::optional<QString> converted = convertedLiteral(i, kind);
    if (!converted) {
        if (strict && !m_checking)
            fail(kind == ColumnKind::Date
                     ? QStringLiteral("conversion failed when converting date and/or time from character string '%1'").arg(valueForMessage(i))
                     : QStringLiteral("error converting data type varchar to numeric: '%1'").arg(valueForMessage(i)));
        return false;
    }
    tok.replace(*converted);
    return true;
}

bool StatementWork::evidentlyOfKind(int from, int to, ColumnKind kind) const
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
void StatementWork::writeValue(int from, int to, ColumnKind kind)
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

// A date or number column compared with a literal: the literal as SQL Server converts it.
void StatementWork::convertComparedLiterals()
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

// x LIKE 'abc%' and Upper(x) LIKE 'abc%' on a text column, in a condition: the rows lie in the
// range of texts that begin with abc in the column's order, which an index of x can read instead
// of every row. The LIKE stays and decides; the range only narrows (prefixRange() says for which
// patterns it holds). Each bound is said to hold for few rows (likelihood), so that the planner reads the range
// through the column's index whatever statistics the set holds: without statistics of the table
// (a new or upgraded set) it took a range for a 64th of the rows, and rather read a whole index
// in the order the statement asks for than sort what the range gives.
void StatementWork::rangeForPrefixes()
{
    static const QString kNarrow = QStringLiteral(", 0.05) AND ");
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
        const std::optional<PrefixRange> range = patternRange(pattern);
        if (!range)
            continue;
        const QString name = render(columnStart, column + 1).trimmed() + QStringLiteral(" COLLATE TSQL ");
        t[first].prefix().prepend(QStringLiteral("likelihood(") + name + QStringLiteral(">= ") + range->low + kNarrow
                                  + QStringLiteral("likelihood(") + name + QStringLiteral("< ") + range->high + kNarrow);
    }
}

} // namespace qwn::tsql
