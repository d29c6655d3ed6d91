#pragma once

#include "server/sql/ClientAccess.h"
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
// translated nor prepared again: the translation of each client text (by its exact text), and the
// prepared SQLite statement of each translation (by its text with its values taken out, see
// LiteralParameters.h). Everything kept holds for one schema: the engine tells the cache the
// schema it runs on (sync), and a change of it, or a change of the schema by the session itself,
// empties the cache. A prepared statement holds only for the rights it was prepared under (the
// authorizer decides while a statement is prepared): under other rights it is prepared again.
// Least recently used first out, within a share of SQLite's memory per session and for all
// sessions together (the statements live in SQLite's memory, which the server's heap limit counts;
// the texts are counted with them).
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

    const TsqlTranslator::Result *translation(const QString &text);
    void keepTranslation(const QString &text, const TsqlTranslator::Result &translated);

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
    int translations() const { return int(m_translations.size()); }
    qint64 bytes() const { return m_bytes; }
    // All sessions' caches together, and their limit (a share of SQLite's heap limit).
    static qint64 processBytes();
    static void setProcessLimit(qint64 bytes);

    static constexpr int kMostStatements = 128;
    static constexpr int kMostTranslations = 256;
    static constexpr qint64 kMostBytes = 2 * 1024 * 1024;

private:
    struct Translation
    {
        QString text;
        TsqlTranslator::Result result;
        qint64 bytes = 0;
    };
    bool makeRoom(qint64 bytes);
    void dropOldestStatement();
    void dropOldestTranslation();
    void account(qint64 bytes);

    bool m_enabled = true;
    quint64 m_schemaGeneration = 0;
    quint64 m_epoch = 0;
    std::optional<bool> m_literalsAllowed;
    // Most recently used first.
    std::list<Prepared> m_statements;
    QHash<QByteArray, std::list<Prepared>::iterator> m_statementIndex;
    std::list<Translation> m_translations;
    QHash<QString, std::list<Translation>::iterator> m_translationIndex;
    qint64 m_bytes = 0;
};

} // namespace qwn
