#include "server/sql/SchemaCache.h"

#include <sqlite3.h>

namespace qwn {

namespace {

QString columnText(sqlite3_stmt *stmt, int c)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
    // A NULL column gives a null QString; the byte count sets the text's length from SQLite rather
    // than from a terminating zero.
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt, c)) : QString();
}

void bindText(sqlite3_stmt *stmt, int i, QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, as utf8 is freed when this returns.
    sqlite3_bind_text(stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

} // namespace

const SchemaCache::Column *SchemaCache::Table::column(QStringView name) const
{
    // Returns the first column whose name matches, ignoring case as SQLite does, or nullptr when
    // none matches.
    for (const Column &c : columns) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

SchemaCache::SchemaCache(sqlite3 *db)
{
    setDatabase(db);
}

SchemaCache::~SchemaCache()
{
    setDatabase(nullptr);
}

void SchemaCache::setDatabase(sqlite3 *db)
{
    // The kept statement belongs to the old connection, so it is finalized before the pointer
    // changes; the destructor passes nullptr for the same reason.
    if (m_version)
        sqlite3_finalize(m_version);
    m_version = nullptr;
    m_db = db;
    clear();
}

void SchemaCache::clear()
{
    m_tables.clear();
    // With -1, hasVersion is false, so a caller reads the version again before it relies on the
    // cache.
    m_schemaVersion = -1;
    ++m_generation;
}

bool SchemaCache::refresh()
{
    if (!m_db)
        return false;
    if (!m_version && sqlite3_prepare_v2(m_db, "PRAGMA schema_version", -1, &m_version, nullptr) != SQLITE_OK)
        return false;
    qint64 version = -1;
    if (sqlite3_step(m_version) == SQLITE_ROW)
        version = sqlite3_column_int64(m_version, 0);
    // The reset ends the statement's read and lets the next call step it again.
    sqlite3_reset(m_version);
    if (version == m_schemaVersion)
        return false;
    m_tables.clear();
    m_schemaVersion = version;
    ++m_generation;
    return true;
}

SchemaCache::ColumnKind SchemaCache::kindOf(QStringView declaredType)
{
    if (declaredType.isEmpty())
        return ColumnKind::Other;
    auto has = [&](const char16_t *part) { return declaredType.contains(QStringView(part), Qt::CaseInsensitive); };
    // Date is tried first, so "datetime" is a Date. "point" holds "int" and counts as a Number. An
    // empty type is Other.
    if (has(u"date"))
        return ColumnKind::Date;
    if (has(u"int") || has(u"real") || has(u"floa") || has(u"doub") || has(u"money") || has(u"decimal")
        || has(u"numeric") || has(u"bit"))
        return ColumnKind::Number;
    if (has(u"char") || has(u"text") || has(u"clob"))
        return ColumnKind::Text;
    return ColumnKind::Other;
}

const SchemaCache::Table &SchemaCache::table(QStringView name, QStringView schema)
{
    // Only main's tables are covered by the schema version that refresh compares.
    if (schema.compare(u"main", Qt::CaseInsensitive) != 0)
        ++m_liveReadings;
    const QString key = (schema.toString() + QLatin1Char('.') + name.toString()).toLower();
    auto it = m_tables.find(key);
    // A name that does not exist is cached too, as an empty Table, until the next drop.
    if (it != m_tables.end())
        return *it;
    Table table;
    if (m_db) {
        // The schema name is one of ours ("main" or "master"), never the client's text.
        const QByteArray sql = "SELECT name, type, pk FROM pragma_table_info(?1, ?2)";
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
            bindText(stmt, 1, name);
            bindText(stmt, 2, schema);
            int keyColumns = 0;
            int integerKey = -1;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                Column column;
                column.name = columnText(stmt, 0);
                const QString type = columnText(stmt, 1);
                column.kind = kindOf(type);
                // pk is the column's place in the primary key, or 0 when the column is not part of
                // it.
                if (sqlite3_column_int(stmt, 2) > 0) {
                    ++keyColumns;
                    if (type.compare(QLatin1StringView("integer"), Qt::CaseInsensitive) == 0)
                        integerKey = int(table.columns.size());
                }
                table.columns.append(column);
            }
            sqlite3_finalize(stmt);
            // Only a key of one column declared exactly "integer" sets identityColumn; a key of
            // two columns, or one declared "int", leaves -1.
            if (keyColumns == 1)
                table.identityColumn = integerKey;
        }
        if (table.exists()) {
            // objectType also counts a live reading.
            const QString type = objectType(name, schema);
            table.isView = type == QLatin1StringView("view");
            table.name = name.toString();
            table.keepsIdentity = definition(name, schema).contains(QLatin1StringView(kKeepsIdentityMarker), Qt::CaseInsensitive);
        }
    }
    return *m_tables.insert(key, table);
}

QString SchemaCache::definition(QStringView name, QStringView schema)
{
    // Any schema but master, temp included, reads main's sqlite_master.
    const QByteArray sql = schema.compare(u"master", Qt::CaseInsensitive) == 0
        ? QByteArray("SELECT sql FROM master.sqlite_master WHERE name = ?1 COLLATE NOCASE")
        : QByteArray("SELECT sql FROM main.sqlite_master WHERE name = ?1 COLLATE NOCASE");
    sqlite3_stmt *stmt = nullptr;
    QString text;
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        bindText(stmt, 1, name);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            text = columnText(stmt, 0);
        sqlite3_finalize(stmt);
    }
    return text;
}

QString SchemaCache::objectType(QStringView name, QStringView schema)
{
    // The count rises even when no database is open.
    ++m_liveReadings;
    if (!m_db)
        return QString();
    // The schema name is one of ours, never the client's text.
    const QByteArray sql = schema.compare(u"master", Qt::CaseInsensitive) == 0
        ? QByteArray("SELECT type FROM master.sqlite_master WHERE name = ?1 COLLATE NOCASE")
        : schema.compare(u"temp", Qt::CaseInsensitive) == 0
        ? QByteArray("SELECT type FROM temp.sqlite_master WHERE name = ?1 COLLATE NOCASE")
        : QByteArray("SELECT type FROM main.sqlite_master WHERE name = ?1 COLLATE NOCASE");
    sqlite3_stmt *stmt = nullptr;
    QString type;
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        bindText(stmt, 1, name);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            type = columnText(stmt, 0);
        sqlite3_finalize(stmt);
    }
    return type;
}

} // namespace qwn
