#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <type_traits>

namespace qwn {

class ClientDataSet;

// Whether a type may stand for SQL text as it is. None may in the program: its statements are
// made of the literals written in its source and of the values Sql's factories quote. Test
// support allows strings, so that a test sends the statements it writes by hand.
template <typename T, typename = void>
struct RawSqlAllowed : std::false_type
{
};

// SQL text, built from string literals and from values that each factory writes in one way (a
// text quoted, a number in the general form, a day as 'yyyy-MM-dd', ...). Nothing converts a
// QString into SQL or SQL into a QString, so a value pasted into a statement by hand does not
// compile: Sql("select * from Stock where Stock_ID=") + Sql::key(id).
class Sql
{
public:
    Sql() = default;
    // Statement text written in the source (UTF-8): only a string literal makes one.
    template <std::size_t N>
    Sql(const char (&statement)[N]) : m_text(QString::fromUtf8(statement, qsizetype(N) - 1))
    {
    }
    template <std::size_t N>
    Sql(char (&)[N]) = delete; // a buffer filled at run time is no statement of ours
    template <typename T, std::enable_if_t<RawSqlAllowed<T>::value, int> = 0>
    Sql(const T &rawText) : m_text(rawText)
    {
    }

    // A text between single quotes, its own quotes doubled: 'O''Brien'.
    static Sql text(const QString &value);
    // The same with the blanks around it dropped first, as a typed box is written.
    static Sql trimmedText(const QString &value);
    // A number in the general form ("12.5", "0.3", "1E20"), unquoted.
    static Sql number(double value);
    static Sql integer(qint64 value);
    // A row's key; keyOrNull writes NULL for none (0 or below).
    static Sql key(qint64 key);
    static Sql keyOrNull(qint64 key);
    static Sql bit(bool value); // 1 or 0
    // A day as 'yyyy-MM-dd'; dayOrNull writes NULL for an invalid day.
    static Sql day(const QDate &day);
    static Sql dayOrNull(const QDate &day);
    // A day already written as text (a typed date after normalisation); NULL for an empty text.
    static Sql dayTextOrNull(const QString &day);
    // A moment as 'yyyy-MM-dd hh:mm:ss', or its day alone when it is exactly midnight.
    static Sql moment(const QDateTime &moment);
    // The same always with its time, midnight included: 'yyyy-MM-dd hh:mm:ss'.
    static Sql momentWithTime(const QDateTime &moment);
    static Sql null();
    // LIKE patterns as literals, for patterns the code builds itself. The text goes in as given,
    // so a "%" or "_" in it keeps its LIKE meaning, and so does a prefix (the workstation's LIKE
    // prefix, such as "%", that lets a pinyin code match anywhere).
    static Sql likeStart(const QString &start, const QString &prefix = QString()); // prefix + start + "%"
    static Sql likeContains(const QString &part);                                  // "%" + part + "%"
    static Sql likePattern(const QString &pattern);                                // as the caller built it
    // LIKE patterns around a text a user typed into a search box, which matches as typed: its
    // "%", "_" and "[" each go in brackets ("[%]"), the form the server's LIKE reads as the
    // character itself and its index range as part of a prefix ("%" typed into a search box
    // would otherwise list every row). The prefix is the workstation's LIKE prefix and goes in
    // as given, so a "%" there still matches anything.
    static Sql likeTypedStart(const QString &typed, const QString &prefix = QString()); // prefix + typed + "%"
    static Sql likeTypedContains(const QString &typed);                                 // "%" + typed + "%"
    static Sql likeTypedEnd(const QString &typed);                                      // "%" + typed
    // The name of a table or column held in a variable: letters, digits and "_", not beginning
    // with a digit. Anything else throws DataError.
    static Sql name(const QString &identifier);
    // Names joined by commas, each checked as name() checks it: a column list.
    static Sql names(const QStringList &identifiers);
    // The name of an account set's database: a letter, then at most 19 letters, digits or "_".
    // Anything else throws DataError.
    static Sql databaseName(const QString &name);
    // A condition that a user typed or stored, in parentheses, so that its alternatives never
    // widen the conditions beside it: "(DrugType='西药' or DrugType='中成药')". The text is
    // trimmed; a blank one gives no condition (an empty Sql). A text that is no single expression
    // (a ";", a statement of its own, a parenthesis closing what it did not open, a string or
    // comment left open, see ConditionCheck) throws DataError in the system's words naming the
    // text, before any statement holds it.
    static Sql typedCondition(const QString &condition);
    // SQL that a script file or the SQL window holds, run as it stands: the one door for it.
    static Sql typedByUser(const QString &sql);

    static Sql join(const QList<Sql> &parts, const Sql &separator);

    // A value below zero written after a minus ("Consume-" + Sql::number(-18)) is kept apart from
    // it by a blank: "--" would begin a comment, and the rest of the statement, its WHERE with it,
    // would be dropped.
    Sql &operator+=(const Sql &more)
    {
        if (m_text.endsWith(QLatin1Char('-')) && more.m_text.startsWith(QLatin1Char('-')))
            m_text += QLatin1Char(' ');
        m_text += more.m_text;
        return *this;
    }
    friend Sql operator+(Sql sql, const Sql &more) { return sql += more; }
    friend bool operator==(const Sql &a, const Sql &b) { return a.m_text == b.m_text; }

    bool isEmpty() const { return m_text.isEmpty(); }
    // What goes to the server.
    const QString &text() const { return m_text; }

private:
    friend class ClientDataSet; // cuts its own statement to its first rows

    static Sql fromText(QString text);

    QString m_text;
};

} // namespace qwn

Q_DECLARE_TYPEINFO(qwn::Sql, Q_RELOCATABLE_TYPE);
