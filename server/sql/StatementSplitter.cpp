#include "server/sql/StatementSplitter.h"
#include "server/sql/TsqlLexer.h"

namespace qwn {

namespace {

bool isStartKeyword(const TsqlToken &t)
{
    static const QLatin1StringView words[] = {
        QLatin1StringView("select"),   QLatin1StringView("insert"),  QLatin1StringView("update"),
        QLatin1StringView("delete"),   QLatin1StringView("create"),  QLatin1StringView("drop"),
        QLatin1StringView("alter"),    QLatin1StringView("truncate"), QLatin1StringView("if"),
        QLatin1StringView("use"),      QLatin1StringView("backup"),  QLatin1StringView("restore"),
        QLatin1StringView("exec"),     QLatin1StringView("execute"), QLatin1StringView("dbcc"),
        QLatin1StringView("set"),      QLatin1StringView("declare"), QLatin1StringView("begin"),
        QLatin1StringView("commit"),   QLatin1StringView("rollback"), QLatin1StringView("kill"),
    };
    if (t.kind != TsqlToken::Kind::Word)
        return false;
    for (QLatin1StringView w : words) {
        if (isKeyword(t.text, w))
            return true;
    }
    return false;
}

// A line that holds only "GO" (any case) ends a batch.
bool isGoLine(const QList<TsqlToken> &tokens, int i)
{
    if (!tokens.at(i).isWord(QLatin1StringView("go")) || tokens.at(i).depth != 0)
        return false;
    auto lineBreakOrEdge = [&](int j, int step) {
        for (; j >= 0 && j < tokens.size(); j += step) {
            const TsqlToken &t = tokens.at(j);
            if (!t.isSpace())
                return false;
            if (t.text.contains(u'\n'))
                return true;
        }
        return true;
    };
    return lineBreakOrEdge(i - 1, -1) && lineBreakOrEdge(i + 1, 1);
}

// What the statement being collected has seen, to tell its own parts from the start of the next.
struct StatementState
{
    QStringView head;          // first keyword of the statement (of the guarded one after IF)
    bool waitingForGuarded = false; // an IF whose statement has not begun
    bool hasQuery = false;     // an INSERT or CREATE ... AS that has its query
    bool sawAs = false;        // CREATE ... AS

    void start(const TsqlToken &t)
    {
        head = t.text;
        waitingForGuarded = t.isWord(QLatin1StringView("if"));
        hasQuery = false;
        sawAs = false;
    }
    bool headIs(QLatin1StringView word) const { return isKeyword(head, word); }

