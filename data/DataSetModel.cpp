/*
 * Presents a ClientDataSet to Qt views as a flat table and turns the dataset's signals into model
 * notifications: aboutToReset and reset wrap a reopen, refilter or reorder in a model reset, and
 * rowChanged becomes dataChanged across one whole row. Every count and cell read goes through the
 * guarded pointer and the dataset's active state, so a closed or deleted dataset shows as an empty
 * table.
 */
#include "data/DataSetModel.h"
#include "data/ClientDataSet.h"

namespace qwn {

DataSetModel::DataSetModel(ClientDataSet *dataSet, QObject *parent) : QAbstractTableModel(parent), m_dataSet(dataSet)
{
    connect(dataSet, &ClientDataSet::aboutToReset, this, &DataSetModel::beginResetModel);
    connect(dataSet, &ClientDataSet::reset, this, &DataSetModel::endResetModel);
    connect(dataSet, &ClientDataSet::rowChanged, this, &DataSetModel::rowChanged);
    // A deleted dataset sends no reset of its own. This reset makes attached views query the
    // counts again, and the null checks below then return zero.
    connect(dataSet, &QObject::destroyed, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

ClientDataSet *DataSetModel::dataSet() const
{
    return m_dataSet;
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_dataSet || !m_dataSet->active())
        return 0;
    return m_dataSet->recordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_dataSet || !m_dataSet->active())
        return 0;
    return m_dataSet->fieldCount();
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    // Display text comes from the dataset's text(), while the editing role gets the raw stored
    // value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !m_dataSet)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return m_dataSet->text(index.row(), index.column());
    case Qt::EditRole:
        return m_dataSet->value(index.row(), index.column());
    default:
        return QVariant();
    }
}

QString DataSetModel::text(int row, int column) const
{
    // rowCount and columnCount already return 0 for a null or inactive dataset, so this one bounds
    // check covers those cases too.
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return QString();
    return m_dataSet->text(row, column);
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_dataSet)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < columnCount() ? m_dataSet->fieldNames().at(section) : QVariant();
    // Vertical headers number the rows from 1, so row 0 shows 1.
    return section + 1;
}

void DataSetModel::rowChanged(int row)
{
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

} // namespace qwn
