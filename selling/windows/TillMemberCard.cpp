/*
 * Links the till's member box to the bill. A card number typed or read into the card box is looked
 * up through the till, and a usable card whose rate the bill accepts makes that member the bill's
 * customer. The bill's customerChanged signal then keeps the customer combo and the card box in
 * step. A 100 ms timer, started when the card box is entered and stopped when it is left, clears
 * card text once the read delay has passed. The reader settings touch the combo and the card box,
 * so readReaderSettings (or takeLastReaderSettings on the return till) must run after buildGroup.
 */
#include "selling/TillMemberCard.h"

#include "common/DataErrorText.h"
#include "common/widgets/FormKit.h"
#include "data/SocketConnection.h"
#include "money/Money.h"
#include "platform/devices/CustomerDisplay.h"
#include "platform/services/MessageService.h"
#include "selling/TillBill.h"
#include "selling/TillDevices.h"
#include "selling/TillWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace qwn {

namespace {

// The card reader as the point of sale read it last in this run; the return till reads no
// settings of its own and works with these (none yet: reader off, no prefix).
bool s_lastCardReaderOn = false;
QString s_lastCardPrefix;

} // namespace

TillMemberCard::TillMemberCard(TillBill &bill, SocketConnection &connection, TillDevices &devices, QLineEdit *barCode, bool returnTill,
                               QWidget *window)
    : m_bill(bill),
      m_connection(connection),
      m_devices(devices),
      m_barCode(barCode),
      m_return(returnTill),
      m_window(window),
      m_timer(named<QTimer>("Timer_CarWay", window))
{
    // m_readDelay counts these ticks, so a delay of 5 means about half a second of card text
    // before timerTick clears it.
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &TillMemberCard::timerTick);
    connect(&m_bill, &TillBill::customerChanged, this, &TillMemberCard::customerChanged);
}

QGroupBox *TillMemberCard::buildGroup(QWidget *page)
{
    // A frame without a title: its first caption already says 会员.
    auto *member = named<QGroupBox>("GroupBoxMember", page);
    auto *memberLayout = new QGridLayout(member);
    m_customers = named<QComboBox>("CbxCustomer", member);
    m_card = named<QLineEdit>("Edit6", member);
    memberLayout->addWidget(new QLabel(QStringLiteral("会员"), member), 0, 0);
    memberLayout->addWidget(m_customers, 0, 1);
    memberLayout->addWidget(new QLabel(QStringLiteral("会员号F7"), member), 1, 0);
    memberLayout->addWidget(m_card, 1, 1);
    return member;
}

void TillMemberCard::resetCustomers()
{
    // The walk-in entry sits at index 0 and customerChanged writes a member's name into index 1.
    m_customers->clear();
    m_customers->addItem(kWalkIn);
    m_customers->setCurrentIndex(0);
}

void TillMemberCard::readReaderSettings()
{
    const CardReaderSettings reader = RetailTill::cardReader(m_connection);
    m_readerOn = reader.on;
    m_readDelay = reader.delay;
    m_anyReadCard = reader.anyRead;
    m_prefix = reader.prefix;
    s_lastCardReaderOn = m_readerOn;
    s_lastCardPrefix = m_prefix;
    // Once a reader is configured, the customer cannot be picked from the combo and comes from the
    // card instead.
    m_customers->setEnabled(!reader.configured);
    if (m_readerOn)
        maskWithStars(m_card);
    else
        m_card->setEchoMode(QLineEdit::Normal);
}

void TillMemberCard::takeLastReaderSettings()
{
    // A member is chosen by card only, the card box never masked.
    m_readerOn = s_lastCardReaderOn;
    // These are the values from the last readReaderSettings in this run, or reader off with an
    // empty prefix if none ran yet.
    m_prefix = s_lastCardPrefix;
    m_anyReadCard = false;
    m_customers->setEnabled(false);
    m_card->setEchoMode(QLineEdit::Normal);
}

void TillMemberCard::customerChanged()
{
    // Keeps the combo from emitting its change signals while the bill's customer is copied into
    // it.
    const QSignalBlocker block(m_customers);
    if (!m_bill.member()) {
        m_figures = MemberFigures();
        m_card->clear();
        m_customers->setCurrentIndex(m_customers->findText(kWalkIn));
        return;
    }
    // The first member adds the second entry, and later members overwrite its text.
    if (m_customers->count() < 2)
        m_customers->addItem(m_bill.customer().Name);
    else
        m_customers->setItemText(1, m_bill.customer().Name);
    m_customers->setCurrentIndex(1);
}

void TillMemberCard::entered()
{
    if (m_return)
        return;
    // While m_anyReadCard is set, no card can be swiped once the bill has lines.
    if (m_anyReadCard && !m_bill.isEmpty()) {
        MessageService::information(QStringLiteral("表中已有数据，不能再刷卡!"), QStringLiteral("提示"), m_window);
        m_barCode->setFocus();
        return;
    }
    if (m_readerOn) {
        // Restarting the count gives each visit to the card box a full read delay.
        m_ticks = 0;
        m_timer->start();
    }
}

