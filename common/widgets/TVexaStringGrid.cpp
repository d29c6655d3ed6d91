/*
 * Implements a QTableWidget addressed as (column, row) from 1, where row 0 and column 0 are the
 * titles and row numbers that cell() makes up; the widget's items sit at (row - 1, column - 1).
 * BillGridDelegate picks each cell's editor from m_columns and writes every keystroke into the
 * item, then emits cellEdited. It hands Enter back to keyPressEvent, which calls the window's
 * enterKey or moves to nextVisibleCell. Line marks in m_lineMarks follow their lines through
 * swapLines and vanish in clearLine. For frozen columns, a second QTableView sharing the model and
 * selection lies over the left columns, and placeFixedView re-lays it out on every resize and
 * geometry update.
 */
#include "common/widgets/TVexaStringGrid.h"

#include "common/widgets/BillGridTransfer.h"
#include "common/widgets/FileDialogs.h"
#include "common/widgets/FormKit.h"
#include "os/AppPath.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

namespace qwn {

// The in-place editors: a line edit with a "..." button for the line-picker columns, an editable
// list for the pick-list columns, a plain line edit for the others. Every change of the text goes
// into the cell at once, so the window recalculates the line as the user types.
class BillGridDelegate : public QStyledItemDelegate
{
public:
    explicit BillGridDelegate(TVexaStringGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Grid coordinates are the view's index plus one, because the grid's column 0 and row 0
        // are the headers.
        const int column = index.column() + 1;
        const int row = index.row() + 1;
        // QList::value() gives a default BillGridColumn (a Plain editor) for an index past the
        // table, so such a column gets a plain line edit.
        const BillGridColumn::Editor kind = m_grid->m_columns.value(index.column()).editor;
        if (kind == BillGridColumn::Editor::PickList) {
            auto *box = new QComboBox(parent);
            box->setObjectName(QStringLiteral("InplaceEditList"));
            box->setEditable(true);
            // NoInsert keeps typed text out of the list, but the text still reaches the cell
            // through currentTextChanged.
            box->setInsertPolicy(QComboBox::NoInsert);
            box->addItems(m_grid->pickList(column));
            // Column and row are captured when the editor opens, so later changes of the current
            // cell do not redirect where the text goes.
            connect(box, &QComboBox::currentTextChanged, m_grid, [this, column, row](const QString &text) { edited(column, row, text); });
            box->installEventFilter(const_cast<BillGridDelegate *>(this));
            return box;
        }
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("InplaceEdit"));
        edit->setFrame(false);
        if (kind == BillGridColumn::Editor::Ellipsis) {
            // A trailing action with an empty icon serves as the "..." button. Triggering it
            // closes the editor and asks the window for its picker through openLinePicker().
            QAction *button = edit->addAction(QIcon(), QLineEdit::TrailingPosition);
            button->setText(QStringLiteral("..."));
            button->setObjectName(QStringLiteral("EditButton"));
            connect(button, &QAction::triggered, m_grid, [grid = m_grid] { grid->openLinePicker(); });
        }
        // textEdited fires only for the user's typing, not for setText() in setEditorData(), so
        // opening an editor reports no edit.
        connect(edit, &QLineEdit::textEdited, m_grid, [this, column, row](const QString &text) { edited(column, row, text); });
        return edit;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            // Without the blocker, setCurrentText() would fire currentTextChanged and report an
            // edit just for opening the list.
            QSignalBlocker block(box);
            box->setCurrentText(text);
        } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
            edit->setText(text);
        }
    }

    // Every keystroke already reached the item through edited(), so this commit on close writes
    // the same text once more.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor))
            model->setData(index, box->currentText(), Qt::EditRole);
        else if (auto *edit = qobject_cast<QLineEdit *>(editor))
            model->setData(index, edit->text(), Qt::EditRole);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Columns that are not read-only draw as usual, selection highlight included.
        if (!m_grid->isReadOnlyColumn(index.column() + 1)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // Read-only cells keep their colour even in the selected line, and their text stays black
        // there, so a line's computed figures remain readable while it is edited.
        painter->save();
        painter->fillRect(option.rect, m_grid->m_readOnlyColor);
        painter->setPen(Qt::black);
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(2, 2, -1, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter leaves the cell and then moves as the window's column jumps say.
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                m_grid->setFocus();
                // Once the editor is closed, a fresh unmodified Enter goes to the grid so its
                // keyPressEvent applies enterKey or nextVisibleCell. Returning true keeps the
                // editor from seeing the key.
                QKeyEvent enter(QEvent::KeyPress, key, Qt::NoModifier);
                QApplication::sendEvent(m_grid, &enter);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    void edited(int column, int row, const QString &text) const
    {
        // The item is written with the grid's signals blocked, so QTableWidget's itemChanged and
        // cellChanged do not fire for each keystroke; cellEdited is the only notice. itemAt()
        // returns null outside the lines, yet the signal is still emitted.
        if (QTableWidgetItem *item = m_grid->itemAt(column, row)) {
            QSignalBlocker block(m_grid);
            item->setText(text);
        }
        Q_EMIT m_grid->cellEdited(column, row);
    }

    TVexaStringGrid *m_grid;
};

TVexaStringGrid::TVexaStringGrid(const QList<BillGridColumn> &columns, int rows, QWidget *parent)
    : QTableWidget(qMax(rows, 2) - 1, static_cast<int>(columns.size()), parent), m_columns(columns)
{
    setObjectName(QStringLiteral("StringGrid1"));
    setItemDelegate(new BillGridDelegate(this));
    // Double click is left out of the edit triggers because it opens the line picker (connected
    // below). Typing, F2 or clicking a selected cell starts editing.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumWidth(36);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    setCornerButtonEnabled(false);

    QStringList titles;
    for (int c = 0; c < columns.size(); ++c) {
        titles << columns[c].title;
        // A negative width hides the column at once, but the width stays in m_columns so
        // isKeyColumn() still reports the column.
        if (columns[c].width < 0)
            setColumnHidden(c, true);
        else
            setColumnWidth(c, columns[c].width);
    }
    setHorizontalHeaderLabels(titles);
    QStringList numbers;
    for (int r = 1; r < gridRowCount(); ++r)
        numbers << QString::number(r);
    setVerticalHeaderLabels(numbers);
    // Every cell gets an item up front, so item() is never null inside the table; itemAt() and
    // setReadOnlyColumn() rely on this.
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            setItem(r, c, new QTableWidgetItem);

    // The corner above the row numbers carries the column's title, as the grid's first cell.
    if (auto *corner = findChild<QAbstractButton *>()) {
        corner->setText(QStringLiteral("序号"));
        corner->installEventFilter(this);
    }

    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        // A negative row or column means there is no current cell, and nothing is emitted.
        if (row >= 0 && column >= 0)
            Q_EMIT cellSelected(column + 1, row + 1);
    });
    connect(this, &QTableWidget::cellClicked, this, &TVexaStringGrid::cellClickedAt);
    // A double click on any cell asks for the picker, whatever its column.
    connect(this, &QTableWidget::cellDoubleClicked, this, [this] { openLinePicker(); });

    m_hintTimer = new QTimer(this);
    // Each mouse move restarts this single-shot timer, so the hint appears only once the mouse has
    // rested 100 ms.
    m_hintTimer->setSingleShot(true);
    m_hintTimer->setInterval(100);
    connect(m_hintTimer, &QTimer::timeout, this, &TVexaStringGrid::showHint);
    viewport()->setMouseTracking(true);
    buildMenu();
}

