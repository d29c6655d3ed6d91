#include "tests/server/HostileServer.h"
#include "server/KnownAddressesFile.h"
#include "tests/support/FrameSocket.h"
#include "data/DataError.h"
#include "wire/Frame.h"
#include "wire/Logon.h"
#include "wire/Message.h"
#include "tests/support/GuardedTest.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/socket.h>

using namespace qwn;
using test::RawClient;

namespace {

// Answers to requests sent on many connections at once, read as they come.
std::vector<Response> answersOf(std::vector<std::unique_ptr<RawClient>> &clients)
{
    std::vector<FrameReader> readers(clients.size(), FrameReader(kMaxResponseBody));
    std::vector<Response> answers(clients.size());
    std::vector<bool> answered(clients.size(), false);
    size_t left = clients.size();
    // The answers come one after another as the server gets to them: each is waited for the leeway
    // after the one before, so a busy machine's slow server is waited for and a silent one is not.
    QElapsedTimer waited;
    waited.start();
    while (left > 0 && waited.elapsed() < test::kLeewayMs) {
        for (size_t i = 0; i < clients.size(); ++i) {
            if (answered[i])
                continue;
            QTcpSocket &socket = clients[i]->socket();
            if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(5))
                readers[i].append(socket.readAll());
            if (std::optional<QByteArray> body = readers[i].takeFrame()) {
                answers[i] = decodeResponse(*body);
                answered[i] = true;
                --left;
                waited.restart();
            } else if (socket.state() != QAbstractSocket::ConnectedState) {
                answers[i] = Response::failure(QStringLiteral("closed"));
                answered[i] = true;
                --left;
            }
        }
    }
    return answers;
}

// Clients that each log on, ask for one long answer and read it very slowly, a little every tenth of
// a second on a thread of their own: their answers stay in the server's memory for as long as the
// case runs, and no answer waits on a client that reads nothing (the server gives up a client that
// has taken no byte for 30 s).
class SlowReaders
{
public:
    explicit SlowReaders(quint16 port, size_t bytesPerSecond = 40 * 1024)
        : m_port(port), m_bytesPerTenth(bytesPerSecond / 10), m_reading([this] { readSlowly(); })
    {
    }
    ~SlowReaders()
    {
        m_done = true;
        m_reading.join();
    }

