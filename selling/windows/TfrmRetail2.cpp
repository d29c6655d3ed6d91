/*
 * Builds the retail till, as a sale or a return till, around one TillBill that every part shares.
 * It also routes the window's keys and focus changes to those parts, and handles showing, tab
 * changes and closing. Construction order matters: readCreateSettings creates the devices that the
 * item entry needs, and buildTimers creates Timer1 before buildSaleTab hands it to the bill
 * commands. The split tabs are created before buildSaleTab, because the button bar and the list
 * colours reach into them. The tabs end up at index 0 for the sale, 1 for split sale, 2 for
 * splitting and 3 for the lock screen, and the index checks below rely on that order.
 */
#include "selling/TfrmRetail2.h"

#include "common/DataErrorText.h"
#include "common/IniFile.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/SocketConnection.h"
#include "money/Money.h"
#include "platform/devices/CustomerDisplay.h"
#include "platform/grid/DataGrid.h"
#include "platform/services/MessageService.h"
#include "selling/ReturnTill.h"
#include "selling/SplitSaleTab.h"
#include "selling/SplittingTab.h"
#include "selling/TillBillCommands.h"
#include "selling/TillButtonBar.h"
#include "selling/TillCashPanel.h"
#include "selling/TillDevices.h"
#include "selling/TillItemEntry.h"
#include "selling/TillMemberCard.h"
#include "selling/TillReceipts.h"
#include "selling/TillSaleKeys.h"
#include "selling/TillWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qwn {

// The public constructor always opens a sale till; only the protected one can choose the return
// kind.
TfrmRetail2::TfrmRetail2(const WindowContext &context, QWidget *parent) : TfrmRetail2(context, TillKind::Sale, parent)
{
}

// The initialisers follow the header's member order (m_return before m_tillOwner, m_tillOwner
// before m_till). Reordering those members would make m_tillOwner read an unset m_return, or bind
// m_till to an empty pointer.
TfrmRetail2::TfrmRetail2(const WindowContext &context, TillKind kind, QWidget *parent)
    : TMDIChild(parent),
      m_context(context),
      m_return(kind == TillKind::Return),
      m_tillOwner(m_return ? std::make_unique<ReturnTill>(*context.connection, context.login->FUserID)
                           : std::make_unique<RetailTill>(*context.connection, context.login->FUserID)),
      m_till(*m_tillOwner),
      m_split(m_till, *context.connection),
      m_bill(m_till, m_split)
{
    setObjectName(m_return ? QStringLiteral("frmReturnRetail2") : QStringLiteral("frmRetail2"));
    setWindowTitle(m_return ? QStringLiteral("药品零售退货管理(Pos)") : QStringLiteral("药品零售管理(Pos)"));
    m_stock = new ClientDataSet(this);

    buildTimers();
    readCreateSettings();
    // Created after readCreateSettings, so it gets the devices and the entry settings just read,
    // including the forced selectType of 1 for returns.
    m_items = std::make_unique<TillItemEntry>(m_bill, m_context, static_cast<TillActions &>(*this), *m_devices, m_stock, m_entry, m_return,
                                              m_selectType, m_likePrefix, this);
    PageControl1 = named<QTabWidget>("PageControl1", this);
    // Added first, so the sale page is index 0 and the split tabs become 1 and 2.
    QWidget *salePage = addPage(PageControl1, "TabSheet1", m_return ? QStringLiteral("药品零售退货") : QStringLiteral("药品零售"));
    // The split tabs first: the sale tab's settings reach their print box and lists too.
    m_splitSale = new SplitSaleTab(m_split, m_bill, *context.login, *this, *m_devices, m_entry, m_expiry, PageControl1);
    PageControl1->addTab(m_splitSale, QStringLiteral("拆零销售"));
    m_splitting = new SplittingTab(m_split, *context.connection, m_expiry, PageControl1);
    PageControl1->addTab(m_splitting, QStringLiteral("药品拆零"));
    buildSaleTab(salePage);
    // Added last, so the lock page is index 3.
    m_bills->buildLockPage(addPage(PageControl1, "TabSheet4", QStringLiteral("锁屏")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(PageControl1);

    // The customer display, shared with the other selling windows while one holds it.
    m_devices->openDisplay();
    // The lock tab until the window is shown: its first tick brings the sale tab with its lists.
    PageControl1->setCurrentIndex(3);
    // m_expiry.openedAt feeds the stock list's expiry colours; for the return till its date also
    // becomes the opening day.
    reportDataError(this, [this] { m_expiry.openedAt = serverNow(*m_context.connection); });
    if (m_return)
        static_cast<ReturnTill &>(m_till).setOpenedOn(m_expiry.openedAt.date());
    m_bar->drawerButton()->setEnabled(m_devices->drawerByHand());
    // The bill's number, reserved now because its lines carry it before posting.
    reportDataError(this, [this] { m_bill.startNew(); });
    m_items->applyPriceRights();
    m_splitSale->priceBox()->setReadOnly(!m_context.login->FMayChangeSalePrice);
    // A failed warehouse set-up marks the till refused, and showEvent then tells the user and
    // closes it.
    m_refused = !m_items->setUpWarehouses();
    if (m_return)
        shapeAsReturnTill();
    else if (m_selectType == 2) {
        m_items->pyCode()->hide();
        m_items->pyLabel()->hide();
    }
    PanelCash->specialRows()->setVisible(m_context.login->FBillPrintTotals && !m_return);
    // Timer2 runs from here until closeEvent stops it, calling followStockPanel every 100 ms.
    Timer2->start();

    // findChildren takes a snapshot, so only widgets built by now get the filter. This loop must
    // stay after all the building.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmRetail2::PageControl1Change);
    connect(&m_bill, &TillBill::linesChanged, this, &TfrmRetail2::linesChanged);
    // Another bill open: what was looked up for the last one is put away.
    connect(&m_bill, &TillBill::billReplaced, this, [this] {
        m_items->clearLookUp();
        m_splitSale->clearLookUp();
        m_splitting->clearLookUp();
    });
    // From here on, PageControl1Change does its work instead of returning at once.
    m_built = true;
}

// The timers, off: the tab timer brings the sale tab back, the panel timer follows the stock list.
void TfrmRetail2::buildTimers()
{
    Timer1 = named<QTimer>("Timer1", this);
    Timer1->setInterval(100);
    Timer2 = named<QTimer>("Timer2", this);
    Timer2->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] {
        // Stopped on its first tick, so each start() gives exactly one switch to the sale tab.
        Timer1->stop();
        // The tab timer only brings the sale tab back (from the lock tab): no tab change runs.
        {
            const QSignalBlocker quiet(PageControl1);
            PageControl1->setCurrentIndex(0);
        }
        // Called directly because the signal was blocked. With index 0 current, this reloads the
        // bill rather than the splitting pools.
        reloadLists();
        EdtItemNO->setFocus();
    });
    connect(Timer2, &QTimer::timeout, this, [this] { m_items->followStockPanel(); });
}