QTableWidgetItem *TVexaStringGrid::itemAt(int column, int row) const
{
    if (column < 1 || row < 1 || column >= gridColumnCount() || row >= gridRowCount())
        return nullptr;
    return item(row - 1, column - 1);
}

QString TVexaStringGrid::cell(int column, int row) const
{
    // The header row and column are made up from titles and row numbers: cell(0, 5) is "5" and
    // cell(3, 0) is the third table column's title. setCell() on them does nothing, because
    // itemAt() returns null there.
    if (row == 0 && column == 0)
        return QStringLiteral("序号");
    if (row == 0)
        return column < gridColumnCount() ? m_columns[column - 1].title : QString();
    if (column == 0)
        return row < gridRowCount() ? QString::number(row) : QString();
    const QTableWidgetItem *found = itemAt(column, row);
    return found ? found->text() : QString();
}

void TVexaStringGrid::setCell(int column, int row, const QString &text)
{
    if (QTableWidgetItem *found = itemAt(column, row))
        found->setText(text);
}

void TVexaStringGrid::clearLine(int row)
{
    // The loop starts at 1, so the row number is kept.
    for (int c = 1; c < gridColumnCount(); ++c)
        setCell(c, row, QString());
    m_lineMarks.remove(row);
}

void TVexaStringGrid::clearLines()
{
    for (int r = 1; r < gridRowCount(); ++r)
        clearLine(r);
}

