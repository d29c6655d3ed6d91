// How a translated statement is prepared and run: the statements the session keeps, their
// parameters and the request's variables, and the rows read into the answer (SqlEngine.h).

#include "server/sql/SqlEngine.h"
#include "server/sql/LiteralParameters.h"

#include <QScopeGuard>

#include <sqlite3.h>

#include <utility>

namespace qwn {

namespace {

// Nothing but blanks and semicolons from `at` to `end`: no statement follows.
bool onlyBlanks(const char *at, const char *end)
{
    for (; at < end; ++at) {
        if (*at != ';' && *at != ' ' && *at != '\t' && *at != '\n' && *at != '\r')
            return false;
    }
    return true;
}

} // namespace

// A statement while it runs: prepared for this run and finalized after it, or one the session
// keeps, given back reset (no transaction held) and without its values after it.
class SqlEngine::Running
{
public:
    explicit Running(StatementCache &kept) : m_kept(kept) {}
    ~Running()
    {
        if (kept) {
            sqlite3_reset(kept->stmt);
            sqlite3_clear_bindings(kept->stmt);
            sqlite3_stmt *stmt = kept->stmt;
            try {
                m_kept.giveBack(std::move(*kept));
            } catch (...) {
                sqlite3_finalize(stmt); // no memory to keep it: it is prepared again next time
            }
        } else {
            sqlite3_finalize(stmt);
        }
    }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

    sqlite3_stmt *stmt = nullptr;
    std::optional<StatementCache::Prepared> kept;

private:
    StatementCache &m_kept;
};

void SqlEngine::setKeepingStatements(bool keep)
{
    m_kept.setEnabled(keep);
}

// The translation the session keeps for the statement's shape and literals, or a new one, kept
// where it holds for as long as the main schema stays as it is: one that looked up objects by type
// (IF EXISTS guards), temporary or master's tables reads what that schema's version does not tell
// of. A new one is made for its shape, with its literals marked; a statement that the translation
// refuses, or whose marks did not come through, is translated as it stands.
TsqlTranslator::Result SqlEngine::translate(const TsqlStatement &statement)
{
    syncKept();
    const std::optional<StatementShape> shape = m_kept.enabled() ? statementShape(statement) : std::nullopt;
    if (!shape)
        return m_translator.translate(statement, isMaster());
    if (std::optional<TsqlTranslator::Result> kept = m_kept.translation(*shape))
        return std::move(*kept);
    const quint64 live = m_schema.liveReadings();
    std::vector<LiteralFact> facts;
    std::optional<TranslationTemplate> made;
    try {
        const TsqlTranslator::Result marked = m_translator.translateMarked(statement, isMaster(), &facts);
        made = TranslationTemplate::make(marked, std::move(facts), *shape);
    } catch (const SqlError &) {
        // Refused: as it stands, the statement is refused with the words that name its value.
    }
    if (!made)
        return m_translator.translate(statement, isMaster());
    TsqlTranslator::Result translated = made->fill(*shape);
    if (m_schema.liveReadings() == live && !translated.needsMaster)
        m_kept.keepTranslation(*shape, std::move(*made));
    return translated;
}

void SqlEngine::syncKept()
{
    m_kept.sync(m_schema.generation(), std::exchange(m_schemaTouched, false));
}

// Whether an index of the schema matches only the literals written in a statement (on
// expressions, or partial): the plan of a statement with parameters in their place may differ.
bool SqlEngine::schemaMatchesLiterals()
{
    sqlite3_stmt *stmt = nullptr;
    const char *sql = "SELECT sql FROM main.sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                      "UNION ALL SELECT sql FROM temp.sqlite_master WHERE type = 'index' AND sql IS NOT NULL";
    if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return true;
    bool matches = false;
    while (!matches && sqlite3_step(stmt) == SQLITE_ROW)
        matches = indexMatchesLiterals(QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), sqlite3_column_bytes(stmt, 0)));
    sqlite3_finalize(stmt);
    return matches;
}

// Prepares the statement at tail into run, up to *next. A text that is one statement of a kind the
// session keeps (whole) runs as the statement kept for its shape and the same rights, prepared
// now where there is none; its values are bound to it. False on SQLite's error, which the text as
// it stands gives (a shape that SQLite refuses is read again as it stands).
bool SqlEngine::prepareNext(Running &run, const char *tail, const char *end, bool whole, const char **next)
{
    if (whole && m_kept.enabled() && m_keepPrepared) {
        syncKept();
        if (!m_kept.literalsAllowed())
            m_kept.setLiteralsAllowed(!schemaMatchesLiterals());
        const std::optional<ParameterizedStatement> shape = parameterizeLiterals(QByteArrayView(tail, end - tail), *m_kept.literalsAllowed());
        if (shape)
            run.kept = keptStatement(*shape);
        if (run.kept) {
            for (size_t v = 0; v < shape->values.size(); ++v) {
                const ParameterizedStatement::Value &value = shape->values[v];
                const int slot = run.kept->literalSlots[v];
                if (value.isText)
                    sqlite3_bind_text(run.kept->stmt, slot, value.text.constData(), int(value.text.size()), SQLITE_TRANSIENT);
                else
                    sqlite3_bind_int64(run.kept->stmt, slot, value.integer);
            }
            run.stmt = run.kept->stmt;
            *next = end;
            return true;
        }
    }
    return sqlite3_prepare_v2(m_db, tail, int(end - tail), &run.stmt, next) == SQLITE_OK;
}

