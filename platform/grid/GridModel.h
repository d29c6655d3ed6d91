#pragma once

#include "data/ClientDataSet.h" // before DataSetModel.h, which needs it whole
#include "data/DataSetModel.h"
#include "platform/grid/GridColumn.h"
#include "platform/sheet/TableExport.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>

#include <functional>
#include <vector>

namespace qwn {

class ClientDataSet;
class DataSetModel;

// The columns a window set up, over a dataset's table model: titles, display formats and
// alignment, one model column per grid column in the window's order. Cells are read from the
// dataset's rows as they are asked for, so a large dataset costs nothing until it is shown.
// Without columns set up, every field is a column titled with its name.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit GridModel(DataSetModel *source, QObject *parent = nullptr);

    // The number of digit cells of a currency column (GridColumn::withCurrencyDigits), asked of a
    // cell or of the column's title; 0 for a column drawn as text.
    static constexpr int CurrencyDigitsRole = Qt::UserRole + 40;

    DataSetModel *sourceModel() const { return m_source; }
    ClientDataSet *dataSet() const;

    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    bool hasOwnColumns() const { return m_ownColumns; }
    // The dataset's field of a column; -1 when it has none or the dataset lacks it.
    int fieldOf(int column) const;
    // The alignment a column shows, its own or the one of its field's kind.
    Qt::Alignment alignmentOf(int column) const;
    // A cell as the grid shows it.
    QString text(int row, int column) const;
    // A column as a table export writes it: numbers and dates by the kind of its field, in its
    // display format; a text field, a column that shows its values as words and a column
    // without a field stay texts.
    TableExport::Column exportColumn(int column) const;
    // The value of a cell of a number column (a number) or a date column (a QDateTime) of
    // exportColumn(); null for an empty cell.
    QVariant exportValue(int row, int column) const;

    // The text colour of a row, asked when the row is drawn or printed: an invalid colour keeps
    // the grid's own. A window colours rows by their values (unapproved, disabled) this way.
    using RowColor = std::function<QColor(int row)>;
    void setRowColor(RowColor rowColor);
    QColor rowColor(int row) const { return m_rowColor ? m_rowColor(row) : QColor(); }
    // The background of a row in the same way: an invalid colour keeps the grid's own.
    void setRowBackground(RowColor rowBackground);
    QColor rowBackground(int row) const { return m_rowBackground ? m_rowBackground(row) : QColor(); }

    // What a typed cell of an editable column does: the window's check and writing, true when the
    // value was taken. Without one, the text goes into the dataset's field (empty: null).
    using CellCommit = std::function<bool(int row, int column, const QString &text)>;
    void setCellCommit(CellCommit commit) { m_cellCommit = std::move(commit); }
    // What a click on a tick column does: the window's writing, true when the tick was taken;
    // a taken tick goes into the dataset's copy as 1 or 0. Without one, only that copy changes.
    using TickCommit = std::function<bool(int row, int column, bool ticked)>;
    void setTickCommit(TickCommit commit) { m_tickCommit = std::move(commit); }
    // The role under which a cell gives its column's pick list to the editor.
    static constexpr int PickListRole = Qt::UserRole + 41;

    // Writes a text into the dataset's copy of a cell (empty: null); false when the column has no field.
    bool writeCell(int row, int column, const QString &text);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    void bindFields();
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

    QPointer<DataSetModel> m_source;
    QList<GridColumn> m_columns;
    bool m_ownColumns = false;
    std::vector<int> m_fields;
    RowColor m_rowColor;
    CellCommit m_cellCommit;
    TickCommit m_tickCommit;
    RowColor m_rowBackground;
};

} // namespace qwn