    // A new client's answer to `statement`: empty once its rows have begun to come (the rest is
    // read slowly), else the first line of its refusal.
    QString open(const QString &statement)
    {
        auto client = std::make_unique<test::FrameSocket>(m_port, RawClient::answerWaitMs());
        for (const Request &r : {Request::hello(QLatin1String(kServerName), QLatin1String(kServerClassId)),
                                 Request::call(QLatin1String(LogonMethod::kDatabaseLogin), {test::kDatabaseLoginName, test::kDatabaseLoginPassword}),
                                 Request::execute(QStringLiteral("UserQry"), QStringLiteral("Use SetA"))}) {
            const Response answer = client->ask(r);
            if (!answer.ok)
                return answer.error;
        }
        client->send(Request::open(QStringLiteral("UserQry"), statement));
        const Response beginning = client->readBeginning();
        if (!beginning.ok)
            return beginning.error.section(QLatin1Char('\n'), 0, 0);
        const std::lock_guard lock(m_mutex);
        m_clients.push_back(std::move(client));
        return QString();
    }

private:
    void readSlowly()
    {
        std::vector<char> chunk(m_bytesPerTenth);
        while (!m_done) {
            {
                const std::lock_guard lock(m_mutex);
                for (const auto &client : m_clients)
                    ::recv(client->descriptor(), chunk.data(), chunk.size(), MSG_DONTWAIT);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    quint16 m_port;
    size_t m_bytesPerTenth;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<test::FrameSocket>> m_clients;
    std::atomic<bool> m_done{false};
    std::thread m_reading;
};

// What the server program holds in memory now, and at most so far, in KiB (/proc: VmRSS, VmHWM).
qint64 serverMemoryKiB(qint64 pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// A list of 100,000 rows (about 10 MB as the server holds it) that no file holds: only the
// answer takes memory.
const QString kLongList = QStringLiteral("with recursive r(i) as (select 1 union all select i + 1 from r where i < 100000) "
                                         "select i, printf('%040d', i) as a, printf('%040d', 7 * i) as b from r");
const QString kBudgetUsedUp = QStringLiteral("服务器为查询结果留出的内存已用完，请稍后再试");

// 741's logon in ShopA at its till's computer (127.0.0.1), on any thread: empty, or why it did not
// log on.
QString tillLogsOn(quint16 port, const QString &password = QStringLiteral("741"))
{
    test::FrameSocket till(port, RawClient::answerWaitMs());
    for (const Request &r : {Request::hello(QLatin1String(kServerName), QLatin1String(kServerClassId)),
                             Request::execute(QStringLiteral("UserQry"), QStringLiteral("Use ShopA")),
                             Request::call(QLatin1String(LogonMethod::kUserLogon), {QStringLiteral("741"), password, QString()})}) {
        const Response answer = till.ask(r);
        if (!answer.ok)
            return answer.error;
        if (r.kind == Request::Kind::Call && answer.outputs.value(0).toInt() != int(LogonOutcome::LoggedOn))
            return QStringLiteral("logon outcome %1").arg(answer.outputs.value(0).toInt());
    }
    return QString();
}

} // namespace

// Crowds against the server program: many sessions, strangers and slow readers at once. Each case
// keeps a normal till working beside them.
class TestHostileCrowds : public test::HostileServerTest
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void rightLogonsAtOnceWaitForNoGuesser();
    void tillLogsOnBesideGuessers_data();
    void tillLogsOnBesideGuessers();
    void tillIsKnownAfterARestart_data();
    void tillIsKnownAfterARestart();
    void slowReadersAreHeldToTheLimits_data();
    void slowReadersAreHeldToTheLimits();
    void strangersLeaveATillItsPlace_data();
    void strangersLeaveATillItsPlace();
    void strangersOutstayNoLimitBySpeaking();
    void noAccountOrAddressTakesEveryPlace();
    void longListsAtOnceStayWithinTheBudget();
    void smallAnswersGetThroughAFullBudget();
    void sessionsReadingMuchStayLight();

private:
    // A till on SetA still reads and posts.
    void tillWorks();
};

void TestHostileCrowds::init()
{
    startWithSetA();
}

void TestHostileCrowds::cleanup()
{
    stopServer();
}

void TestHostileCrowds::tillWorks()
{
    tillPosts(*connect(QStringLiteral("SetA")));
}

// Twenty tills log on as one user at the same moment with the right password: none is made to wait
// as if its password had been wrong (the server's log would say so), and every one is in.
void TestHostileCrowds::rightLogonsAtOnceWaitForNoGuesser()
{
    createShops();
    std::vector<std::unique_ptr<RawClient>> tills;
    for (int i = 0; i < 20; ++i) {
        tills.push_back(std::make_unique<RawClient>(m_server->port()));
        tills.back()->greet();
        QVERIFY(tills.back()->sql(QStringLiteral("Use ShopA")).ok);
    }
    serverLog();
    for (auto &till : tills)
        till->send(Request::call(QLatin1String(LogonMethod::kUserLogon), {QStringLiteral("741"), QStringLiteral("741"), QString()}));
    for (const Response &answer : answersOf(tills))
        QVERIFY2(answer.ok && answer.outputs.value(0).toInt() == int(LogonOutcome::LoggedOn), qPrintable(answer.error));
    const QString log = serverLog();
    QVERIFY2(!log.contains(QStringLiteral("wrong passwords")), qPrintable(log));
    tillWorks();
}

// 741 logs on once a second at its till's computer (127.0.0.1), where it has logged on before,
// while guessers try its password from one address or from many, connecting again whenever the
// server closes one of them to make room. None of its logons is refused, none waits for the
// guessers' turns (the server's log tells of every logon that waits), and the guessers together
// get no more passwords tested than the waits leave room for, 741's logons notwithstanding.
void TestHostileCrowds::tillLogsOnBesideGuessers_data()
{
    QTest::addColumn<int>("guessers");
    QTest::addColumn<int>("addresses");
    QTest::newRow("8 from one address") << 8 << 1;
    QTest::newRow("16 from 16 addresses") << 16 << 16;
    QTest::newRow("64 from 64 addresses, as many as the pool holds") << 64 << 64;
}

void TestHostileCrowds::tillLogsOnBesideGuessers()
{
    QFETCH(int, guessers);
    QFETCH(int, addresses);
    createShops();
    const quint16 port = m_server->port();
    const Request use = Request::execute(QStringLiteral("UserQry"), QStringLiteral("Use ShopA"));
    QCOMPARE(tillLogsOn(port), QString());

    const Request guess = Request::call(QLatin1String(LogonMethod::kUserLogon), {QStringLiteral("741"), QStringLiteral("guess"), QString()});
    struct Guesser
    {
        QString from;
        std::unique_ptr<RawClient> client;
        FrameReader reader{kMaxResponseBody};
    };
    std::vector<Guesser> crowd(static_cast<size_t>(guessers));
    const QByteArray guessFrame = frameBody(encodeRequest(guess));
    // A guesser whose connection the server closes at any moment connects again at its next turn.
    const auto guessAgain = [&](Guesser &g) {
        g.client = std::make_unique<RawClient>(port, g.from);
        g.reader = FrameReader(kMaxResponseBody);
        if (!g.client->ask(Request::hello(QLatin1String(kServerName), QLatin1String(kServerClassId))).ok || !g.client->ask(use).ok) {
            g.client.reset();
            return;
        }
        g.client->socket().write(guessFrame);
        g.client->socket().flush();
    };
    QString log;
    // The clock starts before the first guess is sent: every wait the server imposes falls within it.
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < guessers; ++i) {
        crowd[size_t(i)].from = QStringLiteral("127.0.0.%1").arg(2 + i % addresses);
        guessAgain(crowd[size_t(i)]);
    }
    // The till logs on once a second beside the guessers, whose connections meanwhile come and go.
    constexpr int kTillLogons = 9;
    std::vector<QString> refusals;
    std::atomic<bool> tillDone{false};
    std::thread tillThread([&] {
        for (int i = 1; i <= kTillLogons; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::max<qint64>(0, i * 1000 - clock.elapsed())));
            const QString refused = tillLogsOn(port);
            if (!refused.isEmpty())
                refusals.push_back(QStringLiteral("logon %1: %2").arg(i).arg(refused));
        }
        tillDone = true;
    });
    int tried = 0;
    while ((!tillDone || clock.elapsed() < 10000) && clock.elapsed() < test::kLeewayMs && !QTest::currentTestFailed()) {
        for (Guesser &g : crowd) {
            if (!g.client) {
                guessAgain(g);
                continue;
            }
            QTcpSocket &socket = g.client->socket();
            if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(1))
                g.reader.append(socket.readAll());
            const std::optional<QByteArray> body = g.reader.takeFrame();
            const Response answer = body ? decodeResponse(*body) : Response();
            if (body && answer.ok && answer.outputs.value(0).toInt() == int(LogonOutcome::WrongPassword)) {
                ++tried;
                socket.write(guessFrame);
                socket.flush();
            } else if (body || socket.state() != QAbstractSocket::ConnectedState) {
                guessAgain(g); // refused, or closed to make room for a newer connection
            }
        }
        QCoreApplication::processEvents(); // the server never blocks on a full pipe of its log
        log += QString::fromUtf8(m_server->process().readAllStandardError());
    }
    const qint64 took = clock.elapsed();
    tillThread.join();
    crowd.clear();
    QVERIFY2(refusals.empty(), qPrintable(QStringList(refusals.begin(), refusals.end()).join(QLatin1Char('\n'))));
    log += serverLog();
    QVERIFY2(!log.contains(QStringLiteral("logon of ShopA/741 from 127.0.0.1 waits")), qPrintable(log.right(2000)));
    const int allowed = test::guessesAllowedWithin(took);
    QVERIFY2(tried >= LogonThrottle::kFree && tried <= allowed,
             qPrintable(QStringLiteral("%1 tries in %2 ms, %3 allowed").arg(tried).arg(took).arg(allowed)));
    tillWorks();
}

