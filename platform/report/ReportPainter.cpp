/*
 * Paints prepared pages with a QPainter at k device units per millimetre, for the screen, a PDF or
 * a printer. paintPage draws each item by kind. A text that is a code or number goes through
 * TextFit, so a figure can shrink to fit, and textLines gives callers the same fitting for
 * measuring heights. exportPdf renders the whole report into memory and only then hands the bytes
 * to PrintFile to place at the path. print sets the printer's page from the report, then either
 * paints straight onto it or lets PrintFile run the painting on a printer it passes back.
 */
#include "platform/report/ReportPainter.h"

#include "os/TextFit.h"
#include "platform/dialogs/PrintFile.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace qwn {

namespace {

QPageLayout pageLayout(const PreparedReport &report)
{
    // A landscape pageSize is transposed back, so QPageSize gets the paper as given and the
    // orientation turns it. ExactMatch keeps the exact size instead of snapping to a standard one,
    // and margins are zero because the items carry their own positions.
    const QSizeF paper = report.landscape ? report.pageSize.transposed() : report.pageSize;
    return QPageLayout(QPageSize(paper, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       report.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

QRectF scaled(const QRectF &mm, double k)
{
    return QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k);
}

// The smallest size a figure is shrunk to before it breaks into lines as other texts do.
constexpr double kSmallestPoints = 5;
// One point is 1/72 inch, so 9 points is about 3.18 mm.
constexpr double kMmPerPoint = 25.4 / 72.0;
// Space kept clear inside each side of a text's rect.
constexpr double kInsetMm = 0.5;

// Fits into the rect's width less the inset on both sides, never below 0.1 mm. TextFit receives
// sizes in mm, from the font's size down to 5 points.
TextFit::Fit fitted(const QString &text, const QFont &font, double widthMm, bool figure)
{
    return TextFit::fit(text, font, font.pointSizeF() * kMmPerPoint, kSmallestPoints * kMmPerPoint,
                        std::max(widthMm - 2 * kInsetMm, 0.1), figure);
}

// The font is set by pixel size, the mm size times k, so text scales with the device as the
// geometry does. At k = 600/25.4, a 9-point font is about 75 px.
void paintText(QPainter &painter, const PreparedItem &item, double k)
{
    const QRectF box = scaled(item.rect, k);
    QFont font = item.font;
    double sizeMm = item.font.pointSizeF() * kMmPerPoint;
    QString text = item.text;
    int flags = int(item.alignment) | (item.wrap ? Qt::TextWordWrap : 0);
    // A figure wider than its rect prints smaller; the builder broke any other number or code
    // that does not fit into lines, in a rect grown to hold them.
    if (TextFit::isCodeOrNumber(text)) {
        const TextFit::Fit fit = fitted(text, item.font, item.rect.width(), item.number);
        sizeMm = fit.size;
        text = fit.lines.join(QLatin1Char('\n'));
        // The fitted lines already carry their breaks, so word wrap is dropped for them.
        flags = int(item.alignment);
    }
    font.setPixelSize(std::max(1, int(std::lround(sizeMm * k))));
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The clip lies between save and restore so later items are not clipped; the font and pen set
    // just before stay in effect.
    painter.save();
    painter.setClipRect(box);
    painter.drawText(box.adjusted(kInsetMm * k, 0, -kInsetMm * k, 0), flags, text);
    painter.restore();
}

// A new device page is started before every page but the first, which is the one begun with the
// painter. The first page the device refuses stops the run with a message naming that page.
ReportResult paintAll(const PreparedReport &report, QPagedPaintDevice &device, QPainter &painter, double k)
{
    for (qsizetype i = 0; i < report.pages.size(); ++i) {
        if (i > 0 && !device.newPage())
            return ReportResult::failure(QStringLiteral("不能开始第 %1 页").arg(i + 1));
        ReportPainter::paintPage(painter, report.pages.at(i), k);
    }
    return ReportResult::success();
}

// Every page on the printer as it is set up; notBegun when it takes no page.
ReportResult printOn(const PreparedReport &report, QPrinter &printer, const QString &notBegun)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return ReportResult::failure(notBegun);
    // k is the printer's resolution in dots per inch over 25.4 mm per inch.
    const ReportResult result = paintAll(report, printer, painter, printer.resolution() / 25.4);
    painter.end();
    return result;
}

} // namespace

void ReportPainter::paintPage(QPainter &painter, const PreparedPage &page, double k)
{
    // The whole page lies inside save and restore, so render hints, pens and brushes do not carry
    // over to the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PreparedItem &item : page) {
        QPen pen(Qt::black);
        // The pen is never thinner than one device unit, so a 0.2 mm line, about 0.76 px at 96
        // dpi, is drawn 1 px wide.
        pen.setWidthF(std::max(item.lineWidth * k, 1.0));
        pen.setCapStyle(Qt::SquareCap);
        switch (item.kind) {
        case ReportObject::Kind::Line:
            painter.setPen(pen);
            painter.drawLine(QLineF(item.line.p1() * k, item.line.p2() * k));
            break;
        case ReportObject::Kind::Frame:
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(scaled(item.rect, k));
            break;
        case ReportObject::Kind::Picture: {
            const QRectF target = scaled(item.rect, k);
            // The image is scaled to fit the rect with its aspect ratio kept, anchored at the top
            // left; the rest of the rect stays empty.
            QSizeF size = QSizeF(item.image.size()).scaled(target.size(), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(target.topLeft(), size), item.image);
            break;
        }
        case ReportObject::Kind::Text: {
            const QRectF box = scaled(item.rect, k);
            if (!item.text.isEmpty())
                paintText(painter, item, k);
            if (item.frameSides) {
                painter.setPen(pen);
                // A full frame is one rectangle; any other set of sides is drawn as separate
                // lines.
                if (item.frameSides == ReportObject::All) {
                    painter.drawRect(box);
                } else {
                    if (item.frameSides & ReportObject::Left)
                        painter.drawLine(box.topLeft(), box.bottomLeft());
                    if (item.frameSides & ReportObject::Top)
                        painter.drawLine(box.topLeft(), box.topRight());
                    if (item.frameSides & ReportObject::Right)
                        painter.drawLine(box.topRight(), box.bottomRight());
                    if (item.frameSides & ReportObject::Bottom)
                        painter.drawLine(box.bottomLeft(), box.bottomRight());
                }
            }
            break;
        }
        }
    }
    painter.restore();
}

