#include "voice/VoiceCompanionServer.h"

#include "common/IniFile.h"
#include "platform/devices/VoiceCompanion.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QTextToSpeech>
#include <QThread>
#include <QVoice>

#include <functional>

namespace qwn {

// The speech, in its thread: chooses the voice once, then says what it is given. A service
// without a sound device may stop answering after its first text; only this thread waits then.
class VoiceSpeaker : public QObject
{
public:
    // log posts a line to the companion's log from this thread.
    explicit VoiceSpeaker(std::function<void(const QByteArray &)> log) : m_log(std::move(log)) {}

    void chooseVoice();
    void say(const QString &text)
    {
        if (m_speech && !text.isEmpty())
            m_speech->say(text);
    }

private:
    std::function<void(const QByteArray &)> m_log;
    QTextToSpeech *m_speech = nullptr;
};

VoiceCompanionServer::VoiceCompanionServer(QString iniFile, QString logFile, QObject *parent)
    : QObject(parent), m_iniFile(std::move(iniFile)), m_logFile(std::move(logFile))
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            const auto readLines = [this, socket] {
                while (socket->canReadLine())
                    handle(socket->readLine().trimmed());
            };
            connect(socket, &QLocalSocket::readyRead, this, readLines);
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            readLines();
        }
    });
    m_speaker = new VoiceSpeaker([this](const QByteArray &line) {
        QMetaObject::invokeMethod(this, [this, line] { log(line); }, Qt::QueuedConnection);
    });
    m_speechThread = new QThread;
    m_speaker->moveToThread(m_speechThread);
    m_speechThread->start();
    QMetaObject::invokeMethod(m_speaker, [speaker = m_speaker] { speaker->chooseVoice(); }, Qt::QueuedConnection);
}

VoiceCompanionServer::~VoiceCompanionServer()
{
    QMetaObject::invokeMethod(m_speaker, [speaker = m_speaker, thread = m_speechThread] {
        delete speaker;
        thread->quit();
    }, Qt::QueuedConnection);
    // A thread held up by the speech service is left to the end of the program.
    if (m_speechThread->wait(2000))
        delete m_speechThread;
}

int VoiceCompanionServer::mandarinVoice(const QList<std::pair<QLocale, QString>> &offered)
{
    int chinese = -1;
    for (int i = 0; i < offered.size(); ++i) {
        const QLocale &locale = offered.at(i).first;
        if (locale.language() != QLocale::Chinese)
            continue;
        if (locale.territory() == QLocale::China)
            return i;
        if (chinese < 0)
            chinese = i;
    }
    if (chinese >= 0)
        return chinese;
    for (int i = 0; i < offered.size(); ++i) {
        const QString name = offered.at(i).second.toLower();
        if (name.contains(QLatin1String("mandarin")) || name.contains(QLatin1String("cmn"))
            || name.contains(QStringLiteral("普通话")))
            return i;
    }
    return -1;
}

// Speech only with a Mandarin voice; otherwise the companion stays silent and says so once in
// its log, and the till goes on as without voice.
void VoiceSpeaker::chooseVoice()
{
    auto *speech = new QTextToSpeech(this);
    if (speech->state() == QTextToSpeech::Error) {
        m_log("没有可用的语音引擎，不朗读: " + speech->errorString().toUtf8());
        return;
    }
    // Each locale's voices cost a round trip to the engine: Chinese locales are asked first, then
    // those of languages Qt does not know (where engines put "cmn"), the others only when needed.
    const auto rank = [](const QLocale &locale) {
        if (locale.language() == QLocale::Chinese)
            return 0;
        return locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage ? 1 : 2;
    };
    const QList<QLocale> locales = speech->availableLocales();
    QList<std::pair<QLocale, QString>> offered;
    QList<QVoice> voices;
    int chosen = -1;
    for (int pass = 0; pass <= 2 && chosen < 0; ++pass) {
        for (const QLocale &locale : locales) {
            if (rank(locale) != pass)
                continue;
            speech->setLocale(locale);
            for (const QVoice &voice : speech->availableVoices()) {
                offered.append({locale, voice.name()});
                voices.append(voice);
            }
        }
        chosen = VoiceCompanionServer::mandarinVoice(offered);
    }
    if (chosen < 0) {
        m_log(offered.isEmpty() ? QByteArray("没有可用的语音引擎，不朗读") : QByteArray("语音引擎没有普通话语音，不朗读"));
        return;
    }
    speech->setLocale(offered.at(chosen).first);
    speech->setVoice(voices.at(chosen));
    m_speech = speech;
    m_log("普通话语音: " + offered.at(chosen).second.toUtf8());
}

void VoiceCompanionServer::log(const QByteArray &line) const
{
    if (m_logFile.isEmpty()) {
        qInfo("%s", line.constData());
        return;
    }
    QFile file(m_logFile);
    // past the door: the voice program's log: it holds no set
    if (file.open(QIODevice::Append))
        file.write(line + '\n');
}

bool VoiceCompanionServer::listen(const QString &name)
{
    QLocalServer::removeServer(name);
    return m_server.listen(name);
}

QString VoiceCompanionServer::textFor(int message) const
{
    const IniFile ini(m_iniFile);
    switch (VoiceMessage(message)) {
    case VoiceMessage::AmountDue:
        return QStringLiteral("请付款") + ini.read(QStringLiteral("system"), QStringLiteral("MoneyPlay")) + QStringLiteral("元");
    case VoiceMessage::CheckedOut:
        return QStringLiteral("收您") + ini.read(QStringLiteral("system"), QStringLiteral("CashMoneyPlay")) + QStringLiteral("元，找您")
            + ini.read(QStringLiteral("system"), QStringLiteral("ReturnMoneyPlay")) + QStringLiteral("元，谢谢惠顾");
    case VoiceMessage::PleaseWait:
        return QStringLiteral("请稍候");
    }
    return QString();
}

void VoiceCompanionServer::handle(const QByteArray &line)
{
    if (line == "close") {
        QCoreApplication::quit();
        return;
    }
    bool ok = false;
    const int message = line.toInt(&ok);
    if (!ok)
        return;
    const QString text = textFor(message);
    if (!m_logFile.isEmpty())
        log(line + ' ' + text.toUtf8());
    QMetaObject::invokeMethod(m_speaker, [speaker = m_speaker, text] { speaker->say(text); }, Qt::QueuedConnection);
}

} // namespace qwn
