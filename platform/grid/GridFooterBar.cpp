/*
 * Paints a grid's footer rows as a child widget of the grid, asking the grid for each cell's text,
 * the footer colour, the row count and the column positions. Scrolling columns are drawn first at
 * their viewport positions. Frozen columns are drawn after them from the left edge, so frozen
 * cells cover whatever scrolled under them. Plain texts are elided, while sums and codes shrink to
 * fit or turn into '#' marks.
 */
#include "platform/grid/GridFooterBar.h"

#include "platform/grid/GridModel.h"
#include "platform/grid/GridTableView.h"
#include "os/TextFit.h"

#include <QFontInfo>
#include <QHeaderView>
#include <QPainter>

#include <algorithm>

namespace qwn {

GridFooterBar::GridFooterBar(GridTableView *grid) : QWidget(grid), m_grid(grid)
{
    setObjectName(QStringLiteral("gridFooter"));
    hide();
}

void GridFooterBar::paintCell(QPainter &painter, const GridModel &model, int row, int column, int x)
{
    // Each footer row is as tall as a grid row, and row n starts n row heights down.
    const int height = m_grid->verticalHeader()->defaultSectionSize();
    const QRect cell(x, row * height, m_grid->columnWidth(column), height);
    painter.fillRect(cell, m_grid->footerColor());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(cell.topRight(), cell.bottomRight());
    painter.drawLine(cell.bottomLeft(), cell.bottomRight());
    painter.setPen(palette().color(QPalette::WindowText));
    const QString text = m_grid->footerText(row, column);
    const QRect inner = cell.adjusted(3, 0, -4, 0);
    const int alignment = int(model.alignmentOf(column));
    if (!TextFit::isCodeOrNumber(text)) {
        painter.drawText(inner, alignment, painter.fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
        return;
    }
    // A sum or a code shows whole: in a smaller font when the column is narrow, else as "#" marks
    // that tell the user to widen the column.
    const double size = QFontInfo(painter.font()).pixelSize();
    // The text may shrink to 70% of the current pixel size; a result of zero or less means even
    // that does not fit.
    const double fitted = TextFit::oneLineSize(text, painter.font(), size, size * 0.7, inner.width());
    if (fitted <= 0) {
        // As many '#' as fill the inner width, at least one.
        const int marks = std::max(1, int(inner.width() / painter.fontMetrics().horizontalAdvance(QLatin1Char('#'))));
        painter.drawText(inner, alignment, QString(marks, QLatin1Char('#')));
        return;
    }
    // Scaling the painter and enlarging the box by 1/scale keeps the text aligned within the same
    // inner rectangle.
    const double scale = fitted / size;
    painter.save();
    painter.translate(inner.topLeft());
    painter.scale(scale, scale);
    painter.drawText(QRectF(0, 0, inner.width() / scale, inner.height() / scale), alignment, text);
    painter.restore();
}

void GridFooterBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_grid->footerColor());
    // The grid's columns come through its model, which gives their alignment and kind.
    const auto *model = qobject_cast<const GridModel *>(m_grid->model());
    // Without a GridModel, only the background is painted.
    if (!model)
        return;
    const int columns = model->columnCount();
    const int frozen = m_grid->frozenColumns();
    for (int row = 0; row < m_grid->footerRowCount(); ++row) {
        for (int column = frozen; column < columns; ++column) {
            if (!m_grid->isColumnHidden(column))
                paintCell(painter, *model, row, column, m_grid->columnViewportPosition(column));
        }
        // Frozen cells are laid side by side from x = 0, skipping hidden columns, and are painted
        // last so they lie on top.
        int x = 0;
        for (int column = 0; column < frozen && column < columns; ++column) {
            if (m_grid->isColumnHidden(column))
                continue;
            paintCell(painter, *model, row, column, x);
            x += m_grid->columnWidth(column);
        }
    }
}

} // namespace qwn
