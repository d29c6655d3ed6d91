/*
 * Data-driven checks of rmbAmountInWords, which turns a decimal amount given as text into its
 * upper-case Chinese words. Each of the two tables feeds rows of input text and expected words to
 * a slot that makes the same single comparison, so a new case needs only one more row. The first
 * table covers zeros, rounding, signs, blanks, the largest accepted amount and malformed input.
 * The second uses each unit word once.
 */
#include "common/AmountInWords.h"
#include "tests/support/GuardedTest.h"

#include <QTest>

using namespace qwn;

class TestAmountInWords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void words_data();
    void words();
    void everyUnit_data();
    void everyUnit();
};

void TestAmountInWords::words_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("yuan, jiao, fen") << QStringLiteral("1234.56") << QStringLiteral("壹仟贰佰叁拾肆元伍角陆分");
    QTest::newRow("whole") << QStringLiteral("100") << QStringLiteral("壹佰元整");
    // A zero jiao and fen part counts as whole, so "100.00" ends with 整 just as "100" does.
    QTest::newRow("whole with cents") << QStringLiteral("100.00") << QStringLiteral("壹佰元整");
    // Each run of zeros inside the number is spoken once as 零, both among the yuan digits and
    // between yuan and fen.
    QTest::newRow("zeros inside") << QStringLiteral("1001.01") << QStringLiteral("壹仟零壹元零壹分");
    // 整 appears only when jiao and fen are both zero. A trailing zero fen is just dropped, and
    // with no yuan part the words begin at the first nonzero unit.
    QTest::newRow("no fen") << QStringLiteral("20.30") << QStringLiteral("贰拾元叁角");
    QTest::newRow("fen only") << QStringLiteral("0.05") << QStringLiteral("伍分");
    QTest::newRow("wan") << QStringLiteral("10000") << QStringLiteral("壹万元整");
    QTest::newRow("shi wan") << QStringLiteral("100000") << QStringLiteral("壹拾万元整");
    QTest::newRow("yi") << QStringLiteral("100000000") << QStringLiteral("壹亿元整");
    QTest::newRow("yi and one yuan") << QStringLiteral("100000001") << QStringLiteral("壹亿零壹元整");
    QTest::newRow("yi and jiao") << QStringLiteral("100000000.5") << QStringLiteral("壹亿元伍角");
    QTest::newRow("wan and units") << QStringLiteral("10203.4") << QStringLiteral("壹万零贰佰零叁元肆角");
    QTest::newRow("negative") << QStringLiteral("-12.5") << QStringLiteral("(负数)壹拾贰元伍角");
    // Fen are rounded half to even. In 0.125 the fen digit 2 is even, so it stays 0.12 (壹角贰分). In
    // 0.375 the 7 is odd, so it goes up to 0.38.
    QTest::newRow("half fen to even, down") << QStringLiteral("0.125") << QStringLiteral("壹角贰分");
    QTest::newRow("half fen to even, up") << QStringLiteral("0.375") << QStringLiteral("叁角捌分");
    QTest::newRow("blanks trimmed") << QStringLiteral(" 5 ") << QStringLiteral("伍元整");
    QTest::newRow("point first") << QStringLiteral(".5") << QStringLiteral("伍角");
    QTest::newRow("every group") << QStringLiteral("12345678901234")
                                 << QStringLiteral("壹拾贰万叁仟肆佰伍拾陆亿柒仟捌佰玖拾万壹仟贰佰叁拾肆元整");
    // Zero, and any amount that rounds to zero fen such as 0.004, gives an empty string rather
    // than ERROR. With a minus sign it also gets no (负数) prefix.
    QTest::newRow("zero") << QStringLiteral("0") << QString();
    QTest::newRow("zero with cents") << QStringLiteral("0.00") << QString();
    QTest::newRow("rounds to zero") << QStringLiteral("0.004") << QString();
    QTest::newRow("negative rounds to zero") << QStringLiteral("-0.004") << QString();
    // Input that fails to parse gives the literal text ERROR. This includes a sign or point with
    // no digit, a second point, an inner minus and exponent notation.
    QTest::newRow("empty") << QString() << QStringLiteral("ERROR");
    QTest::newRow("minus") << QStringLiteral("-") << QStringLiteral("ERROR");
    QTest::newRow("point") << QStringLiteral(".") << QStringLiteral("ERROR");
    QTest::newRow("minus point") << QStringLiteral("-.") << QStringLiteral("ERROR");
    QTest::newRow("letters") << QStringLiteral("abc") << QStringLiteral("ERROR");
    QTest::newRow("two points") << QStringLiteral("1.2.3") << QStringLiteral("ERROR");
    QTest::newRow("inner minus") << QStringLiteral("1-2") << QStringLiteral("ERROR");
    QTest::newRow("exponent") << QStringLiteral("1e5") << QStringLiteral("ERROR");
    // Sixteen yuan digits are the most accepted: 10^15 reads 壹仟万亿 in everyUnit. The seventeen
    // digits of 10^16 are refused, and a negative amount past the limit gives ERROR with no sign
    // prefix.
    QTest::newRow("10^16 yuan") << QStringLiteral("10000000000000000") << QStringLiteral("ERROR");
    QTest::newRow("-10^16 yuan, no prefix") << QStringLiteral("-10000000000000000") << QStringLiteral("ERROR");
    QTest::newRow("far beyond") << QStringLiteral("123456789012345678901234567890") << QStringLiteral("ERROR");
}

