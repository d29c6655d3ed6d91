#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

struct sqlite3;
struct sqlite3_stmt;

namespace qwn {

// What the translation needs to know of the tables and views of one connection: the kind of each
// column (from its declared type) and which objects exist. Read from SQLite on first use and
// forgotten whenever the schema changes, by this connection or another.
class SchemaCache
{
public:
    enum class ColumnKind { Other, Text, Number, Date };
    struct Column
    {
        QString name;
        ColumnKind kind = ColumnKind::Other;
    };
    struct Table
    {
        QString name;
        QList<Column> columns;
        int identityColumn = -1; // the column the database numbers itself, or -1
        bool isView = false;
        bool keepsIdentity = false; // TRUNCATE never restarts its identity (kKeepsIdentityMarker)
        bool exists() const { return !columns.isEmpty(); }
        const Column *column(QStringView name) const;
    };

    explicit SchemaCache(sqlite3 *db = nullptr);
    ~SchemaCache();
    SchemaCache(const SchemaCache &) = delete;
    SchemaCache &operator=(const SchemaCache &) = delete;

    void setDatabase(sqlite3 *db);
    // Forgets everything when the schema changed since the last call, and says so.
    bool refresh();
    // Whether the cache holds a version of the schema to compare with.
    bool hasVersion() const { return m_schemaVersion >= 0; }
    void clear();
    // Counts the times what the cache holds was forgotten: what was read from it holds while
    // this stays the same.
    quint64 generation() const { return m_generation; }
    // Counts the readings that the cache does not hold and that a change of the main schema's
    // version does not tell of: objects looked up by type, and tables of master or temp.
    quint64 liveReadings() const { return m_liveReadings; }
    // The table or view of that name in schema ("main" or an attached "master"); an empty Table
    // when there is none. The reference stays valid until the next refresh.
    const Table &table(QStringView name, QStringView schema = u"main");
    // The type ("table", "view", "index", "trigger") of a named object in "main", "master" or
    // "temp", or empty.
    QString objectType(QStringView name, QStringView schema = u"main");

    // Written as a comment inside CREATE TABLE, it marks a staging table whose identity values
    // live on as keys elsewhere, so that emptying the table never hands them out again.
    static constexpr const char *kKeepsIdentityMarker = "identity kept on truncate";

    static ColumnKind kindOf(QStringView declaredType);

private:
    QString definition(QStringView name, QStringView schema);

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_version = nullptr;
    qint64 m_schemaVersion = -1;
    quint64 m_generation = 0;
    quint64 m_liveReadings = 0;
    QHash<QString, Table> m_tables; // "schema.name" in lower case
};

} // namespace qwn
