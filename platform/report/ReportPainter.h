#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportResult.h"

#include <QImage>
#include <QString>
#include <QStringList>

class QFont;
class QPainter;
class QPrinter;

namespace qwn {

// Draws prepared pages on any paint device: the preview, a printer, a PDF file, an image.
class ReportPainter
{
public:
    // The painter's origin is the paper's top left corner; pixelsPerMm is the device's scale.
    static void paintPage(QPainter &painter, const PreparedPage &page, double pixelsPerMm);
    static ReportResult exportPdf(const PreparedReport &report, const QString &path);
    // Every page, one copy, on the printer as it is set up.
    static ReportResult print(const PreparedReport &report, QPrinter &printer);

    // The lines a text prints on in a text rect widthMm wide in the font, and the height in mm a
    // rect needs to hold them: a figure's number (an amount, a quantity) on one line, smaller down
    // to 5 pt where the rect is narrow; every other text, and a figure too wide even at 5 pt, at its
    // size, broken at word boundaries (between any two Chinese characters) where it can, anywhere
    // within a word or a code wider than the rect. Drawn as these lines, the text is whole on
    // every device.
    static QStringList textLines(const QString &text, const QFont &font, double widthMm, bool figure, double *heightMm);
};

} // namespace qwn
