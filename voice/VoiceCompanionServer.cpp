#include "voice/VoiceCompanionServer.h"

#include "common/IniFile.h"
#include "platform/devices/VoiceCompanion.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QTextToSpeech>

namespace qwn {

VoiceCompanionServer::VoiceCompanionServer(QString iniFile, QString logFile, QObject *parent)
    : QObject(parent), m_iniFile(std::move(iniFile)), m_logFile(std::move(logFile))
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                while (socket->canReadLine())
                    handle(socket->readLine().trimmed());
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    // Speech only when a Chinese voice exists; otherwise the companion stays silent.
    auto *speech = new QTextToSpeech(this);
    for (const QLocale &locale : speech->availableLocales()) {
        if (locale.language() == QLocale::Chinese) {
            speech->setLocale(locale);
            m_speech = speech;
            break;
        }
    }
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
        say(QString());
        QCoreApplication::quit();
        return;
    }
    bool ok = false;
    const int message = line.toInt(&ok);
    if (!ok)
        return;
    const QString text = textFor(message);
    if (!m_logFile.isEmpty()) {
        QFile log(m_logFile);
        if (log.open(QIODevice::Append))
            log.write(line + ' ' + text.toUtf8() + '\n');
    }
    say(text);
}

void VoiceCompanionServer::say(const QString &text)
{
    if (!m_speech)
        return;
    if (text.isEmpty())
        m_speech->stop();
    else
        m_speech->say(text);
}

} // namespace qwn