TfrmRetail2::~TfrmRetail2() = default;

void TfrmRetail2::readCreateSettings()
{
    // The workstation's devices and receipt texts as the main window read them at start-up.
    const WorkstationSettings settings =
        m_context.settings ? *m_context.settings : WorkstationSettings::load(IniFile(iniFileName()));
    m_receiptDevice = settings.gReceiptDevice;
    m_receiptLayout.feedLines = settings.gReceiptFeedLines;
    m_rowOut = settings.gRowOut;
    m_receiptLayout.printMemberInfo = settings.gPrintMemberInfo;
    m_receiptLayout.footers = {settings.FReceiptFooter1, settings.FReceiptFooter2, settings.FReceiptFooter3};
    m_devices = std::make_unique<TillDevices>(settings, this);
    m_selectType = settings.gSelectType;
    m_likePrefix = settings.gLikePrefix;
    // Left empty when the text is not a whole number, and then no batch is marked near expiry.
    m_expiry.warnDays = wholeNumber(settings.gWarnDays);
    // The return till always deletes a removed line and looks batches up in its own boxes.
    FRemoveAsNegativeLine = !m_return && tillSetting("system", "SaleDelSaleRec") == QLatin1String("1");
    if (m_return)
        m_selectType = 1;
    const std::optional<int> decimals = wholeNumber(tillSetting("System", "djjedot"));
    // For example "3" gives 3 decimals, while "5", "1" or an unreadable value gives 2.
    m_receiptLayout.priceDecimals = decimals && *decimals >= 2 && *decimals <= 4 ? *decimals : 2;
}

