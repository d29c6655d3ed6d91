#include "data/DataError.h"
#include "server/AppServer.h"
#include "server/LogonThrottle.h"
#include "server/ServerSettings.h"
#include "server/TcpServer.h"
#include "wire/Frame.h"
#include "wire/Message.h"
#include "wire/Logon.h"
#include "tests/server/CallOutcome.h"
#include "tests/support/ServerProcess.h"
#include "data/SocketConnection.h"
#include "tests/support/TestAppPath.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestLogon.h"
#include "tests/support/GuardedTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace qwn;

// Against the real server program on a free loopback port.
class TestServerProcess : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void clientsKeepTheirOwnDatabase();
    void largeAnswersArriveWhole();
    void firstRowsComeAheadOfTheAnswer_data();
    void firstRowsComeAheadOfTheAnswer();
    void onlineUsers();
    void killedClientLeavesNoRow();
    void brokenFrames_data();
    void brokenFrames();
    void secondServerOnTheFolderRefuses();
    void missingServerFailsQuickly();
    void limitsAsAClientMeetsThem();
    void stoppingLetsIdleSessionsGo();
    void threadThatCannotStartIsRefused();
    void waitingLogonIsToldWhichLimitTookItsPlace_data();
    void waitingLogonIsToldWhichLimitTookItsPlace();
    void loginWindowConnectsAgainUnseen();

private:
    std::unique_ptr<SocketConnection> connect();
    std::unique_ptr<test::TestAppPath> m_home;
    std::unique_ptr<test::ServerProcess> m_server;
};