void TVexaStringGrid::swapLines(int row, int otherRow)
{
    for (int c = 1; c < gridColumnCount(); ++c) {
        // Both texts are trimmed during the exchange, so spaces around them are lost.
        const QString text = cell(c, row).trimmed();
        setCell(c, row, cell(c, otherRow).trimmed());
        setCell(c, otherRow, text);
    }
    // Both marks are taken out first, and setLineMark() with a null value removes rather than
    // stores. For example, if row 3 is marked and row 4 is not, after the swap row 4 holds the
    // mark and row 3 has none.
    const QVariant mark = m_lineMarks.take(row);
    setLineMark(row, m_lineMarks.take(otherRow));
    setLineMark(otherRow, mark);
}

void TVexaStringGrid::setLineMark(int row, const QVariant &mark)
{
    // A null mark removes the entry, so m_lineMarks holds only real marks.
    if (mark.isNull())
        m_lineMarks.remove(row);
    else
        m_lineMarks.insert(row, mark);
}

void TVexaStringGrid::setCurrentGridCell(int column, int row)
{
    // Cells outside the lines, the header row and column included, are ignored, and then
    // cellSelected is not emitted.
    if (column < 1 || row < 1 || column >= gridColumnCount() || row >= gridRowCount())
        return;
    setCurrentCell(row - 1, column - 1);
}

bool TVexaStringGrid::isGridColumnHidden(int column) const
{
    // The header column and columns outside the table count as hidden, so callers skip them.
    return column < 1 || column >= gridColumnCount() || isColumnHidden(column - 1);
}

void TVexaStringGrid::setGridColumnHidden(int column, bool hidden)
{
    if (column >= 1 && column < gridColumnCount())
        setColumnHidden(column - 1, hidden);
}

bool TVexaStringGrid::isReadOnlyColumn(int column) const
{
    return column >= 1 && column < gridColumnCount() && m_columns[column - 1].editor == BillGridColumn::Editor::ReadOnly;
}

void TVexaStringGrid::setReadOnlyColumn(int column, bool readOnly)
{
    if (column < 1 || column >= gridColumnCount())
        return;
    // Only the editor kind changes. Turning read-only off always gives Plain, so a column that was
    // Ellipsis or PickList does not get its button or list back.
    BillGridColumn::Editor &editor = m_columns[column - 1].editor;
    if (readOnly)
        editor = BillGridColumn::Editor::ReadOnly;
    else if (editor == BillGridColumn::Editor::ReadOnly)
        editor = BillGridColumn::Editor::Plain;
    // Typing into a read-only cell must not even open an editor.
    for (int r = 0; r < rowCount(); ++r) {
        QTableWidgetItem *found = item(r, column - 1);
        found->setFlags(readOnly ? found->flags() & ~Qt::ItemIsEditable : found->flags() | Qt::ItemIsEditable);
    }
    // The repaint is needed because the delegate chooses its painting by the column's editor kind.
    viewport()->update();
}

