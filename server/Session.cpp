#include "server/Session.h"
#include "server/AdminCommands.h"
#include "server/AppServer.h"
#include "server/DatabaseLoginFile.h"
#include "server/SetObjects.h"
#include "server/UserCheck.h"
#include "server/sql/DatabaseFiles.h"
#include "wire/Logon.h"
#include "wire/Transfer.h"
#include "server/sql/StatementSplitter.h"
#include "wire/Frame.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <new>

namespace qwn {

namespace {

bool isProvider(const QString &name)
{
    static const QStringList providers = {
        QStringLiteral("UserQry"),  QStringLiteral("UsersQuery"), QStringLiteral("CommandQry"),
        QStringLiteral("CommandQuery"), QStringLiteral("TempQry"), QStringLiteral("GetTimeQry"),
    };
    return providers.contains(name, Qt::CaseInsensitive);
}

// The engine's rows as the wire carries them: the same buffers, handed on without a copy.
ResultSet wireResult(SqlResult &&rows)
{
    ResultSet result;
    std::vector<SqlResult::Column> columns = rows.takeColumns();
    std::vector<ValueColumn> cells;
    result.columns.reserve(qsizetype(columns.size()));
    cells.reserve(columns.size());
    for (SqlResult::Column &c : columns) {
        result.columns.append({c.name, c.declaredType});
        cells.push_back(ValueColumn::fromEngineBuffers(std::move(c.types), std::move(c.slots), std::move(c.bytes)));
    }
    result.setColumnData(std::move(cells));
    return result;
}

// The most rows a client may ask to have ahead of an answer: a screen's worth is what it is for.
constexpr quint32 kMostRowsAhead = 1000;

// The first `count` rows of an answer, sent ahead of it: a copy, as the answer goes on growing,
// which holds `held` bytes.
Response rowsAhead(const SqlResult &rows, int count, qint64 *held)
{
    SqlResult copy;
    copy.reserveColumns(rows.columnCount());
    for (int c = 0; c < rows.columnCount(); ++c)
        copy.addColumn(rows.column(c).name, rows.column(c).declaredType);
    for (qsizetype r = 0; r < std::min<qsizetype>(count, rows.rowCount()); ++r) {
        for (int c = 0; c < rows.columnCount(); ++c)
            copy.setValue(c, rows.value(r, c));
        copy.endRow();
    }
    *held = copy.residentBytes();
    Response response;
    response.ahead = true;
    response.hasRows = true;
    response.rows = wireResult(std::move(copy));
    return response;
}

} // namespace

Session::Session(AppServer &server, quint64 id) : m_server(server), m_id(id)
{
    m_engine.setLimits(engineLimits({}));
    try {
        use(QStringLiteral("master"));
    } catch (const SqlError &) {
        // The hello tries again and tells the client why (a full disk, say).
    }
}

SqlEngine::Limits Session::engineLimits(std::function<bool()> clientGone) const
{
    const ServerSettings &s = m_server.settings();
    return {s.statementLimit, std::move(clientGone), kMaxResponseBody, s.textMegabytes << 20, s.sqlMegabytes << 20};
}

void Session::setClientGoneCheck(std::function<bool()> check, std::function<QString()> why)
{
    QMutexLocker lock(&m_mutex);
    m_clientGone = check;
    m_whyGone = std::move(why);
    m_engine.setLimits(engineLimits(std::move(check)));
}

void Session::setPeerAddress(const QString &address)
{
    QMutexLocker lock(&m_mutex);
    m_peerAddress = address;
}

void Session::setLogonGate(LogonGate gate)
{
    QMutexLocker lock(&m_mutex);
    m_logonGate = std::move(gate);
}

std::optional<QString> Session::refusedLogon(const QString &user)
{
    if (!m_logonGate)
        return std::nullopt;
    std::optional<QString> refusal = m_logonGate(user);
    m_gatePassed = m_gatePassed || !refusal;
    return refusal;
}

void Session::answerDelivered()
{
    QMutexLocker lock(&m_mutex);
    m_engine.releaseAnswer();
}

bool Session::endOverdueTransaction(const ServerSettings &limits)
{
    QString reason;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_engine.inTransaction())
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (now - m_transactionBegan >= limits.transactionLimit)
            reason = QStringLiteral("事务持续时间超过服务器的限制，已回滚\nthe transaction was open longer than %1 s ([Limits] "
                                    "TransactionSeconds of server.ini) and was rolled back")
                         .arg(limits.transactionLimit.count());
        else if (now - m_lastWork >= limits.idleTransactionLimit)
            reason = QStringLiteral("事务空闲时间超过服务器的限制，已回滚\nno row was written for %1 s inside the transaction "
                                    "([Limits] IdleTransactionSeconds of server.ini), which was rolled back")
                         .arg(limits.idleTransactionLimit.count());
        else
            return false;
    }
    return end(reason);
}

