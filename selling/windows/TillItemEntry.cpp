/*
 * Runs the entry of one bill line: the boxes for code, name, amount and prices, the stock list
 * that the look-ups fill, and the step that turns the chosen batch into a line on TillBill. A
 * look-up fills the shared m_stock data set, which both the stock grid and the bar's strip show.
 * takeStockRow copies the grid's current row into the boxes once RetailTill accepts it, and
 * addLine checks discount, amount, price and warehouse before asking RetailTill for the prices and
 * adding the line. With select type 2, a picker dialog supplies the batch in m_picked instead of
 * the stock list. m_placingStockRow is held while the code itself moves the grid's row, so that
 * the row handler takes nothing then.
 */
#include "selling/TillItemEntry.h"

#include "common/DataErrorText.h"
#include "common/ServerTime.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/InputQuery.h"
#include "common/widgets/WindowContext.h"
#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "platform/devices/CustomerDisplay.h"
#include "platform/grid/DataGrid.h"
#include "platform/services/MessageService.h"
#include "selling/Tfrmshopingsele.h"
#include "selling/TillActions.h"
#include "selling/TillBill.h"
#include "selling/TillCashPanel.h"
#include "selling/TillDevices.h"
#include "selling/TillEntrySettings.h"
#include "selling/TillWidgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStackedWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace qwn {

namespace {

// nullopt when the box's text is no number.
std::optional<double> boxNumber(const QLineEdit *box)
{
    return typedNumber(box->text());
}

} // namespace

TillItemEntry::TillItemEntry(TillBill &bill, const WindowContext &context, TillActions &actions, TillDevices &devices,
                             ClientDataSet *stockRows, const TillEntrySettings &entry, bool returnTill, int selectType,
                             const QString &likePrefix, QWidget *window)
    : m_bill(bill),
      m_till(bill.till()),
      m_context(context),
      m_actions(actions),
      m_devices(devices),
      m_stock(stockRows),
      m_entry(entry),
      m_return(returnTill),
      m_selectType(selectType),
      m_likePrefix(likePrefix),
      m_window(window)
{
    // A customer change retunes the member-price tick and the line discount.
    connect(&m_bill, &TillBill::customerChanged, this, &TillItemEntry::customerChanged);
}

