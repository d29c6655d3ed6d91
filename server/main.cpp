// qwn6100-server: the application server as a program of its own, for workstations that connect
// over the network.
#include "platform/os/AppPath.h"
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
    parser.addOptions({portOption, listenOption, dataOption});
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    QHostAddress address;
    if (!portOk || port > 65535 || !address.setAddress(parser.value(listenOption))) {
        std::fprintf(stderr, "qwn6100-server: bad --port or --listen\n");
        return 2;
    }

    qwn::AppServer server(parser.value(dataOption));
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "qwn6100-server: %s\n", qPrintable(error));
        return 1;
    }
    qwn::TcpServer tcp(server);
    if (!tcp.start(address, quint16(port), &error)) {
        std::fprintf(stderr, "qwn6100-server: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("qwn6100-server listening on %s:%u, data %s\n", qPrintable(tcp.serverAddress().toString()),
                tcp.serverPort(), qPrintable(QDir::toNativeSeparators(server.dataFolder())));
    std::fflush(stdout);
    return app.exec();
}
