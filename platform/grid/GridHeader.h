#pragma once

#include <QHeaderView>

namespace qwn {

// The title row of a data grid: a currency column (GridColumn::withCurrencyDigits) shows its
// title over a row of narrow digit headings (亿 ... 元 角 分); the row grows to two lines while
// the grid has such a column.
class GridHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit GridHeader(QWidget *parent = nullptr);

    // The rectangles of a currency column's digit cells inside its section or cell, from the left.
    static QList<QRect> digitCells(const QRect &rect, int digits);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    bool hasCurrencyColumn() const;
};

} // namespace qwn
