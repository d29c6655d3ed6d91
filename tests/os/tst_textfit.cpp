/*
 * Checks each row's fit against three rules: the size, which is unchanged unless the row expects
 * it smaller, the exact lines or merely more than one, and that the lines hold the whole text.
 * Each line must also lie within the cell's width at the size the fit chose. Rows mix figures and
 * other texts, narrow and wide cells, and fixed-length codes, Latin runs, words and texts with
 * their own line breaks.
 */
#include "os/PrintFont.h"
#include "os/TextFit.h"
#include "tests/support/GuardedTest.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTest>

using namespace qwn;

// How texts are laid into printed cells: a figure smaller on one line, every other text (codes
// too) at its size on the lines its cell's width takes, none of them cut or printed as marks.
class TestTextFit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fit_data();
    void fit();
};

void TestTextFit::fit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("figure"); // the cell is a figure's (an amount, a quantity)
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("smaller");
    QTest::addColumn<QStringList>("lines"); // empty: more than one, however they fall
    // An empty list here stands for "more than one line", so rows whose breaks depend on the font
    // only check that the text wrapped.
    const QStringList several;
    QTest::newRow("a figure that fits") << QStringLiteral("1000012.50") << true << 200.0 << false
                                        << QStringList{QStringLiteral("1000012.50")};
    QTest::newRow("a figure in a narrow cell") << QStringLiteral("1000012.50") << true << 50.0 << true
                                               << QStringList{QStringLiteral("1000012.50")};
    // Even at the least size this figure overflows 40, so it keeps size 12 and wraps onto several
    // lines rather than shrinking.
    QTest::newRow("a figure too wide even at the smallest size") << QStringLiteral("987654321098765.00") << true << 40.0 << false
                                                                 << several;
    QTest::newRow("words in a figure's cell") << QStringLiteral("合计 1000012.50") << true << 60.0 << false << several;
    QTest::newRow("a code that fits") << QStringLiteral("P1") << false << 80.0 << false << QStringList{QStringLiteral("P1")};
    // The 16 digits fall into two lines of 8 characters each, and the 24 of the next row into
    // three.
    QTest::newRow("a batch of 16 digits") << QStringLiteral("2026121600012345") << false << 80.0 << false
                                          << QStringList{QStringLiteral("20261216"), QStringLiteral("00012345")};
    QTest::newRow("a batch of 24 characters") << QStringLiteral("202612160001234567890123") << false << 80.0 << false
                                              << QStringList{QStringLiteral("20261216"), QStringLiteral("00012345"),
                                                             QStringLiteral("67890123")};
    QTest::newRow("a number in a cell of codes") << QStringLiteral("1000012.50") << false << 50.0 << false << several;
    QTest::newRow("a Latin 规格 of 30 characters") << QStringLiteral("AMOXICILLINCAPSULES0.25GX24CAP") << false << 120.0
                                                            << false << several;
    QTest::newRow("words") << QStringLiteral("Amoxicillin and Clavulanate") << false << 100.0 << false
                           << QStringList{QStringLiteral("Amoxicillin and"), QStringLiteral("Clavulanate")};
    QTest::newRow("a text's own lines") << QStringLiteral("第一行\n第二行") << false << 200.0 << false
                                        << QStringList{QStringLiteral("第一行"), QStringLiteral("第二行")};
}

void TestTextFit::fit()
{
    QFETCH(QString, text);
    QFETCH(bool, figure);
    QFETCH(double, width);
    QFETCH(bool, smaller);
    QFETCH(QStringList, lines);
    QFont font;
    font.setFamilies(PrintFont::families());
    const double size = 12;
    // 7 is the least size a smaller figure may reach, as the check below requires.
    const TextFit::Fit fit = TextFit::fit(text, font, size, 7, width, figure);
    if (smaller)
        QVERIFY2(fit.size < size && fit.size >= 7, qPrintable(QString::number(fit.size)));
    else
        QCOMPARE(fit.size, size);
    if (lines.isEmpty())
        QVERIFY2(fit.lines.size() > 1, qPrintable(fit.lines.join(QLatin1Char('|'))));
    else
        QCOMPARE(fit.lines, lines);
    // A copy, because QString::remove changes its string in place.
    QString whole = text;
    // Whitespace is dropped on both sides, so a break may eat a space or newline, but no other
    // character may be lost or added.
    QCOMPARE(fit.lines.join(QString()).remove(QRegularExpression(QStringLiteral("\\s"))), whole.remove(QRegularExpression(QStringLiteral("\\s"))));
    // Each line within the width at the size, as measured at a large size in proportion.
    QFont large = font;
    // At 1200 pixels without hinting, advances scale in proportion. A line advancing 6000 there is
    // 5 wide per unit of size, so 60 at size 12.
    large.setPixelSize(1200);
    large.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF metrics(large);
    for (const QString &line : fit.lines)
        QVERIFY2(metrics.horizontalAdvance(line) / 1200 * fit.size <= width, qPrintable(line));
    // Each line takes at least the fitted size in height.
    QVERIFY(fit.height >= fit.lines.size() * fit.size);
}

QWN_TEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