// 741 logs on at its till's computer (127.0.0.1); the server stops and starts again on the same data
// folder, as after a power cut, and guessers from other addresses use up 741's free tries. 741's
// next logon from its till waits for none of their turns (the server's log tells of every logon
// that waits), unless its last password there before the stop was wrong.
void TestHostileCrowds::tillIsKnownAfterARestart_data()
{
    QTest::addColumn<QStringList>("passwords"); // given at the till before the stop
    QTest::addColumn<bool>("waits");
    QTest::newRow("logged on there") << QStringList{QStringLiteral("741")} << false;
    QTest::newRow("a wrong password there since") << QStringList{QStringLiteral("741"), QStringLiteral("guess")} << true;
}

void TestHostileCrowds::tillIsKnownAfterARestart()
{
    QFETCH(QStringList, passwords);
    QFETCH(bool, waits);
    createShops();
    const QString wrong = QStringLiteral("logon outcome %1").arg(int(LogonOutcome::WrongPassword));
    const auto fileKnowsTheTill = [file = KnownAddressesFile::path(m_home->dataFolder())] {
        QFile known(file);
        return known.open(QIODevice::ReadOnly) && known.readAll().contains("\nshopa/741\t127.0.0.1\n");
    };
    for (const QString &password : passwords) {
        const bool right = password == QLatin1String("741");
        QCOMPARE(tillLogsOn(m_server->port(), password), right ? QString() : wrong);
        // The server writes its file on a thread of its own once the logon is decided.
        QElapsedTimer waited;
        waited.start();
        while (fileKnowsTheTill() != right && waited.elapsed() < test::kLeewayMs)
            QThread::msleep(20);
        QCOMPARE(fileKnowsTheTill(), right);
    }
    startServer(); // the one before is killed
    for (int i = 0; i < LogonThrottle::kFree; ++i) {
        RawClient guesser(m_server->port(), QStringLiteral("127.0.0.%1").arg(2 + i));
        guesser.greet();
        QVERIFY(guesser.sql(QStringLiteral("Use ShopA")).ok);
        const Response answer = guesser.call(LogonMethod::kUserLogon, {QStringLiteral("741"), QStringLiteral("guess"), QString()});
        QVERIFY2(answer.ok && answer.outputs.value(0).toInt() == int(LogonOutcome::WrongPassword), qPrintable(answer.error));
    }
    serverLog();
    QCOMPARE(tillLogsOn(m_server->port()), QString());
    const QString log = serverLog();
    QVERIFY2(log.contains(QStringLiteral("logon of ShopA/741 from 127.0.0.1 waits")) == waits, qPrintable(log));
    tillWorks();
}

