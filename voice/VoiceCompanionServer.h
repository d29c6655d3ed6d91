#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

class QTextToSpeech;

namespace qwn {

// Listens on the companion's local socket; each line is a message of the till ("2224", "2225",
// "2228") or "close". The amounts are read from the settings file when the message comes.
class VoiceCompanionServer : public QObject
{
    Q_OBJECT
public:
    VoiceCompanionServer(QString iniFile, QString logFile, QObject *parent = nullptr);

    bool listen(const QString &name);
    // What is said for a message, with the amounts of the settings file.
    QString textFor(int message) const;

private:
    void readLines();
    void handle(const QByteArray &line);
    void say(const QString &text);

    QLocalServer m_server;
    QString m_iniFile;
    QString m_logFile;
    QTextToSpeech *m_speech = nullptr;
};

} // namespace qwn
