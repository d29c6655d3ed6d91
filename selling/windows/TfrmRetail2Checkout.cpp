// The till's checkout: the cash panel shown, the cash confirmed and the bill posted, and the
// customer the member card chose applied to the bill.
#include "selling/TfrmRetail2.h"

#include "common/DataErrorText.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "money/Money.h"
#include "platform/devices/CustomerDisplay.h"
#include "platform/grid/DataGrid.h"
#include "platform/services/MessageService.h"
#include "selling/TillBillCommands.h"
#include "selling/TillButtonBar.h"
#include "selling/TillCashPanel.h"
#include "selling/TillDevices.h"
#include "selling/TillItemEntry.h"
#include "selling/TillMemberCard.h"
#include "selling/TillReceipts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace qwn {

// ---- cash and checkout -------------------------------------------------------------------

void TfrmRetail2::showCashPanel()
{
    PanelCash->show();
    m_items->hideStockList();
    EdtXianjin->setFocus();
    EdtXianjin->selectAll();
}

void TfrmRetail2::hideCashPanel()
{
    PanelCash->hide();
}

void TfrmRetail2::cashConfirmed()
{
    // The large labels show the cash and the change as the checkout books them, to the cent; the
    // change box holds the plain difference shown while the cash was typed.
    const bool keep = m_displayAfterCheckout;
    const std::optional<double> cash = PanelCash->typedCash();
    lFU->setText(!keep ? QStringLiteral("0.00") : cash ? money::text(*cash) : EdtXianjin->text());
    lZHAO->setText(!keep ? QStringLiteral("0.00") : cash ? money::text(RetailTill::change(*cash, PanelCash->amountDue())) : EdtZhaohuai->text());
    if (PanelCash->leaveCash())
        checkOut();
}

void TfrmRetail2::closeLookUp()
{
    hideCashPanel();
    m_items->clearLookUp();
}

bool TfrmRetail2::memberChosen() const
{
    return m_card->memberChosen();
}

void TfrmRetail2::checkOut()
{
    QLineEdit *card = m_card->cardBox();
    if (card->text() == QLatin1String("*") || card->text() == QLatin1String("-"))
        card->clear();
    if (m_bill->isEmpty()) {
        MessageService::notice(m_return ? QStringLiteral("列表为空，不能进行结帐操作！") : QStringLiteral("销售列表为空，不能进行结帐操作！"), this);
        hideCashPanel();
        EdtItemNO->setFocus();
        return;
    }
    if (!PanelCash->isVisible()) {
        showCashPanel();
        if (PanelCash->typedCash().value_or(0) == 0)
            return;
    } else {
        EdtXianjin->setFocus();
    }
    const std::optional<double> cash = PanelCash->typedCash();
    if (!cash) {
        PanelCash->leaveCash();
        return;
    }
    if (!PanelCash->cashAccepted(*cash, m_context.login->FAllowHang == 1))
        return;
    if (MessageService::box(m_return ? QStringLiteral("确定付款吗？") : QStringLiteral("确定收银吗？"), QStringLiteral("信息"),
                            MessageButtons::OkCancel, MessageIcon::Question, this)
        != MsgOk) {
        finishCheckout(false);
        return;
    }
    m_devices->checkoutConfirmed();

    // The receipt shows the bill as it stands on the screen now; the serial comes from the posting.
    RawReceipt receipt = m_receipts->compose(m_bills->doses());
    FReceiptSerial.clear();
    try {
        FReceiptSerial = m_till.checkout(checkoutInput());
    } catch (const DataError &e) {
        MessageService::error(dataErrorText(e), QStringLiteral("错误"), this);
        return;
    }
    receipt.serial = FReceiptSerial;

    // After the commit: voice, drawer, receipt. The voice speaks the cash and the change as the
    // checkout booked them, to the cent: the change box still holds the plain difference shown
    // while the cash was typed.
    m_devices->announceCheckout(money::text(*cash), money::text(RetailTill::change(*cash, PanelCash->amountDue())));
    m_devices->kickDrawerAtCheckout();
    if (m_bar->printSwitch()->isChecked())
        m_receipts->print(receipt);
    finishCheckout(true);
}

CheckoutInput TfrmRetail2::checkoutInput() const
{
    CheckoutInput input;
    input.totalBefore = EdtTotalBefore->text();
    input.discount = EdtDiscount->text();
    input.totalAfter = EdtTotalAfter->text();
    input.cash = EdtXianjin->text();
    input.payWayIndex = qMax(0, edtPayWay->currentIndex());
    if (edtPayWay->currentText() != kNoPayWay) {
        for (const QString &entry : std::as_const(FPayWayList)) {
            if (entry.section(QLatin1Char('='), 0, 0) == edtPayWay->currentText()) {
                input.payCode = entry.section(QLatin1Char('='), 1);
                break;
            }
        }
    }
    // The member's ledger row and balances belong to the member applied to the bill; a card typed
    // but never confirmed names nobody and books nothing.
    input.member = m_card->customer().CustomerID != 0;
    input.customerId = m_card->customer().CustomerID;
    input.readSerial = m_context.login->FBillAddSerial && !m_return;
    input.recordSplitSales = m_context.login->FRecordSplitSales;
    return input;
}

void TfrmRetail2::finishCheckout(bool posted)
{
    if (posted) {
        reportDataError(this, [this] { m_till.startBill(); });
        const QStringList kept = {sumCount->text(), EdtTotalBefore->text(), EdtTotalAfter->text(), EdtXianjin->text(), EdtZhaohuai->text()};
        m_receipts->posted(m_bills->doses());
        reloadLists();
        m_items->clearAfterCheckout();
        m_card->backToWalkIn();
        EdtDiscount->setText(QStringLiteral("100"));
        m_items->discount()->setText(QStringLiteral("100"));
        m_items->memberPriceSwitch()->setChecked(false);
        m_card->setWalkIn();
        if (m_displayAfterCheckout) {
            sumCount->setText(kept.at(0));
            EdtTotalBefore->setText(kept.at(1));
            EdtTotalAfter->setText(kept.at(2));
            EdtXianjin->setText(kept.at(3));
            EdtZhaohuai->setText(kept.at(4));
            LblMoney->setText(kept.at(2));
        }
    }
    edtPayWay->setCurrentIndex(0);
    hideCashPanel();
    m_bills->resetDoses();
}

// ---- member card -------------------------------------------------------------------------

void TfrmRetail2::customerApplied(bool member)
{
    EdtDiscount->setText(generalNumberText(m_card->customer().Discount));
    if (!m_bill->isEmpty())
        reportDataError(this, [&] { m_till.repriceForCustomer(member, m_card->customer().CustomerID, EdtDiscount->text()); });
    reportDataError(this, [this] { m_bill->setData(m_till.billLines()); });
    m_items->memberPriceSwitch()->setChecked(member && m_items->memberPriceSwitch()->isEnabled());
    recalcTotals();
    display(CustomerDisplay::kAmountDue, EdtTotalAfter->text());
}

} // namespace qwn