// The statement kept for this shape under the current rights, or one prepared for it now; nothing
// when SQLite refuses the shape.
std::optional<StatementCache::Prepared> SqlEngine::keptStatement(const ParameterizedStatement &shape)
{
    const StatementCache::Grant grant{m_access, m_trusted, m_guarded};
    if (std::optional<StatementCache::Prepared> kept = m_kept.take(shape.text, grant)) {
        // What the authorizer saw while it was prepared holds for every run.
        m_changesUsers = m_changesUsers || kept->writesUsers;
        return kept;
    }
    StatementCache::Prepared prepared;
    prepared.key = shape.text;
    prepared.grant = grant;
    const bool usersBefore = std::exchange(m_changesUsers, false);
    const int rc = sqlite3_prepare_v3(m_db, shape.text.constData(), int(shape.text.size()), SQLITE_PREPARE_PERSISTENT, &prepared.stmt,
                                      nullptr);
    prepared.writesUsers = m_changesUsers;
    if (rc != SQLITE_OK || !prepared.stmt) {
        sqlite3_finalize(prepared.stmt);
        m_changesUsers = usersBefore;
        m_refusal.clear();
        return std::nullopt;
    }
    m_changesUsers = usersBefore || prepared.writesUsers;
    prepared.epoch = m_kept.epoch();
    for (size_t v = 1; v <= shape.values.size(); ++v)
        prepared.literalSlots.push_back(sqlite3_bind_parameter_index(prepared.stmt, QByteArray(":l" + QByteArray::number(qulonglong(v))).constData()));
    return prepared;
}

// @name in a statement is a parameter of SQLite: the request's variable of that name. With
// literalsBound, the parameters :l1, :l2, ... are values of the text, bound already.
void SqlEngine::bindVariables(sqlite3_stmt *stmt, const QString &statement, bool literalsBound)
{
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int p = 1; p <= count; ++p) {
        const char *raw = sqlite3_bind_parameter_name(stmt, p);
        if (literalsBound && raw && raw[0] == ':')
            continue;
        const QString name = QString::fromUtf8(raw ? raw : "?").toLower();
        const auto it = m_variables.constFind(name);
        if (it == m_variables.cend())
            throw SqlError(QStringLiteral("must declare the scalar variable \"%1\"").arg(name), statement);
        const QVariant &v = it->value;
        if (!v.isValid() || v.isNull()) {
            sqlite3_bind_null(stmt, p);
        } else if (v.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(stmt, p, v.toLongLong());
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(stmt, p, v.toDouble());
        } else {
            const QByteArray utf8 = v.toString().toUtf8();
            sqlite3_bind_text(stmt, p, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
    }
}

// Runs SQLite text (normally one statement); a failure names the client's statement. With
// outdated, the schema's version is compared inside the statement's own transaction: before a
// statement that writes runs, after a reading one has taken its snapshot. A changed schema stops
// the statement before it has changed anything, with outdated set.
void SqlEngine::runSqlite(const QString &sql, const QString &statement, Outcome &outcome, bool *outdated)
{
    m_guardClient = true;
    const auto unguard = qScopeGuard([this] {
        m_guardClient = false;
        // Sessions read their rights again once a change to users and rights is committed.
        if (m_changesUsers && !inTransaction()) {
            m_changesUsers = false;
            usersTablesChanged();
        }
    });
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = utf8.constData();
    const char *end = tail + utf8.size();
    while (tail < end) {
        Running run(m_kept);
        const char *next = nullptr;
        m_refusal.clear();
        if (!prepareNext(run, tail, end, tail == utf8.constData(), &next)) {
            const QString message = m_refusal.isEmpty() ? lastError(m_db) : m_refusal;
            // Perhaps translated for tables that have changed since.
            if (outdated && m_schema.refresh()) {
                *outdated = true;
                return;
            }
            throw SqlError(message, statement);
        }
        tail = next;
        sqlite3_stmt *stmt = run.stmt;
        if (!stmt)
            continue; // blanks or a lone ";"
        bindVariables(stmt, statement, run.kept.has_value());
        const int columns = sqlite3_column_count(stmt);
        SqlResult rows;
        rows.setGrowthCheck([this](qsizetype residentAfter) { holdAnswer(residentAfter); });
        rows.reserveColumns(columns);
        for (int c = 0; c < columns; ++c)
            rows.addColumn(columnText(2 * size_t(c), sqlite3_column_name(stmt, c)),
                           columnText(2 * size_t(c) + 1, sqlite3_column_decltype(stmt, c)));
        const qint64 changesBefore = sqlite3_total_changes64(m_db);
        const bool readOnly = sqlite3_stmt_readonly(stmt);
        const auto stopIfOutdated = [&] {
            if (!outdated || !m_schema.refresh())
                return false;
            *outdated = true;
            return true;
        };
        if (!readOnly && stopIfOutdated())
            return;
        int rc = sqlite3_step(stmt);
        if (readOnly && (rc == SQLITE_ROW || rc == SQLITE_DONE) && stopIfOutdated())
            return;
        outdated = nullptr;
        // The rows go ahead only where they are the answer's: the last statement of the text.
        // They go once there is one more, so an answer of just that many rows goes whole only.
        const qsizetype aheadAt = m_aloneRunning && m_rowsAhead && onlyBlanks(tail, end) ? m_rowsAheadCount + 1 : -1;
        try {
            for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
                appendRow(stmt, columns, rows);
                if (rows.rowCount() == aheadAt)
                    m_rowsAhead(rows);
            }
        } catch (const SqlError &e) {
            throw SqlError(e.message(), statement);
        }
        if (rc != SQLITE_DONE)
            throwStepError(statement);
        if (columns > 0) {
            outcome.hasRows = true;
            outcome.rows = std::move(rows);
        } else if (!readOnly) {
            outcome.rowsAffected += sqlite3_total_changes64(m_db) - changesBefore;
        }
    }
}

} // namespace qwn
