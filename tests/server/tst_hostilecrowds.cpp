#include "tests/server/HostileServer.h"
#include "wire/Frame.h"
#include "wire/Logon.h"
#include "wire/Message.h"

#include <QTest>

#include <memory>
#include <vector>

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
    QElapsedTimer waited;
    waited.start();
    while (left > 0 && waited.elapsed() < 300000) {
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
            } else if (socket.state() != QAbstractSocket::ConnectedState) {
                answers[i] = Response::failure(QStringLiteral("closed"));
                answered[i] = true;
                --left;
            }
        }
    }
    return answers;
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
    auto till = connect(QStringLiteral("SetA"));
    till->executeInTransaction(QStringLiteral("UserQry"), {QStringLiteral("insert into t values (1)"), QStringLiteral("delete from t where x = 1")});
    QCOMPARE(till->query(QStringLiteral("UserQry"), QStringLiteral("select sum(x) from t")).value(0, 0).toInt(), 7);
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

QTEST_GUILESS_MAIN(TestHostileCrowds)
#include "tst_hostilecrowds.moc"
