/*
 * Builds the cash panel as a grid of captioned boxes and keeps it in step with TillBill through
 * the bill's signals: a change of lines refreshes the totals, a customer change rewrites the
 * discount, and a pay-way change moves the combo box. The cash box alone feeds back, passing each
 * edit to the customer display and to the bill as it is typed. leaveCash and cashAccepted judge
 * the typed cash, the latter through RetailTill, and refuse it with the box selected.
 */
#include "selling/TillCashPanel.h"

#include "common/widgets/FormKit.h"
#include "data/NumberText.h"
#include "money/Money.h"
#include "platform/devices/CustomerDisplay.h"
#include "platform/services/MessageService.h"
#include "selling/TillBill.h"
#include "selling/TillDevices.h"
#include "selling/TillWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace qwn {

TillCashPanel::TillCashPanel(TillBill &bill, TillDevices &devices, bool returnTill, QWidget *parent)
    : QGroupBox(parent), m_bill(bill), m_devices(devices)
{
    setObjectName(QStringLiteral("PanelCash"));
    auto *grid = new QGridLayout(this);
    auto *title = new QLabel(QStringLiteral(" 收银"), this);
    auto *close = namedButton(QStringLiteral("□"), "SpeedButtonCloseCash", this);
    connect(close, &QPushButton::clicked, this, &TillCashPanel::closeClicked);
    m_discount = figure("EdtDiscount", QStringLiteral("100"));
    m_totalBefore = figure("EdtTotalBefore");
    m_totalAfter = figure("EdtTotalAfter");
    m_cash = tillEntryBox("EdtXianjin", this, QStringLiteral("0"));
    // Digits, ".", "-" and Backspace only.
    m_cash->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), m_cash));
    // Each edit goes to the display as typed, even one that is no number. The bill then receives
    // nullopt for text such as 1.2.3 or a lone minus sign, which the validator lets through.
    connect(m_cash, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_devices.display(CustomerDisplay::kCash, text);
        m_bill.setCash(typedNumber(text));
    });
    m_change = figure("EdtZhaohuai");
    m_payWay = named<QComboBox>("edtPayWay", this);
    // Index changes go to the bill whether they come from the cashier or from code; fillPayWays
    // blocks them while it refills.
    connect(m_payWay, &QComboBox::currentIndexChanged, &m_bill, &TillBill::setPayWay);
    // activated comes only from the cashier's choice, after which the cash box is selected for the
    // amount.
    connect(m_payWay, &QComboBox::activated, this, [this] {
        m_cash->setFocus();
        m_cash->selectAll();
    });
    m_specialTotal = figure("edtTj");
    m_ordinaryTotal = figure("edtFTj");
    int row = 0;
    grid->addWidget(title, row, 0);
    grid->addWidget(close, row++, 1, Qt::AlignRight);
    // Puts a caption and its widget on the next row and returns the caption; row is captured by
    // reference and advances with each call.
    auto add = [&](const QString &label, QWidget *w) {
        auto *caption = new QLabel(label, this);
        grid->addWidget(caption, row, 0);
        grid->addWidget(w, row++, 1);
        return caption;
    };
    add(returnTill ? QStringLiteral("折扣率") : QStringLiteral("折 扣 率"), m_discount);
    add(QStringLiteral("折前金额"), m_totalBefore);
    add(QStringLiteral("折后金额"), m_totalAfter);
    add(returnTill ? QStringLiteral("付款") : QStringLiteral("收取现金"), m_cash);
    add(returnTill ? QStringLiteral("找零") : QStringLiteral("找    还"), m_change);
    m_saleOnly << add(QStringLiteral("付款方式"), m_payWay) << m_payWay;
    m_specialRows = new QWidget(this);
    auto *special = new QGridLayout(m_specialRows);
    special->setContentsMargins(0, 0, 0, 0);
    special->addWidget(new QLabel(QStringLiteral("其中特价"), m_specialRows), 0, 0);
    special->addWidget(m_specialTotal, 0, 1);
    special->addWidget(new QLabel(QStringLiteral("非特价"), m_specialRows), 1, 0);
    special->addWidget(m_ordinaryTotal, 1, 1);
    grid->addWidget(m_specialRows, row++, 0, 1, 2);
    // The empty stretch row below the last one keeps the rows at the top of the fixed-width panel.
    grid->setRowStretch(row, 1);
    setFixedWidth(260);
    // The panel starts hidden.
    hide();
    connect(&m_bill, &TillBill::linesChanged, this, &TillCashPanel::showTotals);
    connect(&m_bill, &TillBill::customerChanged, this,
            [this] { m_discount->setText(plainNumberText(m_bill.discountRate())); });
    connect(&m_bill, &TillBill::payWayChanged, this, [this] { m_payWay->setCurrentIndex(m_bill.payWayIndex()); });
}

