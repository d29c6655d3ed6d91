// The till's checkout: the cash panel shown, the cash confirmed and the bill posted from its
// document, then the devices and the receipt.
#include "selling/TfrmRetail2.h"

#include "common/DataErrorText.h"
#include "common/login/LoginState.h"
#include "data/DataError.h"
#include "money/Money.h"
#include "platform/services/MessageService.h"
#include "selling/TillButtonBar.h"
#include "selling/TillCashPanel.h"
#include "selling/TillDevices.h"
#include "selling/TillItemEntry.h"
#include "selling/TillMemberCard.h"
#include "selling/TillReceipts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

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
    if (PanelCash->leaveCash())
        checkOut(true);
}

void TfrmRetail2::closeLookUp()
{
    hideCashPanel();
    m_items->clearLookUp();
}

void TfrmRetail2::checkOut()
{
    checkOut(false);
}

void TfrmRetail2::checkOut(bool showPayment)
{
    QLineEdit *card = m_card->cardBox();
    if (card->text() == QLatin1String("*") || card->text() == QLatin1String("-"))
        card->clear();
    if (m_bill.isEmpty()) {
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
    const std::optional<double> cash = m_bill.cash();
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

    // The receipt, the voice and the drawer take the bill's lines and figures as its document
    // booked them before the posting, which empties them; the serial comes from the posting.
    CheckoutReceipt receipt = m_receipts->compose();
    const QString paid = money::text(*cash);
    const QString change = money::text(m_bill.change());
    const int doses = m_bill.doses();
    const QStringList kept = {sumCount->text(), EdtTotalBefore->text(), EdtTotalAfter->text(), EdtXianjin->text(), EdtZhaohuai->text()};
    FReceiptSerial.clear();
    try {
        FReceiptSerial = m_bill.checkout(m_context.login->FBillAddSerial && !m_return, m_context.login->FRecordSplitSales);
    } catch (const DataError &e) {
        MessageService::error(dataErrorText(e), QStringLiteral("错误"), this);
        return;
    }
    receipt.raw.serial = FReceiptSerial;
    m_receipts->posted(doses);

    // After the commit: voice, drawer, receipt.
    m_devices->announceCheckout(paid, change);
    m_devices->kickDrawerAtCheckout();
    if (m_bar->printSwitch()->isChecked())
        m_receipts->print(receipt);
    // The cash panel goes before the focus leaves the cash box: leaving it would work out a change
    // against the next, empty bill and show the whole cash on the customer display as change.
    hideCashPanel();
    m_items->clearAfterCheckout();
    // With the setting, the figures of the bill paid stay in sight while the next one is empty.
    if (m_displayAfterCheckout) {
        sumCount->setText(kept.at(0));
        EdtTotalBefore->setText(kept.at(1));
        EdtTotalAfter->setText(kept.at(2));
        EdtXianjin->setText(kept.at(3));
        EdtZhaohuai->setText(kept.at(4));
        LblMoney->setText(kept.at(2));
    }
    // The large labels show the payment of the bill paid; a cash refused or a checkout cancelled
    // pays nothing and leaves them as they were.
    if (showPayment) {
        lFU->setText(m_displayAfterCheckout ? paid : QStringLiteral("0.00"));
        lZHAO->setText(m_displayAfterCheckout ? change : QStringLiteral("0.00"));
    }
    finishCheckout(true);
}

void TfrmRetail2::finishCheckout(bool posted)
{
    if (!posted)
        m_bill.setPayWay(0);
    hideCashPanel();
    m_bill.resetDoses();
}

} // namespace qwn
