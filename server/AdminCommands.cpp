#include "server/AdminCommands.h"
#include "platform/os/AppPath.h"
#include "server/AppServer.h"
#include "server/sql/DatabaseFiles.h"
#include "server/Session.h"
#include "server/StoredProcedures.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

namespace qwn {

namespace {

QRegularExpression commandPattern(const QString &pattern)
{
    return QRegularExpression(QStringLiteral("^\\s*") + pattern + QStringLiteral("\\s*;?\\s*$"),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

// A database name as written: bare or in brackets.
const QString kName = QStringLiteral("(\\[[^\\]]*\\]|[^\\s;(]+)");
// A quoted text, quotes doubled inside.
const QString kQuoted = QStringLiteral("N?'((?:[^']|'')*)'");

QString unquote(const QString &literal)
{
    QString s = literal;
    s.replace(QStringLiteral("''"), QStringLiteral("'"));
    return s;
}

QString stripBrackets(const QString &name)
{
    if (name.size() >= 2 && name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        return name.mid(1, name.size() - 2);
    return name;
}

// The statement's text outside string literals.
QString outsideLiterals(const QString &statement)
{
    static const QRegularExpression literal(QStringLiteral("'(?:[^']|'')*'?"));
    QString s = statement;
    return s.replace(literal, QStringLiteral("''"));
}

// The literal arguments of a procedure call: 'text', N'text', numbers, separated by commas.
QVariantList procedureArguments(const QString &text, const QString &statement)
{
    static const QRegularExpression argument(QStringLiteral("\\G\\s*(?:@\\w+\\s*=\\s*)?(?:") + kQuoted
                                             + QStringLiteral("|([-+]?[0-9]+(?:\\.[0-9]*)?)|(null))\\s*(,|$)"),
                                             QRegularExpression::CaseInsensitiveOption);
    QVariantList args;
    if (text.trimmed().isEmpty())
        return args;
    qsizetype at = 0;
    for (;;) {
        const QRegularExpressionMatch m = argument.match(text, at, QRegularExpression::NormalMatch,
                                                         QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch())
            throw SqlError(QStringLiteral("the arguments of the procedure cannot be read"), statement);
        if (m.capturedStart(1) >= 0)
            args.append(unquote(m.captured(1)));
        else if (m.capturedStart(2) >= 0)
            args.append(m.captured(2).contains(QLatin1Char('.')) ? QVariant(m.captured(2).toDouble())
                                                                 : QVariant(m.captured(2).toLongLong()));
        else
            args.append(QVariant());
        at = m.capturedEnd();
        if (m.captured(4).isEmpty())
            return args;
    }
}

} // namespace

QString AdminCommands::serverPath(const QString &clientPath)
{
    QString path = clientPath.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isRelativePath(path))
        path = appPath() + path;
    return QDir::cleanPath(path);
}

QString AdminCommands::checkedName(const QString &written, const QString &statement) const
{
    const QString name = stripBrackets(written.trimmed());
    if (!AppServer::isValidDatabaseName(name))
        throw SqlError(QStringLiteral("'%1' is not a valid database name").arg(name), statement);
    return name;
}

QString AdminCommands::existingDatabaseFile(const QString &name, const QString &statement) const
{
    const QString file = m_server.databaseFile(name);
    if (!QFileInfo::exists(file))
        throw SqlError(QStringLiteral("database '%1' does not exist").arg(name), statement);
    return file;
}

std::optional<SqlEngine::Outcome> AdminCommands::tryRun(const QString &statement)
{
    static const QRegularExpression use = commandPattern(QStringLiteral("use\\s+(\\[[^\\]]*\\]|.+?)"));
    static const QRegularExpression backup = commandPattern(QStringLiteral("backup\\s+database\\s+") + kName
                                                            + QStringLiteral("\\s+to\\s+disk\\s*=\\s*") + kQuoted
                                                            + QStringLiteral("(?:\\s+with\\s+.*)?"));
    static const QRegularExpression restore = commandPattern(QStringLiteral("restore\\s+database\\s+") + kName
                                                             + QStringLiteral("\\s+from\\s+disk\\s*=\\s*") + kQuoted
                                                             + QStringLiteral("(?:\\s+with\\s+.*)?"));
    static const QRegularExpression create = commandPattern(QStringLiteral("create\\s+database\\s+") + kName
                                                            + QStringLiteral("(?:\\s+on\\b.*)?"));
    static const QRegularExpression drop = commandPattern(QStringLiteral("drop\\s+database\\s+") + kName);
    static const QRegularExpression alter = commandPattern(QStringLiteral("alter\\s+database\\s+") + kName
                                                           + QStringLiteral("\\s+set\\s+(offline|online)(?:\\s+with\\s+rollback\\s+immediate)?"));
    static const QRegularExpression backupLog = commandPattern(QStringLiteral("backup\\s+log\\s+") + kName
                                                               + QStringLiteral("\\s+with\\s+(?:truncate_only|no_log)"));
    static const QRegularExpression shrink = commandPattern(QStringLiteral("dbcc\\s+shrink(?:file|database)\\s*\\(.*\\)"));
    static const QRegularExpression sysfiles = commandPattern(QStringLiteral("select\\s+.*\\bfrom\\s+(?:dbo\\.)?sysfiles\\b.*"));
    static const QRegularExpression exec = commandPattern(QStringLiteral("exec(?:ute)?\\s+(?:\\[?master\\]?\\s*\\.\\s*(?:\\[?dbo\\]?)?\\s*\\.\\s*)?\\[?(\\w+)\\]?(.*)"));
    static const QRegularExpression shell(QStringLiteral("\\bxp_cmdshell\\b"), QRegularExpression::CaseInsensitiveOption);

    if (shell.match(outsideLiterals(statement)).hasMatch())
        throw SqlError(QStringLiteral("operating-system commands are not run by this server"), statement);

    QRegularExpressionMatch m;
    if ((m = use.match(statement)).hasMatch()) {
        m_session.use(checkedName(m.captured(1), statement));
    } else if ((m = backup.match(statement)).hasMatch()) {
        backupDatabase(checkedName(m.captured(1), statement), unquote(m.captured(2)), statement);
    } else if ((m = restore.match(statement)).hasMatch()) {
        restoreDatabase(checkedName(m.captured(1), statement), unquote(m.captured(2)), statement);
    } else if ((m = create.match(statement)).hasMatch()) {
        createDatabase(checkedName(m.captured(1), statement), statement);
    } else if ((m = drop.match(statement)).hasMatch()) {
        dropDatabase(checkedName(m.captured(1), statement), statement);
    } else if ((m = alter.match(statement)).hasMatch()) {
        setOnline(checkedName(m.captured(1), statement), m.captured(2).compare(QLatin1String("online"), Qt::CaseInsensitive) == 0,
                  statement);
    } else if ((m = backupLog.match(statement)).hasMatch()) {
        DatabaseFiles::truncateLog(existingDatabaseFile(checkedName(m.captured(1), statement), statement));
    } else if (shrink.match(statement).hasMatch()) {
        DatabaseFiles::truncateLog(m_session.engine().filePath());
    } else if (sysfiles.match(statement).hasMatch()) {
        return logFiles();
    } else if ((m = exec.match(statement)).hasMatch()) {
        return callProcedure(m.captured(1), m.captured(2), statement);
    } else {
        return std::nullopt;
    }
    return SqlEngine::Outcome();
}

void AdminCommands::backupDatabase(const QString &name, const QString &file, const QString &statement)
{
    const QString source = existingDatabaseFile(name, statement);
    if (m_server.sessions().isOffline(name))
        throw SqlError(QStringLiteral("database '%1' is offline").arg(name), statement);
    try {
        DatabaseFiles::backup(source, serverPath(file));
    } catch (const SqlError &e) {
        throw SqlError(e.message(), statement);
    }
}

void AdminCommands::restoreDatabase(const QString &name, const QString &file, const QString &statement)
{
    if (AppServer::isMaster(name))
        throw SqlError(QStringLiteral("the master database cannot be restored"), statement);
    if (m_session.currentDatabase().compare(name, Qt::CaseInsensitive) == 0)
        throw SqlError(QStringLiteral("database '%1' is in use by this connection").arg(name), statement);
    const QString backupFile = serverPath(file);
    try {
        DatabaseFiles::checkBackup(backupFile); // refuse a stranger's file before ending anyone's work
    } catch (const SqlError &e) {
        throw SqlError(e.message(), statement);
    }
    if (!m_server.sessions().holdExclusive(name))
        throw SqlError(QStringLiteral("database '%1' is being restored or deleted; try again").arg(name), statement);
    const auto release = qScopeGuard([&] { m_server.sessions().releaseExclusive(name); });
    m_server.endSessionsOn(name, &m_session, QStringLiteral("database %1 was restored").arg(name), statement);
    try {
        DatabaseFiles::restore(backupFile, m_server.databaseFile(name));
    } catch (const SqlError &e) {
        throw SqlError(e.message(), statement);
    }
}

void AdminCommands::createDatabase(const QString &name, const QString &statement)
{
    if (AppServer::isMaster(name) || QFileInfo::exists(m_server.databaseFile(name)))
        throw SqlError(QStringLiteral("database '%1' already exists").arg(name), statement);
    try {
        DatabaseFiles::create(m_server.databaseFile(name));
    } catch (const SqlError &e) {
        throw SqlError(e.message(), statement);
    }
    m_server.sessions().forget(name);
}

void AdminCommands::dropDatabase(const QString &name, const QString &statement)
{
    if (AppServer::isMaster(name))
        throw SqlError(QStringLiteral("the master database cannot be dropped"), statement);
    const QString file = existingDatabaseFile(name, statement);
    if (!m_server.sessions().holdExclusive(name))
        throw SqlError(QStringLiteral("database '%1' is being restored or deleted; try again").arg(name), statement);
    const auto release = qScopeGuard([&] { m_server.sessions().releaseExclusive(name); });
    if (m_session.currentDatabase().compare(name, Qt::CaseInsensitive) == 0
        || !m_server.sessions().sessionsOn(name, &m_session).isEmpty())
        throw SqlError(QStringLiteral("database '%1' is in use and cannot be dropped").arg(name), statement);
    try {
        DatabaseFiles::remove(file);
    } catch (const SqlError &e) {
        throw SqlError(e.message(), statement);
    }
    m_server.sessions().forget(name);
}

void AdminCommands::setOnline(const QString &name, bool online, const QString &statement)
{
    if (AppServer::isMaster(name))
        throw SqlError(QStringLiteral("the master database cannot be taken offline"), statement);
    existingDatabaseFile(name, statement);
    if (online) {
        m_server.sessions().setOffline(name, false);
        return;
    }
    if (m_session.currentDatabase().compare(name, Qt::CaseInsensitive) == 0)
        throw SqlError(QStringLiteral("database '%1' is in use by this connection").arg(name), statement);
    m_server.sessions().setOffline(name, true);
    try {
        m_server.endSessionsOn(name, &m_session, QStringLiteral("database %1 was taken offline").arg(name), statement);
    } catch (...) {
        m_server.sessions().setOffline(name, false);
        throw;
    }
}

SqlEngine::Outcome AdminCommands::callProcedure(const QString &name, const QString &arguments, const QString &statement)
{
    // Switches of SQL Server's own log handling: here the log is checkpointed and truncated.
    if (name.compare(QLatin1String("sp_dboption"), Qt::CaseInsensitive) == 0) {
        const QVariantList args = procedureArguments(arguments, statement);
        DatabaseFiles::truncateLog(existingDatabaseFile(checkedName(args.value(0).toString(), statement), statement));
        return {};
    }
    const StoredProcedures::Procedure *procedure = StoredProcedures::instance().find(name);
    if (!procedure)
        throw SqlError(QStringLiteral("could not find stored procedure '%1'").arg(name), statement);
    const QVariantList args = procedureArguments(arguments, statement);
    return (*procedure)(StoredProcedures::Call{m_server, m_session, args});
}

// One row for the log file, as the log clean-up reads it.
SqlEngine::Outcome AdminCommands::logFiles() const
{
    SqlEngine::Outcome outcome;
    outcome.hasRows = true;
    SqlResult &rows = outcome.rows;
    for (const char *column : {"fileid", "groupid", "size", "maxsize", "growth", "status", "perf", "name", "filename"})
        rows.addColumn(QString::fromLatin1(column), QString());
    const QString database = m_session.currentDatabase();
    const QString wal = m_session.engine().filePath() + QStringLiteral("-wal");
    const qint64 pages = (QFileInfo(wal).size() + 8191) / 8192;
    const QVariantList values = {QVariant(qint64(2)),  QVariant(qint64(0)), QVariant(pages),
                                 QVariant(qint64(-1)), QVariant(qint64(10)), QVariant(qint64(0x100042)),
                                 QVariant(qint64(0)),  QVariant(database + QStringLiteral("_log")), QVariant(wal)};
    for (int c = 0; c < values.size(); ++c)
        rows.setValue(c, values.at(c));
    rows.endRow();
    return outcome;
}

} // namespace qwn