void TestServerProcess::init()
{
    m_home = std::make_unique<test::TestAppPath>();
    m_home->addEmptyDatabase(QStringLiteral("SetA"));
    m_home->addEmptyDatabase(QStringLiteral("SetB"));
    // One value of the large answer is a text of 3 MB, past the text limit a shop's server keeps.
    QFile ini(QDir(m_home->dataFolder()).filePath(QStringLiteral("server.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Limits]\nTextMegabytes=4\n");
    ini.close();
    m_server = std::make_unique<test::ServerProcess>();
    QString output;
    QVERIFY2(m_server->start(m_home->dataFolder(), &output), qPrintable(output));
}

void TestServerProcess::cleanup()
{
    m_server.reset();
    m_home.reset();
}

std::unique_ptr<SocketConnection> TestServerProcess::connect()
{
    auto c = std::make_unique<SocketConnection>();
    m_server->connect(*c);
    test::logOnDatabaseLogin(*c);
    return c;
}

void TestServerProcess::clientsKeepTheirOwnDatabase()
{
    auto a = connect();
    auto b = connect();
    a->execute(QStringLiteral("CommandQry"), QStringLiteral("Use SetA"));
    b->execute(QStringLiteral("CommandQry"), QStringLiteral("Use SetB"));
    a->execute(QStringLiteral("UserQry"), QStringLiteral("create table t(name text)"));
    b->execute(QStringLiteral("UserQry"), QStringLiteral("create table t(name text)"));
    for (int i = 0; i < 5; ++i) {
        a->execute(QStringLiteral("TempQry"), QStringLiteral("insert into t values ('a%1')").arg(i));
        b->execute(QStringLiteral("UsersQuery"), QStringLiteral("insert into t values ('b%1')").arg(i));
    }
    const ResultSet ra = a->query(QStringLiteral("UsersQuery"), QStringLiteral("select group_concat(name, ',') from t"));
    const ResultSet rb = b->query(QStringLiteral("UserQry"), QStringLiteral("select group_concat(name, ',') from t"));
    QCOMPARE(ra.value(0, 0).toString(), QStringLiteral("a0,a1,a2,a3,a4"));
    QCOMPARE(rb.value(0, 0).toString(), QStringLiteral("b0,b1,b2,b3,b4"));
}

// Answers far beyond the socket's buffers, one after another on the same connection.
void TestServerProcess::largeAnswersArriveWhole()
{
    auto c = connect();
    c->execute(QStringLiteral("UserQry"), QStringLiteral("Use SetA"));
    const int rows = 60000;
    c->execute(QStringLiteral("UserQry"), QStringLiteral("create table d(x integer)"));
    c->execute(QStringLiteral("UserQry"), QStringLiteral("insert into d values (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)"));
    c->execute(QStringLiteral("UserQry"), QStringLiteral("create table n(i integer primary key)"));
    c->execute(QStringLiteral("UserQry"), QStringLiteral("insert into n select a.x + 10 * b.x + 100 * c.x + 1000 * e.x + "
                                                         "10000 * f.x + 1 from d a, d b, d c, d e, d f"));
    const QString select = QStringLiteral(
        "select i, 'A' || i, case when i % 7 = 0 then null else i / 4.0 end, "
        "substr('阿司匹林肠溶片板蓝根颗粒', 1 + i % 5, i % 9) from n where i <= %1 order by i").arg(rows);
    for (int pass = 0; pass < 2; ++pass) {
        const ResultSet r = c->query(QStringLiteral("UsersQuery"), select);
        QCOMPARE(r.rowCount(), rows);
        for (int row = 0; row < rows; ++row) {
            const int i = row + 1;
            QCOMPARE(r.value(row, 0).toLongLong(), qint64(i));
            QCOMPARE(r.value(row, 1).toString(), QStringLiteral("A%1").arg(i));
            if (i % 7 == 0)
                QVERIFY(r.value(row, 2).isNull());
            else
                QCOMPARE(r.value(row, 2).toDouble(), i / 4.0);
            QCOMPARE(r.value(row, 3).toString(), QStringLiteral("阿司匹林肠溶片板蓝根颗粒").mid(i % 5, i % 9));
        }
    }
    const ResultSet big = c->query(QStringLiteral("UsersQuery"),
                                   QStringLiteral("select replace(hex(zeroblob(500000)), '0', '药')"));
    QCOMPARE(big.value(0, 0).toString(), QString(1000000, QChar(0x836F)));
    QCOMPARE(c->query(QStringLiteral("UsersQuery"), QStringLiteral("select 'after'")).value(0, 0).toString(),
             QStringLiteral("after"));
}

// An open that asks for its first rows ahead gets them while the rest is made, then the whole
// answer; an answer that fails past them, a window that asks for something meanwhile and rows of
// several statements leave the connection answering the next request as ever.
void TestServerProcess::firstRowsComeAheadOfTheAnswer_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("rowsAhead"); // 0: none come ahead
    QTest::addColumn<QString>("error");  // what the open ends with; empty: the whole answer
    QTest::addColumn<bool>("asksMeanwhile");
    const QString grouped = QStringLiteral("select i % 300 as k, count(*) as n, sum(i) as s from n group by i % 300 order by k desc");
    QTest::newRow("grouped and ordered") << grouped << 100 << 100 << QString() << false;
    QTest::newRow("fewer rows than asked") << QStringLiteral("select i from n where i <= 100 order by i desc") << 100 << 0 << QString()
                                           << false;
    // A client may not have the server copy more than a screen's worth ahead of a long answer.
    QTest::newRow("more than a screen asked") << QStringLiteral("select i from n order by i desc") << 5000 << 1000 << QString() << false;
    QTest::newRow("several statements") << QStringLiteral("select 1; ") + grouped << 100 << 0 << QString() << false;
    QTest::newRow("several statements, the long one first") << grouped + QStringLiteral("; select 1") << 100 << 0 << QString() << false;
    QTest::newRow("fails past its first rows") << QStringLiteral("select i, 1 / (i - 150) as r from n") << 100 << 100
                                               << QStringLiteral("divide by zero") << false;
    QTest::newRow("a request meanwhile") << grouped << 100 << 100 << QStringLiteral("still coming") << true;
}

void TestServerProcess::firstRowsComeAheadOfTheAnswer()
{
    QFETCH(QString, sql);
    QFETCH(int, asked);
    QFETCH(int, rowsAhead);
    QFETCH(QString, error);
    QFETCH(bool, asksMeanwhile);
    auto c = connect();
    const QString p = QStringLiteral("UserQry");
    c->execute(p, QStringLiteral("Use SetA"));
    c->execute(p, QStringLiteral("create table d(x integer)"));
    c->execute(p, QStringLiteral("insert into d values (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)"));
    c->execute(p, QStringLiteral("create table n(i integer primary key)"));
    c->execute(p, QStringLiteral("insert into n select a.x + 10 * b.x + 100 * e.x + 1 from d a, d b, d e where a.x + 10 * b.x + 100 * e.x < 3000"));
    c->execute(p, QStringLiteral("insert into n select i + 1000 from n"));
    c->execute(p, QStringLiteral("insert into n select i + 2000 from n where i <= 1000"));
    QList<ResultSet> ahead;
    QString failure;
    ResultSet whole;
    try {
        whole = c->query(p, sql, asked, [&](ResultSet &&rows) {
            ahead << rows;
            if (asksMeanwhile)
                c->query(p, QStringLiteral("select 1"));
        });
    } catch (const DataError &e) {
        failure = e.message();
    }
    QCOMPARE(ahead.size(), rowsAhead > 0 ? 1 : 0);
    if (error.isEmpty()) {
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const ResultSet again = c->query(p, sql.mid(sql.lastIndexOf(QLatin1String("select"))));
        QCOMPARE(whole.rowCount(), again.rowCount());
        for (int row = 0; row < whole.rowCount(); ++row)
            QCOMPARE(whole.row(row), again.row(row));
        if (rowsAhead > 0) {
            QCOMPARE(ahead.constFirst().rowCount(), rowsAhead);
            for (int row = 0; row < rowsAhead; ++row)
                QCOMPARE(ahead.constFirst().row(row), whole.row(row));
        }
    } else {
        QVERIFY2(failure.contains(error, Qt::CaseInsensitive), qPrintable(failure));
    }
    QCOMPARE(c->query(p, QStringLiteral("select count(*) from n")).value(0, 0).toInt(), 3000);
}

void TestServerProcess::onlineUsers()
{
    const QString user = QStringLiteral("收银员");
    auto a = connect();
    auto b = connect();
    QVERIFY(!b->allowLogon(user));
    a->addUserLogin(user, QStringLiteral("POS1"), QStringLiteral("127.0.0.1"), QStringLiteral("2026-12-12 08:00:00"));
    QVERIFY(b->allowLogon(user));                       // in use on another client
    QVERIFY(!a->allowLogon(user));                      // the same client logging in again
    QVERIFY(!b->allowLogon(QStringLiteral("店长")));
    a->delUserLogin(user, QStringLiteral("POS1"), QStringLiteral("127.0.0.1"), QStringLiteral("2026-12-12 08:00:00"));
    QVERIFY(!b->allowLogon(user));
    a->addUserLogin(user, QStringLiteral("POS1"), QStringLiteral("127.0.0.1"), QStringLiteral("2026-12-12 08:00:00"));
    a.reset(); // the client exits without removing its record
    QTRY_VERIFY_WITH_TIMEOUT(!b->allowLogon(user), test::kLeewayMs);
}

void TestServerProcess::killedClientLeavesNoRow()
{
    auto c = connect();
    c->execute(QStringLiteral("UserQry"), QStringLiteral("Use SetA"));
    c->execute(QStringLiteral("UserQry"), QStringLiteral("create table t(x int)"));
    QProcess holder;
    holder.start(QStringLiteral(HOLDTRANSACTION_EXE), {QString::number(m_server->port()), QStringLiteral("SetA")});
    QVERIFY(holder.waitForReadyRead(test::kLeewayMs));
    QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("inserted"));
    holder.kill();
    holder.waitForFinished(test::kLeewayMs);
    // Once the server sees the connection drop, the transaction is gone and the lock is free.
    QElapsedTimer waited;
    waited.start();
    for (bool written = false; !written;) {
        try {
            c->execute(QStringLiteral("UserQry"), QStringLiteral("insert into t values (2)"));
            written = true;
        } catch (const DataError &e) {
            QVERIFY2(waited.elapsed() < test::kLeewayMs, qPrintable(e.message()));
        }
    }
    QCOMPARE(c->query(QStringLiteral("UserQry"), QStringLiteral("select group_concat(x) from t")).value(0, 0).toString(),
             QStringLiteral("2"));
}

