#include "data/ConditionCheck.h"

namespace qwn {

namespace {

enum class Kind { Blank, LineComment, Comment, String, QuotedName, Number, Word, Symbol };

struct Token
{
    Kind kind = Kind::Symbol;
    qsizetype from = 0;
    qsizetype to = 0;
    bool closed = true; // false for a string, quoted name or comment that the text ends inside
};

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

// Letters compare as the server compares keywords: without regard to case.
bool isWord(QStringView text, QLatin1StringView word)
{
    return text.compare(word, Qt::CaseInsensitive) == 0;
}

bool isStatementWord(QStringView text)
{
    for (QLatin1StringView word : kStatementWords) {
        if (isWord(text, word))
            return true;
    }
    return false;
}

// Names as the server's lexer tells them from the rest.
bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'@' || c == u'#' || c.unicode() > 0x7f;
}

bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$' || c.unicode() > 0x7f;
}

// From i, just inside an opening quote: the index after the closing quote ('' is a quote inside),
// or -1 when the text ends first.
qsizetype stringEnd(const QString &s, qsizetype i)
{
    for (; i < s.size(); ++i) {
        if (s.at(i) != u'\'')
            continue;
        if (i + 1 < s.size() && s.at(i + 1) == u'\'') {
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

// Digits and points, then an exponent when a digit follows its "e" (or its sign).
qsizetype numberEnd(const QString &s, qsizetype i)
{
    const qsizetype n = s.size();
    while (i < n && (s.at(i).isDigit() || s.at(i) == u'.'))
        ++i;
    if (i + 1 < n && (s.at(i) == u'e' || s.at(i) == u'E')
        && (s.at(i + 1).isDigit() || ((s.at(i + 1) == u'+' || s.at(i + 1) == u'-') && i + 2 < n && s.at(i + 2).isDigit()))) {
        i += 2;
        while (i < n && s.at(i).isDigit())
            ++i;
    }
    return i;
}

// The token that begins at i, as the server's lexer reads it (its two-character operators are
// read here as two symbols, which ends no token elsewhere).
Token tokenAt(const QString &s, qsizetype i)
{
    const qsizetype n = s.size();
    const QChar c = s.at(i);
    const QChar next = i + 1 < n ? s.at(i + 1) : QChar();
    const auto upTo = [&](Kind kind, qsizetype end) { return end < 0 ? Token{kind, i, n, false} : Token{kind, i, end}; };
    if (c.isSpace()) {
        qsizetype j = i;
        while (j < n && s.at(j).isSpace())
            ++j;
        return {Kind::Blank, i, j};
    }
    if (c == u'-' && next == u'-') {
        const qsizetype end = s.indexOf(u'\n', i);
        return {Kind::LineComment, i, end < 0 ? n : end};
    }
    if (c == u'/' && next == u'*') {
        const qsizetype end = s.indexOf(QLatin1StringView("*/"), i + 2);
        return upTo(Kind::Comment, end < 0 ? -1 : end + 2);
    }
    if (c == u'\'' || ((c == u'N' || c == u'n') && next == u'\''))
        return upTo(Kind::String, stringEnd(s, c == u'\'' ? i + 1 : i + 2));
    if (c == u'[' || c == u'"') {
        const qsizetype end = s.indexOf(c == u'[' ? QChar(u']') : QChar(u'"'), i + 1);
        return upTo(Kind::QuotedName, end < 0 ? -1 : end + 1);
    }
    if (c.isDigit() || (c == u'.' && next.isDigit()))
        return {Kind::Number, i, numberEnd(s, i)};
    if (isNameStart(c)) {
        qsizetype j = i;
        while (j < n && isNamePart(s.at(j)))
            ++j;
        return {Kind::Word, i, j};
    }
    return {Kind::Symbol, i, i + 1};
}

QString notUsable(QStringView what)
{
    return QStringLiteral("含有不能用在条件中的“%1”").arg(what);
}

// What the text ends inside, by its opening character ('...' and N'...' are strings).
QString unclosedRefusal(QChar opening)
{
    if (opening == u'[')
        return QStringLiteral("方括号“[”没有结束");
    if (opening == u'"')
        return QStringLiteral("双引号没有结束");
    if (opening == u'/')
        return QStringLiteral("注释“/*”没有结束");
    return QStringLiteral("单引号没有结束");
}

QString wordRefusal(const QString &s, const Token &t, int depth)
{
    const QStringView word = QStringView(s).mid(t.from, t.to - t.from);
    if (isStatementWord(word))
        return QStringLiteral("含有语句“%1”").arg(word);
    if (depth == 0 && isWord(word, QLatin1StringView("select")))
        return QStringLiteral("含有语句“%1”（子查询要放在括号里）").arg(word);
    // The database reads "@name(" and "#name(" up to the next ")" or blank as one variable, so
    // what the server takes for a string or a comment after it would be statement text there.
    if (t.to < s.size() && s.at(t.to) == u'(' && (word.contains(u'@') || word.contains(u'#')))
        return notUsable(QStringView(s).mid(t.from, t.to - t.from + 1));
    return {};
}

QString symbolRefusal(QChar c, int &depth)
{
    switch (c.unicode()) {
    case u'(':
        ++depth;
        break;
    case u')':
        if (depth == 0)
            return QStringLiteral("右括号“)”多于左括号");
        --depth;
        break;
    case u';':
        return QStringLiteral("含有分号“;”");
    // A `name`, a $name or a :name is one token to the database, and text the server reads as
    // the start of a string or a comment may lie inside it.
    case u'`':
    case u'$':
    case u':':
        return notUsable(QStringView(&c, 1));
    default:
        break;
    }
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
    int depth = 0;
    for (qsizetype i = 0; i < condition.size() && m_refusal.isEmpty();) {
        const Token t = tokenAt(condition, i);
        i = t.to;
        if (!t.closed)
            m_refusal = unclosedRefusal(condition.at(t.from));
        else if (t.kind == Kind::Word)
            m_refusal = wordRefusal(condition, t, depth);
        else if (t.kind == Kind::Symbol)
            m_refusal = symbolRefusal(condition.at(t.from), depth);
        m_endsInLineComment = t.kind == Kind::LineComment && t.to == condition.size();
    }
    if (m_refusal.isEmpty() && depth > 0)
        m_refusal = QStringLiteral("左括号“(”没有配对的右括号");
}

} // namespace qwn
