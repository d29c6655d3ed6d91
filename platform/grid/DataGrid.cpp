/*
 * Shows a ClientDataSet through a DataSetModel wrapped in a GridModel, which both the main view
 * and the frozen view display and which share one selection model. The grid stores the window's
 * row colours, backgrounds and commit callbacks itself and passes them to every new GridModel, so
 * they survive a change of dataset. Each model reset runs followReset: it lays out the columns
 * with the widths the user left, recomputes the footer rows and moves the current row to the
 * dataset's current record. In the other direction, currentRowChanged moves the dataset's record
 * to the grid's row. The popup's actions select all rows, hand the grid to a GridPrinter for
 * preview, and save the chosen rows through TableExport.
 */
#include "platform/grid/DataGrid.h"

#include "data/ClientDataSet.h"
#include "data/DataError.h"
#include "data/DataSetModel.h"
#include "platform/grid/DisplayFormat.h"
#include "platform/grid/GridCellDelegate.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridPrinter.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/services/MessageService.h"
#include "data/NumberText.h"
#include "platform/sheet/SheetError.h"
#include "data/ToggleSortByField.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>

namespace qwn {

namespace {

// Gives the extension saveAs appends for the chosen type; Html gives "htm", matching the "*.htm"
// pattern that filterOf offers.
QString extensionOf(TableExport::Format format)
{
    switch (format) {
    case TableExport::Format::Xlsx:
        return QStringLiteral("xlsx");
    case TableExport::Format::Txt:
        return QStringLiteral("txt");
    case TableExport::Format::Csv:
        return QStringLiteral("csv");
    case TableExport::Format::Html:
        return QStringLiteral("htm");
    case TableExport::Format::Rtf:
        return QStringLiteral("rtf");
    }
    // Reached only for a value that none of the cases names.
    return QString();
}

// The grid's visible columns, in order, as they are saved.
QList<int> visibleColumns(const DataGrid &grid)
{
    // The indices stay the model's, with hidden ones skipped, so position i of a saved row comes
    // from model column columns.at(i).
    QList<int> columns;
    for (int c = 0; c < grid.gridModel()->columnCount(); ++c) {
        if (!grid.isColumnHidden(c))
            columns.append(c);
    }
    return columns;
}

// One text per listed column, in the listed order, taken from the model's display text for that
// row.
QStringList rowText(const GridModel &model, int row, const QList<int> &columns)
{
    QStringList texts;
    texts.reserve(columns.size());
    for (const int c : columns)
        texts.append(model.text(row, c));
    return texts;
}

} // namespace

// The default export types follow filterOf's order, so the save dialog lists xlsx, txt, csv, htm
// and rtf.
DataGrid::DataGrid(QWidget *parent)
    : GridTableView(parent), m_popup(new QMenu(this)), m_printer(new GridPrinter(this)),
      m_cellDelegate(new GridCellDelegate(this)), m_exportFormats({TableExport::Format::Xlsx, TableExport::Format::Txt, TableExport::Format::Csv,
                       TableExport::Format::Html, TableExport::Format::Rtf})
{
    // No editing until updateEditTriggers finds an editable column, after setColumns or
    // setEditorAlwaysShown.
    setEditTriggers(NoEditTriggers);
    setItemDelegate(m_cellDelegate);
    connect(m_cellDelegate, &GridCellDelegate::keyAfterCommit, this, &DataGrid::keyAfterCommit);
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setWordWrap(false);
    setAlternatingRowColors(true);
    setHorizontalScrollMode(ScrollPerPixel);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::titleClicked);
    // Records only the user's resizes: layingOutColumns() is true while the grid lays columns out
    // itself. A size of 0, as for a hidden column, is not kept, so a column shown again gets its
    // last real width back.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (!layingOutColumns() && size_t(column) < m_widths.size() && size > 0)
            m_widths[size_t(column)] = size;
    });
    // The frozen view gets the same title click and popup, so the frozen columns order and offer
    // menus like the rest.
    QTableView *frozen = frozenView();
    connect(frozen->horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::titleClicked);
    connect(frozen, &QTableView::customContextMenuRequested, this,
            [this, frozen](const QPoint &pos) { m_popup->exec(frozen->viewport()->mapToGlobal(pos)); });

    m_selectAllAction = m_popup->addAction(QStringLiteral("选择全部(&S)"), this, &DataGrid::selectAllRows);
    m_selectAllAction->setObjectName(QStringLiteral("actSelectAll"));
    m_previewAction = m_popup->addAction(QStringLiteral("预览(&V)"), this, &DataGrid::preview);
    m_previewAction->setObjectName(QStringLiteral("actPreview"));
    m_saveAction = m_popup->addAction(QStringLiteral("另存为(S&ave)"), this, &DataGrid::saveAs);
    m_saveAction->setObjectName(QStringLiteral("actSaveAs"));

    const GridColors colors = GridColors::fromSettings();
    setFooterColor(colors.footer);
    setAlternateRowColor(colors.alternateRow);

    // Gives an empty dataset at once, so m_gridModel is never null once construction ends; the
    // setters and dataSet() use it without checking.
    attachModel(nullptr);
}

