#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QWidget;

namespace qwn {

class TillActions;
class TillBillCommands;
class TillDevices;
class TillItemEntry;
class TillReceipts;
struct TillEntrySettings;

// The till's button bar: the action buttons, the switches (warehouse, receipt printing, batch and
// maker on the receipt, the herbal format's lock), the reprint and template menus on them, and the
// settings menu of the entry, which also opens on the window. The switches and settings store
// themselves at once; the buttons' actions are the parts' and the till's own (TillActions).
class TillButtonBar : public QObject
{
public:
    // settings, displayAfterCheckout: what the settings menu switches. splitPrintSwitch: the
    // split-pack tab's print switch, kept and stored with the bar's. window: the parent of the bar.
    TillButtonBar(TillActions &actions, TillItemEntry &items, TillBillCommands &bills, TillReceipts &receipts, TillDevices &devices,
                  TillEntrySettings &settings, bool &displayAfterCheckout, QCheckBox *splitPrintSwitch, bool returnTill, QWidget *window);

    QWidget *build();
    QCheckBox *printSwitch() const { return m_print; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *drawerButton() const { return m_drawer; }
    // The buttons and switches the return till does not have.
    QList<QWidget *> saleOnly() const { return m_saleOnly; }

private:
    // A button of the bar: its name, text, what it does (nothing: it opens a menu) and how the
    // return till treats it.
    struct BarButton
    {
        enum Shape { Plain, SaleOnly, OffAtReturn };
        const char *name;
        QString text;
        Shape shape;
        std::function<void()> click;
        QPushButton **member = nullptr; // the bar keeps the button here
    };
    QPushButton *addBarButton(QWidget *bar, QHBoxLayout *row, const BarButton &entry);
    void addSwitches(QWidget *bar, QHBoxLayout *row);
    void applySettings();
    void buildSettingsMenu(QPushButton *settingsButton);

    TillActions &m_actions;
    TillItemEntry &m_items;
    TillBillCommands &m_bills;
    TillReceipts &m_receipts;
    TillDevices &m_devices;
    TillEntrySettings &m_settings;
    bool &m_displayAfterCheckout;
    QCheckBox *m_splitPrint;
    const bool m_return;
    QWidget *m_window;

    QList<QWidget *> m_saleOnly;
    QPushButton *m_add = nullptr;
    QPushButton *m_drawer = nullptr;
    QCheckBox *m_print = nullptr;
    QCheckBox *m_batchAndMaker = nullptr;
    QCheckBox *m_herbalLock = nullptr;
    QLabel *m_herbalLabel = nullptr;
    QMenu *m_settingsMenu = nullptr;
};

} // namespace qwn
