#pragma once

#include "server/sql/ClientAccess.h"
#include "server/sql/TranslationTemplate.h"
#include "server/sql/TsqlTranslator.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <list>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace qwn {

// What one session keeps of the statements it has run, so that a statement sent again is neither
// translated nor prepared again: the translation of each shape of client statement (its text with
// its literals taken out, see TranslationTemplate.h), and the prepared SQLite statement of each
// translation (by its text with its values taken out, see LiteralParameters.h). Everything kept
// holds for one schema: the engine tells the cache the schema it runs on (sync), and a change of
// it, or a change of the schema by the session itself, empties the cache. A prepared statement
// holds only for the rights it was prepared under (the authorizer decides while a statement is
// prepared): under other rights it is prepared again. Least recently used first out, within a
// share per session and a limit for all sessions together, all of it counted in SQLite's heap
// limit: the statements live in SQLite's memory, and the translations, which live in the
// process's, are counted there too.
class StatementCache
{
public:
    StatementCache() = default;
    ~StatementCache();
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    // Off, nothing is kept (and what was is dropped).
    void setEnabled(bool enabled);
    bool enabled() const { return m_enabled; }

    // The schema the statements run on from now: another generation, or a change the session made
    // itself, drops everything kept.
    void sync(quint64 schemaGeneration, bool changedBySession);
    void clear();

    // Whether literals may become parameters on this schema (no index on expressions, no partial
    // index), once the engine has found out; reset by every change of schema.
    std::optional<bool> literalsAllowed() const { return m_literalsAllowed; }
    void setLiteralsAllowed(bool allowed) { m_literalsAllowed = allowed; }

    // The translation kept for the statement's shape that holds for its literals, filled with them.
    std::optional<TsqlTranslator::Result> translation(const StatementShape &shape);
    void keepTranslation(const StatementShape &shape, TranslationTemplate translated);

    // What a prepared statement was prepared under: the authorizer's answers hold for the same only.
    struct Grant
    {
        ClientAccess access;
        bool trusted = false;
        bool guarded = true;
        bool operator==(const Grant &) const = default;
    };
    struct Prepared
    {
        QByteArray key;
        sqlite3_stmt *stmt = nullptr;
        Grant grant;
        bool writesUsers = false;      // the authorizer saw it write users or rights
        std::vector<int> literalSlots; // the parameter of each value taken out, in order
        qint64 bytes = 0;
        quint64 epoch = 0; // the cache's epoch() when it was prepared
    };
    // The statement of this key prepared under this grant, taken out while it runs; nothing when
    // none is kept (one under another grant is finalized).
    std::optional<Prepared> take(const QByteArray &key, const Grant &grant);
    // A statement that has run, reset and its bindings cleared: kept (again) where it fits and
    // holds for the current schema, finalized otherwise.
    void giveBack(Prepared &&prepared);
    // Counts the times the cache was emptied: a statement prepared in an earlier epoch is not kept.
    quint64 epoch() const { return m_epoch; }

    int statements() const { return int(m_statements.size()); }
    // The shapes of statement kept translated, and the translations kept for them.
    int shapes() const { return int(m_shapes.size()); }
    int translations() const;
    qint64 bytes() const { return m_bytes; }
    // All sessions' caches together, and their limit (a share of SQLite's heap limit).
    static qint64 processBytes();
    static void setProcessLimit(qint64 bytes);

    static constexpr int kMostStatements = 128;
    static constexpr int kMostShapes = 256;
    // Translations of one shape whose literals are read (dates, LIKE patterns): the last used.
    static constexpr int kMostTranslationsOfAShape = 8;
    static constexpr qint64 kMostBytes = 2 * 1024 * 1024;
    // What a session keeps when many keep statements: all of them share the process's limit.
    static constexpr qint64 kLeastBytes = 256 * 1024;
    // The most a session keeps now: kMostBytes, less its share of the process's limit when many
    // sessions keep statements (never below kLeastBytes).
    static qint64 sessionLimit();

private:
    struct Shape
    {
        QString key;
        std::list<TranslationTemplate> translations; // the last used first
        qint64 bytes = 0;
    };
    // Drops the least recently used (never `keep`) until `bytes` more fit within the session's
    // share and all sessions' limit; false when they do not fit even so.
    bool makeRoom(qint64 bytes, const Shape *keep = nullptr);
    void dropOldestStatement();
    void dropOldestShape();
    void account(qint64 bytes);
    void accountTranslations(qint64 bytes);

    bool m_enabled = true;
    quint64 m_schemaGeneration = 0;
    quint64 m_epoch = 0;
    std::optional<bool> m_literalsAllowed;
    // Most recently used first.
    std::list<Prepared> m_statements;
    QHash<QByteArray, std::list<Prepared>::iterator> m_statementIndex;
    std::list<Shape> m_shapes;
    QHash<QString, std::list<Shape>::iterator> m_shapeIndex;
    qint64 m_bytes = 0;
    qint64 m_translationBytes = 0; // of m_bytes, the translations' (the process's memory, not SQLite's)
};

} // namespace qwn
