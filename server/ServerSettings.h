#pragma once

#include <QString>

#include <chrono>

namespace qwn {

// The server's limits, read from server.ini in its data folder when the server starts; a missing
// file or key keeps the default. Every limit is in whole seconds, megabytes (MiB) or a count.
struct ServerSettings
{
    std::chrono::seconds statementLimit{120};      // [Limits] StatementSeconds: longest run of one statement
    std::chrono::seconds idleTransactionLimit{60}; // [Limits] IdleTransactionSeconds: open transaction without work
    std::chrono::seconds transactionLimit{600};    // [Limits] TransactionSeconds: open transaction, work or not
    std::chrono::seconds helloLimit{10};           // [Limits] HelloSeconds: time to finish the hello
    std::chrono::seconds answerLimit{300};         // [Limits] AnswerSeconds: time to send one answer
    // Logged-on connections, loopback counted like any address (the in-process server has none).
    int connectionsPerAddress = 64; // [Limits] ConnectionsPerAddress: from one address
    int sessionsPerUser = 32;       // [Limits] SessionsPerUser: of one user of a set, or of the database login
    // Connections that have not logged on, apart from the logged-on ones, whose slots they never
    // take; a full pool closes one of them for the next.
    int sessionsBeforeLogon = 64;                       // [Limits] SessionsBeforeLogon: all addresses together
    int sessionsBeforeLogonPerAddress = 32;             // [Limits] SessionsBeforeLogonPerAddress
    std::chrono::seconds idleBeforeLogonLimit{30};      // [Limits] IdleBeforeLogonSeconds: from the connection's start
    qint64 textMegabytes = 1;          // [Limits] TextMegabytes: longest text or blob a statement makes
    qint64 sqlMegabytes = 16;          // [Limits] SqlMegabytes: longest SQL text of one statement
    qint64 sqliteHeapMegabytes = 1024; // [Limits] SqliteHeapMegabytes: SQLite's memory, all sessions together
    qint64 answerMegabytes = 1024;     // [Limits] AnswerMegabytes: answers being built or sent, all sessions together

    static QString fileName(const QString &dataFolder);
    // Throws nothing: a value that is not a positive whole number keeps its default and is
    // named in *problems.
    static ServerSettings load(const QString &dataFolder, QString *problems = nullptr);
};

} // namespace qwn
