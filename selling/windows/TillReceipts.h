#pragma once

#include "selling/RawReceipt.h"
#include "selling/ReceiptComposer.h"

#include <QObject>
#include <QString>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QWidget;

namespace qwn {

class Report;
class TillBill;
class TillMemberCard;
struct WindowContext;

// A checkout's receipt, composed from the bill before it is posted (the posting empties its
// lines): the raw receipt, and the bill's lines with the variables a template prints.
struct CheckoutReceipt
{
    RawReceipt raw;
    ResultSet lines;
    QList<QPair<QString, QString>> variables;
};

// The till's receipts: the receipt of a checkout as the receipt device prints it or as a report
// template shows it, the reprint of one of the cashier's last bills, the menus of both, and the
// herbal format a receipt is printed in.
class TillReceipts : public QObject
{
public:
    // The receipt shows the bill's document and the member's points the card read. window: the
    // parent of every message and preview.
    TillReceipts(TillBill &bill, const WindowContext &context, TillMemberCard &card, const QString &device, const ReceiptLayout &layout,
                 bool rowOut, bool returnTill, QWidget *window);

    // The reprint button's menu of the last bills, and the print switch's menu of the templates.
    void buildMenus(QPushButton *reprintButton, QCheckBox *printSwitch);
    // The herbal format's label, and the lock that keeps the format after a receipt.
    void setHerbalSwitches(QLabel *label, QCheckBox *lock);
    void setHerbal(bool on);
    void toggleHerbal();
    // The line height the receipt device is set to before a receipt, from the settings.
    void readLineHeight();

    // The receipt of the open bill as its document holds it now: its lines and figures, the cash
    // taken, the customer and the herbal doses.
    CheckoutReceipt compose();
    // Prints it as the workstation prints receipts; a receipt that does not reach the printer is
    // said in a message (the bill stays posted).
    void print(const CheckoutReceipt &receipt);
    // The bill posted: a reprint of it shows its doses.
    void posted(int doses) { m_lastDoses = doses; }

private:
    ReceiptComposer composer() const;
    // The line height the receipt device is set to before a receipt is printed on it.
    void setLineHeight();
    // The herbal format ends with a receipt unless locked.
    void herbalPrinted();
    // A raw receipt through the work file to the receipt device; one that does not reach it is said.
    void printRaw(const QStringList &lines);
    // A template loaded and printed at once (or previewed); a template that cannot be read or a
    // print that does not reach a printer is said.
    void printTemplate(Report &report, const QString &name, bool preview = false);
    void notPrinted(const QString &why);
    void reprint(int n);
    // The receipt templates' preview and designer (report receipts only): the checkout's variables
    // over the open bill, or the reprint's.
    void openTemplate(const QString &name, bool design, bool reprintTemplate = false);

    TillBill &m_bill;
    const WindowContext &m_context;
    TillMemberCard &m_card;
    const QString m_device;
    const ReceiptLayout m_layout;
    const bool m_rowOut;
    const bool m_return;
    QWidget *m_window;

    int m_lastDoses = 1;
    int m_rowHeightMode = 0;
    int m_rowHeightValue = 0;
    bool m_herbal = false;
    QLabel *m_herbalLabel = nullptr;
    QCheckBox *m_herbalLock = nullptr;
    QMenu *m_printMenu = nullptr;
    QAction *m_designReprint = nullptr;
};

} // namespace qwn