QWidget *TillItemEntry::buildGroup()
{
    // The key that starts an item: F3 empties the bar-code box and puts the cursor in it.
    auto *group = named<QGroupBox>("GroupBox1", m_window, QStringLiteral("按 [F3] 键开始添药"));
    group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *grid = new QGridLayout(group);
    // Every entry box is made by tillEntryBox with the group as its parent, optionally with a
    // first text.
    auto edit = [group](const char *name, const QString &text = QString()) { return tillEntryBox(name, group, text); };
    m_itemNo = edit("EdtItemNO");
    // The find icon inside the bar-code box runs barCodeEntered on the box's text.
    QAction *pick = m_itemNo->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::TrailingPosition);
    connect(pick, &QAction::triggered, this, &TillItemEntry::barCodeEntered);
    m_pyCode = edit("EdtPY_Code");
    m_drugName = edit("EdtDrugName");
    m_drugSpec = edit("EdtDrugSpec");
    m_amount = edit("EdtAmount", QStringLiteral("1"));
    auto *amountButton = namedButton(QStringLiteral("↓"), "SpeedButtonAmount", group);
    connect(amountButton, &QPushButton::clicked, this, &TillItemEntry::askAmount);
    m_outPrice = edit("EdtOutPrice", QStringLiteral("0"));
    m_checkTrade = named<QCheckBox>("checkTrade", group, QStringLiteral("贵宾价:"));
    m_tradePrice = edit("edtTradePrice", QStringLiteral("0"));
    m_checkTrade2 = named<QCheckBox>("checkTrade2", group, QStringLiteral("会员价:"));
    m_tradePrice2 = edit("edtTradePrice2", QStringLiteral("0"));
    m_zk = edit("edtZK", QStringLiteral("100"));
    // The two special prices exclude each other: ticking one unticks the other where the other can
    // be changed, and the unticked box's own handler then disables its price box. A price box is
    // enabled only while ticked and while the login allows that price.
    connect(m_checkTrade, &QCheckBox::toggled, this, [this](bool on) {
        m_tradePrice->setEnabled(on && m_context.login->FAllowWholesalePrice);
        if (on && m_checkTrade2->isEnabled())
            m_checkTrade2->setChecked(false);
    });
    connect(m_checkTrade2, &QCheckBox::toggled, this, [this](bool on) {
        m_tradePrice2->setEnabled(on && m_context.login->FAllowMemberPrice);
        if (on && m_checkTrade->isEnabled())
            m_checkTrade->setChecked(false);
    });

    m_pyLabel = new QLabel(QStringLiteral("代 码(F4):"), group);
    grid->addWidget(new QLabel(QStringLiteral("条 码(F3):"), group), 0, 0);
    grid->addWidget(m_itemNo, 0, 1);
    grid->addWidget(m_pyLabel, 0, 2);
    grid->addWidget(m_pyCode, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("通用名:"), group), 0, 4);
    grid->addWidget(m_drugName, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("规 格:"), group), 0, 6);
    grid->addWidget(m_drugSpec, 0, 7);
    grid->addWidget(new QLabel(m_return ? QStringLiteral("数 量(F6):") : QStringLiteral("数量(F6):"), group), 1, 0);
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(m_amount);
    amountRow->addWidget(amountButton);
    grid->addLayout(amountRow, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("单价(F9):"), group), 1, 2);
    grid->addWidget(m_outPrice, 1, 3);
    grid->addWidget(m_checkTrade, 1, 4);
    grid->addWidget(m_tradePrice, 1, 5);
    grid->addWidget(m_checkTrade2, 1, 6);
    grid->addWidget(m_tradePrice2, 1, 7);
    auto *zkLabel = new QLabel(QStringLiteral("折  扣："), group);
    grid->addWidget(zkLabel, 1, 8);
    auto *zkRow = new QHBoxLayout;
    auto *percent = new QLabel(QStringLiteral("%"), group);
    zkRow->addWidget(m_zk);
    zkRow->addWidget(percent);
    grid->addLayout(zkRow, 1, 9);
    // The line-discount row is one the return till lacks.
    m_saleOnly << zkLabel << m_zk << percent;
    return group;
}

QWidget *TillItemEntry::buildStockList(QWidget *page)
{
    m_stockPanel = named<QWidget>("PanelStock", page);
    // The grid shows m_stock. Column 5 holds the stock quantity and column 6 the retail price, and
    // the rest of the class refers to them by these indexes.
    m_stockGrid = listGrid("DBGridStock", m_stockPanel, m_stock);
    m_stockGrid->setColumns({GridColumn(QStringLiteral("DrugNo"), QStringLiteral("编号"), 90),
                             GridColumn(QStringLiteral("DrugName"), QStringLiteral("通用名"), 180),
                             GridColumn(QStringLiteral("DrugSpec"), QStringLiteral("规格"), 100),
                             GridColumn(QStringLiteral("Manufacturer"), QStringLiteral("生产厂家"), 180),
                             GridColumn(QStringLiteral("PasselNO"), QStringLiteral("批次"), 100),
                             GridColumn(QStringLiteral("InstockTotal"), QStringLiteral("数量"), 70),
                             GridColumn(QStringLiteral("RetailMoney"), QStringLiteral("销售价格"), 80, kTillPriceFormat),
                             GridColumn(QStringLiteral("CabinetName"), QStringLiteral("仓库"), 80),
                             GridColumn(QStringLiteral("ValidTime"), QStringLiteral("有效期"), 100)});
    auto *stockLayout = new QVBoxLayout(m_stockPanel);
    stockLayout->setContentsMargins(0, 0, 0, 0);
    stockLayout->addWidget(m_stockGrid);
    // Hidden until a look-up has rows.
    m_stockPanel->hide();
    // A row the cashier moves to (mouse or keys in the list) is taken into the entry boxes, so the
    // price and name shown are always those of the batch the next line is made from.
    connect(m_stockGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        QWidget *focus = QApplication::focusWidget();
        // Skipped while the code places the row itself, while the list is empty or hidden, and
        // while the cashier is typing in the bar-code or pinyin box, where the rows change with
        // the look-up rather than by a move.
        if (m_placingStockRow || m_stock->isEmpty() || !m_stockGrid->isVisible() || focus == m_itemNo || focus == m_pyCode)
            return;
        takeStockRow();
    });
    return m_stockPanel;
}