DataGrid::~DataGrid()
{
    // The models are children that go after the grid's own parts; their last resets must not
    // reach a grid that is being taken apart.
    disconnect(m_gridModel, nullptr, this, nullptr);
    disconnect(selectionModel(), nullptr, this, nullptr);
}

void DataGrid::setDataSet(ClientDataSet *dataSet)
{
    // The old own model is deleted only after the new one is attached, so the view never holds a
    // deleted model. A first call finds it null, and deleting null does nothing.
    DataSetModel *previous = m_ownModel;
    m_ownModel = new DataSetModel(dataSet, this);
    attachModel(m_ownModel);
    delete previous;
}

void DataGrid::setDataSetModel(DataSetModel *model)
{
    // m_ownModel is cleared first, so a later call never deletes the caller's model.
    DataSetModel *previous = m_ownModel;
    m_ownModel = nullptr;
    attachModel(model);
    delete previous;
}

// Builds a new GridModel over the model and re-applies the stored callbacks. Columns a window had
// set are carried over, while automatic columns are rebuilt from the new fields.
void DataGrid::attachModel(DataSetModel *model)
{
    QList<GridColumn> columns;
    const bool ownColumns = m_gridModel && m_gridModel->hasOwnColumns();
    if (ownColumns)
        columns = m_gridModel->columns();
    GridModel *previous = m_gridModel;
    m_sourceModel = model;
    if (!model) {
        // An empty grid until a dataset is given.
        m_ownModel = new DataSetModel(new ClientDataSet(this), this);
        m_sourceModel = m_ownModel;
    }
    // A null model is replaced by a placeholder over an empty dataset just above, so the GridModel
    // always gets a source.
    m_gridModel = new GridModel(m_sourceModel, this);
    m_gridModel->setRowColor(m_rowColor);
    m_gridModel->setCellCommit(m_cellCommit);
    m_gridModel->setTickCommit(m_tickCommit);
    m_gridModel->setRowBackground(m_rowBackground);
    if (ownColumns)
        m_gridModel->setColumns(columns);
    setModel(m_gridModel);
    frozenView()->setModel(m_gridModel);
    // Both views use one selection model, so a selected row is highlighted across the frozen and
    // scrolling columns.
    frozenView()->setSelectionModel(selectionModel());
    // The old GridModel goes only after both views use the new one; its connections go with it.
    delete previous;
    connect(m_gridModel, &QAbstractItemModel::modelReset, this, &DataGrid::followReset);
    connect(m_gridModel, &QAbstractItemModel::dataChanged, this, &DataGrid::recomputeFooters);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &DataGrid::currentRowChanged);
    // The widths the user left for the old model's columns are dropped for the new model's
    // defaults.
    m_widths.clear();
    for (const GridColumn &column : m_gridModel->columns())
        m_widths.push_back(column.width);
    // Called directly because a model that has just been attached sends no reset of its own.
    followReset();
}

void DataGrid::setRowColor(std::function<QColor(int row)> rowColor)
{
    m_rowColor = std::move(rowColor);
    m_gridModel->setRowColor(m_rowColor);
}

void DataGrid::setRowBackground(std::function<QColor(int row)> rowBackground)
{
    m_rowBackground = std::move(rowBackground);
    m_gridModel->setRowBackground(m_rowBackground);
}

ClientDataSet *DataGrid::dataSet() const
{
    return m_gridModel->dataSet();
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    // Widths the user changed on the previous columns are replaced by the new columns' widths.
    m_widths.clear();
    for (const GridColumn &column : columns)
        m_widths.push_back(column.width);
    m_gridModel->setColumns(columns);
    updateEditTriggers();
}

