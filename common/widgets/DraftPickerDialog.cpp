/*
 * Builds the draft picker's two lists and drives them. The constructor makes a bill set and a
 * lines set, shows each in a read-only row grid, and wires the buttons and clicks to take and
 * reject. On each show the dialog installs itself as event filter on all its children, opens the
 * bill list with the derived billSql and focuses it. From then on, clicks and arrow keys on the
 * bill grid reopen the lines set with linesSql for the number under the cursor. take records
 * whether a bill was there to take and closes the dialog; the caller then reads number() and
 * chosen().
 */
#include "common/widgets/DraftPickerDialog.h"

#include "common/WorkstationSettings.h"
#include "common/widgets/FormKit.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace qwn {

namespace {

// A label that acts when it is clicked.
QLabel *clickableLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *label = named<QLabel>(name, parent, text);
    label->setCursor(Qt::PointingHandCursor);
    // The dialog, as filter, receives the label's mouse release, and eventFilter turns a release
    // on either label into take or deleteCurrent.
    label->installEventFilter(parent);
    return label;
}

// One row is selected at a time and no cell is edited; the footer and alternate row colours are
// set only when settings are given, else the grid keeps its own.
DataGrid *listGrid(const char *name, ClientDataSet *data, const WorkstationSettings *settings, QWidget *parent)
{
    auto *grid = named<DataGrid>(name, parent);
    grid->setDataSet(data);
    grid->setMultiSelect(false);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (settings) {
        grid->setFooterColor(GridColors::fromWindowsColor(settings->gGridFooterColor));
        grid->setAlternateRowColor(GridColors::fromWindowsColor(settings->gGridAltRowColor));
    }
    return grid;
}

// The keys that move the bill grid's current row; their release triggers showLines.
bool isArrow(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home
           || key == Qt::Key_End;
}

} // namespace

DraftPickerDialog::DraftPickerDialog(SocketConnection *connection, const WorkstationSettings *settings, QWidget *owner)
    : QDialog(owner)
{
    m_bills = new ClientDataSet(connection, QStringLiteral("UserQry"), this);
    m_bills->setObjectName(QStringLiteral("UserQry"));
    // The lines get a set of their own, so reopening it with another bill's number leaves the bill
    // list and its cursor as they are.
    m_lines = new ClientDataSet(connection, QStringLiteral("UserQry"), this);
    m_lines->setObjectName(QStringLiteral("UserQry1"));
    m_billGrid = listGrid("DBGrid1", m_bills, settings, this);
    m_lineGrid = listGrid("DBGrid2", m_lines, settings, this);
    m_enterLabel = clickableLabel(QStringLiteral("在上表中按回车键,可将选定单据取出!"), "Label1", this);
    m_deleteLabel = clickableLabel(QStringLiteral("在上表中按Delete键,可将临时单据删除!"), "Label2", this);
    m_okButton = namedButton(QStringLiteral("确 定"), "BitBtn1", this);
    m_cancelButton = namedButton(QStringLiteral("取 消"), "BitBtn2", this);
    connect(m_okButton, &QPushButton::clicked, this, &DraftPickerDialog::take);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_billGrid, &QAbstractItemView::doubleClicked, this, &DraftPickerDialog::take);
    connect(m_billGrid, &QAbstractItemView::clicked, this, &DraftPickerDialog::showLines);
    // Hidden by default; deletes() reads this label's visibility, so a dialog that deletes calls
    // setDeletes(true).
    setDeletes(false);
}

void DraftPickerDialog::buildLayout(const QList<GridColumn> &billColumns, const QList<GridColumn> &lineColumns, QBoxLayout *header)
{
    m_billGrid->setColumns(billColumns);
    m_lineGrid->setColumns(lineColumns);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    if (header)
        layout->addLayout(header);
    // The bill list takes three parts of the height and the lines two.
    layout->addWidget(m_billGrid, 3);
    layout->addWidget(m_lineGrid, 2);
    auto *footer = new QHBoxLayout;
    auto *labels = new QVBoxLayout;
    labels->addWidget(m_enterLabel);
    labels->addWidget(m_deleteLabel);
    footer->addLayout(labels);
    footer->addStretch();
    footer->addWidget(m_okButton);
    footer->addWidget(m_cancelButton);
    layout->addLayout(footer);
}

bool DraftPickerDialog::deletes() const
{
    return !m_deleteLabel->isHidden();
}

void DraftPickerDialog::setDeletes(bool on)
{
    m_deleteLabel->setVisible(on);
}

void DraftPickerDialog::openBills()
{
    // Closed before the command changes, so the next open runs the new text.
    m_bills->close();
    m_bills->setCommandText(billSql());
    m_chosen = false;
    // When the open fails the error is shown and the lines are left as they were.
    if (!reportDataError(this, [this] { m_bills->open(); }))
        return;
    showLines();
}

void DraftPickerDialog::showLines()
{
    // With no list or no rows, number() and the lines keep what they last held.
    if (!m_bills->active() || m_bills->isEmpty())
        return;
    // currentRow is -1 before any row is current, which falls back to the first row.
    const int row = qMax(0, m_billGrid->currentRow());
    m_number = m_bills->text(row, m_bills->fieldIndex(numberField())).trimmed();
    m_lines->close();
    m_lines->setCommandText(linesSql(m_number));
    if (linesMayFail()) {
        try {
            m_lines->open();
        } catch (const DataError &) {
            // Such a list's lines stay empty; the bill can still be picked.
        }
        return;
    }
    // Otherwise a failed open is shown as an error box.
    reportDataError(this, [this] { m_lines->open(); });
}

void DraftPickerDialog::take()
{
    // The dialog closes as accepted even when the list is closed or empty; chosen is then false,
    // so the window takes nothing.
    m_chosen = m_bills->active() && !m_bills->isEmpty();
    accept();
}

void DraftPickerDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog hears the keys before its controls do.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    // Each show reopens the list, so bills saved meanwhile appear and chosen starts false.
    openBills();
    m_billGrid->setFocus();
}

bool DraftPickerDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched == m_enterLabel) {
        take();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && watched == m_deleteLabel) {
        deleteCurrent();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        // The filter sits on every child, so these keys act whichever control has the focus.
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            take();
            return true;
        case Qt::Key_Escape:
            m_chosen = false;
            reject();
            return true;
        case Qt::Key_Delete:
            // Without deletes, Delete goes on to the control as usual.
            if (deletes()) {
                deleteCurrent();
                return true;
            }
            break;
        default:
            break;
        }
    }
    // On release the grid has already moved its current row, so the lines follow the new row.
    if (event->type() == QEvent::KeyRelease && watched == m_billGrid && isArrow(static_cast<QKeyEvent *>(event)->key()))
        showLines();
    return QDialog::eventFilter(watched, event);
}

} // namespace qwn
