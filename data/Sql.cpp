/*
 * Makes the only ways to build SQL text. Each factory writes its value in one fixed form and goes
 * through the private fromText, the sole path from a run-time QString into Sql, and the
 * static_asserts hold that no implicit conversion exists either way. Names are checked against
 * patterns, typed conditions are vetted by ConditionCheck and put in parentheses, and join
 * concatenates with +=, which inserts a blank between touching minus signs.
 */
#include "data/Sql.h"

#include "data/ConditionCheck.h"
#include "data/DataError.h"
#include "data/NumberText.h"

#include <QRegularExpression>

namespace qwn {

// The program cannot turn a string into SQL, nor SQL into a string, without a factory.
static_assert(!std::is_convertible_v<QString, Sql> && !std::is_constructible_v<Sql, QString>);
static_assert(!std::is_convertible_v<Sql, QString> && !std::is_constructible_v<QString, Sql>);
// A char pointer is no array reference, so text built at run time cannot reach the literal
// constructor either.
static_assert(!std::is_convertible_v<const char *, Sql>);

Sql Sql::fromText(QString text)
{
    Sql sql;
    sql.m_text = std::move(text);
    return sql;
}

Sql Sql::text(const QString &value)
{
    QString quoted = value;
    // Only single quotes are doubled; every other character, line breaks included, goes in
    // unchanged.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return fromText(QLatin1Char('\'') + quoted + QLatin1Char('\''));
}

Sql Sql::trimmedText(const QString &value)
{
    return text(value.trimmed());
}

Sql Sql::number(double value)
{
    return fromText(generalNumberText(value));
}

Sql Sql::integer(qint64 value)
{
    return fromText(QString::number(value));
}

Sql Sql::key(qint64 key)
{
    return integer(key);
}

Sql Sql::keyOrNull(qint64 key)
{
    // Zero and negative keys write NULL: -1 gives NULL, while 7 gives 7.
    return key > 0 ? integer(key) : null();
}

Sql Sql::bit(bool value)
{
    return value ? Sql("1") : Sql("0");
}

Sql Sql::day(const QDate &day)
{
    return text(day.toString(QStringLiteral("yyyy-MM-dd")));
}

Sql Sql::dayOrNull(const QDate &day)
{
    return day.isValid() ? Sql::day(day) : null();
}

Sql Sql::dayTextOrNull(const QString &day)
{
    return day.isEmpty() ? null() : text(day);
}

Sql Sql::moment(const QDateTime &moment)
{
    // Equality with QTime(0, 0) needs zero seconds and milliseconds. So a moment one millisecond
    // past midnight takes the full form, and the format then drops the millisecond.
    if (moment.time() == QTime(0, 0))
        return text(moment.toString(QStringLiteral("yyyy-MM-dd")));
    return momentWithTime(moment);
}

Sql Sql::momentWithTime(const QDateTime &moment)
{
    return text(moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

Sql Sql::null()
{
    return Sql("NULL");
}

Sql Sql::likeStart(const QString &start, const QString &prefix)
{
    return text(prefix + start + QLatin1Char('%'));
}

Sql Sql::likeContains(const QString &part)
{
    return text(QLatin1Char('%') + part + QLatin1Char('%'));
}

Sql Sql::likePattern(const QString &pattern)
{
    return text(pattern);
}

namespace {

// A typed text as a piece of a LIKE pattern that matches just that text.
QString likeTyped(const QString &typed)
{
    // Only "%", "_" and "[" are bracketed; for example, typed "5%_a" becomes "5[%][_]a".
    QString pattern;
    pattern.reserve(typed.size());
    for (const QChar c : typed) {
        if (c == u'%' || c == u'_' || c == u'[')
            pattern += QLatin1Char('[') + c + QLatin1Char(']');
        else
            pattern += c;
    }
    return pattern;
}

} // namespace

Sql Sql::likeTypedStart(const QString &typed, const QString &prefix)
{
    return likeStart(likeTyped(typed), prefix);
}

Sql Sql::likeTypedContains(const QString &typed)
{
    return likeContains(likeTyped(typed));
}

Sql Sql::likeTypedEnd(const QString &typed)
{
    // No trailing "%" is added, so the pattern matches only texts that end with what was typed.
    return text(QLatin1Char('%') + likeTyped(typed));
}

Sql Sql::name(const QString &identifier)
{
    // The anchored pattern must match the whole string: "Stock_ID" passes, while "Stock ID" or
    // "1a" throws.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*")));
    if (!pattern.match(identifier).hasMatch())
        throw DataError(QStringLiteral("invalid name"), identifier, DataError::Words::Engine);
    return fromText(identifier);
}

Sql Sql::databaseName(const QString &name)
{
    // At most 20 characters in all: one leading letter plus up to 19 more.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z][A-Za-z0-9_]{0,19}")));
    if (!pattern.match(name).hasMatch())
        throw DataError(QStringLiteral("invalid database name"), name, DataError::Words::Engine);
    return fromText(name);
}

Sql Sql::names(const QStringList &identifiers)
{
    QList<Sql> checked;
    checked.reserve(identifiers.size());
    // The first invalid identifier throws before anything is joined. An empty list gives an empty
    // Sql.
    for (const QString &identifier : identifiers)
        checked << name(identifier);
    return join(checked, Sql(","));
}

Sql Sql::typedCondition(const QString &condition)
{
    const QString text = condition.trimmed();
    if (text.isEmpty())
        return {};
    const ConditionCheck check(text);
    // The message names both the trimmed text and ConditionCheck's refusal.
    if (!check.refusal().isEmpty())
        throw DataError(QStringLiteral("条件“%1”不能执行：%2。").arg(text, check.refusal()), text);
    // A line comment at the end would swallow the closing parenthesis: a line break ends it.
    return fromText(QLatin1Char('(') + text + (check.endsInLineComment() ? QLatin1String("\n)") : QLatin1String(")")));
}

Sql Sql::typedByUser(const QString &sql)
{
    // No check is made; the text is taken as it stands.
    return fromText(sql);
}

Sql Sql::join(const QList<Sql> &parts, const Sql &separator)
{
    Sql joined;
    // The separator goes only between parts, and += applies the minus-blank rule at each seam. An
    // empty list gives an empty Sql.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            joined += separator;
        joined += parts.at(i);
    }
    return joined;
}

} // namespace qwn