void TestServerProcess::brokenFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("garbage") << QByteArray("\x16\x03\x01 hello there, not a frame at all");
    QTest::newRow("truncated") << frameBody(encodeRequest(Request::open(QStringLiteral("UserQry"), QStringLiteral("select 1")))).left(12);
    QTest::newRow("oversized") << QByteArray("QW\0\1\x7f\xff\xff\xff", 8) + QByteArray(1024, 'x');
    QTest::newRow("body that does not decode") << frameBody(QByteArray("\x02\xff\xff\xff\xff", 5));
    QTest::newRow("wrong server name") << frameBody(encodeRequest(Request::hello(QStringLiteral("x"), QStringLiteral("y"))));
}

void TestServerProcess::brokenFrames()
{
    QFETCH(QByteArray, bytes);
    {
        QTcpSocket raw;
        raw.connectToHost(QStringLiteral("127.0.0.1"), m_server->port());
        QVERIFY(raw.waitForConnected(test::kLeewayMs));
        raw.write(bytes);
        raw.waitForBytesWritten(test::kLeewayMs);
        raw.disconnectFromHost(); // a truncated frame's sender may simply go away
    }
    {
        QTcpSocket raw; // a broken frame: the server closes that connection
        raw.connectToHost(QStringLiteral("127.0.0.1"), m_server->port());
        QVERIFY(raw.waitForConnected(test::kLeewayMs));
        raw.write(bytes);
        // Closed at once, and at the latest at the hello's limit.
        if (!QByteArray(QTest::currentDataTag()).startsWith("truncated")) {
            QTRY_VERIFY_WITH_TIMEOUT(raw.state() == QAbstractSocket::UnconnectedState
                                         || (raw.waitForReadyRead(100), raw.state() == QAbstractSocket::UnconnectedState),
                                     std::chrono::milliseconds(ServerSettings().helloLimit).count() + test::kLeewayMs);
        }
    }
    QCOMPARE(m_server->process().state(), QProcess::Running);
    auto c = connect();
    QCOMPARE(c->query(QStringLiteral("UserQry"), QStringLiteral("select 40+2")).value(0, 0).toInt(), 42);
}