QLineEdit *TillCashPanel::figure(const char *name, const QString &text)
{
    auto *edit = named<QLineEdit>(name, this, text);
    edit->setReadOnly(true);
    return edit;
}

std::optional<double> TillCashPanel::typedCash() const
{
    return typedNumber(m_cash->text());
}

void TillCashPanel::showTotals()
{
    // A bill without lines shows 0.00 in every figure but the discount, which keeps its rate.
    if (m_bill.isEmpty()) {
        for (QLineEdit *box : {m_totalBefore, m_totalAfter, m_change, m_specialTotal, m_ordinaryTotal})
            box->setText(QStringLiteral("0.00"));
        return;
    }
    const BillTotals &totals = m_bill.totals();
    m_totalBefore->setText(money::text(totals.totalBefore));
    m_totalAfter->setText(money::text(totals.totalAfter));
    // The change shown here is the bill's own, not worked out from the text of the cash box.
    m_change->setText(money::text(m_bill.change()));
    m_specialTotal->setText(money::text(totals.specialTotal));
    m_ordinaryTotal->setText(money::text(totals.ordinaryTotal));
}

void TillCashPanel::fillPayWays()
{
    // Without the blocker, clear() and the first addItem would change the index and pass those
    // passing indices to setPayWay.
    const QSignalBlocker block(m_payWay);
    m_payWay->clear();
    for (const PayWay &way : m_bill.payWays())
        m_payWay->addItem(way.name);
    // The shop has set up none.
    if (m_bill.payWays().isEmpty())
        m_payWay->addItem(QStringLiteral("未设置"));
    m_payWay->setCurrentIndex(m_bill.payWayIndex());
}

void TillCashPanel::showChangeFor(double cash)
{
    // The change as the checkout books it, to the cent, from the first key on: the plain difference
    // of two amounts in binary is no amount (0.440000000000001 for 20 less 19.56).
    m_change->setText(money::text(RetailTill::change(cash, m_bill.totals().totalAfter)));
}

void TillCashPanel::followCash()
{
    // A cash that is no number leaves the change as it was.
    if (const std::optional<double> cash = typedCash())
        showChangeFor(*cash);
}

void TillCashPanel::refuseCash(const QString &message)
{
    MessageService::notice(message, this);
    // Selected, so that the amount typed next replaces the one refused.
    m_cash->setFocus();
    m_cash->selectAll();
}

bool TillCashPanel::leaveCash()
{
    const std::optional<double> cash = typedCash();
    if (!cash) {
        refuseCash(QStringLiteral("现金支付不是一个有效数,请重输！"));
        return false;
    }
    showChangeFor(*cash);
    // The customer display receives the change exactly as the box shows it.
    m_devices.display(CustomerDisplay::kChange, m_change->text());
    return true;
}

bool TillCashPanel::cashAccepted(double cash, bool mayHang)
{
    const double due = m_bill.totals().totalAfter;
    // Walk-in and member shortfalls are refused with different messages. In the on-account case
    // the cashier is asked, with the amount from money::onAccount, and only OK accepts.
    switch (RetailTill::judgeCash(cash, due, m_bill.member(), mayHang)) {
    case CashJudgement::WalkInShort:
        refuseCash(QStringLiteral("普通会员，付款金额不足，不能结帐！"));
        return false;
    case CashJudgement::MemberShort:
        refuseCash(QStringLiteral("付款金额不足，不能结帐！"));
        return false;
    case CashJudgement::AskOnAccount:
        return MessageService::box(QStringLiteral("确定本次挂账:") + generalNumberText(money::onAccount(cash, due)) + QStringLiteral("?"),
                                   QStringLiteral("信息"), MessageButtons::OkCancel, MessageIcon::Question, this)
            == MsgOk;
    // Enough falls through to acceptance.
    case CashJudgement::Enough:
        break;
    }
    return true;
}

} // namespace qwn
