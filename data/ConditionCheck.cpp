#include "data/ConditionCheck.h"

#include "server/sql/TsqlLexer.h"

namespace qwn {

namespace {

using Kind = TsqlToken::Kind;

// The words that begin a statement or act on the database, none of which an expression holds.
// SELECT is apart: a subquery in parentheses is an expression.
constexpr QLatin1StringView kStatementWords[] = {
    QLatin1StringView("update"),      QLatin1StringView("insert"),         QLatin1StringView("delete"),
    QLatin1StringView("drop"),        QLatin1StringView("create"),         QLatin1StringView("alter"),
    QLatin1StringView("exec"),        QLatin1StringView("execute"),        QLatin1StringView("truncate"),
    QLatin1StringView("declare"),     QLatin1StringView("set"),            QLatin1StringView("use"),
    QLatin1StringView("backup"),      QLatin1StringView("restore"),        QLatin1StringView("grant"),
    QLatin1StringView("revoke"),      QLatin1StringView("deny"),           QLatin1StringView("kill"),
    QLatin1StringView("dbcc"),        QLatin1StringView("begin"),          QLatin1StringView("commit"),
    QLatin1StringView("rollback"),    QLatin1StringView("save"),           QLatin1StringView("go"),
    QLatin1StringView("waitfor"),     QLatin1StringView("if"),             QLatin1StringView("while"),
    QLatin1StringView("merge"),       QLatin1StringView("into"),           QLatin1StringView("shutdown"),
    QLatin1StringView("reconfigure"), QLatin1StringView("openrowset"),     QLatin1StringView("opendatasource"),
};

bool isStatementWord(const TsqlToken &t)
{
    for (QLatin1StringView word : kStatementWords) {
        if (t.isWord(word))
            return true;
    }
    return false;
}

QString notUsable(QStringView what)
{
    return QStringLiteral("含有不能用在条件中的“%1”").arg(what);
}

// The lexer takes a string, a quoted name or a comment that the text ends inside up to the end:
// what it was left open by, or nothing when it is closed.
QString unclosedRefusal(const TsqlToken &t)
{
    const QStringView text = t.text;
    switch (t.kind) {
    case Kind::String: // each quote inside is doubled: a closed one holds an even number of them
        return text.count(u'\'') % 2 == 0 ? QString() : QStringLiteral("单引号没有结束");
    case Kind::Bracketed:
        if (text.size() >= 2 && text.back() == (text.front() == u'[' ? u']' : u'"'))
            return {};
        return text.front() == u'[' ? QStringLiteral("方括号“[”没有结束") : QStringLiteral("双引号没有结束");
    case Kind::Space:
        if (!text.startsWith(u"/*") || (text.size() >= 4 && text.endsWith(u"*/")))
            return {};
        return QStringLiteral("注释“/*”没有结束");
    default:
        return {};
    }
}

QString wordRefusal(const QList<TsqlToken> &tokens, qsizetype i)
{
    const TsqlToken &t = tokens.at(i);
    if (isStatementWord(t))
        return QStringLiteral("含有语句“%1”").arg(t.text);
    if (t.depth == 0 && t.isWord(QLatin1StringView("select")))
        return QStringLiteral("含有语句“%1”（子查询要放在括号里）").arg(t.text);
    // The database reads "@name(" and "#name(" up to the next ")" or blank as one variable, so
    // what the server takes for a string or a comment after it would be statement text there.
    if (i + 1 < tokens.size() && tokens.at(i + 1).isSymbol(u'(') && (t.text.contains(u'@') || t.text.contains(u'#')))
        return notUsable(QString(t.text.toString() + u'('));
    return {};
}

QString symbolRefusal(const TsqlToken &t)
{
    if (t.isSymbol(u')') && t.match < 0)
        return QStringLiteral("右括号“)”多于左括号");
    if (t.isSymbol(u';'))
        return QStringLiteral("含有分号“;”");
    // A `name`, a $name or a :name is one token to the database, and text the server reads as
    // the start of a string or a comment may lie inside it.
    if (t.isSymbol(u'`') || t.isSymbol(u'$') || t.isSymbol(u':'))
        return notUsable(t.text);
    return {};
}

} // namespace

ConditionCheck::ConditionCheck(const QString &condition)
{
    // The database stops reading a statement at a nul character.
    if (condition.contains(QChar(u'\0'))) {
        m_refusal = QStringLiteral("含有空字符");
        return;
    }
    // Read by the server's own lexer, so that the check sees the strings, names and comments the
    // server will see.
    const QList<TsqlToken> tokens = TsqlLexer::tokenize(condition);
    bool unclosedParenthesis = false;
    for (qsizetype i = 0; i < tokens.size() && m_refusal.isEmpty(); ++i) {
        const TsqlToken &t = tokens.at(i);
        if (t.kind == Kind::Word)
            m_refusal = wordRefusal(tokens, i);
        else if (t.kind == Kind::Symbol)
            m_refusal = symbolRefusal(t);
        else
            m_refusal = unclosedRefusal(t);
        unclosedParenthesis = unclosedParenthesis || (t.isSymbol(u'(') && t.match < 0);
    }
    if (m_refusal.isEmpty() && unclosedParenthesis)
        m_refusal = QStringLiteral("左括号“(”没有配对的右括号");
    m_endsInLineComment = !tokens.isEmpty() && tokens.last().isSpace() && tokens.last().text.startsWith(u"--");
}

} // namespace qwn
