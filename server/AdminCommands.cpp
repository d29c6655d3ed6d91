#include "server/AdminCommands.h"
#include "server/AppServer.h"
#include "server/PrivateFolder.h"
#include "server/sql/DatabaseFiles.h"
#include "server/Session.h"
#include "server/StoredProcedures.h"
#include "wire/BackupName.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cerrno>
#include <optional>

namespace qwn {

namespace {

QString stripBrackets(const QString &name)
{
    if (name.size() >= 2 && name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        return name.mid(1, name.size() - 2);
    return name;
}

// A quoted text, quotes doubled inside.
const QString kQuoted = QStringLiteral("N?'((?:[^']|'')*)'");

// Where a user gives the database login that a refusal asks for.
const QString kWhereDatabaseLogin = QStringLiteral("请在登录窗口的“备份/恢复”中输入数据库登录名和密码");

// A refusal of a backup or a restore as a user reads it: what happened in the system's words
// first (the engine's own message, SQLite's or the system's, under a line of them), never the
// statement.
SqlError inSystemWords(const SqlError &error, bool backup)
{
    const QString message = error.message();
    if (!message.isEmpty() && message.front().unicode() >= 0x3000) // begins in Chinese
        return SqlError(message, QString());
    return SqlError((backup ? QStringLiteral("服务器备份帐套时出错\n") : QStringLiteral("服务器还原帐套时出错\n")) + message, QString());
}

QString unquote(const QString &literal)
{
    QString s = literal;
    s.replace(QStringLiteral("''"), QStringLiteral("'"));
    return s;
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
        throw SqlError(QStringLiteral("帐套数据库%1不存在\ndatabase '%1' does not exist").arg(name), statement);
    return file;
}

namespace {

// The statement's tokens without blanks and comments, as the lexer reads them: a word inside a
// literal or a bracketed name is never taken for a command.
class Words
{
public:
    explicit Words(const TsqlStatement &statement) : m_tokens(statement.tokens())
    {
        for (qsizetype i = 0; i < m_tokens.size(); ++i) {
            if (!m_tokens.at(i).isSpace())
                m_index.append(i);
        }
        if (!m_index.isEmpty() && at(int(m_index.size()) - 1).isSymbol(u';') && at(int(m_index.size()) - 1).depth == 0)
            m_index.removeLast();
    }
    int size() const { return int(m_index.size()); }
    const TsqlToken &at(int i) const { return m_tokens.at(m_index.at(i)); }
    bool word(int i, const char *w) const { return i < size() && at(i).isWord(QLatin1StringView(w)); }
    bool symbol(int i, char16_t c) const { return i < size() && at(i).isSymbol(c); }
    bool name(int i) const { return i < size() && at(i).isName(); }
    bool string(int i) const { return i < size() && at(i).kind == TsqlToken::Kind::String; }
    // The words at from.. are exactly these (case ignored).
    bool are(int from, std::initializer_list<const char *> words) const
    {
        for (const char *w : words) {
            if (!word(from++, w))
                return false;
        }
        return true;
    }
    QString text(int i) const { return at(i).text.toString(); }
    QString literal(int i) const
    {
        QStringView body = at(i).text;
        if (body.front() != u'\'')
            body = body.mid(1);
        return unquote(body.mid(1, body.size() - 2).toString());
    }
    // The statement's text from token i on.
    QString rest(const QString &statement, int i) const
    {
        if (i >= size())
            return QString();
        return statement.mid(at(i).text.data() - statement.constData());
    }

private:
    QList<TsqlToken> m_tokens;
    QList<qsizetype> m_index;
};

[[noreturn]] void malformed(const QString &command, const QString &statement)
{
    throw SqlError(QStringLiteral("incorrect syntax of %1").arg(command), statement);
}

} // namespace

void AdminCommands::requireBackup(const QString &name, const QString &statement) const
{
    if (!m_session.logon().mayBackUp(name))
        throw SqlError(QStringLiteral("备份帐套%1需要登录这个帐套，或者数据库登录：%2\nnot logged on to database '%1': a backup needs a "
                                      "logon there or the database login")
                           .arg(name, kWhereDatabaseLogin),
                       statement);
}

void AdminCommands::requireAdministration(const QString &name, const QString &statement) const
{
    if (!m_session.logon().mayAdminister(name))
        throw SqlError(QStringLiteral("需要这个帐套的管理员，或者数据库登录：%1\nneeds the database login or an administrator of '%2'")
                           .arg(kWhereDatabaseLogin, name),
                       statement);
}

void AdminCommands::requireDatabaseLogin(const QString &statement) const
{
    if (!m_session.logon().hasDatabaseLogin())
        throw SqlError(QStringLiteral("需要数据库登录\nneeds the database login"), statement);
}

// Long but flat: one branch per administrative command, each checking its own form and right,
// so that every command the server runs outside the engine is read in one place.
std::optional<SqlEngine::Outcome> AdminCommands::tryRun(const TsqlStatement &tokens, bool checkOnly)
{
    const QString &statement = tokens.text();
    const Words w(tokens);
    for (int i = 0; i < w.size(); ++i) {
        if (w.at(i).isWord(QLatin1StringView("xp_cmdshell")))
            throw SqlError(QStringLiteral("operating-system commands are not run by this server"), statement);
    }
    if (w.size() == 0)
        return std::nullopt;
    auto nameAt = [&](int i, const char *command) {
        if (!w.name(i))
            malformed(QString::fromLatin1(command), statement);
        return checkedName(w.text(i), statement);
    };
    auto run = [&](auto &&action) -> std::optional<SqlEngine::Outcome> {
        if (!checkOnly)
            action();
        return SqlEngine::Outcome();
    };
    if (w.word(0, "use")) {
        if (w.size() != 2)
            malformed(QStringLiteral("USE"), statement);
        const QString name = nameAt(1, "USE");
        return run([&] { m_session.use(name); });
    }
    if (w.are(0, {"backup", "database"}) || w.are(0, {"restore", "database"})) {
        const bool backup = w.word(0, "backup");
        const QString name = nameAt(2, backup ? "BACKUP DATABASE" : "RESTORE DATABASE");
        if (!w.are(3, {backup ? "to" : "from", "disk"}) || !w.symbol(5, u'=') || !w.string(6) || (w.size() > 7 && !w.word(7, "with")))
            malformed(QString::fromLatin1(backup ? "BACKUP DATABASE" : "RESTORE DATABASE"), statement);
        const QString file = w.literal(6);
        return run([&] {
            try {
                backup ? backupDatabase(name, file, statement) : restoreDatabase(name, file, statement);
            } catch (const SqlError &e) {
                throw inSystemWords(e, backup);
            }
        });
    }
    if (w.are(0, {"create", "database"})) {
        const QString name = nameAt(2, "CREATE DATABASE");
        if (w.size() > 3 && !w.word(3, "on"))
            malformed(QStringLiteral("CREATE DATABASE"), statement);
        return run([&] { createDatabase(name, statement); });
    }
    if (w.are(0, {"drop", "database"})) {
        const QString name = nameAt(2, "DROP DATABASE");
        if (w.size() != 3)
            malformed(QStringLiteral("DROP DATABASE"), statement);
        return run([&] { dropDatabase(name, statement); });
    }
    if (w.are(0, {"alter", "database"})) {
        const QString name = nameAt(2, "ALTER DATABASE");
        const bool online = w.word(4, "online");
        if (!w.word(3, "set") || !(online || w.word(4, "offline"))
            || !(w.size() == 5 || (w.size() == 8 && w.are(5, {"with", "rollback", "immediate"}))))
            malformed(QStringLiteral("ALTER DATABASE"), statement);
        return run([&] { setOnline(name, online, statement); });
    }
    if (w.are(0, {"backup", "log"})) {
        const QString name = nameAt(2, "BACKUP LOG");
        if (w.size() != 5 || !w.word(3, "with") || !(w.word(4, "truncate_only") || w.word(4, "no_log")))
            malformed(QStringLiteral("BACKUP LOG"), statement);
        return run([&] {
            requireAdministration(name, statement);
            DatabaseFiles::truncateLog(existingDatabaseFile(name, statement));
        });
    }
    if (w.word(0, "dbcc") && (w.word(1, "shrinkfile") || w.word(1, "shrinkdatabase")))
        return run([&] {
            requireAdministration(m_session.currentDatabase(), statement);
            DatabaseFiles::truncateLog(m_session.engine().filePath());
        });
    if (w.word(0, "select")) {
        // The log-file listing: sysfiles as the table of the query's own FROM.
        for (int i = 1; i + 1 < w.size(); ++i) {
            if (w.at(i).depth != 0 || !w.word(i, "from"))
                continue;
            int table = i + 1;
            if (w.word(table, "dbo") && w.symbol(table + 1, u'.'))
                table += 2;
            if (w.name(table) && w.at(table).name().compare(u"sysfiles", Qt::CaseInsensitive) == 0)
            {
                if (checkOnly)
                    return SqlEngine::Outcome();
                m_session.allowSql(tokens);
                return logFiles();
            }
            break;
        }
        return std::nullopt;
    }
    if (w.word(0, "exec") || w.word(0, "execute")) {
        int name = 1;
        if (w.name(1) && w.at(1).name().compare(u"master", Qt::CaseInsensitive) == 0 && w.symbol(2, u'.')) {
            name = w.symbol(3, u'.') ? 4 : 5; // master..x, master.dbo.x
            if (name == 5 && !(w.name(3) && w.symbol(4, u'.')))
                malformed(QStringLiteral("EXEC"), statement);
        }
        if (!w.name(name))
            malformed(QStringLiteral("EXEC"), statement);
        const QString procedure = w.at(name).name().toString();
        const QString arguments = w.rest(statement, name + 1);
        if (checkOnly) {
            procedureArguments(arguments, statement);
            return SqlEngine::Outcome();
        }
        return callProcedure(procedure, arguments, tokens);
    }
    return std::nullopt;
}

void AdminCommands::backupDatabase(const QString &name, const QString &file, const QString &statement)
{
    requireBackup(name, statement);
    const QString source = existingDatabaseFile(name, statement);
    if (m_server.sessions().isOffline(name))
        throw SqlError(QStringLiteral("帐套%1已脱机，现在不能备份").arg(name), statement);
    // The names the program gives a set's backups are that set's: another set's backup never takes
    // them, and the set's own replaces whatever backup lies there.
    const QString named = databaseOfBackupName(BackupName::parse(file, m_server.backupFolder().root()).relative);
    const bool ownName = named.compare(name, Qt::CaseInsensitive) == 0;
    if (!named.isEmpty() && !ownName && !AppServer::isMaster(named) && QFileInfo::exists(m_server.databaseFile(named)))
        throw SqlError(QStringLiteral("备份文件名%1是帐套%2的，帐套%3的备份不能使用它，请换一个文件名").arg(file.trimmed(), named, name),
                       statement);
    const qint32 set = DatabaseFiles::ensureIdentity(source);
    const BackupFolder::Target target = m_server.backupFolder().target(file);
    // Any other backup replaces only one of the same set; on the database login, any.
    if (target.replaces && !ownName && !m_session.logon().hasDatabaseLogin()) {
        if (target.replacedIdentity == 0)
            throw SqlError(QStringLiteral("不能覆盖没有帐套标识的旧备份，覆盖它需要数据库登录：%1").arg(kWhereDatabaseLogin), statement);
        if (target.replacedIdentity != set)
            throw SqlError(QStringLiteral("不能覆盖其它帐套的备份，覆盖它需要数据库登录：%1").arg(kWhereDatabaseLogin), statement);
    }
    // Written where no name can lead elsewhere, then put in its place.
    const qint64 setBytes = QFileInfo(source).size() + QFileInfo(source + QStringLiteral("-wal")).size();
    const BackupFolder::WorkFolder work(m_server.backupFolder(), setBytes);
    DatabaseFiles::backup(source, work.file(), DatabaseFiles::Durability::Durable, work.diskFullText());
    QString why;
    if (!target.file->place(work.file(), &why)) {
        // Copied where the name's folder lies on another disk than the work folder.
        throw SqlError((DatabaseFiles::isNoRoom(errno) ? DatabaseFiles::backupDiskFullText() : QStringLiteral("不能把备份文件放进备份文件夹"))
                           + QStringLiteral("\ncannot write the backup file %1: %2").arg(file.trimmed(), why),
                       statement);
    }
}

void AdminCommands::restoreDatabase(const QString &name, const QString &file, const QString &statement)
{
    requireAdministration(name, statement); // before anything is said about the file
    // The template gives any set its first content; a backup goes back into its own set, and
    // into another set only on the database login, as does a file that another user of the
    // computer owns, who could have written into it whatever identity it carries. Whose backup it
    // is can be told only of a backup: any other file's header has a number where a backup's
    // identity stands.
    const bool ownSetOnly = !isAccountSetTemplate(file) && !m_session.logon().hasDatabaseLogin();
    const auto weigh = [&](const QByteArray &header) {
        if (!BackupFolder::isOurBackupHeader(header))
            throw SqlError(DatabaseFiles::notABackupText(file.trimmed()), statement);
        const qint32 owner = DatabaseFiles::headerIdentity(header);
        if (owner == 0)
            throw SqlError(QStringLiteral("这个备份没有帐套标识（以前版本的备份），还原它需要数据库登录：%1\n%2 was made before "
                                          "backups carried their account set's identity: whose it is cannot be told")
                               .arg(kWhereDatabaseLogin, file.trimmed()),
                           statement);
        if (owner != DatabaseFiles::identity(existingDatabaseFile(name, statement)))
            throw SqlError(QStringLiteral("不能用其它帐套的备份还原本帐套，这需要数据库登录：%1\n%2 is a backup of another account "
                                          "set than %3")
                               .arg(kWhereDatabaseLogin, file.trimmed(), name),
                           statement);
    };
    // The name is looked at and opened once: whatever it is afterwards, the file weighed is the file
    // read, once, into a file of the server's own, and the checks below and the restore read the
    // bytes that were copied.
    std::optional<PrivateFolder::File> copy;
    {
        const BackupFolder::Source source(m_server.backupFolder(), file);
        if (ownSetOnly) {
            if (!source.ownedByServer())
                throw SqlError(QStringLiteral("这个备份文件不属于服务器的用户，还原它需要数据库登录：%1\n%2 belongs to another user "
                                              "of the computer than the server's")
                                   .arg(kWhereDatabaseLogin, file.trimmed()),
                               statement);
            weigh(source.header());
        }
        copy.emplace(m_server.dataFolder(), QStringLiteral("restore"), statement);
        source.copyTo(copy->path());
    }
    if (ownSetOnly)
        weigh(DatabaseFiles::fileHeader(copy->path()));
    restoreFromFile(name, copy->path(), file.trimmed(), statement);
}

void AdminCommands::restoreFromFile(const QString &name, const QString &backupFile, const QString &shownName,
                                    const QString &statement, Origin origin)
{
    requireAdministration(name, statement);
    if (AppServer::isMaster(name))
        throw SqlError(QStringLiteral("主数据库不能还原\nthe master database cannot be restored"), statement);
    if (m_session.currentDatabase().compare(name, Qt::CaseInsensitive) == 0)
        throw SqlError(QStringLiteral("这个连接正在使用帐套%1，不能还原它\ndatabase '%1' is in use by this connection").arg(name), statement);
    try {
        DatabaseFiles::checkBackup(backupFile, shownName); // refuse a stranger's file before ending anyone's work
    } catch (const SqlError &e) {
        throw SqlError(e.message(), statement);
    }
    if (!m_server.sessions().holdExclusive(name))
        throw SqlError(QStringLiteral("帐套%1正在被还原或删除，请稍后再试\ndatabase '%1' is being restored or deleted; try again").arg(name),
                       statement);
    const auto release = qScopeGuard([&] { m_server.sessions().releaseExclusive(name); });
    m_server.endSessionsOn(name, &m_session, AppServer::restoredText(name), statement);
    const QString set = m_server.databaseFile(name);
    const qint32 identity = DatabaseFiles::identity(set);
    const qint32 carried = DatabaseFiles::backupIdentity(backupFile);
    try {
        // The file is the server's own and read nowhere else: it becomes the set itself.
        DatabaseFiles::replaceByChecked(backupFile, set);
        // The set stays itself, whatever it was restored from, and one without an identity gets
        // its own; a set copied in from another server moves here with its identity.
        const qint32 kept = origin == Origin::OtherServer && carried != 0 ? carried : identity;
        DatabaseFiles::setIdentity(set, kept);
        if (kept == 0)
            DatabaseFiles::ensureIdentity(set);
    } catch (const SqlError &e) {
        throw SqlError(e.message(), statement);
    }
    usersTablesChanged();
}

void AdminCommands::createDatabase(const QString &name, const QString &statement)
{
    requireDatabaseLogin(statement);
    if (AppServer::isMaster(name) || QFileInfo::exists(m_server.databaseFile(name)))
        throw SqlError(QStringLiteral("database '%1' already exists").arg(name), statement);
    try {
        DatabaseFiles::create(m_server.databaseFile(name));
    } catch (const SqlError &e) {
        throw SqlError(e.message(), statement);
    }
    m_server.sessions().forget(name);
    usersTablesChanged(); // a set of that name is another set now
}

void AdminCommands::dropDatabase(const QString &name, const QString &statement)
{
    requireDatabaseLogin(statement);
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
    usersTablesChanged();
}

void AdminCommands::setOnline(const QString &name, bool online, const QString &statement)
{
    requireAdministration(name, statement);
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
        m_server.endSessionsOn(name, &m_session, AppServer::restoredText(name), statement);
    } catch (...) {
        m_server.sessions().setOffline(name, false);
        throw;
    }
}

SqlEngine::Outcome AdminCommands::callProcedure(const QString &name, const QString &arguments, const TsqlStatement &tokens)
{
    const QString &statement = tokens.text();
    // Switches of SQL Server's own log handling: here the log is checkpointed and truncated.
    if (name.compare(QLatin1String("sp_dboption"), Qt::CaseInsensitive) == 0) {
        const QVariantList args = procedureArguments(arguments, statement);
        const QString database = checkedName(args.value(0).toString(), statement);
        requireAdministration(database, statement);
        DatabaseFiles::truncateLog(existingDatabaseFile(database, statement));
        return {};
    }
    const StoredProcedures::Procedure *procedure = StoredProcedures::instance().find(name);
    if (!procedure)
        throw SqlError(QStringLiteral("could not find stored procedure '%1'").arg(name), statement);
    const QVariantList args = procedureArguments(arguments, statement);
    // Ending other sessions is administration of their set; the rest work in the current set.
    if (name.compare(QLatin1String("killspid"), Qt::CaseInsensitive) == 0)
        requireAdministration(checkedName(args.value(0).toString(), statement), statement);
    else
        m_session.allowSql(tokens);
    return (*procedure)(StoredProcedures::Call{m_server, m_session, args});
}

// One row for the log file, as the log clean-up reads it; the file is named as it lies in the data
// folder, never by the machine's path.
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
                                 QVariant(qint64(0)),  QVariant(database + QStringLiteral("_log")),
                                 QVariant(QFileInfo(wal).fileName())}; // relative to the data folder
    for (int c = 0; c < values.size(); ++c)
        rows.setValue(c, values.at(c));
    rows.endRow();
    return outcome;
}

} // namespace qwn
