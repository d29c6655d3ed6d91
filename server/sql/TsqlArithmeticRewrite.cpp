/*
 * Rewrites a statement's + and - chains and its / and % divisors in place, by editing token text,
 * prefixes and suffixes. rewritePlus scans tokens from m_start, widens each binary sign back to
 * its chain's first operand with termStartBefore, then cuts the chain into operands with
 * termEndAfter until a sign at another depth ends it. rewriteChain chooses ||, qwn_adddays or
 * qwn_add from each operand's kind, which termKind and functionKind read from literals, known
 * functions, conversions and the column kinds in the statement's work. guardDivisions separately
 * wraps every divisor in qwn_divisor(...).
 */
#include "server/sql/TsqlArithmeticRewrite.h"

#include "server/sql/TsqlStatementWork.h"

// + and - between texts, numbers and dates; / and % by zero.

namespace qwn::tsql {

// + and -: texts concatenate, numbers add, a date moves by days

// Words that can never be part of an operand of + or -.
bool isOperatorWord(const TsqlToken &tok)
{
    // Matched with isKeyword; none of these words can start or end an operand.
    static const QLatin1StringView words[] = {
        "select"_w, "from"_w, "where"_w, "and"_w, "or"_w, "not"_w, "when"_w, "then"_w, "else"_w, "end"_w, "case"_w,
        "as"_w, "on"_w, "set"_w, "by"_w, "having"_w, "between"_w, "like"_w, "in"_w, "is"_w, "values"_w, "into"_w,
        "union"_w, "all"_w, "distinct"_w, "top"_w, "order"_w, "group"_w, "asc"_w, "desc"_w, "exists"_w, "join"_w,
        "inner"_w, "outer"_w, "cross"_w, "collate"_w, "escape"_w, "if"_w, "update"_w, "delete"_w, "insert"_w,
    };
    if (tok.kind != Kind::Word)
        return false;
    for (QLatin1StringView w : words) {
        if (isKeyword(tok.text, w))
            return true;
    }
    return false;
}

// Whether token i can end an operand (a name, literal, closing parenthesis or END).
bool ArithmeticRewrite::endsTerm(int i) const
{
    if (!valid(i))
        return false;
    const TsqlToken &tok = t.at(i);
    // END closes a CASE expression, which is one whole operand, even though END is also an
    // operator word.
    if (tok.isWord("end"_w))
        return true;
    if (tok.kind == Kind::Word)
        return !isOperatorWord(tok) || tok.isWord("null"_w);
    return tok.isName() || tok.kind == Kind::String || tok.kind == Kind::Number || tok.isSymbol(u')');
}

bool ArithmeticRewrite::isBinarySign(int i) const
{
    // A + or - is binary only when the token before it can end an operand; in "a - -1" the second
    // minus follows a sign, so it is the sign of 1.
    return (isSymbol(i, u'+') || isSymbol(i, u'-')) && endsTerm(prev(i)) && !gone(i);
}

// The first token of the operand that ends at last: factors joined by * / %, with their signs.
int ArithmeticRewrite::termStartBefore(int last) const
{
    // Walks left one factor at a time: over a group or call, a CASE, or a name or literal, then
    // over a dotted prefix and leading signs, and on past any * / or % before it. For "x +
    // a*f(b)", starting at ")", it reaches "(", then f, then passes * and returns a.
    int k = last;
    for (;;) {
        if (isSymbol(k, u')') && t.at(k).match >= 0) {
            k = t.at(k).match;
            // A word before the parenthesis that is no operator word is taken as a function name,
            // so the whole call is one factor.
            if (valid(prev(k)) && t.at(prev(k)).kind == Kind::Word && !isOperatorWord(t.at(prev(k))))
                k = prev(k); // a function call
        } else if (isWord(k, "end"_w)) {
            const int start = caseStart(k);
            // A CASE whose start cannot be found gives up the operand.
            if (start < 0)
                return -1;
            k = start;
        } else if (!endsTerm(k)) {
            return -1;
        }
        // Steps back over "schema.table." so that a qualified name counts from its first part.
        while (isSymbol(prev(k), u'.') && valid(prev(prev(k))) && t.at(prev(prev(k))).isName())
            k = prev(prev(k));
        // Signs belong to the operand only when what precedes them cannot end an operand; in "a -
        // b" the minus stays outside as the chain's operator.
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
int ArithmeticRewrite::termEndAfter(int first) const
{
    // Mirrors termStartBefore going right: leading signs, then a group, a CASE to its END, a call
    // to its closing parenthesis, or a name (with its dotted parts) or literal, then on past * /
    // or %. It returns -1 for anything else.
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
        // A parenthesis or CASE without its partner yields -1, and the operand is dropped.
        if (k < 0)
            return -1;
        const int after = next(k);
        if (isSymbol(after, u'*') || isSymbol(after, u'/') || isSymbol(after, u'%'))
            k = next(after);
        else
            return k;
    }
}

// Known names give their kind directly. CONVERT and CAST give it from the type they name: a type
// containing "char" is text, one containing "date" is a date, and any other is a number. ISNULL,
// COALESCE, MAX and MIN take the kind of their first argument.
ArithmeticRewrite::TermKind ArithmeticRewrite::functionKind(int name) const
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
            // Only an AS at the call's own level counts, so a CAST nested in the argument does not
            // supply the type.
            if (t.at(k).isWord("as"_w) && t.at(k).depth == t.at(open).depth + 1)
                type = written(k);
        }
    } else if (tok.isWord("isnull"_w) || tok.isWord("coalesce"_w) || tok.isWord("max"_w) || tok.isWord("min"_w)) {
        int end = next(open);
        // Finds the first comma at the call's own level, or close.
        while (valid(end) && end < close && !(t.at(end).isSymbol(u',') && t.at(end).depth == t.at(open).depth + 1))
            end = next(end);
        // The first argument's kind counts only when it is one whole operand; in "isnull(a + b,
        // 0)" the operand ends at a, so the kind is Unknown.
        return termEndAfter(next(open)) == prev(end) ? termKind(next(open), end) : TermKind::Unknown;
    }
    if (!valid(type) || !t.at(type).isName())
        return TermKind::Unknown;
    // Lower-cased so that NVARCHAR and Char both contain "char".
    const QString typeName = t.at(type).name().toString().toLower();
    if (typeName.contains(QLatin1StringView("char")))
        return TermKind::Text;
    if (typeName.contains(QLatin1StringView("date")))
        return TermKind::Date;
    return TermKind::Number;
}

