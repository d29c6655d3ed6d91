#include "tests/support/GbDecoding.h"
#include "common/Pinyin.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

class TestPinyin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initials_data();
    void initials();
    void everyRangeBothSides_data();
    void everyRangeBothSides();
};

namespace {

// The character of an area-position code, from its GB2312 bytes (GB18030 holds them alike).
QString character(int code)
{
    QByteArray bytes;
    bytes.append(char(0xA0 + code / 100)).append(char(0xA0 + code % 100));
    return fromGb18030(bytes);
}

} // namespace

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

// Each initial's first and last code, and the codes just outside them, which belong to the
// neighbours (nothing before 1601, and nothing after 5589: the second level gives no initial).
void TestPinyin::everyRangeBothSides_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("before"); // the initial of first - 1
    QTest::addColumn<QString>("after");  // the initial of last + 1 (the next area's first code after an area's end)
    QTest::newRow("A") << "A" << 1601 << 1636 << "" << "B";
    QTest::newRow("B") << "B" << 1637 << 1832 << "A" << "C";
    QTest::newRow("C") << "C" << 1833 << 2077 << "B" << "D";
    QTest::newRow("D") << "D" << 2078 << 2273 << "C" << "E";
    QTest::newRow("E") << "E" << 2274 << 2301 << "D" << "F";
    QTest::newRow("F") << "F" << 2302 << 2432 << "E" << "G";
    QTest::newRow("G") << "G" << 2433 << 2593 << "F" << "H";
    QTest::newRow("H") << "H" << 2594 << 2786 << "G" << "J";
    QTest::newRow("J") << "J" << 2787 << 3105 << "H" << "K";
    QTest::newRow("K") << "K" << 3106 << 3211 << "J" << "L";
    QTest::newRow("L") << "L" << 3212 << 3471 << "K" << "M";
    QTest::newRow("M") << "M" << 3472 << 3634 << "L" << "N";
    QTest::newRow("N") << "N" << 3635 << 3722 << "M" << "O";
    QTest::newRow("O") << "O" << 3723 << 3729 << "N" << "P";
    QTest::newRow("P") << "P" << 3730 << 3857 << "O" << "Q";
    QTest::newRow("Q") << "Q" << 3858 << 4026 << "P" << "R";
    QTest::newRow("R") << "R" << 4027 << 4085 << "Q" << "S";
    QTest::newRow("S") << "S" << 4086 << 4389 << "R" << "T";
    QTest::newRow("T") << "T" << 4390 << 4557 << "S" << "W";
    QTest::newRow("W") << "W" << 4558 << 4683 << "T" << "X";
    QTest::newRow("X") << "X" << 4684 << 4924 << "W" << "Y";
    QTest::newRow("Y") << "Y" << 4925 << 5248 << "X" << "Z";
    QTest::newRow("Z") << "Z" << 5249 << 5589 << "Y" << "";
}

void TestPinyin::everyRangeBothSides()
{
    QFETCH(QString, letter);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, before);
    QFETCH(QString, after);
    // An area holds positions 01 to 94: the code before an area's first is the last of the area
    // before, the code after an area's last the first of the next.
    const auto previous = [](int code) { return code % 100 == 1 ? code - 100 + 93 : code - 1; };
    const auto next = [](int code) { return code % 100 == 94 ? code + 100 - 93 : code + 1; };
    QCOMPARE(pinyinInitials(character(first)), letter);
    QCOMPARE(pinyinInitials(character(last)), letter);
    QCOMPARE(pinyinInitials(character(previous(first))), before);
    if (last != 5589)
        QCOMPARE(pinyinInitials(character(next(last))), after);
    else
        QCOMPARE(pinyinInitials(character(5601)), after); // area 55 ends at 89; 56 is the second level
}

QWN_TEST_GUILESS_MAIN(TestPinyin)
#include "tst_pinyin.moc"
