/*
 * Builds the price lookup for one order line: a bold drug-name header, ten read-only reference
 * price boxes and, when the order has a customer, a grid of what that customer paid for the drug
 * before. The constructor lays everything out and then calls load, which reads the reference
 * prices through a WholeSaleOrder and opens the history query. A choice can come from a double
 * click on an enabled price box, caught by eventFilter, or from a double click on a history row.
 * Both paths end in choose, which hands the trimmed price text and FTargetRow to priceChosen and
 * accepts the dialog.
 */
#include "selling/TfrmDispPrice.h"

#include "common/WorkstationSettings.h"
#include "common/widgets/FormKit.h"
#include "data/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColors.h"
#include "platform/grid/GridColumn.h"
#include "selling/WholeSaleOrder.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qwn {

// FTargetRow keeps the row from the target, because choose reports that member rather than the
// Target passed here.
TfrmDispPrice::TfrmDispPrice(const WindowContext &context, const Target &target, QWidget *owner)
    : QDialog(owner), FTargetRow(target.row), m_context(context)
{
    setObjectName(QStringLiteral("frmDispPrice"));
    setWindowTitle(QStringLiteral("价格查询"));
    resize(620, 460);
    m_drugName = named<QLabel>("pDrugName", this, target.drugName.trimmed());
    QFont font = m_drugName->font();
    font.setPointSize(12);
    font.setBold(true);
    m_drugName->setFont(font);
    m_drugName->setAlignment(Qt::AlignCenter);
    m_drugName->setFrameShape(QFrame::Panel);
    m_drugName->setMinimumHeight(30);

    auto *prices = named<QGroupBox>("GroupBox1", this);
    prices->setTitle(QStringLiteral("系统参考价格"));
    auto *priceGrid = new QGridLayout(prices);
    // The rebate price is the shop's own business, and the tax rate is no price: neither is chosen.
    enum Shown { Price, Rebate, TaxRate };
    // One entry per price box: its object name, its label text and the kind that decides whether
    // it can be chosen and how it shows.
    struct PriceBox
    {
        const char *name;
        const char *label;
        Shown shown;
    };
    // The order here must match the values array in load, which fills m_prices by index: retail,
    // member, trade, deduct, rebate, the four 预价 prices, then the tax rate.
    const PriceBox boxes[] = {
        {"edtRetailMoney", "零售价", Price}, {"edtTradePrice2", "会员价", Price}, {"edtTradePrice", "批发价", Price},
        {"edtDeDuctMoney", "提成价", Price}, {"edtReturnMoney", "返利价", Rebate}, {"edtRetail1", "预价1", Price},
        {"edtRetail2", "预价2", Price},      {"edtRetail3", "预价3", Price},      {"edtRetail4", "预价4", Price},
        {"edtShlV", "税  率", TaxRate}};
    // index places three label and box pairs on each grid row. For example, index 4 (返利价) lands on
    // row 1, with its label in column 2 and its box in column 3.
    int index = 0;
    for (const auto &[name, label, shown] : boxes) {
        auto *box = named<QLineEdit>(name, prices);
        box->setReadOnly(true);
        // The dialog filters these boxes so that a double click on one can be turned into a
        // choice.
        box->installEventFilter(this);
        m_prices << box;
        priceGrid->addWidget(new QLabel(QString::fromUtf8(label), prices), index / 3, (index % 3) * 2);
        if (shown == TaxRate) {
            auto *rate = new QHBoxLayout;
            rate->addWidget(box);
            rate->addWidget(new QLabel(QStringLiteral("%"), prices));
            priceGrid->addLayout(rate, index / 3, (index % 3) * 2 + 1);
        } else {
            priceGrid->addWidget(box, index / 3, (index % 3) * 2 + 1);
        }
        // A disabled box is skipped by eventFilter's isEnabled test, so the rebate price and the
        // tax rate can never be handed back.
        if (shown != Price)
            box->setEnabled(false);
        // Password echo keeps the rebate figure hidden on screen while it still fills like the
        // other boxes.
        if (shown == Rebate)
            box->setEchoMode(QLineEdit::Password);
        ++index;
    }

    m_historyBox = named<QGroupBox>("GroupBox2", this);
    // The history query gets its command text only in load, and only when there is a customer.
    // Until then the data set stays closed.
    m_history = new ClientDataSet(context.connection, QStringLiteral("UserQry"), this);
    m_historyGrid = named<DataGrid>("DBGrid1", m_historyBox);
    m_historyGrid->setDataSet(m_history);
    m_historyGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_historyGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_historyGrid->setColumns({{QStringLiteral("SaleTime"), QStringLiteral("销售时间"), 150, QStringLiteral("yyyy-mm-dd hh:nn")},
                               {QStringLiteral("SaleAmount"), QStringLiteral("销售数量"), 80},
                               {QStringLiteral("OutPrice"), QStringLiteral("单价"), 80},
                               {QStringLiteral("remark"), QStringLiteral("备注"), 200}});
    if (context.settings) {
        m_historyGrid->setFooterColor(GridColors::fromWindowsColor(context.settings->gGridFooterColor));
        m_historyGrid->setAlternateRowColor(GridColors::fromWindowsColor(context.settings->gGridAltRowColor));
    }
    // The active check ignores the grid when no history was opened (no customer) or it returned no
    // rows. A missing current row falls back to row 0, and the OutPrice text of that row is
    // chosen.
    connect(m_historyGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (!m_history->active() || m_history->isEmpty())
            return;
        const int row = qMax(0, m_historyGrid->currentRow());
        choose(m_history->text(row, m_history->fieldIndex(QStringLiteral("OutPrice"))).trimmed());
    });
    auto *historyLayout = new QVBoxLayout(m_historyBox);
    historyLayout->addWidget(m_historyGrid);

    QPushButton *back = namedButton(QStringLiteral("返 回"), "BitBtn1", this);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_drugName);
    layout->addWidget(prices);
    layout->addWidget(m_historyBox, 1);
    layout->addLayout(buttonRow({back}));
    load(target);
}

