#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportResult.h"

#include <QImage>
#include <QString>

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
};

} // namespace qwn
