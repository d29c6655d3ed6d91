// qwn6100-server: the application server as a program of its own, for workstations that connect
// over the network.
#include "os/AppPath.h"
#include "server/AppServer.h"
#include "server/TcpServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qwn6100-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("QWN6100 application server"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("TCP port (0 picks a free one)."),
                                        QStringLiteral("port"), QStringLiteral("211"));
    const QCommandLineOption listenOption(QStringLiteral("listen"), QStringLiteral("Address to listen on."),
                                          QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Data folder."), QStringLiteral("dir"),
                                        qwn::appPath() + QStringLiteral("Data"));
    // Only its map size is used here, as the default of --mmap-mb, shifted from bytes down to
    // whole MiB.
    const qwn::SqlEngine::Sizing sizing;
    // Each connection's own page cache is small: the set is read through the shared memory map,
    // and the caches of 256 sessions stay within SQLite's default heap limit (SqliteHeapMegabytes).
    constexpr qint64 kCacheMiB = 2;
    const QCommandLineOption cacheOption(QStringLiteral("cache-mb"),
                                         QStringLiteral("Page cache of each connection, in MiB."), QStringLiteral("MiB"),
                                         QString::number(kCacheMiB));
    const QCommandLineOption mmapOption(QStringLiteral("mmap-mb"),
                                        QStringLiteral("How much of a database file is read through a shared memory map, in MiB."),
                                        QStringLiteral("MiB"), QString::number(sizing.mmapBytes >> 20));
    parser.addOptions({portOption, listenOption, dataOption, cacheOption, mmapOption});
    parser.process(app);

    bool portOk = false;
    // toUInt fails on signs and non-digits; the bound below keeps the quint16 cast from wrapping,
    // since 70000 would otherwise become 4464.
    const uint port = parser.value(portOption).toUInt(&portOk);
    QHostAddress address;
    if (!portOk || port > 65535 || !address.setAddress(parser.value(listenOption))) {
        std::fprintf(stderr, "qwn6100-server: bad --port or --listen\n");
        return 2;
    }

    bool cacheOk = false;
    bool mmapOk = false;
    const qint64 cacheMiB = parser.value(cacheOption).toLongLong(&cacheOk);
    const qint64 mmapMiB = parser.value(mmapOption).toLongLong(&mmapOk);
    // The cache must be at least 1 MiB, while a map of 0 MiB is accepted.
    if (!cacheOk || !mmapOk || cacheMiB < 1 || mmapMiB < 0) {
        std::fprintf(stderr, "qwn6100-server: bad --cache-mb or --mmap-mb\n");
        return 2;
    }
    qwn::AppServer server(parser.value(dataOption));
    // The cache goes over as MiB times 1024 and the map in bytes: the default 2 MiB cache gives
    // 2048, and a 64 MiB map gives 67108864.
    server.setSizing({cacheMiB * 1024, mmapMiB << 20});
    QString error;
    QString warnings;
    // A failed start fills error and ends with code 1, while 2 is kept for bad arguments; warnings
    // do not stop the server.
    if (!server.start(&error, &warnings)) {
        std::fprintf(stderr, "qwn6100-server: %s\n", qPrintable(error));
        return 1;
    }
    // Printed as given, with no newline added.
    if (!warnings.isEmpty())
        std::fprintf(stderr, "qwn6100-server: %s", qPrintable(warnings));
    // Built only after the application server has started, since it is handed that server.
    qwn::TcpServer tcp(server);
    if (!tcp.start(address, quint16(port), &error)) {
        std::fprintf(stderr, "qwn6100-server: %s\n", qPrintable(error));
        return 1;
    }
    // serverPort reports the port actually bound, which differs from the option when --port 0
    // picks a free one.
    std::printf("qwn6100-server listening on %s:%u, data %s\n", qPrintable(tcp.serverAddress().toString()),
                tcp.serverPort(), qPrintable(QDir::toNativeSeparators(server.dataFolder())));
    // stdout may be block-buffered (a pipe or a file), and exec below does not return until the
    // server stops.
    std::fflush(stdout);
    return app.exec();
}