void DataGrid::setCellCommit(std::function<bool(int row, int column, const QString &text)> commit)
{
    m_cellCommit = std::move(commit);
    m_gridModel->setCellCommit(m_cellCommit);
}

void DataGrid::setTickCommit(std::function<bool(int row, int column, bool ticked)> commit)
{
    m_tickCommit = std::move(commit);
    m_gridModel->setTickCommit(m_tickCommit);
}

void DataGrid::setEditorAlwaysShown(bool on)
{
    m_editorAlwaysShown = on;
    updateEditTriggers();
}

bool DataGrid::hasEditableColumns() const
{
    const QList<GridColumn> &all = m_gridModel->columns();
    // An empty column list gives false, which leaves the grid read-only.
    return std::any_of(all.begin(), all.end(), [](const GridColumn &column) { return column.editable; });
}

void DataGrid::updateEditTriggers()
{
    if (!hasEditableColumns()) {
        setEditTriggers(NoEditTriggers);
        return;
    }
    // AnyKeyPressed lets typing start an edit; CurrentChanged, added below, opens the editor on
    // each editable cell the cursor reaches.
    EditTriggers triggers = DoubleClicked | EditKeyPressed | AnyKeyPressed;
    if (m_editorAlwaysShown)
        triggers |= CurrentChanged;
    setEditTriggers(triggers);
}