QLabel *TillItemEntry::buildEmptyNotice(QWidget *page)
{
    // The red notice in the stock list's place that the last look-up found nothing to sell.
    m_emptyStock = emptyListLabel("LabelNoStock", page);
    return m_emptyStock;
}

QWidget *TillItemEntry::buildLookUpStrip(QWidget *bar)
{
    m_lookUpStrip = named<QStackedWidget>("PanelLookUp", bar);
    // The strip's grid shows the same m_stock as the stock list and takes no focus, so it only
    // mirrors the list.
    DataGrid *names = listGrid("DBGridLookUp", m_lookUpStrip, m_stock);
    names->setColumns({GridColumn(QStringLiteral("DrugName"), QStringLiteral("通用名"), 160)});
    names->setFocusPolicy(Qt::NoFocus);
    names->horizontalHeader()->hide(); // one column: its rows say what it holds
    names->horizontalHeader()->setStretchLastSection(true);
    // Page 0 holds the names and page 1 the notice; showEmptyNotice switches between them.
    m_lookUpStrip->addWidget(names);
    QLabel *notice = emptyListLabel("LabelNoStockStrip", m_lookUpStrip);
    notice->show();
    m_lookUpStrip->addWidget(notice);
    // Small, and smaller still on a narrow screen: the till's buttons keep their room.
    m_lookUpStrip->setFixedHeight(2 * bar->fontMetrics().height() + 12);
    m_lookUpStrip->setMinimumWidth(80);
    m_lookUpStrip->setMaximumWidth(220);
    return m_lookUpStrip;
}

void TillItemEntry::showEmptyNotice(bool shown)
{
    m_emptyStock->setVisible(shown);
    // Only the sale till builds the strip.
    if (m_lookUpStrip)
        m_lookUpStrip->setCurrentIndex(shown ? 1 : 0);
}

QComboBox *TillItemEntry::buildWarehouseSwitch(QWidget *bar)
{
    m_warehouse = named<QComboBox>("CurStoreHouseSale", bar);
    m_warehouse->setFocusPolicy(Qt::NoFocus);
    // Each index change sets the bill's warehouse; setUpWarehouses fills the box with its signals
    // blocked.
    connect(m_warehouse, &QComboBox::currentIndexChanged, &m_bill, &TillBill::setWarehouse);
    return m_warehouse;
}

bool TillItemEntry::setUpWarehouses()
{
    bool sells = false;
    // False when the bill's set-up fails through reportDataError; otherwise the result is what
    // m_bill.setUpWarehouses returned.
    if (!reportDataError(m_window, [&] { sells = m_bill.setUpWarehouses(m_context.login->FSaleWarehouses, m_context.login->FQueryWarehouses); }))
        return false;
    // The blocker keeps the filling from calling setWarehouse for each new item; the index set
    // afterwards is the bill's own, so the bill needs no echo.
    const QSignalBlocker block(m_warehouse);
    for (const SaleWarehouse &entry : m_bill.warehouses())
        m_warehouse->addItem(entry.text);
    m_warehouse->setCurrentIndex(m_bill.warehouseIndex());
    return sells;
}

