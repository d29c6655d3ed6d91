/*
 * Checks that findVoiceWindow reports a companion only while a QLocalServer is listening under the
 * given name, before, during and after that server's lifetime.
 */
#include "common/VoiceCompanion.h"

#include <QLocalServer>
#include <QUuid>
#include <QTest>

using namespace qwn;

class TestVoiceCompanion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void foundOnlyWhileItListens();
};

void TestVoiceCompanion::foundOnlyWhileItListens()
{
    // A fresh UUID in the name keeps a server left over from another run from answering this one.
    const QString name = QStringLiteral("qwn6100-voice-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QVERIFY(!findVoiceWindow(name));
    {
        QLocalServer companion;
        QVERIFY(companion.listen(name));
        QVERIFY(findVoiceWindow(name));
    }
    QVERIFY(!findVoiceWindow(name));
}

QTEST_GUILESS_MAIN(TestVoiceCompanion)
#include "tst_voicecompanion.moc"
