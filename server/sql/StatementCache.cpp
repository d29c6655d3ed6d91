/*
 * Keeps a session's prepared SQLite statements and its translation templates in two lists, most
 * recently used first, each with a hash from key to list position. Every kept byte is counted in
 * the session (m_bytes) and in process-wide atomics that all caches share. A statement leaves the
 * cache while it runs (take) and returns afterwards (giveBack). clear finalizes what is kept and
 * bumps the epoch, so statements still out are finalized when they come back. Room is made by
 * dropping the oldest statements first and only then the oldest shapes, and translation bytes are
 * also given back to sqliteheap as they go.
 */
#include "server/sql/StatementCache.h"

#include "server/sql/SqliteHeap.h"

#include <sqlite3.h>

#include <algorithm>

#include <atomic>

namespace qwn {

namespace {

// Sum of m_bytes over all caches, kept up by account(); relaxed atomics give a running total only,
// with no ordering against other memory.
std::atomic<qint64> g_processBytes{0};
std::atomic<qint64> g_processLimit{128ll * 1024 * 1024};
std::atomic<int> g_keeping{0}; // caches that keep something

// Estimated memory of a QString: two bytes per UTF-16 unit plus 32 for its header, so a key of 100
// units counts as 232.
qint64 textBytes(const QString &text)
{
    return qint64(text.size()) * 2 + 32;
}

} // namespace

qint64 StatementCache::sessionLimit()
{
    // With no cache keeping, the divisor is one. Example: the default 128 MiB shared by 100
    // keeping caches gives about 1.28 MiB, which stands; shared by 1000 it gives about 131 KB,
    // raised to kLeastBytes. The shares can thus add up to more than the process limit, which
    // makeRoom checks on its own.
    const qint64 share = g_processLimit.load(std::memory_order_relaxed) / std::max(1, g_keeping.load(std::memory_order_relaxed));
    return std::clamp(share, kLeastBytes, kMostBytes);
}

StatementCache::~StatementCache()
{
    clear();
}

qint64 StatementCache::processBytes()
{
    return g_processBytes.load(std::memory_order_relaxed);
}

void StatementCache::setProcessLimit(qint64 bytes)
{
    g_processLimit.store(bytes, std::memory_order_relaxed);
}

void StatementCache::account(qint64 bytes)
{
    // A cache counts once in g_keeping however much it holds: up when m_bytes turns positive, down
    // when it falls back to zero or below.
    const bool before = m_bytes > 0;
    m_bytes += bytes;
    g_processBytes.fetch_add(bytes, std::memory_order_relaxed);
    if (before != (m_bytes > 0))
        g_keeping.fetch_add(before ? -1 : 1, std::memory_order_relaxed);
}

// The translations are the process's memory, which SQLite's heap limit does not see by itself:
// the caller has held what it adds (sqliteheap::hold), and what goes is given back here.
void StatementCache::accountTranslations(qint64 bytes)
{
    m_translationBytes += bytes;
    // Only amounts that go are released to sqliteheap here; amounts added were held by the caller
    // beforehand.
    if (bytes < 0)
        sqliteheap::release(-bytes);
    account(bytes);
}

int StatementCache::translations() const
{
    int count = 0;
    for (const Shape &shape : m_shapes)
        count += int(shape.translations.size());
    return count;
}

void StatementCache::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled)
        clear();
}

void StatementCache::sync(quint64 schemaGeneration, bool changedBySession)
{
    if (schemaGeneration == m_schemaGeneration && !changedBySession)
        return;
    clear();
    m_schemaGeneration = schemaGeneration;
}

void StatementCache::clear()
{
    for (Prepared &p : m_statements)
        sqlite3_finalize(p.stmt);
    m_statements.clear();
    m_statementIndex.clear();
    m_shapes.clear();
    m_shapeIndex.clear();
    // Translation bytes go back to SQLite's heap count, then account(-m_bytes) zeroes the session
    // and takes its share out of the process total, for statements and translations alike.
    sqliteheap::release(m_translationBytes);
    m_translationBytes = 0;
    account(-m_bytes);
    m_literalsAllowed.reset();
    // Statements taken out meanwhile come back to a cache that no longer holds their schema.
    ++m_epoch;
}

std::optional<TsqlTranslator::Result> StatementCache::translation(const StatementShape &shape)
{
    const auto found = m_shapeIndex.constFind(shape.key);
    if (found == m_shapeIndex.cend())
        return std::nullopt;
    std::list<TranslationTemplate> &translations = (*found)->translations;
    // The first template whose facts hold for these literals wins; with none the caller translates
    // afresh.
    for (auto it = translations.begin(); it != translations.end(); ++it) {
        if (!it->holdsFor(shape))
            continue;
        // splice relinks nodes without invalidating iterators, so every index entry stays valid
        // while the shape and the matching template move to the front.
        m_shapes.splice(m_shapes.begin(), m_shapes, *found);
        translations.splice(translations.begin(), translations, it);
        return translations.front().fill(shape);
    }
    return std::nullopt;
}

