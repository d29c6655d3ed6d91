/*
 * Keeps a row of small tool buttons at the right end of one column's cell in the grid's current
 * row, as a child of the grid's viewport. place finds that spot again when the model resets or
 * gains or loses rows, when the current row changes, when either scroll bar moves, when a column
 * is resized, or when the viewport is shown or resized. Model changes are queued one turn of the
 * event loop so that the view is laid out first. addButton appends a button that runs its command
 * on click and never takes focus.
 */
#include "platform/grid/GridLineButtons.h"

#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace qwn {

GridLineButtons::GridLineButtons(DataGrid *grid, int column, const char *name)
    : QWidget(grid->viewport()), m_grid(grid), m_column(column), m_layout(new QHBoxLayout(this))
{
    setObjectName(QString::fromLatin1(name));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Hidden until place finds a cell wide enough.
    hide();
    // Queued: a reset or a row change is laid out before the buttons find their cell.
    const auto later = [this] { QTimer::singleShot(0, this, &GridLineButtons::place); };
    connect(grid->model(), &QAbstractItemModel::modelReset, this, later);
    connect(grid->model(), &QAbstractItemModel::rowsInserted, this, later);
    connect(grid->model(), &QAbstractItemModel::rowsRemoved, this, later);
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &GridLineButtons::place);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &GridLineButtons::place);
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, &GridLineButtons::place);
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, &GridLineButtons::place);
    grid->viewport()->installEventFilter(this);
}

bool GridLineButtons::eventFilter(QObject *watched, QEvent *event)
{
    // Shown or resized, the grid may first now have room for the buttons.
    if (watched == m_grid->viewport() && (event->type() == QEvent::Show || event->type() == QEvent::Resize))
        place();
    return QWidget::eventFilter(watched, event);
}

void GridLineButtons::addButton(const QString &text, const char *name, std::function<void()> command)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setFocusPolicy(Qt::NoFocus);
    // 18 pixels wide and two pixels shorter than a row, so the button fits inside the cell.
    button->setFixedSize(18, m_grid->verticalHeader()->defaultSectionSize() - 2);
    connect(button, &QToolButton::clicked, this, [command = std::move(command)] { command(); });
    m_layout->addWidget(button);
}

void GridLineButtons::place()
{
    const QAbstractItemModel *model = m_grid->model();
    // With no current row, the buttons go on row 0; an empty or missing model gives -1.
    const int row = model && model->rowCount() > 0 ? qMax(0, m_grid->currentRow()) : -1;
    QRect cell = row >= 0 ? m_grid->visualRect(model->index(row, m_column)) : QRect();
    if (row < 0) {
        const int x = m_grid->columnViewportPosition(m_column);
        // In an empty grid, the buttons sit at the top of the column, one row high.
        cell = QRect(x, 0, m_grid->columnWidth(m_column), m_grid->verticalHeader()->defaultSectionSize());
    }
    // A cell narrower than 60 pixels, or a hidden column, hides the buttons rather than letting
    // them cover the cell.
    if (!cell.isValid() || cell.width() < 60 || m_grid->isColumnHidden(m_column)) {
        hide();
        return;
    }
    adjustSize();
    // Right-aligned and centred in height: a cell at x 100 and 80 wide, with buttons 36 wide, puts
    // them at x 144.
    move(cell.x() + cell.width() - width(), cell.top() + (cell.height() - height()) / 2);
    show();
    // Raised so the buttons stay above the viewport's other children.
    raise();
}

} // namespace qwn
