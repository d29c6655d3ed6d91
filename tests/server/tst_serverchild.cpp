// A test's server program ends with the test, whichever way the test ends, so that no server of an
// ended test goes on holding its port, its data folder and its sets.
#include "tests/support/TestAppPath.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/Leeway.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using qwn::test::kLeewayMs;

class TestServerChild : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void serverEndsWithItsTest_data();
    void serverEndsWithItsTest();
};

// A process whose parent ends becomes this one's child instead of the system's first process's:
// this test can then see the test's server end and collect it.
void TestServerChild::initTestCase()
{
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
}

void TestServerChild::serverEndsWithItsTest_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the test is killed") << QStringLiteral("waits");
    QTest::newRow("the test exits without stopping its server") << QStringLiteral("exits");
    QTest::newRow("the test crashes") << QStringLiteral("aborts");
}

void TestServerChild::serverEndsWithItsTest()
{
    QFETCH(QString, how);
    qwn::test::TestAppPath home;
    QProcess test;
    test.start(QStringLiteral(SERVEROWNER_EXE), {home.dataFolder(), how});
    while (!test.canReadLine() && test.waitForReadyRead(kLeewayMs)) {
    }
    const pid_t server = pid_t(test.readLine().trimmed().toLongLong());
    QVERIFY(server > 0);
    if (how == QLatin1String("waits"))
        ::kill(pid_t(test.processId()), SIGKILL);
    QVERIFY(test.waitForFinished(kLeewayMs));

    // Now this test's child, the server is collected here once it has ended.
    bool collected = false;
    const auto left = qScopeGuard([&] {
        if (!collected && ::kill(server, SIGKILL) == 0)
            ::waitpid(server, nullptr, 0);
    });
    QDeadlineTimer deadline(kLeewayMs);
    while (!(collected = ::waitpid(server, nullptr, WNOHANG) == server) && !deadline.hasExpired())
        QThread::msleep(20);
    QVERIFY2(collected, "the server outlived its test");
}

QWN_TEST_GUILESS_MAIN(TestServerChild)
#include "tst_serverchild.moc"
