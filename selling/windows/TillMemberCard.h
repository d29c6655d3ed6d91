#pragma once

#include <QObject>
#include <QString>

class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QTimer;
class QWidget;

namespace qwn {

class ResultSet;
class SocketConnection;
class TillBill;
class TillDevices;

// The member's points and spending as the card read them; a printed receipt counts the points up.
struct MemberFigures
{
    int points = 0;
    int countPoint = 0;
    double consume = 0;
};

// The till's member card: the customer box and the card box, the card reader's settings and its
// timer. A card typed or read is looked up, refused with its message or applied to the bill's
// document as its customer; the boxes show the customer the bill is sold to.
class TillMemberCard : public QObject
{
public:
    // The customer box's walk-in customer.
    inline static const QString kWalkIn = QStringLiteral("普通客户");

    // barCode: the box the focus goes back to after a card; window: the parent of the timer and of
    // every message.
    TillMemberCard(TillBill &bill, SocketConnection &connection, TillDevices &devices, QLineEdit *barCode, bool returnTill,
                   QWidget *window);

    QGroupBox *buildGroup(QWidget *page);
    QComboBox *customerBox() const { return m_customers; }
    QLineEdit *cardBox() const { return m_card; }
    MemberFigures &figures() { return m_figures; }

    // The customer box with the walk-in customer alone, chosen.
    void resetCustomers();
    // The card reader as the shop set it up; the return till's as the point of sale read it last.
    void readReaderSettings();
    void takeLastReaderSettings();

    // The card box focused or left, and Enter or Ctrl in it.
    void entered();
    void left();
    void key(QKeyEvent *event);

private:
    // The boxes show the bill's customer: its name, or the walk-in customer and no card.
    void customerChanged();
    void timerTick();
    // Applies the card in the card box; false when it refused a disabled card or a member's rate
    // outside 1..100 with its message.
    bool apply();
    void refuse(const QString &message);
    // The member's figures from the member's row.
    void takeFigures(const ResultSet &row);

    TillBill &m_bill;
    SocketConnection &m_connection;
    TillDevices &m_devices;
    QLineEdit *m_barCode;
    const bool m_return;
    QWidget *m_window;

    MemberFigures m_figures;
    bool m_readerOn = false;
    QString m_prefix;
    int m_readDelay = 3;
    bool m_anyReadCard = false;
    int m_ticks = 0;

    QComboBox *m_customers = nullptr;
    QLineEdit *m_card = nullptr;
    QTimer *m_timer;
};

} // namespace qwn
