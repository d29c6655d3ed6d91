#pragma once

#include "platform/grid/GridColumn.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QTableView>

#include <algorithm>
#include <vector>

namespace qwn {

class GridFooterBar;

// A table view whose first columns stay in place when it scrolls sideways, with footer rows
// painted under its rows in the footer colour, and every second row in the alternate colour in
// both parts. Rows have one fixed height, so a long list never has its rows measured.
class GridTableView : public QTableView
{
    Q_OBJECT

public:
    explicit GridTableView(QWidget *parent = nullptr);

    int frozenColumns() const { return m_frozenCount; }

    void setFooterColor(const QColor &color);
    QColor footerColor() const { return m_footerColor; }
    void setAlternateRowColor(const QColor &color);
    QColor alternateRowColor() const { return m_alternateRowColor; }

    // The footer as shown: one row per footer the columns carry.
    int footerRowCount() const { return int(m_footerTexts.size()); }
    QString footerText(int row, int column) const;

protected:
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    // The view of the frozen columns, over the same model and selection.
    QTableView *frozenView() const { return m_frozen; }
    void setFrozenCount(int count) { m_frozenCount = std::max(0, count); }
    // Widths and visibility of the columns in both parts; a width the user changes meanwhile is
    // not a change of the user's.
    void layOutColumns(const QList<GridColumn> &columns, const std::vector<int> &widths);
    bool layingOutColumns() const { return m_applyingLayout; }
    // [row][column], every row as long as the columns.
    void setFooterTexts(const QList<QStringList> &texts);

private:
    void placeOverlays();
    int footerHeight() const;
    int frozenWidth() const;

    QTableView *m_frozen;
    GridFooterBar *m_footerBar;
    int m_frozenCount = 0;
    bool m_applyingLayout = false;
    bool m_placing = false;
    QList<QStringList> m_footerTexts;
    QColor m_footerColor;
    QColor m_alternateRowColor;
};

} // namespace qwn