void TestAmountInWords::words()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The raw text goes in unchanged, so trimming and parsing are part of what is checked.
    QCOMPARE(rmbAmountInWords(text), expected);
}

// Each unit word alone, from 分 to 仟万亿, and each next to zeros on both sides.
void TestAmountInWords::everyUnit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // These inputs are plain char literals, which QTest turns into QString for the column.
    QTest::newRow("fen") << "0.01" << QStringLiteral("壹分");
    QTest::newRow("jiao") << "0.1" << QStringLiteral("壹角");
    QTest::newRow("yuan") << "1" << QStringLiteral("壹元整");
    QTest::newRow("shi") << "10" << QStringLiteral("壹拾元整");
    QTest::newRow("bai") << "100" << QStringLiteral("壹佰元整");
    QTest::newRow("qian") << "1000" << QStringLiteral("壹仟元整");
    QTest::newRow("wan") << "10000" << QStringLiteral("壹万元整");
    QTest::newRow("shi wan") << "100000" << QStringLiteral("壹拾万元整");
    QTest::newRow("bai wan") << "1000000" << QStringLiteral("壹佰万元整");
    QTest::newRow("qian wan") << "10000000" << QStringLiteral("壹仟万元整");
    QTest::newRow("yi") << "100000000" << QStringLiteral("壹亿元整");
    QTest::newRow("shi yi") << "1000000000" << QStringLiteral("壹拾亿元整");
    QTest::newRow("bai yi") << "10000000000" << QStringLiteral("壹佰亿元整");
    QTest::newRow("qian yi") << "100000000000" << QStringLiteral("壹仟亿元整");
    QTest::newRow("wan yi") << "1000000000000" << QStringLiteral("壹万亿元整");
    QTest::newRow("shi wan yi") << "10000000000000" << QStringLiteral("壹拾万亿元整");
    QTest::newRow("bai wan yi") << "100000000000000" << QStringLiteral("壹佰万亿元整");
    QTest::newRow("qian wan yi") << "1000000000000000" << QStringLiteral("壹仟万亿元整");
    // Each of the nine nonzero digit words appears once, next to every unit from 仟万 down to 角.
    QTest::newRow("every digit word") << "98765432.1" << QStringLiteral("玖仟捌佰柒拾陆万伍仟肆佰叁拾贰元壹角");
    // In 1 0001 0000 the 万 group's leading zeros become one 零 before 壹万, and the all-zero last
    // group adds nothing before 元.
    QTest::newRow("zero between yi and wan") << "100010000" << QStringLiteral("壹亿零壹万元整");
    QTest::newRow("zero after wan") << "10001" << QStringLiteral("壹万零壹元整");
    QTest::newRow("jiao zero fen") << "0.50" << QStringLiteral("伍角");
    // A zero jiao between yuan and fen is spoken as 零. Compare 0.50, where a zero fen after jiao
    // is dropped.
    QTest::newRow("yuan zero jiao, fen") << "3.05" << QStringLiteral("叁元零伍分");
    QTest::newRow("shi yuan jiao fen") << "10.11" << QStringLiteral("壹拾元壹角壹分");
}

void TestAmountInWords::everyUnit()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(rmbAmountInWords(text), expected);
}

QWN_TEST_GUILESS_MAIN(TestAmountInWords)
#include "tst_amountinwords.moc"
