/*
 * Shows one page of a prepared report at a zoom, as white paper with a drop shadow on grey, sized
 * to the paper plus a fixed border. The report is held by value. Each change of report or zoom
 * clamps the page index, resizes to sizeHint and repaints, while a page change clamps the index
 * and repaints. Drawing the page's items is left to ReportPainter in pixel units.
 */
#include "platform/report/ReportPageView.h"

#include "platform/report/ReportPainter.h"

#include <QPainter>

#include <cmath>

namespace qwn {

namespace {
constexpr int kBorder = 12; // grey around the paper
}

ReportPageView::ReportPageView(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(false);
}

void ReportPageView::setReport(const PreparedReport &report)
{
    m_report = report;
    // Keeps the current page when the new report still has it. On page index 4 of a report that
    // shrinks to 3 pages, the view moves to index 2; with no pages the index becomes 0.
    m_page = qBound(0, m_page, std::max(0, int(m_report.pages.size()) - 1));
    resize(sizeHint());
    updateGeometry();
    update();
}

void ReportPageView::setPage(int page)
{
    m_page = qBound(0, page, std::max(0, int(m_report.pages.size()) - 1));
    update();
}

void ReportPageView::setZoom(double zoom)
{
    m_zoom = qBound(0.1, zoom, 8.0);
    resize(sizeHint());
    updateGeometry();
    update();
}

double ReportPageView::pixelsPerMm() const
{
    // Millimetres to pixels: the logical dpi over 25.4 mm per inch, times the zoom. At 96 dpi and
    // zoom 1 that is about 3.78 px per mm.
    return logicalDpiX() / 25.4 * m_zoom;
}

QSize ReportPageView::sizeHint() const
{
    // At 96 dpi and zoom 1, A4 gives 794 by 1123 px of paper, plus 24 px of border each way: 818
    // by 1147.
    const double k = pixelsPerMm();
    return QSize(int(std::lround(m_report.pageSize.width() * k)) + 2 * kBorder,
                 int(std::lround(m_report.pageSize.height() * k)) + 2 * kBorder);
}

void ReportPageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
    const double k = pixelsPerMm();
    const QRectF paper(kBorder, kBorder, m_report.pageSize.width() * k, m_report.pageSize.height() * k);
    // The shadow is drawn first, 3 px down and right, so the paper covers all of it except a strip
    // along the bottom and right edges.
    painter.fillRect(paper.translated(3, 3), QColor(0x40, 0x40, 0x40));
    painter.fillRect(paper, Qt::white);
    // With no pages only the blank paper shows. The translation makes item positions count from
    // the paper's corner.
    if (m_page < m_report.pages.size()) {
        painter.translate(paper.topLeft());
        ReportPainter::paintPage(painter, m_report.pages.at(m_page), k);
    }
}

} // namespace qwn
