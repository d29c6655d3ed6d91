/*
 * Lists one user's held bills from RetailTill, shows the lines of the bill under the cursor, and
 * lets the cashier take one back or delete it. showEvent resets FHeldBillTaken and reloads the
 * list. Clicks and arrow-key releases call showLines, which also stores FHeldBillNo, so any action
 * works on the bill whose lines were last shown. take sets FHeldBillTaken and closes through the
 * overridden done, which calls takeBack on the till before the dialog closes. An application-wide
 * event filter maps Enter, Escape and Delete for any widget inside the dialog.
 */
#include "selling/TfrmGuadan.h"

#include "common/widgets/FormKit.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "selling/RetailTill.h"
#include "selling/TillWidgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace qwn {

namespace {

// A hint label that acts like a button when clicked.
class ClickLabel : public QLabel
{
public:
    // The label runs its action on any mouse button release over it. It does not check where the
    // press began.
    ClickLabel(const QString &text, std::function<void()> action, QWidget *parent)
        : QLabel(text, parent), m_action(std::move(action))
    {
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("color: blue;"));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *) override { m_action(); }

private:
    std::function<void()> m_action;
};

} // namespace

TfrmGuadan::TfrmGuadan(RetailTill &till, const QString &heldBillUser, QWidget *parent)
    : QDialog(parent),
      FHeldBillUser(heldBillUser),
      m_till(till),
      m_bills(new ClientDataSet(this)),
      m_lines(new ClientDataSet(this)),
      m_billGrid(named<DataGrid>("DBGrid1", this)),
      m_lineGrid(named<DataGrid>("DBGrid2", this))
{
    setObjectName(QStringLiteral("frmGuadan"));
    setWindowTitle(QStringLiteral("挂单提取"));
    resize(760, 420);
    m_billGrid->setDataSet(m_bills);
    // showLines and deleteBill read the bill number as field 0 of the held-bill data, not by field
    // name.
    m_billGrid->setColumns({GridColumn(QStringLiteral("Sale_ID"), QStringLiteral("单据编号"), 170)});
    m_billGrid->setMultiSelect(false);
    m_lineGrid->setDataSet(m_lines);
    m_lineGrid->setColumns({GridColumn(QStringLiteral("DrugName"), QStringLiteral("通用名"), 160),
                            GridColumn(QStringLiteral("DrugSpec"), QStringLiteral("规格"), 90),
                            GridColumn(QStringLiteral("SaleAmount"), QStringLiteral("数量"), 60),
                            GridColumn(QStringLiteral("OutPrice"), QStringLiteral("单价"), 60, kTillPriceFormat),
                            GridColumn(QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 160)});
    m_lineGrid->setMultiSelect(false);

    auto *ok = namedButton(QStringLiteral("确 定"), "BitBtn1", this);
    auto *cancel = namedButton(QStringLiteral("取 消"), "BitBtn2", this);
    // Clicking a hint does the same as its key: this one runs take(false), like the OK button.
    auto *enterHint = new ClickLabel(QStringLiteral("在上表中按回车键,可将选定单据取出!"), [this] { take(false); }, this);
    enterHint->setObjectName(QStringLiteral("Label1"));
    auto *deleteHint = new ClickLabel(QStringLiteral("在上表中按Delete键,可将临时单据删除!"), [this] { deleteBill(); }, this);
    deleteHint->setObjectName(QStringLiteral("Label2"));
    connect(ok, &QPushButton::clicked, this, [this] { take(false); });
    // Cancel calls QDialog::done directly, so the override's takeBack never runs on this path.
    connect(cancel, &QPushButton::clicked, this, [this] { QDialog::done(QDialog::Rejected); });
    connect(m_billGrid, &QAbstractItemView::clicked, this, &TfrmGuadan::showLines);
    connect(m_billGrid, &QAbstractItemView::doubleClicked, this, [this] { take(false); });

    auto *grids = new QHBoxLayout;
    grids->addWidget(m_billGrid, 1);
    grids->addWidget(m_lineGrid, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grids);
    layout->addWidget(enterHint);
    layout->addWidget(deleteHint);
    layout->addLayout(buttonRow({ok, cancel}, RowAlign::Centre));
    // The filter is installed on qApp so that keys reach it whichever child holds focus, the grids
    // included. eventFilter then ignores widgets outside the dialog.
    qApp->installEventFilter(this);
}

