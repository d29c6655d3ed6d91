#pragma once

// The server program as hostile clients meet it: the real program with short limits on a fresh data
// folder, and a client that speaks frames by hand.

#include "data/SocketConnection.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestAppPath.h"
#include "server/LogonThrottle.h"
#include "tests/support/TestLogon.h"
#include "wire/Frame.h"
#include "wire/Logon.h"
#include "wire/Message.h"

#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <memory>

namespace qwn::test {

// A client speaking frames by hand: it can stop answering, go away mid-statement or say nothing.
class RawClient
{
public:
    // The statement limit of the server that the clients talk to: an answer is waited for as long
    // as the server may work on a statement, and the leeway.
    static void setStatementLimit(int seconds) { s_answerWaitMs = qint64(seconds) * 1000 + kLeewayMs; }
    static qint64 answerWaitMs() { return s_answerWaitMs; }

    // from: the loopback address the connection comes from (any of 127.0.0.0/8 is this computer).
    explicit RawClient(quint16 port, const QString &from = QString())
    {
        if (!from.isEmpty())
            QVERIFY(m_socket.bind(QHostAddress(from)));
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        QVERIFY(m_socket.waitForConnected(kLeewayMs));
    }
    void send(const Request &request)
    {
        m_socket.write(frameBody(encodeRequest(request)));
        QVERIFY(m_socket.waitForBytesWritten(kLeewayMs));
    }
    Response ask(const Request &request)
    {
        send(request);
        FrameReader reader(kMaxResponseBody);
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < s_answerWaitMs) {
            if (std::optional<QByteArray> body = reader.takeFrame())
                return decodeResponse(*body);
            // An answer may have come whole with the server's closing, while the request was written.
            if (m_socket.bytesAvailable() > 0 || m_socket.waitForReadyRead(100))
                reader.append(m_socket.readAll());
            else if (m_socket.state() != QAbstractSocket::ConnectedState)
                break;
        }
        return Response::failure(QStringLiteral("no answer"));
    }
    Response sql(const QString &text) { return ask(Request::execute(QStringLiteral("UserQry"), text)); }
    Response open(const QString &text) { return ask(Request::open(QStringLiteral("UserQry"), text)); }
    Response call(const char *method, const QStringList &args) { return ask(Request::call(QLatin1String(method), args)); }
    // The hello, the set and a user's logon there: a clerk with a client of its own.
    void greetAndLogOnAs(const QString &database, const QString &userId, const QString &password)
    {
        greet();
        QVERIFY(sql(QStringLiteral("Use ") + database).ok);
        const Response logon = call(LogonMethod::kUserLogon, {userId, password, QString()});
        QVERIFY2(logon.ok && logon.outputs.value(0).toInt() == int(LogonOutcome::LoggedOn), qPrintable(logon.error));
    }
    void greet() { QVERIFY(ask(Request::hello(QLatin1String(kServerName), QLatin1String(kServerClassId))).ok); }
    // The hello and the database login: a hostile client that knows it, the worst case.
    void greetAndLogOn()
    {
        greet();
        const Response login = ask(Request::call(QLatin1String(LogonMethod::kDatabaseLogin),
                                                 {test::kDatabaseLoginName, test::kDatabaseLoginPassword}));
        QVERIFY(login.ok && !login.outputs.isEmpty() && login.outputs.at(0).toBool());
    }
    // Logged on in SetA with a transaction left open on a row it inserted: the set's write lock held.
    void holdWriteLock()
    {
        greetAndLogOn();
        QVERIFY(sql(QStringLiteral("Use SetA")).ok);
        QVERIFY(sql(QStringLiteral("BEGIN TRAN")).ok);
        QVERIFY(sql(QStringLiteral("insert into t values (1)")).ok);
    }
    // True once the server has closed the connection, at a limit of its own.
    bool closedByServer() { return closedWithin(kLeewayMs); }
    // True when the server closed the connection within that time.
    bool closedWithin(int ms)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < ms) {
            m_socket.waitForReadyRead(100);
            m_socket.readAll();
            if (m_socket.state() == QAbstractSocket::UnconnectedState)
                return true;
        }
        return false;
    }
    QTcpSocket &socket() { return m_socket; }

private:
    static inline qint64 s_answerWaitMs = kLeewayMs;
    QTcpSocket m_socket;
};

// How many wrong passwords of one user the server tests at most within that time from the first
// guess: the free ones, then one after each wait (the waits double from the first up to the
// longest), and the one whose wait was under way when the time ended.
inline int guessesAllowedWithin(qint64 ms)
{
    int allowed = LogonThrottle::kFree + 1;
    qint64 waits = 0;
    for (qint64 wait = LogonThrottle::kFirstWait.count();; wait = std::min<qint64>(2 * wait, LogonThrottle::kLongestWait.count())) {
        waits += wait;
        if (waits > ms)
            return allowed;
        ++allowed;
    }
}

// The cases' common ground: a home with the set SetA (a table t holding 7, the backup good.bak,
// and notes.txt of the shop's own in the backup folder) served by the server program.
class HostileServerTest : public QObject
{
protected:
    void startWithSetA();
    void stopServer();
    // The server with the cases' short limits, some of them replaced, and options of the program.
    void startServer(const QMap<QByteArray, QByteArray> &replaced = {}, const QStringList &options = {});
    // Sets from the template, ShopA (and ShopB when asked); ShopA has a clerk (CLERK, password
    // c1) and an administrator without the users window's right (BOSS, password b1). The
    // connection that made them stays in master until the server stops.
    void createShops(bool withShopB = false);
    // A client on the database login, in that database.
    std::unique_ptr<SocketConnection> connect(const QString &database);
    // A till on SetA reads t as the cases leave it (7); then also posts and takes its posting back.
    // An error fails the case, not the test program.
    void tillReads(SocketConnection &till);
    void tillPosts(SocketConnection &till);
    // What the server has written to its log since the last call (lines written before an answer
    // came are there).
    QString serverLog();

    std::unique_ptr<TestAppPath> m_home;
    std::unique_ptr<ServerProcess> m_server;
    std::unique_ptr<SocketConnection> m_setUp;
};

} // namespace qwn::test
