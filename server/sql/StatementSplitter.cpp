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
        if (t.text.compare(w, Qt::CaseInsensitive) == 0)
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
    bool headIs(QLatin1StringView word) const { return head.compare(word, Qt::CaseInsensitive) == 0; }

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

} // namespace

QStringList splitStatements(const QString &text)
{
    const QList<TsqlToken> tokens = TsqlLexer::tokenize(text);
    QStringList statements;
    int begin = 0;
    auto emit = [&](int end) {
        const QString statement = TsqlLexer::render(tokens, begin, end).trimmed();
        if (!statement.isEmpty())
            statements.append(statement);
    };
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

} // namespace qwn