void TillItemEntry::applyPriceRights()
{
    const LoginState &login = *m_context.login;
    m_checkTrade->setEnabled(login.FAllowWholesalePrice);
    // The special-price boxes start disabled, and ticking their box enables them.
    m_tradePrice->setEnabled(false);
    m_checkTrade2->setEnabled(login.FAllowMemberPrice);
    m_tradePrice2->setEnabled(false);
    // Prices are hidden only at the sale till, and only when the setting is exactly 0.
    const bool pricesHidden = !m_return && tillSetting("system", "RetailOutPricelVisible") == QLatin1String("0");
    if (!login.FAllowWholesalePrice || pricesHidden)
        maskWithStars(m_tradePrice);
    if (!login.FAllowMemberPrice || pricesHidden)
        maskWithStars(m_tradePrice2);
    if (pricesHidden) {
        maskWithStars(m_outPrice);
        // Column 6 is the stock grid's retail-price column.
        m_stockGrid->setColumnVisible(6, false);
    }
    for (QLineEdit *box : {m_outPrice, m_tradePrice, m_tradePrice2})
        box->setReadOnly(!login.FMayChangeSalePrice);
    // The line discount can be edited only at the sale till with FAllowDiscount exactly 1, and
    // addLine checks it only while it is enabled.
    m_zk->setEnabled(!m_return && login.FAllowDiscount == QLatin1String("1"));
}

// ---- look-ups ----------------------------------------------------------------------------

void TillItemEntry::lookUp(StockLookUp kind, const QString &text)
{
    {
        // While this is held, the grid's row handler takes nothing, so neither the first screen
        // nor the whole list overwrites the boxes; the flag returns to its former value at the end
        // of the block.
        const QScopedValueRollback<bool> placing(m_placingStockRow, true);
        reportDataError(m_window, [&] {
            // A one-letter list shows its first screen while the whole list is read and sorted;
            // keys and Enter wait for the whole list, so they act on what they always did.
            const ResultSet first = m_till.lookUpFirstScreen(kind, text, m_bill.cabinetFilter(), m_likePrefix);
            // An empty first screen shows nothing, and the whole list still follows.
            if (first.rowCount() > 0) {
                m_stock->setData(first);
                m_stockGrid->setCurrentRow(0);
                showFirstScreen();
            }
            m_stock->setData(m_till.lookUp(kind, text, m_bill.cabinetFilter(), m_likePrefix, m_entry.drugNoMatch));
        });
        // The first row is made current, or none for an empty list, before the flag is released,
        // so this move takes nothing either.
        m_stockGrid->setCurrentRow(m_stock->isEmpty() ? -1 : 0);
    }
    // The notice follows the final list.
    showEmptyNotice(m_stock->isEmpty());
    // A typed look-up's list shows with its rows, not at the next tick of the panel's timer: the
    // first key after a sale would otherwise wait for that tick. A scanned code's batch is usually
    // taken at once, and its list is left to the timer so that it does not flash up.
    if (kind == StockLookUp::PinYin || kind == StockLookUp::DrugName)
        followStockPanel();
}

void TillItemEntry::showFirstScreen()
{
    // The first screen has rows, so the notice goes.
    showEmptyNotice(false);
    const bool panelWasShown = m_stockPanel->isVisible();
    followStockPanel();
    // Laid out and painted now: the event loop runs again only after the whole list. A panel that
    // has just come up moved the bill list below it: what it covered and uncovered is painted, and
    // nothing else of the window (the lists are laid out apart from it).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (panelWasShown)
        m_stockPanel->repaint();
    else
        QCoreApplication::sendPostedEvents(m_window->window(), QEvent::UpdateRequest);
}

void TillItemEntry::followStockPanel()
{
    // The panel shows only with rows and only while the cash panel is hidden.
    const bool show = !m_stock->isEmpty() && !m_cashPanel->isVisible();
    if (show && !m_stockPanel->isVisible()) {
        // The height is fixed only as the panel comes up, at 45 percent of the window, so an
        // 800-pixel window gives 360 pixels; a panel already shown keeps its height.
        m_stockPanel->setFixedHeight(int(0.45 * m_window->height()));
        m_stockPanel->show();
    } else if (!show) {
        m_stockPanel->hide();
    }
}

