#include "common/Pinyin.h"

#include <QTest>

using namespace qwn;

class TestPinyin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initials_data();
    void initials();
};

void TestPinyin::initials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first level") << QStringLiteral("阿司匹林") << QStringLiteral("ASPL");
    QTest::newRow("single-byte pass unchanged") << QStringLiteral("VC片") << QStringLiteral("VCP");
    QTest::newRow("lower case and digits stay") << QStringLiteral("vc 10mg药") << QStringLiteral("vc 10mgY");
    QTest::newRow("range edges A|B") << QStringLiteral("澳芭") << QStringLiteral("AB");
    QTest::newRow("range edges N|O") << QStringLiteral("哦欧") << QStringLiteral("NO");
    QTest::newRow("last first-level") << QStringLiteral("座") << QStringLiteral("Z");
    QTest::newRow("second level adds nothing") << QStringLiteral("中亍药丌品噢") << QStringLiteral("ZYP");
    QTest::newRow("symbols add nothing") << QStringLiteral("感冒、发烧Ａ") << QStringLiteral("GMFS");
    QTest::newRow("outside GB2312 adds nothing") << QStringLiteral("堃é药😀片") << QStringLiteral("YP");
    QTest::newRow("empty") << QString() << QString();
}

void TestPinyin::initials()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(pinyinInitials(text), expected);
}

QTEST_GUILESS_MAIN(TestPinyin)
#include "tst_pinyin.moc"
