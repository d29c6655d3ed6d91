// What one logon costs: the password hash is deliberately slow, so a logon is measured as the
// login windows make it (the user logon of the server, in-process and over loopback TCP) and as
// the credentials dialogs make it, next to the bare hash check. One logon should stay under 150 ms.
//
//   logon_cost [repetitions]

#include "passwordhash/PasswordHash.h"
#include "data/SocketConnection.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestLogon.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace qwn;

namespace {

struct Times
{
    double best;
    double median;
};

Times measure(int repetitions, const std::function<void()> &work)
{
    std::vector<double> ms;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms.at(ms.size() / 2)};
}

void report(const char *what, const Times &t)
{
    std::printf("%-44s best %7.1f ms   median %7.1f ms%s\n", what, t.best, t.median, t.median > 150.0 ? "   OVER 150 ms" : "");
}

void logOn(SocketConnection &c)
{
    if (c.userLogon(test::AccountSetFixture::kAdminId, test::AccountSetFixture::kAdminPassword, QStringLiteral("C")).outcome
        != LogonOutcome::LoggedOn) {
        std::fprintf(stderr, "the administrator's logon was refused\n");
        std::exit(1);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    test::AccountSetFixture set;
    SocketConnection &local = set.connection();

    const QString stored = PasswordHash::hash(test::AccountSetFixture::kAdminPassword);
    report("hash check alone", measure(repetitions, [&] { PasswordHash::verify(test::AccountSetFixture::kAdminPassword, stored); }));
    report("user logon, in-process", measure(repetitions, [&] { logOn(local); }));
    report("credentials check, in-process",
           measure(repetitions, [&] { local.checkUser(test::AccountSetFixture::kAdminId, test::AccountSetFixture::kAdminPassword); }));
    report("database login, in-process", measure(repetitions, [&] { test::logOnDatabaseLogin(local); }));

    // The same set behind the server program: a copy of the data folder, served over loopback.
    QTemporaryDir remote;
    local.execute(QStringLiteral("UserQry"),
                  QStringLiteral("backup database ") + set.databaseName() + QStringLiteral(" to disk='Backup\\logon.bak'"));
    QFile::copy(set.home().path() + QStringLiteral("Backup/logon.bak"),
                remote.filePath(set.databaseName().toLower() + QStringLiteral(".db")));
    test::ServerProcess server;
    QString output;
    if (!server.start(remote.path(), &output)) {
        std::fprintf(stderr, "the server program did not start: %s\n", qPrintable(output));
        return 1;
    }
    SocketConnection tcp;
    server.connect(tcp);
    tcp.execute(QStringLiteral("UserQry"), QStringLiteral("Use ") + set.databaseName());
    report("user logon, over TCP", measure(repetitions, [&] { logOn(tcp); }));
    report("connect, hello, use and user logon, over TCP", measure(repetitions, [&] {
               SocketConnection c;
               server.connect(c);
               c.execute(QStringLiteral("UserQry"), QStringLiteral("Use ") + set.databaseName());
               logOn(c);
           }));
    return 0;
}
