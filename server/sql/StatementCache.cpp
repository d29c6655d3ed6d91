#include "server/sql/StatementCache.h"

#include <sqlite3.h>

#include <atomic>

namespace qwn {

namespace {

std::atomic<qint64> g_processBytes{0};
std::atomic<qint64> g_processLimit{128ll * 1024 * 1024};

qint64 textBytes(const QString &text)
{
    return qint64(text.size()) * 2 + 32;
}

} // namespace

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
    m_bytes += bytes;
    g_processBytes.fetch_add(bytes, std::memory_order_relaxed);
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
    m_translations.clear();
    m_translationIndex.clear();
    account(-m_bytes);
    m_literalsAllowed.reset();
    // Statements taken out meanwhile come back to a cache that no longer holds their schema.
    ++m_epoch;
}

const TsqlTranslator::Result *StatementCache::translation(const QString &text)
{
    const auto found = m_translationIndex.constFind(text);
    if (found == m_translationIndex.cend())
        return nullptr;
    m_translations.splice(m_translations.begin(), m_translations, *found);
    return &m_translations.front().result;
}

void StatementCache::keepTranslation(const QString &text, const TsqlTranslator::Result &translated)
{
    if (!m_enabled || m_translationIndex.contains(text))
        return;
    qint64 bytes = textBytes(text) + 64;
    for (const QString &sql : translated.sql)
        bytes += textBytes(sql);
    if (int(m_translations.size()) >= kMostTranslations)
        dropOldestTranslation();
    if (!makeRoom(bytes))
        return;
    m_translations.push_front({text, translated, bytes});
    try {
        m_translationIndex.insert(text, m_translations.begin());
    } catch (...) {
        m_translations.pop_front();
        throw;
    }
    account(bytes);
}

std::optional<StatementCache::Prepared> StatementCache::take(const QByteArray &key, const Grant &grant)
{
    const auto found = m_statementIndex.find(key);
    if (found == m_statementIndex.end())
        return std::nullopt;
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
    account(m_statements.front().bytes);
}

// Drops the least recently used until `bytes` more fit within the session's share and all
// sessions' limit; false when they do not fit even with nothing kept.
bool StatementCache::makeRoom(qint64 bytes)
{
    const auto fits = [&] {
        return m_bytes + bytes <= kMostBytes && g_processBytes.load(std::memory_order_relaxed) + bytes <= g_processLimit.load(std::memory_order_relaxed);
    };
    while (!fits() && (!m_statements.empty() || !m_translations.empty())) {
        if (!m_statements.empty())
            dropOldestStatement();
        else
            dropOldestTranslation();
    }
    return fits();
}

void StatementCache::dropOldestStatement()
{
    Prepared &oldest = m_statements.back();
    m_statementIndex.remove(oldest.key);
    account(-oldest.bytes);
    sqlite3_finalize(oldest.stmt);
    m_statements.pop_back();
}

void StatementCache::dropOldestTranslation()
{
    Translation &oldest = m_translations.back();
    m_translationIndex.remove(oldest.text);
    account(-oldest.bytes);
    m_translations.pop_back();
}

} // namespace qwn
