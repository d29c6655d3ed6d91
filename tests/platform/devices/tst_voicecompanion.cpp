#include "platform/devices/VoiceCompanion.h"

#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QTest>

using namespace qwn;

class TestVoiceCompanion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void foundOnlyWhileItListens();
    void companionLogsWhatItSays();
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

// The companion reads the amounts when a message comes, logs the text it says and closes when told.
void TestVoiceCompanion::companionLogsWhatItSays()
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("qwn6100-voice-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString ini = dir.filePath(QStringLiteral("Ziva.Ini"));
    const QString log = dir.filePath(QStringLiteral("voice.log"));
    QFile settings(ini);
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[system]\nMoneyPlay=95.50\nCashMoneyPlay=100\nReturnMoneyPlay=4.5\n");
    settings.close();

    QProcess companion;
    companion.start(QStringLiteral(QWN6100_VOICE_PROGRAM), {QStringLiteral("--name"), name, QStringLiteral("--ini"), ini,
                                                            QStringLiteral("--log"), log});
    QVERIFY(companion.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(findVoiceWindow(name), 10000);
    QVERIFY(sendVoiceMessage(VoiceMessage::AmountDue, name));
    QVERIFY(sendVoiceMessage(VoiceMessage::CheckedOut, name));
    QVERIFY(sendVoiceMessage(VoiceMessage::PleaseWait, name));
    auto logText = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const QString expected = QStringLiteral("2224 请付款95.50元\n2225 收您100元，找您4.5元，谢谢惠顾\n2228 请稍候\n");
    QTRY_COMPARE_WITH_TIMEOUT(logText(), expected, 10000);
    QVERIFY(closeVoiceCompanion(name));
    QVERIFY(companion.waitForFinished(10000));
    QVERIFY(!findVoiceWindow(name));
}

QTEST_GUILESS_MAIN(TestVoiceCompanion)
#include "tst_voicecompanion.moc"