void TfrmRetail2::showEvent(QShowEvent *event)
{
    TMDIChild::showEvent(event);
    if (m_refused) {
        // Without a sale warehouse the till cannot sell: say so and close.
        if (m_closing)
            return;
        m_closing = true;
        // Deferred with a zero timeout, so the box appears after the show has finished, not inside
        // it. m_closing also stops closeEvent from asking about the bill.
        QTimer::singleShot(0, this, [this] {
            MessageService::box(QStringLiteral("你无权销售产品,或请管理员给你分配销售权限!"), QString(), MessageButtons::Ok,
                                MessageIcon::None, this);
            close();
        });
        return;
    }
    static const char *shownKey = "tillShown";
    // The flag lives on the object, so the loading below runs only on the window's first show.
    if (property(shownKey).toBool())
        return;
    setProperty(shownKey, true);
    reportDataError(this, [this] {
        WaitWindowScope wait(QStringLiteral("正在加载数据......"));
        reloadLists();
        m_receipts->readLineHeight();
        m_devices->readIdleTicks();
        // About 100 ms later the timer leaves the lock tab for the sale tab.
        Timer1->start();
        m_devices->startVoiceCompanion();
        m_card->resetCustomers();
        // The return till skips pay ways, the reader settings and the cabinets; it takes the last
        // reader settings instead.
        if (m_return) {
            m_card->takeLastReaderSettings();
            m_bill.backToWalkIn();
            return;
        }
        m_bill.setUpPayWays();
        PanelCash->fillPayWays();
        m_card->readReaderSettings();
        m_splitting->fillCabinets();
        m_bill.backToWalkIn();
    });
}

// ---- tabs ---------------------------------------------------------------------------------

void TfrmRetail2::PageControl1Change(int index)
{
    if (!m_built)
        return;
    {
        WaitWindowScope wait(QStringLiteral("正在加载数据......"));
        reloadLists();
    }
    if (index == 0) {
        m_items->clearItem();
        // The bar's print switch and the split tab's print switch are copied across on each switch
        // between tabs 0 and 1, so both keep the same state.
        m_bar->printSwitch()->setChecked(m_splitSale->printSwitch()->isChecked());
        hideCashPanel();
    } else if (index == 1) {
        m_splitSale->printSwitch()->setChecked(m_bar->printSwitch()->isChecked());
        m_splitSale->enter();
    }
}

DataGrid *TfrmRetail2::currentBillGrid() const
{
    // Only the split-sale tab has its own bill grid; every other tab uses DBGridBill.
    return PageControl1->currentIndex() == 1 ? m_splitSale->billGrid() : DBGridBill;
}

void TfrmRetail2::backToSale()
{
    PageControl1->setCurrentIndex(0);
    EdtItemNO->setFocus();
}

void TfrmRetail2::showSplitSale()
{
    PageControl1->setCurrentIndex(1);
}

// ---- the bill -----------------------------------------------------------------------------

void TfrmRetail2::linesChanged()
{
    const BillTotals &totals = m_bill.totals();
    DBGridBill->setCurrentRow(m_bill.lineCount() - 1);
    m_splitSale->showLastLine();
    sumCount->setText(money::text(totals.itemCount));
    LblMoney->setText(money::text(totals.totalAfter));
    // The payment shown was the last bill's: the bill on screen is no longer the one paid.
    lFU->setText(QStringLiteral("0.00"));
    lZHAO->setText(QStringLiteral("0.00"));
    // The customer display is left alone when the bill is empty.
    if (!m_bill.isEmpty())
        m_devices->display(CustomerDisplay::kAmountDue, money::text(totals.totalAfter));
}

void TfrmRetail2::reloadLists()
{
    m_items->clearLookUp();
    m_splitSale->clearLookUp();
    m_splitting->clearLookUp();
    // The splitting tab reloads its pools; every other tab reloads the bill.
    if (PageControl1->currentIndex() == 2)
        m_splitting->reloadPools();
    else
        reportDataError(this, [this] { m_bill.reload(); });
}

void TfrmRetail2::moveBillLine(int delta)
{
    if (m_bill.isEmpty())
        return;
    // Clamped to the bill: for example, with 5 lines, row 4 and a delta of +1, qBound(0, 5, 4)
    // keeps the last row.
    DBGridBill->setCurrentRow(qBound(0, DBGridBill->currentRow() + delta, m_bill.lineCount() - 1));
}

void TfrmRetail2::removeBillLine()
{
    if (!m_bill.isEmpty()) {
        // The row comes from whichever tab's grid is current, clamped to the bill's lines.
        const int row = qBound(0, currentBillGrid()->currentRow(), m_bill.lineCount() - 1);
        const QString name = m_bill.rows().value(row, QStringLiteral("DrugName")).toString().trimmed();
        if (MessageService::box(QStringLiteral("你真的要删除[") + name + QStringLiteral("]吗？"), QStringLiteral("警告"),
                                MessageButtons::OkCancel, MessageIcon::Warning, this)
            == MsgOk)
            reportDataError(this, [&] { m_bill.removeLine(row, FRemoveAsNegativeLine); });
    }
    // Runs whether the line was removed, the user cancelled or the bill was empty, so the current
    // tab's boxes are always refreshed.
    if (PageControl1->currentIndex() == 1) {
        m_splitSale->lineRemoved();
        return;
    }
    m_items->resetEntryBoxes();
}

