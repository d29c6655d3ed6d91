/*
 * Draws grid titles. A currency column's section is split into its title above and a strip of
 * digit headings below. The header grows by one text line plus 4 pixels while any visible column
 * reports currency digits through GridModel::CurrencyDigitsRole. digitCells is also used by the
 * cell delegate's painting, so headings and cell digits line up.
 */
#include "platform/grid/GridHeader.h"

#include "platform/grid/GridColumn.h"
#include "platform/grid/GridModel.h"

#include <QPainter>

namespace qwn {

GridHeader::GridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
}

QList<QRect> GridHeader::digitCells(const QRect &rect, int digits)
{
    QList<QRect> cells;
    if (digits <= 0)
        return cells;
    // Equal cells from the right edge; the first cell takes what is left over.
    const int width = qMax(1, rect.width() / digits);
    int right = rect.right() + 1;
    for (int i = 0; i < digits; ++i) {
        const int left = i == digits - 1 ? rect.left() : right - width;
        cells.prepend(QRect(left, rect.top(), right - left, rect.height()));
        right = left;
    }
    return cells;
}

bool GridHeader::hasCurrencyColumn() const
{
    if (!model())
        return false;
    for (int i = 0; i < model()->columnCount(); ++i) {
        // Hidden sections do not make the header taller.
        if (!isSectionHidden(i) && model()->headerData(i, Qt::Horizontal, GridModel::CurrencyDigitsRole).toInt() > 0)
            return true;
    }
    return false;
}

QSize GridHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    if (hasCurrencyColumn())
        size.setHeight(size.height() + fontMetrics().height() + 4);
    return size;
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const int digits = model() ? model()->headerData(logicalIndex, Qt::Horizontal, GridModel::CurrencyDigitsRole).toInt() : 0;
    if (digits <= 0) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // The strip's height matches what sizeHint adds.
    const int lower = fontMetrics().height() + 4;
    const QRect top(rect.left(), rect.top(), rect.width(), rect.height() - lower);
    const QRect bottom(rect.left(), top.bottom() + 1, rect.width(), lower);
    painter->save();
    // Saved and restored so the base painting's pen and font do not carry into the digit strip.
    QHeaderView::paintSection(painter, top, logicalIndex);
    painter->restore();
    painter->save();
    painter->fillRect(bottom, palette().button());
    painter->setPen(palette().color(QPalette::Mid));
    const QStringList titles = GridColumn::currencyDigitTitles(digits);
    // The cell count follows the titles, which currencyDigitTitles caps at its 14 headings.
    const QList<QRect> cells = digitCells(bottom, int(titles.size()));
    for (int i = 0; i < cells.size(); ++i) {
        // Shrunk by one pixel so each border stays inside its own cell.
        painter->drawRect(cells.at(i).adjusted(0, 0, -1, -1));
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(cells.at(i), Qt::AlignCenter, titles.at(i));
        painter->setPen(palette().color(QPalette::Mid));
    }
    painter->restore();
}

} // namespace qwn
