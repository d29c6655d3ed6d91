/*
 * Adapts a dataset's table model to the window's grid columns. Each grid column is tied to a field
 * index by bindFields, and data() answers the display, edit, tick, colour, font and alignment
 * roles by reading that field of the asked row from the source model at the moment it is asked.
 * The constructor forwards the source's resets and data changes to the grid's views, and rebinds
 * the fields on each reset. setColumns replaces the default of one column per field with the
 * window's own list. Edits arrive through setData, which hands them to the window's commit
 * callbacks or to writeCell.
 */
#include "platform/grid/GridModel.h"

#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/DataSetModel.h"
#include "platform/grid/DisplayFormat.h"

#include <QBrush>
#include <QFont>

namespace qwn {

GridModel::GridModel(DataSetModel *source, QObject *parent) : QAbstractTableModel(parent), m_source(source)
{
    // The source's reset is passed on as this model's reset. The lambda rebinds the fields between
    // the two signals, because a reopened dataset may have other fields or other field indexes.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, &GridModel::beginResetModel);
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        bindFields();
        endResetModel();
    });
    // Changed rows are forwarded across every grid column by sourceDataChanged, because a field's
    // index is not a grid column's index.
    connect(source, &QAbstractItemModel::dataChanged, this, &GridModel::sourceDataChanged);
    // Binds once now, so a dataset that is already open has its columns without waiting for a
    // reset.
    bindFields();
}

ClientDataSet *GridModel::dataSet() const
{
    // m_source is a QPointer, so a destroyed source model gives null here, and bindFields treats
    // that as a closed dataset.
    return m_source ? m_source->dataSet() : nullptr;
}

void GridModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    // From here on, bindFields keeps this list across resets instead of rebuilding one column per
    // field.
    m_ownColumns = true;
    bindFields();
    endResetModel();
}

void GridModel::bindFields()
{
    ClientDataSet *ds = dataSet();
    const bool open = ds && ds->active();
    // Without its own columns, the list is rebuilt from the field names on every bind, so a closed
    // dataset leaves no columns at all.
    if (!m_ownColumns) {
        m_columns.clear();
        if (open) {
            for (const QString &name : ds->fieldNames()) {
                GridColumn column;
                column.fieldName = name;
                m_columns.append(column);
            }
        }
    }
    // Every column starts unbound at -1. With a closed dataset every column then shows no text and
    // cannot be edited.
    m_fields.assign(size_t(m_columns.size()), -1);
    if (!open)
        return;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        // A column without a field name, such as a row-number column, keeps -1.
        if (!m_columns.at(i).fieldName.isEmpty())
            m_fields[size_t(i)] = ds->fieldIndex(m_columns.at(i).fieldName);
    }
}