bool DataGrid::moveCurrentRow(int step)
{
    const QModelIndex current = currentIndex();
    // Without a current cell the move counts from -1, so step 1 goes to row 0 in column 0. From
    // row 4, step -1 goes to row 3.
    const int row = (current.isValid() ? current.row() : -1) + step;
    if (row < 0 || row >= m_gridModel->rowCount())
        return false;
    const int column = current.isValid() ? current.column() : 0;
    // The highlight goes with the cursor, as with the arrow keys: a line left behind shows its own
    // colour again (a marked line its red).
    selectionModel()->setCurrentIndex(m_gridModel->index(row, column), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(currentIndex());
    return true;
}

void DataGrid::keyAfterCommit(int key)
{
    // Focus comes back from the closed editor, so the next keys reach the grid.
    setFocus(Qt::OtherFocusReason);
    if (key == Qt::Key_Up || key == Qt::Key_Down)
        moveCurrentRow(key == Qt::Key_Up ? -1 : 1);
    else
        Q_EMIT enterPressed();
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    // While editing, Enter goes to the editor, whose commit then arrives through keyAfterCommit.
    // In a grid without editable columns, Enter keeps the table view's own handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && hasEditableColumns()
        && state() != EditingState) {
        Q_EMIT enterPressed();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

QList<GridColumn> DataGrid::columns() const
{
    QList<GridColumn> result = m_gridModel->columns();
    // Overlays the user's widths; if m_widths is shorter than the column list, the remaining
    // columns keep the model's widths.
    for (qsizetype i = 0; i < result.size() && size_t(i) < m_widths.size(); ++i)
        result[i].width = m_widths[size_t(i)];
    return result;
}

void DataGrid::setColumnVisible(int column, bool visible)
{
    // Starting from columns() passes the user's widths into the model, so hiding one column keeps
    // the widths of the others. An index out of range is ignored.
    QList<GridColumn> all = columns();
    if (column < 0 || column >= all.size())
        return;
    all[column].visible = visible;
    m_gridModel->setColumns(all);
}

int DataGrid::columnOfField(const QString &fieldName) const
{
    const QList<GridColumn> &all = m_gridModel->columns();
    for (qsizetype i = 0; i < all.size(); ++i) {
        // Compared case-insensitively; the first matching column wins.
        if (all.at(i).fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

void DataGrid::setFrozenColumns(int count)
{
    setFrozenCount(count);
    applyColumnLayout();
}

void DataGrid::setMultiSelect(bool on)
{
    m_multiSelect = on;
    setSelectionMode(on ? ExtendedSelection : SingleSelection);
    frozenView()->setSelectionMode(selectionMode());
    if (!on && currentIndex().isValid())
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void DataGrid::followReset()
{
    // While this flag is set, setCurrentRow does not scroll a grid that is not visible.
    m_followingReset = true;
    applyColumnLayout();
    recomputeFooters();
    // The dataset keeps its current record through an order or filter; the grid follows it.
    ClientDataSet *ds = dataSet();
    // recNo counts from 1 and rows from 0: record 3 becomes row 2. A recNo of 0 leaves the current
    // row as it was.
    if (ds && ds->active() && ds->recNo() > 0)
        setCurrentRow(ds->recNo() - 1);
    m_followingReset = false;
}

void DataGrid::applyColumnLayout()
{
    const QList<GridColumn> &all = m_gridModel->columns();
    // The widths are rebuilt only when the number of columns changes; with the same count, the
    // user's widths are kept by position.
    if (m_widths.size() != size_t(all.size())) {
        m_widths.clear();
        for (const GridColumn &column : all)
            m_widths.push_back(column.width);
    }
    layOutColumns(all, m_widths);
}

void DataGrid::titleClicked(int column)
{
    // Does nothing if title sorting is off or the column shows no dataset field.
    if (!m_titleSort || column < 0)
        return;
    const int field = m_gridModel->fieldOf(column);
    ClientDataSet *ds = dataSet();
    if (field < 0 || !ds)
        return;
    // The wait cursor is restored on both the success path and the DataError path.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        toggleSortByField(ds, m_gridModel->columns().at(column).fieldName);
    } catch (const DataError &e) {
        QGuiApplication::restoreOverrideCursor();
        MessageService::error(e.message(), QStringLiteral("错误"), this);
        return;
    }
    QGuiApplication::restoreOverrideCursor();
}

void DataGrid::recomputeFooters()
{
    const QList<GridColumn> &all = m_gridModel->columns();
    int footerRows = 0;
    // The number of footer rows is the longest footer list of any column; a column with fewer
    // footers gets a default GridFooter in the rows it lacks.
    for (const GridColumn &column : all)
        footerRows = std::max(footerRows, int(column.footers.size()));
    QList<QStringList> footerTexts;
    ClientDataSet *ds = dataSet();
    const bool open = ds && ds->active();
    for (int row = 0; row < footerRows; ++row) {
        QStringList texts;
        for (int c = 0; c < int(all.size()); ++c) {
            const GridColumn &column = all.at(c);
            const GridFooter footer = row < column.footers.size() ? column.footers.at(row) : GridFooter();
            QString text;
            switch (footer.kind) {
            case GridFooter::Kind::None:
                break;
            case GridFooter::Kind::Text:
                text = footer.text;
                break;
            case GridFooter::Kind::Count:
                // A closed or missing dataset counts 0.
                text = QString::number(open ? ds->recordCount() : 0);
                break;
            case GridFooter::Kind::Sum: {
                const int field = m_gridModel->fieldOf(c);
                if (!open || field < 0)
                    break;
                try {
                    const double total = ds->sum(column.fieldName);
                    // A footer's own format wins over the column's display format; if neither is a
                    // number format, the total is shown as plain number text.
                    const QString format = footer.format.isEmpty() ? column.displayFormat : footer.format;
                    text = DisplayFormat::isNumberFormat(format) ? DisplayFormat::formatNumber(format, total)
                                                                 : plainNumberText(total);
                } catch (const DataError &) {
                    // A column of texts that are not numbers has no sum to show.
                }
                break;
            }
            }
            texts.append(text);
        }
        footerTexts.append(texts);
    }
    setFooterTexts(footerTexts);
}

void DataGrid::contextMenuEvent(QContextMenuEvent *event)
{
    m_popup->exec(event->globalPos());
}

void DataGrid::currentRowChanged(const QModelIndex &current)
{
    ClientDataSet *ds = dataSet();
    if (!current.isValid() || !ds || !ds->active())
        return;
    // Set only when it differs, so a row that followReset took from the dataset does not move the
    // dataset back.
    if (ds->recNo() != current.row() + 1)
        ds->setRecNo(current.row() + 1);
}

int DataGrid::currentRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void DataGrid::setCurrentRow(int row)
{
    if (row < 0 || row >= m_gridModel->rowCount())
        return;
    int column = 0;
    // Picks the first visible column. With columns 0 and 1 hidden out of 4, that is column 2; if
    // all columns are hidden, the last column is used.
    while (column < m_gridModel->columnCount() - 1 && isColumnHidden(column))
        ++column;
    const QModelIndex index = m_gridModel->index(row, column);
    // In a multi-select grid moving to a row selects nothing: the rows to save are the user's choice.
    const auto command = m_multiSelect ? QItemSelectionModel::NoUpdate
                                       : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(index, command);
    // Outside a reset the grid always scrolls to the row; during a reset it scrolls only while
    // visible.
    if (!m_followingReset || isVisible())
        scrollTo(index);
}

QList<int> DataGrid::selectedRows() const
{
    std::vector<int> rows;
    // Selection ranges can overlap or come in any order, so the rows are sorted and their
    // duplicates removed.
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return QList<int>(rows.begin(), rows.end());
}

void DataGrid::selectAllRows()
{
    // In a single-select grid this does nothing.
    if (m_multiSelect)
        selectAll();
}

QStringList DataGrid::visibleTitles() const
{
    QStringList titles;
    // Skips the same hidden columns as visibleColumns, so the titles line up with rowTexts.
    for (int c = 0; c < m_gridModel->columnCount(); ++c) {
        if (!isColumnHidden(c))
            titles.append(m_gridModel->headerData(c, Qt::Horizontal).toString());
    }
    return titles;
}

QList<QStringList> DataGrid::rowTexts(const QList<int> &rows) const
{
    const QList<int> columns = visibleColumns(*this);
    QList<QStringList> result;
    result.reserve(rows.size());
    for (const int row : rows)
        result.append(rowText(*m_gridModel, row, columns));
    return result;
}

bool DataGrid::saveRows(const QString &path)
{
    // With nothing selected, every row is saved, in model order.
    QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        rows.reserve(m_gridModel->rowCount());
        for (int row = 0; row < m_gridModel->rowCount(); ++row)
            rows.append(row);
    }
    try {
        const QList<int> columns = visibleColumns(*this);
        QList<TableExport::Column> exported;
        for (const int c : columns)
            exported.append(m_gridModel->exportColumn(c));
        // TableExport::save gets the row count and two callbacks: one for the texts of row i and
        // one for the value of cell c, where c is a position in `exported` and maps to model
        // column columns.at(c). Only a SheetError is caught and shown to the user.
        TableExport::save(path, exported, rows.size(), [&](qsizetype i) { return rowText(*m_gridModel, rows.at(i), columns); },
                          [&](qsizetype i, int c) { return m_gridModel->exportValue(rows.at(i), columns.at(c)); });
    } catch (const SheetError &e) {
        MessageService::error(e.message(), QStringLiteral("错误"), this);
        return false;
    }
    return true;
}

void DataGrid::setSaveItem(SaveItem item)
{
    // Only the label changes; both items call saveAs.
    m_saveAction->setText(item == SaveItem::SaveAs ? QStringLiteral("另存为(S&ave)")
                                                   : QStringLiteral("另存为(S&Ave selection as ...)"));
}

QString DataGrid::filterOf(TableExport::Format format)
{
    switch (format) {
    case TableExport::Format::Xlsx:
        return QStringLiteral("Microsoft Excel Workbook (*.xlsx)");
    case TableExport::Format::Txt:
        return QStringLiteral("Text files (*.txt)");
    case TableExport::Format::Csv:
        return QStringLiteral("Comma separated values (*.csv)");
    case TableExport::Format::Html:
        return QStringLiteral("HTML file (*.htm)");
    case TableExport::Format::Rtf:
        return QStringLiteral("Rich Text Format (*.rtf)");
    }
    return QString();
}

void DataGrid::saveAs()
{
    QStringList filters;
    // The filters are built in the same order as m_exportFormats, so the index of the chosen
    // filter is also the index of its format.
    for (const TableExport::Format format : m_exportFormats)
        filters.append(filterOf(format));
    FileDialog dialog(this, QStringLiteral("另存为"));
    dialog.setObjectName(QStringLiteral("dlgGridSave"));
    // Saving replaces a file of the same name, as the grid's save always has.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    if (!m_exportFileName.isEmpty())
        dialog.selectFile(m_exportFileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString path = dialog.selectedFiles().constFirst();
    const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
    // A selected filter not found in the list falls back to the first format.
    const TableExport::Format format = m_exportFormats.value(chosen < 0 ? 0 : chosen);
    // The chosen type decides the format: a name without its extension gets it.
    const QString extension = QLatin1Char('.') + extensionOf(format);
    // With the csv type, "report" becomes "report.csv", while "report.CSV" is kept as it is.
    if (!path.endsWith(extension, Qt::CaseInsensitive))
        path += extension;
    saveRows(path);
}

void DataGrid::setPrinter(GridPrinter *printer)
{
    // The grid's own printer is a child of the grid, so replacing it here does not delete it.
    m_printer = printer;
}

void DataGrid::preview()
{
    // The printer gets the grid itself, so the preview shows the grid as it currently is.
    m_printer->preview(this);
}

} // namespace qwn
