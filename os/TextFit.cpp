#include "os/TextFit.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

namespace qwn {

namespace {

// Widths measured at a large size without hinting, in proportion to the font's size.
constexpr int kMeasureSize = 200;
// Room kept for the rounding of the device's font sizes and the hinting of small sizes.
constexpr double kSlack = 0.97;

QFont measuringFont(const QFont &font)
{
    QFont large = font;
    large.setPixelSize(kMeasureSize);
    large.setHintingPreference(QFont::PreferNoHinting);
    return large;
}

// The text cut into that many lines, the first ones a character longer where the count does not
// divide its length.
QStringList broken(const QString &text, qsizetype count)
{
    QStringList lines;
    for (qsizetype line = 0, at = 0; line < count; ++line) {
        const qsizetype length = text.size() / count + (line < text.size() % count ? 1 : 0);
        lines.append(text.mid(at, length));
        at += length;
    }
    return lines;
}

// A code wider than the room in as few lines of about as many characters each as hold it: a card
// reads better as 62284800 and 12345678 than as 622848001234567 and 8.
QStringList balanced(const QString &code, const QFontMetricsF &metrics, double room)
{
    for (qsizetype count = 2; count < code.size(); ++count) {
        const QStringList lines = broken(code, count);
        if (std::all_of(lines.cbegin(), lines.cend(), [&](const QString &line) { return metrics.horizontalAdvance(line) <= room; }))
            return lines;
    }
    return broken(code, code.size());
}

} // namespace

bool TextFit::isCodeOrNumber(const QString &text)
{
    if (text.isEmpty())
        return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; });
}

double TextFit::oneLineSize(const QString &text, const QFont &font, double size, double smallest, double width)
{
    const double across = QFontMetricsF(measuringFont(font)).horizontalAdvance(text) / kMeasureSize;
    const double chosen = across > 0 ? std::min(size, width * kSlack / across) : size;
    return chosen >= smallest ? chosen : 0;
}

TextFit::Fit TextFit::fit(const QString &text, const QFont &font, double size, double smallest, double width, bool figure)
{
    if (figure && isCodeOrNumber(text)) {
        if (const double chosen = oneLineSize(text, font, size, smallest, width); chosen > 0)
            return {chosen, {text}, QFontMetricsF(measuringFont(font)).height() / kMeasureSize * chosen};
    }
    return wrap(text, font, size, width);
}

TextFit::Fit TextFit::wrap(const QString &text, const QFont &font, double size, double width)
{
    const QFont large = measuringFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QFontMetricsF metrics(large);
    const double room = std::max(width * kSlack / size * kMeasureSize, 1.0);
    Fit wrapped;
    wrapped.size = size;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        if (isCodeOrNumber(paragraph) && metrics.horizontalAdvance(paragraph) > room) {
            const QStringList lines = balanced(paragraph, metrics, room);
            wrapped.lines += lines;
            wrapped.height += lines.size() * metrics.height() / kMeasureSize * size;
            continue;
        }
        QTextLayout layout(paragraph, large);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(room);
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            while (!piece.isEmpty() && piece.back().isSpace())
                piece.chop(1);
            wrapped.lines.append(piece);
            wrapped.height += line.height() / kMeasureSize * size;
        }
        layout.endLayout();
    }
    return wrapped;
}

} // namespace qwn
