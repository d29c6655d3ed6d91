#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QVariant>

#include <functional>

class QAction;
class QMenu;
class QTableView;
class QTimer;

namespace qwn {

// One column of a bill-entry grid as its window lays it out.
struct BillGridColumn
{
    enum class Editor {
        Plain,    // typed text
        Ellipsis, // typed text and a "..." button that opens the window's line picker
        PickList, // typed text or an item of the window's list for the column
        ReadOnly, // filled by the window only; painted in the read-only colour
    };
    // What the cells hold, so that a sheet export writes numbers and dates as such.
    enum class Content { Text, Number, Date };

    BillGridColumn(const QString &columnTitle = QString(), int columnWidth = 64, Editor columnEditor = Editor::Plain)
        : title(columnTitle), width(columnWidth), editor(columnEditor)
    {
    }

    QString title;
    int width = 64; // below 0: hidden (a key the window keeps for the line)
    Editor editor = Editor::Plain;
    Content content = Content::Text;
    QString sheetFormat; // the sheet's number format of a number column ("0.00"); empty: General

    // A copy whose cells are numbers, shown in a sheet in the format; or dates.
    BillGridColumn number(const QString &format = QString()) const
    {
        BillGridColumn copy = *this;
        copy.content = Content::Number;
        copy.sheetFormat = format;
        return copy;
    }
    BillGridColumn date() const
    {
        BillGridColumn copy = *this;
        copy.content = Content::Date;
        return copy;
    }
    // Money in a sheet: two decimals.
    BillGridColumn money() const { return number(QStringLiteral("0.00")); }
};

// The string grid on which the bill windows (stock-in, purchase contract, sales order, out-stock
// bills) enter their lines. Cells are addressed as (column, row) with row 0 holding the titles
// and column 0 the row numbers 1, 2, 3 ..., so that an exported sheet starts with both and an
// imported one lands the same way; the lines are rows 1 to rowCount() - 1.
//
// The grid knows nothing of a bill: it edits and paints cells by its column table, keeps the
// current cell and the search text, and tells the window what happened through its signals. The
// window answers with its look-ups, its line picker and its recalculation.
class TVexaStringGrid : public QTableWidget
{
    Q_OBJECT

public:
    // rows counts the title row: a grid of 100 rows holds 99 lines.
    TVexaStringGrid(const QList<BillGridColumn> &columns, int rows, QWidget *parent = nullptr);

    int gridColumnCount() const { return m_columns.size() + 1; }
    int gridRowCount() const { return rowCount() + 1; }

    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString &text);
    // Empties columns 1 to the last of a line.
    void clearLine(int row);
    // Empties every line; titles and row numbers stay.
    void clearLines();
    // Exchanges the trimmed texts of two lines, and their marks.
    void swapLines(int row, int otherRow);
    // What the window keeps of a line besides its texts (a null mark: nothing). It moves with
    // the line when two lines are exchanged and goes when the line is emptied.
    QVariant lineMark(int row) const { return m_lineMarks.value(row); }
    void setLineMark(int row, const QVariant &mark);

    int currentGridColumn() const { return currentColumn() + 1; }
    int currentGridRow() const { return currentRow() + 1; }
    // Makes (column, row) the current cell; the window hears of it through cellSelected.
    void setCurrentGridCell(int column, int row);

    // The layout of a column of the table (columns 1 to the last); the row numbers have none.
    BillGridColumn column(int column) const { return m_columns.value(column - 1); }
    bool isGridColumnHidden(int column) const;
    // A column of the table with a width below 0: a key the window keeps for the line.
    bool isKeyColumn(int column) const { return column >= 1 && column < gridColumnCount() && m_columns[column - 1].width < 0; }
    void setGridColumnHidden(int column, bool hidden);
    // Read-only columns are painted in the read-only colour and take no typing; a window whose
    // user may not change prices makes its price columns read-only.
    bool isReadOnlyColumn(int column) const;
    void setReadOnlyColumn(int column, bool readOnly);
    void setReadOnlyColor(const QColor &color);
    QColor readOnlyColor() const { return m_readOnlyColor; }

    // Fixed columns, counted with the row numbers as the first: the columns after the row numbers
    // up to the count stay in place while the others scroll, drawn in their own colour and not
    // edited. One (the row numbers alone) at first.
    int fixedColumnCount() const { return m_fixedCount; }
    void setFixedColumnCount(int count);
    void setFixedColumnColor(const QColor &color);

    // The items of a pick-list column, the first one empty so that a cell can be cleared.
    void setPickList(int column, const QStringList &items);
    QStringList pickList(int column) const { return m_pickLists.value(column); }

    // The text the line picker starts its search with.
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text) { m_searchText = text; }

    // The column after column on Enter, hidden columns skipped; after the last one column 1 of
    // the next line (the line stays when it is the last).
    QPair<int, int> nextVisibleCell(int column, int row) const;
    // What Enter does in the grid. Left unset, it moves to nextVisibleCell; a window sets its own
    // column jumps here.
    std::function<void(int column, int row)> enterKey;
    // The start of an exported file's suggested name (the window's supplier and bill title).
    std::function<QString()> exportNamePrefix;

    // The grid menu: 导出到Excel, 从Excel导入, 上移, 下移, 刷新.
    QMenu *gridMenu() const { return m_menu; }
    void exportLines();
    void importLines();
    void moveLineUp();
    void moveLineDown();
    void refreshLines();

    // The ellipsis button of the cell being edited, for the window's line picker (the same as a
    // double click).
    void openLinePicker();

Q_SIGNALS:
    // Double click, the ellipsis button of a cell, the window's change button.
    void linePickerRequested();
    // The current cell changed (also to the same cell again by refreshLines).
    void cellSelected(int column, int row);
    // A key changed the text of the cell being edited; the cell already holds the new text.
    void cellEdited(int column, int row);
    // A sheet was read into the lines; the window looks its keys up again.
    void linesImported();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class BillGridDelegate;
    QTableWidgetItem *itemAt(int column, int row) const;
    void buildMenu();
    void cellClickedAt(int row, int column);
    void showHint();

    QList<BillGridColumn> m_columns; // index 0 is column 1
    QHash<int, QStringList> m_pickLists;
    QHash<int, QVariant> m_lineMarks; // by row
    QColor m_readOnlyColor = QColor(0xE2, 0xEF, 0xE4);
    QString m_searchText;
    QMenu *m_menu = nullptr;
    QTimer *m_hintTimer = nullptr;
    QTableView *m_fixedView = nullptr;
    int m_fixedCount = 1;
    void placeFixedView();
    QPoint m_hintPos;
};

} // namespace qwn
