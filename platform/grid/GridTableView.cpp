/*
 * Lays a second table view over the left edge of this one to show the first m_frozenCount columns,
 * and a footer bar in a bottom margin under the viewport. placeOverlays sets both overlays'
 * geometry from the viewport's, and is called after every resize, geometry update, column layout
 * and footer change. Column widths and the vertical scroll position are mirrored between the two
 * views. m_applyingLayout keeps the resize handler out of a layout in progress, and m_placing
 * keeps placeOverlays from running inside itself.
 */
#include "platform/grid/GridTableView.h"

#include "platform/grid/GridFooterBar.h"
#include "platform/grid/GridHeader.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

namespace qwn {

GridTableView::GridTableView(QWidget *parent)
    : QTableView(parent), m_frozen(new QTableView(this)), m_footerBar(new GridFooterBar(this))
{
    setHorizontalHeader(new GridHeader(this));
    // Every row one fixed height: a large dataset never has its rows measured.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Font height plus 6: a font 16 px high gives rows 22 px high.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // layOutColumns sets the widths of both views itself, so a width set there is not mirrored
        // or placed again here.
        if (m_applyingLayout)
            return;
        // A frozen column resized in the main header is resized in the overlay too, so the two
        // stay lined up.
        if (column < m_frozenCount)
            m_frozen->setColumnWidth(column, size);
        placeOverlays();
        m_footerBar->update();
    });

    m_frozen->setObjectName(QStringLiteral("frozenColumns"));
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setEditTriggers(NoEditTriggers);
    m_frozen->setSelectionBehavior(SelectRows);
    m_frozen->setWordWrap(false);
    m_frozen->setAlternatingRowColors(true);
    m_frozen->verticalHeader()->hide();
    m_frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->horizontalHeader()->setSectionsClickable(true);
    m_frozen->horizontalHeader()->setHighlightSections(false);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->setContextMenuPolicy(Qt::CustomContextMenu);
    m_frozen->hide();
    // The overlay must paint above the scrolling cells, which lie in the viewport.
    viewport()->stackUnder(m_frozen);
    connect(m_frozen, &QTableView::doubleClicked, this, &QTableView::doubleClicked);
    // Scrolling is synced both ways; setValue with an unchanged value emits nothing, so the two
    // connections do not loop.
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(), &QAbstractSlider::setValue);
    // Footer cells follow the column positions, so the bar is repainted on a sideways scroll.
    connect(horizontalScrollBar(), &QAbstractSlider::valueChanged, m_footerBar, qOverload<>(&QWidget::update));
}

void GridTableView::setFooterColor(const QColor &color)
{
    m_footerColor = color;
    m_footerBar->update();
}

void GridTableView::setAlternateRowColor(const QColor &color)
{
    m_alternateRowColor = color;
    // Both views take the colour, so striped rows match across the frozen edge.
    for (QTableView *view : {static_cast<QTableView *>(this), m_frozen}) {
        QPalette p = view->palette();
        p.setColor(QPalette::AlternateBase, color);
        view->setPalette(p);
    }
}

QString GridTableView::footerText(int row, int column) const
{
    // A row or column outside the footer texts reads as empty.
    if (row < 0 || row >= m_footerTexts.size() || column < 0 || column >= m_footerTexts.at(row).size())
        return QString();
    return m_footerTexts.at(row).at(column);
}

void GridTableView::setFooterTexts(const QList<QStringList> &texts)
{
    m_footerTexts = texts;
    placeOverlays();
    m_footerBar->update();
}

void GridTableView::layOutColumns(const QList<GridColumn> &columns, const std::vector<int> &widths)
{
    m_applyingLayout = true;
    // widths must hold at least one entry per column; it is indexed by column number.
    for (int i = 0; i < int(columns.size()); ++i) {
        const bool visible = columns.at(i).visible;
        setColumnWidth(i, widths[size_t(i)]);
        setColumnHidden(i, !visible);
        m_frozen->setColumnWidth(i, widths[size_t(i)]);
        // The overlay shows only visible columns below m_frozenCount; every later column is hidden
        // in it.
        m_frozen->setColumnHidden(i, !visible || i >= m_frozenCount);
    }
    // With no frozen columns, or all of them hidden (width 0), the overlay is not shown.
    m_frozen->setVisible(m_frozenCount > 0 && frozenWidth() > 0);
    m_applyingLayout = false;
    placeOverlays();
}

int GridTableView::footerHeight() const
{
    // Footer rows use the row height: 2 footer rows of 22 px take 44 px.
    return footerRowCount() * verticalHeader()->defaultSectionSize();
}

int GridTableView::frozenWidth() const
{
    int width = 0;
    // Only visible frozen columns count, and only those the model has; with no model the width is
    // 0.
    for (int i = 0; i < m_frozenCount && model() && i < model()->columnCount(); ++i) {
        if (!isColumnHidden(i))
            width += columnWidth(i);
    }
    return width;
}

void GridTableView::updateGeometries()
{
    QTableView::updateGeometries();
    // The table view lays its viewport out for its header alone; the footer takes room below it.
    const QMargins margins = viewportMargins();
    // Setting the margins lays the view out again, so they are set only when they differ, which
    // stops the repeat.
    if (margins.bottom() != footerHeight())
        setViewportMargins(margins.left(), margins.top(), margins.right(), footerHeight());
    placeOverlays();
}

void GridTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    placeOverlays();
}

void GridTableView::placeOverlays()
{
    // Setting the overlays' geometry can resize and re-lay the view, which calls back here.
    if (m_placing)
        return;
    m_placing = true;
    const QRect area = viewport()->geometry();
    // Raised by the header height so the overlay's own header covers the frozen part of the main
    // header.
    m_frozen->setGeometry(area.left(), area.top() - horizontalHeader()->height(), frozenWidth(),
                          area.height() + horizontalHeader()->height());
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    // Sits just below the viewport, in the bottom margin updateGeometries reserves.
    m_footerBar->setGeometry(area.left(), area.bottom() + 1, area.width(), footerHeight());
    m_footerBar->setVisible(footerRowCount() > 0);
    m_placing = false;
}

QModelIndex GridTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    // Keep a cell that moved under the frozen columns in sight.
    if (cursorAction == MoveLeft && current.column() >= m_frozenCount
        && visualRect(current).topLeft().x() < frozenWidth()) {
        // With the frozen part 150 px wide, the cell's left at 100 and the scroll at 300, the
        // value becomes 250, so the cell starts at 150.
        const int newValue = horizontalScrollBar()->value() + visualRect(current).topLeft().x() - frozenWidth();
        horizontalScrollBar()->setValue(newValue);
    }
    return current;
}

void GridTableView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // A frozen column never needs a sideways scroll; for one, the column at the frozen edge
    // (column 0 when columnAt finds none) is scrolled to instead, so only the row is brought into
    // view.
    if (index.column() >= m_frozenCount)
        QTableView::scrollTo(index, hint);
    else
        QTableView::scrollTo(index.siblingAtColumn(std::max(0, columnAt(frozenWidth()))), hint);
}

} // namespace qwn
