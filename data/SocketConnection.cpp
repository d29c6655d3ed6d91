/*
 * Holds the client's one link to the application server. setLocal and setServer only record where
 * to connect; open() builds an in-process or TCP transport from that and sends a hello naming the
 * server and class. Every query, execution and logon call goes through the private send(), which
 * refuses re-entry while rows ahead are being handed over and turns a failed response into
 * DataError. Shared state keeps the session's phase: m_loggedOn and m_databaseLogin are set by the
 * logon calls, and before logon the last "use" statement is remembered so that a dropped
 * connection can be reopened in the same database and the request sent once more.
 */
#include "data/SocketConnection.h"
#include "os/AppPath.h"
#include "os/LargePages.h"
#include "data/DataError.h"
#include "data/InProcessTransport.h"
#include "data/TcpTransport.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>

namespace qwn {

SocketConnection::SocketConnection() = default;

// Closes the transport through its own close() before the unique_ptr releases it.
SocketConnection::~SocketConnection()
{
    close();
}

// Takes effect only at the next open(); a live transport keeps its old target until then.
void SocketConnection::setLocal(const QString &dataFolder)
{
    m_local = true;
    m_dataFolder = dataFolder;
}

void SocketConnection::setServer(const QString &host, quint16 port)
{
    m_local = false;
    m_host = host;
    m_port = port;
}

void SocketConnection::open()
{
    // Any live transport is closed first, so calling open() twice replaces the connection rather
    // than leaving two.
    close();
    // A new connection starts unlogged and with no database login. The remembered "use" is cleared
    // too, which is why reopenBeforeLogon copies it before calling open().
    m_loggedOn = false;
    m_databaseLogin = false;
    m_useBeforeLogon.clear();
    keepFreedBlocksForReuse(); // a list opened again reuses the memory of the one it replaces
    if (m_local)
        m_transport = std::make_unique<InProcessTransport>(m_dataFolder.isEmpty() ? appPath() + QStringLiteral("Data")
                                                                                   : m_dataFolder);
    else
        m_transport = std::make_unique<TcpTransport>(m_host, m_port);
    // If the hello fails, the transport is dropped, so connected() is false and a later send
    // throws "not open" instead of using a half-opened transport.
    try {
        send(Request::hello(QLatin1String(kServerName), QLatin1String(kServerClassId)));
    } catch (...) {
        m_transport.reset();
        throw;
    }
}

void SocketConnection::close()
{
    if (m_transport) {
        m_transport->close();
        m_transport.reset();
    }
}

bool SocketConnection::connected() const
{
    return m_transport && m_transport->isOpen();
}

namespace {

// Matches only a request of any kind but Call or Hello, under 200 characters, whose whole text is
// a single "use" of one name, with optional brackets and semicolon. For example, "USE [Acc01];"
// matches, but "use a; select 1" does not.
bool isUse(const Request &request)
{
    static const QRegularExpression use(QStringLiteral("^\\s*use\\s+\\[?\\w+\\]?\\s*;?\\s*$"), QRegularExpression::CaseInsensitiveOption);
    return request.kind != Request::Kind::Call && request.kind != Request::Kind::Hello && request.text.size() < 200
        && use.match(request.text).hasMatch();
}

} // namespace

Response SocketConnection::send(const Request &request)
{
    return send(request, {});
}

Response SocketConnection::send(const Request &request, const std::function<void(ResultSet &&)> &rowsAhead)
{
    // Guards against a rowsAhead callback sending a request of its own while this answer is still
    // arriving.
    if (m_answerComing)
        throw DataError(QStringLiteral("a request was sent while the answer to the last one was still coming"), request.text,
                        DataError::Words::Engine);
    Transport::RowsAhead handOver;
    if (rowsAhead) {
        handOver = [this, &rowsAhead](ResultSet &&rows) {
            m_answerComing = true;
            // The scope guard clears the flag even when the callback throws, so later sends are
            // not refused for good.
            const auto done = qScopeGuard([this] { m_answerComing = false; });
            rowsAhead(std::move(rows));
        };
    }
    if (!m_transport)
        throw DataError(QStringLiteral("the connection to the application server is not open"), request.text, DataError::Words::Engine);
    Response response;
    try {
        response = m_transport->send(request, handOver);
    } catch (const DataError &) {
        // Nothing of a session before its logon is lost with it: the request goes again on a
        // new connection. A lost connection of a logged-on session is the caller's to tell.
        if (m_loggedOn || m_local || m_transport->isOpen() || request.kind == Request::Kind::Hello)
            throw;
        // This reopens through open(), which sends its own hello and may replay the "use" through
        // send(); m_answerComing is false at this point, so those sends are accepted.
        reopenBeforeLogon();
        response = m_transport->send(request, handOver);
    }
    if (!response.ok)
        throw DataError(response.error, request.text, DataError::Words::Engine);
    // A "use" is recorded only after the server accepted it, so a replay repeats the database
    // choice that actually took effect.
    if (!m_loggedOn && isUse(request))
        m_useBeforeLogon = request.text;
    return response;
}

void SocketConnection::reopenBeforeLogon()
{
    // The copy must be taken before open() clears the member. The replay goes back through send(),
    // which records it again because the session is still not logged on.
    const QString use = m_useBeforeLogon;
    open();
    if (!use.isEmpty())
        executeText(QStringLiteral("UserQry"), use);
}

ResultSet SocketConnection::query(const QString &provider, const Sql &sql)
{
    return queryText(provider, sql.text(), 0, {});
}

ResultSet SocketConnection::query(const QString &provider, const Sql &sql, int firstRows,
                                  const std::function<void(ResultSet &&)> &firstRowsCame)
{
    return queryText(provider, sql.text(), firstRows, firstRowsCame);
}

ResultSet SocketConnection::queryText(const QString &provider, const QString &sql, int firstRows,
                                      const std::function<void(ResultSet &&)> &firstRowsCame)
{
    Request request = Request::open(provider, sql);
    // A negative firstRows is clamped to 0 before it is narrowed to quint32.
    request.firstRowsAhead = quint32(std::max(firstRows, 0));
    Response response = send(request, firstRowsCame);
    // A statement that runs but yields no result set is refused here, so the caller of query()
    // always gets rows.
    if (!response.hasRows)
        throw DataError(QStringLiteral("the statement returns no result set"), sql, DataError::Words::Engine);
    return std::move(response.rows);
}

qint64 SocketConnection::execute(const QString &provider, const Sql &sql)
{
    return executeText(provider, sql.text());
}

qint64 SocketConnection::executeText(const QString &provider, const QString &sql)
{
    return send(Request::execute(provider, sql)).rowsAffected;
}

qint64 SocketConnection::executeInTransaction(const QString &provider, const QList<Sql> &statements)
{
    // All statements go as one text. For example, statements A and B become "BEGIN
    // TRAN\nA\nB\nCOMMIT TRAN", and the returned count is whatever the server reports for that
    // whole batch.
    return execute(provider, Sql("BEGIN TRAN\n") + Sql::join(statements, Sql("\n")) + Sql("\nCOMMIT TRAN"));
}

qint64 SocketConnection::executeInTransaction(const QString &provider, std::initializer_list<Sql> statements)
{
    return executeInTransaction(provider, QList<Sql>(statements));
}

namespace {

LogonOutcome outcomeOf(const Response &response)
{
    // An answer with no outputs counts as NoSuchUser; otherwise the first output's integer is cast
    // to the outcome.
    return response.outputs.isEmpty() ? LogonOutcome::NoSuchUser : LogonOutcome(response.outputs.at(0).toInt());
}

} // namespace

SocketConnection::UserLogonAnswer SocketConnection::userLogon(const QString &userId, const QString &password,
                                                              const QString &options)
{
    Response response = send(Request::call(QLatin1String(LogonMethod::kUserLogon), {userId, password, options}));
    const LogonOutcome outcome = outcomeOf(response);
    // Only LoggedOn changes state: the session counts as logged on, and any database login it held
    // is dropped.
    if (outcome == LogonOutcome::LoggedOn) {
        m_loggedOn = true;
        m_databaseLogin = false;
    }
    return {outcome, std::move(response.rows)};
}

LogonOutcome SocketConnection::checkUser(const QString &userId, const QString &password)
{
    return outcomeOf(send(Request::call(QLatin1String(LogonMethod::kCheckUser), {userId, password})));
}

LogonOutcome SocketConnection::changePassword(const QString &userId, const QString &oldPassword, const QString &newPassword)
{
    return outcomeOf(send(Request::call(QLatin1String(LogonMethod::kChangePassword), {userId, oldPassword, newPassword})));
}

LogonOutcome SocketConnection::checkSystemPassword(const QString &password, const QString &options)
{
    return outcomeOf(send(Request::call(QLatin1String(LogonMethod::kCheckSystemPassword), {password, options})));
}

bool SocketConnection::databaseLogin(const QString &userName, const QString &password)
{
    const Response response = send(Request::call(QLatin1String(LogonMethod::kDatabaseLogin), {userName, password}));
    // The login is accepted only when the first output exists and reads true; then both flags are
    // set.
    const bool accepted = !response.outputs.isEmpty() && response.outputs.at(0).toBool();
    if (accepted)
        m_loggedOn = m_databaseLogin = true;
    return accepted;
}

bool SocketConnection::allowLogon(const QString &user)
{
    const Response response = send(Request::call(QStringLiteral("AllowLogon"), {user}));
    // Reads the second output; an answer with fewer than two outputs yields false.
    return response.outputs.size() > 1 && response.outputs.at(1).toBool();
}

void SocketConnection::addUserLogin(const QString &user, const QString &computer, const QString &ip,
                                    const QString &logonTime)
{
    send(Request::call(QStringLiteral("AddUserLogin"), {user, computer, ip, logonTime}));
}

void SocketConnection::delUserLogin(const QString &user, const QString &computer, const QString &ip,
                                    const QString &logonTime)
{
    send(Request::call(QStringLiteral("DelUserLogin"), {user, computer, ip, logonTime}));
}

QStringList SocketConnection::backupFiles()
{
    QStringList names;
    // Each output becomes one name, in the order the server sent them.
    for (const QVariant &name : send(Request::call(QStringLiteral("BackupFiles"), {})).outputs)
        names.append(name.toString());
    return names;
}

} // namespace qwn
