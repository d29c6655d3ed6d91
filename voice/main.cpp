// qwn6100-voice: speaks the till's amounts. Started by the till when it is not running; reached
// on its local socket. Options: --name SOCKET, --ini FILE (default Ziva.Ini beside the program),
// --log FILE (appends the Mandarin voice it speaks with, or once why it cannot speak; then each
// message and the text it says).
#include "common/IniFile.h"
#include "platform/devices/VoiceCompanion.h"
#include "voice/VoiceCompanionServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("local socket"), QStringLiteral("name"), qwn::kVoiceCompanionName);
    const QCommandLineOption ini(QStringLiteral("ini"), QStringLiteral("settings file"), QStringLiteral("file"));
    const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("message log"), QStringLiteral("file"));
    parser.addOptions({name, ini, log});
    parser.process(app);

    qwn::VoiceCompanionServer server(parser.isSet(ini) ? parser.value(ini) : qwn::iniFileName(), parser.value(log));
    if (!server.listen(parser.value(name)))
        return 1;
    return app.exec();
}
