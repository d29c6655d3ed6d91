// The till's checkout: the cash panel shown, the cash confirmed and the bill posted, and the
// member card that chooses the customer.
#include "selling/TfrmRetail2.h"

#include "common/DataErrorText.h"
#include "common/IniFile.h"
#include "common/ServerTime.h"
#include "common/WorkstationSettings.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/InputQuery.h"
#include "common/widgets/TPasswordDlg.h"
#include "common/widgets/TfrmWaitForm.h"
#include "data/ClientDataSet.h"
#include "data/NumberText.h"
#include "data/SocketConnection.h"
#include "money/Money.h"
#include "platform/devices/CustomerDisplay.h"
#include "platform/devices/ReceiptDevice.h"
#include "platform/devices/VoiceCompanion.h"
#include "platform/grid/DataGrid.h"
#include "os/AppPath.h"
#include "os/ShellOpen.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDesigner.h"
#include "platform/services/MessageService.h"
#include "selling/BatchPick.h"
#include "selling/ReturnTill.h"
#include "selling/TfrmChuFang.h"
#include "selling/TfrmGuadan.h"
#include "selling/SplitSaleTab.h"
#include "selling/SplittingTab.h"
#include "selling/Tfrmshopingsele.h"
#include "selling/TillCashPanel.h"
#include "selling/TillItemEntry.h"
#include "selling/TillSaleKeys.h"
#include "selling/TillWidgets.h"

#include <QKeyEvent>
#include <QThread>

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
    const bool keep = m_displayAfterCheckout;
    lFU->setText(keep ? EdtXianjin->text() : QStringLiteral("0.00"));
    lZHAO->setText(keep ? EdtZhaohuai->text() : QStringLiteral("0.00"));
    if (PanelCash->leaveCash())
        EdtCheckOutClick();
}

void TfrmRetail2::closeLookUp()
{
    hideCashPanel();
    m_items->clearLookUp();
}

bool TfrmRetail2::memberChosen() const
{
    return !(CbxCustomer->currentText() == kWalkIn || CbxCustomer->currentText().isEmpty());
}

void TfrmRetail2::cashEntered()
{
    PleaseWaitTimer->stop();
    if (tillSetting("System", "VoicePlay") == QLatin1String("True")) {
        storeTillSetting("system", "MoneyPlay", EdtTotalAfter->text());
        voice(int(VoiceMessage::AmountDue));
    }
}

void TfrmRetail2::EdtCheckOutClick()
{
    if (Edit6->text() == QLatin1String("*") || Edit6->text() == QLatin1String("-"))
        Edit6->clear();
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
    PleaseWaitTimer->stop();
    m_idleCounter = FIdleTicks.value_or(0);

    // The receipt shows the bill as it stands on the screen now; the serial comes from the posting.
    RawReceipt receipt = composeReceipt();
    FReceiptSerial.clear();
    try {
        FReceiptSerial = m_till.checkout(checkoutInput());
    } catch (const DataError &e) {
        MessageService::error(dataErrorText(e), QStringLiteral("错误"), this);
        return;
    }
    receipt.serial = FReceiptSerial;

    // After the commit: voice, drawer, receipt.
    if (tillSetting("System", "VoicePlay") == QLatin1String("True")) {
        // The cash and the change as the checkout booked them, to the cent: the change box still
        // holds the plain difference shown while the cash was typed.
        storeTillSetting("system", "CashMoneyPlay", money::text(*cash));
        storeTillSetting("system", "ReturnMoneyPlay", money::text(RetailTill::change(*cash, PanelCash->amountDue())));
        voice(int(VoiceMessage::CheckedOut));
    }
    if (m_cashBox == QLatin1String("1")) {
        kickDrawer();
        QThread::msleep(100);
    }
    if (CheckBox1->isChecked())
        printReceipt(receipt);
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
    input.member = gCurCustomer.CustomerID != 0;
    input.customerId = gCurCustomer.CustomerID;
    input.readSerial = m_context.login->FBillAddSerial && !m_return;
    input.recordSplitSales = m_context.login->FRecordSplitSales;
    return input;
}