void TillItemEntry::clearLookUp()
{
    // An empty result set empties both grids, since both show m_stock.
    m_stock->setData(ResultSet());
    showEmptyNotice(false);
    m_stockPanel->hide();
}

void TillItemEntry::hideStockList()
{
    m_stockPanel->hide();
}

void TillItemEntry::barCodeEntered()
{
    const QString code = m_itemNo->text().trimmed();
    // Enter on an empty bar-code box moves on to payment.
    if (code.isEmpty()) {
        m_actions.showCashPanel();
        return;
    }
    // Select type 2 takes every code through the batch picker instead of the look-ups.
    if (m_selectType == 2) {
        pickBatch(code);
        return;
    }
    // With codeFirst, a code that starts with anything but a digit is left alone here, because it
    // belongs to the pinyin look-up.
    if (m_entry.codeFirst && !code.at(0).isDigit())
        return;
    // With the fallback on, a code that finds nothing as a bar code is tried again as a drug
    // number.
    lookUp(StockLookUp::BarCode, code);
    if (m_stock->isEmpty() && m_entry.drugNoFallback)
        lookUp(StockLookUp::DrugNo, code);
    // takeStockRow gives 0 when a row was taken, and -1 when there was none, it was refused with a
    // message, or a data error came up.
    if (takeStockRow() != 0)
        return;
    // With auto-add, the line goes on the bill at once and the cursor returns to the bar-code box
    // for the next scan.
    if (m_entry.autoAddOnScan) {
        takeStockRow();
        addLine();
        m_itemNo->setFocus();
        return;
    }
    // Otherwise the found batch waits in the boxes, and with manual Enter the cursor moves on to
    // the amount.
    m_itemNo->clear();
    if (m_entry.manualEnter) {
        m_amount->setFocus();
        m_amount->selectAll();
    }
}

std::optional<StockRow> TillItemEntry::currentStockRow() const
{
    if (m_stock->isEmpty())
        return std::nullopt;
    // The grid's current row is clamped into the list: -1 with three rows gives row 0, and a row
    // past the end gives the last one.
    const int row = qMax(0, m_stockGrid->currentRow());
    ResultSet one = m_stock->data();
    return StockRow::fromResult(one, qMin(row, one.rowCount() - 1));
}

bool TillItemEntry::stockColumnShown() const
{
    // Whether the stock-quantity column (5) is shown; the amount check receives this.
    return !m_stockGrid->isColumnHidden(5);
}

int TillItemEntry::takeStockRow()
{
    const std::optional<StockRow> row = currentStockRow();
    if (!row) {
        m_itemNo->clear();
        return -1;
    }
    // The boxes are cleared before the check, so a refused row leaves no name or price from an
    // earlier batch.
    m_pyCode->clear();
    m_drugName->clear();
    m_drugSpec->clear();
    m_outPrice->setText(QStringLiteral("0"));
    m_tradePrice->setEnabled(m_checkTrade->isChecked() && m_checkTrade->isEnabled());
    m_tradePrice2->setEnabled(m_checkTrade2->isChecked() && m_checkTrade2->isEnabled());
    QString refusal;
    // The row is judged against the server's time, not the workstation's.
    if (!reportDataError(m_window, [&] { refusal = m_till.refuseStockRow(*row, serverNow(*m_context.connection)); }))
        return -1;
    if (!refusal.isEmpty()) {
        MessageService::notice(refusal, m_window);
        m_itemNo->setFocus();
        return -1;
    }
    m_pyCode->setText(row->pyCode);
    m_drugName->setText(row->drugName);
    // The amount is checked once the name is set; a refusal shows its message and resets the
    // amount box, yet the row is still taken.
    checkSaleAmount();
    m_outPrice->setText(plainNumberText(row->retailMoney));
    m_drugSpec->setText(row->drugSpec);
    // A return is paid out at the ordinary price where a batch has no special one.
    m_tradePrice->setText(plainNumberText(m_return && row->tradePrice == 0 ? row->retailMoney : row->tradePrice));
    // The same holds for the member price: at the return till, a batch without one shows its
    // retail price.
    m_tradePrice2->setText(plainNumberText(m_return && row->tradePrice2 == 0 ? row->retailMoney : row->tradePrice2));
    // The display shows the VIP price when it is ticked, and the ordinary price otherwise.
    m_devices.display(CustomerDisplay::kUnitPrice, m_checkTrade->isChecked() ? m_tradePrice->text() : m_outPrice->text());
    return 0;
}