void TfrmDispPrice::load(const Target &target)
{
    // The order is built with empty strings; it is used here only to read the reference prices of
    // one drug.
    WholeSaleOrder order(*m_context.connection, QString(), QString());
    DrugReferencePrices prices;
    // If the read fails, reportDataError shows the error and prices keeps its defaults, so every
    // box below shows "0".
    reportDataError(this, [&] { prices = order.referencePrices(target.drugId); });
    const QString values[] = {prices.retail,  prices.member,  prices.trade,   prices.deduct,  prices.rebate,
                              prices.retail1, prices.retail2, prices.retail3, prices.retail4, prices.taxRate};
    // The loop runs over m_prices, which the constructor filled with exactly the ten boxes
    // matching the ten values.
    for (int i = 0; i < m_prices.size(); ++i)
        m_prices[i]->setText(values[i].isEmpty() ? QStringLiteral("0") : values[i]);
    // With no customer the title is blanked and the history stays closed, so the grid's double
    // click does nothing.
    if (target.customer.trimmed().isEmpty()) {
        m_historyBox->setTitle(QString());
        return;
    }
    m_historyBox->setTitle(target.customer.trimmed() + QStringLiteral("【历史销售单价】"));
    // The history statement is keyed by the drug and the customer id, not by the customer's name.
    m_history->setCommandText(WholeSaleOrder::historySql(target.drugId, target.customerId));
    reportDataError(this, [this] { m_history->open(); });
}

bool TfrmDispPrice::eventFilter(QObject *watched, QEvent *event)
{
    // Only double clicks are handled here; every other event goes on to QDialog unchanged.
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto *box = qobject_cast<QLineEdit *>(watched);
        // Only price boxes in m_prices are handled, and only enabled ones. A double click on the
        // rebate or tax box passes through without a choice.
        if (box && m_prices.contains(box) && box->isEnabled()) {
            choose(box->text().trimmed());
            // Returning true consumes the double click, so the box does not also handle it before
            // the dialog closes.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmDispPrice::choose(const QString &price)
{
    // Without a receiver the price is dropped, but the dialog is still accepted.
    if (priceChosen)
        priceChosen(FTargetRow, price);
    accept();
}

} // namespace qwn