void TVexaStringGrid::setReadOnlyColor(const QColor &color)
{
    m_readOnlyColor = color;
    viewport()->update();
}

void TVexaStringGrid::setPickList(int column, const QStringList &items)
{
    // The list is keyed by grid column and read only when an editor opens, so a change shows in
    // the next editor, not in one already open.
    m_pickLists.insert(column, items);
}

QPair<int, int> TVexaStringGrid::nextVisibleCell(int column, int row) const
{
    int c = column;
    int r = row;
    // Example with 5 table columns (gridColumnCount() 6) and column 3 hidden: from (2, 4) the loop
    // passes 3 and returns (4, 4), and from (5, 4) it wraps to (1, 5). The c != column test stops
    // the loop after one full turn, so it advances the row at most once.
    do {
        if (++c >= gridColumnCount()) {
            c = 1;
            if (r + 1 < gridRowCount())
                ++r;
        }
    } while (isGridColumnHidden(c) && c != column);
    return {c, r};
}

void TVexaStringGrid::openLinePicker()
{
    // An open editor is closed first so its text is in the cell before the window reads it for the
    // picker.
    if (state() == QAbstractItemView::EditingState)
        if (QWidget *editor = indexWidget(currentIndex()))
            closeEditor(editor, QAbstractItemDelegate::NoHint);
    Q_EMIT linePickerRequested();
}

void TVexaStringGrid::keyPressEvent(QKeyEvent *event)
{
    const int column = currentGridColumn();
    const int row = currentGridRow();
    // Enter on a line is always used up here. With no current cell, row is 0 and the key goes to
    // QTableWidget.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && row >= 1) {
        if (enterKey) {
            enterKey(column, row);
        } else {
            const auto [c, r] = nextVisibleCell(column, row);
            setCurrentGridCell(c, r);
        }
        return;
    }
    // Delete in column 1 or 2 empties the whole line and its mark, not just the cell; in other
    // columns it gets QTableWidget's handling.
    if (event->key() == Qt::Key_Delete && (column == 1 || column == 2) && row >= 1) {
        clearLine(row);
        return;
    }
    // Printable keys in a read-only column are dropped, so they neither start an editor nor drive
    // keyboard search. Navigation keys still pass.
    if (isReadOnlyColumn(column) && !event->text().isEmpty() && event->text().at(0).isPrint())
        return;
    QTableWidget::keyPressEvent(event);
}

void TVexaStringGrid::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu opens wherever the click is; its line actions work on the current line, not the
    // clicked cell.
    m_menu->exec(event->globalPos());
}

bool TVexaStringGrid::eventFilter(QObject *watched, QEvent *event)
{
    auto *corner = qobject_cast<QAbstractButton *>(watched);
    // For the corner button, painting is replaced by one centred header section, and returning
    // true suppresses the button's own drawing.
    if (corner && event->type() == QEvent::Paint) {
        QStyleOptionHeader option;
        option.initFrom(corner);
        option.rect = corner->rect();
        option.text = corner->text();
        option.textAlignment = Qt::AlignCenter;
        option.position = QStyleOptionHeader::OnlyOneSection;
        QPainter painter(corner);
        corner->style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
        return true;
    }
    return QTableWidget::eventFilter(watched, event);
}

bool TVexaStringGrid::viewportEvent(QEvent *event)
{
    // The hint is the cell's text (set by a click) and shows after 100 ms of rest.
    if (event->type() == QEvent::ToolTip)
        return true;
    if (event->type() == QEvent::MouseMove) {
        // The global cursor position is stored so the hint appears where the mouse came to rest.
        m_hintPos = QCursor::pos();
        m_hintTimer->start();
    } else if (event->type() == QEvent::Leave) {
        m_hintTimer->stop();
    }
    return QTableWidget::viewportEvent(event);
}

