#include "common/AmountInWords.h"

#include <QTest>

using namespace qwn;

class TestAmountInWords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void words_data();
    void words();
};

void TestAmountInWords::words_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("yuan, jiao, fen") << QStringLiteral("1234.56") << QStringLiteral("壹仟贰佰叁拾肆元伍角陆分");
    QTest::newRow("whole") << QStringLiteral("100") << QStringLiteral("壹佰元整");
    QTest::newRow("whole with cents") << QStringLiteral("100.00") << QStringLiteral("壹佰元整");
    QTest::newRow("zeros inside") << QStringLiteral("1001.01") << QStringLiteral("壹仟零壹元零壹分");
    QTest::newRow("no fen") << QStringLiteral("20.30") << QStringLiteral("贰拾元叁角");
    QTest::newRow("fen only") << QStringLiteral("0.05") << QStringLiteral("伍分");
    QTest::newRow("wan") << QStringLiteral("10000") << QStringLiteral("壹万元整");
    QTest::newRow("shi wan") << QStringLiteral("100000") << QStringLiteral("壹拾万元整");
    QTest::newRow("yi") << QStringLiteral("100000000") << QStringLiteral("壹亿元整");
    QTest::newRow("yi and one yuan") << QStringLiteral("100000001") << QStringLiteral("壹亿零壹元整");
    QTest::newRow("yi and jiao") << QStringLiteral("100000000.5") << QStringLiteral("壹亿元伍角");
    QTest::newRow("wan and units") << QStringLiteral("10203.4") << QStringLiteral("壹万零贰佰零叁元肆角");
    QTest::newRow("negative") << QStringLiteral("-12.5") << QStringLiteral("(负数)壹拾贰元伍角");
    QTest::newRow("half fen to even, down") << QStringLiteral("0.125") << QStringLiteral("壹角贰分");
    QTest::newRow("half fen to even, up") << QStringLiteral("0.375") << QStringLiteral("叁角捌分");
    QTest::newRow("blanks trimmed") << QStringLiteral(" 5 ") << QStringLiteral("伍元整");
    QTest::newRow("point first") << QStringLiteral(".5") << QStringLiteral("伍角");
    QTest::newRow("every group") << QStringLiteral("12345678901234")
                                 << QStringLiteral("壹拾贰万叁仟肆佰伍拾陆亿柒仟捌佰玖拾万壹仟贰佰叁拾肆元整");
    QTest::newRow("zero") << QStringLiteral("0") << QString();
    QTest::newRow("zero with cents") << QStringLiteral("0.00") << QString();
    QTest::newRow("rounds to zero") << QStringLiteral("0.004") << QString();
    QTest::newRow("negative rounds to zero") << QStringLiteral("-0.004") << QString();
    QTest::newRow("empty") << QString() << QStringLiteral("ERROR");
    QTest::newRow("minus") << QStringLiteral("-") << QStringLiteral("ERROR");
    QTest::newRow("point") << QStringLiteral(".") << QStringLiteral("ERROR");
    QTest::newRow("minus point") << QStringLiteral("-.") << QStringLiteral("ERROR");
    QTest::newRow("letters") << QStringLiteral("abc") << QStringLiteral("ERROR");
    QTest::newRow("two points") << QStringLiteral("1.2.3") << QStringLiteral("ERROR");
    QTest::newRow("inner minus") << QStringLiteral("1-2") << QStringLiteral("ERROR");
    QTest::newRow("exponent") << QStringLiteral("1e5") << QStringLiteral("ERROR");
    QTest::newRow("10^16 yuan") << QStringLiteral("10000000000000000") << QStringLiteral("ERROR");
    QTest::newRow("-10^16 yuan, no prefix") << QStringLiteral("-10000000000000000") << QStringLiteral("ERROR");
    QTest::newRow("far beyond") << QStringLiteral("123456789012345678901234567890") << QStringLiteral("ERROR");
}

void TestAmountInWords::words()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(rmbAmountInWords(text), expected);
}

QTEST_GUILESS_MAIN(TestAmountInWords)
#include "tst_amountinwords.moc"