void TillItemEntry::pickBatch(const QString &code)
{
    // The picker searches with the code, limited to the bill's cabinets. m_picked is always
    // replaced, so a cancelled pick also clears any earlier one.
    Tfrmshopingsele picker(m_context, m_window);
    picker.setSearchText(code);
    picker.FCabinetFilter = m_bill.cabinetFilter();
    m_picked = picker.pick();
    m_itemNo->clear();
    if (!m_picked)
        return;
    // A picked batch always starts with an amount of 1, selected for typing.
    m_amount->setText(QStringLiteral("1"));
    m_outPrice->setText(plainNumberText(m_picked->retailMoney));
    m_drugName->setText(m_picked->drugName);
    m_drugSpec->setText(m_picked->drugSpec);
    m_tradePrice->setText(plainNumberText(m_picked->tradePrice));
    m_tradePrice2->setText(plainNumberText(m_picked->tradePrice2));
    m_amount->setFocus();
    m_amount->selectAll();
}

int TillItemEntry::checkSaleAmount()
{
    // Returns 1 when the amount may be sold and -1 otherwise; in picker mode the picked batch is
    // checked instead of the list's row.
    if (m_selectType == 2)
        return checkPickedAmount();
    const std::optional<StockRow> row = currentStockRow();
    if (!row)
        return -1;
    AmountCheck check;
    // RetailTill's check receives the amount together with whether the stock-quantity column is
    // shown.
    if (!reportDataError(m_window, [&] { check = m_till.checkSaleAmount(*row, m_amount->text(), stockColumnShown()); }))
        return -1;
    return amountChecked(check);
}

int TillItemEntry::checkPickedAmount()
{
    if (!m_picked)
        return -1;
    AmountCheck check;
    if (!reportDataError(m_window, [&] { check = m_till.checkPickedAmount(*m_picked, m_amount->text()); }))
        return -1;
    return amountChecked(check);
}

int TillItemEntry::amountChecked(const AmountCheck &check)
{
    // A refused amount shows the message and puts the quantity returned by the check into the box,
    // selected.
    if (check.ok)
        return 1;
    MessageService::notice(check.message, m_window);
    m_amount->setText(check.quantity);
    m_amount->setFocus();
    m_amount->selectAll();
    return -1;
}

void TillItemEntry::updatePriceEditable()
{
    const std::optional<StockRow> row = m_selectType == 2 ? m_picked : currentStockRow();
    // The ordinary price can be edited with the login's right, or when the batch's changeSale is
    // 是.
    const bool editable = m_context.login->FMayChangeSalePrice || (row && row->changeSale == QStringLiteral("是"));
    m_outPrice->setReadOnly(!editable);
}

bool TillItemEntry::askPriceWhenZero()
{
    const std::optional<double> price = boxNumber(m_outPrice);
    // A price that is a nonzero number needs no question.
    if (price && *price != 0)
        return true;
    QString answer = QStringLiteral("0");
    // A numeric answer goes into the box trimmed, any other answer goes in as 0, and a cancelled
    // question leaves the box as it was. Either way the box is read again, so typing abc ends in
    // the warning.
    if (inputQueryEx(QStringLiteral("输入"), QStringLiteral("请输入单价:"), answer))
        m_outPrice->setText(typedNumber(answer) ? answer.trimmed() : QStringLiteral("0"));
    const std::optional<double> asked = boxNumber(m_outPrice);
    if (!asked || *asked == 0) {
        MessageService::warning(QStringLiteral("销售价不能为零或空？"), QStringLiteral("警告"), m_window);
        m_outPrice->setFocus();
        return false;
    }
    return true;
}

