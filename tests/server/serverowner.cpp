// A test program that starts the server program for itself and then ends without stopping it:
// "exits" returns at once without any clean-up, "aborts" crashes, "waits" waits to be killed.
// Prints the server's process id first.
#include "tests/support/ServerProcess.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    auto *server = new qwn::test::ServerProcess; // never stopped: how it ends is what is tested
    QString output;
    if (!server->start(args.at(1), &output)) {
        std::printf("the server did not start: %s\n", qPrintable(output));
        return 1;
    }
    std::printf("%lld\n", server->process().processId());
    std::fflush(stdout);
    if (args.at(2) == QLatin1String("exits"))
        std::_Exit(0);
    if (args.at(2) == QLatin1String("aborts")) {
        const rlimit noCore = {0, 0}; // a crash that leaves no core file behind
        ::setrlimit(RLIMIT_CORE, &noCore);
        std::abort();
    }
    for (;;)
        QThread::sleep(1);
}
