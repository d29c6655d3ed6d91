#pragma once

#include "data/ClientDataSet.h" // before DataSetModel.h, which needs it whole
#include "data/DataSetModel.h"
#include "platform/grid/GridColumn.h"

#include <QAbstractTableModel>
#include <QPointer>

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

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void bindFields();
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

    QPointer<DataSetModel> m_source;
    QList<GridColumn> m_columns;
    bool m_ownColumns = false;
    std::vector<int> m_fields;
};

} // namespace qwn
