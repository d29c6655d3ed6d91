/*
 * Implements the countdown message box. setMessage only stores the text, kind, icon index,
 * countdown and button texts, and the first showEvent lays the box out from them, creating the
 * buttons and icon and starting a one-second timer. A button or the end of the countdown closes
 * the box through done, which stops the timer. The result is MsgOk, MsgCancel, MsgYes, MsgNo or
 * the kind's countdown result; the detail button only folds the detail panel in and out.
 */
#include "common/widgets/TMsgShowFrm.h"

#include "platform/services/MessageService.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <cmath>

namespace qwn {

namespace {

constexpr int kIconSize = 32;
constexpr int kLabelLeft = 46;
constexpr int kLabelTop = 9;
constexpr int kWrapWidth = 340;
constexpr int kWrappedBoxWidth = 400;
constexpr int kButtonHeight = 25;
constexpr int kPanelHeight = 90;

// The narrowest box in which every button of the kind stands inside the box.
int minimumWidthFor(int kind)
{
    switch (kind) {
    case MsgBoxOk:
        return 120;
    case MsgBoxThreeButtons:
        return 380;
    default:
        return 200;
    }
}

// std::nearbyint in the default rounding mode rounds halves to even: a 120-wide OK box puts its
// button at 22.5, which gives 22, while 23.5 would give 24.
int roundHalfEven(double value)
{
    return int(std::nearbyint(value));
}

} // namespace

TMsgShowFrm::TMsgShowFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MsgShowFrm"));
    setWindowTitle(QStringLiteral("MsgShowFrm"));
    QFont boxFont = font();
    boxFont.setPixelSize(12);
    setFont(boxFont);
    // A starting size only; fitToMessage replaces the width and showEvent the height.
    resize(392, 216);

    m_imgIcon = new QLabel(this);
    m_imgIcon->setObjectName(QStringLiteral("ImgIcon"));
    m_imgIcon->setGeometry(6, 7, kIconSize, kIconSize);
    m_imgIcon->setScaledContents(true);

    m_labMsg = new QLabel(this);
    m_labMsg->setObjectName(QStringLiteral("LabMsg"));
    m_labMsg->setTextFormat(Qt::PlainText);
    m_labMsg->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_labMsg->move(kLabelLeft, kLabelTop);

    // Three hidden labels only carry the button texts from setMessage to createMsgButtons.
    m_l01 = new QLabel(this);
    m_l01->setObjectName(QStringLiteral("l01"));
    m_l02 = new QLabel(this);
    m_l02->setObjectName(QStringLiteral("l02"));
    m_l03 = new QLabel(this);
    m_l03->setObjectName(QStringLiteral("l03"));
    for (QLabel *label : {m_l01, m_l02, m_l03})
        label->hide();

    m_showTime = new QLabel(QStringLiteral("0"), this);
    m_showTime->setObjectName(QStringLiteral("ShowTime"));
    QFont timeFont = boxFont;
    timeFont.setPixelSize(14);
    timeFont.setBold(true);
    m_showTime->setFont(timeFont);
    m_showTime->setStyleSheet(QStringLiteral("color: red;"));
    // Moved to the right edge again once the box width is known.
    m_showTime->move(352, 8);
    m_showTime->hide();

    m_panel1 = new QWidget(this);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setGeometry(0, 96, 393, kPanelHeight);
    m_meoOption = new QPlainTextEdit(m_panel1);
    m_meoOption->setObjectName(QStringLiteral("FMeoOption"));
    m_meoOption->setReadOnly(true);
    m_meoOption->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_meoOption->setGeometry(0, 0, 393, kPanelHeight);
    // The detail panel starts folded; SB_OPTION unfolds it.
    m_panel1->hide();

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(1000);
    connect(m_timer1, &QTimer::timeout, this, &TMsgShowFrm::timerTick);
}

void TMsgShowFrm::setMessage(const QString &text, const QString &caption, const QString &detail, int kind,
                             int iconIndex, int countdownSeconds, const QString &firstButton,
                             const QString &secondButton, const QString &thirdButton)
{
    m_labMsg->setText(text);
    setWindowTitle(caption);
    m_meoOption->setPlainText(detail);
    m_kind = kind;
    m_iconIndex = iconIndex;
    m_l01->setText(firstButton);
    m_l02->setText(secondButton);
    m_l03->setText(thirdButton);
    // A countdown of -1 means no countdown; see showEvent.
    m_countdown = countdownSeconds;
}

