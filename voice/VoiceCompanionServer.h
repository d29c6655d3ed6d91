#pragma once

#include <QList>
#include <QLocalServer>
#include <QLocale>
#include <QObject>
#include <QString>

#include <utility>

class QThread;

namespace qwn {

class VoiceSpeaker;

// Listens on the companion's local socket; each line is a message of the till ("2224", "2225",
// "2228") or "close". The amounts are read from the settings file when the message comes. The
// speech runs in a thread of its own (VoiceSpeaker): a speech service that stops answering holds
// up neither the messages nor the closing.
class VoiceCompanionServer : public QObject
{
    Q_OBJECT
public:
    VoiceCompanionServer(QString iniFile, QString logFile, QObject *parent = nullptr);
    ~VoiceCompanionServer() override;

    bool listen(const QString &name);
    // What is said for a message, with the amounts of the settings file.
    QString textFor(int message) const;

    // Which of the voices a speech engine offers (each with the locale it lists it under) speaks
    // Mandarin: one under a Chinese locale, mainland first; else one whose name says Mandarin,
    // as engines do that list their Mandarin voice under a language code of their own ("cmn")
    // and not under a Chinese locale. -1 when none does.
    static int mandarinVoice(const QList<std::pair<QLocale, QString>> &offered);

private:
    void log(const QByteArray &line) const;
    void handle(const QByteArray &line);

    QLocalServer m_server;
    QString m_iniFile;
    QString m_logFile;
    QThread *m_speechThread = nullptr;
    VoiceSpeaker *m_speaker = nullptr;
};

} // namespace qwn