SchemaCache::ColumnKind ArithmeticRewrite::callKind(int name) const
{
    // Text and Unknown both map to Other, so only dates and numbers reach column kinds.
    switch (functionKind(name)) {
    case TermKind::Date: return ColumnKind::Date;
    case TermKind::Number: return ColumnKind::Number;
    case TermKind::Text:
    case TermKind::Unknown: break;
    }
    return ColumnKind::Other;
}

// The kind of the operand [from, to).
ArithmeticRewrite::TermKind ArithmeticRewrite::termKind(int from, int to) const
{
    const int last = prev(to);
    for (int k = from; k <= last; k = next(k)) {
        // Any * / or % at the operand's own depth makes it a number, whatever its factors are; "d
        // * 2" is a number even when d is a date column.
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
        // A group counts by its content only when one operand fills it and it is not a subquery;
        // "(a + b)" is Unknown.
        if (termEndAfter(inner) == prev(tok.match) && !isWord(inner, "select"_w))
            return termKind(inner, tok.match);
        return TermKind::Unknown;
    }
    // Variables (names starting with @) have no column kind. Other names ask the work about the
    // operand's last token, so "t.col" is looked up by col.
    if (tok.isName() && !tok.text.startsWith(u'@')) {
        switch (m_work.columnKind(last)) {
        case ColumnKind::Text: return TermKind::Text;
        case ColumnKind::Number: return TermKind::Number;
        case ColumnKind::Date: return TermKind::Date;
        case ColumnKind::Other: break;
        }
    }
    return TermKind::Unknown;
}