// The answer a box gives when its countdown runs out, chosen to change nothing for its buttons; an
// unknown kind gives MsgClosed.
int TMsgShowFrm::countdownResult(int kind)
{
    switch (kind) {
    case MsgBoxOk:
    case MsgBoxOkDetail:
        return MsgOk;
    case MsgBoxOkCancel:
    case MsgBoxThreeButtons:
        return MsgCancel;
    case MsgBoxYesNo:
        return MsgNo;
    default:
        return MsgClosed;
    }
}

void TMsgShowFrm::showEvent(QShowEvent *event)
{
    // Each show restarts the displayed count from the full countdown.
    m_elapsed = 0;
    // Layout, buttons and icon are made on the first show only, so a box shown again keeps its
    // buttons and does not add another set.
    if (!m_buttonsCreated) {
        fitToMessage();
        createMsgButtons();
        setMsgIcon();
        m_buttonsCreated = true;
        if (m_countdown != -1)
            m_timer1->start();
    }
    // The box is fixed at its folded height, with the detail panel placed 10 pixels under the
    // buttons.
    setFixedSize(width(), foldedHeight());
    m_panel1->move(0, (m_lastButton ? m_lastButton->geometry().bottom() + 1 : m_labMsg->geometry().bottom() + 1) + 10);
    QDialog::showEvent(event);
}

void TMsgShowFrm::fitToMessage()
{
    // One-line messages stand centred beside the icon; a message wider than the wrap width wraps
    // in a box of fixed width.
    m_labMsg->setWordWrap(false);
    m_labMsg->adjustSize();
    // The extra 80 pixels leave room for the icon on the left and a margin: a 150-pixel message
    // gives 230.
    int boxWidth = m_labMsg->width() + 80;
    if (m_labMsg->sizeHint().width() > kWrapWidth) {
        boxWidth = kWrappedBoxWidth;
        m_labMsg->setWordWrap(true);
        // Wrapped text is at least as tall as the icon.
        m_labMsg->resize(kWrapWidth, std::max(kIconSize, m_labMsg->heightForWidth(kWrapWidth)));
    } else {
        m_labMsg->resize(m_labMsg->width(), std::max(kIconSize, m_labMsg->height()));
    }
    // A minimum width per kind keeps the buttons inside the box: the 230 of a three-button box
    // becomes 380.
    boxWidth = std::max(boxWidth, minimumWidthFor(m_kind));
    resize(boxWidth, height());
    m_panel1->resize(boxWidth - 5, kPanelHeight);
    m_meoOption->resize(m_panel1->size());
    // The countdown stays 40 pixels from the right edge.
    m_showTime->move(boxWidth - 40, 8);
}

