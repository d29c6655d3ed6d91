/*
 * Turns a number text into the upper-case money amount. The text is checked by hand, rounded to
 * whole 分 and spelled digit by digit from 分 upwards, one unit word per position. A fixed sequence
 * of replacements, whose order matters, then tidies the zeros this leaves.
 */
#include "common/AmountInWords.h"

#include <cmath>

namespace qwn {

namespace {

const QString kError = QStringLiteral("ERROR");

bool wellFormed(const QString &text)
{
    if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String(".") || text == QLatin1String("-."))
        return false;
    bool seenPoint = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('.')) {
            if (seenPoint)
                return false;
            seenPoint = true;
        } else if (c == QLatin1Char('-')) {
            if (i != 0)
                return false;
        } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

void replaceFirst(QString &words, const QString &from, const QString &to)
{
    const qsizetype at = words.indexOf(from);
    if (at >= 0)
        words.replace(at, from.size(), to);
}

void replaceEvery(QString &words, const QString &from, const QString &to)
{
    while (words.contains(from))
        replaceFirst(words, from, to);
}

} // namespace

QString rmbAmountInWords(const QString &numberText)
{
    static const QString digitWords = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString unitWords = QStringLiteral("分角元拾佰仟万拾佰仟亿拾佰仟万拾佰仟");
    constexpr double kLimit = 1e18; // 分; no unit word beyond 仟万亿

    const QString text = numberText.trimmed();
    if (!wellFormed(text))
        return kError;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        return kError;

    const double fen = std::nearbyint(value * 100.0); // a half goes to the even 分
    // 1e18 分 has 19 digits, one more than the 18 unit words at positions 0 to 17.
    if (std::fabs(fen) >= kLimit)
        return kError;
    qint64 amount = qint64(fen);
    const QString prefix = amount < 0 ? QStringLiteral("(负数)") : QString();
    if (amount < 0)
        amount = -amount;

    QString words;
    for (int position = 0; amount > 0; ++position) {
        const int digit = int(amount % 10);
        amount /= 10;
        // The 元, 万, 亿 and second 万 positions keep their word even over a zero digit, so the group
        // survives. 100 (10000 分) first reads 壹佰零元零零.
        const bool groupPosition = position == 2 || position == 6 || position == 10 || position == 14;
        if (digit != 0)
            words.prepend(QString(digitWords.at(digit)) + unitWords.at(position));
        else if (groupPosition)
            words.prepend(unitWords.at(position));
        else
            words.prepend(QStringLiteral("零"));
    }

    // 壹佰零元零零 becomes 壹佰零元零, then 壹佰元零, then 壹佰元整. 1e8 元 becomes 壹亿万元整 and drops its 万 last.
    replaceEvery(words, QStringLiteral("零零"), QStringLiteral("零"));
    replaceFirst(words, QStringLiteral("零元"), QStringLiteral("元"));
    replaceEvery(words, QStringLiteral("零万"), QStringLiteral("万"));
    replaceFirst(words, QStringLiteral("零亿"), QStringLiteral("亿"));
    replaceFirst(words, QStringLiteral("角零"), QStringLiteral("角"));
    if (words.endsWith(QStringLiteral("元零")))
        words.replace(words.size() - 2, 2, QStringLiteral("元整"));
    replaceFirst(words, QStringLiteral("亿万"), QStringLiteral("亿"));
    return prefix + words;
}

} // namespace qwn