std::chrono::steady_clock::time_point Session::transactionDeadline(const ServerSettings &limits) const
{
    if (!m_engine.inTransaction())
        return std::chrono::steady_clock::time_point::max();
    return std::min(m_transactionBegan + limits.transactionLimit, m_lastWork + limits.idleTransactionLimit);
}

Session::~Session()
{
    m_server.sessions().remove(this);
    m_engine.close(); // rolls back what the client left open
    m_server.onlineUsers().connectionClosed(m_id);
}

bool Session::end(const QString &reason)
{
    if (!m_mutex.tryLock(10000))
        return false;
    m_engine.close();
    m_database.clear();
    m_export.reset();
    m_import.reset();
    m_server.sessions().leave(this);
    m_endedReason = reason;
    m_mutex.unlock();
    return true;
}

// A request that runs out of memory fails alone; the session and the server go on.
Response Session::handle(const Request &request, const AnswerAhead &ahead)
{
    QMutexLocker lock(&m_mutex);
    try {
        return dispatch(request, ahead);
    } catch (const std::bad_alloc &) {
        m_engine.rollbackIfOpen();
        return Response::failure(QStringLiteral("the server ran out of memory for this request; its transaction was rolled back"));
    }
}

Response Session::dispatch(const Request &request, const AnswerAhead &ahead)
{
    if (!m_endedReason.isEmpty())
        return Response::failure(m_endedReason);
    if (request.kind == Request::Kind::Hello)
        return hello(request);
    if (!m_greeted)
        return Response::failure(QStringLiteral("the client has not named the server it wants"));
    switch (request.kind) {
    case Request::Kind::Open:
    case Request::Kind::Execute:
        return runSql(request, ahead);
    case Request::Kind::Call:
        return callMethod(request);
    default:
        return Response::failure(QStringLiteral("unknown request"));
    }
}

Response Session::hello(const Request &request)
{
    if (request.provider != QLatin1String(kServerName)
        || request.text.compare(QLatin1String(kServerClassId), Qt::CaseInsensitive) != 0) {
        m_greeted = false;
        return Response::failure(QStringLiteral("server %1 %2 is not offered here").arg(request.provider, request.text));
    }
    if (m_database.isEmpty()) {
        try {
            use(QStringLiteral("master"));
        } catch (const SqlError &e) {
            const QString why = m_server.withoutFolders(e.message());
            m_server.log(QStringLiteral("refused the connection from %1 at its hello: the master database cannot be opened: %2")
                             .arg(m_peerAddress.isEmpty() ? QStringLiteral("this computer") : m_peerAddress,
                                  QString(why).replace(QLatin1Char('\n'), QStringLiteral(": "))));
            m_greeted = false;
            return Response::failure(QStringLiteral("服务器暂时不能接受连接：") + why);
        }
    }
    m_greeted = true;
    return Response();
}

// A transaction's clocks: its start, and its last statement that changed a row (a statement that
// does nothing keeps no transaction alive).
void Session::noteTransactionWork(bool inTransactionBefore, bool worked)
{
    const auto now = std::chrono::steady_clock::now();
    if (!inTransactionBefore && m_engine.inTransaction())
        m_transactionBegan = m_lastWork = now;
    else if (worked)
        m_lastWork = now;
}