void TestServerProcess::secondServerOnTheFolderRefuses()
{
    test::ServerProcess second;
    QString output;
    QVERIFY(!second.start(m_home->dataFolder(), &output));
    QVERIFY2(output.contains(QStringLiteral("already used by another server")), qPrintable(output));
    SocketConnection local;
    local.setLocal(m_home->dataFolder());
    QVERIFY_THROWS_EXCEPTION(DataError, local.open());
}

void TestServerProcess::missingServerFailsQuickly()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close(); // nobody listens there now
    SocketConnection c;
    c.setServer(QStringLiteral("127.0.0.1"), port);
    // Refused by the system at once, not given up after the wait for a server that does not answer.
    const QString refused = test::refusalOf([&] { c.open(); });
    QVERIFY2(refused.contains(QStringLiteral("refused"), Qt::CaseInsensitive), qPrintable(refused));
    QVERIFY_THROWS_EXCEPTION(DataError, c.execute(QStringLiteral("UserQry"), QStringLiteral("select 1")));
}

// The server's limits as the windows' client meets them, with short settings: a statement that
// runs too long is interrupted with a message and the session goes on; a transaction left idle is
// rolled back and its connection ended, so another workstation writes without it.
void TestServerProcess::limitsAsAClientMeetsThem()
{
    m_server.reset();
    test::writeFile(QDir(m_home->dataFolder()).filePath(QStringLiteral("server.ini")),
                    "[Limits]\nStatementSeconds=1\nIdleTransactionSeconds=1\n");
    m_server = std::make_unique<test::ServerProcess>();
    QString output;
    QVERIFY2(m_server->start(m_home->dataFolder(), &output), qPrintable(output));
    const auto sum = [](SocketConnection &c) {
        return c.query(QStringLiteral("UserQry"), QStringLiteral("select sum(x) from t")).value(0, 0).toInt();
    };
    auto cashier = connect();
    cashier->execute(QStringLiteral("UserQry"), QStringLiteral("Use SetA"));
    cashier->execute(QStringLiteral("UserQry"), QStringLiteral("create table t(x int)"));
    cashier->execute(QStringLiteral("UserQry"), QStringLiteral("insert into t values (7)"));

    const QString interrupted = test::refusalOf([&] {
        cashier->query(QStringLiteral("UserQry"),
                       QStringLiteral("select (with recursive r(x) as (select 1 union all select x + 1 from r) select max(x) from r)"));
    });
    QVERIFY2(interrupted.contains(QStringLiteral("statement interrupted after 1 s")), qPrintable(interrupted));
    QCOMPARE(sum(*cashier), 7);

    auto frozen = connect();
    frozen->execute(QStringLiteral("UserQry"), QStringLiteral("Use SetA"));
    frozen->execute(QStringLiteral("UserQry"), QStringLiteral("BEGIN TRAN"));
    frozen->execute(QStringLiteral("UserQry"), QStringLiteral("insert into t values (100)"));
    // The other workstation writes as soon as the server has ended the idle transaction; how soon
    // that is depends on how busy the machine is, so it tries until the idle limit and the leeway
    // have passed.
    QElapsedTimer timer;
    timer.start();
    for (QString refused;;) {
        try {
            cashier->execute(QStringLiteral("UserQry"), QStringLiteral("insert into t values (1)"));
            break;
        } catch (const DataError &e) {
            refused = e.message();
        }
        if (timer.elapsed() > 1000 + test::kLeewayMs)
            QFAIL(qPrintable(QStringLiteral("the idle transaction still holds the set: ") + refused));
    }
    QCOMPARE(sum(*cashier), 8);
    QVERIFY_THROWS_EXCEPTION(DataError, frozen->query(QStringLiteral("UserQry"), QStringLiteral("select 1")));
}

