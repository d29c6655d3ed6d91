#pragma once

#include <QSharedData>
#include <QString>
#include <QStringView>

namespace qwn {

// Whether text is the keyword word, without regard to case, as QStringView::compare() decides it.
// A statement's tokens are compared with many keywords on every request, and nearly all of them
// differ in length or in their first letter: those are told apart here without the full
// comparison, which folds the case of every character. (A character outside ASCII may fold to an
// ASCII letter, so only an ASCII first letter is judged here.)
inline bool isKeyword(QStringView text, QLatin1StringView word)
{
    if (text.size() != word.size())
        return false;
    if (text.isEmpty())
        return true;
    const char16_t first = text.front().unicode();
    if (first < 0x80) {
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; };
        if (lower(first) != lower(word.front().unicode()))
            return false;
    }
    return text.compare(word, Qt::CaseInsensitive) == 0;
}

struct TsqlRewrite : QSharedData
{
    QString replacement;
    QString prefix;
    QString suffix;
};

// One token of a T-SQL text. The text stays a view into the statement; a rewrite replaces it or
// adds text around it, so untouched parts of a statement are copied as the client wrote them.
struct TsqlToken
{
    enum class Kind {
        Space,     // blanks, line breaks and comments
        Word,      // a bare name or keyword (also @variables and #temporary names)
        Bracketed, // [name] or "name"
        String,    // 'text' or N'text'
        Number,
        Symbol,    // operators and punctuation; "<=", ">=", "<>", "!=" are one token
    };

    Kind kind = Kind::Space;
    QStringView text;
    int depth = 0;  // parentheses around the token; a parenthesis has the depth outside it
    int match = -1; // for a parenthesis: the index of its partner

    // Rewrites. Few tokens of a statement have one: they are kept apart, so that the tokens stay
    // small and a statement's list of them is one small block.
    bool replaced = false;
    const QString &replacement() const { return m_rewrite ? m_rewrite->replacement : noText(); }
    const QString &prefix() const { return m_rewrite ? m_rewrite->prefix : noText(); }
    const QString &suffix() const { return m_rewrite ? m_rewrite->suffix : noText(); }
    QString &replacement() { return rewrite().replacement; }
    QString &prefix() { return rewrite().prefix; }
    QString &suffix() { return rewrite().suffix; }

    bool isWord(QLatin1StringView word) const
    {
        return kind == Kind::Word && isKeyword(text, word);
    }
    bool isSymbol(char16_t c) const { return kind == Kind::Symbol && text.size() == 1 && text.front() == c; }
    bool isSpace() const { return kind == Kind::Space; }
    // A name as the database sees it: brackets and quotes removed.
    QStringView name() const
    {
        if (kind == Kind::Bracketed)
            return text.mid(1, text.size() - 2);
        return text;
    }
    bool isName() const { return kind == Kind::Word || kind == Kind::Bracketed; }
    void replace(const QString &with)
    {
        replaced = true;
        replacement() = with;
    }
    void remove() { replace(QString()); }

private:
    static const QString &noText()
    {
        static const QString none;
        return none;
    }
    TsqlRewrite &rewrite()
    {
        if (!m_rewrite)
            m_rewrite = new TsqlRewrite;
        return *m_rewrite;
    }

    QSharedDataPointer<TsqlRewrite> m_rewrite;
};

} // namespace qwn