bool TillItemEntry::addCheckedLine()
{
    // The amount is checked here first, and addLine checks it again before adding.
    return checkSaleAmount() == 1 && addLine();
}

bool TillItemEntry::addLine()
{
    // Through the batch picker the line comes from the picked batch, never from the stock list.
    const bool picked = m_selectType == 2;
    // There is nothing to add without a picked batch in picker mode, or with an empty stock list.
    if (picked ? !m_picked : m_stock->isEmpty())
        return false;
    if (m_zk->isEnabled()) {
        const std::optional<double> zk = boxNumber(m_zk);
        // The line discount must be a number from 0 to 100; 120, or any text, is refused with the
        // box selected.
        if (!zk || *zk < 0 || *zk > 100) {
            MessageService::notice(TillBill::kRateRefusal, m_window);
            m_zk->setFocus();
            m_zk->selectAll();
            return false;
        }
    }
    if (checkSaleAmount() != 1)
        return false;
    // With no code or name in the boxes, the list's row is taken again through moveStockRow(-1),
    // which stays on row 0 when already there, and the bill's current line moves up one.
    if (!picked && (m_pyCode->text().isEmpty() || m_drugName->text().isEmpty())) {
        moveStockRow(-1);
        m_actions.moveBillLine(-1);
    }
    // A name that is still empty means no row could be taken.
    if (m_drugName->text().isEmpty())
        return false;
    const std::optional<StockRow> row = picked ? m_picked : currentStockRow();
    if (!row)
        return false;
    // An unreadable price counts as 0 here, so the question comes whenever the batch's purchase
    // price is above 0; Cancel returns to the price box.
    if (boxNumber(m_outPrice).value_or(0) < row->inPrice
        && MessageService::box(QStringLiteral("零销价低于进价，要继续销售按确定？"), QStringLiteral("警告"), MessageButtons::OkCancel,
                               MessageIcon::Warning, m_window)
            != MsgOk) {
        m_outPrice->setFocus();
        return false;
    }
    // With more than one warehouse, a batch held in one outside the login's sale warehouses is
    // refused.
    if (!m_bill.singleWarehouse()
        && !RetailTill::warehouseInList(row->cabinetName, m_context.login->FSaleWarehouses)) {
        MessageService::warning(QStringLiteral("你无权对此仓库中的药品进行销售，确实要销售，请与管理员联系！"), QStringLiteral("越权警告"), m_window);
        return false;
    }
    // The idle voice restarts before the zero-price question, so it restarts even when that
    // question refuses the line.
    m_devices.startIdleWait();
    if (!askPriceWhenZero())
        return false;
    LinePriceInput input;
    input.price = m_outPrice->text();
    input.vipPrice = m_tradePrice->text();
    input.memberPrice = m_tradePrice2->text();
    input.vipTicked = m_checkTrade->isChecked();
    input.memberTicked = m_checkTrade2->isChecked();
    input.memberPriceAllowed = m_checkTrade2->isEnabled();
    input.notZk = row->notZk;
    input.lineDiscountEnabled = m_zk->isEnabled();
    input.lineDiscount = m_zk->text();
    // The bill's discount rate goes in as text, like the boxes.
    input.billDiscount = generalNumberText(m_bill.discountRate());
    std::optional<LinePrices> prices;
    // A data error, or no prices from RetailTill, adds nothing.
    if (!reportDataError(m_window, [&] { prices = RetailTill::linePrices(input); }) || !prices)
        return false;
    try {
        m_bill.addLine(*row, m_amount->text(), *prices);
    } catch (const DataError &e) {
        // The return till shows the error's own text, and the sale till a fixed message.
        MessageService::notice(m_return ? dataErrorText(e) : QStringLiteral("可能是数据结构不配，请到系统参数设置中，升级最新的数据库结构!"),
                               m_window);
        return false;
    }
    // The look-up and the line's boxes are emptied only after the line is on the bill; the
    // discount and the ticks stay for the next line.
    clearLookUp();
    clearItem();
    m_itemNo->setFocus();
    return true;
}