void TVexaStringGrid::showHint()
{
    // The tooltip is set only by cellClickedAt(), so no hint shows before a cell is clicked, and
    // clicking an empty cell clears it.
    if (!toolTip().isEmpty())
        QToolTip::showText(m_hintPos, toolTip(), this);
}

void TVexaStringGrid::cellClickedAt(int row, int column)
{
    // Qt passes a 0-based (row, column); both are shifted to grid coordinates.
    const QString text = cell(column + 1, row + 1);
    setToolTip(text);
    // A click in column 1 or 2 also makes the trimmed cell text the picker's search text.
    if (column + 1 == 1 || column + 1 == 2)
        m_searchText = text.trimmed();
}

void TVexaStringGrid::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    connect(namedAction(m_menu, QStringLiteral("导出到Excel"), "N1"), &QAction::triggered, this, &TVexaStringGrid::exportLines);
    connect(namedAction(m_menu, QStringLiteral("从Excel导入"), "N2"), &QAction::triggered, this, &TVexaStringGrid::importLines);
    m_menu->addSeparator();
    connect(namedAction(m_menu, QStringLiteral("上移"), "N4"), &QAction::triggered, this, &TVexaStringGrid::moveLineUp);
    connect(namedAction(m_menu, QStringLiteral("下移"), "N5"), &QAction::triggered, this, &TVexaStringGrid::moveLineDown);
    m_menu->addSeparator();
    connect(namedAction(m_menu, QStringLiteral("刷新"), "N7"), &QAction::triggered, this, &TVexaStringGrid::refreshLines);
}

void TVexaStringGrid::exportLines()
{
    if (!GridHasContent(*this, 1, 1)) {
        MessageService::information(QStringLiteral("无数据可导出！"), QStringLiteral("提示"), this);
        return;
    }
    // With no exportNamePrefix set, an empty prefix is passed.
    ExportGridToExcel(*this, exportNamePrefix ? exportNamePrefix() : QString(), 1, 1, 0, 0);
}

void TVexaStringGrid::importLines()
{
    // The overwrite question is asked only when the grid already has content, and any answer but
    // Yes stops before the file dialog opens.
    if (GridHasContent(*this, 1, 1)
        && MessageService::box(QStringLiteral("表内有数据，你确定要覆盖原来的数据?"), QStringLiteral("询问"), MessageButtons::YesNo,
                               MessageIcon::Question, this)
               != MsgYes)
        return;
    const QString file = askOpenFileName(this, appPath(), QStringLiteral("Excel 文件|*.xlsx *.xls *.csv"), QStringLiteral("xlsx"));
    if (file.isEmpty())
        return;
    // On success the window hears linesImported first so it can look its keys up again; then
    // refreshLines() selects anew.
    if (ImportExcelToGrid(*this, file, gridColumnCount(), gridRowCount())) {
        Q_EMIT linesImported();
        refreshLines();
    }
}

void TVexaStringGrid::moveLineUp()
{
    const int row = currentGridRow();
    if (row >= 2)
        swapLines(row, row - 1);
}

void TVexaStringGrid::moveLineDown()
{
    const int row = currentGridRow();
    // The last line cannot move down, and row 0 (no current cell) is ignored.
    if (row >= 1 && row + 1 < gridRowCount())
        swapLines(row, row + 1);
}

void TVexaStringGrid::refreshLines()
{
    setFocus();
    setCurrentGridCell(1, 1);
    // From (1, 1), the Tab moves the current cell on by the grid's tab navigation. cellSelected(2,
    // 2) is then emitted whatever the current cell has become.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(this, &tab);
    Q_EMIT cellSelected(2, 2);
}

