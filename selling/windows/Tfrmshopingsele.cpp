/*
 * Runs the till's batch picker: the base dialog searches with the SQL built here from the typed
 * text and FCabinetFilter, the grid colours each batch by its validity, and confirm() stores the
 * current row in m_picked, which pick() returns after the modal exec(). Validity is checked twice:
 * the colours against FCreatedAt, which is read from the server when the picker is built, and the
 * confirmation against server time read again at that moment. Printable keys typed in the list are
 * moved into the search box, and every close clears that box.
 */
#include "selling/Tfrmshopingsele.h"

#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/widgets/FormKit.h"
#include "platform/services/MessageService.h"
#include "data/ClientDataSet.h"
#include "masterdata/PickerSearchBox.h"
#include "masterdata/TfrmfindDrug.h"
#include "platform/grid/DataGrid.h"
#include "selling/BatchPick.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace qwn {

Tfrmshopingsele::Tfrmshopingsele(const WindowContext &context, QWidget *owner) : SearchPickerDialog(context, owner)
{
    setObjectName(QStringLiteral("frmshopingsele"));
    setWindowTitle(QStringLiteral("商品选择"));
    setSizeGripEnabled(true);
    resize(900, 480);
    if (context.settings)
        m_warnDays = context.settings->gWarnDays.trimmed().toInt();
    if (context.connection)
        reportDataError(this, [&] { FCreatedAt = serverNow(*context.connection); });
    GridColumn amount(QStringLiteral("InstockTotal"), QStringLiteral("数量"), 60, QString(), Qt::AlignRight | Qt::AlignVCenter);
    amount.bold = true;
    buildLayout({{QStringLiteral("DrugNo"), QStringLiteral("编号"), 80},
                 {QStringLiteral("DrugName"), QStringLiteral("通用名"), 150},
                 {QStringLiteral("DrugSpec"), QStringLiteral("规格"), 90},
                 {QStringLiteral("PasselNO"), QStringLiteral("批次"), 80},
                 {QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 160},
                 amount,
                 {QStringLiteral("RetailMoney"), QStringLiteral("零售价"), 65},
                 {QStringLiteral("ValidTime"), QStringLiteral("有效期"), 85, QStringLiteral("yyyy-mm-dd")},
                 {QStringLiteral("CabinetName"), QStringLiteral("仓库"), 70}},
                {});
    m_grid->setRowColor([this](int row) { return rowColor(row); });
    m_grid->installEventFilter(this);
}

Sql Tfrmshopingsele::searchSql(SearchUse use, const Sql &condition) const
{
    // The last argument is true for every search use except typing.
    return BatchPick::searchSql(condition, FCabinetFilter, use != SearchUse::Typing);
}

Sql Tfrmshopingsele::listAllSql(const Sql &) const
{
    return BatchPick::allBatchesSql(FCabinetFilter);
}

std::optional<StockRow> Tfrmshopingsele::pick()
{
    exec();
    return m_picked;
}

void Tfrmshopingsele::clearPicked()
{
    m_picked.reset();
}

QColor Tfrmshopingsele::rowColor(int row) const
{
    // Before a result is open, and for rows outside it, no colour is given; for example, row 7 of
    // a 5-row result stays plain.
    if (!m_result->active())
        return QColor();
    const ResultSet &rows = m_result->data();
    if (row < 0 || row >= rows.rowCount())
        return QColor();
    const QDateTime valid = StockRow::fromResult(rows, row).validTime;
    if (!valid.isValid())
        return QColor();
    // Red means the batch's validity ended before FCreatedAt; only a batch that is not red is then
    // tested against gPickerToday and the warning days for magenta.
    if (FCreatedAt > valid)
        return QColor(Qt::red);
    if (nearExpiry(valid, gPickerToday, m_warnDays))
        return QColor(Qt::magenta);
    return QColor();
}

void Tfrmshopingsele::confirm()
{
    // An empty list keeps the picker open.
    if (!m_result->active() || m_result->isEmpty())
        return;
    // A grid with no current row (-1) falls to the first row, and a row past the end falls to the
    // last; for example, -1 in a 3-row result gives row 0.
    const int current = qBound(0, m_grid->currentRow(), m_result->data().rowCount() - 1);
    const StockRow row = StockRow::fromResult(m_result->data(), current);
    QDateTime now = FCreatedAt;
    // If reading the server time does not complete, now keeps FCreatedAt for the expiry check.
    reportDataError(this, [&] { now = serverNow(*m_context.connection); });
    if (expiredAt(row.validTime, now)) {
        MessageService::notice(QStringLiteral("此药品已经过期不能被销售！"), this);
        return;
    }
    m_picked = row;
    accept();
}

void Tfrmshopingsele::showEvent(QShowEvent *event)
{
    SearchPickerDialog::showEvent(event);
    // Nothing typed, or nothing found: the cashier goes on in the list.
    if (m_box->text().trimmed().isEmpty() || !m_result->active() || m_result->isEmpty())
        m_grid->setFocus();
}

bool Tfrmshopingsele::eventFilter(QObject *watched, QEvent *event)
{
    // A character typed in the list goes on in the search box.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString typed = key->text();
        // Only printable text typed without Ctrl or Alt is moved, so navigation keys and shortcuts
        // still reach the grid; returning true keeps the grid from handling the character as well.
        if (!typed.isEmpty() && typed.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            m_box->edit()->setFocus();
            m_box->edit()->setText(m_box->edit()->text() + typed);
            return true;
        }
    }
    return SearchPickerDialog::eventFilter(watched, event);
}

void Tfrmshopingsele::done(int result)
{
    // Clearing on every close, whether accepted or not, means the next showing starts with only
    // the text the till puts in.
    m_box->edit()->clear();
    SearchPickerDialog::done(result);
}

} // namespace qwn
