#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace qwn {

// How a text is laid into a cell on paper without losing a character. A figure (an amount or a
// quantity; the caller knows one from its column's type or format) stays on one line, at a
// smaller size down to the smallest readable one when it is wider than its cell. Every other text
// (words, names, and codes such as a batch, an invoice or an approval number) and a figure too
// wide even at the smallest size keep their size and break into as many lines of the cell's width
// as they need; the caller's row grows to hold them. Sizes and lengths are in the caller's units
// (pixels, millimetres); the widths come from the font's outlines in proportion, so a fit holds on
// every device.
class TextFit
{
public:
    struct Fit
    {
        double size = 0;   // the font size to print at
        QStringList lines; // printed one under the other, each within the width
        double height = 0; // of the lines at the size, with the taller lines of a fallback font for Chinese
    };

    // Whether a text is one word of letters, digits and signs, without a blank or a Chinese
    // character: a number, a code or a date. Only such a text of a figure's cell prints smaller.
    static bool isCodeOrNumber(const QString &text);

    // The size at which the text fits on one line `width` wide in `font`: `size` when it fits,
    // else smaller but at least `smallest`; 0 when it is too wide even at `smallest`.
    static double oneLineSize(const QString &text, const QFont &font, double size, double smallest, double width);

    // The text laid into a cell `width` wide in `font` at `size`: the text of a `figure` cell that
    // is a number on one line at oneLineSize(), down to `smallest`; every other text, and a figure
    // too wide at `smallest`, broken into lines as wrap() breaks it.
    static Fit fit(const QString &text, const QFont &font, double size, double smallest, double width, bool figure);

    // The text broken into lines no wider than `width` in `font` at `size`: at word boundaries
    // (between any two Chinese characters) where it can, anywhere within a word wider than the
    // width; a code wider than the width in as few lines of about as many characters each as hold
    // it; a line break of the text starts a new line.
    static Fit wrap(const QString &text, const QFont &font, double size, double width);
};

} // namespace qwn
