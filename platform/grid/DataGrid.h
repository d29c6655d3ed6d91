#pragma once

#include "data/ClientDataSet.h" // before DataSetModel.h, which needs it whole
#include "data/DataSetModel.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/sheet/TableExport.h"

#include <QColor>
#include <QList>
#include <QPointer>

#include <functional>
#include <vector>

class QAction;
class QMenu;

namespace qwn {

class ClientDataSet;
class DataSetModel;
class GridCellDelegate;
class GridModel;
class GridPrinter;

// The data grid of the windows: a read-only table over a client dataset with the columns a
// window sets up, footer rows (sums, counts, fixed texts) that follow filtering, every second
// row and the footer in the workstation's colours, frozen columns on the left (the table view it
// is lays those out), several selected rows, ordering by a click on a column title, and a popup
// menu with 选择全部(&S), 预览(&V) and the saving of the selected rows (all rows when none is
// selected) to a file of a chosen type.
//
// The grid moves the dataset's current record with its own, so a window reads the clicked row
// through the dataset's fields.
class DataGrid : public GridTableView
{
    Q_OBJECT

public:
    // The popup's save item as a window names it; both save the selected rows.
    enum class SaveItem {
        SaveAs,          // 另存为(S&ave)
        SaveSelectionAs, // 另存为(S&Ave selection as ...)
    };

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // Shows the dataset through a table model of the grid's own.
    void setDataSet(ClientDataSet *dataSet);
    // Shows the dataset through a table model of the caller's, which must outlive the grid's use of it.
    void setDataSetModel(DataSetModel *model);
    ClientDataSet *dataSet() const;
    GridModel *gridModel() const { return m_gridModel; }

    // The window's columns in order; without them every field shows under its name.
    void setColumns(const QList<GridColumn> &columns);
    QList<GridColumn> columns() const;
    void setColumnVisible(int column, bool visible);
    int columnOfField(const QString &fieldName) const; // the first column showing the field; -1

    // The text colour of each row, frozen columns and print included (see GridModel::setRowColor);
    // kept when the grid gets another dataset.
    void setRowColor(std::function<QColor(int row)> rowColor);
    // The background of each row in the same way (GridModel::setRowBackground).
    void setRowBackground(std::function<QColor(int row)> rowBackground);

    // Typing into the editable columns (GridColumn::editing): a key or a double click opens the
    // cell's editor; the typed text goes to the commit (see GridModel::CellCommit), which may
    // refuse it and keep the editor open. Enter, taken or without an editor, is enterPressed;
    // Up and Down take the text and move. With the editor always shown it opens on every
    // editable cell the cursor reaches.
    void setCellCommit(std::function<bool(int row, int column, const QString &text)> commit);
    void setEditorAlwaysShown(bool on);
    // A click on a tick column (GridColumn::ticking) goes to the commit, which may refuse it.
    void setTickCommit(std::function<bool(int row, int column, bool ticked)> commit);
    bool hasEditableColumns() const;
    bool isEditing() const { return state() == EditingState; }
    // Moves the current row by step, keeping the current column, and the selection with it; false
    // past either end.
    bool moveCurrentRow(int step);

    // The first count columns stay in place when the grid scrolls sideways.
    void setFrozenColumns(int count);

    // Whether a title click orders the dataset (on by default).
    void setTitleSort(bool on) { m_titleSort = on; }

    // Whether several rows can be selected (on by default). Off, the current row is the one
    // selected row.
    void setMultiSelect(bool on);
    bool multiSelect() const { return m_multiSelect; }

    // The current row (0-based; -1 without rows) and moving to a row, which moves the dataset too.
    int currentRow() const;
    void setCurrentRow(int row);
    // The selected rows in the grid's order.
    QList<int> selectedRows() const;

    // The visible columns' titles and the texts of the given rows, as they are saved.
    QStringList visibleTitles() const;
    QList<QStringList> rowTexts(const QList<int> &rows) const;
    // Saves the selected rows (all when none is selected) in the format of the file's extension.
    // A file that cannot be written is reported to the user; the result tells whether it was saved.
    bool saveRows(const QString &path);

    QMenu *popupMenu() const { return m_popup; }
    QAction *selectAllAction() const { return m_selectAllAction; }
    QAction *previewAction() const { return m_previewAction; }
    QAction *saveAction() const { return m_saveAction; }
    void setSaveItem(SaveItem item);
    // The save dialog's suggested file name and its types in order (xlsx, txt, csv, htm, rtf).
    void setExportFileName(const QString &name) { m_exportFileName = name; }
    void setExportFormats(const QList<TableExport::Format> &formats) { m_exportFormats = formats; }
    static QString filterOf(TableExport::Format format);

    // The grid printer that 预览(&V) uses: the grid's own, or one a window shares among its grids.
    GridPrinter *printer() const { return m_printer; }
    void setPrinter(GridPrinter *printer);

Q_SIGNALS:
    // Enter in a grid with editable columns, after any open editor's text was taken.
    void enterPressed();

public Q_SLOTS:
    void selectAllRows();
    void preview();
    // Asks for a file name and type, then saves the selected rows.
    void saveAs();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void attachModel(DataSetModel *model);
    void applyColumnLayout();
    void titleClicked(int column);
    void recomputeFooters();
    void followReset();
    void currentRowChanged(const QModelIndex &current);
    void updateEditTriggers();
    void keyAfterCommit(int key);

    DataSetModel *m_ownModel = nullptr;
    QPointer<DataSetModel> m_sourceModel;
    GridModel *m_gridModel = nullptr;
    QMenu *m_popup;
    QAction *m_selectAllAction;
    QAction *m_previewAction;
    QAction *m_saveAction;
    GridPrinter *m_printer;
    GridCellDelegate *m_cellDelegate;
    std::function<bool(int row, int column, const QString &text)> m_cellCommit;
    std::function<bool(int row, int column, bool ticked)> m_tickCommit;
    bool m_editorAlwaysShown = false;

    std::vector<int> m_widths; // the columns' widths as the user left them
    bool m_titleSort = true;
    bool m_multiSelect = true;
    bool m_followingReset = false;
    QString m_exportFileName;
    QList<TableExport::Format> m_exportFormats;
    std::function<QColor(int row)> m_rowColor;
    std::function<QColor(int row)> m_rowBackground;
};

} // namespace qwn
