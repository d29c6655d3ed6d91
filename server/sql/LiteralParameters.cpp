#include "server/sql/LiteralParameters.h"

#include <QVarLengthArray>

#include <algorithm>

namespace qwn {

namespace {

// SQLite's tokens, as far as the shape of a statement needs them.
enum class Kind { Space, Word, Name, String, Blob, Number, Variable, Symbol };

struct Token
{
    Kind kind = Kind::Space;
    qsizetype begin = 0;
    qsizetype end = 0;
};
// A lookup's statement has a few dozen tokens: they stay on the stack.
using Tokens = QVarLengthArray<Token, 64>;

bool isNameByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' || u >= 0x80;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The position after a quoted token that starts at `at` with `close` as its closing byte (doubled
// inside it), or -1 when it is not closed.
qsizetype afterQuoted(QByteArrayView s, qsizetype at, char close)
{
    for (qsizetype i = at + 1; i < s.size(); ++i) {
        if (s[i] != close)
            continue;
        if (close != ']' && i + 1 < s.size() && s[i + 1] == close) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

// The statement's tokens; false for a text SQLite would not read to its end (an open quote or
// comment), which is left to SQLite to refuse.
bool tokenize(QByteArrayView s, Tokens &tokens)
{
    qsizetype i = 0;
    while (i < s.size()) {
        const char c = s[i];
        Token t{Kind::Symbol, i, i + 1};
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            t.kind = Kind::Space;
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            t.kind = Kind::Space;
            t.end = s.indexOf('\n', i);
            t.end = t.end < 0 ? s.size() : t.end;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            const qsizetype close = QByteArrayView(s).indexOf("*/", i + 2);
            if (close < 0)
                return false;
            t.kind = Kind::Space;
            t.end = close + 2;
        } else if (c == '\'') {
            t.kind = Kind::String;
            t.end = afterQuoted(s, i, '\'');
        } else if (c == '"' || c == '`' || c == '[') {
            t.kind = Kind::Name;
            t.end = afterQuoted(s, i, c == '[' ? ']' : c);
        } else if ((c == 'x' || c == 'X') && i + 1 < s.size() && s[i + 1] == '\'') {
            t.kind = Kind::Blob;
            t.end = afterQuoted(s, i + 1, '\'');
        } else if (isDigit(c) || (c == '.' && i + 1 < s.size() && isDigit(s[i + 1]))) {
            t.kind = Kind::Number;
            qsizetype k = i;
            while (k < s.size() && (isNameByte(s[k]) || s[k] == '.'
                                    || ((s[k] == '+' || s[k] == '-') && (s[k - 1] == 'e' || s[k - 1] == 'E'))))
                ++k;
            t.end = k;
        } else if (c == '?' || c == ':' || c == '$' || c == '@' || c == '#') {
            t.kind = Kind::Variable;
            qsizetype k = i + 1;
            while (k < s.size() && isNameByte(s[k]))
                ++k;
            t.end = k;
        } else if (isNameByte(c)) {
            t.kind = Kind::Word;
            qsizetype k = i + 1;
            while (k < s.size() && isNameByte(s[k]))
                ++k;
            t.end = k;
        }
        if (t.end < 0)
            return false;
        // Tokens that mean nothing to the shape (blanks) are dropped; the text keeps them.
        if (t.kind != Kind::Space)
            tokens.append(t);
        i = t.end;
    }
    return true;
}

// word in lower case.
bool isWord(QByteArrayView s, const Token &t, QByteArrayView word)
{
    if (t.kind != Kind::Word || t.end - t.begin != word.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char c = s[t.begin + i];
        if ((c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c) != word[i])
            return false;
    }
    return true;
}

bool isSymbol(QByteArrayView s, const Token &t, char c)
{
    return t.kind == Kind::Symbol && s[t.begin] == c;
}

// What part of a statement a token stands in, at its level of parentheses.
enum class Clause { Inherit, List, From, Condition, Group, Order, Limit, Values, Set, Other };

struct Level
{
    Clause clause = Clause::Inherit;
    bool setValue = false; // in SET: after the "=" of an assignment
};
using Levels = QVarLengthArray<Level, 8>;

// The clause a keyword at this level begins, or Inherit for a word that begins none.
Clause clauseOf(QByteArrayView s, const Tokens &tokens, qsizetype i)
{
    const Token &t = tokens.at(i);
    // A word after a dot names a column; replace( is the function.
    if (t.kind != Kind::Word || (i > 0 && isSymbol(s, tokens.at(i - 1), '.'))
        || (isWord(s, t, "replace") && i + 1 < tokens.size() && isSymbol(s, tokens.at(i + 1), '(')))
        return Clause::Inherit;
    // Nearly every word is a name: those of other lengths than the keywords' (2 to 9) are passed at once.
    if (t.end - t.begin < 2 || t.end - t.begin > 9)
        return Clause::Inherit;
    static const std::pair<QByteArrayView, Clause> words[] = {
        {"select", Clause::List},       {"returning", Clause::List},   {"from", Clause::From},      {"join", Clause::From},
        {"where", Clause::Condition},   {"having", Clause::Condition}, {"group", Clause::Group},    {"order", Clause::Order},
        {"limit", Clause::Limit},       {"offset", Clause::Limit},     {"values", Clause::Values},  {"set", Clause::Set},
        {"using", Clause::Other},       {"window", Clause::Other},     {"union", Clause::Other},    {"except", Clause::Other},
        {"intersect", Clause::Other},   {"insert", Clause::Other},     {"replace", Clause::Other},  {"into", Clause::Other},
        {"update", Clause::Other},      {"delete", Clause::Other},     {"with", Clause::Other},     {"do", Clause::Other},
    };
    for (const auto &[word, clause] : words) {
        if (isWord(s, t, word))
            return clause;
    }
    if (isWord(s, t, "on"))
        return i + 1 < tokens.size() && isWord(s, tokens.at(i + 1), "conflict") ? Clause::Other : Clause::Condition;
    return Clause::Inherit;
}

// The level whose clause holds at `depth` (the innermost that named one).
qsizetype owningLevel(const Levels &levels, qsizetype depth)
{
    while (depth > 0 && levels.at(depth).clause == Clause::Inherit)
        --depth;
    return depth;
}

bool mayHoldValues(const Level &owner)
{
    return owner.clause == Clause::Condition || owner.clause == Clause::Values || (owner.clause == Clause::Set && owner.setValue);
}

// Whether the literal token i stands where only its value counts.
bool isValueLiteral(QByteArrayView s, const Tokens &tokens, qsizetype i, const Levels &levels)
{
    // Every level around it: a select list, an ordering, a limit or an unknown part anywhere out
    // from it keeps it (a subquery in a select list names its column by its text too).
    for (qsizetype d = 0; d < levels.size(); ++d) {
        const Clause c = levels.at(d).clause;
        if (c == Clause::List || c == Clause::Group || c == Clause::Order || c == Clause::Limit || c == Clause::Other)
            return false;
    }
    if (!mayHoldValues(levels.at(owningLevel(levels, levels.size() - 1))))
        return false;
    const Token *before = i > 0 ? &tokens.at(i - 1) : nullptr;
    const Token *after = i + 1 < tokens.size() ? &tokens.at(i + 1) : nullptr;
    // A name ('t'.c, t.'c'), and LIKE's pattern and escape, which the planner reads.
    if ((before && isSymbol(s, *before, '.')) || (after && isSymbol(s, *after, '.')))
        return false;
    if (before && (isWord(s, *before, "like") || isWord(s, *before, "glob") || isWord(s, *before, "escape")))
        return false;
    return true;
}

} // namespace

std::optional<ParameterizedStatement> parameterizeLiterals(QByteArrayView sql, bool literals)
{
    Tokens tokens;
    if (!tokenize(sql, tokens) || tokens.isEmpty())
        return std::nullopt;
    const Token &head = tokens.first();
    if (!(isWord(sql, head, "select") || isWord(sql, head, "with") || isWord(sql, head, "insert") || isWord(sql, head, "replace")
          || isWord(sql, head, "update") || isWord(sql, head, "delete") || isWord(sql, head, "values")))
        return std::nullopt;
    Levels levels(1);
    std::vector<qsizetype> taken;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens.at(i);
        if (t.kind == Kind::Variable && sql[t.begin] != '@')
            return std::nullopt;
        if (isSymbol(sql, t, ';')) {
            if (levels.size() != 1 || i + 1 != tokens.size())
                return std::nullopt; // a second statement
            continue;
        }
        if (isSymbol(sql, t, '(')) {
            levels.append(Level());
            continue;
        }
        if (isSymbol(sql, t, ')')) {
            if (levels.size() == 1)
                return std::nullopt;
            levels.removeLast();
            continue;
        }
        Level &level = levels.last();
        const Clause begun = clauseOf(sql, tokens, i);
        if (begun != Clause::Inherit) {
            level.clause = begun;
            level.setValue = false;
            continue;
        }
        Level &owner = levels[owningLevel(levels, levels.size() - 1)];
        if (owner.clause == Clause::Set && &owner == &level) {
            if (isSymbol(sql, t, '='))
                level.setValue = true;
            else if (isSymbol(sql, t, ','))
                level.setValue = false;
        }
        const bool integer = t.kind == Kind::Number && t.end - t.begin <= 18
            && std::all_of(sql.begin() + t.begin, sql.begin() + t.end, isDigit);
        const bool flag = integer && owner.clause == Clause::Condition && sql.sliced(t.begin, t.end - t.begin).toLongLong() <= 1;
        const bool text = t.kind == Kind::String && t.end - t.begin <= kLongestLiteral;
        if (literals && ((integer && !flag) || text) && isValueLiteral(sql, tokens, i, levels))
            taken.push_back(i);
    }
    if (levels.size() != 1)
        return std::nullopt;
    ParameterizedStatement out;
    // Beyond this many the statement is kept as it stands: a list of thousands of keys is seldom
    // sent twice in one shape.
    constexpr size_t kMostParameters = 256;
    if (taken.size() > kMostParameters)
        taken.clear();
    out.text.reserve(sql.size());
    qsizetype copied = 0;
    for (const qsizetype i : taken) {
        const Token &t = tokens.at(i);
        out.text.append(sql.sliced(copied, t.begin - copied));
        out.text.append(":l").append(QByteArray::number(qsizetype(out.values.size()) + 1));
        ParameterizedStatement::Value value;
        if (t.kind == Kind::Number) {
            value.isText = false;
            value.integer = sql.sliced(t.begin, t.end - t.begin).toLongLong();
        } else {
            value.text = sql.sliced(t.begin + 1, t.end - t.begin - 2).toByteArray().replace("''", "'");
        }
        out.values.push_back(std::move(value));
        copied = t.end;
    }
    out.text.append(sql.sliced(copied));
    return out;
}

bool indexMatchesLiterals(QByteArrayView createIndex)
{
    Tokens tokens;
    if (!tokenize(createIndex, tokens))
        return true;
    qsizetype open = 0;
    while (open < tokens.size() && !isWord(createIndex, tokens.at(open), "on"))
        ++open;
    while (open < tokens.size() && !isSymbol(createIndex, tokens.at(open), '('))
        ++open;
    // Each indexed column: a name, perhaps COLLATE and a collation, perhaps ASC or DESC.
    qsizetype i = open + 1;
    for (;;) {
        if (i >= tokens.size() || !(tokens.at(i).kind == Kind::Word || tokens.at(i).kind == Kind::Name))
            return true;
        ++i;
        if (i < tokens.size() && isWord(createIndex, tokens.at(i), "collate"))
            i += 2;
        if (i < tokens.size() && (isWord(createIndex, tokens.at(i), "asc") || isWord(createIndex, tokens.at(i), "desc")))
            ++i;
        if (i < tokens.size() && isSymbol(createIndex, tokens.at(i), ','))
            ++i;
        else
            break;
    }
    // The list closes, and nothing follows it but perhaps a semicolon: no WHERE.
    if (i >= tokens.size() || !isSymbol(createIndex, tokens.at(i), ')'))
        return true;
    return i + 1 < tokens.size() && !isSymbol(createIndex, tokens.at(i + 1), ';');
}

} // namespace qwn
