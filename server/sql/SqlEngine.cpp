#include "server/sql/SqlEngine.h"
#include "server/sql/DateText.h"
#include "server/sql/SqlFunctions.h"
#include "server/sql/StatementSplitter.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QVariant>
#include <QScopeGuard>

#include <sqlite3.h>

#include <memory>

namespace qwn {

namespace {

QString lastError(sqlite3 *db)
{
    const int code = sqlite3_extended_errcode(db);
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
        return QStringLiteral("the database is busy: another connection holds it; try again");
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// One stepped row into the result, read where SQLite holds it.
void appendRow(sqlite3_stmt *stmt, int columns, SqlResult &rows)
{
    for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER:
            rows.setInteger(c, sqlite3_column_int64(stmt, c));
            break;
        case SQLITE_FLOAT:
            rows.setFloat(c, sqlite3_column_double(stmt, c));
            break;
        case SQLITE_TEXT: {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
            rows.setText(c, QByteArrayView(text, sqlite3_column_bytes(stmt, c)));
            break;
        }
        case SQLITE_BLOB: {
            const auto *blob = static_cast<const char *>(sqlite3_column_blob(stmt, c));
            rows.setBlob(c, QByteArrayView(blob, sqlite3_column_bytes(stmt, c)));
            break;
        }
        default:
            rows.setNull(c);
        }
    }
    rows.endRow();
}

} // namespace

SqlEngine::SqlEngine() = default;

SqlEngine::~SqlEngine()
{
    close();
}

void SqlEngine::openFile(const QString &path, bool create, const QString &databaseName, const QString &masterPath)
{
    close();
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw SqlError(QStringLiteral("cannot open database %1: %2").arg(path, message), QString());
    }
    m_db = db;
    m_path = path;
    m_databaseName = databaseName.isEmpty() ? QFileInfo(path).completeBaseName() : databaseName;
    m_masterPath = masterPath;
    m_masterAttached = false;
    m_schema.setDatabase(m_db);
    SqlFunctions::registerAll(m_db, &m_databaseName);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    exec("PRAGMA foreign_keys=ON");
    // Sorts and temporary tables of large lists stay in memory.
    exec("PRAGMA temp_store=MEMORY");
    exec(QStringLiteral("PRAGMA cache_size=-%1").arg(m_sizing.cacheKiB).toUtf8().constData());
    exec(QStringLiteral("PRAGMA mmap_size=%1").arg(m_sizing.mmapBytes).toUtf8().constData());
    sqlite3_set_authorizer(m_db, &SqlEngine::authorize, this);
}

int SqlEngine::authorize(void *engine, int action, const char *detail, const char *, const char *, const char *)
{
    if (!static_cast<SqlEngine *>(engine)->m_guardClient)
        return SQLITE_OK;
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_PRAGMA:
        return SQLITE_DENY;
    case SQLITE_FUNCTION:
        return detail && sqlite3_stricmp(detail, "load_extension") == 0 ? SQLITE_DENY : SQLITE_OK;
    default:
        return SQLITE_OK;
    }
}

bool SqlEngine::isMaster() const
{
    return m_databaseName.compare(QLatin1StringView("master"), Qt::CaseInsensitive) == 0;
}

void SqlEngine::close()
{
    if (!m_db)
        return;
    rollbackIfOpen();
    // Statistics for tables whose queries would use them, bounded so that closing stays quick.
    // A connection busy writing elsewhere is not waited for: the statistics can wait for next time.
    sqlite3_busy_timeout(m_db, 0);
    sqlite3_exec(m_db, "PRAGMA analysis_limit=1000; PRAGMA optimize", nullptr, nullptr, nullptr);
    m_schema.setDatabase(nullptr);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_path.clear();
    m_masterAttached = false;
}

void SqlEngine::exec(const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        throw SqlError(message, QString::fromUtf8(sql));
    }
}

void SqlEngine::updateStatistics()
{
    if (!m_db)
        throw SqlError(QStringLiteral("no database is open"), QStringLiteral("ANALYZE"));
    exec("PRAGMA analysis_limit=0");
    exec("ANALYZE");
}

bool SqlEngine::inTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