// A clerk opens a list of 12 MB and reads it at 80 KB/s, two and a half minutes for the whole of it;
// a till posts meanwhile. Inside a transaction, the transaction's limits end it while the answer is
// still being written, and the clerk is told why at its next request; the answer itself has a limit
// of its own, past which its connection is closed.
void TestHostileCrowds::slowReadersAreHeldToTheLimits_data()
{
    QTest::addColumn<QByteArray>("limit");
    QTest::addColumn<QString>("told"); // empty: the connection is closed before the answer has come
    QTest::newRow("idle transaction") << QByteArray("IdleTransactionSeconds") << "事务空闲时间超过服务器的限制，已回滚\n";
    QTest::newRow("whole transaction") << QByteArray("TransactionSeconds") << "事务持续时间超过服务器的限制，已回滚\n";
    QTest::newRow("the answer") << QByteArray("AnswerSeconds") << QString();
}

void TestHostileCrowds::slowReadersAreHeldToTheLimits()
{
    QFETCH(QByteArray, limit);
    QFETCH(QString, told);
    QMap<QByteArray, QByteArray> limits{{"IdleTransactionSeconds", "3600"}, {"TransactionSeconds", "3600"}, {"AnswerSeconds", "3600"},
                                        {"StatementSeconds", "600"}, {"AnswerMegabytes", "64"}};
    const int limitSeconds = 3;
    limits.insert(limit, QByteArray::number(limitSeconds));
    startServer(limits);
    auto till = connect(QStringLiteral("SetA"));
    till->execute(QStringLiteral("UserQry"), QStringLiteral("create table big (x text)"));
    for (int i = 0; i < 12; ++i)
        till->execute(QStringLiteral("UserQry"), QStringLiteral("insert into big select printf('%.*c', 1000000, 'a')"));
    RawClient clerk(m_server->port());
    if (told.isEmpty()) {
        clerk.greetAndLogOn();
        QVERIFY(clerk.sql(QStringLiteral("Use SetA")).ok);
    } else {
        clerk.holdWriteLock();
    }
    QTcpSocket &socket = clerk.socket();
    socket.setReadBufferSize(16 * 1024);
    clerk.send(Request::open(QStringLiteral("UserQry"), QStringLiteral("select x from big")));
    FrameReader reader(kMaxResponseBody);
    qint64 read = 0;
    bool posted = false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limitSeconds * 1000 + test::kLeewayMs && socket.state() == QAbstractSocket::ConnectedState && !posted) {
        socket.waitForReadyRead(200);
        const QByteArray bytes = socket.read(16 * 1024);
        read += bytes.size();
        reader.append(bytes);
        QThread::msleep(200);
        try {
            till->execute(QStringLiteral("UserQry"), QStringLiteral("insert into t values (1)"));
            till->execute(QStringLiteral("UserQry"), QStringLiteral("delete from t where x = 1"));
            posted = !told.isEmpty();
        } catch (const DataError &) {
            // the clerk's transaction still holds the set
        }
    }
    QVERIFY(read < 12 * 1000000);
    if (told.isEmpty()) {
        QVERIFY2(socket.state() != QAbstractSocket::ConnectedState, qPrintable(QStringLiteral("%1 bytes read").arg(read)));
    } else {
        QVERIFY2(posted, qPrintable(QStringLiteral("%1 bytes read").arg(read)));
        // The rest of the answer, as fast as it comes: the list whole; the next request hears why.
        socket.setReadBufferSize(0);
        std::optional<QByteArray> body;
        while (!(body = reader.takeFrame()) && socket.waitForReadyRead(test::kLeewayMs))
            reader.append(socket.readAll());
        QVERIFY(body);
        QCOMPARE(decodeResponse(*body).rows.rowCount(), 12);
        const Response next = clerk.sql(QStringLiteral("select 1"));
        QVERIFY2(!next.ok && next.error.contains(told), qPrintable(next.error));
    }
    tillReads(*till);
}