// A server that stops lets go of its sessions while their clients sit idle: each session's
// thread, asleep until its client's next request, wakes to see the server stopping. A greeted
// client that sends nothing more is never closed for it, so without the wake-up the stop would
// wait for the clients to leave.
void TestServerProcess::stoppingLetsIdleSessionsGo()
{
    test::TestAppPath home;
    AppServer server(home.dataFolder());
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    TcpServer tcp(server);
    QVERIFY2(tcp.start(QHostAddress::LocalHost, 0, &error), qPrintable(error));
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    // Each client is answered once, so that its session is surely asleep in the next read.
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket &client = *clients.back();
        client.connectToHost(QHostAddress::LocalHost, tcp.serverPort());
        QVERIFY(tcp.waitForNewConnection(test::kLeewayMs));
        QVERIFY(client.waitForConnected(test::kLeewayMs));
        client.write(frameBody(encodeRequest(Request::hello(QLatin1String(kServerName), QLatin1String(kServerClassId)))));
        QVERIFY(client.waitForReadyRead(test::kLeewayMs));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A session that never wakes would hold stop() for good; the watchdog fails the test instead,
    // once the sessions' wake-ups (a quarter of a second apart) and the leeway have passed.
    std::atomic<bool> stopped{false};
    std::thread watchdog([&stopped] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(250 + test::kLeewayMs);
        while (!stopped && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!stopped)
            qFatal("the server did not stop: a session's thread still waits for its idle client");
    });
    tcp.stop();
    stopped = true;
    watchdog.join();
}