void ArithmeticRewrite::rewritePlus()
{
    // Marks operators already taken into a chain, so that each chain is rewritten only once.
    QList<bool> done(t.size(), false);
    for (int i = m_start; i < t.size(); ++i) {
        if (done.at(i) || !(t.at(i).isSymbol(u'+') || t.at(i).isSymbol(u'-')) || !isBinarySign(i))
            continue;
        // The whole chain a op b op c at this level, from its first operand.
        int start = termStartBefore(prev(i));
        if (start < 0)
            continue;
        // Widens leftward over earlier signs and operands, so the chain is taken whole from its
        // first operand.
        while (isBinarySign(prev(start)) && termStartBefore(prev(prev(start))) >= 0)
            start = termStartBefore(prev(prev(start)));
        QList<std::pair<int, int>> terms;
        QList<int> ops;
        int from = start;
        for (;;) {
            const int end = termEndAfter(from);
            // An operand that cannot be delimited leaves the whole chain as written.
            if (end < 0) {
                terms.clear();
                break;
            }
            terms.append({from, end});
            const int op = next(end);
            // The chain stops at a sign that is not binary, or one at another depth than the sign
            // that started it.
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
void ArithmeticRewrite::rewriteChain(const QList<std::pair<int, int>> &terms, const QList<int> &ops)
{
    QList<TermKind> kinds;
    for (const auto &[from, to] : terms)
        kinds.append(termKind(from, next(to)));
    const bool minus = std::any_of(ops.begin(), ops.end(), [&](int op) { return t.at(op).isSymbol(u'-'); });
    const bool allText = std::all_of(kinds.begin(), kinds.end(), [](TermKind k) { return k == TermKind::Text; });
    const bool allNumber = std::all_of(kinds.begin(), kinds.end(), [](TermKind k) { return k == TermKind::Number; });
    const bool dateFirst = kinds.first() == TermKind::Date
        && std::none_of(kinds.begin() + 1, kinds.end(), [](TermKind k) { return k == TermKind::Text || k == TermKind::Date; });
    // Chains made only of numbers are left to SQLite's own arithmetic.
    if (allNumber)
        return;
    if (allText && !minus) {
        for (int op : ops)
            t[op].replace(QStringLiteral("||"));
        return;
    }
    // A chain with a minus is rewritten only when it starts with a date; otherwise it stays as
    // written.
    if (!dateFirst && minus)
        return;
    const QString function = dateFirst ? QStringLiteral("qwn_adddays(") : QStringLiteral("qwn_add(");
    // One opening call goes before the first operand for each operator. "d + 1 - 2" becomes
    // roughly "qwn_adddays(qwn_adddays(d,1), -(2))".
    t[terms.first().first].prefix().prepend(function.repeated(ops.size()));
    for (qsizetype k = 0; k < ops.size(); ++k) {
        const bool subtract = t.at(ops.at(k)).isSymbol(u'-');
        // A subtraction becomes the addition of the negated operand; the extra parenthesis closes
        // at that operand's end.
        t[ops.at(k)].replace(subtract ? QStringLiteral(", -(") : QStringLiteral(","));
        t[terms.at(k + 1).second].suffix() += subtract ? QStringLiteral("))") : QStringLiteral(")");
    }
}

// SQLite gives NULL for a division by zero; SQL Server fails the statement.
void ArithmeticRewrite::guardDivisions()
{
    for (int i = m_start; i < t.size(); ++i) {
        if (!t.at(i).isSymbol(u'/') && !t.at(i).isSymbol(u'%'))
            continue;
        int from = next(i);
        // Signs are skipped only to find what kind of token the divisor starts with. The wrapper
        // then begins at the token right after the operator, so "a / -b.c" becomes "a /
        // qwn_divisor(-b.c)".
        while (isSymbol(from, u'-') || isSymbol(from, u'+'))
            from = next(from);
        if (!valid(from))
            continue;
        int to = from;
        const TsqlToken &op = t.at(from);
        // A group is wrapped through its matching parenthesis. A name also takes its dotted parts
        // and, if it is a call, its arguments. A number or text literal is wrapped as it stands,
        // and any other token is left unguarded.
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
        // An unmatched parenthesis gives a negative match, and that divisor is left as written.
        if (to < 0)
            continue;
        from = next(i);
        t[from].prefix().prepend(QStringLiteral("qwn_divisor("));
        t[to].suffix() += QLatin1Char(')');
    }
}

} // namespace qwn::tsql