// Strangers only say hello, filling the pool of connections not logged on, and go on coming while a
// till connects from its computer (127.0.0.1, where it has worked before) and logs on: each
// newcomer takes the place of the oldest stranger of the address that holds the most, never the
// till's, also where each stranger comes from an address of its own and holds as many places as
// the till's computer. Once logged on, the till has left the pool.
void TestHostileCrowds::strangersLeaveATillItsPlace_data()
{
    QTest::addColumn<int>("addresses"); // the strangers come from
    QTest::newRow("strangers from two addresses") << 2;
    QTest::newRow("each stranger from an address of its own") << 200;
}

void TestHostileCrowds::strangersLeaveATillItsPlace()
{
    QFETCH(int, addresses);
    startServer({{"SessionsBeforeLogon", "6"}, {"SessionsBeforeLogonPerAddress", "4"}, {"IdleBeforeLogonSeconds", "3600"}});
    tillWorks();
    std::vector<std::unique_ptr<RawClient>> strangers;
    const auto moreStrangers = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const QString from = QStringLiteral("127.0.0.%1").arg(2 + int(strangers.size()) % addresses);
            strangers.push_back(std::make_unique<RawClient>(m_server->port(), from));
            strangers.back()->greet();
        }
    };
    moreStrangers(8);
    RawClient till(m_server->port());
    till.greet();
    moreStrangers(20);
    // The pool holds the till and the last five strangers: every stranger before them made room.
    for (size_t i = 0; i + 5 < strangers.size(); ++i)
        QVERIFY2(strangers[i]->closedByServer(), qPrintable(QStringLiteral("stranger %1 of %2 kept its place").arg(i).arg(strangers.size())));
    const Response login = till.call(LogonMethod::kDatabaseLogin, {test::kDatabaseLoginName, test::kDatabaseLoginPassword});
    QVERIFY2(login.ok && login.outputs.value(0).toBool(), qPrintable(login.error));
    QVERIFY(till.sql(QStringLiteral("Use SetA")).ok);
    moreStrangers(20);
    QVERIFY2(till.sql(QStringLiteral("insert into t values (1)")).ok, "the till was closed to make room");
    QVERIFY(till.sql(QStringLiteral("delete from t where x = 1")).ok);
    // The last strangers are still there.
    QVERIFY(strangers.back()->ask(Request::open(QStringLiteral("UserQry"), QStringLiteral("Select * from [Master]..quorvaneDrugDB"))).ok);
    tillWorks();
}