namespace {

QByteArray helloFrame()
{
    return frameBody(encodeRequest(Request::hello(QLatin1String(kServerName), QLatin1String(kServerClassId))));
}

// The next answer on a connection to the server in this process, which answers these requests
// without a statement of its own: waited for as long as a busy machine may take.
Response nextAnswer(QTcpSocket &client, FrameReader &reader)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < test::kLeewayMs) {
        if (std::optional<QByteArray> body = reader.takeFrame())
            return decodeResponse(*body);
        if (client.bytesAvailable() > 0 || client.waitForReadyRead(100))
            reader.append(client.readAll());
        else if (client.state() != QAbstractSocket::ConnectedState)
            break;
    }
    return Response::failure(QStringLiteral("no answer"));
}

// A new connection to port, accepted by tcp; from: the loopback address it comes from, if given.
bool connectTo(QTcpSocket &client, quint16 port, TcpServer &tcp, const QString &from = QString())
{
    if (!from.isEmpty() && !client.bind(QHostAddress(from)))
        return false;
    client.connectToHost(QHostAddress::LocalHost, port);
    return tcp.waitForNewConnection(test::kLeewayMs) && client.waitForConnected(test::kLeewayMs);
}

// The answer to a hello sent on a new connection to port.
Response hello(QTcpSocket &client, quint16 port, TcpServer &tcp)
{
    if (!connectTo(client, port, tcp))
        return Response::failure(QStringLiteral("not connected"));
    client.write(helloFrame());
    FrameReader reader(kMaxResponseBody);
    return nextAnswer(client, reader);
}

} // namespace

// A system that cannot start another thread: the client is told so, its slot is given back and the
// next client is served.
void TestServerProcess::threadThatCannotStartIsRefused()
{
    test::TestAppPath home;
    AppServer server(home.dataFolder());
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    TcpServer tcp(server);
    QVERIFY2(tcp.start(QHostAddress::LocalHost, 0, &error), qPrintable(error));
    tcp.setThreadStarter([](QThread &) { return false; });
    QTcpSocket first;
    const Response refused = hello(first, tcp.serverPort(), tcp);
    QVERIFY(!refused.ok);
    QVERIFY2(refused.error.startsWith(QStringLiteral("服务器暂时无法接受新的连接，请稍后再试\n")), qPrintable(refused.error));
    QCOMPARE(tcp.liveConnections(), 0);
    tcp.setThreadStarter([](QThread &thread) {
        thread.start();
        return true;
    });
    QTcpSocket second;
    const Response served = hello(second, tcp.serverPort(), tcp);
    QVERIFY2(served.ok, qPrintable(served.error));
    QCOMPARE(tcp.liveConnections(), 1);
}

// A logon that waits for its turn (five tries of its address are being tested) while its place
// before logon goes to a newer connection is told which limit took its place, in the server's
// words, where it was told that its client had gone.
void TestServerProcess::waitingLogonIsToldWhichLimitTookItsPlace_data()
{
    QTest::addColumn<QByteArray>("limit");
    QTest::addColumn<QStringList>("newcomers"); // the addresses the connections after it come from
    QTest::addColumn<QString>("told");          // the refusal's first line
    QTest::addColumn<QString>("setting");
    const QString here = QStringLiteral("127.0.0.1");
    QTest::newRow("its address's share") << QByteArray("SessionsBeforeLogonPerAddress=2") << QStringList{here, here}
                                         << "这台电脑等待登录的连接过多，请稍后再试" << "[Limits] SessionsBeforeLogonPerAddress of server.ini";
    QTest::newRow("the whole pool") << QByteArray("SessionsBeforeLogon=2") << QStringList{here, QStringLiteral("127.0.0.2")}
                                    << "服务器等待登录的连接已满，请稍后再试" << "[Limits] SessionsBeforeLogon of server.ini";
}

