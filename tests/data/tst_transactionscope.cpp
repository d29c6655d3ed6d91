/*
 * Runs TransactionScope over a SocketConnection either in the process (setLocal) or over TCP to a
 * server process started for the test, each test in a fresh application folder with an empty
 * ShopSet database. Every connection logs on, switches to ShopSet and creates the Posted table, so
 * each test starts with no rows. allOrNothing leaves a scope through a failed statement or without
 * a commit and expects no rows and no scope still open; noMessageWhileOpen expects
 * MessageService::question to answer no and show nothing while a scope is open, and to ask again
 * once it is committed.
 */
#include "data/DataError.h"
#include "data/SocketConnection.h"
#include "data/TransactionScope.h"
#include "platform/services/MessageService.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestAppPath.h"
#include "tests/support/TestLogon.h"
#include "tests/support/GuardedTest.h"

#include <QRegularExpression>
#include <QTest>

using namespace qwn;

// A transaction scope writes all its rows or none, over both transports, and nobody is asked
// anything while it is open.
class TestTransactionScope : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void allOrNothing_data();
    void allOrNothing();
    void noMessageWhileOpen();

private:
    // Opens a connection for one test; for TCP it also starts the server, held in m_server until
    // cleanup.
    std::unique_ptr<SocketConnection> connect(bool tcp);
    static int rowCount(SocketConnection &c);

    std::unique_ptr<test::TestAppPath> m_home;
    std::unique_ptr<test::ServerProcess> m_server;
};

namespace {

const QString kProvider = QStringLiteral("CommandQry");

} // namespace

void TestTransactionScope::init()
{
    // A new application folder for each test, so each test creates Posted in a fresh ShopSet.
    m_home = std::make_unique<test::TestAppPath>();
    m_home->addEmptyDatabase(QStringLiteral("ShopSet"));
}

void TestTransactionScope::cleanup()
{
    // The server goes before the folder whose data folder it serves.
    m_server.reset();
    m_home.reset();
}

std::unique_ptr<SocketConnection> TestTransactionScope::connect(bool tcp)
{
    auto c = std::make_unique<SocketConnection>();
    if (tcp) {
        m_server = std::make_unique<test::ServerProcess>();
        QString output;
        // The server's output goes into the fatal message, so a failed start shows why.
        if (!m_server->start(m_home->dataFolder(), &output))
            qFatal("the server did not start: %s", qPrintable(output));
        c->setServer(QStringLiteral("127.0.0.1"), m_server->port());
    } else {
        c->setLocal();
    }
    c->open();
    test::logOnDatabaseLogin(*c);
    // The table is created after the switch to ShopSet, so it lives in that database.
    c->execute(kProvider, QStringLiteral("Use ShopSet"));
    c->execute(kProvider, QStringLiteral("create table Posted(id int primary key, memo varchar(20))"));
    return c;
}

int TestTransactionScope::rowCount(SocketConnection &c)
{
    // Counts in the same connection and session the scope used.
    return c.query(kProvider, QStringLiteral("select count(*) as n from Posted")).value(0, 0).toInt();
}

void TestTransactionScope::allOrNothing_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<bool>("failingStatement"); // otherwise the scope is left without a commit
    QTest::newRow("in-process, a statement fails in the middle") << false << true;
    QTest::newRow("in-process, left without a commit") << false << false;
    QTest::newRow("TCP, a statement fails in the middle") << true << true;
    QTest::newRow("TCP, left without a commit") << true << false;
}

void TestTransactionScope::allOrNothing()
{
    QFETCH(bool, tcp);
    QFETCH(bool, failingStatement);
    const auto c = connect(tcp);
    // A throw out of the scope ends it without a commit, the same as a scope that simply goes out
    // of scope.
    try {
        TransactionScope scope(*c);
        c->execute(kProvider, QStringLiteral("insert into Posted values (1, '一')"));
        c->execute(kProvider, QStringLiteral("insert into Posted values (2, '二')"));
        if (failingStatement) {
            // Key 1 is already written in this scope, so this insert fails and throws DataError.
            c->execute(kProvider, QStringLiteral("insert into Posted values (1, 'the same key')"));
            QFAIL("a duplicate key was written");
        }
    } catch (const DataError &) {
    }
    QVERIFY(!TransactionScope::anyOpen());
    // Both earlier inserts are gone: the scope rolled back all of them, not only the failing one.
    QCOMPARE(rowCount(*c), 0);

    // Nothing was left open: the next scope begins and its commit lasts.
    {
        // A fresh scope begins and its commit keeps its one row, so nothing of the first scope was
        // left open.
        TransactionScope scope(*c);
        c->execute(kProvider, QStringLiteral("insert into Posted values (3, '三')"));
        scope.commit();
    }
    QCOMPARE(rowCount(*c), 1);
}

void TestTransactionScope::noMessageWhileOpen()
{
    const auto c = connect(false);
    test::ScriptedAnswerer answers;
    // The scripted answerer would say yes to the first question that reaches it.
    answers.answer(MsgYes);
    {
        TransactionScope scope(*c);
        QVERIFY(TransactionScope::anyOpen());
        // The refused question logs a critical message; it is expected here so the test does not
        // fail on it.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("inside an open transaction")));
        // With a scope open, question answers no without asking: the answerer sees nothing.
        QVERIFY(!MessageService::question(QStringLiteral("保存吗？")));
        QVERIFY(answers.shown().isEmpty());
        scope.commit();
    }
    // After the commit the same question reaches the answerer and gets its yes.
    QVERIFY(MessageService::question(QStringLiteral("保存吗？")));
    QCOMPARE(answers.texts(), QStringList{QStringLiteral("保存吗？")});
}

QWN_TEST_GUILESS_MAIN(TestTransactionScope)
#include "tst_transactionscope.moc"