// A stranger that keeps reading the list of account sets is closed as one that says nothing: a
// connection has its time to log on from its start, whatever it sends meanwhile.
void TestHostileCrowds::strangersOutstayNoLimitBySpeaking()
{
    startServer({{"IdleBeforeLogonSeconds", "2"}});
    RawClient stranger(m_server->port(), QStringLiteral("127.0.0.2"));
    stranger.greet();
    QElapsedTimer clock;
    clock.start();
    bool closed = false;
    const QByteArray list = frameBody(encodeRequest(Request::open(QStringLiteral("UserQry"), QStringLiteral("Select * from [Master]..quorvaneDrugDB"))));
    while (!closed && clock.elapsed() < 2000 + test::kLeewayMs) {
        stranger.socket().write(list);
        closed = stranger.closedWithin(300); // its answers read and set aside meanwhile
    }
    QVERIFY(closed);
    tillWorks();
}

// One clerk's account takes all the logged-on places it may, from one address and from others; so
// does one computer with several accounts. Another user, and another computer, still log on; a
// place given back is taken again.
void TestHostileCrowds::noAccountOrAddressTakesEveryPlace()
{
    startServer({{"SessionsPerUser", "3"}, {"ConnectionsPerAddress", "5"}});
    createShops();
    const auto logOn = [this](const char *from, const char *user, const char *password) {
        auto c = std::make_unique<RawClient>(m_server->port(), QLatin1String(from));
        c->greet();
        c->sql(QStringLiteral("Use ShopA"));
        const Response answer = c->call(LogonMethod::kUserLogon, {QLatin1String(user), QLatin1String(password), QString()});
        return std::pair{std::move(c), answer.ok ? QString() : answer.error.section(QLatin1Char('\n'), 0, 0)};
    };
    std::vector<std::unique_ptr<RawClient>> held;
    for (const char *from : {"127.0.0.2", "127.0.0.2", "127.0.0.3"}) {
        auto [c, refused] = logOn(from, "CLERK", "c1");
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
        held.push_back(std::move(c));
    }
    QCOMPARE(logOn("127.0.0.4", "CLERK", "c1").second, QStringLiteral("这个用户登录的连接过多，请稍后再试"));
    for (const auto &[user, password] : {std::pair{"BOSS", "b1"}, std::pair{"741", "741"}, std::pair{"741", "741"}}) {
        auto [c, refused] = logOn("127.0.0.2", user, password);
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
        held.push_back(std::move(c));
    }
    QCOMPARE(logOn("127.0.0.2", "BOSS", "b1").second, QStringLiteral("这台电脑的连接过多，请稍后再试"));
    QVERIFY(logOn("127.0.0.5", "BOSS", "b1").second.isEmpty());
    tillWorks();
    // A clerk's session that leaves gives its place back to the next.
    held.front()->socket().abort();
    QElapsedTimer waited;
    waited.start();
    QString refused = logOn("127.0.0.4", "CLERK", "c1").second;
    while (!refused.isEmpty() && waited.elapsed() < test::kLeewayMs) {
        QThread::msleep(100);
        refused = logOn("127.0.0.4", "CLERK", "c1").second;
    }
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
}