void TMsgShowFrm::createMsgButtons()
{
    struct ButtonPlace
    {
        QString name;
        QString text;
        double left;
        int width;
    };
    const double w = width();
    // The texts come from the message service, by kind and the three carried texts.
    const QStringList texts = MessageService::buttonTexts(m_kind, m_l01->text(), m_l02->text(), m_l03->text());
    QList<ButtonPlace> places;
    switch (m_kind) {
    case MsgBoxOk:
        places = {{QStringLiteral("SB_OK"), texts.value(0), (w - 75) / 2, 75}};
        break;
    case MsgBoxOkCancel:
        places = {{QStringLiteral("SB_OK"), texts.value(0), w / 2 - 90, 70},
                 {QStringLiteral("SB_CANCEL"), texts.value(1), w / 2 + 15, 70}};
        break;
    case MsgBoxYesNo:
        places = {{QStringLiteral("SB_YES"), texts.value(0), w / 2 - 90, 70},
                 {QStringLiteral("SB_NO"), texts.value(1), w / 2 + 15, 70}};
        break;
    case MsgBoxOkDetail:
        places = {{QStringLiteral("SB_OK"), texts.value(0), w / 2 - 90, 70},
                 {QStringLiteral("SB_OPTION"), texts.value(1), w / 2 + 15, 70}};
        break;
    case MsgBoxThreeButtons:
        // Three 90-pixel buttons in a 380 box: w/3 is 126.67, so the left edges round to 17, 147
        // and 277, and the last button ends at 367.
        places = {{QStringLiteral("SB_YES"), texts.value(0), w / 3 - 110, 90},
                 {QStringLiteral("SB_NO"), texts.value(1), w / 3 + 20, 90},
                 {QStringLiteral("SB_CANCEL"), texts.value(2), w / 3 + 150, 90}};
        break;
    default:
        break;
    }
    // Buttons go 12 pixels under the message.
    const int top = m_labMsg->y() + m_labMsg->height() + 12;
    QPushButton *first = nullptr;
    for (const ButtonPlace &place : places) {
        auto *button = new QPushButton(place.text, this);
        button->setObjectName(place.name);
        button->setGeometry(roundHalfEven(place.left), top, place.width, kButtonHeight);
        // Every button goes through msgButtonClick, which tells them apart by objectName.
        connect(button, &QPushButton::clicked, this, [this, button] { msgButtonClick(button); });
        button->show();
        // The last button made marks the bottom of the content for foldedHeight and the panel.
        m_lastButton = button;
        if (!first)
            first = button;
    }
    // Focus goes to the leftmost button, so Space presses it at once.
    if (first)
        first->setFocus();
}

void TMsgShowFrm::setMsgIcon()
{
    QStyle::StandardPixmap pixmap;
    switch (m_iconIndex) {
    case 0:
        pixmap = QStyle::SP_MessageBoxInformation;
        break;
    case 1:
        pixmap = QStyle::SP_MessageBoxQuestion;
        break;
    case 2:
        pixmap = QStyle::SP_MessageBoxWarning;
        break;
    case 3:
        pixmap = QStyle::SP_MessageBoxCritical;
        break;
    default:
        // Indexes outside 0 to 3 show no icon.
        m_imgIcon->clear();
        return;
    }
    m_imgIcon->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(kIconSize, kIconSize));
}

int TMsgShowFrm::foldedHeight() const
{
    const int contentBottom = m_lastButton ? m_lastButton->geometry().bottom() + 1 : m_labMsg->geometry().bottom() + 1;
    // A box without buttons folds to 12 pixels under the message.
    return contentBottom + 12;
}

void TMsgShowFrm::msgButtonClick(QPushButton *button)
{
    const QString name = button->objectName();
    if (name == QLatin1String("SB_OPTION")) {
        // Each press of SB_OPTION toggles the panel; when unfolded, the box grows to 5 pixels
        // below it.
        const bool unfold = m_panel1->isHidden();
        m_panel1->setVisible(unfold);
        setFixedSize(width(), unfold ? m_panel1->geometry().bottom() + 1 + 5 : foldedHeight());
        return;
    }
    if (name == QLatin1String("SB_OK"))
        m_result = MsgOk;
    else if (name == QLatin1String("SB_CANCEL"))
        m_result = MsgCancel;
    else if (name == QLatin1String("SB_YES"))
        m_result = MsgYes;
    else if (name == QLatin1String("SB_NO"))
        m_result = MsgNo;
    done(m_result);
}

void TMsgShowFrm::done(int result)
{
    m_timer1->stop(); // the countdown lives only while the box is open
    QDialog::done(result);
}

void TMsgShowFrm::timerTick()
{
    m_showTime->show();
    // With a countdown of 30, the ticks show 30 down to 0; the tick that shows 0 makes m_elapsed
    // 31, which is over 30, and closes the box about 31 seconds after the first show.
    m_showTime->setText(QString::number(m_countdown - m_elapsed));
    m_showTime->adjustSize();
    ++m_elapsed;
    if (m_countdown < m_elapsed) {
        m_timer1->stop();
        closeOnTimeout();
    }
}

void TMsgShowFrm::closeOnTimeout()
{
    // The countdown ends with the kind's countdown answer, for example MsgCancel for a
    // three-button box.
    m_result = countdownResult(m_kind);
    done(m_result);
}

} // namespace qwn