void TillMemberCard::left()
{
    m_timer->stop();
}

void TillMemberCard::timerTick()
{
    // Ticks while the focus is elsewhere or the reader is off do nothing.
    if (!m_card->hasFocus() || !m_readerOn)
        return;
    // With an empty box, the combo goes back to walk-in, but the count neither advances nor
    // resets.
    if (m_card->text().isEmpty()) {
        m_customers->setCurrentIndex(m_customers->findText(kWalkIn));
        return;
    }
    // Ticks count only while text is present. At the delay the text is cleared, so apply sees an
    // empty card and returns the bill to walk-in.
    if (++m_ticks >= m_readDelay) {
        m_card->clear();
        m_customers->setCurrentIndex(m_customers->findText(kWalkIn));
        apply();
        m_barCode->setFocus();
        m_barCode->selectAll();
    }
}

void TillMemberCard::refuse(const QString &message)
{
    MessageService::box(message, QStringLiteral("提示"), MessageButtons::Ok, MessageIcon::Warning, m_window);
    // Clearing the card before apply makes apply set the bill back to walk-in.
    m_card->clear();
    m_customers->setCurrentIndex(m_customers->findText(kWalkIn));
    apply();
    m_card->setFocus();
}

void TillMemberCard::key(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control && m_readerOn) {
        refuse(QStringLiteral("查无此会员卡!"));
        return;
    }
    const QString prefix = m_prefix.trimmed();
    const QString text = m_card->text().trimmed();
    // The prefix is dropped by its length alone. With a three-character prefix, VIP1234 gives card
    // 1234, and any text of three characters or fewer is refused. The leading characters are not
    // compared with the prefix.
    if (text.size() <= prefix.size()) {
        refuse(QStringLiteral("查无此会员卡!"));
        return;
    }
    const QString card = text.mid(prefix.size());
    m_card->setText(card);
    // A disabled card is refused there already, and the bill is a walk-in bill again.
    if (!apply()) {
        m_card->setFocus();
        return;
    }
    if (card.isEmpty())
        return;
    ResultSet row;
    if (!reportDataError(m_window, [&] { row = m_bill.till().memberByCard(card); }))
        return;
    if (row.rowCount() == 0) {
        refuse(QStringLiteral("此会员卡号不能使用!"));
        return;
    }
    // Only a trimmed Useable value of 1 lets the card be used.
    if (row.value(0, QStringLiteral("Useable")).toString().trimmed() != QLatin1String("1")) {
        refuse(QStringLiteral("此会员卡未启用或被禁用!"));
        return;
    }
    takeFigures(row);
    m_barCode->setFocus();
    m_barCode->selectAll();
}

void TillMemberCard::takeFigures(const ResultSet &row)
{
    // Reads the three figures from the first row only.
    m_figures.points = row.value(0, QStringLiteral("ConsumePoint")).toInt();
    m_figures.countPoint = row.value(0, QStringLiteral("CountPoint")).toInt();
    m_figures.consume = row.value(0, QStringLiteral("Consume")).toDouble();
}

bool TillMemberCard::apply()
{
    m_customers->setToolTip(m_customers->currentText().trimmed());
    const QString card = m_card->text().trimmed();
    bool refusedDisabled = false;
    bool refusedRate = false;
    reportDataError(m_window, [&] {
        // An empty card is not looked up. It counts as no row and sets the bill back to walk-in.
        const ResultSet row = card.isEmpty() ? ResultSet() : m_bill.till().memberByCard(card);
        if (row.rowCount() == 0) {
            m_bill.backToWalkIn();
        } else if (row.value(0, QStringLiteral("Useable")).toString().trimmed() != QLatin1String("1")) {
            refusedDisabled = true;
        } else if (m_bill.setCustomer({row.value(0, QStringLiteral("Customer_ID")).toInt(),
                                       row.value(0, QStringLiteral("InsureID")).toString().trimmed(),
                                       row.value(0, QStringLiteral("Name")).toString().trimmed(),
                                       RetailTill::memberRate(row)})) {
            takeFigures(row);
        } else {
            refusedRate = true;
        }
    });
    if (refusedDisabled) {
        MessageService::information(QStringLiteral("此会员卡未启用或被禁用!"), QStringLiteral("提示"), m_window);
        // A member applied before leaves the lines at member prices otherwise.
        reportDataError(m_window, [this] { m_bill.backToWalkIn(); });
    }
    if (refusedRate) {
        MessageService::notice(TillBill::kRateRefusal, m_window);
        // The card is not taken: the bill keeps its customer and prices, and the boxes show them.
        m_card->setText(m_bill.customer().CardNo);
        customerChanged();
    }
    // The amount due is shown whether the card was taken or refused, so the display follows any
    // price change the customer switch made.
    m_devices.display(CustomerDisplay::kAmountDue, money::text(m_bill.totals().totalAfter));
    if (refusedDisabled || refusedRate)
        return false;
    m_barCode->setFocus();
    m_barCode->selectAll();
    return true;
}

} // namespace qwn