// Twelve clients open a long list at once and read it slowly. The answers that fit in the budget
// come, the others are refused with the budget's message, none runs out of memory, and the server
// program's resident memory at its peak stays within the budget above what it held before
// (without a memory map of the set, whose pages the system's file cache holds).
void TestHostileCrowds::longListsAtOnceStayWithinTheBudget()
{
    startServer({{"AnswerMegabytes", "48"}, {"StatementSeconds", "600"}, {"AnswerSeconds", "3600"}},
                {QStringLiteral("--mmap-mb"), QStringLiteral("0")});
    const qint64 pid = m_server->process().processId();
    SlowReaders readers(m_server->port());
    QVERIFY(readers.open(QStringLiteral("select 1")).isEmpty()); // the readers' thread and a session are there
    const qint64 before = serverMemoryKiB(pid, "VmRSS");
    std::vector<QString> answers(12);
    std::vector<std::thread> opening;
    for (QString &answer : answers)
        opening.emplace_back([&readers, &answer] { answer = readers.open(kLongList); });
    for (std::thread &t : opening)
        t.join();
    int came = 0;
    for (const QString &answer : answers) {
        QVERIFY2(answer.isEmpty() || answer == kBudgetUsedUp, qPrintable(answer));
        came += answer.isEmpty() ? 1 : 0;
    }
    QVERIFY2(came >= 1, "no list came");
    const qint64 peak = serverMemoryKiB(pid, "VmHWM");
    QVERIFY2(peak - before <= (48 + 16) * 1024, qPrintable(QStringLiteral("%1 KiB before, %2 KiB at the peak").arg(before).arg(peak)));
    tillWorks();
}

// Slow readers hold all of the budget a long list may take, which leaves the last eighth of it to
// answers of up to 1 MB: of 16 MB, three lists of 3.9 MB (each one text, an answer of its size)
// are held and a fourth is refused, which would have fitted in the whole. A new clerk logs on,
// looks up and posts meanwhile, and the next long list is still refused. The readers take 8 KB a
// second: a list takes them eight minutes, and the server sees them read every few seconds.
void TestHostileCrowds::smallAnswersGetThroughAFullBudget()
{
    startServer({{"AnswerMegabytes", "16"}, {"TextMegabytes", "4"}, {"StatementSeconds", "600"}, {"AnswerSeconds", "3600"}});
    createShops();
    SlowReaders readers(m_server->port(), 8 * 1024);
    const QString list = QStringLiteral("select printf('%.*c', %1, 'a')").arg(39 * (1 << 20) / 10);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(readers.open(list), QString());
    QCOMPARE(readers.open(list), kBudgetUsedUp);
    RawClient clerk(m_server->port());
    clerk.greetAndLogOnAs(QStringLiteral("ShopA"), QStringLiteral("CLERK"), QStringLiteral("c1"));
    const Response lookUp = clerk.open(QStringLiteral("select * from DrugInfo where DrugNo = '0100001'"));
    QVERIFY2(lookUp.ok, qPrintable(lookUp.error));
    const Response posted = clerk.sql(QStringLiteral("BEGIN TRAN\ninsert into SaleTemp (Sale_ID, Drug_ID, SaleAmount) values ('X1', 1, 2)\n"
                                                     "delete SaleTemp where Sale_ID='X1'\nCOMMIT TRAN"));
    QVERIFY2(posted.ok, qPrintable(posted.error));
    QCOMPARE(readers.open(list), kBudgetUsedUp);
}

// Sessions that each read 8 MB of the set through SQLite's pages (no memory map) keep a small page
// cache each: 24 of them fit in 64 MB of SQLite's memory, as 256 fit in its default limit.
void TestHostileCrowds::sessionsReadingMuchStayLight()
{
    startServer({{"SqliteHeapMegabytes", "64"}, {"StatementSeconds", "600"}}, {QStringLiteral("--mmap-mb"), QStringLiteral("0")});
    auto till = connect(QStringLiteral("SetA"));
    till->execute(QStringLiteral("UserQry"), QStringLiteral("create table big (x text)"));
    for (int i = 0; i < 8; ++i)
        till->execute(QStringLiteral("UserQry"), QStringLiteral("insert into big select printf('%.*c', 1000000, 'a')"));
    std::vector<std::unique_ptr<RawClient>> sessions;
    for (int i = 0; i < 24; ++i) {
        sessions.push_back(std::make_unique<RawClient>(m_server->port()));
        sessions.back()->greetAndLogOn();
        QVERIFY(sessions.back()->sql(QStringLiteral("Use SetA")).ok);
        const Response read = sessions.back()->open(QStringLiteral("select sum(length(x)) from big"));
        QVERIFY2(read.ok && read.rows.value(0, 0).toLongLong() == 8000000, qPrintable(QStringLiteral("session %1: %2").arg(i + 1).arg(read.error)));
    }
    tillWorks();
}

QWN_TEST_GUILESS_MAIN(TestHostileCrowds)
#include "tst_hostilecrowds.moc"
