#include "platform/devices/VoiceCompanion.h"
#include "voice/VoiceCompanionServer.h"
#include "tests/support/GuardedTest.h"
#include "tests/support/Leeway.h"

#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <QTest>

using namespace qwn;
using qwn::test::kLeewayMs;

class TestVoiceCompanion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void foundOnlyWhileItListens();
    void mandarinVoiceChosen_data();
    void mandarinVoiceChosen();
    void companionLogsWhatItSays();
    void speaksWithTheMachinesMandarinVoice();
};

void TestVoiceCompanion::foundOnlyWhileItListens()
{
    const QString name = QStringLiteral("qwn6100-voice-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QVERIFY(!findVoiceWindow(name));
    {
        QLocalServer companion;
        QVERIFY(companion.listen(name));
        QVERIFY(findVoiceWindow(name));
    }
    QVERIFY(!findVoiceWindow(name));
}

using Offered = QList<std::pair<QLocale, QString>>;

void TestVoiceCompanion::mandarinVoiceChosen_data()
{
    QTest::addColumn<Offered>("offered");
    QTest::addColumn<int>("chosen");
    const QLocale c = QLocale::c();
    const QLocale cantonese(QLocale::Cantonese, QLocale::HongKong);
    // As speech-dispatcher lists espeak-ng's voices: Mandarin under a language code Qt does not
    // know, so under the C locale, and Cantonese under its own locale.
    QTest::newRow("Mandarin by its name only")
        << Offered{{QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("English (America)")},
                   {c, QStringLiteral("Bishnupriya Manipuri")},
                   {c, QStringLiteral("Chinese (Mandarin, latin as English)")},
                   {c, QStringLiteral("Chinese (Mandarin, latin as Pinyin)")},
                   {cantonese, QStringLiteral("Chinese (Cantonese)")}}
        << 2;
    QTest::newRow("a Chinese locale first, the mainland's before others")
        << Offered{{c, QStringLiteral("cmn")},
                   {QLocale(QLocale::Chinese, QLocale::Taiwan), QStringLiteral("Mei-Jia")},
                   {QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("Ting-Ting")}}
        << 2;
    QTest::newRow("another Chinese locale") << Offered{{QLocale(QLocale::Chinese, QLocale::Taiwan), QStringLiteral("Mei-Jia")}} << 0;
    QTest::newRow("Cantonese and Hakka are no Mandarin")
        << Offered{{cantonese, QStringLiteral("Chinese (Cantonese)")}, {c, QStringLiteral("Hakka Chinese")}} << -1;
    QTest::newRow("no voice at all") << Offered{} << -1;
}

void TestVoiceCompanion::mandarinVoiceChosen()
{
    QFETCH(Offered, offered);
    QFETCH(int, chosen);
    QCOMPARE(VoiceCompanionServer::mandarinVoice(offered), chosen);
}

namespace {

// The companion, its speech sent to the speech service at the address (speech-dispatcher's
// SPEECHD_ADDRESS); its log and settings in dir.
struct Companion
{
    Companion(const QTemporaryDir &dir, const QString &speechAddress)
        : name(QStringLiteral("qwn6100-voice-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
          log(dir.filePath(QStringLiteral("voice.log")))
    {
        const QString ini = dir.filePath(QStringLiteral("Ziva.Ini"));
        QFile settings(ini);
        if (settings.open(QIODevice::WriteOnly))
            settings.write("[system]\nMoneyPlay=95.50\nCashMoneyPlay=100\nReturnMoneyPlay=4.5\n");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SPEECHD_ADDRESS"), speechAddress);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QWN6100_VOICE_PROGRAM),
                      {QStringLiteral("--name"), name, QStringLiteral("--ini"), ini, QStringLiteral("--log"), log});
    }
    QStringList logLines() const
    {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
    }
    // The lines of the till's messages, and the others (what the companion says of its voice).
    QStringList messageLines() const { return logLines().filter(QRegularExpression(QStringLiteral("^\\d{4} "))); }
    QStringList voiceLines() const
    {
        QStringList lines = logLines();
        for (const QString &message : messageLines())
            lines.removeOne(message);
        return lines;
    }

    QString name;
    QString log;
    QProcess process;
};

} // namespace

// Without a speech service the companion says so once in its log; it still reads the amounts
// when a message comes, logs the text and closes when told, and the till goes on.
void TestVoiceCompanion::companionLogsWhatItSays()
{
    QTemporaryDir dir;
    Companion companion(dir, QStringLiteral("unix_socket:") + dir.filePath(QStringLiteral("no-speech-service")));
    QVERIFY(companion.process.waitForStarted(kLeewayMs));
    QTRY_VERIFY_WITH_TIMEOUT(findVoiceWindow(companion.name), kLeewayMs);
    QVERIFY(sendVoiceMessage(VoiceMessage::AmountDue, companion.name));
    QVERIFY(sendVoiceMessage(VoiceMessage::CheckedOut, companion.name));
    QVERIFY(sendVoiceMessage(VoiceMessage::PleaseWait, companion.name));
    const QStringList expected{QStringLiteral("2224 请付款95.50元"), QStringLiteral("2225 收您100元，找您4.5元，谢谢惠顾"),
                               QStringLiteral("2228 请稍候")};
    QTRY_COMPARE_WITH_TIMEOUT(companion.messageLines(), expected, kLeewayMs);
    // The speech service takes its time to find that no engine is there, most on a busy machine.
    QTRY_COMPARE_WITH_TIMEOUT(companion.voiceLines().size(), 1, kLeewayMs);
    QVERIFY2(companion.voiceLines().first().startsWith(QStringLiteral("没有可用的语音引擎，不朗读")),
             qPrintable(companion.voiceLines().first()));
    QVERIFY(closeVoiceCompanion(companion.name));
    QVERIFY(companion.process.waitForFinished(kLeewayMs));
    QVERIFY(!findVoiceWindow(companion.name));
}

// With the machine's speech service (speech-dispatcher and espeak-ng, which list Mandarin as the
// voice "cmn" and not under a Chinese locale) the companion speaks with the Mandarin voice. The
// service runs for this test alone: one without a sound device stops answering after its first
// text, and the companion still closes.
void TestVoiceCompanion::speaksWithTheMachinesMandarinVoice()
{
    const QString service = QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher"));
    if (service.isEmpty())
        QSKIP("no speech service on this machine (Debian packages speech-dispatcher, speech-dispatcher-espeak-ng)");
    QTemporaryDir dir;
    const QString socket = dir.filePath(QStringLiteral("speechd.sock"));
    QProcess speech;
    // A pid file of its own, so that a service another program runs does not keep this one from
    // starting; no timeout, so that it waits for a companion slow to start.
    speech.start(service, {QStringLiteral("--run-single"), QStringLiteral("--communication-method"), QStringLiteral("unix_socket"),
                           QStringLiteral("--socket-path"), socket, QStringLiteral("--pid-file"), dir.filePath(QStringLiteral("speechd.pid")),
                           QStringLiteral("--timeout"), QStringLiteral("0")});
    QVERIFY(speech.waitForStarted(kLeewayMs));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), kLeewayMs);
    {
        Companion companion(dir, QStringLiteral("unix_socket:") + socket);
        QVERIFY(companion.process.waitForStarted(kLeewayMs));
        QTRY_VERIFY_WITH_TIMEOUT(findVoiceWindow(companion.name), kLeewayMs);
        QTRY_COMPARE_WITH_TIMEOUT(companion.voiceLines().size(), 1, kLeewayMs);
        QVERIFY2(companion.voiceLines().first().startsWith(QStringLiteral("普通话语音: ")), qPrintable(companion.voiceLines().first()));
        QVERIFY(sendVoiceMessage(VoiceMessage::AmountDue, companion.name));
        QTRY_COMPARE_WITH_TIMEOUT(companion.messageLines(), QStringList{QStringLiteral("2224 请付款95.50元")}, kLeewayMs);
        QVERIFY(closeVoiceCompanion(companion.name));
        QVERIFY(companion.process.waitForFinished(kLeewayMs));
    }
    speech.terminate();
    if (!speech.waitForFinished(kLeewayMs))
        speech.kill();
}

QWN_TEST_GUILESS_MAIN(TestVoiceCompanion)
#include "tst_voicecompanion.moc"
