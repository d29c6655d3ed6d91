#pragma once

#include "wire/Message.h"
#include "server/DataTransfer.h"
#include "server/LogonThrottle.h"
#include "server/ServerSettings.h"
#include "server/SessionLogon.h"
#include "server/UserCheck.h"
#include "server/sql/SqlEngine.h"

#include <QMutex>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace qwn {

class AppServer;

// One client connection: its own database connection and current database, shared by every
// provider the client names, so that a "Use" on one provider holds for all of them.
class Session
{
public:
    Session(AppServer &server, quint64 id);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // An answer's first rows sent ahead of it (an open that asked for them), while it runs.
    using AnswerAhead = std::function<void(const Response &)>;
    Response handle(const Request &request, const AnswerAhead &ahead = {});

    quint64 id() const { return m_id; }
    bool greeted() const { return m_greeted; }
    QString currentDatabase() const { return m_database; }

    // Makes a database this session's current one; throws SqlError.
    void use(const QString &name);
    SqlEngine &engine() { return m_engine; }
    const SessionLogon &logon() const { return m_logon; }
    // Throws SqlError naming the statement unless client SQL may run in the current database;
    // sets what it may touch there.
    void allowSql(const TsqlStatement &statement);

    // Called from another session's thread (a restore, killspid, offline): rolls back and closes
    // this session's connection; every later request fails with the reason. False when the
    // session stayed busy with a request for too long.
    bool end(const QString &reason);
    // Called by the connection's own thread between requests and while an answer goes out (never
    // while a request runs): rolls back and ends the session when its transaction has been open
    // past the total limit, or without work (a statement that changed a row) past the idle limit;
    // false (nothing done) otherwise.
    bool endOverdueTransaction(const ServerSettings &limits);
    // When the open transaction reaches one of its limits (a time far off without one). For the
    // connection's own thread, also while a request runs: it takes no lock.
    std::chrono::steady_clock::time_point transactionDeadline(const ServerSettings &limits) const;

    // How the engine tells, while a statement runs, that the client has gone; and what a logon that
    // check() stopped waiting for its turn is told, when it is more than that (empty: the client
    // has gone).
    void setClientGoneCheck(std::function<bool()> check, std::function<QString()> why = {});
    // Where the client connects from, which wrong passwords are counted by and right ones make known
    // for their user (none in-process).
    void setPeerAddress(const QString &address);
    // Asked, on the connection's thread while the request runs, before a proved password logs the
    // session on (a user, the database login, or an administrator before any logon), with the
    // user's key: nullopt lets it on, else the refusal the client is told. None in-process.
    using LogonGate = std::function<std::optional<QString>(const QString &user)>;
    void setLogonGate(LogonGate gate);
    // The last answer has been sent (or handed over in-process): its memory is free again.
    void answerDelivered();

private:
    Response hello(const Request &request);
    Response runSql(const Request &request, const AnswerAhead &ahead);
    void noteTransactionWork(bool inTransactionBefore, bool worked);
    Response callMethod(const Request &request);
    Response dispatch(const Request &request, const AnswerAhead &ahead);
    Response onlineUserMethod(const Request &request);
    QString onlineUsersSet() const;
    Response userLogon(const QStringList &args);
    Response checkUser(const QStringList &args);
    Response databaseLogin(const QStringList &args);
    Response changePassword(const QStringList &args);
    Response checkSystemPassword(const QStringList &args);
    LogonThrottle::Attempt logonAttempt(const QString &user) const;
    // The gate's refusal of a logon of that user key, if any.
    std::optional<QString> refusedLogon(const QString &user);
    void waitBeforePassword(LogonThrottle::Turn &turn);
    // What the users the session has proved in the current set may do there, as the set stores it.
    UserCheck::StoredRights storedRights();
    SqlEngine::Limits engineLimits(std::function<bool()> clientGone) const;
    // The copy of an account set between servers (see wire/Transfer.h); SessionTransfer.cpp.
    Response exportDatabase(const QStringList &args);
    Response importDatabase(const Request &request);
    Response importChunk(const QString &database, const Request &request);
    Response restoreImported(const QString &database);
    bool listedInCatalogue(const QString &database);

    AppServer &m_server;
    quint64 m_id;
    QMutex m_mutex; // one request at a time, and end() only between requests
    bool m_greeted = false;
    QString m_endedReason;
    SqlEngine m_engine;
    QString m_database;
    SessionLogon m_logon;
    QString m_peerAddress;
    std::chrono::steady_clock::time_point m_transactionBegan; // of the open transaction
    std::chrono::steady_clock::time_point m_lastWork;         // its last statement that changed a row
    std::function<bool()> m_clientGone;
    std::function<QString()> m_whyGone;
    LogonGate m_logonGate;
    bool m_gatePassed = false; // the gate has let a logon of this session through
    struct UsersRight
    {
        bool known = false;  // false once the logon changes
        quint64 version = 0; // usersTablesVersion() when it was read
        QString database;
        UserCheck::StoredRights granted;
    } m_usersRight;
    // A transfer's file lives as long as its transfer, at most as long as the session.
    std::unique_ptr<DatabaseExport> m_export;
    std::unique_ptr<DatabaseImport> m_import;
};

} // namespace qwn
