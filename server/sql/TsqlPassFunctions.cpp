#include "server/sql/TsqlStatementWork.h"

// SQL Server's functions, Convert and Cast.

namespace qwn::tsql {

namespace {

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

} // namespace

void StatementWork::rewriteFunctions()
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
QString StatementWork::typedFunction(int type, int typeEnd, QString *extra) const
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
void StatementWork::rewriteConvert(int name)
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
void StatementWork::rewriteCast(int name)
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

} // namespace qwn::tsql
