/*
 * Splits T-SQL text into tokens and turns tokens back into text. tokenize reads the text once and
 * picks each token's kind from its first character. For each token it records how many parentheses
 * are open before it, and for a paired parenthesis the index of its partner. render joins a range
 * of tokens, each as its prefix, then its replacement or else its own text, then its suffix, so
 * that edits which passes make on tokens reach the output.
 */
#include "server/sql/TsqlLexer.h"

namespace qwn {

namespace {

bool isNameStart(QChar c)
{
    // Any character above 0x7f starts a name, so non-ASCII text outside quotes joins a Word token.
    return c.isLetter() || c == u'_' || c == u'@' || c == u'#' || c.unicode() > 0x7f;
}

bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$' || c.unicode() > 0x7f;
}

} // namespace

// Long: one pass over the text with a case per kind of token, so that a character is read once.
QList<TsqlToken> TsqlLexer::tokenize(const QString &text)
{
    QList<TsqlToken> tokens;
    // A guess of about one token per three characters; the list still grows past it.
    tokens.reserve(text.size() / 3 + 4);
    QList<int> open; // indexes of the parentheses not yet closed
    const qsizetype n = text.size();
    const QChar *s = text.constData();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype start = i;
        const QChar c = s[i];
        TsqlToken::Kind kind;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            kind = TsqlToken::Kind::Space;
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            // A line comment stops before its newline, which then starts the next Space token.
            while (i < n && s[i] != u'\n')
                ++i;
            kind = TsqlToken::Kind::Space;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            i += 2;
            while (i < n && !(s[i] == u'*' && i + 1 < n && s[i + 1] == u'/'))
                ++i;
            // An unclosed block comment runs to the end of the text, and qMin keeps i at n.
            i = qMin(n, i + 2);
            kind = TsqlToken::Kind::Space;
        } else if (c == u'\'' || ((c == u'N' || c == u'n') && i + 1 < n && s[i + 1] == u'\'')) {
            i += (c == u'\'') ? 1 : 2;
            while (i < n) {
                if (s[i] == u'\'') {
                    // A doubled quote stays inside the literal: 'it''s' is one String token.
                    if (i + 1 < n && s[i + 1] == u'\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            kind = TsqlToken::Kind::String;
        } else if (c == u'[' || c == u'"') {
            const QChar close = (c == u'[') ? QChar(u']') : QChar(u'"');
            ++i;
            while (i < n && s[i] != close)
                ++i;
            i = qMin(n, i + 1);
            kind = TsqlToken::Kind::Bracketed;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            while (i < n && (s[i].isDigit() || s[i] == u'.'))
                ++i;
            // An exponent is taken only when a digit follows, after an optional sign: 1e5 and 1e+5
            // are one Number, while in "1e" the e starts a Word.
            if (i < n && (s[i] == u'e' || s[i] == u'E')
                && (i + 1 < n && (s[i + 1].isDigit() || ((s[i + 1] == u'+' || s[i + 1] == u'-') && i + 2 < n && s[i + 2].isDigit())))) {
                i += 2;
                while (i < n && s[i].isDigit())
                    ++i;
            }
            kind = TsqlToken::Kind::Number;
        } else if (isNameStart(c)) {
            while (i < n && isNamePart(s[i]))
                ++i;
            kind = TsqlToken::Kind::Word;
        } else {
            ++i;
            // <=, <>, >= and != become one Symbol; every other symbol is one character.
            if (i < n && ((c == u'<' && (s[i] == u'=' || s[i] == u'>')) || ((c == u'>' || c == u'!') && s[i] == u'=')))
                ++i;
            kind = TsqlToken::Kind::Symbol;
        }
        TsqlToken token;
        token.kind = kind;
        token.text = QStringView(s + start, i - start);
        token.depth = int(open.size());
        if (kind == TsqlToken::Kind::Symbol && token.text.size() == 1) {
            if (c == u'(') {
                open.append(int(tokens.size()));
            } else if (c == u')' && !open.isEmpty()) {
                const int partner = open.takeLast();
                // A closing parenthesis takes its opener's depth. In "f(a)" both parentheses have
                // depth 0 and a has depth 1. An unmatched ")" pairs with nothing.
                token.depth = int(open.size());
                token.match = partner;
                tokens[partner].match = int(tokens.size());
            }
        }
        tokens.append(std::move(token));
    }
    return tokens;
}

QString TsqlLexer::render(const QList<TsqlToken> &tokens)
{
    return render(tokens, 0, int(tokens.size()));
}

QString TsqlLexer::render(const QList<TsqlToken> &tokens, int from, int to)
{
    qsizetype size = 0;
    for (int i = from; i < to; ++i)
        size += tokens.at(i).text.size() + tokens.at(i).prefix().size() + tokens.at(i).suffix().size() + 8;
    QString out;
    out.reserve(size);
    for (int i = from; i < to; ++i) {
        const TsqlToken &t = tokens.at(i);
        out += t.prefix();
        if (t.replaced)
            out += t.replacement();
        else
            out += t.text;
        out += t.suffix();
    }
    return out;
}

} // namespace qwn