void TfrmRetail2::dropBill()
{
    if (!m_bill.isEmpty()
        && MessageService::box(QStringLiteral("你真的要取消本销售单吗？"), QStringLiteral("警告"), MessageButtons::OkCancel,
                               MessageIcon::Warning, this)
            == MsgOk) {
        reportDataError(this, [this] { m_bill.startNew(); });
        m_items->resetEntryBoxes(false);
    }
    // Runs even when the bill was empty or the user cancelled.
    m_bill.resetDoses();
}

// ---- keys --------------------------------------------------------------------------------

bool TfrmRetail2::eventFilter(QObject *watched, QEvent *event)
{
    // The keys of the focused control on the sale tab and on the split-sale tab.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && PageControl1
        && (PageControl1->currentIndex() == 0 || PageControl1->currentIndex() == 1) && watched == QApplication::focusWidget()
        && isAncestorOf(QApplication::focusWidget())) {
        // Key events are handled only for the focused widget inside this window while tab 0 or 1
        // is current.
        auto *key = static_cast<QKeyEvent *>(event);
        auto *focus = static_cast<QWidget *>(watched);
        const bool sale = PageControl1->currentIndex() == 0;
        if (event->type() == QEvent::KeyPress)
            return sale ? m_keys->keyPress(focus, key) : m_splitSale->keyPress(focus, key);
        if (sale)
            m_keys->keyRelease(focus, key);
        else
            m_splitSale->keyRelease(focus, key);
        // Key releases are never swallowed.
        return false;
    }
    // The splitting tab sees each remaining event first and may take it before any focus handling
    // below.
    if (m_splitting->filterKey(watched, event))
        return true;
    // No leave handling runs while the window is closing, so closing does not trigger box checks.
    if (event->type() == QEvent::FocusOut && !m_closing) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // A message box or menu taking the focus is no leaving.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            m_splitSale->boxLeft(watched);
            m_splitting->boxLeft(watched);
        }
    }
    if (event->type() == QEvent::FocusIn)
        m_splitSale->boxEntered(watched);
    // An else-if chain, so each event triggers at most one of these actions.
    if (watched == m_card->cardBox() && event->type() == QEvent::FocusIn)
        m_card->entered();
    else if (watched == m_card->cardBox() && event->type() == QEvent::FocusOut)
        m_card->left();
    else if (watched == EdtXianjin && event->type() == QEvent::FocusIn)
        m_devices->announceAmountDue(money::text(m_bill.totals().totalAfter));
    else if (watched == EdtXianjin && event->type() == QEvent::FocusOut && PanelCash->isVisible())
        PanelCash->leaveCash();
    else if ((watched == m_items->amount() || watched == m_items->outPrice()) && event->type() == QEvent::FocusIn)
        m_items->updatePriceEditable();
    else if ((watched == m_items->outPrice() || watched == m_items->tradePrice() || watched == m_items->tradePrice2())
             && event->type() == QEvent::FocusOut) {
        // Skipped while closing, so the price check never runs as boxes lose focus during
        // shutdown.
        if (!m_closing)
            m_items->checkPriceOnLeaving(static_cast<QLineEdit *>(watched), static_cast<QFocusEvent *>(event)->reason());
    }
    return TMDIChild::eventFilter(watched, event);
}

// ---- closing -----------------------------------------------------------------------------

void TfrmRetail2::closeEvent(QCloseEvent *event)
{
    // The return till closes without a question; an unpaid return bill's lines stay where they are.
    if (!m_closing && !m_return && !m_bill.isEmpty()
        && MessageService::box(QStringLiteral("销售一列表中有数据,退出后,放弃本销售单并且将保存到临时库中,确定退出吗?"), QStringLiteral("提示"),
                               MessageButtons::OkCancel, MessageIcon::Question, this)
            != MsgOk) {
        event->ignore();
        return;
    }
    // Set before the devices close, so focus-out events raised during shutdown are ignored.
    m_closing = true;
    m_devices->close();
    Timer2->stop();
    TMDIChild::closeEvent(event);
}

} // namespace qwn
