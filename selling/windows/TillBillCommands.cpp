/*
 * Carries out the till's commands on the open bill apart from line edits. Each command asks its
 * question or opens its dialog with the window as parent, then runs the data work on TillBill
 * inside reportDataError. Two pieces of state outlive a single call: the held-bill list's number
 * and taken flag are copied into members after the list closes, and the lock dialog is created on
 * first use and then kept.
 */
#include "selling/TillBillCommands.h"

#include "common/DataErrorText.h"
#include "common/login/LoginState.h"
#include "common/widgets/FormKit.h"
#include "common/widgets/InputQuery.h"
#include "common/widgets/TPasswordDlg.h"
#include "common/widgets/WindowContext.h"
#include "data/SocketConnection.h"
#include "platform/services/MessageService.h"
#include "selling/TfrmChuFang.h"
#include "selling/TfrmGuadan.h"
#include "selling/TillActions.h"
#include "selling/TillBill.h"
#include "selling/TillWidgets.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qwn {

TillBillCommands::TillBillCommands(TillBill &bill, const WindowContext &context, TillActions &actions, QLineEdit *barCode,
                                   QTimer *tabTimer, QWidget *window)
    : m_bill(bill), m_context(context), m_actions(actions), m_barCode(barCode), m_tabTimer(tabTimer), m_window(window)
{
}

void TillBillCommands::buildLockPage(QWidget *page)
{
    auto *lockButton = namedButton(QStringLiteral("←点击这里锁屏"), "SpeedButton1", page);
    connect(lockButton, &QPushButton::clicked, this, &TillBillCommands::lockScreen);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(lockButton, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch();
}

void TillBillCommands::holdBill()
{
    if (m_bill.isEmpty()) {
        MessageService::notice(QStringLiteral("销售列表为空，不能进行挂单操作！"), m_window);
        return;
    }
    if (MessageService::box(QStringLiteral("确定要将此单挂起？"), QStringLiteral("信息"), MessageButtons::OkCancel, MessageIcon::Question,
                            m_window)
        != MsgOk)
        return;
    reportDataError(m_window, [this] { m_bill.hold(); });
}

void TillBillCommands::takeHeldBill()
{
    // After the list closes, its bill number and taken flag are read from it.
    m_heldBillUser = m_context.login->FUserID;
    TfrmGuadan dialog(m_bill.till(), m_heldBillUser, m_window);
    dialog.exec();
    m_heldBillNo = dialog.FHeldBillNo;
    m_heldBillTaken = dialog.FHeldBillTaken;
    reportDataError(m_window, [this] {
        // Only a taken flag of 1 brings that held bill back; any other outcome reloads the current
        // bill.
        if (m_heldBillTaken == 1)
            m_bill.takeBack(m_heldBillNo);
        else
            m_bill.reload();
    });
    m_barCode->setFocus();
}

void TillBillCommands::registerPrescription()
{
    TfrmChuFang dialog(*m_context.connection, m_window);
    // When the dialog cannot be prepared for this bill number, nothing is shown and the focus is
    // not moved.
    if (!dialog.prepareForSale(m_bill.billNo()))
        return;
    dialog.setContentFromBill(m_bill.rows());
    dialog.exec();
    m_barCode->setFocus();
    // A registration saved goes with the bill: the checkout follows at once.
    if (dialog.FSaveResult == 1)
        m_actions.checkOut();
}

void TillBillCommands::askDoses()
{
    QString answer;
    // A cancelled dialog, a blank answer or an empty bill ends without a message; only a whole
    // number of at least 1 reaches setDoses, so an answer of "0" gets the notice.
    if (!inputQueryEx(QStringLiteral("请输入帖数"), QStringLiteral("数 量:  "), answer) || answer.trimmed().isEmpty() || m_bill.isEmpty())
        return;
    const std::optional<int> doses = wholeNumber(answer);
    if (!doses || *doses < 1) {
        MessageService::notice(QStringLiteral("数量输入的不是一个有效数量(整数)，请重输！"), m_window);
        return;
    }
    QString shortName;
    if (!reportDataError(m_window, [&] { shortName = m_bill.setDoses(*doses); }))
        return;
    // A non-empty short name returned by setDoses names the batch that lacks stock for the doses;
    // an empty name gives no notice.
    if (!shortName.isEmpty())
        MessageService::notice(shortName + QStringLiteral("这批药品已不足销售!"), m_window);
}

void TillBillCommands::lockScreen()
{
    // The dialog's unlocked signal restarts the tab timer, which brings the sale tab back.
    if (!m_lock) {
        m_lock = new TPasswordDlg(m_window);
        connect(m_lock, &TPasswordDlg::unlocked, m_tabTimer, qOverload<>(&QTimer::start));
    }
    m_lock->lockFor(m_context.login->FUserID);
    m_lock->exec();
}

void TillBillCommands::handOver()
{
    if (!m_context.owner)
        return;
    // The handover action is found by its text among the owner's actions and is triggered only
    // while it is enabled; if none matches, nothing happens.
    for (QAction *action : m_context.owner->findChildren<QAction *>()) {
        if (action->text() == QStringLiteral("收银员交班") && action->isEnabled()) {
            action->trigger();
            return;
        }
    }
}

} // namespace qwn