void TillItemEntry::clearItem()
{
    // Empties the line's boxes; the discount and the price ticks are left as they are.
    m_pyCode->clear();
    m_itemNo->clear();
    m_drugName->clear();
    m_drugSpec->clear();
    m_amount->setText(QStringLiteral("1"));
    m_outPrice->setText(QStringLiteral("0"));
    m_tradePrice->setText(QStringLiteral("0"));
    m_tradePrice2->setText(QStringLiteral("0"));
}

void TillItemEntry::clearAfterCheckout()
{
    // Unlike clearItem, this keeps the bar-code box and the special prices, and puts the cursor in
    // the bar-code box.
    m_pyCode->clear();
    m_drugName->clear();
    m_drugSpec->clear();
    m_amount->setText(QStringLiteral("1"));
    m_outPrice->setText(QStringLiteral("0"));
    m_itemNo->setFocus();
}

void TillItemEntry::resetEntryBoxes(bool keepDiscount)
{
    // Keeps the spec and the special prices; the line discount goes back to the bill's rate unless
    // keepDiscount is set.
    m_pyCode->clear();
    m_itemNo->clear();
    m_drugName->clear();
    m_amount->setText(QStringLiteral("1"));
    m_outPrice->setText(QStringLiteral("0"));
    if (!keepDiscount)
        m_zk->setText(plainNumberText(m_bill.discountRate()));
    m_itemNo->setFocus();
}

void TillItemEntry::customerChanged()
{
    // Lines are priced alike whether the card comes before or after them: a repriced line takes the
    // member's price and rate, and so does a line added after the card.
    m_checkTrade2->setChecked(m_bill.member() && m_checkTrade2->isEnabled());
    // Ticking the member price unticks the VIP price through its toggle handler, and the line
    // discount follows the customer's rate wherever it can be edited.
    if (m_zk->isEnabled())
        m_zk->setText(plainNumberText(m_bill.discountRate()));
}

void TillItemEntry::moveStockRow(int delta)
{
    if (m_stock->isEmpty())
        return;
    {
        const QScopedValueRollback<bool> placing(m_placingStockRow, true);
        // Bounded to the list, so with 3 rows on row 2 a step of +1 stays on row 2. The flag keeps
        // the row handler from taking the row, so takeStockRow below runs only once.
        m_stockGrid->setCurrentRow(qBound(0, m_stockGrid->currentRow() + delta, m_stock->recordCount() - 1));
    }
    takeStockRow();
}

void TillItemEntry::checkPriceOnLeaving(QLineEdit *box, Qt::FocusReason reason)
{
    // A message box or menu taking the focus is no leaving; an empty box counts as no price.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || box->isReadOnly() || box->text().trimmed().isEmpty()
        || boxNumber(box))
        return;
    // The message names which price was wrong, and the box is selected for the next try.
    const QString message = box == m_outPrice      ? QStringLiteral("单价输入的不是一个有效数，请重输!")
        : box == m_tradePrice                      ? QStringLiteral("批发价输入的不是一个有效数，请重输!")
                                                   : QStringLiteral("会员价输入的不是一个有效数，请重输!");
    MessageService::notice(message, m_window);
    box->setFocus();
    box->selectAll();
}

void TillItemEntry::askAmount()
{
    // The sale till starts the question from the amount in the box, while the return till starts
    // empty, and an empty answer there leaves the box unchanged.
    QString answer = m_return ? QString() : m_amount->text();
    if (inputQueryEx(QStringLiteral("请输入数量"), QStringLiteral("数 量:  "), answer) && (!m_return || !answer.trimmed().isEmpty()))
        m_amount->setText(answer.trimmed());
    if (!m_return)
        return;
    // At the return till, the cursor then goes to the price with manual Enter, and back to the
    // bar-code box otherwise.
    QLineEdit *next = m_entry.manualEnter ? m_outPrice : m_itemNo;
    next->setFocus();
}

} // namespace qwn
