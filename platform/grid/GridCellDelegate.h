#pragma once

#include <QStyledItemDelegate>

namespace qwn {

// The cell editor of a grid's editable columns: a plain line edit with the cell's text. Enter,
// Up and Down hand the typed text to the model first; a text the model refuses keeps the editor
// open with the text selected, so nothing typed is lost silently. Taken, the editor closes and
// the key goes on to the grid (Enter as DataGrid::enterPressed, the arrows move the current row).
class GridCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A currency column's cell is drawn digit by digit (GridColumn::withCurrencyDigits).
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // Hands the editor's text to the model; true when the model took it.
    bool commit(QWidget *editor);

Q_SIGNALS:
    // A key that left the editor after its text was taken (Enter, Up, Down).
    void keyAfterCommit(int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    mutable bool m_taken = true;
};

} // namespace qwn
