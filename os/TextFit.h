#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace qwn {

// How a number or a code is laid into a cell on paper without losing a character: at its own
// size when it fits, else at a smaller size down to the smallest readable one, else (a code, never
// a number) broken over more lines, else as "#" marks across the cell, so that what prints is
// either the whole value or plainly no value, never a shorter one. Sizes and lengths are in the
// caller's units (pixels, millimetres); the widths come from the font's outlines in proportion,
// so a fit holds on every device.
class TextFit
{
public:
    struct Fit
    {
        double size = 0;   // the font size to print at
        QStringList lines; // printed one under the other, each within the width
        bool fits() const { return !lines.isEmpty() && !lines.constFirst().startsWith(QLatin1Char('#')); }
    };

    // Whether a text must print whole: a number or a code, letters, digits and signs without a
    // blank or a Chinese character. Words, names and addresses may be wrapped or cut instead.
    static bool mustPrintWhole(const QString &text);

    // The text laid into a cell `width` wide and `height` high (0: as high as the lines need),
    // in `font` at `size`, at least at `smallest`; a number stays on one line, a code takes at
    // most `maxLines`.
    static Fit fit(const QString &text, const QFont &font, double size, double smallest, double width, double height,
                   bool number, int maxLines = 2);

    // The height of one line of the font at the size.
    static double lineHeight(const QFont &font, double size);

    struct Wrapped
    {
        QStringList lines;
        double height = 0; // of the lines, with the taller lines of a fallback font for Chinese
    };

    // A text of words, names or addresses broken into lines no wider than `width` in `font` at
    // `size`: at word boundaries (between any two Chinese characters) where it can, anywhere
    // within a word wider than the width; a line break of the text starts a new line. Measured in
    // proportion like fit(), so the lines hold on every device.
    static Wrapped wrap(const QString &text, const QFont &font, double size, double width);
};

} // namespace qwn