void TVexaStringGrid::setFixedColumnCount(int count)
{
    // Counts below 1 become 1, which means row numbers only: no columns are frozen and any overlay
    // is hidden.
    m_fixedCount = qMax(1, count);
    if (m_fixedCount > 1 && !m_fixedView) {
        // A second view over the same cells lies on the left columns, as the frozen columns of a
        // spreadsheet; it follows the grid's rows and selection and takes no typing.
        m_fixedView = new QTableView(this);
        m_fixedView->setObjectName(QStringLiteral("FixedColumns"));
        m_fixedView->setModel(model());
        // Sharing the model and selection model lets the overlay show the same items and
        // selection. Its clicks are passed on through setCurrentCell, since the overlay takes no
        // focus or editing.
        m_fixedView->setSelectionModel(selectionModel());
        // Sharing the delegate keeps the overlay's read-only cells in the read-only colour.
        m_fixedView->setItemDelegate(itemDelegate());
        m_fixedView->setFocusPolicy(Qt::NoFocus);
        m_fixedView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_fixedView->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        m_fixedView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_fixedView->verticalHeader()->setMinimumWidth(verticalHeader()->minimumWidth());
        m_fixedView->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_fixedView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_fixedView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_fixedView->setCornerButtonEnabled(false);
        m_fixedView->setFrameShape(QFrame::NoFrame);
        // Only vertical scrolling is mirrored. The overlay's scroll bars are off, so its left
        // columns never scroll sideways.
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_fixedView->verticalScrollBar(), &QAbstractSlider::setValue);
        connect(m_fixedView, &QTableView::clicked, this, [this](const QModelIndex &index) { setCurrentCell(index.row(), index.column()); });
        // Resizing a column of the grid re-lays out the overlay so the frozen widths keep
        // matching.
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placeFixedView(); });
    }
    placeFixedView();
}

void TVexaStringGrid::setFixedColumnColor(const QColor &color)
{
    // This creates the overlay only when a count above 1 is set. With count 1 there is no overlay
    // and the colour is not kept, so set the count first.
    if (!m_fixedView)
        setFixedColumnCount(m_fixedCount);
    if (!m_fixedView)
        return;
    QPalette palette = m_fixedView->palette();
    palette.setColor(QPalette::Base, color);
    m_fixedView->setPalette(palette);
}

void TVexaStringGrid::placeFixedView()
{
    if (!m_fixedView)
        return;
    // fixed is the number of frozen table columns, the count minus the row numbers. For example, a
    // count of 3 freezes table columns 0 and 1, which are grid columns 1 and 2.
    const int fixed = m_fixedCount - 1;
    m_fixedView->setVisible(fixed > 0);
    if (fixed <= 0)
        return;
    int width = 0;
    for (int c = 0; c < columnCount(); ++c) {
        // The overlay shows only frozen columns that are also visible in the grid, and its width
        // adds up just those.
        m_fixedView->setColumnHidden(c, c >= fixed || isColumnHidden(c));
        if (c < fixed && !isColumnHidden(c)) {
            m_fixedView->setColumnWidth(c, columnWidth(c));
            width += columnWidth(c);
        }
    }
    m_fixedView->verticalHeader()->setFixedWidth(verticalHeader()->width());
    m_fixedView->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    // The overlay sits inside the frame, covering the row-number header and the frozen columns,
    // and is as tall as the column header plus the viewport.
    m_fixedView->setGeometry(frameWidth(), frameWidth(), verticalHeader()->width() + width,
                             viewport()->height() + horizontalHeader()->height());
    // The scroll position is re-synced because the overlay may have been created, or re-laid out,
    // after the grid scrolled.
    m_fixedView->verticalScrollBar()->setValue(verticalScrollBar()->value());
    m_fixedView->raise();
}

void TVexaStringGrid::resizeEvent(QResizeEvent *event)
{
    // The base class runs first so header and viewport sizes are current before the overlay is
    // placed.
    QTableWidget::resizeEvent(event);
    placeFixedView();
}

void TVexaStringGrid::updateGeometries()
{
    // updateGeometries runs when the headers change size, so the overlay follows their new widths
    // and heights.
    QTableWidget::updateGeometries();
    placeFixedView();
}

} // namespace qwn