TfrmGuadan::~TfrmGuadan()
{
    // The filter must come off qApp here, because qApp outlives the dialog and would otherwise
    // keep calling a destroyed object.
    qApp->removeEventFilter(this);
}

void TfrmGuadan::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The flag is reset on every show, so a reused dialog carries no "taken" state from an earlier
    // run.
    FHeldBillTaken = 0;
    reportDataError(this, [this] { reloadBills(); });
    // Focus starts on the bill grid, so the arrow keys move through the bills at once.
    m_billGrid->setFocus();
}

void TfrmGuadan::reloadBills()
{
    m_bills->setData(m_till.heldBills(FHeldBillUser));
    // The first bill becomes current, or none when the list is empty. showLines then follows that
    // row.
    m_billGrid->setCurrentRow(m_bills->isEmpty() ? -1 : 0);
    showLines();
}

void TfrmGuadan::showLines()
{
    // With no bills only the lines are cleared. FHeldBillNo keeps whatever value it had before.
    if (m_bills->isEmpty()) {
        m_lines->setData(ResultSet());
        return;
    }
    // With no current row, row 0 is used.
    const int row = qMax(0, m_billGrid->currentRow());
    FHeldBillNo = m_bills->text(row, 0).trimmed();
    reportDataError(this, [this] { m_lines->setData(m_till.heldLines(FHeldBillNo, FHeldBillUser)); });
}

void TfrmGuadan::deleteBill()
{
    // The confirmation comes before the emptiness check, so an empty list still asks first and
    // then does nothing.
    if (MessageService::box(QStringLiteral("确定删除此单？"), QStringLiteral("信息"), MessageButtons::OkCancel, MessageIcon::Warning, this)
        != MsgOk)
        return;
    if (m_bills->isEmpty())
        return;
    // The number is read again from the current row instead of relying on the FHeldBillNo left by
    // the last showLines.
    FHeldBillNo = m_bills->text(qMax(0, m_billGrid->currentRow()), 0).trimmed();
    reportDataError(this, [this] {
        // Delete and reload share one reportDataError, so a failed delete skips the reload.
        m_till.deleteHeldBill(FHeldBillNo, FHeldBillUser);
        reloadBills();
    });
}

// always is true for Enter: the flag becomes 0 on an empty list and 1 otherwise. The button, a
// double click or a hint pass false, which only ever raises the flag. For example, with an empty
// list the flag stays at the 0 that showEvent set.
void TfrmGuadan::take(bool always)
{
    if (always)
        FHeldBillTaken = m_bills->isEmpty() ? 0 : 1;
    else if (!m_bills->isEmpty())
        FHeldBillTaken = 1;
    done(QDialog::Accepted);
}

void TfrmGuadan::done(int result)
{
    // Taking a bill back opens its lines again, whichever way the dialog closes.
    if (FHeldBillTaken == 1 && !FHeldBillNo.isEmpty())
        reportDataError(this, [this] { m_till.takeBack(FHeldBillNo, FHeldBillUser); });
    // The dialog closes even if takeBack failed; the error has already been shown.
    QDialog::done(result);
}

bool TfrmGuadan::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    // The filter sees events from the whole application. Anything that is not this dialog or one
    // of its descendants passes straight through.
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter is consumed so it does not also press a default button or reach the grid.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            take(true);
            return true;
        }
        if (key == Qt::Key_Escape) {
            // Escape clears the flag and skips the override, so no takeBack runs.
            FHeldBillTaken = 0;
            QDialog::done(QDialog::Rejected);
            return true;
        }
        if (key == Qt::Key_Delete) {
            deleteBill();
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The arrows are handled on release, after the grid has moved its current row, so the
        // lines shown follow the cursor.
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right)
            showLines();
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qwn