void TfrmRetail2::finishCheckout(bool posted)
{
    if (posted) {
        reportDataError(this, [this] { m_till.startBill(); });
        const QStringList kept = {sumCount->text(), EdtTotalBefore->text(), EdtTotalAfter->text(), EdtXianjin->text(), EdtZhaohuai->text()};
        FLastDoses = FDoses;
        reloadLists();
        m_items->clearAfterCheckout();
        Edit6->clear();
        CbxCustomer->setCurrentIndex(CbxCustomer->findText(kWalkIn));
        EdtDiscount->setText(QStringLiteral("100"));
        m_items->discount()->setText(QStringLiteral("100"));
        m_items->memberPriceSwitch()->setChecked(false);
        setWalkIn();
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
    FDoses = 1;
}

// ---- member card -------------------------------------------------------------------------

void TfrmRetail2::setWalkIn()
{
    gCurCustomer = CustomerData();
    FMemberPoints = 0;
    FMemberCountPoint = 0;
    FMemberConsume = 0;
}

void TfrmRetail2::cardEntered()
{
    if (m_return)
        return;
    if (gAnyReadCard && !m_bill->isEmpty()) {
        MessageService::information(QStringLiteral("表中已有数据，不能再刷卡!"), QStringLiteral("提示"), this);
        EdtItemNO->setFocus();
        return;
    }
    if (gCardReaderOn) {
        m_cardTicks = 0;
        Timer_CarWay->start();
    }
}

void TfrmRetail2::cardTimerTick()
{
    if (!Edit6->hasFocus() || !gCardReaderOn)
        return;
    if (Edit6->text().isEmpty()) {
        CbxCustomer->setCurrentIndex(CbxCustomer->findText(kWalkIn));
        return;
    }
    if (++m_cardTicks >= gCardReadDelay) {
        Edit6->clear();
        CbxCustomer->setCurrentIndex(CbxCustomer->findText(kWalkIn));
        CbxCustomerChange();
        EdtItemNO->setFocus();
        EdtItemNO->selectAll();
    }
}

void TfrmRetail2::refuseCard(const QString &message)
{
    MessageService::box(message, QStringLiteral("提示"), MessageButtons::Ok, MessageIcon::Warning, this);
    Edit6->clear();
    CbxCustomer->setCurrentIndex(CbxCustomer->findText(kWalkIn));
    CbxCustomerChange();
    Edit6->setFocus();
}

void TfrmRetail2::cardKey(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control && gCardReaderOn) {
        refuseCard(QStringLiteral("查无此会员卡!"));
        return;
    }
    const QString prefix = gCardPrefix.trimmed();
    const QString text = Edit6->text().trimmed();
    if (text.size() <= prefix.size()) {
        refuseCard(QStringLiteral("查无此会员卡!"));
        return;
    }
    const QString card = text.mid(prefix.size());
    Edit6->setText(card);
    // A disabled card is refused there already; say it once, and let the refusal make the bill a
    // walk-in bill again (a member applied before leaves the lines at member prices otherwise).
    if (!CbxCustomerChange()) {
        CbxCustomerChange();
        Edit6->setFocus();
        return;
    }
    if (card.isEmpty())
        return;
    ResultSet row;
    if (!reportDataError(this, [&] { row = m_till.memberByCard(card); }))
        return;
    if (row.rowCount() == 0) {
        refuseCard(QStringLiteral("此会员卡号不能使用!"));
        return;
    }
    if (row.value(0, QStringLiteral("Useable")).toString().trimmed() != QLatin1String("1")) {
        refuseCard(QStringLiteral("此会员卡未启用或被禁用!"));
        return;
    }
    FMemberPoints = row.value(0, QStringLiteral("ConsumePoint")).toInt();
    FMemberCountPoint = row.value(0, QStringLiteral("CountPoint")).toInt();
    FMemberConsume = row.value(0, QStringLiteral("Consume")).toDouble();
    EdtItemNO->setFocus();
    EdtItemNO->selectAll();
}

bool TfrmRetail2::CbxCustomerChange()
{
    CbxCustomer->setToolTip(CbxCustomer->currentText().trimmed());
    const QString card = Edit6->text().trimmed();
    bool refusedDisabled = false;
    reportDataError(this, [&] {
        if (card.isEmpty()) {
            setWalkIn();
            return;
        }
        const ResultSet row = m_till.memberByCard(card);
        if (row.rowCount() == 0) {
            Edit6->clear();
            CbxCustomer->setCurrentIndex(CbxCustomer->findText(kWalkIn));
            setWalkIn();
        } else if (row.value(0, QStringLiteral("Useable")).toString().trimmed() != QLatin1String("1")) {
            refusedDisabled = true;
        } else {
            FMemberPoints = row.value(0, QStringLiteral("ConsumePoint")).toInt();
            FMemberCountPoint = row.value(0, QStringLiteral("CountPoint")).toInt();
            FMemberConsume = row.value(0, QStringLiteral("Consume")).toDouble();
            gCurCustomer = {row.value(0, QStringLiteral("Customer_ID")).toInt(), row.value(0, QStringLiteral("InsureID")).toString().trimmed(),
                            row.value(0, QStringLiteral("Name")).toString().trimmed(),
                            row.value(0, QStringLiteral("DisCount")).toDouble()};
            const QSignalBlocker block(CbxCustomer);
            if (CbxCustomer->count() < 2)
                CbxCustomer->addItem(gCurCustomer.Name);
            else
                CbxCustomer->setItemText(1, gCurCustomer.Name);
            CbxCustomer->setCurrentIndex(1);
        }
    });
    if (refusedDisabled) {
        MessageService::information(QStringLiteral("此会员卡未启用或被禁用!"), QStringLiteral("提示"), this);
        Edit6->clear();
        CbxCustomer->setCurrentIndex(CbxCustomer->findText(kWalkIn));
        setWalkIn();
        return false;
    }
    EdtDiscount->setText(generalNumberText(gCurCustomer.Discount));
    const bool member = !walkInChosen();
    if (!m_bill->isEmpty())
        reportDataError(this, [&] { m_till.repriceForCustomer(member, gCurCustomer.CustomerID, EdtDiscount->text()); });
    reportDataError(this, [this] { m_bill->setData(m_till.billLines()); });
    m_items->memberPriceSwitch()->setChecked(member && m_items->memberPriceSwitch()->isEnabled());
    recalcTotals();
    display(CustomerDisplay::kAmountDue, EdtTotalAfter->text());
    EdtItemNO->setFocus();
    EdtItemNO->selectAll();
    return true;
}

bool TfrmRetail2::walkInChosen() const
{
    return CbxCustomer->currentText() == kWalkIn;
}

} // namespace qwn