Response Session::runSql(const Request &request, const AnswerAhead &ahead)
{
    if (!isProvider(request.provider))
        return Response::failure(QStringLiteral("unknown provider %1").arg(request.provider));
    const bool inTransactionBefore = m_engine.inTransaction();
    // A request longer than a statement may be is refused before it is read: reading it costs
    // time and memory in proportion to its length.
    const qint64 longest = m_server.settings().sqlMegabytes << 20;
    if (request.text.size() > longest)
        return Response::failure(QStringLiteral("语句或文本超出服务器的长度限制\na request of %1 characters is longer than a statement "
                                                "may be (%2 bytes, [Limits] SqlMegabytes of server.ini)")
                                     .arg(request.text.size())
                                     .arg(longest));
    try {
        AdminCommands admin(m_server, *this);
        SqlEngine::Outcome outcome;
        // The whole request is read first: a statement that cannot be run stops it before any
        // of it runs. Then statement by statement: administrative commands are the server's
        // own, the rest is the database's; the rows are those of the last statement that
        // returned rows.
        m_engine.beginRequest();
        const QList<TsqlStatement> statements = splitRequest(request.text);
        // A lone statement is read when it runs: nothing runs before it that a failure to read
        // it would have to stop, and a till's lookup is not worth translating and preparing twice.
        // Nor is a posting that is one whole transaction of the database's statements: a failure
        // anywhere in it rolls back all it has done (below).
        if (statements.size() > 1) {
            QList<TsqlStatement> forDatabase;
            bool commands = false;
            for (const TsqlStatement &statement : statements) {
                if (admin.tryRun(statement, true))
                    commands = true;
                else
                    forDatabase.append(statement);
            }
            if (m_engine.isOpen() && (commands || !m_engine.wholeTransaction(statements))) {
                for (const TsqlStatement &statement : std::as_const(forDatabase))
                    m_engine.check(statement);
            }
        }
        // A lone statement of the database's sends its first rows ahead of its answer when the
        // client asked for them; the server's own commands and procedures never do.
        const bool sendsAhead = ahead && request.kind == Request::Kind::Open && request.firstRowsAhead > 0 && statements.size() == 1;
        const int countAhead = int(std::min<quint32>(request.firstRowsAhead, kMostRowsAhead));
        const auto noRowsAhead = qScopeGuard([this] { m_engine.setRowsAhead(0, {}); });
        for (const TsqlStatement &statement : statements) {
            std::optional<SqlEngine::Outcome> done = admin.tryRun(statement);
            if (done) {
                outcome.add(std::move(*done));
                continue;
            }
            allowSql(statement);
            if (sendsAhead)
                m_engine.setRowsAhead(countAhead, [this, &ahead, countAhead](const SqlResult &rows) {
                    // The copy counts in the answers' memory; without room for it, the answer comes whole only.
                    qint64 held = 0;
                    const Response first = rowsAhead(rows, countAhead, &held);
                    if (m_engine.holdAnswerCopy(held))
                        ahead(first);
                });
            outcome.add(m_engine.runStatement(statement));
        }
        noteTransactionWork(inTransactionBefore, outcome.rowsAffected > 0);
        Response response;
        response.rowsAffected = outcome.rowsAffected;
        if (request.kind == Request::Kind::Open && outcome.hasRows) {
            response.hasRows = true;
            response.rows = wireResult(std::move(outcome.rows));
        }
        return response;
    } catch (const SqlError &e) {
        // A request that began a transaction and failed inside it leaves none behind: a posting
        // sent as one request writes all its rows or none.
        if (!inTransactionBefore)
            m_engine.rollbackIfOpen();
        return Response::failure(m_server.withoutFolders(e.fullText()));
    }
}

