#pragma once

#include <QAbstractTableModel>
#include <QPointer>

namespace qwn {

class ClientDataSet;

// A dataset as a table for a grid: one row per visible record in the dataset's order, one
// column per field, the field's text for display. It reads the dataset's rows where they are
// and follows its opening, filtering, ordering and edits.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit DataSetModel(ClientDataSet *dataSet, QObject *parent = nullptr);

    ClientDataSet *dataSet() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A cell's display text as data() gives it, without a model index or a variant: for readers
    // of many cells (painting, saving a list). Empty outside the rows and columns.
    QString text(int row, int column) const;

private:
    void rowChanged(int row);

    QPointer<ClientDataSet> m_dataSet;
};

} // namespace qwn
