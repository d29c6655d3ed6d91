// A client that opens a transaction, writes a row and then waits to be killed.
#include "tests/support/RawSql.h"
#include "data/SocketConnection.h"
#include "tests/support/TestLogon.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    qwn::SocketConnection c;
    c.setServer(QStringLiteral("127.0.0.1"), quint16(args.at(1).toUInt()));
    c.open();
    qwn::test::logOnDatabaseLogin(c);
    c.execute(QStringLiteral("UserQry"), QStringLiteral("Use ") + args.at(2));
    c.execute(QStringLiteral("UserQry"), QStringLiteral("BEGIN TRAN"));
    c.execute(QStringLiteral("UserQry"), QStringLiteral("insert into t values (1)"));
    std::printf("inserted\n");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}
