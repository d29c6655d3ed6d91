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

QFontMetricsF measuring(const QFont &font)
{
    return QFontMetricsF(measuringFont(font));
}

// The widest of the lines, per unit of font size.
double widest(const QFontMetricsF &metrics, const QStringList &lines)
{
    double width = 0;
    for (const QString &line : lines)
        width = std::max(width, metrics.horizontalAdvance(line) / kMeasureSize);
    return width;
}

// The text cut into that many lines of about as many characters each.
QStringList broken(const QString &text, int count)
{
    QStringList lines;
    const qsizetype length = (text.size() + count - 1) / count;
    for (qsizetype at = 0; at < text.size(); at += length)
        lines.append(text.mid(at, length));
    return lines;
}

} // namespace

bool TextFit::mustPrintWhole(const QString &text)
{
    if (text.isEmpty())
        return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; });
}

TextFit::Fit TextFit::fit(const QString &text, const QFont &font, double size, double smallest, double width, double height,
                          bool number, int maxLines)
{
    const QFontMetricsF metrics = measuring(font);
    const double line = metrics.height() / kMeasureSize;
    const double room = width * kSlack;
    const int most = number ? 1 : std::max(1, maxLines);
    for (int count = 1; count <= most && count <= text.size(); ++count) {
        const QStringList lines = count == 1 ? QStringList{text} : broken(text, count);
        const double across = widest(metrics, lines);
        double chosen = across > 0 ? std::min(size, room / across) : size;
        // One line always has the cell's height; more must share it.
        if (count > 1 && height > 0)
            chosen = std::min(chosen, height / (count * line));
        if (chosen >= smallest)
            return {chosen, lines};
    }
    const double mark = metrics.horizontalAdvance(QLatin1Char('#')) / kMeasureSize * size;
    return {size, {QString(std::max(1, int(room / mark)), QLatin1Char('#'))}};
}

double TextFit::lineHeight(const QFont &font, double size)
{
    return measuring(font).height() / kMeasureSize * size;
}

TextFit::Wrapped TextFit::wrap(const QString &text, const QFont &font, double size, double width)
{
    const QFont large = measuringFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Wrapped wrapped;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, large);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(width * kSlack / size * kMeasureSize, 1.0));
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