void Session::use(const QString &name)
{
    const QString statement = QStringLiteral("Use ") + name;
    if (!AppServer::isValidDatabaseName(name))
        throw SqlError(QStringLiteral("'%1' is not a valid database name").arg(name), statement);
    if (m_engine.inTransaction())
        throw SqlError(QStringLiteral("cannot change the database inside a transaction"), statement);
    const QString file = m_server.databaseFile(name);
    if (!AppServer::isMaster(name) && !QFileInfo::exists(file))
        throw SqlError(QStringLiteral("database '%1' does not exist").arg(name), statement);
    const QString current = AppServer::isMaster(name) ? QStringLiteral("master") : name;
    QString why;
    if (!m_server.sessions().enter(this, current, &why))
        throw SqlError(why, statement);
    try {
        m_engine.setSizing(m_server.sizing());
        m_engine.openFile(file, false, current, m_server.databaseFile(QStringLiteral("master")));
    } catch (...) {
        m_database.clear();
        m_server.sessions().leave(this);
        throw;
    }
    m_database = current;
}

void Session::allowSql(const TsqlStatement &tokens)
{
    const QString &statement = tokens.text();
    std::optional<ClientAccess> access = m_logon.accessTo(m_database);
    if (!access)
        throw SqlError(QStringLiteral("尚未登录这个帐套，请先登录\nnot logged on to database '%1': log on first").arg(m_database), statement);
    // Before a logon, the login windows' list of account sets and nothing else, so that no
    // function or expression of a stranger's choosing runs.
    if (access->scope == ClientAccess::Scope::CatalogueOnly && !isCatalogueQuery(tokens))
        throw SqlError(QStringLiteral("登录前只能读取帐套列表\nnot logged on to database '%1': only the list of account sets "
                                      "is read before a logon").arg(m_database),
                       statement);
    if (access->scope == ClientAccess::Scope::AccountSet) {
        const UserCheck::StoredRights rights = storedRights();
        access->usersAndRights = rights.usersWindow;
        access->setSchema = rights.administrator;
        access->setObjects = &setObjectNames();
    }
    m_engine.setClientAccess(*access);
}

// The rights of the session's user in the set, together with those of the administrators whose
// passwords it gave there (the structure upgrade adds missing columns to the users table). They
// are read from the set when the session first needs them, and again only after its logon has
// changed or some session has changed users or rights (or a set was restored).
UserCheck::StoredRights Session::storedRights()
{
    const quint64 version = usersTablesVersion();
    if (!m_usersRight.known || m_usersRight.version != version || m_usersRight.database != m_database) {
        UserCheck::StoredRights granted;
        for (const QString &user : m_logon.usersIn(m_database)) {
            const UserCheck::StoredRights rights = UserCheck::storedRights(m_engine, user);
            granted.usersWindow = granted.usersWindow || rights.usersWindow;
            granted.administrator = granted.administrator || rights.administrator;
        }
        m_usersRight = {true, version, m_database, granted};
    }
    return m_usersRight.granted;
}

