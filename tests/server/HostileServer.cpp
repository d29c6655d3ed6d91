#include "tests/server/HostileServer.h"
#include "app/AccountSetCatalog.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestUsers.h"

#include <QDir>
#include <QFile>

namespace qwn::test {

void HostileServerTest::startWithSetA()
{
    m_home = std::make_unique<TestAppPath>();
    m_home->addEmptyDatabase(QStringLiteral("SetA"));
    startServer();
    auto c = connect(QStringLiteral("SetA"));
    AccountSetCatalog(*c).ensureCatalogTable();
    c->execute(QStringLiteral("UserQry"), QStringLiteral("Use SetA"));
    c->execute(QStringLiteral("UserQry"), QStringLiteral("create table t(x int)"));
    c->execute(QStringLiteral("UserQry"), QStringLiteral("insert into t values (7)"));
    c->execute(QStringLiteral("UserQry"), QStringLiteral("backup database SetA to disk='Backup\\good.bak'"));
    c->execute(QStringLiteral("UserQry"), QStringLiteral("backup log SetA with truncate_only"));
    QDir().mkpath(m_home->path() + QStringLiteral("Backup"));
    QFile notOurs(m_home->path() + QStringLiteral("Backup/notes.txt"));
    QVERIFY(notOurs.open(QIODevice::WriteOnly));
    notOurs.write("the shop's own notes");
}

void HostileServerTest::startServer(const QMap<QByteArray, QByteArray> &replaced, const QStringList &options)
{
    m_setUp.reset();
    m_server.reset();
    QMap<QByteArray, QByteArray> limits{{"StatementSeconds", "2"}, {"IdleTransactionSeconds", "2"}, {"HelloSeconds", "1"},
                                        {"SqliteHeapMegabytes", "64"}, {"AnswerMegabytes", "16"}, {"SqlMegabytes", "1"}};
    limits.insert(replaced);
    QByteArray ini = "[Limits]\n";
    for (auto it = limits.cbegin(); it != limits.cend(); ++it)
        ini += it.key() + '=' + it.value() + '\n';
    writeFile(QDir(m_home->dataFolder()).filePath(QStringLiteral("server.ini")), ini);
    RawClient::setStatementLimit(limits.value("StatementSeconds").toInt());
    m_server = std::make_unique<ServerProcess>();
    QString output;
    QVERIFY2(m_server->start(m_home->dataFolder(), &output, options), qPrintable(output));
}

void HostileServerTest::stopServer()
{
    m_setUp.reset();
    m_server.reset();
    m_home.reset();
}

std::unique_ptr<SocketConnection> HostileServerTest::connect(const QString &database)
{
    auto c = std::make_unique<SocketConnection>();
    m_server->connect(*c);
    logOnDatabaseLogin(*c);
    c->execute(QStringLiteral("UserQry"), QStringLiteral("Use ") + database);
    return c;
}

void HostileServerTest::tillReads(SocketConnection &till)
{
    QCOMPARE(till.query(QStringLiteral("UserQry"), QStringLiteral("select sum(x) from t")).value(0, 0).toInt(), 7);
}

void HostileServerTest::tillPosts(SocketConnection &till)
{
    QVERIFY_THROWS_NO_EXCEPTION(till.executeInTransaction(
        QStringLiteral("UserQry"), {QStringLiteral("insert into t values (1)"), QStringLiteral("delete from t where x = 1")}));
    tillReads(till);
}

QString HostileServerTest::serverLog()
{
    QProcess &server = m_server->process();
    server.setReadChannel(QProcess::StandardError);
    QByteArray log;
    while (server.waitForReadyRead(200))
        log += server.readAllStandardError();
    server.setReadChannel(QProcess::StandardOutput);
    return QString::fromUtf8(log + server.readAllStandardError());
}

void HostileServerTest::createShops(bool withShopB)
{
    m_home->installProgramFiles();
    m_setUp = connect(QStringLiteral("master"));
    SocketConnection *c = m_setUp.get();
    AccountSetCatalog catalog(*c);
    QStringList names{QStringLiteral("ShopA")};
    if (withShopB)
        names.append(QStringLiteral("ShopB"));
    for (const QString &name : names)
        catalog.create({name, name, QString(), QStringLiteral("2026-12-12 09:00:00"), m_home->path()});
    c->execute(QStringLiteral("UserQry"), QStringLiteral("Use ShopA"));
    addUser(*c, QStringLiteral("CLERK"), QStringLiteral("收银员"), QStringLiteral("c1"), false, {1, 2});
    QList<int> allButUsers;
    for (int k = 1; k <= 74; ++k) {
        if (k != 67)
            allButUsers.append(k);
    }
    addUser(*c, QStringLiteral("BOSS"), QStringLiteral("店长"), QStringLiteral("b1"), true, allButUsers);
    // The connection leaves the set with an answer, and stays: the server then folds nothing into
    // the data folder's files after the case has begun.
    c->execute(QStringLiteral("UserQry"), QStringLiteral("Use master"));
}

} // namespace qwn::test