void TestServerProcess::waitingLogonIsToldWhichLimitTookItsPlace()
{
    QFETCH(QByteArray, limit);
    QFETCH(QStringList, newcomers);
    QFETCH(QString, told);
    QFETCH(QString, setting);
    test::TestAppPath home;
    test::writeFile(QDir(home.dataFolder()).filePath(QStringLiteral("server.ini")), "[Limits]\n" + limit + '\n');
    AppServer server(home.dataFolder());
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    TcpServer tcp(server);
    QVERIFY2(tcp.start(QHostAddress::LocalHost, 0, &error), qPrintable(error));
    std::vector<std::unique_ptr<LogonThrottle::Turn>> underWay;
    for (int i = 0; i < LogonThrottle::kFree; ++i) {
        underWay.push_back(std::make_unique<LogonThrottle::Turn>(
            server.logonThrottle(), LogonThrottle::Attempt{QStringLiteral("127.0.0.1"), QStringLiteral("shop/%1").arg(i)}));
        QVERIFY(underWay.back()->await({}));
    }
    // The hello and the logon come in one piece: once the hello is answered, the logon is served.
    QTcpSocket waiting;
    QVERIFY(connectTo(waiting, tcp.serverPort(), tcp));
    waiting.write(helloFrame()
                  + frameBody(encodeRequest(Request::call(QLatin1String(LogonMethod::kDatabaseLogin),
                                                          {test::kDatabaseLoginName, test::kDatabaseLoginPassword}))));
    FrameReader reader(kMaxResponseBody);
    QVERIFY(nextAnswer(waiting, reader).ok);
    std::vector<std::unique_ptr<QTcpSocket>> later;
    for (const QString &from : newcomers) {
        later.push_back(std::make_unique<QTcpSocket>());
        QVERIFY(connectTo(*later.back(), tcp.serverPort(), tcp, from));
    }
    const Response refused = nextAnswer(waiting, reader);
    QVERIFY(!refused.ok);
    QCOMPARE(refused.error.section(QLatin1Char('\n'), 0, 0), told);
    QVERIFY2(refused.error.contains(setting), qPrintable(refused.error));
}

// The login window's connection, idle while its user types, is closed by the server; the window's
// next request connects again without a word, in the set it had chosen, and logs on.
void TestServerProcess::loginWindowConnectsAgainUnseen()
{
    m_server.reset();
    test::writeFile(QDir(m_home->dataFolder()).filePath(QStringLiteral("server.ini")), "[Limits]\nIdleBeforeLogonSeconds=1\n");
    m_server = std::make_unique<test::ServerProcess>();
    QString output;
    QVERIFY2(m_server->start(m_home->dataFolder(), &output), qPrintable(output));
    SocketConnection window;
    m_server->connect(window);
    window.execute(QStringLiteral("UsersQuery"), QStringLiteral("Use SetA"));
    // A connection greeted after the window's and as idle: once it is closed, so is the window's.
    QTcpSocket later;
    later.connectToHost(QHostAddress::LocalHost, m_server->port());
    QVERIFY(later.waitForConnected(test::kLeewayMs));
    later.write(frameBody(encodeRequest(Request::hello(QLatin1String(kServerName), QLatin1String(kServerClassId)))));
    QTRY_VERIFY_WITH_TIMEOUT((later.waitForReadyRead(100), later.readAll(), later.state() == QAbstractSocket::UnconnectedState),
                             1000 + test::kLeewayMs);
    QVERIFY(window.databaseLogin(test::kDatabaseLoginName, test::kDatabaseLoginPassword));
    QCOMPARE(window.query(QStringLiteral("UserQry"), QStringLiteral("select Db_Name()")).value(0, 0).toString().toLower(),
             QStringLiteral("seta"));
}

QWN_TEST_GUILESS_MAIN(TestServerProcess)
#include "tst_serverprocess.moc"
