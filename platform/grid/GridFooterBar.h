#pragma once

#include <QWidget>

namespace qwn {

class GridModel;
class GridTableView;

// The footer rows painted under a grid's rows, each cell under its column as the grid scrolls;
// the frozen columns' cells stay in place.
class GridFooterBar : public QWidget
{
    Q_OBJECT
public:
    explicit GridFooterBar(GridTableView *grid);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintCell(QPainter &painter, const GridModel &model, int row, int column, int x);

    GridTableView *m_grid;
};

} // namespace qwn