void StatementCache::keepTranslation(const StatementShape &shape, TranslationTemplate translated)
{
    if (!m_enabled)
        return;
    // The 64 on top of the template's estimate is subtracted again when the template is dropped,
    // so a shape's bytes always equal what was added.
    const qint64 bytes = translated.bytes() + 64;
    auto found = m_shapeIndex.find(shape.key);
    if (found == m_shapeIndex.end()) {
        // At the shape limit the oldest goes before room is made, even if the new shape then does
        // not fit.
        if (int(m_shapes.size()) >= kMostShapes)
            dropOldestShape();
        // makeRoom runs before hold, so that dropping old entries frees both the session's share
        // and SQLite's heap count first; the key's text is counted with the first template.
        if (!makeRoom(bytes + textBytes(shape.key)) || !sqliteheap::hold(bytes + textBytes(shape.key)))
            return;
        m_shapes.push_front({shape.key, {}, textBytes(shape.key)});
        try {
            found = m_shapeIndex.insert(shape.key, m_shapes.begin());
        } catch (...) {
            m_shapes.pop_front();
            sqliteheap::release(bytes + textBytes(shape.key));
            throw;
        }
        // Only the key's part is recorded now; the template's bytes are added below, so the single
        // hold above is accounted in two steps.
        accountTranslations(textBytes(shape.key));
    } else {
        m_shapes.splice(m_shapes.begin(), m_shapes, *found);
        // The shape is at the front, so makeRoom reaches it last anyway; keep stops it from
        // dropping the shape when it is the only one left.
        if (!makeRoom(bytes, &m_shapes.front()) || !sqliteheap::hold(bytes))
            return;
    }
    Shape &kept = m_shapes.front();
    // At the limit, the least recently used template, at the back, goes; its bytes leave the shape
    // and SQLite's heap count.
    if (int(kept.translations.size()) >= kMostTranslationsOfAShape) {
        const qint64 dropped = kept.translations.back().bytes() + 64;
        kept.translations.pop_back();
        kept.bytes -= dropped;
        accountTranslations(-dropped);
    }
    kept.translations.push_front(std::move(translated));
    kept.bytes += bytes;
    accountTranslations(bytes);
}

std::optional<StatementCache::Prepared> StatementCache::take(const QByteArray &key, const Grant &grant)
{
    const auto found = m_statementIndex.find(key);
    if (found == m_statementIndex.end())
        return std::nullopt;
    // While the statement runs, neither the entry nor its bytes are in the cache. One prepared
    // under another grant is finalized, so the caller prepares again and the authorizer decides
    // again.
    Prepared prepared = std::move(**found);
    m_statements.erase(*found);
    m_statementIndex.erase(found);
    account(-prepared.bytes);
    if (prepared.grant == grant)
        return prepared;
    sqlite3_finalize(prepared.stmt);
    return std::nullopt;
}

void StatementCache::giveBack(Prepared &&prepared)
{
    // An older epoch means the cache was emptied after the statement was prepared. A key already
    // kept means another copy came back first, and that one stays.
    if (!m_enabled || prepared.epoch != m_epoch || m_statementIndex.contains(prepared.key)) {
        sqlite3_finalize(prepared.stmt);
        return;
    }
    // What SQLite holds for the statement, and its key twice (here and inside the statement);
    // reckoned once, when it is first kept.
    if (prepared.bytes == 0)
        prepared.bytes = sqlite3_stmt_status(prepared.stmt, SQLITE_STMTSTATUS_MEMUSED, 0) + 2 * qint64(prepared.key.size()) + 64;
    if (int(m_statements.size()) >= kMostStatements)
        dropOldestStatement();
    if (!makeRoom(prepared.bytes)) {
        sqlite3_finalize(prepared.stmt);
        return;
    }
    m_statements.push_front(std::move(prepared));
    try {
        m_statementIndex.insert(m_statements.front().key, m_statements.begin());
    } catch (...) {
        prepared = std::move(m_statements.front()); // back to the caller, who finalizes it
        m_statements.pop_front();
        throw;
    }
    // Counted only once both the list and the index hold the entry.
    account(m_statements.front().bytes);
}

bool StatementCache::makeRoom(qint64 bytes, const Shape *keep)
{
    const qint64 limit = sessionLimit();
    const auto fits = [&] {
        return m_bytes + bytes <= limit && g_processBytes.load(std::memory_order_relaxed) + bytes <= g_processLimit.load(std::memory_order_relaxed);
    };
    // Every statement goes before any shape; the loop stops when the bytes fit or only keep, or
    // nothing, is left. Example: at 1.9 MiB of a 2 MiB share, adding 200 KiB drops the oldest
    // statements until at most 1.8 MiB remains.
    while (!fits() && (!m_statements.empty() || (!m_shapes.empty() && &m_shapes.back() != keep))) {
        if (!m_statements.empty())
            dropOldestStatement();
        else
            dropOldestShape();
    }
    return fits();
}

void StatementCache::dropOldestStatement()
{
    Prepared &oldest = m_statements.back();
    // The index entry goes first, because oldest.key lives in the node that pop_back destroys.
    m_statementIndex.remove(oldest.key);
    account(-oldest.bytes);
    sqlite3_finalize(oldest.stmt);
    m_statements.pop_back();
}

void StatementCache::dropOldestShape()
{
    Shape &oldest = m_shapes.back();
    m_shapeIndex.remove(oldest.key);
    // Releases the shape's key and all its templates at once: from the session, the process total
    // and SQLite's heap count.
    accountTranslations(-oldest.bytes);
    m_shapes.pop_back();
}

} // namespace qwn