namespace {

bool named(const QString &method, const char *name)
{
    return method.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

QString argument(const QStringList &args, int i)
{
    return i < args.size() ? args.at(i) : QString();
}

} // namespace

Response Session::callMethod(const Request &request)
{
    const QString &method = request.provider;
    try {
        if (named(method, LogonMethod::kUserLogon))
            return userLogon(request.args);
        if (named(method, LogonMethod::kCheckUser))
            return checkUser(request.args);
        if (named(method, LogonMethod::kDatabaseLogin))
            return databaseLogin(request.args);
        if (named(method, LogonMethod::kChangePassword))
            return changePassword(request.args);
        if (named(method, LogonMethod::kCheckSystemPassword))
            return checkSystemPassword(request.args);
        if (named(method, TransferMethod::kExport))
            return exportDatabase(request.args);
        if (named(method, TransferMethod::kImport))
            return importDatabase(request);
    } catch (const SqlError &e) {
        return Response::failure(m_server.withoutFolders(e.fullText()));
    }
    // A connection may always drop its own online records; adding one or asking about others
    // needs a logon.
    if (!m_logon.loggedOn() && !named(method, "DelUserLogin"))
        return Response::failure(QStringLiteral("not logged on: %1 needs a logon").arg(method));
    return onlineUserMethod(request);
}

Response Session::userLogon(const QStringList &args)
{
    const QString options = argument(args, 2).toUpper();
    UserCheck::Options checks;
    checks.refuseClosedSet = options.contains(QLatin1Char('C'));
    checks.testPassword = !options.contains(QLatin1Char('P'));
    Response response;
    if (AppServer::isMaster(m_database)) {
        response.outputs = {int(LogonOutcome::NoAccountSet)};
        return response;
    }
    LogonThrottle::Turn turn(m_server.logonThrottle(), logonAttempt(m_database + QLatin1Char('/') + argument(args, 0).trimmed()));
    if (checks.testPassword)
        waitBeforePassword(turn);
    UserCheck check = UserCheck::run(m_engine, m_database, argument(args, 0), argument(args, 1), checks);
    turn.settle(check.outcome);
    if (check.outcome == LogonOutcome::LoggedOn) {
        if (const std::optional<QString> refusal = refusedLogon(m_database + QLatin1Char('/') + check.userId))
            return Response::failure(*refusal);
    }
    response.outputs = {int(check.outcome)};
    if (check.outcome == LogonOutcome::LoggedOn) {
        m_logon.userLoggedOn(m_database, check.userId, check.administrator);
        m_usersRight.known = false;
        response.hasRows = true;
        response.rows = std::move(check.row);
    }
    return response;
}

Response Session::checkUser(const QStringList &args)
{
    Response response;
    if (AppServer::isMaster(m_database)) {
        response.outputs = {int(LogonOutcome::NoAccountSet)};
        return response;
    }
    UserCheck::Options checks;
    checks.order = UserCheck::Order::Credentials;
    LogonThrottle::Turn turn(m_server.logonThrottle(), logonAttempt(m_database + QLatin1Char('/') + argument(args, 0).trimmed()));
    waitBeforePassword(turn);
    const UserCheck check = UserCheck::run(m_engine, m_database, argument(args, 0), argument(args, 1), checks);
    turn.settle(check.outcome);
    // An administrator's password proved before any logon lets the session work in the set (the
    // structure upgrade of the login window): that is a logon too.
    if (check.outcome == LogonOutcome::LoggedOn && !m_gatePassed) {
        if (const std::optional<QString> refusal = refusedLogon(m_database + QLatin1Char('/') + check.userId))
            return Response::failure(*refusal);
    }
    if (check.outcome == LogonOutcome::LoggedOn) {
        m_logon.administratorProved(m_database, check.userId);
        m_usersRight.known = false;
    }
    response.outputs = {int(check.outcome)};
    return response;
}

// The password routine, the one way a user changes its own row: the old password first, then
// the new one written as a hash by the server.
Response Session::changePassword(const QStringList &args)
{
    const QString userId = argument(args, 0).trimmed();
    const std::optional<ClientAccess> access = m_logon.accessTo(m_database);
    if (!access || access->scope == ClientAccess::Scope::CatalogueOnly)
        throw SqlError(QStringLiteral("尚未登录这个帐套，请先登录\nnot logged on to database '%1': log on first").arg(m_database),
                       QLatin1String(LogonMethod::kChangePassword));
    Response response;
    LogonThrottle::Turn turn(m_server.logonThrottle(), logonAttempt(m_database + QLatin1Char('/') + userId));
    waitBeforePassword(turn);
    const LogonOutcome outcome = UserCheck::changePassword(m_engine, userId, argument(args, 1), argument(args, 2));
    turn.settle(outcome);
    response.outputs = {int(outcome)};
    return response;
}

// The purge's check of the set's system password, which no client reads.
Response Session::checkSystemPassword(const QStringList &args)
{
    const std::optional<ClientAccess> access = m_logon.accessTo(m_database);
    if (!access || access->scope == ClientAccess::Scope::CatalogueOnly)
        throw SqlError(QStringLiteral("尚未登录这个帐套，请先登录\nnot logged on to database '%1': log on first").arg(m_database),
                       QLatin1String(LogonMethod::kCheckSystemPassword));
    const bool testPassword = !argument(args, 1).contains(QLatin1Char('P'), Qt::CaseInsensitive);
    LogonThrottle::Turn turn(m_server.logonThrottle(), logonAttempt(m_database + QStringLiteral("/system password")));
    if (testPassword)
        waitBeforePassword(turn);
    const LogonOutcome outcome = UserCheck::checkSystemPassword(m_engine, argument(args, 0), testPassword);
    turn.settle(outcome);
    Response response;
    response.outputs = {int(outcome)};
    return response;
}

LogonThrottle::Attempt Session::logonAttempt(const QString &user) const
{
    return {m_peerAddress, user};
}

// Sleeps out the wait that recent wrong passwords impose before this attempt's password is tested,
// and the turns of the attempts before it; a client that leaves meanwhile takes its attempt along,
// and one whose place before logon went to a newer connection is told which limit took it.
void Session::waitBeforePassword(LogonThrottle::Turn &turn)
{
    const auto owes = [this, &turn](const LogonThrottle::Wait &wait) {
        const LogonThrottle::Attempt &attempt = turn.attempt();
        m_server.log(QStringLiteral("logon of %1 from %2 waits %3 ms after %4 wrong passwords within a minute")
                         .arg(attempt.user, attempt.address.isEmpty() ? QStringLiteral("this computer") : attempt.address)
                         .arg(wait.delay.count())
                         .arg(wait.failures));
    };
    if (!turn.await(m_clientGone, owes)) {
        const QString why = m_whyGone ? m_whyGone() : QString();
        throw SqlError(why.isEmpty() ? QStringLiteral("the client has gone") : why, QString());
    }
}

Response Session::databaseLogin(const QStringList &args)
{
    LogonThrottle::Turn turn(m_server.logonThrottle(), logonAttempt(QStringLiteral("database login ") + argument(args, 0).trimmed()));
    waitBeforePassword(turn);
    const bool accepted = DatabaseLoginFile::verify(m_server.dataFolder(), argument(args, 0), argument(args, 1));
    turn.settle(accepted ? LogonOutcome::LoggedOn : LogonOutcome::WrongPassword);
    if (accepted) {
        if (const std::optional<QString> refusal = refusedLogon(QStringLiteral("database login/") + argument(args, 0).trimmed()))
            return Response::failure(*refusal);
        m_logon.databaseLoginProved();
    }
    Response response;
    response.outputs = {accepted};
    return response;
}

// The set whose users the session's online records name: that of its user logon, whichever set it
// has made current since, so that a "Use" lets no client take or free another set's user; on the
// database login alone, the current set.
QString Session::onlineUsersSet() const
{
    const QString proved = m_logon.userDatabase();
    return proved.isEmpty() ? m_database.toLower() : proved;
}

Response Session::onlineUserMethod(const Request &request)
{
    const QString &method = request.provider;
    const QStringList &args = request.args;
    OnlineUsers &users = m_server.onlineUsers();
    const QString set = onlineUsersSet();
    Response response;
    if (named(method, "AllowLogon")) {
        const bool inUse = users.inUseElsewhere(m_id, set, argument(args, 0));
        response.outputs = {QVariant(!inUse), QVariant(inUse)};
    } else if (named(method, "AddUserLogin")) {
        users.add(m_id, set, argument(args, 0), argument(args, 1), argument(args, 2), argument(args, 3));
    } else if (named(method, "DelUserLogin")) {
        users.remove(m_id, set, argument(args, 0));
    } else if (named(method, "BackupFiles")) {
        // The backup dialogs list these: names relative to the server's backup folder, the
        // current set's own backups where the session may back that set up (every file on the
        // database login).
        const BackupFolder folder = m_server.backupFolder();
        const bool every = m_logon.hasDatabaseLogin();
        const bool ownSet = !AppServer::isMaster(m_database) && m_logon.mayBackUp(m_database);
        const qint32 own = every || !ownSet ? 0 : DatabaseFiles::identity(m_engine.filePath());
        const auto ofOwnSet = [&](const QString &name) { // its header read once, for the mark and the identity
            const QByteArray header = DatabaseFiles::fileHeader(folder.root() + QLatin1Char('/') + name);
            return BackupFolder::isOurBackupHeader(header) && DatabaseFiles::headerIdentity(header) == own;
        };
        for (const QString &name : folder.files()) {
            if (every || (own != 0 && ofOwnSet(name)))
                response.outputs.append(name);
        }
    } else {
        return Response::failure(QStringLiteral("unknown method %1").arg(method));
    }
    return response;
}

} // namespace qwn