void SqlEngine::rollbackIfOpen()
{
    if (inTransaction())
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// The client's transaction statements, in SQL Server's words, as SQLite runs them. A transaction
// takes the write lock at its start so that two postings never deadlock half-way.
QString SqlEngine::transactionCommand(const QString &text) const
{
    static const QRegularExpression begin(QStringLiteral("^\\s*BEGIN\\s+TRAN(SACTION)?(\\s+\\w+)?\\s*;?\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression commit(QStringLiteral("^\\s*COMMIT(\\s+TRAN(SACTION)?(\\s+\\w+)?)?\\s*;?\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rollback(QStringLiteral("^\\s*ROLLBACK(\\s+TRAN(SACTION)?(\\s+\\w+)?)?\\s*;?\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (begin.match(text).hasMatch())
        return QStringLiteral("BEGIN IMMEDIATE");
    if (commit.match(text).hasMatch())
        return QStringLiteral("COMMIT");
    if (rollback.match(text).hasMatch())
        return QStringLiteral("ROLLBACK");
    return text;
}

SqlEngine::Outcome SqlEngine::run(const QString &text)
{
    if (!m_db)
        throw SqlError(QStringLiteral("no database is open"), text);
    beginRequest();
    const QStringList statements = splitStatements(text);
    for (const QString &statement : statements)
        check(statement);
    Outcome outcome;
    for (const QString &statement : statements)
        outcome.add(runStatement(statement));
    return outcome;
}

void SqlEngine::beginRequest()
{
    m_variables.clear();
}

// SQL Server reads a whole batch before it runs any of it: a statement it cannot read stops the
// batch before its first statement. Names are resolved only when a statement runs (an earlier
// statement may create the table), so only what cannot be translated or parsed fails here.
void SqlEngine::check(const QString &tsqlStatement)
{
    if (!m_db)
        throw SqlError(QStringLiteral("no database is open"), tsqlStatement);
    if (transactionCommand(tsqlStatement) != tsqlStatement)
        return;
    m_schema.refresh();
    const TsqlTranslator::Result translated = m_translator.translate(tsqlStatement, isMaster(), true);
    for (const QString &sql : translated.sql) {
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, &tail);
        sqlite3_finalize(stmt);
        if (rc == SQLITE_OK)
            continue;
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        if (message.contains(QLatin1StringView("syntax error")) || message.contains(QLatin1StringView("incomplete input"))
            || message.contains(QLatin1StringView("unrecognized token")))
            throw SqlError(message, tsqlStatement);
    }
}

SqlEngine::Outcome SqlEngine::runStatement(const QString &tsqlStatement)
{
    if (!m_db)
        throw SqlError(QStringLiteral("no database is open"), tsqlStatement);
    Outcome outcome;
    const QString transaction = transactionCommand(tsqlStatement);
    if (transaction != tsqlStatement) {
        runSqlite(transaction, tsqlStatement, outcome);
        return outcome;
    }
    m_schema.refresh();
    TsqlTranslator::Result translated = m_translator.translate(tsqlStatement, isMaster());
    if (translated.needsMaster && !m_masterAttached) {
        // Master's tables must be known while the statement is translated.
        attachMaster(tsqlStatement);
        translated = m_translator.translate(tsqlStatement, isMaster());
    }
    for (const auto &[name, type] : translated.declared)
        m_variables.insert(name, Variable{type, QVariant()});
    if (translated.sql.size() == 1 && translated.assignTo.isEmpty()) {
        runSqlite(translated.sql.first(), tsqlStatement, outcome);
        return outcome;
    }
    // Several SQLite statements for one of SQL Server: all or nothing.
    exec("SAVEPOINT qwn_statement");
    try {
        for (const QString &sql : translated.sql)
            runSqlite(sql, tsqlStatement, outcome);
        if (!translated.assignTo.isEmpty())
            assign(translated.assignTo, outcome, tsqlStatement);
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK TO qwn_statement; RELEASE qwn_statement", nullptr, nullptr, nullptr);
        throw;
    }
    exec("RELEASE qwn_statement");
    return outcome;
}

// SET @v = x / SELECT @v = x ...: the variables take the last row's values, as on SQL Server; no
// row leaves them as they were. The rows are not the client's.
void SqlEngine::assign(const QStringList &names, Outcome &outcome, const QString &statement)
{
    const SqlResult rows = std::move(outcome.rows);
    outcome.rows = SqlResult();
    outcome.hasRows = false;
    if (rows.rowCount() == 0)
        return;
    for (qsizetype c = 0; c < names.size() && c < rows.columnCount(); ++c) {
        auto it = m_variables.find(names.at(c));
        if (it == m_variables.end())
            throw SqlError(QStringLiteral("must declare the scalar variable \"%1\"").arg(names.at(c)), statement);
        it->value = Variable::converted(it->type, rows.value(rows.rowCount() - 1, int(c)), statement);
    }
}

// A value as a variable of that SQL Server type holds it.
QVariant SqlEngine::Variable::converted(const QString &type, const QVariant &value, const QString &statement)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    const QString kind = type.section(QLatin1Char('('), 0, 0).trimmed().toLower();
    const SchemaCache::ColumnKind columnKind = SchemaCache::kindOf(kind);
    bool ok = true;
    if (columnKind == SchemaCache::ColumnKind::Date) {
        const std::optional<QString> date = DateText::normalize(value.toString());
        if (!date)
            throw SqlError(QStringLiteral("conversion failed when converting date and/or time from character string '%1'")
                               .arg(value.toString()),
                           statement);
        return *date;
    }
    if (kind.contains(QLatin1StringView("int")) || kind == QLatin1StringView("bit")) {
        const qint64 n = value.typeId() == QMetaType::QString ? value.toString().trimmed().toLongLong(&ok) : qint64(value.toDouble(&ok));
        if (!ok)
            throw SqlError(QStringLiteral("conversion failed when converting the varchar value '%1' to data type int").arg(value.toString()),
                           statement);
        return n;
    }
    if (columnKind == SchemaCache::ColumnKind::Number) {
        const double x = value.toDouble(&ok);
        if (!ok)
            throw SqlError(QStringLiteral("error converting data type varchar to numeric: '%1'").arg(value.toString()), statement);
        return x;
    }
    if (columnKind == SchemaCache::ColumnKind::Text)
        return value.toString();
    return value;
}

// master..x while another database is current: master.db is attached under the name master.
void SqlEngine::attachMaster(const QString &statement)
{
    if (m_masterAttached)
        return;
    if (m_masterPath.isEmpty())
        throw SqlError(QStringLiteral("the master database is not reachable from here"), statement);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(m_db, "ATTACH DATABASE ?1 AS master", -1, &stmt, nullptr);
    const QByteArray path = m_masterPath.toUtf8();
    sqlite3_bind_text(stmt, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw SqlError(lastError(m_db), statement);
    m_masterAttached = true;
    m_schema.clear();
}

// @name in a statement is a parameter of SQLite: the request's variable of that name.
void SqlEngine::bindVariables(sqlite3_stmt *stmt, const QString &statement)
{
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int p = 1; p <= count; ++p) {
        const char *raw = sqlite3_bind_parameter_name(stmt, p);
        const QString name = QString::fromUtf8(raw ? raw : "?").toLower();
        const auto it = m_variables.constFind(name);
        if (it == m_variables.cend()) {
            throw SqlError(QStringLiteral("must declare the scalar variable \"%1\"").arg(name), statement);
        }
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

// Runs SQLite text (normally one statement); a failure names the client's statement.
void SqlEngine::runSqlite(const QString &sql, const QString &statement, Outcome &outcome)
{
    m_guardClient = true;
    const auto unguard = qScopeGuard([this] { m_guardClient = false; });
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = utf8.constData();
    const char *end = tail + utf8.size();
    while (tail < end) {
        sqlite3_stmt *stmt = nullptr;
        const char *next = nullptr;
        if (sqlite3_prepare_v2(m_db, tail, int(end - tail), &stmt, &next) != SQLITE_OK)
            throw SqlError(lastError(m_db), statement);
        tail = next;
        if (!stmt)
            continue; // blanks or a lone ";"
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> owned(stmt, sqlite3_finalize);
        bindVariables(stmt, statement);
        stepStatement(stmt, statement, outcome);
    }
}

// Steps one prepared statement to its end; the rows are gathered as they are stepped.
void SqlEngine::stepStatement(sqlite3_stmt *stmt, const QString &statement, Outcome &outcome)
{
    const int columns = sqlite3_column_count(stmt);
    SqlResult rows;
    for (int c = 0; c < columns; ++c) {
        const char *decl = sqlite3_column_decltype(stmt, c);
        rows.addColumn(QString::fromUtf8(sqlite3_column_name(stmt, c)), decl ? QString::fromUtf8(decl) : QString());
    }
    const qint64 changesBefore = sqlite3_total_changes64(m_db);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        appendRow(stmt, columns, rows);
    if (rc != SQLITE_DONE)
        throw SqlError(lastError(m_db), statement);
    if (columns > 0) {
        outcome.hasRows = true;
        outcome.rows = std::move(rows);
    } else if (!sqlite3_stmt_readonly(stmt)) {
        outcome.rowsAffected += sqlite3_total_changes64(m_db) - changesBefore;
    }
}

} // namespace qwn
