/*
 * Turns client statements into shapes, and translated SQL into templates that can be reused.
 * statementShape replaces each number and quoted text by a mark, giving a key shared by statements
 * that differ only in literals, and collects the literals in order. pieces splits the translator's
 * marked output at each mark (form digit and literal index) into fixed text and holes. make keeps
 * those pieces together with the facts the translation depended on. holdsFor rechecks those facts
 * against another statement's literals, and fill then writes the literals, or values computed from
 * them, into the holes.
 */
#include "server/sql/TranslationTemplate.h"

#include "server/sql/TsqlLiteralForms.h"

#include <algorithm>

namespace qwn {

namespace {

// A statement with more literals than this is translated for itself.
constexpr qsizetype kMostLiterals = 256;

// The two mark characters stand for literals in keys and templates, so they may neither occur in a
// statement's own text nor survive in a template's fixed text.
bool isMarkCharacter(QChar c)
{
    return c.unicode() == literalmark::kOpen || c.unicode() == literalmark::kClose;
}

// Whether a text literal (after its N, if any) closes with its last character: a quote that no
// quote follows.
bool isClosed(QStringView quoted)
{
    // Scanning starts after the opening quote. Example: 'it''s' skips the doubled quote at 3 and 4
    // and finds a lone quote at 6, the last character, so it is closed. 'a'b finds its lone quote
    // at 2, which is not last, and 'abc finds none, so neither is closed.
    for (qsizetype i = 1; i < quoted.size(); ++i) {
        if (quoted[i] != u'\'')
            continue;
        if (i + 1 < quoted.size() && quoted[i + 1] == u'\'') {
            ++i;
            continue;
        }
        return i == quoted.size() - 1;
    }
    return false;
}

QString valueOf(QStringView written, bool isText)
{
    QString value = written.toString();
    // A text literal's body still has its quotes doubled; the date, number and prefix checks see
    // them single. Numbers pass unchanged.
    if (isText)
        value.replace(QStringLiteral("''"), QStringLiteral("'"));
    return value;
}

} // namespace

// The text between literals is copied a run at a time: a statement's tokens lie one after another.
std::optional<StatementShape> statementShape(const TsqlStatement &statement)
{
    const QList<TsqlToken> &tokens = statement.tokens();
    StatementShape shape;
    shape.key.reserve(statement.text().size() + 8);
    const QChar *run = nullptr;
    const QChar *runEnd = nullptr;
    const auto endRun = [&] {
        if (run)
            shape.key.append(run, runEnd - run);
        run = runEnd = nullptr;
    };
    for (const TsqlToken &t : tokens) {
        if (t.kind != TsqlToken::Kind::String && t.kind != TsqlToken::Kind::Number) {
            for (QChar c : t.text) {
                // A statement that already holds a mark character is not shaped, since its key
                // could not be told from one with a literal there.
                if (isMarkCharacter(c))
                    return std::nullopt;
            }
            // A token that starts where the run ends extends it; the run is copied into the key
            // only at a literal, a gap or the end.
            if (run && t.text.data() == runEnd) {
                runEnd += t.text.size();
            } else {
                endRun();
                run = t.text.data();
                runEnd = run + t.text.size();
            }
            continue;
        }
        endRun();
        // The 257th literal gives up.
        if (shape.literals.size() == kMostLiterals)
            return std::nullopt;
        if (t.kind == TsqlToken::Kind::Number) {
            shape.literals.append(t.text);
            shape.isText.append(false);
            // A number stands in the key as a single close mark, and its text goes to the literals
            // as written.
            shape.key += QChar(literalmark::kClose);
            continue;
        }
        // An N-prefixed text starts with that letter; it is checked and stored without it.
        const bool national = t.text.front() != u'\'';
        const QStringView quoted = national ? t.text.mid(1) : t.text;
        if (!isClosed(quoted))
            return std::nullopt;
        shape.literals.append(quoted.mid(1, quoted.size() - 2));
        shape.isText.append(true);
        // The key keeps the prefix letter and the quotes around an open mark, so a number, a plain
        // text and an N text in the same place give different keys. Example: select 1, N'x' gives
        // the literals 1 and x, the first flagged as a number and the second as text.
        const QChar mark[] = {t.text.front(), u'\'', QChar(literalmark::kOpen), u'\''};
        shape.key.append(mark + (national ? 0 : 1), national ? 4 : 3);
    }
    endRun();
    return shape;
}

namespace literalmark {

QString mark(int literal, Form form)
{
    // Example: literal 12 is written as the open mark, the form's digit, the text 12 and the close
    // mark; find reads it back.
    return QChar(kOpen) + QChar(u'0' + char16_t(form)) + QString::number(literal) + QChar(kClose);
}

Found find(QStringView text, qsizetype from)
{
    Found found;
    found.at = text.indexOf(QChar(kOpen), from);
    // A mark takes at least four characters: open mark, form digit, one digit of index, close
    // mark.
    if (found.at < 0 || found.at + 3 >= text.size())
        return Found();
    const qsizetype close = text.indexOf(QChar(kClose), found.at);
    const char16_t form = text[found.at + 1].unicode();
    bool number = false;
    // The index lies between the form digit and the first close mark after it. A missing close, an
    // index that is not a number or a form past PrefixHigh gives a default Found.
    const int literal = close < 0 ? -1 : text.mid(found.at + 2, close - found.at - 2).toInt(&number);
    if (!number || literal < 0 || form < u'0' || form > u'0' + char16_t(Form::PrefixHigh))
        return Found();
    found.end = close + 1;
    found.literal = literal;
    found.form = Form(form - u'0');
    return found;
}

QStringView body(QStringView text)
{
    // Example: N'abc' has its quote at 1, so the body is the three characters from 2, leaving out
    // the closing quote.
    const qsizetype open = text.indexOf(u'\'');
    return text.mid(open + 1, text.size() - open - 2);
}

QString hole(Form form, QStringView written, bool isText)
{
    // A computed form yields empty text when its check fails on the value.
    switch (form) {
    case Form::Written:
        return written.toString();
    case Form::Date:
        return dateLiteral(valueOf(written, isText)).value_or(QString());
    case Form::Number:
        return numberLiteral(valueOf(written, isText)).value_or(QString());
    case Form::PrefixLow:
    case Form::PrefixHigh: {
        const std::optional<PrefixRange> range = prefixRange(valueOf(written, isText));
        return !range ? QString() : form == Form::PrefixLow ? range->low : range->high;
    }
    }
    return QString();
}

} // namespace literalmark

// Each mark becomes a hole; a literal whose exact text the template holds for is written into
// the fixed text at once. A mark of a computed form needs the fact that its literal has that form.
std::optional<TranslationTemplate::Pieces> TranslationTemplate::pieces(const QString &marked, const std::vector<LiteralFact> &facts,
                                                                       const StatementShape &shape)
{
    Pieces out;
    Piece piece;
    qsizetype at = 0;
    for (literalmark::Found mark = literalmark::find(marked, 0); mark.literal >= 0; mark = literalmark::find(marked, at)) {
        // An index beyond the statement's literals means the mark did not come from this
        // statement.
        if (mark.literal >= shape.literals.size())
            return std::nullopt;
        piece.fixed += QStringView(marked).mid(at, mark.at - at);
        at = mark.end;
        const auto fact = [&](LiteralFact::Kind kind) {
            return std::any_of(facts.begin(), facts.end(),
                               [&](const LiteralFact &f) { return f.literal == mark.literal && f.kind == kind && (f.holds || kind == LiteralFact::Kind::Written); });
        };
        using Form = literalmark::Form;
        const bool known = mark.form == Form::Written ? true
            : mark.form == Form::Date                 ? fact(LiteralFact::Kind::Date)
            : mark.form == Form::Number               ? fact(LiteralFact::Kind::Number)
                                                      : fact(LiteralFact::Kind::Prefix);
        if (!known)
            return std::nullopt;
        // A Written fact ties the template to this literal's exact text, which holdsFor compares,
        // so the text is copied into the fixed part now and no hole is made.
        if (mark.form == Form::Written && fact(LiteralFact::Kind::Written)) {
            piece.fixed += shape.literals[mark.literal];
            continue;
        }
        // Otherwise the text so far and this hole close a piece, and a fresh piece collects what
        // follows.
        piece.literal = mark.literal;
        piece.form = mark.form;
        out.push_back(std::move(piece));
        piece = Piece();
    }
    // Text after the last mark ends the list in a piece whose hole fields were never set; output
    // with no marks gives that piece alone.
    piece.fixed += QStringView(marked).mid(at);
    // A mark broken on its way (a pass that cut or changed it) leaves a mark character behind.
    if (std::any_of(piece.fixed.begin(), piece.fixed.end(), isMarkCharacter))
        return std::nullopt;
    for (const Piece &p : out) {
        if (std::any_of(p.fixed.begin(), p.fixed.end(), isMarkCharacter))
            return std::nullopt;
    }
    out.push_back(std::move(piece));
    return out;
}

std::optional<TranslationTemplate> TranslationTemplate::make(const TsqlTranslator::Result &marked, std::vector<LiteralFact> facts,
                                                             const StatementShape &shape)
{
    TranslationTemplate made;
    for (const QString &sql : marked.sql) {
        std::optional<Pieces> p = pieces(sql, facts, shape);
        if (!p)
            return std::nullopt;
        made.m_sql.push_back(std::move(*p));
    }
    for (const auto &[name, type] : marked.declared) {
        std::optional<Pieces> p = pieces(type, facts, shape);
        if (!p)
            return std::nullopt;
        made.m_declared.emplace_back(name, std::move(*p));
    }
    // The other fields are copied as they are and never filled, so a mark in intoTable or assignTo
    // would be handed on unfilled; such a translation is not kept.
    made.m_rest = marked;
    made.m_rest.sql.clear();
    made.m_rest.declared.clear();
    const auto marks = [](const QString &text) { return std::any_of(text.begin(), text.end(), isMarkCharacter); };
    if (marks(made.m_rest.intoTable) || std::any_of(made.m_rest.assignTo.begin(), made.m_rest.assignTo.end(), marks))
        return std::nullopt;
    made.m_facts = std::move(facts);
    return made;
}

bool TranslationTemplate::holdsFor(const StatementShape &shape) const
{
    for (const LiteralFact &fact : m_facts) {
        // A fact about a literal the statement lacks fails the template.
        if (fact.literal >= shape.literals.size())
            return false;
        const QStringView written = shape.literals[fact.literal];
        if (fact.kind == LiteralFact::Kind::Written) {
            if (written != fact.written)
                return false;
            continue;
        }
        // Other facts are rechecked on the new value and must come out as they did when the
        // template was made: one made while a literal was not a date serves only literals that are
        // not dates either.
        const QString value = valueOf(written, shape.isText[fact.literal]);
        const bool holds = fact.kind == LiteralFact::Kind::Date ? dateLiteral(value).has_value()
            : fact.kind == LiteralFact::Kind::Number            ? numberLiteral(value).has_value()
                                                                : prefixRange(value).has_value();
        if (holds != fact.holds)
            return false;
    }
    return true;
}

QString TranslationTemplate::filled(const Pieces &pieces, const StatementShape &shape)
{
    qsizetype size = 0;
    // Reserves room for the raw literals; a computed hole may come out longer or shorter, which
    // costs at most a reallocation.
    for (const Piece &p : pieces)
        size += p.fixed.size() + (p.literal >= 0 ? shape.literals[p.literal].size() : 0);
    QString out;
    out.reserve(size);
    for (const Piece &p : pieces) {
        out += p.fixed;
        if (p.literal < 0)
            continue;
        if (p.form == literalmark::Form::Written)
            out += shape.literals[p.literal];
        else
            out += literalmark::hole(p.form, shape.literals[p.literal], shape.isText[p.literal]);
    }
    return out;
}

TsqlTranslator::Result TranslationTemplate::fill(const StatementShape &shape) const
{
    // m_rest carries the result's other fields; only the SQL texts and declared types are rebuilt,
    // in their stored order.
    TsqlTranslator::Result result = m_rest;
    result.sql.reserve(qsizetype(m_sql.size()));
    for (const Pieces &p : m_sql)
        result.sql.append(filled(p, shape));
    for (const auto &[name, type] : m_declared)
        result.declared.append({name, filled(type, shape)});
    return result;
}

qint64 TranslationTemplate::bytes() const
{
    // An estimate, not a measurement: sizeof each struct, two bytes per UTF-16 unit and 24 per
    // string for its header. StatementCache adds 64 per template.
    qint64 bytes = sizeof(TranslationTemplate);
    const auto count = [&](const Pieces &pieces) {
        for (const Piece &p : pieces)
            bytes += sizeof(Piece) + 2 * p.fixed.size() + 24;
    };
    for (const Pieces &p : m_sql)
        count(p);
    for (const auto &[name, type] : m_declared) {
        bytes += 2 * name.size() + 24;
        count(type);
    }
    for (const LiteralFact &f : m_facts)
        bytes += sizeof(LiteralFact) + 2 * f.written.size();
    bytes += 2 * m_rest.intoTable.size();
    for (const QString &a : m_rest.assignTo)
        bytes += 2 * a.size() + 24;
    return bytes;
}

} // namespace qwn