    // Whether keyword t, at depth 0, continues the statement rather than starting the next one.
    bool continues(const TsqlToken &t, const TsqlToken *previous, const TsqlToken *following)
    {
        if (waitingForGuarded) {
            start(t);
            return true;
        }
        if (previous) {
            static const QLatin1StringView joiners[] = {
                QLatin1StringView("union"), QLatin1StringView("all"), QLatin1StringView("except"),
                QLatin1StringView("intersect"), QLatin1StringView("with"),
                QLatin1StringView("else"),
            };
            for (QLatin1StringView w : joiners) {
                if (previous->isWord(w)) {
                    if (w == QLatin1StringView("else"))
                        start(t);
                    return true;
                }
            }
        }
        // CREATE INDEX | TABLE | VIEW IF NOT EXISTS, DROP ... IF EXISTS: SQLite's own guard words
        if (previous && t.isWord(QLatin1StringView("if"))
            && (previous->isWord(QLatin1StringView("index")) || previous->isWord(QLatin1StringView("table"))
                || previous->isWord(QLatin1StringView("view")) || previous->isWord(QLatin1StringView("trigger"))))
            return true;
        // WITH [RECURSIVE] name AS (...) SELECT | INSERT | UPDATE | DELETE
        if (headIs(QLatin1StringView("with")) && !hasQuery) {
            hasQuery = true;
            return true;
        }
        // ON DELETE / ON UPDATE of a foreign key
        if (previous && previous->isWord(QLatin1StringView("on"))
            && (t.isWord(QLatin1StringView("delete")) || t.isWord(QLatin1StringView("update"))))
            return true;
        const bool isSelect = t.isWord(QLatin1StringView("select"));
        if (headIs(QLatin1StringView("insert")) && !hasQuery
            && (isSelect || t.isWord(QLatin1StringView("exec")) || t.isWord(QLatin1StringView("execute")))) {
            hasQuery = true;
            return true;
        }
        if (headIs(QLatin1StringView("create")) && sawAs && !hasQuery && isSelect) {
            hasQuery = true;
            return true;
        }
        if (t.isWord(QLatin1StringView("set")) && (headIs(QLatin1StringView("update")) || headIs(QLatin1StringView("alter"))))
            return true;
        // ALTER TABLE t ALTER COLUMN c ..., ALTER TABLE t DROP COLUMN c
        if (headIs(QLatin1StringView("alter")) && following
            && (following->isWord(QLatin1StringView("column")) || following->isWord(QLatin1StringView("constraint"))))
            return true;
        return false;
    }
};

const TsqlToken *following(const QList<TsqlToken> &tokens, int i)
{
    for (++i; i < tokens.size(); ++i) {
        if (!tokens.at(i).isSpace())
            return &tokens.at(i);
    }
    return nullptr;
}

// The statement of tokens [begin, end), trimmed as a text would be, its tokens moved onto its own
// text: they are what reading that text alone would give, since a statement starts where no
// parenthesis is open and trimming removes only blanks.
void appendStatement(const QString &text, const QList<TsqlToken> &tokens, int begin, int end, QList<TsqlStatement> &out)
{
    if (begin >= end)
        return;
    const QChar *base = text.constData();
    qsizetype from = tokens.at(begin).text.data() - base;
    qsizetype to = tokens.at(end - 1).text.data() + tokens.at(end - 1).text.size() - base;
    while (from < to && text.at(from).isSpace())
        ++from;
    while (to > from && text.at(to - 1).isSpace())
        --to;
    if (from == to)
        return;
    auto startOf = [&](int i) { return tokens.at(i).text.data() - base; };
    while (startOf(begin) + tokens.at(begin).text.size() <= from)
        ++begin;
    while (startOf(end - 1) >= to)
        --end;
    if (from == 0 && to == text.size() && begin == 0 && end == tokens.size()) {
        out.append(TsqlStatement(text, tokens)); // the whole text: shared, not copied
        return;
    }
    const QString own = (from == 0 && to == text.size()) ? text : text.mid(from, to - from);
    QList<TsqlToken> part;
    part.reserve(end - begin);
    for (int i = begin; i < end; ++i) {
        TsqlToken token = tokens.at(i);
        const qsizetype start = startOf(i);
        token.text = QStringView(own.constData() + (start - from), qMin(token.text.size(), to - start));
        if (token.match >= 0)
            token.match = (token.match >= begin && token.match < end) ? token.match - begin : -1;
        part.append(std::move(token));
    }
    out.append(TsqlStatement(own, std::move(part)));
}

} // namespace

TsqlStatement::TsqlStatement(const QString &text) : m_text(text), m_tokens(TsqlLexer::tokenize(m_text)) {}

QList<TsqlStatement> splitRequest(const QString &text)
{
    const QList<TsqlToken> tokens = TsqlLexer::tokenize(text);
    QList<TsqlStatement> statements;
    int begin = 0;
    auto emit = [&](int end) { appendStatement(text, tokens, begin, end, statements); };
    StatementState state;
    const TsqlToken *previous = nullptr; // last token that is not blank
    bool empty = true;                   // no token of the current statement yet
    for (int i = 0; i < tokens.size(); ++i) {
        const TsqlToken &t = tokens.at(i);
        if (t.isSpace())
            continue;
        if (t.depth == 0 && (t.isSymbol(u';') || isGoLine(tokens, i))) {
            emit(i);
            begin = i + 1;
            empty = true;
            previous = nullptr;
            continue;
        }
        if (t.depth == 0 && empty && t.isWord(QLatin1StringView("with"))) {
            state.start(t); // a common table expression before its statement
        } else if (t.depth == 0 && isStartKeyword(t)) {
            if (empty) {
                state.start(t);
            } else if (!state.continues(t, previous, following(tokens, i))) {
                emit(i);
                begin = i;
                state.start(t);
            }
        } else if (t.depth == 0 && t.isWord(QLatin1StringView("values")) && state.headIs(QLatin1StringView("insert"))) {
            state.hasQuery = true;
        } else if (t.depth == 0 && t.isWord(QLatin1StringView("as")) && state.headIs(QLatin1StringView("create"))) {
            state.sawAs = true;
        }
        empty = false;
        previous = &t;
    }
    emit(int(tokens.size()));
    return statements;
}

QStringList splitStatements(const QString &text)
{
    QStringList texts;
    for (const TsqlStatement &statement : splitRequest(text))
        texts.append(statement.text());
    return texts;
}

} // namespace qwn