QStringList ReportPainter::textLines(const QString &text, const QFont &font, double widthMm, bool figure, double *heightMm)
{
    // heightMm must not be null; it is always written.
    const TextFit::Fit fit = fitted(text, font, widthMm, figure);
    // As much room above and below as beside.
    *heightMm = fit.height + 2 * kInsetMm;
    return fit.lines;
}

ReportResult ReportPainter::exportPdf(const PreparedReport &report, const QString &path)
{
    // The PDF is built in a byte array, and the inner scope ends the writer and buffer before the
    // bytes are handed on.
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // At 600 dpi, k comes to about 23.6 units per mm.
        writer.setResolution(600);
        writer.setTitle(report.title);
        writer.setCreator(QStringLiteral("QWN6100"));
        if (!writer.setPageLayout(pageLayout(report)))
            return ReportResult::failure(QStringLiteral("不能设置 PDF 的页面"));
        QPainter painter;
        if (!painter.begin(&writer))
            return ReportResult::failure(QStringLiteral("不能写入文件 %1").arg(path));
        const ReportResult result = paintAll(report, writer, painter, writer.resolution() / 25.4);
        // A failure to finish the painter is reported only when painting had succeeded; a painting
        // failure is returned just below.
        if (!painter.end() && result)
            return ReportResult::failure(QStringLiteral("写入文件 %1 失败").arg(path));
        if (!result)
            return result;
    }
    // An empty message from placePdf means success.
    const QString failed = PrintFile::placePdf(pdf, path, QStringLiteral("写入文件 %1 失败").arg(path));
    return failed.isEmpty() ? ReportResult::success() : ReportResult::failure(failed);
}

ReportResult ReportPainter::print(const PreparedReport &report, QPrinter &printer)
{
    // Full-page mode with the report's own page layout puts the device origin at the paper's
    // corner, where the item positions are measured from.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(report));
    printer.setCopyCount(1);
    printer.setPrintRange(QPrinter::AllPages);
    if (!report.title.isEmpty())
        printer.setDocName(report.title);
    // When PrintFile names no target, painting goes straight to this printer. Otherwise
    // PrintFile::print runs the callback with a printer it supplies and the not-begun message in
    // why, which the callback replaces with the result's error.
    if (PrintFile::target(printer).isEmpty())
        return printOn(report, printer, QStringLiteral("打印机 %1 不能打印").arg(printer.printerName()));
    const QString failed = PrintFile::print(printer, [&report](QPrinter &aside, QString *why) {
        const ReportResult printed = printOn(report, aside, *why);
        *why = printed.error();
        return printed.ok();
    });
    return failed.isEmpty() ? ReportResult::success() : ReportResult::failure(failed);
}

} // namespace qwn