void GridModel::setRowColor(RowColor rowColor)
{
    m_rowColor = std::move(rowColor);
    // index(0, 0) would be invalid on an empty model, so nothing is signalled then. Otherwise the
    // whole table is signalled, because the callback may colour any row.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

void GridModel::setRowBackground(RowColor rowBackground)
{
    m_rowBackground = std::move(rowBackground);
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

int GridModel::fieldOf(int column) const
{
    // An out-of-range column gets -1, the same as a column without a field.
    return column >= 0 && size_t(column) < m_fields.size() ? m_fields[size_t(column)] : -1;
}

Qt::Alignment GridModel::alignmentOf(int column) const
{
    const Qt::Alignment own = m_columns.at(column).alignment;
    // A column's own horizontal alignment wins and only gains vertical centring: AlignRight
    // becomes AlignRight | AlignVCenter. Without one, integer and float fields align right and
    // every other kind aligns left.
    if (own & Qt::AlignHorizontal_Mask)
        return own | Qt::AlignVCenter;
    const int field = fieldOf(column);
    if (field >= 0) {
        const FieldKind kind = dataSet()->fieldKind(field);
        if (kind == FieldKind::Integer || kind == FieldKind::Float)
            return Qt::AlignRight | Qt::AlignVCenter;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

QString GridModel::text(int row, int column) const
{
    // Row-number columns show the 1-based position, so row 0 shows "1".
    if (m_columns.at(column).rowNumber)
        return QString::number(row + 1);
    const int field = fieldOf(column);
    if (field < 0)
        return QString();
    // Read through the dataset's model, so that it stays the one reader of the rows.
    if (m_columns.at(column).valueText)
        return m_columns.at(column).valueText(m_source->data(m_source->index(row, field), Qt::EditRole));
    // Without valueText, an empty display format leaves the text to the source model. Otherwise
    // DisplayFormat formats the raw edit value by the field's kind.
    const QString &format = m_columns.at(column).displayFormat;
    if (format.isEmpty())
        return m_source->text(row, field);
    return DisplayFormat::apply(format, m_source->data(m_source->index(row, field), Qt::EditRole),
                                dataSet()->fieldKind(field));
}

TableExport::Column GridModel::exportColumn(int column) const
{
    using Kind = TableExport::Column::Kind;
    const GridColumn &own = m_columns.at(column);
    // The column starts as text titled with its header. Only a bound field of a number or date
    // kind is changed below.
    TableExport::Column exported{headerData(column, Qt::Horizontal).toString(), Kind::Text, QString()};
    const int field = fieldOf(column);
    // Row-number and valueText columns stay text, because what they show is not the field's value.
    if (field < 0 || own.rowNumber || own.valueText)
        return exported;
    switch (dataSet()->fieldKind(field)) {
    case FieldKind::Integer:
    case FieldKind::Float:
        exported.kind = Kind::Number;
        break;
    case FieldKind::DateTime:
        exported.kind = Kind::Date;
        break;
    // Text and blob fields return before sheetFormat is set, so they keep an empty format.
    case FieldKind::Text:
    case FieldKind::Blob:
        return exported;
    }
    exported.sheetFormat = DisplayFormat::sheetFormat(own.displayFormat);
    return exported;
}

QVariant GridModel::exportValue(int row, int column) const
{
    const int field = fieldOf(column);
    if (field < 0)
        return QVariant();
    const QVariant value = m_source->data(m_source->index(row, field), Qt::EditRole);
    // An empty cell stays null, so it is exported empty rather than as 0 or as text.
    if (value.isNull())
        return QVariant();
    try {
        // A date exports as a QDateTime only when the conversion is valid; an invalid one falls
        // through to the cell's text. Every other kind is tried as a number.
        if (dataSet()->fieldKind(field) == FieldKind::DateTime) {
            const QDateTime moment = FieldValue::toDateTime(value);
            if (moment.isValid())
                return moment;
        } else {
            // Stored as the grid shows it: a spreadsheet program rounds the binary value and would
            // show 0.31 where the grid and the till show 0.32.
            const QString &format = m_columns.at(column).displayFormat;
            const double number = FieldValue::toFloat(value);
            return DisplayFormat::isNumberFormat(format) ? DisplayFormat::shownNumber(format, number) : number;
        }
    } catch (const DataError &) {
        // No number or date: the cell's text below stands for it.
    }
    return text(row, column); // a value that is no number or date stays the cell's text
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: there are no rows under a parent, and none once the source model is gone.
    return parent.isValid() || !m_source ? 0 : m_source->rowCount();
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    // checkIndex rejects invalid and child indexes, so index.column() is within m_columns below.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !m_source)
        return QVariant();
    const GridColumn &column = m_columns.at(index.column());
    switch (role) {
    case CurrencyDigitsRole:
        return m_columns.at(index.column()).currencyDigits;
    case Qt::DisplayRole:
        // A tick column shows no text, only the check box that CheckStateRole gives.
        return column.tick ? QVariant() : QVariant(text(index.row(), index.column()));
    case Qt::CheckStateRole: {
        if (!column.tick)
            return QVariant();
        const int field = fieldOf(index.column());
        const QVariant value = field < 0 ? QVariant() : m_source->data(m_source->index(index.row(), field), Qt::EditRole);
        // Any value whose toInt is not zero ticks the box: "1" is checked, while "0", null or a
        // column without a field is unchecked.
        return value.toInt() != 0 ? Qt::Checked : Qt::Unchecked;
    }
    case PickListRole:
        return column.pickList;
    case Qt::EditRole: {
        // The edit value of a row-number column is the same 1-based number that is displayed.
        if (m_columns.at(index.column()).rowNumber)
            return index.row() + 1;
        const int field = fieldOf(index.column());
        return field < 0 ? QVariant() : m_source->data(m_source->index(index.row(), field), Qt::EditRole);
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignmentOf(index.column()));
    case Qt::ForegroundRole: {
        // The row callback's colour wins over the column's textColor. When both are invalid, no
        // brush is given and the view keeps its own colour.
        QColor colour = rowColor(index.row());
        if (!colour.isValid())
            colour = m_columns.at(index.column()).textColor;
        return colour.isValid() ? QVariant(QBrush(colour)) : QVariant();
    }
    case Qt::BackgroundRole: {
        const QColor colour = rowBackground(index.row());
        return colour.isValid() ? QVariant(QBrush(colour)) : QVariant();
    }
    case Qt::FontRole: {
        // Only bold columns give a font; the others return null, so the view's font applies.
        if (!m_columns.at(index.column()).bold)
            return QVariant();
        QFont font;
        font.setBold(true);
        return font;
    }
    default:
        return QVariant();
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections fall back to QAbstractTableModel's default.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn &column = m_columns.at(section);
    switch (role) {
    case CurrencyDigitsRole:
        return column.currencyDigits;
    case Qt::DisplayRole:
        // A column without a title is headed with its field name.
        return column.title.isEmpty() ? column.fieldName : column.title;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::BackgroundRole:
        return column.titleBackground.isValid() ? QVariant(QBrush(column.titleBackground)) : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // A cell is editable or checkable only when its column has the flag and also a bound field.
    if (index.isValid() && m_columns.at(index.column()).editable && fieldOf(index.column()) >= 0)
        flags |= Qt::ItemIsEditable;
    if (index.isValid() && m_columns.at(index.column()).tick && fieldOf(index.column()) >= 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role == Qt::CheckStateRole) {
        // A tick is refused when the cell is not checkable, or when the window's tick commit
        // returns false. In both cases the dataset's copy is left untouched.
        if (!(flags(index) & Qt::ItemIsUserCheckable))
            return false;
        const bool ticked = Qt::CheckState(value.toInt()) == Qt::Checked;
        if (m_tickCommit && !m_tickCommit(index.row(), index.column(), ticked))
            return false;
        return writeCell(index.row(), index.column(), ticked ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // A cell commit, when one is set, replaces writeCell entirely, so the window writes the value
    // itself.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString text = value.toString();
    return m_cellCommit ? m_cellCommit(index.row(), index.column(), text) : writeCell(index.row(), index.column(), text);
}

bool GridModel::writeCell(int row, int column, const QString &text)
{
    ClientDataSet *ds = dataSet();
    const int field = fieldOf(column);
    // Refuses a closed dataset, a column without a field and a row out of range; for example row 5
    // of a dataset with 5 records.
    if (!ds || !ds->active() || field < 0 || row < 0 || row >= ds->recordCount())
        return false;
    // Records are 1-based, so grid row 0 is record 1. The edit leaves the dataset's current record
    // on this row.
    ds->setRecNo(row + 1);
    ds->edit();
    try {
        Field cell = ds->field(field);
        // Empty text clears the field to null instead of storing an empty string.
        if (text.isEmpty())
            cell.clear();
        else
            cell.setAsString(text);
    } catch (const DataError &) {
        // A text the field cannot hold (a word in a number column) leaves the cell as it was.
        ds->cancel();
        return false;
    }
    // Posted only after the field has taken the value.
    ds->post();
    return true;
}

void GridModel::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // With no columns there is no valid index to signal.
    if (m_columns.isEmpty())
        return;
    // The changed rows are widened to every grid column, since any grid column may show one of the
    // changed fields.
    Q_EMIT dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), int(m_columns.size()) - 1));
}

} // namespace qwn
